#pragma once
// Counts the rewrites of a file, each a new file renamed over it, as the registry writes its
// hive: for checks and benchmarks of how often a file is written.

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testkit {

// The renames from are watched too, so that no two events in a row are alike, which the system
// would count as one.
class FileRewrites {
 public:
  explicit FileRewrites(const std::filesystem::path& file)
      : mName(file.filename().string()), mFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    ::inotify_add_watch(mFd, file.parent_path().c_str(), IN_MOVED_FROM | IN_MOVED_TO);
  }
  ~FileRewrites() { ::close(mFd); }
  FileRewrites(const FileRewrites&) = delete;
  FileRewrites& operator=(const FileRewrites&) = delete;

  // The rewrites since the last call.
  int Take() {
    int count = 0;
    alignas(inotify_event) char buffer[65536];
    for (ssize_t n; (n = ::read(mFd, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if ((event->mask & IN_MOVED_TO) && event->len > 0 && mName == event->name) ++count;
        at += sizeof(inotify_event) + event->len;
      }
    }
    return count;
  }

 private:
  std::string mName;
  int mFd;
};

}  // namespace testkit
