// The temporary files that writes go through: their names, which tell the process that wrote
// them, the leftovers of writers that no longer run, and the interrupt that waits until the
// saves under way have removed theirs.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/files_internal.h"

namespace sys::detail {

namespace {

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

// A name beside `target` in `folder` for a file of this process's that a save goes through. The
// mark and the writer tell it as a save's, however long the file's name.
std::string NewName(const std::string& folder, const std::string& target) {
  const Writer self = ThisWriter();
  const std::string writer =
      std::string(kSaveMark) + std::to_string(self.pid) + "-" + std::to_string(*self.start) + "-";
  return folder + "/" +
         FittedName(".", BaseName(target), writer + std::to_string(NextTemporaryNumber()));
}

}  // namespace

std::vector<std::string> RemoveLeftovers(const std::string& folder) {
  std::vector<std::string> removed;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return removed;
  const int fd = ::dirfd(dir);
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    const size_t mark = name.rfind(kSaveMark);
    if (name.front() != '.' || mark == std::string_view::npos || mark == 0) continue;
    const auto writer = WriterOf(name.substr(mark + kSaveMark.size()));
    // A folder of that name is no file of a save and stays.
    if (writer && NoLongerRuns(*writer) && ::unlinkat(fd, e->d_name, 0) == 0)
      removed.emplace_back(name);
  }
  ::closedir(dir);
  std::sort(removed.begin(), removed.end());
  return removed;
}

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

int OpenTemporary(FileCalls& calls, const std::string& folder, const std::string& target,
                  std::string* tmp) {
  for (int taken = 0;; ++taken) {
    *tmp = NewName(folder, target);
    const int fd = calls.Open(tmp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST || taken == kMostTakenNames) return fd;
  }
}

int KeepOld(FileCalls& calls, const std::string& folder, const std::string& target,
            std::string* kept) {
  for (int taken = 0;; ++taken) {
    *kept = NewName(folder, target);
    if (calls.Link(target.c_str(), kept->c_str()) == 0) return 0;
    if (errno != EEXIST || taken == kMostTakenNames) return errno;
  }
}

namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};
// What each interrupt did before this process's saves took it over.
struct sigaction gBefore[std::size(kInterrupts)];
struct sigaction gOwn;
std::atomic<int> gUnderWay{0};
std::atomic<int> gWaiting{0};  // the interrupt that waits, 0 for none

static_assert(std::atomic<int>::is_always_lock_free, "an interrupt reads them");

// Ends the program as the interrupt would have before: its own handling back, the signal again.
// In the handler the signal comes once the handler returns; elsewhere it comes at once, and a
// handling of the program's own that lets it go on hands the interrupt back to the saves. Safe in
// a signal handler.
void EndAsBefore(int signal, bool inHandler) {
  for (size_t i = 0; i < std::size(kInterrupts); ++i)
    if (kInterrupts[i] == signal) ::sigaction(signal, &gBefore[i], nullptr);
  ::raise(signal);
  if (inHandler) return;
  gWaiting.store(0);
  ::sigaction(signal, &gOwn, nullptr);
}

void OnInterrupt(int signal) {
  const int savedErrno = errno;
  if (gUnderWay.load() == 0 || gWaiting.exchange(signal) != 0) EndAsBefore(signal, true);
  errno = savedErrno;
}

// Takes over the interrupts that end the program; one that the program was started to ignore
// (a hang-up under nohup) stays ignored.
void TakeOverInterrupts() {
  gOwn.sa_handler = OnInterrupt;
  sigemptyset(&gOwn.sa_mask);
  gOwn.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kInterrupts); ++i) {
    if (::sigaction(kInterrupts[i], nullptr, &gBefore[i]) != 0) continue;
    if (!(gBefore[i].sa_flags & SA_SIGINFO) && gBefore[i].sa_handler == SIG_IGN) continue;
    ::sigaction(kInterrupts[i], &gOwn, nullptr);
  }
}

}  // namespace

void EnterSave() {
  static std::once_flag taken;
  std::call_once(taken, TakeOverInterrupts);
  gUnderWay.fetch_add(1);
}

void LeaveSave() {
  if (gUnderWay.fetch_sub(1) == 1)
    if (const int signal = gWaiting.load(); signal != 0) EndAsBefore(signal, false);
}

bool Interrupted() {
  return gWaiting.load() != 0;
}

}  // namespace sys::detail
