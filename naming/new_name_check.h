#pragma once
// The check of a control's new name: whether the code of the form and of the project can take it,
// asked before anything changes, from what the code already binds.

#include <string>

namespace vbide {
class VBComponent;
}  // namespace vbide

namespace brevanto::mControlName {

// Whether the code of the form and of the project can take the control's new name. Refused, with
// the person told why and what bears the name: characters the modules' code page cannot hold; a
// procedure of the form, or a name its declarations section declares (an Enum's member and an
// Event too); another procedure of the form that bears the name one of the control's event
// procedures would take; a variable or parameter of a procedure that names the control alone
// (not as a member of the form); a public procedure, variable, constant, Enum or Enum member of a
// standard module (an Enum and its members of a class too), another component of the project, or
// a function, statement, object or constant of the VB and VBA libraries or the name of either
// (VBA.Left), that the form's code names, which the control would hide; the values of its Enums'
// members and the bounds and lengths of its Types' members name them too. A Type's name is
// taken: it lives apart from the names a control can hide; so is a name the code writes only as
// a type (after As, New, Implements, TypeOf ... Is) or as a member of a Type. Where a procedure
// declares a variable or parameter of the name, what it names there is its own. The control's
// own name in another letter case is always taken.
bool CheckNewName(const vbide::VBComponent* form, const std::string& oldName,
                  const std::string& newName);

}  // namespace brevanto::mControlName
