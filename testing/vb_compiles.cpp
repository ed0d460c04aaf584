/*
 * Checks Visual Basic module source for compile-time problems and returns each one as a "line N:
 * ..." message. CompileProblems reformats the shape problems that vb::code reports. AmbiguousNames
 * and DuplicateLocals both run one NameReader over every logical line of a module. The reader
 * tracks the #If branch each line sits in, whether it is inside a procedure, and whether it is
 * inside a Type or Enum block. It records module-level names and the current procedure's local
 * names, and flags a name when a second declaration could be compiled alongside the first.
 */
#include "testing/vb_compiles.h"

#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/vb/code_reader.h"

namespace testkit {

namespace code = vb::code;

std::vector<std::string> CompileProblems(std::string_view code, Reads reads) {
  std::vector<std::string> problems;
  for (const vb::code::ShapeProblem& problem : vb::code::ShapeProblems(code, reads)) {
    // Only each problem's line number and text reach the message.
    problems.push_back(fmt::format("line {}: {}", problem.line, problem.what));
  }
  return problems;
}

namespace {

// One name the module declares at its level.
struct Declaration {
  std::string name;
  int32_t line;
  bool value;    // a name of procedures, variables and constants
  bool type;     // a name of types (a Type, or an Enum, which is both)
  int property;  // 0, or the kind of a Property's procedure: 1 Get, 2 Let, 3 Set
  // The #Ifs around it: each one's number and the branch it stands in.
  std::vector<std::pair<int32_t, int32_t>> branches;
};

// Whether both may be compiled together: in the same branch of every #If around both.
bool Together(const Declaration& a, const Declaration& b) {
  // Two declarations conflict with each other's compilation only when one #If surrounds both and
  // they stand in different branches of it. If they share no #If, the result is true.
  for (const auto& [id, branch] : a.branches)
    for (const auto& [otherId, otherBranch] : b.branches)
      if (id == otherId && branch != otherBranch) return false;
  return true;
}

// The tokens of a statement, its comment left out.
std::vector<code::Token> TokensOf(std::string_view statement) {
  std::vector<code::Token> tokens;
  code::Scanner scanner(statement);
  for (code::Token token; scanner.Next(token);)
    if (token.kind != code::TokenKind::Comment) tokens.push_back(token);
  return tokens;
}

// The names a list declares from t[i] on: the first, and the one after each comma outside
// parentheses ("a As Long, b(1 To 2) As Long", "k = 1, m = (2)").
template <typename Sink>
void ForEachListed(const std::vector<code::Token>& t, size_t i, Sink&& sink) {
  int depth = 0;
  bool expectName = true;
  for (; i < t.size(); ++i) {
    const bool word = t[i].kind == code::TokenKind::Name;
    if (expectName && word &&
        (code::IsKeyword(t[i].text, "WithEvents") || code::IsKeyword(t[i].text, "Optional") ||
         code::IsKeyword(t[i].text, "ByVal") || code::IsKeyword(t[i].text, "ByRef") ||
         code::IsKeyword(t[i].text, "ParamArray")))
      continue;
    // Modifiers like ByVal are skipped above while expectName stays set, so in "ByVal a As Long"
    // the sink receives a. Any other first token clears expectName, even one that is not a name.
    if (expectName && code::IsName(t[i])) sink(code::BareName(t[i]));
    expectName = false;
    if (t[i].text == "(") ++depth;
    if (t[i].text == ")") --depth;
    if (t[i].text == "," && depth == 0) expectName = true;
    // A ")" closing the enclosing parameter list drops depth to -1 and ends the walk. For "(a,
    // b(1) As Long) As Long", the names are a and b, and the return type is never reached.
    if (depth < 0) return;
  }
}

class NameReader {
 public:
  void Line(std::string_view logical, int32_t line);
  std::vector<std::string> problems;
  // The names a procedure declares twice in its own scope.
  std::vector<std::string> localProblems;

