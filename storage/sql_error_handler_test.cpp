/*
 * Checks CSQLErrorHandler against a personal database that holds only the ErrorHandlerScheme table
 * and the rows each test inserts. Open pools that database and keeps a connection of its own, so
 * Rows reads the table back independently of the handler's readers. The tests cover the shape of
 * read results, including Null for an empty table or an unknown name. They also cover matching
 * that ignores case, writes that touch one row of a name or every row, writers that refuse empty
 * names, and names passed as plain text. The last two tests check the errors raised at creation
 * and when the table is gone.
 */
#include "storage/sql_error_handler.h"

#include <gtest/gtest.h>

#include "testing/addin_world.h"

namespace brevanto {
namespace {

using testing::ErrorOf;
using testing::StorageTest;

class SQLErrorHandlerTest : public StorageTest {
 protected:
  void Open(const std::string& rows) {
    // PoolPersonal builds Personal.MDB from the ErrorHandlerScheme schema plus these rows and
    // pools it open. The connection is taken from that pool entry, so Rows sees every write the
    // handler made.
    conn = PoolPersonal({"ErrorHandlerScheme"}, rows)->mConnectMDB();
  }
  // The rows as "name|header|footer|line|base|step|change|label", Null as "~".
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    // Each call runs a fresh query with no ORDER BY, so the expected vectors rely on the rows
    // coming back in the order they were inserted.
    for (auto rs = conn->Execute("SELECT * FROM ErrorHandlerScheme"); !rs->Eof(); rs->MoveNext()) {
      std::string row;
      // The eight fields are read by position, in the order the table defines them.
      for (int32_t k = 0; k < 8; ++k) {
        const vb::Variant& v = rs->Fields(k).Value();
        // No separator goes before field 0, so a row holding only the name 'Keep' reads
        // 'Keep|~|~|False|10|10|False|~'.
        row += (k ? "|" : "") + (v.IsNull() ? std::string("~") : v.ToString());
      }
      out.push_back(row);
    }
    return out;
  }
  ado::ConnectionPtr conn;
};

TEST_F(SQLErrorHandlerTest, AnEmptyTableGivesNullEverywhere) {
  Open("");
  CSQLErrorHandler table;
  // With no rows every reader gives Null, not an empty array.
  EXPECT_TRUE(table.GetTable().IsNull());
  EXPECT_TRUE(table.GetListNameError().IsNull());
  EXPECT_TRUE(table.GetRecordTable("Standard").IsNull());
}

TEST_F(SQLErrorHandlerTest, ReadsSchemesAsTheTableHoldsThem) {
  Open(
      "INSERT INTO ErrorHandlerScheme VALUES ('Standard', 'head', Null, Yes, 100, 5, No, 'L');"
      "INSERT INTO ErrorHandlerScheme (NameError) VALUES ('');"
      "INSERT INTO ErrorHandlerScheme (NameError, Header) VALUES ('Plain', 'h2');");
  CSQLErrorHandler table;

  // The upper-case lookup still finds 'Standard', so matching ignores case, while element 0 keeps
  // the name as stored.
  vb::Variant one = table.GetRecordTable("STANDARD");
  ASSERT_TRUE(one.IsArray());
  const vb::Array& scheme = one.GetArray();
  EXPECT_EQ(scheme.LBound(), 0);
  EXPECT_EQ(scheme.UBound(), 7);
  EXPECT_EQ(scheme(0), vb::Variant("Standard"));
  EXPECT_EQ(scheme(1), vb::Variant("head"));
  // A Null stored in the third column stays Null in the array; it is not turned into Empty or ''.
  EXPECT_TRUE(scheme(2).IsNull());
  EXPECT_EQ(scheme(3), vb::Variant(true));
  EXPECT_EQ(scheme(4), vb::Variant(int32_t{100}));
  EXPECT_EQ(scheme(5), vb::Variant(int32_t{5}));
  EXPECT_EQ(scheme(6), vb::Variant(false));
  EXPECT_EQ(scheme(7), vb::Variant("L"));

  // The nameless row takes no array row: the last row stays empty.
  vb::Variant all = table.GetTable();
  ASSERT_TRUE(all.IsArray());
  const vb::Array& rows = all.GetArray();
  // Three records give UBound 2 even though only two of them have a name.
  EXPECT_EQ(rows.UBound(1), 2);
  EXPECT_EQ(rows.UBound(2), 7);
  EXPECT_EQ(rows(0, 0), vb::Variant("Standard"));
  // 'Plain' was inserted third but lands at index 1, because the blank-named row before it took no
  // index.
  EXPECT_EQ(rows(1, 0), vb::Variant("Plain"));
  EXPECT_EQ(rows(1, 1), vb::Variant("h2"));
  EXPECT_EQ(rows(1, 4), vb::Variant(int32_t{10}));  // the table's default
  for (int32_t k = 0; k <= 7; ++k) EXPECT_TRUE(rows(2, k).IsEmpty()) << k;

  vb::Variant names = table.GetListNameError();
  ASSERT_TRUE(names.IsArray());
  // The name list has the same length as the table and the same trailing Empty slot.
  EXPECT_EQ(names.GetArray().UBound(), 2);
  EXPECT_EQ(names.GetArray()(0), vb::Variant("Standard"));
  EXPECT_EQ(names.GetArray()(1), vb::Variant("Plain"));
  EXPECT_TRUE(names.GetArray()(2).IsEmpty());

  // An unknown name gives Null, not an array of Empty elements.
  EXPECT_TRUE(table.GetRecordTable("Missing").IsNull());
}

TEST_F(SQLErrorHandlerTest, AMatchingRowWithoutNameGivesEightEmptyElements) {
  Open("INSERT INTO ErrorHandlerScheme (NameError, Header) VALUES ('', 'h');");
  // The empty name does match the blank-named row, yet none of its values are copied: not even
  // Header 'h' appears.
  vb::Variant one = CSQLErrorHandler().GetRecordTable("");
  ASSERT_TRUE(one.IsArray());
  ASSERT_EQ(one.GetArray().UBound(), 7);
  for (int32_t k = 0; k <= 7; ++k) EXPECT_TRUE(one.GetArray()(k).IsEmpty()) << k;
}

TEST_F(SQLErrorHandlerTest, UpdateRecordRewritesTheFirstRowInTheCallersLetters) {
  Open(
      "INSERT INTO ErrorHandlerScheme (NameError) VALUES ('Standard');"
      "INSERT INTO ErrorHandlerScheme (NameError) VALUES ('STANDARD');"
      "INSERT INTO ErrorHandlerScheme (NameError) VALUES ('Other');");
  CSQLErrorHandler table;
  // 'standard' matches both 'Standard' and 'STANDARD', but only the first row is rewritten, and it
  // takes the caller's spelling. The integers 1 and 0 read back as True and False.
  table.UpdateRecord("standard", "H", "F", 1, 100, 10, 0, "{MemberName}_Err");
  // An update for a name with no row adds nothing: the table still has three rows.
  table.UpdateRecord("Missing", "x", "x", 1, 1, 1, 1, "x");
  // The untouched rows show the table defaults: Null texts, False flags and 10 in both numeric
  // columns.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"standard|H|F|True|100|10|False|{MemberName}_Err",
                                              "STANDARD|~|~|False|10|10|False|~",
                                              "Other|~|~|False|10|10|False|~"}));
}

