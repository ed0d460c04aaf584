/*
 * Tests the Store to Snippets wizard against the main and personal libraries and three projects
 * built in SetUp. Project1 holds a class, a module, a form and an MDI form. Project2 holds a user
 * control and a class named "Other". Project3 is empty. The helpers render grid rows with their
 * keys, list the main library's nodes as "level name" in tree order, and encode the enabled state
 * of Run, Add, Edit and Delete as four digits. The tests walk both pages and their button states,
 * folder changes on page Next, plain and group mode runs, a run as one transaction, failures while
 * storing, blank names and tooltips.
 */
#include "library/frm_store_to_marlith.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string_view>

#include "core/os/app_settings.h"
#include "platform/system/files.h"
#include "platform/vb/codepage.h"
#include "storage/csql_tree.h"
#include "testing/fragment_builder_world.h"

namespace brevanto {
namespace {

using testing::ComponentFiles;
using testing::kMainLibraryScript;

class StoreWizardTest : public testing::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    Pool(kMainConnectName, MakeLibrary("Marlith.MDB", kMainLibraryScript));
    Pool(kPersonalConnectName, MakeLibrary("Personal.MDB"));
    // Project1: a class, a module, a form and an MDI form, added in that order.
    for (int32_t type : {vbide::vbext_ct_ClassModule, vbide::vbext_ct_StdModule,
                         vbide::vbext_ct_VBForm, vbide::vbext_ct_VBMDIForm})
      project->VBComponents().Add(type);
    // In Project2, UserControl1 comes first and "Other" second, which gives the keys "2.1.8" and
    // "2.2.2".
    second = vbe->VBProjects().Add(vbide::vbext_pt_StandardExe);
    second->VBComponents().Add(vbide::vbext_ct_UserControl);
    second->VBComponents().Add(vbide::vbext_ct_ClassModule)->SetName("Other");
    vbe->VBProjects().Add(vbide::vbext_pt_StandardExe);  // Project3, empty
  }
  void TearDown() override {
    // The wizard is unloaded only if a run or Cancel has not done so already. The second project's
    // reference is dropped before the base fixture tears down.
    if (wizard && wizard->IsLoaded()) forms::Unload(*wizard);
    wizard.reset();
    second.reset();
    LibraryTest::TearDown();
  }
  frmStoreToMarlith& Load() {
    wizard = std::make_unique<frmStoreToMarlith>();
    wizard->VBInstance = vbe.get();
    wizard->mConnect = &connect;
    connect.window = wizard.get();
    wizard->Show(forms::vbModeless);
    return *wizard;
  }
  static std::vector<std::string> Rows(const forms::VSFlexGrid& grid, int32_t from) {
    std::vector<std::string> rows;
    // Page First is read from 1 to skip its header, page Next from 0. The tick column is added
    // only when the grid has more than one column.
    for (int32_t r = from; r < grid.Rows(); ++r)
      rows.push_back(std::to_string(grid.RowOutlineLevel(r)) + " " + grid.TextMatrix(r, 0) +
                     (grid.Cols() > 1 ? "|" + grid.TextMatrix(r, 1) : "") + "|" +
                     grid.Cell(forms::flexcpData, r, 0).ToString());
    return rows;
  }
  // The main library's nodes in tree order, as "level name".
  std::vector<std::string> Library() {
    std::vector<std::string> nodes;
    const vb::Variant all = Trees().item(kMainConnectName)->GetNodes();
    const vb::Array& a = all.GetArray();
    // Each node row of GetNodes gives its level in column 2 and its name in column 1.
    for (int32_t i = 0; i < a.Extent(1); ++i)
      nodes.push_back(a(i, 2).ToString() + " " + a(i, 1).ToString());
    return nodes;
  }
  // The buttons of page "Next": Run, Add, Edit, Delete.
  std::string NextButtons() const {
    std::string out;
    for (const forms::ButtonPlus* b : {&wizard->btmNext, &wizard->btmAddFolder,
                                       &wizard->btmEditFolder, &wizard->btmDeleteFolder})
      out += b->Enabled() ? "1" : "0";
    return out;
  }

