// What the templates, the Snippet Manager's Append and Append Selected, and the builders write
// into a module, through the host as a person runs them: each shape of module and caret that once
// left code VB6 does not compile, or ended in the error dialog. After the run the module has the
// shape VB6 compiles, or it is byte for byte as it was and the transcript says why.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "host/fix_project_world.h"
#include "host/player.h"
#include "host/scenario.h"
#include "platform/forms/user.h"
#include "platform/registry/registry.h"
#include "platform/vbide/addin_manager.h"
#include "platform/win/window.h"
#include "testing/sample_projects.h"
#include "testing/scratch_folder.h"
#include "testing/vb_compiles.h"

namespace host {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;

struct Shape {
  std::string what;
  std::string code;    // mFix's code, lines ended by CR LF
  std::string script;  // what the person does once the project is open and the add-in connected
  // What the transcript says when nothing was written; empty when the module must compile and
  // hold what was written.
  std::string refusal;
};

// The Snippet Manager opened with the caret on that line of mFix: the line of the example of the
// record on the row given selected (0 for all of it) and put in with Append Selected; `answer`
// answers the message box that comes, when it is not empty.
std::string AppendSelected(int32_t caret, int32_t row, int32_t line, const std::string& answer) {
  return "code mFix " + std::to_string(caret) +
         " 1\n"
         "form frmFragmentBuilder\n"
         "  press btmExpand\n"
         "  select fgTree " +
         std::to_string(row) +
         "\n"
         "  choose C1TCodeObject &Example\n"
         "  select RicCodeFragmentBuilder " +
         std::to_string(line) +
         "\n"
         "  press btmInsertSelectedsExample\n"
         "  press btmExit\n"
         "end\n" +
         (answer.empty() ? "" : "answer " + answer + "\n") + "click Brevanto/Snippet Manager\n";
}

// The Snippet Manager opened: the example of the record on the row given put at the end of mFix
// with Append, the question that may come answered.
std::string Append(int32_t row, const std::string& answer) {
  return "form frmFragmentBuilder\n"
         "  press btmExpand\n"
         "  select fgTree " +
         std::to_string(row) +
         "\n"
         "  choose C1TCodeObject &Example\n"
         "  choose ComListObject mFix\n"
         "  press btmInsert\n"
         "  press btmExit\n"
         "end\n" +
         (answer.empty() ? "" : "answer " + answer + "\n") + "click Brevanto/Snippet Manager\n";
}

// The rows of the shipped library's records.
constexpr int32_t kIsBlankRow = 5;
constexpr int32_t kSleepRow = 15;
constexpr int32_t kElapsedRow = 16;

// A module whose declarations end inside an #If that holds a declaration and a procedure.
const char* const kDebugBlock =
    "Option Explicit\r\n"
    "#If DEBUG_ON Then\r\n"
    "Private mTrace As Boolean\r\n"
    "Public Sub Trace(ByVal s As String)\r\n"
    "    If mTrace Then Debug.Print s\r\n"
    "End Sub\r\n"
    "#End If\r\n"
    "Public Sub Main()\r\n"
    "    Trace \"start\"\r\n"
    "End Sub\r\n";

// A module that declares the library's Sleep.
const char* const kSleeps =
    "Option Explicit\r\n"
    "Private Declare Sub Sleep Lib \"kernel32\" (ByVal dwMilliseconds As Long)\r\n"
    "\r\n"
    "Sub Main()\r\n"
    "    Sleep 10\r\n"
    "End Sub\r\n";

// A module of every place a caret may stand outside a procedure's body.
const char* const kOutside =
    "Option Explicit\r\n"            // 1
    "Private Type TPoint\r\n"        // 2
    "    X As Long\r\n"              // 3
    "End Type\r\n"                   // 4
    "Private Enum EKind\r\n"         // 5
    "    kOne = 1\r\n"               // 6
    "End Enum\r\n"                   // 7
    "\r\n"                           // 8
    "Sub Main(ByVal n As Long)\r\n"  // 9
    "    x = 1\r\n"                  // 10
    "End Sub\r\n"                    // 11
    "\r\n"                           // 12
    "Sub Two()\r\n"                  // 13
    "End Sub\r\n";                   // 14

std::string StatementsOutside(int32_t caret) {
  return "Nothing put in: statements go only into the body of a procedure, and the caret at line " +
         std::to_string(caret) + " of mFix stands outside every procedure's body.";
}

const Shape kShapes[] = {
    {"a template on the line after the module's last line break",
     "Sub S()\r\n"
     "    x = 1\r\n"
     "End Sub\r\n",
     "code mFix 4 1\n"
     "click Brevanto/Brevanto/IF/If ... Then Else ... End If\n",
     "code window Fix - mFix (Code): nothing put in, caret at line 4, column 1"},
    {"a template below a trailing blank line",
     "Sub S()\r\n"
     "    x = 1\r\n"
     "End Sub\r\n"
     "\r\n",
     "code mFix 5 3\n"
     "click Brevanto/Brevanto/For / Do/Do ... Loop\n",
     "code window Fix - mFix (Code): nothing put in, caret at line 5, column 3"},
    {"the formatter opened with the caret on the line after the module's last line break",
     "Sub S()\r\n"
     "x = 1\r\n"
     "End Sub\r\n",
     "code mFix 4 1\n"
     "form frmFormatText\n"
     "  choose ComModule Current Component [mFix]\n"
     "  press btmRun\n"
     "end\n"
     "click Brevanto/Code Formatter\n",
     ""},
    {"statements selected, the caret on Option Explicit", kOutside,
     AppendSelected(1, kIsBlankRow, 3, "OK"), StatementsOutside(1)},
    {"statements selected, the caret in a Type", kOutside, AppendSelected(3, kIsBlankRow, 3, "OK"),
     StatementsOutside(3)},
    {"statements selected, the caret on an Enum's member", kOutside,
     AppendSelected(6, kIsBlankRow, 3, "OK"), StatementsOutside(6)},
    {"statements selected, the caret between procedures", kOutside,
     AppendSelected(12, kIsBlankRow, 3, "OK"), StatementsOutside(12)},
    {"statements selected, the caret on the last End", kOutside,
     AppendSelected(14, kIsBlankRow, 3, ""), ""},
    {"statements selected, the caret after the last line break", kOutside,
     AppendSelected(15, kIsBlankRow, 3, "OK"), StatementsOutside(15)},
    {"statements selected, the caret in a body", kOutside, AppendSelected(10, kIsBlankRow, 3, ""),
     ""},
    {"a Declare the module has, the question answered No", kSleeps, Append(kSleepRow, "No"),
     "Name \"Sleep\" is already used in the project."},
    {"a Declare the module has, the question answered Yes", kSleeps, Append(kSleepRow, "Yes"), ""},
    {"a Declare the module has, selected", kSleeps, AppendSelected(5, kSleepRow, 0, "Yes"), ""},
    {"a Declare and its Function, the declarations ending in an #If", kDebugBlock,
     Append(kElapsedRow, ""), ""},
    {"a Function selected in the declarations, which end in an #If", kDebugBlock,
     AppendSelected(3, kIsBlankRow, 0, ""), ""},
    {"an enum member named like a Declare of the module", kSleeps,
     "form frmEnumBuilder\n"
     "  set txtName Sizes\n"
     "  choose ComModule mFix\n"
     "  press btmAdd\n"
     "  press btmOK\n"
     "  press btmCancel\n"
     "end\n"
     "form frmParameterEnum\n"
     "  set txtPrefix Sl\n"
     "  set txtName eep\n"
     "  press btmOK\n"
     "end\n"
     "answer OK\n"
     "click Brevanto/Enum Builder\n",
     "The \"Sleep\" member already exists in the \"mFix\" component. Choose another name."},
    {"an enum member without a value after the greatest Long", kSleeps,
     "form frmEnumBuilder\n"
     "  set txtName Big\n"
     "  choose ComModule mFix\n"
     "  press btmAdd\n"
     "  press btmAdd\n"
     "  press btmOK\n"
     "  press btmCancel\n"
     "end\n"
     "form frmParameterEnum\n"
     "  set txtName A\n"
     "  set txtDefaultValue &H7FFFFFFF\n"
     "  press btmOK\n"
     "end\n"
     "form frmParameterEnum\n"
     "  set txtName B\n"
     "  press btmOK\n"
     "end\n"
     "answer OK\n"
     "click Brevanto/Enum Builder\n",
     "\"nn_B\" would take the value 2147483648, which is out of the Long type's range"},
    {"a Date default that is no date", kSleeps,
     "form frmProcedureBuilder\n"
     "  set txtName Since\n"
     "  choose ComModule mFix\n"
     "  press btmAdd\n"
     "  press btmCancel\n"
     "end\n"
     "form frmArgumentBuilder\n"
     "  set txtName dFrom\n"
     "  choose ComType Date\n"
     "  check chkOptional 1\n"
     "  set txtDefaultValue #13/45/2000#\n"
     "  press btmOK\n"
     "  press btmCansel\n"
     "end\n"
     "answer OK\n"
     "click Brevanto/Procedure Builder\n",
     "#13/45/2000# is no date VB reads: there is no month 13"},
    {"a Date default on the last day of February of a leap year", kSleeps,
     "form frmProcedureBuilder\n"
     "  set txtName Since\n"
     "  choose ComModule mFix\n"
     "  press btmAdd\n"
     "  press btmOK\n"
     "end\n"
     "form frmArgumentBuilder\n"
     "  set txtName dFrom\n"
     "  choose ComType Date\n"
     "  check chkOptional 1\n"
     "  set txtDefaultValue #2/29/2000#\n"
     "  press btmOK\n"
     "end\n"
     "click Brevanto/Procedure Builder\n",
     ""},
    {"a property built, the declarations ending in an #If", kDebugBlock,
     "form frmPropertyBuilder\n"
     "  set txtName Level\n"
     "  choose ComValueType Long\n"
     "  choose ComModule mFix\n"
     "  press btmOK\n"
     "end\n"
     "click Brevanto/Property Builder\n",
     ""},
};

class WrittenOrRefusedTest : public FixProjectTest {
 protected:
  WrittenOrRefusedTest() : FixProjectTest("bv-written-or-refused") {}

