#pragma once
// Projects of the IDE and their .vbp files. A project file is kept line by line; saving rewrites
// only the lines of what changed (the name, the list of components).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/vbide/component.h"

namespace vbide {

class VBE;
class PaneSite;
struct ControlLibrary;

enum vbext_ProjectType : int32_t {
  vbext_pt_StandardExe = 0,
  vbext_pt_ActiveXExe = 1,
  vbext_pt_ActiveXDll = 2,
  vbext_pt_ActiveXControl = 3,
};

enum vbext_ProjectProtection : int32_t {
  vbext_pp_none = 0,
  vbext_pp_locked = 1,
};

// What a save did: the files it put in place, and those it left as they were because they are
// read-only. The IDE writes over no read-only file (source-control locks rely on it): it reports
// the file and saves the rest; the component stays changed.
struct SaveReport {
  std::vector<std::filesystem::path> written;
  std::vector<std::filesystem::path> readOnly;
  // What a save into another folder could not copy, each said in a sentence: a companion a form
  // refers to that is not there, or that lies outside the project's folder.
  std::vector<std::string> notCopied;
  // What a save into another folder put there under another name than the project gave it (a
  // file from outside the project's folder, or one whose name another file of the copy has),
  // each said in a sentence.
  std::vector<std::string> renamed;
  // Each open project the group file did not name and names now, and each it cannot name (a
  // project without a project file), said in a sentence.
  std::vector<std::string> grouped;
};

// A file the project file lists that is not there when the project is opened, or that cannot
// be read (a damaged file). The IDE opens the rest, and the project file keeps the file's line as
// it was. Also what else the open tells of the project's files (see `kind`).
struct MissingFile {
  std::string key;        // "Module", "Form" ...
  std::string reference;  // as the project file writes it
  std::filesystem::path path;
  // The component's name: a module's or class's as its line gives it, else its file's name. It
  // stays taken while the file is left out.
  std::string name;
  // Why a file that is there was left out ("Class1.cls, line 2: the block ..."); empty for a
  // file that is not there.
  std::string reason;
  // A component left out; a line that lists a file the project lists already, left out with
  // the file kept by the component of the first line (`name` empty); a companion a component
  // that opened refers to and that was not read (`reference` as the designer writes it, `path`
  // where it was looked for, `name` the component's); or a project file that is open already,
  // which is not opened again (`key` "Project", `name` the open project's). `reason` says which
  // and why.
  enum class Kind { kLeftOut, kListedTwice, kCompanion, kAlreadyOpen };
  Kind kind = Kind::kLeftOut;
};

// The names the files of one save into another folder take, across the projects it copies: no
// two files of the copy take one name (Windows tells no names apart by case), and a file that two
// projects list and hold alike is one file in the copy too. The copy is written where names differ
// in case: each name, and each folder, is spelled in it one way, as it was first taken or as the
// folder holds it already, so that every spelling of it a project file writes finds that one.
class CopyNames {
 public:
  // Takes the names of `files` for `owner`, each to hold the bytes of its file in `sources` as
  // FilesAt gives them, and spells each as the copy does: false, and nothing taken, where another
  // file has one of them already.
  bool Take(const void* owner, std::vector<std::filesystem::path>& files,
            const std::vector<std::filesystem::path>& sources = {});
  bool Take(const void* owner, std::filesystem::path& file);
  // Whether a file of the copy lies in `folder`.
  bool Holds(const std::filesystem::path& folder) const;

 private:
  struct Holder {
    const void* owner;
    std::filesystem::path source;  // empty for bytes only the IDE holds
    std::filesystem::path spelled;
  };
  struct Folder {
    std::filesystem::path spelled;
    bool onDisk;
  };
  // `file` with its folders spelled as the copy spells them, and its name as the folder on disk
  // holds it already.
  std::filesystem::path Spelled(const std::filesystem::path& file);

