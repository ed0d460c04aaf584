#pragma once
// The flex grid: rows and columns of cells with text, a picture, bold type, a check box and a
// hidden value each; a hidden value per row; an outline over the rows (nodes with levels that
// collapse and expand); and in-place editing. The bound mode, which shows the records of a
// recordset and writes edits back into it, lives apart (platform/databinding) and reaches the
// grid through a GridBinding.
//
// Rows and columns count from 0; the first FixedRows rows and FixedCols columns are the fixed
// (header) cells. The outline works on the rows below the fixed ones: a node row (IsSubtotal)
// at level L owns the rows after it up to the next node row at a level of L or less; the
// ordinary rows after a node belong to it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/forms/control.h"
#include "platform/vb/variant.h"

namespace forms {

// Cell properties of Cell and SetCell.
enum CellPropertySettings : int32_t {
  flexcpText = 0,
  flexcpPicture = 3,
  flexcpPictureAlignment = 4,
  flexcpChecked = 5,
  flexcpFontBold = 13,
  flexcpData = 20,
};

// Check box states of flexcpChecked.
inline constexpr int16_t flexNoCheckbox = 0;
inline constexpr int16_t flexChecked = 1;
inline constexpr int16_t flexUnchecked = 2;

// Picture alignments of flexcpPictureAlignment.
inline constexpr int16_t flexPicAlignLeftTop = 0;
inline constexpr int16_t flexPicAlignLeftCenter = 1;
inline constexpr int16_t flexPicAlignLeftBottom = 2;
inline constexpr int16_t flexPicAlignCenterCenter = 4;
inline constexpr int16_t flexPicAlignRightCenter = 7;

// Column data types: a Boolean column shows its cells as check boxes.
inline constexpr int16_t flexDTEmpty = 0;
inline constexpr int16_t flexDTLong = 3;
inline constexpr int16_t flexDTString = 8;
inline constexpr int16_t flexDTBoolean = 11;

// States of IsCollapsed.
inline constexpr int16_t flexOutlineExpanded = 0;
inline constexpr int16_t flexOutlineSubtotals = 1;  // child nodes shown, ordinary rows hidden
inline constexpr int16_t flexOutlineCollapsed = 2;

// Relations of GetNodeRow.
inline constexpr int16_t flexNTRoot = 0;
inline constexpr int16_t flexNTParent = 1;
inline constexpr int16_t flexNTFirstChild = 2;
inline constexpr int16_t flexNTLastChild = 3;
inline constexpr int16_t flexNTFirstSibling = 4;
inline constexpr int16_t flexNTLastSibling = 5;
inline constexpr int16_t flexNTNextSibling = 6;
inline constexpr int16_t flexNTPreviousSibling = 7;

// Editable.
inline constexpr int16_t flexEDNone = 0;
inline constexpr int16_t flexEDKbd = 1;
inline constexpr int16_t flexEDKbdMouse = 2;

// SelectionMode.
inline constexpr int16_t flexSelectionFree = 0;
inline constexpr int16_t flexSelectionByRow = 1;
inline constexpr int16_t flexSelectionByColumn = 2;
inline constexpr int16_t flexSelectionListBox = 3;

// OLEDropMode.
inline constexpr int16_t flexOLEDropNone = 0;
inline constexpr int16_t flexOLEDropManual = 1;

// GridLines.
inline constexpr int16_t flexGridNone = 0;
inline constexpr int16_t flexGridFlat = 1;

// OutlineBar.
inline constexpr int16_t flexOutlineBarNone = 0;
inline constexpr int16_t flexOutlineBarComplete = 1;
inline constexpr int16_t flexOutlineBarSimple = 2;

// Redraw.
inline constexpr int16_t flexRDNone = 0;
inline constexpr int16_t flexRDDirect = 1;
inline constexpr int16_t flexRDBuffered = 2;

// DataMode.
inline constexpr int16_t flexDMFree = 0;
inline constexpr int16_t flexDMBound = 1;

// Clipboard formats of an OLE drop.
inline constexpr int16_t vbCFText = 1;
inline constexpr int16_t vbCFFiles = 15;

// What a drag and drop carries: file names, or text.
class DataObject {
 public:
  DataObject() = default;
  explicit DataObject(std::vector<std::string> files) : mFiles(std::move(files)) {}

  bool GetFormat(int16_t format) const;
  // Files(i) counts from 1, as the Files collection does; error 9 outside.
  int32_t FilesCount() const { return static_cast<int32_t>(mFiles.size()); }
  const std::string& Files(int32_t index) const;
  const std::string& Text() const { return mText; }
  void SetText(std::string text) { mText = std::move(text); }

