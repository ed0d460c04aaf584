// Files and folders: paths, the search, attributes, reading a file whole, and copying, moving
// and deleting. Writing files whole lives in write_batch.cpp.

#include "platform/system/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <utility>

#include "platform/system/files_internal.h"
#include "platform/system/memory.h"
#include "platform/vb/strings.h"

namespace sys {

using detail::BaseName;
using detail::Fail;
using detail::FailErrno;
using detail::FittedName;
using detail::ParentOf;
using detail::StripTrailingSeparator;

namespace {

// The Win32 code GetLastError reports for this thread alone; several calls below set it back to
// ERROR_SUCCESS when they succeed, so a success can erase an older failure.
thread_local DWORD tLastError = 0;
// The errno the last failure came from, 0 when it came from no call of the system.
thread_local int tLastCause = 0;

// A path's folder part with * or ? is refused by the callers (ERROR_INVALID_NAME), never expanded.
bool HasWildcards(std::string_view s) {
  return s.find_first_of("*?") != std::string_view::npos;
}

// lstat, so a dangling symbolic link still counts as existing; CodeOf and FindNameNoCase rely on
// this test.
bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The Win32 code for an errno met on `path`: a missing file whose folder is missing as well is
// a missing path, as Windows tells them apart.
DWORD CodeOf(int e, const std::string& path) {
  // An errno with no case here falls to ERROR_GEN_FAILURE, and LastErrorCause still gives the
  // errno's own words for it.
  switch (e) {
    case ENOENT:
      // Example: ENOENT on "a/b/c.txt" gives ERROR_FILE_NOT_FOUND when "a/b" exists and
      // ERROR_PATH_NOT_FOUND when it does not.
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

// Bits from lstat data: a link is a reparse point plus archive and never a directory, so a walker
// does not descend into it; anything neither link nor folder is archive.
DWORD AttributesOf(const struct stat& st, std::string_view name) {
  DWORD a;
  if (S_ISLNK(st.st_mode)) {
    a = FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE;
  } else if (S_ISDIR(st.st_mode)) {
    a = FILE_ATTRIBUTE_DIRECTORY;
  } else {
    a = FILE_ATTRIBUTE_ARCHIVE;
  }
  // "." and ".." are never hidden, and neither is an empty name.
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= FILE_ATTRIBUTE_HIDDEN;
  // Only the owner's write bit counts: a file writable by its group alone still reads as
  // read-only.
  if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  return a;
}

FindData EntryOf(const struct stat& st, std::string name) {
  FindData d;
  d.attributes = AttributesOf(st, name);
  // Only regular files get a size; folders and links report 0. lastWriteTime keeps whole seconds
  // and drops tv_nsec.
  d.size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  d.lastWriteTime = st.st_mtim.tv_sec;
  d.name = std::move(name);
  return d;
}

// Matches from element n of the name and element p of the pattern; both are split by
// vb::Characters, so `?` takes one element rather than one byte.
bool MatchChars(const std::vector<std::string>& name, size_t n, const std::vector<std::string>& pat,
                size_t p) {
  // Iterative match with backtracking to the last star.
  size_t starP = std::string::npos, starN = 0;
  // Example: "abc" against "a*c": a matches; * is noted with starN=1; b against c fails, so the
  // star takes b (n=2, p=2); c matches, and the loop ends with p at the end.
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
  // "." sorts first and ".." second, then names in text order without regard to case; names equal
  // under that test fall back to byte order, so the order is total and repeatable.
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
  // Each entry is stat'ed relative to the open folder, so the folder's path is not resolved again
  // per name.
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
  // readdir lists in the file system's own order, so the result is sorted only after the whole
  // folder is read.
  SortEntries(*out);
  // Set even when no name passed the filter; FindFiles turns an empty result into
  // ERROR_FILE_NOT_FOUND itself.
  tLastError = ERROR_SUCCESS;
  return true;
}

}  // namespace

// Examples: "a/b" gives "a", "/x" gives "/", "x" gives ".". A trailing slash is not stripped here
// ("a/b/" gives "a/b"), so callers strip it first.
std::string detail::ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool detail::Fail(DWORD code) {
  tLastError = code;
  // Clearing the cause makes LastErrorCause give "" for a failure that did not come from errno.
  tLastCause = 0;
  return false;
}

bool detail::FailWithCause(DWORD code, int e) {
  Fail(code);
  tLastCause = e;
  return false;
}

bool detail::FailErrno(const std::string& path) {
  // errno is saved first because CodeOf may call lstat, which can overwrite it; it is put back at
  // the end so callers can still test errno.
  const int e = errno;
  Fail(CodeOf(e, path));
  tLastCause = e;
  errno = e;
  return false;
}

std::string detail::BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Stops at one character, so "///" becomes "/" rather than "", and "a//" becomes "a".
std::string detail::StripTrailingSeparator(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::string detail::FolderPath(std::string_view folder) {
  std::string f = StripTrailingSeparator(NativePath(folder));
  // "" means the current folder.
  return f.empty() ? "." : f;
}

unsigned detail::NextTemporaryNumber() {
  // Static and atomic, so threads calling at once each get a different number.
  static std::atomic<unsigned> counter{0};
  return counter++;
}

DWORD GetLastError() {
  return tLastError;
}
void SetLastError(DWORD code) {
  tLastError = code;
  tLastCause = 0;
}
std::string LastErrorCause() {
  // Gives "" after a success as well as after a failure recorded without an errno.
  return tLastError != ERROR_SUCCESS && tLastCause != 0 ? std::strerror(tLastCause) : "";
}

// Example: "a\\\\b/c" becomes "a/b/c"; case and any drive letter are left as they are.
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
  // When the pattern is its own base name ("*.txt") there is no folder part, so "." is searched.
  std::string folder = p.size() > last.size() ? ParentOf(p) : ".";
  if (HasWildcards(folder)) {
    Fail(ERROR_INVALID_NAME);
    return found;
  }
  // Without wildcards the search is one lstat, which finds a file and a folder alike.
  if (!HasWildcards(last)) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0) {
      FailErrno(p);
      return found;
    }
    // For "/" the base name is empty, so the whole path becomes the entry's name.
    found.push_back(EntryOf(st, last.empty() ? p : last));
    tLastError = ERROR_SUCCESS;
    return found;
  }
  // withDots is true, so "*" finds "." and ".." as the Windows search does.
  if (!ReadFolder(
          folder, true, [&](const std::string& n) { return Matches(n, last); }, &found))
    return found;
  // ReadFolder left ERROR_SUCCESS; an empty match replaces it with ERROR_FILE_NOT_FOUND.
  if (found.empty()) Fail(ERROR_FILE_NOT_FOUND);
  return found;
}

std::optional<FindData> FindFirst(std::string_view pattern) {
  auto all = FindFiles(pattern);
  if (all.empty()) return std::nullopt;
  // The whole folder is searched and sorted before the first entry is taken, so a matched "." or
  // ".." comes ahead of every other name.
  return std::move(all.front());
}

bool FileExists(std::string_view pattern) {
  // Any entry counts, folders included: FileExists("x") is true for a folder named x.
  return FindFirst(pattern).has_value();
}

std::vector<FindData> ListFolder(std::string_view folder) {
  std::vector<FindData> found;
  // The result of ReadFolder is not tested; an unreadable folder shows as an empty list with
  // GetLastError set by FailErrno.
  ReadFolder(
      detail::FolderPath(folder), false, [](const std::string&) { return true; }, &found);
  return found;
}

std::string FindNameNoCase(std::string_view folder, std::string_view name) {
  const std::string f = detail::FolderPath(folder);
  if (name.empty() || name == "." || name == "..") return std::string(name);
  // One lstat for the exact name first; the folder is listed only when that name is missing.
  if (Exists(f + "/" + std::string(name))) return std::string(name);
  return FolderNames(f).Find(name);
}

FolderNames::FolderNames(std::string_view folder) : mFolder(detail::FolderPath(folder)) {
  DIR* dir = ::opendir(mFolder.c_str());
  // An unreadable folder leaves mNames empty, so Find then gives back only "", "." and "..".
  if (!dir) return;
  while (dirent* e = ::readdir(dir)) mNames.emplace_back(e->d_name);
  ::closedir(dir);
}

std::string FolderNames::Find(std::string_view name) const {
  if (name.empty() || name == "." || name == "..") return std::string(name);
  // An exact name wins; otherwise the first entry in listing order that equals it without regard
  // to case, so with both "A" and "a" present the one listed first is chosen.
  if (std::find(mNames.begin(), mNames.end(), name) != mNames.end()) return std::string(name);
  for (const auto& entry : mNames)
    if (vb::EqualsNoCase(entry, name)) return entry;
  return {};
}

DWORD GetFileAttributes(std::string_view path) {
  // The trailing separator is stripped so "dir/" reads the folder itself; lstat makes a link
  // report as a reparse point.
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
  // Keeps the permission, setuid, setgid and sticky bits and drops the file-type bits, which chmod
  // does not take.
  mode_t mode = st.st_mode & 07777;
  // Read-only clears the write bit for owner, group and others; clearing it adds back only the
  // owner's. Example: 0664 becomes 0444, then 0644.
  mode = readOnly ? mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH) : mode | S_IWUSR;
  if (::chmod(p.c_str(), mode) != 0) return FailErrno(p);
  return true;
}

