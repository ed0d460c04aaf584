#pragma once
// The text formatter: re-indents VB code by its keywords, adds the blank lines the keyword table
// asks for, splits statements joined by colons, and wraps long statements.
//
// TextFormatter is the engine, with its options, keyword rules and tab width fixed when it is
// made; it keeps no state between texts except the marker state it is handed. The functions of
// mFormatText below run it on the formatter's module state (option set, keyword cache, marker
// state).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formatter/format_options.h"

namespace vbide {
class CodeModule;
}

namespace brevanto {

class FormatAhead;

// The marker state of one text: see mFormatText::ErrMarkerFound.
struct ErrMarkerState {
  bool& Found;
  int32_t& BlankLines;
};

// What a colon split gives: no statement, one statement (the text had no colon), or a list.
struct ColonSplit {
  bool IsArray = false;
  std::vector<std::string> Statements;  // empty: no statement
};

class TextFormatter {
 public:
  TextFormatter(const FormatTextOptions& options, const std::vector<FormatTextRecord>& records,
                int32_t tabWidth);

  // Formats a text whose lines are separated by CR LF; every line of the result ends with
  // CR LF. A text without any non-empty line comes back unchanged. The marker state is cleared
  // first; `markerAbove` says that an error-handler marker line stands directly above the text.
  std::string Format(std::string_view code, ErrMarkerState marker, bool markerAbove = false) const;

  // One statement: its blank lines before, the indented and wrapped statement, its blank lines
  // after. Trims the statement and removes a leading label from it; updates both levels.
  std::string CheckTextInKey(std::string& statement, int32_t& level, int32_t& next,
                             ErrMarkerState marker) const;

  // The indentation text followed by the statement, or, in the wrapping style, the statement's
  // pieces on lines of their own, each ending with CR LF.
  std::string RunLineWrapping(std::string_view indent, std::string_view statement) const;

  bool ReturnBeforeAfter(std::string_view keyword, int32_t& before, int32_t& after) const;

  int32_t TabWidth() const { return mTabWidth; }

  // Two formatters make the same text of any code when their settings are the same.
  bool operator==(const TextFormatter& other) const {
    return mTabWidth == other.mTabWidth && mOptions == other.mOptions && mRecords == other.mRecords;
  }

 private:
  struct Rule {
    bool applies = false;
    int32_t before = 0;
    int32_t after = 0;
  };
  struct Statement;

  // A member's line of a Type or an Enum (`member`) takes no rule, whatever word names it.
  void Analyse(std::string_view text, Statement& s, int32_t& level, int32_t& next,
               ErrMarkerState marker, bool member = false) const;
  void ApplyRules(std::string_view text, Statement& s, int32_t& level, int32_t& next,
                  ErrMarkerState marker) const;
  // Appends the statement with its blank lines and its trailing comment; false when the comment
  // could not follow it within the IDE's line length and is left for a line of its own.
  bool AppendStatement(std::string& out, const Statement& s, int32_t level,
                       std::string_view commentSeparator, std::string_view comment) const;
  // The statement in the layout of the options, or cut so that no line exceeds the IDE's limit.
  bool AppendLaid(std::string& out, const Statement& s, int32_t level, std::string_view separator,
                  std::string_view comment, bool withinLimit) const;
  // Lays the statement that `out` holds from `start` out again so that no line exceeds the
  // IDE's limit; false when its comment is left for a line of its own.
  bool LayOutWithinLimit(std::string& out, size_t start, const Statement& s, int32_t level,
                         std::string_view separator, std::string_view comment) const;
  // A comment alone on its line at the given width.
  void AppendCommentLine(std::string& out, int32_t width, std::string_view comment) const;
  // Appends the statement after the indentation text that `out` holds from `indentStart`,
  // wrapped when asked; true when what it appended ends with a line break.
  bool AppendWrapped(std::string& out, size_t indentStart, std::string_view statement) const;
  void AppendIndent(std::string& out, std::string_view label, int32_t width) const;
  int32_t LevelWidth(int32_t level) const;

  FormatTextOptions mOptions;
  std::vector<FormatTextRecord> mRecords;
  int32_t mTabWidth;
  Rule mRules[34];
};

// The helpers of the line analysis, as the formatter uses them.

// The 1-based position where the line's comment starts (an apostrophe outside string literals,
// or a Rem statement), 0 when it has none.
int32_t ProcessingCommentarary(std::string_view line);
// The statements of a code text: split at the colons that separate statements; a colon in a
// string, a date literal or a [bracketed name], a named argument's ":=", and everything after
// a one-line If's Then stay whole.
ColonSplit ProcessingColon(std::string_view code);
// True when the text, trimmed in place, is a label word: no blank, no ".", no reserved word.
bool CheckTextLabel(std::string& text);
// The entries trimmed, empty ones left out; none left means Null.
std::vector<std::string> DeleteNullLines(const std::vector<std::string>& lines);
// The 1-based position of the first blank at or after `start` outside string literals, date
// literals and [bracketed names]; 0 when there is none.
int32_t ProcessingSpace(std::string_view text, int32_t start);

namespace mFormatText {

// The tab width the formatter uses: the IDE's editor setting, 4 when it is missing.
int32_t FormatterTabWidth();

// Formats a text with the module's option set, keyword cache and marker state. The marker state
// starts clear; a caller that found a marker line directly above the text says so.
std::string FormatTextComponent(std::string_view code, bool markerAbove = false);
// The same over plain lines.
std::string FormatTextComponent(const std::vector<std::string>& lines, bool markerAbove = false);
// The same over `count` lines of a code module from `startLine` (read, not changed); the text
// `ahead` formatted of those very lines where it holds one.
std::string FormatTextComponent(const vbide::CodeModule& module, int32_t startLine, int32_t count,
                                bool markerAbove = false, FormatAhead* ahead = nullptr);

std::string CheckTextInKey(std::string& statement, int32_t& level, int32_t& next);
std::string RunLineWrapping(std::string_view indent, std::string_view statement);

}  // namespace mFormatText
}  // namespace brevanto
