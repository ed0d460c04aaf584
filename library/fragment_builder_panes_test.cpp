// What the Snippet Manager shows beside its tree, and what it puts into the project.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/forms/msgbox.h"
#include "platform/vb/strings.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/code_pane.h"
#include "storage/csql_tree.h"
#include "storage/csql_trees.h"
#include "testing/fragment_builder_world.h"
#include "testing/vb_compiles.h"

namespace brevanto {
namespace {

using testing::FragmentBuilderTest;

class RecordPanesTest : public FragmentBuilderTest {
 protected:
  frmFragmentBuilder& Opened() {
    OpenPool();
    frmFragmentBuilder& w = Show();
    w.btmExpand.UserPress();
    return w;
  }
  struct Row {
    std::string text, titleObj, textObj, compObj, nameObj, classObj, notes;
  };
  Row Stored(int32_t id) {
    Row r;
    window->SQLTrees()
        ->item(kMainConnectName)
        ->GetRecordsetFromList(id, r.text, r.titleObj, r.textObj, r.compObj, r.nameObj, r.classObj,
                               r.notes);
    return r;
  }
};

TEST_F(RecordPanesTest, TheRowDecidesWhichPaneShows) {
  frmFragmentBuilder& w = Opened();
  w.fgTree.UserSelect(0);
  EXPECT_TRUE(w.C1EMDB.Visible());
  EXPECT_FALSE(w.C1TCodeObject.Visible());
  const auto size = std::filesystem::file_size(mainPath);
  EXPECT_EQ(w.lblName.Caption(), "Marlith");
  EXPECT_EQ(w.lblExt.Caption(), "MDB");
  EXPECT_EQ(w.lblPath.Caption(), mFolder.string() + "/");
  EXPECT_EQ(w.lblSize.Caption(), vb::Format(vb::Variant(size / 1024.0), "0.00") + "KB (" +
                                     vb::Format(vb::Variant(static_cast<double>(size)), "#,##0") +
                                     " bytes)");

  w.fgTree.UserSelect(1);
  EXPECT_FALSE(w.C1EMDB.Visible());
  EXPECT_FALSE(w.C1TCodeObject.Visible());

  // A module record: its code on the first page, its kind and name above it.
  w.C1TCodeObject.SetCurrTab(0);
  w.fgTree.UserSelect(4);
  EXPECT_TRUE(w.C1TCodeObject.Visible());
  EXPECT_EQ(w.lblNameObject.Caption(), "Module1");
  EXPECT_EQ(w.lblType.Caption(), "Module");
  EXPECT_TRUE(w.btmInsertObject.Enabled());
  EXPECT_EQ(w.RicCodeObjectFragmentBuilder.Text(), "Option Explicit\r\n");
  EXPECT_TRUE(w.RecordInList());

  // A fragment: no kind, nothing to add as a component; its notes come coloured as code.
  w.fgTree.UserSelect(3);
  EXPECT_EQ(w.lblType.Caption(), "");
  EXPECT_FALSE(w.btmInsertObject.Enabled());
  w.C1TCodeObject.UserChoose("&User Code");
  EXPECT_EQ(w.RicUserCode.Text(), "use it well");
  w.C1TCodeObject.UserChoose("&Example");
  EXPECT_EQ(w.RicCodeFragmentBuilder.Text(), "Function MyTrim(s)");
  EXPECT_NE(w.RicCodeFragmentBuilder.CharColor(0), w.RicCodeFragmentBuilder.CharColor(9))
      << "a keyword and a name in colours of their own";

  w.fgTree.UserSelect(6);
  EXPECT_EQ(w.lblType.Caption(), "Form MDI");

  // A root row whose file has gone shows empty labels.
  std::filesystem::rename(mainPath, mainPath + ".gone");
  w.fgTree.UserSelect(0);
  EXPECT_EQ(w.lblName.Caption() + w.lblExt.Caption() + w.lblPath.Caption() + w.lblSize.Caption(),
            "");
}

TEST_F(RecordPanesTest, FormsAreLabelledByTheirDesigner) {
  frmFragmentBuilder& w = Opened();
  const std::pair<const char*, const char*> cases[] = {
      {"VERSION 5.00\r\nBegin VB.Form F \r\n", "Form VB"},
      {"VERSION 5.00\r\nBegin {C62A69F0-16DC-11CE-9E98-00AA00574A4F} U \r\n", "Form VBA"},
      {"VERSION 5.00\r\nBegin VB.MDIForm M \r\n", "Form MDI"}};
  for (const auto& [header, label] : cases) {
    w.SQLTrees()->item(kMainConnectName)->UpdateListFragment(5, header, "", "", "F", "FRM");
    w.fgTree.UserSelect(3);
    w.fgTree.UserSelect(4);
    EXPECT_EQ(w.lblType.Caption(), label);
  }
}

TEST_F(RecordPanesTest, EachSaveWritesItsOwnColumnAndAnEmptyPageEmptiesIt) {
  frmFragmentBuilder& w = Opened();
  w.fgTree.UserSelect(4);
  w.C1TCodeObject.UserChoose("&Code");
  w.RicCodeObjectFragmentBuilder.UserSet("Option Explicit\r\nDim x\r\n");
  w.btmCodeSave.UserPress();
  Row r = Stored(5);
  EXPECT_EQ(r.textObj, "Option Explicit\r\nDim x\r\n");
  EXPECT_EQ(r.titleObj, "Attribute VB_Name = \"Module1\"\r\n");
  EXPECT_EQ(w.MousePointer(), forms::vbDefault);

  w.fgTree.UserSelect(3);
  w.C1TCodeObject.UserChoose("&User Code");
  w.RicUserCode.UserSet("");
  w.btmSaveUserCode.UserPress();
  r = Stored(4);
  EXPECT_EQ(r.notes, "") << "the old notes do not come back";
  EXPECT_EQ(r.text, "Function MyTrim(s)");
  w.fgTree.UserSelect(4);
  w.fgTree.UserSelect(3);
  EXPECT_EQ(w.RicUserCode.Text(), "");

  // A record without a row shows empty pages until something is saved into it.
  w.SQLTrees()->item(kMainConnectName)->AddNode("Empty", 2, 0, 0, 0);
  w.RunLoadTree(kMainConnectName, 8);
  const int32_t empty = w.fgTree.Row();
  ASSERT_EQ(Rows()[empty], "2 Empty");
  w.fgTree.UserSelect(0);
  w.fgTree.UserSelect(empty);
  EXPECT_FALSE(w.RecordInList());
  EXPECT_EQ(w.RicUserCode.Text(), "");
  w.RicUserCode.UserSet("first notes");
  w.btmSaveUserCode.UserPress();
  EXPECT_TRUE(w.RecordInList());
  EXPECT_EQ(Stored(8).notes, "first notes");
}

TEST_F(RecordPanesTest, ARowTooWideForItsCellShowsItsTextAsTooltip) {
  frmFragmentBuilder& w = Opened();
  w.SQLTrees()->item(kMainConnectName)->UpdateNodeName(4, std::string(60, 'w'));
  w.RunLoadTree("", 0);
  w.btmExpand.UserPress();
  w.fgTree.SetColWidth(0, 2000);
  w.fgTree.UserMouseMove(100, w.fgTree.RowY(3));
  EXPECT_EQ(w.fgTree.ToolTipText(), std::string(60, 'w'));
  w.fgTree.UserMouseMove(100, w.fgTree.RowY(1));
  EXPECT_EQ(w.fgTree.ToolTipText(), "");
}

TEST_F(RecordPanesTest, AppendAndAppendSelected) {
  frmFragmentBuilder& w = Opened();
  w.fgTree.UserSelect(3);
  w.C1TCodeObject.UserChoose("&Example");
  w.ComListObject.UserSet("My Helpers");
  w.btmInsert.UserPress();
  auto helpers = project->VBComponents().Item("MyHelpers");
  EXPECT_EQ(helpers->CodeModule()->Lines(1, helpers->CodeModule()->CountOfLines()),
            "Function MyTrim(s)");
  EXPECT_EQ(connect.calls.back(), "refresh True");

  // With the caret on line 10 of a procedure the selection goes in as lines before it.
  auto module = project->VBComponents().Add(vbide::vbext_ct_StdModule);
  module->CodeModule()->InsertLines(1, "Sub Main()");
  for (int i = 2; i <= 11; ++i) module->CodeModule()->InsertLines(i, "' line " + std::to_string(i));
  module->CodeModule()->InsertLines(12, "End Sub");
  auto pane = module->CodeModule()->CodePane();
  pane->Show();
  pane->SetSelection(10, 1, 10, 1);
  connect.calls.clear();
  w.RicCodeFragmentBuilder.SetSelStart(0);
  w.RicCodeFragmentBuilder.SetSelLength(0);
  w.btmInsertSelectedsExample.UserPress();
  EXPECT_TRUE(connect.calls.empty()) << "nothing selected, nothing done";
  w.RicCodeFragmentBuilder.SetSelLength(8);
  w.btmInsertSelectedsExample.UserPress();
  EXPECT_EQ(module->CodeModule()->Lines(9, 3), "' line 9\r\nFunction\r\n' line 10");
  EXPECT_EQ(connect.calls, std::vector<std::string>{"refresh True"});
}

TEST_F(RecordPanesTest, PanesSavedUneditedChangeNothingAndAppendTakesTheTextAsItStands) {
  frmFragmentBuilder& w = Opened();
  // Keywords the display once set apart with blanks, lone line breaks, a NUL byte.
  const std::string text = std::string(
      "Private Const x As Long\nPrivate Sub A( ByVal y As Long)\r\n  Dim a As Long\r"
      "End Sub ' \0 tail\r\n",
      91);
  w.SQLTrees()->item(kMainConnectName)->UpdateListFragment(4, {}, text, {}, {}, {}, text, text);
  w.fgTree.UserSelect(1);
  w.fgTree.UserSelect(3);
  const std::pair<const char*, forms::ButtonPlus*> pages[] = {
      {"&Code", &w.btmCodeSave}, {"&Example", &w.btmSave}, {"&User Code", &w.btmSaveUserCode}};
  for (const auto& [page, save] : pages) {
    SCOPED_TRACE(page);
    w.C1TCodeObject.UserChoose(page);
    for (int i = 0; i < 3; ++i) save->UserPress();
    const Row r = Stored(4);
    EXPECT_EQ(r.textObj, text);
    EXPECT_EQ(r.text, text);
    EXPECT_EQ(r.notes, text);
  }

  // An edited line is saved as the person sees it; the lines around it keep their own breaks.
  w.C1TCodeObject.UserChoose("&Example");
  std::string shown = w.RicCodeFragmentBuilder.Text();
  shown.replace(shown.find("  Dim a As Long"), 15, "  Dim b As Long");
  w.RicCodeFragmentBuilder.UserSet(shown);
  w.btmSave.UserPress();
  std::string edited = text;
  edited.replace(edited.find("  Dim a As Long\r"), 16, "  Dim b As Long\r\n");
  EXPECT_EQ(Stored(4).text, edited);

  // Append and Append Selected insert the text as it stands.
  w.C1TCodeObject.UserChoose("&Example");
  w.ComListObject.UserSet("Target");
  w.btmInsert.UserPress();
  auto target = project->VBComponents().Item("Target")->CodeModule();
  std::vector<std::string> lines;
  for (int32_t i = 1; i <= target->CountOfLines(); ++i) lines.push_back(target->Lines(i, 1));
  EXPECT_EQ(lines,
            (std::vector<std::string>{"Private Const x As Long", "Private Sub A( ByVal y As Long)",
                                      "  Dim b As Long", std::string("End Sub ' \0 tail", 16)}));
  auto pane = target->CodePane();
  pane->Show();
  pane->SetSelection(1, 1, 1, 1);
  const std::string all = w.RicCodeFragmentBuilder.Text();
  w.RicCodeFragmentBuilder.SetSelStart(static_cast<int32_t>(all.find("Private Sub")));
  // The declaration alone would be a Sub without its End: nothing goes in.
  w.RicCodeFragmentBuilder.SetSelLength(
      static_cast<int32_t>(all.find("  Dim") - all.find("Private Sub")));
  const std::string before = target->Lines(1, target->CountOfLines());
  forms::User::Get().Answer("OK");
  w.btmInsertSelectedsExample.UserPress();
  EXPECT_EQ(target->Lines(1, target->CountOfLines()), before);
  // Target has its Sub A now: the whole Sub goes in under a name of its own, below the
  // declarations that hold the caret.
  w.RicCodeFragmentBuilder.SetSelLength(
      static_cast<int32_t>(all.find("tail") + 4 - all.find("Private Sub")));
  forms::User::Get().Answer("Yes");
  w.btmInsertSelectedsExample.UserPress();
  EXPECT_EQ(target->Lines(1, 2), "Private Const x As Long\r\nPrivate Sub A1( ByVal y As Long)");
}

// A module with a procedure, and a record whose example holds one of the procedure's name and
// one that calls it.
class AppendProceduresTest : public RecordPanesTest {
 protected:
  const std::string helpers =
      "Option Explicit\r\n"
      "Private fso As Object\r\n"
      "\r\n"
      "Function FileExists(ByVal sPath As String) As Boolean\r\n"
      "    FileExists = Len(Dir$(sPath)) > 0\r\n"
      "End Function\r\n"
      "\r\n"
      "Sub Main()\r\n"
      "    x = 1\r\n"
      "End Sub";
  // The record's two procedures under the free name.
  const std::string renamed =
      "Function FileExists1(ByVal sPath As String) As Boolean\r\n"
      "    FileExists1 = fso.FileExists(sPath)\r\n"
      "End Function\r\n"
      "Sub Touch(ByVal sPath As String)\r\n"
      "    If Not FileExists1(sPath) Then Close #FreeFile\r\n"
      "End Sub";

