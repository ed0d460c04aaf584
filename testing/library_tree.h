#pragma once
// Checks of the library tree share this: a fresh library database in a scratch folder, trees
// written and read as outlines, and the nested-set rules checked on the table as it stands.
//
// An outline lists the nodes below the top node in display order: a name followed by braces is
// a folder with its contents inside ("Tools{a b} Docs{} x"); a bare name is a record. Names in
// outlines are single words.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adodb/adodb.h"
#include "platform/adodb/database.h"
#include "platform/adodb/sql_script.h"
#include "storage/csql_tree.h"
#include "testing/addin_world.h"
#include "testing/nested_set.h"

namespace brevanto::testing {

using testkit::TreeRow;

class TestLibrary {
 public:
  // An empty library as Data/Library.sql makes it: the top node and the caption. The script is
  // run once per program; every library after the first is a copy of that file.
  TestLibrary() : path(mFolder.File("Library.MDB")) {
    static const testkit::ScratchFolder templateFolder("brevanto-tree-template");
    static const std::string templatePath = [] {
      const std::string file = templateFolder.File("Library.MDB");
      ado::BuildDatabase(file, {DataSource("Library.sql")});
      return file;
    }();
    std::filesystem::copy_file(templatePath, path);
    conn = std::make_shared<ado::Connection>();
    conn->SetProvider("Microsoft.Jet.OLEDB.4.0");
    conn->Properties("Data Source").Value = path;
    conn->SetCursorLocation(ado::adUseClient);
    conn->Open();
    // A scratch library need not survive a power cut: skip the waits for the disk.
    sqlite3_exec(conn->Database().Handle(),
                 "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY", nullptr, nullptr,
                 nullptr);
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
  std::vector<TreeRow> Rows() const { return testkit::ReadTree(*conn); }

  // "ID:lft-rgt" of every row in ID order.
  std::string BoundsText() const { return BoundsText(Rows()); }
  static std::string BoundsText(const std::vector<TreeRow>& rows) {
    std::map<int32_t, std::string> byId;
    for (const TreeRow& r : rows) {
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
  std::string Violations() const { return testkit::NestedSetViolations(Rows()); }

  int32_t Count(const std::string& table) const {
    return conn->Execute("SELECT Count(*) FROM " + table)->Fields(0).Value().ToLong();
  }

  // Made first, so that it is there for the library's path and goes last.
 private:
  testkit::ScratchFolder mFolder{"brevanto-tree"};

 public:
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
};

}  // namespace brevanto::testing