  // mFix's file after the shape's script, played on a project written anew, and saved.
  std::string Run(const Shape& shape) {
    WriteFix(shape.code);
    mOut.str("");
    mPlayer.reset();
    forms::User::Get().Reset();
    try {
      StartPlayer().Play(
          ParseScenario(std::string("open Fix/Fix.vbp\nconnect\n") + shape.script + "save\n"));
    } catch (const ScenarioError& e) {
      ADD_FAILURE() << "line " << e.Line() << ": " << e.Reason() << "\n" << mOut.str();
    }
    return testkit::ReadFile(mFolder / "Fix" / "mFix.bas");
  }
};

TEST_F(WrittenOrRefusedTest, EachShapeCompilesAfterTheRunOrIsLeftAsItWasWithTheReason) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.what);
    const std::string file = Run(shape);
    if (!shape.refusal.empty()) {
      EXPECT_EQ(file, kNameLine + shape.code);
      EXPECT_THAT(mOut.str(), HasSubstr(shape.refusal));
      continue;
    }
    EXPECT_NE(file, kNameLine + shape.code) << mOut.str();
    EXPECT_THAT(testkit::CompileProblems(file.substr(kNameLine.size())), IsEmpty()) << file;
    EXPECT_THAT(testkit::AmbiguousNames(file.substr(kNameLine.size())), IsEmpty()) << file;
  }
}

