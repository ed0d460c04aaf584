#pragma once
// What VB6's compiler would refuse in a module's code, as the checks read it: the problems of the
// module's shape (platform/vb/code_shape.h says which), each with its line, and with
// Reads::kProcedures those of what the statements of each procedure must agree on too. The checks
// of whatever writes code into a module (the README's scenarios, the engines) apply it to what was
// written.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vb/code_shape.h"

namespace testkit {

// The code as the code window shows it (lines joined by CR LF, without the hidden header and
// attribute lines). Each problem names its line, from 1, and what is wrong: "line 12: End If
// without If". Empty when the module has the shape VB6 compiles.
using Reads = vb::code::Reads;
std::vector<std::string> CompileProblems(std::string_view code, Reads reads = Reads::kShape);

// A module of a project as the reading of its names sees it.
struct ModuleCode {
  enum class Kind { Standard, Class, Designer };
  std::string name;
  Kind kind = Kind::Standard;
  std::string code;  // as the code window shows it
  // A designer's controls in the designer's order, each with its Index in its control array (-1
  // outside one), and the word its own object's event procedures begin with ("Form" of
  // Form_Load, "UserControl").
  struct Control {
    std::string name;
    int32_t index = -1;
  };
  std::vector<Control> controls = {};
  std::string objectWord = {};
};

// What each name of a project's code stands for, as VB binds it: module by module, one entry for
// each name, line label and string literal, in the order they stand. A name alone is looked for
// in its procedure (variables and parameters), its module (declarations, procedures, a designer's
// controls), the project's public names, its components and its own name, else it is the
// libraries'; a member after an object of the project (a form and its Controls, a standard
// module) is looked for there, after anything else it is that object's; a name after As, New or
// Implements is a type, one after GoTo, GoSub or Resume a label, one before := an argument's.
// A string literal is its text, but where code names a control by it (Controls("Text1"),
// CallByName(Me, "Text1", ...), ActiveControl.Name = "Text1", Case "Text1" of a Select Case
// ActiveControl.Name), the control it finds, and where CallByName calls a procedure of the form
// by it, that procedure. A procedure's
// declaration says which object's events it handles. What a project declares is known by where
// it is declared, a control by its place on its designer, an element of a control array named
// with its index too, a control array as a whole by its name ("array frmMain:cmdaction"): two
// readings of one project whose lists are equal, after a rename too, bind every name alike.
std::vector<std::string> NameBindings(const std::vector<ModuleCode>& project,
                                      std::string_view projectName);

// The names the module declares twice at its level, which VB6 refuses once it reads the names
// ("Ambiguous name detected", "Duplicate declaration in current scope"): two procedures of one
// name (but the Get, Let and Set of one property), or a procedure, variable, constant, Declare,
// Event, Enum or member of an Enum beside another of them of the same name; two Types or Enums of
// one name. A Type's name meets only the names of Types and Enums. What two branches of one #If
// declare is declared once. Each problem names the second line and the first: "line 7: Sleep is
// declared on line 2 already". Empty when every name is declared once.
std::vector<std::string> AmbiguousNames(std::string_view code);

// The names a procedure declares twice in its own scope, which VB6 refuses as a "Duplicate
// declaration in current scope": among its parameters, the name a Function or a Property Get gives
// back its value through, and what its Dim, Static and Const declare. What two branches of one #If
// declare is declared once. Each problem names the second line and the first, as AmbiguousNames
// does; empty when every procedure declares each name once.
std::vector<std::string> DuplicateLocals(std::string_view code);

}  // namespace testkit
