#include "core/code/declarations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brevanto::declarations {
namespace {

// What a caller gives a procedure and gets back, as its declaration writes it: As types, type
// suffixes, arrays, qualified types and the parameters' own words.
TEST(Signature, EachParameterAndTheAnswerHaveTheirType) {
  struct Case {
    const char* line;
    std::vector<std::string> parameters;
    std::string returns;
  };
  const std::vector<Case> cases = {
      {"Public Property Get Item(ByVal Index As Long) As String", {"Long"}, "String"},
      {"Property Let Limit(ByVal n%)", {"Integer"}, ""},
      {"Private Function Owed@()", {}, "Currency"},
      {"Function Rows(ByRef a() As Long, Optional ByVal r As ADODB.Recordset = Nothing, "
       "ParamArray rest()) As Variant()",
       {"Long()", "Recordset", "Variant()"},
       "Variant()"},
      {"Sub Go(x, ByVal s$, Optional n As Long = 1 + 2)", {"Variant", "String", "Long"}, ""},
      {"Friend Static Function Pick(ByVal k As Long) As VB.Form", {"Long"}, "Form"},
      {"Public Property Set Owner(ByVal o As Object)", {"Object"}, ""},
      {"Public Function Plain", {}, "Variant"},
      {"Dim x As Long", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Signature signature = ReadSignature(c.line);
    EXPECT_EQ(signature.parameters, c.parameters);
    EXPECT_EQ(signature.returns, c.returns);
  }
}

}  // namespace
}  // namespace brevanto::declarations
