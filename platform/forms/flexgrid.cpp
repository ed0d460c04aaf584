/*
 * Emulates a flex grid control in memory. Rows hold cell records with text, picture handle, check
 * state, boldness and hidden data, beside per-column widths and data types. The grid tracks a
 * current cell and selection corner, a top row and at most one open edit. Setters validate
 * indexes, keep the edit and selection inside the grid when sizes change, and fire the control's
 * events for selection, editing, collapsing and dropping. When a GridBinding is set it hears of
 * text edits and of rows added, removed or cut before the grid applies them, and of each new
 * current row. The User* methods act as a person would, raising ScriptError with a description of
 * the grid when the action cannot be done.
 */
#include "platform/forms/flexgrid.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/vb/error.h"
#include "platform/vb/numbers.h"
#include "platform/vb/strings.h"
#include "platform/vb/text.h"

namespace forms {

namespace {

using vb::err::kInvalidPropertyValue;
constexpr int32_t kInvalidIndex = 381;
// Reported for a column whose stored width is negative, i.e. never set or reset with -1.
constexpr Twips kDefaultColWidth = 960;
// What the outline draws per level in front of a node's text, and the room around a cell's
// content, in twips.
constexpr Twips kOutlineIndent = 195;
constexpr Twips kCellPadding = 60;
constexpr Twips kCheckBoxWidth = 255;
// Converts picture widths, given in pixels, to twips in AutoSize and in the default row height.
constexpr Twips kTwipsPerPixel = 15;
constexpr int32_t vbDropEffectCopy = 1;

// Splits at every tab and keeps empty pieces: "a\t\tb" gives "a", "", "b", and a text without tabs
// gives one piece.
std::vector<std::string> SplitTabs(const std::string& item) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t tab = item.find('\t', start);
    if (tab == std::string::npos) {
      parts.push_back(item.substr(start));
      return parts;
    }
    parts.push_back(item.substr(start, tab - start));
    start = tab + 1;
  }
}

// A partial match is a prefix test, so an empty item matches every cell; without case sensitivity,
// the cell's left part of the item's length is compared.
bool TextMatches(const std::string& cell, const std::string& item, bool caseSensitive,
                 bool fullMatch) {
  if (caseSensitive) return fullMatch ? cell == item : cell.starts_with(item);
  if (fullMatch) return vb::EqualsNoCase(cell, item);
  return vb::EqualsNoCase(vb::Left(cell, vb::Len(item)), item);
}

}  // namespace

// "True" in any case or any nonzero number reads as true, so " -1 " is true while "0", "False",
// "yes" and "" are false.
bool GridReadsTrue(const std::string& text) {
  std::string t = vb::Trim(text);
  if (vb::EqualsNoCase(t, "True")) return true;
  return !t.empty() && vb::IsNumeric(t) && vb::Val(t) != 0.0;
}

// Null and Empty give an empty text and Booleans the words "True" and "False", the forms a boolean
// column stores.
std::string GridText(const vb::Variant& value) {
  if (value.IsNull() || value.IsEmpty()) return {};
  if (value.Type() == vb::VarType::Boolean) return value.GetBoolean() ? "True" : "False";
  return value.ToString();
}

bool DataObject::GetFormat(int16_t format) const {
  if (format == vbCFFiles) return !mFiles.empty();
  if (format == vbCFText) return !mText.empty();
  return false;
}

// One-based; 0 or an index past the count raises subscript out of range.
const std::string& DataObject::Files(int32_t index) const {
  if (index < 1 || index > FilesCount()) vb::Raise(vb::err::kSubscriptOutOfRange);
  return mFiles[static_cast<size_t>(index - 1)];
}

VSFlexGrid::VSFlexGrid(Control* container, std::string name, int16_t index)
    : Control(container, std::move(name), "VSFlexGrid", index) {
  // The control's own defaults: 50 rows, 10 columns, one fixed row and column, the first
  // scrollable cell current.
  SetCols(10);
  // Columns come first so that NewRow, which sizes each row from mCols, gives the 50 new rows ten
  // cells each.
  SetRows(50);
  mFixedRows = 1;
  mFixedCols = 1;
  mRow = mRowSel = 1;
  mCol = mColSel = 1;
  mTopRow = 1;
}

// ---------------------------------------------------------------------------------------------
// Size

VSFlexGrid::RowRecord VSFlexGrid::NewRow() const {
  RowRecord row;
  row.cells.resize(static_cast<size_t>(mCols));
  return row;
}

// The open edit is dropped if its row goes, and the binding hears of the cut before rows are
// removed; fixed rows shrink to fit, and ClampSelection then pulls the selection and top row back
// inside.
void VSFlexGrid::SetRows(int32_t rows) {
  if (rows < 0) vb::Raise(kInvalidPropertyValue);
  if (mEditing && mEditing->row >= rows) mEditing.reset();
  if (mBinding && rows < Rows()) mBinding->CuttingRows(rows);
  if (rows < Rows()) {
    mRows.resize(static_cast<size_t>(rows));
  } else {
    mRows.reserve(static_cast<size_t>(rows));
    while (Rows() < rows) mRows.push_back(NewRow());
  }
  if (mFixedRows > rows) mFixedRows = rows;
  Invalidate();
  ClampSelection();
}

