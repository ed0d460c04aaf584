#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/code/mglobals.h"
#include "platform/vb/strings.h"
#include "platform/vbide/designer.h"

#include "testing/explorer_world.h"
#include "testing/vb_shapes.h"

namespace brevanto {
namespace {

using testing::AllRows;
using testing::Captions;
using testing::ExplorerTest;
using Start = testing::ExplorerStart;

class ConformityTest : public ExplorerTest {
 protected:
  // Two projects, one saved, each with a few components; the explorer shown, by its button once
  // they are there, or by the add-in before the first of them is added (at the connection or at
  // that add).
  udProjectExplorer& Example(Start start = Start::ByButton) {
    if (start != Start::ByButton) ConnectAsShownLastSession(start);
    auto shop = NewProject("Shop");
    AddComponent(
        *shop, vbide::vbext_ct_StdModule, "modMain",
        "Option Explicit\r\nPrivate x As Long\r\n\r\nSub Main()\r\n    x = 1\r\nEnd Sub\r\n"
        "Sub Second()\r\nEnd Sub\r\nSub Third()\r\nEnd Sub");
    AddComponent(*shop, vbide::vbext_ct_ClassModule, "CItem",
                 "Public Property Get Value() As Long\r\nEnd Property");
    AddComponent(*shop, vbide::vbext_ct_StdModule, "modTools", "Sub Tool()\r\nEnd Sub");
    SaveProject(*shop, "Shop.vbp");
    auto tools = NewProject("Tools");
    AddComponent(*tools, vbide::vbext_ct_StdModule, "modA", "Sub A()\r\nEnd Sub");
    mVbe->SetActiveVBProject(shop);
    mVbe->SetSelectedVBComponent(shop->VBComponents().Item("modMain"));
    if (start == Start::ByButton) return ShownExplorer();
    return *mDoc;
  }

  std::shared_ptr<vbide::VBProject> Shop() { return mVbe->VBProjects().Item("Shop"); }

  // The caret in a component's code window, as the person puts it there.
  void Caret(const std::string& component, int32_t line) {
    auto pane = Shop()->VBComponents().Item(component)->CodeModule()->CodePane();
    pane->Show();
    pane->SetSelection(line, 1, line, 1);
  }

