/*
 * Tests the bound grid on a two-record MemberType table. Its Boolean column Enable is shown as
 * check boxes. Edits, additions and removals made through the grid are checked against a fresh
 * read of the table, so they count only once they are stored.
 */
#include "platform/databinding/flexgrid_bound.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/vb/error.h"
#include "testing/scratch_folder.h"
#include "testing/vb_errors.h"

namespace forms {
namespace {

using testkit::ErrorNumberOf;

// A table of the personal database shown in a bound grid.
class BoundGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string path = (folder / "Personal.MDB").string();
    ado::CreateDatabase(path);
    conn = std::make_shared<ado::Connection>();
    conn->Properties("Data Source").Value = path;
    conn->Open();
    conn->Execute("CREATE TABLE MemberType (Name TEXT(50), Prefix TEXT(10), Enable YESNO)");
    conn->Execute("INSERT INTO MemberType VALUES ('Boolean', 'b', True)");
    conn->Execute("INSERT INTO MemberType VALUES ('Long', 'l', False)");
    rs = Open();
    grid.SetEditable(flexEDKbdMouse);
    SetDataSource(grid, rs);
  }

  // Unbinding before releasing the recordset and connection means the binding never outlives them.
  void TearDown() override {
    SetDataSource(grid, nullptr);
    rs.reset();
    conn.reset();
  }

  ado::RecordsetPtr Open() {
    auto r = std::make_shared<ado::Recordset>();
    r->Open("SELECT * FROM MemberType ORDER BY MemberType.Name", conn, ado::adOpenDynamic,
            ado::adLockOptimistic);
    return r;
  }

  // The table as stored, one "Name Prefix[ Enable]" line per record in name order; "-" for Null.
  std::vector<std::string> Stored(bool withEnable = true) {
    // A new recordset is opened for each check, so only values already written to the table are
    // seen.
    auto text = [](const vb::Variant& v) { return v.IsNull() ? std::string("-") : v.ToString(); };
    std::vector<std::string> out;
    auto r = Open();
    for (; !r->Eof(); r->MoveNext()) {
      std::string line = text(r->Fields("Name").Value()) + " " + text(r->Fields("Prefix").Value());
      if (withEnable) line += " " + text(r->Fields("Enable").Value());
      out.push_back(line);
    }
    return out;
  }

  testkit::ScratchFolder mScratch{"grid"};
  const std::filesystem::path& folder = mScratch.Path();
  ado::ConnectionPtr conn;
  ado::RecordsetPtr rs;
  VSFlexGrid grid{nullptr, "fgTable"};
};

TEST_F(BoundGrid, ShowsTheRecordsUnderTheFieldNames) {
  // The grid has a header row plus one row per record, and one fixed column plus the three fields.
  ASSERT_EQ(grid.Rows(), 3);
  ASSERT_EQ(grid.Cols(), 4);
  EXPECT_EQ(grid.TextMatrix(0, 1), "Name");
  EXPECT_EQ(grid.TextMatrix(0, 3), "Enable");
  EXPECT_EQ(grid.TextMatrix(1, 1), "Boolean");
  EXPECT_EQ(grid.TextMatrix(2, 2), "l");
  EXPECT_EQ(grid.ColDataType(3), flexDTBoolean);
  EXPECT_EQ(grid.Cell(flexcpChecked, 1, 3), vb::Variant(flexChecked));
  EXPECT_EQ(grid.Row(), 1);

  VSFlexGrid other(nullptr, "fgTableControl");
  auto closed = std::make_shared<ado::Recordset>();
  // A recordset that was never opened cannot be read, so binding raises an error and leaves the
  // grid unbound.
  EXPECT_NE(ErrorNumberOf([&] { SetDataSource(other, closed); }), 0);
  EXPECT_EQ(DataSource(other), nullptr);
}

TEST_F(BoundGrid, EditsAreWrittenWhenTheRowIsLeft) {
  // This edit of record 1 stays pending until the recordset leaves that record.
  grid.UserCell(1, 2, "bln");
  // Editing row 2 moves the recordset to record 2, which writes record 1's edit.
  grid.UserCell(2, 3, "True");
  EXPECT_EQ(Stored(), (std::vector<std::string>{"Boolean bln True", "Long l False"}));
  grid.UserSelect(1);  // leaving row 2 writes it
  EXPECT_EQ(Stored(), (std::vector<std::string>{"Boolean bln True", "Long l True"}));
  // An empty string is stored for text, and Update writes it without a move.
  grid.SetTextMatrix(1, 2, "");  // from code too; an empty prefix
  rs->Update();
  EXPECT_EQ(Stored(), (std::vector<std::string>{"Boolean  True", "Long l True"}));
}

TEST_F(BoundGrid, AddItemAddsARecordAndRemoveItemDeletesOne) {
  // The Prefix text is empty, so Prefix stays Null, shown as "-" in Stored.
  grid.AddItem("Currency\t");
  EXPECT_EQ(grid.Row(), 3);  // the new record's row is current
  grid.SetTextMatrix(grid.Row(), 1, "Currency");
  rs->Update();
  // Currency sorts between Boolean and Long because Stored reads the table in name order.
  EXPECT_EQ(Stored(false), (std::vector<std::string>{"Boolean b", "Currency -", "Long l"}));
  grid.SetRow(1);
  // The grid row is removed and the record is deleted at once. The Update that follows has nothing
  // left to write for it.
  grid.RemoveItem(grid.Row());
  rs->Update();
  EXPECT_EQ(Stored(false), (std::vector<std::string>{"Currency -", "Long l"}));
  EXPECT_EQ(grid.TextMatrix(1, 1), "Long");
  // The row now current stands for its record: an edit there reaches that record.
  grid.SetTextMatrix(1, 2, "lng");
  // Moving away from the record writes the edit that was made through the grid.
  rs->MoveLast();
  rs->MoveFirst();
  EXPECT_EQ(Stored(false), (std::vector<std::string>{"Currency -", "Long lng"}));
}

}  // namespace
}  // namespace forms
