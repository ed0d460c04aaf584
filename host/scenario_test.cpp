/*
 * Tests ParseScenario and Describe by feeding script text and checking the Actions that come back:
 * their kinds, fields and script line numbers, the UserActions queued inside a form block, text
 * taken exactly from the rest of a line, and the ScenarioError (line and reason) for each script
 * that is refused. RefusalOf turns a parse into the error it raised, so the error tables compare
 * line and reason directly. Each test parses its own strings and shares no state with the others.
 */
#include "host/scenario.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

using Kind = Action::Kind;
using FormKind = forms::UserAction::Kind;

TEST(Scenario, ReadsEveryActionWithItsLine) {
  auto actions = ParseScenario(
      "# demo\r\n"
      "open Demo/My Project.vbp\r\n"
      "\r\n"
      "connect\r\n"
      "code modMain 12 5\r\n"
      "code CCustomer\r\n"
      "click Brevanto/Select / With/With ... End With\r\n"
      "answer Yes\r\n"
      "wait 250\r\n"
      "save\r\n"
      "save out dir\r\n"
      "  disconnect\r\n"
      "file My Library.mdb  \r\n");
  // Thirteen lines, less one comment and one blank line, give eleven actions.
  ASSERT_EQ(actions.size(), 11u);
  EXPECT_EQ(actions[0].kind, Kind::Open);
  EXPECT_EQ(actions[0].text, "Demo/My Project.vbp");
  EXPECT_EQ(actions[0].line, 2);
  EXPECT_EQ(actions[1].kind, Kind::Connect);
  EXPECT_EQ(actions[1].line, 4);
  EXPECT_EQ(actions[2].kind, Kind::Code);
  EXPECT_EQ(actions[2].text, "modMain");
  EXPECT_EQ(actions[2].codeLine, 12);
  EXPECT_EQ(actions[2].codeColumn, 5);
  // "code CCustomer" gives neither line nor column, so both stay 0, the value meaning "not given".
  EXPECT_EQ(actions[3].codeLine, 0);
  EXPECT_EQ(actions[3].codeColumn, 0);
  EXPECT_EQ(actions[4].kind, Kind::Click);
  // The caption path keeps its blanks around " / " and its "...", because a path is the whole rest
  // of the line.
  EXPECT_EQ(actions[4].text, "Brevanto/Select / With/With ... End With");
  EXPECT_EQ(actions[5].kind, Kind::Answer);
  EXPECT_EQ(actions[5].text, "Yes");
  EXPECT_EQ(actions[6].kind, Kind::Wait);
  EXPECT_EQ(actions[6].ms, 250u);
  EXPECT_EQ(actions[7].kind, Kind::Save);
  // A bare save leaves the path empty; "save out dir" keeps the blank inside it.
  EXPECT_EQ(actions[7].text, "");
  EXPECT_EQ(actions[8].text, "out dir");
  EXPECT_EQ(actions[9].kind, Kind::Disconnect);
  EXPECT_EQ(actions[9].line, 12);
  EXPECT_EQ(actions[10].kind, Kind::File);
  // A path loses its trailing blanks, unlike the reply of answer, which keeps them.
  EXPECT_EQ(actions[10].text, "My Library.mdb");
  EXPECT_EQ(Describe(actions[10]), "file My Library.mdb");
}

