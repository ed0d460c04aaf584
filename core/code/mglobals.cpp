#include "core/code/mglobals.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/code/declarations.h"
#include "core/code/mfunctions_code.h"
#include "core/errors/traced.h"
#include "platform/system/services.h"
#include "platform/vb/code_reader.h"
#include "platform/vb/code_shape.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/code_pane.h"
#include "platform/vbide/component.h"
#include "platform/vbide/designer.h"
#include "platform/vbide/project.h"
#include "platform/vbide/vbe.h"
#include "platform/win/window.h"

namespace brevanto::mGlobals {

namespace {

namespace code = vb::code;

constexpr const char* kModule = "mGlobals";

bool gVisible = false;
bool gButtonsEnabled = false;

// An object the statement needs and an earlier statement did not get: VB's error 91.
template <typename T>
T& Need(const std::shared_ptr<T>& object) {
  if (!object) vb::Raise(vb::err::kObjectVariableNotSet);
  return *object;
}

// The logical line that starts at lines[first]: its last physical line and its text joined as the
// compiler reads it (a continued line without its "_", the next one without its leading blanks).
struct Logical {
  size_t last = 0;
  std::string text;
};

Logical ReadLogical(const std::vector<std::string_view>& lines, size_t first) {
  Logical logical{first, {}};
  for (size_t i = first; i < lines.size(); ++i) {
    logical.last = i;
    logical.text += logical.text.empty() ? lines[i] : code::TrimLeft(lines[i]);
    if (!code::IsContinued(lines[i])) break;
    logical.text.assign(code::WithoutContinuation(logical.text));
  }
  return logical;
}

// Calls visit(line, code) for each statement of the module's lines `from` through `through`,
// `line` the last of its physical lines and `code` its text without comment and outer blanks,
// until visit answers true.
template <typename Visit>
void ForEachModuleStatement(const vbide::CodeModule& module, int32_t from, int32_t through,
                            Visit&& visit) {
  const auto& lines = module.RawLines();
  through = std::min(through, static_cast<int32_t>(lines.size()));
  std::string statement;
  for (int32_t line = from; line <= through; ++line) {
    const std::string_view text = lines[static_cast<size_t>(line - 1)].text;
    statement += code::WithoutContinuation(text);
    if (code::IsContinued(text)) continue;
    const bool done = visit(line, code::Trim(code::CodePart(statement)));
    statement.clear();
    if (done) return;
  }
}

// The statements of a logical line, its line number and comment left out.
std::vector<std::string_view> StatementsOf(const std::string& text) {
  std::vector<std::string_view> statements;
  code::ForEachStatement(code::ReadLineStart(text).statement,
                         [&](std::string_view statement) { statements.push_back(statement); });
  return statements;
}

// Whether the statement begins with the two words.
bool Begins(std::string_view statement, std::string_view first, std::string_view second) {
  size_t end = 0;
  while (end < statement.size() && code::IsNameChar(statement[end])) ++end;
  if (!code::IsKeyword(statement.substr(0, end), first)) return false;
  if (second.empty()) return end == statement.size() || !code::IsNameChar(statement[end]);
  std::string_view rest = code::TrimLeft(statement.substr(end));
  if (rest.size() == statement.size() - end) return false;
  end = 0;
  while (end < rest.size() && code::IsNameChar(rest[end])) ++end;
  return code::IsKeyword(rest.substr(0, end), second);
}

// The line of the #If whose #Else or #ElseIf stands on lines[branch]; 0 when none opens it.
size_t IfOfBranch(const std::vector<std::string_view>& lines, const std::vector<size_t>& first,
                  size_t branch) {
  int32_t depth = 0;
  for (size_t i = branch; i > 0;) {
    const Logical logical = ReadLogical(lines, first[i - 1]);
    i = first[i - 1];
    const code::Directive directive = code::ReadDirective(code::Trim(code::CodePart(logical.text)));
    if (directive == code::Directive::EndIf) ++depth;
    if (directive == code::Directive::If && depth-- == 0) return i;
  }
  return 0;
}

// Calls sink(text) for each logical line of the code (split at CR LF, a lone CR or a lone LF),
// its continued lines joined.
template <typename Sink>
void ForEachLogical(std::string_view text, Sink&& sink) {
  std::vector<std::string_view> lines;
  code::FileLines file(text);
  for (std::string_view line, eol; file.Next(line, eol);) lines.push_back(line);
  for (size_t at = 0; at < lines.size();) {
    const Logical logical = ReadLogical(lines, at);
    sink(std::string_view(logical.text));
    at = logical.last + 1;
  }
}

// A name the code declares at its level: a procedure, of its kind, or what a declaration outside
// the procedures declares (a Declare, a constant, a variable, an Enum and its members, a Type).
struct Named {
  std::string name;
  code::ProcKind kind = code::ProcKind::None;  // None for a declaration
  declarations::Kind declared = declarations::Kind::Procedure;
};

// The procedures the code declares, in its order.
std::vector<Named> ProceduresOf(std::string_view text) {
  std::vector<Named> found;
  code::ProcReader procedures;
  ForEachLogical(text, [&](std::string_view line) {
    code::ProcDeclaration declaration;
    if (procedures.Read(line, declaration) == code::ProcLine::Declaration)
      found.push_back({std::string(declaration.name), declaration.kind});
  });
  return found;
}

// Every name the code declares at its level: its procedures, then its declarations.
std::vector<Named> NamesOf(std::string_view text) {
  std::vector<Named> found = ProceduresOf(text);
  declarations::ForEachMember(text, [&](const declarations::Declared& declared) {
    found.push_back({std::string(declared.name), code::ProcKind::None, declared.kind});
    return false;
  });
  return found;
}

bool IsProperty(code::ProcKind kind) {
  return kind == code::ProcKind::PropertyGet || kind == code::ProcKind::PropertyLet ||
         kind == code::ProcKind::PropertySet;
}

// What the module names at its level: its procedures with their kinds, the names its
// declarations section declares, and the controls of its form (or other designer).
struct ModuleNames {
  std::vector<Named> procedures;
  std::vector<Named> members;

