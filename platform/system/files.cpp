#include "platform/system/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/system/memory.h"
#include "platform/system/parallel.h"
#include "platform/vb/strings.h"

namespace sys {

namespace {

thread_local DWORD tLastError = 0;

bool HasWildcards(std::string_view s) {
  return s.find_first_of("*?") != std::string_view::npos;
}

std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The Win32 code for an errno met on `path`: a missing file whose folder is missing as well is
// a missing path, as Windows tells them apart.
DWORD CodeOf(int e, const std::string& path) {
  switch (e) {
    case ENOENT:
      return Exists(ParentOf(path)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EBUSY:
    case ETXTBSY:
      return ERROR_SHARING_VIOLATION;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EROFS:
      return ERROR_WRITE_PROTECT;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    default:
      return ERROR_GEN_FAILURE;
  }
}

bool Fail(DWORD code) {
  tLastError = code;
  return false;
}

bool FailErrno(const std::string& path) {
  return Fail(CodeOf(errno, path));
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

DWORD AttributesOf(const struct stat& st, std::string_view name) {
  DWORD a;
  if (S_ISLNK(st.st_mode)) {
    a = FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE;
  } else if (S_ISDIR(st.st_mode)) {
    a = FILE_ATTRIBUTE_DIRECTORY;
  } else {
    a = FILE_ATTRIBUTE_ARCHIVE;
  }
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= FILE_ATTRIBUTE_HIDDEN;
  if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  return a;
}

FindData EntryOf(const struct stat& st, std::string name) {
  FindData d;
  d.attributes = AttributesOf(st, name);
  d.size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  d.lastWriteTime = st.st_mtim.tv_sec;
  d.name = std::move(name);
  return d;
}

bool MatchChars(const std::vector<std::string>& name, size_t n, const std::vector<std::string>& pat,
                size_t p) {
  // Iterative match with backtracking to the last star.
  size_t starP = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pat.size() && (pat[p] == "?" || pat[p] == name[n])) {
      ++n;
      ++p;
    } else if (p < pat.size() && pat[p] == "*") {
      starP = p++;
      starN = n;
    } else if (starP != std::string::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == "*") ++p;
  return p == pat.size();
}

bool Matches(std::string_view name, std::string_view pattern) {
  auto n = vb::Characters(vb::LCase(name));
  auto p = vb::Characters(vb::LCase(pattern));
  if (MatchChars(n, 0, p, 0)) return true;
  // "name.*" also finds "name" without an extension, as the Windows search does.
  if (p.size() >= 2 && p[p.size() - 2] == "." && p.back() == "*") {
    p.resize(p.size() - 2);
    return MatchChars(n, 0, p, 0);
  }
  return false;
}

void SortEntries(std::vector<FindData>& entries) {
  auto rank = [](const std::string& n) { return n == "." ? 0 : n == ".." ? 1 : 2; };
  std::sort(entries.begin(), entries.end(), [&](const FindData& a, const FindData& b) {
    int ra = rank(a.name), rb = rank(b.name);
    if (ra != rb) return ra < rb;
    int c = vb::StrComp(a.name, b.name, vb::Compare::Text);
    return c != 0 ? c < 0 : a.name < b.name;
  });
}

// Reads a folder; `filter` decides which names are kept.
template <typename Filter>
bool ReadFolder(const std::string& folder, bool withDots, Filter filter,
                std::vector<FindData>* out) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return FailErrno(folder);
  int fd = ::dirfd(dir);
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    bool dots = name == "." || name == "..";
    if (dots && !withDots) continue;
    if (!filter(name)) continue;
    struct stat st;
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
    out->push_back(EntryOf(st, name));
  }
  ::closedir(dir);
  SortEntries(*out);
  tLastError = ERROR_SUCCESS;
  return true;
}

std::string StripTrailingSeparator(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::atomic<unsigned> gTempCounter{0};

}  // namespace

DWORD GetLastError() {
  return tLastError;
}
void SetLastError(DWORD code) {
  tLastError = code;
}

std::string NativePath(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == '\\') c = '/';
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out += c;
  }
  return out;
}