 private:
  std::vector<std::string> mFiles;
  std::string mText;
};

// How a Boolean column reads a cell's text: "True", or a number other than 0, ticks it.
bool GridReadsTrue(const std::string& text);
// How a cell shows a value: Null and Empty as "", a Boolean as "True" or "False".
std::string GridText(const vb::Variant& value);

class VSFlexGrid;

// The records behind a bound grid. The grid tells them of every change to its rows and cells
// before it makes it; an error they raise refuses the change and leaves the grid as it was.
class GridBinding {
 public:
  virtual ~GridBinding() = default;
  // A cell's text is set, by code or by the person.
  virtual void TextSet(int32_t row, int32_t col, const std::string& text) = 0;
  // A row becomes current; with force even when its record is current already.
  virtual void RowEntered(int32_t row, bool force) = 0;
  // AddItem: a row is added at `row`, the end, with the item's texts by column.
  virtual void AddingRow(int32_t row, const std::vector<std::string>& texts) = 0;
  // RemoveItem: row `row` (not a fixed one) goes.
  virtual void RemovingRow(int32_t row) = 0;
  // Rows: the grid keeps its first `rows` rows.
  virtual void CuttingRows(int32_t rows) = 0;

 protected:
  // Rebuilds the grid as a table: a header row with the names, one row per record, the columns
  // from FixedCols on (a Boolean one shows check boxes); the first record is current.
  static void ShowTable(VSFlexGrid& grid, const std::vector<std::string>& names,
                        const std::vector<bool>& booleans,
                        std::vector<std::vector<std::string>> records);
};

class VSFlexGrid : public Control {
 public:
  VSFlexGrid(Control* container, std::string name, int16_t index = -1);

  // Size. Growing adds empty rows or columns; shrinking drops them (fixed ones too, when fewer
  // rows or columns are left than are fixed). Error 380 for a negative count.
  int32_t Rows() const { return static_cast<int32_t>(mRows.size()); }
  void SetRows(int32_t rows);
  int32_t Cols() const { return mCols; }
  void SetCols(int32_t cols);
  int32_t FixedRows() const { return mFixedRows; }
  void SetFixedRows(int32_t rows);
  int32_t FixedCols() const { return mFixedCols; }
  void SetFixedCols(int32_t cols);

  // Cells. Error 381 for a row or column outside the grid.
  const std::string& TextMatrix(int32_t row, int32_t col) const;
  void SetTextMatrix(int32_t row, int32_t col, const std::string& text);
  // The text of the current cell.
  const std::string& Text() const { return TextMatrix(mRow, mCol); }
  void SetText(const std::string& text) { SetTextMatrix(mRow, mCol, text); }
  // Cell(setting, row, col): text (String), picture alignment (Integer), check box state
  // (Integer), bold (Boolean), hidden value (any). The picture is read and set with CellPicture.
  vb::Variant Cell(CellPropertySettings setting, int32_t row, int32_t col) const;
  // Sets one cell, or every cell of row..row2, col..col2 when those are given.
  void SetCell(CellPropertySettings setting, int32_t row, int32_t col, const vb::Variant& value,
               std::optional<int32_t> row2 = std::nullopt,
               std::optional<int32_t> col2 = std::nullopt);
  const StdPicture& CellPicture(int32_t row, int32_t col) const;
  void SetCellPicture(int32_t row, int32_t col, const StdPicture& picture);
  // The font a cell is drawn in: the grid's font with the cell's bold.
  StdFont CellFont(int32_t row, int32_t col) const;

  // The hidden value of a row.
  const vb::Variant& RowData(int32_t row) const;
  void SetRowData(int32_t row, const vb::Variant& value);

  // Columns.
  int16_t ColDataType(int32_t col) const;
  void SetColDataType(int32_t col, int16_t type);
  // Width in twips (a column never set has the default width).
  Twips ColWidth(int32_t col) const;
  void SetColWidth(int32_t col, Twips width);
  // Fits the widths of columns col1..col2 to their contents (text, picture, check box and the
  // outline's indentation), plus extraSpace twips; with equal, every column takes the widest.
  void AutoSize(int32_t col1, std::optional<int32_t> col2 = std::nullopt, bool equal = false,
                Twips extraSpace = 0);
  Twips RowHeight(int32_t row) const;
  void SetRowHeight(int32_t row, Twips height);