 private:
  void Declare(std::string_view name, int32_t line, bool value, bool type, int property = 0);
  void Statement(const std::vector<code::Token>& t, int32_t line);
  // A name of the procedure being read: a parameter, the name a Function or Property Get gives
  // back its value through, what its Dim, Static and Const declare.
  void DeclareLocal(std::string_view name, int32_t line);
  void Procedure(std::string_view logical, const code::ProcDeclaration& declaration, int32_t line);

  // Module-level names found so far, kept for the whole module.
  std::vector<Declaration> mDeclared;
  // Names of the current procedure only. Procedure clears these at each new procedure.
  std::vector<Declaration> mLocals;
  // The stack of enclosing #Ifs, innermost last. Each declaration copies it.
  std::vector<std::pair<int32_t, int32_t>> mBranches;
  // Counts every #If seen, so each #If gets a distinct number even after its #End If.
  int32_t mIfs = 0;
  bool mInProcedure = false;
  enum class InBlock { None, Type, Enum } mBlock = InBlock::None;
};

void NameReader::Declare(std::string_view name, int32_t line, bool value, bool type, int property) {
  Declaration declared{std::string(name), line, value, type, property, mBranches};
  for (const Declaration& other : mDeclared) {
    // A conflict needs a matching name, a chance of being compiled together, and a shared
    // namespace. An Enum sets both flags, so it collides with a variable or a Type of the same
    // name.
    if (!code::IsKeyword(other.name, declared.name) || !Together(other, declared)) continue;
    const bool meet = (value && other.value) || (type && other.type);
    // Different Property kinds may share a name, but a Sub shares none. Property Get X (1) and
    // Property Let X (2) pass. Property Get X twice, or Sub X beside Property Get X (0), is
    // reported.
    if (!meet || (property != 0 && other.property != 0 && property != other.property)) continue;
    problems.push_back(
        fmt::format("line {}: {} is declared on line {} already", line, name, other.line));
    // Only the first clash is reported, and the duplicate is not recorded. A third copy is
    // therefore compared with the first one only.
    return;
  }
  mDeclared.push_back(std::move(declared));
}

void NameReader::DeclareLocal(std::string_view name, int32_t line) {
  Declaration declared{std::string(name), line, true, false, 0, mBranches};
  for (const Declaration& other : mLocals) {
    if (!code::IsKeyword(other.name, declared.name) || !Together(other, declared)) continue;
    localProblems.push_back(
        fmt::format("line {}: {} is declared on line {} already", line, name, other.line));
    return;
  }
  mLocals.push_back(std::move(declared));
}

void NameReader::Procedure(std::string_view logical, const code::ProcDeclaration& declaration,
                           int32_t line) {
  mLocals.clear();
  if (declaration.kind == code::ProcKind::Function ||
      declaration.kind == code::ProcKind::PropertyGet)
    DeclareLocal(declaration.name, line);
  const std::vector<code::Token> t = TokensOf(logical.substr(declaration.end));
  size_t open = 0;
  while (open < t.size() && t[open].kind == code::TokenKind::Other && t[open].text != "(") ++open;
  if (open < t.size() && t[open].text == "(")
    ForEachListed(t, open + 1, [&](std::string_view name) { DeclareLocal(name, line); });
}

void NameReader::Statement(const std::vector<code::Token>& t, int32_t line) {
  auto is = [&](size_t i, std::string_view word) {
    return i < t.size() && t[i].kind == code::TokenKind::Name && code::IsKeyword(t[i].text, word);
  };
  auto name = [&](size_t i) { return i < t.size() && code::IsName(t[i]); };
  if (t.empty()) return;
  if (mBlock != InBlock::None) {
    if (is(0, "End")) {
      mBlock = InBlock::None;
    } else if (mBlock == InBlock::Enum && name(0) && t[0].text[0] != '#') {
      Declare(code::BareName(t[0]), line, true, false);
    }
    return;
  }
  size_t i = 0;
  bool scoped = false;
  while (is(i, "Public") || is(i, "Private") || is(i, "Global") || is(i, "Friend") ||
         is(i, "Dim") || is(i, "Static")) {
    scoped = true;
    ++i;
  }
  if (is(i, "Declare")) {
    // The offset skips "Declare", then PtrSafe if present, then Sub or Function, so i lands on the
    // procedure's name.
    i += is(i + 1, "PtrSafe") ? 3 : 2;
    if (name(i)) Declare(code::BareName(t[i]), line, true, false);
    return;
  }
  if (is(i, "Event") && name(i + 1)) return Declare(code::BareName(t[i + 1]), line, true, false);
  if (is(i, "Enum") && name(i + 1)) {
    mBlock = InBlock::Enum;
    return Declare(code::BareName(t[i + 1]), line, true, true);
  }
  if (is(i, "Type") && name(i + 1)) {
    mBlock = InBlock::Type;
    return Declare(code::BareName(t[i + 1]), line, false, true);
  }
  if (is(i, "Const")) {
    ++i;
  } else if (!scoped) {
    // Without a scope word or Const, a line declares nothing here. This covers assignments and
    // calls.
    return;
  }
  ForEachListed(t, i, [&](std::string_view listed) { Declare(listed, line, true, false); });
}

void NameReader::Line(std::string_view logical, int32_t line) {
  const std::string_view code = code::Trim(code::CodePart(logical));
  switch (code::ReadDirective(code)) {
    case code::Directive::If:
      // A new #If opens in branch 0. Each #ElseIf or #Else then moves to the next branch, so code
      // under #Else in the first #If is {1, 1} on the stack.
      mBranches.push_back({++mIfs, 0});
      return;
    case code::Directive::ElseIf:
    case code::Directive::Else:
      // An unmatched #Else or #End If outside any #If is ignored rather than popping an empty
      // stack.
      if (!mBranches.empty()) ++mBranches.back().second;
      return;
    case code::Directive::EndIf:
      if (!mBranches.empty()) mBranches.pop_back();
      return;
    default:
      break;
  }
  if (mInProcedure) {
    code::ForEachStatement(code::ReadLineStart(logical).statement, [&](std::string_view s) {
      const std::vector<code::Token> t = TokensOf(s);
      auto is = [&](std::string_view word) {
        return !t.empty() && t[0].kind == code::TokenKind::Name && code::IsKeyword(t[0].text, word);
      };
      if (is("Dim") || is("Static") || is("Const"))
        ForEachListed(t, 1, [&](std::string_view name) { DeclareLocal(name, line); });
    });
    // The line that ends the procedure is still scanned for locals above. Module-level reading
    // resumes from the next line.
    mInProcedure = !code::EndsProcedure(logical);
    return;
  }
  code::ProcDeclaration declaration;
  const std::string_view trimmed = code::TrimLeft(logical);
  // Inside a Type or Enum block, lines are left to Statement, so a member is never read as a
  // procedure.
  if (mBlock == InBlock::None && code::ReadProcDeclaration(trimmed, declaration)) {
    const int property = declaration.kind == code::ProcKind::PropertyGet   ? 1
                         : declaration.kind == code::ProcKind::PropertyLet ? 2
                         : declaration.kind == code::ProcKind::PropertySet ? 3
                                                                           : 0;
    Declare(declaration.name, line, true, false, property);
    Procedure(trimmed, declaration, line);
    // A procedure declared and ended on one line leaves the reader at module level.
    mInProcedure = !code::EndsProcedure(logical);
    return;
  }
  code::ForEachStatement(code::ReadLineStart(logical).statement,
                         [&](std::string_view statement) { Statement(TokensOf(statement), line); });
}

NameReader ReadNames(std::string_view text) {
  NameReader reader;
  code::NumberedLines lines(text);
  std::string_view logical;
  int32_t first = 0;
  while (lines.Next(logical, first)) reader.Line(logical, first);
  return reader;
}

}  // namespace

std::vector<std::string> AmbiguousNames(std::string_view text) {
  return ReadNames(text).problems;
}

std::vector<std::string> DuplicateLocals(std::string_view text) {
  return ReadNames(text).localProblems;
}

}  // namespace testkit
