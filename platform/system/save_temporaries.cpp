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
#include <cstdio>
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
// ".~save-journal-" and its writer, the same text in each: the folders of the save and, for each
// file, its folder and name, the names of its temporary file and of the copy of its old file
// beside it, and the inodes of the new file and of the old one, which tell at once whether a
// rename was made. A writer killed between two renames leaves it.
//
// The line after its head gives the length of what follows that line, and a check of every byte
// before it ends it: a journal shorter than it says was cut short as it was written, before the
// save made any rename (the renames wait until the journal is on the disk), and is removed; one
// that is longer, or whose check fails, was damaged since, and nothing it names is touched.
constexpr std::string_view kJournalMark = ".~save-journal-";
constexpr std::string_view kJournalHead = "brevanto save journal 2\n";
constexpr std::string_view kJournalEnd = "end";
constexpr size_t kCheckDigits = 16;
// The fields of one file in a journal.
constexpr size_t kEntryFields = 6;

struct Journal {
  std::vector<std::string> folders;
  std::vector<JournalEntry> entries;
};

enum class JournalState { kWhole, kCutShort, kDamaged };

// A decimal number that fits 64 bits (an inode may take all of them).
bool ReadNumber(std::string_view digits, std::uint64_t* value) {
  *value = 0;
  if (digits.empty() || digits.size() > 20) return false;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (*value > (UINT64_MAX - digit) / 10) return false;
    *value = *value * 10 + digit;
  }
  return true;
}

std::string CheckOf(std::string_view text) {
  char digits[kCheckDigits + 1];
  std::snprintf(digits, sizeof digits, "%016llx",
                static_cast<unsigned long long>(HashOfBytes(text)));
  return std::string(digits, kCheckDigits);
}

// What a journal's text is: whole (what it says in `journal`), cut short as it was written, or
// damaged (`why` says how).
JournalState ReadJournal(std::string_view text, Journal* journal, std::string* why) {
  auto damaged = [&](const char* how) {
    *why = how;
    return JournalState::kDamaged;
  };
  if (text.size() <= kJournalHead.size())
    return kJournalHead.starts_with(text) ? JournalState::kCutShort
                                          : damaged("it is no journal of this version");
  if (!text.starts_with(kJournalHead)) return damaged("it is no journal of this version");
  std::string_view rest = text.substr(kJournalHead.size());
  const size_t lineEnd = rest.find('\n');
  std::uint64_t length = 0;
  if (lineEnd == std::string_view::npos)
    return ReadNumber(rest, &length) ? JournalState::kCutShort
                                     : damaged("its length cannot be read");
  if (!ReadNumber(rest.substr(0, lineEnd), &length)) return damaged("its length cannot be read");
  rest.remove_prefix(lineEnd + 1);
  if (rest.size() < length) return JournalState::kCutShort;
  if (rest.size() > length) return damaged("it is longer than it says");
  const size_t checkAt = text.size() - kCheckDigits - 1;
  if (rest.size() < kCheckDigits + 1 || rest.back() != '\n' ||
      text.substr(checkAt, kCheckDigits) != CheckOf(text.substr(0, checkAt)))
    return damaged("its bytes do not match its check");
  // The check holds: what follows is as its writer wrote it.
  std::string_view body = rest.substr(0, rest.size() - kCheckDigits - 1);
  std::vector<std::string_view> fields;
  while (!body.empty()) {
    const size_t end = body.find('\0');
    if (end == std::string_view::npos) return damaged("its entries cannot be read");
    fields.push_back(body.substr(0, end));
    body.remove_prefix(end + 1);
  }
  std::uint64_t folders = 0;
  if (fields.size() < 2 || fields.back() != kJournalEnd || !ReadNumber(fields[0], &folders) ||
      folders > fields.size() - 2 || (fields.size() - 2 - folders) % kEntryFields != 0)
    return damaged("its entries cannot be read");
  journal->folders.assign(fields.begin() + 1, fields.begin() + 1 + static_cast<long>(folders));
  journal->entries.clear();
  for (size_t i = 1 + folders; i + 1 < fields.size(); i += kEntryFields) {
    JournalEntry entry;
    std::uint64_t folder = 0;
    if (!ReadNumber(fields[i], &folder) || folder >= folders ||
        !ReadNumber(fields[i + 4], &entry.newInode) || !ReadNumber(fields[i + 5], &entry.oldInode))
      return damaged("its entries cannot be read");
    entry.folder = folder;
    entry.target = fields[i + 1];
    entry.temporary = fields[i + 2];
    entry.kept = fields[i + 3];
    journal->entries.push_back(std::move(entry));
  }
  return JournalState::kWhole;
}

