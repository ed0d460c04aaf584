#pragma once
// The criteria of a recordset's Filter and Find: comparisons "Field op value" joined by AND, AND
// lists in parentheses, and OR between them. A text is read once into Criteria and then held
// against each row.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adodb/database.h"
#include "platform/vb/variant.h"

namespace ado::detail {

// One comparison: a column, an operator (= <> < > <= >= LIKE) and the value it is held against.
struct Criterion {
  size_t column = 0;
  std::string op;
  vb::Variant value;
};

// Groups joined by OR, each a list of comparisons joined by AND.
using Criteria = std::vector<std::vector<Criterion>>;

// Reads a criteria text against the recordset's columns. A column is named bare or in brackets
// and found without regard to case; a value is a number, Null, 'text' or "text" (a doubled
// quote stands for itself). A date (#...#), a column that is not there or text that does not
// read raises the recordset's "Arguments are of the wrong type ..." error.
Criteria ParseCriteria(std::string_view text, const std::vector<ColumnInfo>& columns);

// Whether a row's values meet the criteria: some group whose every comparison holds. A Null or
// Empty field meets no comparison; numbers compare as numbers, text without regard to case, and
// LIKE takes * or % for any run of characters and ? or _ for one.
bool Matches(const std::vector<vb::Variant>& values, const Criteria& criteria);

}  // namespace ado::detail
