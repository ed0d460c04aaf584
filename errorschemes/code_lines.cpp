#include "errorschemes/code_lines.h"

#include <array>
#include <cstring>

#include "platform/vb/numbers.h"
#include "platform/vb/strings.h"

namespace brevanto::vbcode {

namespace {

inline char AsciiLower(char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Character classes of VB code, by byte: bit 1 a name character (letters, digits, "_" and every
// byte of a non-ASCII letter), bit 2 the start of a name, bit 4 a digit.
constexpr unsigned char kNameChar = 1, kNameStart = 2, kDigitChar = 4;
constexpr auto kCharClass = [] {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) {
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
    bool digit = c >= '0' && c <= '9';
    t[static_cast<size_t>(c)] =
        static_cast<unsigned char>((letter || digit || c == '_' ? kNameChar : 0) |
                                   (letter ? kNameStart : 0) | (digit ? kDigitChar : 0));
  }
  return t;
}();

inline bool IsIdentChar(char c) noexcept {
  return kCharClass[static_cast<unsigned char>(c)] & kNameChar;
}

inline bool IsIdentStart(char c) noexcept {
  return kCharClass[static_cast<unsigned char>(c)] & kNameStart;
}

constexpr size_t kNpos = std::string_view::npos;

inline bool IsDigit(char c) noexcept {
  return c >= '0' && c <= '9';
}

bool AsciiEqualsNoCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// A word compared with upper-case keywords: plain ASCII compares in place, anything else is
// upper-cased once the way VB's UCase does it.
class Word {
 public:
  explicit Word(std::string_view text) : mText(text), mAscii(IsAscii(text)) {
    if (!mAscii) mUpper = vb::UCase(text);
  }
  bool Is(std::string_view keyword) const {
    return mAscii ? AsciiEqualsNoCase(mText, keyword) : mUpper == keyword;
  }
  std::string_view Text() const { return mText; }

 private:
  std::string_view mText;
  bool mAscii;
  std::string mUpper;
};

// The first word (before the first blank) and the first two words (before the second blank)
// of a trimmed statement.
void SplitWords(std::string_view t, std::string_view& first, std::string_view& two) noexcept {
  size_t sp1 = t.find(' ');
  if (sp1 == std::string_view::npos) {
    first = t;
    two = t;
    return;
  }
  first = t.substr(0, sp1);
  size_t sp2 = t.find(' ', sp1 + 1);
  two = sp2 == std::string_view::npos ? t : t.substr(0, sp2);
}

// A token of the code part: a name, a number, or one other character; strings are skipped.
struct Token {
  enum Kind { kName, kNumber, kOther, kEnd } kind = kEnd;
  std::string_view text;
};

class Tokenizer {
 public:
  explicit Tokenizer(std::string_view code) : mCode(code) {}
  Token Next() {
    while (mPos < mCode.size()) {
      char c = mCode[mPos];
      if (c == ' ' || c == '\t') {
        ++mPos;
        continue;
      }
      if (c == '"') {  // a string literal; "" inside it is a quote
        ++mPos;
        while (mPos < mCode.size()) {
          if (mCode[mPos] == '"') {
            if (mPos + 1 < mCode.size() && mCode[mPos + 1] == '"') {
              mPos += 2;
              continue;
            }
            ++mPos;
            break;
          }
          ++mPos;
        }
        continue;
      }
      size_t start = mPos;
      if (IsIdentStart(c)) {
        while (mPos < mCode.size() && IsIdentChar(mCode[mPos])) ++mPos;
        return {Token::kName, mCode.substr(start, mPos - start)};
      }
      if (IsDigit(c)) {
        while (mPos < mCode.size() && IsIdentChar(mCode[mPos])) ++mPos;
        std::string_view text = mCode.substr(start, mPos - start);
        return {IsDigits(text) ? Token::kNumber : Token::kOther, text};
      }
      ++mPos;
      return {Token::kOther, mCode.substr(start, 1)};
    }
    return {};
  }

 private:
  std::string_view mCode;
  size_t mPos = 0;
};

// A cheap look before the tokens: a jump to a line needs a digit and one of the jump words
// (GoTo, GoSub, Resume, Then, Else), which the IDE writes in ASCII.
bool MayJump(std::string_view line) noexcept {
  // Every jump to a line has a jump word, blanks and a number; look back from each number
  // that follows a blank.
  const size_t n = line.size();
  for (size_t i = 1; i < n; ++i) {
    if (static_cast<unsigned char>(line[i] - '0') >= 10) continue;
    if (line[i - 1] != ' ' && line[i - 1] != '\t') continue;
    size_t end = i - 1;
    while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
    size_t start = end;
    while (start > 0 && IsIdentChar(line[start - 1])) --start;
    size_t length = end - start;
    if (length < 4 || length > 6) continue;
    std::string_view w = line.substr(start, length);
    if (AsciiEqualsNoCase(w, "GoTo") || AsciiEqualsNoCase(w, "GoSub") ||
        AsciiEqualsNoCase(w, "Resume") || AsciiEqualsNoCase(w, "Then") ||
        AsciiEqualsNoCase(w, "Else")) {
      return true;
    }
  }
  return false;
}

// True when position `at` of a line stands inside a string literal.
bool InString(std::string_view line, size_t at) noexcept {
  bool inString = false;
  for (size_t i = 0; i < at && i < line.size(); ++i) {
    if (line[i] == '"') inString = !inString;
  }
  return inString;
}

// A line that holds no statement: blanks, tabs, a comment.
bool IsCommentOrBlank(std::string_view line) noexcept {
  for (char c : CodePart(line)) {
    if (c != ' ' && c != '\t') return false;
  }
  return true;
}

// Only a line that starts with one of the declaration keywords can declare a procedure.
bool MayDeclare(std::string_view line) noexcept {
  size_t lead = LeadingBlanks(line);
  if (lead >= line.size()) return false;
  unsigned char c = static_cast<unsigned char>(line[lead]);
  unsigned char lower = c | 0x20;
  return c >= 0x80 || lower == 'p' || lower == 'f' || lower == 's';
}

// The statement that begins on line `first`, its continuation lines joined without their "_";
// `last` receives its last line.
std::string_view JoinStatement(const std::vector<std::string_view>& lines,
                               const std::vector<LineRole>& roles, size_t first, size_t& last,
                               std::string& buffer) {
  last = first;
  if (last + 1 >= lines.size() || roles[last + 1] != LineRole::kContinuesStatement) {
    return lines[first];
  }
  buffer.clear();
  for (;;) {
    std::string_view part = lines[last];
    const bool more = last + 1 < lines.size() && roles[last + 1] == LineRole::kContinuesStatement;
    if (!more) {
      buffer.append(part);
      return buffer;
    }
    part = TrimRightBlanks(part);
    buffer.append(part.substr(0, part.size() - 1));
    ++last;
  }
}

enum class Directive { kNone, kIf, kElse, kEndIf, kOther };

// The conditional-compilation line a statement is, if any.
Directive DirectiveOf(std::string_view statement) {
  std::string_view t = TrimBlanks(statement);
  if (t.empty() || t[0] != '#') return Directive::kNone;
  t = TrimBlanks(t.substr(1));
  std::string_view first, two;
  SplitWords(t, first, two);
  Word word(first);
  if (word.Is("IF")) return Directive::kIf;
  if (word.Is("ELSE") || word.Is("ELSEIF")) return Directive::kElse;
  if (word.Is("ENDIF") || UpperEquals(two, "END IF")) return Directive::kEndIf;
  return Directive::kOther;
}

// True when a later statement of the declaration's line is its End statement.
bool EndsOnItsLine(std::string_view declaration) {
  std::string_view code = CodePart(declaration);
  bool inString = false;
  size_t start = kNpos;
  for (size_t i = 0; i <= code.size(); ++i) {
    const bool end = i == code.size();
    if (!end && code[i] == '"') inString = !inString;
    if (inString) continue;
    const bool separator = end || (code[i] == ':' && (i + 1 >= code.size() || code[i + 1] != '='));
    if (!separator) continue;
    if (start != kNpos && IsEndStatement(code.substr(start, i - start))) return true;
    start = i + 1;
  }
  return false;
}

}  // namespace

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  SplitLines(text, lines);
  return lines;
}

void SplitLines(std::string_view text, std::vector<std::string_view>& lines) {
  lines.clear();
  if (text.empty()) return;
  size_t start = 0;
  const char* data = text.data();
  const size_t size = text.size();
  while (true) {
    size_t pos = start;
    size_t found = std::string_view::npos;
    while (pos < size) {
      const void* cr = std::memchr(data + pos, '\r', size - pos);
      if (cr == nullptr) break;
      size_t at = static_cast<size_t>(static_cast<const char*>(cr) - data);
      if (at + 1 < size && data[at + 1] == '\n') {
        found = at;
        break;
      }
      pos = at + 1;
    }
    if (found == std::string_view::npos) {
      lines.push_back(text.substr(start));
      return;
    }
    lines.push_back(text.substr(start, found - start));
    start = found + 2;
  }
}

bool EqualsNoCase(std::string_view s, std::string_view asciiText) {
  if (IsAscii(s)) return AsciiEqualsNoCase(s, asciiText);
  return vb::EqualsNoCase(s, asciiText);
}

size_t FindNoCase(std::string_view s, std::string_view asciiText) {
  if (IsAscii(s)) {
    if (asciiText.size() > s.size()) return std::string_view::npos;
    const char first = AsciiLower(asciiText.empty() ? '\0' : asciiText[0]);
    for (size_t i = 0; i + asciiText.size() <= s.size(); ++i) {
      if (AsciiLower(s[i]) != first) continue;
      if (AsciiEqualsNoCase(s.substr(i, asciiText.size()), asciiText)) return i;
    }
    return std::string_view::npos;
  }
  int32_t at = vb::InStr(s, asciiText, vb::Compare::Text);
  if (at == 0) return std::string_view::npos;
  // A character position; callers of non-ASCII text only ask whether there is one.
  return static_cast<size_t>(at - 1);
}

bool UpperEquals(std::string_view s, std::string_view asciiUpperKeyword) {
  return Word(s).Is(asciiUpperKeyword);
}

std::string_view LeadingWord(std::string_view line) noexcept {
  if (line.empty() || line[0] == ' ') return {};
  size_t sp = line.find(' ');
  if (sp == std::string_view::npos) return {};
  return line.substr(0, sp);
}

bool IsDigits(std::string_view word) noexcept {
  if (word.empty()) return false;
  for (char c : word) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

bool IsNumberWord(std::string_view word) {
  if (word.empty()) return false;
  if (IsDigits(word)) return true;
  // Only a word that starts like a number can be one; this keeps the common case cheap.
  char c = word[0];
  if (!(IsDigit(c) || c == '-' || c == '+' || c == '.' || c == '&')) return false;
  return vb::IsNumeric(word);
}

LineClass ClassifyLine(std::string_view line, bool& afterSelectCase) {
  std::string_view t = TrimBlanks(line);
  std::string_view firstText, twoText;
  SplitWords(t, firstText, twoText);
  if (!firstText.empty() && firstText.back() == ':') return kLabelLine;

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
  Word first(firstText);
  LineClass cls = kNumberedLine;
  if (first.Is("FUNCTION") || first.Is("SUB") || first.Is("PROPERTY")) return kDeclarationLine;
  if (first.Is("DIM") || first.Is("REDIM") || first.Is("ON") || first.Is("CONST") ||
      first.Is("ELSE") || first.Is("NEXT")) {
    return kPaddedLine;
  }
  if (first.Is("CASE")) {
    if (afterSelectCase) {
      afterSelectCase = false;
      return kPaddedLine;
    }
  } else if (!firstText.empty() && (firstText[0] == '\'' || firstText[0] == '#')) {
    // Comments, and conditional compilation, which may carry no line number.
    return kPaddedLine;
  }

  Word two(twoText);
  if (two.Is("END FUNCTION") || two.Is("END SUB") || two.Is("END PROPERTY")) return kEndLine;
  static constexpr std::string_view kDeclarations[] = {
      "PRIVATE FUNCTION", "PUBLIC FUNCTION", "FRIEND FUNCTION", "STATIC FUNCTION",
      "PRIVATE SUB",      "PUBLIC SUB",      "FRIEND SUB",      "STATIC SUB",
      "PRIVATE PROPERTY", "PUBLIC PROPERTY", "FRIEND PROPERTY", "STATIC PROPERTY",
      "PRIVATE STATIC",   "PUBLIC STATIC",   "FRIEND STATIC",   "PUBLIC _",
      "PRIVATE _",        "FRIEND _",        "STATIC _"};
  if (twoText.size() >= 8) {
    for (std::string_view kw : kDeclarations) {
      if (two.Is(kw)) return kDeclarationLine;
    }
  }
  if (two.Is("END IF") || two.Is("END WITH") || two.Is("END SELECT")) return kPaddedLine;
  if (two.Is("SELECT CASE")) afterSelectCase = true;
  return cls;
}

bool IsEndStatement(std::string_view line) {
  std::string_view t = TrimRightBlanks(StatementAfterNumber(line));
  if (t.size() < 7) return false;
  unsigned char c0 = static_cast<unsigned char>(t[0]);
  if (c0 < 0x80 && (c0 | 0x20) != 'e') return false;
  std::string_view first, two;
  SplitWords(t, first, two);
  Word w(two);
  return w.Is("END SUB") || w.Is("END FUNCTION") || w.Is("END PROPERTY");
}

bool IsLabelLine(std::string_view line, std::string_view* label) {
  std::string_view t = StatementAfterNumber(line);
  if (t.empty() || !IsIdentStart(t[0])) return false;
  size_t i = 1;
  while (i < t.size() && IsIdentChar(t[i])) ++i;
  if (i >= t.size() || t[i] != ':') return false;
  // "Name:=" is a named argument, never the start of a statement, but be sure.
  if (i + 1 < t.size() && t[i + 1] == '=') return false;
  if (label != nullptr) *label = t.substr(0, i);
  return true;
}

std::string_view CodePart(std::string_view line) noexcept {
  bool inString = false;
  bool statementStart = true;  // where Rem may begin a comment
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (inString) {
      if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
      statementStart = false;
      continue;
    }
    if (c == '\'') return line.substr(0, i);
    if (c == ' ' || c == '\t') continue;
    if (c == ':') {
      statementStart = true;
      continue;
    }
    if (statementStart && (c == 'R' || c == 'r') && i + 3 <= line.size() &&
        AsciiEqualsNoCase(line.substr(i, 3), "rem") &&
        (i + 3 == line.size() || line[i + 3] == ' ' || line[i + 3] == '\t')) {
      return line.substr(0, i);
    }
    if (statementStart && IsDigit(c)) {
      // A line number keeps the statement start after it.
      size_t j = i;
      while (j < line.size() && IsDigit(line[j])) ++j;
      if (j == line.size() || line[j] == ' ') {
        i = j - 1;
        continue;
      }
    }
    statementStart = false;
    // Skip the rest of a name, so that "xRem" is not taken for a comment.
    while (i + 1 < line.size() && IsIdentChar(line[i + 1]) && IsIdentChar(c)) ++i;
  }
  return line;
}

std::string_view WithoutLeadingZeros(std::string_view digits) noexcept {
  size_t i = 0;
  while (i + 1 < digits.size() && digits[i] == '0') ++i;
  return digits.substr(i);
}

void CollectJumpTargets(std::string_view line, std::vector<std::string>& targets) {
  if (!MayJump(line)) return;
  std::string_view code = CodePart(line);
  std::vector<Token> tokens;
  Tokenizer tokenizer(code);
  for (Token t = tokenizer.Next(); t.kind != Token::kEnd; t = tokenizer.Next()) tokens.push_back(t);
  auto isName = [&](size_t i, std::string_view word) {
    return i < tokens.size() && tokens[i].kind == Token::kName &&
           EqualsNoCase(tokens[i].text, word);
  };
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind != Token::kName) continue;
    bool list = isName(i, "GoTo") || isName(i, "GoSub");
    bool single = isName(i, "Resume") || isName(i, "Then") || isName(i, "Else");
    if (!list && !single) continue;
    // "On Error GoTo 0" and "Resume 0" name no line.
    bool zeroIsNoLine = isName(i, "Resume") || (isName(i, "GoTo") && i >= 2 &&
                                                isName(i - 1, "Error") && isName(i - 2, "On"));
    size_t j = i + 1;
    while (j < tokens.size() &&
           (tokens[j].kind == Token::kNumber || (list && tokens[j].kind == Token::kName))) {
      if (tokens[j].kind == Token::kNumber) {
        std::string_view n = WithoutLeadingZeros(tokens[j].text);
        if (!(zeroIsNoLine && n == "0")) targets.emplace_back(n);
      }
      // On ... GoTo and On ... GoSub name a list of labels and line numbers.
      if (!list || j + 1 >= tokens.size() || tokens[j + 1].text != ",") break;
      j += 2;
    }
  }
}

