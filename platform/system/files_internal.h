#pragma once
// What the files' code of this folder shares: the error a failed call leaves, the pieces of a
// native path, and the names and leftovers of the temporary files that writes go through. Used
// only inside platform/system.

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/files.h"

namespace sys::detail {

// Leaves `code` for GetLastError and returns false.
bool Fail(DWORD code);
// Leaves the Win32 code for the errno met on `path` and returns false.
bool FailErrno(const std::string& path);
// Leaves `code` for GetLastError with the errno `e` as its cause (LastErrorCause) and returns
// false.
bool FailWithCause(DWORD code, int e);

// The folder of a native path ("." for a bare name, "/" for a name in the root).
std::string ParentOf(const std::string& path);
// The last part of a native path.
std::string BaseName(const std::string& path);
std::string StripTrailingSeparator(std::string p);
// A folder as a native path without its trailing separator ("." for "").
std::string FolderPath(std::string_view folder);

// The stamp of a file as `st` tells it, holding `bytes`.
FileStamp StampOf(const struct stat& st, std::string_view bytes);

// A number no other temporary file of this process has had.
unsigned NextTemporaryNumber();

// A temporary's name beside a file: `lead`, as much of the file's name `base` as fits, and
// `tail`. A file's name may take all the bytes a name may have: the temporary then takes fewer of
// the file's, cut before a character, and keeps its lead and tail whole.
std::string FittedName(std::string_view lead, std::string_view base, std::string_view tail);

// Creates the temporary file that `target` is written to, in `folder`, under a name that no
// file holds yet: the descriptor, or -1 with errno set.
int OpenTemporary(FileCalls& calls, const std::string& folder, const std::string& target,
                  std::string* tmp);

// Gives the file or link at `target`, in `folder`, a second name beside it that is hidden and
// named after this process, as a temporary file is: 0, ENOENT when nothing stands at `target`,
// or the errno of the failure.
int KeepOld(FileCalls& calls, const std::string& folder, const std::string& target,
            std::string* kept);

// Removes the temporary files that saves no longer running left in the folder; their names.
// What the journal of a save cut off names stays, with the journal, until it is put back.
std::vector<std::string> RemoveLeftovers(const std::string& folder);

// One file of a save's journal: the folder it lies in (its place in the journal's folders), its
// name, the names of its temporary file and of the copy its old file is kept under while the save
// renames its files, both beside it, and the inodes of the new file and of the old one (0 for
// none).
struct JournalEntry {
  size_t folder = 0;
  std::string target;
  std::string temporary;
  std::string kept;
  std::uint64_t newInode = 0;
  std::uint64_t oldInode = 0;
};
// A name for the journal of a save of this process's, the same in each folder it writes to.
std::string NewJournalName();
// A name beside `target` to keep its old file under, hidden and of this process's.
std::string NewKeptName(const std::string& folder, const std::string& target);
// The journal's text, the same in each of its `folders` (absolute paths).
std::string JournalText(const std::vector<std::string>& folders,
                        const std::vector<JournalEntry>& entries);
// Puts back whole each save of a writer no longer running whose journal stands in `folder`,
// every file new or every file old, and says each in `told`; what a journal that is damaged, or
// that is no save's own, would have it do is not done, and said. The caller holds the folder's
// lock (FolderLocks).
void RecoverCutOff(FileCalls& calls, const std::string& folder, std::vector<std::string>* told);
// Both, reading the folder once: what a commit does in each folder it writes to.
void Sweep(FileCalls& calls, const std::string& folder, std::vector<std::string>* told);

// The locks of the folders a save writes to, held while it puts back what saves cut off there
// left, checks its files and renames them, so that two saves into one folder (of two processes,
// or two threads) never interleave. They are let go as it goes.
class FolderLocks {
 public:
  FolderLocks() = default;
  ~FolderLocks();
  FolderLocks(const FolderLocks&) = delete;
  FolderLocks& operator=(const FolderLocks&) = delete;
  // Takes the lock of each folder, in one order for every save so that two never wait for each
  // other, waiting while another save holds one: 0; EWOULDBLOCK where another save held the
  // folder `*busy` for as long as a save waits (a minute); EINTR where an interrupt came
  // meanwhile. A folder that cannot be locked (one the process may not list, a file system
  // without locks) is written without.
  int Take(FileCalls& calls, const std::vector<std::string>& folders, std::string* busy);
  // Takes the lock of one more folder without waiting: false where another save holds it. True
  // where this thread holds it already.
  bool TryTake(FileCalls& calls, const std::string& folder);

 private:
  struct Held {
    std::uint64_t device;
    std::uint64_t inode;
    int fd;
  };
  std::vector<Held> mHeld;
};

// A save is under way from its EnterSave to its LeaveSave (a batch open, files handed over). An
// interrupt that comes meanwhile (Ctrl-C, a hang-up, a request to end the program) waits until no
// save is under way, so that each can remove its temporary files first, and then ends the
// program as it would have; a second interrupt ends it at once. Outside saves an interrupt does
// what it did before.
void EnterSave();
void LeaveSave();
// An interrupt waits: a save under way stops where it can, its new files not put in place.
bool Interrupted();
// LeaveSave for a save whose program tells the interrupt that came (`told`): it ends the program
// only at EndIfInterrupted.
void EndWithout(bool told);
void EndIfInterrupted();

}  // namespace sys::detail
