/*
 * Stands in for the system's file calls and the database engine's fault hook while it lives,
 * passing each call through unless the one armed fault matches. Fail arms a step, errno, path
 * pattern, spare count and limit; Heal disarms it. Every check goes through Fails(Step, path)
 * under mLock. Calls that take a descriptor look up its path in mOpened, which Open fills and
 * Close empties, so a fault can match them by file name.
 */
#include "testing/failing_disk.h"

#include <fcntl.h>

#include <cerrno>
#include <string>

namespace testkit {

FailingDisk::FailingDisk() : mInUse(*this), mDatabasesInUse(*this) {}

FailingDisk::~FailingDisk() = default;

// Maps the engine's call kinds onto steps, so a fault armed on Write also hits a database file's
// writes.
bool FailingDisk::Fails(Call call, std::string_view path) {
  switch (call) {
    case Call::Open:
      return Fails(Step::Open, path);
    case Call::Write:
      return Fails(Step::Write, path);
    case Call::Sync:
      return Fails(Step::Sync, path);
    case Call::Delete:
      return Fails(Step::Delete, path);
  }
  return false;
}

void FailingDisk::Fail(Step step, int error, std::string where, int spare, int times) {
  std::lock_guard lock(mLock);
  mFailing = true;
  mStep = step;
  mError = error;
  mWhere = std::move(where);
  mSpare = spare;
  mTimes = times;
  mFailures = 0;
}

void FailingDisk::Heal() {
  std::lock_guard lock(mLock);
  mFailing = false;
}

int FailingDisk::Failures() const {
  std::lock_guard lock(mLock);
  return mFailures;
}

bool FailingDisk::Fails(Step step, std::string_view path) {
  std::lock_guard lock(mLock);
  if (!mFailing || step != mStep) return false;
  // A trailing '$' anchors the pattern at the path's end: "hive.dat$" matches "/x/hive.dat" but
  // not "/x/hive.dat.tmp". Otherwise any substring matches, and an empty pattern matches every
  // path.
  if (!mWhere.empty() && mWhere.back() == '$') {
    if (!path.ends_with(std::string_view(mWhere).substr(0, mWhere.size() - 1))) return false;
  } else if (path.find(mWhere) == std::string_view::npos) {
    return false;
  }
  // Only matching calls use up spares: with spare 2, the third matching call is the first that can
  // fail.
  if (mSpare > 0) {
    --mSpare;
    return false;
  }
  // With times 1, only the first failing call fails and later ones pass; kEvery never stops.
  if (mTimes != kEvery && mFailures >= mTimes) return false;
  ++mFailures;
  errno = mError;
  return true;
}

std::string FailingDisk::PathOf(int fd) {
  std::lock_guard lock(mLock);
  const auto found = mOpened.find(fd);
  return found == mOpened.end() ? std::string() : found->second;
}

int FailingDisk::Open(const char* path, int flags, unsigned mode) {
  // Only opens that may write or create are checked; read-only opens always go through.
  if ((flags & (O_WRONLY | O_RDWR | O_CREAT)) != 0 && Fails(Step::Open, path)) return -1;
  const int fd = FileCalls::Open(path, flags, mode);
  if (fd >= 0) {
    std::lock_guard lock(mLock);
    mOpened[fd] = path;
  }
  return fd;
}

long FailingDisk::Write(int fd, const void* data, size_t size) {
  return Fails(Step::Write, PathOf(fd)) ? -1 : FileCalls::Write(fd, data, size);
}

int FailingDisk::Sync(int fd) {
  return Fails(Step::Sync, PathOf(fd)) ? -1 : FileCalls::Sync(fd);
}

int FailingDisk::Close(int fd) {
  // The path is read before the descriptor is forgotten, so a Close fault can still match it.
  const std::string path = PathOf(fd);
  {
    std::lock_guard lock(mLock);
    mOpened.erase(fd);
  }
  // The descriptor goes whatever the close says, as the system's close lets it go.
  const int closed = FileCalls::Close(fd);
  return Fails(Step::Close, path) ? -1 : closed;
}

int FailingDisk::Rename(const char* from, const char* to) {
  // Rename matches the fault against the target path, not the source.
  return Fails(Step::Rename, to) ? -1 : FileCalls::Rename(from, to);
}

int FailingDisk::SyncFolder(const char* folder) {
  return Fails(Step::SyncFolder, folder) ? -1 : FileCalls::SyncFolder(folder);
}

int FailingDisk::MakeFolder(const char* path, unsigned mode) {
  return Fails(Step::MakeFolder, path) ? -1 : FileCalls::MakeFolder(path, mode);
}

std::string_view NameOf(FailingDisk::Step step) {
  switch (step) {
    case FailingDisk::Step::Open:
      return "open";
    case FailingDisk::Step::MakeFolder:
      return "mkdir";
    case FailingDisk::Step::Write:
      return "write";
    case FailingDisk::Step::Sync:
      return "fsync";
    case FailingDisk::Step::Close:
      return "close";
    case FailingDisk::Step::Rename:
      return "rename";
    case FailingDisk::Step::Delete:
      return "unlink";
    case FailingDisk::Step::SyncFolder:
      return "fsync of the folder";
  }
  return "?";
}

}  // namespace testkit