std::vector<FindData> FindFiles(std::string_view pattern) {
  std::vector<FindData> found;
  std::string p = StripTrailingSeparator(NativePath(pattern));
  if (p.empty()) {
    Fail(ERROR_PATH_NOT_FOUND);
    return found;
  }
  std::string last = BaseName(p);
  std::string folder = p.size() > last.size() ? ParentOf(p) : ".";
  if (HasWildcards(folder)) {
    Fail(ERROR_INVALID_NAME);
    return found;
  }
  if (!HasWildcards(last)) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0) {
      FailErrno(p);
      return found;
    }
    found.push_back(EntryOf(st, last.empty() ? p : last));
    tLastError = ERROR_SUCCESS;
    return found;
  }
  if (!ReadFolder(
          folder, true, [&](const std::string& n) { return Matches(n, last); }, &found))
    return found;
  if (found.empty()) Fail(ERROR_FILE_NOT_FOUND);
  return found;
}

std::optional<FindData> FindFirst(std::string_view pattern) {
  auto all = FindFiles(pattern);
  if (all.empty()) return std::nullopt;
  return std::move(all.front());
}

bool FileExists(std::string_view pattern) {
  return FindFirst(pattern).has_value();
}

std::vector<FindData> ListFolder(std::string_view folder) {
  std::vector<FindData> found;
  std::string f = StripTrailingSeparator(NativePath(folder));
  ReadFolder(
      f.empty() ? "." : f, false, [](const std::string&) { return true; }, &found);
  return found;
}

std::string FindNameNoCase(std::string_view folder, std::string_view name) {
  std::string f = StripTrailingSeparator(NativePath(folder));
  if (f.empty()) f = ".";
  if (name.empty() || name == "." || name == "..") return std::string(name);
  if (Exists(f + "/" + std::string(name))) return std::string(name);
  return FolderNames(f).Find(name);
}

FolderNames::FolderNames(std::string_view folder)
    : mFolder(StripTrailingSeparator(NativePath(folder))) {
  if (mFolder.empty()) mFolder = ".";
  DIR* dir = ::opendir(mFolder.c_str());
  if (!dir) return;
  while (dirent* e = ::readdir(dir)) mNames.emplace_back(e->d_name);
  ::closedir(dir);
}

std::string FolderNames::Find(std::string_view name) const {
  if (name.empty() || name == "." || name == "..") return std::string(name);
  if (std::find(mNames.begin(), mNames.end(), name) != mNames.end()) return std::string(name);
  for (const auto& entry : mNames)
    if (vb::EqualsNoCase(entry, name)) return entry;
  return {};
}

DWORD GetFileAttributes(std::string_view path) {
  std::string p = StripTrailingSeparator(NativePath(path));
  if (HasWildcards(p)) {
    Fail(ERROR_INVALID_NAME);
    return INVALID_FILE_ATTRIBUTES;
  }
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) {
    FailErrno(p);
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(st, BaseName(p));
}

bool SetReadOnly(std::string_view path, bool readOnly) {
  std::string p = NativePath(path);
  struct stat st;
  if (::stat(p.c_str(), &st) != 0) return FailErrno(p);
  mode_t mode = st.st_mode & 07777;
  mode = readOnly ? mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH) : mode | S_IWUSR;
  if (::chmod(p.c_str(), mode) != 0) return FailErrno(p);
  return true;
}

std::int64_t FileLength(std::string_view path) {
  std::string p = NativePath(path);
  struct stat st;
  if (::stat(p.c_str(), &st) != 0) {
    FailErrno(p);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    Fail(ERROR_ACCESS_DENIED);
    return -1;
  }
  return st.st_size;
}

