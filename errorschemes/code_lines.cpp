#include "errorschemes/code_lines.h"

#include <algorithm>
#include <initializer_list>

#include "platform/vb/strings.h"

namespace brevanto::errorschemes {

namespace code = vb::code;

namespace {

constexpr size_t kNpos = std::string_view::npos;

// A word of the class table against its upper-case keywords, by the code reader's one rule: a
// keyword is ASCII, so a word with any other letter ("Dım", with the dotless i) is a name, as
// VB reads it, even where UCase would make it a keyword.
bool IsWord(std::string_view text, std::string_view keyword) noexcept {
  return code::IsKeyword(text, keyword);
}

// The next blank from `from` on. Words are short: a plain loop finds it sooner than a call.
size_t FindBlank(std::string_view s, size_t from) noexcept {
  for (size_t i = from; i < s.size(); ++i) {
    if (s[i] == ' ') return i;
  }
  return kNpos;
}

// The first word (before the first blank) and the first two words (before the second blank)
// of a trimmed statement: the class table goes by them.
void SplitWords(std::string_view t, std::string_view& first, std::string_view& two) noexcept {
  size_t sp1 = FindBlank(t, 0);
  if (sp1 == kNpos) {
    first = two = t;
    return;
  }
  first = t.substr(0, sp1);
  size_t sp2 = FindBlank(t, sp1 + 1);
  two = sp2 == kNpos ? t : t.substr(0, sp2);
}

// A line that begins a declaration whose keywords go on in the next line ("Public _",
// "Private Static Function _").
bool BeginsContinuedDeclaration(std::string_view line) {
  code::Scanner scanner(line);
  code::Token t;
  bool any = false;
  while (scanner.Next(t)) {
    if (t.kind == code::TokenKind::Continuation) return any;
    if (t.kind != code::TokenKind::Name) return false;
    bool keyword = false;
    for (std::string_view k : {"Public", "Private", "Friend", "Static", "Sub", "Function",
                               "Property", "Get", "Let", "Set"}) {
      keyword = keyword || code::IsKeyword(t.text, k);
    }
    if (!keyword) return false;
    any = true;
  }
  return false;
}

// A line that holds no statement: blanks, tabs, a comment. Only an apostrophe or a Rem can open
// a comment before anything else stands on the line, so most lines tell at their first character.
bool IsCommentOrBlank(std::string_view line) noexcept {
  const std::string_view t = code::TrimLeft(line);
  if (t.empty() || t[0] == '\'') return true;
  if ((t[0] | 0x20) != 'r') return false;
  return code::Trim(code::CodePart(line)).empty();
}

// The statement that begins on line `first`, its continuation lines joined without their "_";
// `last` receives its last line, which is the last line its comment goes on into when the
// comment ends with " _": whatever goes below the statement goes below that one.
std::string_view JoinStatement(const std::vector<std::string_view>& lines,
                               const std::vector<LineRole>& roles, size_t first, size_t& last,
                               std::string& buffer) {
  last = first;
  auto continues = [&](size_t i, LineRole role) {
    return i + 1 < lines.size() && roles[i + 1] == role;
  };
  std::string_view statement = lines[first];
  if (continues(first, LineRole::kContinuesStatement)) {
    buffer.clear();
    while (continues(last, LineRole::kContinuesStatement)) {
      buffer.append(code::WithoutContinuation(lines[last++]));
    }
    buffer.append(lines[last]);
    statement = buffer;
  }
  while (continues(last, LineRole::kContinuesComment)) ++last;
  return statement;
}

// The first character after the blanks and tabs, '\0' for a blank line.
char FirstChar(std::string_view line) noexcept {
  for (char c : line) {
    if (!code::IsBlank(c)) return c;
  }
  return '\0';
}

// An End statement begins with "End" or with the line number in front of it.
bool IsEndStatement(std::string_view line) noexcept {
  const char c = FirstChar(line);
  return ((c | 0x20) == 'e' || code::IsDigit(c)) && code::ReadProcEnd(line) != code::ProcKind::None;
}

bool IsDeclaration(std::string_view statement) noexcept {
  code::ProcDeclaration declaration;
  return code::ReadProcDeclaration(statement, declaration);
}

// The first word of a declaration, or of a line that begins one and goes on in the next, is one
// of a few keywords: a statement whose first word is none of them declares nothing, and most
// statements that begin with the same letters ("For", "Set", "sum = ...") are told at once. A
// statement that this lets through is read in full.
bool MayDeclare(std::string_view statement) noexcept {
  const std::string_view t = code::TrimLeft(statement);
  size_t end = 0;
  while (end < t.size() && code::IsNameChar(t[end])) ++end;
  const std::string_view word = t.substr(0, end);
  auto any = [word](std::initializer_list<std::string_view> keywords) {
    for (std::string_view k : keywords) {
      if (code::IsKeyword(word, k)) return true;
    }
    return false;
  };
  switch (word.size()) {
    case 3:
      return any({"Sub", "Get", "Let", "Set"});
    case 6:
      return any({"Public", "Friend", "Static"});
    case 7:
      return any({"Private"});
    case 8:
      return any({"Function", "Property"});
    default:
      return false;
  }
}

}  // namespace

void ReadLineRoles(const std::vector<std::string_view>& lines, LineRoles& out) {
  out.roles.resize(lines.size());
  out.carries.resize(lines.size());
  code::Carry carry;
  for (size_t i = 0; i < lines.size(); ++i) {
    out.carries[i] = carry;
    out.roles[i] = !carry.continued ? LineRole::kStatement
                   : carry.comment  ? LineRole::kContinuesComment
                                    : LineRole::kContinuesStatement;
    carry = code::CarryAfter(lines[i], carry);
  }
}

void ReadProcedure(const std::vector<std::string_view>& lines, ProcedureShape& shape) {
  constexpr size_t kNone = ProcedureShape::kNone;
  shape.fault = ShapeFault::kNone;
  shape.declaration = shape.headerAfter = shape.endLine = kNone;
  ReadLineRoles(lines, shape);
  const std::vector<LineRole>& roles = shape.roles;
  const size_t n = lines.size();
  auto fail = [&shape](ShapeFault fault) {
    if (shape.fault == ShapeFault::kNone) shape.fault = fault;
  };
  auto isStatement = [&](size_t i) {
    return roles[i] == LineRole::kStatement && !IsCommentOrBlank(lines[i]);
  };
  std::string buffer;
  size_t last = 0;

  size_t i = 0;
  while (i < n && !isStatement(i)) ++i;
  std::string_view declaration;
  if (i < n) declaration = JoinStatement(lines, roles, i, last, buffer);
  if (declaration.empty() || !IsDeclaration(declaration)) {
    fail(ShapeFault::kNoDeclaration);
    i = 0;
  } else {
    shape.declaration = i;
    shape.headerAfter = last;
    // Only a separator can put the End statement on the declaration's line.
    if (declaration.find(':') != kNpos && code::EndsProcedure(declaration)) {
      fail(ShapeFault::kOneLine);
      return;
    }
    // Copies of the declaration under #If … #Else … #End If: the body begins below the #End If
    // that closes them.
    int depth = 0;
    bool open = false;
    for (i = last + 1; i < n; i = last + 1) {
      if (!isStatement(i)) {
        last = i;
        continue;
      }
      std::string_view statement = JoinStatement(lines, roles, i, last, buffer);
      const bool inCopies = open || depth > 0;
      const code::Directive directive = code::ReadDirective(statement);
      if (directive == code::Directive::If && inCopies) {
        ++depth;
      } else if (directive == code::Directive::Else || directive == code::Directive::ElseIf) {
        if (depth == 0) open = true;
      } else if (directive == code::Directive::EndIf) {
        if (depth == 0) {
          shape.headerAfter = last;
          break;
        }
        --depth;
      } else if (!inCopies) {
        break;
      } else if (!IsDeclaration(statement)) {
        fail(ShapeFault::kDeclarationsNotClosed);
        break;
      }
    }
    if (i >= n && (open || depth > 0)) {
      fail(ShapeFault::kDeclarationsNotClosed);
      return;
    }
    i = shape.headerAfter + 1;
  }

  // The End line; a declaration before it is one the frame cannot hold.
  for (; i < n; ++i) {
    if (roles[i] != LineRole::kStatement) continue;
    const char c = FirstChar(lines[i]);
    const char lower = static_cast<char>(c | 0x20);
    if ((lower == 'e' || code::IsDigit(c)) && code::ReadProcEnd(lines[i]) != code::ProcKind::None) {
      shape.endLine = i;
      return;
    }
    if ((lower == 'p' || lower == 'f' || lower == 's') && MayDeclare(lines[i]) &&
        IsDeclaration(JoinStatement(lines, roles, i, last, buffer))) {
      fail(ShapeFault::kDeclarationsNotClosed);
    }
  }
  fail(ShapeFault::kNoEndLine);
}

std::string_view MemberTypeWord(std::string_view statement) noexcept {
  code::ProcDeclaration declaration;
  if (!code::ReadProcDeclaration(statement, declaration)) return {};
  switch (declaration.kind) {
    case code::ProcKind::Sub:
      return "Sub";
    case code::ProcKind::Function:
      return "Function";
    case code::ProcKind::PropertyGet:
    case code::ProcKind::PropertyLet:
    case code::ProcKind::PropertySet:
      return "Property";
    case code::ProcKind::None:
      break;
  }
  return {};
}

namespace {

// Whether the label's colon stands at `end`, right after its name or number: a named argument's
// ":=" is none.
bool LabelColonAt(std::string_view statement, size_t end) noexcept {
  return end < statement.size() && statement[end] == ':' &&
         (end + 1 == statement.size() || statement[end + 1] != '=');
}

}  // namespace

bool BeginsWithLabelWord(std::string_view statement) noexcept {
  if (statement.empty()) return false;
  if (statement[0] == '\'') {
    // A comment whose first word ends with a colon is written like a label.
    const size_t space = FindBlank(statement, 0);
    const std::string_view word = statement.substr(0, space == kNpos ? statement.size() : space);
    return word.size() >= 2 && word.back() == ':';
  }
  // A name or a number, then its colon, whatever follows: "Retry:", "Again::", "Again:x = 1",
  // "10:". "obj.Refresh:", "x(1):" and a named argument's ":=" end no label.
  size_t end = 0;
  if (code::IsDigit(statement[0])) {
    while (end < statement.size() && code::IsDigit(statement[end])) ++end;
  } else if (code::IsNameStart(statement[0])) {
    end = 1;
    while (end < statement.size() && code::IsNameChar(statement[end])) ++end;
  } else {
    return false;
  }
  return LabelColonAt(statement, end);
}

bool IsFrameStatement(std::string_view statement) {
  const char c = static_cast<char>(FirstChar(statement) | 0x20);
  if (c == 'e' || code::IsDigit(c)) return IsEndStatement(statement);
  if (c != 'p' && c != 'f' && c != 's' && static_cast<unsigned char>(c) < 0x80) return false;
  bool afterSelectCase = false;
  return ClassifyLine(statement, afterSelectCase) == kDeclarationLine;
}

LineClass ClassifyLine(std::string_view line, bool& afterSelectCase) {
  // The words stand after the indent, of blanks or tabs.
  std::string_view t = code::Trim(line);
  if (!t.empty() && t[0] == ':') {
    // Colons first: the statement after them decides, and a line without one (nothing, or a
    // comment after them, Rem too) holds no statement to number. A label cannot follow a colon: a
    // word with a colon after it there is a call.
    size_t at = 0;
    while (at < t.size() && (t[at] == ':' || code::IsBlank(t[at]))) ++at;
    const std::string_view rest = t.substr(at);
    if (IsCommentOrBlank(rest)) return kPaddedLine;
    const LineClass cls = ClassifyLine(rest, afterSelectCase);
    return cls == kLabelLine ? kNumberedLine : cls;
  }
  std::string_view firstText, twoText;
  SplitWords(t, firstText, twoText);
  if (BeginsWithLabelWord(t)) {
    // The statement after the label may open a Select Case, whose first Case takes no number.
    if (t[0] != '\'') {
      const std::string_view rest = code::Trim(t.substr(t.find(':') + 1));
      if (!rest.empty()) ClassifyLine(rest, afterSelectCase);
    }
    return kLabelLine;
  }

  // Every keyword below begins with one of these letters; most statements begin otherwise.
  if (!firstText.empty()) {
    unsigned char c0 = static_cast<unsigned char>(firstText[0]);
    unsigned char lower = c0 | 0x20;
    if (c0 < 0x80 && c0 != '\'' && c0 != '#' && lower != 'f' && lower != 's' && lower != 'p' &&
        lower != 'd' && lower != 'r' && lower != 'o' && lower != 'c' && lower != 'e' &&
        lower != 'n') {
      return kNumberedLine;
    }
  }
  if (MayDeclare(line) &&
      (IsDeclaration(line) || (code::IsContinued(line) && BeginsContinuedDeclaration(line)))) {
    return kDeclarationLine;
  }
  if (IsEndStatement(line)) return kEndLine;
  if (IsWord(firstText, "DIM") || IsWord(firstText, "REDIM") || IsWord(firstText, "ON") ||
      IsWord(firstText, "CONST") || IsWord(firstText, "ELSE") || IsWord(firstText, "NEXT")) {
    return kPaddedLine;
  }
  if (IsWord(firstText, "CASE")) {
    if (afterSelectCase) {
      afterSelectCase = false;
      return kPaddedLine;
    }
  } else if (!firstText.empty() && (firstText[0] == '\'' || firstText[0] == '#')) {
    // Comments, and conditional compilation, which may carry no line number.
    return kPaddedLine;
  }
  if (IsWord(twoText, "END IF") || IsWord(twoText, "END WITH") || IsWord(twoText, "END SELECT"))
    return kPaddedLine;
  if (IsWord(twoText, "SELECT CASE")) afterSelectCase = true;
  return kNumberedLine;
}

std::string_view DefinedNumber(std::string_view line) noexcept {
  return MayBeginWithNumber(line) ? code::ReadNumberedStart(line).number : std::string_view();
}

void DefinedNames::AddLine(std::string_view line) {
  const std::string_view number = DefinedNumber(line);
  if (!number.empty()) mNames.emplace_back(WithoutLeadingZeros(number));
  // A label needs its colon.
  if (line.find(':') == kNpos) return;
  std::string_view label = code::LabelOf(line);
  if (!label.empty()) mNames.emplace_back(label);
}

void DefinedNames::AddText(std::string_view text) {
  code::PhysicalLines lines(text);
  std::string_view line;
  while (lines.Next(line)) AddLine(line);
}

std::string_view DefinedNames::Find(std::string_view name) const {
  const bool number = !name.empty() && code::IsDigit(name[0]);
  if (number) name = WithoutLeadingZeros(name);
  for (const std::string& n : mNames) {
    if (number ? n == name : vb::EqualsNoCase(name, n)) return n;
  }
  return {};
}

namespace {

// Every jump to a line writes its number right after a jump word (a list of On … GoTo goes on
// after the first): a line without such a word before a number needs no reading.
bool MayJump(std::string_view line) noexcept {
  const size_t n = line.size();
  for (size_t i = 1; i < n; ++i) {
    if (!code::IsDigit(line[i]) || !code::IsBlank(line[i - 1])) continue;
    size_t end = i - 1;
    while (end > 0 && code::IsBlank(line[end - 1])) --end;
    size_t start = end;
    while (start > 0 && code::IsNameChar(line[start - 1])) --start;
    const size_t length = end - start;
    if (length < 4 || length > 6) continue;
    std::string_view word = line.substr(start, length);
    const char first = static_cast<char>(word[0] | 0x20);
    if (first != 'g' && first != 'r' && first != 't' && first != 'e') continue;
    for (std::string_view jump : {"GoTo", "GoSub", "Resume", "Then", "Else"}) {
      if (code::IsKeyword(word, jump)) return true;
    }
  }
  return false;
}

// The tokens of the line under way, kept from one line to the next; reached through a call, so
// that the compiler does not look the thread's copy up again at every use.
[[gnu::noinline]] std::vector<code::Token>& ThreadTokens() {
  thread_local std::vector<code::Token> tokens;
  return tokens;
}

}  // namespace

size_t LineCharacters(std::string_view line) noexcept {
  size_t characters = 0;
  for (char c : line) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return characters;
}

bool AnyDigitAfterBlank(std::string_view text) noexcept {
  // The loop goes through to the end without a branch, so that the compiler looks at many
  // characters at once.
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  unsigned char found = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    const unsigned char digit = static_cast<unsigned char>(p[i] - '0') < 10;
    const unsigned char blank = (p[i - 1] == ' ') | (p[i - 1] == '\t');
    found |= digit & blank;
  }
  return found != 0;
}