  std::string Switches() const {
    std::string s;
    for (bool on : {gEventCode->RunEvents(), gEventCode->RunEventsProject(),
                    gEventCode->RunEventsComponent(), gEventCode->RunEventsCode()})
      s += on ? "1" : "0";
    return s;
  }
};

class SessionTest : public ConformityTest, public ::testing::WithParamInterface<Start> {};

INSTANTIATE_TEST_SUITE_P(EveryStart, SessionTest,
                         ::testing::Values(Start::ByButton, Start::WithTheConnection,
                                           Start::ByAnAdd),
                         ::testing::PrintToStringParamName());

// Each change as the person makes it in the IDE, the explorer told of it only by the watchers
// and the IDE's own events, before any of its buttons is used: once the reports have come
// through, the grid is what a full read gives.
TEST_P(SessionTest, AfterEachChangeOfTheIdeTheGridIsWhatAFullReadGives) {
  StartWatchers();
  udProjectExplorer& doc = Example(GetParam());
  ASSERT_TRUE(doc.Visible());
  ASSERT_FALSE(mGlobals::gExplorerButtonsEnabled());
  Settle();
  ASSERT_EQ(AllRows(doc), Rebuilt());
  auto item = [&](const std::string& name) { return Shop()->VBComponents().Item(name); };
  auto code = [&](const std::string& name) { return item(name)->CodeModule(); };
  struct Change {
    const char* what;
    std::function<void()> change;
  };
  const Change changes[] = {
      {"a component added", [&] { AddComponent(*Shop(), 1, "modNew", "Sub N()\r\nEnd Sub"); }},
      {"two components trading names before the report comes",
       [&] {
         auto tools = item("modTools");
         item("modNew")->SetName("modSwap");
         tools->SetName("modNew");
         item("modSwap")->SetName("modTools");
       }},
      {"a component removed",
       [&] { Shop()->VBComponents().Remove(Shop()->VBComponents().Item("modTools")); }},
      {"a component renamed keeps its place", [&] { item("modMain")->SetName("modFirst"); }},
      {"a component renamed by case only", [&] { item("CItem")->SetName("CITEM"); }},
      {"a user control added from the Project menu",
       [&] { Shop()->VBComponents().Add(vbide::vbext_ct_UserControl)->Activate(); }},
      {"a property page and a user document added",
       [&] {
         Shop()->VBComponents().Add(vbide::vbext_ct_PropPage)->Activate();
         Shop()->VBComponents().Add(vbide::vbext_ct_DocObject)->Activate();
       }},
      {"a designer imported", [&] { AddDesigner(*Shop(), "dsrReport", "Sub R()\r\nEnd Sub"); }},
      {"a form with a handler typed before its control",
       [&] {
         AddComponent(*Shop(), vbide::vbext_ct_VBForm, "frmEdit",
                      "Private Sub cmdClear_Click()\r\nEnd Sub\r\nPrivate Sub Form_Load()\r\n"
                      "End Sub");
       }},
      {"the control placed: its handler becomes an event procedure",
       [&] {
         auto control = item("frmEdit")->Designer()->VBControls().Add("VB.CommandButton");
         control->Properties().Item("Name").SetValue(vb::Variant("cmdClear"));
       }},
      {"the control renamed, its code following",
       [&] {
         item("frmEdit")
             ->Designer()
             ->VBControls()
             .Item("cmdClear")
             ->Properties()
             .Item("Name")
             .SetValue(vb::Variant("cmdReset"));
         auto form = code("frmEdit");
         form->ReplaceLine(form->ProcBodyLine("cmdClear_Click", vbide::vbext_pk_Proc),
                           "Private Sub cmdReset_Click()");
       }},
      {"the control removed: the handler is a procedure again",
       [&] {
         auto designer = item("frmEdit")->Designer();
         designer->VBControls().Remove(designer->VBControls().Item("cmdReset"));
       }},
      {"a control placed and a module added before either is reported",
       [&] {
         auto control = item("frmEdit")->Designer()->VBControls().Add("VB.CommandButton");
         control->Properties().Item("Name").SetValue(vb::Variant("cmdReset"));
         AddComponent(*Shop(), vbide::vbext_ct_StdModule, "modAfter", "Sub After()\r\nEnd Sub");
       }},
      {"a project added",
       [&] {
         auto extra = NewProject("Extra");
         AddComponent(*extra, vbide::vbext_ct_ClassModule, "CExtra", "Sub E()\r\nEnd Sub");
         mVbe->SetActiveVBProject(Shop());
         mVbe->SetSelectedVBComponent(item("CITEM"));
       }},
      {"a project opened from its file into the group",
       [&] {
         OpenProjectFile("Other", "Sub O()\r\nEnd Sub\r\n");
         mVbe->SetActiveVBProject(Shop());
         mVbe->SetSelectedVBComponent(item("CITEM"));
       }},
      {"a second project of its name and file name opened, from another folder",
       [&] { OpenProjectFile("Other", "Sub O2()\r\nEnd Sub\r\n", "elsewhere", "modElse"); }},
      {"a module of the second one renamed by case",
       [&] {
         mVbe->VBProjects()
             .Item(mVbe->VBProjects().Count())
             ->VBComponents()
             .Item("modElse")
             ->SetName("MODELSE");
       }},
      {"a project of the group opened again from its file",
       [&] {
         Shop()->VBComponents().Item("modFirst")->SetName("MODFIRST");
         mVbe->Open(Shop()->FileName());
         Shop()->VBComponents().Item("MODFIRST")->SetName("modFirst");
       }},
      {"a procedure typed right after a project is opened",
       [&] {
         OpenProjectFile("Later", "Sub L()\r\nEnd Sub\r\n");
         code("modFirst")->InsertLines(4, "Sub Early()\r\nEnd Sub");
         KeyIn(*item("modFirst"), 5);
       }},
      {"a form, an MDI form and a class added to the opened project",
       [&] {
         auto other = mVbe->VBProjects().Item("Other");
         other->VBComponents().Add(vbide::vbext_ct_VBForm)->Activate();
         other->VBComponents().Add(vbide::vbext_ct_VBMDIForm)->Activate();
         other->VBComponents().Add(vbide::vbext_ct_ClassModule)->Activate();
       }},
      {"a procedure typed in a project that is not the active one",
       [&] {
         // Its code window is open; the person picked a component of the other project in the
         // Project window, and types on in the code window.
         auto extra = mVbe->VBProjects().Item("Extra");
         auto module = extra->VBComponents().Item("CExtra")->CodeModule();
         module->CodePane()->Show();
         Settle();
         mVbe->SetActiveVBProject(Shop());
         mVbe->SetSelectedVBComponent(item("CITEM"));
         module->InsertLines(module->CountOfLines() + 1, "Sub Typed()\r\nEnd Sub");
         KeyIn(*extra->VBComponents().Item("CExtra"), module->CountOfLines(), true);
       }},
      {"a project removed", [&] { mVbe->VBProjects().Remove(mVbe->VBProjects().Item("Tools")); }},
      {"every earlier component gone and a new one added",
       [&] {
         auto extra = mVbe->VBProjects().Item("Extra");
         extra->VBComponents().Remove(extra->VBComponents().Item("CExtra"));
         AddComponent(*extra, vbide::vbext_ct_StdModule, "modLate", "Sub L()\r\nEnd Sub");
         mVbe->SetActiveVBProject(Shop());
         mVbe->SetSelectedVBComponent(item("CITEM"));
       }},
      {"a procedure typed at the end, the caret in it",
       [&] {
         code("modFirst")
             ->InsertLines(code("modFirst")->CountOfLines() + 1,
                           "Sub Fourth()\r\n    x = 4\r\nEnd Sub");
         KeyIn(*item("modFirst"), code("modFirst")->CountOfLines() - 1);
       }},
      {"a line added in the declarations",
       [&] {
         code("modFirst")->InsertLines(2, "Private y As Long");
         KeyIn(*item("modFirst"), 2);
       }},
      {"a line added inside a procedure",
       [&] {
         code("modFirst")->InsertLines(6, "    x = 2");
         KeyIn(*item("modFirst"), 6);
       }},
      {"a procedure below the caret deleted, more code after it",
       [&] {
         code("modFirst")
             ->DeleteLines(code("modFirst")->ProcStartLine("Second", vbide::vbext_pk_Proc), 2);
         KeyIn(*item("modFirst"), 5);
       }},
      {"the last procedures deleted, the caret in the one that now ends the module",
       [&] {
         auto module = code("modFirst");
         const int32_t third = module->ProcStartLine("Third", vbide::vbext_pk_Proc);
         module->DeleteLines(third, module->CountOfLines() - third + 1);
         KeyIn(*item("modFirst"), 5);
       }},
      {"a procedure renamed where it stands",
       [&] {
         const int32_t body = code("modFirst")->ProcBodyLine("Main", vbide::vbext_pk_Proc);
         code("modFirst")->ReplaceLine(body, "Sub Start()");
         KeyIn(*item("modFirst"), body);
       }},
      {"every project closed and another opened, as Open Project does",
       [&] {
         while (mVbe->VBProjects().Count() > 0)
           mVbe->VBProjects().Remove(mVbe->VBProjects().Item(1));
         OpenProjectFile("Next", "Sub N()\r\nEnd Sub\r\n");
       }},
  };
  for (const Change& c : changes) {
    const std::string before = SelectedKey(doc);
    c.change();
    Settle();
    EXPECT_EQ(AllRows(doc), Rebuilt()) << c.what;
    EXPECT_THAT(SelectionsAllowed(before), ::testing::Contains(SelectedKey(doc))) << c.what;
    EXPECT_EQ(Switches(), "1111") << c.what;
  }
}

// A procedure typed right after a project is opened into the group, before the project's report
// has come through: the key's report waits for it instead of being lost, and the tree shows the
// procedure without a Refresh, whichever project the code window belongs to.
TEST_P(SessionTest, AProcedureTypedRightAfterAProjectIsAddedIsShown) {
  StartWatchers();
  udProjectExplorer& doc = Example(GetParam());
  Settle();
  struct Case {
    const char* what;
    bool otherActive;  // the opened project becomes the active one
    bool keyReported;  // else only the project's report comes through
  };
  int counter = 0;
  for (const Case& c : {Case{"the code window's project active", false, true},
                        Case{"the opened project active", true, true},
                        Case{"the project's report alone", true, false}}) {
    const std::string name = "Opened" + std::to_string(++counter);
    OpenProjectFile(name, "Sub O()\r\nEnd Sub\r\n");
    if (c.otherActive) mVbe->SetActiveVBProject(mVbe->VBProjects().Item(name));
    auto module = Shop()->VBComponents().Item("modMain");
    const int32_t end = module->CodeModule()->CountOfLines();
    module->CodeModule()->InsertLines(end + 1,
                                      "Public Sub Zz" + std::to_string(counter) + "()\r\nEnd Sub");
    if (c.keyReported) {
      KeyIn(*module, end + 2, true);
    } else {
      module->CodeModule()->CodePane()->SetSelection(end + 2, 1, end + 2, 1);
    }
    Settle();
    EXPECT_EQ(AllRows(doc), Rebuilt()) << c.what;
    EXPECT_EQ(Switches(), "1111") << c.what;
  }
}

// A procedure typed, and before the key's report comes, another code window brought in front or
// the module renamed: the procedure is shown all the same, without another key in its module.
TEST_F(ConformityTest, AProcedureTypedBeforeAnotherChangeIsShown) {
  StartWatchers();
  udProjectExplorer& doc = Example();
  Settle();
  const auto typed = Shop()->VBComponents().Item("modMain");
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"a module added, its code window in front",
       [&] { Shop()->VBComponents().Add(vbide::vbext_ct_StdModule)->Activate(); }},
      {"another module's code window brought in front",
       [&] { Shop()->VBComponents().Item("modTools")->CodeModule()->CodePane()->Show(); }},
      {"the module renamed", [&] { typed->SetName("modRenamed"); }},
  };
  int counter = 0;
  for (const Case& c : cases) {
    const auto module = typed->CodeModule();
    const int32_t end = module->CountOfLines();
    module->InsertLines(end + 1, "Sub Typed" + std::to_string(++counter) + "()\r\nEnd Sub");
    KeyIn(*typed, end + 2);
    c.change();
    Settle();
    EXPECT_EQ(AllRows(doc), Rebuilt()) << c.what;
  }
}

