// The shapes of code that error-handler runs once changed the meaning of, or left not compiling,
// each in a module of its own, through the host as a person runs them: every shipped scheme
// inserted twice (the second time on another day), removed, and inserted, formatted and removed.
// The module compiles at every step, the second insertion writes the same bytes, removal after
// insertion gives what removal alone gives, and formatting between the two leaves nothing that
// formatting after them would not.

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/fix_project_world.h"
#include "host/player.h"
#include "host/scenario.h"
#include "platform/forms/user.h"
#include "platform/registry/registry.h"
#include "platform/system/services.h"
#include "platform/vb/datetime.h"
#include "platform/vbide/addin_manager.h"
#include "platform/win/window.h"
#include "testing/sample_projects.h"
#include "testing/scratch_folder.h"
#include "testing/vb_compiles.h"

namespace host {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;

// Drives the add-in through a scripted player, the way a person would, and checks the module files
// it saves. The first check takes every fixture module through every shipped scheme in two
// sequences: insert, insert again, remove, format; then insert, format, remove, format. It
// compares the saved texts with one another, with a removal-only baseline and with what the
// compiler check accepts. The second check loads the add-in library and copies its databases into
// the check's own folder. It adds extra schemes to the personal database and plays each shape's
// runs in order on one project; each run must either leave code that compiles or leave the files
// unchanged and show an expected message. The output buffer `mOut`, the folder `mFolder` and the
// pinned clock are shared across runs, so each check clears `mOut` before the runs it inspects,
// and TearDown unpins the clock.
struct Fixture {
  const char* what;
  const char* code;  // the module's code, lines ended by CR LF
  // Lines every insertion and removal leaves as they stand.
  std::vector<std::string> staying;
  // What the runs' messages say of the module; none when they say nothing.
  std::vector<std::string> named;
};

// A numbered procedure whose handler logs through ErrorIn, which has ErrPreserve read Erl: the
// head of the Erl fixtures, up to ErrorIn's call of ErrPreserve.
#define ERL_CHAIN_HEAD                            \
  "Option Explicit\r\n"                           \
  "Private mErl As Long\r\n"                      \
  "\r\n"                                          \
  "Public Sub Work()\r\n"                         \
  "    On Error GoTo Fail\r\n"                    \
  "10  Debug.Print \"one\"\r\n"                   \
  "20  Debug.Print 1 / 0\r\n"                     \
  "30  Debug.Print \"three\"\r\n"                 \
  "40  Exit Sub\r\n"                              \
  "Fail:\r\n"                                     \
  "    ErrorIn \"mFix.Work\"\r\n"                 \
  "End Sub\r\n"                                   \
  "\r\n"                                          \
  "Public Sub ErrorIn(ByVal Where As String)\r\n" \
  "    ErrPreserve\r\n"

// What every run leaves of the Erl fixtures, and what it says of them: the whole chain keeps its
// numbers and takes no handler.
const std::vector<std::string> kErlChainStaying = {"10  Debug.Print \"one\"", "40  Exit Sub"};
// One message per procedure of the Erl chain (Work, ErrorIn, ErrPreserve); because the list is not
// empty, every insertion and removal run on these fixtures answers the message box with OK.
const std::vector<std::string> kErlChainNamed = {
    "mFix.Work [Proc] calls mFix.ErrorIn, which reads its caller's line numbers through Erl; the "
    "procedure was left unchanged.",
    "mFix.ErrorIn [Proc] calls mFix.ErrPreserve, which reads the line numbers of its callers "
    "through Erl, and an error handler would clear them; the procedure was left unchanged.",
    "mFix.ErrPreserve [Proc] reads the line numbers of its callers through Erl, which an error "
    "handler would clear; the procedure was left unchanged."};

// Each entry's `staying` lines must appear as whole lines after both the first insertion and the
// removal, and its `named` messages must appear in the output of each scheme's runs; the Erl
// fixtures share the two lists above.
const Fixture kFixtures[] = {
    {"Erl read two calls away",
     ERL_CHAIN_HEAD "    Debug.Print Where; \" line \"; mErl\r\n"
                    "End Sub\r\n"
                    "\r\n"
                    "Public Sub ErrPreserve()\r\n"
                    "    mErl = Erl\r\n"
                    "End Sub\r\n",
     kErlChainStaying, kErlChainNamed},
    {"Erl read two calls away, before an On Error on the way",
     ERL_CHAIN_HEAD "    On Error Resume Next\r\n"
                    "    Debug.Print Where; \" line \"; mErl\r\n"
                    "End Sub\r\n"
                    "\r\n"
                    "Public Sub ErrPreserve()\r\n"
                    "    mErl = Erl\r\n"
                    "    On Error Resume Next\r\n"
                    "    Debug.Print \"kept\"\r\n"
                    "End Sub\r\n",
     kErlChainStaying, kErlChainNamed},
    {"labels written Name:: and Name:statement",
     "Option Explicit\r\n"
     "\r\n"
     "Public Function Count() As Long\r\n"
     "    Dim n As Long\r\n"
     "Again::\r\n"
     "    n = n + 1\r\n"
     "Twice:n = n + 2\r\n"
     "    If n < 3 Then GoTo Again\r\n"
     "    If n < 9 Then GoTo Twice\r\n"
     "    Count = n\r\n"
     "End Function\r\n",
     {"Again::", "Twice:n = n + 2"},
     {}},
    {"a Select Case after a label or a line number",
     "Option Explicit\r\n"
     "\r\n"
     "Public Sub Pick(ByVal n As Long)\r\n"
     "Again: Select Case n\r\n"
     "    Case 1\r\n"
     "        n = 2\r\n"
     "        GoTo Again\r\n"
     "    End Select\r\n"
     "10: Select Case n\r\n"
     "    Case 2\r\n"
     "        n = 3\r\n"
     "        GoTo 10\r\n"
     "    End Select\r\n"
     "20  Select Case n\r\n"
     "    Case 3\r\n"
     "        n = 4\r\n"
     "        GoTo 20\r\n"
     "    End Select\r\n"
     "End Sub\r\n",
     {"Again: Select Case n", "10: Select Case n", "20  Select Case n"},
     {}},
    {"a statement, a call or a Rem after a colon at the start of its line",
     "Option Explicit\r\n"
     "\r\n"
     "Public Function Check(ByVal n As Long) As Boolean\r\n"
     "    : Rem a note\r\n"
     "    : DoEvents: Check = n > 0\r\n"
     "    If Check Then\r\n"
     "        : Exit Function\r\n"
     "    End If\r\n"
     "    Check = False\r\n"
     "End Function\r\n",
     {},
     {}},
    {"a declaration whose comment goes on with \" _\" into the next line",
     "Option Explicit\r\n"
     "\r\n"
     "Public Function Twice(ByVal n As Long) As Long ' doubles n _\r\n"
     "    and gives it back\r\n"
     "    Twice = 2 * n\r\n"
     "End Function\r\n",
     {"Public Function Twice(ByVal n As Long) As Long ' doubles n _", "    and gives it back"},
     {}},
    {"a header that names the day, the time, the user and the computer",
     "Option Explicit\r\n"
     "\r\n"
     "Public Sub Greet(ByVal Name As String)\r\n"
     "    Debug.Print \"Hello, \"; Name\r\n"
     "End Sub\r\n",
     {},
     {}},
};

// Passed verbatim to the scheme combo box; the same text also builds the `'errMarker:` line that
// removal is expected to leave at the top of the module.
const char* const kSchemes[] = {"Standard", "Numbered", "Raise to caller", "Trace and go on"};

// Every check here works in the scratch folder named by the base constructor and builds its
// project there afresh with each Open.
class ErrorHandlerFixturesTest : public FixProjectTest {
 protected:
  ErrorHandlerFixturesTest() : FixProjectTest("bv-handler-fixtures") {}