bool ReplaceOnErrorGoTo(std::string_view line, std::string_view from, std::string_view to,
                        std::string& out) {
  static constexpr std::string_view kOnErrorGoTo = "On Error GoTo ";
  if (from.empty()) return false;
  size_t pos = line.find(kOnErrorGoTo);
  if (pos == std::string_view::npos) return false;
  const size_t codeEnd = CodePart(line).size();
  std::string result;
  size_t copied = 0;
  bool changed = false;
  while (pos != std::string_view::npos && pos < codeEnd) {
    size_t target = pos + kOnErrorGoTo.size();
    bool startOk = pos == 0 || !IsIdentChar(line[pos - 1]);
    bool matches = line.substr(target, from.size()) == from;
    size_t after = target + from.size();
    bool endOk = after >= line.size() || !IsIdentChar(line[after]);
    if (startOk && matches && endOk && !InString(line, pos)) {
      if (!changed) result.reserve(line.size() + to.size());
      result.append(line.substr(copied, target - copied));
      result.append(to);
      copied = after;
      changed = true;
      pos = line.find(kOnErrorGoTo, after);
    } else {
      pos = line.find(kOnErrorGoTo, pos + 1);
    }
  }
  if (!changed) return false;
  result.append(line.substr(copied));
  out = std::move(result);
  return true;
}

