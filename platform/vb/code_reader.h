#pragma once
// The one reader of VB6 code lines. Everything that reads code (the formatter, the error-handler
// engines, the preview converter, the IDE's procedure index, the builders) asks here what a line
// holds: its string, date and [name] literals, its comment (' or Rem), its line number or label,
// the colons that separate its statements, whether it goes on in the next line, and whether it
// declares or ends a procedure.
//
// It works on views of the text and allocates nothing per line, since a whole project of a
// million lines goes through it several times per run. Keywords are ASCII: a word holding any
// other letter is never a keyword.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vb::code {

inline constexpr std::string_view kCrLf = "\r\n";
inline constexpr size_t npos = std::string_view::npos;
// The longest physical line the IDE loads.
inline constexpr size_t kMaxLineLength = 1023;

// -- Characters and words ------------------------------------------------------------------

namespace detail {
// Bit 1 a name character (letters, digits, "_", every byte of a non-ASCII letter), bit 2 the
// start of a name, bit 4 a digit, bit 8 a blank or a tab, bit 16 a character that is a token of
// its own and begins nothing else (operators, parentheses, commas, dots), bit 32 a type suffix,
// bit 64 a character where a statement may end or a literal or comment begin inside it (quote,
// apostrophe, colon, "[", "#").
inline constexpr unsigned char kName = 1, kNameStart = 2, kDigit = 4, kBlank = 8, kPlain = 16,
                               kSuffix = 32, kMark = 64;
struct CharTable {
  unsigned char c[256];
};
inline constexpr CharTable kChars = [] {
  CharTable t{};
  for (int i = 0; i < 256; ++i) {
    bool letter = (i >= 'A' && i <= 'Z') || (i >= 'a' && i <= 'z') || i >= 0x80;
    bool digit = i >= '0' && i <= '9';
    bool blank = i == ' ' || i == '\t';
    bool special =
        i == '"' || i == '\'' || i == ':' || i == '[' || i == '#' || i == '_' || i == '&';
    bool plain = !letter && !digit && !blank && !special;
    bool suffix = i == '$' || i == '%' || i == '&' || i == '!' || i == '#' || i == '@';
    bool mark = i == '"' || i == '\'' || i == ':' || i == '[' || i == '#';
    t.c[i] = static_cast<unsigned char>((letter || digit || i == '_' ? kName : 0) |
                                        (letter ? kNameStart : 0) | (digit ? kDigit : 0) |
                                        (blank ? kBlank : 0) | (plain ? kPlain : 0) |
                                        (suffix ? kSuffix : 0) | (mark ? kMark : 0));
  }
  return t;
}();
inline unsigned char Class(char c) noexcept {
  return kChars.c[static_cast<unsigned char>(c)];
}
}  // namespace detail

inline bool IsNameChar(char c) noexcept {
  return detail::Class(c) & detail::kName;
}
inline bool IsNameStart(char c) noexcept {
  return detail::Class(c) & detail::kNameStart;
}
inline bool IsDigit(char c) noexcept {
  return detail::Class(c) & detail::kDigit;
}
// Blanks and tabs: VB takes both as white space between the parts of a statement.
inline bool IsBlank(char c) noexcept {
  return detail::Class(c) & detail::kBlank;
}

// A word against an ASCII keyword, without regard to case.
inline bool IsKeyword(std::string_view word, std::string_view keyword) noexcept {
  if (word.size() != keyword.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char a = word[i], b = keyword[i];
    if (a == b) continue;
    // Equal without regard to case only as ASCII letters: "a" and "A" differ by one bit.
    if ((a ^ b) != 0x20 || ((a | 0x20) < 'a' || (a | 0x20) > 'z')) return false;
  }
  return true;
}

// The words VB reserves, which name no procedure, variable, control or module ("If", "Date",
// "Print" ...), without regard to case.
bool IsReservedWord(std::string_view word) noexcept;

inline std::string_view TrimLeft(std::string_view s) noexcept {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return s.substr(i);
}
inline std::string_view TrimRight(std::string_view s) noexcept {
  size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return s.substr(0, n);
}
inline std::string_view Trim(std::string_view s) noexcept {
  return TrimRight(TrimLeft(s));
}

// -- Physical and logical lines -------------------------------------------------------------

// The lines of a text split at CR LF, as VB's Split(text, vbCrLf): an empty text has no lines,
// a text that ends in CR LF ends in an empty line.
void SplitLines(std::string_view text, std::vector<std::string_view>& lines);