  std::shared_ptr<vbide::VBProject> second;
  testing::RecordingConnect connect;
  std::unique_ptr<frmStoreToMarlith> wizard;
};

TEST_F(StoreWizardTest, PageFirstGroupsTheComponentsOfEveryProjectByKind) {
  frmStoreToMarlith& w = Load();
  EXPECT_EQ(w.fgTreeBack.TextMatrix(0, 0), "Tree");
  EXPECT_EQ(w.fgTreeBack.TextMatrix(0, 1), " ");
  // Counting from 1: Project1 1, Forms 2, Form1 3, Modules 4, Module1 5, Class Modules 6, Class1
  // 7, Forms MDI 8, MDIForm1 9, Project2 10, Class Modules 11, Other 12, User Controls 13,
  // UserControl1 14, Project3 15. Groups follow the kind order, not the order the components were
  // added. Project3 has no group rows.
  EXPECT_EQ(
      Rows(w.fgTreeBack, 1),
      (std::vector<std::string>{
          "0 Project1||", "1 Forms||", "2 Form1|False|1.3.5", "1 Modules||",
          "2 Module1|False|1.2.1", "1 Class Modules||", "2 Class1|False|1.1.2", "1 Forms MDI||",
          "2 MDIForm1|False|1.4.6", "0 Project2||", "1 Class Modules||", "2 Other|False|2.2.2",
          "1 User Controls||", "2 UserControl1|False|2.1.8", "0 Project3||"}));
  EXPECT_EQ(w.TreeBitmap(w.fgTreeBack, 3), 112);
  EXPECT_EQ(w.TreeBitmap(w.fgTreeBack, 9), 117);
  EXPECT_EQ(w.TreeBitmap(w.fgTreeBack, 14), 116);
  EXPECT_EQ(w.TreeBitmap(w.fgTreeBack, 1), 135);
  EXPECT_EQ(w.C1TFirstNext.CurrTab(), 0);
  EXPECT_FALSE(w.btmNext.Enabled());
  EXPECT_FALSE(w.btmBask.Enabled());
  EXPECT_EQ(w.btmNext.Caption(), "Next >>");
}

TEST_F(StoreWizardTest, BackNextAndRunInTheirStates) {
  frmStoreToMarlith& w = Load();
  w.fgTreeBack.UserCell(1, 1, "True");  // a project row selects nothing
  EXPECT_FALSE(w.btmNext.Enabled());
  // Row 3 is Form1, a component, so ticking it enables Next at once.
  w.fgTreeBack.UserCell(3, 1, "True");
  EXPECT_TRUE(w.btmNext.Enabled()) << "as soon as the box is ticked";
  w.btmSelectNone.UserPress();
  EXPECT_FALSE(w.btmNext.Enabled());
  w.btmSelectAll.UserPress();
  EXPECT_TRUE(w.btmNext.Enabled());
  // Editing a name on page First is refused, so Form1 stays.
  w.fgTreeBack.UserCell(3, 0, "Renamed");
  EXPECT_EQ(w.fgTreeBack.TextMatrix(3, 0), "Form1");

  // Page "Next" after load: closed down to each library's top-level nodes, the root current.
  EXPECT_EQ(Rows(w.fgTreeNext, 0),
            (std::vector<std::string>{"0 Main Library|Brevantix.False.1",
                                      "1 Tools|Brevantix.False.1", "2 Strings|Brevantix.False.1",
                                      "3 Trim|Brevantix.False.0", "2 Module|Brevantix.False.0",
                                      "1 Docs|Brevantix.False.1", "2 MDI|Brevantix.False.0"}));
  EXPECT_FALSE(w.fgTreeNext.RowHidden(1));
  EXPECT_TRUE(w.fgTreeNext.RowHidden(2));
  EXPECT_EQ(w.TreeBitmap(w.fgTreeNext, 4), 0) << "records show no picture here";

  w.btmNext.UserPress();
  EXPECT_EQ(w.C1TFirstNext.CurrTab(), 1);
  EXPECT_EQ(w.btmNext.Caption(), "Run");
  EXPECT_TRUE(w.btmBask.Enabled());
  EXPECT_EQ(NextButtons(), "1100") << "the library's root";
  // Outline(100) opens every level, so the record Module in row 4 can be selected.
  w.fgTreeNext.Outline(100);
  w.fgTreeNext.UserSelect(4);
  EXPECT_EQ(NextButtons(), "0000") << "a record";
  w.fgTreeNext.UserSelect(1);
  EXPECT_EQ(NextButtons(), "1100") << "a loaded folder";
  // Add Folder makes a new folder current. Its edit is then abandoned, and because it was made in
  // this opening, Edit and Delete become enabled too.
  w.btmAddFolder.UserPress();
  w.fgTreeNext.UserCancelEdit();
  EXPECT_EQ(NextButtons(), "1111") << "a folder added now";

  w.btmBask.UserPress();
  EXPECT_EQ(w.C1TFirstNext.CurrTab(), 0);
  EXPECT_FALSE(w.btmBask.Enabled());
  EXPECT_EQ(w.btmNext.Caption(), "Next >>");
  // Back does not recompute Next. It stays enabled because Form1 is still ticked.
  EXPECT_TRUE(w.btmNext.Enabled()) << "unchanged until the ticks change";
  EXPECT_EQ(w.fgTreeBack.TextMatrix(3, 1), "True");

  // Run without a current row asks for one and stays.
  w.btmNext.UserPress();
  // Row -1 leaves page Next without a current row. "OK" dismisses the message that asks for one.
  w.fgTreeNext.SetRow(-1);
  testing::MessageBoxes boxes;
  forms::User::Get().Answer("OK");
  w.btmNext.UserPress();
  EXPECT_EQ(boxes.prompts,
            std::vector<std::string>{"It is necessary to choose the node to add objects"});
  EXPECT_TRUE(w.IsLoaded());
}

