#pragma once
// The transfer of whole components between component files and library records: storing a
// component's file (with its binary companion) into a record's List row, and restoring a stored
// component into the active project as a new component, under a new name when its own is taken.

#include <cstdint>
#include <string>
#include <string_view>

namespace vbide {
class VBE;
}

namespace brevanto {

class CSQLTrees;

namespace mFunctions {

// The kinds of form a header describes.
inline constexpr int32_t kFormVB = 0;
inline constexpr int32_t kFormVBA = 1;
inline constexpr int32_t kFormMDI = 2;

// The longest file title a record's NameObj holds.
inline constexpr int32_t kMaxNameObj = 50;

// Stores the file into the List row of the node of the library `connName`: a component file
// (.bas .cls .frm .ctl .pag .dob .dsr) fills every component column, a .txt file the fragment.
// A file title longer than NameObj holds is refused with a message, and nothing is written.
void ImportRecordFileObjectToTblList(CSQLTrees& trees, const std::string& connName,
                                     const std::string& path, int32_t nodeId);

// Restores the component stored in the record into the active project. With `question`, a name
// that is taken is put to the person before the component is renamed. The result is "" when the
// component was added, declined or not there; "Click Yes to continue" when a form of another
// designer is refused without `question`; otherwise a text that starts "Object : " and says why
// the component could not be added.
std::string InsertObjectInUserProject(CSQLTrees& trees, const std::string& connName,
                                      vbide::VBE& vbInstance, int32_t nodeId, bool question);

// kFormVB, kFormVBA or kFormMDI for a form's header.
int32_t CheckVBAorVBForm(std::string_view header);

// True when the active project has a component of that name; never reports an error.
bool FindComponentName(vbide::VBE& vbInstance, const std::string& name);

// The whole file as text, one character per byte in the ANSI code page; "" when the file is
// empty, missing or unreadable.
std::string GetFile(const std::string& path);
// Writes the text as the file's whole content, one byte per character; error 75 when it cannot.
void PutFile(const std::string& path, const std::string& text);

}  // namespace mFunctions

}  // namespace brevanto