namespace detail {
// Where the first CR LF from `from` on stands, npos when there is none.
inline size_t BreakFrom(std::string_view text, size_t from) noexcept {
  const char* data = text.data();
  const size_t size = text.size();
  for (size_t pos = from; pos < size;) {
    const void* cr = std::memchr(data + pos, '\r', size - pos);
    if (cr == nullptr) break;
    const size_t at = static_cast<size_t>(static_cast<const char*>(cr) - data);
    if (at + 1 < size && data[at + 1] == '\n') return at;
    pos = at + 1;
  }
  return npos;
}
}  // namespace detail

// The physical lines of a text, one at a time, split at CR LF as SplitLines does.
class PhysicalLines {
 public:
  explicit PhysicalLines(std::string_view text) noexcept : mText(text), mDone(text.empty()) {}
  bool Next(std::string_view& line) noexcept {
    if (mDone) return false;
    const size_t at = detail::BreakFrom(mText, mPos);
    mBreak = at != npos;
    line = mText.substr(mPos, mBreak ? at - mPos : npos);
    mPos = mBreak ? at + 2 : mText.size();
    mDone = !mBreak;
    return true;
  }
  // True when the line last given was followed by a line break.
  bool HadBreak() const noexcept { return mBreak; }

 private:
  std::string_view mText;
  size_t mPos = 0;
  bool mDone;
  bool mBreak = false;
};

// The lines of a file's text, one at a time, each with its break: split at CR LF, a lone CR or a
// lone LF. An empty text has no lines; a text that ends with a break has no empty line after it.
class FileLines {
 public:
  explicit FileLines(std::string_view text) noexcept : mText(text) {}
  // The next line and the break after it (empty after a last line that has none).
  bool Next(std::string_view& line, std::string_view& eol) noexcept {
    const size_t size = mText.size();
    if (mPos >= size) return false;
    const size_t stop = BreakFrom(mPos);
    size_t after = stop;
    if (stop < size)
      after += mText[stop] == '\r' && stop + 1 < size && mText[stop + 1] == '\n' ? 2 : 1;
    line = mText.substr(mPos, stop - mPos);
    eol = mText.substr(stop, after - stop);
    mPos = after;
    return true;
  }

 private:
  // The first CR or LF from `i` on, the text's size when there is none. Lines are short and
  // many: eight bytes are looked at a time, and in a word with bytes below 14 (a break, a tab)
  // only those bytes.
  size_t BreakFrom(size_t i) const noexcept {
    const char* p = mText.data();
    const size_t n = mText.size();
    constexpr uint64_t kOnes = 0x0101010101010101u;
    for (; i + 8 <= n; i += 8) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      // The high bit of each byte below 14; a byte right after one may be marked too.
      uint64_t marks = (w - kOnes * 14) & ~w & (kOnes * 0x80);
      if (marks == 0) continue;
      if constexpr (std::endian::native == std::endian::little) {
        for (; marks != 0; marks &= marks - 1) {
          const size_t k = i + static_cast<size_t>(std::countr_zero(marks)) / 8;
          if (p[k] == '\r' || p[k] == '\n') return k;
        }
      } else {
        for (size_t k = i; k < i + 8; ++k)
          if (p[k] == '\r' || p[k] == '\n') return k;
      }
    }
    for (; i < n; ++i)
      if (p[i] == '\r' || p[i] == '\n') return i;
    return n;
  }
  std::string_view mText;
  size_t mPos = 0;
};

// A text whose lines break at a lone CR or a lone LF too (a snippet, a selection), with each of
// its line breaks written CR LF, as a code module takes its lines in. Empty when the text breaks
// at CR LF alone, and its readers may read it as it is.
std::string WithCrLfBreaks(std::string_view text);

// A line goes on in the next one when it ends, after trailing blanks, with a blank and "_". A
// line that merely ends in "_" (a name, or a comment rule "'_____") continues nothing.
inline bool IsContinued(std::string_view line) noexcept {
  std::string_view t = TrimRight(line);
  return t.size() >= 2 && t.back() == '_' && IsBlank(t[t.size() - 2]);
}

// A continued line as it joins the next one: without the "_" and what follows it, keeping the
// blank before it. A line that is not continued comes back whole.
inline std::string_view WithoutContinuation(std::string_view line) noexcept {
  if (!IsContinued(line)) return line;
  std::string_view t = TrimRight(line);
  return t.substr(0, t.size() - 1);
}

