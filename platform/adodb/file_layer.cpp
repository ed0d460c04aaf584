#include "platform/adodb/file_layer.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>

namespace ado::detail {

namespace {

// The layer below this one: the engine's default when this one was made.
sqlite3_vfs* gBelow = nullptr;
thread_local int tCause = 0;
std::atomic<FileFaults*> gFaults{nullptr};

// Whether a check makes the call fail (errno then set).
bool Fails(FileFaults::Call call, const char* path) {
  FileFaults* faults = gFaults.load();
  return faults != nullptr && faults->Fails(call, path != nullptr ? path : "");
}

// Keeps the errno of a call that failed with an error of the disk. A lock another program holds,
// or a read past the end of a file (which the engine does on purpose), is no such error.
int Kept(int rc) {
  const int primary = rc & 0xFF;
  if ((primary == SQLITE_IOERR && rc != SQLITE_IOERR_SHORT_READ) || primary == SQLITE_FULL ||
      primary == SQLITE_CANTOPEN)
    tCause = primary == SQLITE_FULL && errno == 0 ? ENOSPC : errno;
  return rc;
}

struct File {
  sqlite3_file base;
  sqlite3_file* below;
  const char* path;  // the engine keeps the name as long as the file is open
};

sqlite3_file* Below(sqlite3_file* file) {
  return reinterpret_cast<File*>(file)->below;
}
const sqlite3_io_methods* Methods(sqlite3_file* file) {
  return Below(file)->pMethods;
}

int Close(sqlite3_file* file) {
  return Methods(file)->xClose(Below(file));
}
int Read(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
  return Kept(Methods(file)->xRead(Below(file), data, amount, offset));
}
const char* PathOf(sqlite3_file* file) {
  return reinterpret_cast<File*>(file)->path;
}
int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
  if (Fails(FileFaults::Call::Write, PathOf(file)))
    return Kept(errno == ENOSPC || errno == EDQUOT ? SQLITE_FULL : SQLITE_IOERR_WRITE);
  return Kept(Methods(file)->xWrite(Below(file), data, amount, offset));
}
int Truncate(sqlite3_file* file, sqlite3_int64 size) {
  if (Fails(FileFaults::Call::Write, PathOf(file))) return Kept(SQLITE_IOERR_TRUNCATE);
  return Kept(Methods(file)->xTruncate(Below(file), size));
}
int Sync(sqlite3_file* file, int flags) {
  if (Fails(FileFaults::Call::Sync, PathOf(file))) return Kept(SQLITE_IOERR_FSYNC);
  return Kept(Methods(file)->xSync(Below(file), flags));
}
int FileSize(sqlite3_file* file, sqlite3_int64* size) {
  return Kept(Methods(file)->xFileSize(Below(file), size));
}
int Lock(sqlite3_file* file, int level) {
  return Kept(Methods(file)->xLock(Below(file), level));
}
int Unlock(sqlite3_file* file, int level) {
  return Kept(Methods(file)->xUnlock(Below(file), level));
}
int CheckReservedLock(sqlite3_file* file, int* out) {
  return Kept(Methods(file)->xCheckReservedLock(Below(file), out));
}
int FileControl(sqlite3_file* file, int op, void* arg) {
  return Methods(file)->xFileControl(Below(file), op, arg);
}
int SectorSize(sqlite3_file* file) {
  return Methods(file)->xSectorSize(Below(file));
}
int DeviceCharacteristics(sqlite3_file* file) {
  return Methods(file)->xDeviceCharacteristics(Below(file));
}
int ShmMap(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
  return Kept(Methods(file)->xShmMap(Below(file), page, size, extend, out));
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
  return Methods(file)->xShmLock(Below(file), offset, n, flags);
}
void ShmBarrier(sqlite3_file* file) {
  Methods(file)->xShmBarrier(Below(file));
}
int ShmUnmap(sqlite3_file* file, int deleteFlag) {
  return Methods(file)->xShmUnmap(Below(file), deleteFlag);
}
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
  return Kept(Methods(file)->xFetch(Below(file), offset, amount, out));
}
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
  return Methods(file)->xUnfetch(Below(file), offset, page);
}

