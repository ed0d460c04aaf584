#include "storage/csql_trees.h"

#include <string>

#include "core/errors/traced.h"
#include "platform/vb/error.h"

namespace brevanto {
namespace {

// The collection's own error (a repeated or missing key, a position out of range) is not
// passed on: the caller learns that the class failed in the member named.
constexpr ClassErrors MemberErrors(std::string_view source) {
  return {.source = source,
          .failureBlock = CSQLTrees::kErrorBlock,
          .failureDescription = "CSQLTrees component failure"};
}
constexpr ClassErrors kAdd = MemberErrors("Brevantix.CSQLTrees.Add");
constexpr ClassErrors kRemove = MemberErrors("Brevantix.CSQLTrees.Remove");
constexpr ClassErrors kItem = MemberErrors("Brevantix.CSQLTrees.item");

}  // namespace

void CSQLTrees::Add(Item CSQItem, std::string_view VarKey) {
  Guarded(kAdd, [&] { mCol.Add(std::move(CSQItem), VarKey); });
}

void CSQLTrees::Remove(std::string_view VarIndex) {
  Guarded(kRemove, [&] { mCol.Remove(VarIndex); });
}

void CSQLTrees::Remove(int32_t VarIndex) {
  Guarded(kRemove, [&] { mCol.Remove(VarIndex); });
}

const CSQLTrees::Item& CSQLTrees::item(std::string_view VarIndex) const {
  return Guarded(kItem, [&]() -> const Item& { return mCol.Item(VarIndex); });
}

const CSQLTrees::Item& CSQLTrees::item(int32_t VarIndex) const {
  return Guarded(kItem, [&]() -> const Item& { return mCol.Item(VarIndex); });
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