// Where a line's statements and its comment are, as one pass over the line finds them.
struct LineLayout {
  size_t comment = npos;           // where the comment begins (its apostrophe, or the R of Rem)
  bool rem = false;                // the comment is a Rem statement
  bool remAfterSeparator = false;  // ... right after a colon that ends the statement before it
  // A colon stands before the comment: one between statements, a named argument's ":=", or one
  // inside a string, a date or a [name].
  bool colon = false;
};

// The logical lines of a text: a statement continued over several physical lines is joined
// into one (the "_" goes, the blank before it stays, the next line follows without its leading
// blanks), every line is trimmed of blanks and tabs, and empty lines are left out. A line given
// stays valid until the second call after the one that gave it, so that a caller can look one
// line ahead.
class LogicalLines {
 public:
  explicit LogicalLines(std::string_view text) noexcept : mText(text), mDone(text.empty()) {}
  bool Next(std::string_view& line);
  // The next logical line with its layout as ReadLayout reads it (the separating colons in
  // `separators`), in one pass over the text: the search for the end of a line finds its
  // comment and its colons on the way. A continued line is joined first, then read.
  bool Next(std::string_view& line, LineLayout& layout, std::vector<size_t>& separators);

 private:
  // The next physical line, and whether a line break follows it.
  bool Physical(std::string_view& line, bool& broken) noexcept {
    if (mDone) return false;
    const size_t at = detail::BreakFrom(mText, mPos);
    broken = at != npos;
    line = Take(broken ? at : mText.size());
    return true;
  }
  // The physical line that ends at `end` (a CR LF, or the end of the text), taken.
  std::string_view Take(size_t end) noexcept {
    const std::string_view line = mText.substr(mPos, end - mPos);
    mDone = end >= mText.size();
    mPos = mDone ? mText.size() : end + 2;
    return line;
  }
  // A continued line joined with the lines it goes on in.
  std::string_view Join(std::string_view first);

  std::string_view mText;
  size_t mPos = 0;
  bool mDone;
  std::string mJoined[2];
  int mTurn = 0;
};

// The statements of a text line by line as they stand, each with the number of the physical line
// it starts on (from 1): a continued line is joined with the lines it goes on in (the "_" goes,
// the blank before it stays, the next line follows without its leading blanks); nothing else is
// trimmed and empty lines are given too. A line given stays valid until the next call.
class NumberedLines {
 public:
  explicit NumberedLines(std::string_view text) noexcept : mLines(text) {}
  bool Next(std::string_view& line, int32_t& first) {
    mJoined.clear();
    std::string_view piece;
    while (mLines.Next(piece)) {
      ++mNumber;
      if (mJoined.empty()) first = mNumber;
      mJoined += mJoined.empty() ? piece : TrimLeft(piece);
      if (!IsContinued(piece)) {
        line = mJoined;
        return true;
      }
      mJoined.resize(WithoutContinuation(mJoined).size());
    }
    // A text that ends in a continued line ends that statement.
    line = mJoined;
    return !mJoined.empty();
  }

 private:
  PhysicalLines mLines;
  std::string mJoined;
  int32_t mNumber = 0;
};

// -- Tokens --------------------------------------------------------------------------------

enum class TokenKind : uint8_t {
  Name,          // a name or keyword, with its type suffix ($ % & ! # @) when it has one
  Number,        // a numeric literal: digits, &H and &O forms, decimals, exponents, suffixes
  String,        // "..." with "" standing for a quote inside; may lack its closing quote
  Date,          // #...#, a date or time literal
  Bracket,       // [name]; a "[" without its "]" is Other
  Comment,       // ' or Rem, to the end of the line (and over continued lines, see Carry)
  Separator,     // a colon between two statements (a label's colon included)
  LineNumber,    // digits at the start of a line, before its statement
  Label,         // a name at the start of a line followed by its colon
  Continuation,  // the "_" that continues the line
  Other,         // operators and punctuation; ":=" of a named argument is one token
};

struct Token {
  TokenKind kind = TokenKind::Other;
  // The token begins a statement: at the start of a line, after a line number, a label or a
  // separator, after Then or Else of a one-line If, after a block's Else.
  bool statementStart = false;
  // The token stands inside a one-line If (after its If): its statements run only when the
  // condition holds, so its separators join statements that belong together.
  bool inIf = false;
  // A String without its closing quote.
  bool open = false;
  size_t pos = 0;  // byte offset in the line
  std::string_view text;
};