// One table for each version the layer below gives its files: a method a file lacks stays
// missing here too.
const sqlite3_io_methods kMethods[3] = {
    {1, Close, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, CheckReservedLock, FileControl,
     SectorSize, DeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {2, Close, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, CheckReservedLock, FileControl,
     SectorSize, DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap, nullptr, nullptr},
    {3, Close, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, CheckReservedLock, FileControl,
     SectorSize, DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap, Fetch, Unfetch},
};

int Open(sqlite3_vfs*, const char* path, sqlite3_file* file, int flags, int* outFlags) {
  auto* own = reinterpret_cast<File*>(file);
  own->base.pMethods = nullptr;
  own->below = reinterpret_cast<sqlite3_file*>(own + 1);
  own->below->pMethods = nullptr;
  own->path = path;
  if ((flags & SQLITE_OPEN_READWRITE) && Fails(FileFaults::Call::Open, path)) {
    // As the system's layer does: a database that cannot be opened for writing is opened for
    // reading only, and any other file is not opened.
    if (!(flags & SQLITE_OPEN_MAIN_DB)) return Kept(SQLITE_CANTOPEN);
    flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  }
  const int rc = Kept(gBelow->xOpen(gBelow, path, own->below, flags, outFlags));
  if (const sqlite3_io_methods* below = own->below->pMethods) {
    const int version = below->iVersion < 1 ? 1 : below->iVersion > 3 ? 3 : below->iVersion;
    own->base.pMethods = &kMethods[version - 1];
  }
  return rc;
}

int Delete(sqlite3_vfs*, const char* path, int syncFolder) {
  if (Fails(FileFaults::Call::Delete, path)) return Kept(SQLITE_IOERR_DELETE);
  return Kept(gBelow->xDelete(gBelow, path, syncFolder));
}

int Access(sqlite3_vfs*, const char* path, int flags, int* result) {
  // A file that cannot be opened for writing may not be written either.
  if (flags == SQLITE_ACCESS_READWRITE && Fails(FileFaults::Call::Open, path)) {
    tCause = errno;
    *result = 0;
    return SQLITE_OK;
  }
  const int rc = gBelow->xAccess(gBelow, path, flags, result);
  // Whether a file may be written is asked when the engine could open it for reading only: why
  // not is the cause then.
  if (rc == SQLITE_OK && flags == SQLITE_ACCESS_READWRITE && *result == 0) tCause = errno;
  return Kept(rc);
}

int FullPathname(sqlite3_vfs*, const char* path, int size, char* out) {
  return Kept(gBelow->xFullPathname(gBelow, path, size, out));
}
void* DlOpen(sqlite3_vfs*, const char* path) {
  return gBelow->xDlOpen(gBelow, path);
}
void DlError(sqlite3_vfs*, int size, char* out) {
  gBelow->xDlError(gBelow, size, out);
}
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
  return gBelow->xDlSym(gBelow, handle, symbol);
}
void DlClose(sqlite3_vfs*, void* handle) {
  gBelow->xDlClose(gBelow, handle);
}
int Randomness(sqlite3_vfs*, int size, char* out) {
  return gBelow->xRandomness(gBelow, size, out);
}
int Sleep(sqlite3_vfs*, int microseconds) {
  return gBelow->xSleep(gBelow, microseconds);
}
int CurrentTime(sqlite3_vfs*, double* now) {
  return gBelow->xCurrentTime(gBelow, now);
}
int GetLastError(sqlite3_vfs*, int size, char* out) {
  return gBelow->xGetLastError ? gBelow->xGetLastError(gBelow, size, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) {
  if (gBelow->iVersion >= 2 && gBelow->xCurrentTimeInt64)
    return gBelow->xCurrentTimeInt64(gBelow, now);
  double days = 0;
  const int rc = gBelow->xCurrentTime(gBelow, &days);
  *now = static_cast<sqlite3_int64>(days * 86400000.0);
  return rc;
}

}  // namespace

const char* CauseKeepingFiles() {
  static sqlite3_vfs* const layer = [] {
    gBelow = sqlite3_vfs_find(nullptr);
    static sqlite3_vfs made{};
    made.iVersion = 2;
    made.szOsFile = static_cast<int>(sizeof(File)) + gBelow->szOsFile;
    made.mxPathname = gBelow->mxPathname;
    made.zName = "brevanto-cause-keeping";
    made.xOpen = Open;
    made.xDelete = Delete;
    made.xAccess = Access;
    made.xFullPathname = FullPathname;
    made.xDlOpen = DlOpen;
    made.xDlError = DlError;
    made.xDlSym = DlSym;
    made.xDlClose = DlClose;
    made.xRandomness = Randomness;
    made.xSleep = Sleep;
    made.xCurrentTime = CurrentTime;
    made.xGetLastError = GetLastError;
    made.xCurrentTimeInt64 = CurrentTimeInt64;
    sqlite3_vfs_register(&made, 0);
    return &made;
  }();
  return layer->zName;
}

UseFileFaults::UseFileFaults(FileFaults& faults) : mPrevious(gFaults.exchange(&faults)) {}

UseFileFaults::~UseFileFaults() {
  gFaults.store(mPrevious);
}

int TakeFileCause() {
  const int cause = tCause;
  tCause = 0;
  return cause;
}

}  // namespace ado::detail
