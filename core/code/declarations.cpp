/*
 * Finds the names a VB module's declarations section declares, the procedure declarations of a
 * module, the parameter and answer types of a declaration line, and which project component
 * publicly declares a name. ForEachMember reads logical lines through a ProcReader, skips
 * procedure bodies, and hands each declared name to a sink that ends the walk by returning true.
 * ForEachProcedure joins continued physical lines before the reader judges them. ProjectDeclarer
 * runs both walks over each component in turn and stops at the first module that declares the
 * name.
 */
#include "core/code/declarations.h"

#include <algorithm>
#include <string>

#include "platform/vb/strings.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/component.h"
#include "platform/vbide/project.h"

namespace brevanto::declarations {

// Comment tokens are dropped, so a statement's trailing comment never looks like a declared name.
std::vector<vb::code::Token> Tokens(std::string_view statement) {
  std::vector<vb::code::Token> tokens;
  vb::code::Scanner scanner(statement);
  vb::code::Token token;
  while (scanner.Next(token))
    if (token.kind != vb::code::TokenKind::Comment) tokens.push_back(token);
  return tokens;
}

void ForEachMember(const vbide::CodeModule& module,
                   const std::function<bool(const Declared&)>& sink) {
  const int32_t count = module.CountOfDeclarationLines();
  if (count < 1) return;
  const std::string text = module.Lines(1, count);
  ForEachMember(std::string_view(text), sink);
}

void ForEachMember(std::string_view code, const std::function<bool(const Declared&)>& sink) {
  // A snippet's lines may break at a lone CR or LF too, as the IDE takes them in.
  const std::string joined = vb::code::WithCrLfBreaks(code);
  // An empty joined text falls back to the code as given.
  vb::code::LogicalLines lines(joined.empty() ? code : std::string_view(joined));
  std::string_view line;
  bool done = false;
  vb::code::ProcReader procedures;
  // The members of an Enum are named as constants are, those of a Type only through a variable of
  // it.
  bool enumPublic = false;
  // Inside a procedure: what it declares is its own.
  bool inProcedure = false;
  while (!done && lines.Next(line)) {
    vb::code::ProcDeclaration declaration;
    // Read runs on every line, inside procedures too, before any check, so the reader is fed each
    // line in order.
    const vb::code::ProcLine what = procedures.Read(line, declaration);
    if (inProcedure) {
      inProcedure = !vb::code::EndsProcedure(line);
      continue;
    }
    if (what == vb::code::ProcLine::Declaration) {
      // A procedure on one line ends on it.
      inProcedure = !vb::code::EndsProcedure(line);
      continue;
    }
    const vb::code::MemberBlock members = procedures.Members();
    vb::code::ForEachStatement(line, [&](std::string_view statement) {
      if (done) return;
      const std::vector<vb::code::Token> t = Tokens(statement);
      if (t.empty()) return;
      // Inside an Enum or Type block, only Enum lines whose first token is a name not starting
      // with '#' are reported, as members carrying the visibility of the last Enum seen; Type
      // lines report nothing.
      if (members != vb::code::MemberBlock::None) {
        if (members == vb::code::MemberBlock::Enum && vb::code::IsName(t[0]) && t[0].text[0] != '#')
          done = sink(Declared{vb::code::BareName(t[0]), {}, Kind::EnumMember, enumPublic});
        return;
      }
      ForEachDeclared(t.data(), t.size(), [&](const Declared& declared) {
        // The Enum's visibility is stored before the sink runs, so the members that follow inherit
        // it.
        if (declared.kind == Kind::Enum) enumPublic = declared.isPublic;
        if (!done) done = sink(declared);
      });
    });
  }
}

void ForEachProcedure(const vbide::CodeModule& module,
                      const std::function<bool(const vb::code::ProcDeclaration&)>& sink) {
  // Adapts the two-argument walk and drops the joined line.
  ForEachProcedure(module, [&](const vb::code::ProcDeclaration& declaration, std::string_view) {
    return sink(declaration);
  });
}

void ForEachProcedure(
    const vbide::CodeModule& module,
    const std::function<bool(const vb::code::ProcDeclaration&, std::string_view line)>& sink) {
  const auto& lines = module.RawLines();
  const size_t count = lines.size();
  // A statement continued over several lines, joined as the IDE reads it: a declaration may go
  // on after any of its words ("Public _" and "Sub Name()" on the next line).
  std::string joined;
  vb::code::ProcReader procedures;
  for (size_t i = 0; i < count; ++i) {
    std::string_view line = lines[i].text;
    // The module's last line continues nothing.
    if (i + 1 < count && vb::code::IsContinued(line)) {
      joined.assign(vb::code::WithoutContinuation(line));
      while (++i < count) {
        const std::string_view piece = vb::code::TrimLeft(lines[i].text);
        if (i + 1 < count && vb::code::IsContinued(piece)) {
          joined += vb::code::WithoutContinuation(piece);
          continue;
        }
        joined += vb::code::TrimRight(piece);
        break;
      }
      line = joined;
    }
    vb::code::ProcDeclaration declaration;
    // The walk ends at the first declaration for which the sink answers true.
    if (procedures.Read(line, declaration) == vb::code::ProcLine::Declaration &&
        sink(declaration, line))
      return;
  }
}

namespace {

// The type a name's type suffix gives it; "Variant" without one.
std::string_view SuffixType(std::string_view written) {
  switch (written.empty() ? '\0' : written.back()) {
    case '$':
      return "String";
    case '%':
      return "Integer";
    case '&':
      return "Long";
    case '!':
      return "Single";
    case '#':
      return "Double";
    case '@':
      return "Currency";
    default:
      return "Variant";
  }
}

}  // namespace

Signature ReadSignature(std::string_view declarationLine) {
  using detail::Is;
  Signature signature;
  vb::code::ProcDeclaration declaration;
  if (!vb::code::ReadProcDeclaration(declarationLine, declaration)) return signature;
  const std::vector<vb::code::Token> t = Tokens(declarationLine.substr(declaration.keywords));
  // The name: the first name after the keywords Sub, Function, or Property and its kind.
  size_t i = 0;
  while (i < t.size() && !(Is(t[i], "Sub") || Is(t[i], "Function") || Is(t[i], "Property"))) ++i;
  if (i >= t.size()) return signature;
  // "Property" is followed by Get, Let or Set, so the name sits two tokens on.
  i += Is(t[i], "Property") ? 2 : 1;
  if (i >= t.size()) return signature;
  const std::string_view nameWritten = t[i].text;
  ++i;
  if (i < t.size() && t[i].text == "(") {
    ++i;
    while (i < t.size() && t[i].text != ")") {
      // Modifiers before a parameter name are skipped; any other token that is not a name ends the
      // list.
      while (i < t.size() && (Is(t[i], "Optional") || Is(t[i], "ByVal") || Is(t[i], "ByRef") ||
                              Is(t[i], "ParamArray")))
        ++i;
      if (i >= t.size() || !vb::code::IsName(t[i])) break;
      const std::string_view written = t[i].text;
      ++i;
      // A name followed by "()" is an array. For example, "a() As Long" gives "Long()", and "s$"
      // with no As gives "String".
      const bool array = i + 1 < t.size() && t[i].text == "(" && t[i + 1].text == ")";
      const std::string_view type = detail::ItemType(t.data(), i, t.size());
      std::string parameter(type.empty() ? SuffixType(written) : type);
      if (array) parameter += "()";
      signature.parameters.push_back(std::move(parameter));
      if (i < t.size() && t[i].text == ",") ++i;
    }
    if (i < t.size()) ++i;  // past ")"
  }
  // Only Function and Property Get have an answer type, so Sub and Property Let or Set end with
  // returns left empty.
  const bool answers = declaration.kind == vb::code::ProcKind::Function ||
                       declaration.kind == vb::code::ProcKind::PropertyGet;
  if (!answers) return signature;
  std::string_view type;
  const size_t as = i;
  if (i < t.size() && Is(t[i], "As")) type = detail::ItemType(t.data(), i, t.size());
  signature.returns = type.empty() ? SuffixType(nameWritten) : type;
  // An array answered: As Long().
  if (!type.empty() && t.size() >= as + 4 && t[t.size() - 2].text == "(" && t.back().text == ")")
    signature.returns += "()";
  return signature;
}

// Type names are compared without regard to case.
bool SameType(std::string_view a, std::string_view b) {
  return vb::EqualsNoCase(a, b);
}

// Returns the name of the first component, in project order, whose module publicly declares name
// as one of kinds, or an empty string. The except module and components without a code module are
// skipped.
std::string ProjectDeclarer(vbide::VBProject& project, std::string_view name,
                            std::initializer_list<Kind> kinds, const vbide::CodeModule* except) {
  auto wanted = [&](Kind kind) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
  };
  for (const auto& component : project.VBComponents()) {
    auto module = component->CodeModule();
    if (!module || module.get() == except) continue;
    const bool standard = component->Type() == vbide::vbext_ct_StdModule;
    bool found = false;
    ForEachMember(*module, [&](const Declared& declared) {
      const bool ofEnum = declared.kind == Kind::Enum || declared.kind == Kind::EnumMember;
      // Outside standard modules only public Enums and their members count.
      found = declared.isPublic && (standard || ofEnum) && wanted(declared.kind) &&
              vb::EqualsNoCase(declared.name, name);
      return found;
    });
    // Procedures are searched only in standard modules, and any scope other than Private counts as
    // public.
    if (!found && standard && wanted(Kind::Procedure)) {
      ForEachProcedure(*module, [&](const vb::code::ProcDeclaration& declaration) {
        found = !vb::code::IsKeyword(declaration.scope, "Private") &&
                vb::EqualsNoCase(declaration.name, name);
        return found;
      });
    }
    if (found) return component->Name();
  }
  return {};
}

}  // namespace brevanto::declarations
