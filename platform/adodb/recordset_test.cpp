/*
 * Tests how a recordset opened on the sample tree moves between records, describes its fields,
 * adds, edits, deletes, filters and finds records, and reopens. Each test starts from the tree
 * that SetUp adds. Errors are checked by the number ErrorOf returns. Movement relies on one fixed
 * row order, IDs 1, 2, 4, 3, 5, which comes from ordering by lft.
 */
#include <gtest/gtest.h>

#include "platform/adodb/adodb.h"
#include "testing/jet_library.h"

namespace ado {
namespace {

using testing::ErrorOf;
using testing::LibraryTest;

// Each test gets the library's connection `conn` and a sample Tree table with five rows.
class RecordsetTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    AddSampleTree();
  }

  // The defaults give a scrollable, updatable recordset. The columns are in a fixed order, so
  // Fields(0) is ID.
  RecordsetPtr OpenTree(CursorTypeEnum cursor = adOpenStatic,
                        LockTypeEnum lock = adLockOptimistic) {
    auto rs = std::make_shared<Recordset>();
    rs->Open("SELECT ID, Name, lft, rgt, Root FROM Tree ORDER BY lft", conn, cursor, lock, -1);
    return rs;
  }
};

// After the last record the position is adPosEOF, and both moving on and reading a field raise
// kNoCurrentRecord.
TEST_F(RecordsetTest, MovesThroughTheRowsAndStopsAtTheEnds) {
  auto rs = OpenTree();
  EXPECT_EQ(rs->RecordCount(), 5);
  EXPECT_FALSE(rs->Bof());
  EXPECT_EQ(rs->AbsolutePosition(), 1);
  std::vector<int32_t> ids;
  // Field names are looked up without regard to case, so "id" finds the ID column.
  for (; !rs->Eof(); rs->MoveNext()) ids.push_back(rs->Fields("id").Value().GetLong());
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 4, 3, 5}));
  EXPECT_EQ(rs->AbsolutePosition(), adPosEOF);
  EXPECT_EQ(ErrorOf([&] { rs->MoveNext(); }).Number(), err::kNoCurrentRecord);
  EXPECT_EQ(ErrorOf([&] { rs->Fields("Name").Value(); }).Number(), err::kNoCurrentRecord);

  rs->MoveLast();
  EXPECT_EQ(rs->Fields(0).Value().GetLong(), 5);
  rs->MovePrevious();
  EXPECT_EQ(rs->Fields(0).Value().GetLong(), 3);
  rs->MoveFirst();
  // Stepping back from the first record lands on Bof rather than raising an error. Only a further
  // step back from Bof raises one.
  rs->MovePrevious();
  EXPECT_TRUE(rs->Bof());
  EXPECT_EQ(ErrorOf([&] { rs->MovePrevious(); }).Number(), err::kNoCurrentRecord);
  // Positions count from 1, so position 3 is the third row in lft order, ID 4.
  rs->SetAbsolutePosition(3);
  EXPECT_EQ(rs->Fields("Name").Value().GetString(), "rec A");
}

TEST_F(RecordsetTest, FieldsDescribeTheirColumns) {
  auto rs = OpenTree();
  ASSERT_EQ(rs->GetFields().Count(), 5);
  EXPECT_EQ(rs->Fields(1).Name(), "Name");
  // The type and size come from the column's definition. Name is 255-character text, read back as
  // adVarWChar.
  EXPECT_EQ(rs->Fields("NAME").Type(), adVarWChar);
  EXPECT_EQ(rs->Fields("Name").DefinedSize(), 255);
  EXPECT_EQ(rs->Fields("ID").Type(), adInteger);
  EXPECT_EQ(rs->Fields("ID").Value().Type(), vb::VarType::Long);
  EXPECT_EQ(ErrorOf([&] { rs->Fields("Nope"); }).Number(), err::kItemNotFound);
  // The five fields are numbered 0 to 4, so index 5 is reported like an unknown name.
  EXPECT_EQ(ErrorOf([&] { rs->Fields(5); }).Number(), err::kItemNotFound);

  auto list = std::make_shared<Recordset>();
  // Only Id is given, so the other columns of the new row stay Null.
  conn->Execute("INSERT INTO List (Id) VALUES (4)");
  list->Open(
      "SELECT Id, Text, TitleObj, TextObj, CompObj, NameObj, ClassObj, TextUserNotes FROM List",
      conn, adOpenStatic, adLockOptimistic, -1);
  EXPECT_TRUE(list->Fields("NameObj").Value().IsNull());
  // DefinedSize reports the declared text length of the column, not the length of the stored
  // value.
  EXPECT_EQ(list->Fields("ClassObj").DefinedSize(), 3);
  EXPECT_EQ(list->Fields("Text").Type(), adLongVarWChar);
}