std::string ShortPathName(std::string_view path) {
  std::string p = NativePath(path);
  if (!Exists(StripTrailingSeparator(p))) {
    FailErrno(p);
    return {};
  }
  return p;
}

bool ReadWholeFile(std::string_view path, std::string* bytes) {
  std::string p = NativePath(path);
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FailErrno(p);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Fail(ERROR_ACCESS_DENIED);
  }
  // One read of the size the file has; a file that grows meanwhile (or reports no size, as the
  // files of /proc do) is read on to its end.
  std::string data = std::move(*bytes);  // its room, where that is enough
  data.reserve(static_cast<size_t>(st.st_size));
  PrefaultForWriting(data.data(), static_cast<size_t>(st.st_size));
  data.assign(static_cast<size_t>(st.st_size), '\0');
  size_t done = 0;
  char more[65536];
  while (true) {
    // Past the known size, a small read finds the end without growing the text for nothing.
    const bool within = done < data.size();
    ssize_t n =
        within ? ::read(fd, data.data() + done, data.size() - done) : ::read(fd, more, sizeof more);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      ::close(fd);
      *bytes = std::move(data);
      errno = e;
      return FailErrno(p);
    }
    if (n == 0) break;
    if (!within) data.append(more, static_cast<size_t>(n));
    done += static_cast<size_t>(n);
  }
  data.resize(done);
  ::close(fd);
  *bytes = std::move(data);
  tLastError = ERROR_SUCCESS;
  return true;
}

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// rename() that never replaces: false with errno EEXIST when the target is there.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link is as exclusive.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

}  // namespace

bool WriteWholeFile(std::string_view path, std::string_view bytes) {
  std::string p = NativePath(path);
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return FailErrno(p);
  bool ok = WriteAll(fd, bytes);
  int e = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    e = errno;
  }
  if (!ok) {
    errno = e;
    return FailErrno(p);
  }
  tLastError = ERROR_SUCCESS;
  return true;
}

namespace {

FileCalls gSystemCalls;
FileCalls* gCalls = &gSystemCalls;

// The file a path names, through symbolic links, so that a save replaces the file and not the
// link.
std::string ResolvedTarget(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string resolved(real);
  std::free(real);
  return resolved;
}

}  // namespace

int FileCalls::Open(const char* path, int flags, unsigned mode) {
  return ::open(path, flags, static_cast<mode_t>(mode));
}
long FileCalls::Write(int fd, const void* data, size_t size) {
  return ::write(fd, data, size);
}
int FileCalls::Sync(int fd) {
  return ::fsync(fd);
}
void FileCalls::StartWriteback(int fd) {
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}
int FileCalls::Close(int fd) {
  return ::close(fd);
}
int FileCalls::Rename(const char* from, const char* to) {
  return ::rename(from, to);
}

