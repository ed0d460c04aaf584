#pragma once
// What the error-handler engines make of the lines of a procedure, read through the one reader
// of VB code lines (platform/vb/code_reader.h): how each line stands in its statement, the frame
// of the procedure (its declaration with the copies of it under #If, its End line), the classes
// of statement lines that decide numbering and padding, the labels and numbers the code defines,
// the line numbers it jumps to and the labels its "On Error GoTo" statements name. Everything
// works on views of the text; a project of a million lines goes through here several times per
// run.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vb/code_reader.h"

namespace brevanto::errorschemes {

// Indentation counts blanks only: tabs are not blanks to the engines, as to VB's Trim.
inline size_t LeadingBlanks(std::string_view s) noexcept {
  size_t n = 0;
  while (n < s.size() && s[n] == ' ') ++n;
  return n;
}
inline bool IsBlankLine(std::string_view s) noexcept {
  return LeadingBlanks(s) == s.size();
}

// The first character after blanks and tabs is a digit: only such a line can begin with a line
// number, and most lines do not.
inline bool MayBeginWithNumber(std::string_view line) noexcept {
  for (char c : line) {
    if (!vb::code::IsBlank(c)) return vb::code::IsDigit(c);
  }
  return false;
}

// -- How a line stands in its statement ----------------------------------------------------

enum class LineRole : uint8_t {
  kStatement,           // begins a statement, a comment or nothing
  kContinuesStatement,  // the line above ends in " _": this one goes on with its statement
  kContinuesComment,    // the line above is a comment ending in " _": this one is comment text
};

// The role of every line, and the state each line is to be read in.
struct LineRoles {
  std::vector<LineRole> roles;
  std::vector<vb::code::Carry> carries;
};
void ReadLineRoles(const std::vector<std::string_view>& lines, LineRoles& out);

// -- The frame of a procedure --------------------------------------------------------------

// What keeps an engine from placing its blocks in a procedure text.
enum class ShapeFault : uint8_t {
  kNone,
  kNoDeclaration,          // the text does not begin with a declaration
  kOneLine,                // the End statement stands on the declaration's line
  kDeclarationsNotClosed,  // copies of the declaration under #If run into the body or to the
                           // end of the text, or a declaration stands in the body
  kNoEndLine,              // no line begins with the End statement
};

// The frame of a procedure text: its declaration (with the copies of it under #If … #Else …
// #End If that follow it), its End line, and how every line stands in its statement.
struct ProcedureShape : LineRoles {
  static constexpr size_t kNone = static_cast<size_t>(-1);
  ShapeFault fault = ShapeFault::kNone;
  size_t declaration = kNone;  // the first line of the declaration
  size_t headerAfter = kNone;  // the last line of the declarations: the body begins below it
  size_t endLine = kNone;

