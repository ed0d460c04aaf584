#pragma once
// Jet SQL as the add-in writes it, turned into SQL that SQLite runs with the same meaning.
//
// Only the shapes the add-in uses are rewritten; everything else passes through unchanged:
//   "text"                    a Jet string literal, written as 'text'
//   @Name, ?                  parameters, numbered ?1, ?2 ... in the order each name first occurs
//                             (names compared without regard to case, so a name used twice is
//                             one parameter)
//   Yes, True / No, False     -1 / 0
//   DELETE t.col FROM t ...   DELETE FROM t ...
//   UPDATE t SET t.col = ...  the target table's qualifier is dropped inside SET
//   CREATE TABLE              Jet column types (COUNTER, TEXT(n), MEMO, YESNO, LONG, DATETIME ...)
//                             become SQLite declarations with the case-insensitive text collation,
//                             AutoNumber keys and a length check on every TEXT(n)
//   CREATE INDEX i ON t       Jet index names are per table: the index is named "t.i"
// [Bracketed] names are understood by SQLite as they stand. Values never enter the text here:
// the translator only re-quotes what the text already holds.

#include <string>
#include <string_view>
#include <vector>

namespace ado {

// Name of the collation that compares and orders text without regard to case: the
// language-neutral dictionary order, with texts equal only when they differ in letter case alone.
// Every text column of a table created through this layer uses it; only this layer registers it,
// so other SQLite tools cannot compare or index those columns.
inline constexpr std::string_view kTextCollation = "JETTEXT";

// Prefix of the names of the length checks put on TEXT(n) columns, so that a failing check is
// reported as Jet reports a value that is too long for its field.
inline constexpr std::string_view kLengthCheckPrefix = "jet_length_";

struct JetSql {
  std::string sql;                      // the SQLite text
  std::vector<std::string> parameters;  // one entry per ?N, in order; "" for a bare "?"
};

// Raises vb::Error (-2147217900, a Jet-like syntax message) for text it cannot take apart,
// such as an unterminated string or bracket.
JetSql TranslateJetSql(std::string_view jet);

}  // namespace ado
