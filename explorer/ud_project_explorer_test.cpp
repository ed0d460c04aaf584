/*
 * Drives udProjectExplorer through a simulated IDE from ExplorerTest. Projects and components are
 * built in memory and the document is shown. User actions are then replayed against its fgTree
 * grid: selects, double-clicks, button presses, mouse moves and scripted menu answers. Assertions
 * read back the grid's captions and rows, the IDE's active code pane and selection, saved
 * settings, the event broker's switches, and the globals that carry the explorer's visibility and
 * button state. DocumentTest adds one shared project layout and a caption-to-row lookup, and each
 * test starts from that layout or from projects of its own.
 */
#include "explorer/ud_project_explorer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vbide/command_bars.h"
#include "testing/explorer_world.h"
#include "testing/recording_connect.h"

namespace brevanto {
namespace {

using testing::AllRows;
using testing::Captions;
using testing::ExplorerTest;

class DocumentTest : public ExplorerTest {
 protected:
  udProjectExplorer& Example() {
    auto project = NewProject("Shop");
    AddComponent(*project, vbide::vbext_ct_StdModule, "modMain",
                 "Option Explicit\r\n\r\nSub Main()\r\nEnd Sub\r\n\r\n' the second\r\n"
                 "Function Second() As Long\r\nEnd Function");
    form = AddComponent(*project, vbide::vbext_ct_VBForm, "frmMain",
                        "Private Sub Form_Load()\r\nEnd Sub");
    AddComponent(*project, vbide::vbext_ct_ClassModule, "CItem",
                 "Public Property Get Value() As Long\r\nEnd Property");
    // Set before ShownExplorer, so the selection is already in place when the document first reads
    // the IDE.
    mVbe->SetSelectedVBComponent(project->VBComponents().Item("modMain"));
    udProjectExplorer& doc = ShownExplorer();
    // Gives the document the recording connection; its calls list is read back to see which add-in
    // commands the menu sent.
    doc.mConnect(&connect);
    return doc;
  }

  // Searches the caption column from row 0 for the exact caption, so the tests never hard-code row
  // numbers.
  int32_t RowOf(udProjectExplorer& doc, const std::string& caption) {
    return doc.fgTree.FindRow(vb::Variant(caption), 0, kColCaption);
  }

