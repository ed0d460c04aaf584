// The temporary files that writes go through: their names, which tell the process that wrote
// them, the journal a save of several files leaves while it renames them, the leftovers of
// writers that no longer run and the saves they cut off, which are put back whole, and the
// interrupt that waits until the saves under way have removed theirs.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The names in a folder, "." and ".." left out.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

// --- journals --------------------------------------------------------------------------------

// While a save of several files renames them, each folder it writes to holds its journal,
// ".~save-journal-" and its writer: for each file, where it goes, its temporary file, the name
// its old file is kept under until the save is done, and the inodes of the new and the old file,
// which tell at once whether a rename was made. A writer killed between two renames leaves it.
constexpr std::string_view kJournalMark = ".~save-journal-";
constexpr std::string_view kJournalHead = "brevanto save journal 1\n";
constexpr std::string_view kJournalEnd = "end";

// The entries of a journal's text; nothing for a text cut short (the writer killed while it
// wrote it, before any rename) or not of this program's.
std::optional<std::vector<JournalEntry>> ParseJournal(std::string_view text) {
  if (!text.starts_with(kJournalHead)) return std::nullopt;
  text.remove_prefix(kJournalHead.size());
  std::vector<std::string_view> fields;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\0', at);
    if (end == std::string_view::npos) return std::nullopt;
    fields.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (fields.empty() || fields.back() != kJournalEnd || (fields.size() - 1) % 5 != 0)
    return std::nullopt;
  auto number = [](std::string_view digits, std::uint64_t& value) {
    value = 0;
    if (digits.empty() || digits.size() > 19) return false;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
  };
  std::vector<JournalEntry> entries;
  for (size_t i = 0; i + 1 < fields.size(); i += 5) {
    JournalEntry entry{std::string(fields[i]), std::string(fields[i + 1]),
                       std::string(fields[i + 2]), 0, 0};
    if (!number(fields[i + 3], entry.newInode) || !number(fields[i + 4], entry.oldInode))
      return std::nullopt;
    entries.push_back(std::move(entry));
  }
  return entries;
}

// The inode of what stands at `path` (not followed), 0 for nothing.
std::uint64_t InodeAt(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_ino) : 0;
}

// A journal's entries that name files of its own writer, each beside the file it is for, in a
// folder that holds the same journal: a save's own. A journal that names other files is none
// of a save's, and nothing is done by it.
bool IsSavesOwn(const std::vector<JournalEntry>& entries, const std::string& journalName,
                std::string_view writer, const std::string& text) {
  const std::string mark = std::string(kSaveMark) + std::string(writer) + "-";
  std::vector<std::string> checked;  // the folders whose copy of the journal is the same
  for (const auto& entry : entries) {
    const std::string folder = ParentOf(entry.target);
    for (const std::string* name : {&entry.temporary, &entry.kept})
      if (ParentOf(*name) != folder || BaseName(*name).find(mark) == std::string::npos ||
          BaseName(*name).front() != '.')
        return false;
    if (std::find(checked.begin(), checked.end(), folder) != checked.end()) continue;
    std::string copy;
    if (!ReadWholeFile(folder + "/" + journalName, &copy) || copy != text) return false;
    checked.push_back(folder);
  }
  return true;
}

// Where a file of a journal is told: from `folder` when it lies in it.
std::string Told(const std::string& folder, const std::string& path) {
  return path.starts_with(folder + "/") ? path.substr(folder.size() + 1) : path;
}

// Puts back whole the save whose journal `journalName` stands in `folder`: every file new where
// every new one is there (in place, or in its temporary file), else every file as it was (from
// the copies of the old ones), and removes the journal from every folder. False, with the
// journal kept, where neither can be done.
bool PutBack(FileCalls& calls, const std::string& folder, const std::string& journalName,
             const std::vector<JournalEntry>& entries, std::vector<std::string>* told) {
  bool forward = true, backward = true;
  for (const auto& e : entries) {
    const bool placed = e.newInode != 0 && InodeAt(e.target) == e.newInode;
    const bool waiting = e.newInode != 0 && InodeAt(e.temporary) == e.newInode;
    forward = forward && (placed || waiting);
    const bool old =
        e.oldInode != 0 && (InodeAt(e.target) == e.oldInode || InodeAt(e.kept) == e.oldInode);
    backward = backward && (old || (e.oldInode == 0 && (placed || InodeAt(e.target) == 0)));
  }
  std::string failed;
  auto attempt = [&](int result, const std::string& what) {
    if (result != 0 && failed.empty()) failed = what + ": " + std::strerror(errno);
  };
  std::vector<std::string> folders;
  for (const auto& e : entries) {
    const std::string at = ParentOf(e.target);
    if (std::find(folders.begin(), folders.end(), at) == folders.end()) folders.push_back(at);
  }
  if (forward) {
    for (const auto& e : entries)
      if (InodeAt(e.temporary) == e.newInode)
        attempt(calls.Rename(e.temporary.c_str(), e.target.c_str()), e.target);
  } else if (backward) {
    for (const auto& e : entries) {
      if (InodeAt(e.temporary) == e.newInode) {
        attempt(calls.Unlink(e.temporary.c_str()), e.temporary);
      } else if (e.oldInode != 0 && InodeAt(e.kept) == e.oldInode &&
                 InodeAt(e.target) != e.oldInode) {
        attempt(calls.Rename(e.kept.c_str(), e.target.c_str()), e.target);
      } else if (e.oldInode == 0 && InodeAt(e.target) == e.newInode) {
        attempt(calls.Unlink(e.target.c_str()), e.target);
      }
    }
  }
  if (!(forward || backward) || !failed.empty()) {
    told->push_back("a save cut off in " + folder + " could not be put back whole (" +
                    (failed.empty() ? std::string("its new files and the copies of its old ones "
                                                  "are not all there")
                                    : failed) +
                    "): its journal " + journalName +
                    " is kept; make the folder writable, or free its disk, and open it again");
    return false;
  }
  for (const auto& at : folders) calls.SyncFolder(at.c_str());
  // The copies of the old files go once the files are in place; then the journal.
  for (const auto& e : entries)
    if (e.oldInode != 0 && InodeAt(e.kept) == e.oldInode) calls.Unlink(e.kept.c_str());
  for (const auto& at : folders) calls.Unlink((at + "/" + journalName).c_str());
  std::string files;
  for (const auto& e : entries) files += (files.empty() ? "" : ", ") + Told(folder, e.target);
  const std::string count = std::to_string(entries.size());
  told->push_back(forward ? "completed a save cut off in " + folder + ": every one of its " +
                                count + " files is the new one (" + files + ")"
                          : "undid a save cut off in " + folder + ": every one of its " + count +
                                " files is as it was before it (" + files + ")");
  return true;
}

}  // namespace