void OnErrorGoToTargets(std::string_view line, std::vector<std::string_view>& targets) {
  static constexpr std::string_view kOnErrorGoTo = "On Error GoTo ";
  std::string_view code = CodePart(line);
  size_t pos = code.find(kOnErrorGoTo);
  while (pos != std::string_view::npos) {
    size_t target = pos + kOnErrorGoTo.size();
    if ((pos == 0 || !IsIdentChar(code[pos - 1])) && !InString(code, pos)) {
      size_t end = target;
      while (end < code.size() && IsIdentChar(code[end])) ++end;
      if (end > target) targets.push_back(code.substr(target, end - target));
    }
    pos = code.find(kOnErrorGoTo, target);
  }
}

std::string_view DeclarationKind(std::string_view statement) {
  std::string_view rest = TrimBlanks(statement);
  auto take = [&rest](std::initializer_list<std::string_view> keywords) {
    std::string_view first, two;
    SplitWords(rest, first, two);
    Word word(first);
    for (std::string_view keyword : keywords) {
      if (word.Is(keyword)) {
        rest = TrimBlanks(rest.substr(first.size()));
        return keyword;
      }
    }
    return std::string_view();
  };
  take({"PUBLIC", "PRIVATE", "FRIEND"});
  take({"STATIC"});
  std::string_view kind = take({"SUB", "FUNCTION", "PROPERTY"});
  std::string_view word;
  if (kind == "SUB") {
    word = "Sub";
  } else if (kind == "FUNCTION") {
    word = "Function";
  } else if (kind == "PROPERTY" && !take({"GET", "LET", "SET"}).empty()) {
    word = "Property";
  }
  // A name follows the keywords of a declaration.
  if (word.empty() || rest.empty() || !IsIdentStart(rest[0])) return {};
  return word;
}