  frmFragmentBuilder& Opened() {
    frmFragmentBuilder& w = RecordPanesTest::Opened();
    boxes.emplace();
    auto component = project->VBComponents().Add(vbide::vbext_ct_StdModule);
    component->SetName("Helpers");
    module = component->CodeModule();
    Reset();
    w.SQLTrees()
        ->item(kMainConnectName)
        ->UpdateListFragment(4, {}, {}, {}, {}, {},
                             "Function FileExists(ByVal sPath As String) As Boolean\r\n"
                             "    FileExists = fso.FileExists(sPath)\r\n"
                             "End Function\r\n"
                             "Sub Touch(ByVal sPath As String)\r\n"
                             "    If Not FileExists(sPath) Then Close #FreeFile\r\n"
                             "End Sub\r\n");
    w.fgTree.UserSelect(1);
    w.fgTree.UserSelect(3);
    w.C1TCodeObject.UserChoose("&Example");
    return w;
  }
  void Reset() {
    if (module->CountOfLines() > 0) module->DeleteLines(1, module->CountOfLines());
    module->InsertLines(1, helpers);
  }
  std::string Code() const { return module->Lines(1, module->CountOfLines()); }
  // The caret of the module's code window.
  void Caret(int32_t line, int32_t column) {
    auto pane = module->CodePane();
    pane->Show();
    pane->SetSelection(line, column, line, column);
  }
  // Selects the example's text from the first `from` to the next `to`, both included.
  void Select(const std::string& from, const std::string& to) {
    forms::RichTextBox& box = window->RicCodeFragmentBuilder;
    const std::string shown = box.Text();
    const size_t start = shown.find(from);
    box.SetSelStart(static_cast<int32_t>(start));
    box.SetSelLength(static_cast<int32_t>(shown.find(to, start) + to.size() - start));
  }

