/*
 * Tests Collection and AutoCollection from collection.h through behaviour VB code can observe.
 * Keys match regardless of case, including non-ASCII letters, and keep the spelling they were
 * added with. Positions count from 1 and follow insertion order, and IndexOf returns 0 for a
 * missing key. Errors come back as VB error numbers: 457 for a duplicate key, 5 for a missing key
 * and 9 for a bad position.
 */
#include "platform/vb/collection.h"
#include "testing/vb_errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vb {
namespace {

using testkit::ErrorNumberOf;

TEST(Collection, KeysIgnoreCaseAndOrderIsKept) {
  Collection<int> c;
  c.Add(1, "Alpha");
  c.Add(2);
  // The key is non-ASCII, so the lookups below check case folding beyond ASCII letters.
  c.Add(3, "Ёлка");
  EXPECT_EQ(c.Count(), 3);
  EXPECT_EQ(c.Item("ALPHA"), 1);
  EXPECT_EQ(c.Item("ёЛКА"), 3);
  EXPECT_EQ(c.Item(2), 2);
  EXPECT_TRUE(c.Contains("alpha"));
  EXPECT_EQ(c.IndexOf("ЁЛКА"), 3);
  EXPECT_EQ(c.IndexOf("none"), 0);
  EXPECT_EQ(c.KeyAt(1), "Alpha");  // the key as it was added

  std::vector<std::string> keys;
  // Iteration yields entries in insertion order, and an unkeyed item has an empty key.
  for (const Collection<int>::Entry& e : c) keys.push_back(e.key + "=" + std::to_string(e.value));
  EXPECT_EQ(keys, (std::vector<std::string>{"Alpha=1", "=2", "Ёлка=3"}));
}

TEST(Collection, InsertAndRemoveKeepKeysPointingRight) {
  Collection<std::string> c;
  c.Add("b", "B");
  c.Add("d", "D");
  // AddBefore(1, ...) puts "a" first, and the next call lands "c" between "b" and "d", giving a,
  // b, c, d.
  c.AddBefore(1, "a", "A");
  c.AddBefore(3, "c", "C");
  EXPECT_EQ(c.Item("C"), "c");
  EXPECT_EQ(c.IndexOf("d"), 4);
  c.Remove("a");
  // Removing the first item shifts every later position down by one, and key lookups follow.
  EXPECT_EQ(c.IndexOf("d"), 3);
  EXPECT_EQ(c.Item(1), "b");
  c.Remove(2);
  EXPECT_FALSE(c.Contains("c"));
  EXPECT_EQ(c.Item("D"), "d");
  c.Add("c again", "c");  // a removed key can be used again
  EXPECT_EQ(c.IndexOf("C"), 3);
  c.Clear();
  EXPECT_TRUE(c.Empty());
}

TEST(Collection, AnItemFiledUnderAnotherKeyStaysWhereItStands) {
  Collection<int> c;
  c.Add(1, "One");
  c.Add(2, "Two");
  c.Add(3);
  // Rekeying to a spelling that differs only in case does not clash with the item's own key.
  c.Rekey(2, "TWO");  // the same key spelt anew
  EXPECT_EQ(c.KeyAt(2), "TWO");
  c.Rekey(2, "Deux");
  EXPECT_FALSE(c.Contains("two"));
  EXPECT_EQ(c.IndexOf("deux"), 2);
  c.Rekey(3, "Trois");  // an unkeyed item takes a key
  EXPECT_EQ(c.Item("TROIS"), 3);
  // "deux" already belongs to item 2 when case is ignored.
  EXPECT_EQ(ErrorNumberOf([&] { c.Rekey(1, "deux"); }), 457);
  EXPECT_EQ(c.KeyAt(1), "One");  // the failed Rekey left it as it was
  // Position 4 lies past the three items.
  EXPECT_EQ(ErrorNumberOf([&] { c.Rekey(4, "Quatre"); }), 9);
}

TEST(Collection, ErrorsAsVbRaisesThem) {
  Collection<int> c;
  c.Add(1, "Key");
  EXPECT_EQ(ErrorNumberOf([&] { c.Add(2, "KEY"); }), 457);
  EXPECT_EQ(c.Count(), 1);  // the failed Add left nothing behind
  EXPECT_EQ(ErrorNumberOf([&] { c.Item("missing"); }), 5);
  EXPECT_EQ(ErrorNumberOf([&] { c.Remove("missing"); }), 5);
  EXPECT_EQ(ErrorNumberOf([&] { c.Item(0); }), 9);
  EXPECT_EQ(ErrorNumberOf([&] { c.Item(2); }), 9);
  EXPECT_EQ(ErrorNumberOf([&] { c.Remove(2); }), 9);
  // With one item, 3 is beyond any place an item can be inserted.
  EXPECT_EQ(ErrorNumberOf([&] { c.AddBefore(3, 0); }), 9);
}

TEST(Collection, AutoCollectionCreatesMissingEntries) {
  AutoCollection<int> c;
  // A missing key creates an entry holding the type's default value, so both additions reach the
  // same int.
  c.Item("Counter") += 2;
  c.Item("COUNTER") += 3;
  EXPECT_EQ(c.Count(), 1);
  EXPECT_EQ(c.Item("counter"), 5);
  EXPECT_EQ(c.Item(1), 5);
}

}  // namespace
}  // namespace vb
