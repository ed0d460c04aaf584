#pragma once
// The names the VB and VBA libraries give every project without a declaration of its own: their
// functions (Val, Format, Left, MsgBox ...), the statements that are no reserved word (Load,
// Kill, Beep ...), their objects (App, Screen, Err ...) and their constants (vbCrLf, vbRed,
// vbKeyReturn ...), and the names of the two libraries themselves, which qualify their members
// (VBA.Left). A name of the project's own of the same spelling takes its place wherever it
// is in scope, so code that calls the library's no longer reaches it; a constant expression may
// use the constants.

#include <string_view>

namespace brevanto::vblibrary {

enum class Kind { Function, Statement, Object, Constant, Library };

struct Name {
  std::string_view name;     // as the library spells it
  std::string_view library;  // "VB" or "VBA"
  Kind kind = Kind::Function;
};

// The library name of that spelling, without regard to case and without a type suffix ("Format$"
// is Format); none when neither library has it.
const Name* Find(std::string_view name);

// The kind as a message says it: "a function", "a statement", "an object", "a constant", "the
// name".
std::string_view Described(Kind kind);

}  // namespace brevanto::vblibrary