// Whether a token names something: a name (or keyword) or a [name] in brackets. A template over
// the token, so that a caller that keeps tokens of its own (with the `kind` and `text` of Token)
// need not copy them.
template <class T>
constexpr bool IsName(const T& token) noexcept {
  return token.kind == TokenKind::Name || token.kind == TokenKind::Bracket;
}

// The name a token writes, as a declaration gives it: without its brackets or its type suffix.
template <class T>
constexpr std::string_view BareName(const T& token) noexcept {
  std::string_view name = token.text;
  if (token.kind == TokenKind::Bracket) return name.substr(1, name.size() - 2);
  if (!name.empty() && !IsNameChar(name.back())) name.remove_suffix(1);
  return name;
}

// What a physical line hands to the next when it is continued.
struct Carry {
  bool continued = false;  // the line goes on in the next one
  bool comment = false;    // ... inside its comment
  bool atStart = false;    // ... where a statement may begin
  bool inIf = false;       // ... inside a one-line If
  friend bool operator==(const Carry&, const Carry&) = default;
};

// The tokens of one line (physical or logical), left to right. Blanks and tabs are skipped.
class Scanner {
 public:
  explicit Scanner(std::string_view line, Carry carry = {}) noexcept;
  // The tokens of the line from `from` on, read there as a continued line with `carry` is read
  // from its start: for a reader that has passed over the line's first tokens itself and knows
  // what they hand on (what stands before `from` is still seen where a token looks back at it).
  Scanner(std::string_view line, Carry carry, size_t from) noexcept : Scanner(line, carry) {
    mPos = from;
  }
  bool Next(Token& token) noexcept;
  // The next token as Next gives it, passing over those that cannot change where a statement or
  // the comment begins: inside a statement that is no one-line If, the names, numbers and
  // operators before the next quote, apostrophe, colon, "[", date or continuation. For a reader
  // that asks only where a line's statements and comment are, in one quick pass; CarryOut is the
  // same as after Next.
  bool NextBoundary(Token& token) noexcept;
  // What the line hands to the next one; read it once Next has returned false.
  Carry CarryOut() const noexcept { return mCarry; }

 private:
  void Emit(Token& token, TokenKind kind, size_t from, size_t to) noexcept {
    token.kind = kind;
    token.pos = from;
    token.text = mLine.substr(from, to - from);
    token.open = false;
    token.inIf = mIf;
    mPos = to;
  }

  // Where the scan stands: where a line number may come, where a label may come, or past both.
  enum class At : uint8_t { LineBegin, AfterNumber, Inside };

  std::string_view mLine;
  size_t mPos = 0;
  At mAt;
  bool mStart;       // the next token begins a statement
  bool mIf = false;  // inside a one-line If
  bool mCommentAll;  // the whole line continues a comment
  Carry mCarry;
};

// The closing "#" of a date literal that opens at `hash`, npos when none opens there. A "#"
// right after a name, a number, "]" or ")" is a type suffix; "#1" of a file number is no date.
size_t DateLiteralEnd(std::string_view text, size_t hash) noexcept;

// Where the string, date or [name] literal that opens at `i` ends (one past its last character),
// `i` when none opens there. A string without its closing quote runs to the end of the text. For
// the callers that only step over literals, as the cutting of long statements at their blanks.
inline size_t LiteralEnd(std::string_view text, size_t i) noexcept;

// -- What a line holds ---------------------------------------------------------------------

// Where the line's comment begins (its apostrophe, or the R of Rem), npos when it has none.
size_t CommentStart(std::string_view line, Carry carry = {}) noexcept;

// The layout of a line, and in `separators` (emptied first) the colons that split it into
// statements that stand on their own: the colons after a one-line If's Then are left out, since
// the If runs what follows them only when its condition holds.
LineLayout ReadLayout(std::string_view line, std::vector<size_t>& separators);
// The line without its comment.
inline std::string_view CodePart(std::string_view line, Carry carry = {}) noexcept {
  size_t c = CommentStart(line, carry);
  return c == npos ? line : line.substr(0, c);
}
// What the line hands to the next one.
Carry CarryAfter(std::string_view line, Carry carry = {}) noexcept;

