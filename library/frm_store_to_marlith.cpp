/*
 * Implements the Store to Snippets wizard. The constructor lays out both tab pages and binds every
 * control event to its handler. Form_Load restores the window, fills page First from the IDE's
 * projects and page Next from the libraries, and restores the group-mode check box. btmNext acts
 * as Next or Run depending on its caption. As Run, it takes the current row of page Next, reads
 * its key and row data, and hands the ticked rows of page First to StoreComponents. Every handler
 * runs its steps through TracedProc under kObject and its own procedure name. Form_Unload saves
 * the widths and the check box, then releases the trees.
 */
#include "library/frm_store_to_marlith.h"

#include <tuple>
#include <vector>

#include "core/code/mglobals.h"
#include "core/connect_interface.h"
#include "core/dialogs/mfunctions.h"
#include "core/errors/globals.h"
#include "core/errors/traced.h"
#include "core/os/app_settings.h"
#include "core/os/restore.h"
#include "library/stored_kind.h"
#include "platform/vb/strings.h"
#include "platform/vbide/component.h"
#include "platform/vbide/project.h"
#include "platform/vbide/vbe.h"
#include "storage/csql_tree.h"
#include "storage/csql_trees.h"

namespace brevanto {

namespace {

// Serves both as the form's name and as the object name each TracedProc reports under.
constexpr const char* kObject = "frmStoreToMarlith";
// The caption is state: btmNext_Click compares against this text to tell whether it is still on
// page First.
constexpr const char* kNextCaption = "Next >>";
constexpr const char* kRunCaption = "Run";
// What enables Next on each page, and the buttons of the folders on the second.
constexpr const char* kTickedToGoOn =
    "a component is ticked in column 1 of fgTreeBack (or btmSelectAll is pressed)";
constexpr const char* kFolderToStoreIn =
    "a folder, or a library's top row, is selected in fgTreeNext";
// The message number myBreak shows when Run finds no current row on page Next.
constexpr int32_t kMessageChooseNode = 14;

bool ReadsTrue(const std::string& text) {
  // "True" in any case, "-1" or "1" count as ticked. Anything else, including the empty tick cell
  // of a project or group row, does not.
  return vb::EqualsNoCase(text, "True") || text == "-1" || text == "1";
}

// A row added at the end of a grid: its text, level and picture; an outline node.
int32_t AppendRow(forms::VSFlexGrid& grid, TreePictures& pictures, const std::string& text,
                  int16_t level, int32_t bitmap) {
  // The new row is always the last one, Rows() minus one. Marking it as a subtotal makes it an
  // outline node the outline bar can collapse. The callers use level 0 for a project, 1 for a
  // group and 2 for a component.
  grid.AddItem(text);
  const int32_t row = grid.Rows() - 1;
  grid.SetRowOutlineLevel(row, level);
  grid.SetIsSubtotal(row, true);
  pictures.Set(grid, row, 0, bitmap);
  return row;
}

}  // namespace

frmStoreToMarlith::frmStoreToMarlith() : forms::Form(kObject) {
  SetCaption("Store to Snippets");
  SetBorderStyle(forms::vbSizable);
  SetScaleWidth(6480);
  SetScaleHeight(6150);
  C1TFirstNext.Move(120, 120, 6240, 5355);
  C1TFirstNext.SetCaption("First|Next");
  // Both pages share one rectangle inside the tab control, and only the current tab shows.
  for (forms::C1Elastic* page : {&C1EFirst, &C1ENext}) page->Move(45, 375, 6150, 4935);

  fgTreeBack.Move(60, 60, 6030, 4260);
  fgTreeBack.SetSelectionMode(forms::flexSelectionByRow);
  fgTreeBack.SetOutlineBar(forms::flexOutlineBarComplete);
  fgTreeBack.SetEditable(forms::flexEDKbdMouse);
  fgTreeBack.SetExtendLastCol(true);
  btmSelectAll.SetCaption("Select All");
  btmSelectAll.Move(60, 4440, 1215, 375);
  btmSelectNone.SetCaption("Select None");
  btmSelectNone.Move(1335, 4440, 1215, 375);

  fgTreeNext.Move(60, 480, 6030, 3600);
  // One column and no fixed rows or columns, so row 0 of page Next is the first library's root and
  // a key is read from column 0.
  fgTreeNext.SetCols(1);
  fgTreeNext.SetFixedRows(0);
  fgTreeNext.SetFixedCols(0);
  fgTreeNext.SetSelectionMode(forms::flexSelectionByRow);
  fgTreeNext.SetGridLines(forms::flexGridNone);
  fgTreeNext.SetOutlineBar(forms::flexOutlineBarComplete);
  fgTreeNext.SetExtendLastCol(true);
  fgTreeNext.SetCol(0);
  // Edit and Delete use this rule, while Add uses kFolderToStoreIn, which also admits loaded
  // folders and a library's root.
  constexpr const char* kAdded = "a folder added in this window is selected in fgTreeNext";
  const std::tuple<forms::ButtonPlus*, const char*, const char*> folderButtons[] = {
      {&btmAddFolder, "Add Folder", kFolderToStoreIn},
      {&btmEditFolder, "Edit Folder", kAdded},
      {&btmDeleteFolder, "Delete Folder", kAdded}};
  int32_t left = 60;
  // The buttons sit 390 apart from the left edge: 60, 450 and 840.
  for (const auto& [button, tip, enabledWhen] : folderButtons) {
    button->Move(left, 60, 375, 375);
    button->SetToolTipText(tip);
    button->SetEnabledWhen(enabledWhen);
    left += 390;
  }
  chkCreateClasses.SetCaption(
      "Create Classes/Folders/Modules etc. Folders structure to mimic the project's components "
      "organization");
  chkCreateClasses.Move(60, 4200, 6030, 615);

  btmBask.SetCaption("<< Back");
  btmBask.Move(2040, 5640, 1035, 375);
  btmNext.SetCaption(kNextCaption);
  btmNext.Move(3135, 5640, 1035, 375);
  btmNext.SetEnabledWhen(kTickedToGoOn);
  btmCancel.SetCaption("Cancel");
  // Makes this the form's Cancel button.
  btmCancel.SetCancel(true);
  btmCancel.Move(4230, 5640, 1035, 375);
  btmHelp.SetCaption("Help");
  btmHelp.Move(5325, 5640, 1035, 375);

  // Binds each form and control event to its handler. Without a line here, a handler is never
  // called.
  On(Load, &frmStoreToMarlith::Form_Load);
  On(Unload, &frmStoreToMarlith::Form_Unload);
  On(btmNext.Click, &frmStoreToMarlith::btmNext_Click);
  On(btmBask.Click, &frmStoreToMarlith::btmBask_Click);
  On(btmCancel.Click, &frmStoreToMarlith::btmCancel_Click);
  On(btmHelp.Click, &frmStoreToMarlith::btmHelp_Click);
  On(btmSelectAll.Click, &frmStoreToMarlith::btmSelectAll_Click);
  On(btmSelectNone.Click, &frmStoreToMarlith::btmSelectNone_Click);
  On(btmAddFolder.Click, &frmStoreToMarlith::btmAddFolder_Click);
  On(btmEditFolder.Click, &frmStoreToMarlith::btmEditFolder_Click);
  On(btmDeleteFolder.Click, &frmStoreToMarlith::btmDeleteFolder_Click);
  On(fgTreeBack.BeforeEdit, &frmStoreToMarlith::fgTreeBack_BeforeEdit);
  On(fgTreeBack.AfterEdit, &frmStoreToMarlith::fgTreeBack_AfterEdit);
  On(fgTreeBack.AfterCollapse, &frmStoreToMarlith::fgTreeBack_AfterCollapse);
  On(fgTreeNext.AfterSelChange, &frmStoreToMarlith::fgTreeNext_AfterSelChange);
  On(fgTreeNext.BeforeEdit, &frmStoreToMarlith::fgTreeNext_BeforeEdit);
  On(fgTreeNext.AfterEdit, &frmStoreToMarlith::fgTreeNext_AfterEdit);
  On(fgTreeNext.AfterCollapse, &frmStoreToMarlith::fgTreeNext_AfterCollapse);
  On(fgTreeNext.MouseMove, &frmStoreToMarlith::fgTreeNext_MouseMove);
}

frmStoreToMarlith::~frmStoreToMarlith() = default;

// ---- Opening and closing ---------------------------------------------------------------------

void frmStoreToMarlith::Form_Load() {
  TracedProc proc(kObject, "Form_Load");
  // The order matters. Page First must be filled before Next's state is computed from its ticks.
  // Outline(1) collapses page Next to each library's top-level nodes. On a fresh load every tick
  // is "False", so Next starts disabled, with Back disabled and the first tab current.
  proc.Run({
      [&] { CFormRestore::RestoreOnLoad(mFormRestore, *this); },
      [&] { RunLoadTreeBack(); },
      [&] {
        RunLoadNext();
        fgTreeNext.Outline(1);
      },
      [&] {
        const vb::Variant stored =
            gAppSettings->GetSetting(kStoreToMarlithSection, "chkCreateClasses", "0");
        // Only a stored "1" checks the box; the default "0" and any other value leave it
        // unchecked. This matches the "1"/"0" written by Form_Unload.
        chkCreateClasses.SetValue(stored.ToString() == "1" ? forms::vbChecked : forms::vbUnchecked);
      },
      [&] {
        btmNext.SetCaption(kNextCaption);
        btmNext.SetEnabled(EnablebtmNext());
        btmBask.SetEnabled(false);
      },
      [&] { C1TFirstNext.SetCurrTab(0); },
  });
}

void frmStoreToMarlith::Form_Unload(int16_t& /*Cancel*/) {
  auto save = [](const char* name, const vb::Variant& value) {
    gAppSettings->SaveSetting(kStoreToMarlithSection, name, value);
  };
  TracedProc proc(kObject, "Form_Unload");
  proc.Run({
      [&] {
        // mConnect is checked because unloading can happen without the Show procedure having set
        // it.
        if (mConnect != nullptr) mConnect->WindowsFormBrevantmar(false);
      },
      [&] { save("BackColWidth0", static_cast<int32_t>(fgTreeBack.ColWidth(0))); },
      [&] { save("BackColWidth1", static_cast<int32_t>(fgTreeBack.ColWidth(1))); },
      [&] { save("chkCreateClasses", chkCreateClasses.Value() == forms::vbChecked ? "1" : "0"); },
      [&] {
        // The position is saved while the restore object still exists. Only then are it and both
        // tree objects released.
        if (mFormRestore) mFormRestore->SavePosition(*this);
        mFormRestore.reset();
        mSQLTree.reset();
        mSQLTrees.reset();
      },
  });
}

// ---- Page "First" ----------------------------------------------------------------------------

void frmStoreToMarlith::RunLoadTreeBack() {
  TracedProc proc(kObject, "RunLoadTreeBack");
  proc.Run({
      [&] {
        // Row 0 stays as the header, "Tree" and a blank. Column 1 is boolean so that its cells
        // show check boxes. Widths come from the settings, defaulting to 2910 and 750.
        fgTreeBack.SetRows(1);
        fgTreeBack.SetCols(2);
        fgTreeBack.SetFixedCols(0);
        fgTreeBack.SetFixedRows(1);
        fgTreeBack.SetTextMatrix(0, 0, "Tree");
        fgTreeBack.SetTextMatrix(0, 1, " ");
        fgTreeBack.SetColWidth(
            0, gAppSettings->GetSetting(kStoreToMarlithSection, "BackColWidth0", 2910).ToLong());
        fgTreeBack.SetColWidth(
            1, gAppSettings->GetSetting(kStoreToMarlithSection, "BackColWidth1", 750).ToLong());
        fgTreeBack.SetColDataType(1, forms::flexDTBoolean);
      },
      [&] { LoadTreeBack(); },
  });
}

void frmStoreToMarlith::LoadTreeBack() {
  TracedProc proc(kObject, "LoadTreeBack");
  proc.Run({
      [&] {
        // Drawing is turned off while the rows are rebuilt and turned back on in the last step.
        // Rows(1) keeps only the header.
        fgTreeBack.SetRedraw(forms::flexRDNone);
        fgTreeBack.SetRows(1);
      },
      [&] {
        vbide::VBProjects& projects = VBInstance->VBProjects();
        // Projects and components are counted from 1, and those counts go into the key. For
        // example, Form1 as the third component of project 1 with type 5 gets "1.3.5". A group row
        // appears only when at least one component of its type exists, so an empty project shows
        // only its own row.
        for (int32_t p = 1; p <= projects.Count(); ++p) {
          std::shared_ptr<vbide::VBProject> project = projects.Item(p);
          AppendRow(fgTreeBack, mPictures, project->Name(), 0, kOpenFolderBitmap);
          vbide::VBComponents& components = project->VBComponents();
          // Groups follow the order of kStoreGroups, not the order of the components in the IDE.
          for (const StoreGroup& group : kStoreGroups) {
            bool groupShown = false;
            for (int32_t c = 1; c <= components.Count(); ++c) {
              std::shared_ptr<vbide::VBComponent> component = components.Item(c);
              if (component->Type() != group.type) continue;
              if (!groupShown) {
                AppendRow(fgTreeBack, mPictures, group.label, 1, kOpenFolderBitmap);
                groupShown = true;
              }
              const int32_t row = AppendRow(fgTreeBack, mPictures, component->Name(), 2,
                                            KindBitmap(group.classObj));
              // Only component rows get "False" and a key. Project and group rows keep both cells
              // empty, which is how EnablebtmNext, Tick and TickedComponents pass them over.
              fgTreeBack.SetTextMatrix(row, 1, "False");
              fgTreeBack.SetCell(
                  forms::flexcpData, row, 0,
                  std::to_string(p) + "." + std::to_string(c) + "." + std::to_string(group.type));
            }
          }
        }
      },
      [&] { fgTreeBack.SetRedraw(forms::flexRDDirect); },
  });
}

bool frmStoreToMarlith::EnablebtmNext() const {
  // A row counts only if it carries a key and reads as ticked. So a project row whose box was
  // ticked by hand never enables Next.
  for (int32_t row = 1; row < fgTreeBack.Rows(); ++row)
    if (!fgTreeBack.Cell(forms::flexcpData, row, 0).ToString().empty() &&
        ReadsTrue(fgTreeBack.TextMatrix(row, 1)))
      return true;
  return false;
}

void frmStoreToMarlith::Tick(const char* procName, const char* text) {
  TracedProc proc(kObject, procName);
  proc.Run({
      [&] {
        // Only rows with a key are changed, so project and group rows keep their empty tick cell.
        // Next is then recomputed from the result.
        for (int32_t row = 1; row < fgTreeBack.Rows(); ++row)
          if (!fgTreeBack.Cell(forms::flexcpData, row, 0).ToString().empty())
            fgTreeBack.SetTextMatrix(row, 1, text);
      },
      [&] { btmNext.SetEnabled(EnablebtmNext()); },
  });
}

void frmStoreToMarlith::btmSelectAll_Click() {
  Tick("btmSelectAll_Click", "True");
}

void frmStoreToMarlith::btmSelectNone_Click() {
  Tick("btmSelectNone_Click", "False");
}

void frmStoreToMarlith::fgTreeBack_BeforeEdit(int32_t /*Row*/, int32_t Col, bool& Cancel) {
  TracedProc proc(kObject, "fgTreeBack_BeforeEdit");
  proc.Run([&] {
    // Every column but the ticks is refused, so names on page First cannot be edited. The row is
    // not checked, so a project row's box can still be ticked.
    if (Col != 1) Cancel = true;
  });
}

// Next follows the ticks once the change has taken effect.
void frmStoreToMarlith::fgTreeBack_AfterEdit(int32_t /*Row*/, int32_t Col) {
  TracedProc proc(kObject, "fgTreeBack_AfterEdit");
  proc.Run([&] {
    // Only edits of the tick column recompute Next.
    if (Col == 1) btmNext.SetEnabled(EnablebtmNext());
  });
}

void frmStoreToMarlith::fgTreeBack_AfterCollapse(int32_t Row, int16_t State) {
  TracedProc proc(kObject, "fgTreeBack_AfterCollapse");
  proc.Run([&] {
    // A negative Row is ignored. Otherwise the node's folder picture is switched to match State.
    if (Row > -1) mPictures.ShowFolderState(fgTreeBack, Row, 0, State);
  });
}

// ---- Navigation and the run ----------------------------------------------------------------

void frmStoreToMarlith::btmNext_Click() {
  TracedProc proc(kObject, "btmNext_Click");
  proc.Run({
      [&] {
        // On page First this step moves to page Next, makes the button Run with the folder rule,
        // refreshes Edit and Delete for the current row, and exits without storing.
        if (btmNext.Caption() != kNextCaption) return Flow::Next;
        btmBask.SetEnabled(true);
        btmNext.SetCaption(kRunCaption);
        btmNext.SetEnabledWhen(kFolderToStoreIn);
        C1TFirstNext.SetCurrTab(1);
        EnableBtmEditAndDelete(fgTreeNext.Row(), fgTreeNext.Col());
        return Flow::Exit;
      },
      [&] {
        // With no current row, the person is told to choose a node and the wizard stays open.
        if (fgTreeNext.Row() >= 0) return Flow::Next;
        mFunctions::myBreak(kMessageChooseNode, "", "", "");
        return Flow::Exit;
      },
      [&] {
        const vb::Variant& data = fgTreeNext.RowData(fgTreeNext.Row());
        // Part 0 of the row's key is its connection name. A row whose data is not a number passes
        // node 0. A checked box passes group mode 1.
        RunStoreToMarlith(NextKeyPart(fgTreeNext.Row(), 0), data.IsNumber() ? data.ToLong() : 0,
                          chkCreateClasses.Value() == forms::vbChecked ? 1 : 0);
      },
      [&] { mConnect->HideStoreToMarlith(); },
  });
}

// Back restores the First caption and rule but does not recompute Enabled, so Next keeps whatever
// state page Next left it in.
void frmStoreToMarlith::btmBask_Click() {
  TracedProc proc(kObject, "btmBask_Click");
  proc.Run({
      [&] { C1TFirstNext.SetCurrTab(0); },
      [&] { btmBask.SetEnabled(false); },
      [&] {
        btmNext.SetCaption(kNextCaption);
        btmNext.SetEnabledWhen(kTickedToGoOn);
      },
  });
}

void frmStoreToMarlith::btmCancel_Click() {
  TracedProc proc(kObject, "btmCancel_Click");
  // Cancel only hides the wizard. Folders already added on page Next stay in the library.
  proc.Run([&] { mConnect->HideStoreToMarlith(); });
}

void frmStoreToMarlith::btmHelp_Click() {
  TracedProc proc(kObject, "btmHelp_Click");
  proc.Run([&] { mGlobals::RunHelpBrevantmar("Store_to_ Snippets.htm"); });
}

void frmStoreToMarlith::RunStoreToMarlith(const std::string& connName, int32_t nodeId,
                                          int32_t groupMode) {
  // The ticked rows are collected at the moment of the run, in the order of page First.
  StoreComponents(*VBInstance, *mSQLTrees, connName, nodeId, groupMode == 1, TickedComponents());
}

std::vector<ComponentChoice> frmStoreToMarlith::TickedComponents() const {
  std::vector<ComponentChoice> chosen;
  TracedProc proc(kObject, "TickedComponents");
  // chosen lives outside the traced step so that its contents survive the step. Each key "P.C.T"
  // is split into its three numbers. The keys LoadTreeBack writes are always numeric.
  proc.Run([&] {
    for (int32_t row = 1; row < fgTreeBack.Rows(); ++row) {
      const std::string key = fgTreeBack.Cell(forms::flexcpData, row, 0).ToString();
      if (key.empty() || !ReadsTrue(fgTreeBack.TextMatrix(row, 1))) continue;
      chosen.push_back({fgTreeBack.TextMatrix(row, 0), std::stoi(DataPart(key, 0)),
                        std::stoi(DataPart(key, 1)), std::stoi(DataPart(key, 2))});
    }
  });
  return chosen;
}

}  // namespace brevanto
