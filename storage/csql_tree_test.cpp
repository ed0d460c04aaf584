// The library tree: adding, deleting, renaming and moving nodes, the tree reads and the record
// contents, each checked on a small library with the nested-set rules after every change.

#include "storage/csql_tree.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/adodb/database.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/user.h"
#include "platform/vb/error.h"
#include "testing/failing_disk.h"
#include "testing/library_tree.h"

namespace brevanto {
namespace {

using testing::ErrorOf;
using testing::TestLibrary;

// The number every CSQLTree failure raised as an error carries; each failure test compares
// e.Number() with it.
constexpr int32_t kClassError = -2147221404;

// Each test gets a fresh TestLibrary in lib. Tests that need one library per case, or a library
// with a failing disk, build their own instead.
class CSQLTreeTest : public ::testing::Test {
 protected:
  // forms::User::Get() is one object for the whole process, so it is reset before every test; the
  // record-read test queues an answer on it and watches what it shows.
  void SetUp() override { forms::User::Get().Reset(); }

  // Makes every statement that brings a parked range back fail, and every insert, so that a
  // change fails after it has begun to move bounds.
  void BreakLastSteps() {
    // The raw SQLite handle under the connection, so that triggers can be put on the Tree table
    // directly.
    sqlite3* db = lib.conn->Database().Handle();
    // no_unpark refuses any update that takes lft from 1000000 or above to below it, no_insert
    // refuses every insert, and no_close_up refuses lowering rgt on a row whose lft is below
    // 1000000. Steps that lift a range high still succeed, but bringing it back, closing a gap or
    // adding a row fail. For example, lft 1000003 set to 5 is refused, and rgt 9 set to 7 on a row
    // with lft 2 is refused.
    const char* sql =
        "CREATE TRIGGER no_unpark BEFORE UPDATE ON Tree WHEN OLD.lft >= 1000000 AND NEW.lft < "
        "1000000 BEGIN SELECT RAISE(ABORT, 'refused'); END;"
        "CREATE TRIGGER no_insert BEFORE INSERT ON Tree BEGIN SELECT RAISE(ABORT, 'refused'); "
        "END;"
        "CREATE TRIGGER no_close_up BEFORE UPDATE ON Tree WHEN NEW.rgt < OLD.rgt AND OLD.lft < "
        "1000000 BEGIN SELECT RAISE(ABORT, 'refused'); END;";
    // sqlite3_exec runs the three CREATE statements in order; if one fails, the handle's message
    // is printed with the assertion.
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  }

  // Gives the first column of the first row, or an empty Variant when the query returns no row, so
  // "no row" can be told apart from a Null field.
  vb::Variant Scalar(const std::string& sql) {
    auto rs = lib.conn->Execute(sql);
    return rs->Eof() ? vb::Variant() : rs->Fields(0).Value();
  }

