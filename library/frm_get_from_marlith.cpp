/*
 * The "Insert Snippet" window lists every open library's tree with its records in a three-column
 * grid. A record that holds a component gets its name, its kind's picture and a tick box. The
 * person ticks components, and Run inserts each ticked one into the project in row order. All the
 * insertions share one work folder, and any message a component produces lets the person stop the
 * rest. Load restores the window and builds the grid before Run's enabled state is set. Unload
 * saves the column widths and position and releases the trees.
 */
#include "library/frm_get_from_marlith.h"

#include <optional>

#include "core/code/mglobals.h"
#include "core/connect_interface.h"
#include "core/errors/globals.h"
#include "core/errors/traced.h"
#include "core/os/app_settings.h"
#include "core/os/restore.h"
#include "library/component_transfer.h"
#include "library/stored_kind.h"
#include "library/work_folder.h"
#include "platform/forms/msgbox.h"
#include "platform/vb/strings.h"
#include "storage/csql_tree.h"
#include "storage/csql_trees.h"

namespace brevanto {

namespace {

constexpr const char* kObject = "frmGetFromMarlith";
// SelectedFolder is read from this shared section, not from the window's own section.
constexpr const char* kMarlithSection = "Settings\\Marlith";
constexpr int32_t kColTree = 0, kColTick = 1, kColName = 2;
// The row kept for the main library, below the header.
constexpr int32_t kMainRow = 1;
// Each column's setting name and its width when no setting is saved. RunLoadTree reads these and
// Form_Unload writes them.
constexpr std::pair<const char*, int32_t> kColWidths[] = {
    {"ColWidth0", 2910}, {"ColWidth1", 750}, {"ColWidth2", 1815}};

// A tick cell counts as ticked when its text is "True" in any case, "-1" or "1". Any other text,
// such as "False" or an empty cell, is unticked.
bool ReadsTrue(const std::string& text) {
  return vb::EqualsNoCase(text, "True") || text == "-1" || text == "1";
}

}  // namespace

// The constructor fixes the layout and connects the grid, button and form events to their
// handlers.
frmGetFromMarlith::frmGetFromMarlith() : forms::Form(kObject) {
  SetCaption("Insert Snippet");
  SetBorderStyle(forms::vbSizable);
  SetScaleWidth(6015);
  SetScaleHeight(5580);
  C1EAll.Move(0, 0, 6015, 5580);
  fgTree.Move(120, 120, 5775, 4695);
  fgTree.SetSelectionMode(forms::flexSelectionByRow);
  fgTree.SetOutlineBar(forms::flexOutlineBarComplete);
  fgTree.SetOutlineCol(kColTree);
  fgTree.SetEditable(forms::flexEDKbdMouse);
  fgTree.SetExtendLastCol(true);
  const std::pair<forms::ButtonPlus*, const char*> buttons[] = {{&btmSelectAll, "Select All"},
                                                                {&btmSelectNone, "Select None"},
                                                                {&btmExpand, "Expand"},
                                                                {&btmCollapse, "Collapse"},
                                                                {&btmRun, "Run"},
                                                                {&btmHelp, "Help"},
                                                                {&btmCancel, "Cancel"}};
  // The buttons sit in one row, each 795 wide and 825 apart, leaving a gap of 30: lefts 120, 945,
  // 1770 and so on.
  int32_t left = 120;
  for (const auto& [button, caption] : buttons) {
    button->SetCaption(caption);
    button->Move(left, 4950, 795, 375);
    left += 825;
  }
  btmRun.SetDefault(true);
  btmRun.SetEnabledWhen("a component is ticked in column 1 of fgTree (or btmSelectAll is pressed)");
  btmCancel.SetCancel(true);

  On(Load, &frmGetFromMarlith::Form_Load);
  On(Unload, &frmGetFromMarlith::Form_Unload);
  On(btmSelectAll.Click, &frmGetFromMarlith::btmSelectAll_Click);
  On(btmSelectNone.Click, &frmGetFromMarlith::btmSelectNone_Click);
  On(btmExpand.Click, &frmGetFromMarlith::btmExpand_Click);
  On(btmCollapse.Click, &frmGetFromMarlith::btmCollapse_Click);
  On(btmRun.Click, &frmGetFromMarlith::btmRun_Click);
  On(btmHelp.Click, &frmGetFromMarlith::btmHelp_Click);
  On(btmCancel.Click, &frmGetFromMarlith::btmCancel_Click);
  On(fgTree.AfterCollapse, &frmGetFromMarlith::fgTree_AfterCollapse);
  On(fgTree.BeforeEdit, &frmGetFromMarlith::fgTree_BeforeEdit);
  On(fgTree.AfterEdit, &frmGetFromMarlith::fgTree_AfterEdit);
}

frmGetFromMarlith::~frmGetFromMarlith() = default;

// Run's state is computed only after the tree is built. Every component row starts as "False", so
// Run begins disabled.
void frmGetFromMarlith::Form_Load() {
  TracedProc proc(kObject, "Form_Load");
  proc.Run({
      [&] { CFormRestore::RestoreOnLoad(mFormRestore, *this); },
      [&] { RunLoadTree("", 0); },
      [&] { btmRun.SetEnabled(EnablebtmRun()); },
  });
}

// Cancel is never set, so the unload always goes ahead.
void frmGetFromMarlith::Form_Unload(int16_t& /*Cancel*/) {
  TracedProc proc(kObject, "Form_Unload");
  proc.Run({
      [&] {
        if (mConnect != nullptr) mConnect->WindowsFormBrevantmar(false);
      },
      [&] {
        for (int32_t col = 0; col < 3; ++col)
          gAppSettings->SaveSetting(kGetFromMarlithSection, kColWidths[col].first,
                                    static_cast<int32_t>(fgTree.ColWidth(col)));
      },
      [&] {
        // The position is saved while the restore object still exists, and only then is that
        // object released.
        if (mFormRestore) mFormRestore->SavePosition(*this);
        mFormRestore.reset();
        mSQLTree.reset();
        mSQLTrees.reset();
      },
  });
}

void frmGetFromMarlith::RunLoadTree(const std::string& name, int32_t id) {
  int32_t selected = id;
  TracedProc proc(kObject, "RunLoadTree");
  proc.Run({
      [&] {
        // Setting the row count to 0 removes every earlier block before the header row and column
        // types are set again.
        fgTree.SetRows(0);
        fgTree.SetCols(3);
        fgTree.SetFixedCols(0);
        fgTree.SetRows(kMainRow + 1);
        fgTree.SetFixedRows(1);
        fgTree.SetColDataType(kColTick, forms::flexDTBoolean);
        fgTree.SetTextMatrix(0, kColTree, "Tree");
        fgTree.SetTextMatrix(0, kColTick, " ");
        fgTree.SetTextMatrix(0, kColName, "Name Object");
      },
      [&] {
        for (int32_t col = 0; col < 3; ++col)
          fgTree.SetColWidth(col, gAppSettings
                                      ->GetSetting(kGetFromMarlithSection, kColWidths[col].first,
                                                   kColWidths[col].second)
                                      .ToLong());
      },
      [&] {
        // An ID of 0 means the folder selected last, taken from the settings.
        if (selected == 0)
          selected = gAppSettings->GetSetting(kMarlithSection, "SelectedFolder", 0).ToLong();
      },
      [&] {
        // The callback runs once per open library. mSQLTree has to point at that library's tree
        // before LoadTree runs, because LoadTree reads *mSQLTree.
        LoadOpenLibraries(mSQLTrees,
                          [&](const std::string& connName, const std::string& caption, CSQLTree&) {
                            mSQLTree = mSQLTrees->item(connName);
                            LoadTree(connName, caption, name, selected);
                          });
      },
  });
}

void frmGetFromMarlith::LoadTree(const std::string& connName, const std::string& rootName,
                                 const std::string& name, int32_t id) {
  TracedProc proc(kObject, "LoadTree");
  // A record that holds a component shows its name, its kind's picture and its tick box.
  LoadLibraryBlock(proc, *mSQLTree, connName, rootName, name, id,
                   {.grid = fgTree,
                    .pictures = mPictures,
                    .mainRow = kMainRow,
                    .withRecords = true,
                    .decorate = [&](int32_t row, const LibraryNode& node) {
                      const vb::Variant& nameObj = node.NameObj();
                      // Folders, and records without a component, get no name and no tick. The
                      // tick, Run-state and Run loops all skip rows whose name cell is empty.
                      if (nameObj.IsEmpty() || nameObj.IsNull()) return;
                      fgTree.SetTextMatrix(row, kColName, nameObj.ToString());
                      fgTree.SetTextMatrix(row, kColTick, "False");
                      mPictures.Set(fgTree, row, kColName, KindBitmap(node.ClassObj()));
                    }});
}

// The search starts below the header and stops at the first row that has a name and a tick.
bool frmGetFromMarlith::EnablebtmRun() const {
  for (int32_t row = 1; row < fgTree.Rows(); ++row)
    if (!fgTree.TextMatrix(row, kColName).empty() && ReadsTrue(fgTree.TextMatrix(row, kColTick)))
      return true;
  return false;
}

// Only component rows get the tick text, then Run's state is recomputed. For example, Select All
// on a tree with no components leaves Run disabled.
void frmGetFromMarlith::Tick(const char* procName, const char* text) {
  TracedProc proc(kObject, procName);
  proc.Run({
      [&] {
        for (int32_t row = 1; row < fgTree.Rows(); ++row)
          if (!fgTree.TextMatrix(row, kColName).empty()) fgTree.SetTextMatrix(row, kColTick, text);
      },
      [&] { btmRun.SetEnabled(EnablebtmRun()); },
  });
}

void frmGetFromMarlith::btmSelectAll_Click() {
  Tick("btmSelectAll_Click", "True");
}

void frmGetFromMarlith::btmSelectNone_Click() {
  Tick("btmSelectNone_Click", "False");
}

void frmGetFromMarlith::fgTree_BeforeEdit(int32_t /*Row*/, int32_t Col, bool& Cancel) {
  TracedProc proc(kObject, "fgTree_BeforeEdit");
  proc.Run([&] {
    // Only the tick column can be edited in place; edits to the tree and name cells are cancelled.
    if (Col != kColTick) Cancel = true;
  });
}

// Run follows the ticks once the change has taken effect, not one click behind.
void frmGetFromMarlith::fgTree_AfterEdit(int32_t /*Row*/, int32_t Col) {
  TracedProc proc(kObject, "fgTree_AfterEdit");
  proc.Run([&] {
    if (Col == kColTick) btmRun.SetEnabled(EnablebtmRun());
  });
}

void frmGetFromMarlith::btmExpand_Click() {
  TracedProc proc(kObject, "btmExpand_Click");
  proc.Run([&] { fgTree.Outline(100); });
}

void frmGetFromMarlith::btmCollapse_Click() {
  TracedProc proc(kObject, "btmCollapse_Click");
  proc.Run([&] { fgTree.Outline(0); });
}

void frmGetFromMarlith::fgTree_AfterCollapse(int32_t Row, int16_t State) {
  TracedProc proc(kObject, "fgTree_AfterCollapse");
  proc.Run([&] {
    // Rows below 0 leave every picture unchanged.
    if (Row > -1) mPictures.ShowFolderState(fgTree, Row, kColTree, State);
  });
}

void frmGetFromMarlith::btmRun_Click() {
  TracedProc proc(kObject, "btmRun_Click");
  proc.Run({
      [&] {
        // Every ticked component in the order of the rows, hidden ones included. Their files
        // share one work folder: each is named after a component the project did not hold.
        std::optional<WorkFolder> work;
        for (int32_t row = 1; row < fgTree.Rows(); ++row) {
          if (fgTree.TextMatrix(row, kColName).empty() ||
              !ReadsTrue(fgTree.TextMatrix(row, kColTick)))
            continue;
          // The library comes from the row's data text in the tree column, and the node from the
          // row's data.
          const std::string connName = fgTree.Cell(forms::flexcpData, row, kColTree).ToString();
          const int32_t nodeId = fgTree.RowData(row).ToLong();
          // The same optional work folder is passed to every call, so all insertions of one Run
          // share it.
          const std::string result = mFunctions::InsertObjectInUserProject(
              *mSQLTrees, connName, *VBInstance, nodeId, false, &work);
          // A non-empty result is asked as a Yes/No question with No as the default. No skips the
          // remaining rows, and components already inserted stay. Either way, the window is hidden
          // afterwards.
          if (!result.empty() &&
              forms::MsgBox(result, forms::vbYesNo + forms::vbQuestion + forms::vbDefaultButton2,
                            kAppTitle) == forms::vbNo)
            break;
        }
      },
      [&] { mConnect->HideGetFromMarlith(); },
  });
}

void frmGetFromMarlith::btmHelp_Click() {
  TracedProc proc(kObject, "btmHelp_Click");
  proc.Run([&] { mGlobals::RunHelpBrevantmar("Insert_Snippet.htm"); });
}

// Cancel hides the window without inserting anything.
void frmGetFromMarlith::btmCancel_Click() {
  TracedProc proc(kObject, "btmCancel_Click");
  proc.Run([&] { mConnect->HideGetFromMarlith(); });
}

}  // namespace brevanto