  // Current cell, selection and scrolling. Row and Col may be -1 (nothing current). Setting Row
  // or Col also sets RowSel or ColSel; a change of the selection raises AfterSelChange. A bound
  // grid moves its records to the one of the current row.
  int32_t Row() const { return mRow; }
  void SetRow(int32_t row);
  int32_t Col() const { return mCol; }
  void SetCol(int32_t col);
  int32_t RowSel() const { return mRowSel; }
  void SetRowSel(int32_t row);
  int32_t ColSel() const { return mColSel; }
  void SetColSel(int32_t col);
  int32_t TopRow() const { return mTopRow; }
  void SetTopRow(int32_t row);

  // Rows. AddItem puts the TAB-separated texts into the columns from 0, at the end or before
  // row `index` (error 381 outside FixedRows..Rows). RemoveItem removes a row that is not fixed
  // (error 381 otherwise). The current row keeps its number, within the rows left.
  void AddItem(const std::string& item, std::optional<int32_t> index = std::nullopt);
  void RemoveItem(int32_t index);
  // Empties every cell (text, picture, bold, check box, hidden value); rows and columns stay.
  void Clear();

  // Outline.
  bool IsSubtotal(int32_t row) const;
  void SetIsSubtotal(int32_t row, bool value);
  int16_t RowOutlineLevel(int32_t row) const;
  void SetRowOutlineLevel(int32_t row, int16_t level);
  // flexOutlineExpanded, flexOutlineSubtotals or flexOutlineCollapsed; setting it from code
  // raises no event.
  int16_t IsCollapsed(int32_t row) const;
  void SetIsCollapsed(int32_t row, int16_t state);
  // Shows the outline down to a level: nodes above it are expanded, nodes at or below it
  // collapsed (0 shows the top nodes only). Raises BeforeCollapse and AfterCollapse with row -1
  // and the level as state.
  void Outline(int16_t level);
  // The row related to a row in the outline, -1 when there is none.
  int32_t GetNodeRow(int32_t row, int16_t relation) const;
  // A row is hidden when set so or when a node above it is collapsed.
  bool RowHidden(int32_t row) const;
  void SetRowHidden(int32_t row, bool hidden);

  // FindRow(item[, start[, col[, caseSensitive[, fullMatch]]]]): the first row from start
  // (default: the first row below the fixed ones) whose cell in col holds the item, or whose
  // row data does when col is -1; -1 when none. Without fullMatch the cell need only begin with
  // the item.
  int32_t FindRow(const vb::Variant& item, int32_t start = -1, int32_t col = -1,
                  bool caseSensitive = false, bool fullMatch = true) const;

  // In-place editing of the current cell, completed by the person (UserCell, UserEndEdit) or
  // when the selection moves. BeforeEdit may cancel it.
  void EditCell();
  bool IsEditing() const { return mEditing.has_value(); }
  // The editor's text while an edit is open, "" otherwise.
  const std::string& EditText() const;
  void SetEditText(const std::string& text);

  // Properties kept for the renderer and for what the person may do.
  int16_t Redraw() const { return mRedraw; }
  void SetRedraw(int16_t v) { mRedraw = v; }
  int16_t Editable() const { return mEditable; }
  void SetEditable(int16_t v) { mEditable = v; }
  int16_t SelectionMode() const { return mSelectionMode; }
  void SetSelectionMode(int16_t v) { mSelectionMode = v; }
  int16_t GridLines() const { return mGridLines; }
  void SetGridLines(int16_t v) { mGridLines = v; }
  int16_t OutlineBar() const { return mOutlineBar; }
  void SetOutlineBar(int16_t v) { mOutlineBar = v; }
  int32_t OutlineCol() const { return mOutlineCol; }
  void SetOutlineCol(int32_t v) { mOutlineCol = v; }
  bool ExtendLastCol() const { return mExtendLastCol; }
  void SetExtendLastCol(bool v) { mExtendLastCol = v; }
  int16_t ScrollBars() const { return mScrollBars; }
  void SetScrollBars(int16_t v) { mScrollBars = v; }
  int16_t OLEDropMode() const { return mOLEDropMode; }
  void SetOLEDropMode(int16_t v) { mOLEDropMode = v; }
  int16_t DataMode() const { return mDataMode; }
  void SetDataMode(int16_t v) { mDataMode = v; }

  // The cell under the mouse pointer at its last move over the grid, -1 when none.
  int32_t MouseRow() const { return mMouseRow; }
  int32_t MouseCol() const { return mMouseCol; }

  // Bound mode: the binding hears of every change (see GridBinding); nullptr unbinds, and the
  // rows stay. An edit that is open is completed first, into the records bound until then.
  GridBinding* Binding() const { return mBinding.get(); }
  void SetBinding(std::unique_ptr<GridBinding> binding);

