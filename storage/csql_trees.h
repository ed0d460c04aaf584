#pragma once
// CSQLTrees: the trees of the open libraries, one CSQLTree per library, keyed by the connection
// name (compared without regard to case) and kept in the order they were added. Every failure,
// a missing or repeated key included, is raised as the class's numbered error.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/vb/collection.h"
#include "storage/csql_tree.h"

namespace brevanto {

class CSQLTrees {
 public:
  using Item = std::shared_ptr<CSQLTree>;
  // The block of the class's numbered error, "CSQLTrees component failure".
  static constexpr int32_t kErrorBlock = 100;

  void Add(Item CSQItem, std::string_view VarKey);
  // By key or by position from 1.
  void Remove(std::string_view VarIndex);
  void Remove(int32_t VarIndex);
  const Item& item(std::string_view VarIndex) const;
  const Item& item(int32_t VarIndex) const;
  int32_t Count() const;
  void Clear();
  // The trees in the order they were added, taken at the call.
  std::vector<Item> NewEnum() const;

 private:
  vb::Collection<Item> mCol;
};

}  // namespace brevanto
