#pragma once
// Reading VB code line by line, as the error-handler engines need it: line breaks, continued
// statements, leading line numbers, labels, the classes of statement lines and the jumps that
// name a line. Everything here works on views of the text and allocates only where a text must
// be changed; a project of a million lines goes through these functions several times per run.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto::vbcode {

inline constexpr std::string_view kCrLf = "\r\n";

// The lines of a text split at CR LF, as VB's Split(text, vbCrLf): an empty text has no lines,
// a text ending in CR LF ends in an empty line.
std::vector<std::string_view> SplitLines(std::string_view text);
// The same into a list whose storage is reused.
void SplitLines(std::string_view text, std::vector<std::string_view>& lines);

// Case-insensitive comparisons against texts of ASCII letters, with VB's Unicode rules where
// the compared text is not plain ASCII (a few non-ASCII letters fold or upper-case to ASCII).
inline bool IsAscii(std::string_view s) noexcept {
  unsigned char high = 0;
  for (char c : s) high |= static_cast<unsigned char>(c);
  return high < 0x80;
}
bool EqualsNoCase(std::string_view s, std::string_view asciiText);
// Position of the first occurrence, std::string_view::npos when there is none.
size_t FindNoCase(std::string_view s, std::string_view asciiText);
// True when the text, upper-cased as VB's UCase does, equals an upper-case ASCII keyword.
bool UpperEquals(std::string_view s, std::string_view asciiUpperKeyword);

// Blanks only: tabs are not trimmed, as in VB.
inline size_t LeadingBlanks(std::string_view s) noexcept {
  size_t n = 0;
  while (n < s.size() && s[n] == ' ') ++n;
  return n;
}
inline std::string_view TrimRightBlanks(std::string_view s) noexcept {
  size_t e = s.size();
  while (e > 0 && s[e - 1] == ' ') --e;
  return s.substr(0, e);
}
inline std::string_view TrimBlanks(std::string_view s) noexcept {
  return TrimRightBlanks(s.substr(LeadingBlanks(s)));
}
inline bool IsBlankLine(std::string_view s) noexcept {
  return LeadingBlanks(s) == s.size();
}

// A line is continued when it ends, after its trailing blanks, with a blank and "_". A line
// that merely ends in "_" (a comment rule such as "'_____") continues nothing.
inline bool IsContinued(std::string_view line) noexcept {
  std::string_view t = TrimRightBlanks(line);
  return t.size() >= 2 && t.back() == '_' && t[t.size() - 2] == ' ';
}

// The leading word of a line when the line starts, at column 1, with a word and a blank after
// it; empty otherwise. This is where a line number stands.
std::string_view LeadingWord(std::string_view line) noexcept;
// A word read as a number by VB's numeric test, as a leading line number is recognised.
bool IsNumberWord(std::string_view word);
bool IsDigits(std::string_view word) noexcept;

// The statement of a line after an optional line number (digits followed by blanks, or digits
// alone) and its leading blanks; `number` receives the digits, empty when there is none.
inline std::string_view StatementAfterNumber(std::string_view line,
                                             std::string_view* number = nullptr) {
  std::string_view t = line.substr(LeadingBlanks(line));
  size_t d = 0;
  while (d < t.size() && t[d] >= '0' && t[d] <= '9') ++d;
  if (d > 0 && (d == t.size() || t[d] == ' ')) {
    if (number != nullptr) *number = t.substr(0, d);
    t.remove_prefix(d);
    t.remove_prefix(LeadingBlanks(t));
    return t;
  }
  if (number != nullptr) *number = {};
  return t;
}

// The classes of statement lines that the insertion engine works with.
enum LineClass : int32_t {
  kDeclarationLine = 0,  // Sub, Function, Property: the header block follows its statement
  kEndLine = 1,          // End Sub, End Function, End Property: the footer block precedes it
  kLabelLine = 2,        // a first word ending in ":" (a label, or a comment written like one)
  kPaddedLine = 4,       // a statement that gets no number, only the pad blanks
  kNumberedLine = 5,     // a statement that gets a line number
};

