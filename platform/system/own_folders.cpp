#include "platform/system/own_folders.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

#include "platform/system/files.h"
#include "platform/system/files_internal.h"
#include "platform/system/write_batch.h"

namespace sys {

namespace {

// The hidden file whose lock marks a folder in use.
constexpr const char* kMark = ".~in-use";

std::atomic<unsigned> gMarkCounter{0};

DWORD CodeOf(int e) {
  switch (e) {
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOENT:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case ENOSPC:
      return ERROR_DISK_FULL;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ENOTDIR:
    case ELOOP:
      return ERROR_DIRECTORY;
    default:
      return ERROR_GEN_FAILURE;
  }
}

// The code for the errno, with the system's own words for it as the cause.
bool Fail(int e) {
  return detail::FailWithCause(CodeOf(e), e);
}

int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*) {
  // Depth first: a folder comes after everything inside it.
  const int done = type == FTW_DP ? ::rmdir(path) : ::unlink(path);
  return done == 0 || errno == ENOENT ? 0 : -1;
}

}  // namespace

bool CreatePrivateDirectory(std::string_view path) {
  const std::string p = NativePath(path);
  if (CurrentFileCalls().MakeFolder(p.c_str(), 0700) != 0) return Fail(errno);
  SetLastError(ERROR_SUCCESS);
  return true;
}

bool TakeOwnDirectory(std::string_view path) {
  const std::string p = NativePath(path);
  // Opened, not looked up by name twice: what is checked and made private is the folder itself,
  // whatever is put in its place meanwhile.
  const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Fail(errno);
  struct stat st;
  bool own = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
  if (own && (st.st_mode & 07077) != 0 && ::fchmod(fd, 0700) != 0) own = Fail(errno);
  ::close(fd);
  if (!own) return false;
  SetLastError(ERROR_SUCCESS);
  return true;
}

bool DeleteTree(std::string_view path) {
  const std::string p = NativePath(path);
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return ::unlink(p.c_str()) == 0 || Fail(errno);
  // FTW_PHYS walks symbolic links as links; FTW_MOUNT never enters another file system.
  if (::nftw(p.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT) != 0) return Fail(errno);
  return true;
}

bool WriteOwnFile(std::string_view path, std::string_view bytes) {
  const std::string p = NativePath(path);
  FileCalls& calls = CurrentFileCalls();
  const int fd = calls.Open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return Fail(errno);
  if (const int e = WriteAll(calls, fd, bytes); e != 0) {
    calls.Close(fd);
    return Fail(e);
  }
  if (calls.Close(fd) != 0) return Fail(errno);
  SetLastError(ERROR_SUCCESS);
  return true;
}

std::optional<FolderInUse> FolderInUse::Mark(std::string_view folder) {
  const std::string base = NativePath(folder) + "/";
  // The mark is locked before it takes its name, so that no other process finds it unlocked.
  const std::string temporary =
      base + kMark + "." + std::to_string(::getpid()) + "-" + std::to_string(gMarkCounter++);
  FileCalls& calls = CurrentFileCalls();
  const int fd =
      calls.Open(temporary.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    Fail(errno);
    return std::nullopt;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
      calls.Rename(temporary.c_str(), (base + kMark).c_str()) != 0) {
    const int e = errno;
    ::unlink(temporary.c_str());
    calls.Close(fd);
    Fail(e);
    return std::nullopt;
  }
  SetLastError(ERROR_SUCCESS);
  return FolderInUse(fd);
}

FolderInUse::State FolderInUse::StateOf(std::string_view folder) {
  const std::string mark = NativePath(folder) + "/" + kMark;
  const int fd = ::open(mark.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return State::Unmarked;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held ? State::InUse : State::Abandoned;
}

FolderInUse::FolderInUse(FolderInUse&& other) noexcept : mFd(std::exchange(other.mFd, -1)) {}

FolderInUse& FolderInUse::operator=(FolderInUse&& other) noexcept {
  if (this != &other) {
    if (mFd >= 0) CurrentFileCalls().Close(mFd);
    mFd = std::exchange(other.mFd, -1);
  }
  return *this;
}

FolderInUse::~FolderInUse() {
  if (mFd >= 0) CurrentFileCalls().Close(mFd);
}

}  // namespace sys
