/*
 * Tests the Insert Snippet dialog against three pooled libraries: the main one, an empty personal
 * one and a second one built from kSecondScript. Load wires the dialog to the fixture's IDE and a
 * recording connection before showing it modeless, and Rows renders each data row so that a whole
 * tree can be compared at once. The tests cover which libraries and rows appear, which ticks
 * enable Run, the order in which ticked components are inserted, a run stopped by the person's
 * answer, and column widths kept across openings.
 */
#include "library/frm_get_from_marlith.h"

#include <gtest/gtest.h>

#include "core/os/app_settings.h"
#include "storage/csql_tree.h"
#include "testing/fragment_builder_world.h"

namespace brevanto {
namespace {

using testing::kMainLibraryScript;

// A second library with a folder holding a stored class and a fragment.
constexpr const char* kSecondScript = R"(
UPDATE Tree SET rgt = 8 WHERE ID = 1;
INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES (2, 'Classes', 2, 7, 1);
INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES (3, 'Customer', 3, 4, 0);
INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES (4, 'Snippet', 5, 6, 0);
INSERT INTO List (Id, TitleObj, TextObj, NameObj, ClassObj) VALUES (3, 'VERSION 1.0 CLASS
BEGIN
  MultiUse = -1  ''True
END
Attribute VB_Name = "CCustomer"
Attribute VB_Exposed = False
', 'Option Explicit
', 'CCustomer', 'CLS');
INSERT INTO List (Id, [Text]) VALUES (4, 'Sub A()');
)";

// SetUp pools the main library, an empty personal library and the second script under
// "UserConnect1". That connection name is what the second library's rows carry in their first
// cell.
class InsertSnippetTest : public testing::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    Pool(kMainConnectName, MakeLibrary("Marlith.MDB", kMainLibraryScript));
    Pool(kPersonalConnectName, MakeLibrary("Personal.MDB"));
    Pool("UserConnect1", MakeLibrary("Second.MDB", kSecondScript));
  }
  void TearDown() override {
    // A run or Cancel may already have unloaded the dialog, so Unload is called only while it is
    // still loaded.
    if (dialog && dialog->IsLoaded()) forms::Unload(*dialog);
    dialog.reset();
    LibraryTest::TearDown();
  }
  frmGetFromMarlith& Load() {
    // VBInstance and mConnect are set before Show because Form_Load uses them. Pointing the
    // recording connection at the dialog lets its calls be checked afterwards.
    dialog = std::make_unique<frmGetFromMarlith>();
    dialog->VBInstance = vbe.get();
    dialog->mConnect = &connect;
    connect.window = dialog.get();
    dialog->Show(forms::vbModeless);
    return *dialog;
  }
  // Each row as "level|tree|tick|name".
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    // The loop starts at 1 because row 0 is the fixed header row.
    for (int32_t r = 1; r < dialog->fgTree.Rows(); ++r)
      rows.push_back(std::to_string(dialog->fgTree.RowOutlineLevel(r)) + "|" +
                     dialog->fgTree.TextMatrix(r, 0) + "|" + dialog->fgTree.TextMatrix(r, 1) + "|" +
                     dialog->fgTree.TextMatrix(r, 2));
    return rows;
  }
  std::vector<std::string> Components() const {
    std::vector<std::string> names;
    for (const auto& c : project->VBComponents()) names.push_back(c->Name());
    return names;
  }

  testing::RecordingConnect connect;
  std::unique_ptr<frmGetFromMarlith> dialog;
};

// The personal database has no rows; only the main and second libraries appear. Component rows
// show "False" in the tick column, while folder and fragment rows show nothing. Counting from 1:
// Main Library 1, Tools 2, Strings 3, Trim 4, Module 5, Docs 6, MDI 7, User Database 8, Classes 9,
// Customer 10, Snippet 11. Row 8 is a library row: RowData 1 and a bold first cell.
TEST_F(InsertSnippetTest, EveryLibraryButThePersonalDatabaseWithItsComponentsToTick) {
  frmGetFromMarlith& d = Load();
  EXPECT_EQ(d.fgTree.TextMatrix(0, 0), "Tree");
  EXPECT_EQ(d.fgTree.TextMatrix(0, 1), " ");
  EXPECT_EQ(d.fgTree.TextMatrix(0, 2), "Name Object");
  EXPECT_EQ(d.fgTree.ColDataType(1), forms::flexDTBoolean);
  EXPECT_EQ(Rows(),
            (std::vector<std::string>{"0|Main Library||", "1|Tools||", "2|Strings||", "3|Trim||",
                                      "2|Module|False|Module1", "1|Docs||", "2|MDI|False|MDIForm1",
                                      "0|User Database||", "1|Classes||",
                                      "2|Customer|False|CCustomer", "2|Snippet||"}));
  EXPECT_EQ(d.TreeBitmap(1, 0), 135);
  EXPECT_EQ(d.TreeBitmap(5, 2), 115);
  EXPECT_EQ(d.TreeBitmap(7, 2), 117);
  EXPECT_EQ(d.TreeBitmap(10, 2), 114);
  // Trim, a fragment, shows no picture in its first cell.
  EXPECT_EQ(d.TreeBitmap(4, 0), 0);
  EXPECT_EQ(d.fgTree.Cell(forms::flexcpData, 10, 0).ToString(), "UserConnect1");
  EXPECT_EQ(d.fgTree.RowData(8).ToLong(), 1);
  EXPECT_TRUE(d.fgTree.Cell(forms::flexcpFontBold, 8, 0).ToBoolean());
  EXPECT_FALSE(d.btmRun.Enabled());
  // These widths are the defaults used when no width has been saved in kGetFromMarlithSection.
  EXPECT_EQ(d.fgTree.ColWidth(0), 2910);
  EXPECT_EQ(d.fgTree.ColWidth(1), 750);
  EXPECT_EQ(d.fgTree.ColWidth(2), 1815);
}

