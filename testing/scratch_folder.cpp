/*
 * Makes a folder of the check's own under the temporary folder and removes it, with everything in
 * it, when the object is destroyed; the free functions beside it read, write and list files for
 * the checks.
 */
#include "testing/scratch_folder.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testkit {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(std::string_view prefix) {
  // mkdtemp replaces the six trailing X's in place, so the pattern must end in them and sit in a
  // writable buffer.
  std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  // A failure throws, so no object ever holds an unmade path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder: " + pattern);
  mPath = pattern;
}

ScratchFolder::~ScratchFolder() {
  // A check may have taken the rights away to provoke a failure; they are given back so that
  // nothing stays behind.
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(mPath, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Each entry gets its owner's rights back when visited, before the next increment descends
    // into it, so a folder made unreadable can still be walked.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::permissions(mPath, fs::perms::owner_all, fs::perm_options::add, ignored);
  // Every call here takes an error code, so the destructor never throws.
  fs::remove_all(mPath, ignored);
}

std::string ScratchFolder::File(std::string_view name) const {
  return (mPath / name).string();
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing file gives a failed stream, which yields the empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string DataSource(std::string_view file) {
  return (std::filesystem::path(BREVANTO_SOURCE_DIR) / "Data" / file).string();
}

std::set<std::string> FilesUnder(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) names.insert(entry.path().lexically_relative(folder).string());
  return names;
}

}  // namespace testkit
