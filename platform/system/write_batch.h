#pragma once
// Writing files whole: a file written atomically goes through a temporary file beside it, and
// the files of a save wait in theirs for the batch's commit, which puts them in place together.
// Calls that can fail return false and leave the Win32 error code in GetLastError() (files.h).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

// Writes the bytes as the file's whole contents in one step that cannot leave it half written:
// they go to a temporary file in the same folder, which is flushed to the disk and renamed over
// the file only when every write, the flush and the close succeeded. The file keeps its
// permissions. A symbolic link at the path keeps pointing at the file, which is replaced, unless
// the open batch replaces links (see WriteBatch). On a failure the old file stays as it was, the
// temporary file is removed and GetLastError() tells why (ERROR_DISK_FULL for a full disk).
// While a WriteBatch is open on this thread, the file waits whole in its temporary file for the
// batch's commit, and true means that it is ready to go in place then.
// The temporary file is hidden and named after its writer's process. A name that another file
// holds already (left by a writer that was killed) is never taken; each commit removes, in the
// folders it wrote to, the temporary files of writers that no longer run.
bool WriteFileAtomically(std::string_view path, std::string_view bytes);

// What a file was as it was read or written: which file it was (device and inode), its size, its
// times and the hash of its bytes, which tell later whether it changed since.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // nanoseconds since 1970
  std::int64_t changed = 0;   // the inode's change time, which no program sets back
  std::uint64_t hash = 0;     // HashOfBytes of its bytes
  // The file was written within a step of the file system's clock of the moment the stamp was
  // taken: a later change of the same size in that step would keep its times, which then tell
  // nothing, and its bytes are compared instead.
  bool recent = true;
};
// The hash a stamp keeps of a file's bytes.
std::uint64_t HashOfBytes(std::string_view bytes);
// Whether the file at `path` is no longer the one `stamp` tells of: another file or none stands
// there, or it holds other bytes. The times and identity tell most files unchanged; where they
// do not (a file written just before the stamp was taken, or touched since), its bytes decide.
bool ChangedSince(std::string_view path, const FileStamp& stamp);

// The same, replacing only the file `expected` tells of (where it is given): where the file at
// `path` changed since (ChangedSince), another program or run having written it, the commit that
// would put the bytes in place replaces no file of its batch and names each changed one (see
// WriteBatch::Failure). `written`, where given, gets the stamp of the file written, which is the
// file's once the commit has put it in place.
bool WriteFileAtomically(std::string_view path, std::string_view bytes, const FileStamp* expected,
                         FileStamp* written = nullptr);

// Removes from `folder` the hidden files that saves of processes no longer running left there (a
// save killed before it renamed a file), and returns their names, sorted. Each commit does it in
// the folders it writes to; opening a project does it in the project's folders.
std::vector<std::string> RemoveLeftoversOfSaves(std::string_view folder);

// A save of several files that is killed between two of its renames leaves its journal in each
// folder it writes to. This puts each such save of a process no longer running in `folder` back
// whole: every file new where every new file is there (in place or in its temporary file), else
// every file as it was (from the copies of the old ones, which the save keeps until it is
// done), and tells it in a sentence for TakeSaveNotes. Opening a project does it in the project's
// folders before reading them, and each commit in the folders it writes to before it renames.
void RecoverCutOffSaves(std::string_view folder);

// What saves did beside putting their files in place since the last call, one sentence each: a
// save cut off put back whole; a copy of an old file or a journal that a save could not remove
// once it was done (with the cause).
std::vector<std::string> TakeSaveNotes();

// While it lives, an interrupt (Ctrl-C, a hang-up, a request to end the program) waits as it does
// during a save: a save under way stops before it replaces a file, or puts every file in place.
// The program then says what the save did; once Came() has told the interrupt, it ends at
// EndIfInterrupted, else as this ends.
class InterruptsWait {
 public:
  InterruptsWait();
  ~InterruptsWait();
  InterruptsWait(const InterruptsWait&) = delete;
  InterruptsWait& operator=(const InterruptsWait&) = delete;
  // Whether an interrupt came; once it has told one, the program ends only at EndIfInterrupted.
  bool Came();

