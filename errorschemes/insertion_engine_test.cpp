#include "errorschemes/insertion_engine.h"

#include <gtest/gtest.h>

#include "errorschemes/engine_variables.h"
#include "platform/vb/datetime.h"
#include "testing/engine_schemes.h"
#include "testing/vb_compiles.h"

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

// One procedure text in, one out; a second insertion over the result must change nothing.
TEST(InsertionEngine, Rewrites) {
  struct Case {
    const char* what;
    Record scheme;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"numbers, pad and the two blocks",
       Scheme(true, 10, 10, "' enter {MemberName}", "Exit Sub\r\nFoo_Err:"), kFoo,
       Lines({"Sub Foo()", "   '<errHeader>", "' enter Foo", "   '</errHeader>", "",
              "   Dim x As Long", "10 x = 1", "20 y = 2", "30 If x = 1 Then", "40     y = 3",
              "   End If", "   '<errFooter>", "Exit Sub", "Foo_Err:", "   '</errFooter>",
              "End Sub"})},
      {"without numbering the markers stand at column 1", Scheme(false, 10, 10, "' h", "' f"), kFoo,
       Lines({"Sub Foo()", "'<errHeader>", "' h", "'</errHeader>", "", "Dim x As Long", "x = 1",
              "y = 2", "If x = 1 Then", "    y = 3", "End If", "'<errFooter>", "' f",
              "'</errFooter>", "End Sub"})},
      {"continued declaration, Select Case, labels and comments", Scheme(true, 10, 10, "' h", ""),
       Lines({"Private Function Foo( _", "    ByVal a As Long, _", "    ByVal b As Long) As Long",
              "    Select Case a", "    Case 1", "        b = 1", "    Case 2", "    Case Else",
              "    End Select", "Retry:", "    'Note: a comment written like a label",
              "    ' an ordinary comment", "    Rem counted as a statement", "    #If DEBUG Then",
              "    Debug.Print a", "    #End If", "    x = \"a\" & _", "        \"b\"",
              "End Function"}),
       Lines({"Private Function Foo( _",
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
              "End Function"})},
      {"a comment rule is no continuation", Scheme(true, 10, 10, "", "' f"),
       Lines({"Sub Foo()", "    '______", "    x = 1", "End Sub"}),
       Lines({"Sub Foo()", "", "", "   '______", "10 x = 1", "   '<errFooter>", "' f",
              "   '</errFooter>", "End Sub"})},
      {"lines after the End line are no statements", Scheme(true, 10, 10, "", ""),
       Lines({"Sub Foo()", "    x = 1", "End Sub", "Rem the module ends here"}),
       Lines({"Sub Foo()", "", "", "10 x = 1", "", "End Sub", "Rem the module ends here"})},
      // A number that something jumps to stays and is not handed out again.
      {"a number jumped to, base 10", Scheme(true, 10, 10, "", ""),
       Lines({"Sub Foo()", "10 x = 1", "20 y = 2", "30 If y Then GoTo 20", "40 z = 3", "End Sub"}),
       Lines({"Sub Foo()", "", "", "10 x = 1", "20 y = 2", "30 If y Then GoTo 20", "40 z = 3", "",
              "End Sub"})},
      {"a number jumped to, base 100", Scheme(true, 100, 10, "", ""),
       Lines({"Sub Foo()", "10 x = 1", "20 y = 2", "30 If y Then GoTo 20", "40 z = 3", "End Sub"}),
       Lines({"Sub Foo()", "", "", "100 x = 1", "20 y = 2", "110 If y Then GoTo 20", "120 z = 3",
              "", "End Sub"})},
      // The body starts after the #End If that closes the copies of the declaration.
      {"a declaration repeated under #If", Scheme(true, 10, 10, "' h", "' f"),
       Lines({"Public Function Foo(ByVal h As LongPtr) As LongPtr", "#Else",
              "Public Function Foo(ByVal h As Long) As Long", "#End If", "    Foo = h",
              "End Function"}),
       Lines({"Public Function Foo(ByVal h As LongPtr) As LongPtr", "#Else",
              "Public Function Foo(ByVal h As Long) As Long", "#End If", "   '<errHeader>", "' h",
              "   '</errHeader>", "", "10 Foo = h", "   '<errFooter>", "' f", "   '</errFooter>",
              "End Function"})},
      {"a declaration repeated under #ElseIf, with a continued copy", Scheme(true, 10, 10, "", ""),
       Lines({"Sub Foo(ByVal h As LongPtr)", "#ElseIf Win32 Then", "Sub Foo( _",
              "    ByVal h As Long)", "#Else", "' no copy for 16 bits",
              "Sub Foo(ByVal h As Integer)", "#End If", "    x = h", "End Sub"}),
       Lines({"Sub Foo(ByVal h As LongPtr)", "#ElseIf Win32 Then", "Sub Foo( _",
              "   ByVal h As Long)", "#Else", "' no copy for 16 bits",
              "Sub Foo(ByVal h As Integer)", "#End If", "", "", "10 x = h", "", "End Sub"})},
      // The blank line ends the comment; it must not be taken away.
      {"a comment continued into a blank line", Scheme(true, 10, 10, "", ""),
       Lines({"Sub Foo()", "    x = 1 ' a note _", "", "    y = 2", "    ' whole _", "  comment _",
              "", "    z = 3", "End Sub"}),
       Lines({"Sub Foo()", "", "", "10 x = 1 ' a note _", "", "20 y = 2", "   ' whole _",
              "  comment _", "", "30 z = 3", "", "End Sub"})},
      {"the label is rewritten in statements only",
       Scheme(false, 0, 0, "", "Foo_Handler:", true, "{MemberName}_Handler"),
       Lines({"Sub Foo()", "    On Error GoTo 0", "    x = 1 ' On Error GoTo 0",
              "    Debug.Print \"On Error GoTo 0\": On Error GoTo 0", "    On Error GoTo 010",
              "    ' a note _", "On Error GoTo 0", "End Sub"}),
       Lines({"Sub Foo()", "", "", "On Error GoTo Foo_Handler", "x = 1 ' On Error GoTo 0",
              "Debug.Print \"On Error GoTo 0\": On Error GoTo Foo_Handler", "On Error GoTo 010",
              "' a note _", "On Error GoTo 0", "'<errFooter>", "Foo_Handler:", "'</errFooter>",
              "End Sub"})},
      {"a tab before the 0", Scheme(false, 0, 0, "", "Foo_Handler:", true, "{MemberName}_Handler"),
       Lines({"Sub Foo()", "    On Error GoTo\t0", "End Sub"}),
       Lines({"Sub Foo()", "", "", "On Error GoTo\tFoo_Handler", "'<errFooter>",
              "Foo_Handler:", "'</errFooter>", "End Sub"})},
      {"an indented procedure keeps its indent", Scheme(true, 10, 10, "", ""),
       Lines({"    Public Sub Foo()", "        x = 1", "    End Sub"}),
       Lines({"    Public Sub Foo()", "", "", "10 x = 1", "", "    End Sub"})},
      // A label in any shape VB accepts stays where it is, unnumbered; a line that begins with
      // a colon is numbered by the statement after it, and without one gets the pad.
      {"labels of every shape and lines that begin with a colon", Scheme(true, 10, 10, "", ""),
       Lines({"Sub Foo()", "    x = 1", "Again::", "Twice:y = 2", "Noted:' a note",
              "    : Exit Sub", "    :", "10:", "    GoTo Again", "End Sub"}),
       Lines({"Sub Foo()", "", "", "20 x = 1", "Again::", "Twice:y = 2", "Noted:' a note",
              "30 : Exit Sub", "   :", "10:", "40 GoTo Again", "", "End Sub"})},
      // A bare number is a label: it keeps its place and gives the others no indentation.
      {"a bare line-number label", Scheme(true, 10, 10, "", ""),
       Lines({"Sub Foo()", "    x = 1", "5", "    GoTo 5", "End Sub"}),
       Lines({"Sub Foo()", "", "", "10 x = 1", "5", "20 GoTo 5", "", "End Sub"})},
      // The base is taken, so the first number written is wider: the pad goes by it, where the
      // next insertion's removal looks for the number column.
      {"a taken base number", Scheme(true, 5, 5, "", ""),
       Lines({"Sub Foo()", "7\tx = 3", "    Dim y As Long", "5", "End Sub"}),
       Lines({"Sub Foo()", "", "", "10 x = 3", "     Dim y As Long", "5", "", "End Sub"})},
      // A line of tabs holds no statement: it gets the pad, even between Select Case and its
      // first Case, where a number would not compile.
      {"lines of tabs stand behind the number column", Scheme(true, 10, 10, "", ""),
       Lines({"Sub Foo()", "    x = 1", "\t", "    Select Case x", " \t ", "    Case 1",
              "    End Select", "End Sub"}),
       Lines({"Sub Foo()", "", "", "10 x = 1", "   \t", "20 Select Case x", "    \t ", "   Case 1",
              "   End Select", "", "End Sub"})},
      // A first Case written once for each branch of an #If is the first in every branch, and
      // after the #End If a Case is first where a branch left the Select without one.
      {"a first Case in each branch of an #If", Scheme(true, 10, 10, "", ""),
       Lines({"Sub Foo()", "Select Case x", "#If A Then", "Case 1", "#ElseIf B Then", "Case 2",
              "#Else", "#End If", "Case 3", "End Select", "End Sub"}),
       Lines({"Sub Foo()", "", "", "10 Select Case x", "   #If A Then", "   Case 1",
              "   #ElseIf B Then", "   Case 2", "   #Else", "   #End If", "   Case 3",
              "   End Select", "", "End Sub"})},
      // Without an #Else, the Select goes on past the #End If without a Case when the #If's
      // condition does not hold.
      {"a first Case under an #If without an #Else", Scheme(true, 10, 10, "", ""),
       Lines({"Sub Foo()", "Select Case x", "#If A Then", "Case 0", "#ElseIf B Then", "Case 1",
              "#End If", "Case 2", "Case 3", "End Select", "End Sub"}),
       Lines({"Sub Foo()", "", "", "10 Select Case x", "   #If A Then", "   Case 0",
              "   #ElseIf B Then", "   Case 1", "   #End If", "   Case 2", "20 Case 3",
              "   End Select", "", "End Sub"})},
      {"a tab after a line number ends it", Scheme(true, 10, 10, "", ""),
       Lines({"Sub Foo()", "10\tx = 1", "20\tGoTo 10", "End Sub"}),
       Lines({"Sub Foo()", "", "", "10\tx = 1", "20 GoTo 10", "", "End Sub"})},
      // Nothing is rewritten without a label template, nor when neither block defines the
      // label: the jump would not compile.
      {"no label template", Scheme(false, 0, 0, "", "Foo_Handler:", true, ""),
       Lines({"Sub Foo()", "On Error GoTo 0", "End Sub"}),
       Lines({"Sub Foo()", "", "", "On Error GoTo 0", "'<errFooter>",
              "Foo_Handler:", "'</errFooter>", "End Sub"})},
      {"a label the blocks do not define",
       Scheme(false, 0, 0, "", "Other_Handler:", true, "Foo_Handler"),
       Lines({"Sub Foo()", "On Error GoTo 0", "End Sub"}),
       Lines({"Sub Foo()", "", "", "On Error GoTo 0", "'<errFooter>",
              "Other_Handler:", "'</errFooter>", "End Sub"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string once = Insert(c.text, c.scheme);
    EXPECT_EQ(once, c.expected);
    EXPECT_EQ(Insert(once, c.scheme), once);
  }
}

// Where the header or the footer cannot go safely, or the blocks would define a label a second
// time, the procedure stays as it is and the run names it.
TEST(InsertionEngine, LeavesProceduresItCannotRewriteSafelyAlone) {
  struct Case {
    const char* what;
    std::string text;
    EngineStatus status;
  };
  const Record scheme = Scheme(true, 10, 10, "On Error GoTo Foo_Err",
                               "Exit Sub\r\nFoo_Err:\r\nResume Next", true, "Foo_Err");
  // 1,021 characters at column 1: the line number would take it to 1,024.
  const std::string longLine = "x = \"" + std::string(1015, 'a') + "\"";
  const Case cases[] = {
      {"a header block without its closing line",
       Lines({"Sub Foo()", "'<errHeader>", "' h", "    x = 1", "End Sub"}),
       EngineStatus::BlockNotClosed},
      {"a header block without its opening line",
       Lines({"Sub Foo()", "On Error GoTo Foo_Err", "'</errHeader>", "    x = 1", "End Sub"}),
       EngineStatus::BlockNotOpened},
      // The blocks of the scheme do not define the label of the old footer that the user's
      // code jumps to.
      {"a jump to a label of an earlier footer",
       Lines({"Sub Foo()", "'<errHeader>", "On Error GoTo Foo_Err", "'</errHeader>",
              "    If x Then GoTo Foo_Exit", "'<errFooter>", "Foo_Exit:", "Exit Sub",
              "Foo_Err:", "Resume Foo_Exit", "'</errFooter>", "End Sub"}),
       EngineStatus::JumpsIntoBlock},
      {"the procedure's own handler under the scheme's label",
       Lines({"Sub Foo()", "    On Error GoTo Foo_Err", "    x = 1", "    Exit Sub",
              "Foo_Err:", "    MsgBox Err.Description", "End Sub"}),
       EngineStatus::LabelTaken},
      {"a label of its own in front of a statement",
       Lines({"Sub Foo()", "    On Error GoTo Foo_Err", "Foo_Err: x = 1", "End Sub"}),
       EngineStatus::LabelTaken},
      {"copies of the declaration not closed before the first statement",
       Lines({"Sub Foo(ByVal h As LongPtr)", "#Else", "Sub Foo(ByVal h As Long)", "    x = h",
              "#End If", "End Sub"}),
       EngineStatus::DeclarationsNotClosed},
      {"a second declaration in the body",
       Lines({"Sub Foo(ByVal h As LongPtr)", "    x = h", "#Else", "Sub Foo(ByVal h As Long)",
              "    x = h", "#End If", "End Sub"}),
       EngineStatus::DeclarationsNotClosed},
      {"copies of the declaration cut before their #End If",
       Lines({"Sub Foo(ByVal h As LongPtr)", "#Else"}), EngineStatus::DeclarationsNotClosed},
      {"a procedure without its End line", Lines({"Sub Foo()", "    x = 1"}),
       EngineStatus::NoEndLine},
      {"an End statement behind another one", Lines({"Sub Foo()", "    x = 1: End Sub"}),
       EngineStatus::NoEndLine},
      {"a whole procedure on one line", "Public Function One() As Long: One = 1: End Function",
       EngineStatus::OneLine},
      {"a one-line procedure followed by comments",
       Lines({"Sub Foo(): x = 1: End Sub", "", "' the next one"}), EngineStatus::OneLine},
      {"a line that would grow past 1,023 characters", Lines({"Sub Foo()", longLine, "End Sub"}),
       EngineStatus::LineTooLong},
      // Numbering, or taking the numbers off, would change what Erl answers.
      {"Erl read by the procedure's own code",
       Lines({"Sub Foo()", "    On Error Resume Next", "10  x = 1 / 0",
              "    If Erl = 10 Then Debug.Print \"first\"", "End Sub"}),
       EngineStatus::ReadsErl},
      // Erl without an On Error of its own answers the caller's line numbers, which the On Error
      // of a handler would clear; a block it still has counts as the scheme's.
      {"Erl read without an On Error of its own",
       Lines(
           {"Public Sub LogError(ByVal Where As String)", "    Debug.Print Where; Erl", "End Sub"}),
       EngineStatus::ReadsCallersErl},
      {"Erl read below a block of an earlier insertion",
       Lines({"Sub LogError(Where)", "'<errHeader>", "On Error GoTo LogError_Err", "'</errHeader>",
              "    Debug.Print Where; Erl", "End Sub"}),
       EngineStatus::ReadsCallersErl},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InsertedText r = InsertScheme(c.text, &scheme, kKeys);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.text.empty());
  }
  // One character less, and the numbered line is the longest the IDE holds.
  const std::string fits = "x = \"" + std::string(1014, 'a') + "\"";
  EXPECT_EQ(InsertScheme(Lines({"Sub Foo()", fits, "End Sub"}), &scheme, kKeys).status,
            EngineStatus::Rewritten);
}

// A comment that goes on with " _" after a declaration takes the lines it goes on into: the
// header goes below them, so that no line of the comment becomes code and no block goes into the
// comment, where the removal would not find it.
TEST(InsertionEngine, TheHeaderGoesBelowTheLinesADeclarationsCommentGoesOnInto) {
  struct Case {
    const char* what;
    std::string text;
    std::string declarations;  // what the header block follows
    const char* above = "";    // the line above the procedure in its module
  };
  const Case cases[] = {
      {"a declaration on one line",
       Lines({"Sub Foo() ' what it does _", "    and how", "    x = 1", "End Sub"}),
       Lines({"Sub Foo() ' what it does _", "    and how"})},
      {"over two lines of comment, the last one blank",
       Lines({"Sub Foo() ' a _", "b _", "", "    x = 1", "End Sub"}),
       Lines({"Sub Foo() ' a _", "b _", ""})},
      {"a continued declaration",
       Lines({"Public Property Let Foo( _", "    ByVal a As Long) ' the value _", "    kept",
              "    x = a", "End Property"}),
       Lines({"Public Property Let Foo( _", "   ByVal a As Long) ' the value _", "    kept"})},
      {"copies under #If, each commented on",
       Lines({"Public Function Foo(ByVal h As LongPtr) As LongPtr ' 64 _", "  bits", "#Else",
              "Public Function Foo(ByVal h As Long) As Long ' 32 _", "  bits", "#End If ' done _",
              "  here", "    Foo = h", "End Function"}),
       Lines({"Public Function Foo(ByVal h As LongPtr) As LongPtr ' 64 _", "  bits", "#Else",
              "Public Function Foo(ByVal h As Long) As Long ' 32 _", "  bits", "#End If ' done _",
              "  here"}),
       "#If Win64 Then\r\n"},
  };
  const Record scheme = Scheme(true, 10, 10, "On Error GoTo Foo_Err",
                               "Exit {MemberType}\r\nFoo_Err:\r\nResume Next", true, "Foo_Err");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string once = Insert(c.text, scheme);
    EXPECT_EQ(once.substr(0, c.declarations.size() + 2), c.declarations + "\r\n") << once;
    EXPECT_EQ(once.substr(c.declarations.size() + 2, 15), "   '<errHeader>") << once;
    EXPECT_EQ(Insert(once, scheme), once);
    EXPECT_EQ(RemoveScheme(once, "").lines, RemoveScheme(c.text, "").lines);
    EXPECT_EQ(testkit::CompileProblems(c.above + once, testkit::Reads::kProcedures),
              std::vector<std::string>{})
        << once;
  }
}

