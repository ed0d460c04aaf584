/*
 * Tests SplitSqlScript on a table of scripts and their expected statements. It also tests that a
 * failing script or build leaves nothing behind. The fixture creates each database file in a
 * scratch folder, opens it and runs a script on it.
 */
#include "platform/adodb/sql_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/vb/error.h"
#include "testing/scratch_folder.h"
#include "testing/vb_errors.h"

namespace ado {
namespace {

using testkit::ErrorOf;

TEST(SqlScript, SplitsStatementsOutsideQuotesAndComments) {
  struct Case {
    const char* name;
    std::string script;
    std::vector<std::string> statements;
  };
  // Each case is named so that a failure shows which rule broke.
  const std::vector<Case> cases = {
      {"two statements", "SELECT 1;\nSELECT 2", {"SELECT 1", "SELECT 2"}},
      {"blank and comment-only statements vanish", " ;\n-- note; more\n;SELECT 1;", {"SELECT 1"}},
      {"a semicolon or dashes in text stay",
       "INSERT INTO t VALUES ('a;b -- c', \"d;e\");",
       {"INSERT INTO t VALUES ('a;b -- c', \"d;e\")"}},
      {"doubled quotes stay inside the text", "SELECT 'it''s; here';", {"SELECT 'it''s; here'"}},
      {"brackets protect names", "SELECT [a;b] FROM t;", {"SELECT [a;b] FROM t"}},
      {"line breaks in text become CR LF", "SELECT 'a\nb\r\nc';", {"SELECT 'a\r\nb\r\nc'"}},
      {"a comment after a statement", "SELECT 1 -- the first\n;", {"SELECT 1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitSqlScript(c.script), c.statements) << c.name;
}

class SqlScriptTest : public ::testing::Test {
 protected:
  std::string File(const std::string& name) const { return (mScratch.Path() / name).string(); }

  // A database made by the script, open.
  ConnectionPtr Made(const std::string& name, std::string_view script) {
    const std::string path = File(name);
    // The database is created and filled by the script before it is returned, so each test starts
    // from a known table.
    CreateDatabase(path);
    auto connection = std::make_shared<Connection>();
    connection->Properties("Data Source").Value = path;
    connection->Open();
    RunSqlScript(*connection, script);
    return connection;
  }

  testkit::ScratchFolder mScratch{"sqlscript"};
};

TEST_F(SqlScriptTest, AFailingScriptLeavesNothingOfItselfAndNamesTheStatement) {
  // The column holds at most 5 characters, so 'too long' fails but 'ok' fits.
  auto conn = Made("Test.MDB", "CREATE TABLE t (Name TEXT(5));");
  vb::Error e = ErrorOf([&] {
    RunSqlScript(*conn, "INSERT INTO t VALUES ('ok');\nINSERT INTO t VALUES ('too long');");
  });
  EXPECT_NE(e.Description().find("INSERT INTO t VALUES ('too long')"), std::string::npos)
      << e.Description();
  // The 'ok' row was inserted before the failure, yet none remain, so the whole script was rolled
  // back.
  EXPECT_EQ(conn->Execute("SELECT Count(*) FROM t")->Fields(0).Value().ToLong(), 0);
}

TEST_F(SqlScriptTest, AFailedBuildLeavesNoDatabase) {
  const std::string bad = File("bad.sql");
  {
    std::ofstream out(bad);
    out << "CREATE TABLE t (x LONG);\nTHIS IS NOT SQL;\n";
  }
  const std::string path = File("Out.MDB");
  // The second statement is not SQL, so the build fails. The error names the script file.
  EXPECT_NE(ErrorOf([&] { BuildDatabase(path, {bad}); }).Description().find("bad.sql"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(path));
  // Neither the final file nor the temporary ".building" file is left.
  EXPECT_FALSE(std::filesystem::exists(path + ".building"));
  EXPECT_EQ(ErrorOf([&] { BuildDatabase(path, {File("none.sql")}); }).Number(),
            vb::err::kFileNotFound);
}

}  // namespace
}  // namespace ado