// A module picked in the Project window, shorter than the line of the caret in the code window
// in front, and then a report of the project: the module is compared with the model without that
// caret, which is another module's, and no error comes up.
TEST_F(ConformityTest, AModuleSelectedBehindTheCodeWindowIsReadWithoutItsCaret) {
  udProjectExplorer& doc = Example();
  Caret("modMain", 9);
  Settle();
  mVbe->SetSelectedVBComponent(Shop()->VBComponents().Item("modTools"));
  gEventCode->Report(kTreeProject);
  Settle();
  EXPECT_EQ(AllRows(doc), Rebuilt());
}

// Edits around shapes the procedure list reads with care, each followed by the key that reports
// it: a declaration repeated under #If ... #Else, and a procedure pasted again above itself.
TEST_F(ConformityTest, EditsAroundRepeatedDeclarationsFollowTheFullRead) {
  StartWatchers();
  auto project = NewProject("Shapes");
  auto module = AddComponent(
      *project, vbide::vbext_ct_StdModule, "modShapes",
      "Option Explicit\r\n#If Win64 Then\r\nPrivate Sub Tick(ByVal n As LongPtr)\r\n#Else\r\n"
      "Private Sub Tick(ByVal n As Long)\r\n#End If\r\n    n = n + 1\r\nEnd Sub\r\n"
      "Sub Other()\r\nEnd Sub\r\nSub Last()\r\nEnd Sub");
  udProjectExplorer& doc = ShownExplorer();
  auto code = module->CodeModule();
  struct Change {
    const char* what;
    std::function<int32_t()> change;  // the caret's line afterwards
  };
  const Change changes[] = {
      {"a line inside the repeated procedure",
       [&] {
         code->InsertLines(7, "    n = n * 2");
         return 7;
       }},
      {"a line between the two copies",
       [&] {
         code->InsertLines(4, "' 32 bits");
         return 4;
       }},
      {"a procedure pasted again above itself",
       [&] {
         const int32_t other = code->ProcStartLine("Other", vbide::vbext_pk_Proc);
         code->InsertLines(other, "Sub Other()\r\n    Debug.Print 1\r\nEnd Sub");
         return other + 1;
       }},
      {"the pasted copy taken away",
       [&] {
         const int32_t other = code->ProcStartLine("Other", vbide::vbext_pk_Proc);
         code->DeleteLines(other, 3);
         return other;
       }},
      {"the #Else copy taken away with its #If",
       [&] {
         code->DeleteLines(2, 1);
         code->DeleteLines(3, 3);
         return 3;
       }},
  };
  for (const Change& c : changes) {
    const int32_t caret = c.change();
    KeyIn(*module, caret);
    Settle();
    EXPECT_EQ(AllRows(doc), Rebuilt()) << c.what;
  }
}

// A component renamed by case alone is shown under its new name, and the events after it find
// nothing to redraw: the nodes the person opened stay open.
TEST_F(ConformityTest, ACaseOnlyRenameIsTakenOnceAndTheOpenNodesStay) {
  udProjectExplorer& doc = Example();
  Shop()->VBComponents().Item("CItem")->SetName("CITEM");
  gEventCode->Fire(kTreeProject);
  ASSERT_EQ(AllRows(doc), Rebuilt());
  const int32_t group = doc.fgTree.FindRow(vb::Variant("Class Modules"), 0, kColCaption);
  ASSERT_GT(group, 0);
  doc.fgTree.UserToggleNode(group);
  ASSERT_EQ(doc.fgTree.IsCollapsed(group), forms::flexOutlineExpanded);
  const std::vector<std::string> rows = AllRows(doc);
  for (int i = 0; i < 3; ++i) gEventCode->Fire(kTreeProject);
  EXPECT_EQ(AllRows(doc), rows);
  EXPECT_EQ(doc.fgTree.IsCollapsed(group), forms::flexOutlineExpanded);

  // A change that redraws the grid keeps it open too.
  AddComponent(*Shop(), vbide::vbext_ct_ClassModule, "CMore");
  gEventCode->Fire(kTreeProject);
  EXPECT_EQ(AllRows(doc), Rebuilt());
  EXPECT_EQ(
      doc.fgTree.IsCollapsed(doc.fgTree.FindRow(vb::Variant("Class Modules"), 0, kColCaption)),
      forms::flexOutlineExpanded);
}

// The project of the group opened again from its file after a component was added and another
// renamed by case alone: the IDE brings the open project forward, and the tree keeps the new
// spelling.
TEST_F(ConformityTest, ACaseOnlyRenameStaysWhenTheProjectIsOpenedAgain) {
  udProjectExplorer& doc = Example();
  Shop()->VBComponents().Add(vbide::vbext_ct_StdModule);
  Shop()->VBComponents().Item("modMain")->SetName("MODMAIN");
  Settle();
  mVbe->Open(Shop()->FileName());
  Settle();
  EXPECT_EQ(AllRows(doc), Rebuilt());
  const std::vector<std::string> captions = Captions(doc);
  EXPECT_NE(std::find(captions.begin(), captions.end(), "    MODMAIN"), captions.end());
  EXPECT_EQ(std::find(captions.begin(), captions.end(), "    modMain"), captions.end());
}

// Rows that come or go above the selected row while the explorer follows an edit in place: the
// selected item stays selected; when its own row goes, the selection goes where a Refresh puts
// it.
TEST_F(ConformityTest, TheSelectionStaysOnItsItemWhenRowsComeOrGoAboveIt) {
  udProjectExplorer& doc = Example();
  doc.btnExpand_Click();
  auto selectedKey = [&] {
    const int32_t row = doc.fgTree.Row();
    return row >= 0 ? doc.fgTree.TextMatrix(row, kColKey) : std::string();
  };
  auto code = Shop()->VBComponents().Item("modMain")->CodeModule();
  struct Step {
    const char* what;
    const char* select;  // the caption of the row the person selects first, if any
    std::function<void()> edit;
    std::string selected;  // empty: where a Refresh puts it
  };
  const Step steps[] = {
      {"a procedure typed above the selected component", "modTools",
       [&] { code->InsertLines(4, "Sub Typed()\r\nEnd Sub\r\nSub More()\r\nEnd Sub"); },
       "Shop[Shop.vbp].1.modTools"},
      {"one taken away again", nullptr, [&] { code->DeleteLines(6, 2); },
       "Shop[Shop.vbp].1.modTools"},
      {"the selected procedure taken away", "Typed [Proc]", [&] { code->DeleteLines(4, 2); }, ""},
  };
  for (const Step& step : steps) {
    if (step.select != nullptr)
      doc.fgTree.UserSelect(doc.fgTree.FindRow(vb::Variant(step.select), 0, kColCaption));
    step.edit();
    Caret("modMain", 2);
    mVbe->SetSelectedVBComponent(Shop()->VBComponents().Item("modMain"));
    gEventCode->Fire(kTreeProject);
    ASSERT_EQ(AllRows(doc), Rebuilt()) << step.what;
    std::string expected = step.selected;
    if (expected.empty()) {
      mFresh->SelectCurrentItem();
      expected = mFresh->fgTree.TextMatrix(mFresh->fgTree.Row(), kColKey);
    }
    EXPECT_EQ(selectedKey(), expected) << step.what;
  }
  // The selected rows, the last of the grid, go with their component while the IDE selects
  // nothing: the first row is selected, as after a Refresh.
  doc.fgTree.UserSelect(doc.fgTree.FindRow(vb::Variant("A [Proc]"), 0, kColCaption));
  mVbe->SetSelectedVBComponent(nullptr);
  auto tools = mVbe->VBProjects().Item("Tools");
  tools->VBComponents().Remove(tools->VBComponents().Item("modA"));
  Settle();
  ASSERT_EQ(AllRows(doc), Rebuilt());
  EXPECT_EQ(selectedKey(), "Shop[Shop.vbp]");
}

