#pragma once
// Checks of the library tree share this: a fresh library database in a scratch folder, trees
// written and read as outlines, and the nested-set rules checked on the table as it stands.
//
// An outline lists the nodes below the top node in display order: a name followed by braces is
// a folder with its contents inside ("Tools{a b} Docs{} x"); a bare name is a record. Names in
// outlines are single words.

#include <sqlite3.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adodb/adodb.h"
#include "platform/adodb/database.h"
#include "storage/csql_tree.h"

namespace brevanto::testing {

struct TreeRow {
  int32_t id = 0;
  std::string name;
  int32_t lft = 0;
  int32_t rgt = 0;
  int32_t root = 0;
};

class TestLibrary {
 public:
  TestLibrary() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "brevanto-tree-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
    mFolder = pattern;
    path = (mFolder / "Library.MDB").string();
    ado::CreateDatabase(path);
    conn = std::make_shared<ado::Connection>();
    conn->SetProvider("Microsoft.Jet.OLEDB.4.0");
    conn->Properties("Data Source").Value = path;
    conn->SetCursorLocation(ado::adUseClient);
    conn->Open();
    // A scratch library need not survive a power cut: skip the waits for the disk.
    sqlite3_exec(conn->Database().Handle(), "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    for (const char* statement : {
             "CREATE TABLE Tree (ID COUNTER, Name TEXT(255), lft LONG NOT NULL DEFAULT 0, "
             "rgt LONG NOT NULL DEFAULT 0, Root LONG DEFAULT 0, "
             "CONSTRAINT PrimaryKey PRIMARY KEY (ID))",
             "CREATE INDEX ID ON Tree (ID)",
             "CREATE INDEX [Left] ON Tree (lft)",
             "CREATE TABLE List (Id LONG DEFAULT 0, [Text] MEMO, TitleObj MEMO, TextObj MEMO, "
             "CompObj MEMO, NameObj TEXT(50), ClassObj TEXT(3), TextUserNotes MEMO, "
             "CONSTRAINT TreeList FOREIGN KEY (Id) REFERENCES Tree (ID) "
             "ON UPDATE CASCADE ON DELETE CASCADE)",
             "CREATE UNIQUE INDEX PrimaryKey ON List (Id) WITH PRIMARY",
             "CREATE TABLE NameMDB (Name TEXT(50))",
             "INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES (1, 'root', 1, 2, 1)",
             "INSERT INTO NameMDB (Name) VALUES ('User Database')",
         }) {
      conn->Execute(statement);
    }
  }

  ~TestLibrary() {
    conn.reset();
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
  }

  TestLibrary(const TestLibrary&) = delete;
  TestLibrary& operator=(const TestLibrary&) = delete;

  // A tree on this library as the library window makes one: connection first, table second.
  std::shared_ptr<CSQLTree> MakeTree() const {
    auto tree = std::make_shared<CSQLTree>();
    tree->Connection(conn);
    tree->TableName("Tree");
    return tree;
  }

  // Writes the outline below the top node; IDs are given from 2 in the order of the outline.
  // Returns the ID of every name.
  std::map<std::string, int32_t> Build(std::string_view outline) {
    std::vector<TreeRow> rows;
    int32_t counter = 1;
    size_t at = 0;
    Parse(outline, at, rows, counter);
    auto insert = std::make_shared<ado::Command>();
    insert->SetActiveConnection(conn);
    insert->SetCommandText(
        "INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES (@i, @n, @l, @r, @k)");
    std::map<std::string, int32_t> ids;
    int32_t id = 2;
    for (TreeRow& row : rows) {
      row.id = id++;
      insert->Execute(std::vector<vb::Variant>{row.id, row.name, row.lft, row.rgt, row.root});
      ids[row.name] = row.id;
    }
    Exec("UPDATE Tree SET rgt = " + std::to_string(counter + 1) + " WHERE ID = 1");
    return ids;
  }

  void Exec(const std::string& sql) { conn->Execute(sql); }

  // Every row in lft order.
  std::vector<TreeRow> Rows() const {
    std::vector<TreeRow> rows;
    auto rs = conn->Execute("SELECT ID, Name, lft, rgt, Root FROM Tree ORDER BY lft");
    for (; !rs->Eof(); rs->MoveNext()) {
      const vb::Variant& name = rs->Fields(1).Value();
      rows.push_back({rs->Fields(0).Value().ToLong(), name.IsNull() ? "" : name.ToString(),
                      rs->Fields(2).Value().ToLong(), rs->Fields(3).Value().ToLong(),
                      rs->Fields(4).Value().ToLong()});
    }
    return rows;
  }

  // "ID:lft-rgt" of every row in ID order.
  std::string BoundsText() const {
    std::map<int32_t, std::string> byId;
    for (const TreeRow& r : Rows()) {
      byId[r.id] = std::to_string(r.id) + ":" + std::to_string(r.lft) + "-" + std::to_string(r.rgt);
    }
    std::string text;
    for (const auto& [id, item] : byId) text += (text.empty() ? "" : " ") + item;
    return text;
  }

  // The tree below the top node as an outline; assumes the rows nest.
  std::string Outline() const {
    std::vector<TreeRow> rows = Rows();
    std::string text;
    std::vector<int32_t> open;  // rgt of the folders around the current row
    bool first = true;
    for (size_t i = 1; i < rows.size(); ++i) {
      const TreeRow& r = rows[i];
      while (!open.empty() && open.back() < r.lft) {
        text += "}";
        open.pop_back();
      }
      if (!first && text.back() != '{') text += " ";
      first = false;
      text += r.name;
      if (r.root == 1) {
        text += "{";
        open.push_back(r.rgt);
      }
    }
    while (!open.empty()) {
      text += "}";
      open.pop_back();
    }
    return text;
  }

  // What breaks the nested-set rules, one finding per line; empty when the tree is whole.
  std::string Violations() const {
    std::vector<TreeRow> rows = Rows();
    std::string found;
    auto report = [&](const std::string& what) { found += what + "\n"; };
    auto n = static_cast<int32_t>(rows.size());
    std::vector<int> used(static_cast<size_t>(2 * n + 1), 0);
    for (const TreeRow& r : rows) {
      for (int32_t bound : {r.lft, r.rgt}) {
        if (bound < 1 || bound > 2 * n) {
          report("bound " + std::to_string(bound) + " of " + r.name + " outside 1.." +
                 std::to_string(2 * n));
        } else if (++used[static_cast<size_t>(bound)] == 2) {
          report("bound " + std::to_string(bound) + " used twice");
        }
      }
      if (r.lft >= r.rgt) report(r.name + " has lft >= rgt");
    }
    if (rows.empty() || rows[0].id != 1 || rows[0].lft != 1 || rows[0].root != 1) {
      report("the top node is not ID 1 at lft 1 as a folder");
    }
    struct Open {
      TreeRow row;
      bool sawRecord = false;
    };
    std::vector<Open> stack;
    for (size_t i = 0; i < rows.size(); ++i) {
      const TreeRow& r = rows[i];
      while (!stack.empty() && stack.back().row.rgt < r.lft) stack.pop_back();
      if (i > 0 && stack.empty()) report(r.name + " lies outside the top node");
      if (!stack.empty()) {
        Open& parent = stack.back();
        if (parent.row.rgt < r.rgt) report(r.name + " overlaps " + parent.row.name);
        if (parent.row.root == 0) report("record " + parent.row.name + " has children");
        if (r.root == 0) {
          parent.sawRecord = true;
        } else if (parent.sawRecord) {
          report("folder " + r.name + " follows a record in " + parent.row.name);
        }
      }
      stack.push_back({r});
    }
    return found;
  }

  int32_t Count(const std::string& table) const {
    return conn->Execute("SELECT Count(*) FROM " + table)->Fields(0).Value().ToLong();
  }

  std::string path;
  ado::ConnectionPtr conn;

 private:
  static void Parse(std::string_view text, size_t& at, std::vector<TreeRow>& rows,
                    int32_t& counter) {
    while (at < text.size()) {
      char c = text[at];
      if (c == ' ') {
        ++at;
      } else if (c == '}') {
        return;
      } else {
        size_t end = text.find_first_of(" {}", at);
        if (end == std::string_view::npos) end = text.size();
        TreeRow row{0, std::string(text.substr(at, end - at)), ++counter, 0, 0};
        at = end;
        size_t index = rows.size();
        rows.push_back(row);
        if (at < text.size() && text[at] == '{') {
          rows[index].root = 1;
          ++at;
          Parse(text, at, rows, counter);
          ++at;  // the closing brace
        }
        rows[index].rgt = ++counter;
      }
    }
  }

  std::filesystem::path mFolder;
};

}  // namespace brevanto::testing