std::int64_t FileLength(std::string_view path) {
  std::string p = NativePath(path);
  struct stat st;
  // stat follows links, so a link to a file gives the file's length.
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
  // Stripped only for the test: the path handed back keeps any trailing separator.
  if (!Exists(StripTrailingSeparator(p))) {
    FailErrno(p);
    return {};
  }
  return p;
}

bool ReadWholeFile(std::string_view path, std::string* bytes) {
  return ReadWholeFile(path, bytes, nullptr);
}

bool ReadWholeFile(std::string_view path, std::string* bytes, FileStamp* stamp) {
  std::string p = NativePath(path);
  // Opened before fstat, so the size and type checked belong to the file that is then read.
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FailErrno(p);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Fail(ERROR_ACCESS_DENIED);
  }
  // One read of the size the file has; a file that grows meanwhile (or reports no size, as the
  // files of /proc do) is read on to its end.
  // The room is not filled first: read() writes every byte that is kept, and the text is cut to
  // what it wrote.
  std::string data = std::move(*bytes);  // its room, where that is enough
  // clear keeps the capacity of the buffer handed in.
  data.clear();
  GrowForOverwrite(data, static_cast<size_t>(st.st_size));
  PrefaultForWriting(data.data(), data.size());
  size_t done = 0;
  // Used only once the size fstat reported has been read.
  char more[65536];
  while (true) {
    // Past the known size, a small read finds the end without growing the text for nothing.
    const bool within = done < data.size();
    ssize_t n =
        within ? ::read(fd, data.data() + done, data.size() - done) : ::read(fd, more, sizeof more);
    // A read cut short by a signal is retried, not counted as a failure.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      ::close(fd);
      *bytes = std::move(data);
      errno = e;
      return FailErrno(p);
    }
    // Example: a 10-byte file takes one read of 10 into data, then one read into `more` that
    // returns 0 and ends the loop.
    if (n == 0) break;
    if (!within) data.append(more, static_cast<size_t>(n));
    done += static_cast<size_t>(n);
  }
  // Drops the room not written when the file turned out shorter than its reported size.
  data.resize(done);
  // The times after the read: a file written while it was read is then recent, and its bytes
  // tell whether what was read is what it holds.
  if (stamp && ::fstat(fd, &st) == 0) *stamp = detail::StampOf(st, data);
  ::close(fd);
  *bytes = std::move(data);
  tLastError = ERROR_SUCCESS;
  return true;
}