// A change of the IDE costs the explorer the rows it changes: no row that stands for the same
// item before and after a change is drawn again (a mark put on every row before the change stays
// on each of them), and the grid is what a full read gives.
TEST_F(ConformityTest, AChangeDrawsOnlyTheRowsItChanges) {
  udProjectExplorer& doc = Example();
  auto tools = [&] { return mVbe->VBProjects().Item("Tools"); };
  struct Change {
    const char* what;
    std::function<void()> change;
  };
  const Change changes[] = {
      {"a module added", [&] { AddComponent(*Shop(), 1, "modNew", "Sub N()\r\nEnd Sub"); }},
      {"a module added in the middle of the group's rows",
       [&] { AddComponent(*tools(), 1, "modB", "Sub B()\r\nEnd Sub"); }},
      {"a form added: its group comes", [&] { AddComponent(*Shop(), 5, "frmNew"); }},
      {"a module renamed", [&] { Shop()->VBComponents().Item("modTools")->SetName("modKit"); }},
      {"a class renamed by case", [&] { Shop()->VBComponents().Item("CItem")->SetName("CITEM"); }},
      {"a module removed",
       [&] { Shop()->VBComponents().Remove(Shop()->VBComponents().Item("modNew")); }},
      {"the only form removed: its group goes",
       [&] { Shop()->VBComponents().Remove(Shop()->VBComponents().Item("frmNew")); }},
      {"a project added", [&] { AddComponent(*NewProject("Extra"), 2, "CExtra"); }},
      {"a project renamed in the Properties window, whose watcher reports it",
       [&] {
         tools()->SetName("Toolbox");
         gEventCode->Report(kTreeProject);
       }},
      {"a project removed", [&] { mVbe->VBProjects().Remove(mVbe->VBProjects().Item("Extra")); }},
  };
  for (const Change& c : changes) {
    std::set<std::string> before;
    for (int32_t row = 0; row < doc.fgTree.Rows(); ++row) {
      doc.fgTree.SetRowData(row, vb::Variant("drawn before"));
      before.insert(doc.fgTree.TextMatrix(row, kColKey));
    }
    c.change();
    mVbe->SetActiveVBProject(Shop());
    mVbe->SetSelectedVBComponent(Shop()->VBComponents().Item("modMain"));
    Settle();
    ASSERT_EQ(AllRows(doc), Rebuilt()) << c.what;
    for (int32_t row = 0; row < doc.fgTree.Rows(); ++row) {
      if (before.count(doc.fgTree.TextMatrix(row, kColKey)) == 0) continue;
      EXPECT_EQ(doc.fgTree.RowData(row).ToString(), "drawn before")
          << c.what << ": " << doc.fgTree.TextMatrix(row, kColKey);
    }
  }
}

TEST_F(ConformityTest, TheMemberAtTheCaretIsSelected) {
  udProjectExplorer& doc = Example();
  Caret("modMain", 5);
  gEventCode->Fire(kTreeCode);
  EXPECT_EQ(doc.fgTree.TextMatrix(doc.fgTree.Row(), kColCaption), "Main [Proc]");
  EXPECT_EQ(doc.fgTree.TopRow(), doc.fgTree.Row());
  EXPECT_FALSE(doc.fgTree.RowHidden(doc.fgTree.Row())) << "its group and project were opened";
  EXPECT_TRUE(doc.btmObject.Enabled() == false) << "View Object follows the row: a module";

  // With AutoPosition 0 the selection goes to the component selected in the IDE, after an event
  // and after a Refresh alike.
  gAppSettings->SaveSetting(kExplorerSettings, "AutoPosition", "0");
  Caret("modMain", 8);
  gEventCode->Fire(kTreeCode);
  EXPECT_EQ(doc.fgTree.TextMatrix(doc.fgTree.Row(), kColCaption), "modMain");
  doc.fgTree.UserSelect(0);
  doc.btnRefresh_Click();
  EXPECT_EQ(doc.fgTree.TextMatrix(doc.fgTree.Row(), kColCaption), "modMain");
}

// A component picked in the Project window while a code window of another project's component
// of the same name is in front: the picked one is selected, not its namesake whose code shows.
TEST_F(ConformityTest, AComponentPickedBesideTheCodeOfItsNamesakeIsTheOneSelected) {
  udProjectExplorer& doc = Example();
  auto tools = mVbe->VBProjects().Item("Tools");
  auto picked = AddComponent(*tools, vbide::vbext_ct_StdModule, "modMain", "Sub B()\r\nEnd Sub");
  Settle();
  Caret("modMain", 5);
  mVbe->SetActiveVBProject(tools);
  mVbe->SetSelectedVBComponent(picked);
  gEventCode->Fire(kTreeComponent);
  const std::string key = SelectedKey(doc);
  EXPECT_TRUE(key.starts_with("Tools") && key.ends_with(".modMain")) << key;
  doc.btnRefresh_Click();
  EXPECT_EQ(SelectedKey(doc), key) << "after a Refresh";
}

// The caret on the line after the module's last line break, where the code window lets it stand:
// it is in the last procedure, whose lines run to the module's end.
TEST_F(ConformityTest, TheCaretAfterTheLastLineBreakSelectsTheLastProcedure) {
  udProjectExplorer& doc = Example();
  auto code = Shop()->VBComponents().Item("modMain")->CodeModule();
  Caret("modMain", code->CountOfLines() + 1);
  gEventCode->Fire(kTreeCode);
  EXPECT_EQ(doc.fgTree.TextMatrix(doc.fgTree.Row(), kColCaption), "Third [Proc]");
  doc.btnRefresh_Click();
  EXPECT_EQ(doc.fgTree.TextMatrix(doc.fgTree.Row(), kColCaption), "Third [Proc]")
      << "after a Refresh";
}