  const char* WindowClass() const override { return "VSFlexGrid8L"; }

  // The person edits a cell: it is selected (AfterSelChange, Click), BeforeEdit may refuse the
  // edit, else the text is typed, ValidateEdit may refuse it, and AfterEdit follows. An edit the
  // add-in opened with EditCell on that cell is completed instead. In a Boolean column the
  // text is the check box: "True", "1" or "-1" ticks it, anything else clears it.
  void UserCell(int32_t row, int32_t col, const std::string& text) override;
  // The person clicks a row: it becomes current (AfterSelChange), then Click.
  void UserSelect(int32_t row) override;
  // The person drops a file from elsewhere on a row (OLEDropMode manual).
  void UserDrop(int32_t row, const std::string& file) override;
  // Its size, then each row shown: its number, an outline row indented to its level with "+" or
  // "-" where it is a closed or open node, each cell's text in quotes, "<" at the current row;
  // and how many rows closed nodes hide.
  std::vector<std::string> UserList() const override;
  // Further things the person does to a grid, for tests and the host.
  void UserDblClick(int32_t row);
  // Escape in the editor: the edit ends without a change, AfterEdit follows.
  void UserCancelEdit();
  // Clicks the outline button of a node row: BeforeCollapse (may cancel), AfterCollapse.
  void UserToggleNode(int32_t row);
  // Moves the pointer to x, y (twips within the grid): MouseRow and MouseCol, then MouseMove.
  void UserMouseMove(float x, float y, int16_t button = 0, int16_t shift = 0);
  void UserMouseDown(int16_t button, float x, float y, int16_t shift = 0);
  // Drops files at x, y; only with OLEDropMode manual. False when the grid took no drop.
  bool UserDropFiles(const std::vector<std::string>& files, float x, float y);
  // The y (twips) of the middle of a visible row, for pointing at it; -1 when it is not shown.
  float RowY(int32_t row) const;

  // Events.
  Event<int32_t /*Row*/, int32_t /*Col*/, bool& /*Cancel*/> BeforeEdit;
  Event<int32_t /*Row*/, int32_t /*Col*/, bool& /*Cancel*/> ValidateEdit;
  Event<int32_t /*Row*/, int32_t /*Col*/> AfterEdit;
  Event<int32_t /*OldRowSel*/, int32_t /*OldColSel*/, int32_t /*NewRowSel*/, int32_t /*NewColSel*/>
      AfterSelChange;
  Event<int32_t /*Row*/, int16_t /*State*/, bool& /*Cancel*/> BeforeCollapse;
  Event<int32_t /*Row*/, int16_t /*State*/> AfterCollapse;
  Event<DataObject& /*Data*/, int32_t& /*Effect*/, int16_t /*Button*/, int16_t /*Shift*/,
        float /*X*/, float /*Y*/>
      OLEDragDrop;

 private:
  // The hidden value of a cell or a row. Few have one, so it is held apart and an empty one
  // takes a pointer's room.
  class HiddenValue {
   public:
    HiddenValue() = default;
    HiddenValue(const HiddenValue& other)
        : mValue(other.mValue ? std::make_unique<vb::Variant>(*other.mValue) : nullptr) {}
    HiddenValue(HiddenValue&&) noexcept = default;
    HiddenValue& operator=(const HiddenValue& other) {
      if (this != &other) *this = HiddenValue(other);
      return *this;
    }
    HiddenValue& operator=(HiddenValue&&) noexcept = default;
    ~HiddenValue() = default;

    const vb::Variant& Get() const;
    void Set(const vb::Variant& value);

   private:
    std::unique_ptr<vb::Variant> mValue;
  };
  // A cell is kept small: the explorer's grid holds tens of thousands of rows of twelve cells,
  // and memory a process has never written costs far more on its first writing than the work
  // of filling the cells. A cell keeps its picture by handle (the grid keeps the pictures).
  struct CellRecord {
    std::string text;
    HiddenValue data;
    int32_t picture = 0;
    int16_t pictureAlignment = flexPicAlignLeftCenter;
    int8_t checked = flexNoCheckbox;
    bool bold = false;
  };
  struct RowRecord {
    std::vector<CellRecord> cells;
    HiddenValue data;
    int16_t level = 0;
    int16_t collapsed = flexOutlineExpanded;
    bool subtotal = false;
    bool hidden = false;
    Twips height = -1;
  };
  struct Edit {
    int32_t row;
    int32_t col;
    std::string text;
  };