  // Kept so tests can check the form's designer window after View Object.
  std::shared_ptr<vbide::VBComponent> form;
  testing::RecordingConnect connect;
};

TEST_F(DocumentTest, ThePercentageOfTheProgressBar) {
  mDoc = std::make_unique<udProjectExplorer>();
  struct Case {
    int32_t components, position;
    int16_t percent;
  };
  // The expected flood is position × 100 / count, rounded down: 5 of 20 gives 25, 1 of 3 gives 33,
  // and 4 of 4 gives 100. With no components the flood is 0, even at position 4.
  for (const Case& c : {Case{20, 5, 25}, Case{3, 1, 33}, Case{0, 4, 0}, Case{4, 4, 100}}) {
    auto project =
        NewProject("P" + std::to_string(c.components) + "x" + std::to_string(c.position));
    for (int32_t i = 0; i < c.components; ++i)
      AddComponent(*project, vbide::vbext_ct_StdModule, "M" + std::to_string(i));
    mDoc->ProjectTree_Project(*project);  // sets the count
    mDoc->PRBsi(c.position);
    EXPECT_EQ(mDoc->PRBCount(), c.components);
    EXPECT_EQ(mDoc->PRBsi(), c.position);
    EXPECT_EQ(mDoc->C1ElaProgressBar.FloodPercent(), c.percent);
  }
}

TEST_F(DocumentTest, ShowingReadsTheIdeAndSelectsTheActiveCodeWindowsMember) {
  auto project = NewProject("Shop");
  auto module =
      AddComponent(*project, vbide::vbext_ct_StdModule, "modMain", "Sub Main()\r\nEnd Sub");
  module->CodeModule()->CodePane()->Show();
  // Saved before ShownExplorer, because the setting is read when the document is made; btnCtl
  // starts at 0 while the method and property filters stay at 1.
  gAppSettings->SaveSetting(kExplorerSettings, "btmCtl", "0");
  udProjectExplorer& doc = ShownExplorer();
  EXPECT_EQ(doc.btnCtl.Value(), 0) << "read from the settings when the document was made";
  EXPECT_EQ(doc.btnMethod.Value(), 1);
  EXPECT_EQ(doc.btnProperty.Value(), 1);
  EXPECT_TRUE(doc.Visible());
  ASSERT_GE(doc.fgTree.Row(), 0);
  EXPECT_EQ(doc.fgTree.TextMatrix(doc.fgTree.Row(), kColCaption), "Main [Proc]");
  // Showing leaves the broker running with its code events switched on.
  EXPECT_EQ(gEventCode->RunEvents() && gEventCode->RunEventsCode(), true);
  EXPECT_EQ(win::GetFocus(), module->CodeModule()->CodePane()->Window().HWnd())
      << "the code window keeps the keyboard";

  // Hidden and shown again after another project was opened: it is there without any event.
  doc.Hidden();
  NewProject("Later");
  mGlobals::gProjectExplorerVisible(true);
  doc.Shown();
  // The rows must equal a fresh rebuild, so the project made while the document was hidden shows
  // up.
  EXPECT_EQ(AllRows(doc), Rebuilt());

  // ButtonEnabled touches the filters and Refresh, not the View buttons.
  doc.btmCode.SetEnabled(true);
  doc.ButtonEnabled(false);
  for (forms::ButtonPlus* b : {&doc.btnCtl, &doc.btnMethod, &doc.btnProperty, &doc.btnRefresh})
    EXPECT_FALSE(b->Enabled()) << b->Name();
  // btmCode was enabled just before the call, and ButtonEnabled(false) leaves it that way.
  EXPECT_TRUE(doc.btmCode.Enabled());
  EXPECT_FALSE(mGlobals::gExplorerButtonsEnabled());
}

TEST_F(DocumentTest, ClicksEnableTheViewButtonsByTheRowsViewKind) {
  udProjectExplorer& doc = Example();
  // Expands every node so member rows such as "Form_Load [Proc]" can be found.
  doc.btnExpand_Click();
  struct Case {
    const char* caption;
    bool code, object;
  };
  // Project and group rows disable both view buttons. A form and its members enable both. Modules
  // and classes enable only View Code.
  for (const Case& c : {Case{"Shop", false, false}, Case{"Forms", false, false},
                        Case{"frmMain", true, true}, Case{"Form_Load [Proc]", true, true},
                        Case{"modMain", true, false}, Case{"CItem", true, false}}) {
    doc.fgTree.UserSelect(RowOf(doc, c.caption));
    EXPECT_EQ(doc.btmCode.Enabled(), c.code) << c.caption;
    EXPECT_EQ(doc.btmObject.Enabled(), c.object) << c.caption;
  }
}

TEST_F(DocumentTest, ADoubleClickOpensTheCodeAtTheMembersDeclaration) {
  udProjectExplorer& doc = Example();
  doc.btnExpand_Click();
  gEventCode->SetAllSwitches(false);
  doc.fgTree.UserDblClick(RowOf(doc, "Second [Proc]"));
  auto pane = mVbe->ActiveCodePane();
  ASSERT_TRUE(pane);
  EXPECT_EQ(pane->CodeModule()->Name(), "modMain");
  int32_t line = 0, column = 0, endLine = 0, endColumn = 0;
  pane->GetSelection(line, column, endLine, endColumn);
  EXPECT_EQ(line, 7);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(pane->TopLine(), 7);
  EXPECT_FALSE(doc.Navigating());
  EXPECT_TRUE(gEventCode->RunEvents() && gEventCode->RunEventsProject() &&
              gEventCode->RunEventsComponent() && gEventCode->RunEventsCode());

  // A component row opens at line 1; project and group rows, and row 0, open nothing.
  doc.fgTree.UserDblClick(RowOf(doc, "CItem"));
  pane = mVbe->ActiveCodePane();
  EXPECT_EQ(pane->CodeModule()->Name(), "CItem");
  pane->GetSelection(line, column, endLine, endColumn);
  EXPECT_EQ(line, 1);
  // Double-clicking "Shop" or "Modules" leaves the active pane on CItem, from the previous
  // double-click.
  for (const char* caption : {"Shop", "Modules"}) {
    doc.fgTree.UserDblClick(RowOf(doc, caption));
    EXPECT_EQ(mVbe->ActiveCodePane()->CodeModule()->Name(), "CItem") << caption;
  }

  // View Object on a form's row brings up its designer; a double-click after it shows code.
  doc.fgTree.UserSelect(RowOf(doc, "frmMain"));
  doc.btmObject.UserPress();
  EXPECT_NE(form->DesignerHWnd(), 0);
  // The ViewObject flag is false again once the press has brought up the designer.
  EXPECT_FALSE(doc.ViewObject());
  doc.fgTree.UserDblClick(RowOf(doc, "frmMain"));
  EXPECT_EQ(mVbe->ActiveCodePane()->CodeModule()->Name(), "frmMain");
  // View Code on a member row.
  doc.fgTree.UserSelect(RowOf(doc, "Main [Proc]"));
  doc.btmCode.UserPress();
  pane = mVbe->ActiveCodePane();
  pane->GetSelection(line, column, endLine, endColumn);
  EXPECT_EQ(pane->CodeModule()->Name(), "modMain");
  EXPECT_EQ(line, 3);
}

TEST_F(DocumentTest, SelectingFindsRowsByKeyAndOpensTheirOutline) {
  udProjectExplorer& doc = Example();
  mVbe->SetActiveVBProject(mVbe->VBProjects().Item("Shop"));
  EXPECT_EQ(doc.FindItemRow("Shop", "modMain"), RowOf(doc, "modMain"));
  // Case does not matter either: "MODMAIN" finds the modMain row.
  EXPECT_EQ(doc.FindItemRow("Anything", "MODMAIN"), RowOf(doc, "modMain"))
      << "the key is built from the active project, whatever name is passed";
  EXPECT_EQ(doc.FindItemRow("Shop", "NoSuch"), -1);

  doc.btnCollapse_Click();
  // After a full collapse only the project row stays visible.
  EXPECT_EQ(Captions(doc, true), (std::vector<std::string>{"Shop"}));
  doc.SelectItemTree("Shop", "modMain", 7, 1);
  EXPECT_EQ(doc.fgTree.TextMatrix(doc.fgTree.Row(), kColCaption), "Second [Proc]");
  EXPECT_FALSE(doc.fgTree.RowHidden(doc.fgTree.Row()));
  EXPECT_EQ(doc.fgTree.TopRow(), doc.fgTree.Row());

  struct Case {
    const char* component;
    int32_t line, mode;
    const char* selected;
  };
  for (const Case& c : {Case{"modMain", 0, 1, "modMain"}, Case{"modMain", 1, 1, "modMain"},
                        Case{"modMain", 3, 2, "modMain"}, Case{"CItem", 1, 1, "Value [Get]"}}) {
    doc.SelectItemTree("Shop", c.component, c.line, c.mode);
    EXPECT_EQ(doc.fgTree.TextMatrix(doc.fgTree.Row(), kColCaption), c.selected)
        << c.component << " " << c.line << " " << c.mode;
  }
  // A member whose kind its button hides: the component row.
  doc.btnMethod_Click();
  EXPECT_EQ(doc.btnMethod.Value(), 0);
  EXPECT_EQ(gAppSettings->GetSetting(kExplorerSettings, "btmMethod", "").ToString(), "0");
  doc.SelectItemTree("Shop", "modMain", 7, 1);
  EXPECT_EQ(doc.fgTree.TextMatrix(doc.fgTree.Row(), kColCaption), "modMain");
  EXPECT_TRUE(mGlobals::gExplorerButtonsEnabled()) << "the filters turn the buttons back on";

  // The member at the caret, from the IDE.
  auto pane =
      mVbe->VBProjects().Item("Shop")->VBComponents().Item("modMain")->CodeModule()->CodePane();
  pane->Show();
  pane->SetSelection(8, 1, 8, 1);
  // A second click turns the method filter back on, so Second's row is there to be found.
  doc.btnMethod_Click();
  udProjectExplorer::MemberAtCaret at = doc.ReturnRowItemTreeProcedure("Shop", "modMain");
  EXPECT_EQ(at.row, RowOf(doc, "Second [Proc]"));
  EXPECT_EQ(at.startLine, 5);
  EXPECT_EQ(at.bodyLine, 7);
  EXPECT_EQ(at.countLines, 4);
  pane->SetSelection(1, 1, 1, 1);
  at = doc.ReturnRowItemTreeProcedure("Shop", "modMain");
  EXPECT_EQ(at.row, -1) << "the caret in the declarations";
  EXPECT_EQ(at.bodyLine, 0);

  // A component row gets "Remove" plus its name; the project row gets a bare "Remove".
  EXPECT_EQ(doc.nameRemoveComponent(RowOf(doc, "frmMain")), "Remove frmMain");
  EXPECT_EQ(doc.nameRemoveComponent(RowOf(doc, "Shop")), "Remove");
}

TEST_F(DocumentTest, CollapsingAGroupChangesItsPicture) {
  udProjectExplorer& doc = Example();
  const int32_t forms = RowOf(doc, "Forms");
  doc.fgTree.UserToggleNode(forms);  // closed after a load: this opens it
  // The group's picture id differs between open and closed, and the project row gets its own id
  // when toggled.
  EXPECT_EQ(doc.PictureId(doc.fgTree.CellPicture(forms, 0)), 135);
  doc.fgTree.UserToggleNode(forms);
  EXPECT_EQ(doc.PictureId(doc.fgTree.CellPicture(forms, 0)), 124);
  const int32_t project = RowOf(doc, "Shop");
  doc.fgTree.UserToggleNode(project);
  EXPECT_EQ(doc.PictureId(doc.fgTree.CellPicture(project, 0)), 133);
  doc.btnExpand_Click();
  // Expand after the collapses leaves no row hidden.
  for (int32_t row = 0; row < doc.fgTree.Rows(); ++row) EXPECT_FALSE(doc.fgTree.RowHidden(row));
}

TEST_F(DocumentTest, RefreshReadsEverythingAgainAndRearmsTheBroker) {
  udProjectExplorer& doc = Example();
  // With the switches off, adding modLate raises no event, so only the Refresh press can bring it
  // into the tree.
  gEventCode->SetAllSwitches(false);
  AddComponent(*mVbe->VBProjects().Item("Shop"), vbide::vbext_ct_StdModule, "modLate");
  doc.btnRefresh.UserPress();
  EXPECT_EQ(AllRows(doc), Rebuilt());
  EXPECT_TRUE(gEventCode->RunEvents() && gEventCode->RunEventsProject() &&
              gEventCode->RunEventsComponent() && gEventCode->RunEventsCode());
  EXPECT_TRUE(mGlobals::gExplorerButtonsEnabled());

  // A failure in the middle of a filter's work leaves the buttons enabled all the same.
  gAppSettings.reset();
  doc.btnCtl_Click();
  EXPECT_TRUE(doc.btnCtl.Enabled());
  EXPECT_TRUE(doc.btnRefresh.Enabled());
  EXPECT_TRUE(mGlobals::gExplorerButtonsEnabled());
}

TEST_F(DocumentTest, TheRightClickMenuFollowsTheRowAndTheIdesCommands) {
  udProjectExplorer& doc = Example();
  doc.btnExpand_Click();
  doc.fgTree.SetTopRow(0);
  // A left click shows nothing.
  doc.fgTree.UserMouseDown(forms::vbLeftButton, 10, doc.fgTree.RowY(RowOf(doc, "frmMain")));

  // The scripted user picks "View Object" in the next menu that appears; the left click above
  // needs no answer.
  forms::User::Get().Answer("View Object");
  doc.fgTree.UserMouseDown(forms::vbRightButton, 10, doc.fgTree.RowY(RowOf(doc, "frmMain")));
  EXPECT_EQ(doc.fgTree.Row(), RowOf(doc, "frmMain"));
  EXPECT_TRUE(doc.mnuObjectVB6.Enabled());
  EXPECT_TRUE(doc.mnuCodeVB6.Enabled());
  EXPECT_NE(form->DesignerHWnd(), 0) << "the menu's View Object ran";
  // The IDE's own commands: enabled exactly as the IDE has them.
  EXPECT_TRUE(doc.mnuModuleVB6.Enabled());
  EXPECT_TRUE(doc.mnuMDIFormVB6.Enabled());
  EXPECT_FALSE(doc.mnuUserDocumentVB6.Enabled()) << "a Standard EXE takes no user document";
  EXPECT_FALSE(doc.mnuWebClassVB6.Enabled());

  // A collapsed node's hidden rows count for nothing; below the last row is the last row.
  doc.fgTree.SetIsCollapsed(RowOf(doc, "Class Modules"), forms::flexOutlineCollapsed);
  forms::User::Get().Answer("Cancel");
  doc.fgTree.UserMouseDown(forms::vbRightButton, 10, doc.fgTree.RowY(RowOf(doc, "Forms")));
  EXPECT_EQ(doc.fgTree.Row(), RowOf(doc, "Forms"));
  EXPECT_FALSE(doc.mnuObjectVB6.Enabled());
  // A group row disables View Code as well as View Object.
  EXPECT_FALSE(doc.btmCode.Enabled());
  forms::User::Get().Answer("Cancel");
  // A y far below the rows selects the last row.
  doc.fgTree.UserMouseDown(forms::vbRightButton, 10, 1e6f);
  EXPECT_EQ(doc.fgTree.Row(), doc.fgTree.Rows() - 1);

  // Add › Module runs the IDE's command; the builders and Hide go to the add-in.
  forms::User::Get().Answer("Module");
  doc.fgTree.UserMouseDown(forms::vbRightButton, 10, 10);
  // Three components from Example plus the one added by the Module command.
  EXPECT_EQ(mVbe->VBProjects().Item("Shop")->VBComponents().Count(), 4);
  for (const char* item :
       {"Procedure Builder", "Property Builder", "Collection Builder", "Enum Builder", "Hide"}) {
    forms::User::Get().Answer(item);
    doc.fgTree.UserMouseDown(forms::vbRightButton, 10, 10);
  }
  // The menu's Collection Builder item sends ShowClassBuilder.
  EXPECT_EQ(connect.calls,
            (std::vector<std::string>{"ShowProcedureBuilder", "ShowPropertyBuilder",
                                      "ShowClassBuilder", "ShowEnum", "HideProjectExplorer"}));
  EXPECT_FALSE(doc.CheckEnableButtonADD("Add Nothing"));
  EXPECT_TRUE(doc.CheckEnableButtonADD("Add Form"));
}

TEST_F(DocumentTest, ATipShowsTheWholeTextOfARowThatDoesNotFit) {
  udProjectExplorer& doc = Example();
  doc.btnExpand_Click();
  doc.fgTree.SetTopRow(0);
  // A width of 1500 is narrow enough that "Form_Load [Proc]" does not fit but "Forms" does.
  doc.fgTree.SetColWidth(0, 1500);
  const int32_t longRow = RowOf(doc, "Form_Load [Proc]");
  const int32_t shortRow = RowOf(doc, "Forms");
  doc.fgTree.UserMouseMove(10, doc.fgTree.RowY(longRow));
  EXPECT_EQ(doc.fgTree.ToolTipText(), "Form_Load [Proc]");
  doc.fgTree.UserMouseMove(20, doc.fgTree.RowY(longRow));
  EXPECT_EQ(doc.fgTree.ToolTipText(), "Form_Load [Proc]") << "the same row: nothing changes";
  doc.fgTree.UserMouseMove(10, doc.fgTree.RowY(shortRow));
  EXPECT_EQ(doc.fgTree.ToolTipText(), "");
  // Above the rows, the last tip stays, and it is empty here because the previous move was over
  // the short row.
  doc.fgTree.UserMouseMove(10, -5);
  EXPECT_EQ(doc.fgTree.ToolTipText(), "") << "off the rows the last tip stays";
}

}  // namespace
}  // namespace brevanto