// Example: 70 bytes make one block of 64 (eight 8-byte words, one per lane) and then 6 single
// bytes folded into lanes[0].
std::uint64_t HashOfBytes(std::string_view bytes) {
  // Tells a file changed behind the IDE's back, which is no attack: eight lanes of 8 bytes each
  // step, each step a one-to-one map of its lane, so that a change within one lane always shows
  // and the rest almost always; the lanes go side by side, at several bytes a cycle.
  constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15ull;
  std::uint64_t lanes[8];
  // Each lane starts from its own value (the constant plus the lane's index), so the same word in
  // two lanes changes them differently.
  for (std::uint64_t& lane : lanes) lane = kOdd + static_cast<std::uint64_t>(&lane - lanes);
  const char* at = bytes.data();
  size_t left = bytes.size();
  for (; left >= sizeof lanes; left -= sizeof lanes, at += sizeof lanes)
    for (std::uint64_t& lane : lanes) {
      std::uint64_t word;
      // memcpy reads the word unaligned and in the machine's byte order.
      std::memcpy(&word, at + (&lane - lanes) * sizeof word, sizeof word);
      lane = std::rotl(lane ^ word, 29) * kOdd;
    }
  for (; left > 0; --left, ++at)
    lanes[0] = std::rotl(lanes[0] ^ static_cast<std::uint8_t>(*at), 29) * kOdd;
  // The length seeds the final mix of the lanes.
  std::uint64_t hash = bytes.size();
  for (std::uint64_t lane : lanes) hash = std::rotl(hash ^ lane, 31) * kOdd;
  return hash;
}

