/*
 * Wraps one file path. The path is split into name parts as plain text, and the path also reaches
 * the system's file calls for attributes, size, short name, contents, copying, moving, deleting
 * and byte comparison. Every member but the setters first checks that a path is set. The members
 * that touch the disk run inside Guarded with the class's error table, so failures reach the
 * caller as CFile's numbered errors. Finding a file has two meanings here: the system search,
 * which also matches patterns and folders, and an exact-name check, which Copy, Delete and Move
 * use.
 */
#include "core/os/cfile.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <limits>

#include "core/errors/traced.h"
#include "platform/system/files.h"
#include "platform/vb/codepage.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

namespace brevanto {

namespace {

constexpr const char* kSource = "Brevanto.CFile";
// Block size of the byte comparison in IdenticalWith.
constexpr size_t kBlockSize = 16384;

// The text raised with each block; any unlisted block gets the component-failure text.
const char* Description(int32_t block) {
  switch (block) {
    case CFile::kNotInitialized:
      return "Object not properly initialized. Set the PathFileName property to a non-empty "
             "value first";
    case CFile::kInvalidFileName:
      return "Invalid file name";
    case CFile::kFileNotFound:
      return "File not found";
    case CFile::kCopyFailed:
      return "File copy failed";
    case CFile::kMoveFailed:
      return "File move failed";
    case CFile::kDeleteFailed:
      return "File delete failed";
    default:
      return "CFile component failure";
  }
}

[[noreturn]] void RaiseBlock(int32_t block) {
  vb::RaiseObjectError(block, Description(block), kSource);
}

// The system's file search: a pattern or a folder that matches counts as found.
bool FileExists(const std::string& path) {
  return sys::FileExists(path);
}

// The file itself, by its very name: no pattern is expanded.
bool LiteralExists(const std::string& path) {
  // Attributes are looked up for the exact name, so a pattern such as "*.txt" matches only a file
  // really called that.
  return sys::GetFileAttributes(path) != sys::INVALID_FILE_ATTRIBUTES;
}

// The name part: after the last separator ("\" as the add-in writes paths, "/" as this
// platform's dialogs and folders give them back).
std::string_view NamePart(std::string_view path) {
  const size_t separator = path.find_last_of("\\/");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// Windows refuses "*" and "?" in a file name; a name holding them is never a file to write.
bool HasWildcards(std::string_view path) {
  return path.find_first_of("*?") != std::string_view::npos;
}

// Resolves "." and ".." and links as far as the path exists, so "folder/./a.bin" and
// "folder/a.bin" come out equal.
std::string CanonicalPath(const std::string& path) {
  return std::filesystem::weakly_canonical(sys::NativePath(path)).string();
}

// Given to every Guarded call below. It names the class's own blocks, kNotInitialized through
// kComponentFailure, and gives kComponentFailure with its text as the failure block.
constexpr ClassErrors kErrors{.source = kSource,
                              .firstOwn = CFile::kNotInitialized,
                              .lastOwn = CFile::kComponentFailure,
                              .failureBlock = CFile::kComponentFailure,
                              .failureDescription = "CFile component failure"};

}  // namespace

// Raised by every member that needs a path, before any other check, so an object without a path
// always reports 17421 first.
void CFile::CheckInitialized() const {
  if (mPathFileName.empty()) RaiseBlock(kNotInitialized);
}

void CFile::Init(const std::string& pathFileName) {
  PathFileName(pathFileName);
}

void CFile::PathFileName(const std::string& value) {
  // Checked before assigning, so a refused value leaves the old path in place.
  if (value.empty()) RaiseBlock(kInvalidFileName);
  mPathFileName = value;
}

int32_t CFile::Attributes() const {
  return Guarded(kErrors, [&] {
    CheckInitialized();
    // Uses the system search, so a folder or a matching pattern yields attributes too.
    const auto found = sys::FindFirst(mPathFileName);
    if (!found) RaiseBlock(kFileNotFound);
    return static_cast<int32_t>(found->attributes);
  });
}

bool CFile::ReadOnly() const {
  // Any error from Attributes, such as not found, passes through unchanged.
  return Guarded(kErrors, [&] { return (Attributes() & sys::FILE_ATTRIBUTE_READONLY) != 0; });
}

std::string CFile::Contents() const {
  return Guarded(kErrors, [&] {
    CheckInitialized();
    if (!FileExists(mPathFileName)) RaiseBlock(kFileNotFound);
    std::string bytes;
    if (!sys::ReadWholeFile(mPathFileName, &bytes)) RaiseBlock(kComponentFailure);
    // The file's bytes are in the system code page and come back as UTF-8: a stored 0xE9 becomes
    // C3 A9.
    return vb::AnsiToUtf8(bytes);
  });
}

void CFile::Contents(const std::string& text) {
  Guarded(kErrors, [&] {
    CheckInitialized();
    // A path with a wildcard is refused before writing. Otherwise the whole file is replaced by
    // the text converted to the system code page, and it is created if missing.
    if (HasWildcards(mPathFileName) || !sys::WriteWholeFile(mPathFileName, vb::Utf8ToAnsi(text)))
      RaiseBlock(kComponentFailure);
  });
}

// Not run through Guarded, since only CheckInitialized can raise here. The point is searched for
// only in the name part, so "C:\my.dir\README" has the name README, and "archive.tar.gz" gives
// "archive.tar".
std::string CFile::FileName() const {
  CheckInitialized();
  const std::string_view name = NamePart(mPathFileName);
  const size_t point = name.rfind('.');
  return std::string(point == std::string_view::npos ? name : name.substr(0, point));
}

std::string CFile::FileExt() const {
  CheckInitialized();
  const std::string_view name = NamePart(mPathFileName);
  const size_t point = name.rfind('.');
  // Everything after the last point of the name part: "archive.tar.gz" gives "gz", and a name with
  // no point gives an empty text.
  return point == std::string_view::npos ? std::string() : std::string(name.substr(point + 1));
}

std::string CFile::FilePath() const {
  CheckInitialized();
  const size_t separator = mPathFileName.find_last_of("\\/");
  // Keeps the trailing separator: "C:\Data\Personal.MDB" gives "C:\Data\", and a bare "notes.txt"
  // gives an empty text.
  return separator == std::string::npos ? std::string() : mPathFileName.substr(0, separator + 1);
}

std::string CFile::ShortFileName() const {
  return Guarded(kErrors, [&] {
    CheckInitialized();
    if (!FileExists(mPathFileName)) RaiseBlock(kFileNotFound);
    return sys::ShortPathName(mPathFileName);
  });
}

int32_t CFile::Size() const {
  return Guarded(kErrors, [&] {
    CheckInitialized();
    if (!FileExists(mPathFileName)) RaiseBlock(kFileNotFound);
    const std::int64_t length = sys::FileLength(mPathFileName);
    // A negative length means the length could not be read; one above 2147483647 does not fit the
    // Int32 result. Both raise component failure.
    if (length < 0 || length > std::numeric_limits<int32_t>::max()) RaiseBlock(kComponentFailure);
    return static_cast<int32_t>(length);
  });
}

void CFile::Copy(const std::string& destination) const {
  Guarded(kErrors, [&] {
    CheckInitialized();
    // The destination is checked before the source, so an empty destination raises 17422 even when
    // the source is missing.
    if (destination.empty()) RaiseBlock(kInvalidFileName);
    // Blanks around both paths are dropped before any file call, so "  a.txt " copies a.txt.
    const std::string source = vb::Trim(mPathFileName);
    if (!LiteralExists(source)) RaiseBlock(kFileNotFound);
    const std::string target = vb::Trim(destination);
    // A target holding a wildcard is refused before copying. An existing target is overwritten.
    if (HasWildcards(target) || !sys::CopyFile(source, target, false)) RaiseBlock(kCopyFailed);
  });
}

void CFile::Delete() const {
  Guarded(kErrors, [&] {
    CheckInitialized();
    const std::string path = vb::Trim(mPathFileName);
    if (!LiteralExists(path)) RaiseBlock(kFileNotFound);
    // A path that names a folder passes the existence check but fails here with 17426.
    if (!sys::DeleteFile(path)) RaiseBlock(kDeleteFailed);
  });
}

void CFile::Move(const std::string& destination) const {
  Guarded(kErrors, [&] {
    CheckInitialized();
    if (destination.empty()) RaiseBlock(kInvalidFileName);
    const std::string source = vb::Trim(mPathFileName);
    if (!LiteralExists(source)) RaiseBlock(kFileNotFound);
    const std::string target = vb::Trim(destination);
    // Moving onto an existing file fails with 17425, as does a target holding a wildcard.
    if (HasWildcards(target) || !sys::MoveFile(source, target)) RaiseBlock(kMoveFailed);
  });
}

bool CFile::Exists() const {
  return Guarded(kErrors, [&] {
    CheckInitialized();
    // Unlike Copy, Delete and Move, this uses the untrimmed path and the system search.
    return FileExists(mPathFileName);
  });
}

bool CFile::IdenticalWith(const std::string& other) const {
  return Guarded(kErrors, [&] {
    CheckInitialized();
    // The checks run in this order: empty name, then either file missing (17423), then same path.
    if (other.empty()) RaiseBlock(kInvalidFileName);
    if (!FileExists(mPathFileName) || !FileExists(other)) RaiseBlock(kFileNotFound);
    // The same file by path is identical without opening it.
    if (CanonicalPath(mPathFileName) == CanonicalPath(other)) return true;

    std::ifstream mine(sys::NativePath(mPathFileName), std::ios::binary);
    std::ifstream theirs(sys::NativePath(other), std::ios::binary);
    if (!mine || !theirs) RaiseBlock(kComponentFailure);
    const std::int64_t length = sys::FileLength(mPathFileName);
    if (length < 0) RaiseBlock(kComponentFailure);
    // Files of different lengths differ, and no bytes are read.
    if (length != sys::FileLength(other)) return false;
    std::array<char, kBlockSize> a;
    std::array<char, kBlockSize> b;
    // Reads both files in equal blocks until the length is used up: 40000 bytes is read as 16384,
    // 16384 and 7232. It stops at the first block that differs, and a short read raises component
    // failure.
    for (std::int64_t left = length; left > 0;) {
      const auto count = static_cast<std::streamsize>(std::min<std::int64_t>(left, kBlockSize));
      if (!mine.read(a.data(), count) || !theirs.read(b.data(), count))
        RaiseBlock(kComponentFailure);
      if (!std::equal(a.begin(), a.begin() + count, b.begin())) return false;
      left -= count;
    }
    return true;
  });
}

}  // namespace brevanto
