#include "errorschemes/error_handler_runs.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <map>

#include "core/code/mfunctions_code.h"
#include "core/dialogs/progress_bar_window.h"
#include "errorschemes/engine_variables.h"
#include "errorschemes/insertion_engine.h"
#include "errorschemes/removal_engine.h"
#include "errorschemes/scheme_records.h"
#include "platform/vb/code_reader.h"
#include "platform/vbide/component_file.h"
#include "platform/vbide/designer.h"
#include "platform/win/message.h"
#include "storage/sql_error_handler.h"
#include "testing/error_schemes_world.h"
#include "testing/vb_compiles.h"
#include "testing/vb_shapes.h"

namespace brevanto::mInsertErrorHandlerCode {
namespace {

using testing::Lines;

// The texts of the message boxes the log has seen, in order.
std::vector<std::string> MessageBoxesOf(const forms::TranscriptLog& log) {
  std::vector<std::string> texts;
  for (const forms::TranscriptEntry& entry : log.Entries()) {
    if (entry.kind == forms::TranscriptEntry::Kind::MessageBox) texts.push_back(entry.text);
  }
  return texts;
}

const Scope kProject{ScopeKind::Project, "Project1"};

class RunTest : public testing::ErrorSchemesTest {
 protected:
  // The text of a procedure from its declaration to its End line, as the run reads it.
  static std::string ProcText(const std::shared_ptr<vbide::VBComponent>& component,
                              const std::string& name,
                              vbide::vbext_ProcKind kind = vbide::vbext_pk_Proc) {
    auto module = component->CodeModule();
    const int32_t body = module->ProcBodyLine(name, kind);
    const int32_t start = module->ProcStartLine(name, kind);
    return module->Lines(body, module->ProcCountLines(name, kind) - (body - start));
  }

  // What the insertion engine makes of a procedure text with a scheme for a component.
  static std::string Inserted(const std::string& text, const std::string& scheme,
                              const std::string& component, const std::string& member) {
    Init_mRecord_ErrorHandlerScheme();
    KeyComponentName = component;
    KeyMemberName = member;
    errorschemes::InsertedText result = WorkTextComponentMember(text, scheme);
    KeyComponentName = "";
    return result.text;
  }