  std::unordered_map<std::string, Holder> mTaken;    // by the name in lower case
  std::unordered_map<std::string, Folder> mFolders;  // likewise
};

// Where one project of a save into another folder takes its files from: the names of the copy,
// and the folder whose files keep their places in it (the project's own, or its group's), named
// in what the save says as the file that stands there (P.vbp, G.vbg). Files outside it take free
// names beside the project file.
struct CopyPlace {
  CopyNames* names = nullptr;
  std::filesystem::path keptFrom;
  std::string keptBy;
};

class VBProject : public std::enable_shared_from_this<VBProject> {
 public:
  VBProject(vbide::VBE* vbe, vbext_ProjectType type, std::string name);
  ~VBProject();
  VBProject(const VBProject&) = delete;
  VBProject& operator=(const VBProject&) = delete;

  std::string Name() const { return mName; }
  // The IDE's name check (error 380 for an invalid name); 50289 when locked.
  void SetName(std::string_view name);
  // Empty for a project never saved.
  std::string FileName() const { return mFileName.empty() ? std::string() : mFileName.string(); }
  vbext_ProjectType Type() const { return mType; }
  vbext_ProjectProtection Protection() const { return mProtection; }
  // Locking is the project owner's business (its password); the stand-in sets it directly.
  void SetProtection(vbext_ProjectProtection protection) { mProtection = protection; }
  vbide::VBComponents& VBComponents() { return *mComponents; }
  std::shared_ptr<vbide::VBE> VBE() const;
  vbide::VBE* VBEPointer() const { return mVbe; }
  // The IDE as the code panes of the project see it; none once the project left the IDE.
  PaneSite* Site() const;

  // Raises 50289 ("Can't perform operation since the project is protected") when locked.
  void CheckUnlocked() const;

  // Writes the project file and every component to where they were read from, or (with a
  // folder) into that folder under their file names.
  void Save(SaveReport* report = nullptr);
  // Saved under another name, the project copies into its folder the files that lie in its own
  // folder to their places there, each other one beside the project file under its component's
  // name (with a number where another file of the copy has that name), and its resource file and
  // related documents; the project file names each as it was written, only a moved file's path
  // changed. `place` is one project's of a copy of several.
  void SaveAs(const std::filesystem::path& projectFile, SaveReport* report = nullptr);
  void SaveAs(const std::filesystem::path& projectFile, SaveReport* report, const CopyPlace& place);
  // Takes in the copy's names the project file and the files SaveAs to `projectFile` keeps in
  // their places, so that the files of the copy's other projects are named around them.
  void ReserveCopy(const std::filesystem::path& projectFile, const CopyPlace& place) const;
  // Reads a .vbp and its components; error 53 when the project file is missing. Components whose
  // files are missing or cannot be read are left out and listed in MissingFiles.
  void LoadFile(const std::filesystem::path& projectFile);
  const std::vector<MissingFile>& MissingFiles() const { return mMissing; }
  // Lists in MissingFiles each companion the component refers to and did not read: one that is
  // not there, or that lies outside its folder.
  void NoteUnreadCompanions(const VBComponent& component, const std::string& key);
  // What a component left out keeps as its own: its name, in any case, and its file and the
  // file's companion, where its line points from `folder` (the project's own folder when none
  // is given) or where it was looked for. No other component takes the name, nor does a save
  // write to the file.
  bool IsLeftOutName(std::string_view name) const;
  bool IsLeftOutFile(const std::filesystem::path& file,
                     const std::filesystem::path& folder = {}) const;
  bool IsDirty() const;
  void ComponentsChanged() { mListDirty = true; }
  // The project file names the library in an Object line, written with the next save where it
  // lacks one.
  void UseControlLibrary(const ControlLibrary& library);
  void Detach() { mVbe = nullptr; }

