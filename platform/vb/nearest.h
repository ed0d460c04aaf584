#pragma once
// For messages that tell a person what there is where a name was mistyped or misremembered.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vb {

// `names` ordered by how many characters must change to turn each into `wanted` (without regard
// to case), nearest first, ties in their given order; at most `limit` of them.
std::vector<std::string> NearestFirst(std::string_view wanted, std::vector<std::string> names,
                                      size_t limit = 8);

// The same in double quotes, joined ("Standard", "Numbered" and 3 more), or "none".
std::string NearestQuoted(std::string_view wanted, std::vector<std::string> names,
                          size_t limit = 8);

}  // namespace vb