  TestLibrary lib;
};

// ---- Adding ---------------------------------------------------------------------------------

TEST_F(CSQLTreeTest, FirstFolderOfAnEmptyLibrary) {
  // A new library holds only the top node, so both reads are empty and the caption falls back to
  // the default name.
  auto tree = lib.MakeTree();
  EXPECT_TRUE(tree->GetNodes().IsEmpty());
  EXPECT_TRUE(tree->GetNodesAndList().IsEmpty());
  EXPECT_EQ(tree->GetNameRootTree(), "User Database");

  // AddNode with only a name makes a folder (Root 1) as the last child of the top node. It gets ID
  // 2, and the top node widens to 1-4 around the new node's 2-3.
  int32_t id = tree->AddNode("Snippets");
  EXPECT_EQ(id, 2);
  EXPECT_EQ(lib.BoundsText(), "1:1-4 2:2-3");
  EXPECT_EQ(Scalar("SELECT Root FROM Tree WHERE ID = 2").ToLong(), 1);
  EXPECT_EQ(lib.Violations(), "");
}

TEST_F(CSQLTreeTest, AddNodePlacesByTheFirstAnchorThatIsSet) {
  // One AddNode call per case. The anchor's ID is multiplied by the parent, before and after
  // flags, so only the flagged arguments carry it and the rest are 0.
  struct Case {
    const char* what;
    // Outline form: "X{...}" is a folder with its children, and a bare name is a record.
    const char* anchor;  // name of the anchor in the outline, "" for none, "top" for ID 1
    int parent, before, after, treeRoot;
    const char* outline;  // afterwards; "" when nothing may change
  };
  // Build makes top, F, a, b, G and r as IDs 1 to 6, so every accepted add must return ID 7. Where
  // several flags are set, the expected outline shows which anchor wins; "parent wins over before"
  // puts N inside G rather than before it.
  const Case cases[] = {
      {"a folder under a parent comes first", "F", 1, 0, 0, 1, "F{N{} a b} G{} r"},
      {"a record under a parent comes last", "F", 1, 0, 0, 0, "F{a b N} G{} r"},
      {"an empty folder takes a record", "G", 1, 0, 0, 0, "F{a b} G{N} r"},
      {"the top node as parent", "top", 1, 0, 0, 1, "N{} F{a b} G{} r"},
      {"no anchor: last child of the top node", "", 0, 0, 0, 0, "F{a b} G{} r N"},
      {"before a folder", "G", 0, 1, 0, 1, "F{a b} N{} G{} r"},
      {"after a folder", "F", 0, 0, 1, 1, "F{a b} N{} G{} r"},
      {"parent wins over before", "G", 1, 1, 0, 1, "F{a b} G{N{}} r"},
      {"a record as parent", "a", 1, 0, 0, 1, ""},
      {"a record as before", "r", 0, 1, 0, 1, ""},
      {"a record as after", "b", 0, 0, 1, 1, ""},
      {"a parent that names no row", "missing", 1, 0, 0, 1, ""},
      {"a sibling before the top node", "top", 0, 1, 0, 1, ""},
      {"a sibling after the top node", "top", 0, 0, 1, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestLibrary library;
    auto ids = library.Build("F{a b} G{} r");
    // Names that are not in the outline: "top" is the top node, "missing" is an ID with no row,
    // and "" gives 0 so that no anchor is passed.
    ids["top"] = 1;
    ids["missing"] = 99;
    ids[""] = 0;
    std::string before = library.BoundsText();
    int32_t anchor = ids[c.anchor];
    auto tree = library.MakeTree();
    int32_t id =
        tree->AddNode("N", c.parent * anchor, c.before * anchor, c.after * anchor, c.treeRoot);
    // An empty outline marks a refused add: ID 0 and every bound unchanged.
    if (*c.outline == '\0') {
      EXPECT_EQ(id, 0);
      EXPECT_EQ(library.BoundsText(), before);
    } else {
      EXPECT_EQ(id, 7);
      EXPECT_EQ(library.Outline(), c.outline);
      EXPECT_EQ(library.Violations(), "");
    }
  }
}

// Worked case: the record x goes last in F and takes 5-6. F's rgt goes from 5 to 7, and every
// bound from 5 up shifts by two: G 6-9 becomes 8-11, b 7-8 becomes 9-10, and top 1-10 becomes
// 1-12. BoundsText lists the nodes in ID order, so the new ID comes last.
TEST_F(CSQLTreeTest, AddingUnderAParentShiftsEveryLaterBoundByTwo) {
  auto ids = lib.Build("F{a} G{b}");  // F 2-5, a 3-4, G 6-9, b 7-8, top 1-10
  auto tree = lib.MakeTree();
  int32_t id = tree->AddNode("x", ids["F"], 0, 0, 0);
  EXPECT_EQ(lib.BoundsText(), "1:1-12 2:2-7 3:3-4 4:8-11 5:9-10 " + std::to_string(id) + ":5-6");
}

TEST_F(CSQLTreeTest, AFailedAddLeavesTheTreeAsItWas) {
  lib.Build("F{a} G{}");
  std::string before = lib.BoundsText();
  auto tree = lib.MakeTree();
  // A 256-character name is refused by the Name column. AddNode reports this with 0 and leaves no
  // shifted bound behind.
  EXPECT_EQ(tree->AddNode(std::string(256, 'x'), 2), 0) << "longer than the Name column";
  EXPECT_EQ(lib.BoundsText(), before);
  EXPECT_EQ(lib.Violations(), "");
  // The next add goes through.
  EXPECT_GT(tree->AddNode("ok", 2), 0);
  EXPECT_EQ(lib.Outline(), "F{ok{} a} G{}");
  EXPECT_EQ(lib.Violations(), "");
}

// A record the library cannot take is the class error, which names the library's file and the
// cause: the disk that is full, or the folder that is not there.
TEST_F(CSQLTreeTest, ARecordTheLibraryCannotTakeNamesTheFileAndTheCause) {
  auto ids = lib.Build("F{a}");
  auto tree = lib.MakeTree();
  const std::string failure = "CSQLTree component failure in the library '" + lib.path + "': ";
  // Folder 99 has no row. The description names the library's file right after "failure" and then
  // gives the cause.
  vb::Error e = ErrorOf([&] { tree->AddRecord("x", 99, ListColumns{}); });
  EXPECT_EQ(e.Source(), "Brevantix.CSQLTree.AddRecord");
  EXPECT_EQ(e.Description(), failure + "the record \"x\" has no folder 99 to go into");

  // Capping max_page_count at the current page count keeps the file from growing, so the
  // 200000-character Text cannot be stored.
  const int32_t pages = Scalar("PRAGMA page_count").ToLong();
  lib.Exec("PRAGMA max_page_count = " + std::to_string(pages));
  const std::string before = lib.BoundsText();
  e = ErrorOf(
      [&] { tree->AddRecord("big", ids["F"], ListColumns{.Text = std::string(200000, 'x')}); });
  EXPECT_EQ(e.Number(), kClassError);
  // For a disk failure the file is named inside the cause text rather than after "failure". The
  // bounds check below shows that the record's Tree row does not stay behind.
  EXPECT_EQ(e.Description(), "CSQLTree component failure: Disk or network error. The file '" +
                                 lib.path +
                                 "' cannot be written: database or disk is full; make room on its "
                                 "disk and try again.");
  EXPECT_EQ(lib.BoundsText(), before);
}

// ---- Deleting and renaming ------------------------------------------------------------------

TEST_F(CSQLTreeTest, DeleteTakesTheSubtreeAndItsListRowsAndClosesTheGap) {
  // Build gives top 1, F 2, x 3, G 4, y 5 and r 6, with F at 2-9 and r at 10-11. Only r's List row
  // belongs to a node outside F.
  auto ids = lib.Build("F{x G{y}} r");
  for (const char* name : {"x", "y", "r"}) {
    lib.Exec("INSERT INTO List (Id, [Text]) VALUES (" + std::to_string(ids[name]) + ", 'code')");
  }
  std::string rBefore =
      Scalar("SELECT lft FROM Tree WHERE ID = " + std::to_string(ids["r"])).ToString();
  auto tree = lib.MakeTree();
  // Deleting F takes F, x, G and y, which is four nodes and eight bounds, together with the List
  // rows of x and y.
  tree->DeleteNode(ids["F"]);
  EXPECT_EQ(lib.Count("Tree"), 2);
  EXPECT_EQ(lib.Count("List"), 1);
  EXPECT_EQ(Scalar("SELECT Id FROM List").ToLong(), ids["r"]);
  EXPECT_EQ(lib.BoundsText(), "1:1-4 6:2-3");
  // r's lft was 10; closing the gap of eight brings it to 2.
  EXPECT_EQ(std::stoi(rBefore) - 8, 2);
  EXPECT_EQ(lib.Violations(), "");

  // Adding after the delete takes the closed-up bounds.
  EXPECT_EQ(tree->AddNode("H"), 7);
  EXPECT_EQ(lib.Outline(), "r H{}");
}

TEST_F(CSQLTreeTest, DeleteOfNothingOrOfTheTopNodeChangesNothing) {
  lib.Build("F{a}");
  std::string before = lib.BoundsText();
  auto tree = lib.MakeTree();
  // Neither ID 99, which has no row, nor ID 1, the top node, is deleted. Neither call may throw,
  // or the test fails.
  tree->DeleteNode(99);
  tree->DeleteNode(1);
  EXPECT_EQ(lib.BoundsText(), before);
}

// A delete the library does not take is told, naming the library, and leaves the subtree whole.
TEST_F(CSQLTreeTest, AFailedDeleteRestoresTheSubtreeAndIsTold) {
  auto ids = lib.Build("F{a} r");
  lib.Exec("INSERT INTO List (Id, [Text]) VALUES (" + std::to_string(ids["a"]) + ", 'code')");
  std::string before = lib.BoundsText();
  // With the triggers in place, the delete's closing-up step and its restoring steps are refused
  // once the subtree is lifted. The library must still come back whole, including the List row of
  // a.
  BreakLastSteps();
  const vb::Error e = ErrorOf([&] { lib.MakeTree()->DeleteNode(ids["F"]); });
  EXPECT_EQ(e.Number(), kClassError);
  EXPECT_EQ(e.Source(), "Brevantix.CSQLTree.DeleteNode");
  EXPECT_EQ(e.Description(),
            "CSQLTree component failure in the library '" + lib.path + "': refused");
  EXPECT_EQ(lib.BoundsText(), before);
  EXPECT_EQ(lib.Count("List"), 1);
}

// A delete or a new name that the disk does not take (full, failing, read-only) is told with the
// library's file, the cause the system gave and what to do, and the library stays as it was.
TEST(CSQLTreeDiskTest, ADeleteOrANameTheDiskRefusesIsToldAndChangesNothing) {
  // Each case fails writes with one errno and expects the matching cause text and advice.
  struct Case {
    int error;
    const char* cause;
    const char* todo;
  };
  const Case cases[] = {
      {ENOSPC, "No space left on device", "make room on its disk and try again."},
      {EIO, "Input/output error", "check the disk or the network share it is on, and try again."},
      {EROFS, "Read-only file system", "make the file and its folder writable, and try again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cause);
    testkit::FailingDisk disk;
    TestLibrary lib;
    auto ids = lib.Build("F{a b} r");
    auto tree = lib.MakeTree();
    const std::string outline = lib.Outline();
    const std::string bounds = lib.BoundsText();
    const std::string says = "Disk or network error. The file '" + lib.path +
                             "' cannot be written: " + c.cause + "; " + c.todo;
    // From here on, writes to the library's file fail with the case's errno until Heal.
    disk.Fail(testkit::FailingDisk::Step::Write, c.error, "Library.MDB$");

    const vb::Error e = ErrorOf([&] { tree->DeleteNode(ids["F"]); });
    EXPECT_EQ(e.Number(), kClassError);
    EXPECT_EQ(e.Description(), "CSQLTree component failure: " + says);
    // A rename refused by the disk raises nothing. It returns false and keeps the same text,
    // without the "CSQLTree component failure: " prefix, in LastRenameFailure.
    EXPECT_FALSE(tree->UpdateNodeName(ids["a"], "Renamed"));
    EXPECT_EQ(tree->LastRenameFailure(), says);

    // After Heal the tree and bounds are as before the failures. The next rename succeeds and
    // clears LastRenameFailure.
    disk.Heal();
    EXPECT_EQ(lib.Outline(), outline);
    EXPECT_EQ(lib.BoundsText(), bounds);
    EXPECT_EQ(lib.Violations(), "");
    EXPECT_TRUE(tree->UpdateNodeName(ids["a"], "Renamed"));
    EXPECT_EQ(tree->LastRenameFailure(), "");
  }
}

TEST_F(CSQLTreeTest, RenameWritesTheNameAndTouchesNothingElse) {
  auto ids = lib.Build("A{a} B{b}");
  auto tree = lib.MakeTree();
  // Moving A below B first means the rename is checked on bounds that Build did not lay out.
  tree->MoveDownNode(ids["A"], 1);
  std::string bounds = lib.BoundsText();
  EXPECT_TRUE(tree->UpdateNodeName(ids["A"], "Renamed"));
  EXPECT_EQ(lib.Outline(), "B{b} Renamed{a}");
  EXPECT_EQ(lib.BoundsText(), bounds);

  // Renaming an ID with no row returns true and changes nothing.
  EXPECT_TRUE(tree->UpdateNodeName(99, "nobody"));
  EXPECT_EQ(lib.Outline(), "B{b} Renamed{a}");

  EXPECT_FALSE(tree->UpdateNodeName(ids["b"], std::string(256, 'x')));
  // A no-break space (Windows-1252 0xA0) shows as a blank too.
  for (const char* blank : {"", " ", "\t \t", "\r\n", "\xC2\xA0", " \xC2\xA0\t"})
    EXPECT_FALSE(tree->UpdateNodeName(ids["b"], blank)) << "\"" << blank << "\"";
  EXPECT_EQ(lib.Outline(), "B{b} Renamed{a}");
  EXPECT_GT(tree->AddNode("C"), 0) << "the refused name is not left pending for the next add";

  // A node another window or program added after this tree was made is renamed as well.
  auto other = lib.MakeTree();
  const int32_t added = other->AddNode("x", ids["B"], 0, 0, 0);
  ASSERT_GT(added, 0);
  EXPECT_TRUE(tree->UpdateNodeName(added, "Late"));
  EXPECT_EQ(lib.Outline(), "B{b Late} Renamed{a} C{}");
}

TEST_F(CSQLTreeTest, ATreeWithoutConnectionFailsEachInItsOwnWay) {
  lib.Build("F{a} G{}");
  std::string before = lib.BoundsText();
  // A CSQLTree made without MakeTree. Its connection arrives only after construction, so per the
  // test nothing was built for it.
  CSQLTree tree;
  tree.TableName("Tree");
  tree.Connection(lib.conn);  // too late: nothing was built
  // Each of these fails quietly: AddNode gives 0, the moves and the delete do nothing, and the
  // rename gives false.
  EXPECT_EQ(tree.AddNode("x"), 0);
  tree.DeleteNode(2);
  tree.MoveUpNode(4, 1);
  tree.MoveDownNode(2, 1);
  tree.MoveLeftNode(3, 0);
  EXPECT_FALSE(tree.UpdateNodeName(2, "y"));
  EXPECT_EQ(lib.BoundsText(), before);
  // With the connection set the reads and records work; the moves have no commands.
  vb::Error e = ErrorOf([&] { tree.MoveRightNode(3, 0); });
  EXPECT_EQ(e.Number(), kClassError);
  EXPECT_EQ(e.Source(), "Brevantix.CSQLTree.MoveRightNode");
  EXPECT_EQ(e.Description(), "CSQLTree component failure in the library '" + lib.path +
                                 "': Object variable or With block variable not set");
  EXPECT_EQ(lib.BoundsText(), before);

  // A tree with no table and no connection still reads as empty and gives the default caption.
  // UpdateListFragment on it raises with its own Source.
  CSQLTree bare;
  EXPECT_TRUE(bare.GetNodes().IsEmpty());
  EXPECT_EQ(bare.GetNameRootTree(), "User Database");
  EXPECT_EQ(ErrorOf([&] { bare.UpdateListFragment(2, "t"); }).Source(),
            "Brevantix.CSQLTree.UpdateListFragment");
}

// ---- Moves ----------------------------------------------------------------------------------

TEST_F(CSQLTreeTest, MovesFollowTheirRules) {
  // Ten nodes under the top node. Among siblings, folders come before records, and every case must
  // keep that order and all 11 rows.
  const char* start = "A{a1 a2} B{C{c1} b1 b2} r1 r2";
  struct Case {
    const char* what;
    void (CSQLTree::*move)(int32_t, int32_t);
    const char* node;
    int32_t kind;
    const char* outline;  // "" when nothing may change
  };
  // Up and down swap a node with its neighbour of the same kind. Left moves a node into its
  // parent's level, folders first and records last. Right moves a node into the first folder among
  // its siblings, folders first and records last. A node named as the wrong kind stays where it
  // is.
  const Case cases[] = {
      {"up: folders swap", &CSQLTree::MoveUpNode, "B", 1, "B{C{c1} b1 b2} A{a1 a2} r1 r2"},
      {"up: records swap", &CSQLTree::MoveUpNode, "r2", 0, "A{a1 a2} B{C{c1} b1 b2} r2 r1"},
      {"up: a first child stays", &CSQLTree::MoveUpNode, "A", 1, ""},
      {"up: the first record stays behind the folders", &CSQLTree::MoveUpNode, "b1", 0, ""},
      {"down: folders swap", &CSQLTree::MoveDownNode, "A", 1, "B{C{c1} b1 b2} A{a1 a2} r1 r2"},
      {"down: records swap", &CSQLTree::MoveDownNode, "b1", 0, "A{a1 a2} B{C{c1} b2 b1} r1 r2"},
      {"down: a last child stays", &CSQLTree::MoveDownNode, "r2", 0, ""},
      {"down: the last folder stays before the records", &CSQLTree::MoveDownNode, "B", 1, ""},
      {"left: a record goes last", &CSQLTree::MoveLeftNode, "a1", 0,
       "A{a2} B{C{c1} b1 b2} r1 r2 a1"},
      {"left: a folder goes first", &CSQLTree::MoveLeftNode, "C", 1,
       "C{c1} A{a1 a2} B{b1 b2} r1 r2"},
      {"left: a record two levels down", &CSQLTree::MoveLeftNode, "c1", 0,
       "A{a1 a2} B{C{} b1 b2 c1} r1 r2"},
      {"left: a child of the top node stays", &CSQLTree::MoveLeftNode, "A", 1, ""},
      {"right: a folder goes first into the first folder", &CSQLTree::MoveRightNode, "B", 1,
       "A{B{C{c1} b1 b2} a1 a2} r1 r2"},
      {"right: a record goes last into the first folder", &CSQLTree::MoveRightNode, "r1", 0,
       "A{a1 a2 r1} B{C{c1} b1 b2} r2"},
      {"right: a record inside a folder", &CSQLTree::MoveRightNode, "b2", 0,
       "A{a1 a2} B{C{c1 b2} b1} r1 r2"},
      {"right: the first folder stays", &CSQLTree::MoveRightNode, "A", 1, ""},
      {"right: no folder among the siblings", &CSQLTree::MoveRightNode, "a1", 0, ""},
      {"a folder named a record stays", &CSQLTree::MoveLeftNode, "C", 0, ""},
      {"a folder named a record stays right too", &CSQLTree::MoveRightNode, "B", 0, ""},
      {"a record named a folder stays", &CSQLTree::MoveUpNode, "r2", 1, ""},
      {"a node that is not there", &CSQLTree::MoveLeftNode, "missing", 0, ""},
      {"the top node", &CSQLTree::MoveDownNode, "top", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestLibrary library;
    auto ids = library.Build(start);
    ids["missing"] = 99;
    ids["top"] = 1;
    std::string before = library.BoundsText();
    auto tree = library.MakeTree();
    (tree.get()->*c.move)(ids[c.node], c.kind);
    if (*c.outline == '\0') {
      EXPECT_EQ(library.BoundsText(), before);
    } else {
      EXPECT_EQ(library.Outline(), c.outline);
    }
    EXPECT_EQ(library.Violations(), "");
    EXPECT_EQ(library.Count("Tree"), 11);
  }
}

TEST_F(CSQLTreeTest, UpThenDownGivesBackTheBounds) {
  // The two subtrees differ in size: A spans five nodes (10 bounds) and B four (8 bounds). The
  // swap must move B down by 10 and A up by 8, and undo both exactly.
  auto ids = lib.Build("A{G{g1 g2} a} B{H{h} b} r");
  std::string start = lib.BoundsText();
  auto tree = lib.MakeTree();
  tree->MoveUpNode(ids["B"], 1);
  EXPECT_EQ(lib.Outline(), "B{H{h} b} A{G{g1 g2} a} r");
  EXPECT_EQ(lib.Violations(), "");
  tree->MoveDownNode(ids["B"], 1);
  EXPECT_EQ(lib.BoundsText(), start);
}

TEST_F(CSQLTreeTest, ARecordMovedIntoANewerFolderComesBackAndGoesAgain) {
  auto ids = lib.Build("P{r}");
  auto tree = lib.MakeTree();
  int32_t folder = tree->AddNode("N", ids["P"], 0, 0, 1);
  // The folder's ID must be higher than the record's ID, so the moves cannot depend on ID order.
  ASSERT_GT(folder, ids["r"]);
  EXPECT_EQ(lib.Outline(), "P{N{} r}");
  tree->MoveRightNode(ids["r"], 0);
  EXPECT_EQ(lib.Outline(), "P{N{r}}");
  tree->MoveLeftNode(ids["r"], 0);
  EXPECT_EQ(lib.Outline(), "P{N{} r}");
  tree->MoveRightNode(ids["r"], 0);
  EXPECT_EQ(lib.Outline(), "P{N{r}}");
  EXPECT_EQ(lib.Violations(), "");
}

TEST_F(CSQLTreeTest, AMoveThatFailsHalfWayIsUndone) {
  auto ids = lib.Build("A{a1 a2} B{C{c1} b1} r1");
  std::string before = lib.BoundsText();
  // Under the triggers, up, down and left change nothing and raise nothing, while right raises the
  // class error. In every case the bounds stay as they were.
  BreakLastSteps();
  auto tree = lib.MakeTree();
  tree->MoveUpNode(ids["B"], 1);
  tree->MoveDownNode(ids["A"], 1);
  tree->MoveLeftNode(ids["C"], 1);
  EXPECT_EQ(lib.BoundsText(), before);

  vb::Error e = ErrorOf([&] { tree->MoveRightNode(ids["B"], 1); });
  EXPECT_EQ(e.Number(), kClassError);
  EXPECT_EQ(e.Source(), "Brevantix.CSQLTree.MoveRightNode");
  EXPECT_EQ(lib.BoundsText(), before);

  // An add into A is refused by no_insert and reported with 0.
  EXPECT_EQ(tree->AddNode("x", ids["A"]), 0);
  EXPECT_EQ(lib.BoundsText(), before);
}

// ---- Tree reads -----------------------------------------------------------------------------

vb::Array Table(std::initializer_list<std::vector<vb::Variant>> rows) {
  // The width is taken from the first row, so rows must not be empty and every row needs at least
  // that many values. The array is 0-based in both dimensions.
  auto count = static_cast<int32_t>(rows.size());
  auto width = static_cast<int32_t>(rows.begin()->size());
  vb::Array table(0, count - 1, 0, width - 1);
  int32_t r = 0;
  for (const auto& row : rows) {
    for (int32_t c = 0; c < width; ++c) table(r, c) = row[static_cast<size_t>(c)];
    ++r;
  }
  return table;
}

TEST_F(CSQLTreeTest, GetNodesGivesDepthBelowTheTopAndKind) {
  lib.Build("F{r}");
  auto tree = lib.MakeTree();
  // Columns are ID, name, depth below the top node and kind (1 for a folder, 0 for a record).
  EXPECT_EQ(tree->GetNodes(), vb::Variant(Table({{2, "F", 1, 1}, {3, "r", 2, 0}})));

  TestLibrary deeper;
  // In lft order the nodes are A, B, C, x, y and z, at depths 1, 2, 3, 4, 2 and 1.
  deeper.Build("A{B{C{x}} y} z");
  vb::Variant nodes = deeper.MakeTree()->GetNodes();
  ASSERT_TRUE(nodes.IsArray());
  std::vector<int32_t> depths;
  for (int32_t r = 0; r <= nodes.GetArray().UBound(1); ++r) {
    depths.push_back(nodes.GetArray()(r, 2).GetLong());
  }
  EXPECT_EQ(depths, (std::vector<int32_t>{1, 2, 3, 4, 2, 1}));
}

TEST_F(CSQLTreeTest, GetNodesAndListJoinsTheListColumns) {
  auto ids = lib.Build("F{a b c}");
  // Node 3 (a) has names in List. Node 4 (b) has a List row with only Text, so its NameObj and
  // ClassObj are Null. Nodes 2 and 5 have no List row and give empty Variants.
  lib.Exec("INSERT INTO List (Id, NameObj, ClassObj) VALUES (3, 'modA', 'BAS')");
  lib.Exec("INSERT INTO List (Id, [Text]) VALUES (4, 'only code')");
  auto tree = lib.MakeTree();
  vb::Variant empty;
  EXPECT_EQ(tree->GetNodesAndList(), vb::Variant(Table({{2, "F", 1, 1, empty, empty},
                                                        {3, "a", 2, 0, "modA", "BAS"},
                                                        {4, "b", 2, 0, vb::Null, vb::Null},
                                                        {5, "c", 2, 0, empty, empty}})));
}

TEST_F(CSQLTreeTest, GetNodesForParentListsDirectChildrenByID) {
  // IDs are top 1, P 2, Z 3, z 4, a 5 and Q 6.
  auto ids = lib.Build("P{Z{z} a} Q{}");
  auto tree = lib.MakeTree();
  // The third child is added as first child, so tree order and ID order differ.
  int32_t first = tree->AddNode("Y", ids["P"], 0, 0, 1);
  EXPECT_EQ(tree->GetNodesForParent(ids["P"]),
            vb::Variant(Table({{ids["Z"], "Z", 1}, {ids["a"], "a", 1}, {first, "Y", 1}})));
  EXPECT_EQ(tree->GetNodesForParent(1), vb::Variant(Table({{2, "P", 1}, {6, "Q", 1}})));
  // A record, an empty folder and an ID with no row all give an empty Variant.
  EXPECT_TRUE(tree->GetNodesForParent(ids["a"]).IsEmpty());
  EXPECT_TRUE(tree->GetNodesForParent(ids["Q"]).IsEmpty());
  EXPECT_TRUE(tree->GetNodesForParent(99).IsEmpty());
}

TEST_F(CSQLTreeTest, CaptionFromNameMDB) {
  auto tree = lib.MakeTree();
  // The caption comes from NameMDB.Name. Both a Null name and a missing row fall back to "User
  // Database".
  lib.Exec("UPDATE NameMDB SET Name = 'My Snippets'");
  EXPECT_EQ(tree->GetNameRootTree(), "My Snippets");
  lib.Exec("UPDATE NameMDB SET Name = Null");
  EXPECT_EQ(tree->GetNameRootTree(), "User Database");
  lib.Exec("DELETE FROM NameMDB");
  EXPECT_EQ(tree->GetNameRootTree(), "User Database");
}

// ---- Records --------------------------------------------------------------------------------

struct Record {
  // Every field starts as "?", so the tests can see that a read wrote it. A read that finds no row
  // sets all seven to "".
  std::string text = "?", titleObj = "?", textObj = "?", compObj = "?", nameObj = "?",
              classObj = "?", notes = "?";
  bool Read(CSQLTree& tree, int32_t id) {
    // The seven strings are filled by reference in this order; All returns them in the same order.
    return tree.GetRecordsetFromList(id, text, titleObj, textObj, compObj, nameObj, classObj,
                                     notes);
  }
  std::vector<std::string> All() const {
    return {text, titleObj, textObj, compObj, nameObj, classObj, notes};
  }
};

TEST_F(CSQLTreeTest, RecordReads) {
  lib.Build("F{a b}");
  lib.Exec("INSERT INTO List (Id, [Text]) VALUES (3, 'Sub A()')");
  auto tree = lib.MakeTree();

  Record none;
  // Node 4 has no List row, so the read gives false. Node 3's row has only Text, and its other
  // columns read as "".
  EXPECT_FALSE(none.Read(*tree, 4));
  EXPECT_EQ(none.All(), std::vector<std::string>(7, ""));

  Record fragment;
  EXPECT_TRUE(fragment.Read(*tree, 3));
  EXPECT_EQ(fragment.All(), (std::vector<std::string>{"Sub A()", "", "", "", "", "", ""}));
}

TEST_F(CSQLTreeTest, UpdateListFragmentCreatesTheRowAndWritesOnlyWhatIsGiven) {
  auto ids = lib.Build("F{a}");
  auto tree = lib.MakeTree();
  // The argument order after the ID is TitleObj, TextObj, CompObj, NameObj, ClassObj, Text, then
  // notes. An empty argument writes nothing, so CompObj stays Null.
  tree->UpdateListFragment(ids["a"], "VERSION 1.0 CLASS", "Option Explicit", "", "cTest", "CLS", "",
                           "first notes");
  Record r;
  ASSERT_TRUE(r.Read(*tree, ids["a"]));
  EXPECT_EQ(r.All(), (std::vector<std::string>{"", "VERSION 1.0 CLASS", "Option Explicit", "",
                                               "cTest", "CLS", "first notes"}));
  EXPECT_TRUE(Scalar("SELECT CompObj FROM List").IsNull()) << "an empty text writes nothing";

  // Only the notes are given, so every other column keeps its value.
  tree->UpdateListFragment(ids["a"], "", "", "", "", "", "", "new notes");
  ASSERT_TRUE(r.Read(*tree, ids["a"]));
  EXPECT_EQ(r.All(), (std::vector<std::string>{"", "VERSION 1.0 CLASS", "Option Explicit", "",
                                               "cTest", "CLS", "new notes"}));
  // With six arguments the notes are left out, and only Text changes. The same single List row is
  // updated each time.
  tree->UpdateListFragment(ids["a"], "", "", "", "", "", "Sub Main()");
  ASSERT_TRUE(r.Read(*tree, ids["a"]));
  EXPECT_EQ(r.text, "Sub Main()");
  EXPECT_EQ(lib.Count("List"), 1);
}

TEST_F(CSQLTreeTest, SetListColumnsWritesWhatItNamesEmptyTextsIncluded) {
  auto ids = lib.Build("F{a}");
  auto tree = lib.MakeTree();
  tree->UpdateListFragment(ids["a"], "head", "body", "frx", "Form1", "FRM", "fragment", "notes");
  // A component without a companion replaces one that had it; the fragment and notes stay.
  tree->SetListColumns(ids["a"], ListColumns{.TitleObj = "head2",
                                             .TextObj = "body2",
                                             .CompObj = "",
                                             .NameObj = "Module1",
                                             .ClassObj = "BAS"});
  Record r;
  ASSERT_TRUE(r.Read(*tree, ids["a"]));
  EXPECT_EQ(r.All(), (std::vector<std::string>{"fragment", "head2", "body2", "", "Module1", "BAS",
                                               "notes"}));
  // An empty notes field is named, so it clears the notes, and Text stays.
  tree->SetListColumns(ids["a"], ListColumns{.TextUserNotes = ""});
  ASSERT_TRUE(r.Read(*tree, ids["a"]));
  EXPECT_EQ(r.notes, "");
  EXPECT_EQ(r.text, "fragment");

  // With no node 99, the call raises with its Source and adds no List row.
  vb::Error e = ErrorOf([&] { tree->SetListColumns(99, ListColumns{.Text = "x"}); });
  EXPECT_EQ(e.Source(), "Brevantix.CSQLTree.SetListColumns");
  EXPECT_EQ(lib.Count("List"), 1);
}

TEST_F(CSQLTreeTest, ComponentFilesKeepEveryByte) {
  auto ids = lib.Build("F{a}");
  std::string binary;
  // Every byte value, then NUL, CR, LF, FF and FE. The explicit length of 5 keeps the embedded
  // NUL, which would otherwise end the literal.
  for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
  binary += std::string("\0\r\n\xff\xfe", 5);
  // The literal is split after \xdf because a hex escape would otherwise also take the "e" and
  // become \xdfe.
  std::string ansi =
      "Caption = \"Gr\xfc\xdf"
      "e\"\r\n";  // Windows-1252, not UTF-8
  auto tree = lib.MakeTree();
  tree->UpdateListFragment(ids["a"], ansi, ansi + ansi, binary, "frmA", "FRM", "", "");
  Record r;
  ASSERT_TRUE(r.Read(*tree, ids["a"]));
  EXPECT_EQ(r.compObj, binary);
  EXPECT_EQ(r.titleObj, ansi);
  EXPECT_EQ(r.textObj, ansi + ansi);
}

TEST_F(CSQLTreeTest, UpdateListFragmentFailuresAreTheClassErrorAndLeaveNoRow) {
  auto ids = lib.Build("F{a}");
  auto tree = lib.MakeTree();
  // A Text for a node with no row is refused by the table's link to Tree and raised as the class
  // error.
  vb::Error e = ErrorOf([&] { tree->UpdateListFragment(99, "", "", "", "", "", "text"); });
  EXPECT_EQ(e.Number(), kClassError);
  EXPECT_EQ(e.Source(), "Brevantix.CSQLTree.UpdateListFragment");
  EXPECT_EQ(e.Description(), "CSQLTree component failure in the library '" + lib.path +
                                 "': You cannot add or change a record because a related record "
                                 "is required in another table.");

  // A ClassObj of "TOOLONG" is refused. The List row that this write would have created must not
  // stay behind.
  e = ErrorOf([&] { tree->UpdateListFragment(ids["a"], "", "", "", "x", "TOOLONG"); });
  EXPECT_EQ(e.Source(), "Brevantix.CSQLTree.UpdateListFragment");
  EXPECT_EQ(lib.Count("List"), 0) << "the new row goes with the refused write";
}

class Transcript : public forms::TranscriptObserver {
 public:
  // The observer is registered on the shared User for its whole lifetime and removed again in the
  // destructor, so it sees only what is shown within its scope.
  Transcript() { forms::User::Get().AddObserver(this); }
  ~Transcript() override { forms::User::Get().RemoveObserver(this); }
  void OnTranscript(const forms::TranscriptEntry& entry) override { entries.push_back(entry); }
  std::vector<forms::TranscriptEntry> entries;
};

TEST_F(CSQLTreeTest, ARecordReadThatFailsIsShownAndGivesFalse) {
  lib.Build("F{a}");
  auto tree = lib.MakeTree();
  // With the connection closed the read fails. The queued "OK" answers the one OK-only message box
  // that the failure shows, and the read then gives false.
  lib.conn->Close();
  Transcript seen;
  forms::User::Get().Answer("OK");
  Record r;
  EXPECT_FALSE(r.Read(*tree, 3));
  ASSERT_EQ(seen.entries.size(), 1u);
  EXPECT_EQ(seen.entries[0].kind, forms::TranscriptEntry::Kind::MessageBox);
  EXPECT_EQ(seen.entries[0].title, "Brevanto");
  EXPECT_EQ(seen.entries[0].style, forms::vbOKOnly);
  EXPECT_NE(seen.entries[0].text, "");
}

}  // namespace
}  // namespace brevanto