// The start of a line: an optional line number (digits after optional blanks, ended by a blank,
// a tab or the end of the line), then the statement after its leading blanks and tabs.
struct LineStart {
  std::string_view number;     // the digits, empty when there is none
  std::string_view statement;  // the rest of the line from its first statement
};
inline LineStart ReadLineStart(std::string_view line) noexcept;
// The start of a line as ReadLineStart reads it, a number written with its colon ("10:",
// "10: x = 1") taken for the line's number too, as VB takes it: the statement then follows the
// colon. A named argument's ":=" after digits is no such colon.
inline LineStart ReadNumberedStart(std::string_view line) noexcept;

// Digits only, at least one.
inline bool IsDigits(std::string_view text) noexcept {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}
// "0010" and "10" name the same line.
inline std::string_view WithoutLeadingZeros(std::string_view digits) noexcept {
  size_t i = 0;
  while (i + 1 < digits.size() && digits[i] == '0') ++i;
  return digits.substr(i);
}

// The label that begins a statement text ("Name:" but not "Name:="), after an optional line
// number; empty when there is none. Words that VB reserves for statements ("Else:", "End:")
// are no labels.
std::string_view LabelOf(std::string_view line) noexcept;

// The conditional-compilation directive a statement is: #If, #ElseIf, #Else, #End If (or
// #EndIf), #Const, after optional blanks and tabs; None for any other statement.
enum class Directive : uint8_t { None, If, ElseIf, Else, EndIf, Const };
Directive ReadDirective(std::string_view statement) noexcept;

// Calls sink(text) for each statement of a line, its comment left out: the text
// between the separating colons, trimmed of blanks and tabs, empty ones left out. A one-line If
// with everything after its Then is one statement, since splitting it would change what runs.
template <typename Sink>
void ForEachStatement(std::string_view code, Sink&& sink);

// -- Jumps ---------------------------------------------------------------------------------

// The word a jump's target follows: GoTo or GoSub (with the list of On ... GoTo and On ...
// GoSub), the GoTo of On Error, Resume, or the Then or Else of an If, where a line number stands
// for a GoTo (a name there is a call).
enum class JumpWord : uint8_t { GoTo, OnErrorGoTo, Resume, ThenOrElse };

// Calls found(target, word) for each token of a line's tokens (its comment left out) that stands
// where a jump's target does and names a label or a line: a name or a number after GoTo, GoSub or
// Resume, each of the list of On ... GoTo and On ... GoSub, a number after Then or Else.
// "Resume Next", "On Error GoTo 0" and "Resume 0" name neither, and a number that is no line
// (1.5, 10#, &HA) ends the list. found returns false to end a list.
template <typename Found>
void ForEachJumpTarget(const std::vector<Token>& tokens, Found&& found);

// -- Procedures ----------------------------------------------------------------------------

enum class ProcKind : uint8_t { None, Sub, Function, PropertyGet, PropertyLet, PropertySet };

struct ProcDeclaration {
  ProcKind kind = ProcKind::None;
  std::string_view name;   // without brackets and type suffix
  std::string_view scope;  // "Public", "Private", "Friend" as written, or empty
  bool isStatic = false;
  size_t keywords = 0;  // where the declaration's first keyword stands
  size_t end = 0;       // where the name ends (its suffix and arguments follow)
};

// Reads the declaration of a Sub, Function or Property (Get, Let, Set) that a logical line
// begins with: Public, Private or Friend, then Static, then the keyword and the name. Declare
// and Event lines declare no procedure. False when the line declares none.
inline bool ReadProcDeclaration(std::string_view line, ProcDeclaration& out) noexcept;

// The procedure kind that an End statement closes: End Sub, End Function or End Property (as
// ProcKind::PropertyGet), after an optional line number; None for anything else.
inline ProcKind ReadProcEnd(std::string_view statement) noexcept;
// What a logical line is to a list of procedures: the declaration of one (read into
// `declaration`, as ReadProcDeclaration reads it), an End statement that closes one (as
// ReadProcEnd reads it), or neither. One look at the line's first words answers both, for a
// reader that asks them of every line.
enum class ProcLine : uint8_t { Other, Declaration, End };
inline ProcLine ReadProcLine(std::string_view line, ProcDeclaration& declaration) noexcept;
// True when some statement of the line is End Sub, End Function or End Property, as in a whole
// procedure written on one line.
bool EndsProcedure(std::string_view line) noexcept;

// The blocks of a module whose lines declare members, not procedures or statements: a Type's and
// an Enum's.
enum class MemberBlock : uint8_t { None, Type, Enum };
// The block a statement opens: Type or Enum and its name, after Public, Private or Global; None
// for any other statement.
MemberBlock ReadMemberBlock(std::string_view statement) noexcept;

