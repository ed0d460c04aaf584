#pragma once
// A folder of a check's own under the temporary folder, removed with everything in it when the
// check ends (also files and folders the check made read-only).

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace testkit {

class ScratchFolder {
 public:
  // `prefix` names the folder's owner in the temporary folder ("brevanto-core-XXXXXX").
  explicit ScratchFolder(std::string_view prefix = "brevanto");
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return mPath; }
  // The path of a file or folder inside, as text.
  std::string File(std::string_view name) const;

 private:
  std::filesystem::path mPath;
};

// The whole content of a file, byte for byte; "" for a file that cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// Writes the bytes as the file's whole content, making its folder when missing.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);
// The source of a shipped database in Data/ ("Library.sql"), which the checks build their
// databases from.
std::string DataSource(std::string_view file);
// The files under a folder, in its sub-folders too, by their paths below it ("Classes/cItem.cls").
std::set<std::string> FilesUnder(const std::filesystem::path& folder);

}  // namespace testkit
