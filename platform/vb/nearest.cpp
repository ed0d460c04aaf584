/*
 * Ranks candidate names by edit distance to a wanted name, ignoring case, and formats the closest
 * few for messages; NearestQuoted builds on NearestFirst.
 */
#include "platform/vb/nearest.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "platform/vb/strings.h"

namespace vb {

std::vector<std::string> NearestFirst(std::string_view wanted, std::vector<std::string> names,
                                      size_t limit) {
  const std::vector<std::string> target = Characters(UCase(wanted));
  // Levenshtein distance over upper-cased characters, kept in one row: row[j] holds the distance
  // from the first i source characters to the first j target ones, and diagonal saves the previous
  // row's row[j-1]. For example, "txtAuthr" against "txtAuthor" is 1, one insertion.
  auto distance = [&](const std::string& name) {
    const std::vector<std::string> source = Characters(UCase(name));
    std::vector<size_t> row(target.size() + 1);
    for (size_t j = 0; j < row.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= source.size(); ++i) {
      size_t diagonal = row[0];
      row[0] = i;
      for (size_t j = 1; j <= target.size(); ++j) {
        const size_t above = row[j];
        row[j] = std::min(
            {above + 1, row[j - 1] + 1, diagonal + (source[i - 1] == target[j - 1] ? 0 : 1)});
        diagonal = above;
      }
    }
    return row.back();
  };
  std::vector<std::pair<size_t, std::string>> ranked;
  ranked.reserve(names.size());
  for (auto& name : names) ranked.emplace_back(distance(name), std::move(name));
  // stable_sort keeps names with equal distance in their given order.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> nearest;
  for (size_t i = 0; i < ranked.size() && i < limit; ++i)
    nearest.push_back(std::move(ranked[i].second));
  return nearest;
}

std::string NearestQuoted(std::string_view wanted, std::vector<std::string> names, size_t limit) {
  // The count is taken before names is moved away, for the "and N more" tail.
  const size_t count = names.size();
  auto nearest = NearestFirst(wanted, std::move(names), limit);
  if (nearest.empty()) return "none";
  for (auto& name : nearest) name = "\"" + name + "\"";
  std::string listed = Join(nearest, ", ");
  if (count > nearest.size()) listed += fmt::format(" and {} more", count - nearest.size());
  return listed;
}

}  // namespace vb
