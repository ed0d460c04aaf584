/*
 * Tests the opening, checking and closing of one library connection and the case-blind pool of
 * connections, against database files the fixture builds; every message box is recorded in mBoxes,
 * and each call expected to show one is preceded by AnswerOk. A library passes only when the Tree,
 * List and NameMDB queries all run, in that order, unless its name is exactly the personal one. A
 * failed open returns false after one message and leaves the error state cleared. The pool keeps
 * insertion order, counts positions from 1, and lets collection errors reach the caller.
 */
#include "storage/connection_mdb.h"

#include <gtest/gtest.h>

#include "testing/addin_world.h"

namespace brevanto {
namespace {

using testing::ErrorOf;
using testing::StorageTest;

// Every test starts with a library built from Library.sql, so its path in library is a file that
// passes the table check.
class ConnectionMDBTest : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    library = MakeFromSources("Library.MDB", {"Library.sql"});
  }

  // Names the entry without opening it, so each test decides when OpenConnection runs and what it
  // holds beforehand.
  std::unique_ptr<cConnectionMDB> Named(const std::string& name, const std::string& path) {
    auto entry = std::make_unique<cConnectionMDB>();
    entry->NameConnect(name);
    entry->FileName(path);
    return entry;
  }

  std::string library;
};

// The expected values are the ones OpenConnection sets; the Data Source matches the library path
// unchanged, and no message box means all three tables passed.
TEST_F(ConnectionMDBTest, OpensALibraryWithClientCursors) {
  auto entry = Named("Brevantix", library);
  ASSERT_TRUE(entry->OpenConnection());
  const ado::ConnectionPtr& conn = entry->mConnectMDB();
  ASSERT_TRUE(conn);
  EXPECT_EQ(conn->State(), ado::adStateOpen);
  EXPECT_EQ(conn->Provider(), "Microsoft.Jet.OLEDB.4.0");
  EXPECT_EQ(conn->Properties("Data Source").Value.GetString(), library);
  EXPECT_EQ(conn->CursorLocation(), ado::adUseClient);
  EXPECT_TRUE(mBoxes.prompts.empty());
}

// FileName keeps the backslash form as given; only the engine receives the native path, so the
// open succeeds.
TEST_F(ConnectionMDBTest, APathWrittenWithBackslashesOpens) {
  std::string windowsStyle = library;
  for (char& c : windowsStyle) {
    if (c == '/') c = '\\';
  }
  auto entry = Named("UserConnect1", windowsStyle);
  EXPECT_TRUE(entry->OpenConnection());
  EXPECT_EQ(entry->FileName(), windowsStyle);
}

// Each pair leaves one of the two names empty. OpenConnection calls CloseConnection first, which
// does not drop a connection that is not open, so the held pointer survives the early false.
TEST_F(ConnectionMDBTest, AnEmptyNameOpensNothingAndSaysNothing) {
  for (auto [name, path] : {std::pair<std::string, std::string>{"", library},
                            std::pair<std::string, std::string>{"Brevantix", ""}}) {
    auto entry = Named(name, path);
    // A connection that is held but not open is what CloseConnection leaves in place.
    auto held = std::make_shared<ado::Connection>();
    entry->mConnectMDB(held);
    EXPECT_FALSE(entry->OpenConnection());
    EXPECT_EQ(entry->mConnectMDB(), held);
  }
  EXPECT_TRUE(mBoxes.prompts.empty());
}

// The personal check is an exact, case-sensitive comparison, so this file, which has no Tree
// table, passes only under the exact personal name.
TEST_F(ConnectionMDBTest, OnlyThePersonalDatabaseSkipsTheTableCheck) {
  const std::string personal =
      MakeDatabase("Personal.MDB", "CREATE TABLE FormatText (KeyWords TEXT(50));");
  EXPECT_TRUE(Named("PersonalBrevantix", personal)->OpenConnection());
  EXPECT_TRUE(mBoxes.prompts.empty());

  // The same name in other letters is just another library, and this file is none.
  AnswerOk();
  auto entry = Named("personalBrevantix", personal);
  EXPECT_FALSE(entry->OpenConnection());
  ASSERT_EQ(mBoxes.prompts.size(), 1u);
  const std::string& prompt = mBoxes.prompts[0];
  EXPECT_NE(prompt.find("\r\nFile: " + personal + "\r\nTable: Tree"), std::string::npos) << prompt;
  // Tree comes first in the checked tables, so the message ends with its name; "Table: Tree" is 11
  // characters.
  EXPECT_EQ(prompt.substr(prompt.size() - 11), "Table: Tree");
  EXPECT_EQ(mBoxes.titles[0], "Brevanto");
  EXPECT_EQ(mBoxes.styles[0], forms::vbOKOnly);
  // The table check leaves the connection open.
  ASSERT_TRUE(entry->mConnectMDB());
  EXPECT_EQ(entry->mConnectMDB()->State(), ado::adStateOpen);
}

// NoList has Tree and NameMDB but lacks List, so List is the table reported even though a later
// table exists.
TEST_F(ConnectionMDBTest, TheFirstMissingTableIsTheOneReported) {
  const std::string noList =
      MakeDatabase("NoList.MDB",
                   "CREATE TABLE Tree (ID COUNTER, Name TEXT(255), lft LONG, "
                   "rgt LONG, Root LONG);"
                   "CREATE TABLE NameMDB (Name TEXT(50));");
  AnswerOk();
  EXPECT_FALSE(Named("UserConnect1", noList)->OpenConnection());
  ASSERT_EQ(mBoxes.prompts.size(), 1u);
  EXPECT_EQ(mBoxes.prompts[0].substr(mBoxes.prompts[0].rfind("\r\n") + 2), "Table: List");

  // A column missing counts as the table missing.
  const std::string oldList =
      MakeDatabase("OldList.MDB",
                   "CREATE TABLE Tree (ID COUNTER, Name TEXT(255), lft LONG, rgt LONG, Root LONG);"
                   "CREATE TABLE List (Id LONG, [Text] MEMO);");
  AnswerOk();
  EXPECT_FALSE(Named("UserConnect2", oldList)->OpenConnection());
  ASSERT_EQ(mBoxes.prompts.size(), 2u);
  EXPECT_EQ(mBoxes.prompts[1].substr(mBoxes.prompts[1].rfind("\r\n") + 2), "Table: List");
}