  // The declarations (their first lines: a continued declaration's lines are padded like any
  // continued statement's), the lines between the copies and the End line stand where the user
  // put them.
  bool IsFrame(size_t i) const {
    return i == endLine || (declaration != kNone && i >= declaration && i <= headerAfter &&
                            roles[i] == LineRole::kStatement);
  }
};
// A declaration in the body is a fault (the removal, which places nothing, passes over it).
void ReadProcedure(const std::vector<std::string_view>& lines, ProcedureShape& shape);

// "Sub", "Function" or "Property" for the declaration a statement makes, "" for any other.
std::string_view MemberTypeWord(std::string_view statement) noexcept;

// -- The classes of statement lines --------------------------------------------------------

enum LineClass : int32_t {
  kDeclarationLine = 0,  // Sub, Function, Property: the header block follows its statement
  kEndLine = 1,          // End Sub, End Function, End Property: the footer block precedes it
  kLabelLine = 2,        // a first word that is a label (or a comment written like one)
  kPaddedLine = 4,       // a statement that gets no number, only the pad blanks
  kNumberedLine = 5,     // a statement that gets a line number
};

// The class of one line by its first words. `afterSelectCase` is on from a Select Case line
// until the next Case line, whose number would otherwise stand between the two.
LineClass ClassifyLine(std::string_view line, bool& afterSelectCase);
// The statement (its leading blanks taken off) begins with a label, in any shape VB accepts: a
// name or a number and its colon, whatever follows ("Retry:", "Again::", "Again:x = 1", "10:");
// a comment written like one ("'Note:") counts too. A statement ended by a colon
// ("obj.Refresh:", "x(1):") is none: the engines number and pad it like any statement, and the
// removal reads its indent. Unlike the reader's LabelOf, reserved words ("Else:", "End:") count.
bool BeginsWithLabelWord(std::string_view statement) noexcept;
// A declaration or an End statement.
bool IsFrameStatement(std::string_view statement);

// -- Labels, numbers and jumps -------------------------------------------------------------

using vb::code::WithoutLeadingZeros;

// The line number a line defines: the digits before its statement, or a number written with a
// colon ("10:", "10: x = 1"), which VB reads as a line number too; empty when there is none.
std::string_view DefinedNumber(std::string_view line) noexcept;

// The labels and line numbers that statement lines define, numbers without their leading zeros.
class DefinedNames {
 public:
  void AddLine(std::string_view line);
  void AddText(std::string_view text);
  void Clear() { mNames.clear(); }
  bool Has(std::string_view name) const { return !Find(name).empty(); }
  // The name as defined here, "" when it is not.
  std::string_view Find(std::string_view name) const;
  const std::vector<std::string>& Names() const { return mNames; }

