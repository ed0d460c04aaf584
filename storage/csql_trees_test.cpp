// The collection of open library trees: keys without regard to case, order kept, and every
// failure reported as the class's own error.

#include "storage/csql_trees.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/vb/error.h"

namespace brevanto {
namespace {

std::string FailingSource(const std::function<void()>& f) {
  try {
    f();
  } catch (const vb::Error& e) {
    EXPECT_EQ(e.Number(), -2147221404);
    EXPECT_TRUE(e.Description().starts_with("CSQLTrees component failure: ")) << e.Description();
    return e.Source();
  }
  return "no error";
}

TEST(CSQLTreesTest, KeyedByConnectionNameInTheOrderAdded) {
  CSQLTrees trees;
  auto main = std::make_shared<CSQLTree>();
  auto user = std::make_shared<CSQLTree>();
  trees.Add(main, "Brevantix");
  trees.Add(user, "UserConnect1");
  EXPECT_EQ(trees.Count(), 2);
  EXPECT_EQ(trees.item("BREVANTIX"), main);
  EXPECT_EQ(trees.item(2), user);
  EXPECT_EQ(trees.NewEnum(), (std::vector<CSQLTrees::Item>{main, user}));

  trees.Remove("brevantix");
  EXPECT_EQ(trees.item(1), user);
  trees.Remove(1);
  EXPECT_EQ(trees.Count(), 0);

  trees.Add(main, "Brevantix");
  trees.Clear();
  EXPECT_EQ(trees.Count(), 0);
  EXPECT_TRUE(trees.NewEnum().empty());
}

TEST(CSQLTreesTest, FailuresNameTheMember) {
  CSQLTrees trees;
  trees.Add(std::make_shared<CSQLTree>(), "Brevantix");
  EXPECT_EQ(FailingSource([&] { trees.Add(std::make_shared<CSQLTree>(), "brevantix"); }),
            "Brevantix.CSQLTrees.Add");
  EXPECT_EQ(FailingSource([&] { trees.item("UserConnect1"); }), "Brevantix.CSQLTrees.item");
  EXPECT_EQ(FailingSource([&] { trees.item(2); }), "Brevantix.CSQLTrees.item");
  EXPECT_EQ(FailingSource([&] { trees.Remove("UserConnect1"); }), "Brevantix.CSQLTrees.Remove");
  EXPECT_EQ(FailingSource([&] { trees.Remove(0); }), "Brevantix.CSQLTrees.Remove");
  EXPECT_EQ(trees.Count(), 1);
}

}  // namespace
}  // namespace brevanto