TEST_F(StoreWizardTest, FoldersMadeOnPageNextAreTheOnlyOnesThatChange) {
  frmStoreToMarlith& w = Load();
  w.btmNext.Click();
  // With the root current, Add puts the new folder in row 1 as the root's first child. Its key
  // marks it as added now and as a folder.
  w.fgTreeNext.UserSelect(0);
  w.btmAddFolder.UserPress();
  EXPECT_EQ(w.fgTreeNext.Row(), 1);
  EXPECT_EQ(Rows(w.fgTreeNext, 1)[0], "1 New Folder|Brevantix.True.1");
  EXPECT_EQ(w.TreeBitmap(w.fgTreeNext, 1), 124);
  w.fgTreeNext.UserCell(1, 0, "Target");
  // The folder added inside Target keeps the name "New Folder" at level 2, because its edit is
  // abandoned.
  w.btmAddFolder.UserPress();  // inside the new one
  w.fgTreeNext.UserCancelEdit();
  EXPECT_EQ(Library(), (std::vector<std::string>{"1 Target", "2 New Folder", "1 Tools", "2 Strings",
                                                 "3 Trim", "2 Module", "1 Docs", "2 MDI"}))
      << "an abandoned edit keeps the name New Folder";

  // A loaded folder takes no new name.
  w.fgTreeNext.UserSelect(3);
  w.btmEditFolder.Click();
  EXPECT_FALSE(w.fgTreeNext.IsEditing());

  testing::MessageBoxes boxes;
  w.fgTreeNext.UserSelect(1);
  // "Yes" confirms the delete. Target and the folder inside it leave both the library and the
  // grid, so Tools moves up to row 1.
  forms::User::Get().Answer("Yes");
  w.btmDeleteFolder.UserPress();
  EXPECT_EQ(boxes.prompts,
            std::vector<std::string>{"Are you sure to delete folder 'Target' and subfolders?"});
  EXPECT_EQ(Library().front(), "1 Tools");
  EXPECT_EQ(Rows(w.fgTreeNext, 1).front(), "1 Tools|Brevantix.False.1");

  // Cancel keeps what was made.
  w.fgTreeNext.UserSelect(0);
  w.btmAddFolder.UserPress();
  w.fgTreeNext.UserCell(1, 0, "Kept");
  // Cancel hides the wizard, and the connection then records its flag cleared. The folder Kept
  // stays in the library.
  w.btmCancel.UserPress();
  EXPECT_EQ(Library().front(), "1 Kept");
  EXPECT_EQ(connect.calls, (std::vector<std::string>{"HideStoreToMarlith", "flag False"}));
}