void FileCalls::SyncFolder(const char* folder) {
  int dir = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

namespace {

thread_local WriteBatch* tBatch = nullptr;

// A save's temporary file is named "." + the file's name + ".~save-" + its writer: the process
// id, the time the process started (so that a later process given the same id is told apart)
// and a number of the process's own, "-" between them. Of a name too long for that, the file's
// name gives only as many characters as fit.
constexpr std::string_view kSaveMark = ".~save-";
// How many taken names a save passes over before it gives up.
constexpr int kMostTakenNames = 1000;

// The time a running process started, in clock ticks since the system did, as /proc tells it;
// nothing when no such process runs or /proc cannot be read.
std::optional<std::uint64_t> ProcessStart(long pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char buffer[4096];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  if (n <= 0) return std::nullopt;
  const std::string_view stat(buffer, static_cast<size_t>(n));
  // The command's name, in parentheses, may hold anything; the fields after it are numbers and
  // the start time is the 22nd of the line.
  size_t at = stat.rfind(')');
  if (at == std::string_view::npos) return std::nullopt;
  ++at;
  for (int field = 3;; ++field) {
    while (at < stat.size() && stat[at] == ' ') ++at;
    const size_t end = std::min(stat.find(' ', at), stat.size());
    if (at >= end) return std::nullopt;
    if (field == 22) {
      std::uint64_t start = 0;
      for (size_t i = at; i < end; ++i) {
        if (stat[i] < '0' || stat[i] > '9') return std::nullopt;
        start = start * 10 + static_cast<std::uint64_t>(stat[i] - '0');
      }
      return start;
    }
    at = end;
  }
}

struct Writer {
  long pid = 0;
  std::optional<std::uint64_t> start;  // missing in the names earlier versions gave
};

// This process as its temporary files name it; a forked process is a writer of its own.
Writer ThisWriter() {
  static std::mutex lock;
  static Writer own;
  const long pid = ::getpid();
  std::lock_guard guard(lock);
  if (own.pid != pid) own = {pid, ProcessStart(pid).value_or(0)};
  return own;
}

// The writer that a temporary file's name after ".~save-" tells: "pid-start-n", or "pid-n" as
// earlier versions named them.
std::optional<Writer> WriterOf(std::string_view tail) {
  std::uint64_t numbers[3];
  size_t count = 0;
  for (size_t at = 0;;) {
    const size_t end = std::min(tail.find('-', at), tail.size());
    if (count == 3 || end == at || end - at > 19) return std::nullopt;
    std::uint64_t value = 0;
    for (size_t i = at; i < end; ++i) {
      if (tail[i] < '0' || tail[i] > '9') return std::nullopt;
      value = value * 10 + static_cast<std::uint64_t>(tail[i] - '0');
    }
    numbers[count++] = value;
    if (end == tail.size()) break;
    at = end + 1;
  }
  if (count < 2 || numbers[0] == 0 || numbers[0] > 0x7FFFFFFF) return std::nullopt;
  Writer writer{static_cast<long>(numbers[0]), std::nullopt};
  if (count == 3) writer.start = numbers[1];
  return writer;
}

// True when the writer of a temporary file no longer runs: its process is gone, or its id now
// belongs to a process that started at another time. A file whose writer cannot be told apart
// from a running process is kept.
bool NoLongerRuns(const Writer& writer) {
  const Writer self = ThisWriter();
  if (writer.pid == self.pid) return !writer.start || *writer.start != *self.start;
  if (const auto start = ProcessStart(writer.pid)) return writer.start && *writer.start != *start;
  // No such process, unless /proc is not there to tell.
  return ::kill(static_cast<pid_t>(writer.pid), 0) != 0 && errno == ESRCH;
}

// Removes the temporary files that saves no longer running left in the folder.
void RemoveLeftovers(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const int fd = ::dirfd(dir);
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    const size_t mark = name.rfind(kSaveMark);
    if (name.front() != '.' || mark == std::string_view::npos || mark == 0) continue;
    const auto writer = WriterOf(name.substr(mark + kSaveMark.size()));
    // A folder of that name is no file of a save and stays.
    if (writer && NoLongerRuns(*writer)) ::unlinkat(fd, e->d_name, 0);
  }
  ::closedir(dir);
}

// A temporary's name beside a file: `lead`, as much of the file's name `base` as fits, and
// `tail`. A file's name may take all the bytes a name may have: the temporary then takes fewer of
// the file's, cut before a character, and keeps its lead and tail whole.
std::string FittedName(std::string_view lead, std::string_view base, std::string_view tail) {
  size_t kept = base.size();
  if (lead.size() + kept + tail.size() > NAME_MAX) {
    kept = NAME_MAX > lead.size() + tail.size() ? NAME_MAX - lead.size() - tail.size() : 0;
    while (kept > 0 && (static_cast<unsigned char>(base[kept]) & 0xC0) == 0x80) --kept;
  }
  std::string name(lead);
  name.append(base.substr(0, kept)).append(tail);
  return name;
}

// Creates the temporary file that `target` is written to, in `folder`, under a name that no
// file holds yet: the descriptor, or -1 with errno set.
int OpenTemporary(FileCalls& calls, const std::string& folder, const std::string& target,
                  std::string* tmp) {
  const Writer self = ThisWriter();
  const std::string base = BaseName(target);
  const std::string writer =
      std::string(kSaveMark) + std::to_string(self.pid) + "-" + std::to_string(*self.start) + "-";
  for (int taken = 0;; ++taken) {
    // The mark and the writer tell the temporary as a save's, however long the file's name.
    *tmp = folder + "/" + FittedName(".", base, writer + std::to_string(gTempCounter++));
    const int fd = calls.Open(tmp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST || taken == kMostTakenNames) return fd;
  }
}

// The scratch folders of the operations that run, as native paths.
std::mutex gScratchMutex;
std::vector<std::string> gScratchFolders;

bool IsScratchFolder(const std::string& folder) {
  std::lock_guard lock(gScratchMutex);
  return std::find(gScratchFolders.begin(), gScratchFolders.end(), folder) != gScratchFolders.end();
}

// Flushes the file written to `path` through a descriptor of its own (the one it was written
// through is closed): 0, or the errno of the failure.
int Flush(FileCalls& calls, const std::string& path) {
  const int fd = calls.Open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return errno;
  const int flushed = calls.Sync(fd);
  const int e = errno;
  calls.Close(fd);  // nothing was written through it
  return flushed == 0 ? 0 : e;
}

// Every flush waits for the disk. Issued together, the file system joins them into a few
// commits, where one after the other each file would wait for a commit of its own. They wait
// for the disk, not for a processor: more of them than processors costs nothing.
template <typename Files>
std::vector<int> FlushAll(FileCalls& calls, const Files& files) {
  constexpr size_t kFlushers = 8;
  std::vector<int> errors(files.size(), 0);
  size_t durable = 0;
  for (const auto& file : files) durable += file.durable ? 1 : 0;
  if (durable == 0) return errors;
  ForEachInParallel(
      files.size(),
      [&](size_t i) {
        if (files[i].durable) errors[i] = Flush(calls, files[i].temporary);
      },
      kFlushers);
  return errors;
}

// The old files that commits replaced, held open until a thread of their own closes them.
// Replacing a file takes its last name away, and the file system then gives back its space; for
// a file at rest on the disk that costs more than writing the new one did (about 0.15 ms a file
// here, one file at a time). Held open, a replaced file keeps its space until it is closed, which
// happens after the commit has returned. A process that ends first lets them go as it ends.
class ReplacedFiles {
 public:
  // Few enough open files per commit to leave the process room for its own.
  static constexpr size_t kMostHeld = 256;

  static ReplacedFiles& Get() {
    static ReplacedFiles replaced;
    return replaced;
  }

  void Release(std::vector<int> held) {
    if (held.empty()) return;
    std::lock_guard lock(mMutex);
    mQueue.insert(mQueue.end(), held.begin(), held.end());
    if (!mThread.joinable()) mThread = std::thread([this] { Run(); });
    mChanged.notify_all();
  }

  // Returns once every file handed to Release is closed.
  void Wait() {
    std::unique_lock lock(mMutex);
    mChanged.wait(lock, [this] { return mQueue.empty() && !mClosing; });
  }

  ~ReplacedFiles() {
    {
      std::lock_guard lock(mMutex);
      mStop = true;
      mChanged.notify_all();
    }
    if (mThread.joinable()) mThread.join();
  }

 private:
  ReplacedFiles() = default;

  void Run() {
    std::unique_lock lock(mMutex);
    for (;;) {
      mChanged.wait(lock, [this] { return !mQueue.empty() || mStop; });
      if (mQueue.empty()) return;
      const std::vector<int> closing = std::exchange(mQueue, {});
      mClosing = true;
      lock.unlock();
      for (const int fd : closing) ::close(fd);
      lock.lock();
      mClosing = false;
      mChanged.notify_all();
    }
  }

  std::mutex mMutex;
  std::condition_variable mChanged;
  std::vector<int> mQueue;
  bool mClosing = false;
  bool mStop = false;
  std::thread mThread;
};

}  // namespace

