#pragma once
// A folder of a benchmark's own under the temporary folder (or another), removed with everything
// in it when the benchmark is done with it. An owner that keeps open files or connections in it
// declares it first, so that it goes last.

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace bench {

class ScratchFolder {
 public:
  // `prefix` names the folder's owner ("brevanto-tree-bench-XXXXXX").
  explicit ScratchFolder(std::string_view prefix, const std::filesystem::path& parent =
                                                      std::filesystem::temp_directory_path()) {
    std::string pattern = (parent / (std::string(prefix) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("no scratch folder could be made in " + parent.string());
    mPath = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return mPath; }
  // The path of a file or folder inside, as text.
  std::string File(std::string_view name) const { return (mPath / name).string(); }

 private:
  std::filesystem::path mPath;
};

}  // namespace bench
