#pragma once
// mControlName: the code of a form follows a control's new name. The control's event procedures
// take the new name, and the references to the control that stand between the delimiters of
// the reference table take it too, in the code, its comments and its string literals alike.

#include <string>
#include <string_view>
#include <vector>

#include "platform/vb/variant.h"

namespace vbide {
class CodeModule;
}

namespace brevanto::mControlName {

// The names of the control's event procedures in a procedure list of AllNameProcedures: the rows
// of kind 99 whose name, up to its last "_", is the control's name without regard to case, in
// list order and each name once (a declaration repeated under #If ... #Else is one procedure).
std::vector<std::string> ControlEventProcedures(const vb::Variant& procedures,
                                                std::string_view controlName);

// The module's text after the rename: each event procedure's name, wherever it stands as a whole
// name (the characters on either side are no letters, digits or "_"), takes the new control
// name before its last "_"; then the old name between two delimiters of the reference table
// (point, blank, line break) takes the new one. Both compare letter case exactly.
std::string RenamedCode(std::string_view text, const std::vector<std::string>& eventProcedures,
                        std::string_view oldName, std::string_view newName);

// Rewrites the module for a control of its designer renamed from `oldName` to `newName`. A module
// without lines or procedures is left alone; only the lines that change are written, each in one
// step, and a failure puts back those already written, so the module is either renamed or as it
// was. A line that the rename would take past the 1,023 characters the IDE loads stops it before
// anything is written.
void RunUpdateCodeName(vbide::CodeModule* module, const std::string& oldName,
                       const std::string& newName);

}  // namespace brevanto::mControlName
