#pragma once
// The components of a project: modules, classes, forms and the other designers, each read from
// and written to its file (and companion file) in the project's code page.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/write_batch.h"
#include "platform/vbide/designer.h"
#include "platform/win/types.h"

namespace sys {
class FolderNames;
}

namespace vbide {

class VBProject;
class VBComponents;
class CodeModule;
class VBE;
struct ControlLibrary;

using HWND = win::HWND;

enum vbext_ComponentType : int32_t {
  vbext_ct_StdModule = 1,
  vbext_ct_ClassModule = 2,
  vbext_ct_MSForm = 3,
  vbext_ct_ResFile = 4,
  vbext_ct_VBForm = 5,
  vbext_ct_VBMDIForm = 6,
  vbext_ct_PropPage = 7,
  vbext_ct_UserControl = 8,
  vbext_ct_DocObject = 9,
  vbext_ct_RelatedDocument = 10,
  vbext_ct_ActiveXDesigner = 11,
};

// Error numbers of the IDE's name check.
inline constexpr int32_t kInvalidPropertyValue = 380;
inline constexpr int32_t kNameConflicts = 32813;

// True for a VB identifier the IDE accepts as a module or control name: a letter, then letters,
// digits or "_", at most 40 characters, not a reserved word.
bool IsValidComponentName(std::string_view name);
// True for a name the IDE takes from a component's file: the same, but as long as an identifier
// may be (255 characters), and a reserved word too. The 40 characters and the reserved words are
// what the Properties window refuses typed; VB saves and compiles a module named "Global" or
// "Function", and a longer name, that a file gives.
bool IsValidComponentNameOfFile(std::string_view name);

class VBComponent : public std::enable_shared_from_this<VBComponent> {
 public:
  VBComponent(VBComponents* collection, vbext_ComponentType type);
  ~VBComponent();
  VBComponent(const VBComponent&) = delete;
  VBComponent& operator=(const VBComponent&) = delete;

  std::string Name() const { return mName; }
  // Error 380 for an invalid name, 32813 when another component of the project (or the project)
  // has it, 50289 in a locked project.
  void SetName(std::string_view name);
  vbext_ComponentType Type() const { return mType; }
  // None for a component without code (resource files, related documents).
  std::shared_ptr<vbide::CodeModule> CodeModule() const { return mCode; }
  // None for modules and classes.
  std::shared_ptr<VBForm> Designer() const { return mDesigner; }
  VBComponents* Collection() const { return mCollection; }
  std::shared_ptr<VBProject> Project() const;
  // Selects the component and brings up its designer (its code pane when it has none).
  void Activate();
  // The designer's window, a "DesignerWindow" under the IDE's MDI client, from Activate until it
  // is closed (or the component goes); 0 when it is not open.
  HWND DesignerHWnd() const;
  void CloseDesigner();
  // Writes the component's file, and its companion file where it has one, to `path`; the
  // project is not changed.
  void Export(const std::filesystem::path& path) const;
  // The header names the library in an Object line, and so does the project file: what a
  // control of the library placed on the designer needs.
  void UseControlLibrary(const ControlLibrary& library);

  // The file the component was read from or saved to; empty for a new one.
  const std::filesystem::path& FileName() const { return mFileName; }
  bool IsDirty() const;

  // -- For the project and the component files ----------------------------------------------

  // Reads the component's file (and companion file) in the code page given; the file's bytes
  // go into `room` where it is large enough. The companion is the file the designer's block
  // refers to ("Pics.frx":0000, "res\Pics.frx":0000), found from the file's folder whatever the
  // case of its name; a block that refers to none that is there has the file of its own name's
  // companion, where there is one. The names of `folder` serve the companion's lookup. A file that
  // cannot be read names itself, and the line, in the error.
  void LoadFile(const std::filesystem::path& path, std::string room = {},
                const sys::FolderNames* folder = nullptr);
  // Reads a component from its file's bytes; `path` names it (extension and name).
  void LoadBytes(std::string bytes, const std::filesystem::path& path);
  // The bytes of the component's file as saved under `path` (companion references renamed when
  // the companion's name changes with it).
  std::string FileBytes(const std::filesystem::path& path) const;
  // Writes the file (and companion) to `path` and remembers it as the component's file; `files`
  // are FilesAt(path) where the caller has them already.
  void Save(const std::filesystem::path& path,
            const std::vector<std::filesystem::path>* files = nullptr);
  // The files a save to `path` writes: the component's file, then its companion where it has
  // one. A save under the file's own name keeps the companion's name and place (a companion in a
  // sub-folder goes to that sub-folder of the new place), and writes over the file of that name
  // found there whatever its case; under another name the companion takes the new name beside
  // the file, as the IDE's Save As does, and the references follow it. A further companion the
  // designer refers to under another name follows, where the save puts it elsewhere than it was
  // read from: it keeps the name the designer gives it. Two files of one name raise error 58
  // before anything is written. `sources` gets, for each of them, the file whose bytes it
  // takes as they stand: empty for what only the IDE holds (a component changed or never saved).
  std::vector<std::filesystem::path> FilesAt(
      const std::filesystem::path& path,
      std::vector<std::filesystem::path>* sources = nullptr) const;
  const std::string& Companion() const { return mCompanion; }
  // A companion file the designer refers to that was not read: not there, or outside the
  // component's folder, which the IDE reads nothing from (`..\Pics.frx`, `C:\Pics.frx`). A save
  // or export keeps the reference as it stands.
  struct UnreadCompanion {
    std::string reference;  // as the designer writes it
    bool outside = false;
  };
  const std::vector<UnreadCompanion>& UnreadCompanions() const { return mUnread; }
  // The component's file as the project file names it ("Module1.bas", "..\Shared\Util.bas");
  // empty for a component the project file does not list yet.
  const std::string& ProjectReference() const { return mProjectReference; }
  void SetProjectReference(std::string reference) { mProjectReference = std::move(reference); }
  void Detach();
  // The project's check for changes; raises 50289 when it is locked.
  void CheckUnlocked() const;
  void RaiseRenamed(const std::string& oldName);