namespace {

// The coarsest step a file system keeps a file's times in: FAT's two seconds.
constexpr std::int64_t kClockStep = 2'000'000'000;

std::int64_t Nanoseconds(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

// Size and hash come from the bytes actually read, not from st_size.
FileStamp detail::StampOf(const struct stat& st, std::string_view bytes) {
  FileStamp stamp;
  stamp.device = static_cast<std::uint64_t>(st.st_dev);
  stamp.inode = static_cast<std::uint64_t>(st.st_ino);
  stamp.size = bytes.size();
  stamp.modified = Nanoseconds(st.st_mtim);
  stamp.changed = Nanoseconds(st.st_ctim);
  stamp.hash = HashOfBytes(bytes);
  struct timespec now;
  // Recent when modified within the last clock step, or when the clock cannot be read: a later
  // write inside the same step may leave the times unchanged, so a recent stamp is always checked
  // by content.
  stamp.recent =
      ::clock_gettime(CLOCK_REALTIME, &now) != 0 || stamp.modified > Nanoseconds(now) - kClockStep;
  return stamp;
}

bool ChangedSince(std::string_view path, const FileStamp& stamp) {
  const std::string p = NativePath(path);
  struct stat st;
  // Missing, not a regular file (lstat, so a link counts as changed) or a different size: changed,
  // with nothing read.
  if (::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) != stamp.size)
    return true;
  // On a stamp that is not recent, the same device, inode, mtime and ctime mean unchanged without
  // reading.
  if (!stamp.recent && static_cast<std::uint64_t>(st.st_dev) == stamp.device &&
      static_cast<std::uint64_t>(st.st_ino) == stamp.inode &&
      Nanoseconds(st.st_mtim) == stamp.modified && Nanoseconds(st.st_ctim) == stamp.changed)
    return false;
  // Otherwise the file is read again and its size and hash compared; a failed read counts as
  // changed.
  std::string bytes;
  return !ReadWholeFile(p, &bytes) || bytes.size() != stamp.size ||
         HashOfBytes(bytes) != stamp.hash;
}

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  // Goes on after short writes and signals; on an error it returns false with write's errno.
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
  // Only "flag not supported" falls back; EEXIST and every other error are returned as they are.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link is as exclusive.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

}  // namespace

