// Files written whole: the temporary file each goes through, and the batch whose commit makes a
// save's files durable together and puts them in place.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/system/files.h"
#include "platform/system/files_internal.h"
#include "platform/system/parallel.h"

namespace sys {

using detail::BaseName;
using detail::Fail;
using detail::FailErrno;
using detail::OpenTemporary;
using detail::ParentOf;
using detail::RemoveLeftovers;
using detail::StripTrailingSeparator;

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

// A folder as an absolute path, as a journal names it for a later process with another working
// folder.
std::string AbsoluteFolder(const std::string& folder) {
  if (folder.starts_with("/")) return folder;
  char* cwd = ::getcwd(nullptr, 0);
  if (!cwd) return folder;
  std::string absolute(cwd);
  std::free(cwd);
  return folder == "." ? absolute : absolute + "/" + folder;
}

}  // namespace

int WriteAll(FileCalls& calls, int fd, std::string_view bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const long n = calls.Write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    done += static_cast<size_t>(n);
  }
  return 0;
}

namespace {

thread_local WriteBatch* tBatch = nullptr;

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
  if (calls.Sync(fd) != 0) {
    const int e = errno;
    calls.Close(fd);
    return e;
  }
  // A file system that writes at the close (a network one) tells only there that it could not.
  return calls.Close(fd) == 0 ? 0 : errno;
}

// Every flush waits for the disk. Issued together, the file system joins them into a few
// commits, where one after the other each file would wait for a commit of its own. They wait
// for the disk, not for a processor: more of them than processors costs nothing.
template <typename Files>
std::vector<int> FlushAll(FileCalls& calls, const Files& files) {
  constexpr size_t kFlushers = 8;
  std::vector<int> errors(files.size(), 0);
  size_t durable = 0;
  for (const auto* file : files) durable += file->durable ? 1 : 0;
  if (durable == 0) return errors;
  ForEachInParallel(
      files.size(),
      [&](size_t i) {
        if (files[i]->durable) errors[i] = Flush(calls, files[i]->temporary);
      },
      kFlushers);
  return errors;
}

// Writes `text` as the whole of a new file at `path`: 0, or the errno of the failure, with the
// file removed.
int WriteWhole(FileCalls& calls, const std::string& path, std::string_view text) {
  const int fd = calls.Open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int e = WriteAll(calls, fd, text);
  if (calls.Close(fd) != 0 && e == 0) e = errno;
  if (e != 0) ::unlink(path.c_str());
  return e;
}

// How many taken names a journal passes over before the save gives up.
constexpr int kMostTakenJournalNames = 1000;

std::mutex gNotesMutex;
std::vector<std::string> gNotes;  // what TakeSaveNotes tells

void NoteSave(std::vector<std::string> told) {
  if (told.empty()) return;
  std::lock_guard lock(gNotesMutex);
  for (auto& sentence : told) gNotes.push_back(std::move(sentence));
}

// The old files that commits replaced, held open until a process of their own lets them go.
// Replacing a file takes its last name away, and the file system then gives back its space; for
// a file at rest on the disk that costs more than writing the new one did (0.5-1.4 ms a file
// here while the disk settles the save). Held open, a replaced file keeps its space until its
// last descriptor is closed. The last descriptors are those of a small process started for it,
// `cat` reading a pipe until this process has closed its own: as `cat` ends, the space is given
// back there. A thread of the saving process would hold up its end, which closes what it holds
// and waits for the disk as it does. The program does not wait for `cat`; the next save does, so
// that no two hold old files at once. Nothing of a save's durability depends on it: the new
// files are in place and flushed before.
class ReplacedFiles {
 public:
  // Few enough open files per commit to leave the process room for its own.
  static constexpr size_t kMostHeld = 256;

  static ReplacedFiles& Get() {
    static ReplacedFiles replaced;
    return replaced;
  }

