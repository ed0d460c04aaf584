#include "errorschemes/removal_engine.h"

#include <gtest/gtest.h>

#include "testing/engine_schemes.h"

namespace brevanto::errorschemes {
namespace {

using testing::Lines;
using testing::LogErrorReadsErl;
using V = std::vector<std::string>;

V Removed(std::string_view text, std::string_view label = "") {
  RemovedLines r = RemoveScheme(text, label);
  EXPECT_EQ(r.status, EngineStatus::Rewritten);
  return r.lines;
}

// One procedure text and a label in, the remaining lines out; a second removal over them must
// take nothing more.
TEST(RemovalEngine, Removes) {
  struct Case {
    const char* what;
    std::string text;
    V expected;
    std::string label = "";
  };
  const Case cases[] = {
      {"blocks, numbers and pad",
       Lines({"Sub Foo()", "   '<errHeader>", "' enter Foo", "   '</errHeader>", "",
              "   Dim x As Long", "10 x = 1", "20 If x = 1 Then", "30     y = 3", "   End If",
              "   '<ERRFOOTER>", "Exit Sub", "Foo_Err:", "   '</errFooter>", "End Sub"}),
       {"Sub Foo()", "Dim x As Long", "x = 1", "If x = 1 Then", "    y = 3", "End If", "End Sub"}},
      {"indented body, label at column 1",
       Lines({"Sub Foo()", "", "    x = 1", "    If x Then", "        y = 2", "    End If",
              "Handler:", "    Resume Next", "End Sub"}),
       {"Sub Foo()", "x = 1", "If x Then", "    y = 2", "End If", "Handler:", "Resume Next",
        "End Sub"}},
      // A statement ended by a colon is no label: it tells the body's indentation, so that a
      // second removal finds nothing more to take.
      {"a statement ended by a colon stops the shift",
       Lines({"Sub Foo()", "obj.Refresh: x = 1", "     Dim x As Long", "End Sub"}),
       {"Sub Foo()", "obj.Refresh: x = 1", "     Dim x As Long", "End Sub"}},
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
      {"numbers jumped to and at the start of a continued statement stay",
       Lines({"Sub Foo()", "10 x = 1 + _", "2 + 3", "20 y = 2", "30 If y Then GoTo 20",
              "40 On z GoTo 50, Other, 060", "50 Resume 0", "60 Resume 70", "70 On Error GoTo 0",
              "End Sub"}),
       {"Sub Foo()", "x = 1 + _", "2 + 3", "20 y = 2", "If y Then GoTo 20",
        "On z GoTo 50, Other, 060", "50 Resume 0", "60 Resume 70", "70 On Error GoTo 0",
        "End Sub"}},
      {"block markers count only as whole lines",
       Lines({"Sub Foo()", "    x = 1 ' see '<errHeader>",
              "    ' '<errFooter> is written by the add-in", "    10 '<errHeader>", "    ' h",
              "    '</errHeader>   ", "End Sub"}),
       {"Sub Foo()", "x = 1 ' see '<errHeader>", "' '<errFooter> is written by the add-in",
        "End Sub"}},
      // The label of the scheme goes back to 0 in statements, never in strings or comments.
      {"the label goes back to 0 in statements",
       Lines({"Sub Foo()", "On Error GoTo Foo_Err ' On Error GoTo Foo_Err",
              "Debug.Print \"On Error GoTo Foo_Err\"", "On Error GoTo Foo_Err2",
              "on error goto Foo_Err", "End Sub"}),
       {"Sub Foo()", "On Error GoTo 0 ' On Error GoTo Foo_Err",
        "Debug.Print \"On Error GoTo Foo_Err\"", "On Error GoTo Foo_Err2", "on error goto Foo_Err",
        "End Sub"},
       "Foo_Err"},
      {"without a label no jump changes while its label is still there",
       Lines({"Sub Foo()", "On Error GoTo Foo_Err", "Foo_Err:", "End Sub"}),
       {"Sub Foo()", "On Error GoTo Foo_Err", "Foo_Err:", "End Sub"}},
      // Removal undoes what an insertion wrote, never the procedure's own handler.
      {"the procedure's own handler under the scheme's label",
       Lines({"Sub Foo()", "    On Error GoTo Foo_Err", "    x = 1", "    Exit Sub",
              "Foo_Err:", "    Resume Next", "End Sub"}),
       {"Sub Foo()", "On Error GoTo Foo_Err", "x = 1", "Exit Sub", "Foo_Err:", "Resume Next",
        "End Sub"},
       "Foo_Err"},
      {"a jump to a label that went with a block goes back to 0",
       Lines({"Sub Foo()", "   On Error GoTo Foo_Err", "10 x = 1", "   On Error GoTo Mine",
              "   '<errFooter>", "Foo_Err:", "   '</errFooter>", "Mine:", "End Sub"}),
       {"Sub Foo()", "On Error GoTo 0", "x = 1", "On Error GoTo Mine", "Mine:", "End Sub"}},
      {"a comment continued into a blank line",
       Lines({"Sub Foo()", "10 x = 1 ' a note _", "", "20 y = 2", "   ' whole _", "  comment _", "",
              "30 z = 3", "End Sub"}),
       {"Sub Foo()", "x = 1 ' a note _", "", "y = 2", "' whole _", "  comment _", "", "z = 3",
        "End Sub"}},
      {"an indented procedure keeps its indent",
       Lines({"    Public Sub Foo()", "   '<errHeader>", "   '</errHeader>", "10 x = 1",
              "    End Sub"}),
       {"    Public Sub Foo()", "x = 1", "    End Sub"}},
      {"a bare line-number label",
       Lines({"Sub Foo()", "10 x = 1", "5", "20 GoTo 5", "   y = 2", "End Sub"}),
       {"Sub Foo()", "x = 1", "5", "GoTo 5", "y = 2", "End Sub"}},
      // An insertion numbered the line of tabs: it comes back as it was. A number of the user's
      // alone, or with a tab after it, is a label.
      {"a number in front of a line of tabs",
       Lines({"Sub Foo()", "10 x = 1", "20 \t", "30  \t\t", "50\t", "40 ", "End Sub"}),
       {"Sub Foo()", "x = 1", "\t", " \t\t", "50\t", "40 ", "End Sub"}},
      {"a tab after a line number ends it",
       Lines({"Sub Foo()", "10\tx = 1", "20\tGoTo 30", "30\ty = 2", "End Sub"}),
       {"Sub Foo()", "x = 1", "GoTo 30", "30\ty = 2", "End Sub"}},
      {"copies of the declaration under #If",
       Lines({"Public Function Foo(ByVal h As LongPtr) As LongPtr", "#Else",
              "  Public Function Foo(ByVal h As Long) As Long", "#End If", "   '<errHeader>",
              "   '</errHeader>", "", "10 Foo = h", "End Function"}),
       {"Public Function Foo(ByVal h As LongPtr) As LongPtr", "#Else",
        "  Public Function Foo(ByVal h As Long) As Long", "#End If", "Foo = h", "End Function"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const V once = Removed(c.text, c.label);
    EXPECT_EQ(once, c.expected);
    EXPECT_EQ(Removed(JoinLines(once), c.label), once);
  }
}

// Erl in a block is the scheme's, which numbers the lines for it; in strings, comments and as
// another object's member it is no read of the line numbers.
TEST(RemovalEngine, ErlThatReadsNoNumbersOfTheUsersOwnLetsTheRemovalThrough) {
  EXPECT_EQ(Removed(Lines({"Sub Foo()", "   '<errHeader>", "   '</errHeader>", "", "10 x = 1",
                           "   '<errFooter>", "Exit Sub", "Foo_Err:", "MsgBox \"line \" & Erl",
                           "   '</errFooter>", "End Sub"})),
            (V{"Sub Foo()", "x = 1", "End Sub"}));
  EXPECT_EQ(Removed(Lines({"Sub Foo()", "10 MsgBox \"Erl\" ' Erl _", "Erl", "20 x = Log.Erl",
                           "30 Rem Erl", "40 Erlang = Erl_ + Erlx", "End Sub"})),
            (V{"Sub Foo()", "MsgBox \"Erl\" ' Erl _", "Erl", "x = Log.Erl", "Rem Erl",
               "Erlang = Erl_ + Erlx", "End Sub"}));
}

// A procedure keeps its line numbers when Erl reads them: in its own code, or in a procedure it
// calls that reads Erl without an On Error of its own. Without numbers of its own, or with the
// numbers that came with the blocks of an insertion, it goes through the removal as any other.
TEST(RemovalEngine, NumbersStayOnlyWhereErlReadsThem) {
  struct Case {
    const char* what;
    std::string text;
    EngineStatus status;
    std::string reader = "";
  };
  const Case cases[] = {
      {"Erl passed to a logger by its own handler, without numbers",
       Lines({"Sub Foo()", "    On Error GoTo Fail", "    x = 1", "    Exit Sub",
              "Fail:", "    LogIt \"Foo\", Erl", "End Sub"}),
       EngineStatus::Rewritten},
      {"Erl read through VBA below a block, the numbers the scheme's",
       Lines({"Sub Foo()", "'<errHeader>", "' h", "'</errHeader>", "10  Debug.Print VBA.Erl",
              "End Sub"}),
       EngineStatus::Rewritten},
      {"a numbered handler that calls the logger",
       Lines({"Sub Foo()", "    On Error GoTo Fail", "10  x = 1", "    Exit Sub",
              "Fail:", "40  LogError \"x\"", "End Sub"}),
       EngineStatus::CalleeReadsErl, "mLog.LogError"},
      {"the logger called through its module, on a continued line",
       Lines({"Sub Foo()", "10  x = 1", "    If x Then _", "        Call mLog.LogError(\"x\")",
              "End Sub"}),
       EngineStatus::CalleeReadsErl, "mLog.LogError"},
      {"the logger's name in a string, a comment, a With and an object's member",
       Lines({"Sub Foo()", "10  x = 1 ' LogError", "20  Debug.Print \"LogError\"",
              "30  With mLog: .LogError \"x\": End With", "40  gLog.LogError \"x\"",
              "50  y(1).LogError", "End Sub"}),
       EngineStatus::Rewritten},
      {"the logger called below a block, from the footer too",
       Lines({"Sub Foo()", "   '<errHeader>", "   '</errHeader>", "10 LogError \"x\"",
              "   '<errFooter>", "LogError \"y\"", "   '</errFooter>", "End Sub"}),
       EngineStatus::Rewritten},
      {"Erl read by its own code comes first", Lines({"Sub Foo()", "10  LogError Erl", "End Sub"}),
       EngineStatus::ReadsErl},
  };
  const LogErrorReadsErl readers;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RemovedLines r = RemoveScheme(c.text, "", &readers);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.detail, c.reader);
  }
  // Without the project's readers a call reaches nothing.
  EXPECT_EQ(RemoveScheme(cases[2].text, "").status, EngineStatus::Rewritten);
}

// What a procedure tells those who call it: Erl read outside the blocks, before any On Error of
// its own (one clears what Erl answers), reads the caller's line numbers.
TEST(RemovalEngine, AProcedureReadsItsCallersErlBeforeAnOnErrorOfItsOwn) {
  struct Case {
    const char* what;
    std::string text;
    bool reads;
    bool isPrivate;
  };
  const Case cases[] = {
      {"reads Erl", Lines({"Public Sub LogError(Where)", "    Debug.Print Where; Erl", "End Sub"}),
       true, false},
      {"on one line", "Private Function Line() As Long: Line = Erl: End Function", true, true},
      {"continued declaration",
       Lines({"Private _", "Sub LogError(Where)", "Debug.Print Erl", "End Sub"}), true, true},
      {"an On Error of its own",
       Lines({"Sub LogError(Where)", "    On Error Resume Next", "    Debug.Print Erl", "End Sub"}),
       false, false},
      {"an On Error GoTo after a colon",
       Lines(
           {"Sub LogError(Where)", "    x = 1: On Error GoTo 0", "    Debug.Print Erl", "End Sub"}),
       false, false},
      // Erl read before the procedure's first On Error still answers its callers' numbers.
      {"Erl read before its On Error",
       Lines({"Sub LogError(Where)", "    n = Erl", "    On Error Resume Next",
              "    Debug.Print Where; n", "End Sub"}),
       true, false},
      {"Erl read before the On Error of its line",
       Lines({"Sub LogError(Where)", "    n = Erl: On Error Resume Next", "    Debug.Print n",
              "End Sub"}),
       true, false},
      {"On Error in a block is the scheme's",
       Lines({"Sub LogError(Where)", "'<errHeader>", "On Error GoTo LogError_Err", "'</errHeader>",
              "10 Debug.Print Erl", "'<errFooter>", "LogError_Err:", "'</errFooter>", "End Sub"}),
       true, false},
      {"Erl in a block is the scheme's",
       Lines(
           {"Sub LogError(Where)", "'<errFooter>", "Debug.Print Erl", "'</errFooter>", "End Sub"}),
       false, false},
      {"Erl only in a string and a comment",
       Lines({"Sub LogError(Where)", "    Debug.Print \"Erl\" ' Erl", "End Sub"}), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ErlHelperText helper = ReadErlHelper(c.text);
    EXPECT_EQ(helper.readsCallersErl, c.reads);
    if (c.reads) {
      EXPECT_EQ(helper.isPrivate, c.isPrivate);
    }
  }
}

// Text it cannot rewrite comes back as no lines, with what kept it so.
// A procedure whose header and footer define the labels Foo_Err and Foo_Exit and the line number
// 9000, with the lines of the user's between them.
std::string WithFooter(std::initializer_list<std::string_view> body) {
  std::string text = Lines({"Sub Foo()", "'<errHeader>", "On Error GoTo Foo_Err", "'</errHeader>"});
  for (std::string_view line : body) text.append("\r\n").append(line);
  return text + "\r\n" +
         Lines({"'<errFooter>", "Foo_Exit:", "Exit Sub", "Foo_Err:", "9000 Resume Foo_Exit",
                "'</errFooter>", "End Sub"});
}

TEST(RemovalEngine, LeavesTextItCannotRewriteAlone) {
  struct Case {
    const char* what;
    std::string text;
    EngineStatus status;
    std::string detail = "";  // what the message names
  };
  const Case cases[] = {
      {"a procedure on one line", "Sub Foo(): x = 1: End Sub", EngineStatus::OneLine},
      {"a footer block without its closing line",
       Lines({"Sub Foo()", "'<errFooter>", "Exit Sub", "End Sub"}), EngineStatus::BlockNotClosed},
      {"a header block cut with the text", Lines({"Sub Foo()", "'<errHeader>", "x = 1"}),
       EngineStatus::BlockNotClosed},
      {"a footer block closed after the End line",
       Lines({"Sub Foo()", "'<errHeader>", "'</errHeader>", "'<errFooter>", "End Sub",
              "'</errFooter>"}),
       EngineStatus::BlockNotClosed},
      {"no text", "", EngineStatus::NoLines},
      {"blank lines", "  \r\n\r\n    ", EngineStatus::NoLines},
      {"a block alone", Lines({"'<errHeader>", "x", "'</errHeader>"}), EngineStatus::NoLines},
      // Erl answers with the line numbers: they stay where they stand, and so does the rest.
      {"Erl read by the procedure's own code",
       Lines({"Sub Foo()", "    On Error GoTo Handler", "100 x = 1", "200 y = 2", "    Exit Sub",
              "Handler:", "    If Erl = 100 Then Resume Next", "End Sub"}),
       EngineStatus::ReadsErl},
      {"Erl read on a continued line", Lines({"Sub Foo()", "10 x = 1 + _", "    erl", "End Sub"}),
       EngineStatus::ReadsErl},
      // The rest of a block whose opening line the person deleted is no code of the user's.
      {"a header block without its opening line",
       Lines({"Sub Foo()", "On Error GoTo Foo_Err", "'</errHeader>", "    x = 1", "End Sub"}),
       EngineStatus::BlockNotOpened, "'</errHeader>"},
      {"a footer block without its opening line",
       Lines({"Sub Foo()", "    x = 1", "    Exit Sub", "Foo_Err:", "   '</errFooter>", "End Sub"}),
       EngineStatus::BlockNotOpened, "'</errFooter>"},
      // A label that goes with a block, which code of the user's jumps to: the jump would find
      // no label.
      {"a GoTo to the exit label of the footer", WithFooter({"    If x Then GoTo Foo_Exit"}),
       EngineStatus::JumpsIntoBlock, "Foo_Exit"},
      {"a GoSub, in the other case", WithFooter({"    GoSub foo_exit"}),
       EngineStatus::JumpsIntoBlock, "foo_exit"},
      {"a Resume after a label", WithFooter({"Again: Resume Foo_Err"}),
       EngineStatus::JumpsIntoBlock, "Foo_Err"},
      {"the list of an On ... GoTo", WithFooter({"    On n GoTo Again, Foo_Exit"}),
       EngineStatus::JumpsIntoBlock, "Foo_Exit"},
      {"a line number of the footer", WithFooter({"    If x Then 9000"}),
       EngineStatus::JumpsIntoBlock, "9000"},
      // A module file written by hand or by another tool keeps the case of its keywords.
      {"a jump word in lower case", WithFooter({"    If x Then goto Foo_Exit"}),
       EngineStatus::JumpsIntoBlock, "Foo_Exit"},
      {"a Resume in upper case", WithFooter({"    RESUME Foo_Err"}), EngineStatus::JumpsIntoBlock,
       "Foo_Err"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemovedLines r = RemoveScheme(c.text, "");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.detail, c.detail);
    EXPECT_TRUE(r.lines.empty());
    const RemovedText run = mInsertErrorHandlerCode::RemoveErrorHandlerScheme(c.text, "");
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.detail, c.detail);
    EXPECT_TRUE(run.text.empty());
  }
  // What the blocks define and jump to among themselves, the "On Error GoTo" of the user's that
  // names a label of theirs (it goes back to 0, as the rewrite of the scheme's label), and a
  // label of the user's own that a block jumps to do not keep the removal from its work.
  for (const std::string& text :
       {WithFooter({"    x = 1"}), WithFooter({"    On Error GoTo Foo_Err", "Mine:", "GoTo Mine"}),
        WithFooter({"Foo_Exit2:", "    GoTo Foo_Exit2"})}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(RemoveScheme(text, "").status, EngineStatus::Rewritten);
  }
}

TEST(RemovalEngine, JoinLinesWithCrLf) {
  EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb");
  EXPECT_EQ(JoinLines({}), "");
}

// Every procedure left unchanged is named with what kept it so.
TEST(RemovalEngine, MessagesOfProceduresLeftUnchanged) {
  struct Case {
    EngineStatus status;
    const char* message;
  };
  const Case cases[] = {
      {EngineStatus::BlockNotClosed,
       "The error handler block of Module1.Foo is not closed before its End line; the procedure "
       "was left unchanged."},
      {EngineStatus::LabelTaken,
       "Module1.Foo already defines the label Foo_Err of the error handler; the procedure was "
       "left unchanged."},
      {EngineStatus::DeclarationsNotClosed,
       "The declarations of Module1.Foo under #If do not end with #End If before its first "
       "statement; the procedure was left unchanged."},
      {EngineStatus::NoEndLine,
       "Module1.Foo has no End line of its own; the procedure was left unchanged."},
      {EngineStatus::LineTooLong,
       "A line of Module1.Foo would grow past 1,023 characters; the procedure was left "
       "unchanged."},
      {EngineStatus::ReadsErl,
       "Module1.Foo reads its line numbers through Erl; the procedure was left unchanged."},
      {EngineStatus::OneLine,
       "Module1.Foo stands on one line, where no error handler fits; the procedure was left "
       "unchanged."},
      {EngineStatus::CalleeReadsErl,
       "Module1.Foo calls Foo_Err, which reads its caller's line numbers through Erl; the "
       "procedure was left unchanged."},
      {EngineStatus::ReadsCallersErl,
       "Module1.Foo calls Foo_Err, which reads the line numbers of its callers through Erl, and "
       "an error handler would clear them; the procedure was left unchanged."},
      {EngineStatus::JumpsIntoBlock,
       "Module1.Foo jumps to Foo_Err, which its error handler block defines and which would go "
       "with the block: jump to a label of the procedure's own instead; the procedure was left "
       "unchanged."},
      {EngineStatus::NumbersPastLimit,
       "Module1.Foo would need line numbers past 65,529, the last VB6 takes: give the scheme a "
       "smaller first number or step; the procedure was left unchanged."},
      {EngineStatus::BlockNotOpened,
       "The error handler block of Module1.Foo has its closing line Foo_Err but not its opening "
       "line: put the opening line back above the block, or take the block out by hand; the "
       "procedure was left unchanged."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnchangedMessage(c.status, "Module1", "Foo", "Foo_Err"), c.message);
  }
  // Erl read in its own code.
  EXPECT_EQ(UnchangedMessage(EngineStatus::ReadsCallersErl, "Module1", "Foo", ""),
            "Module1.Foo reads the line numbers of its callers through Erl, which an error handler "
            "would clear; the procedure was left unchanged.");
  EXPECT_EQ(UnchangedMessage(EngineStatus::Rewritten, "Module1", "Foo", ""), "");

  // Those beyond the named ones are counted for each reason, one in the singular.
  EXPECT_EQ(MoreUnchangedMessage(EngineStatus::ReadsErl, 1),
            "1 more procedure was left unchanged because it reads its line numbers through Erl.");
  EXPECT_EQ(MoreUnchangedMessage(EngineStatus::CalleeReadsErl, 2),
            "2 more procedures were left unchanged because they call procedures that read their "
            "callers' line numbers through Erl.");
  EXPECT_EQ(MoreUnchangedMessage(EngineStatus::ReadsCallersErl, 3),
            "3 more procedures were left unchanged because they read the line numbers of their "
            "callers through Erl, which an error handler would clear.");
  EXPECT_EQ(MoreUnchangedMessage(EngineStatus::JumpsIntoBlock, 1),
            "1 more procedure was left unchanged because it jumps to a label that its error "
            "handler block defines.");
  EXPECT_EQ(MoreUnchangedMessage(EngineStatus::BlockNotOpened, 2),
            "2 more procedures were left unchanged because their error handler blocks have a "
            "closing line but not their opening line.");
  EXPECT_EQ(MoreUnchangedMessage(EngineStatus::NumbersPastLimit, 1),
            "1 more procedure was left unchanged because it would need line numbers past 65,529.");
  EXPECT_EQ(MoreUnchangedMessage(EngineStatus::ModuleMarkerKept, 2),
            "2 more modules kept the scheme that its marker line names, in place of the default "
            "scheme.");
  EXPECT_EQ(MoreUnchangedMessage(EngineStatus::LabelTaken, 4),
            "4 more procedures were left unchanged because they already define the label of the "
            "error handler.");
}

}  // namespace
}  // namespace brevanto::errorschemes
