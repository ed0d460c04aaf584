#pragma once
// CFile: one file path, split into folder, name and extension, with the file's attributes, size,
// short path and whole contents, and copying, moving, deleting and comparing it. Every failure
// is raised to the caller as a numbered error of the class.

#include <cstdint>
#include <string>

namespace brevanto {

class CFile {
 public:
  static constexpr int32_t kNotInitialized = 17421;
  static constexpr int32_t kInvalidFileName = 17422;
  static constexpr int32_t kFileNotFound = 17423;
  static constexpr int32_t kCopyFailed = 17424;
  static constexpr int32_t kMoveFailed = 17425;
  static constexpr int32_t kDeleteFailed = 17426;
  static constexpr int32_t kComponentFailure = 17427;

  // Stores the path; 17422 for an empty one.
  void Init(const std::string& pathFileName);

  int32_t Attributes() const;
  std::string Contents() const;
  // The whole file becomes the text (in the system code page), created when missing.
  void Contents(const std::string& text);
  // The name without folder and extension.
  std::string FileName() const;
  // The extension without its point.
  std::string FileExt() const;
  // The folder part, with its final separator.
  std::string FilePath() const;
  const std::string& PathFileName() const { return mPathFileName; }
  void PathFileName(const std::string& value);
  bool ReadOnly() const;
  std::string ShortFileName() const;
  int32_t Size() const;

  // These three act on the one file the path names: a path with wildcards is taken literally,
  // never expanded, so it names a file only when a file of that very name exists.
  void Copy(const std::string& destination) const;
  void Delete() const;
  void Move(const std::string& destination) const;

  // True when the path finds anything, as the system's file search does (a folder or a pattern
  // that matches counts).
  bool Exists() const;
  // True when both paths hold the same bytes; the same file (by its canonical path, compared
  // exactly since file names here tell letter case apart) is identical without being read.
  bool IdenticalWith(const std::string& other) const;

 private:
  void CheckInitialized() const;

  std::string mPathFileName;
};

}  // namespace brevanto