// A jump of the user's to a label of the blocks, typed after the insertion, finds it again when
// the scheme's blocks define it: the insertion replaces them, and a second one changes nothing.
TEST(InsertionEngine, AJumpToALabelOfTheBlocksFindsItInTheNewOnes) {
  const Record scheme =
      Scheme(true, 10, 10, "On Error GoTo Foo_Err",
             "Foo_Exit:\r\nExit {MemberType}\r\nFoo_Err:\r\nResume Foo_Exit", true, "Foo_Err");
  std::string typed = Insert(Lines({"Sub Foo()", "    x = 1", "End Sub"}), scheme);
  const size_t body = typed.find("10 x = 1");
  ASSERT_NE(body, std::string::npos) << typed;
  typed.insert(body, "   If x Then GoTo Foo_Exit\r\n");
  const std::string once = Insert(typed, scheme);
  EXPECT_NE(once.find("If x Then GoTo Foo_Exit"), std::string::npos) << once;
  EXPECT_EQ(Insert(once, scheme), once);
  // Without the blocks the jump finds nothing: cleaning alone leaves the procedure as it is.
  const InsertedText cleaned = InsertScheme(once, nullptr, kKeys);
  EXPECT_EQ(cleaned.status, EngineStatus::JumpsIntoBlock);
  EXPECT_EQ(cleaned.detail, "Foo_Exit");
  EXPECT_TRUE(cleaned.text.empty());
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

// VB6 takes line numbers up to 65,529: a procedure whose statements would need one past it stays
// as it is. The four statements of kFoo, numbered by the step.
TEST(InsertionEngine, NoLineNumberPastTheLastVb6Takes) {
  const struct {
    int32_t base;
    int32_t step;
    EngineStatus status;
  } cases[] = {
      {65499, 10, EngineStatus::Rewritten},  // the fourth is 65,529
      {65500, 10, EngineStatus::NumbersPastLimit},
      {65529, 0, EngineStatus::Rewritten},  // a step of 0 numbers one line
      {65530, 10, EngineStatus::NumbersPastLimit},
      {2147483640, 10, EngineStatus::NumbersPastLimit},
      {10, 2147483647, EngineStatus::NumbersPastLimit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.base) + " step " + std::to_string(c.step));
    const Record s = Scheme(true, c.base, c.step, "", "");
    const InsertedText r = InsertScheme(kFoo, &s, kKeys);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.text.empty(), c.status != EngineStatus::Rewritten);
  }
  const Record last = Scheme(true, 65499, 10, "", "");
  EXPECT_NE(Insert(kFoo, last).find("65529     y = 3"), std::string::npos) << Insert(kFoo, last);
}

