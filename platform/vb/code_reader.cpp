#include "platform/vb/code_reader.h"

#include <cstring>

namespace vb::code {

namespace {

using detail::IsAsciiAlnum;
using detail::NameEnd;

}  // namespace

bool detail::IsReservedStatement(std::string_view word) noexcept {
  static constexpr std::string_view kWords[] = {
      "BEEP", "CLOSE",     "DO",    "ELSE",   "END",    "ENDIF", "LOOP",
      "NEXT", "RANDOMIZE", "RESET", "RESUME", "RETURN", "STOP",  "WEND",
  };
  if (word.size() < 2 || word.size() > 9) return false;
  for (std::string_view k : kWords)
    if (IsKeyword(word, k)) return true;
  return false;
}

bool IsReservedWord(std::string_view word) noexcept {
  static constexpr std::string_view kWords[] = {
      "And",    "As",         "Boolean",    "ByRef",    "Byte",    "ByVal",      "Call",
      "Case",   "Close",      "Const",      "Currency", "Date",    "Declare",    "Dim",
      "Do",     "Double",     "Each",       "Else",     "ElseIf",  "Empty",      "End",
      "Enum",   "Eqv",        "Erase",      "Error",    "Event",   "Exit",       "False",
      "For",    "Friend",     "Function",   "Get",      "Global",  "GoSub",      "GoTo",
      "If",     "Imp",        "Implements", "In",       "Input",   "Integer",    "Is",
      "Let",    "Like",       "Lock",       "Long",     "Loop",    "LSet",       "Me",
      "Mod",    "New",        "Next",       "Not",      "Nothing", "Null",       "Object",
      "On",     "Open",       "Option",     "Optional", "Or",      "ParamArray", "Preserve",
      "Print",  "Private",    "Property",   "Public",   "Put",     "RaiseEvent", "ReDim",
      "Rem",    "Resume",     "Return",     "RSet",     "Select",  "Set",        "Single",
      "Static", "Step",       "Stop",       "String",   "Sub",     "Then",       "To",
      "True",   "Type",       "TypeOf",     "Until",    "Variant", "Wend",       "While",
      "With",   "WithEvents", "Write",      "Xor"};
  if (word.size() < 2 || word.size() > 10) return false;
  for (std::string_view k : kWords)
    if (IsKeyword(word, k)) return true;
  return false;
}

namespace {

// Where the next word stands (past the blanks) when the word at `at` is `keyword`; npos when it
// is not.
size_t AfterKeyword(std::string_view s, size_t at, std::string_view keyword) noexcept {
  const size_t end = at + keyword.size();
  if (end > s.size() || !IsKeyword(s.substr(at, keyword.size()), keyword) ||
      (end < s.size() && IsNameChar(s[end]))) {
    return npos;
  }
  size_t i = end;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return i;
}

// Takes `keyword` off the front of `s` when it stands there as a whole word, with the blanks
// after it.
bool TakeWord(std::string_view& s, std::string_view keyword) noexcept {
  const size_t next = AfterKeyword(s, 0, keyword);
  if (next == npos) return false;
  s.remove_prefix(next);
  return true;
}

}  // namespace

// -- Lines ---------------------------------------------------------------------------------

void SplitLines(std::string_view text, std::vector<std::string_view>& lines) {
  lines.clear();
  PhysicalLines reader(text);
  std::string_view line;
  while (reader.Next(line)) lines.push_back(line);
}

std::string WithCrLfBreaks(std::string_view text) {
  bool lone = false;
  for (size_t at = text.find_first_of("\r\n"); at != npos && !lone;
       at = text.find_first_of("\r\n", at + 1)) {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
      ++at;
    else
      lone = true;
  }
  std::string joined;
  if (!lone) return joined;
  joined.reserve(text.size() + text.size() / 16);
  FileLines lines(text);
  for (std::string_view line, eol; lines.Next(line, eol);) {
    joined.append(line);
    if (!eol.empty()) joined.append("\r\n");
  }
  return joined;
}

std::string_view LogicalLines::Join(std::string_view first) {
  std::string& joined = mJoined[mTurn];
  mTurn ^= 1;
  joined.assign(TrimLeft(WithoutContinuation(first)));
  std::string_view raw;
  bool broken = false;
  while (Physical(raw, broken)) {
    std::string_view piece = TrimLeft(raw);
    if (broken && IsContinued(piece)) {
      joined += WithoutContinuation(piece);
      continue;
    }
    joined += TrimRight(piece);
    break;
  }
  return Trim(joined);
}

bool LogicalLines::Next(std::string_view& line) {
  std::string_view raw;
  bool broken = false;
  while (Physical(raw, broken)) {
    // A continuation needs a line to go on in: the text's last line continues nothing.
    const std::string_view found = broken && IsContinued(raw) ? Join(raw) : Trim(raw);
    if (found.empty()) continue;
    line = found;
    return true;
  }
  return false;
}

namespace {

// Where a line's first token stands, and where it ends when it is quiet: most lines need no
// token read. Past blanks and a line number, a first name that is no Rem, If, ElseIf or Else,
// or an operator (".Clear"), begins a statement whose course nothing but a quote, an apostrophe,
// a colon, a "[" or a "#" can turn: the scanner's quick pass would pass over all else.
struct LineHead {
  size_t first;  // the first character that is no blank
  size_t quiet;  // where the quiet first token ends; npos when the line does not begin so
};
[[gnu::always_inline]] inline LineHead ReadHead(std::string_view text, size_t at) noexcept {
  const size_t n = text.size();
  size_t i = at;
  while (i < n && IsBlank(text[i])) ++i;
  const LineHead none{i, npos};
  size_t digits = i;
  while (digits < n && IsDigit(text[digits])) ++digits;
  size_t from = i;
  if (digits > i && (digits == n || IsBlank(text[digits]))) {
    from = digits;
    while (from < n && IsBlank(text[from])) ++from;
  }
  if (from >= n) return none;
  const char c = text[from];
  // A CR may end the line: it is no operator there.
  if ((detail::Class(c) & detail::kPlain) && c != '\r') return {i, from + 1};
  if (!IsNameStart(c)) return none;
  const size_t end = NameEnd(text, from + 1);
  const std::string_view word = text.substr(from, end - from);
  if (IsKeyword(word, "Rem") || IsKeyword(word, "If") || IsKeyword(word, "Else") ||
      IsKeyword(word, "ElseIf")) {
    return none;
  }
  return {i, end};
}

// The layout the tokens tell from where the scanner stands on.
[[gnu::flatten]] void ReadTokens(Scanner& scanner, std::string_view line, LineLayout& layout,
                                 std::vector<size_t>& separators) {
  Token t;
  bool afterSeparator = false;
  while (scanner.NextBoundary(t)) {
    switch (t.kind) {
      case TokenKind::Comment:
        layout.comment = t.pos;
        layout.rem = line[t.pos] != '\'';
        layout.remAfterSeparator = layout.rem && afterSeparator;
        return;
      case TokenKind::Separator:
        if (!t.inIf) separators.push_back(t.pos);
        layout.colon = true;
        break;
      case TokenKind::String:
      case TokenKind::Date:
      case TokenKind::Bracket:
        if (!layout.colon && t.text.find(':') != npos) layout.colon = true;
        break;
      case TokenKind::Other:
        if (t.text == ":=") layout.colon = true;
        break;
      default:
        break;
    }
    afterSeparator = t.kind == TokenKind::Separator;
  }
}

// The layout of a quiet line from its first mark on (`mark`, npos when it has none), read by the
// scanner inside the line's first statement.
LineLayout LayoutFromMark(std::string_view line, size_t mark, std::vector<size_t>& separators) {
  separators.clear();
  LineLayout layout;
  if (mark >= line.size()) return layout;
  if (line[mark] == '\'') {
    layout.comment = mark;
    return layout;
  }
  Scanner scanner(line, Carry{true, false, false, false}, mark);
  ReadTokens(scanner, line, layout, separators);
  return layout;
}

}  // namespace

bool LogicalLines::Next(std::string_view& line, LineLayout& layout,
                        std::vector<size_t>& separators) {
  const char* data = mText.data();
  const size_t n = mText.size();
  while (!mDone) {
    const size_t start = mPos;
    // On a quiet line the first mark or CR after the first token tells where the line ends, or
    // where its comment begins, or where its tokens must be read from.
    const LineHead head = ReadHead(mText, start);
    const size_t quiet = head.quiet;
    size_t mark = npos;
    size_t end = npos;
    if (quiet != npos) {
      size_t hit = detail::MarkFrom<true>(data, quiet, n);
      // A CR alone breaks no line.
      while (hit < n && data[hit] == '\r' && !(hit + 1 < n && data[hit + 1] == '\n'))
        hit = detail::MarkFrom<true>(data, hit + 1, n);
      if (hit < n && data[hit] != '\r') {
        mark = hit;
      } else {
        end = hit;
      }
    }
    if (end == npos) {
      end = detail::BreakFrom(mText, mark == npos ? start : mark);
      if (end == npos) end = n;
    }
    const bool broken = end < n;
    const std::string_view raw = Take(end);
    line = TrimRight(raw.substr(head.first - start));
    // A continuation: a blank and "_" at the end (the blank may be one the line begins with),
    // before a line break.
    const size_t last = head.first - start + line.size() - 1;
    if (broken && !line.empty() && line.back() == '_' && last >= 1 && IsBlank(raw[last - 1])) {
      line = Join(raw);
      if (line.empty()) continue;
      layout = ReadLayout(line, separators);
      return true;
    }
    if (line.empty()) continue;
    if (quiet == npos) {
      layout = ReadLayout(line, separators);
      return true;
    }
    layout = LayoutFromMark(
        line, mark == npos ? npos : static_cast<size_t>(data + mark - line.data()), separators);
    return true;
  }
  return false;
}

// -- Tokens --------------------------------------------------------------------------------

size_t DateLiteralEnd(std::string_view s, size_t hash) noexcept {
  return detail::DateEnd(s, hash);
}

// -- What a line holds ---------------------------------------------------------------------

namespace {

// Most lines hold neither an apostrophe nor a Rem: they need not be read token by token.
bool MayHoldComment(std::string_view s) noexcept {
  if (std::memchr(s.data(), '\'', s.size()) != nullptr) return true;
  for (size_t i = 0; i + 2 < s.size(); ++i) {
    if ((s[i] | 0x20) == 'r' && (s[i + 1] | 0x20) == 'e' && (s[i + 2] | 0x20) == 'm') return true;
  }
  return false;
}

}  // namespace

size_t CommentStart(std::string_view line, Carry carry) noexcept {
  if (!carry.continued && !MayHoldComment(line)) return npos;
  Scanner scanner(line, carry);
  Token t;
  while (scanner.Next(t))
    if (t.kind == TokenKind::Comment) return t.pos;
  return npos;
}

LineLayout ReadLayout(std::string_view line, std::vector<size_t>& separators) {
  if (const size_t quiet = ReadHead(line, 0).quiet; quiet != npos)
    return LayoutFromMark(line, detail::MarkFrom(line.data(), quiet, line.size()), separators);
  separators.clear();
  LineLayout layout;
  Scanner scanner(line);
  ReadTokens(scanner, line, layout, separators);
  return layout;
}

Carry CarryAfter(std::string_view line, Carry carry) noexcept {
  if (!IsContinued(line)) return {};
  Scanner scanner(line, carry);
  Token t;
  while (scanner.Next(t)) {
  }
  return scanner.CarryOut();
}

std::string_view LabelOf(std::string_view line) noexcept {
  std::string_view s = ReadLineStart(line).statement;
  if (s.empty() || !IsNameStart(s[0])) return {};
  size_t j = NameEnd(s, 1);
  if (j >= s.size() || s[j] != ':' || (j + 1 < s.size() && s[j + 1] == '=')) return {};
  std::string_view word = s.substr(0, j);
  if (detail::IsReservedStatement(word) || IsKeyword(word, "Rem")) return {};
  return word;
}

Directive ReadDirective(std::string_view statement) noexcept {
  std::string_view s = TrimLeft(statement);
  if (s.empty() || s[0] != '#') return Directive::None;
  s = TrimLeft(s.substr(1));
  if (TakeWord(s, "If")) return Directive::If;
  if (TakeWord(s, "ElseIf")) return Directive::ElseIf;
  if (TakeWord(s, "Else")) return Directive::Else;
  if (TakeWord(s, "EndIf")) return Directive::EndIf;
  if (TakeWord(s, "End")) return TakeWord(s, "If") ? Directive::EndIf : Directive::None;
  if (TakeWord(s, "Const")) return Directive::Const;
  return Directive::None;
}

// -- Procedures ----------------------------------------------------------------------------

bool detail::ReadProcDeclarationAt(std::string_view line, size_t at,
                                   ProcDeclaration& out) noexcept {
  ProcDeclaration d;
  d.keywords = at;
  // The first two letters of a word tell which keyword it can be.
  auto two = [&] { return line.size() - at >= 2 ? TwoLower(line.data() + at) : 0u; };
  auto take = [&](std::string_view keyword) {
    const size_t next = AfterKeyword(line, at, keyword);
    if (next == npos) return false;
    at = next;
    return true;
  };
  auto scope = [&](std::string_view keyword) {
    const size_t from = at;
    if (take(keyword)) d.scope = line.substr(from, keyword.size());
  };
  switch (two()) {
    case Two('p', 'u'):
      scope("Public");
      break;
    case Two('p', 'r'):
      scope("Private");
      break;
    case Two('f', 'r'):
      scope("Friend");
      break;
    default:
      break;
  }
  if (two() == Two('s', 't')) d.isStatic = take("Static");
  switch (two()) {
    case Two('s', 'u'):
      if (!take("Sub")) return false;
      d.kind = ProcKind::Sub;
      break;
    case Two('f', 'u'):
      if (!take("Function")) return false;
      d.kind = ProcKind::Function;
      break;
    case Two('p', 'r'):
      if (!take("Property")) return false;
      if (take("Get"))
        d.kind = ProcKind::PropertyGet;
      else if (take("Let"))
        d.kind = ProcKind::PropertyLet;
      else if (take("Set"))
        d.kind = ProcKind::PropertySet;
      else
        return false;
      break;
    default:
      return false;
  }
  std::string_view s = line.substr(at);
  if (!s.empty() && s[0] == '[') {
    size_t close = s.find(']');
    if (close == npos || close == 1) return false;
    d.name = s.substr(1, close - 1);
    d.end = at + close + 1;
  } else {
    if (s.empty() || !IsNameStart(s[0])) return false;
    size_t j = NameEnd(s, 1);
    d.name = s.substr(0, j);
    d.end = at + j;
  }
  out = d;
  return true;
}

ProcKind detail::ProcEndKind(std::string_view afterEnd) noexcept {
  size_t at = 0;
  while (at < afterEnd.size() && IsBlank(afterEnd[at])) ++at;
  if (AfterKeyword(afterEnd, at, "Sub") != npos) return ProcKind::Sub;
  if (AfterKeyword(afterEnd, at, "Function") != npos) return ProcKind::Function;
  if (AfterKeyword(afterEnd, at, "Property") != npos) return ProcKind::PropertyGet;
  return ProcKind::None;
}

MemberBlock ReadMemberBlock(std::string_view statement) noexcept {
  std::string_view s = TrimLeft(statement);
  if (!TakeWord(s, "Public") && !TakeWord(s, "Private")) TakeWord(s, "Global");
  const MemberBlock block = TakeWord(s, "Type")   ? MemberBlock::Type
                            : TakeWord(s, "Enum") ? MemberBlock::Enum
                                                  : MemberBlock::None;
  if (s.empty() || !(IsNameStart(s[0]) || s[0] == '[')) return MemberBlock::None;
  return block;
}

namespace {

// Whether a statement is the End of the block: End Type of a Type, End Enum of an Enum.
bool EndsMembers(std::string_view statement, MemberBlock block) noexcept {
  std::string_view s = ReadLineStart(statement).statement;
  return TakeWord(s, "End") && TakeWord(s, block == MemberBlock::Type ? "Type" : "Enum");
}

}  // namespace

MemberBlock detail::MembersOpenedBy(std::string_view line) noexcept {
  if (line.find(':') == npos) return ReadMemberBlock(line);
  // A block written whole on one line opens and ends there.
  MemberBlock block = MemberBlock::None;
  bool first = true;
  ForEachStatement(line, [&](std::string_view statement) {
    if (first)
      block = ReadMemberBlock(statement);
    else if (block != MemberBlock::None && EndsMembers(statement, block))
      block = MemberBlock::None;
    first = false;
  });
  return block;
}

ProcLine ProcReader::ReadInBlock(std::string_view line) noexcept {
  ProcLine what = ProcLine::Other;
  bool ended = false;
  auto read = [&](std::string_view statement) {
    if (ended) return;
    if (ReadProcEnd(statement) != ProcKind::None) {
      what = ProcLine::End;
      ended = true;
    } else {
      ended = EndsMembers(statement, mBlock);
    }
  };
  if (line.find(':') == npos)
    read(line);
  else
    ForEachStatement(line, read);
  mMembers = ended ? MemberBlock::None : mBlock;
  if (ended) mBlock = MemberBlock::None;
  return what;
}

bool EndsProcedure(std::string_view line) noexcept {
  bool found = false;
  ForEachStatement(line, [&](std::string_view statement) {
    if (!found && ReadProcEnd(statement) != ProcKind::None) found = true;
  });
  return found;
}

}  // namespace vb::code
