// Page "Next" of the store wizard: the folders of the open libraries, where the target folder is
// chosen and folders made during this opening are added, renamed and deleted.

#include "core/errors/globals.h"
#include "core/errors/traced.h"
#include "library/frm_store_to_marlith.h"
#include "library/stored_kind.h"
#include "platform/forms/msgbox.h"
#include "platform/vb/error.h"
#include "storage/csql_tree.h"
#include "storage/csql_trees.h"

namespace brevanto {

namespace {

constexpr const char* kObject = "frmStoreToMarlith";
// The extra room a row's text needs beside its indent, in twips.
constexpr double kTooltipExtra = 110;

int32_t RowId(const forms::VSFlexGrid& grid, int32_t row) {
  const vb::Variant& data = grid.RowData(row);
  return data.IsNumber() ? data.ToLong() : 0;
}

}  // namespace

void frmStoreToMarlith::RunLoadNext() {
  TracedProc proc(kObject, "RunLoadNext");
  proc.Run({
      [&] {
        fgTreeNext.SetRows(0);
        fgTreeNext.SetRows(1);
      },
      [&] {
        LoadOpenLibraries(mSQLTrees,
                          [&](const std::string& connName, const std::string& caption, CSQLTree&) {
                            mSQLTree = mSQLTrees->item(connName);
                            LoadTreeNext(connName, caption, "", 0);
                          });
      },
  });
}

void frmStoreToMarlith::LoadTreeNext(const std::string& connName, const std::string& rootName,
                                     const std::string& name, int32_t id) {
  TracedProc proc(kObject, "LoadTreeNext");
  // The key tells the folders loaded from those added during this opening.
  LoadLibraryBlock(proc, *mSQLTree, connName, rootName, name, id,
                   {.grid = fgTreeNext,
                    .pictures = mPictures,
                    .fitColumn = true,
                    .folderKey = ".False.1",
                    .recordKey = ".False.0"});
}

std::string frmStoreToMarlith::NextKeyPart(int32_t row, int index) const {
  if (row < 0 || row >= fgTreeNext.Rows()) return {};
  return DataPart(fgTreeNext.Cell(forms::flexcpData, row, 0).ToString(), index);
}

void frmStoreToMarlith::EnableBtmEditAndDelete(int32_t row, int32_t col) {
  TracedProc proc(kObject, "EnableBtmEditAndDelete");
  proc.Run([&] {
    if (row < 0 || col < 0) return;
    // A folder or a library's root takes the components; only folders added during this opening
    // can be renamed or deleted. The empty row of a main library that is not open takes nothing.
    const bool folder = NextKeyPart(row, 2) == "1";
    const bool added = folder && NextKeyPart(row, 1) == "True";
    btmNext.SetEnabled(folder);
    btmAddFolder.SetEnabled(folder);
    btmEditFolder.SetEnabled(added);
    btmDeleteFolder.SetEnabled(added);
  });
}

void frmStoreToMarlith::fgTreeNext_AfterSelChange(int32_t /*OldRowSel*/, int32_t /*OldColSel*/,
                                                  int32_t NewRowSel, int32_t NewColSel) {
  TracedProc proc(kObject, "fgTreeNext_AfterSelChange");
  proc.Run([&] { EnableBtmEditAndDelete(NewRowSel, NewColSel); });
}

void frmStoreToMarlith::AddFolder(const std::string& connName, int32_t parentId) {
  int32_t parent = parentId;
  int32_t place = 0;
  int16_t level = 1;
  int32_t newId = 0;
  TracedProc proc(kObject, "AddFolder");
  proc.Run({
      [&] { fgTreeNext.SetFocus(); },
      [&] {
        const int32_t current = fgTreeNext.Row();
        if (current < 0) return Flow::Exit;
        if (parent == 0) parent = RowId(fgTreeNext, current);
        level = static_cast<int16_t>(fgTreeNext.RowOutlineLevel(current) + 1);
        place = current + 1;
        return Flow::Next;
      },
      [&] {
        newId = mSQLTrees->item(connName)->AddNode("New Folder", parent, 0, 0, 1);
        if (newId != 0) return Flow::Next;
        // A folder the library did not store would be a target that stands for nothing.
        const std::string why = mSQLTrees->item(connName)->LastAddFailure();
        forms::MsgBox(std::string("\"New Folder\" could not be added to the library") +
                          (why.empty() ? "." : ": " + why),
                      forms::vbOKOnly + forms::vbExclamation, kAppTitle);
        return Flow::Exit;
      },
      [&] {
        fgTreeNext.AddItem("New Folder", place);
        fgTreeNext.SetRowOutlineLevel(place, level);
        fgTreeNext.SetIsSubtotal(place, true);
        fgTreeNext.SetCell(forms::flexcpData, place, 0, connName + ".True.1");
        fgTreeNext.SetRowData(place, newId);
        mPictures.Set(fgTreeNext, place, 0, kClosedFolderBitmap);
        fgTreeNext.SetRow(place);
      },
      [&] { fgTreeNext.EditCell(); },
  });
}

void frmStoreToMarlith::btmAddFolder_Click() {
  TracedProc proc(kObject, "btmAddFolder_Click");
  proc.Run({
      [&] { AddFolder(NextKeyPart(fgTreeNext.Row(), 0), 0); },
      [&] { EnableBtmEditAndDelete(fgTreeNext.Row(), fgTreeNext.Col()); },
  });
}

void frmStoreToMarlith::EditFolder() {
  TracedProc proc(kObject, "EditFolder");
  proc.Run([&] {
    if (fgTreeNext.Row() >= 0) fgTreeNext.EditCell();
  });
}

void frmStoreToMarlith::btmEditFolder_Click() {
  TracedProc proc(kObject, "btmEditFolder_Click");
  proc.Run([&] { EditFolder(); });
}

// Only folders added during this opening take a new name; the rest of the tree is read-only.
void frmStoreToMarlith::fgTreeNext_BeforeEdit(int32_t Row, int32_t /*Col*/, bool& Cancel) {
  TracedProc proc(kObject, "fgTreeNext_BeforeEdit");
  proc.Run([&] {
    if (NextKeyPart(Row, 1) == "True") {
      mNameBeforeEdit = fgTreeNext.TextMatrix(Row, 0);
    } else {
      Cancel = true;
    }
  });
}

void frmStoreToMarlith::fgTreeNext_AfterEdit(int32_t Row, int32_t Col) {
  TracedProc proc(kObject, "fgTreeNext_AfterEdit");
  proc.Run([&] {
    if (Row < 0 || Col < 0 || NextKeyPart(Row, 1) != "True") return;
    const std::string typed = fgTreeNext.TextMatrix(Row, 0);
    auto tree = mSQLTrees->item(NextKeyPart(Row, 0));
    if (tree->UpdateNodeName(RowId(fgTreeNext, Row), typed)) return;
    // The row shows what the library holds, and the person learns why.
    fgTreeNext.SetTextMatrix(Row, 0, mNameBeforeEdit);
    forms::MsgBox(RefusedNameMessage(typed, mNameBeforeEdit, tree->LastRenameFailure()),
                  forms::vbOKOnly + forms::vbExclamation, kAppTitle);
  });
}

void frmStoreToMarlith::DeleteFolder(const std::string& connName) {
  int32_t row = -1;
  int32_t nodeId = 0;
  TracedProc proc(kObject, "DeleteFolder");
  proc.Run({
      [&] {
        row = fgTreeNext.Row();
        if (row < 0) return Flow::Exit;
        nodeId = RowId(fgTreeNext, row);
        return nodeId > 1 ? Flow::Next : Flow::Exit;
      },
      [&] {
        const int32_t answer = forms::MsgBox(
            "Are you sure to delete folder '" + fgTreeNext.TextMatrix(row, 0) + "' and subfolders?",
            forms::vbYesNo + forms::vbQuestion + forms::vbDefaultButton2, kAppTitle);
        return answer == forms::vbYes ? Flow::Next : Flow::Exit;
      },
      [&] {
        // A delete the library did not take keeps the rows: they stand for what is there.
        try {
          mSQLTrees->item(connName)->DeleteNode(nodeId);
          return Flow::Next;
        } catch (const vb::Error& e) {
          forms::MsgBox(NotDeletedMessage(fgTreeNext.TextMatrix(row, 0), e.Description()),
                        forms::vbOKOnly + forms::vbExclamation, kAppTitle);
          return Flow::Exit;
        }
      },
      [&] { RemoveRowWithSubtree(fgTreeNext, row); },
  });
}

void frmStoreToMarlith::btmDeleteFolder_Click() {
  TracedProc proc(kObject, "btmDeleteFolder_Click");
  proc.Run({
      [&] { DeleteFolder(NextKeyPart(fgTreeNext.Row(), 0)); },
      [&] { EnableBtmEditAndDelete(fgTreeNext.Row(), fgTreeNext.Col()); },
  });
}

void frmStoreToMarlith::fgTreeNext_AfterCollapse(int32_t Row, int16_t State) {
  TracedProc proc(kObject, "fgTreeNext_AfterCollapse");
  proc.Run([&] {
    if (Row > -1) mPictures.ShowFolderState(fgTreeNext, Row, 0, State);
  });
}

void frmStoreToMarlith::fgTreeNext_MouseMove(int16_t /*Button*/, int16_t /*Shift*/, float /*X*/,
                                             float /*Y*/) {
  TracedProc proc(kObject, "fgTreeNext_MouseMove");
  proc.Run([&] {
    const int32_t row = fgTreeNext.MouseRow();
    if (row == mMouseRow) return;
    mMouseRow = row;
    if (row >= 0) fgTreeNext.SetToolTipText(RowTooltip(fgTreeNext, row, kTooltipExtra));
  });
}

}  // namespace brevanto
