#include "errorschemes/insertion_engine.h"

#include <gtest/gtest.h>

#include "errorschemes/engine_test_support.h"
#include "errorschemes/engine_variables.h"
#include "platform/vb/error.h"

namespace brevanto::errorschemes {
namespace {

using testing::Lines;
using testing::Scheme;
using Record = mInsertErrorHandlerCode::ErrorHandlerScheme;

const SchemeKeys kKeys{"Project1", "Module1", "Foo"};

std::string Insert(std::string_view text, const Record& scheme, const SchemeKeys& keys = kKeys) {
  InsertedText r = InsertScheme(text, &scheme, keys);
  EXPECT_EQ(r.status, EngineStatus::Rewritten);
  return r.text;
}

const std::string kFoo = Lines({
    "Sub Foo()",
    "    Dim x As Long",
    "",
    "    x = 1",
    "    y = 2",
    "    If x = 1 Then",
    "        y = 3",
    "    End If",
    "End Sub",
});

TEST(InsertionEngine, NumbersPadsAndPlacesTheBlocks) {
  EXPECT_EQ(Insert(kFoo, Scheme(true, 10, 10, "' enter {MemberName}", "Exit Sub\r\nFoo_Err:")),
            Lines({
                "Sub Foo()",
                "   '<errHeader>",
                "' enter Foo",
                "   '</errHeader>",
                "",
                "   Dim x As Long",
                "10 x = 1",
                "20 y = 2",
                "30 If x = 1 Then",
                "40     y = 3",
                "   End If",
                "   '<errFooter>",
                "Exit Sub",
                "Foo_Err:",
                "   '</errFooter>",
                "End Sub",
            }));
}

// The numbers of the statement lines and the pad of the others, for bases and steps.
TEST(InsertionEngine, NumberingByBaseAndStep) {
  struct Case {
    int32_t base;
    int32_t step;
    std::vector<std::string> numbered;  // prefixes of the four statements x, y, If, inner y
    std::string pad;                    // prefix of the Dim line
  };
  const Case cases[] = {
      {100, 10, {"100 ", "110 ", "120 ", "130 "}, "    "},
      // The third number would be followed by 0: numbering stops and 10 is never written.
      {30, -10, {"30 ", "20 ", "   ", "   "}, "   "},
      {0, 10, {"0 ", "10 ", "20 ", "30 "}, "  "},
      // A step of 0 would repeat the number: only the first line gets it.
      {5, 0, {"5 ", "  ", "  ", "  "}, "  "},
      // A negative base would write numbers below 0: nothing is numbered.
      {-5, 10, {"   ", "   ", "   ", "   "}, "   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.base) + " step " + std::to_string(c.step));
    std::string out = Insert(kFoo, Scheme(true, c.base, c.step, "", ""));
    EXPECT_EQ(out, Lines({
                       "Sub Foo()",
                       "",
                       "",
                       c.pad + "Dim x As Long",
                       c.numbered[0] + "x = 1",
                       c.numbered[1] + "y = 2",
                       c.numbered[2] + "If x = 1 Then",
                       c.numbered[3] + "    y = 3",
                       c.pad + "End If",
                       "",
                       "End Sub",
                   }));
  }
}

TEST(InsertionEngine, WithoutNumberingTheMarkersStandAtColumnOne) {
  EXPECT_EQ(Insert(kFoo, Scheme(false, 10, 10, "' h", "' f")), Lines({
                                                                   "Sub Foo()",
                                                                   "'<errHeader>",
                                                                   "' h",
                                                                   "'</errHeader>",
                                                                   "",
                                                                   "Dim x As Long",
                                                                   "x = 1",
                                                                   "y = 2",
                                                                   "If x = 1 Then",
                                                                   "    y = 3",
                                                                   "End If",
                                                                   "'<errFooter>",
                                                                   "' f",
                                                                   "'</errFooter>",
                                                                   "End Sub",
                                                               }));
}

TEST(InsertionEngine, ContinuedDeclarationSelectCaseLabelsAndComments) {
  std::string text = Lines({
      "Private Function Foo( _",
      "    ByVal a As Long, _",
      "    ByVal b As Long) As Long",
      "    Select Case a",
      "    Case 1",
      "        b = 1",
      "    Case 2",
      "    Case Else",
      "    End Select",
      "Retry:",
      "    'Note: a comment written like a label",
      "    ' an ordinary comment",
      "    Rem counted as a statement",
      "    #If DEBUG Then",
      "    Debug.Print a",
      "    #End If",
      "    x = \"a\" & _",
      "        \"b\"",
      "End Function",
  });
  EXPECT_EQ(Insert(text, Scheme(true, 10, 10, "' h", "")),
            Lines({
                "Private Function Foo( _",
                "   ByVal a As Long, _",
                "   ByVal b As Long) As Long",
                "   '<errHeader>",
                "' h",
                "   '</errHeader>",
                "",
                "10 Select Case a",
                "   Case 1",
                "20     b = 1",
                "30 Case 2",
                "40 Case Else",
                "   End Select",
                "Retry:",
                "    'Note: a comment written like a label",
                "   ' an ordinary comment",
                "50 Rem counted as a statement",
                "   #If DEBUG Then",
                "60 Debug.Print a",
                "   #End If",
                "70 x = \"a\" & _",
                "       \"b\"",
                "",
                "End Function",
            }));
}

TEST(InsertionEngine, CommentRuleIsNoContinuation) {
  std::string text = Lines({"Sub Foo()", "    '______", "    x = 1", "End Sub"});
  EXPECT_EQ(Insert(text, Scheme(true, 10, 10, "", "' f")), Lines({
                                                               "Sub Foo()",
                                                               "",
                                                               "",
                                                               "   '______",
                                                               "10 x = 1",
                                                               "   '<errFooter>",
                                                               "' f",
                                                               "   '</errFooter>",
                                                               "End Sub",
                                                           }));
}

TEST(InsertionEngine, LabelRewrite) {
  std::string text = Lines({"Sub Foo()", "    On Error GoTo 0", "    x = 1 ' On Error GoTo 0",
                            "    On Error GoTo 010", "End Sub"});
  std::string out =
      Insert(text, Scheme(false, 0, 0, "", "Foo_Handler:", true, "{MemberName}_Handler"));
  EXPECT_EQ(out, Lines({"Sub Foo()", "", "", "On Error GoTo Foo_Handler",
                        "x = 1 ' On Error GoTo Foo_Handler", "On Error GoTo 010", "'<errFooter>",
                        "Foo_Handler:", "'</errFooter>", "End Sub"}));

  // Without a label template nothing is rewritten, nor when neither block defines the label:
  // the jump would not compile.
  for (const Record& s : {Scheme(false, 0, 0, "", "Foo_Handler:", true, ""),
                          Scheme(false, 0, 0, "", "Other_Handler:", true, "Foo_Handler")}) {
    out = Insert(text, s);
    EXPECT_NE(out.find("\r\nOn Error GoTo 0\r\n"), std::string::npos) << out;
  }
}

TEST(InsertionEngine, KeepsJumpTargetsAndNumbersAroundThem) {
  std::string text = Lines({
      "Sub Foo()",
      "10 x = 1",
      "20 y = 2",
      "30 If y Then GoTo 20",
      "40 z = 3",
      "End Sub",
  });
  // 20 is jumped to: it stays and is not handed out again.
  EXPECT_EQ(Insert(text, Scheme(true, 10, 10, "", "")), Lines({
                                                            "Sub Foo()",
                                                            "",
                                                            "",
                                                            "10 x = 1",
                                                            "20 y = 2",
                                                            "30 If y Then GoTo 20",
                                                            "40 z = 3",
                                                            "",
                                                            "End Sub",
                                                        }));
  EXPECT_EQ(Insert(text, Scheme(true, 100, 10, "", "")), Lines({
                                                             "Sub Foo()",
                                                             "",
                                                             "",
                                                             "100 x = 1",
                                                             "20 y = 2",
                                                             "110 If y Then GoTo 20",
                                                             "120 z = 3",
                                                             "",
                                                             "End Sub",
                                                         }));
}

TEST(InsertionEngine, LinesAfterTheEndLineAreNoStatements) {
  std::string text = Lines({"Sub Foo()", "    x = 1", "End Sub", "Rem the module ends here"});
  EXPECT_EQ(Insert(text, Scheme(true, 10, 10, "", "")),
            Lines({"Sub Foo()", "", "", "10 x = 1", "", "End Sub", "Rem the module ends here"}));
}

TEST(InsertionEngine, OverflowOfTheNextNumberRaisesError6) {
  Record s = Scheme(true, 2147483640, 10, "", "");
  try {
    InsertScheme(kFoo, &s, kKeys);
    FAIL() << "no error";
  } catch (const vb::Error& e) {
    EXPECT_EQ(e.Number(), vb::err::kOverflow);
  }
}

TEST(InsertionEngine, WithoutASchemeTheProcedureIsOnlyCleaned) {
  InsertedText r = InsertScheme(kFoo, nullptr, kKeys);
  EXPECT_EQ(r.status, EngineStatus::Rewritten);
  EXPECT_EQ(r.text, Lines({"Sub Foo()", "Dim x As Long", "x = 1", "y = 2", "If x = 1 Then",
                           "    y = 3", "End If", "End Sub"}));
  EXPECT_EQ(r.memberType, "Sub");
}

TEST(InsertionEngine, UnclosedBlockLeavesTheProcedureAlone) {
  std::string text = Lines({"Sub Foo()", "'<errHeader>", "' h", "    x = 1", "End Sub"});
  Record s = Scheme(true, 10, 10);
  InsertedText r = InsertScheme(text, &s, kKeys);
  EXPECT_EQ(r.status, EngineStatus::BlockNotClosed);
  EXPECT_TRUE(r.text.empty());
}

TEST(InsertionEngine, BlankTextGivesNoLines) {
  Record s = Scheme(true, 10, 10);
  EXPECT_EQ(InsertScheme("  \r\n\r\n", &s, kKeys).status, EngineStatus::NoLines);
}

TEST(InsertionEngine, SecondInsertionChangesNothing) {
  std::vector<Record> schemes = {
      Scheme(true, 10, 10, "' {MemberType} {MemberName}", "Exit Sub\r\nFoo_Err:", true, "Foo_Err"),
      Scheme(false, 0, 0, "' h", "' f"),
      Scheme(true, 100, -10, "", ""),
      Scheme(true, 10, 10, "", ""),
  };
  // Twelve statements push the numbers past the width of the base.
  std::string text = "Sub Foo()\r\n    On Error GoTo 0\r\n";
  for (int i = 0; i < 12; ++i)
    text += "    x = x + 1\r\n    If x Then\r\n        y = 1\r\n    End If\r\n";
  text += "End Sub";
  for (const Record& s : schemes) {
    std::string once = Insert(text, s);
    EXPECT_EQ(Insert(once, s), once);
    EXPECT_EQ(RemoveScheme(once, "").lines, RemoveScheme(text, "").lines);
  }
}

TEST(WorkTextComponentMember, UsesTheCacheAndTheEngineVariables) {
  namespace m = mInsertErrorHandlerCode;
  vb::Array table(0, 0, 0, 7);
  table(0, 0) = "Std";
  table(0, 1) = "' {ProjectName}.{ComponentName}.{MemberName} {MemberType}";
  table(0, 2) = "";
  table(0, 3) = true;
  table(0, 4) = int32_t{10};
  table(0, 5) = int32_t{10};
  table(0, 6) = false;
  table(0, 7) = "";
  m::LoadSchemeCache(vb::Variant(table));
  m::KeyProjectName = "Prj";
  m::KeyComponentName = "Mod";
  m::KeyMemberName = "Bar";
  // A Select Case left open by an earlier text does not reach into this procedure.
  m::AfterSelectCase = true;
  InsertedText r = m::WorkTextComponentMember(
      Lines({"Public Function Bar() As Long", "Case 1", "End Function"}), "std");
  EXPECT_EQ(r.text,
            Lines({"Public Function Bar() As Long", "   '<errHeader>", "' Prj.Mod.Bar Function",
                   "   '</errHeader>", "", "10 Case 1", "", "End Function"}));
  EXPECT_EQ(m::KeyMemberType, "Function");

  // A name that is not cached only cleans.
  r = m::WorkTextComponentMember(Lines({"Sub Bar()", "    x = 1", "End Sub"}), "Other");
  EXPECT_EQ(r.text, Lines({"Sub Bar()", "x = 1", "End Sub"}));
  m::LoadSchemeCache(vb::Variant());
}

}  // namespace
}  // namespace brevanto::errorschemes
