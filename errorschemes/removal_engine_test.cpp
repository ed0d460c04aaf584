#include "errorschemes/removal_engine.h"

#include <gtest/gtest.h>

#include "errorschemes/engine_test_support.h"

namespace brevanto::errorschemes {
namespace {

using testing::Lines;
using V = std::vector<std::string>;

V Removed(std::string_view text, std::string_view label = "") {
  RemovedLines r = RemoveScheme(text, label);
  EXPECT_EQ(r.status, EngineStatus::Rewritten);
  return r.lines;
}

TEST(RemovalEngine, TakesOutBlocksNumbersAndPad) {
  std::string text = Lines({
      "Sub Foo()",
      "   '<errHeader>",
      "' enter Foo",
      "   '</errHeader>",
      "",
      "   Dim x As Long",
      "10 x = 1",
      "20 If x = 1 Then",
      "30     y = 3",
      "   End If",
      "   '<ERRFOOTER>",
      "Exit Sub",
      "Foo_Err:",
      "   '</errFooter>",
      "End Sub",
  });
  EXPECT_EQ(Removed(text), (V{"Sub Foo()", "Dim x As Long", "x = 1", "If x = 1 Then", "    y = 3",
                              "End If", "End Sub"}));
}

TEST(RemovalEngine, ShiftsTheBodyByItsCommonIndentation) {
  struct Case {
    const char* what;
    std::string text;
    V expected;
  };
  const Case cases[] = {
      {"indented body, label at column 1",
       Lines({"Sub Foo()", "", "    x = 1", "    If x Then", "        y = 2", "    End If",
              "Handler:", "    Resume Next", "End Sub"}),
       {"Sub Foo()", "x = 1", "If x Then", "    y = 2", "End If", "Handler:", "Resume Next",
        "End Sub"}},
      {"a one-word statement at column 1 stops the shift",
       Lines({"Sub Foo()", "    x = 1", "DoEvents", "End Sub"}),
       {"Sub Foo()", "    x = 1", "DoEvents", "End Sub"}},
      // A body at column 1 keeps the indentation of its inner lines.
      {"body at column 1",
       Lines({"Sub Foo()", "If x Then", "    y = 2", "End If", "End Sub"}),
       {"Sub Foo()", "If x Then", "    y = 2", "End If", "End Sub"}},
      {"comment at column 1 in an indented body",
       Lines({"Sub Foo()", "' why", "    x = 1", "End Sub"}),
       {"Sub Foo()", "' why", "x = 1", "End Sub"}},
      {"tabs are not blanks",
       Lines({"Sub Foo()", "    x = 1", "\t\ty = 2", "\t", "End Sub"}),
       {"Sub Foo()", "x = 1", "\t\ty = 2", "\t", "End Sub"}},
      // Numbers past the width of the base leave no blank behind.
      {"numbers of different widths",
       Lines({"Sub Foo()", "   Dim x", "90 x = 1", "100 y = 2", "110     z = 3", "End Sub"}),
       {"Sub Foo()", "Dim x", "x = 1", "y = 2", "    z = 3", "End Sub"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Removed(c.text), c.expected);
  }
}

TEST(RemovalEngine, LabelGoesBackToZero) {
  std::string text = Lines({"Sub Foo()", "On Error GoTo Foo_Err ' On Error GoTo Foo_Err",
                            "On Error GoTo Foo_Err2", "on error goto Foo_Err", "End Sub"});
  EXPECT_EQ(Removed(text, "Foo_Err"),
            (V{"Sub Foo()", "On Error GoTo 0 ' On Error GoTo 0", "On Error GoTo Foo_Err2",
               "on error goto Foo_Err", "End Sub"}));
  // Without a label no jump changes while its label is still there.
  std::string defined = Lines({"Sub Foo()", "On Error GoTo Foo_Err", "Foo_Err:", "End Sub"});
  EXPECT_EQ(Removed(defined), (V{"Sub Foo()", "On Error GoTo Foo_Err", "Foo_Err:", "End Sub"}));
}

TEST(RemovalEngine, AJumpToALabelThatWentWithABlockGoesBackToZero) {
  std::string text = Lines({
      "Sub Foo()",
      "   On Error GoTo Foo_Err",
      "10 x = 1",
      "   On Error GoTo Mine",
      "   '<errFooter>",
      "Foo_Err:",
      "   '</errFooter>",
      "Mine:",
      "End Sub",
  });
  EXPECT_EQ(Removed(text),
            (V{"Sub Foo()", "On Error GoTo 0", "x = 1", "On Error GoTo Mine", "Mine:", "End Sub"}));
}

TEST(RemovalEngine, KeepsNumbersThatAreJumpedToOrContinueAStatement) {
  std::string text = Lines({
      "Sub Foo()",
      "10 x = 1 + _",
      "2 + 3",
      "20 y = 2",
      "30 If y Then GoTo 20",
      "40 On z GoTo 50, Other, 060",
      "50 Resume 0",
      "60 Resume 70",
      "70 On Error GoTo 0",
      "End Sub",
  });
  EXPECT_EQ(Removed(text), (V{"Sub Foo()", "x = 1 + _", "2 + 3", "20 y = 2", "If y Then GoTo 20",
                              "On z GoTo 50, Other, 060", "50 Resume 0", "60 Resume 70",
                              "70 On Error GoTo 0", "End Sub"}));
}

TEST(RemovalEngine, BlockMarkersCountOnlyAsWholeLines) {
  std::string text = Lines({
      "Sub Foo()",
      "    x = 1 ' see '<errHeader>",
      "    ' '<errFooter> is written by the add-in",
      "    10 '<errHeader>",
      "    ' h",
      "    '</errHeader>   ",
      "End Sub",
  });
  EXPECT_EQ(Removed(text), (V{"Sub Foo()", "x = 1 ' see '<errHeader>",
                              "' '<errFooter> is written by the add-in", "End Sub"}));
}

TEST(RemovalEngine, AnUnclosedBlockLeavesTheProcedureAlone) {
  for (const std::string& text : {Lines({"Sub Foo()", "'<errFooter>", "Exit Sub", "End Sub"}),
                                  Lines({"Sub Foo()", "'<errHeader>", "x = 1"}),
                                  Lines({"Sub Foo()", "'<errHeader>", "'</errHeader>",
                                         "'<errFooter>", "End Sub", "'</errFooter>"})}) {
    RemovedLines r = RemoveScheme(text, "");
    EXPECT_EQ(r.status, EngineStatus::BlockNotClosed) << text;
    EXPECT_TRUE(r.lines.empty());
  }
  EXPECT_EQ(BlockNotClosedMessage("Module1", "Foo"),
            "The error handler block of Module1.Foo is not closed before its End line; the "
            "procedure was left unchanged.");
}

TEST(RemovalEngine, BlankTextGivesNoLines) {
  EXPECT_EQ(RemoveScheme("", "").status, EngineStatus::NoLines);
  EXPECT_EQ(RemoveScheme("  \r\n\r\n    ", "").status, EngineStatus::NoLines);
  EXPECT_EQ(RemoveScheme(Lines({"'<errHeader>", "x", "'</errHeader>"}), "").status,
            EngineStatus::NoLines);
}

TEST(RemovalEngine, JoinLinesWithCrLf) {
  EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb");
  EXPECT_EQ(JoinLines({}), "");
}

}  // namespace
}  // namespace brevanto::errorschemes