  void Release(const std::vector<int>& held) {
    if (held.empty()) return;
    // Waited for under the lock, so that a commit on another thread cannot start a second holder
    // in between.
    std::lock_guard lock(mMutex);
    WaitForCloser();
    int gate[2];
    if (::pipe2(gate, O_CLOEXEC) != 0) return CloseHere(held);
    // The held files are its descriptors from 3 on, the pipe its input; nothing else of this
    // process goes with it. They go there by way of numbers above all of them, so that none is
    // written over before it is moved.
    const int count = static_cast<int>(held.size());
    const int above =
        std::max({*std::max_element(held.begin(), held.end()), gate[0], 2 + count}) + 1;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    for (int i = 0; i < count; ++i)
      ::posix_spawn_file_actions_adddup2(&actions, held[i], above + i);
    ::posix_spawn_file_actions_adddup2(&actions, gate[0], above + count);
    for (int i = 0; i < count; ++i) ::posix_spawn_file_actions_adddup2(&actions, above + i, 3 + i);
    ::posix_spawn_file_actions_adddup2(&actions, above + count, 0);
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 3 + count);
    // An interrupt meant for the program does not end it before its time.
    sigset_t all;
    ::sigfillset(&all);
    ::posix_spawnattr_setsigmask(&attributes, &all);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    char cat[] = "cat";
    char* argv[] = {cat, nullptr};
    char* env[] = {nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, "/bin/cat", &actions, &attributes, argv, env) != 0) pid = -1;
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    ::close(gate[0]);
    // Closed here, the files keep their space while `cat` holds them (without `cat`, they give
    // it back here); then `cat` reads the end of its input, and ends.
    CloseHere(held);
    ::close(gate[1]);
    mCloser = pid;
  }

  // Returns once every file handed to Release is closed.
  void Wait() {
    std::lock_guard lock(mMutex);
    WaitForCloser();
  }

 private:
  ReplacedFiles() = default;

  // The same, with mMutex held.
  void WaitForCloser() {
    if (mCloser <= 0) return;
    while (::waitpid(mCloser, nullptr, 0) < 0 && errno == EINTR) {
    }
    mCloser = -1;
  }

  static void CloseHere(const std::vector<int>& held) {
    for (const int fd : held) ::close(fd);
  }

  std::mutex mMutex;
  pid_t mCloser = -1;
};

WriteBatch::Failure FailureAt(std::string path, int error) {
  WriteBatch::Failure failure;
  failure.path = std::move(path);
  failure.error = error;
  return failure;
}

}  // namespace

WriteBatch::WriteBatch() : WriteBatch(tBatch ? tBatch->mLinks : Links::kFollow) {}

WriteBatch::WriteBatch(Links links) : mOuter(tBatch), mLinks(links) {
  detail::EnterSave();
  // A save does not start while the space of the files the last one replaced is still held.
  if (mOuter == nullptr) ReplacedFiles::Get().Wait();
  tBatch = this;
}

WriteBatch::~WriteBatch() {
  tBatch = mOuter;
  if (!mDone)
    for (const auto& file : mFiles) ::unlink(file.temporary.c_str());
  detail::LeaveSave();
}

WriteBatch::Handover::Handover(Handover&& other) noexcept
    : mFiles(std::exchange(other.mFiles, {})),
      mCommitted(std::exchange(other.mCommitted, {})),
      mUnderWay(std::exchange(other.mUnderWay, false)) {}

WriteBatch::Handover& WriteBatch::Handover::operator=(Handover&& other) noexcept {
  Handover dropped(std::move(*this));
  mFiles = std::exchange(other.mFiles, {});
  mCommitted = std::exchange(other.mCommitted, {});
  mUnderWay = std::exchange(other.mUnderWay, false);
  return *this;
}

WriteBatch::Handover::~Handover() {
  for (const auto& file : mFiles) ::unlink(file.temporary.c_str());
  if (mUnderWay) detail::LeaveSave();
}

