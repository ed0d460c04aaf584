// The tree buttons of the Snippet Manager.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "storage/csql_tree.h"
#include "storage/csql_trees.h"
#include "testing/failing_disk.h"
#include "testing/fragment_builder_world.h"

namespace brevanto {
namespace {

using testing::FragmentBuilderTest;

class TreeOperationsTest : public FragmentBuilderTest {
 protected:
  frmFragmentBuilder& Opened() {
    OpenPool({{"UserConnect1", MakeLibrary("Second.MDB")}});
    frmFragmentBuilder& w = Show();
    w.btmExpand.UserPress();
    return w;
  }
  // The library's nodes after a reload, as "level name" in tree order.
  std::vector<std::string> Reloaded() {
    window->RunLoadTree("", 0);
    return Rows();
  }
};

TEST_F(TreeOperationsTest, AFolderGoesFirstARecordLastAndTheNameIsTypedInPlace) {
  frmFragmentBuilder& w = Opened();
  w.fgTree.UserSelect(1);  // Tools, which holds Strings and Module
  w.btmAddFolder.UserPress();
  EXPECT_EQ(w.fgTree.Row(), 2);
  EXPECT_EQ(Rows()[2], "2 New Folder");
  EXPECT_EQ(w.TreeBitmap(2), 135);
  ASSERT_TRUE(w.fgTree.IsEditing());
  w.fgTree.UserCell(2, 0, "Parsers");
  EXPECT_EQ(Reloaded()[2], "2 Parsers") << "stored, and still the first child";

  // A record goes after the folder's whole block, one level below it.
  w.fgTree.UserSelect(1);
  w.btmAddRecord.UserPress();
  EXPECT_EQ(w.fgTree.Row(), 6);
  EXPECT_EQ(Rows()[6], "2 New Record");
  EXPECT_EQ(Data(6), "Brevantix.0");
  w.fgTree.UserCancelEdit();  // Escape keeps the default name
  EXPECT_EQ(Reloaded()[6], "2 New Record");

  // On a root row: after the library's last row, before the next library.
  w.fgTree.UserSelect(0);
  w.btmAddRecord.UserPress();
  EXPECT_EQ(Rows()[w.fgTree.Row()], "1 New Record");
  EXPECT_EQ(Rows()[w.fgTree.Row() + 1], "0 User Database");
  w.fgTree.UserCancelEdit();
}

TEST_F(TreeOperationsTest, RenamingIsRefusedOnRootRowsAndUndoneWhenTheLibraryRefuses) {
  frmFragmentBuilder& w = Opened();
  testing::MessageBoxes boxes;
  w.fgTree.UserDblClick(0);
  EXPECT_FALSE(w.fgTree.IsEditing()) << "no edit on row 0";
  w.fgTree.UserSelect(7);  // the second library's root row
  w.btmEditFolder.Click();
  EXPECT_FALSE(w.fgTree.IsEditing());

  w.fgTree.UserDblClick(1);
  ASSERT_TRUE(w.fgTree.IsEditing());
  const std::string tooLong(256, 'n');
  forms::User::Get().Answer("OK");
  w.fgTree.UserCell(1, 0, tooLong);
  EXPECT_EQ(w.fgTree.TextMatrix(1, 0), "Tools");
  ASSERT_EQ(boxes.prompts.size(), 1u);
  EXPECT_EQ(Reloaded()[1], "1 Tools");

  // A name of nothing but blanks is refused with a message as well, a folder's and a record's;
  // the grid still shows the library's nodes.
  for (const auto& [row, name] :
       {std::pair<int32_t, std::string>{1, "Tools"}, std::pair<int32_t, std::string>{3, "Trim"}}) {
    for (const std::string blank : {"", "   ", " \t ", "\xC2\xA0\xC2\xA0"}) {
      SCOPED_TRACE("row " + std::to_string(row) + " renamed \"" + blank + "\"");
      w.fgTree.UserDblClick(row);
      ASSERT_TRUE(w.fgTree.IsEditing());
      forms::User::Get().Answer("OK");
      w.fgTree.UserCell(row, 0, blank);
      EXPECT_EQ(boxes.prompts.back(),
                "The name is empty or only blanks; \"" + name +
                    "\" keeps its name. Type a name with a character that is not a blank.");
      const std::vector<std::string> shown = Rows();
      EXPECT_EQ(shown, Reloaded());
      EXPECT_EQ(shown[static_cast<size_t>(row)].substr(2), name);
    }
  }
  EXPECT_EQ(boxes.prompts.size(), 9u);
}

TEST_F(TreeOperationsTest, ANodeTheLibraryDoesNotStoreGetsNoRow) {
  frmFragmentBuilder& w = Opened();
  testing::MessageBoxes boxes;
  w.fgTree.UserSelect(3);  // a record cannot hold anything
  forms::User::Get().Answer("OK");
  EXPECT_EQ(w.AddFolder("Brevantix", 0, 1, "", ""), 0);
  EXPECT_EQ(w.fgTree.Rows(), 8);
  EXPECT_EQ(boxes.prompts,
            std::vector<std::string>{"\"New Folder\" could not be added to the library."});
}

TEST_F(TreeOperationsTest, DeletingAFolderTakesItsWholeBlock) {
  frmFragmentBuilder& w = Opened();
  testing::MessageBoxes boxes;
  w.fgTree.UserSelect(1);
  forms::User::Get().Answer("No");
  w.btmDeleteFolder.UserPress();
  EXPECT_EQ(boxes.prompts,
            std::vector<std::string>{"Are you sure to delete folder 'Tools' and subfolders?"});
  EXPECT_EQ(w.fgTree.Rows(), 8);

  forms::User::Get().Answer("Yes");
  w.btmDeleteFolder.UserPress();
  EXPECT_EQ(Rows(),
            (std::vector<std::string>{"0 Main Library", "1 Docs", "2 MDI", "0 User Database"}));
  EXPECT_EQ(Reloaded(), Rows());
  auto count =
      gConnectionMDBs->item(kMainConnectName)->mConnectMDB()->Execute("SELECT COUNT(*) FROM List");
  EXPECT_EQ(count->Fields(0).Value().ToLong(), 1) << "the records' contents went with them";
}

// A delete or a new name that the disk does not take is told with the library's file, the
// cause and what to do; the rows stay as the library holds them.
TEST_F(TreeOperationsTest, ADeleteOrANameTheDiskRefusesIsToldAndTheRowsStay) {
  testkit::FailingDisk disk;
  frmFragmentBuilder& w = Opened();
  testing::MessageBoxes boxes;
  const std::vector<std::string> before = Rows();
  const std::string says = "Disk or network error. The file '" + mainPath +
                           "' cannot be written: Input/output error; check the disk or the "
                           "network share it is on, and try again.";
  disk.Fail(testkit::FailingDisk::Step::Write, EIO, "Marlith.MDB");

  w.fgTree.UserSelect(1);
  forms::User::Get().Answer("Yes");
  forms::User::Get().Answer("OK");
  w.btmDeleteFolder.UserPress();
  ASSERT_EQ(boxes.prompts.size(), 2u);
  EXPECT_EQ(boxes.prompts[1],
            "\"Tools\" was not deleted, and stays in the library with everything in it: "
            "CSQLTree component failure: " +
                says);
  EXPECT_EQ(Rows(), before);

  w.fgTree.UserDblClick(1);
  ASSERT_TRUE(w.fgTree.IsEditing());
  forms::User::Get().Answer("OK");
  w.fgTree.UserCell(1, 0, "Renamed folder");
  EXPECT_EQ(boxes.prompts.back(),
            "The name \"Renamed folder\" was not stored, and \"Tools\" keeps its name: " + says);
  EXPECT_EQ(Rows(), before);

  disk.Heal();
  EXPECT_EQ(Reloaded(), before);
}

TEST_F(TreeOperationsTest, MovesRebuildTheTreeWithTheNodeSelected) {
  frmFragmentBuilder& w = Opened();
  struct Case {
    int32_t row;  // the row selected before the move
    forms::ButtonPlus frmFragmentBuilder::*button;
    std::vector<std::string> rows;
    int32_t selected;
  };
  const std::vector<std::string> unchanged = Rows();
  const Case cases[] = {
      // First child up, last child down, a node under the top left: nothing changes.
      {1, &frmFragmentBuilder::btmMoveUp, unchanged, 1},
      {5, &frmFragmentBuilder::btmMoveDown, unchanged, 5},
      {1, &frmFragmentBuilder::btmMoveLeft, unchanged, 1},
      // A folder followed by a record stays.
      {2, &frmFragmentBuilder::btmMoveDown, unchanged, 2},
      {5,
       &frmFragmentBuilder::btmMoveUp,
       {"0 Main Library", "1 Docs", "2 MDI", "1 Tools", "2 Strings", "3 Trim", "2 Module",
        "0 User Database"},
       1},
      // Into the first folder among its siblings, as its last child.
      {6,
       &frmFragmentBuilder::btmMoveRight,
       {"0 Main Library", "1 Docs", "2 MDI", "1 Tools", "2 Strings", "3 Trim", "3 Module",
        "0 User Database"},
       6},
  };
  for (const Case& c : cases) {
    w.fgTree.UserSelect(c.row);
    (w.*c.button).UserPress();
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(w.fgTree.Row(), c.selected);
    for (int32_t r = 0; r < w.fgTree.Rows(); ++r) EXPECT_FALSE(w.fgTree.RowHidden(r));
  }
}

}  // namespace
}  // namespace brevanto
