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

namespace {

// Takes `keyword` off the front of `s` when it stands there as a whole word, with the blanks
// after it.
bool TakeWord(std::string_view& s, std::string_view keyword) noexcept {
  if (s.size() < keyword.size() || !IsKeyword(s.substr(0, keyword.size()), keyword)) return false;
  if (s.size() > keyword.size() && IsNameChar(s[keyword.size()])) return false;
  s = TrimLeft(s.substr(keyword.size()));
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

bool LogicalLines::Next(std::string_view& line) {
  std::string_view raw;
  while (mLines.Next(raw)) {
    // A continuation needs a line to go on in: the text's last line continues nothing.
    if (!mLines.HadBreak() || !IsContinued(raw)) {
      std::string_view found = Trim(raw);
      if (found.empty()) continue;
      line = found;
      return true;
    }
    std::string& joined = mJoined[mTurn];
    mTurn ^= 1;
    joined.assign(TrimLeft(WithoutContinuation(raw)));
    while (mLines.Next(raw)) {
      std::string_view piece = TrimLeft(raw);
      if (mLines.HadBreak() && IsContinued(piece)) {
        joined += WithoutContinuation(piece);
        continue;
      }
      joined += TrimRight(piece);
      break;
    }
    std::string_view found = Trim(joined);
    if (found.empty()) continue;
    line = found;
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

namespace {

// The word that starts at `i`: the name characters from there on.
std::string_view WordAt(std::string_view s, size_t i) noexcept {
  return s.substr(i, NameEnd(s, i) - i);
}

// Where the next word stands after the word `word` at `i`, past the blanks between them.
size_t After(std::string_view s, size_t i, std::string_view word) noexcept {
  i += word.size();
  while (i < s.size() && IsBlank(s[i])) ++i;
  return i;
}

}  // namespace

bool detail::ReadProcDeclarationAt(std::string_view line, size_t at,
                                   ProcDeclaration& out) noexcept {
  ProcDeclaration d;
  d.keywords = at;
  std::string_view word = WordAt(line, at);
  if (IsKeyword(word, "Public") || IsKeyword(word, "Private") || IsKeyword(word, "Friend")) {
    d.scope = word;
    at = After(line, at, word);
    word = WordAt(line, at);
  }
  if (IsKeyword(word, "Static")) {
    d.isStatic = true;
    at = After(line, at, word);
    word = WordAt(line, at);
  }
  if (IsKeyword(word, "Sub")) {
    d.kind = ProcKind::Sub;
  } else if (IsKeyword(word, "Function")) {
    d.kind = ProcKind::Function;
  } else if (IsKeyword(word, "Property")) {
    at = After(line, at, word);
    word = WordAt(line, at);
    if (IsKeyword(word, "Get"))
      d.kind = ProcKind::PropertyGet;
    else if (IsKeyword(word, "Let"))
      d.kind = ProcKind::PropertyLet;
    else if (IsKeyword(word, "Set"))
      d.kind = ProcKind::PropertySet;
    else
      return false;
  } else {
    return false;
  }
  at = After(line, at, word);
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
  const std::string_view word = WordAt(afterEnd, After(afterEnd, 0, {}));
  if (IsKeyword(word, "Sub")) return ProcKind::Sub;
  if (IsKeyword(word, "Function")) return ProcKind::Function;
  if (IsKeyword(word, "Property")) return ProcKind::PropertyGet;
  return ProcKind::None;
}

bool EndsProcedure(std::string_view line) noexcept {
  bool found = false;
  ForEachStatement(line, [&](std::string_view statement) {
    if (!found && ReadProcEnd(statement) != ProcKind::None) found = true;
  });
  return found;
}

}  // namespace vb::code