void VSFlexGrid::SetCols(int32_t cols) {
  if (cols < 0) vb::Raise(kInvalidPropertyValue);
  if (mEditing && mEditing->col >= cols) mEditing.reset();
  mCols = cols;
  for (RowRecord& row : mRows) row.cells.resize(static_cast<size_t>(cols));
  // New columns get width -1, the default, and no data type; an outline column past the end falls
  // back to column 0.
  mColWidths.resize(static_cast<size_t>(cols), -1);
  mColDataTypes.resize(static_cast<size_t>(cols), flexDTEmpty);
  if (mFixedCols > cols) mFixedCols = cols;
  if (mOutlineCol >= cols) mOutlineCol = 0;
  ClampSelection();
}

void VSFlexGrid::SetFixedRows(int32_t rows) {
  if (rows < 0 || rows > Rows()) vb::Raise(kInvalidPropertyValue);
  mFixedRows = rows;
  // The top row moves down to the first scrollable row, e.g. 5 rows, 2 fixed and top row 1 gives
  // top row 2.
  if (mTopRow < rows) mTopRow = std::min(rows, std::max(0, Rows() - 1));
  Invalidate();
}

void VSFlexGrid::SetFixedCols(int32_t cols) {
  if (cols < 0 || cols > mCols) vb::Raise(kInvalidPropertyValue);
  mFixedCols = cols;
}

void VSFlexGrid::CheckRow(int32_t row) const {
  if (row < 0 || row >= Rows()) vb::Raise(kInvalidIndex, fmt::format("Invalid row: {}", row));
}

void VSFlexGrid::CheckCol(int32_t col) const {
  if (col < 0 || col >= mCols) vb::Raise(kInvalidIndex, fmt::format("Invalid column: {}", col));
}

void VSFlexGrid::CheckCell(int32_t row, int32_t col) const {
  CheckRow(row);
  CheckCol(col);
}

// ---------------------------------------------------------------------------------------------
// Cells

const std::string& VSFlexGrid::TextMatrix(int32_t row, int32_t col) const {
  CheckCell(row, col);
  return mRows[static_cast<size_t>(row)].cells[static_cast<size_t>(col)].text;
}

void VSFlexGrid::SetTextMatrix(int32_t row, int32_t col, const std::string& text) {
  CheckCell(row, col);
  StoreCellText(row, col, text);
}

void VSFlexGrid::StoreCellText(int32_t row, int32_t col, const std::string& text) {
  // The record takes the value first: a value the field refuses leaves the cell as it was.
  if (mBinding) mBinding->TextSet(row, col, text);
  mRows[static_cast<size_t>(row)].cells[static_cast<size_t>(col)].text = text;
}

bool VSFlexGrid::IsBooleanCol(int32_t col) const {
  return mColDataTypes[static_cast<size_t>(col)] == flexDTBoolean;
}

vb::Variant VSFlexGrid::Cell(CellPropertySettings setting, int32_t row, int32_t col) const {
  CheckCell(row, col);
  const CellRecord& cell = mRows[static_cast<size_t>(row)].cells[static_cast<size_t>(col)];
  switch (setting) {
    case flexcpText:
      return vb::Variant(cell.text);
    case flexcpPicture:
      return vb::Variant(cell.picture);
    case flexcpPictureAlignment:
      return vb::Variant(cell.pictureAlignment);
    case flexcpChecked:
      // A boolean column's check box is its text in scrollable rows, so reading it parses the
      // text; fixed rows and other columns keep their own stored state.
      if (IsBooleanCol(col) && row >= mFixedRows)
        return vb::Variant(GridReadsTrue(cell.text) ? flexChecked : flexUnchecked);
      return vb::Variant(static_cast<int16_t>(cell.checked));
    case flexcpFontBold:
      return vb::Variant(cell.bold);
    case flexcpData:
      return cell.data.Get();
  }
  // Reached only for a setting the switch does not name.
  vb::Raise(kInvalidPropertyValue);
}

void VSFlexGrid::SetCell(CellPropertySettings setting, int32_t row, int32_t col,
                         const vb::Variant& value, std::optional<int32_t> row2,
                         std::optional<int32_t> col2) {
  CheckCell(row, col);
  // Without row2 or col2 the range is the single cell; both corners are checked, then ordered, so
  // row 3 with row2 1 covers rows 1 to 3.
  int32_t lastRow = row2.value_or(row);
  int32_t lastCol = col2.value_or(col);
  CheckCell(lastRow, lastCol);
  if (lastRow < row) std::swap(row, lastRow);
  if (lastCol < col) std::swap(col, lastCol);
  for (int32_t r = row; r <= lastRow; ++r) {
    for (int32_t c = col; c <= lastCol; ++c) {
      CellRecord& cell = mRows[static_cast<size_t>(r)].cells[static_cast<size_t>(c)];
      switch (setting) {
        case flexcpText:
          StoreCellText(r, c, value.ToString());
          break;
        case flexcpPicture:
          // Only "no picture" passes as a value; a picture is set with SetCellPicture.
          if (!value.IsEmpty() && !(value.IsNumber() && value.ToLong() == 0))
            vb::Raise(vb::err::kTypeMismatch);
          cell.picture = 0;
          break;
        case flexcpPictureAlignment:
          cell.pictureAlignment = value.ToInteger();
          break;
        case flexcpChecked: {
          // States must lie from flexNoCheckbox to flexUnchecked; in a boolean column's scrollable
          // rows the state becomes "True" or "False" through StoreCellText, so the binding sees
          // it.
          int16_t state = value.ToInteger();
          if (state < flexNoCheckbox || state > flexUnchecked) vb::Raise(kInvalidPropertyValue);
          if (IsBooleanCol(c) && r >= mFixedRows) {
            StoreCellText(r, c, state == flexChecked ? "True" : "False");
          } else {
            cell.checked = static_cast<int8_t>(state);
          }
          break;
        }
        case flexcpFontBold:
          cell.bold = value.ToBoolean();
          break;
        case flexcpData:
          cell.data.Set(value);
          break;
        default:
          vb::Raise(kInvalidPropertyValue);
      }
    }
  }
}

