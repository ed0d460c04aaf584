#include "platform/registry/hive.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>

#include "platform/registry/regedit_text.h"
#include "platform/system/write_batch.h"

namespace reg::detail {

namespace {

std::string ErrnoText(int e) {
  return std::strerror(e);
}

// What the person can do about a registry file, or its lock file, that could not be written.
std::string WhatToDo(int e) {
  if (e == ENOSPC || e == EDQUOT) return "make room on its disk and try again";
  if (e == EACCES || e == EPERM || e == EROFS)
    return "make the file and its folder writable, or name another registry file in "
           "BREVANTO_REGISTRY, and try again";
  return "try again, or name another registry file in BREVANTO_REGISTRY";
}

// What the person can do about a registry file that could not be read.
std::string WhatToDoUnread(int e) {
  if (e == EISDIR)
    return "a folder stands there: move it away, or name another registry file in "
           "BREVANTO_REGISTRY";
  if (e == EACCES || e == EPERM)
    return "make it readable, or name another registry file in BREVANTO_REGISTRY";
  return "try again, or name another registry file in BREVANTO_REGISTRY";
}

// The lock on the hive that makes a change (reread, alter, rewrite) one step for every program.
class HiveLock {
 public:
  ~HiveLock() { Release(); }
  bool Acquire(const std::string& hivePath, int timeoutMs, std::string* problem) {
    std::string lockPath = hivePath + ".lock";
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(hivePath).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    mFd = sys::CurrentFileCalls().Open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (mFd < 0) {
      const int e = errno;
      *problem = fmt::format("The registry lock file '{}' cannot be opened: {}; {}.", lockPath,
                             ErrnoText(e), WhatToDo(e));
      return false;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (::flock(mFd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) {
        *problem = fmt::format("The registry lock file '{}' cannot be locked: {}.", lockPath,
                               ErrnoText(errno));
        Release();
        return false;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        char buf[32] = {};
        ssize_t n = ::pread(mFd, buf, sizeof buf - 1, 0);
        std::string holder = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
        while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' '))
          holder.pop_back();
        *problem = fmt::format(
            "The registry file '{}' is locked by another program{}; the change was not stored: "
            "end that program, or wait until it is done, and try again.",
            hivePath, holder.empty() ? std::string() : " (process " + holder + ")");
        Release();
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    mHeld = true;
    // The holder's process id, for the message of a program that waits in vain. Always as wide,
    // it overwrites the last holder's in place: truncating the file on every change would make
    // the file system write it out each time.
    const std::string pid = fmt::format("{:<11}\n", ::getpid());
    [[maybe_unused]] ssize_t w = ::pwrite(mFd, pid.data(), pid.size(), 0);
    return true;
  }
  void Release() {
    if (mFd >= 0) {
      if (mHeld) ::flock(mFd, LOCK_UN);
      sys::CurrentFileCalls().Close(mFd);
    }
    mFd = -1;
    mHeld = false;
  }

 private:
  int mFd = -1;
  bool mHeld = false;
};

// The name of the temporary file a writer uses: the hive's name, ".tmp-" and its process id.
constexpr std::string_view kTemporaryMark = ".tmp-";

}  // namespace

HiveFile::FileId HiveFile::IdOf(const struct stat& st) {
  return {true, st.st_dev, st.st_ino, st.st_size,
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

HiveFile::FileId HiveFile::StatFile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return {};
  return IdOf(st);
}

void HiveFile::Open(std::string path) {
  mPath = std::move(path);
  mKeys = std::make_unique<Hive>();
  mLoaded = {};
  mBlocked = false;
  mProblem.clear();
  mHeld.clear();
  Refresh(false, true);
}

void HiveFile::Refresh(bool haveLock, bool force) {
  if (!force) {
    // The common case, every call of a busy reader: one stat and nothing changed.
    struct stat st;
    if (::stat(mPath.c_str(), &st) == 0) {
      if (IdOf(st) == mLoaded) return;
    } else if (errno == ENOENT && !mLoaded.exists && !mBlocked) {
      return;
    }
  }
  int fd = ::open(mPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    int e = errno;
    if (e == ENOENT) {
      if (mLoaded.exists || force) Replace(std::make_unique<Hive>());
      mLoaded = {};
      mBlocked = false;
      return;
    }
    Block(fmt::format("The registry file '{}' cannot be read: {}; {}.", mPath, ErrnoText(e),
                      WhatToDoUnread(e)));
    return;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    int e = errno;
    ::close(fd);
    Block(fmt::format("The registry file '{}' cannot be read: {}; {}.", mPath, ErrnoText(e),
                      WhatToDoUnread(e)));
    return;
  }
  FileId id = IdOf(st);
  if (!force && id == mLoaded) {
    ::close(fd);
    return;
  }
  std::string text;
  text.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < text.size()) {
    ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  int readErr = errno;
  ::close(fd);
  if (got != text.size()) {
    Block(fmt::format("The registry file '{}' cannot be read: {}; {}.", mPath, ErrnoText(readErr),
                      WhatToDoUnread(readErr)));
    return;
  }
  auto keys = std::make_unique<Hive>();
  std::string why;
  if (Parse(text, keys.get(), &why)) {
    Replace(std::move(keys));
    mLoaded = id;
    mBlocked = false;
    return;
  }
  if (!haveLock) {
    // A damaged file is set aside only under the lock: a writer may be replacing it just now.
    HiveLock lock;
    std::string lockProblem;
    if (lock.Acquire(mPath, mLockTimeoutMs, &lockProblem)) {
      Refresh(true, true);
      return;
    }
    Block(fmt::format("The registry file '{}' cannot be read ({}); it is left as it is. {}", mPath,
                      why, lockProblem));
    mLoaded = id;
    return;
  }
  SetAside(why);
}

void HiveFile::Replace(std::unique_ptr<Hive> keys) {
  mKeys = std::move(keys);
  for (const auto& change : mHeld) change(*mKeys);
}

HiveFile::Outcome HiveFile::Change(std::function<bool(Hive&)> change) {
  if (mHolds > 0 && !mWriteEach) {
    Refresh(false, mBlocked);
    if (mBlocked) return Outcome::Unusable;
    if (change(*mKeys)) mHeld.push_back(std::move(change));
    return Outcome::Done;
  }
  HiveLock lock;
  std::string lockProblem;
  if (!lock.Acquire(mPath, mLockTimeoutMs, &lockProblem)) {
    mProblem = lockProblem;
    return Outcome::Locked;
  }
  Refresh(true, mBlocked);
  if (mBlocked) return Outcome::Unusable;
  if (!change(*mKeys)) return Outcome::Done;
  RemoveLeftovers();
  if (!Save()) {
    // What is in memory must match what is stored: take the file as it still is.
    Refresh(true, true);
    return Outcome::WriteFailed;
  }
  return Outcome::Done;
}

HiveFile::Outcome HiveFile::Release() {
  if (mHolds > 0) --mHolds;
  if (mHeld.empty()) return Outcome::Done;
  // Whatever the outcome, the held changes are done with: written, or dropped with the keys
  // taken back to the file as it stands.
  auto drop = [this](bool haveLock) {
    mHeld.clear();
    Refresh(haveLock, true);
  };
  HiveLock lock;
  std::string lockProblem;
  if (!lock.Acquire(mPath, mLockTimeoutMs, &lockProblem)) {
    mProblem = lockProblem;
    drop(false);
    return Outcome::Locked;
  }
  // Another program's changes since the file was read come in, with the held ones made again.
  Refresh(true, mBlocked);
  if (mBlocked) {
    drop(true);
    return Outcome::Unusable;
  }
  RemoveLeftovers();
  const bool saved = Save();
  if (!saved) {
    drop(true);
    return Outcome::WriteFailed;
  }
  mHeld.clear();
  return Outcome::Done;
}

void HiveFile::Block(std::string problem) {
  mProblem = std::move(problem);
  mKeys = std::make_unique<Hive>();
  mBlocked = true;
}

void HiveFile::SetAside(const std::string& why) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
  std::string aside = mPath + ".corrupt-" + stamp;
  for (int n = 2; StatFile(aside).exists; ++n)
    aside = fmt::format("{}.corrupt-{}-{}", mPath, stamp, n);
  if (::rename(mPath.c_str(), aside.c_str()) != 0) {
    Block(
        fmt::format("The registry file '{}' cannot be read ({}) and cannot be set aside: {}; it "
                    "is left as it is.",
                    mPath, why, ErrnoText(errno)));
    return;
  }
  mProblem = fmt::format(
      "The registry file '{}' cannot be read ({}); it was kept as '{}' and an empty registry "
      "is used in its place.",
      mPath, why, aside);
  Replace(std::make_unique<Hive>());
  mLoaded = {};
  mBlocked = false;
}

// Called under the lock: no writer is at work, so every temporary file of the hive is one that
// a killed writer left.
void HiveFile::RemoveLeftovers() const {
  namespace fs = std::filesystem;
  const fs::path hive(mPath);
  const std::string prefix = hive.filename().string() + std::string(kTemporaryMark);
  std::error_code ec;
  fs::path folder = hive.parent_path();
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end;
       !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix) || name.size() == prefix.size()) continue;
    if (name.find_first_not_of("0123456789", prefix.size()) != std::string::npos) continue;
    std::error_code kind;
    if (it->is_regular_file(kind)) ::unlink(it->path().c_str());
  }
}

