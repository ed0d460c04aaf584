// durable_copy FROM TO: the simplest copy of a folder's files that survives a power cut, the
// yardstick of the road benchmark's saves. TO is made; each regular file of FROM is read whole,
// written to a temporary file in TO, flushed to the disk and renamed to its name; then TO itself
// is flushed, so that the names are on the disk too. The files are copied by a few threads at
// once, as a careful tool issues its flushes together: the file system joins them into a few
// commits, where one after the other each file would wait for a commit of its own.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The whole contents of a file into `bytes`; false with errno set when it cannot be read.
bool ReadAll(const fs::path& path, std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    errno = e;
    return false;
  }
  bytes.resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int e = n == 0 ? EIO : errno;
      ::close(fd);
      errno = e;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return ::close(fd) == 0;
}

// Writes the bytes to a temporary file beside `to`, flushes it and renames it to `to`; false
// with errno set on a failure, the temporary file removed.
bool WriteDurably(const fs::path& to, std::string_view bytes) {
  const fs::path temporary = to.parent_path() / ("." + to.filename().string() + ".tmp");
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  int e = errno;
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temporary.c_str(), to.c_str()) == 0) return true;
  e = ok ? errno : e;
  ::unlink(temporary.c_str());
  errno = e;
  return false;
}

bool FlushFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  const int e = errno;
  ::close(fd);
  errno = e;
  return synced;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: durable_copy FROM TO\n";
    return 2;
  }
  const fs::path from = argv[1];
  const fs::path to = argv[2];
  std::error_code ec;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(from, ec))
    if (entry.is_regular_file()) files.push_back(entry.path());
  if (ec) {
    std::cerr << "durable_copy: cannot list " << from << ": " << ec.message() << "\n";
    return 1;
  }
  if (!fs::create_directory(to, ec)) {
    std::cerr << "durable_copy: cannot make " << to << ": "
              << (ec ? ec.message() : "it is there already") << "\n";
    return 1;
  }

  // The files are taken in turn by the threads; the first failure stops the copy.
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  auto copy = [&] {
    std::string bytes;
    for (size_t i = next++; i < files.size() && !failed; i = next++) {
      const fs::path target = to / files[i].filename();
      if (ReadAll(files[i], bytes) && WriteDurably(target, bytes)) continue;
      if (!failed.exchange(true))
        std::cerr << "durable_copy: cannot copy " << files[i] << " to " << target << ": "
                  << std::strerror(errno) << "\n";
    }
  };
  constexpr size_t kThreads = 8;
  std::vector<std::thread> threads;
  for (size_t t = 1; t < std::min(kThreads, files.size()); ++t) threads.emplace_back(copy);
  copy();
  for (auto& thread : threads) thread.join();
  if (failed) return 1;
  if (!FlushFolder(to)) {
    std::cerr << "durable_copy: cannot flush " << to << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  // The new folder's own name, in the folder above it.
  if (!FlushFolder(fs::absolute(to).parent_path())) {
    std::cerr << "durable_copy: cannot flush the folder of " << to << ": " << std::strerror(errno)
              << "\n";
    return 1;
  }
  std::printf("%zu files\n", files.size());
  return 0;
}
