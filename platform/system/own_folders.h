#pragma once
// Folders a program makes for its own work below a folder that others can write too (the
// system's temporary folder): made private to this user, never reached through a symbolic link,
// and marked while a process works in them, so that a later process tells the folders of a
// process that has ended from those still in use.

#include <optional>
#include <string>
#include <string_view>

namespace sys {

// Makes one folder, readable and writable by this user alone; its parent must exist. Fails with
// ERROR_ALREADY_EXISTS when the name is taken by anything, a symbolic link included.
bool CreatePrivateDirectory(std::string_view path);

// True when the path itself, not what a symbolic link there points to, is a folder that belongs
// to this user; one that others may read or write in (left open by an earlier tool, or made by
// hand) is made readable and writable by this user alone first.
bool TakeOwnDirectory(std::string_view path);

// Deletes the folder with everything in it, hidden entries too; a symbolic link inside is deleted
// as the link it is, never followed, and so is one in the folder's place. False when something
// stayed.
bool DeleteTree(std::string_view path);

// Writes the bytes as the whole content of the file, making it readable and writable by this
// user alone when it is new; a symbolic link in the file's place is not followed but fails
// (ERROR_DIRECTORY). For the files of a folder of one's own, which need no flush.
bool WriteOwnFile(std::string_view path, std::string_view bytes);

// The mark a process holds on a folder while it works in it: a lock on a hidden file in the
// folder, which the system lets go when the process ends, however it ends.
class FolderInUse {
 public:
  enum class State { Unmarked, InUse, Abandoned };

  // Marks the folder; nothing (GetLastError() tells why) when the mark cannot be made.
  static std::optional<FolderInUse> Mark(std::string_view folder);
  // Unmarked for a folder that carries no mark (a folder being made, or one kept for good),
  // InUse while the process that marked it holds the mark, Abandoned once that process has
  // ended without taking it away.
  static State StateOf(std::string_view folder);

  FolderInUse(FolderInUse&& other) noexcept;
  FolderInUse& operator=(FolderInUse&& other) noexcept;
  FolderInUse(const FolderInUse&) = delete;
  FolderInUse& operator=(const FolderInUse&) = delete;
  // Lets the mark go; its file stays, for the folder's removal to take with it.
  ~FolderInUse();

 private:
  explicit FolderInUse(int fd) : mFd(fd) {}
  int mFd = -1;
};

}  // namespace sys