bool HiveFile::Save() {
  std::string text = Serialize(*mKeys);
  std::string tmp = fmt::format("{}{}{}", mPath, kTemporaryMark, ::getpid());
  mode_t mode = 0600;
  struct stat st;
  if (::stat(mPath.c_str(), &st) == 0) mode = st.st_mode & 07777;
  // The temporary file is always a new one: whatever has its name (a link planted there, the
  // file of a killed writer that had this process's number) is never opened and written through.
  // A link or file in the way is taken away, under the lock, and the file made anew.
  // Written through the calls every file of the program is written with, which a check can make
  // fail as a disk does.
  sys::FileCalls& calls = sys::CurrentFileCalls();
  constexpr int kNewFile = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = calls.Open(tmp.c_str(), kNewFile, 0600);
  if (fd < 0 && errno == EEXIST && ::unlink(tmp.c_str()) == 0)
    fd = calls.Open(tmp.c_str(), kNewFile, 0600);
  auto fail = [&](int e) {
    mProblem =
        fmt::format("The registry file '{}' cannot be written: {}; the change was not stored: {}.",
                    mPath, ErrnoText(e), WhatToDo(e));
    if (fd >= 0) calls.Close(fd);
    ::unlink(tmp.c_str());
    return false;
  };
  if (fd < 0) return fail(errno);
  if (const int e = sys::WriteAll(calls, fd, text); e != 0) return fail(e);
  // The file is replaced whole, so that another program sees the old values or the new ones and
  // a writer killed half-way leaves the old file; like the system's registry, the hive reaches
  // the disk lazily, through the file system's own writeback, rather than waiting for the disk
  // at every value a dialog stores.
  if (::fchmod(fd, mode) != 0) return fail(errno);
  if (calls.Close(fd) != 0) {
    fd = -1;
    return fail(errno);
  }
  fd = -1;
  if (calls.Rename(tmp.c_str(), mPath.c_str()) != 0) return fail(errno);
  mLoaded = StatFile(mPath);
  return true;
}

}  // namespace reg::detail