TEST_F(RecordsetTest, EmptyRecordsetIsAtBothEnds) {
  auto rs = std::make_shared<Recordset>();
  // No row has ID 99, so the recordset opens with no records.
  rs->Open("SELECT * FROM Tree WHERE ID = 99", conn, adOpenStatic, adLockOptimistic);
  EXPECT_TRUE(rs->Bof());
  EXPECT_TRUE(rs->Eof());
  EXPECT_EQ(rs->RecordCount(), 0);
  // Update is included because, with no current record, there is nothing to write. It fails the
  // same way as a move.
  for (auto move : {&Recordset::MoveFirst, &Recordset::MoveLast, &Recordset::MoveNext,
                    &Recordset::MovePrevious, &Recordset::Update}) {
    EXPECT_EQ(ErrorOf([&] { ((*rs).*move)(); }).Number(), err::kNoCurrentRecord);
  }
}

TEST_F(RecordsetTest, AddNewGivesTheAutoNumberKeyAfterUpdate) {
  auto rs = OpenTree();
  rs->AddNew();
  EXPECT_EQ(rs->EditMode(), adEditAdd);
  // Assigning to a field starts an edit of the added record. Nothing reaches the table before
  // Update.
  rs->Fields("Name") = "New Folder";
  rs->Fields("lft") = 10;
  // The text "11" is converted to the integer column's type.
  rs->Fields("rgt").SetValue(vb::Variant("11"));
  rs->Update();
  EXPECT_EQ(rs->EditMode(), adEditNone);
  // The autonumber key is only known after Update writes the row. With five rows already present,
  // the next key is 6.
  EXPECT_EQ(rs->Fields("ID").Value().GetLong(), 6);
  // Root was not set, so its value comes from the table's default once the row is stored.
  EXPECT_EQ(rs->Fields("Root").Value().GetLong(), 0) << "the column default is read back";
  EXPECT_EQ(rs->RecordCount(), 6);
  EXPECT_EQ(Scalar("SELECT rgt FROM Tree WHERE Name = 'new folder'").GetLong(), 11);

  // A cancelled addition leaves nothing behind.
  rs->AddNew();
  // CancelUpdate drops the pending new record, so neither the recordset nor the table counts it.
  rs->Fields("Name") = "Gone";
  rs->CancelUpdate();
  EXPECT_EQ(rs->RecordCount(), 6);
  EXPECT_EQ(Scalar("SELECT Count(*) FROM Tree").GetLong(), 6);
}

TEST_F(RecordsetTest, EditsAreWrittenByTheRowKeyAndOnMoving) {
  auto rs = OpenTree();
  // Find searches from the current record, here the first, so ID 3 is found further on.
  rs->Find("ID = 3");
  ASSERT_FALSE(rs->Eof());
  rs->Fields("Name") = "Documents";
  EXPECT_EQ(rs->EditMode(), adEditInProgress);
  // OriginalValue keeps the stored value while the edit is pending.
  EXPECT_EQ(rs->Fields("Name").OriginalValue().GetString(), "Docs");
  rs->MoveNext();  // moving stores the edit
  EXPECT_EQ(Scalar("SELECT Name FROM Tree WHERE ID = 3").GetString(), "Documents");

  rs->MoveFirst();
  rs->Fields("Name") = "changed";
  // Cancelling restores the field from the stored row and writes nothing.
  rs->CancelUpdate();
  EXPECT_EQ(rs->Fields("Name").Value().GetString(), "root");
  EXPECT_EQ(Scalar("SELECT Name FROM Tree WHERE ID = 1").GetString(), "root");

  // A table without a key column in the query is still written back row for row.
  conn->Execute("INSERT INTO NameMDB (Name) VALUES ('Second')");
  auto names = std::make_shared<Recordset>();
  // The query selects only Name, so the row to write is identified by something other than a
  // selected key column.
  names->Open("SELECT Name FROM NameMDB", conn, adOpenDynamic, adLockOptimistic);
  names->MoveLast();
  names->Fields("Name") = "Renamed";
  names->Update();
  // Only the last row is renamed. The first row, named 'User Database', keeps its name.
  EXPECT_EQ(Scalar("SELECT Count(*) FROM NameMDB WHERE Name = 'User Database'").GetLong(), 1);
  EXPECT_EQ(Scalar("SELECT Count(*) FROM NameMDB WHERE Name = 'renamed'").GetLong(), 1);
  EXPECT_EQ(names->GetFields().Count(), 1) << "the row key is not a field";
}

