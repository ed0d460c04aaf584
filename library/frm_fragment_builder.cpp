/*
 * Builds and drives a snippet-manager window whose tree lists the open libraries with their
 * folders and records. The constructor lays out every control in twips and wires the events.
 * Form_Load restores the saved tab, column width, outline level and row around a tree fill, and
 * Form_Unload writes the same settings back. It then releases the trees, the font and position
 * helpers and the file helper. The tree's state lives in mSQLTrees and mCurrentTree, and each
 * row's cell data holds a connection name and a kind, which CurrentConnName and CurrentKind read
 * back.
 */
#include "library/frm_fragment_builder.h"

#include <vector>

#include "core/code/mglobals.h"
#include "core/connect_interface.h"
#include "core/dialogs/mfunctions.h"
#include "core/errors/traced.h"
#include "core/os/app_settings.h"
#include "core/os/cfile.h"
#include "core/os/restore.h"
#include "library/stored_kind.h"
#include "platform/vb/strings.h"
#include "platform/vbide/vbe.h"
#include "storage/csql_tree.h"
#include "storage/csql_trees.h"

namespace brevanto {

namespace {

// Serves both as the form's object name and as the trace tag that each TracedProc is given.
constexpr const char* kObject = "frmFragmentBuilder";
// Section holding SelectedFolder, which RunLoadTree reads when it is called with an id of 0; the
// other settings use kFragmentBuildSection.
constexpr const char* kMarlithSection = "Settings\\Marlith";

// The widths of the layout's first column and of a tree button, in twips.
constexpr int32_t kDefaultTreeWidth = 2790;
constexpr int32_t kButton = 375;

// Reads an integer setting from kFragmentBuildSection, with defaultValue passed to GetSetting and
// the Variant result converted by ToLong.
int32_t ReadNumber(const char* name, int32_t defaultValue) {
  return gAppSettings->GetSetting(kFragmentBuildSection, name, defaultValue).ToLong();
}

// The project's components as the list a combo box is filled from; none gives no list.
vb::Variant ComponentList(const std::string& joined) {
  return joined.empty() ? vb::Variant() : mFunctions::SplitList(joined);
}

// The tree buttons stand in a row above the tree, "File" (the libraries' drop-down) after them;
// Help and Exit stand at the foot of the window.
void LayOutButtons(frmFragmentBuilder& f) {
  // Each button follows the row selected in the tree (EnableCmdEditAndDelete).
  constexpr const char* kFolderOrTop = "a library's top row or a folder is selected in fgTree";
  constexpr const char* kFolder = "a folder is selected in fgTree";
  constexpr const char* kRecord = "a record is selected in fgTree";
  constexpr const char* kNode = "a folder or a record is selected in fgTree";
  // Pairs each button with its tooltip and with a text saying when it is enabled; the Expand and
  // Collapse buttons get an empty text.
  struct TreeButton {
    forms::ButtonPlus* button;
    const char* tip;
    const char* enabledWhen;
  };
  const TreeButton buttons[] = {
      {&f.btmAddFolder, "Add Folder", kFolderOrTop},
      {&f.btmAddRecord, "Add Record", kFolderOrTop},
      {&f.btmEditFolder, "Edit Folder", kFolder},
      {&f.btmEditRecord, "Edit Record", kRecord},
      {&f.btmDeleteFolder, "Delete Folder", kFolder},
      {&f.btmDeleteRecord, "Delete Record", kRecord},
      {&f.btmMoveUp, "Move Up", kNode},
      {&f.btmMoveDown, "Move Down", kNode},
      {&f.btmMoveLeft, "Move Left", kNode},
      {&f.btmMoveRight, "Move Right", kNode},
      {&f.btmExpand, "Expand all projects", ""},
      {&f.btmCollapse, "Collapse all projects", ""},
  };
  // Buttons start at x=120 and step by 375+15=390. The twelfth starts at 120+11*390=4410, and the
  // loop ends with left=4800.
  int32_t left = 120;
  for (const TreeButton& b : buttons) {
    b.button->Move(left, 120, kButton, kButton);
    b.button->SetToolTipText(b.tip);
    b.button->SetEnabledWhen(b.enabledWhen);
    left += kButton + 15;
  }
  f.btmFile.SetCaption("File");
  // Sits 120 twips past the row's trailing gap, so with left=4800 the File button starts at 4920
  // and is 855 wide.
  f.btmFile.Move(left + 120, 120, 855, kButton);
  f.btmHelp.SetCaption("Help");
  f.btmHelp.Move(7320, 6345, 1095, kButton);
  f.btmExit.SetCaption("Exit");
  // Marks Exit as the window's cancel button, so it shares the Help button's row at the foot of
  // the window.
  f.btmExit.SetCancel(true);
  f.btmExit.Move(8490, 6345, 1095, kButton);
}

// The tree in the first column of the layout.
void LayOutTree(frmFragmentBuilder& f) {
  // The container is 9465x5625 with two columns; Form_Load later replaces the first column's
  // default width with the saved one.
  f.C1EElasticAll.Move(120, 600, 9465, 5625);
  f.C1EElasticAll.SetGridCols(2);
  f.C1EElasticAll.SetColWidth(0, kDefaultTreeWidth);

  // Same height as the container, and as wide as its default first column.
  f.fgTree.Move(0, 0, kDefaultTreeWidth, 5625);
  // A single-column, read-only outline: whole-row selection, no fixed rows or columns, no grid
  // lines, and a vertical scroll bar only.
  f.fgTree.SetCols(1);
  f.fgTree.SetFixedRows(0);
  f.fgTree.SetFixedCols(0);
  f.fgTree.SetSelectionMode(forms::flexSelectionByRow);
  f.fgTree.SetGridLines(forms::flexGridNone);
  f.fgTree.SetOutlineBar(forms::flexOutlineBarComplete);
  f.fgTree.SetOutlineCol(0);
  f.fgTree.SetExtendLastCol(true);
  f.fgTree.SetScrollBars(2);
  f.fgTree.SetEditable(forms::flexEDNone);
  // Manual drop mode hands drops to fgTree_OLEDragDrop, which the constructor wires.
  f.fgTree.SetOLEDropMode(forms::flexOLEDropManual);
  f.fgTree.SetCol(0);
}

// The library pane: a caption and a value per line.
void LayOutLibraryPane(frmFragmentBuilder& f) {
  // Starts at 2880, which is 90 twips past the tree's default width of 2790.
  f.C1EMDB.Move(2880, 0, 6585, 1335);
  const std::pair<forms::Label*, const char*> captions[] = {{&f.lblCaptionName, "Name:"},
                                                            {&f.lblCaptionExt, "Extension:"},
                                                            {&f.lblCaptionPath, "Path:"},
                                                            {&f.lblCaptionSize, "Size:"}};
  // Captions stand 315 apart, at tops 60, 375, 690 and 1005.
  int32_t top = 60;
  for (const auto& [label, caption] : captions) {
    label->SetCaption(caption);
    label->Move(60, top, 975, 255);
    top += 315;
  }
  // Resets top so each value label lines up with its caption; values start at x=1095, just right
  // of the 975-wide captions.
  top = 60;
  for (forms::Label* value : {&f.lblName, &f.lblExt, &f.lblPath, &f.lblSize}) {
    value->Move(1095, top, 5430, 255);
    top += 315;
  }
}

// The record pages: Code, Example and User Code, each a box and its buttons.
void LayOutRecordPages(frmFragmentBuilder& f) {
  // Has the same origin as the library pane C1EMDB.
  f.C1TCodeObject.Move(2880, 0, 6585, 5625);
  // The '|' separates the three tab captions, and '&' marks each tab's access letter.
  f.C1TCodeObject.SetCaption("&Code|&Example|&User Code");
  for (forms::C1Elastic* page : {&f.C1ECode, &f.C1EExample, &f.C1EUserCode})
    page->Move(45, 375, 6495, 5205);

  f.lblNameObject.Move(60, 60, 3195, 255);
  f.lblType.Move(3315, 60, 1935, 255);
  for (forms::RichTextBox* box :
       {&f.RicCodeObjectFragmentBuilder, &f.RicCodeFragmentBuilder, &f.RicUserCode}) {
    // All three boxes get the same place within their pages, multi-line with scroll bar setting 3.
    box->Move(60, 420, 6375, 4245);
    box->SetMultiLine(true);
    box->SetScrollBars(3);
  }
  // Only captions are set here; the moves below give some pairs of buttons the same coordinates,
  // each taken within its own page.
  const std::pair<forms::ButtonPlus*, const char*> pageButtons[] = {
      {&f.btmInsertObject, "Append"}, {&f.btmInsertSelected, "Append Selected"},
      {&f.btmImportObject, "Load"},   {&f.btmCodeSave, "Save"},
      {&f.btmInsert, "Append"},       {&f.btmInsertSelectedsExample, "Append Selected"},
      {&f.btmImportCode, "Load"},     {&f.btmSave, "Save"},
      {&f.btmSaveUserCode, "Save"}};
  for (const auto& [button, caption] : pageButtons) button->SetCaption(caption);
  f.btmInsertObject.Move(60, 4770, 1095, kButton);
  f.btmInsertObject.SetEnabledWhen("a record that holds a stored component is selected in fgTree");
  f.btmInsertSelected.Move(1215, 4770, 1455, kButton);
  f.btmImportObject.Move(2730, 4770, 1095, kButton);
  f.btmCodeSave.Move(5340, 4770, 1095, kButton);
  f.ComListObject.Move(60, 60, 3195, 315);
  f.btmInsert.Move(60, 4770, 1095, kButton);
  f.btmInsertSelectedsExample.Move(1215, 4770, 1455, kButton);
  f.btmImportCode.Move(2730, 4770, 1095, kButton);
  f.btmSave.Move(5340, 4770, 1095, kButton);
  f.btmSaveUserCode.Move(5340, 4770, 1095, kButton);
}

}  // namespace

// Fixes the scale at 9705x6840 twips, then runs the four layout helpers before wiring the events.
frmFragmentBuilder::frmFragmentBuilder() : forms::Form(kObject) {
  SetCaption("Snippet Manager");
  SetScaleWidth(9705);
  SetScaleHeight(6840);
  LayOutButtons(*this);
  LayOutTree(*this);
  LayOutLibraryPane(*this);
  LayOutRecordPages(*this);

  // The window's events, then its controls'.
  On(Load, &frmFragmentBuilder::Form_Load);
  On(Activate, &frmFragmentBuilder::Form_Activate);
  On(Unload, &frmFragmentBuilder::Form_Unload);
  On(fgTree.AfterCollapse, &frmFragmentBuilder::fgTree_AfterCollapse);
  On(fgTree.AfterSelChange, &frmFragmentBuilder::fgTree_AfterSelChange);
  On(fgTree.BeforeEdit, &frmFragmentBuilder::fgTree_BeforeEdit);
  On(fgTree.AfterEdit, &frmFragmentBuilder::fgTree_AfterEdit);
  On(fgTree.DblClick, &frmFragmentBuilder::fgTree_DblClick);
  On(fgTree.MouseMove, &frmFragmentBuilder::fgTree_MouseMove);
  On(fgTree.OLEDragDrop, &frmFragmentBuilder::fgTree_OLEDragDrop);
  On(C1TCodeObject.Click, &frmFragmentBuilder::C1TCodeObject_Click);
  On(btmAddFolder.Click, &frmFragmentBuilder::btmAddFolder_Click);
  On(btmAddRecord.Click, &frmFragmentBuilder::btmAddRecord_Click);
  On(btmEditFolder.Click, &frmFragmentBuilder::btmEditFolder_Click);
  On(btmEditRecord.Click, &frmFragmentBuilder::btmEditRecord_Click);
  On(btmDeleteFolder.Click, &frmFragmentBuilder::btmDeleteFolder_Click);
  On(btmDeleteRecord.Click, &frmFragmentBuilder::btmDeleteRecord_Click);
  On(btmMoveUp.Click, &frmFragmentBuilder::btmMoveUp_Click);
  On(btmMoveDown.Click, &frmFragmentBuilder::btmMoveDown_Click);
  On(btmMoveLeft.Click, &frmFragmentBuilder::btmMoveLeft_Click);
  On(btmMoveRight.Click, &frmFragmentBuilder::btmMoveRight_Click);
  On(btmExpand.Click, &frmFragmentBuilder::btmExpand_Click);
  On(btmCollapse.Click, &frmFragmentBuilder::btmCollapse_Click);
  On(btmFile.DropdownItemClick, &frmFragmentBuilder::btmFile_DropdownItemClick);
  On(btmHelp.Click, &frmFragmentBuilder::btmHelp_Click);
  On(btmExit.Click, &frmFragmentBuilder::btmExit_Click);
  On(btmCodeSave.Click, &frmFragmentBuilder::btmCodeSave_Click);
  On(btmSave.Click, &frmFragmentBuilder::btmSave_Click);
  On(btmSaveUserCode.Click, &frmFragmentBuilder::btmSaveUserCode_Click);
  On(btmInsert.Click, &frmFragmentBuilder::btmInsert_Click);
  On(btmInsertSelected.Click, &frmFragmentBuilder::btmInsertSelected_Click);
  On(btmInsertSelectedsExample.Click, &frmFragmentBuilder::btmInsertSelectedsExample_Click);
  On(btmInsertObject.Click, &frmFragmentBuilder::btmInsertObject_Click);
  On(btmImportCode.Click, &frmFragmentBuilder::btmImportCode_Click);
  On(btmImportObject.Click, &frmFragmentBuilder::btmImportObject_Click);
}

frmFragmentBuilder::~frmFragmentBuilder() = default;

// ---- Opening and closing ---------------------------------------------------------------------

void frmFragmentBuilder::Form_Load() {
  int32_t savedRow = 0;
  // Each lambda passed to proc.Run is a separate step, run in the order listed.
  TracedProc proc(kObject, "Form_Load");
  proc.Run({
      [&] {
        // Code lines are never wrapped by the boxes.
        for (forms::RichTextBox* box :
             {&RicCodeFragmentBuilder, &RicCodeObjectFragmentBuilder, &RicUserCode})
          box->SetRightMargin(box->Width() * 6);
      },
      [&] { mFile = std::make_unique<CFile>(); },
      [&] { CFormRestore::RestoreOnLoad(mFormRestore, *this); },
      [&] {
        // Creates the font helper from the app settings and applies its font to each of the three
        // boxes.
        mFontRestore = std::make_unique<CFontRestore>();
        mFontRestore->Init(gAppSettings.get());
        for (forms::RichTextBox* box :
             {&RicCodeFragmentBuilder, &RicCodeObjectFragmentBuilder, &RicUserCode})
          mFontRestore->GetFont(*box);
      },
      [&] { ComListObject.Clear(); },
      [&] {
        // Fills the combo from the project's component list and passes the selected component's
        // name; with no components the list argument is an empty Variant.
        mFunctions::AddListInCombobox(ComListObject,
                                      ComponentList(mGlobals::GetProjectComponent(*VBInstance, 2)),
                                      vb::Variant(mGlobals::SelectedVBComponentName(*VBInstance)));
      },
      [&] {
        // Cleared first so that repeated loads do not duplicate the three database items.
        btmFile.ClearDropdownItems();
        btmFile.AddDropdownItem("NEWDATABASE", "New Database");
        btmFile.AddDropdownItem("OPENDATABASE", "Open Database");
        btmFile.AddDropdownItem("CLOSECURRENTDATABASE", "Close Current Database");
      },
      [&] { RunLoadTree("", 0); },
      [&] { C1TCodeObject.SetCurrTab(static_cast<int16_t>(ReadNumber("C1TCodeObject", 0))); },
      [&] {
        // Falls back to kDefaultTreeWidth when no width has been saved.
        C1EElasticAll.SetColWidth(0,
                                  ReadNumber("C1EElasticAll_Grid_0_gsColWidth", kDefaultTreeWidth));
      },
      [&] { ViewObject(CurrentConnName(), CurrentKind()); },
      [&] { fgTree.Outline(static_cast<int16_t>(ReadNumber("fgTreeOutline", 0))); },
      [&] {
        // This step runs after the tree has been filled and its outline applied, so Rows() is
        // current. A saved row out of range falls back to 0; for example, a saved 40 with 12 rows
        // gives 0.
        savedRow = ReadNumber("fgTreeRow", 0);
        if (savedRow < 0 || savedRow >= fgTree.Rows()) savedRow = 0;
        if (fgTree.Rows() > 0) {
          fgTree.SetRow(savedRow);
          fgTree.SetTopRow(savedRow);
        }
      },
  });
}

void frmFragmentBuilder::Form_Activate() {
  TracedProc proc(kObject, "Form_Activate");
  // Gives the tree the focus each time the window is activated.
  proc.Run([&] { fgTree.SetFocus(); });
}

// Cancel is left untouched, so this handler never vetoes the unload.
void frmFragmentBuilder::Form_Unload(int16_t& /*Cancel*/) {
  // Saves the values Form_Load reads back: the row, the current row's outline level (0 when no row
  // is selected), the tab and the first column's width.
  auto save = [](const char* name, int32_t value) {
    gAppSettings->SaveSetting(kFragmentBuildSection, name, value);
  };
  TracedProc proc(kObject, "Form_Unload");
  proc.Run({
      [&] { save("fgTreeRow", fgTree.Row()); },
      [&] { save("fgTreeOutline", fgTree.Row() >= 0 ? fgTree.RowOutlineLevel(fgTree.Row()) : 0); },
      [&] { save("C1TCodeObject", C1TCodeObject.CurrTab()); },
      [&] { save("C1EElasticAll_Grid_0_gsColWidth", C1EElasticAll.ColWidth(0)); },
      [&] {
        // The pool keeps its connections; the window lets go of its trees.
        if (mSQLTrees)
          for (const auto& tree : mSQLTrees->NewEnum()) tree->Connection(nullptr);
        mCurrentTree.reset();
        mSQLTrees.reset();
      },
      [&] {
        // Passes false to mConnect only when one is set.
        if (mConnect != nullptr) mConnect->WindowsFormBrevantmar(false);
      },
      [&] {
        // The position is saved before mFormRestore is released in the next line.
        if (mFormRestore) mFormRestore->SavePosition(*this);
        mFontRestore.reset();
        mFormRestore.reset();
        mFile.reset();
      },
  });
}

// ---- The tree ----------------------------------------------------------------------------------

void frmFragmentBuilder::RunLoadTree(const std::string& name, int32_t id) {
  // Copied so that the second step can replace an id of 0 with the saved SelectedFolder.
  int32_t selected = id;
  TracedProc proc(kObject, "RunLoadTree");
  proc.Run({
      [&] {
        // Empties the grid, then leaves it with a single row before the libraries are loaded.
        fgTree.SetRows(0);
        fgTree.SetRows(1);
      },
      [&] {
        if (selected == 0)
          selected = gAppSettings->GetSetting(kMarlithSection, "SelectedFolder", 0).ToLong();
      },
      [&] {
        // For each open library the callback sets mCurrentTree before calling LoadTree, which
        // reads *mCurrentTree. After the loop, mCurrentTree is the last library loaded.
        LoadOpenLibraries(mSQLTrees,
                          [&](const std::string& connName, const std::string& caption, CSQLTree&) {
                            mCurrentTree = mSQLTrees->item(connName);
                            LoadTree(connName, caption, name, selected);
                          });
      },
  });
}

// Requires mCurrentTree to be set, as RunLoadTree does. The folder key ".1" and record key ".0"
// match CurrentKind, which treats a part-1 value of "1" in the cell data as kind 1.
void frmFragmentBuilder::LoadTree(const std::string& connName, const std::string& rootName,
                                  const std::string& selName, int32_t selId) {
  TracedProc proc(kObject, "LoadTree");
  // A record shows the picture of its kind.
  LoadLibraryBlock(proc, *mCurrentTree, connName, rootName, selName, selId,
                   {.grid = fgTree,
                    .pictures = mPictures,
                    .withRecords = true,
                    .fitColumn = true,
                    .folderKey = ".1",
                    .recordKey = ".0",
                    .decorate = [&](int32_t row, const LibraryNode& node) {
                      if (!node.IsFolder())
                        mPictures.Set(fgTree, row, 0, KindBitmap(node.ClassObj()));
                    }});
}

// Row numbers of -1 or less are ignored; otherwise the row's folder picture follows the new State
// and that row becomes the selection.
void frmFragmentBuilder::fgTree_AfterCollapse(int32_t Row, int16_t State) {
  TracedProc proc(kObject, "fgTree_AfterCollapse");
  proc.Run([&] {
    if (Row <= -1) return;
    mPictures.ShowFolderState(fgTree, Row, 0, State);
    fgTree.SetRow(Row);
  });
}

void frmFragmentBuilder::btmExpand_Click() {
  TracedProc proc(kObject, "btmExpand_Click");
  // Outline level 100 opens every level up to 100 deep, while btmCollapse's level 0 shows only the
  // top rows.
  proc.Run([&] { fgTree.Outline(100); });
}

void frmFragmentBuilder::btmCollapse_Click() {
  TracedProc proc(kObject, "btmCollapse_Click");
  proc.Run([&] { fgTree.Outline(0); });
}

// A row whose data is the number 1 counts as a library's top row and enables only the two Add
// buttons. Kind 1 enables Add, Edit Folder, Delete Folder and the four Move buttons. Any other
// kind enables Edit Record, Delete Record and the Move buttons.
void frmFragmentBuilder::EnableCmdEditAndDelete(int32_t row, int32_t col, int32_t kind) {
  TracedProc proc(kObject, "EnableCmdEditAndDelete");
  proc.Run([&] {
    // A negative row or column leaves every button as it was.
    if (row < 0 || col < 0) return;
    const bool root = fgTree.RowData(row).IsNumber() && fgTree.RowData(row).ToLong() == 1;
    const bool folder = !root && kind == 1;
    const bool record = !root && kind != 1;
    for (forms::ButtonPlus* b : {&btmAddFolder, &btmAddRecord}) b->SetEnabled(root || folder);
    for (forms::ButtonPlus* b : {&btmEditFolder, &btmDeleteFolder}) b->SetEnabled(folder);
    for (forms::ButtonPlus* b : {&btmEditRecord, &btmDeleteRecord}) b->SetEnabled(record);
    for (forms::ButtonPlus* b : {&btmMoveUp, &btmMoveDown, &btmMoveLeft, &btmMoveRight})
      b->SetEnabled(!root);
  });
}

void frmFragmentBuilder::btmHelp_Click() {
  TracedProc proc(kObject, "btmHelp_Click");
  proc.Run([&] { mGlobals::RunHelpBrevantmar("Snippet_Manager.htm"); });
}

void frmFragmentBuilder::btmExit_Click() {
  TracedProc proc(kObject, "btmExit_Click");
  // Exit asks mConnect to hide the window and does not unload it.
  proc.Run([&] { mConnect->HideProjectFragment(); });
}

// ---- Rows --------------------------------------------------------------------------------------

std::string frmFragmentBuilder::CurrentConnName() const {
  // Returns an empty name when no row or column is selected; otherwise it returns part 0 of column
  // 0's cell data.
  if (fgTree.Row() < 0 || fgTree.Col() < 0) return {};
  return DataPart(fgTree.Cell(forms::flexcpData, fgTree.Row(), 0).ToString(), 0);
}

int32_t frmFragmentBuilder::CurrentKind() const {
  if (fgTree.Row() < 0 || fgTree.Col() < 0) return 0;
  const std::string kind = DataPart(fgTree.Cell(forms::flexcpData, fgTree.Row(), 0).ToString(), 1);
  // Any value other than "1" gives 0, including an empty part.
  return kind == "1" ? 1 : 0;
}

CSQLTree& frmFragmentBuilder::Tree(const std::string& connName) const {
  // Raises the object-variable-not-set error when the pool does not exist; a connection name the
  // pool lacks is not checked here.
  if (!mSQLTrees) vb::Raise(vb::err::kObjectVariableNotSet);
  return *mSQLTrees->item(connName);
}

}  // namespace brevanto