  explicit ModuleNames(const vbide::CodeModule& module) {
    declarations::ForEachProcedure(module, [&](const code::ProcDeclaration& declaration) {
      procedures.push_back({std::string(declaration.name), declaration.kind});
      return false;
    });
    declarations::ForEachMember(module, [&](const declarations::Declared& declared) {
      members.push_back({std::string(declared.name), code::ProcKind::None, declared.kind});
      return false;
    });
    const auto component = module.Parent();
    if (const auto designer = component ? component->Designer() : nullptr)
      for (const auto& control : designer->VBControls())
        members.push_back({control->Name(), code::ProcKind::None, declarations::Kind::Variable});
  }

  // Whether a second one of the name would make it ambiguous: only the Get, Let and Set of one
  // property share a name, and the name of a Type meets only the names of other types.
  bool Clash(const Named& named) const {
    using declarations::Kind;
    const bool type = named.declared == Kind::Type;
    for (const Named& member : members) {
      if (!vb::EqualsNoCase(member.name, named.name)) continue;
      if (type) {
        if (member.declared == Kind::Type || member.declared == Kind::Enum) return true;
      } else if (member.declared != Kind::Type || named.declared == Kind::Enum ||
                 named.declared == Kind::Procedure) {
        return true;
      }
    }
    if (type) return false;
    for (const Named& procedure : procedures) {
      if (!vb::EqualsNoCase(procedure.name, named.name)) continue;
      if (!IsProperty(named.kind) || !IsProperty(procedure.kind) || procedure.kind == named.kind)
        return true;
    }
    return false;
  }

