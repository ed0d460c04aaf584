#pragma once
// A disk that fails: one kind of call fails with one errno, for the files written through
// sys::FileCalls (a save, the registry's hive, the work folders) and for the files of the
// databases, through the layer the database engine writes them with (ado::detail::FileFaults). A
// failing call fails as the system's would: the engine meets the result the system's layer gives
// for that errno (a full disk, an I/O error, a database opened for reading only).

#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/adodb/file_layer.h"
#include "platform/system/write_batch.h"

namespace testkit {

class FailingDisk : public sys::FileCalls, public ado::detail::FileFaults {
 public:
  enum class Step {
    Open,        // a file opened for writing (or a database opened for reading and writing)
    MakeFolder,  // a folder made
    Write,       // data written (a database file also when it is cut short)
    Sync,        // a file flushed to the disk
    Close,       // a file closed after it was written
    Rename,      // a file put in place of another
    Delete,      // a database's journal removed as its change is committed
    SyncFolder,  // a folder's names flushed to the disk
  };

  // Healthy until Fail: every call goes to the system. The disk is used while it lives.
  FailingDisk();
  ~FailingDisk() override;
  FailingDisk(const FailingDisk&) = delete;
  FailingDisk& operator=(const FailingDisk&) = delete;

  static constexpr int kEvery = -1;
  // From now on the calls of `step` on a path that holds `where` (on any path when it is empty;
  // a `where` that ends in "$" at the path's end only, as in a pattern) fail with `error`, after
  // the first `spare` of them went through; `times` of them fail, or every one.
  void Fail(Step step, int error, std::string where = {}, int spare = 0, int times = kEvery);
  // Every call goes to the system again.
  void Heal();
  // How many calls failed since the last Fail.
  int Failures() const;

  // The calls of the files written through sys::FileCalls.
  int Open(const char* path, int flags, unsigned mode) override;
  long Write(int fd, const void* data, size_t size) override;
  int Sync(int fd) override;
  int Close(int fd) override;
  int Rename(const char* from, const char* to) override;
  int SyncFolder(const char* folder) override;
  int MakeFolder(const char* path, unsigned mode) override;

  // Whether the call of `step` on `path` fails now; when it does, errno is set to the error.
  bool Fails(Step step, std::string_view path);
  // The calls of the databases' files.
  bool Fails(Call call, std::string_view path) override;

 private:
  std::string PathOf(int fd);

  mutable std::mutex mLock;
  bool mFailing = false;
  Step mStep = Step::Write;
  int mError = 0;
  std::string mWhere;
  int mSpare = 0;
  int mTimes = kEvery;
  int mFailures = 0;
  std::map<int, std::string> mOpened;  // what each descriptor opened through the disk names
  sys::UseFileCalls mInUse;
  ado::detail::UseFileFaults mDatabasesInUse;
};

// "open", "write" ... as a check's name for the step.
std::string_view NameOf(FailingDisk::Step step);

}  // namespace testkit