// Cells and rows without data share one static Empty, so no storage is taken until a value is set.
const vb::Variant& VSFlexGrid::HiddenValue::Get() const {
  static const vb::Variant kEmpty;
  return mValue ? *mValue : kEmpty;
}

void VSFlexGrid::HiddenValue::Set(const vb::Variant& value) {
  // Once storage exists every later value, even Empty, goes into it; before that, an Empty value
  // allocates nothing.
  if (mValue) {
    *mValue = value;
  } else if (!value.IsEmpty()) {
    mValue = std::make_unique<vb::Variant>(value);
  }
}

const StdPicture& VSFlexGrid::CellPicture(int32_t row, int32_t col) const {
  CheckCell(row, col);
  return PictureOf(mRows[static_cast<size_t>(row)].cells[static_cast<size_t>(col)]);
}

const StdPicture& VSFlexGrid::PictureOf(const CellRecord& cell) const {
  static const StdPicture kNoPicture;
  // Handle 0 means no picture and gives a shared empty one; other handles are looked up in
  // mPictures.
  if (cell.picture == 0) return kNoPicture;
  return mPictures.at(cell.picture);
}

void VSFlexGrid::SetCellPicture(int32_t row, int32_t col, const StdPicture& picture) {
  CheckCell(row, col);
  // Only a picture that tests true is kept in mPictures, while its handle is written to the cell
  // either way.
  if (picture) mPictures[picture.Handle] = picture;
  mRows[static_cast<size_t>(row)].cells[static_cast<size_t>(col)].picture = picture.Handle;
}

StdFont VSFlexGrid::CellFont(int32_t row, int32_t col) const {
  CheckCell(row, col);
  StdFont font = Font();
  // A cell can only add bold to the grid's font, never take it away.
  if (mRows[static_cast<size_t>(row)].cells[static_cast<size_t>(col)].bold) font.SetBold(true);
  return font;
}

const vb::Variant& VSFlexGrid::RowData(int32_t row) const {
  CheckRow(row);
  return mRows[static_cast<size_t>(row)].data.Get();
}

void VSFlexGrid::SetRowData(int32_t row, const vb::Variant& value) {
  CheckRow(row);
  mRows[static_cast<size_t>(row)].data.Set(value);
}

// Resets every cell record, pictures, checks and data included, while the rows, their heights and
// row data stay.
void VSFlexGrid::Clear() {
  for (RowRecord& row : mRows)
    for (CellRecord& cell : row.cells) cell = CellRecord();
}

// ---------------------------------------------------------------------------------------------
// Columns and rows

int16_t VSFlexGrid::ColDataType(int32_t col) const {
  CheckCol(col);
  return mColDataTypes[static_cast<size_t>(col)];
}

void VSFlexGrid::SetColDataType(int32_t col, int16_t type) {
  CheckCol(col);
  mColDataTypes[static_cast<size_t>(col)] = type;
}

Twips VSFlexGrid::ColWidth(int32_t col) const {
  CheckCol(col);
  Twips width = mColWidths[static_cast<size_t>(col)];
  return width < 0 ? kDefaultColWidth : width;
}

void VSFlexGrid::SetColWidth(int32_t col, Twips width) {
  CheckCol(col);
  if (width < -1) vb::Raise(kInvalidPropertyValue);
  mColWidths[static_cast<size_t>(col)] = width;  // -1: back to the default
}

Twips VSFlexGrid::TextWidth(const std::string& text, bool bold) const {
  StdFont font = Font();
  if (bold) font.SetBold(true);
  return forms::TextWidth(font, text);
}

