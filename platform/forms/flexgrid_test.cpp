#include "platform/forms/flexgrid.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/vb/error.h"
#include "testing/vb_errors.h"

namespace forms {
namespace {

using testkit::ErrorNumberOf;

// One column, no fixed cells, every row a node: the explorer's and the library's trees.
//  0 Project1            (0)
//  1   Forms             (1)
//  2     Form1           (2)
//  3       Form_Load     (3)
//  4       Command1_Click(3)
//  5     Form2           (2)
//  6   Modules           (1)
//  7     Module1         (2)
//  8 Project2            (0)
class OutlineTree : public ::testing::Test {
 protected:
  void SetUp() override {
    grid.SetRows(0);
    grid.SetCols(1);
    const std::vector<std::pair<const char*, int16_t>> rows = {
        {"Project1", 0}, {"Forms", 1},   {"Form1", 2},   {"Form_Load", 3}, {"Command1_Click", 3},
        {"Form2", 2},    {"Modules", 1}, {"Module1", 2}, {"Project2", 0}};
    for (const auto& [text, level] : rows) {
      grid.AddItem(text);
      int32_t r = grid.Rows() - 1;
      grid.SetIsSubtotal(r, true);
      grid.SetRowOutlineLevel(r, level);
    }
  }

  std::vector<int32_t> VisibleRows() const {
    std::vector<int32_t> out;
    for (int32_t r = 0; r < grid.Rows(); ++r)
      if (!grid.RowHidden(r)) out.push_back(r);
    return out;
  }

