#include "builders/constant_value.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/vb/strings.h"

namespace brevanto::builders {
namespace {

// The constants the values below may name.
bool Known(std::string_view name) {
  return vb::EqualsNoCase(name, "kMax") || vb::EqualsNoCase(name, "esOpen");
}

TEST(ConstantValue, WhatVBTakesAsAConstantOfTheType) {
  struct Case {
    const char* value;
    const char* type;
    std::string problem;  // empty: taken
  };
  const std::vector<Case> cases = {
      {"-1", "Integer", ""},
      {"&H7FFF& Or &O17", "Long", ""},
      {"1.5E+3 * (2 - kMax) \\ 3 Mod 2 ^ 2", "Double", ""},
      {"kMax <= 3 And Not (kMax <> 2)", "Boolean", ""},
      {"\"12\"", "Long", ""},
      {"\"a\" & \"b\" & 1", "String", ""},
      {"#1/2/2000#", "Date", ""},
      {"EState.esOpen", "(None)", ""},
      {"[kMax] + 1", "Long", ""},
      {"Nothing", "Object", ""},
      {"Null", "Variant", ""},
      {"", "Long", "the value is empty"},
      {"1 +", "Long", "a value is missing after \"+\""},
      {"-", "Long", "a value is missing after \"-\""},
      {"(1", "Long", "a \"(\" is not closed by \")\""},
      {"(1 *)", "Long", "a value is missing after \"*\""},
      {"1)", "Long", "\")\" closes no \"(\""},
      {"1 2", "Long", "\"2\" follows a value without an operator between them"},
      {"abc", "Long",
       "\"abc\" is no constant that the module, the project or the VB libraries "
       "declare"},
      {"Len(\"x\")", "Long", "\"Len\" is called, and a constant calls nothing"},
      {"\"x\"", "Long", "the text \"x\" is no number"},
      {"\"open", "String", "a text has no closing quote"},
      {"1 ' one", "Long", "\"'\" ends the statement there"},
      {"1: 2", "Long", "\":\" ends the statement there"},
      {"Nothing", "Long", "Nothing is a value only of an object"},
      {"1", "Object", "a constant object can only be Nothing"},
      {"If", "Long", "\"If\" stands where a value is wanted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ConstantProblem(c.value, c.type, Known), c.problem);
  }
}

}  // namespace
}  // namespace brevanto::builders