// A file's name beside the journal: no folder in it.
bool IsBareName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// A hidden file of the writer `mark` ("pid-start") beside the journal.
bool IsWritersName(std::string_view name, const std::string& mark) {
  return IsBareName(name) && name.front() == '.' &&
         name.find(std::string(kSaveMark) + mark + "-") != std::string_view::npos;
}

// What stands at a path, not followed: a regular file, something else (a link, a folder), or
// nothing.
struct Seen {
  bool file = false;
  bool other = false;
  bool link = false;
  std::uint64_t inode = 0;
};

Seen Look(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return {};
  return {S_ISREG(st.st_mode), !S_ISREG(st.st_mode), S_ISLNK(st.st_mode),
          static_cast<std::uint64_t>(st.st_ino)};
}

struct Identity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const Identity&) const = default;
};

std::optional<Identity> IdentityOf(const std::string& folder) {
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) return std::nullopt;
  return Identity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// Where a file of a journal is told: from `folder` when it lies in it.
std::string Told(const std::string& folder, const std::string& path) {
  return path.starts_with(folder + "/") ? path.substr(folder.size() + 1) : path;
}

// The journal `name` in `folder` of a writer no longer running, with the writer's mark
// ("pid-start") and its text; nothing for a journal of a writer that may run, or of none.
struct Found {
  std::string mark;
  bool read = false;  // false: it could not be read, and `text` says why
  std::string text;
};

std::optional<Found> FindJournal(const std::string& folder, const std::string& name) {
  if (!std::string_view(name).starts_with(kJournalMark)) return std::nullopt;
  const std::string_view writerText = std::string_view(name).substr(kJournalMark.size());
  const auto writer = WriterOf(writerText);
  if (!writer) return std::nullopt;
  Found found{std::string(writerText.substr(0, writerText.rfind('-'))), true, {}};
  if (!NoLongerRuns(*writer)) return std::nullopt;
  if (!ReadWholeFile(folder + "/" + name, &found.text)) {
    found.read = false;
    found.text = LastErrorCause();
  }
  return found;
}

// Another journal in `at` (the folder `id`), of a writer no longer running, that names one of
// `files` there too, or that cannot be read and may: its name and the file (empty for one that
// cannot be read).
std::optional<std::pair<std::string, std::string>> ClashIn(const std::string& at,
                                                           const Identity& id,
                                                           const std::string& name,
                                                           const std::vector<std::string>& files) {
  for (const std::string& other : NamesIn(at)) {
    if (other == name) continue;
    const auto found = FindJournal(at, other);
    if (!found) continue;
    Journal journal;
    std::string why;
    const JournalState state =
        found->read ? ReadJournal(found->text, &journal, &why) : JournalState::kDamaged;
    if (state == JournalState::kCutShort) continue;
    if (state == JournalState::kDamaged) return std::pair(other, std::string());
    std::vector<bool> here(journal.folders.size());
    for (size_t g = 0; g < here.size(); ++g) here[g] = IdentityOf(journal.folders[g]) == id;
    for (const auto& e : journal.entries)
      if (here[e.folder] && std::find(files.begin(), files.end(), e.target) != files.end())
        return std::pair(other, e.target);
  }
  return std::nullopt;
}

