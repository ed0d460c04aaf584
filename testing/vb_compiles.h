#pragma once
// What VB6's compiler would refuse in a module's code, as the checks read it: the problems of the
// module's shape (platform/vb/code_shape.h says which), each with its line, and with
// Reads::kProcedures those of what the statements of each procedure must agree on too. The checks
// of whatever writes code into a module (the README's scenarios, the engines) apply it to what was
// written.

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

}  // namespace testkit