TEST_F(SQLErrorHandlerTest, WritersNeedTheirNames) {
  Open("INSERT INTO ErrorHandlerScheme (NameError) VALUES ('Keep');");
  CSQLErrorHandler table;
  table.InsertRecord("");
  // The arguments are (new name, old name); here the new one is empty.
  table.UpdateRecordKey("", "Keep");
  // Here the old name is empty, so no row can be renamed.
  table.UpdateRecordKey("New", "");
  table.DeleteRecord("");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Keep|~|~|False|10|10|False|~"}));
}

TEST_F(SQLErrorHandlerTest, InsertRenameAndDeleteWorkOnEveryRowOfTheName) {
  Open("");
  CSQLErrorHandler table;
  // A second row is added even though a name differing only in case exists, so two rows now answer
  // to 'twin'.
  table.InsertRecord("Twin");
  table.InsertRecord("twin");
  table.InsertRecord("Other");
  // Both 'Twin' and 'twin' become 'Pair', unlike UpdateRecord, which rewrites one row.
  table.UpdateRecordKey("Pair", "TWIN");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Pair|~|~|False|10|10|False|~",
                                              "Pair|~|~|False|10|10|False|~",
                                              "Other|~|~|False|10|10|False|~"}));
  // The lower-case 'pair' deletes both renamed rows and leaves 'Other'.
  table.DeleteRecord("pair");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Other|~|~|False|10|10|False|~"}));
}