// The check of names sees what the table's faults wrote: a name declared twice at module level,
// in any two kinds, but not in two branches of one #If, nor by a property's Get and Let, nor by a
// Type and a variable.
TEST(AmbiguousNamesTest, ANameDeclaredTwiceAtModuleLevelIsNamed) {
  EXPECT_THAT(
      testkit::AmbiguousNames("Option Explicit\r\n"
                              "Private Declare Sub Sleep Lib \"kernel32\" (ByVal n As Long)\r\n"
                              "Private Declare Sub Sleep Lib \"kernel32\" (ByVal n As Long)\r\n"
                              "Private Enum EKind\r\n"
                              "    nn_Work = 1\r\n"
                              "End Enum\r\n"
                              "Private a As Long, b(1 To 2, 3) As Long, _\r\n"
                              "    Work As Long\r\n"
                              "Sub Work(): End Sub\r\n"
                              "Function nn_Work() As Long\r\n"
                              "    Dim a As Long\r\n"
                              "End Function\r\n"),
      ::testing::ElementsAre("line 3: Sleep is declared on line 2 already",
                             "line 9: Work is declared on line 7 already",
                             "line 10: nn_Work is declared on line 5 already"));
  EXPECT_THAT(testkit::AmbiguousNames(
                  "#If Win64 Then\r\n"
                  "Private Declare PtrSafe Sub Sleep Lib \"k\" (ByVal n As LongLong)\r\n"
                  "#Else\r\n"
                  "Private Declare Sub Sleep Lib \"k\" (ByVal n As Long)\r\n"
                  "#End If\r\n"
                  "Private Type mValue\r\n"
                  "    X As Long\r\n"
                  "End Type\r\n"
                  "Private mValue As Long\r\n"
                  "Property Get Value() As Long\r\n"
                  "End Property\r\n"
                  "Property Let Value(ByVal v As Long)\r\n"
                  "End Property\r\n"),
              IsEmpty());
}

// The check of a procedure's own names: a parameter, the name a Function gives back its value
// through, a Dim, Static or Const of a name it has already; not in two branches of one #If, nor in
// another procedure.
TEST(AmbiguousNamesTest, ANameAProcedureDeclaresTwiceIsNamed) {
  EXPECT_THAT(testkit::DuplicateLocals("Function F(ByVal a As Long, b() As String) As Long\r\n"
                                       "    Dim c As Long, d(1 To 2, 3) As Long\r\n"
                                       "    Dim a As Long\r\n"
                                       "    Static F As Long\r\n"
                                       "10  Const e = 1, c = (2)\r\n"
                                       "#If A Then\r\n"
                                       "    Dim x As Long\r\n"
                                       "#Else\r\n"
                                       "    Dim x As Integer\r\n"
                                       "#End If\r\n"
                                       "End Function\r\n"
                                       "Sub S(Optional ByRef c As Long = 1)\r\n"
                                       "    Dim b As Long: Dim e As Long\r\n"
                                       "End Sub\r\n"),
              ::testing::ElementsAre("line 3: a is declared on line 1 already",
                                     "line 4: F is declared on line 1 already",
                                     "line 5: c is declared on line 2 already"));
}

}  // namespace
}  // namespace host