void ReadLineRoles(const std::vector<std::string_view>& lines, std::vector<LineRole>& roles) {
  roles.resize(lines.size());
  bool continued = false;
  bool inComment = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    LineRole role = !continued  ? LineRole::kStatement
                    : inComment ? LineRole::kContinuesComment
                                : LineRole::kContinuesStatement;
    roles[i] = role;
    continued = IsContinued(lines[i]);
    // Only a continued line can carry its comment into the next one.
    if (continued) {
      inComment =
          role == LineRole::kContinuesComment || CodePart(lines[i]).size() < lines[i].size();
    }
  }
}

void ReadProcedure(const std::vector<std::string_view>& lines, ProcedureShape& shape) {
  constexpr size_t kNone = ProcedureShape::kNone;
  shape.fault = ShapeFault::kNone;
  shape.declaration = shape.headerAfter = shape.endLine = kNone;
  ReadLineRoles(lines, shape.roles);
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
  if (declaration.empty() || DeclarationKind(declaration).empty()) {
    fail(ShapeFault::kNoDeclaration);
    i = 0;
  } else {
    shape.declaration = i;
    shape.headerAfter = last;
    if (EndsOnItsLine(declaration)) {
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
      const Directive directive = DirectiveOf(statement);
      if (directive == Directive::kIf && inCopies) {
        ++depth;
      } else if (directive == Directive::kElse) {
        if (depth == 0) open = true;
      } else if (directive == Directive::kEndIf) {
        if (depth == 0) {
          shape.headerAfter = last;
          break;
        }
        --depth;
      } else if (!inCopies) {
        break;
      } else if (DeclarationKind(statement).empty()) {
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
    if (IsEndLine(lines[i])) {
      shape.endLine = i;
      return;
    }
    if (MayDeclare(lines[i]) &&
        !DeclarationKind(JoinStatement(lines, roles, i, last, buffer)).empty()) {
      fail(ShapeFault::kDeclarationsNotClosed);
    }
  }
  fail(ShapeFault::kNoEndLine);
}

}  // namespace brevanto::vbcode
