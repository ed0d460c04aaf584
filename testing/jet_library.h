#pragma once
// Test fixture: a fresh library database in a temporary folder, created with Jet DDL through the
// connection, with its top node and caption as an empty library has them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/adodb/adodb.h"
#include "platform/vb/error.h"
#include "testing/scratch_folder.h"
#include "testing/vb_errors.h"

namespace ado::testing {

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = (folder / "Library.MDB").string();
    CreateDatabase(path);
    conn = Open(path);
    for (const char* ddl : {
             "CREATE TABLE Tree (ID COUNTER, Name TEXT(255), lft LONG NOT NULL DEFAULT 0, "
             "rgt LONG NOT NULL DEFAULT 0, Root LONG DEFAULT 0, "
             "CONSTRAINT PrimaryKey PRIMARY KEY (ID))",
             "CREATE INDEX [Left] ON Tree (lft)",
             "CREATE TABLE List (Id LONG DEFAULT 0, [Text] MEMO, TitleObj MEMO, TextObj MEMO, "
             "CompObj MEMO, NameObj TEXT(50), ClassObj TEXT(3), TextUserNotes MEMO, "
             "CONSTRAINT TreeList FOREIGN KEY (Id) REFERENCES Tree (ID) "
             "ON UPDATE CASCADE ON DELETE CASCADE)",
             "CREATE UNIQUE INDEX PrimaryKey ON List (Id) WITH PRIMARY",
             "CREATE TABLE NameMDB (Name TEXT(50))",
             "INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES (1, \"root\", 1, 2, 1)",
             "INSERT INTO NameMDB (Name) VALUES ('User Database')",
         }) {
      conn->Execute(ddl);
    }
  }

  void TearDown() override { conn.reset(); }

  static ConnectionPtr Open(const std::string& file) {
    auto c = std::make_shared<Connection>();
    c->SetProvider("Microsoft.Jet.OLEDB.4.0");
    c->Properties("Data Source").Value = file;
    c->SetCursorLocation(adUseClient);
    c->Open();
    return c;
  }

  // root (1) > Tools (2) > [rec A (4)], Docs (3) > [rec B (5)]
  void AddSampleTree() {
    conn->Execute("UPDATE Tree SET rgt = 10 WHERE ID = 1");
    conn->Execute("INSERT INTO Tree (Name, lft, rgt, Root) VALUES ('Tools', 2, 5, 1)");
    conn->Execute("INSERT INTO Tree (Name, lft, rgt, Root) VALUES ('Docs', 6, 9, 1)");
    conn->Execute("INSERT INTO Tree (Name, lft, rgt, Root) VALUES ('rec A', 3, 4, 0)");
    conn->Execute("INSERT INTO Tree (Name, lft, rgt, Root) VALUES ('rec B', 7, 8, 0)");
  }

  // The first column of the first row of a query.
  vb::Variant Scalar(const std::string& sql) {
    auto rs = conn->Execute(sql);
    if (rs->Eof()) return {};
    return rs->Fields(0).Value();
  }

  testkit::ScratchFolder mScratch{"adodb"};
  const std::filesystem::path& folder = mScratch.Path();
  std::string path;
  ConnectionPtr conn;
};

using testkit::ErrorOf;

}  // namespace ado::testing
