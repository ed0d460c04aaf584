/*
 * Tests the ADO-style Connection, Command and Recordset over a database file: how it opens and
 * refuses files, reads connection strings and properties, compares text, stores yes/no values,
 * cascades, keeps memo bytes, limits text length, nests transactions, flushes folders after
 * commits and reports disk failures. Most tests use the LibraryTest fixture's open conn, its path
 * and folder, and its Scalar helper. The DiskErrors tests build their own scratch database and
 * make a chosen file call fail through FailingDisk. Errors are caught with ErrorOf and checked by
 * number and description.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/adodb/adodb.h"
#include "platform/system/write_batch.h"
#include "testing/failing_disk.h"
#include "testing/jet_library.h"

namespace ado {
namespace {

using testing::ErrorOf;
using testing::LibraryTest;

// Binary mode keeps every byte, and an empty string makes an empty file. The stream is a
// temporary, so it closes at the end of the statement and the file is complete before the caller
// opens it.
void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Opens through the Data Source property instead of a connection string, so a failure surfaces as
// Open's own error. It returns a shared pointer because recordsets share ownership of the
// connection.
ConnectionPtr OpenFile(const std::string& file) {
  auto c = std::make_shared<Connection>();
  c->Properties("Data Source").Value = file;
  c->Open();
  return c;
}

// Open must not create a database in place of a missing one, and the connection must stay closed
// after the error.
TEST_F(LibraryTest, OpenRefusesAMissingFileAndCreatesNothing) {
  std::string missing = (folder / "Nothing.MDB").string();
  auto c = std::make_shared<Connection>();
  c->Properties("Data Source").Value = missing;
  vb::Error e = ErrorOf([&] { c->Open(); });
  EXPECT_EQ(e.Number(), err::kProvider);
  EXPECT_EQ(e.Description(), "Could not find file '" + missing + "'.");
  EXPECT_EQ(c->State(), adStateClosed);
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(LibraryTest, OpenRefusesFilesThatAreNoDatabase) {
  // Three cases: an empty file, 18 bytes that start with a header-like text and then stop, and
  // 8192 bytes of 'x'. The size check afterwards proves that Open neither wrote to nor truncated a
  // file it refused.
  for (const std::string& bytes :
       {std::string(), std::string("Standard Jet DB\0\0\0", 18), std::string(8192, 'x')}) {
    std::filesystem::path p = folder / "Other.MDB";
    WriteFile(p, bytes);
    auto c = std::make_shared<Connection>();
    vb::Error e = ErrorOf(
        [&] { c->Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + p.string() + ";"); });
    EXPECT_EQ(e.Number(), err::kProvider);
    EXPECT_EQ(e.Description(), "Unrecognized database format '" + p.string() + "'.");
    EXPECT_EQ(c->State(), adStateClosed);
    EXPECT_EQ(std::filesystem::file_size(p), bytes.size()) << "the file was changed";
  }
}

// Property names are found without regard to case, and the quotes around the path are dropped. A
// second Open raises kObjectOpen, and Execute after Close raises kObjectClosed.
TEST_F(LibraryTest, ConnectionStringAndProperties) {
  auto c = std::make_shared<Connection>();
  c->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"" + path + "\";");
  EXPECT_EQ(c->Properties("data source").Value.GetString(), path);
  c->Open();
  EXPECT_EQ(c->State(), adStateOpen);
  EXPECT_EQ(ErrorOf([&] { c->Open(); }).Number(), err::kObjectOpen);
  c->Close();
  EXPECT_EQ(c->State(), adStateClosed);
  EXPECT_EQ(ErrorOf([&] { c->Execute("SELECT 1"); }).Number(), err::kObjectClosed);

  // An unknown property raises kItemNotFound, and an unknown connection-string key gives the
  // "installable ISAM" text. Another provider is accepted when it is set and fails only at Open,
  // with kProviderNotFound.
  EXPECT_EQ(ErrorOf([&] { c->Properties("No Such Property"); }).Number(), err::kItemNotFound);
  EXPECT_EQ(ErrorOf([&] { c->SetConnectionString("Bogus Key=1"); }).Description(),
            "Could not find installable ISAM.");
  auto other = std::make_shared<Connection>();
  other->SetProvider("SQLOLEDB");
  other->Properties("Data Source").Value = path;
  EXPECT_EQ(ErrorOf([&] { other->Open(); }).Number(), err::kProviderNotFound);
}

// The connection string read back drops the password but keeps the data source.
TEST_F(LibraryTest, PasswordsAreNotHandedBackInTheConnectionString) {
  auto c = std::make_shared<Connection>();
  c->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path +
                         ";Jet OLEDB:Database Password=secret");
  EXPECT_EQ(c->ConnectionString().find("secret"), std::string::npos);
  EXPECT_NE(c->ConnectionString().find(path), std::string::npos);
}

// Each name is bound through a one-parameter command. Equality ignores case, accented letters
// included, and it is not a prefix match: 'alph' finds nothing.
TEST_F(LibraryTest, TextComparesAndSortsWithoutRegardToCase) {
  for (const char* name : {"beta", "Alpha", "ÉCOLE", "gamma", "Delta"}) {
    auto cmd = std::make_shared<Command>();
    cmd->SetActiveConnection(conn);
    cmd->SetCommandText("INSERT INTO NameMDB (Name) VALUES (@Name)");
    cmd->Execute(vb::Variant(name));
  }
  EXPECT_EQ(Scalar("SELECT Count(*) FROM NameMDB WHERE Name = \"ALPHA\"").GetLong(), 1);
  EXPECT_EQ(Scalar("SELECT Count(*) FROM NameMDB WHERE Name = 'école'").GetLong(), 1);
  EXPECT_EQ(Scalar("SELECT Count(*) FROM NameMDB WHERE Name = 'alph'").GetLong(), 0);

  // Field names ignore case too ("NAME"). "User Database" is a row that was there before the
  // inserts. The sort ignores case, so "beta" lands between "Alpha" and "Delta".
  auto rs = conn->Execute("SELECT Name FROM NameMDB ORDER BY Name");
  std::vector<std::string> order;
  for (; !rs->Eof(); rs->MoveNext()) order.push_back(rs->Fields("NAME").Value().GetString());
  EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "beta", "Delta", "ÉCOLE", "gamma",
                                             "User Database"}));

  // The runtime's one case rule: "ß" is "ss"; a malformed byte is itself.
  conn->Execute("INSERT INTO NameMDB (Name) VALUES ('Straße')");
  // 'Strase' finding nothing shows that folding turns ß into two letters; it does not drop a
  // letter.
  EXPECT_EQ(Scalar("SELECT Count(*) FROM NameMDB WHERE Name = 'STRASSE'").GetLong(), 1);
  EXPECT_EQ(Scalar("SELECT Count(*) FROM NameMDB WHERE Name = 'Strase'").GetLong(), 0);
}

// Yes, False and a bound true all store. Two rows equal -1, CommandButton and TextBox, so true is
// kept as -1, not 1.
TEST_F(LibraryTest, YesNoIsStoredAsMinusOneAndZero) {
  conn->Execute("CREATE TABLE ControlType (Name TEXT(50), Prefix TEXT(10), Enable YESNO)");
  conn->Execute("INSERT INTO ControlType VALUES ('CommandButton', 'cmd', Yes)");
  conn->Execute("INSERT INTO ControlType VALUES ('Label', 'lbl', False)");
  auto cmd = std::make_shared<Command>();
  cmd->SetActiveConnection(conn);
  cmd->SetCommandText("INSERT INTO ControlType VALUES (@n, @p, @e)");
  cmd->Execute(std::vector<vb::Variant>{"TextBox", "txt", true});

  EXPECT_EQ(Scalar("SELECT Count(*) FROM ControlType WHERE Enable = -1").GetLong(), 2);
  EXPECT_EQ(
      Scalar("SELECT CAST(Enable AS INTEGER) FROM ControlType WHERE Name = 'textbox'").GetLong(),
      -1);
  // The reader's query finds the enabled row only.
  auto rs = conn->Execute(
      "SELECT Name, Prefix From ControlType WHERE ((ControlType.Name=\"label\") AND "
      "(ControlType.Enable=Yes))");
  // The Label row was stored disabled, so the AND excludes it even though the name matches in
  // lower case.
  EXPECT_TRUE(rs->Eof());
  rs = conn->Execute("SELECT Enable FROM ControlType WHERE Name = 'CommandButton'");
  EXPECT_EQ(rs->Fields(0).Type(), adBoolean);
  EXPECT_EQ(rs->Fields(0).Value(), vb::Variant(true));
}

// Changing Tree's ID from 2 to 7 carries over to List's Id, so the relation cascades updates as
// well as deletes.
TEST_F(LibraryTest, DeletingATreeRowCascadesToItsListRow) {
  conn->Execute("INSERT INTO Tree (Name, lft, rgt, Root) VALUES ('rec', 2, 3, 0)");
  conn->Execute("INSERT INTO List (Id, [Text]) VALUES (2, 'code')");
  conn->Execute("UPDATE Tree SET ID = 7 WHERE ID = 2");
  EXPECT_EQ(Scalar("SELECT Id FROM List").GetLong(), 7);
  int32_t affected = 0;
  conn->Execute("DELETE FROM Tree WHERE lft BETWEEN 2 AND 3", &affected);
  // affected counts only the rows of the statement's own table, and a CREATE TABLE reports 0.
  EXPECT_EQ(affected, 1) << "the cascaded List row is not counted";
  EXPECT_EQ(Scalar("SELECT Count(*) FROM List").GetLong(), 0);
  conn->Execute("CREATE TABLE Extra (x LONG)", &affected);
  EXPECT_EQ(affected, 0);
  // A List row for a node that is not there is refused.
  vb::Error e = ErrorOf([&] { conn->Execute("INSERT INTO List (Id) VALUES (99)"); });
  EXPECT_EQ(e.Number(), err::kProvider);
}

// The explicit length keeps the zero byte from ending the string. The nine bytes include bytes
// above 0x7F and a CR LF pair. They come back unchanged even though the field reports
// adLongVarWChar.
TEST_F(LibraryTest, MemoHoldsEveryByteExactly) {
  std::string bytes("A\0\xff\x80\r\n\xc3(z", 9);
  auto cmd = std::make_shared<Command>();
  cmd->SetActiveConnection(conn);
  cmd->SetCommandText("INSERT INTO List (Id, CompObj, [Text]) VALUES (1, @Comp, @Text)");
  cmd->Execute(std::vector<vb::Variant>{bytes, "plain"});
  auto rs = conn->Execute("SELECT CompObj, [Text] FROM List WHERE Id = 1");
  EXPECT_EQ(rs->Fields("CompObj").Value().GetString(), bytes);
  EXPECT_EQ(rs->Fields("CompObj").Type(), adLongVarWChar);
  EXPECT_EQ(rs->Fields("Text").Value().GetString(), "plain");
}

// A value of 255 characters fits Name, and 256 characters are refused with kProvider.
TEST_F(LibraryTest, TextLongerThanItsFieldIsRefused) {
  std::string name255(255, 'n');
  conn->Execute("UPDATE Tree SET Name = '" + name255 + "' WHERE ID = 1");
  vb::Error e = ErrorOf([&] { conn->Execute("UPDATE Tree SET Name = '" + name255 + "x'"); });
  EXPECT_EQ(e.Number(), err::kProvider);
  EXPECT_NE(e.Description().find("field is too small"), std::string::npos);
  // Characters count, not bytes: 3 Cyrillic letters fit TEXT(3).
  conn->Execute("INSERT INTO List (Id, ClassObj) VALUES (1, 'ЖЖЖ')");
  // Each letter takes two bytes in UTF-8, so three fit the field and four are refused.
  EXPECT_THROW(conn->Execute("UPDATE List SET ClassObj = 'ЖЖЖЖ'"), vb::Error);
}

// BeginTrans returns the new level. Rolling back level 2 restores 10 and leaves level 1 open, and
// the commit of level 1 keeps 10.
TEST_F(LibraryTest, TransactionsNestAndRollBack) {
  EXPECT_EQ(conn->BeginTrans(), 1);
  conn->Execute("UPDATE Tree SET rgt = 10");
  EXPECT_EQ(conn->BeginTrans(), 2);
  conn->Execute("UPDATE Tree SET rgt = 20");
  conn->RollbackTrans();
  EXPECT_EQ(Scalar("SELECT rgt FROM Tree").GetLong(), 10);
  conn->CommitTrans();
  EXPECT_EQ(Scalar("SELECT rgt FROM Tree").GetLong(), 10);

  conn->BeginTrans();
  conn->Execute("UPDATE Tree SET rgt = 30");
  conn->RollbackTrans();
  EXPECT_EQ(Scalar("SELECT rgt FROM Tree").GetLong(), 10);
  // After the rollback at level 1 no transaction is left, so CommitTrans raises kNoTransaction.
  EXPECT_EQ(ErrorOf([&] { conn->CommitTrans(); }).Number(), err::kNoTransaction);

  // Closing drops what was not committed.
  conn->BeginTrans();
  conn->Execute("UPDATE Tree SET rgt = 40");
  conn->Close();
  conn->Open();
  EXPECT_EQ(Scalar("SELECT rgt FROM Tree").GetLong(), 10);
}

// A commit removes the journal from the database's folder; the engine does not wait for that
// folder to reach the disk, so the connection flushes it after each change committed, and a flush
// that fails is told with the file and the cause, once. Reads, rollbacks, the inner levels of a
// transaction and a connection that does not wait for the disk flush nothing.
TEST_F(LibraryTest, AChangeCommittedIsFlushedWithItsFolderAndAFailedFlushIsTold) {
  // Records each folder it is asked to sync and fails every one of them with EIO.
  class FailingFolders : public sys::FileCalls {
   public:
    int SyncFolder(const char* folder) override {
      flushed.push_back(folder);
      errno = EIO;
      return -1;
    }
    std::vector<std::string> flushed;
  };
  FailingFolders disk;
  // Folder syncs go to disk while failing is in scope. Taking the pending messages first clears
  // anything left from earlier tests, so later checks see only this test's.
  sys::UseFileCalls failing(disk);
  sys::TakeUnflushedChanges();
  const std::vector<std::string> once{folder.string()};

  // A read, an inner commit at level 2 and the outer rollback must neither sync a folder nor leave
  // a message.
  Scalar("SELECT Count(*) FROM Tree");
  conn->BeginTrans();
  conn->Execute("UPDATE Tree SET rgt = 10");
  conn->BeginTrans();
  conn->Execute("UPDATE Tree SET rgt = 20");
  conn->CommitTrans();
  EXPECT_TRUE(disk.flushed.empty());
  conn->RollbackTrans();
  EXPECT_TRUE(disk.flushed.empty());
  EXPECT_TRUE(sys::TakeUnflushedChanges().empty());

  conn->BeginTrans();
  conn->Execute("UPDATE Tree SET rgt = 30");
  conn->CommitTrans();
  // The outer commit syncs the folder once, and an Execute outside any transaction commits and
  // syncs again.
  EXPECT_EQ(disk.flushed, once);
  conn->Execute("UPDATE Tree SET rgt = 40");
  EXPECT_EQ(disk.flushed.size(), 2u);
  EXPECT_EQ(Scalar("SELECT rgt FROM Tree").GetLong(), 40) << "the change stays made";
  // Two syncs failed but there is one message. Taking the messages empties them, so the next take
  // is empty.
  EXPECT_EQ(sys::TakeUnflushedChanges(),
            std::vector<std::string>{"the change to " + path + " is made, but its folder " +
                                     folder.string() +
                                     " could not be flushed to the disk (Input/output error), so "
                                     "a power cut may take it back"});
  EXPECT_TRUE(sys::TakeUnflushedChanges().empty());

  disk.flushed.clear();
  // With synchronous set to OFF, a commit neither syncs nor reports.
  conn->Execute("PRAGMA synchronous = OFF");
  conn->Execute("UPDATE Tree SET rgt = 50");
  EXPECT_TRUE(disk.flushed.empty());
  EXPECT_TRUE(sys::TakeUnflushedChanges().empty());
}

// An unknown column is read as a parameter without a value, so it raises kMissingParameter, the
// same as an unbound @Id. A misspelled keyword gives kSyntax, and CreateDatabase refuses a file
// that exists.
TEST_F(LibraryTest, ErrorsOfTheEngineAreClear) {
  EXPECT_NE(ErrorOf([&] { conn->Execute("SELECT * FROM Missing"); })
                .Description()
                .find("cannot find the input table or query 'Missing'"),
            std::string::npos);
  EXPECT_EQ(ErrorOf([&] { conn->Execute("SELECT Nope FROM Tree"); }).Number(),
            err::kMissingParameter);
  EXPECT_EQ(ErrorOf([&] { conn->Execute("SELEC * FROM Tree"); }).Number(), err::kSyntax);
  EXPECT_EQ(ErrorOf([&] { conn->Execute("SELECT * FROM Tree WHERE ID = @Id"); }).Number(),
            err::kMissingParameter);
  EXPECT_EQ(ErrorOf([&] { CreateDatabase(path); }).Description(), "Database already exists.");
}

// A change the disk does not take names the file, the cause the system gave and what to do, and
// leaves the database as it was: at every call of the engine's that writes, for each cause.
TEST(DiskErrors, AChangeTheDiskRefusesNamesTheFileTheCauseAndWhatToDo) {
  using Step = testkit::FailingDisk::Step;
  const std::string writable = "make the file and its folder writable, and try again.";
  const std::string room = "make room on its disk and try again.";
  const std::string disk = "check the disk or the network share it is on, and try again.";
  struct Case {
    Step step;
    const char* where;  // the file whose call fails
    int error;
    const char* says;  // what the error says after the file's name
    const std::string* todo;
  };
  // No space maps to the room advice, a read-only or permission error to the writable advice, and
  // EIO to the disk advice. Sync and Delete failures read the same as write failures. Only a
  // failed Open of the journal adds the clause in parentheses.
  const Case cases[] = {
      {Step::Write, ".MDB-journal", ENOSPC, "cannot be written: No space left on device", &room},
      {Step::Write, ".MDB-journal", EIO, "cannot be written: Input/output error", &disk},
      {Step::Write, ".MDB$", EIO, "cannot be written: Input/output error", &disk},
      {Step::Write, ".MDB$", EROFS, "cannot be written: Read-only file system", &writable},
      {Step::Sync, ".MDB$", EIO, "cannot be written: Input/output error", &disk},
      {Step::Sync, ".MDB-journal", ENOSPC, "cannot be written: No space left on device", &room},
      {Step::Open, ".MDB-journal", EACCES,
       "cannot be written (a file it needs beside it cannot be made): Permission denied",
       &writable},
      {Step::Delete, ".MDB-journal", EIO, "cannot be written: Input/output error", &disk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(testkit::NameOf(c.step)) + " of " + c.where + ": " +
                 std::strerror(c.error));
    testkit::FailingDisk failing;
    testkit::ScratchFolder folder;
    const std::string path = folder.File("Library.MDB");
    CreateDatabase(path);
    auto conn = OpenFile(path);
    conn->Execute("CREATE TABLE T (N INTEGER)");
    conn->Execute("INSERT INTO T (N) VALUES (1)");
    // The fault is armed only after setup, so the table and its first row are written normally.
    // Then the insert, the update or the commit inside the transaction runs into the fault.
    failing.Fail(c.step, c.error, c.where);
    const vb::Error e = ErrorOf([&] {
      conn->BeginTrans();
      conn->Execute("INSERT INTO T (N) VALUES (2)");
      conn->Execute("UPDATE T SET N = N + 10");
      conn->CommitTrans();
    });
    // A count above zero proves that the injected fault was actually reached.
    EXPECT_GT(failing.Failures(), 0);
    EXPECT_EQ(e.Description(),
              "Disk or network error. The file '" + path + "' " + c.says + "; " + *c.todo);
    failing.Heal();
    // What the failure left open is rolled back; what the engine rolled back by itself is no
    // longer open.
    if (conn->TransactionLevel() > 0) conn->RollbackTrans();
    EXPECT_EQ(conn->TransactionLevel(), 0);
    // Dropping the only reference closes the connection before the file is opened again.
    conn.reset();
    // Whole and as it was, for this program and the next.
    auto again = OpenFile(path);
    // An integrity check of "ok", a count of 1 and a sum of 1 show that only the row from before
    // the failure remains. Neither the inserted 2 nor the +10 survived.
    auto rs = again->Execute("PRAGMA integrity_check");
    EXPECT_EQ(rs->Fields(0).Value().ToString(), "ok");
    rs = again->Execute("SELECT Count(*) AS n, Sum(N) AS s FROM T");
    EXPECT_EQ(rs->Fields("n").Value().ToLong(), 1);
    EXPECT_EQ(rs->Fields("s").Value().ToLong(), 1);
  }
}

// A database the disk lets be opened for reading only opens, and its first change says why it
// cannot be made and what to do, rather than only that the database is read-only.
TEST(DiskErrors, ADatabaseOpenedForReadingOnlySaysWhyAtItsFirstChange) {
  // The open of the database file fails once with the given error, and the connection still opens.
  // Heal comes after the open, so the insert's message depends only on what happened when the file
  // was opened.
  for (const int error : {EIO, EROFS, EACCES}) {
    SCOPED_TRACE(std::strerror(error));
    testkit::FailingDisk failing;
    testkit::ScratchFolder folder;
    const std::string path = folder.File("Library.MDB");
    CreateDatabase(path);
    // The table is created through a temporary connection that is released at the end of the
    // statement.
    OpenFile(path)->Execute("CREATE TABLE T (N INTEGER)");
    failing.Fail(testkit::FailingDisk::Step::Open, error, "Library.MDB");
    auto conn = OpenFile(path);
    failing.Heal();
    EXPECT_EQ(ErrorOf([&] { conn->Execute("INSERT INTO T (N) VALUES (1)"); }).Description(),
              "Cannot update.  Database or object is read-only: the file '" + path +
                  "' could be opened for reading only (" + std::strerror(error) +
                  "); make it and its folder writable, or check its disk, then open it again.");
  }
}

// The recordset holds the connection after the test's own pointer is reset, and its fields still
// read. Releasing the recordset then frees the connection.
TEST_F(LibraryTest, TheLastReferenceClosesTheConnection) {
  std::weak_ptr<Connection> weak = conn;
  auto rs = std::make_shared<Recordset>();
  rs->Open("SELECT * FROM Tree", conn, adOpenStatic, adLockOptimistic);
  conn.reset();
  EXPECT_FALSE(weak.expired()) << "the recordset holds the connection";
  EXPECT_EQ(rs->Fields("Name").Value().GetString(), "root");
  rs.reset();
  EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace ado