// The connection object is created before Open fails, so a closed connection stays held, and the
// cleared error leaves Number at 0.
TEST_F(ConnectionMDBTest, AMissingFileIsReportedOnceAndLeavesAClosedConnection) {
  AnswerOk();
  auto entry = Named("UserConnect1", File("Gone.MDB"));
  EXPECT_FALSE(entry->OpenConnection());
  ASSERT_EQ(mBoxes.prompts.size(), 1u);
  EXPECT_NE(mBoxes.prompts[0].find("Gone.MDB"), std::string::npos);
  ASSERT_TRUE(entry->mConnectMDB());
  EXPECT_EQ(entry->mConnectMDB()->State(), ado::adStateClosed);
  EXPECT_EQ(vb::Err().Number, 0);
}

// Each open closes and releases the previous connection first, so the first object ends closed and
// a new one is held.
TEST_F(ConnectionMDBTest, OpeningAgainClosesTheFirstConnection) {
  auto entry = Named("Brevantix", library);
  ASSERT_TRUE(entry->OpenConnection());
  ado::ConnectionPtr first = entry->mConnectMDB();
  ASSERT_TRUE(entry->OpenConnection());
  EXPECT_NE(entry->mConnectMDB(), first);
  EXPECT_EQ(first->State(), ado::adStateClosed);
  EXPECT_EQ(entry->mConnectMDB()->State(), ado::adStateOpen);

  entry->CloseConnection();
  EXPECT_FALSE(entry->mConnectMDB());
  entry->CloseConnection();  // nothing held: nothing to do
}

// Positions count from 1, so item(2) is the second name added; keys match in any letter case.
TEST_F(ConnectionMDBTest, ThePoolIsKeyedWithoutRegardToCaseInInsertionOrder) {
  cConnectionMDBs pool;
  for (const char* name : {"Brevantix", "PersonalBrevantix", "UserConnect1", "UserConnect2"}) {
    auto entry = std::make_shared<cConnectionMDB>();
    entry->NameConnect(name);
    pool.Add(entry, name);
  }
  EXPECT_EQ(pool.Count(), 4);
  EXPECT_EQ(pool.item("PERSONALBREVANTIX")->NameConnect(), "PersonalBrevantix");
  EXPECT_EQ(pool.item(2)->NameConnect(), "PersonalBrevantix");
  EXPECT_EQ(
      ErrorOf([&] { pool.Add(std::make_shared<cConnectionMDB>(), "personalbrevantix"); }).Number(),
      vb::err::kKeyAlreadyAssociated);
  EXPECT_EQ(ErrorOf([&] { pool.item("UserConnect9"); }).Number(), vb::err::kInvalidProcedureCall);
  EXPECT_EQ(ErrorOf([&] { pool.Remove("UserConnect9"); }).Number(), vb::err::kInvalidProcedureCall);
  EXPECT_EQ(ErrorOf([&] { pool.item(5); }).Number(), vb::err::kSubscriptOutOfRange);

  pool.Remove("usercONNECT1");
  std::vector<std::string> order;
  for (const auto& entry : pool.NewEnum()) order.push_back(entry->NameConnect());
  EXPECT_EQ(order, (std::vector<std::string>{"Brevantix", "PersonalBrevantix", "UserConnect2"}));
  // Position 1 is Brevantix at this point, so removing it moves PersonalBrevantix to position 1.
  pool.Remove(1);
  EXPECT_EQ(pool.item(1)->NameConnect(), "PersonalBrevantix");

  pool.Clear();
  EXPECT_EQ(pool.Count(), 0);
  EXPECT_TRUE(pool.NewEnum().empty());
}

// The failed open removes its pool entry and its list row, so the list keeps one row, Brevantix at
// index 0, and only one message box appears.
TEST_F(ConnectionMDBTest, AListedDatabaseThatFailsIsDroppedFromPoolAndList) {
  gConnectReestr->SaveConnect("Brevantix", library);
  gConnectReestr->SaveConnect("UserConnect1", File("Gone.MDB"));

  EXPECT_TRUE(OpenListedDatabase(*gConnectionMDBs, gConnectReestr.get(), "Brevantix", library));
  AnswerOk();
  EXPECT_FALSE(
      OpenListedDatabase(*gConnectionMDBs, gConnectReestr.get(), "UserConnect1", File("Gone.MDB")));
  EXPECT_EQ(mBoxes.prompts.size(), 1u);
  EXPECT_EQ(gConnectionMDBs->Count(), 1);
  EXPECT_EQ(gConnectionMDBs->item("Brevantix")->mConnectMDB()->State(), ado::adStateOpen);
  vb::Variant list = gConnectReestr->GetAllConnect();
  ASSERT_TRUE(list.IsArray());
  EXPECT_EQ(list.GetArray().UBound(1), 0);
  EXPECT_EQ(list.GetArray()(0, 0).GetString(), "Brevantix");
}

}  // namespace
}  // namespace brevanto