 private:
  std::vector<std::string> mNames;
};

// The characters of a line as the IDE counts them against its longest line: a byte of the form
// 10xxxxxx goes on a character of UTF-8.
size_t LineCharacters(std::string_view line) noexcept;

// Whether a digit follows a blank or a tab anywhere in the text: a statement names the line it
// jumps to after a word, so a text without such a digit jumps to no line.
bool AnyDigitAfterBlank(std::string_view text) noexcept;

// Every line number the code of a line jumps to: after GoTo, GoSub, Resume, On ... GoTo/GoSub
// (the whole list), and the line number that stands for a GoTo after Then or Else. Numbers are
// added without leading zeros.
void CollectJumpTargets(std::string_view line, vb::code::Carry carry,
                        std::vector<std::string>& targets);

// Every label the code of a line jumps to by its name: after GoTo and GoSub (the whole list of
// On ... GoTo and On ... GoSub) and after Resume (but Resume Next). The label of an On Error GoTo
// is left out: it names the handler that errors go to, which the engines rewrite. Views into the
// line.
void CollectNamedJumps(std::string_view line, vb::code::Carry carry,
                       std::vector<std::string_view>& targets);

// Whether the letters "erl" stand anywhere in the text, in any case: a text without them reads
// no Erl.
bool MayNameErl(std::string_view text) noexcept;

// Whether the code of a line (not its strings or comment) reads Erl, the line number of the last
// error: the function itself or VBA's, never a member of another object of that name.
bool ReadsErl(std::string_view line, vb::code::Carry carry = {});

// Where the first On Error statement of any form begins in the code of a line, npos when it holds
// none: running one clears what Erl answers, and the code before it on the line runs first.
size_t OnErrorAt(std::string_view line, vb::code::Carry carry = {});
inline bool HoldsOnError(std::string_view line, vb::code::Carry carry = {}) {
  return OnErrorAt(line, carry) != std::string_view::npos;
}

// How a statement uses a name: a name assigned to ("Value = 1", "Me.Value(2) = 1", "Let Value =
// 1") calls a Property Let of that name, one assigned with Set a Property Set; any other use reads
// it (calls the Sub, the Function or the Property Get).
enum class NameUse : uint8_t { kRead, kLet, kSet };

// Calls reached(qualifier, name, use) for every name the code of a line uses, with the name
// before its dot ("Module2" of "Module2.LogError", "" for none): the calls of procedures are among
// them. A member of anything but a plain name ("x(1).Log", ".Log" in a With) is not given. Stops,
// and returns true, when reached returns true.
template <typename Reached>
bool ForEachUsedName(std::string_view line, vb::code::Carry carry, Reached&& reached);

// Whether a text may hold "On Error GoTo 0": it has "GoTo", then blanks, tabs or a line
// continuation, then "0". A text without that sequence has none for ReplaceOnErrorGoTo to find.
bool MaySayGoToZero(std::string_view text) noexcept;

// Replaces the target <from> of every "On Error GoTo <from>" statement of a line (never in a
// string or a comment; the keywords as the IDE writes them) by <to>. Returns false (and leaves
// `out` alone) when the line holds none.
bool ReplaceOnErrorGoTo(std::string_view line, std::string_view from, std::string_view to,
                        std::string& out, vb::code::Carry carry = {});

// The target of each "On Error GoTo" statement of a line, in order.
void OnErrorGoToTargets(std::string_view line, std::vector<std::string_view>& targets,
                        vb::code::Carry carry = {});

// -- Implementation of the template --------------------------------------------------------

namespace detail {

// Whether the statement assigns to the name just read: "=" follows it, or an argument list and
// "=" ("Value(2) = 1"). `after` is the scanner right after the name.
inline bool AssignedAfter(vb::code::Scanner after) {
  namespace code = vb::code;
  code::Token t;
  if (!after.Next(t)) return false;
  if (t.text == "(") {
    for (int depth = 1; depth > 0;) {
      if (!after.Next(t) || t.kind == code::TokenKind::Comment) return false;
      if (t.text == "(") ++depth;
      if (t.text == ")") --depth;
    }
    if (!after.Next(t)) return false;
  }
  return t.kind == code::TokenKind::Other && t.text == "=";
}

}  // namespace detail

template <typename Reached>
bool ForEachUsedName(std::string_view line, vb::code::Carry carry, Reached&& reached) {
  namespace code = vb::code;
  code::Scanner scanner(line, carry);
  // The three tokens before the one under way, by kind and text, and for each whether it stands
  // where a statement's target does: at its start, or after a Set or Let there.
  code::Token before[3];
  bool head[3] = {false, false, false};
  // What an assignment of the statement under way calls: a Property Set after Set, else a Let.
  NameUse assignment = NameUse::kLet;
  int seen = 0;
  for (code::Token t; scanner.Next(t) && t.kind != code::TokenKind::Comment;) {
    const bool afterSetOrLet =
        seen >= 1 && before[0].kind == code::TokenKind::Name && before[0].statementStart &&
        (code::IsKeyword(before[0].text, "Set") || code::IsKeyword(before[0].text, "Let"));
    const bool atHead = t.statementStart || afterSetOrLet;
    if (t.statementStart) assignment = NameUse::kLet;
    if (afterSetOrLet && code::IsKeyword(before[0].text, "Set")) assignment = NameUse::kSet;
    if (code::IsName(t)) {
      const bool member =
          seen >= 1 && before[0].kind == code::TokenKind::Other && before[0].text == ".";
      // "Module2.LogError": the qualifier is a name written right before the dot, itself no
      // member of anything.
      const bool qualified = member && seen >= 2 && code::IsName(before[1]) &&
                             before[1].pos + before[1].text.size() == before[0].pos &&
                             !(seen >= 3 && before[2].text == ".");
      // The target of the statement is the name at its head, or the member of the name there.
      const bool target = member ? qualified && head[1] : atHead;
      const NameUse use = target && detail::AssignedAfter(scanner) ? assignment : NameUse::kRead;
      if (!member) {
        if (reached(std::string_view(), code::BareName(t), use)) return true;
      } else if (qualified) {
        if (reached(code::BareName(before[1]), code::BareName(t), use)) return true;
      }
    }
    before[2] = before[1];
    before[1] = before[0];
    before[0] = t;
    head[2] = head[1];
    head[1] = head[0];
    head[0] = atHead;
    ++seen;
  }
  return false;
}

}  // namespace brevanto::errorschemes
