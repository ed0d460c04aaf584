// The tree buttons of the Snippet Manager: folders and records added, renamed in place,
// deleted with everything inside them, and moved.

#include "core/errors/globals.h"
#include "core/errors/traced.h"
#include "library/frm_fragment_builder.h"
#include "library/stored_kind.h"
#include "platform/forms/msgbox.h"
#include "platform/vb/error.h"
#include "storage/csql_tree.h"
#include "storage/csql_trees.h"

namespace brevanto {

namespace {

// Adds, renames, deletes and moves the nodes of a library tree, keeping the fgTree grid in step
// with what the library stores. Each grid row carries its node id as RowData and "connName.kind"
// in the data cell of column 0; RowId, DataPart and the button handlers read both back to find the
// node and its library. Every change is made in the library first, and the grid is changed only
// when that succeeds. Adds and deletes patch the grid row by row, while moves reload the whole
// tree. Each step runs under a TracedProc, where a step returning Flow::Exit ends the procedure.
constexpr const char* kObject = "frmFragmentBuilder";

// Gives 0 for a row with no data, so callers treat it as having no node; root rows hold 1, and the
// checks below skip them with "> 1".
int32_t RowId(const forms::VSFlexGrid& grid, int32_t row) {
  const vb::Variant& data = grid.RowData(row);
  return data.IsEmpty() || data.IsNull() ? 0 : data.ToLong();
}

}  // namespace

int32_t frmFragmentBuilder::AddFolder(const std::string& connName, int32_t parentId, int32_t kind,
                                      const std::string& name, const std::string& objKind) {
  // Stores the node through the library's AddNode; the other overload takes the store step as a
  // parameter.
  return AddFolder(connName, parentId, kind, name, objKind,
                   [&](int32_t parent, const std::string& nodeName) {
                     return Tree(connName).AddNode(nodeName, parent, 0, 0, kind);
                   });
}

int32_t frmFragmentBuilder::AddFolder(
    const std::string& connName, int32_t parentId, int32_t kind, const std::string& name,
    const std::string& objKind, const std::function<int32_t(int32_t, const std::string&)>& store) {
  // parentId 0 means the parent is the selected row's node.
  int32_t parent = parentId;
  // With no row selected, these defaults add the row at the end of the grid at outline level 1.
  int32_t place = fgTree.Rows();
  int16_t level = 1;
  std::string nodeName = name;
  int32_t newId = 0;
  TracedProc proc(kObject, "AddFolder");
  proc.Run({
      [&] { fgTree.SetFocus(); },
      [&] {
        if (parent == 0 && fgTree.Row() >= 0) parent = RowId(fgTree, fgTree.Row());
      },
      [&] {
        const int32_t selected = fgTree.Row();
        if (selected < 0) return;
        // The new row sits one level below the selected row, whichever kind it is.
        level = static_cast<int16_t>(fgTree.RowOutlineLevel(selected) + 1);
        if (kind == 1) {
          // A folder becomes the selected row's first child, right below it.
          place = selected + 1;
          return;
        }
        // A record goes after the folder's last row, before the next row no deeper than it.
        place = selected + 1;
        // Example: a level-1 row at 1 whose rows 2 to 5 are deeper and whose row 6 is level 1 puts
        // the record at 6.
        while (place < fgTree.Rows() &&
               fgTree.RowOutlineLevel(place) > fgTree.RowOutlineLevel(selected))
          ++place;
      },
      [&] {
        if (nodeName.empty()) nodeName = kind == 1 ? "New Folder" : "New Record";
      },
      [&] {
        // store returns 0 when the library did not take the node.
        newId = store(parent, nodeName);
        if (newId != 0) return Flow::Next;
        // A node the library did not store would be a row that stands for nothing.
        std::string why;
        // Any error while reading the reason is passed over, so the message still shows without a
        // reason.
        ResumeNext([&] { why = Tree(connName).LastAddFailure(); });
        forms::MsgBox("\"" + nodeName + "\" could not be added to the library" +
                          (why.empty() ? "." : ": " + why),
                      forms::vbOKOnly + forms::vbExclamation, kAppTitle);
        return Flow::Exit;
      },
      [&] {
        // A failed store passed over in the error dialog leaves no node: nor a row.
        if (newId == 0) return Flow::Exit;
        fgTree.AddItem(nodeName, place);
        fgTree.SetRowOutlineLevel(place, level);
        // DataPart splits this back into library and kind when the row is selected or renamed.
        fgTree.SetCell(forms::flexcpData, place, 0, connName + "." + std::to_string(kind));
        fgTree.SetRowData(place, newId);
        // Marks the row as an outline node, so rows placed deeper nest below it.
        fgTree.SetIsSubtotal(place, true);
        fgTree.SetRow(place);
        return Flow::Next;
      },
      [&] { mPictures.Set(fgTree, place, 0, kind == 1 ? kOpenFolderBitmap : KindBitmap(objKind)); },
      [&] { fgTree.EditCell(); },
  });
  // Returns 0 when no node was stored and no row was added.
  return newId;
}

// The id is ignored; the selected row is the one edited.
void frmFragmentBuilder::EditFolder(int32_t /*id*/) {
  TracedProc proc(kObject, "EditFolder");
  proc.Run([&] {
    if (fgTree.Row() >= 0) fgTree.EditCell();
  });
}

void frmFragmentBuilder::fgTree_BeforeEdit(int32_t Row, int32_t /*Col*/, bool& Cancel) {
  TracedProc proc(kObject, "fgTree_BeforeEdit");
  proc.Run([&] {
    // A library's root row never gets a new name.
    if (RowId(fgTree, Row) > 1 && Row >= 1) {
      mNameBeforeEdit = fgTree.TextMatrix(Row, 0);
    } else {
      Cancel = true;
    }
  });
}

void frmFragmentBuilder::fgTree_AfterEdit(int32_t Row, int32_t Col) {
  TracedProc proc(kObject, "fgTree_AfterEdit");
  proc.Run([&] {
    if (Row < 0 || Col < 0) return;
    // Part 0 of the data cell is the library's connection name.
    const std::string connName = DataPart(fgTree.Cell(forms::flexcpData, Row, 0).ToString(), 0);
    const std::string typed = fgTree.TextMatrix(Row, Col);
    CSQLTree& tree = Tree(connName);
    // UpdateNodeName returns true when the library stored the new name, and the typed text then
    // stays as shown.
    if (tree.UpdateNodeName(RowId(fgTree, Row), typed)) return;
    // The row shows what the library holds, and the person learns why.
    fgTree.SetTextMatrix(Row, Col, mNameBeforeEdit);
    forms::MsgBox(RefusedNameMessage(typed, mNameBeforeEdit, tree.LastRenameFailure()),
                  forms::vbOKOnly + forms::vbExclamation, kAppTitle);
  });
}

void frmFragmentBuilder::DeleteFolder(const std::string& connName, int32_t /*id*/) {
  int32_t row = -1;
  int32_t nodeId = 0;
  TracedProc proc(kObject, "DeleteFolder");
  proc.Run({
      [&] {
        row = fgTree.Row();
        if (row < 0) return Flow::Exit;
        nodeId = RowId(fgTree, row);
        // Root rows (id 1) and rows without a node are never deleted.
        return nodeId > 1 && row < fgTree.Rows() ? Flow::Next : Flow::Exit;
      },
      [&] {
        // vbDefaultButton2 makes No the default, so pressing Enter keeps the folder.
        const int32_t answer = forms::MsgBox(
            "Are you sure to delete folder '" + fgTree.TextMatrix(row, 0) + "' and subfolders?",
            forms::vbYesNo + forms::vbQuestion + forms::vbDefaultButton2, kAppTitle);
        return answer == forms::vbYes ? Flow::Next : Flow::Exit;
      },
      [&] {
        // A delete the library did not take keeps the rows: they stand for what is there.
        try {
          // DeleteNode reports a refusal by throwing vb::Error, whose description goes into the
          // message.
          Tree(connName).DeleteNode(nodeId);
          return Flow::Next;
        } catch (const vb::Error& e) {
          forms::MsgBox(NotDeletedMessage(fgTree.TextMatrix(row, 0), e.Description()),
                        forms::vbOKOnly + forms::vbExclamation, kAppTitle);
          return Flow::Exit;
        }
      },
      [&] { RemoveRowWithSubtree(fgTree, row); },
  });
}

void frmFragmentBuilder::MoveFolder(const char* procName, const std::string& connName, int32_t kind,
                                    void (CSQLTree::*move)(int32_t, int32_t)) {
  // With no row selected, id 1 is passed to the move and to the reload.
  int32_t nodeId = 1;
  TracedProc proc(kObject, procName);
  proc.Run({
      [&] { fgTree.SetFocus(); },
      [&] {
        if (fgTree.Row() >= 0) nodeId = RowId(fgTree, fgTree.Row());
      },
      [&] { (Tree(connName).*move)(nodeId, kind); },
      [&] {
        mCurrentTree.reset();
        mSQLTrees.reset();
        // Both members are reset before RunLoadTree rebuilds the grid around nodeId.
        RunLoadTree(connName, nodeId);
      },
  });
}

void frmFragmentBuilder::MoveFolderUP(const std::string& connName, int32_t, int32_t kind) {
  // The four move handlers differ only in their trace name and the CSQLTree member they pass on.
  MoveFolder("MoveFolderUP", connName, kind, &CSQLTree::MoveUpNode);
}
void frmFragmentBuilder::MoveFolderDown(const std::string& connName, int32_t, int32_t kind) {
  MoveFolder("MoveFolderDown", connName, kind, &CSQLTree::MoveDownNode);
}
void frmFragmentBuilder::MoveFolderLeft(const std::string& connName, int32_t, int32_t kind) {
  MoveFolder("MoveFolderLeft", connName, kind, &CSQLTree::MoveLeftNode);
}
void frmFragmentBuilder::MoveFolderRight(const std::string& connName, int32_t, int32_t kind) {
  MoveFolder("MoveFolderRight", connName, kind, &CSQLTree::MoveRightNode);
}

// ---- The buttons: each takes the library (and the kind) of the current row. ------------------

void frmFragmentBuilder::btmAddFolder_Click() {
  TracedProc proc(kObject, "btmAddFolder_Click");
  // Kind 1 adds a folder, and the record button below passes kind 0.
  proc.Run([&] { AddFolder(CurrentConnName(), 0, 1, "", ""); });
}
void frmFragmentBuilder::btmAddRecord_Click() {
  TracedProc proc(kObject, "btmAddRecord_Click");
  proc.Run([&] { AddFolder(CurrentConnName(), 0, 0, "", ""); });
}
void frmFragmentBuilder::btmEditFolder_Click() {
  TracedProc proc(kObject, "btmEditFolder_Click");
  // Both edit buttons rename the selected row in place.
  proc.Run([&] { EditFolder(0); });
}
void frmFragmentBuilder::btmEditRecord_Click() {
  TracedProc proc(kObject, "btmEditRecord_Click");
  proc.Run([&] { EditFolder(0); });
}
void frmFragmentBuilder::btmDeleteFolder_Click() {
  std::string connName;
  TracedProc proc(kObject, "btmDeleteFolder_Click");
  // After the delete, the record pane is shown again for whatever row is now current.
  proc.Run({
      [&] { connName = CurrentConnName(); },
      [&] { DeleteFolder(connName, 0); },
      [&] { ViewWindowsRichTextBox(connName); },
  });
}
void frmFragmentBuilder::btmDeleteRecord_Click() {
  std::string connName;
  TracedProc proc(kObject, "btmDeleteRecord_Click");
  proc.Run({
      [&] { connName = CurrentConnName(); },
      [&] { DeleteFolder(connName, 0); },
      [&] { ViewWindowsRichTextBox(connName); },
  });
}
void frmFragmentBuilder::btmMoveUp_Click() {
  TracedProc proc(kObject, "btmMoveUp_Click");
  // Each move passes the current row's kind on to the library's move.
  proc.Run([&] { MoveFolderUP(CurrentConnName(), 0, CurrentKind()); });
}
void frmFragmentBuilder::btmMoveDown_Click() {
  TracedProc proc(kObject, "btmMoveDown_Click");
  proc.Run([&] { MoveFolderDown(CurrentConnName(), 0, CurrentKind()); });
}
void frmFragmentBuilder::btmMoveLeft_Click() {
  TracedProc proc(kObject, "btmMoveLeft_Click");
  proc.Run([&] { MoveFolderLeft(CurrentConnName(), 0, CurrentKind()); });
}
void frmFragmentBuilder::btmMoveRight_Click() {
  TracedProc proc(kObject, "btmMoveRight_Click");
  proc.Run([&] { MoveFolderRight(CurrentConnName(), 0, CurrentKind()); });
}

}  // namespace brevanto
