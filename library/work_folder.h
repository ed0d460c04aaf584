#pragma once
// Work folders and file helpers of the code fragment library. Components pass through a folder
// below "TempVB6" in the system's temporary folder on their way into and out of a library; the
// helpers of mVBScript make, empty and remove such folders and copy files, reporting nothing.
// The two file dialogs of mFunctions ask the person for a library or component file.

#include <memory>
#include <string>

namespace brevanto {

namespace mVBScript {

// Creates every missing folder of the path, from the root down.
void CreateFolderPath(const std::string& path);
// Creates one folder whose parent exists.
void CreateFolder(const std::string& path);
// True when the path names an existing folder or file.
bool FolderExists(const std::string& path);
// Deletes the files and subfolders inside the folder (hidden and system entries stay, and so
// does a folder that still holds one); the folder itself stays.
void EmptyFolder(const std::string& path);
// Deletes everything inside the folder, then the folder when nothing is left in it.
void DeleteFolderTree(const std::string& path);
// The recursive worker of the two above. A symbolic link is deleted as a link, never followed.
void DeleteFolderContents(const std::string& path);
// Copies the source over the target; nothing happens when the source is missing.
void CopyFileReplace(const std::string& source, const std::string& target);

}  // namespace mVBScript

namespace mFunctions {

// The work folder's path for this moment: "TempVB6" in the system's temporary folder (the
// add-in's folder when there is none), then the date and the time as "YYYYMMDD_hhmmss". The
// hours, minutes and seconds keep their leading zeros, so that two moments of a day never share
// a name. Nothing is created.
std::string GetTempFolder();

// The open-file dialog with the filter ("Text File (*.txt)|*.txt"); True with the chosen file in
// `fileName` when the person confirmed, False (the name unchanged) otherwise.
bool OPENFILENAME(const std::string& filter, std::string& fileName);
// The save-file dialog titled "Create Database", proposing `fileName`; it asks before an
// existing file is chosen.
bool SaveFileName(const std::string& filter, std::string& fileName);

}  // namespace mFunctions

// A work folder made for one operation. It is always a new folder: the moment's name from
// GetTempFolder, or that name followed by "_2", "_3" ... when it is taken, created so that no
// other operation can have made it. What one operation removes therefore never holds what
// another left behind (a restored component's file, which its project still refers to).
//
// "TempVB6" and the folders in it belong to the person alone: they are made readable and
// writable by their owner only (a "TempVB6" of the person's that others may enter is made so
// before it is used), and a "TempVB6" that is a symbolic link, or that belongs to another user,
// is refused, so that nothing is ever written through a link planted there.
//
// A scratch folder (the copies a store run reads) is removed when its operation ends, and nothing
// written into it waits for the disk; while its process lives it carries a mark, so that the next
// scratch folder made removes those whose process was killed before it could remove them.
class WorkFolder {
 public:
  enum class Use { Kept, Scratch };

  // Makes the folder and every missing folder above it; error 75 when none can be made, or when
  // "TempVB6" is refused.
  static WorkFolder Create(Use use = Use::Kept);

  WorkFolder(WorkFolder&&) noexcept;
  WorkFolder& operator=(WorkFolder&&) noexcept;
  ~WorkFolder();

  const std::string& Path() const { return mPath; }
  // The path of a file in the folder.
  std::string File(const std::string& name) const;
  // Writes a file of the folder, one byte per character in the ANSI code page, never through a
  // symbolic link; error 75 when it cannot.
  void Write(const std::string& name, const std::string& text) const;
  // Deletes the folder with everything in it.
  void Remove();

 private:
  struct Scratch;
  WorkFolder(std::string path, std::unique_ptr<Scratch> scratch);
  std::string mPath;
  std::unique_ptr<Scratch> mScratch;
};

}  // namespace brevanto