WriteBatch::Handover WriteBatch::HandOver() {
  mDone = true;
  Handover handover;
  detail::EnterSave();
  handover.mUnderWay = true;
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
    tBatch->mCommitted.push_back({std::move(done), true});
}

void WriteBatch::WhenPlaced(std::function<void()> done) {
  if (tBatch == nullptr)
    done();
  else
    tBatch->mCommitted.push_back({std::move(done), false});
}

bool WriteBatch::Commit(Failure* failure) {
  if (mOuter != nullptr) {
    mOuter->TakeOver(HandOver());
    SetLastError(ERROR_SUCCESS);
    return true;
  }
  mDone = true;
  FileCalls& calls = *gCalls;
  DropRewritten();
  auto fail = [&](Failure& failed) {
    errno = failed.error;
    FailErrno(failed.path);
    if (failure) *failure = std::move(failed);
    return false;
  };
  // Before the first rename every file is as it was: the files that wait are removed.
  auto failBefore = [&](Failure failed) {
    for (const auto& file : mFiles) ::unlink(file.temporary.c_str());
    for (const auto& file : mFiles) failed.unchanged.push_back(file.target);
    return fail(failed);
  };
  // The folders written to, each once. Another save into one of them waits until this one has
  // renamed its files, and this one for it, so that neither writes over what the other checked.
  std::vector<std::string> written;
  for (const auto& file : mFiles)
    if (std::find(written.begin(), written.end(), file.folder) == written.end())
      written.push_back(file.folder);
  std::optional<detail::FolderLocks> locks(std::in_place);
  std::string busy;
  if (const int e = locks->Take(calls, written, &busy); e != 0) {
    Failure failed = FailureAt(e == EINTR ? mFiles.front().target : busy, e);
    failed.busy = e == EWOULDBLOCK;
    return failBefore(std::move(failed));
  }
  // What killed saves left there goes first, whether this one succeeds or not, and a save cut
  // off there is put back whole before this one renames.
  for (const auto& folder : written) {
    std::vector<std::string> told;
    detail::Sweep(calls, folder, &told);
    NoteSave(std::move(told));
  }
  // A save of several files keeps a journal in each folder while it renames them, which tells
  // the next open how to put a save cut off back whole; it is flushed with the files.
  // A file of a scratch folder has no need of it.
  std::vector<std::string> keptAs(mFiles.size());  // the name the journal keeps each old file as
  std::vector<Waiting> journals;
  if (std::count_if(mFiles.begin(), mFiles.end(), [](const Waiting& f) { return f.durable; }) > 1) {
    std::vector<std::string> folders;
    std::vector<detail::JournalEntry> entries;
    for (size_t i = 0; i < mFiles.size(); ++i) {
      const auto& file = mFiles[i];
      if (!file.durable) continue;
      const std::string folder = AbsoluteFolder(file.folder);
      const size_t at = std::find(folders.begin(), folders.end(), folder) - folders.begin();
      if (at == folders.size()) folders.push_back(folder);
      keptAs[i] = detail::NewKeptName(file.folder, file.target);
      // The old file is what stands there now, which the rename keeps a copy of; a link that a
      // save into a folder replaces is no file to put back.
      struct stat old;
      const bool replaces = ::lstat(file.target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
      entries.push_back({at, BaseName(file.target), BaseName(file.temporary), BaseName(keptAs[i]),
                         file.inode, replaces ? static_cast<std::uint64_t>(old.st_ino) : 0});
    }
    const std::string text = detail::JournalText(folders, entries);
    // One name in every folder; a name a file holds already (left by a killed writer that had
    // this one's process id) is passed over for the next.
    for (int taken = 0;; ++taken) {
      const std::string name = detail::NewJournalName();
      journals.clear();
      for (const auto& file : mFiles)
        if (file.durable && std::none_of(journals.begin(), journals.end(),
                                         [&](const Waiting& j) { return j.folder == file.folder; }))
          journals.push_back(
              {file.folder + "/" + name, file.target, file.folder, false, true, 0, std::nullopt});
      int e = 0;
      size_t done = 0;
      while (done < journals.size() && (e = WriteWhole(calls, journals[done].temporary, text)) == 0)
        ++done;
      if (e == 0) break;
      for (size_t i = 0; i < done; ++i) ::unlink(journals[i].temporary.c_str());
      if (e == EEXIST && taken < kMostTakenJournalNames) continue;
      // The journal is the save's: its failure is told of the first file of its folder.
      return failBefore(FailureAt(journals[done].target, e));
    }
  }
  std::vector<const Waiting*> flushed;
  for (const auto* files : {&mFiles, &journals})
    for (const auto& file : *files) flushed.push_back(&file);
  const std::vector<int> flushErrors = FlushAll(calls, flushed);
  // What stood at each target renamed so far: kept under a name of its own until the batch is
  // done, so that a rename that fails puts every file back as it was.
  enum class Before { kNothing, kKept, kLost };
  struct Placed {
    Before before = Before::kNothing;
    std::string kept;
    int held = -1;  // the old file held open, so that its space is given back later
  };
  std::vector<Placed> placed;
  std::vector<std::string> folders;
  // Every folder is synced, whatever one of them says; the first that failed is told.
  auto syncFolders = [&](Failure* failed) {
    bool synced = true;
    for (const auto& folder : folders) {
      if (calls.SyncFolder(folder.c_str()) == 0 || !synced) continue;
      synced = false;
      failed->path = folder;
      failed->error = errno;
      failed->folder = true;
    }
    return synced;
  };
  // A journal that cannot be removed is told: the next open would find it.
  auto removeJournals = [&] {
    for (const auto& journal : journals)
      if (calls.Unlink(journal.temporary.c_str()) != 0)
        NoteSave({journal.temporary + ", the journal of the save of " + journal.target +
                  " and the files beside it, could not be removed (" + std::strerror(errno) +
                  "); remove it by hand"});
  };
  // Puts back what stood at the targets renamed so far, the last first; a file whose old one
  // cannot be put back stays new, and the failure tells which.
  auto failFile = [&](Failure failed) {
    for (size_t i = placed.size(); i < mFiles.size(); ++i) ::unlink(mFiles[i].temporary.c_str());
    std::vector<bool> isNew(placed.size(), false);
    for (size_t i = placed.size(); i-- > 0;) {
      const std::string& target = mFiles[i].target;
      if (placed[i].held >= 0) ::close(placed[i].held);
      switch (placed[i].before) {
        case Before::kKept:
          if (calls.Rename(placed[i].kept.c_str(), target.c_str()) != 0) {
            ::unlink(placed[i].kept.c_str());
            isNew[i] = true;
          }
          break;
        case Before::kNothing:
          isNew[i] = ::unlink(target.c_str()) != 0;
          break;
        case Before::kLost:
          isNew[i] = true;
          break;
      }
    }
    for (size_t i = 0; i < mFiles.size(); ++i)
      (i < isNew.size() && isNew[i] ? failed.replaced : failed.unchanged)
          .push_back(mFiles[i].target);
    Failure ignored;
    syncFolders(&ignored);
    removeJournals();
    return fail(failed);
  };
  // A journal's failure is told of the first file of its folder, as when it was written.
  for (size_t i = 0; i < flushed.size(); ++i)
    if (const int e = flushErrors[i]; e != 0) return failFile(FailureAt(flushed[i]->target, e));
  // A file that changed since the program read or last wrote it (another program, another run
  // saving the same project) is not written over, and then no file is: the save would leave the
  // project neither its own nor the other's. Checked last, so that only the renames come after.
  {
    std::vector<std::string> changed;
    for (const auto& file : mFiles)
      if (file.expected && ChangedSince(file.target, *file.expected))
        changed.push_back(file.target);
    if (!changed.empty()) {
      Failure failed = FailureAt(changed.front(), ESTALE);
      failed.changed = std::move(changed);
      return failFile(std::move(failed));
    }
  }
  // An interrupted save puts nothing in place: the program ends once its files are removed.
  // Once the first file is renamed, the others follow: an interrupt waits for them.
  if (detail::Interrupted() && !mFiles.empty())
    return failFile(FailureAt(mFiles.front().target, EINTR));
  size_t heldCount = 0;
  while (placed.size() < mFiles.size()) {
    const size_t i = placed.size();
    const auto& file = mFiles[i];
    Placed old;
    // The old file is kept under the name the journal gives it; where another file took that
    // name meanwhile, under another, and the journal then puts the save back forward only.
    int kept;
    if (keptAs[i].empty()) {
      kept = detail::KeepOld(calls, file.folder, file.target, &old.kept);
    } else {
      old.kept = keptAs[i];
      kept = calls.Link(file.target.c_str(), old.kept.c_str()) == 0 ? 0 : errno;
      if (kept == EEXIST) kept = detail::KeepOld(calls, file.folder, file.target, &old.kept);
    }
    old.before = kept == 0 ? Before::kKept : kept == ENOENT ? Before::kNothing : Before::kLost;
    if (file.replaces && ++heldCount <= ReplacedFiles::kMostHeld)
      old.held = ::open(old.before == Before::kKept ? old.kept.c_str() : file.target.c_str(),
                        O_PATH | O_CLOEXEC);
    if (calls.Rename(file.temporary.c_str(), file.target.c_str()) != 0) {
      const int e = errno;
      if (old.before == Before::kKept) ::unlink(old.kept.c_str());
      if (old.held >= 0) ::close(old.held);
      return failFile(FailureAt(file.target, e));
    }
    placed.push_back(std::move(old));
    // The rename itself reaches the disk with its folder.
    if (file.durable && std::find(folders.begin(), folders.end(), file.folder) == folders.end())
      folders.push_back(file.folder);
  }
  Failure unsynced;
  const bool synced = syncFolders(&unsynced);
  std::vector<int> held;
  for (size_t i = 0; i < placed.size(); ++i) {
    const Placed& old = placed[i];
    // A copy that stays would be taken for what a save cut off left: it is told now.
    if (old.before == Before::kKept && calls.Unlink(old.kept.c_str()) != 0)
      NoteSave({old.kept + ", the copy of the old " + mFiles[i].target +
                " that the save kept until its files were in place, could not be removed (" +
                std::strerror(errno) + "); remove it by hand"});
    if (old.held >= 0) held.push_back(old.held);
  }
  removeJournals();
  locks.reset();
  ReplacedFiles::Get().Release(held);
  // Files that a power cut may take back are not yet saved: what a save remembers of them waits
  // for a commit that makes them durable.
  if (!synced)
    for (const auto& file : mFiles) unsynced.replaced.push_back(file.target);
  mFiles.clear();
  for (auto& waiter : std::exchange(mCommitted, {}))
    if (synced || !waiter.durable) waiter.done();
  if (!synced) return fail(unsynced);
  SetLastError(ERROR_SUCCESS);
  return true;
}

void WriteBatch::DropRewritten() {
  if (mFiles.size() < 2) return;
  std::unordered_map<std::string_view, size_t> last;
  for (size_t i = 0; i < mFiles.size(); ++i) last[mFiles[i].target] = i;
  if (last.size() == mFiles.size()) return;
  std::vector<bool> keep(mFiles.size(), false);
  for (const auto& [_, i] : last) keep[i] = true;
  std::vector<Waiting> kept;
  for (size_t i = 0; i < mFiles.size(); ++i) {
    if (keep[i])
      kept.push_back(std::move(mFiles[i]));
    else
      ::unlink(mFiles[i].temporary.c_str());
  }
  mFiles = std::move(kept);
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

FileCalls& CurrentFileCalls() {
  return *gCalls;
}

UseFileCalls::UseFileCalls(FileCalls& calls) : mPrevious(gCalls) {
  gCalls = &calls;
}
UseFileCalls::~UseFileCalls() {
  gCalls = mPrevious;
}

namespace {

std::mutex gUnflushedMutex;
// The changes whose folders could not be flushed, and what each was: the sentence told.
std::vector<std::pair<std::string, std::string>> gUnflushed;

}  // namespace

bool FlushFolderAfter(std::string_view folder, std::string_view change) {
  const std::string f = detail::FolderPath(folder);
  if (IsScratchFolder(f) || gCalls->SyncFolder(f.c_str()) == 0) {
    SetLastError(ERROR_SUCCESS);
    return true;
  }
  const int e = errno;
  {
    std::lock_guard lock(gUnflushedMutex);
    if (std::none_of(gUnflushed.begin(), gUnflushed.end(),
                     [&](const auto& noted) { return noted.first == change; }))
      gUnflushed.emplace_back(change, "the change to " + std::string(change) +
                                          " is made, but its folder " + f +
                                          " could not be flushed to the disk (" + std::strerror(e) +
                                          "), so a power cut may take it back");
  }
  FailErrno(f);
  errno = e;
  return false;
}

std::vector<std::string> TakeUnflushedChanges() {
  std::lock_guard lock(gUnflushedMutex);
  std::vector<std::string> told;
  for (auto& [change, sentence] : std::exchange(gUnflushed, {}))
    told.push_back(std::move(sentence));
  return told;
}

std::vector<std::string> RemoveLeftoversOfSaves(std::string_view folder) {
  return RemoveLeftovers(detail::FolderPath(folder));
}

void RecoverCutOffSaves(std::string_view folder) {
  const std::string f = detail::FolderPath(folder);
  // Not while a save into the folder renames its files: it puts back what it finds first.
  detail::FolderLocks locks;
  std::string busy;
  if (locks.Take(*gCalls, {f}, &busy) != 0) return;
  std::vector<std::string> told;
  detail::RecoverCutOff(*gCalls, f, &told);
  NoteSave(std::move(told));
}

InterruptsWait::InterruptsWait() {
  detail::EnterSave();
}

InterruptsWait::~InterruptsWait() {
  detail::EndWithout(mTold);
}

bool InterruptsWait::Came() {
  mTold = mTold || detail::Interrupted();
  return mTold;
}

void EndIfInterrupted() {
  detail::EndIfInterrupted();
}

std::vector<std::string> TakeSaveNotes() {
  std::lock_guard lock(gNotesMutex);
  return std::exchange(gNotes, {});
}

bool WriteFileAtomically(std::string_view path, std::string_view bytes) {
  return WriteFileAtomically(path, bytes, nullptr);
}

bool WriteFileAtomically(std::string_view path, std::string_view bytes, const FileStamp* expected,
                         FileStamp* stamp) {
  // Alone, the file is a batch of its own; in an open batch it waits for that one's commit.
  WriteBatch batch;
  if (detail::Interrupted()) {
    errno = EINTR;
    return FailErrno(NativePath(path));
  }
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
  if (const int e = WriteAll(calls, fd, bytes); e != 0) return fail(e);
  if (existed && ::fchmod(fd, old.st_mode & 07777) != 0) return fail(errno);
  struct stat written;
  if (::fstat(fd, &written) != 0) return fail(errno);
  const bool durable = !IsScratchFolder(folder);
  if (durable) calls.StartWriteback(fd);
  int closed = calls.Close(fd);
  fd = -1;
  if (closed != 0) return fail(errno);
  // The rename keeps the file's identity, its size and the time its bytes were written.
  if (stamp) *stamp = detail::StampOf(written, bytes);
  batch.mFiles.push_back({std::move(tmp), target, folder, existed, durable,
                          static_cast<std::uint64_t>(written.st_ino),
                          expected ? std::optional(*expected) : std::nullopt});
  return batch.Commit();
}

}  // namespace sys