TEST_F(StoreWizardTest, PlainModeStoresEveryTickedComponentInTreeOrder) {
  frmStoreToMarlith& w = Load();
  w.btmSelectAll.UserPress();
  w.btmNext.UserPress();
  // Page Next rows from 0: root, Tools, Strings, Trim, Module, Docs.
  w.fgTreeNext.UserSelect(5);  // Docs
  w.btmNext.UserPress();
  EXPECT_FALSE(w.IsLoaded());
  // The six components go under Docs after MDI, in the order of page First: by project, then by
  // kind.
  EXPECT_EQ(Library(),
            (std::vector<std::string>{"1 Tools", "2 Strings", "3 Trim", "2 Module", "1 Docs",
                                      "2 MDI", "2 Form1", "2 Module1", "2 Class1", "2 MDIForm1",
                                      "2 Other", "2 UserControl1"}));
  // Each record holds its component as the IDE writes it.
  CSQLTree& tree = *Trees().item(kMainConnectName);
  std::string text, title, body, comp, name, kind, notes;
  // Record 11 is expected to be MDIForm1, stored with kind "FRD".
  ASSERT_TRUE(tree.GetRecordsetFromList(11, text, title, body, comp, name, kind, notes));
  EXPECT_EQ(name, "MDIForm1");
  EXPECT_EQ(kind, "FRD");
  const std::filesystem::path exported = mFolder / "MDIForm1.frm";
  project->VBComponents().Item("MDIForm1")->Export(exported);
  // The stored title and body, converted to the ANSI code page, must equal the bytes the IDE
  // exports for the same component.
  EXPECT_EQ(vb::Utf8ToAnsi(title + body), testing::ReadBytes(exported));
  EXPECT_FALSE(std::filesystem::exists(TempVB6()))
      << "no work folder is left, nor the empty TempVB6";
  EXPECT_TRUE(project->VBComponents().Item("Form1")->FileName().empty())
      << "the project does not refer to the copies";
}

TEST_F(StoreWizardTest, GroupModeMakesOneFolderPerKindSharedByTheProjects) {
  frmStoreToMarlith& w = Load();
  // The ticked rows are Form1, Class1, Other and UserControl1.
  for (int32_t row : {3, 7, 12, 14})
    w.fgTreeBack.UserCell(row, 1, "True");  // form, classes, control
  w.btmNext.UserPress();
  w.chkCreateClasses.UserCheck(forms::vbChecked);
  w.fgTreeNext.UserSelect(0);
  w.btmNext.UserPress();
  // Group mode under the root makes one folder per kind. Each new folder comes before those made
  // earlier, so the order is the reverse of first appearance. Class1 and Other, from two projects,
  // share the same class folder.
  EXPECT_EQ(Library(),
            (std::vector<std::string>{"1 User Control", "2 UserControl1", "1 Class Modules",
                                      "2 Class1", "2 Other", "1 Forms", "2 Form1", "1 Tools",
                                      "2 Strings", "3 Trim", "2 Module", "1 Docs", "2 MDI"}));
  // The checked box was saved as "1", and the next Load shows it checked again.
  EXPECT_EQ(gAppSettings->GetSetting(kStoreToMarlithSection, "chkCreateClasses", "").ToString(),
            "1");
  Load();
  EXPECT_EQ(wizard->chkCreateClasses.Value(), forms::vbChecked);
}

