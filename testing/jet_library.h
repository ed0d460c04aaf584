#pragma once
// Test fixture: a fresh library database in a temporary folder, made by the empty library's script
// (Data/Library.sql) run through the connection: its tables and indexes in Jet DDL, its top node
// and its caption.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/adodb/adodb.h"
#include "platform/adodb/sql_script.h"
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
    // The empty library's own script, statement by statement through the connection.
    RunSqlScript(*conn, testkit::ReadFile(testkit::DataSource("Library.sql")));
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
