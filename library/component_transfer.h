#pragma once
// The transfer of whole components between component files and library records: storing a
// component's file (with its binary companion) into a record's List row, and restoring a stored
// component into the active project as a new component, under a new name when its own is taken.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vbide {
class VBE;
}

namespace brevanto {

class CSQLTree;
class CSQLTrees;
class WorkFolder;
struct ListColumns;

// A component as a record keeps it: the component columns of its List row.
struct StoredComponent {
  std::string TitleObj;  // the header, through the line of the attribute that closes it
  std::string TextObj;   // the rest of the file
  std::string CompObj;   // the companion file, one character per byte
  std::string NameObj;   // the component's name
  std::string ClassObj;  // its kind
  // Every component column, an empty companion too, so that the record never restores a
  // companion of the component it held before.
  ListColumns Columns() const;
};

namespace mFunctions {

// The most characters of a component's name a library keeps: the width of its column
// List.NameObj, which the stored format fixes. A longer name is refused before anything is
// stored, whatever stores it (the store wizard, Load, a drop on the tree).
inline constexpr int32_t kLongestStoredName = 50;

// True when a library keeps the name whole; otherwise false with the reason, which names it and
// the limit, in `why`.
bool NameFitsLibrary(std::string_view name, std::string& why);

// The kinds of form a header describes.
inline constexpr int32_t kFormVB = 0;
inline constexpr int32_t kFormVBA = 1;
inline constexpr int32_t kFormMDI = 2;

// A component's text made ready for a record, or nothing with the reason in `why`. `text` is the
// component file's text (one character per byte), `kind` its stored kind ("BAS" ... "FRD"),
// `fileTitle` the file's name without its extension and `folder` the folder it was read from.
// Its line breaks become CR LF, as the IDE writes them. Its name is the one its "Attribute
// VB_Name" line gives (the file title when it has none) and must be a valid component name of
// at most kLongestStoredName characters.
// The companion file its designer refers to is read from `folder` and kept with it, its
// references then naming the component's own companion; a form or user document without such a
// reference keeps the companion of its own path, as the library always did. A component that
// refers to a companion outside its folder, to one that is not there, or to more than one, is
// refused.
std::optional<StoredComponent> ReadComponent(std::string_view text, std::string_view kind,
                                             std::string_view fileTitle, const std::string& folder,
                                             std::string& why);
// The same for a component file, its kind taken from its extension (.bas .cls .frm .ctl .pag
// .dob .dsr; a form whose header describes an MDI form is one).
std::optional<StoredComponent> ReadComponentFile(const std::string& path, std::string& why);

// Stores the file into the List row of the node of the library `connName`: a component file
// (.bas .cls .frm .ctl .pag .dob .dsr) fills every component column, a .txt file the fragment.
// A file that stores nothing (no component the library can keep, a name that is no component's,
// a file of another kind) is refused with a message that says why, and nothing is written.
// True when the file was stored.
bool ImportRecordFileObjectToTblList(CSQLTrees& trees, const std::string& connName,
                                     const std::string& path, int32_t nodeId);

// Restores the component stored in the record into the active project, under the name its header
// gives. With `question`, a name that is taken is put to the person before the component is
// renamed. The result is "" when the component was added, declined or not there; "Click Yes to
// continue" when a form of another designer is refused without `question`; otherwise a text
// that starts "Object : " and says why the component was not added (a name in the record that
// is no valid component name is refused before anything is written). The files are written
// into a new work folder, or, when `shared` is given (the restores of one run share a folder),
// into the one it holds, which the first restore that writes makes.
std::string InsertObjectInUserProject(CSQLTrees& trees, const std::string& connName,
                                      vbide::VBE& vbInstance, int32_t nodeId, bool question,
                                      std::optional<WorkFolder>* shared = nullptr);

// kFormVB, kFormVBA or kFormMDI for a form's header.
int32_t CheckVBAorVBForm(std::string_view header);

// True when the active project has a component of that name; never reports an error.
bool FindComponentName(vbide::VBE& vbInstance, const std::string& name);

// Asks the person whether `name`, already used in the project, may go in as `newName`: true on
// Yes, false on No (the default button).
bool AgreesToRename(const std::string& name, const std::string& newName);

// The whole file as text, one character per byte in the ANSI code page; "" when the file is
// empty, missing or unreadable.
std::string GetFile(const std::string& path);
// Writes the text as the file's whole content, one byte per character; error 75 when it cannot.
void PutFile(const std::string& path, const std::string& text);

}  // namespace mFunctions

}  // namespace brevanto