// Each width is the column's widest content over all rows, fixed ones included, plus padding and
// extraSpace; e.g. a 600-twip text in a boolean column's scrollable row needs 600 + 255 + 60 =
// 915.
void VSFlexGrid::AutoSize(int32_t col1, std::optional<int32_t> col2, bool equal, Twips extraSpace) {
  int32_t last = col2.value_or(col1);
  CheckCol(col1);
  CheckCol(last);
  if (last < col1) std::swap(col1, last);
  std::vector<Twips> widths;
  for (int32_t c = col1; c <= last; ++c) {
    Twips widest = 0;
    for (int32_t r = 0; r < Rows(); ++r) {
      const RowRecord& row = mRows[static_cast<size_t>(r)];
      const CellRecord& cell = row.cells[static_cast<size_t>(c)];
      Twips w = TextWidth(cell.text, cell.bold);
      // Picture widths are pixels, hence the conversion, plus half the padding between picture and
      // text.
      if (cell.picture != 0) w += PictureOf(cell).Width * kTwipsPerPixel + kCellPadding / 2;
      if (r >= mFixedRows) {
        if (IsBooleanCol(c) || cell.checked != flexNoCheckbox) w += kCheckBoxWidth;
        // Only outline nodes in the outline column are indented, one step per level plus one more.
        if (c == mOutlineCol && mOutlineBar != flexOutlineBarNone && row.subtotal)
          w += (row.level + 1) * kOutlineIndent;
      }
      widest = std::max(widest, w);
    }
    widths.push_back(widest + kCellPadding + extraSpace);
  }
  // With equal, every column in the range takes the widest of them.
  if (equal && !widths.empty()) {
    Twips widest = *std::max_element(widths.begin(), widths.end());
    std::fill(widths.begin(), widths.end(), widest);
  }
  for (int32_t c = col1; c <= last; ++c)
    mColWidths[static_cast<size_t>(c)] = widths[static_cast<size_t>(c - col1)];
}

Twips VSFlexGrid::RowHeight(int32_t row) const {
  CheckRow(row);
  Twips height = mRows[static_cast<size_t>(row)].height;
  if (height >= 0) return height;
  // The default row height follows the font: one and a half times its size, in whole pixels.
  return std::max<Twips>(kTwipsPerPixel, std::lround(Font().Size() * 2) * kTwipsPerPixel);
}

void VSFlexGrid::SetRowHeight(int32_t row, Twips height) {
  CheckRow(row);
  if (height < -1) vb::Raise(kInvalidPropertyValue);
  mRows[static_cast<size_t>(row)].height = height;
}

// ---------------------------------------------------------------------------------------------
// Selection

void VSFlexGrid::SetSelection(int32_t row, int32_t col, int32_t rowSel, int32_t colSel) {
  // Leaving a cell with an open edit commits it first, or drops it if refused, before the new cell
  // becomes current.
  if (mEditing && (mEditing->row != row || mEditing->col != col)) CloseEditForMove();
  const int32_t oldRow = mRow, oldCol = mCol, oldRowSel = mRowSel, oldColSel = mColSel;
  mRow = row;
  mCol = col;
  mRowSel = rowSel;
  mColSel = colSel;
  // Fields are set first so that the binding and AfterSelChange read the new selection; the
  // binding hears only of a change of row, and nothing fires when nothing changed.
  if (row != oldRow && mBinding) mBinding->RowEntered(row, false);
  if (row != oldRow || col != oldCol || rowSel != oldRowSel || colSel != oldColSel)
    AfterSelChange(oldRowSel, oldColSel, rowSel, colSel);
}

void VSFlexGrid::ClampSelection() {
  // Only indexes past the end are pulled back, to the last row or column, or to -1 when the count
  // is zero.
  auto clamp = [](int32_t v, int32_t count) { return v >= count ? count - 1 : v; };
  int32_t row = clamp(mRow, Rows());
  int32_t rowSel = clamp(mRowSel, Rows());
  int32_t col = clamp(mCol, mCols);
  int32_t colSel = clamp(mColSel, mCols);
  // A top row past the end or inside the fixed rows moves to the first scrollable row when there
  // is one.
  if (mTopRow >= Rows()) mTopRow = std::max(0, std::min(mFixedRows, Rows() - 1));
  if (Rows() > mFixedRows && mTopRow < mFixedRows) mTopRow = mFixedRows;
  if (row != mRow || col != mCol || rowSel != mRowSel || colSel != mColSel)
    SetSelection(row, col, rowSel, colSel);
}

void VSFlexGrid::SetRow(int32_t row) {
  // -1, no current row, is allowed; setting Row also sets RowSel, as setting Col sets ColSel.
  if (row < -1 || row >= Rows()) vb::Raise(kInvalidIndex, fmt::format("Invalid row: {}", row));
  SetSelection(row, mCol, row, mCol);
}

void VSFlexGrid::SetCol(int32_t col) {
  if (col < -1 || col >= mCols) vb::Raise(kInvalidIndex, fmt::format("Invalid column: {}", col));
  SetSelection(mRow, col, mRow, col);
}

void VSFlexGrid::SetRowSel(int32_t row) {
  if (row < -1 || row >= Rows()) vb::Raise(kInvalidIndex, fmt::format("Invalid row: {}", row));
  SetSelection(mRow, mCol, row, mColSel);
}

void VSFlexGrid::SetColSel(int32_t col) {
  if (col < -1 || col >= mCols) vb::Raise(kInvalidIndex, fmt::format("Invalid column: {}", col));
  SetSelection(mRow, mCol, mRowSel, col);
}

