/*
 * Reads a tree table into rows sorted by lft and reports where those rows break the nested-set
 * rules. ReadTree supplies the rows that NestedSetViolations checks. The check first counts each
 * bound against the range 1..2n, then walks the rows with a stack of the nodes that still enclose
 * the current row.
 */
#include "testing/nested_set.h"

namespace testkit {

std::vector<TreeRow> ReadTree(ado::Connection& connection, const std::string& table) {
  std::vector<TreeRow> rows;
  for (auto rs =
           connection.Execute("SELECT ID, Name, lft, rgt, Root FROM " + table + " ORDER BY lft");
       !rs->Eof(); rs->MoveNext()) {
    const vb::Variant& name = rs->Fields(1).Value();
    // A NULL name becomes an empty string, so a row without a name still yields a row.
    rows.push_back({rs->Fields(0).Value().ToLong(), name.IsNull() ? std::string() : name.ToString(),
                    rs->Fields(2).Value().ToLong(), rs->Fields(3).Value().ToLong(),
                    rs->Fields(4).Value().ToLong()});
  }
  return rows;
}

std::string NestedSetViolations(const std::vector<TreeRow>& rows) {
  std::string found;
  auto report = [&](const std::string& what) { found += what + "\n"; };
  const auto n = static_cast<int32_t>(rows.size());
  // Indexed by the bound itself, so slot 0 stays unused; with 3 rows the valid bounds are 1..6 and
  // there are 7 slots. A repeated bound is reported only on its second use.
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
      // A record child sets sawRecord, so a later folder sibling is reported; record then record,
      // or folder then record, passes.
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

}  // namespace testkit