// Each line is parsed alone with a line break added, then written back through Describe.
TEST(Scenario, ReadsTheIdesOwnActionsAndTheExplorers) {
  struct Case {
    const char* line;
    Kind kind;
    const char* verb;
    const char* text;
    const char* newName;
  };
  // For control, text holds the form and newName the control's new name; the type keys keep their
  // trailing blank because keys are the rest of the line.
  const Case cases[] = {
      {"close modMain", Kind::Close, "", "modMain", ""},
      {"component select frmMain", Kind::Component, "select", "frmMain", ""},
      {"component add class", Kind::Component, "add", "class", ""},
      {"component remove Module1", Kind::Component, "remove", "Module1", ""},
      {"component rename Class1 CInvoice", Kind::Component, "rename", "Class1", "CInvoice"},
      {"type Sub A{(}{)}~ ", Kind::Type, "", "Sub A{(}{)}~ ", ""},
      {"explorer", Kind::Explorer, "", "", ""},
      {"explorer click Total [Proc]", Kind::Explorer, "click", "Total [Proc]", ""},
      {"explorer dblclick Demo[Demo.vbp]", Kind::Explorer, "dblclick", "Demo[Demo.vbp]", ""},
      {"explorer press btnRefresh", Kind::Explorer, "press", "btnRefresh", ""},
      {"control add frmMain CommandButton", Kind::Control, "add", "frmMain", ""},
      {"control rename frmMain Command1 cmdOK", Kind::Control, "rename", "frmMain", "cmdOK"},
  };
  for (const Case& c : cases) {
    auto actions = ParseScenario(std::string(c.line) + "\n");
    ASSERT_EQ(actions.size(), 1u) << c.line;
    EXPECT_EQ(actions[0].kind, c.kind) << c.line;
    EXPECT_EQ(actions[0].verb, c.verb) << c.line;
    EXPECT_EQ(actions[0].text, c.text) << c.line;
    EXPECT_EQ(actions[0].newName, c.newName) << c.line;
    // A round trip: Describe must give back the line character for character, including the
    // trailing blank of the type case.
    EXPECT_EQ(Describe(actions[0]), c.line) << "written back as the script has it";
  }
}

TEST(Scenario, FormBlockQueuesItsActionsInOrder) {
  auto actions = ParseScenario(
      "form frmSearch\n"
      "  set txtFind Dim x\n"
      "  choose cboScope Current Project   [Demo]\n"
      "  check chkCase 1\n"
      "  cell fgList 2 3 a  b \n"
      "  select fgList 4\n"
      "  drop fgTree 2 drag/VB12.tmp  \n"
      "  list fgTree\n"
      "  press btmFind\n"
      "  close\n"
      "end\n"
      "connect\n");
  ASSERT_EQ(actions.size(), 2u);
  const Action& form = actions[0];
  EXPECT_EQ(form.kind, Kind::Form);
  EXPECT_EQ(form.text, "frmSearch");
  // Nine lines stand between form and end, and end itself is not queued.
  ASSERT_EQ(form.formActions.size(), 9u);
  const auto& a = form.formActions;
  EXPECT_EQ(a[0].kind, FormKind::Set);
  EXPECT_EQ(a[0].control, "txtFind");
  EXPECT_EQ(a[0].text, "Dim x");
  EXPECT_EQ(a[0].line, 2);
  EXPECT_EQ(a[1].kind, FormKind::Choose);
  EXPECT_EQ(a[1].text, "Current Project   [Demo]");
  EXPECT_EQ(a[2].kind, FormKind::Check);
  EXPECT_EQ(a[2].row, 1);
  EXPECT_EQ(a[3].kind, FormKind::Cell);
  EXPECT_EQ(a[3].row, 2);
  EXPECT_EQ(a[3].col, 3);
  // The cell text after row 2 and column 3 keeps its inner double blank and its trailing blank.
  EXPECT_EQ(a[3].text, "a  b ");
  EXPECT_EQ(a[4].kind, FormKind::Select);
  EXPECT_EQ(a[4].row, 4);
  EXPECT_EQ(a[5].kind, FormKind::Drop);
  EXPECT_EQ(a[5].control, "fgTree");
  EXPECT_EQ(a[5].row, 2);
  // The FILE of drop is a path, so its two trailing blanks are dropped, and Describe writes it
  // without them.
  EXPECT_EQ(a[5].text, "drag/VB12.tmp");
  EXPECT_EQ(a[5].Describe(), "drop fgTree 2 drag/VB12.tmp");
  EXPECT_EQ(a[6].kind, FormKind::List);
  EXPECT_EQ(a[6].control, "fgTree");
  EXPECT_EQ(a[6].Describe(), "list fgTree");
  EXPECT_EQ(a[7].kind, FormKind::Press);
  EXPECT_EQ(a[7].control, "btmFind");
  EXPECT_EQ(a[8].kind, FormKind::Close);
  EXPECT_EQ(actions[1].line, 12);
}

