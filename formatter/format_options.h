#pragma once
// The formatter's shared state: the option set the dialog fills before every run, the marker
// state kept around error-handler marker lines, and the cache of the keyword table with its
// lookup.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vb {
class Variant;
}

namespace brevanto {

// The option set. The defaults are the dialog's first-use values.
struct FormatTextOptions {
  bool OptTabChfracters = true;     // a level is as many blanks as the IDE's tab width
  bool OptSpaceCharacters = false;  // a level is txtPcs blanks (wins when both are set)
  int32_t txtPcs = 4;
  bool chkIndentEntire = true;     // a procedure's body starts one level in
  bool chkIndentCase = true;       // Case lines stand one level deeper than their Select Case
  bool chkInsertBlank = true;      // the keyword table is in force (blank lines and level rules)
  bool chkEnableCodeLines = true;  // long statements are re-wrapped ...
  bool OptCompactWrapped = true;   // ... unless the compact style keeps them on one line
  int16_t txtCharacrers = 90;      // wrap limit in characters
  int16_t txtAdditionalTabs = 1;   // tab characters in front of continuation lines

  bool operator==(const FormatTextOptions&) const = default;
};

// One row of the keyword table "FormatText".
struct FormatTextRecord {
  bool Enabled = false;
  std::string KeyWords;
  int32_t Before = 0;  // blank lines before a statement that starts with the keyword
  int32_t After = 0;   // blank lines after it

  bool operator==(const FormatTextRecord&) const = default;
};

// The keywords the level rules look up, in the order of the keyword table: the first twelve are
// matched against a statement's first word, the rest against its first two words.
// clang-format off
inline constexpr std::array<std::string_view, 34> kLevelKeywords = {
    "FUNCTION", "SUB", "PROPERTY", "WITH", "FOR", "DO", "IF", "ELSE", "ELSEIF", "CASE", "NEXT",
    "LOOP", "END FUNCTION", "END SUB", "END PROPERTY", "END IF", "END WITH", "END SELECT",
    "SELECT CASE", "PRIVATE FUNCTION", "PUBLIC FUNCTION", "FRIEND FUNCTION", "STATIC FUNCTION",
    "PRIVATE SUB", "PUBLIC SUB", "FRIEND SUB", "STATIC SUB", "PRIVATE STATIC", "PUBLIC STATIC",
    "FRIEND STATIC", "PRIVATE PROPERTY", "PUBLIC PROPERTY", "FRIEND PROPERTY", "STATIC PROPERTY",
};
// clang-format on

// A keyword lookup: the first record whose keyword equals `keyword` without
// regard to case decides; it applies when it is enabled, and nothing applies when
// chkInsertBlank is off.
bool LookUpBeforeAfter(const std::vector<FormatTextRecord>& records, bool insertBlank,
                       std::string_view keyword, int32_t& before, int32_t& after);

namespace mFormatText {

extern FormatTextOptions Options;

// An error-handler marker line stands directly above the procedure being formatted, and the
// blank lines its declaration asks for, which are written above the marker instead.
extern bool ErrMarkerFound;
extern int32_t ErrMarkerBlankLines;

// The keyword rule cache, one record per row of the table in the table's order.
extern std::vector<FormatTextRecord> mRecord_FormatText;

// Rebuilds the cache from what the keyword table's reader returns: a two-dimensional array of
// rows (KeyWords, Enabled, Before, After), or anything else for an empty table.
void LoadRecordFormatText(const vb::Variant& table);
// Rebuilds the cache from the personal database's keyword table; called by every run.
void Init_mRecord_FormatText();

bool ReturnBeforeAfter(std::string_view keyword, int32_t& before, int32_t& after);

}  // namespace mFormatText
}  // namespace brevanto