// The class of one line. `afterSelectCase` is on from a Select Case line until the next Case
// line, whose number would otherwise stand between the two.
LineClass ClassifyLine(std::string_view line, bool& afterSelectCase);
// True for End Sub, End Function and End Property, after an optional line number.
bool IsEndStatement(std::string_view line);
inline bool IsEndLine(std::string_view line) {
  size_t lead = LeadingBlanks(line);
  if (lead >= line.size()) return false;
  unsigned char c = static_cast<unsigned char>(line[lead]);
  // Only "E", a line number or a non-ASCII letter that upper-cases to "E" can begin one.
  if ((c | 0x20) != 'e' && !(c >= '0' && c <= '9') && c < 0x80) return false;
  return IsEndStatement(line);
}
// True for the first word of a label line ("Name:"), after an optional line number; `label`
// receives the name.
bool IsLabelLine(std::string_view line, std::string_view* label = nullptr);

// The code part of a line: the text before a comment that is not inside a string literal.
std::string_view CodePart(std::string_view line) noexcept;

// Every line number the code of a line jumps to: after GoTo, GoSub, Resume, On ... GoTo/GoSub
// (the whole list), and the line number that stands for a GoTo after Then or Else. Numbers are
// added without leading zeros.
void CollectJumpTargets(std::string_view line, std::vector<std::string>& targets);
// "0010" and "10" name the same line.
std::string_view WithoutLeadingZeros(std::string_view digits) noexcept;

// Replaces every "On Error GoTo <from>" in a line by "On Error GoTo <to>", comparing with
// regard to case; an occurrence counts only when <from> is not the start of a longer name or
// number. Returns false (and leaves `out` alone) when the line holds none.
bool ReplaceOnErrorGoTo(std::string_view line, std::string_view from, std::string_view to,
                        std::string& out);

// The target of each "On Error GoTo" in the code of a line (never in a string or a comment), in
// order.
void OnErrorGoToTargets(std::string_view line, std::vector<std::string_view>& targets);

// "Sub", "Function" or "Property" when the statement declares a procedure by its own keywords
// ([Public|Private|Friend] [Static] Sub|Function|Property Get|Let|Set, then a name); "" otherwise.
std::string_view DeclarationKind(std::string_view statement);

// How a physical line stands in the statements of a text.
enum class LineRole : uint8_t {
  kStatement,           // begins a statement, a comment or nothing
  kContinuesStatement,  // the line above ends in " _": this one goes on with its statement
  kContinuesComment,    // the line above is a comment ending in " _": this one is comment text
};
void ReadLineRoles(const std::vector<std::string_view>& lines, std::vector<LineRole>& roles);

// What keeps an engine from placing its blocks in a procedure text.
enum class ShapeFault : uint8_t {
  kNone,
  kNoDeclaration,          // the text does not begin with a declaration
  kOneLine,                // the End statement stands on the declaration's line
  kDeclarationsNotClosed,  // copies of the declaration under #If run into the body, or a
                           // declaration stands in the body
  kNoEndLine,              // no line begins with the End statement
};

// The frame of a procedure text: its declaration (with the copies of it under #If … #Else …
// #End If that follow it), its End line, and the role of every line.
struct ProcedureShape {
  static constexpr size_t kNone = static_cast<size_t>(-1);
  ShapeFault fault = ShapeFault::kNone;
  size_t declaration = kNone;  // the first line of the declaration
  size_t headerAfter = kNone;  // the last line of the declarations: the body begins below it
  size_t endLine = kNone;
  std::vector<LineRole> roles;

  // The declarations (their first lines: a continued declaration's lines are padded like any
  // continued statement's), the lines between the copies and the End line stand where the user
  // put them.
  bool IsFrame(size_t i) const {
    return i == endLine || (declaration != kNone && i >= declaration && i <= headerAfter &&
                            roles[i] == LineRole::kStatement);
  }
};
void ReadProcedure(const std::vector<std::string_view>& lines, ProcedureShape& shape);

}  // namespace brevanto::vbcode