// A kind's folder the library refuses: the error names the folder and the cause the library
// gave, and the run leaves the library as it was.
TEST_F(StoreWizardTest, AKindsFolderTheLibraryRefusesIsNamedWithTheCause) {
  // The trigger aborts any insert into Tree of a node named "Forms", so the group-mode folder for
  // the one ticked form is refused.
  gConnectionMDBs->item(kMainConnectName)
      ->mConnectMDB()
      ->Execute(
          "CREATE TRIGGER RefuseForms BEFORE INSERT ON Tree WHEN NEW.Name = 'Forms' "
          "BEGIN SELECT RAISE(ABORT, 'no room for Forms'); END");
  const std::vector<std::string> before = Library();
  frmStoreToMarlith& w = Load();
  w.fgTreeBack.UserCell(3, 1, "True");  // a form
  w.btmNext.UserPress();
  w.chkCreateClasses.UserCheck(forms::vbChecked);  // a folder for each kind
  w.fgTreeNext.UserSelect(0);
  forms::TranscriptLog transcript;
  forms::User::Get().ForForm("frmErrorMessage").Press("btnAbort");
  w.btmNext.UserPress();
  // No script left pending means the error dialog appeared and Abort was pressed. The last line
  // the dialog said must carry the folder's name and the library's cause.
  EXPECT_EQ(forms::User::Get().PendingScripts("frmErrorMessage"), 0u);
  std::string said;
  for (const std::string& line : transcript.Lines())
    if (line.find("frmErrorMessage says") != std::string::npos) said = line;
  EXPECT_NE(
      said.find("Error: 5, (The library did not add the folder \"Forms\": no room for Forms)"),
      std::string::npos)
      << said;
  EXPECT_EQ(Library(), before);
}

TEST_F(StoreWizardTest, TheRunReachesTheFileInOneCommitAndLeavesNoTransactionOpen) {
  frmStoreToMarlith& w = Load();
  w.btmSelectAll.UserPress();
  w.btmNext.UserPress();
  w.fgTreeNext.UserSelect(0);
  w.btmNext.UserPress();
  // Another connection sees every stored component, and can write: the run's transaction was
  // committed and none is left open on the library's connection.
  auto other = std::make_shared<ado::Connection>();
  other->Properties("Data Source").Value = File("Marlith.MDB");
  other->Open();
  auto rs = other->Execute("SELECT COUNT(*) AS n FROM List WHERE NameObj IS NOT NULL");
  // The main script's two named records plus the six stored ones. The UPDATE that follows succeeds
  // only if no transaction was left holding the library.
  EXPECT_EQ(rs->Fields("n").Value().ToLong(), 2 + 6);
  rs->Close();
  other->Execute("UPDATE NameMDB SET Name = 'Mine'");
  other->Close();
}

// A disk that fills up while one component is exported into the run's work folder: that
// component is not stored, and leaves nothing behind, neither a record nor a folder.
TEST_F(StoreWizardTest, AComponentThatCannotBeExportedLeavesNoRecordBehind) {
  class FullDisk : public sys::FileCalls {
   public:
    // FullDisk remembers the descriptor opened for a path containing "Module1.BAS" and fails every
    // write to it with ENOSPC. Close forgets it by restoring -2, a value no open call returns.
    int Open(const char* path, int flags, unsigned mode) override {
      const int fd = FileCalls::Open(path, flags, mode);
      if (std::string_view(path).find("Module1.BAS") != std::string_view::npos) full = fd;
      return fd;
    }
    long Write(int fd, const void* data, size_t size) override {
      if (fd != full) return FileCalls::Write(fd, data, size);
      errno = ENOSPC;
      return -1;
    }
    int Close(int fd) override {
      if (fd == full) full = -2;
      return FileCalls::Close(fd);
    }
    int full = -2;
  };
  const std::vector<std::string> before = Library();
  frmStoreToMarlith& w = Load();
  w.btmSelectAll.UserPress();
  w.btmNext.UserPress();
  w.fgTreeNext.UserSelect(5);  // Docs
  FullDisk disk;
  // The failing file calls are in force only for this scope.
  sys::UseFileCalls full(disk);
  forms::User::Get().ForForm("frmErrorMessage").Press("btnAbort");
  w.btmNext.UserPress();
  EXPECT_EQ(forms::User::Get().PendingScripts("frmErrorMessage"), 0u);
  std::vector<std::string> expected = before;
  for (const char* name : {"2 Form1", "2 Class1", "2 MDIForm1", "2 Other", "2 UserControl1"})
    expected.push_back(name);
  // Only Module1 is missing. The other five components of the run are still stored under Docs.
  EXPECT_EQ(Library(), expected);
  EXPECT_FALSE(std::filesystem::exists(TempVB6()))
      << "no work folder is left, nor the empty TempVB6";
}