TEST_F(ConformityTest, EventsItHasNoModelForOrReceivesWhileBusyChangeNothing) {
  // Before the first show: nothing, and the switches stay as they were.
  gEventCode = std::make_shared<clsEventCODE>();
  mDoc = std::make_unique<udProjectExplorer>();
  mDoc->VBInstance(mVbe.get());
  mDoc->SetTreeVBA(gEventCode);
  gEventCode->RunEvents(false);
  gEventCode->RunEventsCode(false);
  gEventCode->Fire(kTreeCode);
  EXPECT_EQ(Switches(), "0110");
  EXPECT_EQ(mDoc->fgTree.Rows(), 0);
  mDoc.reset();

  udProjectExplorer& doc = Example();
  doc.Hidden();
  EXPECT_FALSE(doc.mProjects());
  EXPECT_EQ(Switches(), "0000");
  EXPECT_FALSE(mGlobals::gProjectExplorerVisible());
  const std::vector<std::string> hidden = AllRows(doc);
  AddComponent(*Shop(), vbide::vbext_ct_StdModule, "modLater");
  gEventCode->Fire(kTreeProject);
  EXPECT_EQ(AllRows(doc), hidden);
  EXPECT_EQ(Switches(), "0000");

  // Shown again, it reads the IDE afresh without any event.
  doc.Shown();
  EXPECT_EQ(AllRows(doc), Rebuilt());
  EXPECT_EQ(Switches(), "1111");

  // Any other kind of event is ignored and re-arms nothing.
  gEventCode->SetAllSwitches(false);
  doc.cTreeVBA_Tree(7, 2);
  EXPECT_EQ(Switches(), "0000");
}

TEST_F(ConformityTest, WithoutAnActiveProjectOrSelectionTheExplorerIsReadAgainWhole) {
  udProjectExplorer& doc = Example();
  mVbe->SetSelectedVBComponent(nullptr);
  AddComponent(*mVbe->VBProjects().Item("Tools"), vbide::vbext_ct_StdModule, "modB");
  mVbe->SetSelectedVBComponent(nullptr);
  gEventCode->Fire(kTreeProject);
  EXPECT_EQ(AllRows(doc), Rebuilt());
  EXPECT_EQ(doc.fgTree.Row(), 0);
}

// Projects of one shown name: two of one name and one file name from two folders, and two never
// saved of one name. Each is a project row of its own with its own components, through changes
// of either and the closing of the first, as a full read shows them; a row opens its own
// project's code.
TEST_F(ConformityTest, ProjectsOfOneShownNameAreEachARowOfTheirOwn) {
  auto first = OpenProjectFile("Project1", "Sub A()\r\nEnd Sub\r\n", "a", "modA");
  auto twin = NewProject("Twin");
  AddComponent(*twin, vbide::vbext_ct_StdModule, "modOne", "Sub One()\r\nEnd Sub");
  udProjectExplorer& doc = ShownExplorer();
  std::shared_ptr<vbide::VBProject> second, otherTwin;
  // Each project row with the components below it.
  auto outline = [&] {
    std::vector<std::string> projects;
    for (int32_t row = 0; row < doc.fgTree.Rows(); ++row) {
      const int16_t level = doc.fgTree.RowOutlineLevel(row);
      if (level == kLevelProject) projects.push_back(doc.fgTree.TextMatrix(row, kColCaption) + ":");
      if (level == kLevelComponent)
        projects.back() += " " + doc.fgTree.TextMatrix(row, kColCaption);
    }
    return projects;
  };
  using Outline = std::vector<std::string>;
  struct Change {
    const char* what;
    std::function<void()> change;
    Outline projects;
  };
  const Change changes[] = {
      {"a second Project1 opened from another folder",
       [&] { second = OpenProjectFile("Project1", "Sub B()\r\nEnd Sub\r\n", "b", "modB"); },
       {"Project1[Project1.vbp]: modA", "Twin: modOne", "Project1[Project1.vbp]: modB"}},
      {"a second Twin",
       [&] {
         otherTwin = mVbe->VBProjects().Add(vbide::vbext_pt_StandardExe);
         otherTwin->SetName("Twin");
         AddComponent(*otherTwin, vbide::vbext_ct_StdModule, "modTwo", "Sub Two()\r\nEnd Sub");
       },
       {"Project1[Project1.vbp]: modA", "Twin: modOne", "Project1[Project1.vbp]: modB",
        "Twin: modTwo"}},
      {"a module added to the second Project1 and to the first Twin",
       [&] {
         AddComponent(*second, vbide::vbext_ct_StdModule, "modMore");
         AddComponent(*twin, vbide::vbext_ct_StdModule, "modThree");
       },
       {"Project1[Project1.vbp]: modA", "Twin: modOne modThree",
        "Project1[Project1.vbp]: modB modMore", "Twin: modTwo"}},
      {"a module of each Project1 renamed by case",
       [&] {
         first->VBComponents().Item("modA")->SetName("MODA");
         second->VBComponents().Item("modB")->SetName("MODB");
       },
       {"Project1[Project1.vbp]: MODA", "Twin: modOne modThree",
        "Project1[Project1.vbp]: MODB modMore", "Twin: modTwo"}},
      {"the first of each closed",
       [&] {
         mVbe->VBProjects().Remove(first);
         mVbe->VBProjects().Remove(twin);
       },
       {"Project1[Project1.vbp]: MODB modMore", "Twin: modTwo"}},
  };
  for (const Change& c : changes) {
    c.change();
    mVbe->SetActiveVBProject(mVbe->VBProjects().Item(1));
    mVbe->SetSelectedVBComponent(mVbe->VBProjects().Item(1)->VBComponents().Item(1));
    Settle();
    EXPECT_EQ(AllRows(doc), Rebuilt()) << c.what;
    EXPECT_EQ(outline(), c.projects) << c.what;
    // While both Twins are open, the row of the second one's module opens that module.
    if (mVbe->VBProjects().Count() < 4) continue;
    doc.btnExpand_Click();
    doc.fgTree.UserDblClick(doc.fgTree.FindRow(vb::Variant("modTwo"), 0, kColCaption));
    ASSERT_TRUE(mVbe->ActiveCodePane()) << c.what;
    EXPECT_EQ(mVbe->ActiveCodePane()->CodeModule()->Parent(),
              otherTwin->VBComponents().Item("modTwo"))
        << c.what;
  }
}

// A control placed on a form, taking the name of a handler of its code, and before the report
// the form's project is given another key: renamed, or the first project of its shown name
// closed. The form's rows follow the control all the same.
TEST_F(ConformityTest, AControlPlacedIsFollowedThoughItsProjectIsRekeyedBeforeTheReport) {
  StartWatchers();
  udProjectExplorer& doc = Example();
  const auto shop = Shop();
  const auto tools = mVbe->VBProjects().Item("Tools");
  auto twin = NewProject("Twin");
  twin->SetName("Tools");
  struct Case {
    const char* what;
    std::shared_ptr<vbide::VBProject> project;
    std::function<void()> rekey;
  };
  const Case cases[] = {
      {"its project renamed", shop,
       [&] {
         shop->SetName("Store");
         gEventCode->Report(kTreeProject);
       }},
      {"the first project of its shown name closed", twin,
       [&] { mVbe->VBProjects().Remove(tools); }},
  };
  for (const Case& c : cases) {
    auto form = AddComponent(*c.project, vbide::vbext_ct_VBForm, "frmGo",
                             "Private Sub cmdGo_Click()\r\nEnd Sub");
    Settle();
    auto control = form->Designer()->VBControls().Add("VB.CommandButton");
    control->Properties().Item("Name").SetValue(vb::Variant("cmdGo"));
    c.rekey();
    Settle();
    EXPECT_EQ(AllRows(doc), Rebuilt()) << c.what;
  }
}