// Puts back whole the save whose journal `name` (of the writer `mark`, whole as `text`) stands in
// `folder`: every file new where every new one is there (in place, or in its temporary file),
// else every file as it was (from the copies of the old ones). It acts on the files of `folder`,
// and on those of each other folder of the save that holds the same journal and whose lock it
// can take, and removes the journal from each. What is in the way is said, and the journal kept.
void PutBack(FileCalls& calls, FolderLocks& locks, const std::string& folder,
             const std::string& name, const std::string& mark, const std::string& text,
             const Journal& journal, std::vector<std::string>* told) {
  auto refuse = [&](const std::string& why) {
    told->push_back(name + " in " + folder + " reads as the journal of a save cut off, but " + why +
                    ": a save's own files are regular files beside its journal, so it was left as "
                    "it is; remove it");
  };
  auto keep = [&](const std::string& why, const std::string& todo) {
    told->push_back("a save cut off in " + folder + " could not be put back whole (" + why +
                    "): its journal " + name + " is kept; " + todo);
  };
  const std::string compare =
      "compare the hidden files of the save beside it with the files they are for, and remove "
      "them and the journal once the folder is as it should be";
  const auto self = IdentityOf(folder);
  if (!self) return;
  const auto& folders = journal.folders;
  const auto& entries = journal.entries;
  std::vector<std::string> at(folders.size());
  std::vector<std::optional<Identity>> ids(folders.size());
  std::vector<bool> acted(folders.size(), false);
  size_t own = folders.size();
  for (size_t g = 0; g < folders.size(); ++g) {
    ids[g] = IdentityOf(folders[g]);
    acted[g] = ids[g] == self;
    at[g] = acted[g] ? folder : folders[g];
    if (acted[g] && own == folders.size()) own = g;
  }
  if (own == folders.size()) return refuse("it names no file of " + folder);
  auto path = [&](const JournalEntry& e, const std::string& file) {
    return at[e.folder] + "/" + file;
  };
  auto shown = [&](const JournalEntry& e, const std::string& file) {
    return Told(folders[own], folders[e.folder] + "/" + file);
  };
  for (const auto& e : entries)
    for (const std::string* file : {&e.target, &e.temporary, &e.kept})
      if (file == &e.target ? !IsBareName(*file) : !IsWritersName(*file, mark))
        return refuse("it names " + shown(e, *file) + " as a file of its save");
  // Another folder of the save is put back from here where its own copy of the journal says the
  // same, and no save is at work there.
  for (size_t g = 0; g < folders.size(); ++g) {
    std::string copy;
    if (!acted[g] && ids[g] && ReadWholeFile(at[g] + "/" + name, &copy) && copy == text)
      acted[g] = locks.TryTake(calls, at[g]);
  }
  struct State {
    Seen target, temporary, kept;
  };
  std::vector<State> states;
  for (const auto& e : entries) {
    const State& s = states.emplace_back(
        State{Look(path(e, e.target)), Look(path(e, e.temporary)), Look(path(e, e.kept))});
    if (!acted[e.folder]) continue;
    // The copy of what was no file (a link a save into a folder replaced) is never put back.
    const auto& [seen, file] = s.temporary.other || e.oldInode == 0
                                   ? std::pair(s.temporary, &e.temporary)
                                   : std::pair(s.kept, &e.kept);
    if (seen.other)
      return refuse("its file " + shown(e, *file) +
                    (seen.link ? " is a symbolic link" : " is not a regular file"));
  }
  for (size_t g = 0; g < folders.size(); ++g) {
    if (!acted[g]) continue;
    std::vector<std::string> files;
    for (const auto& e : entries)
      if (e.folder == g) files.push_back(e.target);
    const auto clash = ClashIn(at[g], *ids[g], name, files);
    if (!clash) continue;
    const auto& [other, file] = *clash;
    if (file.empty()) {
      keep(other +
               " beside it, the journal of another save cut off, cannot be read, and may "
               "name the same files",
           "see to that one first, and open the folder again");
    } else if (name < other) {
      // Told once for the two.
      told->push_back(name + " and " + other + " in " + at[g] +
                      ", the journals of two saves cut off, both name " + file +
                      ", so which save came last cannot be told: neither was put back, and both "
                      "are kept with the hidden files of their saves; compare those with the "
                      "files they are for, and remove them and the journals once the folder is as "
                      "it should be");
    }
    return;
  }
  bool forward = true, backward = true;
  std::string unacted;  // a folder of the save it does not act on
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    const auto& s = states[i];
    const bool placed = e.newInode != 0 && s.target.file && s.target.inode == e.newInode;
    const bool waiting = e.newInode != 0 && s.temporary.file && s.temporary.inode == e.newInode;
    const bool oldInPlace = e.oldInode != 0 && s.target.file && s.target.inode == e.oldInode;
    const bool oldKept = e.oldInode != 0 && s.kept.file && s.kept.inode == e.oldInode;
    // A file the save neither wrote nor replaced was put there since: neither way is whole.
    if (s.target.file && !placed && !oldInPlace)
      return keep(shown(e, e.target) +
                      " is neither the file the save wrote nor the one it replaced: it changed "
                      "since",
                  compare);
    // In a folder it does not act on, a file must be as the save would leave it already.
    if (acted[e.folder]) {
      forward = forward && (placed || waiting);
      backward = backward && (oldInPlace || oldKept || e.oldInode == 0);
    } else {
      forward = forward && placed;
      backward = backward && (oldInPlace || (e.oldInode == 0 && !placed));
      unacted = at[e.folder];
    }
  }
  if (!forward && !backward)
    return keep(unacted.empty()
                    ? "its new files and the copies of its old ones are not all there"
                    : "its journal in " + unacted +
                          " is not there whole, or another save is at work there, and its files "
                          "there are not all new nor all as they were",
                compare);
  std::string failed;
  auto attempt = [&](int result, const std::string& what) {
    if (result != 0 && failed.empty()) failed = what + ": " + std::strerror(errno);
  };
  // An undo is told even where no file had gone in place: the save is not there.
  bool did = !forward;
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    const auto& s = states[i];
    if (!acted[e.folder]) continue;
    const std::string target = path(e, e.target), temporary = path(e, e.temporary);
    const bool placed = e.newInode != 0 && s.target.file && s.target.inode == e.newInode;
    const bool waiting = e.newInode != 0 && s.temporary.file && s.temporary.inode == e.newInode;
    if (forward) {
      if (!placed && waiting) {
        attempt(calls.Rename(temporary.c_str(), target.c_str()), shown(e, e.target));
        did = true;
      }
      continue;
    }
    if (waiting) attempt(calls.Unlink(temporary.c_str()), shown(e, e.temporary));
    if (e.oldInode != 0 && s.kept.file && s.kept.inode == e.oldInode &&
        !(s.target.file && s.target.inode == e.oldInode))
      attempt(calls.Rename(path(e, e.kept).c_str(), target.c_str()), shown(e, e.target));
    else if (e.oldInode == 0 && placed)
      attempt(calls.Unlink(target.c_str()), shown(e, e.target));
  }
  if (!failed.empty())
    return keep(failed, "make the folder writable, or free its disk, and open it again");
  for (size_t g = 0; g < folders.size(); ++g)
    if (acted[g]) calls.SyncFolder(at[g].c_str());
  // The copies of the old files go once the files are in place; then the journal.
  for (const auto& e : entries) {
    const Seen kept = Look(path(e, e.kept));
    if (acted[e.folder] && e.oldInode != 0 && kept.file && kept.inode == e.oldInode)
      calls.Unlink(path(e, e.kept).c_str());
  }
  for (size_t g = 0; g < folders.size(); ++g)
    if (acted[g] && calls.Unlink((at[g] + "/" + name).c_str()) != 0 && errno != ENOENT)
      told->push_back(name + " in " + at[g] + ", the journal of a save that is whole now, could " +
                      "not be removed (" + std::strerror(errno) + "); remove it by hand");
  // A save whose files were all in place already was whole: only its journal was left.
  if (!did) return;
  std::string files;
  size_t count = 0;
  for (const auto& e : entries) {
    if (!acted[e.folder]) continue;
    files += (files.empty() ? "" : ", ") + shown(e, e.target);
    ++count;
  }
  told->push_back(forward ? "completed a save cut off in " + folder + ": every one of its " +
                                std::to_string(count) + " files is the new one (" + files + ")"
                          : "undid a save cut off in " + folder + ": every one of its " +
                                std::to_string(count) + " files is as it was before it (" + files +
                                ")");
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

