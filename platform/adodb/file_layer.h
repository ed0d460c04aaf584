#pragma once
// The layer the files of the databases go through: the system's layer of the engine, with two
// things more.
// - The errno of each call that failed is kept, for the error a person reads. The engine keeps it
//   for some failures only (not for a commit that could not be flushed, nor for a journal kept in
//   memory), and by the time it reports a failure the errno of the call may be long gone.
// - A check can make the calls fail as a failing disk does (UseFileFaults), as it makes the
//   files written through sys::FileCalls fail; the engine then meets what the system's layer
//   gives for that errno: a full disk, an I/O error, a database opened for reading only.

#include <string_view>

namespace ado::detail {

// The layer's name, to open a connection with; it is made at the first call.
const char* CauseKeepingFiles();

// The errno of the last call on this thread that failed, 0 when none failed since the last take.
int TakeFileCause();

// What a check puts in place of a sound disk.
class FileFaults {
 public:
  enum class Call {
    Open,    // a file opened for writing (a database opened for reading and writing)
    Write,   // data written, or a file cut short
    Sync,    // a file flushed to the disk
    Delete,  // a file removed (a journal, as its change is committed)
  };
  virtual ~FileFaults() = default;
  // Whether the call on `path` fails; when it does, errno tells why.
  virtual bool Fails(Call call, std::string_view path) = 0;
};

// While it lives, the calls of the databases' files ask `faults` first.
class UseFileFaults {
 public:
  explicit UseFileFaults(FileFaults& faults);
  ~UseFileFaults();
  UseFileFaults(const UseFileFaults&) = delete;
  UseFileFaults& operator=(const UseFileFaults&) = delete;

 private:
  FileFaults* mPrevious;
};

}  // namespace ado::detail