  // Whether anything bears the name: a Sub of it would clash with each.
  bool Uses(std::string_view name) const {
    return Clash({std::string(name), code::ProcKind::Sub, declarations::Kind::Procedure});
  }
};

}  // namespace

int32_t AfterDeclarationsLine(const vbide::CodeModule& module) {
  const int32_t declarations = module.CountOfDeclarationLines();
  int32_t depth = 0;
  int32_t outside = 0;  // the last line of the last statement that stands outside every #If
  ForEachModuleStatement(module, 1, declarations, [&](int32_t line, std::string_view part) {
    if (part.empty()) return false;
    switch (code::ReadDirective(part)) {
      case code::Directive::If:
        ++depth;
        break;
      case code::Directive::EndIf:
        if (depth > 0) --depth;
        if (depth == 0) outside = line;
        break;
      case code::Directive::ElseIf:
      case code::Directive::Else:
        break;
      default:
        if (depth == 0) outside = line;
        break;
    }
    return false;
  });
  return depth == 0 ? declarations : outside;
}

ProcedureShape ReadProcedureShape(const std::vector<std::string_view>& lines) {
  const size_t n = lines.size();
  ProcedureShape shape{0, n};
  if (n == 0) return shape;
  const Logical declaration = ReadLogical(lines, 0);
  shape.head = declaration.last;
  if (code::EndsProcedure(declaration.text)) {
    shape.end = 0;
    return shape;
  }
  // The copies of the declaration under #If ... #Else, up to the #End If that closes them.
  for (size_t at = shape.head + 1; at < n;) {
    const Logical logical = ReadLogical(lines, at);
    at = logical.last + 1;
    const std::string_view statement = code::Trim(code::CodePart(logical.text));
    if (statement.empty()) continue;
    const code::Directive directive = code::ReadDirective(statement);
    code::ProcDeclaration copy;
    if (directive == code::Directive::Else || directive == code::Directive::ElseIf ||
        directive == code::Directive::EndIf || code::ReadProcDeclaration(statement, copy)) {
      shape.head = logical.last;
      continue;
    }
    break;
  }
  for (size_t at = shape.head + 1; at < n;) {
    const Logical logical = ReadLogical(lines, at);
    if (code::EndsProcedure(logical.text)) {
      shape.end = at;
      break;
    }
    at = logical.last + 1;
  }
  return shape;
}

// Whether the #If on line `ifAt`, closed on line `endAt`, has an #Else: one of its branches is
// always compiled.
bool HasElse(const std::vector<std::string_view>& lines, size_t ifAt, size_t endAt) {
  int32_t depth = 0;
  for (size_t i = ifAt + 1; i < endAt;) {
    const Logical logical = ReadLogical(lines, i);
    i = logical.last + 1;
    switch (code::ReadDirective(code::Trim(code::CodePart(logical.text)))) {
      case code::Directive::If:
        ++depth;
        break;
      case code::Directive::EndIf:
        --depth;
        break;
      case code::Directive::Else:
        if (depth == 0) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

// Whether the statement that runs just before line `at` may be a Select Case, its first Case yet
// to come. Directives are no statements: above the first line of an #Else branch stands what
// stands above its #If; below an #End If stands the last statement of a branch, or, where its #If
// has no #Else and no branch may be compiled, what stands above the #If. `previousAt` gets the line
// of the Select Case, or else of the nearest statement.
bool AfterSelectCase(const std::vector<std::string_view>& lines, const std::vector<size_t>& first,
                     size_t at, size_t& previousAt) {
  for (size_t i = at; i > 0;) {
    const Logical logical = ReadLogical(lines, first[i - 1]);
    i = first[i - 1];
    const std::string_view statement = code::Trim(code::CodePart(logical.text));
    if (statement.empty()) continue;
    const code::Directive directive = code::ReadDirective(statement);
    if (directive == code::Directive::Else || directive == code::Directive::ElseIf) {
      i = IfOfBranch(lines, first, i);
      continue;
    }
    if (directive == code::Directive::EndIf) {
      const size_t ifAt = IfOfBranch(lines, first, i);
      size_t selectAt = previousAt;
      if (!HasElse(lines, ifAt, i) && AfterSelectCase(lines, first, ifAt, selectAt)) {
        previousAt = selectAt;
        return true;
      }
      continue;
    }
    if (directive != code::Directive::None) continue;
    previousAt = i;
    const std::vector<std::string_view> before = StatementsOf(logical.text);
    return !before.empty() && Begins(before.back(), "Select", "Case");
  }
  return false;
}

int32_t StatementsPlace(const std::vector<std::string_view>& lines, size_t caret) {
  const size_t n = lines.size();
  if (caret >= n) return -1;
  const ProcedureShape shape = ReadProcedureShape(lines);
  // The first physical line of each logical line.
  std::vector<size_t> first(n, 0);
  for (size_t i = 1; i < n; ++i) first[i] = code::IsContinued(lines[i - 1]) ? first[i - 1] : i;

  // Above the whole logical line of the caret, below the declaration.
  size_t at = std::max(first[caret], shape.head + 1);
  if (at > shape.end || at >= n) return -1;

  // Between a Select Case and its first Case no statement may stand: the block goes below the
  // Case line, into its branch; with no Case to follow (none at all, or the Select Case written
  // again under #Else), above the Select Case.
  size_t previousAt = at;
  if (AfterSelectCase(lines, first, at, previousAt)) {
    size_t below = n;
    for (size_t i = at; i < n && i < shape.end;) {
      const Logical logical = ReadLogical(lines, i);
      const std::vector<std::string_view> statements = StatementsOf(logical.text);
      i = logical.last + 1;
      if (statements.empty() || code::ReadDirective(statements.front()) != code::Directive::None)
        continue;
      if (Begins(statements.front(), "Case", "")) below = i;
      break;
    }
    at = below > shape.end || below >= n ? previousAt : below;
  }
  return static_cast<int32_t>(at);
}

namespace {

// Calls visit(line, directive) for the directive of each statement of the module from `from` on,
// until visit answers true; `line` is the statement's last line.
template <typename Visit>
void ForEachDirective(const vbide::CodeModule& module, int32_t from, Visit&& visit) {
  ForEachModuleStatement(module, from, static_cast<int32_t>(module.RawLines().size()),
                         [&](int32_t line, std::string_view part) {
                           const code::Directive directive = code::ReadDirective(part);
                           return directive != code::Directive::None && visit(line, directive);
                         });
}

// The places for whole procedures nearest `at` that no #If encloses, so that they are there
// whatever the platform: above the outermost #If open at `at`, and below the #End If that closes
// it; both `at` when none is open there.
struct Outside {
  int32_t above;
  int32_t below;
  int32_t Nearest(int32_t at) const { return at - above <= below - at ? above : below; }
};

Outside OutsideEveryIf(const vbide::CodeModule& module, int32_t at) {
  std::vector<int32_t> open;  // the lines of the #Ifs open above `at`
  ForEachDirective(module, 1, [&](int32_t line, code::Directive directive) {
    if (line >= at) return true;
    if (directive == code::Directive::If) open.push_back(line);
    if (directive == code::Directive::EndIf && !open.empty()) open.pop_back();
    return false;
  });
  Outside outside{at, at};
  if (open.empty()) return outside;
  outside.above = open.front();
  size_t depth = open.size();
  ForEachDirective(module, at, [&](int32_t line, code::Directive directive) {
    if (directive == code::Directive::If) ++depth;
    if (directive == code::Directive::EndIf && --depth == 0) outside.below = line + 1;
    return depth == 0;
  });
  // An #If that nothing closes: above it.
  if (depth > 0) outside.below = outside.above;
  return outside;
}

// The first line of the statement or comment that the module's `line` continues.
int32_t FirstOfStatement(const vbide::CodeModule& module, int32_t line) {
  while (line > 1 && code::IsContinued(module.Lines(line - 1, 1))) --line;
  return line;
}

// The procedure the module's `line` falls to: the line of its declaration (0 when the line is in
// the declarations section) and its text from there on.
struct Holding {
  int32_t body = 0;
  std::string text;
};

Holding ProcedureOfLine(vbide::CodeModule& module, int32_t line) {
  Holding holding;
  vbide::vbext_ProcKind ideKind = vbide::vbext_pk_Proc;
  const std::string name = module.ProcOfLine(line, ideKind);
  if (name.empty()) return holding;
  const auto kind =
      static_cast<vbide::vbext_ProcKind>(mFunctions::GetProcKind(module, name, line, false));
  // A procedure written whole under #If and again under #Else: the copy of the caret.
  const int32_t copy = std::max(mFunctions::CopyHoldingLine(module, name, kind, line), 0);
  holding.body = module.ProcBodyLine(name, kind, copy);
  const int32_t start = module.ProcStartLine(name, kind, copy);
  holding.text =
      module.Lines(holding.body, module.ProcCountLines(name, kind, copy) - (holding.body - start));
  return holding;
}

}  // namespace

namespace {

// Where whole procedures go for a caret on `line` below the declarations section: below the End
// line of the procedure that holds it, else at the caret, outside every #If.
int32_t PlaceOfProcedures(vbide::CodeModule& module, int32_t line) {
  if (line < 1 || line > module.CountOfLines()) return line;
  // Outside a procedure, above the whole statement or comment that the caret's line continues.
  int32_t above = FirstOfStatement(module, line);
  above = OutsideEveryIf(module, above).Nearest(above);
  const Holding holding = ProcedureOfLine(module, line);
  const int32_t body = holding.body;
  if (line <= body || body == 0) return above;
  std::vector<std::string_view> lines;
  code::SplitLines(holding.text, lines);
  const ProcedureShape shape = ReadProcedureShape(lines);
  if (shape.end >= lines.size()) return above;
  const size_t last = ReadLogical(lines, shape.end).last;
  if (static_cast<size_t>(line - body) > last) return above;
  return OutsideEveryIf(module, body + static_cast<int32_t>(last) + 1).below;
}

}  // namespace

int32_t ProceduresPlace(vbide::CodeModule& module, int32_t line) {
  if (line < 1 || line > module.CountOfLines()) return line;
  // No declaration may follow a procedure: never above the declarations' end, nor above an #If
  // that holds the last of them.
  const int32_t first = ProceduresAfterDeclarationsLine(module);
  if (line <= module.CountOfDeclarationLines()) return first;
  return std::max(PlaceOfProcedures(module, line), first);
}

int32_t ProceduresAfterDeclarationsLine(vbide::CodeModule& module) {
  const int32_t after = AfterDeclarationsLine(module);
  const int32_t declarations = module.CountOfDeclarationLines();
  // The declarations end inside an #If: above it, unless a declaration stands in it (the #If of
  // the copies of the first procedure's declaration holds none).
  bool declares = false;
  ForEachModuleStatement(module, after + 1, declarations, [&](int32_t, std::string_view part) {
    declares = !part.empty() && code::ReadDirective(part) == code::Directive::None;
    return declares;
  });
  if (!declares) return after + 1;
  // Below the #End If that closes it, where no branch holds a declaration after what goes in;
  // when that #End If stands in a procedure (its copies' #If), below that procedure.
  const Outside outside = OutsideEveryIf(module, declarations + 1);
  if (outside.below == outside.above) return after + 1;  // nothing closes it
  return PlaceOfProcedures(module, outside.below);
}

namespace {

// The lines of a text that come before its first procedure and the comments and blank lines right
// above it: what the text declares at module level, which goes with the module's declarations,
// while the rest goes with the procedures.
struct DeclarationsPart {
  int32_t lines = 0;
  size_t size = 0;  // of the text, its line breaks included
};

DeclarationsPart DeclarationsPartOf(std::string_view text) {
  std::vector<std::string_view> lines;
  code::FileLines file(text);
  for (std::string_view line, eol; file.Next(line, eol);) lines.push_back(line);
  size_t procedure = lines.size();
  code::ProcReader procedures;
  for (size_t at = 0; at < lines.size();) {
    const Logical logical = ReadLogical(lines, at);
    code::ProcDeclaration declaration;
    if (procedures.Read(logical.text, declaration) == code::ProcLine::Declaration) {
      procedure = at;
      break;
    }
    at = logical.last + 1;
  }
  // The comments and blank lines right above it go with it (a header of the procedure's).
  size_t first = procedure;
  while (first > 0 && code::Trim(code::CodePart(lines[first - 1])).empty() &&
         !(first > 1 && code::IsContinued(lines[first - 2])))
    --first;
  return {static_cast<int32_t>(first), first < lines.size()
                                           ? static_cast<size_t>(lines[first].data() - text.data())
                                           : text.size()};
}

}  // namespace

int32_t InsertAfterDeclarations(vbide::CodeModule& module, std::string_view text, int32_t offset) {
  const int32_t declarationsAt = AfterDeclarationsLine(module) + 1;
  const int32_t proceduresAt = ProceduresAfterDeclarationsLine(module);
  const bool procedures = DeclaresProcedure(text);
  const DeclarationsPart head = procedures ? DeclarationsPartOf(text) : DeclarationsPart{};
  // One piece: where both parts go alike, or the text has but one of them.
  if (proceduresAt == declarationsAt || head.lines == 0) {
    const int32_t at = procedures ? proceduresAt : declarationsAt;
    module.InsertLines(at, text);
    return at + offset;
  }
  // The declarations part above, the procedures below: the lines of the one move the other.
  module.InsertLines(declarationsAt, text.substr(0, head.size));
  const int32_t below = proceduresAt + head.lines;
  module.InsertLines(below, text.substr(head.size));
  return offset < head.lines ? declarationsAt + offset : below + offset - head.lines;
}

bool DeclaresProcedure(std::string_view text) {
  return !ProceduresOf(text).empty();
}

namespace {

// What a text holds outside its procedures, for where it may go.
struct TextContents {
  bool procedures = false;   // a Sub, Function or Property
  bool moduleLevel = false;  // what stands only in a module's declarations section
  bool variables = false;    // Dim or Const, which stand in either place
  bool statements = false;   // what stands only in a procedure's body
};

TextContents ReadContents(std::string_view text) {
  TextContents contents;
  contents.procedures = DeclaresProcedure(text);
  bool inside = false;  // in the body of one of the text's procedures
  code::ProcReader procedures;
  ForEachLogical(text, [&](std::string_view line) {
    if (contents.moduleLevel) return;
    code::ProcDeclaration declaration;
    const code::ProcLine what = procedures.Read(line, declaration);
    if (!inside && what == code::ProcLine::Declaration) {
      inside = !code::EndsProcedure(line);
      return;
    }
    if (inside) {
      inside = !code::EndsProcedure(line);
      return;
    }
    const std::string_view statement = code::Trim(code::CodePart(line));
    if (statement.empty() || code::ReadDirective(statement) != code::Directive::None) return;
    // Beside procedures, whatever stands outside them is what they use: a declaration.
    if (contents.procedures) {
      contents.moduleLevel = true;
      return;
    }
    const std::string logical(line);
    // A line number or a label stands only in a procedure.
    if (!code::ReadLineStart(logical).number.empty()) contents.statements = true;
    for (const std::string_view part : StatementsOf(logical)) {
      size_t end = 0;
      while (end < part.size() && code::IsNameChar(part[end])) ++end;
      const std::string_view word = part.substr(0, end);
      bool declares = false;
      for (const char* keyword :
           {"Option", "Private", "Public",    "Global",     "Friend",  "Declare",
            "Type",   "Enum",    "Event",     "Implements", "DefBool", "DefByte",
            "DefInt", "DefLng",  "DefLngLng", "DefLngPtr",  "DefCur",  "DefSng",
            "DefDbl", "DefDec",  "DefDate",   "DefStr",     "DefObj",  "DefVar"})
        declares = declares || code::IsKeyword(word, keyword);
      contents.moduleLevel = contents.moduleLevel || declares;
      const bool variable = code::IsKeyword(word, "Dim") || code::IsKeyword(word, "Const");
      contents.variables = contents.variables || variable;
      contents.statements = contents.statements || (!declares && !variable);
    }
  });
  return contents;
}

}  // namespace

bool DeclaresModuleLevel(std::string_view text) {
  return ReadContents(text).moduleLevel;
}

bool HoldsStatements(std::string_view text) {
  const TextContents contents = ReadContents(text);
  return !contents.procedures && !contents.moduleLevel && contents.statements;
}

bool DeclaresVariables(std::string_view text) {
  const TextContents contents = ReadContents(text);
  return !contents.procedures && !contents.moduleLevel && !contents.statements &&
         contents.variables;
}

int32_t BodyPlace(vbide::CodeModule& module, int32_t line) {
  if (line < 1 || line > module.CountOfLines()) return -1;
  const Holding holding = ProcedureOfLine(module, line);
  if (holding.body == 0 || line <= holding.body) return -1;
  std::vector<std::string_view> lines;
  code::SplitLines(holding.text, lines);
  const int32_t place = StatementsPlace(lines, static_cast<size_t>(line - holding.body));
  return place < 0 ? -1 : holding.body + place;
}

int32_t TextPlace(vbide::CodeModule& module, int32_t line, std::string_view text) {
  const TextContents contents = ReadContents(text);
  // Declarations and the procedures after them compile together only below the declarations.
  if (contents.moduleLevel) return AfterDeclarationsLine(module) + 1;
  if (contents.procedures) return ProceduresPlace(module, line);
  // Statements: where the body of the caret's procedure takes them, as a template goes.
  if (const int32_t place = BodyPlace(module, line); place >= 0) return place;
  // Outside every body statements go nowhere, Dim and Const alone with the declarations.
  if (contents.statements) return -1;
  if (contents.variables) return AfterDeclarationsLine(module) + 1;
  // Comments at the caret, above the whole statement or comment that its line continues.
  return FirstOfStatement(module, std::clamp(line, 1, module.CountOfLines() + 1));
}

std::vector<std::string> TakenNames(const vbide::CodeModule& module, std::string_view text) {
  const ModuleNames names(module);
  std::vector<std::string> taken;
  for (const Named& named : NamesOf(text)) {
    if (!names.Clash(named)) continue;
    const bool listed = std::any_of(taken.begin(), taken.end(), [&](const std::string& name) {
      return vb::EqualsNoCase(name, named.name);
    });
    if (!listed) taken.push_back(named.name);
  }
  return taken;
}

namespace {

bool Holds(const std::vector<std::string>& names, std::string_view name) {
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& held) { return vb::EqualsNoCase(held, name); });
}

// The names the procedure whose text (from its declaration on) is given declares in its own
// scope: its parameters, its own name where it gives back a value through it (a Function, a
// Property Get), and what its Dim, Static and Const declare.
std::vector<std::string> LocalNamesOf(std::string_view procedure) {
  std::vector<std::string> names;
  code::ProcReader procedures;
  ForEachLogical(procedure, [&](std::string_view line) {
    code::ProcDeclaration declaration;
    if (procedures.Read(line, declaration) == code::ProcLine::Declaration) {
      if (declaration.kind == code::ProcKind::Function ||
          declaration.kind == code::ProcKind::PropertyGet)
        names.emplace_back(declaration.name);
      const std::vector<code::Token> t = declarations::Tokens(line);
      declarations::ForEachParameter(
          t.data(), t.size(), [&](std::string_view name, auto) { names.emplace_back(name); });
      return;
    }
    code::ForEachStatement(code::ReadLineStart(line).statement, [&](std::string_view statement) {
      const std::vector<code::Token> t = declarations::Tokens(statement);
      using declarations::detail::Is;
      if (t.empty() || !(Is(t[0], "Dim") || Is(t[0], "Static") || Is(t[0], "Const"))) return;
      declarations::ForEachDeclared(
          t.data(), t.size(), [&](const declarations::Declared& d) { names.emplace_back(d.name); });
    });
  });
  return names;
}

// The names the procedure whose body holds the module's `line` declares in its own scope; none
// with the line outside every body.
std::vector<std::string> LocalNamesAt(vbide::CodeModule& module, int32_t line) {
  if (line < 1 || line > module.CountOfLines()) return {};
  const Holding holding = ProcedureOfLine(module, line);
  if (holding.body == 0 || line <= holding.body) return {};
  return LocalNamesOf(holding.text);
}

// The name followed by 1, 2 ... that is the first neither the module, the code, nor `locals`
// uses.
std::string FirstFree(const vbide::CodeModule& module, std::string_view text, std::string_view name,
                      const std::vector<std::string>& locals) {
  const ModuleNames names(module);
  const std::vector<Named> own = NamesOf(text);
  for (int32_t k = 1;; ++k) {
    std::string candidate = std::string(name) + std::to_string(k);
    const bool ownName = std::any_of(own.begin(), own.end(), [&](const Named& named) {
      return vb::EqualsNoCase(named.name, candidate);
    });
    if (!ownName && !Holds(locals, candidate) && !names.Uses(candidate)) return candidate;
  }
}

}  // namespace

std::string FreeName(const vbide::CodeModule& module, std::string_view text,
                     std::string_view name) {
  return FirstFree(module, text, name, {});
}

std::vector<std::string> TakenLocalNames(vbide::CodeModule& module, int32_t line,
                                         std::string_view text) {
  const std::vector<std::string> locals = LocalNamesAt(module, line);
  std::vector<std::string> taken;
  for (const Named& named : NamesOf(text)) {
    if (Holds(locals, named.name) && !Holds(taken, named.name)) taken.push_back(named.name);
  }
  return taken;
}

std::string FreeLocalName(vbide::CodeModule& module, int32_t line, std::string_view text,
                          std::string_view name) {
  return FirstFree(module, text, name, LocalNamesAt(module, line));
}

std::optional<vb::code::ShapeProblem> ShapeProblemOf(std::string_view text, bool inBody) {
  const std::string joined = code::WithCrLfBreaks(text);
  const std::string_view code = joined.empty() ? text : std::string_view(joined);
  std::vector<vb::code::ShapeProblem> problems =
      inBody ? vb::code::BodyProblems(code) : vb::code::ShapeProblems(code);
  if (problems.empty()) return std::nullopt;
  return std::move(problems.front());
}

std::string RenameDeclared(std::string_view text, std::string_view name, std::string_view newName) {
  using declarations::Kind;
  // What the code declares under the name: a type's name is renamed after As and New too, a
  // member of one of its Enums where the Enum qualifies it, and a Declare keeps its entry in the
  // library through an Alias.
  bool typeName = false, enumMember = false, declare = false;
  std::vector<std::string> enums;
  for (const Named& named : NamesOf(text)) {
    if (named.declared == Kind::Enum) enums.push_back(named.name);
    if (!vb::EqualsNoCase(named.name, name)) continue;
    typeName = typeName || named.declared == Kind::Type || named.declared == Kind::Enum;
    enumMember = enumMember || named.declared == Kind::EnumMember;
    declare = declare || named.declared == Kind::Declare;
  }
  auto isEnum = [&](std::string_view word) {
    return std::any_of(enums.begin(), enums.end(),
                       [&](const std::string& e) { return vb::EqualsNoCase(e, word); });
  };
  std::string out;
  out.reserve(text.size());
  code::FileLines lines(text);
  std::string_view line, eol;
  code::Carry carry;
  std::vector<code::Token> tokens;
  // The two tokens before the line's first, for a name whose object stands on the line above.
  std::string before[2];
  // Where a jump's labels are read (they may go on in the next line): the next token is one,
  // or a comma before one may come.
  enum class Jump { None, Target, Comma } jump = Jump::None;
  // A Declare renamed: its Lib and the library's name to come, then whether an Alias follows.
  enum class Entry { None, Lib, Library, Alias } entry = Entry::None;
  std::string entryName;  // the name the library knows, as the Declare writes it
  size_t aliasAt = 0;     // where in `out` an Alias goes
  const auto addAlias = [&] {
    out.insert(aliasAt, " Alias \"" + entryName + "\"");
    entry = Entry::None;
  };
  while (lines.Next(line, eol)) {
    code::Scanner scanner(line, carry);
    tokens.clear();
    for (code::Token token; scanner.Next(token);)
      if (token.kind != code::TokenKind::Continuation) tokens.push_back(token);
    carry = scanner.CarryOut();
    auto textBefore = [&](size_t i, size_t back) -> std::string_view {
      if (i >= back) return tokens[i - back].text;
      return before[back - i - 1];
    };
    size_t from = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
      const code::Token& token = tokens[i];
      if (entry == Entry::Alias) {
        if (code::IsKeyword(token.text, "Alias")) {
          entry = Entry::None;
        } else {
          addAlias();
        }
      } else if (entry == Entry::Lib) {
        entry = code::IsKeyword(token.text, "Lib") ? Entry::Library : Entry::None;
        continue;
      } else if (entry == Entry::Library) {
        entry = Entry::None;
        if (token.kind == code::TokenKind::String) {
          const size_t end = token.pos + token.text.size();
          out.append(line.substr(from, end - from));
          from = end;
          aliasAt = out.size();
          entry = Entry::Alias;
        }
        continue;
      }
      // The targets of GoTo, GoSub and Resume (and the list of On ... GoTo) are labels, which
      // are no procedure's, as a type after As or New is none.
      if (token.kind == code::TokenKind::Name &&
          (code::IsKeyword(token.text, "GoTo") || code::IsKeyword(token.text, "GoSub") ||
           code::IsKeyword(token.text, "Resume"))) {
        jump = Jump::Target;
        continue;
      }
      if (jump == Jump::Target && (code::IsName(token) || token.kind == code::TokenKind::Number)) {
        jump = Jump::Comma;
        continue;
      }
      jump = jump == Jump::Comma && token.text == "," ? Jump::Target : Jump::None;
      if (!code::IsName(token) || !vb::EqualsNoCase(code::BareName(token), name)) continue;
      const std::string_view previous = textBefore(i, 1);
      if (!typeName && (code::IsKeyword(previous, "As") || code::IsKeyword(previous, "New")))
        continue;
      // A member of another object keeps its name; Me's is the module's own, and so is the
      // member of an Enum that the code declares.
      if ((previous == "." || previous == "!") && !code::IsKeyword(textBefore(i, 2), "Me") &&
          !(enumMember && previous == "." && isEnum(textBefore(i, 2))))
        continue;
      if (i + 1 < tokens.size() && tokens[i + 1].text == ":=") continue;
      if (declare && (code::IsKeyword(previous, "Sub") || code::IsKeyword(previous, "Function")) &&
          (code::IsKeyword(textBefore(i, 2), "Declare") ||
           code::IsKeyword(textBefore(i, 2), "PtrSafe"))) {
        entry = Entry::Lib;
        entryName = std::string(code::BareName(token));
      }
      const size_t at = token.pos + (token.kind == code::TokenKind::Bracket ? 1 : 0);
      out.append(line.substr(from, at - from));
      out.append(newName);
      from = at + name.size();
    }
    out.append(line.substr(from));
    out.append(eol);
    // Labels go on into the next line only through a " _": a Resume alone ends its line.
    // A Declare ends with its line too.
    if (!code::IsContinued(line)) {
      jump = Jump::None;
      if (entry == Entry::Alias) addAlias();
      entry = Entry::None;
    }
    if (!tokens.empty()) {
      before[1] = tokens.size() >= 2 ? std::string(tokens[tokens.size() - 2].text) : before[0];
      before[0] = std::string(tokens.back().text);
    }
  }
  if (entry == Entry::Alias) addAlias();
  return out;
}

bool InsertTextActiveVbComponent(vbide::VBE& vbInstance, const std::string& componentName,
                                 std::string_view codeText, int32_t positionCode,
                                 const std::string& reserved, int32_t newComponentType,
                                 int32_t caretOffset) {
  (void)reserved;
  std::shared_ptr<vbide::VBProject> project;
  std::shared_ptr<vbide::VBComponent> component;
  std::shared_ptr<vbide::VBComponent> added;
  std::shared_ptr<vbide::CodeModule> module;
  std::shared_ptr<vbide::CodePane> pane;
  int32_t caretLine = 0;
  bool inserted = false;
  bool nothingToDo = false;

  TracedProc proc(kModule, "InsertTextActiveVbComponent");
  proc.Run({
      [&] {
        project = codeText.empty() ? nullptr : vbInstance.ActiveVBProject();
        nothingToDo = project == nullptr;
        return project ? Flow::Next : Flow::Exit;
      },
      [&] {
        for (const auto& item : Need(project).VBComponents()) {
          if (vb::EqualsNoCase(item->Name(), componentName)) {
            component = item;
            break;
          }
        }
      },
      [&] {
        if (component) return;
        vbide::VBComponents& components = Need(project).VBComponents();
        auto made = components.Add(newComponentType);
        const std::string newName = vb::Replace(componentName, " ", "");
        bool taken = false;
        for (const auto& item : components)
          if (vb::EqualsNoCase(item->Name(), newName)) taken = true;
        // A name the IDE refuses takes the new component away again: no half-made component
        // stays in the project.
        try {
          if (!taken && !newName.empty()) made->SetName(newName);
        } catch (...) {
          ResumeNext([&] { components.Remove(made); });
          throw;
        }
        component = added = made;
      },
      [&] {
        if (!component) return Flow::Exit;
        module = component->CodeModule();
        pane = Need(module).CodePane();
        pane->Show();
        pane->Window().SetVisible(true);
        return Flow::Next;
      },
      // Touching line 1 and putting it back leaves the text as it was and wakes the editor.
      [&] { Need(module).InsertLines(1, " "); },
      [&] { Need(module).DeleteLines(1); },
      [&] {
        if (positionCode == kAppendAtEnd) {
          // Below the last line, unless that line is continued (a comment ended with " _"),
          // which would take the text's first line in: above the comment it ends, then.
          const int32_t insertionLine =
              FirstOfStatement(Need(module), Need(module).CountOfLines() + 1);
          module->InsertLines(insertionLine, codeText);
          caretLine = insertionLine + caretOffset;
        } else if (positionCode == kAfterDeclarations) {
          // Declarations above the procedures, each part where the module takes it.
          caretLine = InsertAfterDeclarations(Need(module), codeText, caretOffset);
        } else {
          nothingToDo = true;
          return;
        }
        inserted = true;
      },
      [&] {
        // Without an insertion there is no line to put the caret on: it stays where it was.
        if (!inserted) return;
        vbide::CodePane& codePane = Need(pane);
        codePane.SetTopLine(caretLine < 1 ? 1 : caretLine);
        codePane.SetSelection(caretLine, 1, caretLine, 1);
      },
  });
  // A component added for text that did not go in is taken away again.
  if (!inserted && !nothingToDo && added) {
    ResumeNext([&] {
      if (auto owner = added->Project()) owner->VBComponents().Remove(added);
    });
  }
  return inserted || nothingToDo;
}

std::string GetProjectComponent(vbide::VBE& vbInstance, int32_t listMode) {
  std::string result;
  TracedProc proc(kModule, "GetProjectComponent");
  proc.Run({
      [&] {
        const std::shared_ptr<vbide::VBProject> project = vbInstance.ActiveVBProject();
        if (!project) return Flow::Exit;
        if (listMode == 1) result = "All Modules|";
        for (const auto& component : project->VBComponents()) {
          result += component->Name();
          result += '|';
        }
        if (listMode == 2) result += "New Module";
        return Flow::Next;
      },
      [&] {
        if (!result.empty() && result.back() == '|') result.pop_back();
      },
  });
  return result;
}

std::string GetProjectComponentType(vbide::VBE& vbInstance, int32_t componentType) {
  std::string result;
  TracedProc proc(kModule, "GetProjectComponentType");
  proc.Run({
      [&] {
        const std::shared_ptr<vbide::VBProject> project = vbInstance.ActiveVBProject();
        if (!project) return Flow::Exit;
        for (const auto& component : project->VBComponents()) {
          if (component->Type() != componentType) continue;
          result += component->Name();
          result += '|';
        }
        return Flow::Next;
      },
      [&] {
        if (!result.empty()) result.pop_back();
      },
  });
  return result;
}

std::string SelectedVBComponentName(vbide::VBE& vbInstance) {
  std::string result;
  TracedProc proc(kModule, "SelectedVBComponentName");
  proc.Run([&] {
    ResumeNext([&] {
      if (const auto selected = vbInstance.SelectedVBComponent()) result = selected->Name();
    });
  });
  return result;
}

bool CheckComponentName(vbide::VBE& vbInstance, const std::string& componentName) {
  bool result = false;
  TracedProc proc(kModule, "CheckComponentName");
  proc.Run([&] {
    ResumeNext([&] {
      // The IDE's own lookup by name: error 9 when it has no such component.
      if (Need(vbInstance.ActiveVBProject()).VBComponents().Item(componentName)) result = true;
    });
  });
  return result;
}

std::string GUIDGen() {
  std::string result;
  TracedProc proc(kModule, "GUIDGen");
  proc.Run([&] { result = sys::NewGuid(); });
  return result;
}

void RunHelpBrevantmar(const std::string& topic) {
  TracedProc proc(kModule, "RunHelpBrevantmar");
  proc.Run([&] { sys::ShowHelpTopic(sys::AppPath() + "\\Brevantix.CHM", topic); });
}

std::string winClass(win::HWND hwnd) {
  std::string result;
  TracedProc proc(kModule, "winClass");
  proc.Run([&] { result = win::GetClassName(hwnd, 250); });
  return result;
}

bool gProjectExplorerVisible() {
  return gVisible;
}
void gProjectExplorerVisible(bool value) {
  gVisible = value;
}
bool gExplorerButtonsEnabled() {
  return gButtonsEnabled;
}
void gExplorerButtonsEnabled(bool value) {
  gButtonsEnabled = value;
}

}  // namespace brevanto::mGlobals