  // Presses the progress window's Cancel when the procedure of that name comes up: the click
  // waits for the run to let messages run.
  void CancelAt(const std::string& procedure) {
    PRB = std::make_unique<ProgressBarWindow>();
    ProgressBarWindow* window = PRB.get();
    window->lblMessage2.Change.Connect([window, procedure] {
      if (window->lblMessage2.Caption() == procedure) {
        win::MouseClick(window->btmCancel.hWnd(), 2, 2);
      }
    });
  }
};

const std::string kModuleCode = Lines({
    "'errMarker: Plain",
    "Option Explicit",
    "",
    "Sub A()",
    "    x = 1",
    "End Sub",
    "'errMarker: Skip",
    "Sub B()",
    "    x = 2",
    "End Sub",
    "'errMarker: Std",
    "Sub C()",
    "    x = 3",
    "End Sub",
});

TEST_F(RunTest, ProjectInsertionChoosesProcedureMarkerThenModuleMarkerThenKind) {
  auto module = AddComponent(vbide::vbext_ct_StdModule, "Module1", kModuleCode);
  auto cls = AddComponent(vbide::vbext_ct_ClassModule, "Class1",
                          Lines({"Option Explicit", "Public Sub D()", "    y = 1", "End Sub"}));
  auto form = AddComponent(vbide::vbext_ct_VBForm, "Form1",
                           Lines({"Private Sub Form_Load()", "    z = 1", "End Sub"}));
  auto control = AddComponent(vbide::vbext_ct_UserControl, "Ctl1",
                              Lines({"Option Explicit", "Sub E()", "        w = 1", "End Sub"}));
  auto empty = AddComponent(vbide::vbext_ct_StdModule, "Module2", "Option Explicit");
  SchemeModule = "Std";
  SchemeForm = "Plain";
  SchemeActiveX = "";  // no scheme for ActiveX kinds: their procedures stay as they are

  const std::string a = Inserted(ProcText(module, "A"), "Plain", "Module1", "A");
  const std::string b = ProcText(module, "B");
  const std::string c = Inserted(ProcText(module, "C"), "Std", "Module1", "C");
  const std::string d = Inserted(ProcText(cls, "D"), "Std", "Class1", "D");
  const std::string load = Inserted(ProcText(form, "Form_Load"), "Plain", "Form1", "Form_Load");
  const std::string controlCode = Code(control);
  forms::TranscriptLog log;
  // Module1's marker keeps its scheme over the one for modules, and the run says so.
  const std::string kept =
      "Module1 kept the scheme \"Plain\" that its marker line names, in place of the default "
      "scheme \"Std\": to give it \"Std\", insert into Current Component [Module1], or mark it "
      "from the Modifiers menu.";
  forms::User::Get().Answer("OK");

  RunInsertErrorHandlerCode(project->VBComponents(), kProject, "");
  EXPECT_EQ(MessageBoxesOf(log), std::vector<std::string>{kept});

  EXPECT_EQ(ProcText(module, "A"), a);
  EXPECT_EQ(ProcText(module, "B"), b);
  EXPECT_EQ(ProcText(module, "C"), c);
  EXPECT_NE(c.find("10 x = 3"), std::string::npos) << c;
  EXPECT_EQ(module->CodeModule()->Lines(1, 1), "'errMarker: Plain");
  // The class takes the module scheme by its kind, and names it on line 1.
  EXPECT_EQ(cls->CodeModule()->Lines(1, 1), "'errMarker: Std");
  EXPECT_EQ(ProcText(cls, "D"), d);
  EXPECT_NE(d.find("On Error GoTo Class1_D_Err"), std::string::npos) << d;
  // Each component's placeholder names that component.
  EXPECT_EQ(form->CodeModule()->Lines(1, 1), "'errMarker: Plain");
  EXPECT_NE(load.find("'plain Form1"), std::string::npos) << load;
  EXPECT_EQ(ProcText(form, "Form_Load"), load);
  EXPECT_EQ(Code(control), controlCode);
  EXPECT_EQ(Code(empty), "Option Explicit");
  EXPECT_EQ(PRB, nullptr);
  EXPECT_EQ(KeyComponentName, "");

  // A second run changes nothing more.
  const std::string before = Code(module) + Code(cls) + Code(form);
  forms::User::Get().Answer("OK");
  RunInsertErrorHandlerCode(project->VBComponents(), kProject, "");
  EXPECT_EQ(Code(module) + Code(cls) + Code(form), before);
  EXPECT_EQ(MessageBoxesOf(log), (std::vector<std::string>{kept, kept}));
}

// A run that would change nothing for a choice of the person's says why: a method or component run
// without a scheme, and a project run whose default scheme a module's marker line overrides.
TEST_F(RunTest, ARunThatLeavesTheChoiceUnusedSaysWhy) {
  auto module = AddComponent(vbide::vbext_ct_StdModule, "Module1",
                             Lines({"Option Explicit", "Sub A()", "    x = 1", "End Sub"}));
  auto marked = AddComponent(
      vbide::vbext_ct_StdModule, "Module2",
      Lines({"Option Explicit", "'errMarker: Plain", "Sub B()", "    y = 1", "End Sub"}));
  const std::string before = Code(module);
  forms::TranscriptLog log;
  Caret(module, 3);
  for (const Scope& scope :
       {Scope{ScopeKind::Method, "A"}, Scope{ScopeKind::Component, "Module1"}}) {
    forms::User::Get().Answer("OK");
    RunInsertErrorHandlerCode(project->VBComponents(), scope, "");
  }
  const std::string none =
      "No scheme is chosen: choose one in Current Scheme on the Module page, or add one with Edit "
      "Schtmes. Nothing was inserted.";
  EXPECT_EQ(MessageBoxesOf(log), (std::vector<std::string>{none, none}));
  EXPECT_EQ(Code(module), before);

  // The first project run marks the module for its default scheme; the next, with another
  // default, keeps the marker's and says so. A module whose procedures carry markers of their own
  // takes nothing from its own marker.
  SchemeModule = "Plain";
  RunInsertErrorHandlerCode(project->VBComponents(), kProject, "");
  EXPECT_EQ(MessageBoxesOf(log).size(), 2u);
  EXPECT_EQ(module->CodeModule()->Lines(1, 1), "'errMarker: Plain");
  const std::string plain = Code(module) + Code(marked);
  SchemeModule = "Std";
  forms::User::Get().Answer("OK");
  RunInsertErrorHandlerCode(project->VBComponents(), kProject, "");
  EXPECT_EQ(MessageBoxesOf(log).back(),
            "Module1 kept the scheme \"Plain\" that its marker line names, in place of the "
            "default scheme \"Std\": to give it \"Std\", insert into Current Component [Module1], "
            "or mark it from the Modifiers menu.");
  EXPECT_EQ(Code(module) + Code(marked), plain);
}

TEST_F(RunTest, ComponentInsertionUsesTheSchemePassedAndRewritesTheModuleMarker) {
  auto module = AddComponent(vbide::vbext_ct_StdModule, "Module1", kModuleCode);
  auto pane = Caret(module, 5);
  const std::string a = Inserted(ProcText(module, "A"), "Std", "Module1", "A");
  const std::string b = ProcText(module, "B");
  const int32_t declarations = module->CodeModule()->CountOfDeclarationLines();

  RunInsertErrorHandlerCode(project->VBComponents(), Scope{ScopeKind::Component, "module1"}, "Std");

  EXPECT_EQ(module->CodeModule()->Lines(1, 1), "'errMarker: Std");
  EXPECT_EQ(ProcText(module, "A"), a);
  EXPECT_EQ(ProcText(module, "B"), b);
  int32_t sl = 0, sc = 0, el = 0, ec = 0;
  pane->GetSelection(sl, sc, el, ec);
  EXPECT_EQ(sl, declarations);
  EXPECT_EQ(sc, 1);
  EXPECT_EQ(pane->TopLine(), declarations);

  // A name that matches no component changes nothing.
  const std::string before = Code(module);
  RunInsertErrorHandlerCode(project->VBComponents(), Scope{ScopeKind::Component, "Nothing"},
                            "Plain");
  EXPECT_EQ(Code(module), before);
}

TEST_F(RunTest, MethodInsertionWritesTheProcedureMarkerAndPutsTheCaretInTheHeader) {
  auto module = AddComponent(vbide::vbext_ct_StdModule, "Module1", kModuleCode);
  Caret(module, 9);  // in B, whose marker says Skip
  const std::string b = Inserted(ProcText(module, "B"), "Std", "Module1", "B");
  KeyComponentName = "Module1";

  RunInsertErrorHandlerCode(project->VBComponents(), Scope{ScopeKind::Method, "B"}, "Std");

  auto code = module->CodeModule();
  const int32_t body = code->ProcBodyLine("B", vbide::vbext_pk_Proc);
  EXPECT_EQ(code->Lines(body - 1, 1), "'errMarker: Std");
  EXPECT_EQ(ProcText(module, "B"), b);
  auto pane = vbe->ActiveCodePane();
  int32_t sl = 0, sc = 0, el = 0, ec = 0;
  pane->GetSelection(sl, sc, el, ec);
  EXPECT_EQ(sl, body + 1);
  EXPECT_EQ(code->Lines(sl, 1), "   '<errHeader>");

  // "Skip" as the scheme passed changes nothing, not even the marker.
  const std::string before = Code(module);
  RunInsertErrorHandlerCode(project->VBComponents(), Scope{ScopeKind::Method, "B"}, "Skip");
  EXPECT_EQ(Code(module), before);
}

TEST_F(RunTest, AMethodNameTheModuleDoesNotHoldIsReportedOnceAndChangesNothing) {
  auto module = AddComponent(vbide::vbext_ct_StdModule, "Module1", kModuleCode);
  Caret(module, 5);
  forms::TranscriptLog log;
  forms::User::Get().ForForm("frmErrorMessage").Press("btnIgnore");

  RunInsertErrorHandlerCode(project->VBComponents(), Scope{ScopeKind::Method, "Typo"}, "Std");

  EXPECT_EQ(Code(module), kModuleCode);
  EXPECT_EQ(gErrorHandler->ErrorNumber(), 35);
  EXPECT_EQ(forms::User::Get().PendingScripts("frmErrorMessage"), 0u);
  EXPECT_EQ(PRB, nullptr);
}

TEST_F(RunTest, CancelStopsTheProjectInsertionAfterTheCurrentProcedure) {
  const std::string code =
      Lines({"Sub P1()", "    a = 1", "End Sub", "Sub P2()", "    a = 2", "End Sub"});
  auto first = AddComponent(vbide::vbext_ct_StdModule, "Module1", code);
  auto second = AddComponent(vbide::vbext_ct_StdModule, "Module2", code);
  SchemeModule = "Std";
  const std::string p1 = Inserted(ProcText(first, "P1"), "Std", "Module1", "P1");
  const std::string p2 = ProcText(first, "P2");
  CancelAt("P1");

  RunInsertErrorHandlerCode(project->VBComponents(), kProject, "");

  EXPECT_EQ(ProcText(first, "P1"), p1);
  EXPECT_EQ(ProcText(first, "P2"), p2);
  EXPECT_EQ(first->CodeModule()->Lines(1, 1), "Sub P1()");  // no module marker
  EXPECT_EQ(Code(second), code);
  EXPECT_EQ(PRB, nullptr);
}

TEST_F(RunTest, CancelStopsTheProjectRemovalAfterTheCurrentComponent) {
  auto first =
      AddComponent(vbide::vbext_ct_StdModule, "Module1",
                   Lines({"Sub P1()", "10 a = 1", "End Sub", "Sub P2()", "20 a = 2", "End Sub"}));
  const std::string secondCode = Lines({"Sub P3()", "10 a = 3", "End Sub"});
  auto second = AddComponent(vbide::vbext_ct_StdModule, "Module2", secondCode);
  CancelAt("P1");

  RunRemoveErrorHandlerCode(project->VBComponents(), kProject);

  EXPECT_EQ(Code(first), Lines({"Sub P1()", "a = 1", "End Sub", "Sub P2()", "a = 2", "End Sub"}));
  EXPECT_EQ(Code(second), secondCode);
}

TEST_F(RunTest, RemovalUndoesTheInsertionAndItsLabelButLeavesSkippedProcedures) {
  const std::string original = Lines({
      "Option Explicit",
      "Sub A()",
      "On Error GoTo 0",
      "x = 1",
      "End Sub",
      "'errMarker: Skip",
      "Sub B()",
      "    x = 2",
      "End Sub",
  });
  auto module = AddComponent(vbide::vbext_ct_StdModule, "Module1", original);
  SchemeModule = "Std";
  RunInsertErrorHandlerCode(project->VBComponents(), kProject, "");
  // The label was rewritten with this component's name.
  EXPECT_NE(Code(module).find("On Error GoTo Module1_A_Err"), std::string::npos) << Code(module);

  RunRemoveErrorHandlerCode(project->VBComponents(), kProject);

  EXPECT_EQ(Code(module), "'errMarker: Std\r\n" + original);
}

TEST_F(RunTest, AProcedureWithAnUnclosedBlockIsLeftAsItIsAndNamed) {
  const std::string code = Lines({"Sub A()", "'<errHeader>", "x = 1", "End Sub"});
  auto module = AddComponent(vbide::vbext_ct_StdModule, "Module1", code);
  Caret(module, 3);
  forms::TranscriptLog log;
  forms::User::Get().Answer("OK");

  RunRemoveErrorHandlerCode(project->VBComponents(), Scope{ScopeKind::Component, "Module1"});

  EXPECT_EQ(Code(module), code);
  EXPECT_EQ(MessageBoxesOf(log),
            std::vector<std::string>{errorschemes::UnchangedMessage(
                errorschemes::EngineStatus::BlockNotClosed, "Module1", "A [Proc]", "")});
}

// Line 1 of a module without declarations lies in its first procedure: a marker there is that
// procedure's, not the module's.
TEST_F(RunTest, LineOneOfAModuleWithoutDeclarationsMarksOnlyTheFirstProcedure) {
  auto module = AddComponent(vbide::vbext_ct_StdModule, "Module1",
                             Lines({"'errMarker: Skip", "Sub A()", "10 x = 1", "End Sub", "Sub B()",
                                    "10 y = 2", "End Sub"}));

  RunRemoveErrorHandlerCode(project->VBComponents(), kProject);

  EXPECT_EQ(Code(module), Lines({"'errMarker: Skip", "Sub A()", "10 x = 1", "End Sub", "Sub B()",
                                 "y = 2", "End Sub"}));
}

// A procedure with a handler of its own under the scheme's label, one on one line and one whose
// code reads Erl stay as they are and are named with their reasons; removal names the one that
// reads Erl again, but not the one-line procedure, which holds nothing to take out.
TEST_F(RunTest, ProceduresItCannotRewriteSafelyAreLeftAsTheyAreAndNamed) {
  const std::string own = Lines({
      "Sub A()",
      "On Error GoTo Module1_A_Err",
      "x = 1",
      "Exit Sub",
      "Module1_A_Err:",
      "Resume Next",
      "End Sub",
  });
  const std::string oneLine = "Public Property Get Value() As Long: Value = m: End Property";
  const std::string erl = Lines({
      "Sub E()",
      "    On Error GoTo Handler",
      "100 x = 1",
      "200 y = 2",
      "    Exit Sub",
      "Handler:",
      "    If Erl = 100 Then Resume Next",
      "End Sub",
  });
  auto module = AddComponent(
      vbide::vbext_ct_StdModule, "Module1",
      Lines({"Option Explicit", own, oneLine, erl, "Sub B()", "On Error GoTo 0", "End Sub"}));
  Caret(module, 1);
  forms::TranscriptLog log;
  forms::User::Get().Answer("OK");

  RunInsertErrorHandlerCode(project->VBComponents(), Scope{ScopeKind::Component, "Module1"}, "Std");

  EXPECT_EQ(ProcText(module, "A"), own);
  EXPECT_EQ(ProcText(module, "Value", vbide::vbext_pk_Get), oneLine);
  EXPECT_EQ(ProcText(module, "E"), erl);
  EXPECT_NE(ProcText(module, "B").find("On Error GoTo Module1_B_Err"), std::string::npos);
  auto messages = [&log] { return MessageBoxesOf(log); };
  using errorschemes::EngineStatus;
  using errorschemes::UnchangedMessage;
  EXPECT_EQ(messages(),
            std::vector<std::string>{
                UnchangedMessage(EngineStatus::LabelTaken, "Module1", "A [Proc]", "Module1_A_Err") +
                "\r\n" + UnchangedMessage(EngineStatus::OneLine, "Module1", "Value [Get]", "") +
                "\r\n" + UnchangedMessage(EngineStatus::ReadsErl, "Module1", "E [Proc]", "")});

  // Removal takes back what the insertion wrote and leaves the procedure's own handler on.
  forms::User::Get().Answer("OK");
  RunRemoveErrorHandlerCode(project->VBComponents(), Scope{ScopeKind::Component, "Module1"});
  EXPECT_EQ(ProcText(module, "A"), own);
  EXPECT_EQ(ProcText(module, "Value", vbide::vbext_pk_Get), oneLine);
  EXPECT_EQ(ProcText(module, "E"), erl);
  EXPECT_EQ(ProcText(module, "B"), Lines({"Sub B()", "On Error GoTo 0", "End Sub"}));
  EXPECT_EQ(messages().back(), UnchangedMessage(EngineStatus::ReadsErl, "Module1", "E [Proc]", ""));
}

// Erl answers the line number of the error in the procedure that reads it, or in its caller when
// it has no On Error of its own. A procedure keeps its numbers, and is named, only when Erl reads
// them: a numbered handler that calls LogError of another module, by name or through the module;
// one that calls a LogError of its own module that reads nothing does not, nor does a handler
// without numbers that passes Erl on. LogError itself gets no handler, whose On Error would clear
// what its Erl reads: the insertion names it and leaves it as it is.
TEST_F(RunTest, OnlyProceduresWhoseNumbersErlReadsKeepThem) {
  const std::string module1 = Lines({
      "Option Explicit",
      "Sub Fail()",
      "    On Error GoTo Fail_Err",
      "10  x = 1 / 0",
      "    Exit Sub",
      "Fail_Err:",
      "40  LogError \"Fail\"",
      "End Sub",
      "Sub Report()",
      "    On Error GoTo Report_Err",
      "    x = 1",
      "    Exit Sub",
      "Report_Err:",
      "    LogIt \"Report\", Erl",
      "End Sub",
  });
  const std::string module2 = Lines({
      "Option Explicit",
      "Public Sub LogError(ByVal Where As String)",
      "    Debug.Print Where; Erl",
      "End Sub",
      "Public Sub LogIt(ByVal Where As String, ByVal Line As Long)",
      "    Debug.Print Where; Line",
      "End Sub",
  });
  const std::string module3 = Lines({
      "Option Explicit",
      "Sub Quiet()",
      "10 LogError \"Quiet\"",
      "End Sub",
      "Sub Loud()",
      "10  Module2.LogError \"Loud\"",
      "End Sub",
      "Private Sub LogError(ByVal Where As String)",
      "    Debug.Print Where",
      "End Sub",
  });
  auto first = AddComponent(vbide::vbext_ct_StdModule, "Module1", module1);
  auto second = AddComponent(vbide::vbext_ct_StdModule, "Module2", module2);
  auto third = AddComponent(vbide::vbext_ct_StdModule, "Module3", module3);
  SchemeModule = "Std";
  forms::TranscriptLog log;
  auto messages = [&log] { return MessageBoxesOf(log); };
  using errorschemes::EngineStatus;
  using errorschemes::UnchangedMessage;
  const std::string named =
      UnchangedMessage(EngineStatus::CalleeReadsErl, "Module1", "Fail [Proc]", "Module2.LogError") +
      "\r\n" +
      UnchangedMessage(EngineStatus::CalleeReadsErl, "Module3", "Loud [Proc]", "Module2.LogError");
  const std::string inserted =
      UnchangedMessage(EngineStatus::CalleeReadsErl, "Module1", "Fail [Proc]", "Module2.LogError") +
      "\r\n" + UnchangedMessage(EngineStatus::ReadsCallersErl, "Module2", "LogError [Proc]", "") +
      "\r\n" +
      UnchangedMessage(EngineStatus::CalleeReadsErl, "Module3", "Loud [Proc]", "Module2.LogError");
  const std::string fail = ProcText(first, "Fail");
  const std::string loud = ProcText(third, "Loud");
  const std::string logError = ProcText(second, "LogError");

  forms::User::Get().Answer("OK");
  RunInsertErrorHandlerCode(project->VBComponents(), kProject, "");
  EXPECT_EQ(messages(), std::vector<std::string>{inserted});
  EXPECT_EQ(ProcText(first, "Fail"), fail);
  EXPECT_EQ(ProcText(third, "Loud"), loud);
  EXPECT_EQ(ProcText(second, "LogError"), logError);
  for (const auto& [component, name] :
       {std::pair{first, "Report"}, std::pair{second, "LogIt"}, std::pair{third, "Quiet"}}) {
    EXPECT_NE(ProcText(component, name).find("'<errHeader>"), std::string::npos) << name;
  }

  forms::User::Get().Answer("OK");
  RunRemoveErrorHandlerCode(project->VBComponents(), kProject);
  EXPECT_EQ(messages(), (std::vector<std::string>{inserted, named}));
  EXPECT_EQ(ProcText(first, "Fail"), fail);
  EXPECT_EQ(ProcText(third, "Quiet"), Lines({"Sub Quiet()", "LogError \"Quiet\"", "End Sub"}));
  EXPECT_EQ(Code(second),
            "'errMarker: Std\r\n" +
                Lines({"Option Explicit", "Public Sub LogError(ByVal Where As String)",
                       "Debug.Print Where; Erl", "End Sub",
                       "Public Sub LogIt(ByVal Where As String, "
                       "ByVal Line As Long)",
                       "Debug.Print Where; Line", "End Sub"}));
}

// Erl read two and three calls away: a procedure without an On Error of its own that calls one
// that reads its callers' Erl reads them too, to any depth, called by its name alone or after its
// module's name. Its callers keep their numbers, and it gets no handler, whose On Error would clear
// them; an On Error on the way ends the chain, and so does a call that comes back round.
TEST_F(RunTest, ErlReadThroughAChainOfCallsKeepsTheNumbersOfTheCallers) {
  const std::string module1 = Lines({
      "Option Explicit",
      "Private mErl As Long",
      "Public Sub Work()",
      "    On Error GoTo Fail",
      "10  x = 1",
      "20  x = x / 0",
      "30  x = 2",
      "40  Exit Sub",
      "Fail:",
      "    ErrorIn \"Module1.Work\"",
      "End Sub",
      "Public Sub ErrorIn(ByVal Where As String)",
      "    ErrPreserve",
      "    Debug.Print Where; mErl",
      "End Sub",
      "Public Sub ErrPreserve()",
      "    mErl = Erl",
      "End Sub",
  });
  const std::string module2 = Lines({
      "Option Explicit",
      "Public Sub Deep()",
      "    On Error GoTo Fail",
      "10  x = 1 / 0",
      "    Exit Sub",
      "Fail:",
      "    Module2.Outer \"Deep\"",
      "End Sub",
      "Public Sub Outer(ByVal Where As String)",
      "    Inner Where",
      "End Sub",
      "Private Sub Inner(ByVal Where As String)",
      "    Module1.ErrorIn Where",
      "End Sub",
      "Public Sub Guarded()",
      "    On Error GoTo Fail",
      "10  x = 1 / 0",
      "    Exit Sub",
      "Fail:",
      "    Shielded \"Guarded\"",
      "End Sub",
      "Public Sub Shielded(ByVal Where As String)",
      "    On Error Resume Next",
      "    Module1.ErrorIn Where",
      "End Sub",
      "Public Sub PingA()",
      "    PingB",
      "End Sub",
      "Public Sub PingB()",
      "    PingA",
      "End Sub",
  });
  auto first = AddComponent(vbide::vbext_ct_StdModule, "Module1", module1);
  auto second = AddComponent(vbide::vbext_ct_StdModule, "Module2", module2);
  SchemeModule = "Std";
  forms::TranscriptLog log;
  using errorschemes::EngineStatus;
  using errorschemes::UnchangedMessage;
  const std::string work =
      UnchangedMessage(EngineStatus::CalleeReadsErl, "Module1", "Work [Proc]", "Module1.ErrorIn");
  const std::string deep =
      UnchangedMessage(EngineStatus::CalleeReadsErl, "Module2", "Deep [Proc]", "Module2.Outer");
  const std::string inserted =
      work + "\r\n" +
      UnchangedMessage(EngineStatus::ReadsCallersErl, "Module1", "ErrorIn [Proc]",
                       "Module1.ErrPreserve") +
      "\r\n" +
      UnchangedMessage(EngineStatus::ReadsCallersErl, "Module1", "ErrPreserve [Proc]", "") +
      "\r\n" + deep + "\r\n" +
      UnchangedMessage(EngineStatus::ReadsCallersErl, "Module2", "Outer [Proc]", "Module2.Inner") +
      "\r\n" +
      UnchangedMessage(EngineStatus::ReadsCallersErl, "Module2", "Inner [Proc]", "Module1.ErrorIn");
  std::map<std::string, std::string> kept;
  for (const char* name : {"Work", "ErrorIn", "ErrPreserve"}) kept[name] = ProcText(first, name);
  for (const char* name : {"Deep", "Outer", "Inner"}) kept[name] = ProcText(second, name);

  forms::User::Get().Answer("OK");
  RunInsertErrorHandlerCode(project->VBComponents(), kProject, "");
  EXPECT_EQ(MessageBoxesOf(log), std::vector<std::string>{inserted});
  for (const auto& [name, text] : kept) {
    EXPECT_EQ(ProcText(name.rfind("Err", 0) == 0 || name == "Work" ? first : second, name), text);
  }
  for (const char* name : {"Guarded", "Shielded", "PingA", "PingB"}) {
    EXPECT_NE(ProcText(second, name).find("'<errHeader>"), std::string::npos) << name;
  }

  forms::User::Get().Answer("OK");
  RunRemoveErrorHandlerCode(project->VBComponents(), kProject);
  EXPECT_EQ(MessageBoxesOf(log), (std::vector<std::string>{inserted, work + "\r\n" + deep}));
  EXPECT_EQ(ProcText(first, "Work"), kept["Work"]);
  EXPECT_EQ(ProcText(second, "Deep"), kept["Deep"]);
  // A procedure whose chain an On Error ends loses its numbers as any procedure does.
  EXPECT_EQ(ProcText(second, "Guarded").find("10 "), std::string::npos)
      << ProcText(second, "Guarded");
}

// A procedure written on one line passes its callers' Erl on as any other: its statements stand
// after its declaration, and the first On Error among them ends the chain there.
TEST_F(RunTest, AProcedureOnOneLinePassesItsCallersErlOn) {
  const std::string module1 = Lines({
      "Option Explicit",
      "Private mErl As Long",
      "Public Sub Work()",
      "    On Error GoTo Fail",
      "10  x = 1 / 0",
      "    Exit Sub",
      "Fail:",
      "    ErrorIn \"Work\"",
      "End Sub",
      "Public Sub Work2()",
      "    On Error GoTo Fail",
      "10  x = 1 / 0",
      "    Exit Sub",
      "Fail:",
      "    Module1.Continued \"Work2\"",
      "End Sub",
      "Public Sub Guarded()",
      "    On Error GoTo Fail",
      "10  x = 1 / 0",
      "    Exit Sub",
      "Fail:",
      "    Shielded \"Guarded\"",
      "End Sub",
      "Public Sub ErrorIn(ByVal Where As String): Call ErrPreserve: Debug.Print Where: End Sub",
      "Public Sub Shielded(ByVal Where As String): On Error Resume Next: ErrPreserve: End Sub",
      "Public Sub Continued( _",
      "    ByVal Where As String): ErrPreserve: End Sub",
      "Public Sub ErrPreserve()",
      "    mErl = Erl",
      "End Sub",
  });
  auto module = AddComponent(vbide::vbext_ct_StdModule, "Module1", module1);
  forms::TranscriptLog log;
  using errorschemes::EngineStatus;
  using errorschemes::UnchangedMessage;
  const std::string work =
      UnchangedMessage(EngineStatus::CalleeReadsErl, "Module1", "Work [Proc]", "Module1.ErrorIn");
  const std::string work2 = UnchangedMessage(EngineStatus::CalleeReadsErl, "Module1",
                                             "Work2 [Proc]", "Module1.Continued");
  const std::string kept = ProcText(module, "Work");
  const std::string kept2 = ProcText(module, "Work2");

  forms::User::Get().Answer("OK");
  RunRemoveErrorHandlerCode(project->VBComponents(), kProject);
  EXPECT_EQ(MessageBoxesOf(log), std::vector<std::string>{work + "\r\n" + work2});
  EXPECT_EQ(ProcText(module, "Work"), kept);
  EXPECT_EQ(ProcText(module, "Work2"), kept2);
  EXPECT_EQ(ProcText(module, "Guarded").find("10 "), std::string::npos)
      << ProcText(module, "Guarded");
}

// A marker that names a scheme the table does not hold (deleted, or given another name since)
// leaves its procedure as it is, handler and all, and the run names it; the module's marker
// counts as any.
TEST_F(RunTest, AMarkerThatNamesNoSchemeLeavesItsProcedureAsItIsAndNamesIt) {
  const std::string handled =
      Inserted(Lines({"Sub A()", "    x = 1", "End Sub"}), "Std", "Module1", "A");
  const std::string code =
      Lines({"'errMarker: Gone", "Option Explicit", handled, "'errMarker: Plain", "Sub B()",
             "    y = 2", "End Sub", "'errMarker: Lost", "Sub C()", "    z = 3", "End Sub"});
  auto module = AddComponent(vbide::vbext_ct_StdModule, "Module1", code);
  SchemeModule = "Std";
  forms::TranscriptLog log;
  forms::User::Get().Answer("OK");
  RunInsertErrorHandlerCode(project->VBComponents(), kProject, "");

  const std::string b =
      Inserted(Lines({"Sub B()", "    y = 2", "End Sub"}), "Plain", "Module1", "B");
  EXPECT_EQ(Code(module),
            Lines({"'errMarker: Gone", "Option Explicit", handled, "'errMarker: Plain", b,
                   "'errMarker: Lost", "Sub C()", "    z = 3", "End Sub"}));
  using errorschemes::EngineStatus;
  using errorschemes::UnchangedMessage;
  EXPECT_EQ(
      MessageBoxesOf(log),
      std::vector<std::string>{
          UnchangedMessage(EngineStatus::UnknownScheme, "Module1", "A [Proc]", "Gone") + "\r\n" +
          UnchangedMessage(EngineStatus::UnknownScheme, "Module1", "C [Proc]", "Lost")});
  EXPECT_EQ(UnchangedMessage(EngineStatus::UnknownScheme, "Module1", "A [Proc]", "Gone"),
            "Module1.A [Proc] is marked for the scheme \"Gone\", which the scheme table does not "
            "hold: mark it for another scheme, or add that scheme again; the procedure was left "
            "unchanged.");
}

// A scheme whose text cannot compile, a placeholder misspelt or written in another case or a jump
// to a label neither block defines, is refused before anything changes, and the message names
// what is wrong and where; a marker that chooses it leaves its procedure as it is. Braces in a
// comment or a string are the template's own text.
TEST_F(RunTest, ASchemeWhoseTextCannotCompileIsRefusedBeforeAnythingChanges) {
  struct Case {
    const char* name;
    const char* header;
    const char* footer;
    const char* label;  // with the label rewrite; nullptr without
    const char* fault;  // "" when the scheme compiles
  };
  const std::string placeholders =
      ", which is no placeholder (they are {ProjectName}, {ComponentName}, {MemberName}, "
      "{MemberType}, {ControlName}, {ComputerName}, {UserName}, {Date} and {Time})";
  const Case cases[] = {
      {"Misspelt", "On Error GoTo {MemberNam}_Err", "Exit Sub\r\n{MemberName}_Err:", nullptr,
       "The header of the scheme \"Misspelt\" holds {MemberNam}"},
      {"Lower", "On Error GoTo Handler", "Exit Sub\r\nHandler:\r\n    Debug.Print {membername}",
       nullptr, "The footer of the scheme \"Lower\" holds {membername}"},
      {"Label", "On Error GoTo {MemberName}_Err", "Exit Sub\r\n{MemberName}_Err:",
       "{Membername}_Err", "The label name of the scheme \"Label\" holds {Membername}"},
      {"Missing", "On Error GoTo {MemberName}_Err", "Exit {MemberType}\r\nHandler:", nullptr,
       "The header of the scheme \"Missing\" cannot compile in a Sub: On Error GoTo Example_Err, "
       "but the procedure defines no label Example_Err"},
      {"Resumed", "On Error GoTo Handler",
       "Exit {MemberType}\r\nHandler:\r\n    Resume {MemberName}_Exit", nullptr,
       "The footer of the scheme \"Resumed\" cannot compile in a Sub: Resume Example_Exit, but "
       "the procedure defines no label Example_Exit"},
      // What the blocks write in a procedure of each kind is read as the compiler reads it.
      {"Exit Sub", "On Error GoTo Handler", "Exit Sub\r\nHandler:\r\n    Resume Next", nullptr,
       "The footer of the scheme \"Exit Sub\" cannot compile in a Function: Exit Sub inside a "
       "Function"},
      {"Twice", "Handler:\r\nOn Error GoTo Handler", "Exit {MemberType}\r\nHandler:", nullptr,
       "The footer of the scheme \"Twice\" cannot compile in a Sub: label Handler defined a "
       "second time (first in the header)"},
      {"End inside", "On Error GoTo Handler", "Exit {MemberType}\r\nHandler:\r\nEnd {MemberType}",
       nullptr,
       "The footer of the scheme \"End inside\" holds End Sub, which would end the procedure "
       "before its own End line"},
      {"Open If", "If Err Then", "Exit {MemberType}", nullptr,
       "The header of the scheme \"Open If\" cannot compile in a Sub: End Sub, but the If of "
       "the header is not closed"},
      {"Fine", "' {Todo} ask {MemberName}\r\nOn Error GoTo Handler",
       "Exit {MemberType}\r\nHandler:\r\n    MsgBox \"{not a placeholder}\"\r\n    Resume Next",
       nullptr, ""},
  };
  const std::string code = Lines({"Option Explicit", "Sub A()", "    x = 1", "End Sub",
                                  "Function F()", "    F = 1", "End Function"});
  auto module = AddComponent(vbide::vbext_ct_StdModule, "Module1", code);
  Caret(module, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      CSQLErrorHandler schemes;
      schemes.InsertRecord(c.name);
      schemes.UpdateRecord(c.name, c.header, c.footer, 0, 0, 0, c.label != nullptr,
                           c.label != nullptr ? c.label : "");
    }
    forms::TranscriptLog log;
    const bool faulty = *c.fault != '\0';
    if (faulty) forms::User::Get().Answer("OK");
    RunInsertErrorHandlerCode(project->VBComponents(), Scope{ScopeKind::Component, "Module1"},
                              c.name);
    if (faulty) {
      // A brace that is no placeholder is named with the placeholders there are.
      const std::string word = std::string(c.fault).ends_with('}') ? placeholders : "";
      EXPECT_EQ(MessageBoxesOf(log),
                std::vector<std::string>{c.fault + word +
                                         ". Nothing was inserted: correct the scheme in the "
                                         "scheme editor."});
      EXPECT_EQ(Code(module), code);
    } else {
      EXPECT_EQ(MessageBoxesOf(log), std::vector<std::string>{});
      EXPECT_NE(Code(module).find("MsgBox \"{not a placeholder}\""), std::string::npos);
      EXPECT_EQ(testkit::CompileProblems(Code(module), testkit::Reads::kProcedures),
                std::vector<std::string>{});
      RunRemoveErrorHandlerCode(project->VBComponents(), Scope{ScopeKind::Component, "Module1"});
      module->CodeModule()->DeleteLines(1, 1);  // the marker
      EXPECT_EQ(Code(module), Lines({"Option Explicit", "Sub A()", "x = 1", "End Sub",
                                     "Function F()", "F = 1", "End Function"}));
    }
  }

