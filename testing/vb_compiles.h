#pragma once
// What VB6's compiler would refuse in a module's code before it looked at a single name: the
// shape of the module. Declarations come before the first procedure (after it, only comments and
// other procedures), the statements that belong at module level do not stand inside a
// procedure, and every block is closed by its own end, in order: Sub, Function and Property,
// If, For, Do, While, Select Case, With, Type and Enum, with no statement between a Select Case
// and its first Case. A #If that opens a block in each branch (a declaration written twice for
// two platforms) counts as one.
//
// The checks of whatever writes code into a module (the README's scenarios, the engines) apply
// it to what was written.

#include <string>
#include <string_view>
#include <vector>

namespace testkit {

// The code as the code window shows it (lines joined by CR LF, without the hidden header and
// attribute lines). Each problem names its line, from 1, and what is wrong: "line 12: End If
// without If". Empty when the module has the shape VB6 compiles.
std::vector<std::string> CompileProblems(std::string_view code);

// The names the module declares twice at its level, which VB6 refuses once it reads the names
// ("Ambiguous name detected", "Duplicate declaration in current scope"): two procedures of one
// name (but the Get, Let and Set of one property), or a procedure, variable, constant, Declare,
// Event, Enum or member of an Enum beside another of them of the same name; two Types or Enums of
// one name. A Type's name meets only the names of Types and Enums. What two branches of one #If
// declare is declared once. Each problem names the second line and the first: "line 7: Sleep is
// declared on line 2 already". Empty when every name is declared once.
std::vector<std::string> AmbiguousNames(std::string_view code);

}  // namespace testkit