void VSFlexGrid::SetTopRow(int32_t row) {
  CheckRow(row);
  // The top row never lies within the fixed rows while scrollable rows exist: with one fixed row,
  // SetTopRow(0) gives 1.
  mTopRow = std::max(row, std::min(mFixedRows, Rows() - 1));
}

// ---------------------------------------------------------------------------------------------
// Adding and removing rows

void VSFlexGrid::AddItem(const std::string& item, std::optional<int32_t> index) {
  std::vector<std::string> parts = SplitTabs(item);
  if (mBinding) {
    // A bound grid adds a record at the end; the new record is current, as in the recordset.
    const int32_t added = Rows();
    // AddingRow runs before any row is added, so if it raises the grid is unchanged; index is
    // ignored in bound mode.
    mBinding->AddingRow(added, parts);
    RowRecord row = NewRow();
    for (size_t c = 0; c < parts.size() && c < row.cells.size(); ++c) row.cells[c].text = parts[c];
    mRows.push_back(std::move(row));
    Invalidate();
    // Keeps the current column when it is scrollable, else takes the first scrollable one.
    int32_t col = (mCol >= mFixedCols && mCol < mCols) ? mCol : std::min(mFixedCols, mCols - 1);
    SetSelection(added, col, added, col);
    return;
  }
  int32_t at = index.value_or(Rows());
  // New rows go between the last fixed row and the end: with one fixed row, index 0 raises and
  // Rows() appends.
  if (at < mFixedRows || at > Rows())
    vb::Raise(kInvalidIndex, fmt::format("Invalid row index for AddItem: {}", at));
  RowRecord row = NewRow();
  // Pieces beyond the column count are dropped; missing ones leave cells empty.
  for (size_t c = 0; c < parts.size() && c < row.cells.size(); ++c)
    row.cells[c].text = std::move(parts[c]);
  mRows.insert(mRows.begin() + at, std::move(row));
  // An edit at or below the insertion point moves down with its row.
  if (mEditing && mEditing->row >= at) ++mEditing->row;
  Invalidate();
}

void VSFlexGrid::RemoveItem(int32_t index) {
  CheckRow(index);
  if (index < mFixedRows)
    vb::Raise(kInvalidIndex, fmt::format("A fixed row cannot be removed: {}", index));
  // The binding hears of the removal before the row goes.
  if (mBinding) mBinding->RemovingRow(index);
  if (mEditing) {
    if (mEditing->row == index) {
      mEditing.reset();
    } else if (mEditing->row > index) {
      --mEditing->row;
    }
  }
  mRows.erase(mRows.begin() + index);
  Invalidate();
  // If ClampSelection moved the current row, SetSelection already told the binding, so only a row
  // left at the same index needs this notice.
  int32_t before = mRow;
  ClampSelection();
  // The row now current stands for another record: the records leave the deleted one for it.
  if (mBinding && mRow == before) mBinding->RowEntered(mRow, true);
}

// ---------------------------------------------------------------------------------------------
// Searching

int32_t VSFlexGrid::FindRow(const vb::Variant& item, int32_t start, int32_t col, bool caseSensitive,
                            bool fullMatch) const {
  // -1 starts at the first scrollable row; the search runs to the end and gives -1 when nothing
  // matches.
  if (start == -1) start = mFixedRows;
  if (start < 0) vb::Raise(kInvalidIndex, fmt::format("Invalid row: {}", start));
  if (col != -1) CheckCol(col);
  const std::string text = GridText(item);
  for (int32_t r = start; r < Rows(); ++r) {
    const RowRecord& row = mRows[static_cast<size_t>(r)];
    if (col == -1) {
      const vb::Variant& data = row.data.Get();
      // With col -1 RowData is searched: two numbers compare numerically, so 5 finds 5.0, and
      // never as text; other pairs compare as grid text.
      if (item.IsNumber() && data.IsNumber()) {
        if (item.ToDouble() == data.ToDouble()) return r;
        continue;
      }
      if (TextMatches(GridText(data), text, caseSensitive, fullMatch)) return r;
    } else if (TextMatches(row.cells[static_cast<size_t>(col)].text, text, caseSensitive,
                           fullMatch)) {
      return r;
    }
  }
  return -1;
}

// ---------------------------------------------------------------------------------------------
// Editing

void VSFlexGrid::EditCell() {
  // Only a scrollable current cell can be edited, and asking again for the cell already in edit
  // does nothing.
  if (mRow < mFixedRows || mCol < mFixedCols || mRow >= Rows() || mCol >= mCols) return;
  if (mEditing) {
    if (mEditing->row == mRow && mEditing->col == mCol) return;
    // A refused commit keeps the old edit open and no new one starts.
    if (!CommitEdit()) return;
  }
  bool cancel = false;
  BeforeEdit(mRow, mCol, cancel);
  if (cancel) return;
  mEditing = Edit{mRow, mCol, TextMatrix(mRow, mCol)};
}

const std::string& VSFlexGrid::EditText() const {
  static const std::string kNone;
  return mEditing ? mEditing->text : kNone;
}

void VSFlexGrid::SetEditText(const std::string& text) {
  if (mEditing) mEditing->text = text;
}