 private:
  struct FileLine {
    std::string text;
    std::string eol;
  };
  // Files a copy does not hold: the reference a line names each by, and the one that names it
  // where it is from the copy.
  using Repointed = std::vector<std::pair<std::string, std::string>>;
  // The project file to write, each component naming its file by its place in `references`
  // (in the order of the components): its line, where it has one, stays where it stood. A line
  // that lists a component's file again names it as the component does; one of a file in
  // `repointed` names it by its new reference.
  std::vector<FileLine> BuildProjectFile(const std::vector<std::string>& references,
                                         const Repointed& repointed = {}) const;
  // The files a save into `folder` copies for a file left out at the open: the file to its
  // place, and the companions it refers to to theirs; none where it stands there already. What
  // it refers to and cannot go along is said in `notCopied`.
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> LeftOutCopy(
      const MissingFile& m, const std::filesystem::path& folder,
      std::vector<std::string>* notCopied) const;
  // True where a component, or a file left out, is the file a project file's line names, in any
  // spelling of it (SameReference).
  bool HoldsFile(std::string_view reference) const;

  vbide::VBE* mVbe;
  vbext_ProjectType mType;
  std::string mName;
  std::filesystem::path mFileName;
  vbext_ProjectProtection mProtection = vbext_pp_none;
  std::unique_ptr<vbide::VBComponents> mComponents;
  std::vector<FileLine> mFileLines;  // the .vbp as read
  // What the project file was as it was read or last written, which a save writes over only while
  // it still is.
  std::optional<sys::FileStamp> mFileStamp;
  std::vector<MissingFile> mMissing;
  std::vector<std::string> mAddedObjects;  // Object lines the project file is to have
  bool mNameDirty = false;
  bool mListDirty = false;
};

class VBProjects {
 public:
  explicit VBProjects(vbide::VBE* vbe) : mVbe(vbe) {}
  int32_t Count() const { return static_cast<int32_t>(mItems.size()); }
  // By position from 1 or by name without regard to case; error 9 when missing.
  std::shared_ptr<VBProject> Item(int32_t position) const;
  std::shared_ptr<VBProject> Item(std::string_view name) const;
  // A new, never saved project ("Project1", "Project2" …) that becomes the active one. Raises
  // ItemAdded.
  std::shared_ptr<VBProject> Add(vbext_ProjectType type);
  // Opens a .vbp (error 53 when missing). Raises ItemAdded.
  std::shared_ptr<VBProject> AddFromFile(const std::filesystem::path& projectFile);
  void Remove(const std::shared_ptr<VBProject>& project);
  VBE* Parent() const { return mVbe; }

  auto begin() const { return mItems.begin(); }
  auto end() const { return mItems.end(); }

  // The open project read from `projectFile` (the same file by any path to it), or none.
  std::shared_ptr<VBProject> OpenedFrom(const std::filesystem::path& projectFile) const;

  // The project group of the IDE (empty when none) and its saving: the first group opened. The
  // projects of a group opened after it join it, as every project opened does.
  const std::filesystem::path& GroupFileName() const { return mGroupFile; }
  // Opens the group's projects. Returns what the open tells: a project file that is not there,
  // left out while the group file keeps its line, and one that is open already, not opened again.
  std::vector<MissingFile> OpenGroup(const std::filesystem::path& groupFile);
  // Writes the group file in place, or into `folder`, naming every open project: each where
  // `moved` takes it (its project file before and after, one pair for each open project in
  // order; in place each stays where it is), those the file did not name on lines added after
  // its last project, each said in `grouped`. A project the file names that is not in the copy
  // is named where it is. Made in `folder` even when none of its projects is open; a read-only
  // group file is left as it is and reported.
  void SaveGroup(
      const std::filesystem::path& folder = {}, SaveReport* report = nullptr,
      const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& moved = {});

 private:
  vbide::VBE* mVbe;
  std::vector<std::shared_ptr<VBProject>> mItems;
  std::filesystem::path mGroupFile;
  std::vector<std::string> mGroupLines;
  std::vector<std::string> mGroupEols;
  // What the group file was as the run read or last wrote it: a save in place replaces only that.
  std::optional<sys::FileStamp> mGroupStamp;
};

}  // namespace vbide
