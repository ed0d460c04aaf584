/*
 * Tests for the fragment library window, each built on a fixture that makes libraries, opens the
 * connection pool and shows the window. They check how every open library becomes a block of rows
 * (level, caption, data text, node ID, picture, bold root), which tree buttons each kind of row
 * enables, how collapsing swaps a folder's picture and hides its rows, and what the window saves
 * on exit and restores on its next showing.
 */
#include "library/frm_fragment_builder.h"

#include <gtest/gtest.h>

#include "core/os/app_settings.h"
#include "testing/fragment_builder_world.h"

namespace brevanto {
namespace {

using testing::FragmentBuilderTest;

constexpr const char* kSection = "Settings\\Marlith\\frmFragmentBuild";

TEST_F(FragmentBuilderTest, EveryOpenLibraryIsABlockOfRowsInPoolOrder) {
  // The second library's root is widened to rgt 4 so that Shared, at lft 2 and rgt 3, nests inside
  // it as a folder.
  const std::string second = MakeLibrary("Second.MDB",
                                         "UPDATE Tree SET rgt = 4 WHERE ID = 1;\n"
                                         "INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES "
                                         "(2, 'Shared', 2, 3, 1);");
  OpenPool({{"UserConnect1", second}});
  frmFragmentBuilder& w = Show();

  // Each entry is the row's outline level and caption. The main library's block comes first and
  // the pool's other libraries follow; root rows sit at level 0.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"0 Main Library", "1 Tools", "2 Strings", "3 Trim",
                                              "2 Module", "1 Docs", "2 MDI", "0 User Database",
                                              "1 Shared"}));
  // Folders and roots end in 1 and records in 0, so Trim and Module (rows 3 and 4) and MDI (row 6)
  // are records.
  const std::vector<std::string> data = {"Brevantix.1", "Brevantix.1",    "Brevantix.1",
                                         "Brevantix.0", "Brevantix.0",    "Brevantix.1",
                                         "Brevantix.0", "UserConnect1.1", "UserConnect1.1"};
  // Row data is the node ID inside its own library, so the second block starts again at 1.
  const std::vector<int32_t> ids = {1, 2, 3, 4, 5, 6, 7, 1, 2};
  // Folders show the open folder; records the picture of their kind, a fragment none.
  const std::vector<int32_t> pictures = {135, 135, 135, 0, 115, 135, 117, 135, 135};
  for (int32_t r = 0; r < w.fgTree.Rows(); ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(Data(r), data[static_cast<size_t>(r)]);
    EXPECT_EQ(RowId(r), ids[static_cast<size_t>(r)]);
    EXPECT_EQ(w.TreeBitmap(r), pictures[static_cast<size_t>(r)]);
    EXPECT_TRUE(w.fgTree.IsSubtotal(r));
    // Only the two root rows, 0 and 7, are bold.
    EXPECT_EQ(w.fgTree.Cell(forms::flexcpFontBold, r, 0).ToBoolean(), r == 0 || r == 7);
  }
  EXPECT_EQ(w.SQLTrees()->Count(), 2) << "the personal database is never shown";
  // Showing the window makes no call on the connection.
  EXPECT_EQ(connect.calls, std::vector<std::string>{});
}

// A main library holding only its root gives one row with ID 1 and the folder picture.
TEST_F(FragmentBuilderTest, AnEmptyMainLibraryIsOneRowAndAMissingOneLeavesRowZeroEmpty) {
  mainPath = MakeLibrary("Empty.MDB");
  OpenPool();
  frmFragmentBuilder& w = Show();
  EXPECT_EQ(Rows(), std::vector<std::string>{"0 User Database"});
  EXPECT_EQ(Data(0), "Brevantix.1");
  EXPECT_EQ(RowId(0), 1);
  EXPECT_EQ(w.TreeBitmap(0), 135);
  forms::Unload(w);

  // The pool is emptied and reopened without the main library. Row 0 is still kept for it, with no
  // caption and no data text, and the other library follows at row 1.
  gConnectionMDBs->Clear();
  OpenPool({{"UserConnect1", MakeLibrary("Other.MDB")}}, false);
  Show();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"0 ", "0 User Database"}));
  EXPECT_EQ(Data(0), "");
  EXPECT_EQ(Data(1), "UserConnect1.1");
}