// A read of the IDE that lets a timer of the broker fire in the middle: the event is handled on
// the model as far as it is read, and the read ends with the whole IDE.
TEST_F(ConformityTest, ATimerFiringDuringAReadLeavesTheExplorerWhole) {
  udProjectExplorer& doc = Example();
  for (int i = 0; i < 5; ++i)
    AddComponent(*Shop(), vbide::vbext_ct_StdModule, "modMore" + std::to_string(i));
  Caret("modMain", 5);
  gEventCode->Report(kTreeCode);
  gEventCode->Report(kTreeProject);  // rides along with the code report
  win::Sleep(200);                   // due, not yet run
  doc.btnRefresh_Click();
  EXPECT_EQ(gEventCode->PendingTimers(), 0u) << "it fired during the read";
  EXPECT_EQ(AllRows(doc), Rebuilt());
  EXPECT_EQ(Switches(), "1111");
  EXPECT_TRUE(mGlobals::gExplorerButtonsEnabled());
}

// One change of the property below: its kind and three numbers that pick what it acts on.
struct ConformityOp {
  int kind;
  int a, b, c;
  bool reported;  // the reports come through before the next change
};

[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const ConformityOp& op) {
  return out << "{" << op.kind << " " << op.a << " " << op.b << " " << op.c
             << (op.reported ? "" : " -") << "}";
}