WriteBatch::WriteBatch() : WriteBatch(tBatch ? tBatch->mLinks : Links::kFollow) {}

WriteBatch::WriteBatch(Links links) : mOuter(tBatch), mLinks(links) {
  // A save does not start while the space of the files the last one replaced is still held.
  if (mOuter == nullptr) ReplacedFiles::Get().Wait();
  tBatch = this;
}

WriteBatch::~WriteBatch() {
  tBatch = mOuter;
  if (!mDone)
    for (const auto& file : mFiles) ::unlink(file.temporary.c_str());
}

WriteBatch::Handover::Handover(Handover&& other) noexcept
    : mFiles(std::exchange(other.mFiles, {})), mCommitted(std::exchange(other.mCommitted, {})) {}

WriteBatch::Handover& WriteBatch::Handover::operator=(Handover&& other) noexcept {
  Handover dropped(std::move(*this));
  mFiles = std::exchange(other.mFiles, {});
  mCommitted = std::exchange(other.mCommitted, {});
  return *this;
}

WriteBatch::Handover::~Handover() {
  for (const auto& file : mFiles) ::unlink(file.temporary.c_str());
}

WriteBatch::Handover WriteBatch::HandOver() {
  mDone = true;
  Handover handover;
  handover.mFiles = std::exchange(mFiles, {});
  handover.mCommitted = std::exchange(mCommitted, {});
  return handover;
}

