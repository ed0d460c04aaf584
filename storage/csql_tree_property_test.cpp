// Random runs of adds, deletes and moves on a library: after every step the tree is whole, the
// moves lose and gain no node, and a move up undone by a move down gives back every bound. At
// the end the tree reads agree with the grouped self-joins that define them. The table is read
// once before and once after each step, and the joins are counted over those rows, so that a
// case costs little more than the changes it makes.

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "storage/csql_tree.h"
#include "testing/library_tree.h"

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

// How many nodes enclose each node, itself included: the count of the self-join "K2.lft Between
// K1.lft And K1.rgt" grouped by K2, which defines a node's level.
std::map<int32_t, int32_t> Levels(const std::vector<TreeRow>& rows) {
  std::map<int32_t, int32_t> levels;
  for (const TreeRow& node : rows) {
    int32_t count = 0;
    for (const TreeRow& outer : rows) count += outer.lft <= node.lft && node.lft <= outer.rgt;
    levels[node.id] = count;
  }
  return levels;
}

// The tree read as the grouped self-join gives it: every node but the top one with its depth
// below the top node, in display order (the rows come in lft order).
vb::Variant GroupedSelfJoin(const std::vector<TreeRow>& rows) {
  const auto n = static_cast<int32_t>(rows.size());
  if (n < 2) return {};
  const std::map<int32_t, int32_t> levels = Levels(rows);
  vb::Array table(0, n - 2, 0, 3);
  int32_t row = 0;
  for (const TreeRow& r : rows) {
    if (r.id <= 1) continue;
    table(row, 0) = vb::Variant(r.id);
    table(row, 1) = vb::Variant(r.name);
    table(row, 2) = vb::Variant(levels.at(r.id) - 1);
    table(row, 3) = vb::Variant(r.root);
    ++row;
  }
  return vb::Variant(std::move(table));
}

// The direct children as the grouped join of the table taken three times gives them: the nodes
// inside the parent one level below it, in ID order, each at depth 1.
vb::Variant Children(const std::vector<TreeRow>& rows, int32_t parent) {
  const std::map<int32_t, int32_t> levels = Levels(rows);
  const auto of =
      std::find_if(rows.begin(), rows.end(), [&](const TreeRow& r) { return r.id == parent; });
  std::map<int32_t, std::string> children;
  for (const TreeRow& r : rows) {
    if (of->lft <= r.lft && r.lft <= of->rgt && levels.at(r.id) == levels.at(parent) + 1) {
      children[r.id] = r.name;
    }
  }
  if (children.empty()) return {};
  vb::Array table(0, static_cast<int32_t>(children.size()) - 1, 0, 2);
  int32_t row = 0;
  for (const auto& [id, name] : children) {
    table(row, 0) = vb::Variant(id);
    table(row, 1) = vb::Variant(name);
    table(row, 2) = vb::Variant(int32_t{1});
    ++row;
  }
  return vb::Variant(std::move(table));
}

RC_GTEST_PROP(CSQLTreeProperty, RandomChangesKeepTheTreeWhole,
              (const std::vector<std::tuple<uint8_t, uint16_t, uint8_t>>& steps)) {
  TestLibrary lib;
  auto tree = lib.MakeTree();
  int counter = 0;
  std::vector<TreeRow> rows = lib.Rows();
  for (const auto& [stepCode, pick, extra] : steps) {
    Step step = static_cast<Step>(stepCode % kStepCount);
    // Adds come more often than the rest, so that the trees grow.
    if (step == kDelete && extra % 3 != 0) step = kAddFolder;
    const TreeRow node = rows[pick % rows.size()];
    const std::string before = TestLibrary::BoundsText(rows);
    std::vector<TreeRow> after;

    switch (step) {
      case kAddFolder:
      case kAddRecord: {
        int32_t id = tree->AddNode("n" + std::to_string(++counter), node.id, 0, 0,
                                   step == kAddFolder ? 1 : 0);
        after = lib.Rows();
        if (node.root == 1) {
          RC_ASSERT(id > 0);
          RC_ASSERT(after.size() == rows.size() + 1);
        } else {
          RC_ASSERT(id == 0);
          RC_ASSERT(TestLibrary::BoundsText(after) == before);
        }
        break;
      }
      case kDelete: {
        tree->DeleteNode(node.id);
        after = lib.Rows();
        size_t gone = node.lft == 1 ? 0 : static_cast<size_t>((node.rgt - node.lft + 1) / 2);
        RC_ASSERT(after.size() == rows.size() - gone);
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
        after = lib.Rows();
        RC_ASSERT(Names(after) == Names(rows));
        auto moved = std::find_if(after.begin(), after.end(),
                                  [&](const TreeRow& r) { return r.id == node.id; });
        RC_ASSERT(moved->rgt - moved->lft == node.rgt - node.lft);
        const bool changed = TestLibrary::BoundsText(after) != before;
        if (wrongKind) RC_ASSERT(!changed);
        if ((step == kUp || step == kDown) && changed) {
          (tree.get()->*(step == kUp ? &CSQLTree::MoveDownNode : &CSQLTree::MoveUpNode))(node.id,
                                                                                         kind);
          RC_ASSERT(lib.BoundsText() == before);
          (tree.get()->*move)(node.id, kind);
          after = lib.Rows();
        }
        break;
      }
    }
    std::string violations = testkit::NestedSetViolations(after);
    RC_ASSERT(violations == "");
    rows = std::move(after);
  }
  RC_ASSERT(tree->GetNodes() == GroupedSelfJoin(rows));
  for (const TreeRow& r : rows) RC_ASSERT(tree->GetNodesForParent(r.id) == Children(rows, r.id));
}

}  // namespace
}  // namespace brevanto