  // Chosen by a marker, the scheme leaves its procedure as it is, and the run names it.
  auto marked = AddComponent(vbide::vbext_ct_StdModule, "Module2",
                             Lines({"Option Explicit", "'errMarker: Missing", "Sub B()",
                                    "    y = 2", "End Sub", "Sub C()", "    z = 3", "End Sub"}));
  SchemeModule = "Plain";
  forms::TranscriptLog log;
  forms::User::Get().Answer("OK");
  RunInsertErrorHandlerCode(project->VBComponents(), kProject, "");
  EXPECT_EQ(MessageBoxesOf(log), std::vector<std::string>{errorschemes::UnchangedMessage(
                                     errorschemes::EngineStatus::SchemeCannotCompile, "Module2",
                                     "B [Proc]", "Missing")});
  EXPECT_EQ(ProcText(marked, "B"), Lines({"Sub B()", "    y = 2", "End Sub"}));
  EXPECT_NE(ProcText(marked, "C").find("'<errHeader>"), std::string::npos);
}

// A Property Get that reads Erl and the Property Let of the same name are two procedures: an
// assignment to the property calls the Let, which reads nothing of its callers. Only what reads
// the property through its Get keeps numbers or goes without a handler, and the messages are true.
TEST_F(RunTest, AnAssignmentToAPropertyWhoseGetReadsErlCallsItsLet) {
  const std::string code = Lines({
      "Option Explicit",
      "Private mLine As Long",
      "Public Property Get Line() As Long",
      "    Line = Erl",
      "End Property",
      "Public Property Let Line(ByVal v As Long)",
      "    mLine = v",
      "End Property",
      "Public Sub Reset()",
      "    Line = 0",
      "End Sub",
      "Public Sub Store()",
      "    On Error GoTo Fail",
      "10  x = 1 / 0",
      "20  Exit Sub",
      "Fail:",
      "    Me.Line = 5",
      "End Sub",
      "Public Sub Show()",
      "    On Error GoTo Fail",
      "10  x = 1 / 0",
      "20  Exit Sub",
      "Fail:",
      "    Debug.Print Me.Line",
      "End Sub",
      "Public Sub Pass()",
      "    Debug.Print Line",
      "End Sub",
  });
  auto component = AddComponent(vbide::vbext_ct_ClassModule, "cErr", code);
  SchemeModule = "Std";
  forms::TranscriptLog log;
  using errorschemes::EngineStatus;
  using errorschemes::UnchangedMessage;
  const std::string show =
      UnchangedMessage(EngineStatus::CalleeReadsErl, "cErr", "Show [Proc]", "cErr.Line");
  forms::User::Get().Answer("OK");
  RunInsertErrorHandlerCode(project->VBComponents(), kProject, "");
  EXPECT_EQ(
      MessageBoxesOf(log),
      std::vector<std::string>{
          UnchangedMessage(EngineStatus::ReadsCallersErl, "cErr", "Line [Get]", "") + "\r\n" +
          show + "\r\n" +
          UnchangedMessage(EngineStatus::ReadsCallersErl, "cErr", "Pass [Proc]", "cErr.Line")});
  for (const char* name : {"Reset", "Store"}) {
    EXPECT_NE(ProcText(component, name).find("'<errHeader>"), std::string::npos) << name;
  }
  EXPECT_NE(ProcText(component, "Line", vbide::vbext_pk_Let).find("'<errHeader>"),
            std::string::npos);

  forms::User::Get().Answer("OK");
  RunRemoveErrorHandlerCode(project->VBComponents(), kProject);
  EXPECT_EQ(MessageBoxesOf(log).back(), show);
  EXPECT_EQ(ProcText(component, "Store").find("10 "), std::string::npos)
      << ProcText(component, "Store");
}

// A project run refuses a default scheme that cannot compile only where it would be written: a
// kind whose modules all carry a marker of their own does not use it, and the run goes on. Where
// it is used, the message says which default scheme it is.
TEST_F(RunTest, AProjectRunRefusesADefaultSchemeThatCannotCompileOnlyWhereItIsUsed) {
  {
    CSQLErrorHandler schemes;
    schemes.InsertRecord("Missing");
    schemes.UpdateRecord("Missing", "On Error GoTo {MemberName}_Err", "Exit Sub\r\nHandler:", 0, 0,
                         0, 0, "");
  }
  auto module = AddComponent(
      vbide::vbext_ct_StdModule, "Module1",
      Lines({"'errMarker: Plain", "Option Explicit", "Sub A()", "    x = 1", "End Sub"}));
  auto form = AddComponent(vbide::vbext_ct_VBForm, "Form1", "");
  SchemeModule = "Missing";
  SchemeForm = "Missing";
  forms::TranscriptLog log;
  forms::User::Get().Answer("OK");
  RunInsertErrorHandlerCode(project->VBComponents(), kProject, "");
  EXPECT_EQ(MessageBoxesOf(log),
            std::vector<std::string>{
                "Module1 kept the scheme \"Plain\" that its marker line names, in place of the "
                "default scheme \"Missing\": to give it \"Missing\", insert into Current "
                "Component [Module1], or mark it from the Modifiers menu."});
  EXPECT_NE(ProcText(module, "A").find("'<errHeader>"), std::string::npos);

  module->CodeModule()->ReplaceLine(1, "' no marker");
  const std::string before = Code(module);
  forms::User::Get().Answer("OK");
  RunInsertErrorHandlerCode(project->VBComponents(), kProject, "");
  EXPECT_EQ(
      MessageBoxesOf(log).back(),
      std::string(
          "The header of the scheme \"Missing\" cannot compile in a Sub: On Error GoTo "
          "Example_Err, but the procedure defines no label Example_Err. Nothing was inserted: "
          "correct the scheme in the scheme editor, or choose another default scheme for "
          "Module."));
  EXPECT_EQ(Code(module), before);
}

// Each procedure is named with its kind, as the explorer writes it, and counted: a Property Get and
// Let of one name are two. Those beyond the twentieth are counted for each reason apart, in the
// order first met.
TEST_F(RunTest, TheReportNamesEachProcedureOnceWithItsKindAndCountsThoseBeyondTwenty) {
  std::vector<std::string> code = {"Option Explicit",
                                   "Property Get V() As Long",
                                   "On Error GoTo Module1_V_Err",
                                   "Module1_V_Err:",
                                   "End Property",
                                   "Property Let V(ByVal x As Long)",
                                   "On Error GoTo Module1_V_Err",
                                   "Module1_V_Err:",
                                   "End Property"};
  for (int i = 1; i <= 22; ++i) {
    const std::string name = "P" + std::to_string(i);
    code.insert(code.end(), {"Sub " + name + "()", "Module1_" + name + "_Err:", "End Sub"});
  }
  // Beyond the twentieth too, a Get and a Let of one name count as two.
  for (const char* kind : {"Get", "Let"})
    code.insert(code.end(),
                {std::string("Property ") + kind + " W()", "Module1_W_Err:", "End Property"});
  code.insert(code.end(), {"Sub One(): x = 1: End Sub", "Sub Numbers()", "10 x = 1",
                           "Debug.Print Erl", "End Sub"});
  auto module = AddComponent(vbide::vbext_ct_StdModule, "Module1", errorschemes::JoinLines(code));
  forms::TranscriptLog log;
  forms::User::Get().Answer("OK");

  RunInsertErrorHandlerCode(project->VBComponents(), Scope{ScopeKind::Component, "Module1"}, "Std");

  using errorschemes::EngineStatus;
  using errorschemes::UnchangedMessage;
  std::string expected =
      UnchangedMessage(EngineStatus::LabelTaken, "Module1", "V [Get]", "Module1_V_Err") + "\r\n" +
      UnchangedMessage(EngineStatus::LabelTaken, "Module1", "V [Let]", "Module1_V_Err");
  for (int i = 1; i <= 18; ++i) {
    const std::string name = "P" + std::to_string(i);
    expected += "\r\n" + UnchangedMessage(EngineStatus::LabelTaken, "Module1", name + " [Proc]",
                                          "Module1_" + name + "_Err");
  }
  expected +=
      "\r\n6 more procedures were left unchanged because they already define the label of the "
      "error handler.\r\n1 more procedure was left unchanged because it stands on one line, "
      "where no error handler fits.\r\n1 more procedure was left unchanged because it reads its "
      "line numbers through Erl.";
  EXPECT_EQ(MessageBoxesOf(log), std::vector<std::string>{expected});
  EXPECT_EQ(module->CodeModule()->Lines(1, 1), "'errMarker: Std");
}

// An event procedure of a control is named as the explorer writes it, by the method run too.
// "{ControlName}" names the control in the event procedure of a control, and is empty in any other
// procedure: a scheme whose label takes it compiles in the one, is refused for the other with a
// message that says why, and the removal finds the label it wrote.
TEST_F(RunTest, TheControlNameIsThatOfTheControlWhoseEventProcedureItIs) {
  {
    CSQLErrorHandler schemes;
    schemes.InsertRecord("Ctl");
    schemes.UpdateRecord("Ctl", "On Error GoTo {ControlName}_Err",
                         "Exit {MemberType}\r\n{ControlName}_Err:\r\n    MsgBox \"{ControlName}\"",
                         0, 0, 0, 1, "{ControlName}_Err");
  }
  const std::string code =
      Lines({"Private Sub cmdOK_Click()", "    On Error GoTo 0", "    Unload Me", "End Sub",
             "Private Sub txt_Name_Change()", "    x = 1", "End Sub", "Private Sub Helper()",
             "    x = 2", "End Sub"});
  auto form = AddComponent(vbide::vbext_ct_VBForm, "Form1", code);
  for (const char* name : {"cmdOK", "txt_Name"}) {
    auto control = form->Designer()->VBControls().Add("VB.CommandButton");
    control->Properties().Item("Name").SetValue(vb::Variant(name));
  }
  forms::TranscriptLog log;
  Caret(form, 2);
  RunInsertErrorHandlerCode(project->VBComponents(), Scope{ScopeKind::Method, "cmdOK_Click"},
                            "Ctl");
  Caret(form, 7);
  RunInsertErrorHandlerCode(project->VBComponents(), Scope{ScopeKind::Method, "txt_Name_Change"},
                            "Ctl");
  EXPECT_EQ(MessageBoxesOf(log), std::vector<std::string>{});
  const std::string click = ProcText(form, "cmdOK_Click");
  EXPECT_NE(click.find("On Error GoTo cmdOK_Err"), std::string::npos) << click;
  EXPECT_NE(click.find("MsgBox \"cmdOK\""), std::string::npos) << click;
  EXPECT_NE(ProcText(form, "txt_Name_Change").find("txt_Name_Err:"), std::string::npos);
  EXPECT_EQ(testkit::CompileProblems(Code(form), testkit::Reads::kProcedures),
            std::vector<std::string>{})
      << Code(form);

  // Where no control's name goes in, the label would be no name.
  const std::string before = Code(form);
  Caret(form, form->CodeModule()->CountOfLines() - 1);  // in Helper
  forms::User::Get().Answer("OK");
  RunInsertErrorHandlerCode(project->VBComponents(), Scope{ScopeKind::Method, "Helper"}, "Ctl");
  EXPECT_EQ(MessageBoxesOf(log),
            std::vector<std::string>{
                "The footer of the scheme \"Ctl\" cannot compile in a Sub, where {ControlName} is "
                "empty (only the event procedure of a control has a control's name): \"_Err\" is "
                "no statement: a name begins with a letter. Nothing was inserted: correct the "
                "scheme in the scheme editor."});
  EXPECT_EQ(Code(form), before);

  // The removal takes the label of each control back to "On Error GoTo 0".
  RunRemoveErrorHandlerCode(project->VBComponents(), Scope{ScopeKind::Component, "Form1"});
  EXPECT_EQ(Code(form),
            Lines({"'errMarker: Ctl", "Private Sub cmdOK_Click()", "On Error GoTo 0", "Unload Me",
                   "End Sub", "'errMarker: Ctl", "Private Sub txt_Name_Change()", "x = 1",
                   "End Sub", "Private Sub Helper()", "x = 2", "End Sub"}));
}

TEST_F(RunTest, AnEventProcedureOfAControlIsNamedWithItsKindAsTheExplorerWritesIt) {
  auto form = AddComponent(vbide::vbext_ct_VBForm, "Form1",
                           Lines({"Private Sub cmdOK_Click(): Unload Me: End Sub",
                                  "Private Sub Form_Load(): Caption = \"x\": End Sub"}));
  auto button = form->Designer()->VBControls().Add("VB.CommandButton");
  button->Properties().Item("Name").SetValue(vb::Variant("cmdOK"));
  forms::TranscriptLog log;
  forms::User::Get().Answer("OK");
  RunInsertErrorHandlerCode(project->VBComponents(), Scope{ScopeKind::Component, "Form1"}, "Std");
  Caret(form, 1);
  forms::User::Get().Answer("OK");
  RunInsertErrorHandlerCode(project->VBComponents(), Scope{ScopeKind::Method, "cmdOK_Click"},
                            "Std");

  using errorschemes::EngineStatus;
  using errorschemes::UnchangedMessage;
  const std::string control =
      UnchangedMessage(EngineStatus::OneLine, "Form1", "cmdOK_Click [Ctl]", "");
  EXPECT_EQ(MessageBoxesOf(log),
            (std::vector<std::string>{
                control + "\r\n" +
                    UnchangedMessage(EngineStatus::OneLine, "Form1", "Form_Load [Proc]", ""),
                control}));
}

// A procedure written whole under #If and again under #Else: VB compiles one copy or the other,
// so each gets its handler and loses it again as a procedure of its own; a method run works on
// the copy that holds the caret, and a copy left unchanged is named by its place.
TEST_F(RunTest, EveryCopyOfAProcedureWrittenTwiceUnderIfIsAProcedureOfItsOwn) {
  const std::string code = Lines({
      "Option Explicit",
      "#If Win64 Then",
      "Public Sub Listen(ByVal h As LongPtr)",
      "x = h",
      "End Sub",
      "#Else",
      "Public Sub Listen(ByVal h As Long)",
      "y = h",
      "End Sub",
      "#End If",
  });
  auto module = AddComponent(vbide::vbext_ct_StdModule, "Module1", code);
  Caret(module, 1);
  auto copyText = [&](int32_t copy) {
    auto m = module->CodeModule();
    const int32_t body = m->ProcBodyLine("Listen", vbide::vbext_pk_Proc, copy);
    const int32_t start = m->ProcStartLine("Listen", vbide::vbext_pk_Proc, copy);
    return m->Lines(body, m->ProcCountLines("Listen", vbide::vbext_pk_Proc, copy) - (body - start));
  };
  const std::string first = Inserted(copyText(0), "Std", "Module1", "Listen");
  const std::string second = Inserted(copyText(1), "Std", "Module1", "Listen");
  ASSERT_NE(first.find("10 x = h"), std::string::npos) << first;
  ASSERT_NE(second.find("10 y = h"), std::string::npos) << second;

  RunInsertErrorHandlerCode(project->VBComponents(), Scope{ScopeKind::Component, "Module1"}, "Std");
  EXPECT_EQ(copyText(0), first);
  EXPECT_EQ(copyText(1), second);
  RunRemoveErrorHandlerCode(project->VBComponents(), Scope{ScopeKind::Component, "Module1"});
  EXPECT_EQ(Code(module), "'errMarker: Std\r\n" + code);

  // The caret in the second copy: that copy alone gets the handler and the marker above it.
  auto m = module->CodeModule();
  Caret(module, m->ProcBodyLine("Listen", vbide::vbext_pk_Proc, 1) + 1);
  KeyComponentName = "Module1";
  RunInsertErrorHandlerCode(project->VBComponents(), Scope{ScopeKind::Method, "Listen"}, "Plain");
  EXPECT_EQ(Code(module), Lines({"'errMarker: Std", "Option Explicit", "#If Win64 Then",
                                 "Public Sub Listen(ByVal h As LongPtr)", "x = h", "End Sub",
                                 "#Else", "'errMarker: Plain", "Public Sub Listen(ByVal h As Long)",
                                 "'<errHeader>", "'plain Module1", "'</errHeader>", "", "y = h",
                                 "'<errFooter>", "'end", "'</errFooter>", "End Sub", "#End If"}));
  int32_t sl = 0, sc = 0, el = 0, ec = 0;
  vbe->ActiveCodePane()->GetSelection(sl, sc, el, ec);
  EXPECT_EQ(m->Lines(sl, 1), "'<errHeader>");

  // A copy that no handler fits is named by its place among the copies.
  const std::string oneLine = Lines(
      {"#If Win64 Then", "Sub Tick()", "End Sub", "#Else", "Sub Tick(): Beep: End Sub", "#End If"});
  auto other = AddComponent(vbide::vbext_ct_StdModule, "Module2", oneLine);
  forms::TranscriptLog log;
  forms::User::Get().Answer("OK");
  RunInsertErrorHandlerCode(project->VBComponents(), Scope{ScopeKind::Component, "Module2"}, "Std");
  EXPECT_NE(Code(other).find("Sub Tick()\r\n   '<errHeader>"), std::string::npos) << Code(other);
  EXPECT_EQ(MessageBoxesOf(log),
            std::vector<std::string>{errorschemes::UnchangedMessage(
                errorschemes::EngineStatus::OneLine, "Module2", "Tick [Proc] (copy 2)", "")});
}

// Copies of a declaration under #If: the header goes below the #End If that closes them, the
// footer before the End line, and removal takes both out again.
TEST_F(RunTest, ADeclarationRepeatedUnderIfGetsItsBlocksBelowTheEndIf) {
  const std::string code = Lines({
      "Option Explicit",
      "#If VBA7 Then",
      "Public Sub Foo(ByVal h As LongPtr)",
      "#Else",
      "Public Sub Foo(ByVal h As Long)",
      "#End If",
      "Dim x As Long",
      "x = 1",
      "End Sub",
      "Sub After()",
      "End Sub",
  });
  auto module = AddComponent(vbide::vbext_ct_StdModule, "Module1", code);
  Caret(module, 1);

  RunInsertErrorHandlerCode(project->VBComponents(), Scope{ScopeKind::Component, "Module1"}, "Std");

  EXPECT_EQ(Code(module), Lines({"'errMarker: Std",
                                 "Option Explicit",
                                 "#If VBA7 Then",
                                 "Public Sub Foo(ByVal h As LongPtr)",
                                 "#Else",
                                 "Public Sub Foo(ByVal h As Long)",
                                 "#End If",
                                 "   '<errHeader>",
                                 "On Error GoTo Module1_Foo_Err",
                                 "   '</errHeader>",
                                 "",
                                 "   Dim x As Long",
                                 "10 x = 1",
                                 "   '<errFooter>",
                                 "Exit Sub",
                                 "Module1_Foo_Err:",
                                 "    MsgBox Err.Description",
                                 "   '</errFooter>",
                                 "End Sub",
                                 "Sub After()",
                                 "   '<errHeader>",
                                 "On Error GoTo Module1_After_Err",
                                 "   '</errHeader>",
                                 "",
                                 "   '<errFooter>",
                                 "Exit Sub",
                                 "Module1_After_Err:",
                                 "    MsgBox Err.Description",
                                 "   '</errFooter>",
                                 "End Sub"}));

  RunRemoveErrorHandlerCode(project->VBComponents(), Scope{ScopeKind::Component, "Module1"});
  EXPECT_EQ(Code(module), "'errMarker: Std\r\n" + code);
}

// A file without a final line break still has none after an insertion and a removal, as after a
// removal alone.
// A Type whose members are named Function and Sub holds no procedure: the run gives the module's
// procedure its handler, reports nothing and leaves the Type as it is.
TEST_F(RunTest, AMemberOfATypeNamedFunctionIsNoProcedure) {
  const std::string type = Lines({"Option Explicit", "Private Type ElpTimer",
                                  "    Function As String * 12", "    Sub As Long", "End Type"});
  auto module =
      AddComponent(vbide::vbext_ct_StdModule, "ElpTimer_Srv",
                   type + "\r\n" + Lines({"Public Sub StartTimer()", "    x = 1", "End Sub"}));
  Caret(module, 1);
  const std::string handled =
      Inserted(ProcText(module, "StartTimer"), "Std", "ElpTimer_Srv", "StartTimer");
  RunInsertErrorHandlerCode(project->VBComponents(), Scope{ScopeKind::Component, "ElpTimer_Srv"},
                            "Std");
  EXPECT_EQ(ProcText(module, "StartTimer"), handled);
  EXPECT_EQ(module->CodeModule()->Lines(1, 6), "'errMarker: Std\r\n" + type);
}

TEST_F(RunTest, AModuleWithoutAFinalLineBreakKeepsItsEnd) {
  const std::string code = Lines({"Option Explicit", "Sub A()", "    x = 1", "", "End Sub"});
  auto alone = AddComponent(vbide::vbext_ct_StdModule, "Alone", "");
  auto both = AddComponent(vbide::vbext_ct_StdModule, "Both", "");
  for (const auto& component : {alone, both}) {
    component->CodeModule()->Load(vbide::ParseComponentSource(code).code);
  }
  Caret(both, 1);
  RunInsertErrorHandlerCode(project->VBComponents(), Scope{ScopeKind::Component, "Both"}, "Std");
  RunRemoveErrorHandlerCode(project->VBComponents(), Scope{ScopeKind::Component, "Both"});
  RunRemoveErrorHandlerCode(project->VBComponents(), Scope{ScopeKind::Component, "Alone"});

  const std::string removed = "Option Explicit\r\nSub A()\r\nx = 1\r\nEnd Sub";
  EXPECT_EQ(alone->CodeModule()->Serialize("\r\n"), removed);
  EXPECT_EQ(both->CodeModule()->Serialize("\r\n"), "'errMarker: Std\r\n" + removed);
}

// Modules of generated procedures in files with CR LF or LF breaks, with or without a final one,
// through the component runs: procedures written whole twice under #If and #Else (either copy
// perhaps on one line), Property Get and Let pairs, lines of tabs, labels of every shape, lines
// that begin with colons, Erl read by the procedure's own code or by LogError, which the module or
// another one may hold, reading Erl itself or through a chain of one or two more procedures, each
// with an On Error of its own before its call or read, after it, or none. A second insertion
// changes nothing, insertion and then removal give the bytes of removal alone (but the marker
// line), and every procedure (every copy) gets its handler or is named once, with its kind and its
// true reason, by the insertion and by the removal alike.
TEST_F(RunTest, ModulesOfEveryShapeInsertOnceAndRemoveToWhatRemovalAloneGives) {
  namespace shapes = brevanto::testing;
  using errorschemes::EngineStatus;
  int cases = 0;
  const bool held = rc::check([&] {
    ++cases;
    // Each procedure of the module with its copies, as the generator made them.
    std::vector<std::vector<shapes::Generated>> procedures;
    std::vector<std::string> lines = {"Option Explicit"};
    auto add = [&](std::vector<shapes::Generated> copies, const std::vector<std::string>& code) {
      procedures.push_back(std::move(copies));
      lines.insert(lines.end(), code.begin(), code.end());
    };
    const int count = *rc::gen::inRange(1, 5);
    for (int k = 1; k <= count; ++k) {
      const std::string suffix = std::to_string(k);
      shapes::Generated g = shapes::Renamed(shapes::HandlerProcedure(), suffix);
      const int shape = shapes::Draw(8);
      if (shape == 0) {
        RC_TAG("written twice");
        shapes::Generated second = shapes::Renamed(shapes::HandlerProcedure(), suffix);
        if (second.name != g.name || second.ProcKind() != g.ProcKind()) second = g;
        const std::vector<std::string> code = shapes::UnderIfAndElse(g, second);
        add({g, second}, code);
      } else if (shape == 1) {
        RC_TAG("one-line property pair");
        for (shapes::Generated& property : shapes::OneLineProperties("Pair" + suffix)) {
          const std::vector<std::string> code = property.lines;
          add({std::move(property)}, code);
        }
      } else {
        std::vector<std::string> code = g.above;
        code.insert(code.end(), g.lines.begin(), g.lines.end());
        const bool withGet = g.declaration == "Property Let" && shapes::Draw(2) == 0;
        add({g}, code);
        if (withGet) {
          shapes::Generated get = shapes::GetOf(g);
          const std::vector<std::string> getCode = get.lines;
          add({std::move(get)}, getCode);
        }
      }
    }
    // LogError in this module, in another, or nowhere; reading Erl itself or through one or two
    // more procedures, each with an On Error of its own before its call or read, after it, or
    // none.
    const int logError = shapes::Draw(3);
    std::vector<shapes::ChainOnError> chainOnError(static_cast<size_t>(1 + shapes::Draw(3)));
    for (size_t k = 0; k < chainOnError.size(); ++k) {
      chainOnError[k] =
          *rc::gen::element(shapes::ChainOnError::kNone, shapes::ChainOnError::kNone,
                            shapes::ChainOnError::kBefore, shapes::ChainOnError::kAfter);
    }
    const std::string chainModule = logError == 2 && shapes::Draw(2) == 0 ? "mLog" : "";
    std::vector<bool> chainOneLine(chainOnError.size());
    for (size_t k = 0; k < chainOneLine.size(); ++k) chainOneLine[k] = shapes::Draw(4) == 0;
    const std::vector<std::string> chain =
        shapes::LogErrorChain(chainOnError, chainModule, chainOneLine);
    if (logError == 1) {
      lines.push_back("");
      lines.insert(lines.end(), chain.begin(), chain.end());
    }
    // Which procedures of the chain read the Erl of those that call them: one that reads Erl, or
    // calls such a one, before any On Error of its own.
    std::vector<bool> chainReads(chainOnError.size());
    for (size_t k = chainOnError.size(); k-- > 0;) {
      chainReads[k] = chainOnError[k] != shapes::ChainOnError::kBefore &&
                      (k + 1 == chainOnError.size() || chainReads[k + 1]);
    }
    const bool logReadsCallers = logError != 0 && chainReads[0];
    const std::string eol = *rc::gen::element<std::string>("\r\n", "\n");
    std::string file;
    for (const std::string& line : lines) file += line + eol;
    const bool finalBreak = *rc::gen::arbitrary<bool>();
    if (!finalBreak) file.resize(file.size() - eol.size());
    const std::string scheme = *rc::gen::element<std::string>("Std", "Plain");
    RC_LOG() << "scheme " << scheme << ", LogError " << logError << ", chain "
             << chainOnError.size() << (chainModule.empty() ? "" : " through mLog") << ", file:\n"
             << file << "\n";

    auto alone = AddComponent(vbide::vbext_ct_StdModule, "Alone", "");
    auto both = AddComponent(vbide::vbext_ct_StdModule, "Both", "");
    std::vector<std::shared_ptr<vbide::VBComponent>> added = {alone, both};
    if (logError == 2) {
      added.push_back(
          AddComponent(vbide::vbext_ct_StdModule, "mLog", errorschemes::JoinLines(chain)));
    }
    // The next case adds its modules under the same names, whatever became of this one.
    struct Drop {
      vbide::VBComponents& components;
      std::vector<std::shared_ptr<vbide::VBComponent>> added;
      ~Drop() {
        for (const auto& component : added) components.Remove(component);
      }
    } drop{project->VBComponents(), added};
    for (const auto& component : {alone, both}) {
      component->CodeModule()->Load(vbide::ParseComponentSource(file).code);
    }
    Caret(both, 1);
    // The generator writes code that compiles, and every run leaves it so.
    auto compiles = [&] {
      return testkit::CompileProblems(Code(both), testkit::Reads::kProcedures).empty();
    };
    RC_ASSERT(compiles());
    forms::TranscriptLog log;
    // Runs show a message only for procedures left unchanged; its lines, sorted.
    auto run = [&log](auto&& entryPoint) {
      const size_t before = log.Entries().size();
      forms::User::Get().Answer("OK");
      entryPoint();
      if (forms::User::Get().HasAnswer()) forms::User::Get().TakeAnswer("none");
      std::vector<std::string> named;
      for (size_t i = before; i < log.Entries().size(); ++i) {
        const forms::TranscriptEntry& entry = log.Entries()[i];
        if (entry.kind != forms::TranscriptEntry::Kind::MessageBox) continue;
        std::string_view text = entry.text;
        for (size_t at = 0; at <= text.size();) {
          const size_t next = std::min(text.find("\r\n", at), text.size());
          named.emplace_back(text.substr(at, next - at));
          at = next + 2;
        }
      }
      std::sort(named.begin(), named.end());
      return named;
    };
    const Scope bothScope{ScopeKind::Component, "Both"};
    const std::vector<std::string> insertedNamed =
        run([&] { RunInsertErrorHandlerCode(project->VBComponents(), bothScope, scheme); });
    const std::string once = both->CodeModule()->Serialize("\r\n");
    RC_ASSERT(compiles());
    // Labels of every shape stay as they are, unnumbered.
    std::vector<std::string_view> onceLines;
    vb::code::FileLines fileLines(once);
    for (std::string_view line, lineEnd; fileLines.Next(line, lineEnd);) onceLines.push_back(line);
    for (const std::vector<shapes::Generated>& copies : procedures) {
      for (const shapes::Generated& g : copies) {
        for (const std::string& label : g.labelLines) {
          RC_ASSERT(std::find(onceLines.begin(), onceLines.end(), label) != onceLines.end());
        }
      }
    }

    // What each copy must become: its handler, or its name with its true reason.
    std::vector<std::string> insertionNames;
    std::vector<std::string> removalNames;
    auto code = both->CodeModule();
    for (const std::vector<shapes::Generated>& copies : procedures) {
      for (size_t c = 0; c < copies.size(); ++c) {
        const shapes::Generated& g = copies[c];
        const auto kind = static_cast<vbide::vbext_ProcKind>(g.ProcKind());
        std::string shown = g.name + std::string(mFunctions::ProcKindLabel(g.ProcKind()));
        if (copies.size() > 1) shown += " (copy " + std::to_string(c + 1) + ")";
        EngineStatus status = EngineStatus::Rewritten;
        std::string detail;
        if (g.oneLine) {
          status = EngineStatus::OneLine;
        } else if (g.LineNumbers() && g.readsErl) {
          status = EngineStatus::ReadsErl;
        } else if (g.LineNumbers() && g.callsLogError && logReadsCallers) {
          status = EngineStatus::CalleeReadsErl;
          detail = logError == 1 ? "Both.LogError" : "mLog.LogError";
        } else if (g.readsErl && !errorschemes::testing::HoldsOnErrorStatement(g.lines)) {
          status = EngineStatus::ReadsCallersErl;
        } else if (g.callsLogError && logReadsCallers &&
                   !errorschemes::testing::HoldsOnErrorStatement(g.lines)) {
          // It passes its callers' Erl on to LogError.
          status = EngineStatus::ReadsCallersErl;
          detail = logError == 1 ? "Both.LogError" : "mLog.LogError";
        }
        const int32_t body = code->ProcBodyLine(g.name, kind, static_cast<int32_t>(c));
        const int32_t start = code->ProcStartLine(g.name, kind, static_cast<int32_t>(c));
        const std::string text = code->Lines(
            body, code->ProcCountLines(g.name, kind, static_cast<int32_t>(c)) - (body - start));
        const bool written = text.find("'<errHeader>") != std::string::npos;
        if (status == EngineStatus::Rewritten && !written) {
          // A line too long for the number is the one other reason a generated procedure has.
          RC_ASSERT(g.longLine);
          status = EngineStatus::LineTooLong;
        }
        RC_ASSERT(written == (status == EngineStatus::Rewritten));
        if (status == EngineStatus::Rewritten) continue;
        const std::string message = errorschemes::UnchangedMessage(status, "Both", shown, detail);
        insertionNames.push_back(message);
        if (status == EngineStatus::ReadsErl || status == EngineStatus::CalleeReadsErl) {
          removalNames.push_back(message);
        }
      }
    }
    // The procedures of the chain here that read their callers' Erl get no handler, whose On
    // Error would clear it; each is named with the one it passes Erl on to. One on one line has
    // no room for a handler, and is named so.
    for (size_t k = 0; logError == 1 && k < chainReads.size(); ++k) {
      if (chainOneLine[k]) {
        RC_TAG("a procedure of the chain on one line");
        insertionNames.push_back(errorschemes::UnchangedMessage(
            EngineStatus::OneLine, "Both", std::string(shapes::kLogErrorChain[k]) + " [Proc]", ""));
        continue;
      }
      if (!chainReads[k]) continue;
      const std::string next =
          k + 1 < chainReads.size() ? std::string("Both.") + shapes::kLogErrorChain[k + 1] : "";
      insertionNames.push_back(
          errorschemes::UnchangedMessage(EngineStatus::ReadsCallersErl, "Both",
                                         std::string(shapes::kLogErrorChain[k]) + " [Proc]", next));
    }
    std::sort(insertionNames.begin(), insertionNames.end());
    std::sort(removalNames.begin(), removalNames.end());
    RC_ASSERT(insertedNamed == insertionNames);

    RC_ASSERT(run([&] { RunInsertErrorHandlerCode(project->VBComponents(), bothScope, scheme); }) ==
              insertionNames);
    RC_ASSERT(both->CodeModule()->Serialize("\r\n") == once);

    RC_ASSERT(run([&] { RunRemoveErrorHandlerCode(project->VBComponents(), bothScope); }) ==
              removalNames);
    run([&] {
      RunRemoveErrorHandlerCode(project->VBComponents(), Scope{ScopeKind::Component, "Alone"});
    });
    const std::string removed = alone->CodeModule()->Serialize("\r\n");
    const std::string marker = "'errMarker: " + scheme + eol;
    RC_ASSERT(both->CodeModule()->Serialize("\r\n") == marker + removed);
    RC_ASSERT(compiles());
    RC_ASSERT(removed.size() >= eol.size() &&
              (removed.compare(removed.size() - eol.size(), eol.size(), eol) == 0) == finalBreak);
  });
  EXPECT_TRUE(held);
  EXPECT_GT(cases, 0);
}

TEST(SchemeOfKind, KindsWithoutAColumnOfTheirOwnTakeTheNearestOne) {
  SchemeModule = "M";
  SchemeForm = "F";
  SchemeActiveX = "X";
  SchemeDocument = "D";
  SchemeClass = "C";
  EXPECT_EQ(SchemeOfKind(vbide::vbext_ct_StdModule), "M");
  EXPECT_EQ(SchemeOfKind(vbide::vbext_ct_ClassModule), "M");
  EXPECT_EQ(SchemeOfKind(vbide::vbext_ct_VBForm), "F");
  EXPECT_EQ(SchemeOfKind(vbide::vbext_ct_VBMDIForm), "F");
  EXPECT_EQ(SchemeOfKind(vbide::vbext_ct_ActiveXDesigner), "X");
  EXPECT_EQ(SchemeOfKind(vbide::vbext_ct_UserControl), "X");
  EXPECT_EQ(SchemeOfKind(vbide::vbext_ct_PropPage), "X");
  EXPECT_EQ(SchemeOfKind(vbide::vbext_ct_DocObject), "D");
  EXPECT_EQ(SchemeOfKind(vbide::vbext_ct_ResFile), "");
}

}  // namespace
}  // namespace brevanto::mInsertErrorHandlerCode
