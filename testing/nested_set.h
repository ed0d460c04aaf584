#pragma once
// The nested-set rules a library's folder tree keeps, checked on the table as it stands.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/adodb/adodb.h"

namespace testkit {

struct TreeRow {
  int32_t id = 0;
  std::string name;
  int32_t lft = 0;
  int32_t rgt = 0;
  int32_t root = 0;  // 1 for a folder, 0 for a record
};

// Every row of the tree table in lft order.
std::vector<TreeRow> ReadTree(ado::Connection& connection, const std::string& table = "Tree");

// What breaks the rules, one finding per line; empty when the tree is whole. The top node is
// the folder ID 1 at lft 1; the bounds are 1 to twice the number of rows, each used once;
// every node lies inside the top node and inside its parent; records have no children; among
// the children of a folder no folder follows a record.
std::string NestedSetViolations(const std::vector<TreeRow>& rows);

}  // namespace testkit
