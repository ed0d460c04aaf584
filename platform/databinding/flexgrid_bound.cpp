/*
 * Binds a flex grid to a recordset. The grid row at FixedRows + n stands for the record at
 * position n + 1. SetDataSource installs a RecordsetBinding, which copies every record into the
 * grid and leaves the recordset on the first record. After that the grid calls the binding's
 * overrides for edits, row changes, additions and removals. MoveTo is the single place that moves
 * the recordset, and the recordset writes any pending edit when it moves. mAddedRow remembers the
 * row of a record added but not yet written.
 */
#include "platform/databinding/flexgrid_bound.h"

#include <algorithm>
#include <memory>

namespace forms {

namespace {

// The grid owns this binding. The binding holds a reference to the grid and shares ownership of
// the recordset.
class RecordsetBinding final : public GridBinding {
 public:
  RecordsetBinding(VSFlexGrid& grid, ado::RecordsetPtr recordset)
      : mGrid(grid), mRecordset(std::move(recordset)) {}

  const ado::RecordsetPtr& Recordset() const { return mRecordset; }

  // Field values are turned into grid text once here. Later changes to the recordset are not shown
  // until the grid is bound again.
  void Load() {
    ado::Recordset& rs = *mRecordset;
    ado::Fields& fields = rs.GetFields();
    const int32_t fieldCount = fields.Count();
    std::vector<std::vector<std::string>> records;
    // The recordset is only walked when it has records; when it has none, both Bof and Eof are
    // true.
    if (!rs.Bof() || !rs.Eof()) {
      rs.MoveFirst();
      while (!rs.Eof()) {
        std::vector<std::string> values;
        for (int32_t f = 0; f < fieldCount; ++f) values.push_back(GridText(fields.Item(f).Value()));
        records.push_back(std::move(values));
        rs.MoveNext();
      }
      // The recordset goes back to the first record, to match the grid's current row.
      rs.MoveFirst();
    }
    std::vector<std::string> names;
    std::vector<bool> booleans;
    for (int32_t f = 0; f < fieldCount; ++f) {
      ado::Field& field = fields.Item(f);
      names.push_back(field.Name());
      booleans.push_back(field.Type() == ado::adBoolean);
    }
    mFields = fieldCount;
    // The grid shows the record the recordset stands on: the first.
    ShowTable(mGrid, names, booleans, std::move(records));
  }

  void TextSet(int32_t row, int32_t col, const std::string& text) override {
    // Text in fixed rows, fixed columns or columns past the last field has no field and is
    // ignored.
    if (row < mGrid.FixedRows() || col < mGrid.FixedCols() || col - mGrid.FixedCols() >= mFields)
      return;
    MoveTo(row);
    ado::Field& field = mRecordset->Fields(col - mGrid.FixedCols());
    const ado::DataTypeEnum type = field.Type();
    // These are the text types, for which empty text is stored as an empty string.
    const bool isText = type == ado::adVarWChar || type == ado::adLongVarWChar ||
                        type == ado::adBSTR || type == ado::adVarChar ||
                        type == ado::adLongVarChar || type == ado::adWChar || type == ado::adChar;
    // Example: "" set into a number field stores Null. The same text set into the text field
    // Prefix stores an empty string.
    if (text.empty() && !isText) {
      field.SetValue(vb::Null);
    } else if (type == ado::adBoolean) {
      field.SetValue(vb::Variant(GridReadsTrue(text)));
    } else {
      field.SetValue(vb::Variant(text));
    }
  }

  void RowEntered(int32_t row, bool force) override { MoveTo(row, force); }

  void AddingRow(int32_t row, const std::vector<std::string>& texts) override {
    // A new record that is still pending is written before the next AddNew starts.
    MoveTo(-1);
    mRecordset->AddNew();
    const int32_t fixedCols = mGrid.FixedCols();
    for (int32_t c = fixedCols; c < fixedCols + mFields && c < mGrid.Cols(); ++c) {
      // `texts` is indexed by grid column, so its fixed columns are skipped. Empty texts leave
      // their fields unset, so they stay Null or take their defaults.
      size_t text = static_cast<size_t>(c);
      if (text < texts.size() && !texts[text].empty())
        mRecordset->Fields(c - fixedCols).SetValue(vb::Variant(texts[text]));
    }
    // This row stays the pending record until the recordset leaves it or the record is written.
    mAddedRow = row;
  }

  // A row past the records has no record and is only taken off the row count.
  void RemovingRow(int32_t row) override {
    if (row - mGrid.FixedRows() < RecordRows()) {
      MoveTo(row);
      // A pending new record was never stored, so it is cancelled rather than deleted.
      if (row == mAddedRow && mRecordset->EditMode() == ado::adEditAdd) {
        mRecordset->CancelUpdate();
      } else {
        mRecordset->Delete();
      }
    }
    // Rows below a removed row move up by one, and mAddedRow moves with them.
    if (mAddedRow == row) {
      mAddedRow = -1;
    } else if (mAddedRow > row) {
      --mAddedRow;
    }
  }

  // A pending added row at index `rows` or beyond is forgotten.
  void CuttingRows(int32_t rows) override {
    if (mAddedRow >= rows) mAddedRow = -1;
  }

 private:
  // This is the number of record rows; it is never negative, even when the grid has fewer rows
  // than fixed rows.
  int32_t RecordRows() const { return std::max(0, mGrid.Rows() - mGrid.FixedRows()); }

  // Puts the recordset on the record of a grid row; -1 only saves a new record that is pending.
  void MoveTo(int32_t row, bool force = false) {
    // Once the recordset is closed, row changes no longer reach it.
    if (mRecordset->State() != ado::adStateOpen) return;
    const bool adding = mRecordset->EditMode() == ado::adEditAdd;
    // With no addition pending, any remembered added row has already been written or cancelled,
    // for example by an Update from code.
    if (!adding) mAddedRow = -1;
    if (row < 0) {
      if (adding) mRecordset->Update();
      return;
    }
    if (row < mGrid.FixedRows() || row - mGrid.FixedRows() >= RecordRows()) return;
    // The pending new record has no position of its own yet. Staying on its row keeps it pending.
    if (adding && row == mAddedRow) return;
    // Example: with one fixed row, grid row 2 is record position 2.
    const int32_t position = row - mGrid.FixedRows() + 1;
    // Leaving a record writes what was edited in it, as the recordset does on every move.
    if (force || adding || mRecordset->AbsolutePosition() != position)
      mRecordset->SetAbsolutePosition(position);
  }

  VSFlexGrid& mGrid;
  ado::RecordsetPtr mRecordset;
  int32_t mFields = 0;
  int32_t mAddedRow = -1;  // the row of a record added and not yet written
};

}  // namespace

ado::RecordsetPtr DataSource(const VSFlexGrid& grid) {
  // A grid bound through any other kind of binding reports no recordset.
  auto* binding = dynamic_cast<const RecordsetBinding*>(grid.Binding());
  return binding ? binding->Recordset() : nullptr;
}

void SetDataSource(VSFlexGrid& grid, ado::RecordsetPtr recordset) {
  if (!recordset) {
    grid.SetBinding(nullptr);
    return;
  }
  auto binding = std::make_unique<RecordsetBinding>(grid, std::move(recordset));
  // The grid takes ownership of the binding in the next line, so a reference is kept for the Load
  // call.
  RecordsetBinding& bound = *binding;
  grid.SetBinding(std::move(binding));
  // If the recordset cannot be read, the binding is removed again and the error is passed on.
  try {
    bound.Load();
  } catch (...) {
    grid.SetBinding(nullptr);
    throw;
  }
}

}  // namespace forms