TEST_F(InsertSnippetTest, RunFollowsTheTicksAsTheyStand) {
  frmGetFromMarlith& d = Load();
  d.fgTree.UserCell(5, 1, "True");
  // The ticks refer to Module in row 5 and the Tools folder in row 2.
  EXPECT_TRUE(d.btmRun.Enabled()) << "at once, not one click behind";
  d.fgTree.UserCell(5, 1, "False");
  EXPECT_FALSE(d.btmRun.Enabled());
  d.fgTree.UserCell(2, 1, "True");  // a folder ticked by hand selects nothing
  EXPECT_FALSE(d.btmRun.Enabled());
  d.btmSelectAll.UserPress();
  EXPECT_EQ(d.fgTree.TextMatrix(5, 1), "True");
  EXPECT_EQ(d.fgTree.TextMatrix(4, 1), "") << "a fragment has nothing to tick";
  EXPECT_TRUE(d.btmRun.Enabled());
  d.btmSelectNone.UserPress();
  EXPECT_FALSE(d.btmRun.Enabled());
  // An edit outside the tick column is cancelled, so the name stays "Module".
  d.fgTree.UserCell(5, 0, "renamed");
  EXPECT_EQ(d.fgTree.TextMatrix(5, 0), "Module") << "only the check boxes can be edited";
}

TEST_F(InsertSnippetTest, TickedComponentsOfTwoLibrariesGoInInGridOrder) {
  frmGetFromMarlith& d = Load();
  // The ticks go in as CCustomer, then Module1, then the Tools folder. Inserted order follows the
  // rows (Module1, then CCustomer), the folder adds nothing, and rows hidden by the collapse still
  // count.
  d.fgTree.UserCell(10, 1, "True");
  d.fgTree.UserCell(5, 1, "True");
  d.fgTree.UserCell(2, 1, "True");
  d.btmCollapse.UserPress();  // hidden rows are inserted too
  d.btmRun.Click();
  EXPECT_EQ(Components(), (std::vector<std::string>{"Module1", "CCustomer"}));
  EXPECT_FALSE(d.IsLoaded());
  // The run hides the dialog through the connection, and the connection then records its flag
  // cleared.
  EXPECT_EQ(connect.calls, (std::vector<std::string>{"HideGetFromMarlith", "flag False"}));
}

TEST_F(InsertSnippetTest, NoToAReturnedMessageStopsTheRun) {
  // The main library's module record now holds a form of another designer.
  CSQLTree& tree = *Trees().item(kMainConnectName);
  // Record 5, the Module row's record, is rewritten so that its header is not in the VB format and
  // its name is "UserForm1".
  tree.UpdateListFragment(5, "VERSION 5.00\r\nBegin {C62A69F0-16DC-11CE-9E98-00AA00574A4F} U \r\n",
                          "", "", "UserForm1", "FRM");
  frmGetFromMarlith& d = Load();
  d.btmSelectAll.UserPress();
  testing::MessageBoxes boxes;
  // "OK" dismisses the first message and "No" answers the prompt to continue, which ends the run
  // before anything is inserted, even though the other rows are ticked.
  forms::User::Get().Answer("OK").Answer("No");
  d.btmRun.Click();
  EXPECT_EQ(boxes.prompts,
            (std::vector<std::string>{"Form: \"UserForm1\" is created not in the VB format",
                                      "Click Yes to continue"}));
  EXPECT_TRUE(Components().empty()) << "the later rows were not inserted";
  EXPECT_FALSE(d.IsLoaded());
}

TEST_F(InsertSnippetTest, ALibraryWithoutNodesAndTheColumnWidthsThatComeBack) {
  // With UserConnect1 gone, an empty library pooled as UserConnect2 contributes only its top row.
  gConnectionMDBs->Remove("UserConnect1");
  Pool("UserConnect2", MakeLibrary("Empty.MDB"));
  frmGetFromMarlith& d = Load();
  EXPECT_EQ(Rows().back(), "0|User Database||");
  d.fgTree.SetColWidth(0, 4000);
  d.btmCancel.UserPress();
  EXPECT_EQ(gAppSettings->GetSetting(kGetFromMarlithSection, "ColWidth0", 0).ToLong(), 4000);
  // Cancel saved ColWidth0 as 4000, and the next Load reads it back into column 0.
  Load();
  EXPECT_EQ(dialog->fgTree.ColWidth(0), 4000);
}

}  // namespace
}  // namespace brevanto