TEST_F(RecordsetTest, RefusesValuesTheFieldDoesNotTake) {
  auto rs = OpenTree();
  // 256 characters is one more than the field's DefinedSize of 255.
  vb::Error e = ErrorOf([&] { rs->Fields("Name") = std::string(256, 'x'); });
  EXPECT_NE(e.Description().find("field is too small"), std::string::npos);
  // Text that cannot be converted to the integer column raises kMultipleStep rather than a type
  // error.
  EXPECT_EQ(ErrorOf([&] { rs->Fields("lft") = "abc"; }).Number(), err::kMultipleStep);
  // A refused assignment does not start an edit, so Close has nothing pending to write.
  EXPECT_EQ(rs->EditMode(), adEditNone);
  EXPECT_NO_THROW(rs->Close()) << "no edit is pending";
}

TEST_F(RecordsetTest, ReadOnlyAndComputedRecordsetsRefuseUpdates) {
  // An adLockReadOnly recordset refuses even the first assignment.
  auto rs = OpenTree(adOpenStatic, adLockReadOnly);
  EXPECT_EQ(ErrorOf([&] { rs->Fields("Name") = "x"; }).Number(), err::kNotSupported);
  auto grouped = std::make_shared<Recordset>();
  // Rows built by GROUP BY do not map to stored rows, so adding to them is refused.
  grouped->Open("SELECT Root, Count(*) AS n FROM Tree GROUP BY Root", conn, adOpenStatic,
                adLockOptimistic);
  EXPECT_EQ(grouped->Fields("n").Type(), adInteger);
  EXPECT_EQ(ErrorOf([&] { grouped->AddNew(); }).Number(), err::kNotSupported);
}

TEST_F(RecordsetTest, DeleteRemovesTheRowAtOnce) {
  auto rs = OpenTree();
  // The match ignores case: 'REC A' finds the row named "rec A", ID 4.
  rs->Find("Name = 'REC A'");
  rs->Delete();
  EXPECT_EQ(rs->RecordCount(), 4);
  // After a delete there is no current record until the next move.
  EXPECT_EQ(ErrorOf([&] { rs->Fields("Name").Value(); }).Number(), err::kNoCurrentRecord);
  rs->MoveNext();
  EXPECT_EQ(rs->Fields("ID").Value().GetLong(), 3) << "the record after the deleted one";
  EXPECT_EQ(Scalar("SELECT Count(*) FROM Tree").GetLong(), 4);
}

TEST_F(RecordsetTest, FilterRestrictsTheRecordsAndTheirCount) {
  auto rs = std::make_shared<Recordset>();
  rs->Open(
      "SELECT K2.ID, K2.Name, COUNT(*) AS lvl  FROM Tree as K1, Tree as K2, Tree as K3 WHERE "
      "(K2.lft BETWEEN K1.lft AND K1.rgt) AND (K1.lft BETWEEN K3.lft AND K3.rgt) AND (K3.ID = 1) "
      "GROUP BY K2.lft, K2.ID, K2.Name  ORDER BY COUNT(*), K2.ID",
      conn, adOpenStatic, adLockOptimistic, -1);
  EXPECT_EQ(rs->RecordCount(), 5);
  // The filter hides records from RecordCount and movement, and puts the recordset on the first
  // visible record.
  rs->SetFilter("lvl = 2");
  EXPECT_EQ(rs->RecordCount(), 2);
  EXPECT_EQ(rs->Fields("ID").Value().GetLong(), 2);
  rs->MoveNext();
  EXPECT_EQ(rs->Fields("ID").Value().GetLong(), 3);
  // AND binds before OR here.
  rs->SetFilter("lvl = 3 AND Name LIKE 'rec*' OR ID = 1");
  EXPECT_EQ(rs->RecordCount(), 3);
  rs->SetFilter("lvl = 9");
  EXPECT_TRUE(rs->Bof() && rs->Eof());
  // adFilterNone is passed as a number inside a Variant. It clears the filter just as an empty
  // string does.
  rs->SetFilter(vb::Variant(int32_t{adFilterNone}));
  EXPECT_EQ(rs->RecordCount(), 5);
  rs->SetFilter("lvl = 2");
  rs->SetFilter("");
  EXPECT_EQ(rs->RecordCount(), 5);
  // A filter on an unknown field raises kArgumentsWrong and leaves the previous filter in place.
  EXPECT_EQ(ErrorOf([&] { rs->SetFilter("nofield = 2"); }).Number(), err::kArgumentsWrong);
  EXPECT_EQ(rs->RecordCount(), 5) << "a refused filter changes nothing";
}