namespace {

// The tokens of a line's code, its comment left out, in the thread's list.
const std::vector<code::Token>& CodeTokens(std::string_view line, code::Carry carry) {
  std::vector<code::Token>& tokens = ThreadTokens();
  tokens.clear();
  code::Scanner scanner(line, carry);
  for (code::Token t; scanner.Next(t) && t.kind != code::TokenKind::Comment;) tokens.push_back(t);
  return tokens;
}

}  // namespace

void CollectJumpTargets(std::string_view line, code::Carry carry,
                        std::vector<std::string>& targets) {
  if (!MayJump(line)) return;
  code::ForEachJumpTarget(CodeTokens(line, carry), [&](const code::Token& t, code::JumpWord) {
    if (t.kind == code::TokenKind::Number) targets.emplace_back(WithoutLeadingZeros(t.text));
    return true;
  });
}

void CollectNamedJumps(std::string_view line, code::Carry carry,
                       std::vector<std::string_view>& targets) {
  code::ForEachJumpTarget(CodeTokens(line, carry), [&](const code::Token& t, code::JumpWord word) {
    if (t.kind == code::TokenKind::Name && word != code::JumpWord::OnErrorGoTo) {
      targets.push_back(t.text);
    }
    return true;
  });
}

namespace {

// Calls found(target) for the target token of every "On Error GoTo" statement of a line.
template <typename Found>
void ForEachOnErrorGoTo(std::string_view line, code::Carry carry, Found&& found) {
  static constexpr std::string_view kWords[] = {"On", "Error", "GoTo"};
  code::Scanner scanner(line, carry);
  code::Token t;
  size_t matched = 0;
  while (scanner.Next(t) && t.kind != code::TokenKind::Comment) {
    if (matched == 3) {
      matched = 0;
      if (t.kind == code::TokenKind::Name || t.kind == code::TokenKind::Number) found(t);
      continue;
    }
    const bool word = t.kind == code::TokenKind::Name && t.text == kWords[matched] &&
                      (matched > 0 || t.statementStart);
    matched = word ? matched + 1 : 0;
  }
}

// Most lines hold no "On Error GoTo" at all.
bool MayHoldOnErrorGoTo(std::string_view line) noexcept {
  return line.find("GoTo") != kNpos;
}

}  // namespace

