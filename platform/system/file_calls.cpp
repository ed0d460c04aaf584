// The system calls files are written with (FileCalls), which a check may put others in place of:
// the one layer below the writes, the batch, the journals and the locks of folders.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/system/write_batch.h"

namespace sys {

int FileCalls::Open(const char* path, int flags, unsigned mode) {
  return ::open(path, flags, static_cast<mode_t>(mode));
}
long FileCalls::Write(int fd, const void* data, size_t size) {
  return ::write(fd, data, size);
}
int FileCalls::Sync(int fd) {
  return ::fsync(fd);
}
void FileCalls::StartWriteback(int fd) {
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}
int FileCalls::Close(int fd) {
  return ::close(fd);
}
int FileCalls::Rename(const char* from, const char* to) {
  return ::rename(from, to);
}
int FileCalls::Link(const char* from, const char* to) {
  return ::linkat(AT_FDCWD, from, AT_FDCWD, to, 0);
}
int FileCalls::Unlink(const char* path) {
  return ::unlink(path);
}
int FileCalls::MakeFolder(const char* path, unsigned mode) {
  return ::mkdir(path, static_cast<mode_t>(mode));
}

int FileCalls::SyncFolder(const char* folder) {
  const int dir = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return -1;
  const int synced = ::fsync(dir);
  const int e = errno;
  const int closed = ::close(dir);
  if (synced != 0) errno = e;
  return synced == 0 && closed == 0 ? 0 : -1;
}

int FileCalls::LockFolder(int folder) {
  return ::flock(folder, LOCK_EX | LOCK_NB);
}

void FileCalls::Pause() {
  const struct timespec pause { 0, 20'000'000 };
  ::nanosleep(&pause, nullptr);
}

}  // namespace sys