// Needs an open edit. ValidateEdit may cancel, end the edit itself or change its text, so mEditing
// is read again after it.
bool VSFlexGrid::CommitEdit() {
  Edit edit = *mEditing;
  bool cancel = false;
  ValidateEdit(edit.row, edit.col, cancel);
  if (cancel) return false;
  if (!mEditing) return true;  // the event procedure ended the edit itself
  edit = *mEditing;
  mEditing.reset();
  // Rows or columns may have been cut while the edit was open; the text is then dropped, but
  // AfterEdit still fires.
  if (edit.row < Rows() && edit.col < mCols) {
    std::string text = edit.text;
    // A boolean column stores only "True" or "False", so "1" is committed as "True".
    if (IsBooleanCol(edit.col)) text = GridReadsTrue(text) ? "True" : "False";
    StoreCellText(edit.row, edit.col, text);
  }
  AfterEdit(edit.row, edit.col);
  return true;
}

void VSFlexGrid::CloseEditForMove() {
  if (!mEditing) return;
  if (CommitEdit()) return;
  // The edit was refused and the cell is left anyway: it ends without a change, as on Escape.
  if (!mEditing) return;
  Edit edit = *mEditing;
  mEditing.reset();
  AfterEdit(edit.row, edit.col);
}

// ---------------------------------------------------------------------------------------------
// The person

namespace {

// The grid's size as a person who named a cell or row it lacks needs it.
std::string SizeForPerson(int32_t rows, int32_t cols, int32_t fixedRows, int32_t fixedCols) {
  // With 5 rows, 3 columns and one fixed of each, gives "it has rows 0 to 4 and columns 0 to 2 (1
  // fixed row(s), 1 fixed column(s))".
  if (rows == 0 || cols == 0) return "it is empty";
  std::string size = fmt::format("it has rows 0 to {} and columns 0 to {}", rows - 1, cols - 1);
  if (fixedRows > 0 || fixedCols > 0)
    size += fmt::format(" ({} fixed row(s), {} fixed column(s))", fixedRows, fixedCols);
  return size;
}

// The rows a person can pick, as a wrong caption is answered with the captions there: each
// shown row's number and text (of the outline's column), every one of them, so that the row
// wanted is found among many (a component among the hundreds of a wizard's list) without guessing.
std::string RowsForPerson(const VSFlexGrid& grid, int32_t cols) {
  std::vector<int32_t> shown;
  int32_t hidden = 0;
  for (int32_t row = grid.FixedRows(); row < grid.Rows(); ++row) {
    if (grid.RowHidden(row))
      ++hidden;
    else
      shown.push_back(row);
  }
  if (shown.empty()) return {};
  // Rows are named by the outline column's text when that column exists, else by the last column;
  // with no columns the text is empty.
  const int32_t col =
      grid.OutlineCol() >= 0 && grid.OutlineCol() < cols ? grid.OutlineCol() : cols - 1;
  std::string text = "; the rows there: ";
  for (size_t i = 0; i < shown.size(); ++i) {
    if (i > 0) text += ", ";
    text += fmt::format("{} \"{}\"", shown[i], col >= 0 ? grid.TextMatrix(shown[i], col) : "");
  }
  if (hidden > 0) text += fmt::format(" ({} more are hidden, in closed folders)", hidden);
  return text;
}

}  // namespace

void VSFlexGrid::UserCell(int32_t row, int32_t col, const std::string& text) {
  // Checks run from the broadest to the narrowest, and the row list is added only when the row is
  // what is wrong.
  if (row < 0 || row >= Rows() || col < 0 || col >= mCols)
    throw ScriptError(
        fmt::format("grid {} has no cell {} {}: {}{}", QualifiedName(), row, col,
                    SizeForPerson(Rows(), mCols, mFixedRows, mFixedCols),
                    row < 0 || row >= Rows() ? RowsForPerson(*this, mCols) : std::string()));
  if (row < mFixedRows || col < mFixedCols)
    throw ScriptError(
        fmt::format("cell {} {} of grid {} is a fixed cell, a heading that takes no typing: {}{}",
                    row, col, QualifiedName(), SizeForPerson(Rows(), mCols, mFixedRows, mFixedCols),
                    row < mFixedRows ? RowsForPerson(*this, mCols) : std::string()));
  if (RowHidden(row))
    throw ScriptError(fmt::format("row {} of grid {} is hidden", row, QualifiedName()));
  // Typing into the cell already in edit replaces the edit's text and commits it, with no click
  // and no BeforeEdit.
  if (mEditing && mEditing->row == row && mEditing->col == col) {
    mEditing->text = text;
    CommitEdit();
    return;
  }
  if (mEditable == flexEDNone)
    throw ScriptError(fmt::format("grid {} takes no typing: no edit of cell {} {} was opened",
                                  QualifiedName(), row, col));
  // Otherwise the person clicks the cell, and the edit opens with the typed text and is committed
  // at once, so ValidateEdit and AfterEdit fire as for finished typing; a BeforeEdit cancel leaves
  // the cell selected but unchanged.
  SetSelection(row, col, row, col);
  mMouseRow = row;
  mMouseCol = col;
  Click();
  bool cancel = false;
  BeforeEdit(row, col, cancel);
  if (cancel) return;
  mEditing = Edit{row, col, text};
  CommitEdit();
}