// TEXT, ITEM and REPLY keep every blank after the one that ends the word before them; a CR LF
// line break is not part of them.
TEST(Scenario, TextIsTheRestOfTheLineExactly) {
  // Each line is wrapped in "form f" ... "end", since set, choose and cell are refused outside a
  // form.
  struct Case {
    const char* line;
    std::string text;
  };
  // Only the one blank after the control name is a separator: "  two leading" keeps one leading
  // blank, a tab stays inside the text, "set txtName" and "set txtName " both give "", and "cell
  // fg 1 0  " gives " ".
  const Case cases[] = {
      {"set txtName Foo   \r\n", "Foo   "},
      {"set txtName  two leading\n", " two leading"},
      {"set txtName\n", ""},
      {"set txtName \n", ""},
      {"set txtName a\tb \t\n", "a\tb \t"},
      {"choose cboScope All Projects \n", "All Projects "},
      {"cell fg 1 0  \n", " "},
  };
  for (const auto& c : cases) {
    auto actions = ParseScenario(std::string("form f\n") + c.line + "end\n");
    ASSERT_EQ(actions.size(), 1u) << c.line;
    ASSERT_EQ(actions[0].formActions.size(), 1u) << c.line;
    EXPECT_EQ(actions[0].formActions[0].text, c.text) << c.line;
  }
  // A top-level answer follows the same rule, and its CR LF is not part of the reply.
  EXPECT_EQ(ParseScenario("answer my text  \r\n")[0].text, "my text  ");
}

// The error a script is refused with; line 0 when it is read through.
ScenarioError RefusalOf(const std::string& script) {
  try {
    ParseScenario(script);
  } catch (const ScenarioError& e) {
    return e;
  }
  return ScenarioError(0, "read without an error");
}