 private:
  bool mTold = false;
};
// Ends the program as the interrupt that came would have ended it; returns when none came.
void EndIfInterrupted();

// Makes what changed among the names in `folder` (a file made, renamed or removed there) reach
// the disk, through the call a batch's commit syncs its folders with, for a program that keeps
// files of its own there: a database removes its journal as a change is committed, and until the
// folder is flushed a power cut may bring the journal back and the change with it undone. The
// change is made already when this is called, so a failure cannot take it back: it is noted for
// TakeUnflushedChanges, with `change` naming what was changed, and false returned (errno tells
// why). A scratch folder (below) is not flushed.
bool FlushFolderAfter(std::string_view folder, std::string_view change);

// The changes noted since the last call whose folders could not be flushed, one sentence each that
// names the change, the folder and the cause; a change made several times is told once.
std::vector<std::string> TakeUnflushedChanges();

// While it lives, the files written atomically into `folder`, a folder an operation made for its
// own work and removes again, are not made durable: they are written whole and renamed into
// place as any file, and a failed write is still an error, but nothing waits for the disk (no
// flush, no writeback started, no sync of the folder). A copy of a component that is read back a
// moment later and then thrown away has no use for surviving a power cut.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view folder);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

 private:
  std::string mFolder;
};

// The system calls a file is written with. A test puts a failing disk in their place through
// UseFileCalls; everything else uses the system's own. The files of a save are written and
// flushed from several threads at once.
class FileCalls {
 public:
  virtual ~FileCalls() = default;
  virtual int Open(const char* path, int flags, unsigned mode);
  virtual long Write(int fd, const void* data, size_t size);
  virtual int Sync(int fd);
  // Sets the disk writing what was written so far without waiting for it, so that the flush at
  // the commit finds less to wait for; only the flush tells whether the data arrived.
  virtual void StartWriteback(int fd);
  virtual int Close(int fd);
  virtual int Rename(const char* from, const char* to);
  // A second name for the file (or link) `from`, which the batch keeps an old file under until
  // its commit is done.
  virtual int Link(const char* from, const char* to);
  // Removes a name a save is done with: an old file's copy, a journal.
  virtual int Unlink(const char* path);
  // Makes one folder (CreateDirectory).
  virtual int MakeFolder(const char* path, unsigned mode);
  // Makes the renames in the folder reach the disk: 0, or -1 with errno set. Until it has, a
  // power cut may take back files that are in place.
  virtual int SyncFolder(const char* folder);
  // Takes, without waiting, the lock of the folder open as `folder` that a save holds while it
  // checks and renames its files there: 0, or -1 with errno set (EWOULDBLOCK while another save
  // holds it). Closing the descriptor lets it go.
  virtual int LockFolder(int folder);
  // Waits a moment before the lock of a folder another save holds is asked for again.
  virtual void Pause();
};

// Writes the whole of `bytes` to `fd` through `calls`, again where a write was interrupted: 0, or
// the errno of the failure (ENOSPC for a write that takes nothing, a full disk that did not say
// so).
int WriteAll(FileCalls& calls, int fd, std::string_view bytes);

// The files written atomically on this thread while a batch is open wait whole in their temporary
// files for its Commit, which makes them durable together and only then renames each over its
// file: a save of a whole project waits for the disk a few times in all instead of twice a file.
// A batch that ends without a commit (an error on the way) removes the files that wait, and every
// old file stays as it was. Batches nest: an inner batch's commit hands its files to the outer
// one, whose commit puts them in place.
class WriteBatch {
 public:
  // What a file written through the batch does with a symbolic link that stands at its path: a
  // save in place writes the file the link points to; a save into a folder writes only inside
  // that folder, and the link is replaced by the file.
  enum class Links { kFollow, kReplace };
  // A batch opened inside another on the same thread treats links as that one does; an
  // outermost one follows them.
  WriteBatch();
  explicit WriteBatch(Links links);
  ~WriteBatch();
  WriteBatch(const WriteBatch&) = delete;
  WriteBatch& operator=(const WriteBatch&) = delete;