void WriteBatch::TakeOver(Handover handover) {
  std::move(handover.mFiles.begin(), handover.mFiles.end(), std::back_inserter(mFiles));
  std::move(handover.mCommitted.begin(), handover.mCommitted.end(), std::back_inserter(mCommitted));
  handover.mFiles.clear();
  handover.mCommitted.clear();
}

void WriteBatch::WhenCommitted(std::function<void()> done) {
  if (tBatch == nullptr)
    done();
  else
    tBatch->mCommitted.push_back(std::move(done));
}

bool WriteBatch::Commit(std::string* failedPath) {
  if (mOuter != nullptr) {
    mOuter->TakeOver(HandOver());
    tLastError = ERROR_SUCCESS;
    return true;
  }
  mDone = true;
  FileCalls& calls = *gCalls;
  const std::vector<int> flushErrors = FlushAll(calls, mFiles);
  size_t renamed = 0;
  std::vector<std::string> folders;
  auto syncFolders = [&] {
    for (const auto& folder : folders) calls.SyncFolder(folder.c_str());
  };
  // What killed saves left in the folders written to goes, whether this one succeeds or not.
  auto removeLeftovers = [&] {
    std::vector<const std::string*> swept;
    for (const auto& file : mFiles) {
      if (std::none_of(swept.begin(), swept.end(),
                       [&](const std::string* folder) { return *folder == file.folder; })) {
        swept.push_back(&file.folder);
        RemoveLeftovers(file.folder);
      }
    }
  };
  auto fail = [&](const Waiting& file, int e) {
    for (size_t i = renamed; i < mFiles.size(); ++i) ::unlink(mFiles[i].temporary.c_str());
    syncFolders();
    removeLeftovers();
    if (failedPath) *failedPath = file.target;
    errno = e;
    return FailErrno(file.target);
  };
  for (size_t i = 0; i < mFiles.size(); ++i)
    if (const int e = flushErrors[i]; e != 0) return fail(mFiles[i], e);
  std::vector<int> held;
  for (; renamed < mFiles.size(); ++renamed) {
    const auto& file = mFiles[renamed];
    const int old = file.replaces && held.size() < ReplacedFiles::kMostHeld
                        ? ::open(file.target.c_str(), O_PATH | O_CLOEXEC)
                        : -1;
    if (calls.Rename(file.temporary.c_str(), file.target.c_str()) != 0) {
      const int e = errno;
      if (old >= 0) ::close(old);
      ReplacedFiles::Get().Release(std::move(held));
      return fail(file, e);
    }
    if (old >= 0) held.push_back(old);
    // The rename itself reaches the disk with its folder.
    if (file.durable && std::find(folders.begin(), folders.end(), file.folder) == folders.end())
      folders.push_back(file.folder);
  }
  syncFolders();
  ReplacedFiles::Get().Release(std::move(held));
  removeLeftovers();
  mFiles.clear();
  for (auto& done : mCommitted) done();
  mCommitted.clear();
  tLastError = ERROR_SUCCESS;
  return true;
}

