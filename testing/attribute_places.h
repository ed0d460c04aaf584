#pragma once
// The member attribute lines of a component file, each with the declaration it follows: what
// the checks of every rewrite of code compare before and after.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/vb/code_reader.h"

namespace vbide::testing {

// Each member attribute line ("Attribute Name.VB_…", not the module's own "Attribute VB_Name")
// with the first statement of the logical line before it, its blanks and continuations left out,
// so that indenting or wrapping the declaration anew keeps its place.
inline std::vector<std::pair<std::string, std::string>> AttributePlaces(std::string_view file) {
  std::vector<std::pair<std::string, std::string>> places;
  std::vector<std::string_view> lines;
  vb::code::SplitLines(file, lines);
  std::string statement, last;
  bool continued = false;
  for (std::string_view line : lines) {
    if (line.substr(0, 10) == "Attribute " && line.find('.') < line.find('=')) {
      places.emplace_back(last, line);
      continue;
    }
    if (!continued) statement.clear();
    continued = vb::code::IsContinued(line);
    statement += vb::code::WithoutContinuation(line);
    if (continued) continue;
    // The declaration: the line's first statement (a procedure on one line goes on after it).
    last.clear();
    bool first = true;
    vb::code::ForEachStatement(statement, [&](std::string_view s) {
      if (!std::exchange(first, false)) return;
      for (char c : s)
        if (!vb::code::IsBlank(c)) last += c;
    });
  }
  return places;
}

}  // namespace vbide::testing
