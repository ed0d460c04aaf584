#pragma once
// What VB6's compiler would refuse in a module's code before it looked at a single name that the
// module does not define itself: the shape of the module. Declarations come before the first
// procedure (after it, only comments and other procedures), the statements that belong at module
// level do not stand inside a procedure, and every block is closed by its own end, in order: Sub,
// Function and Property, If, For, Do, While, Select Case, With, Type and Enum, with no statement
// between a Select Case and its first Case. A #If that opens a block in each branch (a declaration
// written twice for two platforms) counts as one. A statement begins as a statement can. Where
// the procedures are read too, what the statements of each must agree on: Exit leaves a block
// that encloses it (Exit Sub a Sub, Exit Do a Do), each label and line number is defined once, and
// every jump (GoTo, GoSub, Resume, On Error GoTo, a line number after Then or Else) finds its own
// in the procedure.
//
// The checks of whatever writes code into a module apply it to what was written, and the
// error-handler schemes to what their blocks would write into each kind of procedure.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vb::code {

struct ShapeProblem {
  int32_t line = 0;  // from 1, the first line of its statement
  std::string what;  // "End If without If"
};

// Whether the check reads the shape alone, or what the statements of each procedure must agree on
// too. A code template may write a jump to a label that the person is still to write ("On Error
// GoTo Label"), and statements the person appends were written for another procedure: the checks
// of where they go read the shape alone.
enum class Reads : uint8_t { kShape, kProcedures };

// The problems of the code as the code window shows it (lines joined by CR LF, without the hidden
// header and attribute lines), as they are met; none when VB6 compiles its shape. Those of a
// procedure's jumps come at its End line, where the procedure has defined all its labels.
std::vector<ShapeProblem> ShapeProblems(std::string_view code, Reads reads = Reads::kShape);

// The problems of statements written into a procedure's body, its shape alone read: a block they
// open and do not close, the end of one they do not open, a branch outside its block, what stands
// only at module level, and an End of a procedure or a declaration of one, which the body cannot
// hold. Lines count from the statements' first.
std::vector<ShapeProblem> BodyProblems(std::string_view statements);

}  // namespace vb::code