  // What a commit that failed met.
  struct Failure {
    std::string path;  // the file, or the folder whose sync failed
    int error = 0;     // the errno of the failure
    // The sync of the folder `path` failed once every file was in place: the files are new, but a
    // power cut may yet take them back. What waits for the commit does not run.
    bool folder = false;
    // The files of the batch that are new now, and those that are as they were. A rename that
    // fails puts back the files renamed before it, so that a save is whole or not at all; only
    // an old file that could not be kept until then (a file system without hard links) or put
    // back stays replaced.
    std::vector<std::string> replaced;
    std::vector<std::string> unchanged;
    // Another save has held the folder `path` for as long as a save waits for one: no file is
    // replaced.
    bool busy = false;
    // The files that changed since they were read or written (WriteFileAtomically's `expected`):
    // no file is replaced.
    std::vector<std::string> changed;
  };

  // Flushes every waiting file (the flushes issued together) and checks each, renames each file
  // over its old one in the order they were written, syncs each folder once and runs what waits
  // for the commit. At the first failure it stops: the files not yet renamed are removed, those
  // renamed are given back their old files, `failure` tells where and GetLastError() why.
  // Before the first rename it checks that no file it replaces changed since it was read or
  // written, where the writer said what it expects there; where one did, it replaces none.
  // While it checks and renames it holds the lock of each folder it writes to, so that two saves
  // into one folder never interleave: it waits while another save holds one, and gives up after
  // a minute.
  // The space of the old files is given back by a process of their own after the commit returns,
  // which the program does not wait for as it ends; the next outermost batch waits until it is.
  bool Commit(Failure* failure = nullptr);
  // Runs `done` once the files written so far are in place: at the commit of the outermost batch
  // (never when it fails), or at once when no batch is open. What a save remembers of its files
  // waits for them to be there.
  static void WhenCommitted(std::function<void()> done);
  // Runs `done` once the files written so far are in place, also where the folders could not be
  // flushed after (the commit fails, but the files are new): what a save remembers of what
  // stands on the disk, as against what it takes as saved.
  static void WhenPlaced(std::function<void()> done);

 private:
  struct Waiting {
    std::string temporary;
    std::string target;
    std::string folder;
    bool replaces = false;    // an old file stands at the target
    bool durable = true;      // false in a scratch folder: no flush, no sync of the folder
    std::uint64_t inode = 0;  // of the temporary file, which the rename keeps
    std::optional<FileStamp> expected;  // what the file to replace must still be
  };
  // What waits for the commit: for the files to be durable, or only in place.
  struct Waiter {
    std::function<void()> done;
    bool durable = true;
  };

 public:
  // The files a batch of another thread wrote, and what waits for them, on their way to the
  // batch that commits them; dropped on the way, the files are removed.
  class Handover {
   public:
    Handover() = default;
    Handover(Handover&& other) noexcept;
    Handover& operator=(Handover&& other) noexcept;
    ~Handover();

   private:
    friend class WriteBatch;
    std::vector<Waiting> mFiles;
    std::vector<Waiter> mCommitted;
    bool mUnderWay = false;  // holds files of a save under way
  };
  // Ends the batch without a commit, its files handed over instead of removed.
  Handover HandOver();
  // Takes handed-over files as if they had been written through this batch, after those that
  // were.
  void TakeOver(Handover handover);

 private:
  friend bool WriteFileAtomically(std::string_view path, std::string_view bytes,
                                  const FileStamp* expected, FileStamp* written);
  // A file written twice in the batch (a file two projects share) goes in once, as written last.
  void DropRewritten();

  WriteBatch* mOuter;
  Links mLinks;
  bool mDone = false;
  std::vector<Waiting> mFiles;
  std::vector<Waiter> mCommitted;
};

// The calls files are written with now: the system's own, or those a test put in their place.
// The other writers of files of their own (the registry's hive, the work folders) go through them
// too, so that a test fails their writes as it fails a save's.
FileCalls& CurrentFileCalls();

// While it lives, files are written through `calls`.
class UseFileCalls {
 public:
  explicit UseFileCalls(FileCalls& calls);
  ~UseFileCalls();
  UseFileCalls(const UseFileCalls&) = delete;
  UseFileCalls& operator=(const UseFileCalls&) = delete;

 private:
  FileCalls* mPrevious;
};

}  // namespace sys