  std::shared_ptr<vbide::CodeModule> module;
  // Made once the world is set up, which forgets every observer of the person.
  std::optional<testing::MessageBoxes> boxes;
};

// A procedure of a name the module has already is put to the person first, as a component of a
// taken name is: No puts nothing in, Yes puts it in under a free name, calls and all.
TEST_F(AppendProceduresTest, AProcedureOfATakenNameIsAskedAboutFirst) {
  frmFragmentBuilder& w = Opened();
  const std::string question =
      "Name \"FileExists\" is already used in the project.\r\n"
      "It will be replaced with the name \"FileExists1\".\r\nDo you agree ?";
  w.ComListObject.UserSet("Helpers");
  forms::User::Get().Answer("No");
  w.btmInsert.UserPress();
  ASSERT_EQ(boxes->prompts, std::vector<std::string>{question});
  EXPECT_EQ(boxes->titles.back(), "Brevanto");
  EXPECT_EQ(boxes->styles.back(), forms::vbYesNo + forms::vbQuestion + forms::vbDefaultButton2);
  EXPECT_EQ(Code(), helpers);
  forms::User::Get().Answer("Yes");
  w.btmInsert.UserPress();
  EXPECT_EQ(Code(), helpers + "\r\n" + renamed);
  EXPECT_EQ(testkit::CompileProblems(Code()), std::vector<std::string>{});

  // "Append Selected" asks the same, with the caret anywhere; from the declarations the
  // procedures go below them.
  Reset();
  Caret(2, 1);
  Select("Function FileExists", "End Sub");
  forms::User::Get().Answer("No");
  w.btmInsertSelectedsExample.UserPress();
  EXPECT_EQ(boxes->prompts, std::vector<std::string>(3, question));
  EXPECT_EQ(Code(), helpers);
  forms::User::Get().Answer("Yes");
  w.btmInsertSelectedsExample.UserPress();
  EXPECT_EQ(module->Lines(2, 7), "Private fso As Object\r\n" + renamed);
  EXPECT_EQ(testkit::CompileProblems(Code()), std::vector<std::string>{});
}

// A Declare of the record that the module has already is asked about as a procedure of a taken
// name is: No puts nothing in, Yes puts it in under a free name that keeps the library's entry,
// the module's own left as it is.
TEST_F(AppendProceduresTest, ADeclareTheModuleHasIsAskedAboutFirst) {
  frmFragmentBuilder& w = Opened();
  const std::string sleep =
      "Private Declare Sub Sleep Lib \"kernel32\" (ByVal dwMilliseconds As Long)\r\n";
  window->SQLTrees()
      ->item(kMainConnectName)
      ->UpdateListFragment(4, {}, {}, {}, {}, {},
                           sleep + "Public Sub Pause(ByVal ms As Long)\r\n    Sleep ms\r\nEnd Sub");
  w.fgTree.UserSelect(1);
  w.fgTree.UserSelect(3);
  w.C1TCodeObject.UserChoose("&Example");
  const std::string own =
      vb::Replace(helpers, "Private fso As Object\r\n", "Private fso As Object\r\n" + sleep);
  module->DeleteLines(1, module->CountOfLines());
  module->InsertLines(1, own);
  w.ComListObject.UserSet("Helpers");
  forms::User::Get().Answer("No");
  w.btmInsert.UserPress();
  EXPECT_EQ(boxes->prompts, std::vector<std::string>{
                                "Name \"Sleep\" is already used in the project.\r\n"
                                "It will be replaced with the name \"Sleep1\".\r\nDo you agree ?"});
  EXPECT_EQ(Code(), own);
  forms::User::Get().Answer("Yes");
  w.btmInsert.UserPress();
  EXPECT_EQ(Code(),
            vb::Replace(own, sleep,
                        sleep + "Private Declare Sub Sleep1 Lib \"kernel32\" Alias \"Sleep\" "
                                "(ByVal dwMilliseconds As Long)\r\n"
                                "Public Sub Pause(ByVal ms As Long)\r\n    Sleep1 ms\r\nEnd "
                                "Sub\r\n"));
  EXPECT_EQ(testkit::CompileProblems(Code()), std::vector<std::string>{});
}

// A Dim in a body declares the procedure's own name, beside the module's of that name: nothing is
// asked. Below the declarations, where a Dim outside every body goes, the name is the module's.
TEST_F(AppendProceduresTest, ADimOfAModulesNameIsAskedAboutOnlyOutsideABody) {
  frmFragmentBuilder& w = Opened();
  window->SQLTrees()
      ->item(kMainConnectName)
      ->UpdateListFragment(4, {}, {}, {}, {}, {}, "Dim fso As Object\r\n");
  w.fgTree.UserSelect(1);
  w.fgTree.UserSelect(3);
  w.C1TCodeObject.UserChoose("&Example");
  Caret(9, 5);
  Select("Dim fso", "Object");
  w.btmInsertSelectedsExample.UserPress();
  EXPECT_EQ(boxes->prompts, std::vector<std::string>{});
  EXPECT_EQ(module->Lines(9, 2), "Dim fso As Object\r\n    x = 1");

  Reset();
  Caret(7, 1);
  forms::User::Get().Answer("No");
  w.btmInsertSelectedsExample.UserPress();
  EXPECT_EQ(boxes->prompts, std::vector<std::string>{
                                "Name \"fso\" is already used in the project.\r\n"
                                "It will be replaced with the name \"fso1\".\r\nDo you agree ?"});
  EXPECT_EQ(Code(), helpers);
}

// Statements selected for the body of the procedure at the caret: a Dim, Static or Const of a
// name the procedure has (a local, a parameter, the name its Function gives back through) is
// asked about as a name the module has, and goes in under a free name on Yes; lines that open a
// procedure or block they do not close, or close one they do not open, are refused with what is
// wrong. Whatever goes in compiles; what does not leaves the module as it was, and says why.
TEST_F(AppendProceduresTest, StatementsForABodyDeclareEachNameOnceAndCloseWhatTheyOpen) {
  frmFragmentBuilder& w = Opened();
  const std::string code =
      "Option Explicit\r\n"         // 1
      "Private hFile1 As Long\r\n"  // 2
      "\r\n"                        // 3
      "Public Function ReadTextFile(ByVal sPath As String, Optional n As Long) As String\r\n"
      "    Dim hFile As Integer, sLine As String\r\n"  // 5
      "    Static nCalls As Long\r\n"                  // 6
      "    Const kLimit As Long = 10\r\n"              // 7
      "    hFile = FreeFile\r\n"                       // 8
      "    ReadTextFile = sPath\r\n"                   // 9
      "End Function\r\n";                              // 10
  auto asked = [](const std::string& name, const std::string& free) {
    return "Name \"" + name +
           "\" is already used in the project.\r\nIt will be replaced with "
           "the name \"" +
           free + "\".\r\nDo you agree ?";
  };
  auto refused = [](const std::string& what, int line) {
    return "Nothing put in: the selected lines would not compile in Helpers: " + what + " (line " +
           std::to_string(line) +
           " of the selection). Select whole procedures or whole blocks, then press \"Append "
           "Selected\" again.";
  };
  const struct {
    const char* what;
    std::string selected;
    const char* answer;  // to the message box, when one comes
    std::string prompt;
    std::string inserted;  // what stands at the caret's line after, empty when nothing goes in
  } cases[] = {
      {"a local", "Dim sLine As String\r\nsLine = \"x\"", "Yes", asked("sLine", "sLine1"),
       "Dim sLine1 As String\r\nsLine1 = \"x\""},
      {"a parameter", "    Dim sPath As String", "Yes", asked("sPath", "sPath1"),
       "    Dim sPath1 As String"},
      {"an Optional parameter, in another case", "Dim N As Long", "Yes", asked("N", "N1"),
       "Dim N1 As Long"},
      {"the Function's own name", "Dim readtextfile As String", "Yes",
       asked("readtextfile", "readtextfile1"), "Dim readtextfile1 As String"},
      {"a Static", "Static nCalls As Long", "Yes", asked("nCalls", "nCalls1"),
       "Static nCalls1 As Long"},
      {"a Const", "Const kLimit = 5", "Yes", asked("kLimit", "kLimit1"), "Const kLimit1 = 5"},
      {"a name whose first free one the module has", "Dim hFile As Long", "Yes",
       asked("hFile", "hFile2"), "Dim hFile2 As Long"},
      {"a local, the person says No", "Dim sLine As String", "No", asked("sLine", "sLine1"), ""},
      {"a name of the module alone", "Dim hFile1 As Long", nullptr, "", "Dim hFile1 As Long"},
      {"a whole block", "If hFile Then\r\n    hFile = 0\r\nEnd If", nullptr, "",
       "If hFile Then\r\n    hFile = 0\r\nEnd If"},
      {"a record's declaration line alone",
       "Public Function ReadTextFile2(ByVal sPath As String) As String", "OK",
       refused("the Function is not closed by End Function", 1), ""},
      {"an If alone", "If hFile Then", "OK", refused("the If is not closed by End If", 1), ""},
      {"an End Sub alone", "End Sub", "OK",
       refused("End Sub, which would end the procedure before its own End line", 1), ""},
      {"a Loop without its Do, a lone LF before it", "    hFile = 0\nLoop", "OK",
       refused("Loop without Do", 2), ""},
      {"an End If after a Do", "Do\r\nEnd If", "OK", refused("End If without If", 2), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    window->SQLTrees()
        ->item(kMainConnectName)
        ->UpdateListFragment(4, {}, {}, {}, {}, {}, c.selected);
    w.fgTree.UserSelect(1);
    w.fgTree.UserSelect(3);
    w.C1TCodeObject.UserChoose("&Example");
    module->DeleteLines(1, module->CountOfLines());
    module->InsertLines(1, code);
    Caret(8, 5);
    window->RicCodeFragmentBuilder.SetSelStart(0);
    window->RicCodeFragmentBuilder.SetSelLength(
        static_cast<int32_t>(window->RicCodeFragmentBuilder.Text().size()));
    boxes->prompts.clear();
    if (c.answer != nullptr) forms::User::Get().Answer(c.answer);
    w.btmInsertSelectedsExample.UserPress();
    EXPECT_EQ(boxes->prompts,
              c.prompt.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.prompt});
    if (c.inserted.empty()) {
      EXPECT_EQ(Code(), code.substr(0, code.size() - 2));
      continue;
    }
    const int32_t lines = static_cast<int32_t>(vb::Split(c.inserted, "\r\n").size());
    EXPECT_EQ(module->Lines(8, lines + 1), c.inserted + "\r\n    hFile = FreeFile");
    EXPECT_EQ(testkit::CompileProblems(Code()), std::vector<std::string>{});
    EXPECT_EQ(testkit::DuplicateLocals(Code()), std::vector<std::string>{});
  }
}

// Whole procedures selected go below the procedure that holds the caret, not into its body;
// statements go in at the caret.
TEST_F(AppendProceduresTest, WholeProceduresGoBelowTheProcedureOfTheCaret) {
  frmFragmentBuilder& w = Opened();
  Caret(5, 1);
  Select("Sub Touch", "End Sub");
  w.btmInsertSelectedsExample.UserPress();
  EXPECT_EQ(Code(),
            vb::Replace(helpers, "End Function\r\n",
                        "End Function\r\nSub Touch(ByVal sPath As String)\r\n"
                        "    If Not FileExists(sPath) Then Close #FreeFile\r\nEnd Sub\r\n"));
  EXPECT_EQ(testkit::CompileProblems(Code()), std::vector<std::string>{});

  // Both, the name asked about, with the caret in Main's body: below Main's End Sub.
  Reset();
  Caret(9, 5);
  Select("Function FileExists", "End Sub");
  forms::User::Get().Answer("Yes");
  w.btmInsertSelectedsExample.UserPress();
  EXPECT_EQ(Code(), helpers + "\r\n" + renamed);

  // Statements at the caret, the caret's line below them.
  Reset();
  Caret(9, 5);
  Select("    FileExists = fso", "(sPath)");
  w.btmInsertSelectedsExample.UserPress();
  EXPECT_EQ(module->Lines(8, 3),
            "Sub Main()\r\n    FileExists = fso.FileExists(sPath)\r\n    x = 1");
  EXPECT_EQ(boxes->prompts.size(), 1u);
}

// Statements selected go in at the caret, but never between the lines of a statement continued
// over them, nor between a Select Case and its first Case, nor below the End line: where the
// procedure's body takes them, as a template does.
TEST_F(AppendProceduresTest, StatementsNeverCutAStatementOrASelectCase) {
  frmFragmentBuilder& w = Opened();
  const std::string code =
      "Private Const kLimit As Long = _\r\n"
      "    10\r\n"
      "Sub Main(ByVal n As Long)\r\n"
      "    x = 1 + _\r\n"
      "        2 + _\r\n"
      "        3\r\n"
      "    Select Case n\r\n"
      "    Case 1\r\n"
      "    End Select\r\n"
      "End Sub\r\n";
  // The caret's line and where the statement goes.
  const std::pair<int32_t, int32_t> cases[] = {{4, 4}, {5, 4}, {6, 4},  {7, 7},
                                               {8, 9}, {9, 9}, {10, 10}};
  for (const auto& [caret, at] : cases) {
    SCOPED_TRACE("caret on line " + std::to_string(caret));
    module->DeleteLines(1, module->CountOfLines());
    module->InsertLines(1, code);
    Caret(caret, 9);
    Select("    FileExists = fso", "(sPath)");
    w.btmInsertSelectedsExample.UserPress();
    EXPECT_EQ(module->Lines(at, 1), "    FileExists = fso.FileExists(sPath)");
    EXPECT_EQ(module->CountOfLines(), 11);
    EXPECT_EQ(testkit::CompileProblems(Code()), std::vector<std::string>{});
  }
}

// Statements go only into a procedure's body: with the caret anywhere else (on Option Explicit,
// in a Type or an Enum, on a declaration, between procedures, after the last End, below the last
// line break) Append Selected puts nothing in and says why, as Append of statements does, which
// would put them after the last line. Declarations alone go below the declarations, comments at
// the caret.
TEST_F(AppendProceduresTest, StatementsOutsideAProcedureAreRefusedWithTheReason) {
  frmFragmentBuilder& w = Opened();
  const std::string code =
      "Option Explicit\r\n"            // 1
      "Private Type TPoint\r\n"        // 2
      "    X As Long\r\n"              // 3
      "End Type\r\n"                   // 4
      "Private Enum EKind\r\n"         // 5
      "    kOne = 1\r\n"               // 6
      "End Enum\r\n"                   // 7
      "' Main starts it all\r\n"       // 8
      "Sub Main(ByVal n As Long)\r\n"  // 9
      "    x = 1\r\n"                  // 10
      "End Sub\r\n"                    // 11
      "\r\n"                           // 12
      "Sub Two(): x = 2: End Sub\r\n"  // 13
      "Function Three() As Long\r\n"   // 14
      "End Function\r\n"               // 15
      "\r\n";                          // 16
  auto fill = [&] {
    module->DeleteLines(1, module->CountOfLines());
    module->InsertLines(1, code);
  };
  for (const int32_t caret : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13, 14, 16, 17}) {
    SCOPED_TRACE("caret on line " + std::to_string(caret));
    fill();
    const std::string before = Code();
    Caret(caret, 1);
    Select("    FileExists = fso", "(sPath)");
    boxes->prompts.clear();
    forms::User::Get().Answer("OK");
    w.btmInsertSelectedsExample.UserPress();
    EXPECT_EQ(Code(), before);
    EXPECT_EQ(boxes->prompts,
              std::vector<std::string>{
                  "Nothing put in: statements go only into the body of a procedure, and the caret "
                  "at line " +
                  std::to_string(caret) +
                  " of Helpers stands outside every procedure's body. Put the caret on a line "
                  "inside a procedure, then press \"Append Selected\" again."});
  }
  // In a body and on its End line they go in.
  for (const int32_t caret : {10, 11, 15}) {
    fill();
    Caret(caret, 1);
    Select("    FileExists = fso", "(sPath)");
    w.btmInsertSelectedsExample.UserPress();
    EXPECT_EQ(module->Lines(caret, 1), "    FileExists = fso.FileExists(sPath)");
    EXPECT_EQ(testkit::CompileProblems(Code()), std::vector<std::string>{});
  }