// The run is one change of the library: abandoned while it writes, it leaves nothing of itself;
// a record refused and passed over leaves nothing of that record.
TEST_F(StoreWizardTest, ARunAbandonedWhileItWritesLeavesTheLibraryAsItWas) {
  {
    auto connection = gConnectionMDBs->item(kMainConnectName)->mConnectMDB();
    // The trigger refuses any update that would set NameObj to "Other", so only that component's
    // record fails.
    connection->Execute(
        "CREATE TRIGGER RefuseOther BEFORE UPDATE ON List WHEN NEW.NameObj = 'Other' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  }
  const std::vector<std::string> before = Library();
  // With Abort the library must stay exactly as before. With Ignore every component but Other is
  // stored, and Other leaves neither a record nor a node.
  for (const char* answer : {"btnAbort", "btnIgnore"}) {
    SCOPED_TRACE(answer);
    frmStoreToMarlith& w = Load();
    w.btmSelectAll.UserPress();
    w.btmNext.UserPress();
    w.fgTreeNext.UserSelect(5);  // Docs
    forms::User::Get().ForForm("frmErrorMessage").Press(answer);
    w.btmNext.UserPress();
    EXPECT_EQ(forms::User::Get().PendingScripts("frmErrorMessage"), 0u);
    std::vector<std::string> expected = before;
    if (std::string(answer) == "btnIgnore")
      for (const char* name : {"2 Form1", "2 Module1", "2 Class1", "2 MDIForm1", "2 UserControl1"})
        expected.push_back(name);
    EXPECT_EQ(Library(), expected);
  }
}

// A folder made on page Next and renamed to nothing but blanks keeps its name, and the person
// learns why and what to type, as in the Snippet Manager.
TEST_F(StoreWizardTest, ABlankFolderNameIsRefusedWithWhy) {
  frmStoreToMarlith& w = Load();
  w.btmNext.UserPress();
  w.fgTreeNext.UserSelect(0);
  w.btmAddFolder.UserPress();
  const std::vector<std::string> library = Library();
  testing::MessageBoxes boxes;
  forms::User::Get().Answer("OK");
  // A name of only blanks and a tab is refused with a message. Both the grid row and the library
  // keep "New Folder".
  w.fgTreeNext.UserCell(1, 0, " \t ");
  EXPECT_EQ(boxes.prompts, std::vector<std::string>{"The name is empty or only blanks; \"New "
                                                    "Folder\" keeps its name. Type a name with a "
                                                    "character that is not a blank."});
  EXPECT_EQ(Rows(w.fgTreeNext, 1)[0], "1 New Folder|Brevantix.True.1");
  EXPECT_EQ(Library(), library);
}

TEST_F(StoreWizardTest, AFolderNameWiderThanItsCellIsTheTooltipOfPageNext) {
  frmStoreToMarlith& w = Load();
  w.btmNext.UserPress();
  w.fgTreeNext.UserSelect(0);
  w.btmAddFolder.UserPress();
  // Sixty letters are wider than the 2000-wide column, so the mouse over row 1 shows the whole
  // name as the tooltip. Over row 0, whose text fits, the tooltip is empty.
  w.fgTreeNext.UserCell(1, 0, std::string(60, 'w'));
  w.fgTreeNext.SetColWidth(0, 2000);
  w.fgTreeNext.UserMouseMove(100, w.fgTreeNext.RowY(1));
  EXPECT_EQ(w.fgTreeNext.ToolTipText(), std::string(60, 'w'));
  w.fgTreeNext.UserMouseMove(100, w.fgTreeNext.RowY(0));
  EXPECT_EQ(w.fgTreeNext.ToolTipText(), "");
}

}  // namespace
}  // namespace brevanto