bool MayNameErl(std::string_view text) noexcept {
  // Without a branch, as AnyDigitAfterBlank: every procedure's text goes through here.
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  unsigned char found = 0;
  for (size_t i = 2; i < text.size(); ++i) {
    found |= static_cast<unsigned char>(((p[i - 2] | 0x20) == 'e') & ((p[i - 1] | 0x20) == 'r') &
                                        ((p[i] | 0x20) == 'l'));
  }
  return found != 0;
}

bool ReadsErl(std::string_view line, code::Carry carry) {
  if (!MayNameErl(line)) return false;
  code::Scanner scanner(line, carry);
  // The two tokens before the one under way: "VBA.Erl" is VBA's, "x.Erl" a member of x.
  std::string_view before;
  std::string_view twoBefore;
  for (code::Token t; scanner.Next(t) && t.kind != code::TokenKind::Comment;) {
    if (t.kind == code::TokenKind::Name && t.text.size() == 3 && code::IsKeyword(t.text, "Erl")) {
      if (before != ".") return true;
      if (code::IsKeyword(twoBefore, "VBA") || code::IsKeyword(twoBefore, "Information"))
        return true;
    }
    twoBefore = before;
    before = t.text;
  }
  return false;
}

size_t OnErrorAt(std::string_view line, code::Carry carry) {
  code::Scanner scanner(line, carry);
  size_t on = kNpos;
  for (code::Token t; scanner.Next(t) && t.kind != code::TokenKind::Comment;) {
    const bool name = t.kind == code::TokenKind::Name;
    if (on != kNpos && name && code::IsKeyword(t.text, "Error")) return on;
    on = name && t.statementStart && code::IsKeyword(t.text, "On") ? t.pos : kNpos;
  }
  return kNpos;
}

