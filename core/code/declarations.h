#pragma once
// What a statement of VB6 code declares, read from its tokens: the variables of Dim, Private,
// Public, Global and Static (with or without WithEvents), constants, Declare, Event, Enum and Type
// with the type each variable is given, and the name and parameters of a Sub, Function or
// Property. The builders ask it whether a module or the whole project has a name already; the
// rename of a control asks it which names a procedure or module declares, which of them hold the
// form, and which of the project's names the control would hide.
//
// A statement is the tokens of the code reader between two separators, its comment left out. The
// readers are templates over the token, so that a caller that keeps tokens of its own (with the
// `kind` and `text` of vb::code::Token) need not copy them.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vb/code_reader.h"

namespace vbide {
class CodeModule;
class VBProject;
}  // namespace vbide

namespace brevanto::declarations {

// What a name is declared as. An EnumMember is a member of an Enum block, named as a constant
// is; a Procedure (Sub, Function or Property) is declared by a module's procedures, which
// ForEachProcedure reads, never by a statement of its declarations section.
enum class Kind { Variable, Constant, Declare, Event, Enum, Type, EnumMember, Procedure };

struct Declared {
  std::string_view name;  // without brackets and type suffix
  // The type after As (and New), the last part of a qualified one (Form of VB.Form); empty when
  // none is given.
  std::string_view type;
  Kind kind = Kind::Variable;
  // Public or Global, or a Declare, Enum or Type without Private: seen by the other modules of
  // the project (those of a standard module).
  bool isPublic = false;
};

// The tokens of a statement text, comments left out.
std::vector<vb::code::Token> Tokens(std::string_view statement);

namespace detail {

template <class T>
bool Is(const T& token, std::string_view word) {
  return token.kind == vb::code::TokenKind::Name && vb::code::IsKeyword(token.text, word);
}

// From `i` on to the comma that ends the item (at `depth` 0 of its own parentheses) or to `end`:
// the type after As, when one is given. `i` is left at the comma or at `end`.
template <class T>
std::string_view ItemType(const T* t, size_t& i, size_t end) {
  std::string_view type;
  int depth = 0;
  for (; i < end; ++i) {
    const std::string_view text = t[i].text;
    if (text == "(") ++depth;
    if (text == ")") {
      if (depth == 0) break;
      --depth;
    }
    if (depth == 0 && text == ",") break;
    if (depth != 0 || !Is(t[i], "As")) continue;
    size_t k = i + 1;
    if (k < end && Is(t[k], "New")) ++k;
    // A qualified type: its last part.
    while (k < end && vb::code::IsName(t[k])) {
      type = vb::code::BareName(t[k]);
      if (k + 2 < end && t[k + 1].text == "." && vb::code::IsName(t[k + 2])) {
        k += 2;
      } else {
        break;
      }
    }
    // The loop steps on to the token after the type.
    i = k - 1;
  }
  return type;
}

}  // namespace detail

// Calls sink(const Declared&) for each name the statement t[0], ..., t[n - 1] declares. A
// procedure's declaration, and a statement of an Enum or Type block, declare none here.
template <class T, class Sink>
void ForEachDeclared(const T* t, size_t n, Sink&& sink) {
  using detail::Is;
  size_t i = 0;
  bool scoped = false;
  bool isPublic = false;
  bool isPrivate = false;
  while (i < n && (Is(t[i], "Public") || Is(t[i], "Private") || Is(t[i], "Friend") ||
                   Is(t[i], "Global") || Is(t[i], "Dim") || Is(t[i], "Static"))) {
    isPublic = isPublic || Is(t[i], "Public") || Is(t[i], "Global");
    isPrivate = isPrivate || Is(t[i], "Private");
    scoped = true;
    ++i;
  }
  if (i >= n) return;
  if (Is(t[i], "Sub") || Is(t[i], "Function") || Is(t[i], "Property")) return;
  auto single = [&](Kind kind, size_t at) {
    if (at < n && vb::code::IsName(t[at]))
      sink(Declared{vb::code::BareName(t[at]), {}, kind, !isPrivate});
  };
  if (Is(t[i], "Declare")) {
    ++i;
    if (i < n && Is(t[i], "PtrSafe")) ++i;
    single(Kind::Declare, i + 1);  // after Sub or Function
    return;
  }
  if (Is(t[i], "Event")) return single(Kind::Event, i + 1);
  if (Is(t[i], "Enum")) return single(Kind::Enum, i + 1);
  if (Is(t[i], "Type")) return single(Kind::Type, i + 1);
  Kind kind = Kind::Variable;
  if (Is(t[i], "Const")) {
    kind = Kind::Constant;
    ++i;
  } else if (!scoped) {
    return;
  }
  if (i < n && Is(t[i], "WithEvents")) ++i;
  // The first name, then the one after each comma outside parentheses.
  while (i < n) {
    if (!vb::code::IsName(t[i])) return;
    Declared declared{vb::code::BareName(t[i]), {}, kind, isPublic};
    ++i;
    declared.type = detail::ItemType(t, i, n);
    sink(declared);
    if (i >= n || t[i].text != ",") return;
    ++i;
    if (i < n && Is(t[i], "WithEvents")) ++i;
  }
}

// The procedure the statement declares (Sub, Function, Property Get, Let or Set, after Public,
// Private or Friend and Static): its name, and sink(name, type) for each of its parameters. An
// empty name when the statement declares no procedure.
template <class T, class Sink>
std::string_view ForEachParameter(const T* t, size_t n, Sink&& sink) {
  using detail::Is;
  size_t i = 0;
  while (i < n &&
         (Is(t[i], "Public") || Is(t[i], "Private") || Is(t[i], "Friend") || Is(t[i], "Static")))
    ++i;
  if (i >= n) return {};
  if (Is(t[i], "Property")) {
    ++i;
    if (i >= n || !(Is(t[i], "Get") || Is(t[i], "Let") || Is(t[i], "Set"))) return {};
  } else if (!Is(t[i], "Sub") && !Is(t[i], "Function")) {
    return {};
  }
  ++i;
  if (i >= n || !vb::code::IsName(t[i])) return {};
  const std::string_view name = vb::code::BareName(t[i]);
  ++i;
  if (i >= n || t[i].text != "(") return name;
  ++i;
  while (i < n && t[i].text != ")") {
    while (i < n && (Is(t[i], "Optional") || Is(t[i], "ByVal") || Is(t[i], "ByRef") ||
                     Is(t[i], "ParamArray")))
      ++i;
    if (i >= n || !vb::code::IsName(t[i])) return name;
    const std::string_view parameter = vb::code::BareName(t[i]);
    ++i;
    sink(parameter, detail::ItemType(t, i, n));
    if (i < n && t[i].text == ",") ++i;
  }
  return name;
}

// Calls sink(declared) for each name the module's declarations section declares, the members of
// its Enums too (public with their Enum) but not those of its Types, until the sink answers true.
void ForEachMember(const vbide::CodeModule& module,
                   const std::function<bool(const Declared&)>& sink);
// The same for code that may hold procedures too (a snippet, its lines broken at CR LF, a lone CR
// or a lone LF): each name it declares outside them.
void ForEachMember(std::string_view code, const std::function<bool(const Declared&)>& sink);

// Calls sink(declaration) for each procedure the module declares, in the order of its lines (a
// declaration written twice under #If ... #Else once for each copy), until the sink answers true.
// A declaration continued over several lines is read whole; what the declaration's views show
// lasts only for the call.
void ForEachProcedure(const vbide::CodeModule& module,
                      const std::function<bool(const vb::code::ProcDeclaration&)>& sink);

// The same, with the declaration's logical line (continued lines joined) beside it.
void ForEachProcedure(
    const vbide::CodeModule& module,
    const std::function<bool(const vb::code::ProcDeclaration&, std::string_view line)>& sink);

// What a procedure's declaration says a caller gives it and gets back: the type of each of its
// parameters, in order, and of the value a Function or Property Get answers. A type is the last
// part of a qualified one ("Recordset" of ADODB.Recordset); without As it is the type of the
// name's type suffix ($ String, % Integer, & Long, ! Single, # Double, @ Currency), else
// "Variant"; an array's has "()" after it.
struct Signature {
  std::vector<std::string> parameters;
  std::string returns;  // empty for a Sub, Property Let or Property Set
};
Signature ReadSignature(std::string_view declarationLine);

// Whether two types a declaration gives are one, compared as VB compares names.
bool SameType(std::string_view a, std::string_view b);

// The component of the project, other than the one of `except`, that gives the whole project a
// name of one of those kinds, compared without regard to case: a standard module's name that is
// Public (a procedure: not Private), or a public Enum of a class and its members; what a form or
// class declares Public besides is reached through an object of it. Empty when no component does.
std::string ProjectDeclarer(vbide::VBProject& project, std::string_view name,
                            std::initializer_list<Kind> kinds,
                            const vbide::CodeModule* except = nullptr);

}  // namespace brevanto::declarations