// Only a part of each reason is checked, as a substring, while the line must match exactly.
TEST(Scenario, ErrorsNameTheLineAndTheReason) {
  struct Case {
    const char* script;
    int32_t line;
    const char* reasonPart;
  };
  // An unknown word gets a list of suggestions, nearest first; inside a form the list holds the
  // window's actions and the reason names the form and its opening line. Invisible characters are
  // shown as <U+...> with their names.
  const Case cases[] = {
      {"connect\nfly away\n", 2, "unknown action \"fly\""},
      {"opne Demo.vbp\n", 1,
       "unknown action \"opne\"; the actions, nearest first: open, code, file, save, type, "
       "connect"},
      {"form frmA\n  pres btmOK\nend\n", 2,
       "unknown action \"pres\" between form frmA (line 1) and its end; a window's actions, "
       "nearest first: press, set, drop, check, cell, list, close, end, choose, select"},
      // Characters nobody sees: a second byte-order mark (two scripts saved on Windows joined),
      // at the start or on a later line, and what text pasted from elsewhere brings.
      {"\xEF\xBB\xBF\xEF\xBB\xBFopen Demo.vbp\n", 1,
       "unknown action: \"<U+FEFF>open\" holds a character that cannot be seen (a byte-order "
       "mark, which a Windows editor puts at the start of a file (one inside a script comes from "
       "files joined into one)): delete it (type the word again) and run the script again"},
      {"connect\n\xEF\xBB\xBF# joined here\n", 2, "\"<U+FEFF>#\" holds a character"},
      {"form frmA\n  pre\xE2\x80\x8Bss\xC2\xA0"
       "btmOK\nend\n",
       2,
       "unknown action between form frmA (line 1) and its end: \"pre<U+200B>ss<U+00A0>btmOK\" "
       "holds characters that cannot be seen (a zero-width space; a no-break space): delete "
       "them"},
      {"open\n", 1, "open needs a path"},
      {"connect now\n", 1, "connect takes nothing more"},
      {"code\n", 1, "code needs a component"},
      {"code Module1 x\n", 1, "the line of code must be a whole number"},
      {"code Module1 0\n", 1, "from 1"},
      {"code Module1 3 4 5\n", 1, "code takes nothing more"},
      {"wait -5\n", 1, "wait must be a whole number"},
      {"wait\n", 1, "wait needs the time in ms"},
      {"answer\n", 1, "answer needs a reply"},
      {"click \n", 1, "click needs a path"},
      {"\n\nset txtName x\n", 3, "belongs between form NAME and end"},
      {"end\n", 1, "end without form"},
      {"# c\nform frmA\n  press btmOK\n", 2, "form frmA has no end"},
      {"form frmA\n  connect\nend\n", 2, "cannot stand between form frmA (line 1)"},
      {"form frmA\nform frmB\nend\n", 2, "cannot stand between form frmA"},
      {"form frmA\n  check chk 2\nend\n", 2, "check takes 0 or 1"},
      {"form frmA\n  press btm now\nend\n", 2, "press takes nothing more"},
      {"form frmA\n  cell fg 1\nend\n", 2, "cell needs the column"},
      {"form frmA\n  choose cbo\nend\n", 2, "choose needs an item"},
      {"form frmA\n  list\nend\n", 2, "list needs a control"},
      {"form frmA\n  list fgTree 5\nend\n", 2, "list takes nothing more"},
      {"form\n", 1, "form needs a form name"},
      {"close\n", 1, "belongs between form NAME and end"},
      {"close a b\n", 1, "close takes nothing more"},
      {"component\n", 1, "component needs select, add, remove or rename"},
      {"component move x\n", 1, "component takes select, add, remove or rename"},
      {"component rename Class1\n", 1, "needs the new name"},
      {"component add\n", 1, "component add needs a kind"},
      {"type\n", 1, "type needs the keys"},
      {"explorer shake\n", 1, "explorer takes click, dblclick, rightclick, press or close"},
      {"explorer click\n", 1, "needs the row's text"},
      {"explorer press\n", 1, "explorer press needs a button"},
      {"control\n", 1, "control needs add or rename"},
      {"control paint frmMain\n", 1, "control takes add or rename"},
      {"control add frmMain\n", 1, "control add needs a class"},
      {"control rename frmMain Command1\n", 1, "control rename needs the new name"},
      {"control add frmMain Label now\n", 1, "control add takes nothing more"},
  };
  // find returning npos means the expected part is missing from the reason.
  for (const auto& c : cases) {
    const ScenarioError e = RefusalOf(c.script);
    EXPECT_EQ(e.Line(), c.line) << c.script;
    EXPECT_NE(e.Reason().find(c.reasonPart), std::string::npos)
        << c.script << " gave: " << e.Reason();
  }
}

// A line ends in LF, CR LF or a CR alone (as editors of old Macs and some Windows tools save
// text), in one script mixed too; the lines are counted as an editor shows them.
TEST(Scenario, LinesEndInLfCrLfOrACarriageReturnAlone) {
  for (const std::string script : {
           "\xEF\xBB\xBFopen A b.vbp\rconnect\r\rsave Copy\r",
           "open A b.vbp\r\nconnect\n\rsave Copy",
           "open A b.vbp\nconnect\r\r\nsave Copy\r\n",
       }) {
    const auto actions = ParseScenario(script);
    ASSERT_EQ(actions.size(), 3u) << script;
    EXPECT_EQ(actions[0].text, "A b.vbp");
    EXPECT_EQ(actions[1].kind, Kind::Connect);
    EXPECT_EQ(actions[2].text, "Copy");
    EXPECT_EQ(actions[2].line, 4) << script;
  }
  // Errors count CR-only lines the same way.
  EXPECT_EQ(RefusalOf("connect\rfly away\r").Line(), 2);
  EXPECT_EQ(RefusalOf("connect\r\rset txtName Zo\xEB\r").Line(), 3);
}