// The logical lines of a module, or of a text that may hold procedures, read in their order as VB
// reads which of them declare and end procedures. Between a Type or an Enum and its End no line
// declares a procedure, whatever word names a member ("Function As String * 12" in a Type, "Sub"
// in an Enum). A procedure's End, which no such block holds, is read as the End it is and ends a
// block left open before it. A reader of a module's lines in order asks here, not of each line
// alone, whether it declares a procedure.
class ProcReader {
 public:
  // What the next logical line is, as ReadProcLine reads it where it stands.
  ProcLine Read(std::string_view line, ProcDeclaration& declaration) noexcept;
  // The block the line last read is a member's line of (neither its opening line nor its End);
  // None for a line outside every Type and Enum.
  MemberBlock Members() const noexcept { return mMembers; }

 private:
  ProcLine ReadInBlock(std::string_view line) noexcept;
  MemberBlock mBlock = MemberBlock::None;
  MemberBlock mMembers = MemberBlock::None;
};

// -- Implementation of the inline parts ----------------------------------------------------
// The scanner runs once per token of every line of a project: its callers compile it in.

namespace detail {

inline bool IsAsciiAlnum(char c) noexcept {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool IsTypeSuffix(char c) noexcept {
  return Class(c) & kSuffix;
}

// The end of the name that starts at `i`.
inline size_t NameEnd(std::string_view s, size_t i) noexcept {
  while (i < s.size() && IsNameChar(s[i])) ++i;
  return i;
}

// Words that begin a statement of their own and so never name a label, though a colon may
// follow them ("Else: x = 1").
bool IsReservedStatement(std::string_view word) noexcept;

inline size_t DateEnd(std::string_view s, size_t hash) noexcept {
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

// The end of the string literal that opens at `i` (one past its closing quote), the end of the
// text when it has none.
inline size_t StringEnd(std::string_view s, size_t i, bool& closed) noexcept {
  const size_t n = s.size();
  size_t j = i + 1;
  closed = false;
  while (j < n) {
    const void* q = std::memchr(s.data() + j, '"', n - j);
    if (q == nullptr) break;
    j = static_cast<size_t>(static_cast<const char*>(q) - s.data()) + 1;
    if (j < n && s[j] == '"') {
      ++j;
      continue;
    }
    closed = true;
    return j;
  }
  return n;
}

// The end of the numeric literal that starts at `i`.
inline size_t NumberEnd(std::string_view s, size_t i) noexcept {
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

}  // namespace detail

inline Scanner::Scanner(std::string_view line, Carry carry) noexcept
    : mLine(line),
      mAt(carry.continued ? At::Inside : At::LineBegin),
      mStart(!carry.continued || carry.atStart),
      mIf(carry.continued && carry.inIf),
      mCommentAll(carry.continued && carry.comment) {}

inline bool Scanner::Next(Token& t) noexcept {
  using namespace detail;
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
  // Operators and punctuation, the commonest tokens after names, first.
  if (Class(c) & kPlain) {
    Emit(t, TokenKind::Other, i, i + 1);
    mStart = false;
    mAt = At::Inside;
    return true;
  }
  if (c == '"') {
    bool closed = false;
    Emit(t, TokenKind::String, i, StringEnd(s, i, closed));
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
    Emit(t, TokenKind::Number, i, NumberEnd(s, i));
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
    size_t end = DateEnd(s, i);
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
    Emit(t, TokenKind::Number, i, NumberEnd(s, i));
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

namespace detail {
// Sixteen bytes as one vector register holds them: a comparison of the vector compares each.
using Bytes16 = unsigned char __attribute__((vector_size(16)));

// The first quote, apostrophe, colon, "[" or "#" in p[i, end), and with `kCr` the first CR too;
// `end` when there is none. Sixteen bytes are looked at a time.
template <bool kCr = false>
inline size_t MarkFrom(const char* p, size_t i, size_t end) noexcept {
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 16 <= end; i += 16) {
      Bytes16 v;
      std::memcpy(&v, p + i, 16);
      auto hits = (v == '"') | (v == '\'') | (v == ':') | (v == '[') | (v == '#');
      if constexpr (kCr) hits |= v == '\r';
      uint64_t half[2];
      std::memcpy(half, &hits, 16);
      if (half[0] != 0) return i + static_cast<size_t>(std::countr_zero(half[0])) / 8;
      if (half[1] != 0) return i + 8 + static_cast<size_t>(std::countr_zero(half[1])) / 8;
    }
  }
  for (; i < end; ++i)
    if ((Class(p[i]) & kMark) || (kCr && p[i] == '\r')) return i;
  return end;
}
}  // namespace detail

inline bool Scanner::NextBoundary(Token& t) noexcept {
  using namespace detail;
  if (!mStart && !mIf && !mCommentAll) {
    const std::string_view s = mLine;
    // A continuation can only end the line: the search stops before it.
    size_t end = s.size();
    if (IsContinued(s)) end = TrimRight(s).size() - 1;
    size_t i = mPos;
    while (i < end) {
      i = MarkFrom(s.data(), i, end);
      // After a name, a number, "]" or ")" a "#" is a type suffix or stands alone, no date.
      if (i == end || s[i] != '#' || i == 0 ||
          !(IsNameChar(s[i - 1]) || s[i - 1] == ']' || s[i - 1] == ')'))
        break;
      ++i;
    }
    mPos = i;
  }
  return Next(t);
}

inline size_t LiteralEnd(std::string_view text, size_t i) noexcept {
  switch (text[i]) {
    case '"': {
      bool closed;
      return detail::StringEnd(text, i, closed);
    }
    case '[': {
      size_t close = text.find(']', i + 1);
      return close == npos ? i : close + 1;
    }
    case '#': {
      size_t close = detail::DateEnd(text, i);
      return close == npos ? i : close + 1;
    }
    default:
      return i;
  }
}

// Every line of a module is asked whether it declares or ends a procedure, and few do: the
// first letters of the line turn the others away in the caller, the rest is read out of line.

inline LineStart ReadLineStart(std::string_view line) noexcept {
  std::string_view t = TrimLeft(line);
  size_t d = 0;
  while (d < t.size() && IsDigit(t[d])) ++d;
  if (d > 0 && (d == t.size() || IsBlank(t[d]))) return {t.substr(0, d), TrimLeft(t.substr(d))};
  return {{}, t};
}

inline LineStart ReadNumberedStart(std::string_view line) noexcept {
  LineStart start = ReadLineStart(line);
  if (!start.number.empty()) return start;
  const std::string_view t = start.statement;
  size_t end = 0;
  while (end < t.size() && IsDigit(t[end])) ++end;
  if (end == 0 || end == t.size() || t[end] != ':' || (end + 1 < t.size() && t[end + 1] == '='))
    return start;
  return {t.substr(0, end), t.substr(end + 1)};
}

namespace detail {
// The two characters at p in lower case, as one number.
inline unsigned TwoLower(const char* p) noexcept {
  return (static_cast<unsigned>(static_cast<unsigned char>(p[0]) | 0x20) << 8) |
         (static_cast<unsigned char>(p[1]) | 0x20);
}
constexpr unsigned Two(char a, char b) noexcept {
  return (static_cast<unsigned>(a) << 8) | static_cast<unsigned>(b);
}
// Public, Private, Property, Friend, Function, Static, Sub: what a declaration begins with.
inline bool MayDeclare(unsigned twoLower) noexcept {
  switch (twoLower) {
    case Two('p', 'u'):
    case Two('p', 'r'):
    case Two('f', 'r'):
    case Two('f', 'u'):
    case Two('s', 't'):
    case Two('s', 'u'):
      return true;
    default:
      return false;
  }
}
// The declaration whose first keyword stands at `at`.
bool ReadProcDeclarationAt(std::string_view line, size_t at, ProcDeclaration& out) noexcept;
// The kind an End statement closes, from what follows its "End ".
ProcKind ProcEndKind(std::string_view afterEnd) noexcept;
// The kind the End statement `s` closes (blanks and line number passed).
inline ProcKind EndOf(std::string_view s) noexcept {
  // "End Sub" is the shortest, and only a blank after End can lead to one.
  if (s.size() < 7 || TwoLower(s.data()) != Two('e', 'n') || (s[2] | 0x20) != 'd' ||
      !IsBlank(s[3])) {
    return ProcKind::None;
  }
  return ProcEndKind(s.substr(4));
}
}  // namespace detail

inline bool ReadProcDeclaration(std::string_view line, ProcDeclaration& out) noexcept {
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  return line.size() - i >= 2 && detail::MayDeclare(detail::TwoLower(line.data() + i)) &&
         detail::ReadProcDeclarationAt(line, i, out);
}

inline ProcKind ReadProcEnd(std::string_view statement) noexcept {
  return detail::EndOf(ReadLineStart(statement).statement);
}

inline ProcLine ReadProcLine(std::string_view line, ProcDeclaration& declaration) noexcept {
  const size_t n = line.size();
  size_t i = 0;
  while (i < n && IsBlank(line[i])) ++i;
  if (n - i < 2) return ProcLine::Other;
  // After a line number only an End can come.
  if (IsDigit(line[i]))
    return ReadProcEnd(line.substr(i)) != ProcKind::None ? ProcLine::End : ProcLine::Other;
  const unsigned two = detail::TwoLower(line.data() + i);
  if (detail::MayDeclare(two))
    return detail::ReadProcDeclarationAt(line, i, declaration) ? ProcLine::Declaration
                                                               : ProcLine::Other;
  if (two == detail::Two('e', 'n'))
    return detail::EndOf(line.substr(i)) != ProcKind::None ? ProcLine::End : ProcLine::Other;
  return ProcLine::Other;
}

namespace detail {
// Public, Private, Global, Type, Enum: what a statement that opens a Type or an Enum begins with.
inline bool MayOpenMembers(unsigned twoLower) noexcept {
  switch (twoLower) {
    case Two('p', 'u'):
    case Two('p', 'r'):
    case Two('g', 'l'):
    case Two('t', 'y'):
    case Two('e', 'n'):
      return true;
    default:
      return false;
  }
}
// The Type or Enum that the statements of a line leave open.
MemberBlock MembersOpenedBy(std::string_view line) noexcept;
}  // namespace detail

inline ProcLine ProcReader::Read(std::string_view line, ProcDeclaration& declaration) noexcept {
  if (mBlock != MemberBlock::None) return ReadInBlock(line);
  const ProcLine what = ReadProcLine(line, declaration);
  if (what != ProcLine::Other) return what;
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (line.size() - i >= 2 && detail::MayOpenMembers(detail::TwoLower(line.data() + i)))
    mBlock = detail::MembersOpenedBy(line.substr(i));
  return what;
}

// -- Implementation of the template --------------------------------------------------------

template <typename Found>
void ForEachJumpTarget(const std::vector<Token>& tokens, Found&& found) {
  auto isName = [&](size_t i, std::string_view word) {
    return i < tokens.size() && tokens[i].kind == TokenKind::Name &&
           IsKeyword(tokens[i].text, word);
  };
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind != TokenKind::Name) continue;
    const bool list = isName(i, "GoTo") || isName(i, "GoSub");
    JumpWord word = JumpWord::ThenOrElse;
    if (list) {
      word = isName(i, "GoTo") && i >= 2 && isName(i - 1, "Error") && isName(i - 2, "On")
                 ? JumpWord::OnErrorGoTo
                 : JumpWord::GoTo;
    } else if (isName(i, "Resume")) {
      word = JumpWord::Resume;
    } else if (!isName(i, "Then") && !isName(i, "Else")) {
      continue;
    }
    for (size_t j = i + 1; j < tokens.size(); j += 2) {
      const Token& t = tokens[j];
      const bool named = t.kind == TokenKind::Name && word != JumpWord::ThenOrElse;
      if (t.kind != TokenKind::Number && !named) break;
      if (!named && !IsDigits(t.text)) break;
      const bool none = named ? word == JumpWord::Resume && IsKeyword(t.text, "Next")
                              : (word == JumpWord::OnErrorGoTo || word == JumpWord::Resume) &&
                                    WithoutLeadingZeros(t.text) == "0";
      if (!none && !found(t, word)) break;
      if (!list || j + 1 >= tokens.size() || tokens[j + 1].text != ",") break;
    }
  }
}

template <typename Sink>
void ForEachStatement(std::string_view code, Sink&& sink) {
  Scanner scanner(code);
  Token t;
  size_t from = 0;
  size_t to = code.size();
  while (scanner.Next(t)) {
    if (t.kind == TokenKind::Comment) {
      to = t.pos;
      break;
    }
    if (t.kind != TokenKind::Separator || t.inIf) continue;
    std::string_view piece = Trim(code.substr(from, t.pos - from));
    if (!piece.empty()) sink(piece);
    from = t.pos + 1;
  }
  std::string_view piece = Trim(code.substr(from, to - from));
  if (!piece.empty()) sink(piece);
}

}  // namespace vb::code