bool WriteWholeFile(std::string_view path, std::string_view bytes) {
  std::string p = NativePath(path);
  // Truncates and writes through the file's existing inode, so its links and permissions stay;
  // 0666 is reduced by the umask when the file is created.
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return FailErrno(p);
  bool ok = WriteAll(fd, bytes);
  // The write's errno is saved before close can change it; a close error counts only when every
  // write succeeded, so the first error is the one reported.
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

bool CopyFile(std::string_view source, std::string_view target, bool failIfExists) {
  std::string s = NativePath(source), t = NativePath(target);
  struct stat ss;
  if (::stat(s.c_str(), &ss) != 0) return FailErrno(s);
  if (!S_ISREG(ss.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  struct stat ts;
  // stat follows links, so a target that is a link to the source is caught by the same-inode test
  // below.
  bool targetExists = ::stat(t.c_str(), &ts) == 0;
  if (targetExists) {
    if (failIfExists) return Fail(ERROR_FILE_EXISTS);
    // Copying a file onto itself would truncate it before reading it.
    if (ts.st_dev == ss.st_dev && ts.st_ino == ss.st_ino) return Fail(ERROR_SHARING_VIOLATION);
    if (!S_ISREG(ts.st_mode) || !(ts.st_mode & S_IWUSR)) return Fail(ERROR_ACCESS_DENIED);
  }
  std::string data;
  // The whole source is read into memory before anything is written.
  if (!ReadWholeFile(s, &data)) return false;
  // Written beside the target and renamed into place, so a failed copy leaves the old target.
  const size_t slash = t.find_last_of('/');
  // Example: target "d/f.txt", pid 42, number 7 gives "d/f.txt.~copy-42-7" when the name fits;
  // with no slash, npos + 1 is 0 and the prefix is "".
  std::string tmp =
      t.substr(0, slash + 1) + FittedName("", BaseName(t),
                                          ".~copy-" + std::to_string(::getpid()) + "-" +
                                              std::to_string(detail::NextTemporaryNumber()));
  // O_EXCL means an existing file is never written through; mode 0600 holds until fchmod gives it
  // the source's bits.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return FailErrno(t);
  // The source's permission bits go on before the rename, so the target never appears with other
  // ones.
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
    // With failIfExists a target created after the check above is still not replaced; otherwise
    // rename replaces it in one step.
    ok = failIfExists ? RenameNoReplace(tmp, t) : ::rename(tmp.c_str(), t.c_str()) == 0;
    e = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    // An existing target gives ERROR_FILE_EXISTS whether it was seen at the start or at the
    // rename.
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
  // lstat, so a link is moved as itself.
  if (::lstat(s.c_str(), &ss) != 0) return FailErrno(s);
  if (RenameNoReplace(s, t)) {
    tLastError = ERROR_SUCCESS;
    return true;
  }
  // A move never replaces: ERROR_ALREADY_EXISTS, unlike CopyFile's ERROR_FILE_EXISTS.
  if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
  // Across file systems only a regular file moves, as a copy that refuses an existing target
  // followed by deleting the source; a folder or link fails with ERROR_NOT_SAME_DEVICE.
  if (errno == EXDEV && S_ISREG(ss.st_mode)) {
    if (!CopyFile(s, t, true)) return false;
    if (::unlink(s.c_str()) != 0) {
      // Both copies are kept rather than none.
      return FailErrno(s);
    }
    tLastError = ERROR_SUCCESS;
    return true;
  }
  // ENOENT once the source is known to exist points at the target's folder. Example: "a" to
  // "x/y/a" with no "x/y" gives ERROR_PATH_NOT_FOUND.
  return FailErrno(errno == ENOENT ? t : s);
}

bool DeleteFile(std::string_view path) {
  std::string p = NativePath(path);
  if (HasWildcards(p)) return Fail(ERROR_INVALID_NAME);
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return FailErrno(p);
  if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  // A link is deleted whatever its mode bits; a file without the owner's write bit is refused, as
  // Windows refuses a read-only file.
  if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR)) return Fail(ERROR_ACCESS_DENIED);
  if (::unlink(p.c_str()) != 0) return FailErrno(p);
  tLastError = ERROR_SUCCESS;
  return true;
}

bool CreateDirectory(std::string_view path) {
  std::string p = StripTrailingSeparator(NativePath(path));
  if (p.empty()) return Fail(ERROR_PATH_NOT_FOUND);
  // Goes through CurrentFileCalls, so a check can put another mkdir in its place; 0777 is reduced
  // by the umask.
  if (CurrentFileCalls().MakeFolder(p.c_str(), 0777) != 0) {
    // ENOENT from mkdir means a missing parent, so the code is fixed here rather than derived.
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
  // A file, or a link even to a folder, is ERROR_DIRECTORY.
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
  if (::rmdir(p.c_str()) != 0) {
    // rmdir may report a folder that is not empty as ENOTEMPTY or as EEXIST; both give
    // ERROR_DIR_NOT_EMPTY.
    if (errno == ENOTEMPTY || errno == EEXIST) return Fail(ERROR_DIR_NOT_EMPTY);
    return FailErrno(p);
  }
  tLastError = ERROR_SUCCESS;
  return true;
}

std::string GetTempPath() {
  std::string p;
  // An empty TMPDIR counts as unset.
  if (const char* t = std::getenv("TMPDIR"); t && *t) p = NativePath(t);
  if (p.empty()) p = "/tmp";
  // Example: "/var/tmp" becomes "/var/tmp/", while "/" stays "/".
  if (p.back() != '/') p += '/';
  return p;
}

}  // namespace sys