TEST_F(SQLErrorHandlerTest, NamesFromOutsideNeverBecomeSql) {
  // Scheme names come from the user and from code received from others.
  Open("INSERT INTO ErrorHandlerScheme (NameError) VALUES ('Other');");
  CSQLErrorHandler table;
  // Double and single quotes and SQL fragments; each name must pass through all five operations as
  // plain text.
  for (const std::string name : {"Bob\"s scheme", "x\") OR (1=1", "it's", "a' OR 'a'='a",
                                 "x\"); DELETE FROM ErrorHandlerScheme; --"}) {
    SCOPED_TRACE(name);
    table.InsertRecord(name);
    vb::Variant one = table.GetRecordTable(name);
    ASSERT_TRUE(one.IsArray());
    // The stored name equals the input exactly, so no quote was doubled or stripped on the way.
    EXPECT_EQ(one.GetArray()(0).GetString(), name);
    table.UpdateRecord(name, "h", "f", 0, 1, 1, 0, "");
    EXPECT_EQ(table.GetRecordTable(name).GetArray()(1), vb::Variant("h"));
    table.UpdateRecordKey(name + "2", name);
    // After the rename the old name finds nothing.
    EXPECT_TRUE(table.GetRecordTable(name).IsNull());
    table.DeleteRecord(name + "2");
    // Only 'Other' is left after each pass, so no statement reached rows of another name.
    EXPECT_EQ(Rows().size(), 1u);
  }
  EXPECT_EQ(table.GetRecordTable("Other").GetArray()(0), vb::Variant("Other"));
}

TEST_F(SQLErrorHandlerTest, CreationNeedsThePersonalDatabaseInThePool) {
  // The fixture's pool exists but has no personal entry, so creation raises Invalid procedure
  // call.
  EXPECT_EQ(ErrorOf([] { CSQLErrorHandler table; }).Number(), vb::err::kInvalidProcedureCall);
  // With the pool itself gone, creation raises Object variable not set instead.
  gConnectionMDBs.reset();
  EXPECT_EQ(ErrorOf([] { CSQLErrorHandler table; }).Number(), vb::err::kObjectVariableNotSet);
}

// A personal database without the table: the engine's error reaches the caller with the
// database's file named beside the table, for reads and writes alike.
TEST_F(SQLErrorHandlerTest, DatabaseFailuresReachTheCallerNamingTheFile) {
  Open("");
  CSQLErrorHandler table;
  // The table is dropped after the handler was made, so construction succeeds and only the later
  // calls fail.
  conn->Execute("DROP TABLE ErrorHandlerScheme");
  // The path is read from the connection, so the expected message fits wherever the scratch folder
  // lies.
  const std::string file = conn->Properties("Data Source").Value.ToString();
  for (const vb::Error& e :
       {ErrorOf([&] { table.GetTable(); }), ErrorOf([&] { table.InsertRecord("x"); })}) {
    EXPECT_EQ(e.Number(), ado::err::kProvider);
    EXPECT_EQ(e.Description(),
              "The Microsoft Jet database engine cannot find the input table or query "
              "'ErrorHandlerScheme'.  Make sure it exists and that its name is spelled correctly. "
              "(in the personal database '" +
                  file + "')");
  }
}

}  // namespace
}  // namespace brevanto