void VSFlexGrid::UserSelect(int32_t row) {
  if (row < 0 || row >= Rows())
    throw ScriptError(fmt::format("grid {} has no row {}: {}{}", QualifiedName(), row,
                                  SizeForPerson(Rows(), mCols, mFixedRows, mFixedCols),
                                  RowsForPerson(*this, mCols)));
  if (RowHidden(row))
    throw ScriptError(fmt::format("row {} of grid {} is hidden", row, QualifiedName()));
  int32_t col = mCol;
  // Keeps the current column when it is scrollable, else the first scrollable one, or the last
  // column when all are fixed.
  if (col < mFixedCols || col >= mCols) col = mCols > mFixedCols ? mFixedCols : mCols - 1;
  SetSelection(row, col, row, col);
  mMouseRow = row;
  mMouseCol = col;
  Click();
}

std::vector<std::string> VSFlexGrid::UserList() const {
  std::vector<std::string> lines{fmt::format("grid {}: {}", QualifiedName(),
                                             SizeForPerson(Rows(), mCols, mFixedRows, mFixedCols))};
  // Row numbers are right-aligned to the width of the largest, e.g. three characters for rows 0 to
  // 119.
  const size_t width = fmt::format("{}", std::max(Rows() - 1, 0)).size();
  int32_t hidden = 0;
  for (int32_t row = 0; row < Rows(); ++row) {
    if (RowHidden(row)) {
      ++hidden;
      continue;
    }
    std::string line = fmt::format("{:>{}} ", row, width);
    if (row >= mFixedRows) {
      // Scrollable rows are indented two spaces per outline level and marked "+ " for a collapsed
      // node, "- " for an expanded one and two spaces for a leaf; "   <" marks the current row.
      line += std::string(2 * static_cast<size_t>(std::max<int16_t>(RowOutlineLevel(row), 0)), ' ');
      line += !IsSubtotal(row) ? "  " : IsCollapsed(row) == flexOutlineCollapsed ? "+ " : "- ";
    }
    for (int32_t col = 0; col < mCols; ++col)
      line += fmt::format("{}\"{}\"", col > 0 ? " | " : "", TextMatrix(row, col));
    if (row == mRow) line += "   <";
    lines.push_back(std::move(line));
  }
  if (hidden > 0)
    lines.push_back(fmt::format("{} more row{} hidden, in closed folders", hidden,
                                hidden == 1 ? " is" : "s are"));
  return lines;
}

void VSFlexGrid::UserDblClick(int32_t row) {
  UserSelect(row);
  DblClick();
}

// Ends the edit without ValidateEdit and without storing its text, as on Escape; AfterEdit still
// fires.
void VSFlexGrid::UserCancelEdit() {
  if (!mEditing) throw ScriptError(fmt::format("grid {} has no open edit", QualifiedName()));
  Edit edit = *mEditing;
  mEditing.reset();
  AfterEdit(edit.row, edit.col);
}

void VSFlexGrid::UserToggleNode(int32_t row) {
  if (row < mFixedRows || row >= Rows() || !mRows[static_cast<size_t>(row)].subtotal)
    throw ScriptError(fmt::format("row {} of grid {} is no outline node", row, QualifiedName()));
  if (RowHidden(row))
    throw ScriptError(fmt::format("row {} of grid {} is hidden", row, QualifiedName()));
  // An expanded node collapses and any other state expands; BeforeCollapse sees the new state and
  // may cancel it.
  int16_t state = mRows[static_cast<size_t>(row)].collapsed == flexOutlineExpanded
                      ? flexOutlineCollapsed
                      : flexOutlineExpanded;
  bool cancel = false;
  BeforeCollapse(row, state, cancel);
  if (cancel) return;
  mRows[static_cast<size_t>(row)].collapsed = state;
  Invalidate();
  AfterCollapse(row, state);
}

// Fixed rows stack from y 0, then scrollable rows from the top row; rows above it and hidden rows
// take no space. With one fixed row of 255 twips and top row 3 of 255 twips, y 300 maps to row 3;
// below the last row gives -1.
int32_t VSFlexGrid::RowAtY(float y) const {
  if (y < 0) return -1;
  Twips bottom = 0;
  for (int32_t r = 0; r < mFixedRows; ++r) {
    if (RowHidden(r)) continue;
    bottom += RowHeight(r);
    if (y < bottom) return r;
  }
  for (int32_t r = std::max(mTopRow, mFixedRows); r < Rows(); ++r) {
    if (RowHidden(r)) continue;
    bottom += RowHeight(r);
    if (y < bottom) return r;
  }
  return -1;
}

// Columns are summed from column 0, with no horizontal scrolling.
int32_t VSFlexGrid::ColAtX(float x) const {
  if (x < 0) return -1;
  Twips right = 0;
  for (int32_t c = 0; c < mCols; ++c) {
    right += ColWidth(c);
    if (x < right) return c;
  }
  return -1;
}

