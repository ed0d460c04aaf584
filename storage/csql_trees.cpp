#include "storage/csql_trees.h"

#include <string>

#include "platform/vb/error.h"

namespace brevanto {
namespace {

// The collection's own error (a repeated or missing key, a position out of range) is not
// passed on: the caller learns that the class failed in the member named.
template <typename F>
decltype(auto) Guarded(const char* member, F&& body) {
  try {
    return body();
  } catch (const vb::Error&) {
    vb::RaiseObjectError(CSQLTrees::kErrorBlock, "CSQLTrees component failure",
                         std::string("Brevantix.CSQLTrees.") + member);
  }
}

}  // namespace

void CSQLTrees::Add(Item CSQItem, std::string_view VarKey) {
  Guarded("Add", [&] { mCol.Add(std::move(CSQItem), VarKey); });
}

void CSQLTrees::Remove(std::string_view VarIndex) {
  Guarded("Remove", [&] { mCol.Remove(VarIndex); });
}

void CSQLTrees::Remove(int32_t VarIndex) {
  Guarded("Remove", [&] { mCol.Remove(VarIndex); });
}

const CSQLTrees::Item& CSQLTrees::item(std::string_view VarIndex) const {
  return Guarded("item", [&]() -> const Item& { return mCol.Item(VarIndex); });
}

const CSQLTrees::Item& CSQLTrees::item(int32_t VarIndex) const {
  return Guarded("item", [&]() -> const Item& { return mCol.Item(VarIndex); });
}

int32_t CSQLTrees::Count() const {
  return mCol.Count();
}

void CSQLTrees::Clear() {
  mCol = vb::Collection<Item>();
}

std::vector<CSQLTrees::Item> CSQLTrees::NewEnum() const {
  std::vector<Item> trees;
  trees.reserve(static_cast<size_t>(mCol.Count()));
  for (const auto& entry : mCol) trees.push_back(entry.value);
  return trees;
}

}  // namespace brevanto
