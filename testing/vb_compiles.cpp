#include "testing/vb_compiles.h"

#include <fmt/format.h>

namespace testkit {

std::vector<std::string> CompileProblems(std::string_view code, Reads reads) {
  std::vector<std::string> problems;
  for (const vb::code::ShapeProblem& problem : vb::code::ShapeProblems(code, reads)) {
    problems.push_back(fmt::format("line {}: {}", problem.line, problem.what));
  }
  return problems;
}

}  // namespace testkit