  // The clock is unpinned only after the base teardown, so nothing the base does while tearing
  // down sees a clock other than the one the check left pinned; later checks then read the real
  // time again.
  void TearDown() override {
    FixProjectTest::TearDown();
    vb::UnpinNow();
  }

  // A fresh player on the fixture's project, written anew, opened and connected with the code of
  // mFix shown.
  void Open(const Fixture& fixture) {
    // The module is rewritten before each sequence, so every sequence starts from the fixture's
    // own code and not from what the previous run saved.
    WriteFix(fixture.code);
    StartPlayer();
    Play("open Fix/Fix.vbp\nconnect\ncode mFix 1 1\n");
  }

  // A scenario failure is turned into a gtest failure that names the script line and its reason
  // and includes the collected output; FAIL only returns from this method, so the caller goes on
  // with whatever the player left.
  void Play(const std::string& script) {
    try {
      mPlayer->Play(ParseScenario(script));
    } catch (const ScenarioError& e) {
      FAIL() << "line " << e.Line() << ": " << e.Reason() << "\n" << mOut.str();
    }
  }

  // The runs, each saved; what the module's file then holds, without its name line.
  std::string Insert(const Fixture& fixture, const std::string& scheme) {
    // The whole component is chosen as the scope, so the insertion reaches every procedure of
    // mFix, including every member of the Erl chain.
    return Run(fixture,
               "form frmInsertErrorHandlerCode\n"
               "  choose ComInsertIN Current Component [mFix]\n"
               "  choose ComCurrentScheme " +
                   scheme +
                   "\n"
                   "  press btmBegin\n"
                   "end\n",
               "Brevanto/Insert Error Handler Code");
  }
  // Same scope as Insert, so removal covers every procedure of mFix.
  std::string Remove(const Fixture& fixture) {
    return Run(fixture,
               "form frmRemoveErrorHandlerCode\n"
               "  choose ComRemoveFrom Current Component [mFix]\n"
               "  press btmBegin\n"
               "end\n",
               "Brevanto/Remove Error Handler Code");
  }
  // Formatting never answers a message box, because Run is told that it may not name the module.
  std::string Format(const Fixture& fixture) {
    return Run(fixture,
               "form frmFormatText\n"
               "  choose ComModule Current Component [mFix]\n"
               "  press btmRun\n"
               "end\n",
               "Brevanto/Code Formatter", false);
  }