TEST(Scenario, CommentsAndBlankLinesAreSkipped) {
  // A comment may be indented, a line holding only a tab is blank, and a comment inside a form is
  // not queued, so an empty form block is allowed.
  auto actions = ParseScenario("# only\n   # indented comment\n\t\n\nform f\n# inside\nend\n");
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_TRUE(actions[0].formActions.empty());
}

// A script the reader cannot take as it stands is refused before anything is done, naming the
// line and what to do: text that is not UTF-8, and a script without an action.
TEST(Scenario, AScriptThatIsNotUtf8OrHoldsNoActionIsRefused) {
  // Here the whole reason is compared, not a part of it.
  struct Case {
    std::string script;
    int32_t line;
    std::string reason;
  };
  const std::string saveAs =
      "save the script as UTF-8 (in Notepad: File, Save As, Encoding UTF-8) and run it again";
  const std::string noAction =
      ": write one action a line, the first one as a rule \"open PROJECT.vbp\" (the actions are "
      "in the README)";
  // In the long line "type " is 5 characters and the a's reach 205, so "Zo" takes 206 and 207 and
  // the first bad byte stands at 208. The excerpt shows 30 a's before it and 24 b's after it, each
  // side marked by "...".
  const Case cases[] = {
      // Windows-1252, as Notepad of old saved "ANSI" text.
      {"open Demo.vbp\r\nform frmA\r\n  set txtName Zo\xEB M\xFCller\r\nend\r\n", 3,
       "the line is not UTF-8 (read as Windows-1252 it says \"  set txtName Zo\xC3\xAB "
       "M\xC3\xBCller\"): " +
           saveAs},
      {"# Zo\xEB\nopen Demo.vbp\n", 1,
       "the line is not UTF-8 (read as Windows-1252 it says \"# Zo\xC3\xAB\"): " + saveAs},
      // A long line is shown around the first place that is not UTF-8.
      {"open Demo.vbp\ncode M\ntype " + std::string(200, 'a') + "Zo\xEB M\xFCller" +
           std::string(200, 'b') + "\n",
       3,
       "the line is not UTF-8 at its character 208 (read as Windows-1252 it says \"..." +
           std::string(30, 'a') + "Zo\xC3\xAB M\xC3\xBCller" + std::string(24, 'b') +
           "...\"): " + saveAs},
      // UTF-16, with its byte-order mark and without.
      {std::string("\xFF\xFEo\0p\0e\0n\0\n\0", 12), 1,
       "the script is UTF-16 text (\"Unicode\"), not UTF-8: " + saveAs},
      {std::string("o\0p\0e\0n\0\n\0", 10), 1,
       "the line holds NUL bytes, as UTF-16 text does: the script is not UTF-8; " + saveAs},
      {"", 1, "the script is empty" + noAction},
      {"\r\n  \n", 1, "the script is empty" + noAction},
      {"# open Demo.vbp\n\n", 1,
       "the script holds no action, only comments and blank lines" + noAction},
  };
  for (const auto& c : cases) {
    const ScenarioError e = RefusalOf(c.script);
    EXPECT_EQ(e.Line(), c.line) << c.script;
    EXPECT_EQ(e.Reason(), c.reason);
  }
  // UTF-8 text goes into the form as it is written.
  auto actions = ParseScenario("form frmA\n  set txtName Zo\xC3\xAB M\xC3\xBCller\nend\n");
  EXPECT_EQ(actions[0].formActions[0].text, "Zo\xC3\xAB M\xC3\xBCller");
}

}  // namespace
}  // namespace host
