#pragma once
// Files and folders with the semantics the add-in's code was written against: a search that
// finds files and folders by wildcard, Windows attribute bits, copy with a replace choice,
// move, single-file delete. Calls that can fail return false and leave the Win32 error code
// in GetLastError().
//
// Every path may use "\" as well as "/" as separator: the add-in joins paths as on Windows
// ("\Data\Marlith.MDB" below its folder). Paths handed back are native ("/" separators).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Writing a file whole, alone or together with others: WriteFileAtomically and WriteBatch.
#include "platform/system/write_batch.h"

namespace sys {

using DWORD = std::uint32_t;

// Win32 error codes left by the calls of this layer.
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
inline constexpr DWORD ERROR_WRITE_PROTECT = 19;
inline constexpr DWORD ERROR_GEN_FAILURE = 31;
inline constexpr DWORD ERROR_SHARING_VIOLATION = 32;
inline constexpr DWORD ERROR_FILE_EXISTS = 80;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_DISK_FULL = 112;
inline constexpr DWORD ERROR_INVALID_NAME = 123;
inline constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
inline constexpr DWORD ERROR_ALREADY_EXISTS = 183;
inline constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr DWORD ERROR_DIRECTORY = 267;

DWORD GetLastError();
void SetLastError(DWORD code);
// The system's own words for what the last failure on this thread met ("Input/output error"), which
// a Win32 code as general as ERROR_GEN_FAILURE does not tell; "" when it came from no call of the
// system.
std::string LastErrorCause();

// Attribute bits as GetFileAttributes reports them. Hidden: a name starting with ".";
// read-only: no write permission for the owner; a symbolic link is a reparse point and never
// a directory, so nothing that walks folders follows it.
inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// The one place where an add-in path becomes a native one: "\" becomes "/", runs of
// separators become one.
std::string NativePath(std::string_view path);

struct FindData {
  std::string name;  // the entry's name, without its folder
  DWORD attributes = 0;
  std::uint64_t size = 0;          // 0 for folders
  std::int64_t lastWriteTime = 0;  // seconds since 1970, UTC
};

// The search of FindFirstFile/FindNextFile: `*` and `?` in the last part of the path, matched
// without regard to case; folders are found as well as files, and a pattern that matches them
// finds "." and "..". A "*.*" finds names without a point too. Sorted by name.
std::vector<FindData> FindFiles(std::string_view pattern);
// The first entry the search finds (what an existence test asks), or nothing.
std::optional<FindData> FindFirst(std::string_view pattern);
bool FileExists(std::string_view pattern);
// The entries of a folder, "." and ".." left out, sorted by name; symbolic links are not
// followed. Empty with GetLastError() set when the folder cannot be read.
std::vector<FindData> ListFolder(std::string_view folder);
// The name in the folder that is `name` without regard to case, as Windows finds a file
// ("Form1.FRX" where "Form1.frx" is asked for): `name` itself when it is there, "" when no
// entry matches.
std::string FindNameNoCase(std::string_view folder, std::string_view name);

// The names in a folder, read once for many FindNameNoCase lookups in it (the companion files of
// a project's forms, most of which have none): a name that is not there is told without reading
// the folder again. Safe to ask from several threads at once.
class FolderNames {
 public:
  // Nothing is found in a folder that cannot be read.
  explicit FolderNames(std::string_view folder);
  const std::string& Folder() const { return mFolder; }
  // What FindNameNoCase finds, as the folder stood when it was read.
  std::string Find(std::string_view name) const;

 private:
  std::string mFolder;
  std::vector<std::string> mNames;  // in the order the system lists them
};

DWORD GetFileAttributes(std::string_view path);  // INVALID_FILE_ATTRIBUTES when missing
bool SetReadOnly(std::string_view path, bool readOnly);
// The length of a file in bytes, -1 when it is missing or a folder.
std::int64_t FileLength(std::string_view path);
// GetShortPathName: there are no short names here, so an existing path comes back unchanged
// (native); "" for a missing one.
std::string ShortPathName(std::string_view path);

// The whole file as bytes, in the room `bytes` has where that is enough. A folder or a missing
// file fails.
bool ReadWholeFile(std::string_view path, std::string* bytes);
// The same, with the stamp of the file the bytes were read from, which tells a later save whether
// it changed since (ChangedSince).
bool ReadWholeFile(std::string_view path, std::string* bytes, FileStamp* stamp);
// Writes the bytes as the file's whole contents, creating the file when it is missing.
bool WriteWholeFile(std::string_view path, std::string_view bytes);
// CopyFile: with failIfExists an existing target fails with ERROR_FILE_EXISTS; otherwise it is
// replaced (not when it is read-only: ERROR_ACCESS_DENIED). A file is never copied onto itself.
// The target appears whole or not at all.
bool CopyFile(std::string_view source, std::string_view target, bool failIfExists);
// MoveFile: moves or renames a file or folder; an existing target fails (ERROR_ALREADY_EXISTS).
bool MoveFile(std::string_view source, std::string_view target);
// DeleteFile: one file (or symbolic link); a name with wildcards is refused
// (ERROR_INVALID_NAME), never expanded; a folder or a read-only file is refused
// (ERROR_ACCESS_DENIED).
bool DeleteFile(std::string_view path);
// CreateDirectory: one folder; its parent must exist (ERROR_PATH_NOT_FOUND).
bool CreateDirectory(std::string_view path);
// RemoveDirectory: an empty folder only (ERROR_DIR_NOT_EMPTY).
bool RemoveDirectory(std::string_view path);

// GetTempPath: $TMPDIR, else /tmp, with a trailing separator.
std::string GetTempPath();

}  // namespace sys