ScratchFolder::ScratchFolder(std::string_view folder)
    : mFolder(StripTrailingSeparator(NativePath(folder))) {
  std::lock_guard lock(gScratchMutex);
  gScratchFolders.push_back(mFolder);
}

ScratchFolder::~ScratchFolder() {
  std::lock_guard lock(gScratchMutex);
  const auto found = std::find(gScratchFolders.begin(), gScratchFolders.end(), mFolder);
  if (found != gScratchFolders.end()) gScratchFolders.erase(found);
}

UseFileCalls::UseFileCalls(FileCalls& calls) : mPrevious(gCalls) {
  gCalls = &calls;
}
UseFileCalls::~UseFileCalls() {
  gCalls = mPrevious;
}

bool WriteFileAtomically(std::string_view path, std::string_view bytes) {
  // Alone, the file is a batch of its own; in an open batch it waits for that one's commit.
  WriteBatch batch;
  const bool followLinks = batch.mLinks == WriteBatch::Links::kFollow;
  const std::string target = followLinks ? ResolvedTarget(NativePath(path)) : NativePath(path);
  const std::string folder = ParentOf(target);
  struct stat old;
  bool existed = (followLinks ? ::stat(target.c_str(), &old) : ::lstat(target.c_str(), &old)) == 0;
  // A link the file replaces leaves no permissions to keep and no space to give back.
  if (existed && S_ISLNK(old.st_mode)) existed = false;
  if (existed && !S_ISREG(old.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  FileCalls& calls = *gCalls;
  // Hidden and named after its writer, so that it is never taken for a file of the project.
  std::string tmp;
  int fd = OpenTemporary(calls, folder, target, &tmp);
  if (fd < 0) return FailErrno(target);
  auto fail = [&](int e) {
    if (fd >= 0) calls.Close(fd);
    ::unlink(tmp.c_str());
    // Room that killed saves hold in the folder is given back for the next try.
    if (e == ENOSPC || e == EDQUOT) RemoveLeftovers(folder);
    errno = e;
    return FailErrno(target);
  };
  size_t done = 0;
  while (done < bytes.size()) {
    long n = calls.Write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno);
    // A write that takes nothing makes no progress: the disk has no room.
    if (n == 0) return fail(ENOSPC);
    done += static_cast<size_t>(n);
  }
  if (existed && ::fchmod(fd, old.st_mode & 07777) != 0) return fail(errno);
  const bool durable = !IsScratchFolder(folder);
  if (durable) calls.StartWriteback(fd);
  int closed = calls.Close(fd);
  fd = -1;
  if (closed != 0) return fail(errno);
  batch.mFiles.push_back({std::move(tmp), target, folder, existed, durable});
  return batch.Commit();
}

bool CopyFile(std::string_view source, std::string_view target, bool failIfExists) {
  std::string s = NativePath(source), t = NativePath(target);
  struct stat ss;
  if (::stat(s.c_str(), &ss) != 0) return FailErrno(s);
  if (!S_ISREG(ss.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  struct stat ts;
  bool targetExists = ::stat(t.c_str(), &ts) == 0;
  if (targetExists) {
    if (failIfExists) return Fail(ERROR_FILE_EXISTS);
    // Copying a file onto itself would truncate it before reading it.
    if (ts.st_dev == ss.st_dev && ts.st_ino == ss.st_ino) return Fail(ERROR_SHARING_VIOLATION);
    if (!S_ISREG(ts.st_mode) || !(ts.st_mode & S_IWUSR)) return Fail(ERROR_ACCESS_DENIED);
  }
  std::string data;
  if (!ReadWholeFile(s, &data)) return false;
  // Written beside the target and renamed into place, so a failed copy leaves the old target.
  const size_t slash = t.find_last_of('/');
  std::string tmp = t.substr(0, slash + 1) + FittedName("", BaseName(t),
                                                        ".~copy-" + std::to_string(::getpid()) +
                                                            "-" + std::to_string(gTempCounter++));
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return FailErrno(t);
  bool ok = WriteAll(fd, data) && ::fchmod(fd, ss.st_mode & 07777) == 0;
  if (ok) {
    struct timespec times[2] = {ss.st_atim, ss.st_mtim};
    ::futimens(fd, times);
  }
  int e = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    e = errno;
  }
  if (ok) {
    ok = failIfExists ? RenameNoReplace(tmp, t) : ::rename(tmp.c_str(), t.c_str()) == 0;
    e = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    if (e == EEXIST) return Fail(ERROR_FILE_EXISTS);
    errno = e;
    return FailErrno(t);
  }
  tLastError = ERROR_SUCCESS;
  return true;
}

bool MoveFile(std::string_view source, std::string_view target) {
  std::string s = StripTrailingSeparator(NativePath(source));
  std::string t = StripTrailingSeparator(NativePath(target));
  struct stat ss;
  if (::lstat(s.c_str(), &ss) != 0) return FailErrno(s);
  if (RenameNoReplace(s, t)) {
    tLastError = ERROR_SUCCESS;
    return true;
  }
  if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
  if (errno == EXDEV && S_ISREG(ss.st_mode)) {
    if (!CopyFile(s, t, true)) return false;
    if (::unlink(s.c_str()) != 0) {
      // Both copies are kept rather than none.
      return FailErrno(s);
    }
    tLastError = ERROR_SUCCESS;
    return true;
  }
  return FailErrno(errno == ENOENT ? t : s);
}

bool DeleteFile(std::string_view path) {
  std::string p = NativePath(path);
  if (HasWildcards(p)) return Fail(ERROR_INVALID_NAME);
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return FailErrno(p);
  if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR)) return Fail(ERROR_ACCESS_DENIED);
  if (::unlink(p.c_str()) != 0) return FailErrno(p);
  tLastError = ERROR_SUCCESS;
  return true;
}

bool CreateDirectory(std::string_view path) {
  std::string p = StripTrailingSeparator(NativePath(path));
  if (p.empty()) return Fail(ERROR_PATH_NOT_FOUND);
  if (::mkdir(p.c_str(), 0777) != 0) {
    if (errno == ENOENT) return Fail(ERROR_PATH_NOT_FOUND);
    return FailErrno(p);
  }
  tLastError = ERROR_SUCCESS;
  return true;
}

bool RemoveDirectory(std::string_view path) {
  std::string p = StripTrailingSeparator(NativePath(path));
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return FailErrno(p);
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
  if (::rmdir(p.c_str()) != 0) {
    if (errno == ENOTEMPTY || errno == EEXIST) return Fail(ERROR_DIR_NOT_EMPTY);
    return FailErrno(p);
  }
  tLastError = ERROR_SUCCESS;
  return true;
}

std::string GetTempPath() {
  std::string p;
  if (const char* t = std::getenv("TMPDIR"); t && *t) p = NativePath(t);
  if (p.empty()) p = "/tmp";
  if (p.back() != '/') p += '/';
  return p;
}

}  // namespace sys