TEST_F(FragmentBuilderTest, TheButtonsFollowTheKindOfTheSelectedRow) {
  OpenPool();
  frmFragmentBuilder& w = Show();
  // Every level is expanded first, so each case selects a visible row.
  w.fgTree.Outline(100);
  // Each string has one digit per tree button, in the fixture's order: 1 when that button is
  // enabled.
  const std::pair<int32_t, const char*> cases[] = {
      {0, "1100000000"},  // root: add only
      {1, "1110101111"},  // folder: all but the record's rename and delete
      {3, "0001011111"},  // record: its rename and delete, and the moves
  };
  for (const auto& [row, enabled] : cases) {
    w.fgTree.UserSelect(row);
    EXPECT_EQ(Enabled(), enabled) << row;
  }
}

TEST_F(FragmentBuilderTest, CollapsingAndExpanding) {
  OpenPool();
  frmFragmentBuilder& w = Show();
  w.btmExpand.UserPress();
  for (int32_t r = 0; r < w.fgTree.Rows(); ++r) EXPECT_FALSE(w.fgTree.RowHidden(r));

  // Toggling folder row 1 collapses it. Its picture changes from 135, the selection moves to it,
  // and its child row hides. Toggling it again brings both back.
  w.fgTree.UserToggleNode(1);
  EXPECT_EQ(w.TreeBitmap(1), 124);
  EXPECT_EQ(w.fgTree.Row(), 1);
  EXPECT_TRUE(w.fgTree.RowHidden(2));
  w.fgTree.UserToggleNode(1);
  EXPECT_EQ(w.TreeBitmap(1), 135);
  EXPECT_FALSE(w.fgTree.RowHidden(2));

  // Collapsing everything leaves only the root row 0 visible.
  w.btmCollapse.UserPress();
  for (int32_t r = 1; r < w.fgTree.Rows(); ++r) EXPECT_TRUE(w.fgTree.RowHidden(r));
  EXPECT_FALSE(w.fgTree.RowHidden(0));
}

TEST_F(FragmentBuilderTest, TheWindowComesBackWithItsRowItsDepthAndItsPage) {
  OpenPool();
  frmFragmentBuilder& w = Show();
  w.btmExpand.UserPress();
  w.fgTree.UserSelect(2);  // Strings, level 2
  w.C1TCodeObject.UserChoose("&User Code");
  w.C1EElasticAll.SetColWidth(0, 3000);
  w.btmExit.UserPress();
  // Exit hides the window through the connection and then clears its flag.
  EXPECT_EQ(connect.calls, (std::vector<std::string>{"HideProjectFragment", "flag False"}));
  // The selected row (2) and its level (2) are saved, so the outline can be restored to that
  // depth.
  EXPECT_EQ(gAppSettings->GetSetting(kSection, "fgTreeRow", -1).ToLong(), 2);
  EXPECT_EQ(gAppSettings->GetSetting(kSection, "fgTreeOutline", -1).ToLong(), 2);
  // Unloading drops the window's trees, but the pool's connection stays open.
  EXPECT_EQ(w.SQLTrees(), nullptr);
  EXPECT_TRUE(gConnectionMDBs->item(kMainConnectName)->mConnectMDB()) << "the pool stays open";

  Show();
  // The restored row is also scrolled to the top of the grid.
  EXPECT_EQ(window->fgTree.Row(), 2);
  EXPECT_EQ(window->fgTree.TopRow(), 2);
  // Tab 2 is the "&User Code" page chosen before exit.
  EXPECT_EQ(window->C1TCodeObject.CurrTab(), 2);
  EXPECT_EQ(window->C1EElasticAll.ColWidth(0), 3000);
  // Down to level 2: Strings shows, its record does not.
  EXPECT_FALSE(window->fgTree.RowHidden(2));
  EXPECT_TRUE(window->fgTree.RowHidden(3));
  forms::Unload(*window);

  // A saved row past the grid's end falls back to row 0.
  gAppSettings->SaveSetting(kSection, "fgTreeRow", 99);
  Show();
  EXPECT_EQ(window->fgTree.Row(), 0);
}

}  // namespace
}  // namespace brevanto
