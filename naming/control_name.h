#pragma once
// mControlName: the code of a project follows a control's new name. In the form's own code every
// reference to the control takes the new name: each whole name equal to the old one (without
// regard to case, as VB reads names), read token by token, unless it is a member of another
// object, a member of a Type or Enum, or the keyword Me (a control named Me is Me(0) or
// Me.Me(0)); the control's event procedures take it before their last "_". Comments and string
// literals keep the older rule: the old name, in its own letter case, changes only where it
// stands between two delimiters of the reference table (point, blank, line break). The other
// components of the project rename what they write as FormName.ControlName, and so does every
// module for a variable declared As the form's class (Variable.ControlName) and for a Function or
// Property Get without arguments that answers it (MainForm.ControlName, MainForm().ControlName).
//
// A control array whose other elements keep the old name keeps its code: its event procedures
// and references stay, and only the references to the renamed element by its own index
// (Text1(1) for the element whose Index is 1) follow it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vbide {
class CodeModule;
class VBComponent;
}  // namespace vbide

namespace brevanto::mControlName {

// What one rename changes in a module's text.
struct Rename {
  std::string_view oldName;
  std::string_view newName;
  // The form that holds the control: FormName.ControlName names the control anywhere.
  std::string_view formName;
  // The form's own code: there the control is named alone or after Me, and its event
  // procedures, comments and strings follow too.
  bool ownModule = true;
  // The control's event procedures, as their declarations spell them (own module only).
  std::vector<std::string> eventProcedures;
  // Other elements of the control array keep the old name: only references to the renamed
  // element's own index (elementIndex) change.
  bool arrayStays = false;
  int32_t elementIndex = -1;
  // The public variables of the project's standard modules declared As the form's class, and
  // their public Functions and Property Gets that answer it (the rename of a module adds the
  // module's own): Variable.ControlName names the control too, as do the module's and
  // procedure's own variables.
  std::vector<std::string> formVariables;
  // Of those, the Functions and Property Gets: called with empty parentheses they answer the
  // form too (MainForm().ControlName).
  std::vector<std::string> formFunctions;
};

// The text of a module (lines joined by CR LF) after the rename; line breaks stay where they are.
// The rename reads and writes a module line by line; this is the same reading of a whole text.
std::string RenamedCode(std::string_view text, const Rename& rename);

// The question the rename dialog asks: the usual one, or, while other elements of the control
// array still bear the old name, one that says that their code stays.
std::string RenameQuestion(const vbide::VBComponent* form, const std::string& oldName,
                           const std::string& newName);

// Whether the code of the form and of the project can take the control's new name, asked before
// anything changes. Refused, with the person told why and what bears the name: characters the
// modules' code page cannot hold; a procedure of the form, or a name its declarations section
// declares (an Enum's member and an Event too); another procedure of the form that bears the name
// one of the control's event procedures would take; a variable or parameter of a procedure that
// names the control alone (not as a member of the form); a public procedure, variable, constant,
// Enum or Enum member of a standard module (an Enum and its members of a class too), another
// component of the project, or a function, statement, object or constant of the VB and VBA
// libraries or the name of either (VBA.Left), that the form's code names, which the control would
// hide; the values of its Enums' members and the bounds and lengths of its Types' members name
// them too. A Type's name is taken: it lives apart from the names a control can hide; so is a
// name the code writes only as a type (after As, New, Implements, TypeOf ... Is) or as a member
// of a Type. Where a procedure declares a variable or parameter of the name, what it
// names there is its own. The control's own name in another letter case is always taken.
bool CheckNewName(const vbide::VBComponent* form, const std::string& oldName,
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