  void CheckRow(int32_t row) const;
  void CheckCol(int32_t col) const;
  void CheckCell(int32_t row, int32_t col) const;
  RowRecord NewRow() const;
  void SetSelection(int32_t row, int32_t col, int32_t rowSel, int32_t colSel);
  void ClampSelection();
  void Invalidate() { mVisibilityDirty = true; }
  void UpdateVisibility() const;
  int32_t ParentOf(int32_t row) const;
  int32_t SubtreeEnd(int32_t row) const;
  int32_t LastChildOf(int32_t parent, int32_t before) const;
  int32_t FirstRootRow() const;
  bool IsBooleanCol(int32_t col) const;
  const StdPicture& PictureOf(const CellRecord& cell) const;
  void StoreCellText(int32_t row, int32_t col, const std::string& text);
  bool CommitEdit();
  void CloseEditForMove();
  int32_t RowAtY(float y) const;
  int32_t ColAtX(float x) const;
  Twips TextWidth(const std::string& text, bool bold) const;
  void ShowTable(const std::vector<std::string>& names, const std::vector<bool>& booleans,
                 std::vector<std::vector<std::string>> records);
  friend class GridBinding;

  // The rows, kept by address as the control keeps them: a row inserted or deleted among tens of
  // thousands moves the addresses after it, not the rows. Only what the grid asks of its rows is
  // offered: positions, a walk, and adding, inserting and erasing rows.
  class RowStore {
   public:
    RowStore() = default;
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;
    ~RowStore() { clear(); }

    class iterator {
     public:
      explicit iterator(RowRecord* const* at) : mAt(at) {}
      RowRecord& operator*() const { return **mAt; }
      iterator& operator++() {
        ++mAt;
        return *this;
      }
      iterator operator+(std::ptrdiff_t n) const { return iterator(mAt + n); }
      bool operator!=(const iterator& other) const { return mAt != other.mAt; }

     private:
      friend class RowStore;
      RowRecord* const* mAt;
    };

    size_t size() const { return mRows.size(); }
    RowRecord& operator[](size_t i) { return *mRows[i]; }
    const RowRecord& operator[](size_t i) const { return *mRows[i]; }
    iterator begin() const { return iterator(mRows.data()); }
    iterator end() const { return iterator(mRows.data() + mRows.size()); }
    void reserve(size_t n) { mRows.reserve(n); }
    void push_back(RowRecord row) { insert(end(), std::move(row)); }
    void insert(iterator at, RowRecord row) {
      auto owned = std::make_unique<RowRecord>(std::move(row));
      mRows.insert(mRows.begin() + (at.mAt - mRows.data()), owned.get());
      owned.release();
    }
    void erase(iterator at) {
      const auto offset = at.mAt - mRows.data();
      delete mRows[static_cast<size_t>(offset)];
      mRows.erase(mRows.begin() + offset);
    }
    void resize(size_t n) {
      while (mRows.size() > n) erase(end() + -1);
      while (mRows.size() < n) push_back(RowRecord());
    }
    void assign(size_t n, const RowRecord& row) {
      clear();
      reserve(n);
      while (mRows.size() < n) push_back(row);
    }
    void clear() {
      for (RowRecord* row : mRows) delete row;
      mRows.clear();
    }

   private:
    std::vector<RowRecord*> mRows;  // each owned
  };
  RowStore mRows;
  int32_t mCols = 0;
  int32_t mFixedRows = 0;
  int32_t mFixedCols = 0;
  std::vector<Twips> mColWidths;  // < 0: default width
  std::vector<int16_t> mColDataTypes;
  std::unordered_map<int32_t, StdPicture> mPictures;  // by handle

  int32_t mRow = -1;
  int32_t mCol = -1;
  int32_t mRowSel = -1;
  int32_t mColSel = -1;
  int32_t mTopRow = 0;
  int32_t mMouseRow = -1;
  int32_t mMouseCol = -1;
  std::optional<Edit> mEditing;

  mutable std::vector<bool> mOutlineHidden;
  mutable bool mVisibilityDirty = true;

  int16_t mRedraw = flexRDDirect;
  int16_t mEditable = flexEDNone;
  int16_t mSelectionMode = flexSelectionFree;
  int16_t mGridLines = flexGridFlat;
  int16_t mOutlineBar = flexOutlineBarNone;
  int32_t mOutlineCol = 0;
  bool mExtendLastCol = false;
  int16_t mScrollBars = 3;
  int16_t mOLEDropMode = flexOLEDropNone;
  int16_t mDataMode = flexDMFree;

  std::unique_ptr<GridBinding> mBinding;
};

}  // namespace forms