std::string NewJournalName() {
  const Writer self = ThisWriter();
  return std::string(kJournalMark) + std::to_string(self.pid) + "-" + std::to_string(*self.start) +
         "-" + std::to_string(NextTemporaryNumber());
}

std::string NewKeptName(const std::string& folder, const std::string& target) {
  return NewName(folder, target);
}

std::string JournalText(const std::vector<JournalEntry>& entries) {
  std::string text(kJournalHead);
  for (const auto& e : entries)
    for (const std::string& field :
         {e.target, e.temporary, e.kept, std::to_string(e.newInode), std::to_string(e.oldInode)})
      text.append(field).push_back('\0');
  text.append(kJournalEnd).push_back('\0');
  return text;
}

namespace {

void RecoverCutOff(FileCalls& calls, const std::string& folder,
                   const std::vector<std::string>& names, std::vector<std::string>* told) {
  for (const std::string& name : names) {
    if (!std::string_view(name).starts_with(kJournalMark)) continue;
    const std::string_view writerText = std::string_view(name).substr(kJournalMark.size());
    const auto writer = WriterOf(writerText);
    if (!writer || !NoLongerRuns(*writer)) continue;
    std::string text;
    if (!ReadWholeFile(folder + "/" + name, &text)) continue;
    const auto entries = ParseJournal(text);
    // Cut short as it was written: no rename was made, and the temporary files are leftovers.
    if (!entries) {
      calls.Unlink((folder + "/" + name).c_str());
      continue;
    }
    const std::string writerMark(writerText.substr(0, writerText.rfind('-')));
    if (!IsSavesOwn(*entries, name, writerMark, text)) {
      told->push_back(name + " in " + folder +
                      " reads as the journal of a save cut off, but names files that are not "
                      "that save's: it was left as it is; remove it");
      continue;
    }
    PutBack(calls, folder, name, *entries, told);
  }
}

std::vector<std::string> RemoveLeftovers(const std::string& folder,
                                         const std::vector<std::string>& names) {
  std::vector<std::string> removed;
  // What the journal of a save cut off that could not be put back names stays with it.
  std::vector<std::string> journaled;
  for (const std::string& name : names) {
    std::string text;
    if (!std::string_view(name).starts_with(kJournalMark) ||
        !ReadWholeFile(folder + "/" + name, &text))
      continue;
    if (const auto entries = ParseJournal(text))
      for (const auto& e : *entries) {
        journaled.push_back(e.temporary);
        journaled.push_back(e.kept);
      }
  }
  for (const std::string& name : names) {
    const size_t mark = name.rfind(kSaveMark);
    if (name.front() != '.' || mark == std::string::npos || mark == 0) continue;
    const auto writer = WriterOf(std::string_view(name).substr(mark + kSaveMark.size()));
    const std::string path = folder + "/" + name;
    if (std::find(journaled.begin(), journaled.end(), path) != journaled.end()) continue;
    // A folder of that name is no file of a save and stays.
    if (writer && NoLongerRuns(*writer) && ::unlink(path.c_str()) == 0) removed.push_back(name);
  }
  std::sort(removed.begin(), removed.end());
  return removed;
}

}  // namespace

void RecoverCutOff(FileCalls& calls, const std::string& folder, std::vector<std::string>* told) {
  RecoverCutOff(calls, folder, NamesIn(folder), told);
}

std::vector<std::string> RemoveLeftovers(const std::string& folder) {
  return RemoveLeftovers(folder, NamesIn(folder));
}

void Sweep(FileCalls& calls, const std::string& folder, std::vector<std::string>* told) {
  const std::vector<std::string> names = NamesIn(folder);
  RecoverCutOff(calls, folder, names, told);
  RemoveLeftovers(folder, names);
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

void EndWithout(bool told) {
  if (gUnderWay.fetch_sub(1) == 1 && !told)
    if (const int signal = gWaiting.load(); signal != 0) EndAsBefore(signal, false);
}

void EndIfInterrupted() {
  if (const int signal = gWaiting.load(); signal != 0) EndAsBefore(signal, false);
}

}  // namespace sys::detail