  VSFlexGrid grid{nullptr, "fgTree"};
};

TEST_F(OutlineTree, GetNodeRowFollowsTheLevels) {
  struct Case {
    int32_t row;
    int16_t relation;
    int32_t expected;
  };
  const std::vector<Case> cases = {
      {3, flexNTParent, 2},
      {2, flexNTParent, 1},
      {1, flexNTParent, 0},
      {0, flexNTParent, -1},
      {8, flexNTParent, -1},
      {4, flexNTRoot, 0},
      {7, flexNTRoot, 0},
      {1, flexNTFirstChild, 2},
      {1, flexNTLastChild, 5},
      {3, flexNTFirstChild, -1},
      {0, flexNTLastChild, 6},
      {2, flexNTNextSibling, 5},
      {5, flexNTNextSibling, -1},
      {1, flexNTNextSibling, 6},
      {0, flexNTNextSibling, 8},
      {8, flexNTNextSibling, -1},
      {5, flexNTPreviousSibling, 2},
      {2, flexNTPreviousSibling, -1},
      {8, flexNTPreviousSibling, 0},
      {6, flexNTFirstSibling, 1},
      {3, flexNTLastSibling, 4},
      {0, flexNTLastSibling, 8},
  };
  for (const Case& c : cases)
    EXPECT_EQ(grid.GetNodeRow(c.row, c.relation), c.expected)
        << "row " << c.row << " relation " << c.relation;
}

TEST_F(OutlineTree, CollapsingHidesTheSubtreeAndOutlineShowsDownToALevel) {
  EXPECT_EQ(VisibleRows().size(), 9u);
  grid.SetIsCollapsed(1, flexOutlineCollapsed);
  EXPECT_EQ(VisibleRows(), (std::vector<int32_t>{0, 1, 6, 7, 8}));
  // A child left expanded stays hidden under its collapsed parent.
  EXPECT_EQ(grid.IsCollapsed(2), flexOutlineExpanded);
  EXPECT_TRUE(grid.RowHidden(3));

  grid.Outline(1);  // projects open, groups closed
  EXPECT_EQ(VisibleRows(), (std::vector<int32_t>{0, 1, 6, 8}));
  EXPECT_EQ(grid.IsCollapsed(0), flexOutlineExpanded);
  EXPECT_EQ(grid.IsCollapsed(1), flexOutlineCollapsed);
  grid.Outline(0);
  EXPECT_EQ(VisibleRows(), (std::vector<int32_t>{0, 8}));
  grid.Outline(100);
  EXPECT_EQ(VisibleRows().size(), 9u);

  // Rows inserted inside a collapsed node are hidden with it.
  grid.SetIsCollapsed(2, flexOutlineCollapsed);
  grid.AddItem("Form_Unload", 5);
  grid.SetIsSubtotal(5, true);
  grid.SetRowOutlineLevel(5, 3);
  EXPECT_TRUE(grid.RowHidden(5));
  EXPECT_FALSE(grid.RowHidden(6));
}

TEST_F(OutlineTree, ThePersonTogglesANodeAndMayBeRefused) {
  std::vector<std::string> events;
  bool refuse = false;
  grid.BeforeCollapse.Connect([&](int32_t row, int16_t state, bool& cancel) {
    events.push_back("before " + std::to_string(row) + " " + std::to_string(state));
    cancel = refuse;
  });
  grid.AfterCollapse.Connect([&](int32_t row, int16_t state) {
    events.push_back("after " + std::to_string(row) + " " + std::to_string(state));
  });
  grid.UserToggleNode(1);
  EXPECT_TRUE(grid.RowHidden(2));
  grid.UserToggleNode(1);
  EXPECT_FALSE(grid.RowHidden(2));
  refuse = true;
  grid.UserToggleNode(1);
  EXPECT_FALSE(grid.RowHidden(2));
  refuse = false;
  grid.SetIsCollapsed(6, flexOutlineCollapsed);  // from code: no event
  grid.Outline(1);
  EXPECT_EQ(events, (std::vector<std::string>{"before 1 2", "after 1 2", "before 1 0", "after 1 0",
                                              "before 1 2", "before -1 1", "after -1 1"}));
  EXPECT_THROW(grid.UserToggleNode(2), ScriptError);  // hidden now
}

TEST_F(OutlineTree, MouseRowSkipsRowsHiddenUnderCollapsedNodes) {
  grid.SetIsCollapsed(1, flexOutlineCollapsed);
  const float h = static_cast<float>(grid.RowHeight(0));
  grid.UserMouseMove(10, h * 2.5f);  // the third visible row
  EXPECT_EQ(grid.MouseRow(), 6);
  EXPECT_EQ(grid.MouseCol(), 0);
  grid.UserMouseMove(10, h * 100);
  EXPECT_EQ(grid.MouseRow(), -1);
  EXPECT_EQ(grid.RowY(6), h * 2.5f);
  EXPECT_EQ(grid.RowY(3), -1);

  std::vector<std::string> dropped;
  grid.OLEDragDrop.Connect([&](DataObject& data, int32_t&, int16_t, int16_t, float, float) {
    for (int32_t i = 1; i <= data.FilesCount(); ++i) dropped.push_back(data.Files(i));
  });
  EXPECT_FALSE(grid.UserDropFiles({"/tmp/a.tmp"}, 10, h * 0.5f));  // drops not accepted
  grid.SetOLEDropMode(flexOLEDropManual);
  EXPECT_TRUE(grid.UserDropFiles({"/tmp/a.tmp", "/tmp/b.tmp"}, 10, h * 1.5f));
  EXPECT_EQ(dropped, (std::vector<std::string>{"/tmp/a.tmp", "/tmp/b.tmp"}));
  EXPECT_EQ(grid.MouseRow(), 1);

  // As the scenario's "drop": on a row that is shown.
  grid.UserDrop(6, "/tmp/c.tmp");
  EXPECT_EQ(dropped.back(), "/tmp/c.tmp");
  EXPECT_EQ(grid.MouseRow(), 6);
  EXPECT_THROW(grid.UserDrop(3, "/tmp/d.tmp"), ScriptError);  // hidden
  EXPECT_THROW(grid.UserDrop(99, "/tmp/d.tmp"), ScriptError);
}

// A row the grid does not have is answered with the rows a person can pick: each shown row's
// number and text, and how many more the closed nodes hide.
TEST_F(OutlineTree, ARowThatIsNotThereListsTheRowsThereAre) {
  grid.SetIsCollapsed(1, flexOutlineCollapsed);
  auto messageOf = [](auto&& statement) {
    try {
      statement();
    } catch (const ScriptError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  const std::string size =
      "it has rows 0 to 8 and columns 0 to 0 (0 fixed row(s), 1 fixed column(s))";
  const std::string rows =
      "; the rows there: 0 \"Project1\", 1 \"Forms\", 6 \"Modules\", 7 \"Module1\", 8 "
      "\"Project2\" (4 more are hidden, in closed folders)";
  EXPECT_EQ(messageOf([&] { grid.UserSelect(99); }), "grid fgTree has no row 99: " + size + rows);
  EXPECT_EQ(messageOf([&] { grid.UserCell(-1, 0, "x"); }),
            "grid fgTree has no cell -1 0: " + size + rows);
  // A column that is not there with a row that is: the rows are not what is wrong.
  EXPECT_EQ(messageOf([&] { grid.UserCell(2, 5, "x"); }), "grid fgTree has no cell 2 5: " + size);
  // Of many rows, every one: the row wanted may be any of them (a wizard's list of a large
  // project's components), and the person finds it by its text.
  for (int32_t i = 0; i < 200; ++i) grid.AddItem("Extra" + std::to_string(i));
  const std::string many = messageOf([&] { grid.UserSelect(300); });
  EXPECT_NE(many.find("the rows there: 0 \"Project1\", 1 \"Forms\", 6 \"Modules\""),
            std::string::npos)
      << many;
  EXPECT_NE(many.find(", 108 \"Extra99\", 109 \"Extra100\", "), std::string::npos) << many;
  EXPECT_NE(many.find("208 \"Extra199\" (4 more are hidden"), std::string::npos) << many;
}

// What `list` shows of a grid as the store wizard fills it: its size, then each row shown with its
// number, the outline's nodes indented to their level, open or closed, every cell's text, the
// current row marked, and how many rows the closed nodes hide.
TEST(FlexGridRows, ListShowsEveryRowShownWithItsTexts) {
  VSFlexGrid grid{nullptr, "fgTreeBack"};
  grid.SetRows(1);
  grid.SetCols(2);
  grid.SetFixedCols(0);
  grid.SetFixedRows(1);
  grid.SetTextMatrix(0, 0, "Tree");
  grid.SetTextMatrix(0, 1, " ");
  grid.SetColDataType(1, flexDTBoolean);
  const std::vector<std::tuple<const char*, int16_t, bool>> rows = {
      {"Demo", 0, true},     {"Forms", 1, true}, {"frmMain", 2, false}, {"Modules", 1, true},
      {"modMain", 2, false}, {"Lib", 0, true},   {"cItem", 1, false}};
  for (const auto& [text, level, node] : rows) {
    grid.AddItem(std::string(text) + "\t");
    const int32_t r = grid.Rows() - 1;
    grid.SetIsSubtotal(r, node);
    grid.SetRowOutlineLevel(r, level);
  }
  grid.SetTextMatrix(5, 1, "True");
  grid.SetIsCollapsed(6, flexOutlineCollapsed);
  grid.SetRow(5);
  EXPECT_EQ(grid.UserList(),
            (std::vector<std::string>{
                "grid fgTreeBack: it has rows 0 to 7 and columns 0 to 1 (1 fixed row(s), 0 fixed "
                "column(s))",
                "0 \"Tree\" | \" \"", "1 - \"Demo\" | \"\"", "2   - \"Forms\" | \"\"",
                "3       \"frmMain\" | \"\"", "4   - \"Modules\" | \"\"",
                "5       \"modMain\" | \"True\"   <", "6 + \"Lib\" | \"\"",
                "1 more row is hidden, in closed folders"}));
  VSFlexGrid empty{nullptr, "fgEmpty"};
  empty.SetRows(0);
  EXPECT_EQ(empty.UserList(), std::vector<std::string>{"grid fgEmpty: it is empty"});
}

TEST(FlexGridRows, AddItemSplitsAtTabsAndInsertsAtAnIndex) {
  VSFlexGrid grid(nullptr, "fgTable");
  grid.SetCols(3);
  grid.SetRows(1);  // the header row, now current
  grid.AddItem("a\t1\tx");
  grid.AddItem("c\t3");
  grid.AddItem("b\t2\ty\tignored", 2);
  ASSERT_EQ(grid.Rows(), 4);
  std::vector<std::string> col0, col2;
  for (int32_t r = 1; r < grid.Rows(); ++r) {
    col0.push_back(grid.TextMatrix(r, 0));
    col2.push_back(grid.TextMatrix(r, 2));
  }
  EXPECT_EQ(col0, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(col2, (std::vector<std::string>{"x", "y", ""}));
  EXPECT_EQ(ErrorNumberOf([&] { grid.AddItem("z", 0); }), 381);  // among the fixed rows
  EXPECT_EQ(ErrorNumberOf([&] { grid.AddItem("z", 5); }), 381);
  EXPECT_EQ(ErrorNumberOf([&] { grid.RemoveItem(0); }), 381);
  EXPECT_EQ(ErrorNumberOf([&] { grid.TextMatrix(4, 0); }), 381);
  EXPECT_EQ(ErrorNumberOf([&] { grid.SetTextMatrix(1, 3, "x"); }), 381);

  // Removing the current last row moves the cursor to the row above, with AfterSelChange.
  std::vector<int32_t> changes;
  grid.AfterSelChange.Connect([&](int32_t oldRow, int32_t, int32_t newRow, int32_t) {
    changes.push_back(oldRow);
    changes.push_back(newRow);
  });
  grid.SetRow(3);
  grid.RemoveItem(3);
  EXPECT_EQ(grid.Row(), 2);
  grid.RemoveItem(1);
  EXPECT_EQ(grid.TextMatrix(1, 0), "b");
  EXPECT_EQ(grid.Row(), 1);
  grid.RemoveItem(1);
  EXPECT_EQ(grid.Row(), 0);  // only the header is left, and it is current
  EXPECT_EQ(changes, (std::vector<int32_t>{0, 3, 3, 2, 2, 1, 1, 0}));
}

TEST(FlexGridRows, FindRowByCellOrRowData) {
  VSFlexGrid grid(nullptr, "fgTree");
  grid.SetCols(2);
  grid.SetRows(1);
  grid.AddItem("x\tProject1.5.Form1");
  grid.AddItem("x\tProject1.5.Form1.Form_Load [Proc]");
  grid.AddItem("x\tproject1.1.Module1");
  for (int32_t r = 1; r < grid.Rows(); ++r) grid.SetRowData(r, vb::Variant(int32_t{10 * r}));
  EXPECT_EQ(grid.FindRow("PROJECT1.1.MODULE1", -1, 1), 3);
  EXPECT_EQ(grid.FindRow("Project1.5.Form1", -1, 1), 1);
  EXPECT_EQ(grid.FindRow("Project1.5.Form1", 2, 1), -1);  // from row 2, whole cells only
  EXPECT_EQ(grid.FindRow("Project1.5.Form1", 2, 1, false, false), 2);
  EXPECT_EQ(grid.FindRow("project1.5.form1", -1, 1, true), -1);
  EXPECT_EQ(grid.FindRow(vb::Variant(int32_t{20})), 2);  // no column: the row data
  EXPECT_EQ(grid.FindRow("30"), 3);
  EXPECT_EQ(grid.FindRow("missing", -1, 1), -1);
  EXPECT_EQ(grid.FindRow("x", 10, 0), -1);
}

TEST(FlexGridCells, HiddenValuesAndPicturesStayWithTheirRows) {
  VSFlexGrid grid(nullptr, "fgTree");
  grid.SetCols(2);
  grid.SetRows(1);
  StdPicture folder{};
  folder.Handle = 135;
  folder.Width = folder.Height = 16;
  StdPicture module{};
  module.Handle = 115;
  module.Width = 32;
  module.Height = 16;
  grid.AddItem("a");
  grid.AddItem("c");
  grid.SetRowData(1, "first");
  grid.SetCell(flexcpData, 1, 1, vb::Variant(int32_t{7}));
  grid.SetCellPicture(1, 0, folder);
  grid.SetCellPicture(2, 0, module);
  grid.AddItem("b", 1);  // rows 1 and 2 move down
  EXPECT_EQ(grid.RowData(1), vb::Variant());
  EXPECT_EQ(grid.Cell(flexcpData, 1, 1), vb::Variant());
  EXPECT_FALSE(grid.CellPicture(1, 0));
  EXPECT_EQ(grid.RowData(2), vb::Variant("first"));
  EXPECT_EQ(grid.Cell(flexcpData, 2, 1), vb::Variant(int32_t{7}));
  EXPECT_EQ(grid.CellPicture(2, 0), folder);
  EXPECT_EQ(grid.CellPicture(3, 0), module);
  EXPECT_EQ(grid.Cell(flexcpPicture, 3, 0), vb::Variant(int32_t{115}));
  grid.RemoveItem(1);
  EXPECT_EQ(grid.RowData(1), vb::Variant("first"));
  EXPECT_EQ(grid.CellPicture(2, 0), module);
  // A value set back to Empty reads Empty; Clear takes values and pictures away.
  grid.SetRowData(1, vb::Variant());
  EXPECT_EQ(grid.RowData(1), vb::Variant());
  grid.Clear();
  EXPECT_EQ(grid.Cell(flexcpData, 1, 1), vb::Variant());
  EXPECT_FALSE(grid.CellPicture(2, 0));
}

TEST(FlexGridCells, CellPropertiesAndCheckBoxes) {
  VSFlexGrid grid(nullptr, "fgTree");
  grid.SetCols(3);
  grid.SetRows(3);
  grid.SetColDataType(1, flexDTBoolean);
  grid.SetCell(flexcpData, 1, 0, "Brevantix.1");
  grid.SetCell(flexcpFontBold, 1, 0, true);
  grid.SetCell(flexcpPictureAlignment, 1, 0, flexPicAlignLeftCenter);
  StdPicture folder;
  folder.Handle = 135;
  folder.Width = folder.Height = 16;
  grid.SetCellPicture(1, 0, folder);
  EXPECT_EQ(grid.Cell(flexcpData, 1, 0), vb::Variant("Brevantix.1"));
  EXPECT_EQ(grid.Cell(flexcpFontBold, 1, 0), vb::Variant(true));
  EXPECT_TRUE(grid.CellFont(1, 0).Bold());
  EXPECT_FALSE(grid.CellFont(2, 0).Bold());
  EXPECT_EQ(grid.CellPicture(1, 0), folder);
  grid.SetCell(flexcpPicture, 1, 0, vb::Variant());  // no picture
  EXPECT_FALSE(grid.CellPicture(1, 0));
  EXPECT_EQ(ErrorNumberOf([&] { grid.SetCell(flexcpPicture, 1, 0, "x"); }), 13);

  // A Boolean column shows its text as a check box, and the box writes its text.
  grid.SetTextMatrix(1, 1, "False");
  EXPECT_EQ(grid.Cell(flexcpChecked, 1, 1), vb::Variant(flexUnchecked));
  grid.SetCell(flexcpChecked, 1, 1, flexChecked, 2, 1);  // a range of cells
  EXPECT_EQ(grid.TextMatrix(1, 1), "True");
  EXPECT_EQ(grid.TextMatrix(2, 1), "True");
  // Elsewhere a check box is a state of its own.
  EXPECT_EQ(grid.Cell(flexcpChecked, 1, 2), vb::Variant(flexNoCheckbox));
  grid.SetCell(flexcpChecked, 1, 2, flexChecked);
  EXPECT_EQ(grid.Cell(flexcpChecked, 1, 2), vb::Variant(flexChecked));
  EXPECT_EQ(grid.TextMatrix(1, 2), "");

  // Fitting a column: the longest content wins, plus the extra space asked for.
  grid.SetTextMatrix(2, 0, "A much longer caption");
  grid.AutoSize(0);
  const Twips fitted = grid.ColWidth(0);
  grid.AutoSize(0, 0, false, 30);
  EXPECT_EQ(grid.ColWidth(0), fitted + 30);
  grid.SetTextMatrix(2, 0, "Short");
  grid.AutoSize(0);
  EXPECT_LT(grid.ColWidth(0), fitted);
}

class FlexGridEditing : public ::testing::Test {
 protected:
  void SetUp() override {
    grid.SetCols(2);
    grid.SetRows(1);
    grid.SetFixedCols(0);
    grid.SetColDataType(1, flexDTBoolean);
    grid.AddItem("Brevantix\tFalse");
    grid.AddItem("New Folder\tFalse");
    grid.SetRowData(1, vb::Variant(int32_t{1}));
    grid.SetRowData(2, vb::Variant(int32_t{7}));
    // The library's guard: a root row (row data 1) is never renamed.
    grid.BeforeEdit.Connect([this](int32_t row, int32_t col, bool& cancel) {
      log.push_back("before " + std::to_string(row) + " " + std::to_string(col));
      if (col == 0 && grid.RowData(row).ToLong() <= 1) cancel = true;
    });
    grid.AfterEdit.Connect([this](int32_t row, int32_t col) {
      log.push_back("after " + std::to_string(row) + " " + std::to_string(col) + " " +
                    grid.TextMatrix(row, col));
    });
    grid.Click.Connect([this] { log.push_back("click"); });
  }

  VSFlexGrid grid{nullptr, "fgTree"};
  std::vector<std::string> log;
};

TEST_F(FlexGridEditing, EditCellIsCompletedByThePerson) {
  grid.SetRow(2);
  grid.SetCol(0);
  grid.EditCell();
  EXPECT_TRUE(grid.IsEditing());
  EXPECT_EQ(grid.EditText(), "New Folder");
  grid.UserCell(2, 0, "Snippets");  // the grid takes no typing, but this edit is open
  EXPECT_FALSE(grid.IsEditing());
  EXPECT_EQ(grid.TextMatrix(2, 0), "Snippets");

  grid.SetRow(1);
  grid.EditCell();  // refused by BeforeEdit
  EXPECT_FALSE(grid.IsEditing());

  grid.SetRow(2);
  grid.EditCell();
  grid.UserCancelEdit();  // Escape
  EXPECT_EQ(grid.TextMatrix(2, 0), "Snippets");
  EXPECT_EQ(log, (std::vector<std::string>{"before 2 0", "after 2 0 Snippets", "before 1 0",
                                           "before 2 0", "after 2 0 Snippets"}));
  EXPECT_THROW(grid.UserCell(2, 0, "typed"), ScriptError);  // nothing open, no typing
}

TEST_F(FlexGridEditing, ThePersonTicksACheckBoxAndValidateEditCanRefuse) {
  grid.SetEditable(flexEDKbdMouse);
  grid.UserCell(2, 1, "1");
  EXPECT_EQ(grid.TextMatrix(2, 1), "True");
  EXPECT_EQ(grid.Cell(flexcpChecked, 2, 1), vb::Variant(flexChecked));
  EXPECT_EQ(grid.Row(), 2);
  EXPECT_EQ(grid.Col(), 1);
  grid.UserCell(1, 0, "Renamed");  // refused by BeforeEdit: nothing typed
  EXPECT_EQ(grid.TextMatrix(1, 0), "Brevantix");

  grid.ValidateEdit.Connect([](int32_t, int32_t, bool& cancel) { cancel = true; });
  grid.UserCell(2, 0, "Refused");
  EXPECT_EQ(grid.TextMatrix(2, 0), "New Folder");
  EXPECT_TRUE(grid.IsEditing());  // the editor stays open with the refused text
  grid.SetRow(1);                 // leaving the cell ends it without a change
  EXPECT_FALSE(grid.IsEditing());
  EXPECT_EQ(grid.TextMatrix(2, 0), "New Folder");
  EXPECT_EQ(
      log, (std::vector<std::string>{"click", "before 2 1", "after 2 1 True", "click", "before 1 0",
                                     "click", "before 2 0", "after 2 0 New Folder"}));
  // A fixed cell, a heading, is answered with the rows that take typing, as a row not there is.
  try {
    grid.UserCell(0, 1, "x");
    ADD_FAILURE() << "a fixed cell took typing";
  } catch (const ScriptError& e) {
    EXPECT_EQ(std::string(e.what()),
              "cell 0 1 of grid fgTree is a fixed cell, a heading that takes no typing: it has "
              "rows 0 to 2 and columns 0 to 1 (1 fixed row(s), 0 fixed column(s)); the rows "
              "there: 1 \"Brevantix\", 2 \"New Folder\"");
  }
  EXPECT_THROW(grid.UserCell(9, 0, "x"), ScriptError);
}

TEST_F(FlexGridEditing, SelectingARowRaisesAfterSelChangeThenClick) {
  std::vector<int32_t> sel;
  grid.AfterSelChange.Connect([&](int32_t oldRow, int32_t oldCol, int32_t newRow, int32_t newCol) {
    sel = {oldRow, oldCol, newRow, newCol};
    log.push_back("selchange");
  });
  grid.SetRow(1);
  grid.SetCol(0);
  log.clear();
  grid.UserSelect(2);
  EXPECT_EQ(sel, (std::vector<int32_t>{1, 0, 2, 0}));
  EXPECT_EQ(log, (std::vector<std::string>{"selchange", "click"}));
  EXPECT_EQ(grid.MouseRow(), 2);
  EXPECT_THROW(grid.UserSelect(3), ScriptError);
}

}  // namespace
}  // namespace forms