  // Builds one script of the form, an optional `answer OK`, the menu click and a save, then reads
  // the saved module back from disk.
  std::string Run(const Fixture& fixture, const std::string& form, const std::string& command,
                  bool mayName = true) {
    // The OK answer is queued only when the fixture expects messages and the command may raise
    // them; for example, inserting into the Erl fixture answers OK, while formatting it does not.
    const bool answer = mayName && !fixture.named.empty();
    Play(form + (answer ? "answer OK\n" : "") + "click " + command + "\nsave\n");
    const std::string text = testkit::ReadFile(mFolder / "Fix" / "mFix.bas");
    // Drops everything up to and including the first CR LF, which is the module's name line, so
    // texts from different runs compare equal when their code does.
    return text.substr(text.find("\r\n") + 2);
  }
};

// Matches whole lines only: the CR LF prepended to the code lets the first line match, and the CR
// LF required after `line` means a line that is only a prefix of another does not count. For
// example, Holds("a\r\nb\r\n", "b") is true, while "a\r\nbc\r\n" does not hold "b"; a last line
// with no CR LF after it never matches.
bool Holds(const std::string& code, const std::string& line) {
  return ("\r\n" + code).find("\r\n" + line + "\r\n") != std::string::npos;
}

// The line numbers the lines of the code begin with.
std::set<std::string> LineNumbers(const std::string& code) {
  std::set<std::string> numbers;
  for (size_t at = 0; at < code.size();) {
    const size_t end = code.find("\r\n", at);
    const std::string line = code.substr(at, end - at);
    size_t digits = 0;
    while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
    if (digits > 0) numbers.insert(line.substr(0, digits));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return numbers;
}

// The two pinned times fall on different days, so a second insertion that wrote the current date
// or time into a header would differ from the first.
TEST_F(ErrorHandlerFixturesTest, EverySchemeKeepsTheMeaningOfEachShape) {
  const vb::Date morning{vb::DateSerial(2024, 3, 1).serial + vb::TimeSerial(9, 15, 0).serial};
  const vb::Date evening{vb::DateSerial(2024, 3, 2).serial + vb::TimeSerial(18, 40, 30).serial};
  for (const Fixture& fixture : kFixtures) {
    SCOPED_TRACE(fixture.what);
    Open(fixture);
    // Baseline: removal from the untouched fixture, taken once per fixture before any scheme runs.
    const std::string removedAlone = Remove(fixture);
    for (const char* scheme : kSchemes) {
      SCOPED_TRACE(scheme);
      // Removal after insertion may leave the scheme's marker line and nothing else, so it must
      // equal this line followed by the baseline.
      const std::string marker = "'errMarker: " + std::string(scheme) + "\r\n";
      // Cleared once per scheme, so the named-message check below sees the output of both of this
      // scheme's sequences and nothing from earlier schemes.
      mOut.str("");

      // Inserted, inserted again a day later, removed, formatted.
      Open(fixture);
      vb::PinNow(morning);
      const std::string inserted = Insert(fixture, scheme);
      vb::PinNow(evening);
      // Inserting again on another day must rewrite exactly the same bytes.
      EXPECT_EQ(Insert(fixture, scheme), inserted);
      const std::string removed = Remove(fixture);
      EXPECT_EQ(removed, marker + removedAlone);
      // Kept as the reference for the second sequence: formatting after a plain removal.
      const std::string removedFormatted = Format(fixture);

      // Inserted, formatted, removed, formatted.
      Open(fixture);
      Insert(fixture, scheme);
      const std::string formatted = Format(fixture);
      const std::string formattedRemoved = Remove(fixture);
      // Formatting between insertion and removal must leave nothing that formatting only after
      // removal would not.
      EXPECT_EQ(Format(fixture), removedFormatted);

      // Pointers avoid copying the four texts; each of them must pass the compiler check reading
      // procedures.
      for (const std::string* code : {&inserted, &removed, &formatted, &formattedRemoved}) {
        EXPECT_THAT(testkit::CompileProblems(*code, testkit::Reads::kProcedures), IsEmpty())
            << *code;
      }
      for (const std::string& line : fixture.staying) {
        EXPECT_TRUE(Holds(inserted, line)) << line << " in\n" << inserted;
        EXPECT_TRUE(Holds(removed, line)) << line << " in\n" << removed;
      }
      // When the add-in names procedures it left unchanged, their own line numbers survive, so the
      // formatted result must still hold some numbers.
      if (!fixture.named.empty()) {
        for (const std::string& named : fixture.named) EXPECT_THAT(mOut.str(), HasSubstr(named));
        EXPECT_THAT(LineNumbers(formattedRemoved), ::testing::Not(IsEmpty())) << formattedRemoved;
      } else {
        // No number of a scheme's is left behind: only the user's own stay.
        EXPECT_THAT(LineNumbers(formattedRemoved), ::testing::IsSubsetOf(LineNumbers(fixture.code)))
            << formattedRemoved;
      }
    }
  }
}

// -- The shapes runs once left not compiling or changed without a word ----------------------

// A scheme beside the shipped ones; its templates are plain text.
struct ExtraScheme {
  // Stored in NameError, and chosen by this text in the scheme combo box.
  const char* name;
  const char* header;
  const char* footer;
  // Written to the InsertLine column as -1 for true and 0 for false.
  bool insertLine = false;
  // First line number of the scheme; every scheme is given a Step of 10 by the insert in SetUp.
  int32_t baseNumber = 10;
  // Written to ChangeError as -1 or 0, like insertLine.
  bool changeError = false;
  // Written to LabelNameError; only the Control scheme sets it, to a label built from
  // {ControlName}.
  const char* label = "";
};
// Each scheme has a header or footer that cannot work in some procedure, and each is matched by a
// run in kShapes that expects the add-in to refuse it with a message, or to accept it where it
// does compile.
const ExtraScheme kExtraSchemes[] = {
    {"Exit Sub", "On Error GoTo {MemberName}_Err",
     "Exit Sub\r\n{MemberName}_Err:\r\n    Resume Next"},
    {"Twice",
     "On Error GoTo Handler\r\nHandler:", "Exit {MemberType}\r\nHandler:\r\n    Resume Next"},
    {"End inside", "On Error GoTo Handler", "Exit {MemberType}\r\nHandler:\r\nEnd Function"},
    {"Open If", "If Err Then", "Exit {MemberType}"},
    {"Control", "On Error GoTo 0", "Exit Sub\r\n{ControlName}_Err:\r\n    MsgBox \"{ControlName}\"",
     false, 10, true, "{ControlName}_Err"},
    {"Near the end", "On Error GoTo Handler", "Exit {MemberType}\r\nHandler:\r\n    Resume Next",
     true, 65510},
    {"Past the end", "On Error GoTo Handler", "Exit {MemberType}\r\nHandler:\r\n    Resume Next",
     true, 70000},
};

// One run on the fixture's project: the caret's place, the dialog's actions and the command, and
// what it must leave: code that compiles (and, with `changes`, other code than before), or the
// files as they were and a message that holds `message`.
struct ShapeRun {
  // Also selects which text of Codes CaretLine searches: index 0 for mFix, 1 for fFix.
  const char* component;  // where the caret goes: "mFix" or "fFix"
  const char* procedure;  // the caret goes below its declaration; nullptr: on line 1
  std::string form;
  // Menu command clicked after the form script is queued.
  const char* command;
  // An empty message means the run must succeed with no message box; any other text must appear in
  // the output, and the files must stay as they were.
  const char* message;
  // Checked only on success: when set, the code must differ from what it was before the run.
  bool changes = false;
};

// An insertion into the procedure at the caret, or into the whole component without one.
ShapeRun InsertInto(const char* component, const char* procedure, const std::string& scheme,
                    const char* message, bool changes = false) {
  // The item texts keep their spacing exactly as written, since the choose step names the item by
  // this text.
  const std::string scope = procedure != nullptr
                                ? "Current Method    [" + std::string(procedure) + "]"
                                : "Current Component [" + std::string(component) + "]";
  return {component,
          procedure,
          "form frmInsertErrorHandlerCode\n  choose ComInsertIN " + scope +
              "\n  choose ComCurrentScheme " + scheme + "\n  press btmBegin\nend\n",
          "Brevanto/Insert Error Handler Code",
          message,
          changes};
}
ShapeRun RemoveFrom(const std::string& scope, const char* message) {
  return {"mFix", nullptr,
          "form frmRemoveErrorHandlerCode\n  choose ComRemoveFrom " + scope +
              "\n  press btmBegin\nend\n",
          "Brevanto/Remove Error Handler Code", message};
}
// Whole-project insertion, where the choice is the scheme for modules rather than the current
// scheme.
ShapeRun IntoProject(const std::string& moduleScheme, const char* message, bool changes = false) {
  return {"mFix",
          nullptr,
          "form frmInsertErrorHandlerCode\n  choose ComInsertIN Current Project   [Fix]\n"
          "  choose ComModule " +
              moduleScheme + "\n  press btmBegin\nend\n",
          "Brevanto/Insert Error Handler Code",
          message,
          changes};
}

struct Shape {
  const char* what;
  const char* module;  // mFix's code
  // The form file's header, including cmdOK, is written by OpenShape; this holds only the code
  // after the last attribute line.
  const char* form;    // fFix's code, with a command button cmdOK on it; nullptr for no form
  // Played in order on one opened project, so each run sees whatever the runs before it saved.
  std::vector<ShapeRun> runs;
};

// A Standard-handled Work in which the person's own GoTo jumps to Work_Exit, a label inside the
// footer block; removing or replacing that block would leave the jump without its label.
#define HANDLED_WORK                                              \
  "'errMarker: Standard\r\n"                                      \
  "Option Explicit\r\n"                                           \
  "\r\n"                                                          \
  "Public Sub Work()\r\n"                                         \
  "'<errHeader>\r\n"                                              \
  "On Error GoTo Work_Err\r\n"                                    \
  "'</errHeader>\r\n"                                             \
  "\r\n"                                                          \
  "    If Dir(\"x\") = \"\" Then GoTo Work_Exit\r\n"              \
  "    Debug.Print \"found\"\r\n"                                 \
  "'<errFooter>\r\n"                                              \
  "Work_Exit:\r\n"                                                \
  "    Exit Sub\r\n"                                              \
  "Work_Err:\r\n"                                                 \
  "    MsgBox Err.Description, vbCritical, \"Fix.mFix.Work\"\r\n" \
  "    Resume Work_Exit\r\n"                                      \
  "'</errFooter>\r\n"                                             \
  "End Sub\r\n"

// Shared by several shapes: a Sub with three statements and a Function with one, so a scheme can
// fail in one and fit in the other.
const char* const kWorkAndCount =
    "Option Explicit\r\n"
    "\r\n"
    "Public Sub Work()\r\n"
    "    Debug.Print \"one\"\r\n"
    "    Debug.Print \"two\"\r\n"
    "    Debug.Print \"three\"\r\n"
    "End Sub\r\n"
    "\r\n"
    "Public Function Count() As Long\r\n"
    "    Count = 1\r\n"
    "End Function\r\n";

// Where a shape has a refusing run before a succeeding one, the refused run must leave the files
// untouched, so the later run starts from the same code.
const Shape kShapes[] = {
    {"a jump of the person's to the exit label of the handler",
     HANDLED_WORK,
     nullptr,
     {RemoveFrom("Current Component [mFix]",
                 "mFix.Work [Proc] jumps to Work_Exit, which its error handler block defines"),
      InsertInto("mFix", "Work", "Numbered",
                 "mFix.Work [Proc] jumps to Work_Exit, which its error handler block defines"),
      InsertInto("mFix", "Work", "Standard", "")}},
    {"a handler whose opening line the person deleted",
     "Option Explicit\r\n"
     "\r\n"
     "Public Sub Work()\r\n"
     "On Error GoTo Work_Err\r\n"
     "'</errHeader>\r\n"
     "    Debug.Print \"work\"\r\n"
     "End Sub\r\n",
     nullptr,
     {RemoveFrom("Current Component [mFix]",
                 "The error handler block of mFix.Work [Proc] has its closing line '</errHeader> "
                 "but not its opening line"),
      InsertInto("mFix", "Work", "Standard",
                 "The error handler block of mFix.Work [Proc] has its closing line '</errHeader> "
                 "but not its opening line")}},
    {"Exit Sub in the footer, for a Function and for a Sub",
     kWorkAndCount,
     nullptr,
     {InsertInto("mFix", "Count", "Exit Sub",
                 "The footer of the scheme \"Exit Sub\" cannot compile in a Function: Exit Sub "
                 "inside a Function"),
      InsertInto("mFix", "Work", "Exit Sub", "", true)}},
    {"a label in the header and again in the footer",
     kWorkAndCount,
     nullptr,
     {InsertInto("mFix", nullptr, "Twice",
                 "The footer of the scheme \"Twice\" cannot compile in a Sub: label Handler "
                 "defined a second time (first in the header)")}},
    {"End Function inside the footer",
     kWorkAndCount,
     nullptr,
     {InsertInto("mFix", "Count", "End inside",
                 "The footer of the scheme \"End inside\" holds End Function, which would end the "
                 "procedure before its own End line")}},
    {"an If without its End If",
     kWorkAndCount,
     nullptr,
     {InsertInto(
         "mFix", nullptr, "Open If",
         "The header of the scheme \"Open If\" cannot compile in a Sub: End Sub, but the If "
         "of the header is not closed")}},
    {"{ControlName} in the event procedure of a control and in another",
     "Option Explicit\r\n",
     "Private Sub cmdOK_Click()\r\n"
     "    On Error GoTo 0\r\n"
     "    Unload Me\r\n"
     "End Sub\r\n"
     "\r\n"
     "Private Sub Form_Load()\r\n"
     "    Caption = \"x\"\r\n"
     "End Sub\r\n",
     {InsertInto("fFix", "cmdOK_Click", "Control", "", true),
      InsertInto(
          "fFix", "Form_Load", "Control",
          "The footer of the scheme \"Control\" cannot compile in a Sub, where {ControlName} "
          "is empty (only the event procedure of a control has a control's name): \"_Err\" "
          "is no statement")}},
    {"line numbers near and past the last VB6 takes",
     kWorkAndCount,
     nullptr,
     {InsertInto("mFix", "Work", "Near the end",
                 "mFix.Work [Proc] would need line numbers past 65,529"),
      InsertInto("mFix", "Count", "Near the end", "", true),
      InsertInto("mFix", "Work", "Past the end",
                 "The scheme \"Past the end\" numbers its lines from 70000, past 65,529")}},
    {"a second project run with another scheme for modules",
     kWorkAndCount,
     nullptr,
     {IntoProject("Standard", "", true),
      IntoProject("Numbered",
                  "mFix kept the scheme \"Standard\" that its marker line names, in place of the "
                  "default scheme \"Numbered\"")}},
    {"Current Method with the Summary page chosen",
     kWorkAndCount,
     nullptr,
     {{"mFix", "Work",
       "form frmInsertErrorHandlerCode\n  choose ComInsertIN Current Method    [Work]\n"
       "  choose ComCurrentScheme Standard\n  choose C1TTab1Tab2 &Summary\n  press btmBegin\nend\n",
       "Brevanto/Insert Error Handler Code", "", true}}},
};

#undef HANDLED_WORK

// The add-in as loaded for the other checks, with its databases in a folder of the check's own,
// where the personal database holds the extra schemes beside the shipped ones.
class SchemeShapesTest : public ErrorHandlerFixturesTest {
 protected:
  // Before the add-in reads its schemes, it gets databases of the check's own, the personal one
  // extended by kExtraSchemes, and an AppPath pointing at them.
  void SetUp() override {
    ErrorHandlerFixturesTest::SetUp();
    // Held for the whole check, the library is not loaded again, and keeps the folder below.
    mLibrary = dlopen(BREVANTO_ADDIN_LIBRARY, RTLD_NOW);
    ASSERT_NE(mLibrary, nullptr) << dlerror();
    const std::filesystem::path shipped =
        std::filesystem::path(BREVANTO_ADDIN_LIBRARY).parent_path() / "Data";
    const std::filesystem::path data = mFolder / "app" / "Data";
    std::filesystem::create_directories(data);
    // Copies are used, so the rows added below never reach the shipped databases.
    for (const char* file : {"Marlith.MDB", "Personal.MDB"})
      std::filesystem::copy_file(shipped / file, data / file);
    sqlite3* db = nullptr;
    // The personal database is opened with SQLite, and the extra schemes are written straight into
    // its ErrorHandlerScheme table.
    ASSERT_EQ(sqlite3_open((data / "Personal.MDB").string().c_str(), &db), SQLITE_OK);
    for (const ExtraScheme& s : kExtraSchemes) {
      sqlite3_stmt* insert = nullptr;
      // One prepared statement per scheme; the Step column is fixed at 10 in the SQL text, not
      // bound.
      ASSERT_EQ(sqlite3_prepare_v2(db,
                                   "INSERT INTO ErrorHandlerScheme (NameError, Header, Footer, "
                                   "InsertLine, BaseNumber, Step, ChangeError, LabelNameError) "
                                   "VALUES (?, ?, ?, ?, ?, 10, ?, ?)",
                                   -1, &insert, nullptr),
                SQLITE_OK)
          << sqlite3_errmsg(db);
      // SQLITE_STATIC holds here because every bound text is a string literal in kExtraSchemes,
      // which outlives the statement.
      sqlite3_bind_text(insert, 1, s.name, -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 2, s.header, -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 3, s.footer, -1, SQLITE_STATIC);
      sqlite3_bind_int(insert, 4, s.insertLine ? -1 : 0);
      sqlite3_bind_int(insert, 5, s.baseNumber);
      sqlite3_bind_int(insert, 6, s.changeError ? -1 : 0);
      sqlite3_bind_text(insert, 7, s.label, -1, SQLITE_STATIC);
      // EXPECT, not ASSERT, so a failed row still lets the remaining schemes be inserted and the
      // database closed.
      EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE) << sqlite3_errmsg(db);
      sqlite3_finalize(insert);
    }
    sqlite3_close(db);
    // The previous AppPath is saved for TearDown; the add-in is then pointed at the folder whose
    // Data subfolder holds the copies.
    mAppPath = sys::AppPath();
    sys::SetAppPath((mFolder / "app").string());
  }
  // The base teardown runs first, then the path is restored, and the library is unloaded last,
  // after nothing of the check can still use it.
  void TearDown() override {
    ErrorHandlerFixturesTest::TearDown();
    sys::SetAppPath(mAppPath);
    if (mLibrary != nullptr) dlclose(mLibrary);
  }

  // The project of the shape, written anew, opened and connected.
  void OpenShape(const Shape& shape) {
    // The project always has mFix; the form and its line in the project file are added only when
    // the shape has form code.
    std::string project = "Type=Exe\r\nModule=mFix; mFix.bas\r\n";
    // kNameLine from the base class comes before the shape's code, so the module file starts with
    // its name line as a saved one does.
    std::map<std::string, std::string> files = {{"Fix/mFix.bas", kNameLine + shape.module}};
    if (shape.form != nullptr) {
      project += "Form=fFix.frm\r\n";
      files.emplace("Fix/fFix.frm", std::string("VERSION 5.00\r\n"
                                                "Begin VB.Form fFix \r\n"
                                                "   Caption         =   \"Fix\"\r\n"
                                                "   ClientHeight    =   3195\r\n"
                                                "   ClientWidth     =   4680\r\n"
                                                "   Begin VB.CommandButton cmdOK \r\n"
                                                "      Caption         =   \"OK\"\r\n"
                                                "      Height          =   375\r\n"
                                                "      Left            =   120\r\n"
                                                "      TabIndex        =   0\r\n"
                                                "      Top             =   120\r\n"
                                                "      Width           =   1215\r\n"
                                                "   End\r\n"
                                                "End\r\n"
                                                "Attribute VB_Name = \"fFix\"\r\n"
                                                "Attribute VB_GlobalNameSpace = False\r\n"
                                                "Attribute VB_Creatable = False\r\n"
                                                "Attribute VB_PredeclaredId = True\r\n"
                                                "Attribute VB_Exposed = False\r\n") +
                                        shape.form);
    }
    // The Name line goes after every component line of the project.
    files.emplace("Fix/Fix.vbp", project + "Name=\"Fix\"\r\n");
    vbide::testing::WriteFiles(mFolder, files);
    StartPlayer();
    Play("open Fix/Fix.vbp\nconnect\n");
  }

  // The code of each file of the project, as the code window shows it.
  std::vector<std::string> Codes(const Shape& shape) const {
    std::vector<std::string> codes;
    for (const auto& [file, marker] : {std::pair{"mFix.bas", "Attribute VB_Name = \"mFix\"\r\n"},
                                       {"fFix.frm", "Attribute VB_Exposed = False\r\n"}}) {
      if (shape.form == nullptr && std::string_view(file) == "fFix.frm") continue;
      const std::string text = testkit::ReadFile(mFolder / "Fix" / file);
      const size_t at = text.find(marker);
      codes.push_back(at == std::string::npos ? text : text.substr(at + std::strlen(marker)));
    }
    return codes;
  }

  // The line below the declaration of the procedure in the component's code as it stands, 1
  // without a procedure.
  int32_t CaretLine(const Shape& shape, std::string_view component, const char* procedure) const {
    if (procedure == nullptr) return 1;
    const std::string code = Codes(shape)[component == "mFix" ? 0 : 1];
    const std::string declared = " " + std::string(procedure) + "(";
    int32_t line = 1;
    for (size_t at = 0; at < code.size(); ++line) {
      const size_t end = code.find("\r\n", at);
      // The first line that holds the declaration pattern wins, whether or not it is the
      // declaration itself.
      if (code.substr(at, end - at).find(declared) != std::string::npos) return line + 1;
      at = end == std::string::npos ? code.size() : end + 2;
    }
    ADD_FAILURE() << procedure << " is not declared in " << component;
    return 1;
  }

  void* mLibrary = nullptr;
  std::string mAppPath;
};

// The project is opened once per shape, and its runs then follow one another on it.
TEST_F(SchemeShapesTest, EachShapeCompilesAfterTheRunOrStaysAsItWasWithAMessage) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.what);
    OpenShape(shape);
    for (const ShapeRun& run : shape.runs) {
      SCOPED_TRACE(run.form);
      // The code is captured just before each run, so a refused run is compared with the state the
      // previous run left.
      const std::vector<std::string> before = Codes(shape);
      const bool named = *run.message != '\0';
      mOut.str("");
      // The caret is placed first, at column 1 of the line below the declaration, because the
      // Current Method scope takes its procedure from the caret.
      Play("code " + std::string(run.component) + " " +
           std::to_string(CaretLine(shape, run.component, run.procedure)) + " 1\n" + run.form +
           (named ? "answer OK\n" : "") + "click " + run.command + "\nsave\n");
      const std::vector<std::string> after = Codes(shape);
      if (named) {
        EXPECT_THAT(mOut.str(), HasSubstr(run.message));
        // A refusal must leave every file of the project byte for byte as it was.
        EXPECT_EQ(after, before);
        continue;
      }
      // A run expected to succeed must show no message box at all, not even one that it could go
      // past.
      EXPECT_THAT(mOut.str(), ::testing::Not(HasSubstr("message box")));
      for (const std::string& code : after) {
        EXPECT_THAT(testkit::CompileProblems(code, testkit::Reads::kProcedures), IsEmpty()) << code;
      }
      if (run.changes) {
        EXPECT_NE(after, before);
      }
    }
  }
}

}  // namespace
}  // namespace host
