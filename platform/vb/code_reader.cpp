#include "platform/vb/code_reader.h"

#include <cstring>

namespace vb::code {

namespace {

inline char AsciiUpper(char c) noexcept {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

inline bool IsAsciiAlnum(char c) noexcept {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool IsTypeSuffix(char c) noexcept {
  return c == '$' || c == '%' || c == '&' || c == '!' || c == '#' || c == '@';
}

// Words that begin a statement of their own and so never name a label, though a colon may
// follow them ("Else: x = 1").
bool IsReservedStatement(std::string_view word) noexcept {
  static constexpr std::string_view kWords[] = {
      "BEEP", "CLOSE",     "DO",    "ELSE",   "END",    "ENDIF", "LOOP",
      "NEXT", "RANDOMIZE", "RESET", "RESUME", "RETURN", "STOP",  "WEND",
  };
  if (word.size() < 2 || word.size() > 9) return false;
  for (std::string_view k : kWords)
    if (IsKeyword(word, k)) return true;
  return false;
}

// The end of the name that starts at `i`.
inline size_t NameEnd(std::string_view s, size_t i) noexcept {
  while (i < s.size() && IsNameChar(s[i])) ++i;
  return i;
}

// Takes `keyword` off the front of `s` when it stands there as a whole word, with the blanks
// after it.
bool TakeWord(std::string_view& s, std::string_view keyword) noexcept {
  if (s.size() < keyword.size() || !IsKeyword(s.substr(0, keyword.size()), keyword)) return false;
  if (s.size() > keyword.size() && IsNameChar(s[keyword.size()])) return false;
  s = TrimLeft(s.substr(keyword.size()));
  return true;
}

}  // namespace

bool IsKeyword(std::string_view word, std::string_view keyword) noexcept {
  if (word.size() != keyword.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (AsciiUpper(word[i]) != AsciiUpper(keyword[i])) return false;
  return true;
}

// -- Lines ---------------------------------------------------------------------------------

bool PhysicalLines::Next(std::string_view& line) noexcept {
  if (mDone) return false;
  const char* data = mText.data();
  const size_t size = mText.size();
  size_t pos = mPos;
  while (pos < size) {
    const void* cr = std::memchr(data + pos, '\r', size - pos);
    if (cr == nullptr) break;
    size_t at = static_cast<size_t>(static_cast<const char*>(cr) - data);
    if (at + 1 < size && data[at + 1] == '\n') {
      line = mText.substr(mPos, at - mPos);
      mPos = at + 2;
      mBreak = true;
      return true;
    }
    pos = at + 1;
  }
  line = mText.substr(mPos);
  mDone = true;
  mBreak = false;
  return true;
}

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
  if (hash > 0 && (IsNameChar(s[hash - 1]) || s[hash - 1] == ']' || s[hash - 1] == ')'))
    return npos;
  bool digit = false;
  size_t j = hash + 1;
  for (; j < s.size() && s[j] != '#'; ++j) {
    char c = s[j];
    if (IsDigit(c)) {
      digit = true;
    } else if (!IsAsciiAlnum(c) && c != ' ' && c != '/' && c != ':' && c != ',' && c != '.' &&
               c != '-') {
      return npos;
    }
  }
  if (j >= s.size() || j == hash + 1 || !digit) return npos;
  if (!IsAsciiAlnum(s[hash + 1]) || !IsAsciiAlnum(s[j - 1])) return npos;
  return j;
}

Scanner::Scanner(std::string_view line, Carry carry) noexcept
    : mLine(line),
      mAt(carry.continued ? At::Inside : At::LineBegin),
      mStart(!carry.continued || carry.atStart),
      mIf(carry.continued && carry.inIf),
      mCommentAll(carry.continued && carry.comment) {}

void Scanner::Emit(Token& token, TokenKind kind, size_t from, size_t to) noexcept {
  token.kind = kind;
  token.pos = from;
  token.text = mLine.substr(from, to - from);
  token.open = false;
  token.inIf = mIf;
  mPos = to;
}

size_t Scanner::SkipNumber(size_t i) const noexcept {
  const std::string_view s = mLine;
  const size_t n = s.size();
  if (s[i] == '&') {
    // &H1F, &O17, with a type suffix
    i += 2;
    while (i < n && IsAsciiAlnum(s[i])) ++i;
  } else {
    while (i < n && IsDigit(s[i])) ++i;
    if (i + 1 < n && s[i] == '.' && IsDigit(s[i + 1])) {
      ++i;
      while (i < n && IsDigit(s[i])) ++i;
    }
    if (i + 1 < n && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd') &&
        (IsDigit(s[i + 1]) ||
         ((s[i + 1] == '+' || s[i + 1] == '-') && i + 2 < n && IsDigit(s[i + 2])))) {
      i += 2;
      while (i < n && IsDigit(s[i])) ++i;
    }
    // Whatever name characters follow belong to the token, as VB reads them together.
    i = NameEnd(s, i);
  }
  if (i < n && IsTypeSuffix(s[i]) && (i + 1 >= n || !IsNameChar(s[i + 1]))) ++i;
  return i;
}

bool Scanner::Next(Token& t) noexcept {
  const std::string_view s = mLine;
  const size_t n = s.size();
  size_t i = mPos;
  while (i < n && IsBlank(s[i])) ++i;
  if (i >= n) {
    mPos = n;
    return false;
  }
  const bool start = mStart;
  t.statementStart = start;
  const char c = s[i];

  if (mCommentAll) {
    Emit(t, TokenKind::Comment, i, n);
    mCarry = {IsContinued(s), true, false, false};
    return true;
  }
  if (c == '"') {
    size_t j = i + 1;
    bool closed = false;
    while (j < n) {
      const void* q = std::memchr(s.data() + j, '"', n - j);
      if (q == nullptr) break;
      j = static_cast<size_t>(static_cast<const char*>(q) - s.data()) + 1;
      if (j < n && s[j] == '"') {
        ++j;
        continue;
      }
      closed = true;
      break;
    }
    Emit(t, TokenKind::String, i, closed ? j : n);
    t.open = !closed;
    mStart = false;
    mAt = At::Inside;
    return true;
  }
  if (c == '\'') {
    Emit(t, TokenKind::Comment, i, n);
    mCarry = {IsContinued(s), true, false, false};
    return true;
  }
  if (c == ':') {
    if (i + 1 < n && s[i + 1] == '=') {
      Emit(t, TokenKind::Other, i, i + 2);
      mStart = false;
      mAt = At::Inside;
      return true;
    }
    Emit(t, TokenKind::Separator, i, i + 1);
    t.statementStart = false;
    mStart = true;
    mAt = At::Inside;
    return true;
  }
  if (IsNameStart(c)) {
    size_t j = NameEnd(s, i + 1);
    std::string_view word = s.substr(i, j - i);
    if (start && word.size() == 3 && IsKeyword(word, "Rem")) {
      Emit(t, TokenKind::Comment, i, n);
      mCarry = {IsContinued(s), true, false, false};
      return true;
    }
    if (mAt != At::Inside && j < n && s[j] == ':' && (j + 1 >= n || s[j + 1] != '=') &&
        !IsReservedStatement(word)) {
      Emit(t, TokenKind::Label, i, j);
      mAt = At::Inside;
      return true;
    }
    if (j < n && IsTypeSuffix(s[j]) && (j + 1 >= n || !IsNameChar(s[j + 1]))) ++j;
    Emit(t, TokenKind::Name, i, j);
    mAt = At::Inside;
    if (start) {
      if (IsKeyword(word, "If") || IsKeyword(word, "ElseIf")) {
        mIf = true;
        mStart = false;
      } else if (!IsKeyword(word, "Else")) {
        mStart = false;
      }
    } else if (mIf && (IsKeyword(word, "Then") || IsKeyword(word, "Else"))) {
      mStart = true;
    }
    return true;
  }
  if (IsDigit(c)) {
    if (mAt == At::LineBegin) {
      size_t j = i;
      while (j < n && IsDigit(s[j])) ++j;
      if (j == n || IsBlank(s[j])) {
        Emit(t, TokenKind::LineNumber, i, j);
        mAt = At::AfterNumber;
        return true;
      }
    }
    Emit(t, TokenKind::Number, i, SkipNumber(i));
    mStart = false;
    mAt = At::Inside;
    return true;
  }
  if (c == '[') {
    size_t close = s.find(']', i + 1);
    if (close != npos) {
      Emit(t, TokenKind::Bracket, i, close + 1);
    } else {
      Emit(t, TokenKind::Other, i, i + 1);
    }
    mStart = false;
    mAt = At::Inside;
    return true;
  }
  if (c == '#') {
    if (start && i + 1 < n && IsNameStart(s[i + 1])) {
      // A compiler directive: #If, #Else, #ElseIf, #End If, #Const.
      Emit(t, TokenKind::Name, i, NameEnd(s, i + 1));
      mStart = false;
      mAt = At::Inside;
      return true;
    }
    size_t end = DateLiteralEnd(s, i);
    Emit(t, end != npos ? TokenKind::Date : TokenKind::Other, i, end != npos ? end + 1 : i + 1);
    mStart = false;
    mAt = At::Inside;
    return true;
  }
  if (c == '_') {
    size_t j = i + 1;
    while (j < n && IsBlank(s[j])) ++j;
    if (j == n && i > 0 && IsBlank(s[i - 1])) {
      Emit(t, TokenKind::Continuation, i, n);
      mCarry = {true, false, mStart, mIf};
      return true;
    }
    Emit(t, TokenKind::Name, i, NameEnd(s, i + 1));
    mStart = false;
    mAt = At::Inside;
    return true;
  }
  if (c == '&' && i + 2 < n &&
      (s[i + 1] == 'H' || s[i + 1] == 'h' || s[i + 1] == 'O' || s[i + 1] == 'o') &&
      IsAsciiAlnum(s[i + 2])) {
    Emit(t, TokenKind::Number, i, SkipNumber(i));
    mStart = false;
    mAt = At::Inside;
    return true;
  }
  // One character of anything else; a UTF-8 sequence's bytes are name characters, so this is
  // always ASCII.
  Emit(t, TokenKind::Other, i, i + 1);
  mStart = false;
  mAt = At::Inside;
  return true;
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
  if (!(carry.continued && carry.comment) && !MayHoldComment(line)) return npos;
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

LineStart ReadLineStart(std::string_view line) noexcept {
  std::string_view t = TrimLeft(line);
  size_t d = 0;
  while (d < t.size() && IsDigit(t[d])) ++d;
  if (d > 0 && (d == t.size() || IsBlank(t[d]))) return {t.substr(0, d), TrimLeft(t.substr(d))};
  return {{}, t};
}

std::string_view LabelOf(std::string_view line) noexcept {
  std::string_view s = ReadLineStart(line).statement;
  if (s.empty() || !IsNameStart(s[0])) return {};
  size_t j = NameEnd(s, 1);
  if (j >= s.size() || s[j] != ':' || (j + 1 < s.size() && s[j + 1] == '=')) return {};
  std::string_view word = s.substr(0, j);
  if (IsReservedStatement(word) || IsKeyword(word, "Rem")) return {};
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

bool ReadProcDeclaration(std::string_view line, ProcDeclaration& out) noexcept {
  std::string_view s = TrimLeft(line);
  if (s.empty()) return false;
  // Every declaration begins with one of these letters; most lines begin otherwise.
  char first = AsciiUpper(s[0]);
  if (first != 'P' && first != 'F' && first != 'S') return false;
  ProcDeclaration d;
  d.keywords = line.size() - s.size();
  std::string_view before = s;
  if (TakeWord(s, "Public") || TakeWord(s, "Private") || TakeWord(s, "Friend"))
    d.scope = Trim(before.substr(0, before.size() - s.size()));
  d.isStatic = TakeWord(s, "Static");
  if (TakeWord(s, "Sub")) {
    d.kind = ProcKind::Sub;
  } else if (TakeWord(s, "Function")) {
    d.kind = ProcKind::Function;
  } else if (TakeWord(s, "Property")) {
    if (TakeWord(s, "Get"))
      d.kind = ProcKind::PropertyGet;
    else if (TakeWord(s, "Let"))
      d.kind = ProcKind::PropertyLet;
    else if (TakeWord(s, "Set"))
      d.kind = ProcKind::PropertySet;
    else
      return false;
  } else {
    return false;
  }
  size_t at = line.size() - s.size();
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

ProcKind ReadProcEnd(std::string_view statement) noexcept {
  std::string_view s = ReadLineStart(statement).statement;
  if (s.size() < 7 || AsciiUpper(s[0]) != 'E' || !TakeWord(s, "End")) return ProcKind::None;
  if (TakeWord(s, "Sub")) return ProcKind::Sub;
  if (TakeWord(s, "Function")) return ProcKind::Function;
  if (TakeWord(s, "Property")) return ProcKind::PropertyGet;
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