TEST_F(RecordsetTest, FindSearchesFromTheCurrentRecord) {
  auto rs = OpenTree();
  rs->Find("ID = 5");
  EXPECT_EQ(rs->Fields("Name").Value().GetString(), "rec B");
  rs->Find("ID = 2");  // behind the current record: not found going forward
  EXPECT_TRUE(rs->Eof());
  // Once Find has run off the end there is no record to search from.
  EXPECT_EQ(ErrorOf([&] { rs->Find("ID = 2"); }).Number(), err::kNoCurrentRecord);
  rs->MoveLast();
  // With adSearchBackward the search runs from the last record towards the first.
  rs->Find("Name = 'tools'", 0, adSearchBackward);
  EXPECT_EQ(rs->Fields("ID").Value().GetLong(), 2);
  // A skip of 1 starts the search one record past the current one (ID 2). The search then passes
  // over ID 4 and finds ID 3.
  rs->Find("Root = 1", 1);
  EXPECT_EQ(rs->Fields("ID").Value().GetLong(), 3);
}

TEST_F(RecordsetTest, CloseReopenAndRequery) {
  auto rs = OpenTree();
  rs->Close();
  EXPECT_EQ(rs->State(), adStateClosed);
  EXPECT_EQ(ErrorOf([&] { rs->RecordCount(); }).Number(), err::kObjectClosed);
  // Open without arguments reopens with the source and connection given before.
  rs->Open();
  EXPECT_EQ(rs->State(), adStateOpen);
  EXPECT_EQ(rs->RecordCount(), 5);
  EXPECT_EQ(ErrorOf([&] { rs->Open(); }).Number(), err::kObjectOpen);
  conn->Execute("DELETE FROM Tree WHERE Root = 0");
  // Requery runs the query again, so rows deleted through the connection disappear from the
  // recordset.
  rs->Requery();
  EXPECT_EQ(rs->RecordCount(), 3);

  auto table = std::make_shared<Recordset>();
  // With adCmdTable the source is a table name, and every row of that table is read.
  table->Open("NameMDB", conn, adOpenStatic, adLockReadOnly, adCmdTable);
  EXPECT_EQ(table->Fields("Name").Value().GetString(), "User Database");
}

TEST_F(RecordsetTest, ForwardOnlyCursorsDoNotGoBack) {
  auto server = std::make_shared<Connection>();
  // This is a second connection opened with a connection string on the library's database file,
  // `path`. A forward-only cursor keeps its type there.
  server->Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
  auto rs = std::make_shared<Recordset>();
  rs->Open("SELECT * FROM Tree", server, adOpenForwardOnly, adLockReadOnly);
  EXPECT_EQ(rs->RecordCount(), 5);
  rs->MoveNext();
  // A forward-only cursor still reports its RecordCount, but stepping back raises kBackwardFetch.
  EXPECT_EQ(ErrorOf([&] { rs->MovePrevious(); }).Number(), err::kBackwardFetch);
  // On a client-side connection every cursor is static.
  auto client = std::make_shared<Recordset>();
  // The same request on `conn` becomes static, so the MoveLast and MovePrevious that follow must
  // not raise.
  client->Open("SELECT * FROM Tree", conn, adOpenForwardOnly, adLockReadOnly);
  EXPECT_EQ(client->CursorType(), adOpenStatic);
  client->MoveLast();
  client->MovePrevious();
}

}  // namespace
}  // namespace ado