// Gives a row's vertical middle, matching RowAtY, or -1 for a hidden row or one above the top row;
// with the layout above, row 3 is at 255 plus half of 255.
float VSFlexGrid::RowY(int32_t row) const {
  CheckRow(row);
  if (RowHidden(row)) return -1;
  Twips top = 0;
  for (int32_t r = 0; r < mFixedRows; ++r) {
    if (r == row) return static_cast<float>(top + RowHeight(r) / 2);
    if (!RowHidden(r)) top += RowHeight(r);
  }
  if (row < mTopRow) return -1;
  for (int32_t r = std::max(mTopRow, mFixedRows); r < Rows(); ++r) {
    if (r == row) return static_cast<float>(top + RowHeight(r) / 2);
    if (!RowHidden(r)) top += RowHeight(r);
  }
  return -1;
}

void VSFlexGrid::UserMouseMove(float x, float y, int16_t button, int16_t shift) {
  mMouseRow = RowAtY(y);
  mMouseCol = ColAtX(x);
  MouseMove(button, shift, x, y);
}

void VSFlexGrid::UserMouseDown(int16_t button, float x, float y, int16_t shift) {
  mMouseRow = RowAtY(y);
  mMouseCol = ColAtX(x);
  MouseDown(button, shift, x, y);
}

void VSFlexGrid::UserDrop(int32_t row, const std::string& file) {
  if (row < 0 || row >= Rows())
    throw ScriptError(fmt::format("grid {} has no row {}: {}{}", QualifiedName(), row,
                                  SizeForPerson(Rows(), mCols, mFixedRows, mFixedCols),
                                  RowsForPerson(*this, mCols)));
  // The drop lands at x 0 and the row's middle, so RowAtY maps it back to this row.
  const float y = RowY(row);
  if (y < 0) throw ScriptError(fmt::format("row {} of grid {} is not shown", row, QualifiedName()));
  if (!UserDropFiles({file}, 0, y))
    throw ScriptError(fmt::format("grid {} takes no dropped files", QualifiedName()));
}

bool VSFlexGrid::UserDropFiles(const std::vector<std::string>& files, float x, float y) {
  // Only manual drop mode raises OLEDragDrop; otherwise false tells the caller nothing happened.
  if (mOLEDropMode != flexOLEDropManual) return false;
  mMouseRow = RowAtY(y);
  mMouseCol = ColAtX(x);
  DataObject data(files);
  int32_t effect = vbDropEffectCopy;
  OLEDragDrop(data, effect, vbLeftButton, 0, x, y);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Bound mode

void VSFlexGrid::SetBinding(std::unique_ptr<GridBinding> binding) {
  // The open edit is closed first, so its commit goes through the binding that was set while it
  // was open.
  if (mEditing) CloseEditForMove();
  mBinding = std::move(binding);
}

void GridBinding::ShowTable(VSFlexGrid& grid, const std::vector<std::string>& names,
                            const std::vector<bool>& booleans,
                            std::vector<std::vector<std::string>> records) {
  grid.ShowTable(names, booleans, std::move(records));
}

void VSFlexGrid::ShowTable(const std::vector<std::string>& names, const std::vector<bool>& booleans,
                           std::vector<std::vector<std::string>> records) {
  // The grid is rebuilt as a whole; the selection is set once at the end.
  const int32_t fieldCount = static_cast<int32_t>(names.size());
  // Field names go into the last fixed row after the fixed columns, so at least one fixed row is
  // kept.
  mFixedRows = std::max(mFixedRows, 1);
  mCols = mFixedCols + fieldCount;
  mColWidths.assign(static_cast<size_t>(mCols), -1);
  mColDataTypes.assign(static_cast<size_t>(mCols), flexDTEmpty);
  // Every row starts as a NewRow sized from the new mCols; booleans and each record are read for
  // every field, so they need at least names.size() entries.
  mRows.assign(static_cast<size_t>(mFixedRows) + records.size(), NewRow());
  for (int32_t f = 0; f < fieldCount; ++f) {
    const int32_t col = mFixedCols + f;
    mRows[static_cast<size_t>(mFixedRows - 1)].cells[static_cast<size_t>(col)].text =
        names[static_cast<size_t>(f)];
    if (booleans[static_cast<size_t>(f)]) mColDataTypes[static_cast<size_t>(col)] = flexDTBoolean;
  }
  for (size_t i = 0; i < records.size(); ++i)
    for (int32_t f = 0; f < fieldCount; ++f)
      mRows[static_cast<size_t>(mFixedRows) + i].cells[static_cast<size_t>(mFixedCols + f)].text =
          std::move(records[i][static_cast<size_t>(f)]);
  Invalidate();
  // With no records the top row and current row are the last fixed row, the header.
  mTopRow = std::min(mFixedRows, Rows() - 1);
  int32_t row = records.empty() ? mFixedRows - 1 : mFixedRows;
  int32_t col = mCols > mFixedCols ? mFixedCols : mCols - 1;
  const int32_t oldRowSel = mRowSel, oldColSel = mColSel;
  // Written directly, not through SetSelection, so no edit is closed and the binding hears no
  // RowEntered; AfterSelChange fires only if the selection corner moved.
  mRow = mRowSel = row;
  mCol = mColSel = col;
  if (oldRowSel != row || oldColSel != col) AfterSelChange(oldRowSel, oldColSel, row, col);
}

}  // namespace forms
