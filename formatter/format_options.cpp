/*
 * Holds the formatter's shared state and keyword lookup; LoadRecordFormatText rebuilds the keyword
 * rule cache from a two-dimensional table, and LookUpBeforeAfter answers which blank lines a
 * keyword asks for.
 */
#include "formatter/format_options.h"

#include "platform/vb/strings.h"
#include "platform/vb/variant.h"

namespace brevanto {

bool LookUpBeforeAfter(const std::vector<FormatTextRecord>& records, bool insertBlank,
                       std::string_view keyword, int32_t& before, int32_t& after) {
  // Zeroed first, so a caller sees 0 and 0 whenever the lookup returns false.
  before = 0;
  after = 0;
  if (!insertBlank) return false;
  for (const FormatTextRecord& record : records) {
    if (!vb::EqualsNoCase(record.KeyWords, keyword)) continue;
    // The first match decides: a disabled record ends the search even when a later record with the
    // same keyword is enabled.
    if (!record.Enabled) return false;
    before = record.Before;
    after = record.After;
    return true;
  }
  return false;
}

namespace mFormatText {

FormatTextOptions Options;
bool ErrMarkerFound = false;
int32_t ErrMarkerBlankLines = 0;
std::vector<FormatTextRecord> mRecord_FormatText;

void LoadRecordFormatText(const vb::Variant& table) {
  mRecord_FormatText.clear();
  if (!table.IsArray()) return;
  const vb::Array& rows = table.GetArray();
  if (rows.Dimensions() != 2) return;
  // Rows the reader left empty (a row without keyword) give records that match nothing.
  auto text = [](const vb::Variant& v) { return v.IsNull() ? std::string() : v.ToString(); };
  auto number = [](const vb::Variant& v) { return v.IsNull() ? 0 : v.ToLong(); };
  auto flag = [](const vb::Variant& v) { return v.IsNull() ? false : v.ToBoolean(); };
  // Columns count from the second dimension's lower bound, so a table based at 0 or 1 reads alike;
  // null cells give "", 0 or false.
  int32_t column = rows.LBound(2);
  for (int32_t row = rows.LBound(1); row <= rows.UBound(1); ++row) {
    FormatTextRecord record;
    record.KeyWords = text(rows(row, column));
    record.Enabled = flag(rows(row, column + 1));
    record.Before = number(rows(row, column + 2));
    record.After = number(rows(row, column + 3));
    mRecord_FormatText.push_back(std::move(record));
  }
}

}  // namespace mFormatText
}  // namespace brevanto
