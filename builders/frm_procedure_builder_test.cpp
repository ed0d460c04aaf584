/*
 * Exercises frmProcedureBuilder through the BuilderDialogTest fixture. Settings are set with
 * SetOption before Open loads the dialog, and user actions go through forms::User, which scripts
 * the argument builder's inputs before btmAdd opens it. Preview returns the rendered lines and
 * Arguments the list entries. The tests cover the defaults and settings, fallback when a saved
 * value names no entry, switching the return type, list editing, the order and focus of validation
 * messages, and what OK, New Module, Cancel, the close box, Help and an IDE without a project do.
 */
#include "builders/frm_procedure_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builders/frm_argument_builder.h"
#include "core/os/restore.h"
#include "platform/forms/user.h"
#include "platform/system/services.h"
#include "platform/vb/strings.h"
#include "testing/builder_dialogs.h"

namespace brevanto {
namespace {

class FrmProcedureBuilderTest : public testing::BuilderDialogTest<frmProcedureBuilder> {
 protected:
  std::vector<std::string> Preview() {
    // With the six-line header on, index 6 is the declaration.
    return PreviewOf(mDialog.RicViewProcedureBuilder, mDialog.GeneratorTextMethod());
  }
  std::vector<std::string> Arguments() {
    std::vector<std::string> entries;
    for (int32_t i = 0; i < mDialog.ListProcedureArguments.ListCount(); ++i)
      entries.push_back(mDialog.ListProcedureArguments.List(i));
    return entries;
  }
  // Adds an argument through the argument builder.
  void AddArgument(const std::string& name, bool optional, const std::string& type = "(None)") {
    // The script is set before the press because btmAdd opens a fresh argument builder that reads
    // it. Type "(None)" adds no As clause, so "b" becomes "ByRef b ".
    forms::User::Get()
        .ForForm("frmArgumentBuilder")
        .Check("chkOptional", optional ? 1 : 0)
        .Set("txtName", name)
        .Choose("ComType", type)
        .Press("btmOK");
    mDialog.btmAdd.UserPress();
  }
};

TEST_F(FrmProcedureBuilderTest, OpensWithTheDefaultsAndTheProjectsComponents) {
  Open();
  EXPECT_EQ(mDialog.Caption(), "Procedure Builder");
  EXPECT_EQ(mDialog.ComStatic.Text(), "");
  EXPECT_EQ(mDialog.ComStatic.ListIndex(), 0);
  EXPECT_EQ(mDialog.ComAccessibility.Text(), "Public");
  EXPECT_EQ(mDialog.ComType.Text(), "Sub");
  EXPECT_EQ(mDialog.ComReturnValueType.Text(), "(None)");
  EXPECT_EQ(mDialog.ComReturnValueType.List(1), "Boolean");
  EXPECT_FALSE(mDialog.ComReturnValueType.Enabled());
  EXPECT_EQ(mDialog.txtName.Text(), "Name");
  EXPECT_EQ(mDialog.chkHeader.Value(), forms::vbChecked);
  EXPECT_EQ(mDialog.ListProcedureArguments.ListCount(), 0);
  // Two components of the project, then "New Module" as the last entry.
  ASSERT_EQ(mDialog.ComModule.ListCount(), 3);
  EXPECT_EQ(mDialog.ComModule.List(2), "New Module");
  EXPECT_EQ(mDialog.ComModule.Text(), "modMain");  // the component selected in the IDE
  EXPECT_EQ(mDialog.RicViewProcedureBuilder.RightMargin(),
            mDialog.RicViewProcedureBuilder.Width() * 6);
  EXPECT_EQ(mDialog.RicViewProcedureBuilder.Font().Name(), "Courier New");
  // With no settings the header is on and the author is empty, so the declaration follows six
  // comment lines.
  EXPECT_EQ(Preview(), (std::vector<std::string>{
                           "'==========================", "' Procedure  : Name",
                           "' DateTime   : 3/14/2026 9:26:53 AM", "' Author     : ",
                           "' Description: ", "'--------------------------", "Public Sub Name ()",
                           "   'TODO: Add 'Name' body here.", "End Sub", ""}));
  EXPECT_EQ(mDialog.txtName.Tag(), "Name");
  EXPECT_EQ(mDialog.ComReturnValueType.Tag(), "Return Value Type");
}

TEST_F(FrmProcedureBuilderTest, TheSettingsGiveTheDefaultsAndTheFontOfThePreview) {
  SetOption(options::ComStaticProcedure, "static");
  SetOption(options::ComAccessibilityProcedure, "Friend");
  SetOption(options::ComTypeProcedure, "function");
  SetOption(options::ComReturnValueTypeProcedure, "long");
  SetOption(options::txtDescriptionProcedure, "Adds up.");
  // chkHeaderProcedure's text "0" reads as unchecked, and "static", "function" and "long" match
  // their entries regardless of letter case.
  SetOption(options::chkHeaderProcedure, "0");  // a text reads as the number it holds
  SetOption(options::IncludeAutor, int32_t{1});
  SetOption(options::Author, "J. Smith");
  SetOption(options::IncludeDateTime, int32_t{0});
  gAppSettings->SaveSetting("Font settings\\RicViewProcedureBuilder", "Name", "Consolas");
  gAppSettings->SaveSetting("Font settings\\RicViewProcedureBuilder", "Size", 12);
  Open();
  EXPECT_EQ(mDialog.ComStatic.Text(), "Static");
  EXPECT_EQ(mDialog.ComAccessibility.Text(), "Friend");
  EXPECT_EQ(mDialog.ComType.Text(), "Function");
  EXPECT_TRUE(mDialog.ComReturnValueType.Enabled());
  EXPECT_EQ(mDialog.ComReturnValueType.Text(), "Long");
  EXPECT_EQ(mDialog.txtDescription.Text(), "Adds up.");
  EXPECT_EQ(mDialog.chkHeader.Value(), forms::vbUnchecked);
  EXPECT_EQ(mDialog.RicViewProcedureBuilder.Font().Name(), "Consolas");
  EXPECT_EQ(mDialog.RicViewProcedureBuilder.Font().Size(), 12);
  // With the header off, a non-empty description still comes framed by two rule lines.
  EXPECT_EQ(Preview(), (std::vector<std::string>{
                           "'==========================", "' Description: Adds up.",
                           "'--------------------------", "Friend Static Function Name () As Long",
                           "   'TODO: Add 'Name' body here.", "End Function", ""}));

  // The header, switched on, takes the author and leaves the date out as the settings say.
  mDialog.chkHeader.SetValue(forms::vbChecked);
  // For a Function, the header line names the kind as "Function".
  EXPECT_EQ(Preview()[1], "' Function   : Name");
  EXPECT_EQ(Preview()[2], "' DateTime   : ");
  EXPECT_EQ(Preview()[3], "' Author     : J. Smith");
}

TEST_F(FrmProcedureBuilderTest, ASavedValueThatNamesNoEntryFallsBackToTheDefault) {
  SetOption(options::ComStaticProcedure, "Dynamic");
  SetOption(options::ComAccessibilityProcedure, "Global");
  SetOption(options::ComTypeProcedure, "");
  SetOption(options::ComReturnValueTypeProcedure, "Decimal");
  Open();
  // Each unmatched saved value falls back to the list's default entry.
  EXPECT_EQ(mDialog.ComStatic.ListIndex(), 0);
  EXPECT_EQ(mDialog.ComAccessibility.Text(), "Public");
  EXPECT_EQ(mDialog.ComType.Text(), "Sub");
  EXPECT_EQ(mDialog.ComReturnValueType.Text(), "(None)");
  // As written, an empty kind gave "Public  Name ()" closed by "End Function".
  EXPECT_EQ(Preview()[6], "Public Sub Name ()");
  EXPECT_EQ(Preview()[8], "End Sub");
}

TEST_F(FrmProcedureBuilderTest, TheKindEnablesTheReturnTypeWhichKeepsItsChoice) {
  Open();
  mDialog.ComReturnValueType.SetListIndex(mDialog.ComReturnValueType.FindItem("String"));
  EXPECT_EQ(Preview()[6], "Public Sub Name ()");  // disabled, it does not count
  mDialog.ComType.UserChoose("Function");
  EXPECT_TRUE(mDialog.ComReturnValueType.Enabled());
  EXPECT_EQ(Preview()[1], "' Function   : Name");
  EXPECT_EQ(Preview()[6], "Public Function Name () As String");
  EXPECT_EQ(Preview()[8], "End Function");
  mDialog.ComType.UserChoose("Sub");
  EXPECT_FALSE(mDialog.ComReturnValueType.Enabled());
  EXPECT_EQ(mDialog.ComReturnValueType.Text(), "String");
  EXPECT_EQ(Preview()[6], "Public Sub Name ()");
}

TEST_F(FrmProcedureBuilderTest, ArgumentsComeFromTheArgumentBuilderAndAreEditedInTheList) {
  Open();
  AddArgument("a", false, "Long");
  AddArgument("b", false);
  AddArgument("c", true, "Integer");
  // Entries are kept as the argument builder writes them, including the double space before As,
  // and the declaration joins them with ", ".
  EXPECT_EQ(Arguments(), (std::vector<std::string>{"ByRef a  As Long", "ByRef b ",
                                                   "Optional ByRef c  As Integer"}));
  // Each Add selects and focuses the new entry.
  EXPECT_EQ(mDialog.ListProcedureArguments.ListIndex(), 2);
  EXPECT_TRUE(mDialog.ListProcedureArguments.HasFocus());
  EXPECT_EQ(Preview()[6],
            "Public Sub Name (ByRef a  As Long, ByRef b , Optional ByRef c  As Integer)");

  // Cancel, or the frame's close box, adds nothing; the preview is drawn again all the same.
  forms::User::Get().ForForm("frmArgumentBuilder").Set("txtName", "x").Press("btmCansel");
  mDialog.btmAdd.UserPress();
  forms::User::Get().ForForm("frmArgumentBuilder").Close();
  mDialog.btmAdd.UserPress();
  EXPECT_EQ(Arguments().size(), 3u);

  // Each step selects an entry (or keeps the current selection), presses a button, then compares
  // the names and the selection.
  struct Step {
    forms::ButtonPlus* button;
    int32_t select;  // -1: as it stands
    std::vector<std::string> names;
    int32_t selected;
  };
  const std::vector<Step> steps = {
      {&mDialog.btmMoveUp, 0, {"a", "b", "c"}, 0},    // the first does not move
      {&mDialog.btmMoweDown, 2, {"a", "b", "c"}, 2},  // nor does the last
      {&mDialog.btmMoveUp, 2, {"a", "c", "b"}, 1},
      {&mDialog.btmMoveUp, -1, {"c", "a", "b"}, 0},
      {&mDialog.btmMoweDown, -1, {"a", "c", "b"}, 1},
      {&mDialog.btmMoweDown, -1, {"a", "b", "c"}, 2},
      {&mDialog.btmDel, 0, {"b", "c"}, 1},  // the last remaining entry is selected
      {&mDialog.btmDel, -1, {"b"}, 0},
      {&mDialog.btmDel, -1, {}, -1},
      {&mDialog.btmDel, -1, {}, -1},  // nothing to delete, move or select
      {&mDialog.btmMoveUp, -1, {}, -1},
      {&mDialog.btmMoweDown, -1, {}, -1},
  };
  for (const Step& step : steps) {
    if (step.select >= 0) mDialog.ListProcedureArguments.SetListIndex(step.select);
    step.button->UserPress();
    std::vector<std::string> names;
    for (const std::string& entry : Arguments()) {
      // The name is the second word, or the third after Optional; splitting on single spaces works
      // because the name comes before the double space.
      const std::vector<std::string> words = vb::Split(entry, " ");
      names.push_back(words[words[0] == "Optional" ? 2 : 1]);
    }
    EXPECT_EQ(names, step.names) << step.button->Name();
    EXPECT_EQ(mDialog.ListProcedureArguments.ListIndex(), step.selected) << step.button->Name();
  }
  EXPECT_EQ(Preview()[6], "Public Sub Name ()");
  EXPECT_TRUE(gErrorHandler->CallStackNames().empty());
}

// The checks in their order: each message, and where the focus is when it shows.
TEST_F(FrmProcedureBuilderTest, ValidationRunsInItsOrderAndMovesTheFocus) {
  Open();
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const char* kind;
    const char* message;  // "" when the form passes
    forms::Control* focus;
    int32_t selected;
  };
  forms::Control* name = &mDialog.txtName;
  forms::Control* list = &mDialog.ListProcedureArguments;
  // The name checks come first, so "1a b" reports its leading digit rather than its space. The
  // Optional rule is tested before the ParamArray one. The last two lists pass: Optionals only at
  // the end, or a single ParamArray last.
  const std::vector<Case> cases = {
      {"1abc",
       {},
       "Sub",
       "Number can not be the first symbol in the name, field: \"Name\"",
       name,
       -1},
      {"1a b",
       {},
       "Sub",
       "Number can not be the first symbol in the name, field: \"Name\"",
       name,
       -1},
      {"", {}, "Sub", "It is required to fill in the filed: \"Name\"", name, -1},
      {"a b", {}, "Sub", "Impossible symbols in the field: \"Name\"  \"\"", name, -1},
      {" Name", {}, "Sub", "Impossible symbols in the field: \"Name\"  \"\"", name, -1},
      {"Sum", {"Optional x ", "y "}, "Sub", "Argument must have the meaning \"Optional\"", list, 1},
      {"Sum",
       {"ParamArray p()", "y "},
       "Sub",
       "The meaning \"ParamArray\" must be the last in the list of parameters",
       list,
       0},
      {"Sum",
       {"Optional x ", "ParamArray p()"},
       "Sub",
       "Argument must have the meaning \"Optional\"",
       list,
       1},
      {"Sum", {"x ", "Optional y ", "Optional z "}, "Sub", "", nullptr, -1},
      {"Sum", {"x ", "ParamArray p()"}, "Sub", "", nullptr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mDialog.txtName.SetText(c.name);
    mDialog.ListProcedureArguments.Clear();
    for (const std::string& argument : c.arguments)
      mDialog.ListProcedureArguments.AddItem(argument);
    // Selecting entry 0 before each check shows that a failing check moves the selection to the
    // entry at fault.
    if (!c.arguments.empty()) mDialog.ListProcedureArguments.SetListIndex(0);
    mDialog.ComType.UserChoose(c.kind);
    ExpectFieldCheck([&] { return mDialog.CheckField(); }, mDialog.btmCancel, c.message, c.focus,
                     c.selected);
  }
  EXPECT_EQ(mBoxes.titles.back(), "Brevanto");
}

TEST_F(FrmProcedureBuilderTest, AFunctionWithoutTypesIsRefusedForItsReturnType) {
  // Emptying the type table leaves the return type with no entries, so it cannot be filled in.
  PersonalSql("DELETE FROM MemberType");
  Open();
  EXPECT_EQ(mDialog.ComReturnValueType.ListCount(), 0);
  mDialog.ComType.UserChoose("Function");
  // The OK answer is queued before CheckField raises its message box.
  AnswerOk();
  EXPECT_FALSE(mDialog.CheckField());
  EXPECT_EQ(TakeBoxes(),
            std::vector<std::string>{"It is required to fill in the filed: \"Return Value Type\""});
  EXPECT_TRUE(mDialog.ComReturnValueType.HasFocus());
  // A Sub can still be built.
  mDialog.ComType.UserChoose("Sub");
  EXPECT_TRUE(mDialog.CheckField());
}

TEST_F(FrmProcedureBuilderTest, OkAppendsTheProcedureAndPutsTheCaretOnItsDeclaration) {
  SetOption(options::Author, "J. Smith");
  Open();
  mDialog.txtName.UserSet("Total");
  AddArgument("n", false, "Long");
  mDialog.ComType.UserChoose("Function");
  mDialog.ComReturnValueType.UserChoose("Long");
  const std::string text = mDialog.GeneratorTextMethod();
  mDialog.btmOK.UserPress();

  EXPECT_EQ(mConnect.hides, 1);
  EXPECT_FALSE(mDialog.IsLoaded());
  EXPECT_FALSE(mConnect.flag);
  // The module's existing six lines are followed by the generated text minus its last two
  // characters, so what is inserted ends without the final line break.
  EXPECT_EQ(Code(mModule),
            "Option Explicit\r\nPrivate mCount As Long\r\n\r\nPublic Sub Main()\r\n"
            "    mCount = 1\r\nEnd Sub\r\n" +
                text.substr(0, text.size() - 2));
  EXPECT_EQ(CodeLines(mModule)[12], "Public Function Total (ByRef n  As Long) As Long");
  EXPECT_EQ(Caret(mModule), std::make_pair(13, 1));
  EXPECT_EQ(mModule->CodeModule()->ProcBodyLine("Total", vbide::vbext_pk_Proc), 13);
  EXPECT_TRUE(PlacementSaved("frmProcedureBuilder"));
}

TEST_F(FrmProcedureBuilderTest, NewModuleAddsAStandardModuleTheSecondTimeUnderTheIdesName) {
  // The first New Module is named NewModule, the second gets the IDE's Module1. The name differs
  // each round so the project-wide clash check does not refuse the second procedure.
  for (const char* expected : {"NewModule", "Module1"}) {
    Open();
    mDialog.chkHeader.SetValue(forms::vbUnchecked);
    // Two public procedures of one name in two standard modules would be ambiguous.
    const std::string name = std::string("Fill") + expected;
    mDialog.txtName.UserSet(name);
    mDialog.ComModule.UserChoose("New Module");
    mDialog.btmOK.UserPress();
    auto added = mProject->VBComponents().Item(mProject->VBComponents().Count());
    EXPECT_EQ(added->Name(), expected);
    EXPECT_EQ(added->Type(), vbide::vbext_ct_StdModule);
    EXPECT_EQ(Code(added),
              "Public Sub " + name + " ()\r\n   'TODO: Add '" + name + "' body here.\r\nEnd Sub");
    // With the header off, the caret offset is 0, so the caret lands on the first line.
    EXPECT_EQ(Caret(added), std::make_pair(1, 1));
  }
}

TEST_F(FrmProcedureBuilderTest, CancelAndTheFrameCloseInsertNothing) {
  Open();
  mDialog.btmCancel.UserPress();
  EXPECT_EQ(mConnect.hides, 1);
  EXPECT_FALSE(mConnect.flag);
  mConnect.flag = true;
  Open();
  EXPECT_TRUE(mDialog.CloseBox());
  EXPECT_EQ(mConnect.hides, 1);
  EXPECT_FALSE(mConnect.flag);
  // Neither Cancel nor the close box inserted anything: the module keeps its six lines.
  EXPECT_EQ(mModule->CodeModule()->CountOfLines(), 6);
  // Help opens the builder's topic and leaves the dialog open.
  Open();
  sys::ClearJournal();
  // Help writes one journal entry naming the builder's topic.
  mDialog.btmHelp.UserPress();
  ASSERT_EQ(sys::Journal().size(), 1u);
  EXPECT_EQ(sys::Journal()[0].detail, "Procedure_Builder.htm");
  EXPECT_TRUE(mDialog.IsLoaded());
}

TEST_F(FrmProcedureBuilderTest, WithoutAProjectTheModuleListIsEmptyAndOkStillCloses) {
  // A fresh IDE with no project: the module list stays empty, and OK hides the dialog with an
  // empty error call stack.
  auto empty = vbide::VBE::Create();
  mDialog.VBInstance = empty.get();
  Open();
  EXPECT_EQ(mDialog.ComModule.ListCount(), 0);
  mDialog.btmOK.UserPress();
  EXPECT_EQ(mConnect.hides, 1);
  EXPECT_TRUE(gErrorHandler->CallStackNames().empty());
}

}  // namespace
}  // namespace brevanto
