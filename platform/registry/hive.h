#pragma once
// The hive file of one user: the registry's keys as last read from it, kept in step with what
// other programs write there, and every change written whole under a lock. Internal to the
// registry.
//
// A change holds the lock file beside the hive, rereads the hive when it changed, alters the
// keys and writes them to a temporary file in the same folder that is renamed over the hive:
// killed at any moment, the hive stays whole. Changes held together are written the same way,
// in one rewrite, when they are released. A temporary file left by a writer that
// was killed goes at the next write. A hive that cannot be parsed is set aside and reported,
// and an empty registry takes its place; one that cannot even be read blocks every change.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/registry/keys.h"

namespace reg::detail {

class HiveFile {
 public:
  enum class Outcome {
    Done,         // stored, or nothing to store
    Locked,       // another program held the lock too long
    Unusable,     // the hive cannot be read, and no change may replace it
    WriteFailed,  // the change could not be written; the keys are the hive's as it stands
  };

  // Points at a file and reads it; a missing file is an empty registry.
  void Open(std::string path);
  const std::string& Path() const { return mPath; }

  // Rereads the file when it changed since it was read (forced: whatever it looks like).
  void Refresh(bool force = false) { Refresh(false, force); }
  Hive& Keys() { return *mKeys; }

  // Takes the lock and the latest file, lets `change` alter the keys (it returns whether it
  // did) and writes them back. The problem is kept whenever the outcome is not Done.
  // While the file is held, the change alters the keys at once but waits for Release to be
  // written, with the others made meanwhile; it is made again on the file as another program
  // leaves it, so it must own what it uses.
  Outcome Change(std::function<bool(Hive&)> change);

  // Holds the changes made from now on until the matching Release, which writes those waiting
  // (any made since the last Release) in one rewrite of the file. Holds nest. A Release that
  // cannot write them drops them, and the keys are the file's as it stands.
  void Hold() { ++mHolds; }
  Outcome Release();
  // Changes are never held (what held changes are measured against).
  void WriteEachChange(bool each) { mWriteEach = each; }

  // The last problem met with the file, as a sentence; "" when none.
  std::string& Problem() { return mProblem; }
  void SetLockTimeout(int milliseconds) { mLockTimeoutMs = milliseconds < 0 ? 0 : milliseconds; }

 private:
  // What identifies the contents last read: a rewrite replaces the file, so the inode changes
  // even when the size and the time stamp happen to match.
  struct FileId {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    std::int64_t mtimeNs = 0;
    bool operator==(const FileId&) const = default;
  };
  static FileId IdOf(const struct stat& st);
  static FileId StatFile(const std::string& path);

  void Refresh(bool haveLock, bool force);
  // The keys read from the file in place of those held, with the held changes made again.
  void Replace(std::unique_ptr<Hive> keys);
  void Block(std::string problem);
  void SetAside(const std::string& why);
  void RemoveLeftovers() const;
  bool Save();

  std::string mPath;
  std::unique_ptr<Hive> mKeys = std::make_unique<Hive>();
  FileId mLoaded;
  bool mBlocked = false;  // the file is there but unusable: no change may replace it
  std::string mProblem;
  int mLockTimeoutMs = 2000;
  int mHolds = 0;
  bool mWriteEach = false;
  std::vector<std::function<bool(Hive&)>> mHeld;  // the changes not yet written, in order
};

}  // namespace reg::detail
