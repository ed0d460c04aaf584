/*
 * Tests the line reading used when error-handler code is put into procedures. ClassifyLine sorts a
 * line into declaration, end, label, padded or numbered, and carries an after-Select-Case flag
 * from one line to the next. ForEachUsedName reports each name with its qualifier and whether it
 * is read, let or set. IsContinued and ReadLineRoles follow continuations through statements and
 * comments. CollectJumpTargets with AnyDigitAfterBlank, and ReplaceOnErrorGoTo with
 * OnErrorGoToTargets, find, rewrite and list jump targets in statements only. Most checks run over
 * a table, with the line in each failure message.
 */
#include "errorschemes/code_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "errorschemes/engine_variables.h"
#include "errorschemes/insertion_engine.h"

namespace brevanto::errorschemes {
namespace {

TEST(CodeLines, ClassOfALine) {
  // One line with the flag going in, the class expected back, and the flag expected coming out.
  struct Case {
    const char* line;
    bool afterSelectCase;
    int32_t cls;
    bool afterSelectCaseThen;
  };
  // Only a statement that opens Select Case, at the start of the line or after a label, sets the
  // flag. Only the first Case after it is padded: "Case 1" with the flag set gives padded and
  // clears it, while "Case 2" without it is numbered like any statement.
  const Case cases[] = {
      {"Sub Foo()", false, kDeclarationLine, false},
      {"  Private Function Foo() As Long", false, kDeclarationLine, false},
      {"Friend Static Sub Foo()", false, kDeclarationLine, false},
      {"Public Property Get Foo()", false, kDeclarationLine, false},
      {"Public _", false, kDeclarationLine, false},
      {"End Sub", false, kEndLine, false},
      {"End Property ' done", false, kEndLine, false},
      {"Retry:", false, kLabelLine, false},
      {"'Note: a comment like a label", false, kLabelLine, false},
      {"10: x = 1", false, kLabelLine, false},
      // Every shape of label VB accepts.
      {"Again::", false, kLabelLine, false},
      {"Again:x = 1", false, kLabelLine, false},
      {"Again:' a note", false, kLabelLine, false},
      {"10:x = 1", false, kLabelLine, false},
      // An indent of tabs is an indent.
      {"\tSelect Case x", false, kNumberedLine, true},
      {"\t Case 1", true, kPaddedLine, false},
      {"\tDim y As Long", false, kPaddedLine, false},
      // The statement after a label may open a Select Case.
      {"Again: Select Case x", false, kLabelLine, true},
      {"10:Select Case x", false, kLabelLine, true},
      {"f(a:=1)", false, kNumberedLine, false},
      // Colons first: the statement after them decides; none after them, none to number.
      {": Exit Sub", false, kNumberedLine, false},
      {":x = 1", false, kNumberedLine, false},
      {":", false, kPaddedLine, false},
      {" :: ' a note", false, kPaddedLine, false},
      {": Rem a note", false, kPaddedLine, false},
      {":\tREM", false, kPaddedLine, false},
      {": Remark = 1", false, kNumberedLine, false},
      {": Dim y As Long", false, kPaddedLine, false},
      {": Again: x = 1", false, kNumberedLine, false},
      {": Case 1", true, kPaddedLine, false},
      {"obj.Refresh: x = 1", false, kNumberedLine, false},
      {"a(1): b = 2", false, kNumberedLine, false},
      {"    Dim x As Long", false, kPaddedLine, false},
      {"ReDim a(10)", false, kPaddedLine, false},
      {"On Error Resume Next", false, kPaddedLine, false},
      {"Const k = 1", false, kPaddedLine, false},
      {"Else", false, kPaddedLine, false},
      {"Next i", false, kPaddedLine, false},
      {"' a comment", false, kPaddedLine, false},
      {"#If DEBUG Then", false, kPaddedLine, false},
      {"End If", false, kPaddedLine, false},
      {"End Select", false, kPaddedLine, false},
      {"x = 1", false, kNumberedLine, false},
      {"ElseIf x Then", false, kNumberedLine, false},
      {"Loop While x", false, kNumberedLine, false},
      {"Rem counted", false, kNumberedLine, false},
      {"Exit Sub", false, kNumberedLine, false},
      {"End", false, kNumberedLine, false},
      {"Select Case x", false, kNumberedLine, true},
      {"Case 1", true, kPaddedLine, false},
      {"Case 2", false, kNumberedLine, false},
      // Keywords are ASCII: with the dotless i the word is a name, as the code reader reads it.
      {"D\xC4\xB1m x", false, kNumberedLine, false},
      {"DIM x", false, kPaddedLine, false},
  };
  for (const Case& c : cases) {
    // ClassifyLine takes the flag by reference, so a fresh copy per row keeps the rows independent
    // of their order.
    bool state = c.afterSelectCase;
    EXPECT_EQ(ClassifyLine(c.line, state), c.cls) << c.line;
    EXPECT_EQ(state, c.afterSelectCaseThen) << c.line;
  }
  // The module's own entry keeps the state in the engine variable.
  mInsertErrorHandlerCode::AfterSelectCase = false;
  // ReturnTypeProcessing keeps the flag in the engine variable, which holds its value between
  // calls, so it is reset first. Select Case sets it, the Case 1 that follows is padded and clears
  // it, and Case 2 is then numbered.
  EXPECT_EQ(mInsertErrorHandlerCode::ReturnTypeProcessing("Select Case x"), kNumberedLine);
  EXPECT_EQ(mInsertErrorHandlerCode::ReturnTypeProcessing("Case 1"), kPaddedLine);
  EXPECT_EQ(mInsertErrorHandlerCode::ReturnTypeProcessing("Case 2"), kNumberedLine);
}

// The names a line uses, with the name before their dot, and how: an assignment calls a Property
// Let (or Set, after Set) of the name, any other use reads it.
TEST(CodeLines, UsedNamesAndWhetherTheyAreAssigned) {
  struct Case {
    const char* line;
    std::vector<std::string> used;  // "qualifier.name use", keywords of the line left out
  };
  // Each entry is the qualifier, a dot, the name and its use, in the order they appear; a bare
  // name has an empty qualifier and so prints with a leading dot. The name after the dot of an
  // indexed call, as Name in Value(1).Name, is not reported, and neither is anything in a comment.
  const Case cases[] = {
      {"Value = Value + 1", {".Value Let", ".Value Read"}},
      {"Me.Value(2) = 1", {".Me Read", "Me.Value Let"}},
      {"Let Value = 1", {".Value Let"}},
      {"Set Obj = Source", {".Obj Set", ".Source Read"}},
      {"mLog.Line = 5: x = mLog.Line",
       {".mLog Read", "mLog.Line Let", ".x Let", ".mLog Read", "mLog.Line Read"}},
      {"If a Then Value = 1 Else Value = 2", {".a Read", ".Value Let", ".Value Let"}},
      {"Value(1).Name = 2", {".Value Read"}},
      {"Debug.Print Value = 1", {".Debug Read", ".Value Read"}},
      {"Call Log(Value) ' Value = 1", {".Log Read", ".Value Read"}},
      {"[Value] = 1", {".Value Let"}},
  };
  // The callback drops these words, so the expectations list only the line's other names.
  const char* const kKeywords[] = {"Let", "Set", "If", "Then", "Else", "Print", "Call"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> used;
    // The second argument is passed empty, and the callback returns false for every name it is
    // given.
    ForEachUsedName(
        c.line, {}, [&](std::string_view qualifier, std::string_view name, NameUse use) {
          for (const char* keyword : kKeywords) {
            if (name == keyword) return false;
          }
          const char* how = use == NameUse::kLet ? "Let" : use == NameUse::kSet ? "Set" : "Read";
          used.push_back(std::string(qualifier) + "." + std::string(name) + " " + how);
          return false;
        });
    EXPECT_EQ(used, c.used);
  }
}

TEST(CodeLines, ContinuationNeedsABlankBeforeTheUnderscore) {
  using vb::code::IsContinued;
  // A line continues only when it ends in an underscore with a blank before it, and trailing
  // blanks after it are allowed. An underscore that ends a word, a comment of underscores or a
  // lone underscore is no continuation.
  EXPECT_TRUE(IsContinued("x = 1 + _"));
  EXPECT_TRUE(IsContinued("x = 1 + _   "));
  EXPECT_FALSE(IsContinued("'______"));
  EXPECT_FALSE(IsContinued("x = a_"));
  EXPECT_FALSE(IsContinued("_"));
}

// A comment that ends in " _" goes on in the next line, even a blank one; a statement's
// continuation is code.
TEST(CodeLines, RolesOfContinuedLines) {
  const std::vector<std::string_view> lines = {
      "x = 1 + _", "2 ' a note _", "", "y = \"' _\" & _", "    z", "' whole _", "Rem _", "w",
  };
  LineRoles r;
  ReadLineRoles(lines, r);
  using R = LineRole;
  // The note after 2 ends in " _", so the blank line continues that comment. The "' _" inside the
  // string does not count but the " & _" does, so "    z" continues the statement. A line that is
  // only a comment is a statement. It ends in " _", so "Rem _" continues the comment, and that
  // again ends in " _", so "w" does too.
  EXPECT_EQ(r.roles, (std::vector<R>{R::kStatement, R::kContinuesStatement, R::kContinuesComment,
                                     R::kStatement, R::kContinuesStatement, R::kStatement,
                                     R::kContinuesComment, R::kContinuesComment}));
}

TEST(CodeLines, JumpTargets) {
  struct Case {
    const char* line;
    std::vector<std::string> targets;
  };
  // Only line numbers are targets: a label name is skipped, and leading zeros are dropped, so 020
  // gives 20. On Error GoTo 0, Resume 0, Resume Next and the non-integer 1.5 give none, while a
  // plain GoTo 0 does. Text in a comment, after Rem or in a string never counts, and a bare number
  // after Then or Else is a target.
  const Case cases[] = {
      {"GoTo 10", {"10"}},
      {"If x Then GoSub 020 Else GoTo 30", {"20", "30"}},
      {"On x GoTo 10, Label, 30", {"10", "30"}},
      {"On Error GoTo 0", {}},
      {"On Error GoTo 100", {"100"}},
      {"Resume 0", {}},
      {"Resume 40", {"40"}},
      {"Resume Next", {}},
      {"If a Then 50 Else 60", {"50", "60"}},
      {"x = 1 ' GoTo 80", {}},
      {"MsgBox \"GoTo 90\"", {}},
      {"Rem GoTo 90", {}},
      {"10 Rem GoTo 90", {}},
      {"GoTo 0", {"0"}},
      {"10\tGoTo 20", {"20"}},
      {"Resume 1.5: GoTo 30", {"30"}},
      {"GoTo\t70", {"70"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> targets;
    CollectJumpTargets(c.line, {}, targets);
    EXPECT_EQ(targets, c.targets) << c.line;
    // The removal reads no line of a text in which no digit follows a blank.
    if (!c.targets.empty()) {
      // Every row with a target has a digit right after a space or tab, the property the comment
      // above relies on.
      EXPECT_TRUE(AnyDigitAfterBlank(c.line)) << c.line;
    }
  }
  // A digit that begins a line, follows a letter or follows a parenthesis does not count, even
  // after CR LF, so this gives false; in the next text the tab before 3 does count.
  EXPECT_FALSE(AnyDigitAfterBlank("10 x = a2\r\n20 y = (3)"));
  EXPECT_TRUE(AnyDigitAfterBlank("x = a\r\ny =\t3"));
}

TEST(CodeLines, OnErrorGoToIsReplacedOnlyAsAWholeName) {
  std::string out;
  // Every matching statement on the line is replaced, and true says at least one was.
  EXPECT_TRUE(ReplaceOnErrorGoTo("On Error GoTo 0: On Error GoTo 0", "0", "Foo_Err", out));
  EXPECT_EQ(out, "On Error GoTo Foo_Err: On Error GoTo Foo_Err");
  // The old target must match as a whole name, and the keywords must be spelled with this case:
  // 010 is not 0, Foo_Err2 is not Foo_Err, and lowercase keywords are not matched.
  EXPECT_FALSE(ReplaceOnErrorGoTo("On Error GoTo 010", "0", "Foo_Err", out));
  EXPECT_FALSE(ReplaceOnErrorGoTo("On Error GoTo Foo_Err2", "Foo_Err", "0", out));
  EXPECT_FALSE(ReplaceOnErrorGoTo("on error goto Foo_Err", "Foo_Err", "0", out));
  // Statements only: never in a string or a comment.
  EXPECT_TRUE(ReplaceOnErrorGoTo(
      "Debug.Print \"On Error GoTo 0\": On Error GoTo 0 ' On Error GoTo 0", "0", "E", out));
  EXPECT_EQ(out, "Debug.Print \"On Error GoTo 0\": On Error GoTo E ' On Error GoTo 0");
  EXPECT_FALSE(ReplaceOnErrorGoTo("x = \"On Error GoTo 0\"", "0", "E", out));
  // With this set of options the same statement is left as it is and false comes back.
  EXPECT_FALSE(ReplaceOnErrorGoTo("On Error GoTo 0", "0", "E", out, {true, true, false, false}));
  std::vector<std::string_view> targets;
  // Targets are listed in order from both branches of a single-line If, and none from the comment.
  OnErrorGoToTargets("If x Then On Error GoTo A Else On Error GoTo 0 ' On Error GoTo B", targets);
  EXPECT_EQ(targets, (std::vector<std::string_view>{"A", "0"}));
}

}  // namespace
}  // namespace brevanto::errorschemes
