#include <gtest/gtest.h>

#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "explorer/explorer_test_support.h"
#include "explorer/vb_code_shapes.h"

namespace brevanto {
namespace {

using testing::AllRows;
using testing::Captions;
using testing::ExplorerTest;

class ConformityTest : public ExplorerTest {
 protected:
  // Two projects, one saved, each with a few components; the explorer shown.
  udProjectExplorer& Example() {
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
    return ShownExplorer();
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

TEST_F(ConformityTest, AfterEachChangeOfTheIdeTheGridIsWhatAFullReadGives) {
  udProjectExplorer& doc = Example();
  ASSERT_EQ(AllRows(doc), Rebuilt());
  struct Change {
    const char* what;
    int32_t event;
    std::function<void()> change;
  };
  const Change changes[] = {
      {"a component added", kTreeProject,
       [&] { AddComponent(*Shop(), vbide::vbext_ct_StdModule, "modNew", "Sub N()\r\nEnd Sub"); }},
      {"a component removed", kTreeProject,
       [&] { Shop()->VBComponents().Remove(Shop()->VBComponents().Item("modTools")); }},
      {"a component renamed keeps its place", kTreeProject,
       [&] { Shop()->VBComponents().Item("modMain")->SetName("modFirst"); }},
      {"a project added", kTreeProject,
       [&] {
         auto extra = NewProject("Extra");
         AddComponent(*extra, vbide::vbext_ct_ClassModule, "CExtra", "Sub E()\r\nEnd Sub");
         mVbe->SetActiveVBProject(Shop());
         mVbe->SetSelectedVBComponent(Shop()->VBComponents().Item("CItem"));
       }},
      {"a project removed", kTreeProject,
       [&] { mVbe->VBProjects().Remove(mVbe->VBProjects().Item("Tools")); }},
      {"every earlier component gone and a new one added", kTreeProject,
       [&] {
         auto extra = mVbe->VBProjects().Item("Extra");
         extra->VBComponents().Remove(extra->VBComponents().Item("CExtra"));
         AddComponent(*extra, vbide::vbext_ct_StdModule, "modLate", "Sub L()\r\nEnd Sub");
         mVbe->SetActiveVBProject(Shop());
         mVbe->SetSelectedVBComponent(Shop()->VBComponents().Item("CItem"));
       }},
      {"a procedure typed at the end, the caret in it", kTreeCode,
       [&] {
         auto code = Shop()->VBComponents().Item("modFirst")->CodeModule();
         code->InsertLines(code->CountOfLines() + 1, "Sub Fourth()\r\n    x = 4\r\nEnd Sub");
         Caret("modFirst", code->CountOfLines() - 1);
       }},
      {"a line added in the declarations", kTreeCode,
       [&] {
         Shop()->VBComponents().Item("modFirst")->CodeModule()->InsertLines(2, "Private y As Long");
         Caret("modFirst", 2);
       }},
      {"a line added inside a procedure", kTreeCode,
       [&] {
         Shop()->VBComponents().Item("modFirst")->CodeModule()->InsertLines(6, "    x = 2");
         Caret("modFirst", 6);
       }},
      {"a procedure below the caret deleted, more code after it", kTreeCode,
       [&] {
         auto code = Shop()->VBComponents().Item("modFirst")->CodeModule();
         code->DeleteLines(code->ProcStartLine("Second", vbide::vbext_pk_Proc), 2);
         Caret("modFirst", 5);
       }},
      {"the last procedures deleted, the caret in the one that now ends the module", kTreeCode,
       [&] {
         auto code = Shop()->VBComponents().Item("modFirst")->CodeModule();
         const int32_t third = code->ProcStartLine("Third", vbide::vbext_pk_Proc);
         code->DeleteLines(third, code->CountOfLines() - third + 1);
         Caret("modFirst", 5);
       }},
      {"a procedure renamed where it stands", kTreeCode,
       [&] {
         auto code = Shop()->VBComponents().Item("modFirst")->CodeModule();
         const int32_t body = code->ProcBodyLine("Main", vbide::vbext_pk_Proc);
         code->ReplaceLine(body, "Sub Start()");
         Caret("modFirst", body);
       }},
  };
  for (const Change& c : changes) {
    c.change();
    gEventCode->Fire(c.event);
    EXPECT_EQ(AllRows(doc), Rebuilt()) << c.what;
    EXPECT_EQ(Switches(), c.event == kTreeProject ? "1111" : "1111") << c.what;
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

  // With AutoPosition 0 the selection goes to the component selected in the IDE.
  gAppSettings->SaveSetting(kExplorerSettings, "AutoPosition", "0");
  Caret("modMain", 8);
  gEventCode->Fire(kTreeCode);
  EXPECT_EQ(doc.fgTree.TextMatrix(doc.fgTree.Row(), kColCaption), "modMain");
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

TEST_F(ConformityTest, TwoUnsavedProjectsOfOneNameKeepTheirOwnComponents) {
  auto first = NewProject("Twin");
  AddComponent(*first, vbide::vbext_ct_StdModule, "modOne", "Sub One()\r\nEnd Sub");
  udProjectExplorer& doc = ShownExplorer();
  auto second = mVbe->VBProjects().Add(vbide::vbext_pt_StandardExe);
  second->SetName("Twin");
  AddComponent(*second, vbide::vbext_ct_StdModule, "modTwo", "Sub Two()\r\nEnd Sub");
  mVbe->SetActiveVBProject(first);
  mVbe->SetSelectedVBComponent(first->VBComponents().Item("modOne"));
  gEventCode->Fire(kTreeProject);
  // One record for both, as a full read makes it.
  EXPECT_EQ(AllRows(doc), Rebuilt());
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

// Whatever the IDE goes through, each change followed by the explorer's reconciliation leaves
// the grid as a full read of the IDE would draw it.
RC_GTEST_FIXTURE_PROP(ConformityTest, ReconciliationEqualsAFullRead, ()) {
  enum Kind { kAdd, kRemove, kRename, kAddProject, kRemoveProject, kInsert, kDelete, kLine };
  struct Op {
    int kind;
    int a, b, c;
  };
  const auto ops = *rc::gen::scale(0.2, rc::gen::container<std::vector<Op>>(rc::gen::build<Op>(
                                            rc::gen::set(&Op::kind, rc::gen::inRange(0, 8)),
                                            rc::gen::set(&Op::a, rc::gen::inRange(0, 1000)),
                                            rc::gen::set(&Op::b, rc::gen::inRange(0, 1000)),
                                            rc::gen::set(&Op::c, rc::gen::inRange(0, 1000)))));
  auto first = NewProject("Q0");
  AddComponent(*first, vbide::vbext_ct_StdModule, "M0", "Sub S0()\r\nEnd Sub");
  udProjectExplorer& doc = ShownExplorer();
  int counter = 1;
  for (const Op& op : ops) {
    std::vector<std::shared_ptr<vbide::VBProject>> projects(mVbe->VBProjects().begin(),
                                                            mVbe->VBProjects().end());
    auto project =
        projects.empty() ? nullptr : projects[static_cast<size_t>(op.a) % projects.size()];
    std::vector<std::shared_ptr<vbide::VBComponent>> components;
    if (project) components.assign(project->VBComponents().begin(), project->VBComponents().end());
    auto component =
        components.empty() ? nullptr : components[static_cast<size_t>(op.b) % components.size()];
    int32_t event = kTreeProject;
    switch (op.kind) {
      case kAdd:
        if (!project) continue;
        AddComponent(
            *project, op.c % 2 == 0 ? vbide::vbext_ct_StdModule : vbide::vbext_ct_ClassModule,
            "M" + std::to_string(counter++), (*rc::gen::resize(8, testing::GenModule())).Code());
        break;
      case kRemove:
        if (!component) continue;
        project->VBComponents().Remove(component);
        break;
      case kRename:
        if (!component) continue;
        component->SetName("R" + std::to_string(counter++));
        break;
      case kAddProject: {
        auto added = NewProject("Q" + std::to_string(counter++));
        AddComponent(*added, vbide::vbext_ct_StdModule, "M" + std::to_string(counter++),
                     "Sub T()\r\nEnd Sub");
        break;
      }
      case kRemoveProject:
        if (!project) continue;
        mVbe->VBProjects().Remove(project);
        break;
      default: {
        if (!component) continue;
        auto code = component->CodeModule();
        const int32_t count = code->CountOfLines();
        const int32_t line = 1 + op.c % (count + 1);
        if (op.kind == kInsert) {
          code->InsertLines(line,
                            "Sub P" + std::to_string(counter++) + "()\r\n    x = 1\r\nEnd Sub");
        } else if (op.kind == kDelete && count > 0) {
          code->DeleteLines(std::min(line, count),
                            std::min(1 + op.a % 4, count - std::min(line, count) + 1));
        } else {
          code->InsertLines(line, "");
        }
        auto pane = code->CodePane();
        pane->Show();
        const int32_t caret = 1 + op.b % std::max(1, code->CountOfLines());
        pane->SetSelection(caret, 1, caret, 1);
        event = kTreeCode;
        break;
      }
    }
    gEventCode->Fire(event);
    RC_ASSERT(AllRows(doc) == Rebuilt());
  }
}

}  // namespace
}  // namespace brevanto