std::string JournalText(const std::vector<std::string>& folders,
                        const std::vector<JournalEntry>& entries) {
  std::string body;
  auto field = [&](std::string_view text) { body.append(text).push_back('\0'); };
  field(std::to_string(folders.size()));
  for (const auto& folder : folders) field(folder);
  for (const auto& e : entries)
    for (const std::string& text : {std::to_string(e.folder), e.target, e.temporary, e.kept,
                                    std::to_string(e.newInode), std::to_string(e.oldInode)})
      field(text);
  field(kJournalEnd);
  std::string text(kJournalHead);
  text.append(std::to_string(body.size() + kCheckDigits + 1)).push_back('\n');
  text.append(body);
  text.append(CheckOf(text)).push_back('\n');
  return text;
}

namespace {

void RecoverCutOff(FileCalls& calls, const std::string& folder,
                   const std::vector<std::string>& names, std::vector<std::string>* told) {
  // The locks of the save's other folders it puts back, until it is done.
  FolderLocks others;
  for (const std::string& name : names) {
    const auto found = FindJournal(folder, name);
    if (!found) continue;
    auto damaged = [&](const std::string& why) {
      told->push_back(name + " in " + folder +
                      ", the journal of a save cut off there, is damaged (" + why +
                      "), so which of its files the save replaced cannot be told: it is kept, "
                      "with the hidden files of that save beside it; compare them with the files "
                      "they are for, and remove them and the journal once the folder is as it "
                      "should be");
    };
    if (!found->read) {
      damaged("it cannot be read: " + found->text);
      continue;
    }
    Journal journal;
    std::string why;
    switch (ReadJournal(found->text, &journal, &why)) {
      case JournalState::kCutShort:
        // Cut short as it was written: no rename was made, and its temporary files are leftovers.
        calls.Unlink((folder + "/" + name).c_str());
        break;
      case JournalState::kDamaged:
        damaged(why);
        break;
      case JournalState::kWhole:
        PutBack(calls, others, folder, name, found->mark, found->text, journal, told);
        break;
    }
  }
}

std::vector<std::string> RemoveLeftovers(const std::string& folder,
                                         const std::vector<std::string>& names) {
  std::vector<std::string> removed;
  // What the journal of a save cut off that could not be put back names stays with it; so does
  // every hidden file of a writer whose journal cannot be read.
  std::vector<std::string> journaled;
  std::vector<std::string> writersKept;
  for (const std::string& name : names) {
    if (!std::string_view(name).starts_with(kJournalMark)) continue;
    const std::string_view writer = std::string_view(name).substr(kJournalMark.size());
    const std::string mark(writer.substr(0, writer.rfind('-')));
    std::string text;
    Journal journal;
    std::string why;
    if (!ReadWholeFile(folder + "/" + name, &text)) {
      writersKept.push_back(std::string(kSaveMark) + mark + "-");
      continue;
    }
    switch (ReadJournal(text, &journal, &why)) {
      case JournalState::kCutShort:
        break;
      case JournalState::kDamaged:
        writersKept.push_back(std::string(kSaveMark) + mark + "-");
        break;
      case JournalState::kWhole:
        for (const auto& e : journal.entries) {
          journaled.push_back(e.temporary);
          journaled.push_back(e.kept);
        }
        break;
    }
  }
  for (const std::string& name : names) {
    const size_t mark = name.rfind(kSaveMark);
    if (name.front() != '.' || mark == std::string::npos || mark == 0) continue;
    const auto writer = WriterOf(std::string_view(name).substr(mark + kSaveMark.size()));
    const std::string path = folder + "/" + name;
    if (std::find(journaled.begin(), journaled.end(), name) != journaled.end() ||
        std::any_of(writersKept.begin(), writersKept.end(),
                    [&](const std::string& kept) { return name.find(kept) != std::string::npos; }))
      continue;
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

// --- the locks of folders --------------------------------------------------------------------

namespace {

// How often a save asks again for the lock of a folder another save holds, a pause apart
// (FileCalls::Pause, 20 ms): a minute in all. A save's renames take moments; a save that holds
// a folder longer is stopped or hangs, and waiting on would hang this one.
constexpr int kMostPauses = 3000;

// The folders the locks of this thread hold.
thread_local std::vector<Identity> tHeld;

bool HeldHere(const Identity& id) {
  return std::find(tHeld.begin(), tHeld.end(), id) != tHeld.end();
}

}  // namespace

FolderLocks::~FolderLocks() {
  for (const Held& held : mHeld) {
    const auto found = std::find(tHeld.begin(), tHeld.end(), Identity{held.device, held.inode});
    if (found != tHeld.end()) tHeld.erase(found);
    ::close(held.fd);
  }
}

int FolderLocks::Take(FileCalls& calls, const std::vector<std::string>& folders,
                      std::string* busy) {
  struct Opened {
    Identity id;
    int fd;
    const std::string* folder;
  };
  std::vector<Opened> opened;
  for (const std::string& folder : folders) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      ::close(fd);
      continue;
    }
    const Identity id{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    if (HeldHere(id) ||
        std::any_of(opened.begin(), opened.end(), [&](const Opened& o) { return o.id == id; })) {
      ::close(fd);
      continue;
    }
    opened.push_back({id, fd, &folder});
  }
  std::sort(opened.begin(), opened.end(), [](const Opened& a, const Opened& b) {
    return std::pair(a.id.device, a.id.inode) < std::pair(b.id.device, b.id.inode);
  });
  int result = 0;
  for (const Opened& o : opened) {
    for (int pauses = 0; result == 0; ++pauses) {
      if (calls.LockFolder(o.fd) == 0) {
        mHeld.push_back({o.id.device, o.id.inode, o.fd});
        tHeld.push_back(o.id);
        break;
      }
      // A file system without locks is written as before.
      if (errno != EWOULDBLOCK) {
        ::close(o.fd);
        break;
      }
      if (Interrupted()) {
        result = EINTR;
      } else if (pauses == kMostPauses) {
        *busy = *o.folder;
        result = EWOULDBLOCK;
      } else {
        calls.Pause();
      }
    }
    if (result != 0 && (mHeld.empty() || mHeld.back().fd != o.fd)) ::close(o.fd);
  }
  return result;
}

bool FolderLocks::TryTake(FileCalls& calls, const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return true;
  }
  const Identity id{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  if (HeldHere(id)) {
    ::close(fd);
    return true;
  }
  if (calls.LockFolder(fd) == 0) {
    mHeld.push_back({id.device, id.inode, fd});
    tHeld.push_back(id);
    return true;
  }
  const bool lockless = errno != EWOULDBLOCK;
  ::close(fd);
  return lockless;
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
