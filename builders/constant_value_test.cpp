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
      {"Null", "(None)", ""},
      {"Null", "String", "Null is a value only of a Variant"},
      {"(Null)", "Long", "Null is a value only of a Variant"},
      {"1", "Object", "a constant object can only be Nothing"},
      {"If", "Long", "\"If\" stands where a value is wanted"},
      // Literals as VB reads them, and what their type holds.
      {".5 + 1# + 2@ + 3! + 4%", "Double", ""},
      {"&HFFFF", "Integer", ""},
      {"-32768", "Integer", ""},
      {"- -255", "Byte", ""},
      {"-1", "Byte", "-1 is out of the Byte type's range, 0 to 255"},
      {"255.5", "Byte", "255.5 is out of the Byte type's range, 0 to 255"},
      {"40000", "Integer", "40000 is out of the Integer type's range, -32768 to 32767"},
      {"&HFFFF&", "Integer", "&HFFFF& is out of the Integer type's range, -32768 to 32767"},
      {"3000000000", "Long",
       "3000000000 is out of the Long type's range, -2147483648 to 2147483647"},
      {"40000% + 1", "Long", "40000% is out of the Integer type's range, -32768 to 32767"},
      {"&H1FFFFFFFF", "Variant", "&H1FFFFFFFF is out of the Long type's range"},
      {"12abc", "Long", "12abc is no number VB reads"},
      {"&HFG", "Long", "&HFG is no number VB reads"},
      {"&O8", "Long", "&O8 is no number VB reads"},
      {"1E", "Double", "1E is no number VB reads"},
      {"1$", "Long", "1$ is no number VB reads"},
      {"Nothing Is Nothing", "Variant",
       "\"Is\" compares objects, and a constant expression compares none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ConstantProblem(c.value, c.type, Known), c.problem);
  }
}

}  // namespace
}  // namespace brevanto::builders