// Whatever the person does in the IDE, in a session that showed the explorer by its button or
// by the add-in, each change reaches the explorer through the watchers and the IDE's own events,
// before any of its buttons is used, and leaves the grid as a full read of the IDE would draw it,
// with every node the person had opened and that is still there open, and the selection on the
// item it was on or where a Refresh puts it. The changes include projects of one name and file
// name, renames by case alone, a project opened again and a procedure typed right after a project
// came, and components that trade names; and several changes may come before their reports do: a
// component added and renamed, removed and another given its name, a project removed and another
// of its name added, several edits of one module (procedures renamed by case alone among them),
// the caret put elsewhere, code windows closed and components picked in the Project window.
RC_GTEST_FIXTURE_PROP(ConformityTest, ReconciliationEqualsAFullRead, ()) {
  enum Kind {
    kAdd,
    kRemove,
    kRename,
    kRenameCase,
    kAddProject,
    kRemoveProject,
    kPlaceControl,
    kRenameControl,
    kOpenNode,
    kInsert,
    kDelete,
    kLine,
    kRenameProcedure,
    kRenameProcedureCase,
    kSelect,
    kCaretLeaves,
    kCloseWindow,
    kTwin,
    kOpenAgain,
    kTypeAfterProjectAdd,
    kRenameProject,
    kTradeNames,
    kCopyLast,
    kKinds
  };
  using Op = ConformityOp;
  // The sequence is kept short; each change is drawn from the whole range of kinds (a generator
  // of numbers narrows its range with the size it is given).
  const auto ops = *rc::gen::scale(
      0.25,
      rc::gen::container<std::vector<Op>>(rc::gen::resize(
          100, rc::gen::build<Op>(
                   rc::gen::set(&Op::kind, rc::gen::inRange(0, static_cast<int>(kKinds))),
                   rc::gen::set(&Op::a, rc::gen::inRange(0, 1000)),
                   rc::gen::set(&Op::b, rc::gen::inRange(0, 1000)),
                   rc::gen::set(&Op::c, rc::gen::inRange(0, 1000)),
                   rc::gen::set(&Op::reported, rc::gen::map(rc::gen::inRange(0, 3),
                                                            [](int n) { return n != 0; }))))));
  constexpr int32_t kTypes[] = {vbide::vbext_ct_StdModule, vbide::vbext_ct_ClassModule,
                                vbide::vbext_ct_VBForm,    vbide::vbext_ct_UserControl,
                                vbide::vbext_ct_PropPage,  vbide::vbext_ct_DocObject,
                                vbide::vbext_ct_VBMDIForm};
  // The session starts any way: the explorer shown by its button once the first project is
  // there, or by the add-in, at the connection or with that project, and again at every add that
  // follows.
  const Start start = *rc::gen::element(Start::ByButton, Start::WithTheConnection, Start::ByAnAdd);
  StartWatchers();
  if (start != Start::ByButton) ConnectAsShownLastSession(start);
  // Opened from its file, so that it has its name when the add-in shows the explorer with it.
  auto first = OpenProjectFile("Q0", "Sub S0()\r\nEnd Sub\r\n");
  AddComponent(*first, vbide::vbext_ct_VBForm, "F0",
               "Private Sub cmdGo_Click()\r\nEnd Sub\r\nPrivate Sub Form_Load()\r\nEnd Sub");
  if (start == Start::ByButton) ShownExplorer();
  Settle();
  udProjectExplorer& doc = *mDoc;
  RC_ASSERT(doc.Visible());
  int counter = 1;
  // Since the reports last came through: the key selected before each change, and the nodes
  // open then, each with what it stands for in the IDE: its project, and for a group or a
  // component the components it showed.
  std::vector<std::string> selectedBefore;
  // The component of each row selected, and what its key has after the component's.
  std::vector<std::pair<std::weak_ptr<vbide::VBComponent>, std::string>> selectedItems;
  struct OpenNode {
    std::string key;
    std::weak_ptr<vbide::VBProject> project;
    std::vector<std::weak_ptr<vbide::VBComponent>> components;
  };
  std::vector<OpenNode> open;
  // The IDE project a row stands in, and the components of its group or component row.
  auto projectOf = [&](int32_t row) -> std::shared_ptr<cProjectes> {
    const int32_t root = doc.fgTree.GetNodeRow(row, forms::flexNTRoot);
    return doc.mProjects()->Find(doc.fgTree.TextMatrix(root < 0 ? row : root, kColKey));
  };
  auto nodeOf = [&](int32_t row) {
    OpenNode node{doc.fgTree.TextMatrix(row, kColKey), {}, {}};
    const auto record = projectOf(row);
    if (!record) return node;
    node.project = record->Ide();
    if (doc.fgTree.RowOutlineLevel(row) == kLevelProject) return node;
    // The key goes on from the project's: the group's type, then the component's name.
    const std::string rest = node.key.substr(std::min(node.key.size(), record->Key().size() + 1));
    const size_t dot = rest.find('.');
    const auto group = record->Find(rest.substr(0, dot));
    if (!group) return node;
    for (const auto& component : *group) {
      if (dot == std::string::npos || vb::EqualsNoCase(component->Name(), rest.substr(dot + 1)))
        node.components.push_back(component->Ide());
    }
    return node;
  };
  // Names that components and projects had and gave up, for later ones to take.
  std::vector<std::string> freedComponents;
  std::vector<std::string> freedProjects;
  // Once the reports have come through.
  auto check = [&] {
    Settle();
    RC_ASSERT(AllRows(doc) == Rebuilt());
    std::vector<std::string> allowed;
    for (const std::string& before : selectedBefore) {
      const std::vector<std::string> more = SelectionsAllowed(before);
      allowed.insert(allowed.end(), more.begin(), more.end());
    }
    // The item selected before, under the name its component has now.
    for (const auto& [weak, tail] : selectedItems) {
      const auto component = weak.lock();
      const auto project = component ? component->Project() : nullptr;
      if (project) {
        allowed.push_back(mFresh->ProjectKey(*project) + "." + std::to_string(component->Type()) +
                          "." + component->Name() + tail);
      }
    }
    RC_ASSERT(std::find(allowed.begin(), allowed.end(), SelectedKey(doc)) != allowed.end());
    // A node stays open while what it stands for is there: the project, and for a group or a
    // component one of the components it showed.
    for (const OpenNode& node : open) {
      const int32_t row = doc.fgTree.FindRow(vb::Variant(node.key), 0, kColKey, true);
      if (row < 0) continue;
      const OpenNode now = nodeOf(row);
      if (now.project.lock() != node.project.lock()) continue;
      const bool stays = std::any_of(node.components.begin(), node.components.end(), [&](auto& c) {
        return std::any_of(now.components.begin(), now.components.end(),
                           [&](auto& d) { return c.lock() && c.lock() == d.lock(); });
      });
      if (doc.fgTree.RowOutlineLevel(row) == kLevelProject || stays)
        RC_ASSERT(doc.fgTree.IsCollapsed(row) == forms::flexOutlineExpanded);
    }
    selectedBefore.clear();
    selectedItems.clear();
    open.clear();
  };
  for (const Op& op : ops) {
    std::vector<std::shared_ptr<vbide::VBProject>> projects(mVbe->VBProjects().begin(),
                                                            mVbe->VBProjects().end());
    auto project =
        projects.empty() ? nullptr : projects[static_cast<size_t>(op.a) % projects.size()];
    std::vector<std::shared_ptr<vbide::VBComponent>> components;
    if (project) components.assign(project->VBComponents().begin(), project->VBComponents().end());
    auto component =
        components.empty() ? nullptr : components[static_cast<size_t>(op.b) % components.size()];
    auto designer = component ? component->Designer() : nullptr;
    selectedBefore.push_back(SelectedKey(doc));
    if (const int32_t row = doc.fgTree.Row();
        row >= 0 && row < doc.fgTree.Rows() && doc.fgTree.RowOutlineLevel(row) >= kLevelComponent) {
      // The component's row above a member's, and the member's name after the component's key.
      const int32_t at = doc.fgTree.RowOutlineLevel(row) == kLevelComponent
                             ? row
                             : doc.fgTree.GetNodeRow(row, forms::flexNTParent);
      const OpenNode node = nodeOf(at);
      const std::string key = SelectedKey(doc);
      if (at >= 0 && node.components.size() == 1)
        selectedItems.emplace_back(node.components.front(), key.substr(node.key.size()));
    }
    for (int32_t row = 0; row < doc.fgTree.Rows(); ++row) {
      if (doc.fgTree.RowOutlineLevel(row) < kLevelMember &&
          doc.fgTree.IsCollapsed(row) == forms::flexOutlineExpanded)
        open.push_back(nodeOf(row));
    }
    // A name one of the freed ones, when one is drawn and no component of the project has it.
    auto freedName = [&](int pick) {
      if (freedComponents.empty() || !project) return std::string();
      const std::string name = freedComponents[static_cast<size_t>(pick) % freedComponents.size()];
      for (const auto& other : project->VBComponents())
        if (vb::EqualsNoCase(other->Name(), name)) return std::string();
      return name;
    };
    switch (op.kind) {
      case kAdd: {
        if (!project) continue;
        // As the Project menu adds one: it comes up at once, in its code window or designer.
        auto added = project->VBComponents().Add(kTypes[op.c % std::size(kTypes)]);
        added->Activate();
        if (op.c % 3 == 0) {
          added->CodeModule()->InsertLines(
              1, (*rc::gen::resize(8, rc::gen::exec(testing::Module))).Code());
          KeyIn(*added, 1 + op.a % added->CodeModule()->CountOfLines());
        }
        // Sometimes given at once a name another component gave up.
        if (const std::string name = freedName(op.b); op.c % 4 == 1 && !name.empty())
          added->SetName(name);
        break;
      }
      case kRemove:
        if (!component) continue;
        freedComponents.push_back(component->Name());
        project->VBComponents().Remove(component);
        break;
      case kRename: {
        // Anew, or to a name another component gave up.
        if (!component) continue;
        std::string name = freedName(op.c);
        if (op.c % 2 == 1 || name.empty()) name = "R" + std::to_string(counter++);
        const std::string old = component->Name();
        component->SetName(name);
        freedComponents.push_back(old);
        break;
      }
      case kTradeNames: {
        // Two components of the project, of one kind or two, trade names through a third before
        // the report comes.
        if (components.size() < 2) continue;
        auto other = components[static_cast<size_t>(op.c) % components.size()];
        if (other == component) continue;
        const std::string name = component->Name();
        component->SetName("X" + std::to_string(counter++));
        const std::string otherName = other->Name();
        other->SetName(name);
        component->SetName(otherName);
        break;
      }
      case kRenameCase: {
        if (!component) continue;
        const std::string name = component->Name();
        component->SetName(name == vb::UCase(name) ? vb::LCase(name) : vb::UCase(name));
        break;
      }
      case kAddProject: {
        // A new project, or one opened from its file into the group; sometimes under the name
        // of a project removed.
        const std::string name =
            op.c % 3 == 0 && !freedProjects.empty()
                ? freedProjects[static_cast<size_t>(op.b) % freedProjects.size()]
                : "Q" + std::to_string(counter++);
        if (op.c % 2 == 0) {
          OpenProjectFile(name, "Sub T()\r\nEnd Sub\r\n");
          break;
        }
        auto added = NewProject(name);
        AddComponent(*added, vbide::vbext_ct_StdModule, "M" + std::to_string(counter++),
                     "Sub T()\r\nEnd Sub");
        break;
      }
      case kRemoveProject:
        if (!project) continue;
        freedProjects.push_back(project->Name());
        mVbe->VBProjects().Remove(project);
        break;
      case kPlaceControl: {
        if (!designer) continue;
        // Sometimes named after a handler the form's code already has.
        auto control = designer->VBControls().Add("VB.CommandButton");
        const std::string name = op.c % 2 == 0 ? "cmdGo" : "cmd" + std::to_string(counter++);
        bool taken = false;
        for (const auto& other : designer->VBControls())
          taken = taken || vb::EqualsNoCase(other->Name(), name);
        if (!taken) control->Properties().Item("Name").SetValue(vb::Variant(name));
        break;
      }
      case kRenameControl: {
        if (!designer || designer->VBControls().Count() == 0) continue;
        auto control = designer->VBControls().Item(1 + op.c % designer->VBControls().Count());
        const std::string oldName = control->Name();
        const std::string newName = "cmd" + std::to_string(counter++);
        control->Properties().Item("Name").SetValue(vb::Variant(newName));
        // Its Click procedure follows, as the add-in rewrites it.
        auto module = component->CodeModule();
        for (int32_t line = 1; line <= module->CountOfLines(); ++line) {
          const std::string text = module->Lines(line, 1);
          const size_t at = text.find("Sub " + oldName + "_Click(");
          if (at != std::string::npos) {
            module->ReplaceLine(
                line, text.substr(0, at) + "Sub " + newName + text.substr(at + 4 + oldName.size()));
          }
        }
        break;
      }
      case kTwin: {
        // A project of the name (and file name) of one of the group: from another folder when
        // that one has a file, else a new project given its name.
        if (!project) continue;
        const std::string n = std::to_string(counter++);
        if (!project->FileName().empty()) {
          OpenProjectFile(project->Name(), "Sub W" + n + "()\r\nEnd Sub\r\n", "twin" + n, "W" + n);
          break;
        }
        auto twin = NewProject("T" + n);
        twin->SetName(project->Name());
        AddComponent(*twin, vbide::vbext_ct_StdModule, "W" + n, "Sub W()\r\nEnd Sub");
        break;
      }
      case kOpenAgain:
        if (!project || project->FileName().empty()) continue;
        mVbe->Open(project->FileName());
        break;
      case kTypeAfterProjectAdd: {
        // A procedure typed in a module before the report of a project just opened came.
        if (!component || !component->CodeModule()) continue;
        OpenProjectFile("Q" + std::to_string(counter++), "Sub T()\r\nEnd Sub\r\n");
        auto code = component->CodeModule();
        const int32_t end = code->CountOfLines();
        code->InsertLines(end + 1,
                          "Public Sub Typed" + std::to_string(counter++) + "()\r\nEnd Sub");
        KeyIn(*component, end + 2, op.c % 2 == 0);
        break;
      }
      case kRenameProject: {
        // In the Properties window, whose watcher reports it; by case alone or anew.
        if (!project) continue;
        const std::string name = project->Name();
        const std::string renamed =
            op.c % 2 == 0 ? (name == vb::UCase(name) ? vb::LCase(name) : vb::UCase(name))
                          : "P" + std::to_string(counter++);
        try {
          project->SetName(renamed);
        } catch (const vb::Error&) {
          continue;  // a component of the project bears that name
        }
        gEventCode->Report(kTreeProject);
        break;
      }
      case kSelect:
        // A component picked in the IDE's Project window: the active project follows it, the
        // code window keeps the keyboard.
        if (!component) continue;
        mVbe->SetActiveVBProject(project);
        mVbe->SetSelectedVBComponent(component);
        break;
      case kCaretLeaves: {
        // The caret put elsewhere in the code window in front, by a click of which no report
        // comes before the next change: into another procedure, the declarations, or nowhere
        // near what was typed.
        const auto pane = mVbe->ActiveCodePane();
        if (!pane) continue;
        const int32_t count = pane->CodeModule()->CountOfLines();
        const int32_t line = 1 + op.c % std::max(1, count);
        pane->SetSelection(line, 1, line, 1);
        break;
      }
      case kCloseWindow: {
        // A code window closed, keys typed in it or not.
        const auto code = component ? component->CodeModule() : nullptr;
        if (!code || !code->ExistingPane() || !code->ExistingPane()->IsOpen()) continue;
        code->ExistingPane()->Close();
        break;
      }
      case kCopyLast: {
        // The module's last procedure typed again after it, of its name and kind (which the list
        // passes over), its report come or not, then renamed on its declaration's line.
        const auto code = component ? component->CodeModule() : nullptr;
        const int32_t count = code ? code->CountOfLines() : 0;
        if (count == 0) continue;
        vbide::vbext_ProcKind kind = vbide::vbext_pk_Proc;
        const std::string name = code->ProcOfLine(count, kind);
        if (name.empty()) continue;
        const std::string head = kind == vbide::vbext_pk_Get   ? "Public Property Get "
                                 : kind == vbide::vbext_pk_Let ? "Public Property Let "
                                 : kind == vbide::vbext_pk_Set ? "Public Property Set "
                                                               : "Public Sub ";
        const std::string parameters =
            kind == vbide::vbext_pk_Let || kind == vbide::vbext_pk_Set ? "(ByVal v)" : "()";
        const std::string end = kind == vbide::vbext_pk_Proc ? "End Sub" : "End Property";
        code->InsertLines(count + 1, "\r\n" + head + name + parameters + "\r\n" + end);
        KeyIn(*component, count + 2, op.a % 2 == 0);
        if (op.c % 3 != 0) Settle();
        code->ReplaceLine(count + 2, head + "Z" + std::to_string(counter++) + parameters);
        KeyIn(*component, count + 2, true);
        break;
      }
      case kOpenNode: {
        if (doc.fgTree.Rows() == 0) continue;
        const int32_t row = op.c % doc.fgTree.Rows();
        if (doc.fgTree.RowOutlineLevel(row) >= kLevelMember || doc.fgTree.RowHidden(row) ||
            doc.fgTree.IsCollapsed(row) == forms::flexOutlineExpanded) {
          continue;
        }
        doc.fgTree.UserToggleNode(row);
        break;
      }
      default: {
        if (!component || !component->CodeModule()) continue;
        auto code = component->CodeModule();
        const int32_t count = code->CountOfLines();
        const int32_t line = 1 + op.c % (count + 1);
        int32_t caret = 1 + op.b % std::max(1, count);
        if (op.kind == kInsert) {
          code->InsertLines(line,
                            "Sub P" + std::to_string(counter++) + "()\r\n    x = 1\r\nEnd Sub");
        } else if (op.kind == kDelete && count > 0) {
          code->DeleteLines(std::min(line, count),
                            std::min(1 + op.a % 4, count - std::min(line, count) + 1));
        } else if ((op.kind == kRenameProcedure || op.kind == kRenameProcedureCase) && count > 0) {
          // A declaration retyped where the caret is: under a new name, or by letter case alone.
          vbide::vbext_ProcKind kind = vbide::vbext_pk_Proc;
          const std::string name = code->ProcOfLine(std::min(line, count), kind);
          if (name.empty() || (op.kind == kRenameProcedure && kind != vbide::vbext_pk_Proc))
            continue;
          caret = code->ProcBodyLine(name, kind);
          std::string text = code->Lines(caret, 1);
          const size_t at = text.find(name + "(");
          if (at == std::string::npos) continue;
          std::string renamed = "N" + std::to_string(counter++);
          if (op.kind == kRenameProcedureCase)
            renamed = name == vb::UCase(name) ? vb::LCase(name) : vb::UCase(name);
          text.replace(at, name.size(), renamed);
          code->ReplaceLine(caret, text);
        } else {
          code->InsertLines(line, "");
        }
        KeyIn(*component, std::min(caret, std::max(1, code->CountOfLines())), op.a % 2 == 0);
        break;
      }
    }
    if (op.reported) check();
  }
  if (!selectedBefore.empty()) check();
}

}  // namespace
}  // namespace brevanto