 private:
  friend class VBComponents;
  // The companion's file name beside a save to `path`; empty without a companion.
  std::string CompanionNameAt(const std::filesystem::path& path) const;
  // The bytes a save to `path` writes: those of the component's file where nothing changed since
  // it was read or written, not even the name its companion references give (read again from the
  // file that still holds them, instead of made anew); else FileBytes.
  std::string SavedBytes(const std::filesystem::path& path) const;
  // Where a save to `path` puts each further companion that does not stand there already, by its
  // place in mFurther; `companion` is where the companion goes. Raises error 58 for two files of
  // one name.
  std::vector<std::pair<size_t, std::filesystem::path>> FurtherAt(
      const std::filesystem::path& path, const std::filesystem::path& companion) const;
  // The stamps of the files a save wrote: the component's file and its companion.
  struct Written {
    sys::FileStamp file;
    sys::FileStamp companion;
  };
  // Writes the files FilesAt gives, together or not at all; the file and the companion replace
  // only what was read or last written where they go back to where they were. `further` gets
  // where each further companion that moved was written (as FurtherAt gives it).
  Written Write(const std::vector<std::filesystem::path>& files,
                std::vector<std::pair<size_t, std::filesystem::path>>* further = nullptr) const;
  // Reads the file's text; the companion files its designer refers to, in the order of their
  // first reference.
  std::vector<std::string> LoadSource(std::string bytes, const std::filesystem::path& path);
  void MakeParts();

  VBComponents* mCollection;
  vbext_ComponentType mType;
  std::string mName;
  std::filesystem::path mFileName;
  // The hidden header: everything before the designer block (VERSION, Object lines, a class's
  // BEGIN … END) and the Attribute lines after it, decoded, with their line breaks.
  std::vector<BlockLine> mHeadLines;
  // What follows the designer's block before the Attribute lines (further top-level blocks).
  std::vector<BlockLine> mTailLines;
  std::vector<BlockLine> mAttributeLines;
  // What mFileName was as it was read or last written, which a save writes over only while it
  // still is; none for a component never read.
  std::optional<sys::FileStamp> mSource;
  std::string mCompanion;  // the companion file's bytes, as read
  // The companion's file as read or last written, and what it was then.
  std::filesystem::path mCompanionFile;
  std::optional<sys::FileStamp> mCompanionStamp;
  std::vector<UnreadCompanion> mUnread;
  // A companion the designer refers to under another name than mCompanionReference, found and
  // read too (a form copied and renamed outside the IDE): its reference, where it was read from,
  // or last written to, and its bytes.
  struct FurtherCompanion {
    std::string reference;
    std::filesystem::path from;
    std::string bytes;
  };
  std::vector<FurtherCompanion> mFurther;
  // The companion's name as the designer's block refers to it ("Pics.frx", "res\Pics.frx"), and
  // its name from the component's folder (another after a save under another name); both empty
  // without one.
  std::string mCompanionReference;
  std::string mCompanionName;
  std::shared_ptr<vbide::CodeModule> mCode;
  std::shared_ptr<VBForm> mDesigner;
  HWND mDesignerWindow = 0;
  bool mHeaderDirty = false;
  std::string mProjectReference;
};

class VBComponents {
 public:
  explicit VBComponents(VBProject* project);
  ~VBComponents();

  int32_t Count() const { return static_cast<int32_t>(mItems.size()); }
  // By position from 1 or by name without regard to case; error 9 when missing.
  std::shared_ptr<VBComponent> Item(int32_t position) const;
  std::shared_ptr<VBComponent> Item(std::string_view name) const;
  // A new component of the type (1 module, 2 class, 5 form, 6 MDI form, 7 property page,
  // 8 user control, 9 user document) named "Module1", "Class1", "Form1" … with the first free
  // number; error 5 for another type, 50289 in a locked project. Raises ItemAdded.
  std::shared_ptr<VBComponent> Add(int32_t componentType);
  // Adds the component in the file (and its companion); error 53 when the file is missing,
  // 32813 when the project holds a component of that name. Raises ItemAdded.
  std::shared_ptr<VBComponent> Import(const std::filesystem::path& fileName);
  // Error 50289 in a locked project. Closes the component's code window.
  void Remove(const std::shared_ptr<VBComponent>& component);
  VBProject* Parent() const { return mProject; }
  std::shared_ptr<vbide::VBE> VBE() const;

  auto begin() const { return mItems.begin(); }
  auto end() const { return mItems.end(); }

  // For the project file: adds a component read from disk without raising ItemAdded.
  void Append(std::shared_ptr<VBComponent> component);
  bool NameInUse(std::string_view name, const VBComponent* except) const;

 private:
  VBProject* mProject;
  std::vector<std::shared_ptr<VBComponent>> mItems;
};

}  // namespace vbide