bool MaySayGoToZero(std::string_view text) noexcept {
  constexpr std::string_view kGoTo = "GoTo";
  for (size_t at = text.find(kGoTo); at != kNpos; at = text.find(kGoTo, at + 1)) {
    size_t i = at + kGoTo.size();
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '_' ||
                               text[i] == '\r' || text[i] == '\n')) {
      ++i;
    }
    if (i < text.size() && text[i] == '0') return true;
  }
  return false;
}

bool ReplaceOnErrorGoTo(std::string_view line, std::string_view from, std::string_view to,
                        std::string& out, code::Carry carry) {
  if (from.empty() || !MayHoldOnErrorGoTo(line)) return false;
  std::string result;
  size_t copied = 0;
  bool changed = false;
  ForEachOnErrorGoTo(line, carry, [&](const code::Token& target) {
    if (target.text != from) return;
    if (!changed) result.reserve(line.size() + to.size());
    result.append(line.substr(copied, target.pos - copied)).append(to);
    copied = target.pos + target.text.size();
    changed = true;
  });
  if (!changed) return false;
  result.append(line.substr(copied));
  out = std::move(result);
  return true;
}

void OnErrorGoToTargets(std::string_view line, std::vector<std::string_view>& targets,
                        code::Carry carry) {
  if (!MayHoldOnErrorGoTo(line)) return;
  ForEachOnErrorGoTo(line, carry,
                     [&](const code::Token& target) { targets.push_back(target.text); });
}

}  // namespace brevanto::errorschemes
