#pragma once
// mControlName: the code of a project follows a control's new name. The form's own code renames
// the control's event procedures and its references, the project's other components the
// references they write after the form (reference_follower.h says which); a new name the code
// cannot take is refused before anything changes (new_name_check.h).

#include <string>

namespace vbide {
class CodeModule;
class VBComponent;
}  // namespace vbide

namespace brevanto::mControlName {

// The question the rename dialog asks: the usual one, or, while other elements of the control
// array still bear the old name, one that says that their code stays.
std::string RenameQuestion(const vbide::VBComponent* form, const std::string& oldName,
                           const std::string& newName);

// Rewrites the code of the form that `module` belongs to for a control of its designer renamed
// from `oldName` to `newName`, and the FormName.ControlName references of the project's other
// components. A form module without lines or procedures keeps its own code. Only the lines that
// change are written, each in one step, and a failure puts back those already written, in every
// module, so the project is either renamed or as it was. A line that the rename would take past
// the 1,023 characters the IDE loads stops it before anything is written.
void RunUpdateCodeName(vbide::CodeModule* module, const std::string& oldName,
                       const std::string& newName);

}  // namespace brevanto::mControlName