TEST(InsertionEngine, WithoutASchemeTheProcedureIsOnlyCleaned) {
  InsertedText r = InsertScheme(kFoo, nullptr, kKeys);
  EXPECT_EQ(r.status, EngineStatus::Rewritten);
  EXPECT_EQ(r.text, Lines({"Sub Foo()", "Dim x As Long", "x = 1", "y = 2", "If x = 1 Then",
                           "    y = 3", "End If", "End Sub"}));
  EXPECT_EQ(r.memberType, "Sub");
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

// A block that says when, where and by whom it was written stays as it stands when the same
// scheme is inserted again later: a second insertion changes no byte. A block of another text is
// written anew.
TEST(InsertionEngine, ABlockWrittenBeforeStaysWhateverDayAndTimeItNames) {
  const Record trace =
      Scheme(true, 100, 10, "' {MemberName} by {UserName} on {ComputerName}, {Date} {Time}",
             "Exit Sub\r\nFoo_Err:\r\n    Debug.Print \"{Time}\", Err.Number\r\n    Resume Next");
  vb::PinNow(vb::Date{vb::DateSerial(2024, 3, 1).serial + vb::TimeSerial(9, 15, 0).serial});
  const std::string once = Insert(kFoo, trace);
  ASSERT_NE(once.find("9:15:00"), std::string::npos) << once;
  vb::PinNow(vb::Date{vb::DateSerial(2025, 7, 2).serial + vb::TimeSerial(17, 40, 30).serial});
  EXPECT_EQ(Insert(once, trace), once);
  EXPECT_EQ(RemoveScheme(once, "").lines, RemoveScheme(kFoo, "").lines);

  Record changed = trace;
  changed.Header = "' {MemberName} written on {Date}";
  const std::string rewritten = Insert(once, changed);
  EXPECT_NE(rewritten.find("' Foo written on 7/2/2025"), std::string::npos) << rewritten;
  EXPECT_NE(rewritten.find("9:15:00"), std::string::npos) << "the footer stays: " << rewritten;
  vb::UnpinNow();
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
