#pragma once
// The check of a control's new name: whether the code of the form and of the project can take it,
// asked before anything changes, from what the code already binds.

#include <string>

namespace vbide {
class VBComponent;
}  // namespace vbide

namespace brevanto::mControlName {

// Whether the code of the form and of the project can take the control's new name: after the
// rename every name of the code must mean what it meant before. Refused, with the person told
// why: characters the modules' code page cannot hold; a name that would make one of the
// control's event procedures one of another object (the designer's own, Form of Form_Click, or
// another control array's that the element would join); a procedure of the form, or a name its
// declarations section declares (an Enum's member and an Event too); another procedure of the
// form that bears the name one of the control's event procedures would take, or whose name would
// make it one of them (a procedure left over from a control of that name), or a name the code
// uses where one of those procedures would take its place (MyTimer_Click called, and Timer
// renamed MyTimer); a variable or
// parameter of a procedure that names the control alone; and a name the code already uses for
// something the control would take the place of, whether or not the add-in knows what bears it:
// alone in the form's code (its own members, Caption or Move, the libraries' names, a referenced
// library's constants, the project's public names, components and own name; the values of its
// Enums' members and the bounds and lengths of its Types' members too), after the form in any
// module (frmMain.Tag), and as a literal where code names a control by its name. The message
// says where it is used, and what bears the name where the add-in knows. Free are: a name the code
// writes only as a type (after As, New, Implements, TypeOf ... Is), as a member of a Type or of
// another object, as a line label or the operand of a jump, as the name of an argument given by
// name (Title:=, also continued before its := over lines), in Option, Declare and Event statements,
// in a directive, or as a variable or parameter of a procedure that declares it, which names its
// own there. The control's own name in another letter case is always taken.
bool CheckNewName(const vbide::VBComponent* form, const std::string& oldName,
                  const std::string& newName);

}  // namespace brevanto::mControlName
