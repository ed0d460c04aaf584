// Random runs of adds, deletes and moves on a library: after every step the tree is whole, the
// moves lose and gain no node, and a move up undone by a move down gives back every bound. At
// the end the tree reads agree with the grouped self-joins that define them.

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "storage/csql_tree.h"
#include "storage/csql_tree_fixture.h"

namespace brevanto {
namespace {

using testing::TestLibrary;
using testing::TreeRow;

enum Step { kAddFolder, kAddRecord, kDelete, kUp, kDown, kLeft, kRight, kStepCount };

std::map<int32_t, std::string> Names(const std::vector<TreeRow>& rows) {
  std::map<int32_t, std::string> names;
  for (const TreeRow& r : rows) names[r.id] = r.name;
  return names;
}

// The tree read as one grouped self-join of the table gives it: every node but the top one with
// its depth below the top node, in display order. The tree computes the depths from the bounds.
vb::Variant GroupedSelfJoin(TestLibrary& lib) {
  auto rs = lib.conn->Execute(
      "SELECT K2.ID, K2.Name, Count(*) AS lvl, K2.Root FROM Tree AS K1, Tree AS K2 WHERE K2.lft "
      "Between K1.lft And K1.rgt GROUP BY K2.ID, K2.Name, K2.Root, K2.lft ORDER BY K2.lft");
  int32_t n = rs->RecordCount();
  if (n < 2) return {};
  vb::Array table(0, n - 2, 0, 3);
  int32_t row = 0;
  for (; !rs->Eof(); rs->MoveNext()) {
    if (rs->Fields("ID").Value().ToLong() <= 1) continue;
    table(row, 0) = rs->Fields("ID").Value();
    table(row, 1) = rs->Fields("Name").Value();
    table(row, 2) = vb::Variant(rs->Fields("lvl").Value().ToLong() - 1);
    table(row, 3) = rs->Fields("Root").Value();
    ++row;
  }
  return vb::Variant(std::move(table));
}

// The direct children by a grouped join of the table taken three times, in ID order.
vb::Variant Children(TestLibrary& lib, int32_t parent) {
  auto rs = std::make_shared<ado::Recordset>();
  rs->Open(
      "SELECT K2.ID, K2.Name, COUNT(*) AS lvl  FROM Tree as K1, Tree as K2, Tree as K3 WHERE "
      "(K2.lft BETWEEN K1.lft AND K1.rgt) AND (K1.lft BETWEEN K3.lft AND K3.rgt) AND (K3.ID = " +
          std::to_string(parent) + ") GROUP BY K2.lft, K2.ID, K2.Name  ORDER BY COUNT(*), K2.ID",
      lib.conn, ado::adOpenStatic, ado::adLockOptimistic);
  rs->SetFilter("lvl = 2");
  int32_t k = rs->RecordCount();
  if (k < 1) return {};
  vb::Array table(0, k - 1, 0, 2);
  for (int32_t row = 0; !rs->Eof(); rs->MoveNext(), ++row) {
    table(row, 0) = rs->Fields("ID").Value();
    table(row, 1) = rs->Fields("Name").Value();
    table(row, 2) = vb::Variant(rs->Fields("lvl").Value().ToLong() - 1);
  }
  return vb::Variant(std::move(table));
}

RC_GTEST_PROP(CSQLTreeProperty, RandomChangesKeepTheTreeWhole,
              (const std::vector<std::tuple<uint8_t, uint16_t, uint8_t>>& steps)) {
  TestLibrary lib;
  auto tree = lib.MakeTree();
  int counter = 0;
  for (const auto& [stepCode, pick, extra] : steps) {
    Step step = static_cast<Step>(stepCode % kStepCount);
    // Adds come more often than the rest, so that the trees grow.
    if (step == kDelete && extra % 3 != 0) step = kAddFolder;
    std::vector<TreeRow> rows = lib.Rows();
    const TreeRow node = rows[pick % rows.size()];
    std::string before = lib.BoundsText();

    switch (step) {
      case kAddFolder:
      case kAddRecord: {
        int32_t id = tree->AddNode("n" + std::to_string(++counter), node.id, 0, 0,
                                   step == kAddFolder ? 1 : 0);
        if (node.root == 1) {
          RC_ASSERT(id > 0);
          RC_ASSERT(lib.Rows().size() == rows.size() + 1);
        } else {
          RC_ASSERT(id == 0);
          RC_ASSERT(lib.BoundsText() == before);
        }
        break;
      }
      case kDelete: {
        tree->DeleteNode(node.id);
        size_t gone = node.lft == 1 ? 0 : static_cast<size_t>((node.rgt - node.lft + 1) / 2);
        RC_ASSERT(lib.Rows().size() == rows.size() - gone);
        break;
      }
      default: {
        // Now and then the caller names the wrong kind; such a move must change nothing.
        bool wrongKind = extra % 8 == 0;
        int32_t kind = wrongKind ? 1 - node.root : node.root;
        auto move = step == kUp     ? &CSQLTree::MoveUpNode
                    : step == kDown ? &CSQLTree::MoveDownNode
                    : step == kLeft ? &CSQLTree::MoveLeftNode
                                    : &CSQLTree::MoveRightNode;
        (tree.get()->*move)(node.id, kind);
        std::vector<TreeRow> after = lib.Rows();
        RC_ASSERT(Names(after) == Names(rows));
        auto moved = std::find_if(after.begin(), after.end(),
                                  [&](const TreeRow& r) { return r.id == node.id; });
        RC_ASSERT(moved->rgt - moved->lft == node.rgt - node.lft);
        if (wrongKind) RC_ASSERT(lib.BoundsText() == before);
        if ((step == kUp || step == kDown) && lib.BoundsText() != before) {
          (tree.get()->*(step == kUp ? &CSQLTree::MoveDownNode : &CSQLTree::MoveUpNode))(node.id,
                                                                                         kind);
          RC_ASSERT(lib.BoundsText() == before);
          (tree.get()->*move)(node.id, kind);
        }
        break;
      }
    }
    std::string violations = lib.Violations();
    RC_ASSERT(violations == "");
  }
  RC_ASSERT(tree->GetNodes() == GroupedSelfJoin(lib));
  for (const TreeRow& r : lib.Rows())
    RC_ASSERT(tree->GetNodesForParent(r.id) == Children(lib, r.id));
}

}  // namespace
}  // namespace brevanto