  // Append of statements alone would put them after the last line.
  window->SQLTrees()
      ->item(kMainConnectName)
      ->UpdateListFragment(4, {}, {}, {}, {}, {}, "    Beep\r\n    x = 1\r\n");
  w.fgTree.UserSelect(1);
  w.fgTree.UserSelect(3);
  w.C1TCodeObject.UserChoose("&Example");
  fill();
  boxes->prompts.clear();
  w.ComListObject.UserSet("Helpers");
  forms::User::Get().Answer("OK");
  w.btmInsert.UserPress();
  EXPECT_EQ(Code(), code.substr(0, code.size() - 2));
  EXPECT_EQ(boxes->prompts,
            std::vector<std::string>{
                "Nothing put in: the snippet holds statements, which go only into the body of a "
                "procedure, and \"Append\" puts a snippet after the last line of Helpers. Put the "
                "caret on a line inside a procedure, select the statements, then press \"Append "
                "Selected\"."});

  // Declarations a procedure may hold as well (Dim, Const) go below the declarations from outside
  // a body; comments alone at the caret.
  const std::pair<const char*, int32_t> loose[] = {{"Dim y As Long\r\nConst kTwo = 2\r\n", 8},
                                                   {"' a note\r\n", 12}};
  for (const auto& [text, at] : loose) {
    window->SQLTrees()->item(kMainConnectName)->UpdateListFragment(4, {}, {}, {}, {}, {}, text);
    w.fgTree.UserSelect(1);
    w.fgTree.UserSelect(3);
    w.C1TCodeObject.UserChoose("&Example");
    fill();
    Caret(12, 1);
    window->RicCodeFragmentBuilder.SetSelStart(0);
    window->RicCodeFragmentBuilder.SetSelLength(
        static_cast<int32_t>(window->RicCodeFragmentBuilder.Text().size()));
    w.btmInsertSelectedsExample.UserPress();
    EXPECT_EQ(module->Lines(at, 1), vb::Split(text, "\r\n")[0]) << text;
    EXPECT_EQ(testkit::CompileProblems(Code()), std::vector<std::string>{});
  }
}

// A record that declares what its procedures use (a Declare, a Private constant) goes, whole
// or selected, below the module's declarations, where both the declaration and the procedure
// compile; a declaration alone goes there too, with the caret in a procedure's body.
TEST_F(AppendProceduresTest, DeclarationsWithTheirProceduresGoBelowTheDeclarations) {
  frmFragmentBuilder& w = Opened();
  const std::string declared =
      "Private Declare Function GetTickCount Lib \"kernel32\" () As Long\r\n"
      "\r\n"
      "Public Function ElapsedMs(ByVal StartTick As Long) As Long\r\n"
      "    ElapsedMs = GetTickCount - StartTick\r\n"
      "End Function";
  window->SQLTrees()->item(kMainConnectName)->UpdateListFragment(4, {}, {}, {}, {}, {}, declared);
  w.fgTree.UserSelect(1);
  w.fgTree.UserSelect(3);
  w.C1TCodeObject.UserChoose("&Example");
  const std::string below = vb::Replace(helpers, "Private fso As Object\r\n",
                                        "Private fso As Object\r\n" + declared + "\r\n");
  const struct {
    const char* what;
    int32_t caret;  // 0: Append, else Append Selected with the caret on that line
    std::string from, to;
    std::string expected;
  } cases[] = {
      {"Append", 0, "", "", below},
      {"all selected, caret in a body", 9, "Private Declare", "End Function", below},
      {"all selected, caret between procedures", 7, "Private Declare", "End Function", below},
      {"all selected, caret after the last End Sub", 10, "Private Declare", "End Function", below},
      {"the Declare alone, caret in a body", 9, "Private Declare", "As Long\r\n",
       vb::Replace(helpers, "Private fso As Object\r\n",
                   "Private fso As Object\r\nPrivate Declare Function GetTickCount Lib "
                   "\"kernel32\" () As Long\r\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    if (c.caret == 0) {
      w.ComListObject.UserSet("Helpers");
      w.btmInsert.UserPress();
    } else {
      Caret(c.caret, 5);
      Select(c.from, c.to);
      w.btmInsertSelectedsExample.UserPress();
    }
    EXPECT_EQ(Code(), c.expected);
    EXPECT_EQ(testkit::CompileProblems(Code()), std::vector<std::string>{});
  }
  EXPECT_EQ(boxes->prompts, std::vector<std::string>{});
}

TEST_F(RecordPanesTest, AStoredComponentIsAddedOrWhyNotIsShown) {
  frmFragmentBuilder& w = Opened();
  testing::MessageBoxes boxes;
  project->VBComponents().Add(vbide::vbext_ct_StdModule);  // Module1 is taken
  w.fgTree.UserSelect(4);
  forms::User::Get().Answer("No");
  w.btmInsertObject.UserPress();
  EXPECT_EQ(boxes.prompts.size(), 1u) << "the question only";
  EXPECT_EQ(project->VBComponents().Count(), 1);

  forms::User::Get().Answer("Yes");
  w.btmInsertObject.UserPress();
  EXPECT_EQ(project->VBComponents().Item("Module11")->Name(), "Module11");

  // The IDE refuses a designer block that does not close.
  w.SQLTrees()
      ->item(kMainConnectName)
      ->UpdateListFragment(
          5,
          "VERSION 5.00\r\nBegin VB.Form Other \r\nAttribute VB_Name = \"Other\"\r\n"
          "Attribute VB_Exposed = False\r\n",
          "", "", "Other", "FRM");
  forms::User::Get().Answer("OK");
  w.btmInsertObject.UserPress();
  ASSERT_EQ(boxes.prompts.size(), 3u);
  EXPECT_EQ(boxes.prompts[2].rfind("Object : Other", 0), 0u);
  EXPECT_EQ(boxes.styles[2], forms::vbCritical);
}

}  // namespace
}  // namespace brevanto
