/*
 * Checks the scope list against a fake IDE. The cases are no project, a project without a code
 * window, and a caret in the declarations, below the last line or inside procedures. Each case
 * tests which items are written and which caret fields get rewritten. It also checks that
 * ParseScopeItem reads items back, with labels compared exactly.
 */
#include "core/code/scope_list.h"

#include <gtest/gtest.h>

#include "platform/vbide/vbe.h"

namespace brevanto {
namespace {

class ScopeListTest : public ::testing::Test {
 protected:
  // These stale values make every rewrite visible: a field still holding "Stale", 7 or 77 after a
  // call was left alone by it.
  void SetUp() override {
    mVbe = vbide::VBE::Create();
    mFormatText::CursorProcName = "Stale";
    mFormatText::CursorProcKind = 7;
    mFormatText::CursorStartLine = 77;
  }

  // A project "Demo" with a standard module "Form1" whose code window is active.
  std::shared_ptr<vbide::CodePane> OpenModule() {
    auto project = mVbe->VBProjects().Add(vbide::vbext_pt_StandardExe);
    project->SetName("Demo");
    auto component = project->VBComponents().Add(1);
    component->SetName("Form1");
    auto module = component->CodeModule();
    module->InsertLines(1,
                        "Option Explicit\r\n"                       // 1
                        "Private mValue As Long\r\n"                // 2
                        "\r\n"                                      // 3
                        "Public Property Get Value() As Long\r\n"   // 4
                        "    Value = mValue\r\n"                    // 5
                        "End Property\r\n"                          // 6
                        "Public Property Let Value(v As Long)\r\n"  // 7
                        "    mValue = v\r\n"                        // 8
                        "End Property\r\n"                          // 9
                        "Sub Main()\r\n"                            // 10
                        "End Sub\r\n");                             // 11
    auto pane = module->CodePane();
    pane->Show();
    return pane;
  }

  std::shared_ptr<vbide::VBE> mVbe;
};

TEST_F(ScopeListTest, NoProjectGivesAnEmptyListAndKeepsTheCaretRecord) {
  EXPECT_EQ(mFormatText::GetProjectForFormated(*mVbe), "");
  // Splitting "" gives no items, so an empty list offers nothing to a combo box.
  EXPECT_TRUE(SplitScopeList("").empty());
  EXPECT_EQ(mFormatText::CursorProcName, "Stale");
  EXPECT_EQ(mFormatText::CursorStartLine, 77);
}

TEST_F(ScopeListTest, ProjectWithoutCodeWindowIsTheProjectItemAlone) {
  auto project = mVbe->VBProjects().Add(vbide::vbext_pt_StandardExe);
  project->SetName("Demo");
  // With no active code pane the method and component items are dropped, and the caret record is
  // not touched.
  mVbe->SetActiveCodePane(nullptr);
  EXPECT_EQ(mFormatText::GetProjectForFormated(*mVbe), "Current Project   [Demo]");
  EXPECT_EQ(mFormatText::CursorProcName, "Stale");
}

TEST_F(ScopeListTest, CaretInDeclarationsGivesComponentAndProject) {
  auto pane = OpenModule();
  pane->SetSelection(2, 3, 2, 3);
  EXPECT_EQ(mFormatText::GetProjectForFormated(*mVbe),
            "Current Component [Form1]|Current Project   [Demo]");
  EXPECT_EQ(mFormatText::CursorProcName, "");
  EXPECT_EQ(mFormatText::CursorStartLine, 2);
  EXPECT_EQ(mFormatText::CursorProcKind, 7);  // set only with a name
}

// The line after the module's last line break takes a caret, and no procedure holds it.
TEST_F(ScopeListTest, CaretBelowTheLastLineBreakGivesComponentAndProject) {
  auto pane = OpenModule();
  pane->SetSelection(12, 1, 12, 1);
  EXPECT_EQ(mFormatText::GetProjectForFormated(*mVbe),
            "Current Component [Form1]|Current Project   [Demo]");
  EXPECT_EQ(mFormatText::CursorProcName, "");
}

TEST_F(ScopeListTest, CaretInAPropertyRecordsNameAndKind) {
  auto pane = OpenModule();
  pane->SetSelection(5, 1, 8, 2);  // the selection's start line decides
  std::string list = mFormatText::GetProjectForFormated(*mVbe);
  // The method label "Current Method   " followed by " [" leaves four blanks before "[Value]".
  EXPECT_EQ(list, "Current Method    [Value]|Current Component [Form1]|Current Project   [Demo]");
  EXPECT_EQ(mFormatText::CursorProcName, "Value");
  EXPECT_EQ(mFormatText::CursorProcKind, 3);
  EXPECT_EQ(mFormatText::CursorStartLine, 5);

  pane->SetSelection(8, 1, 8, 1);
  mFormatText::GetProjectForFormated(*mVbe);
  EXPECT_EQ(mFormatText::CursorProcKind, 1);
  pane->SetSelection(10, 1, 10, 1);
  mFormatText::GetProjectForFormated(*mVbe);
  EXPECT_EQ(mFormatText::CursorProcName, "Main");
  EXPECT_EQ(mFormatText::CursorProcKind, 0);

  auto items = SplitScopeList(list);
  ASSERT_EQ(items.size(), 3u);
  // Each item written by GetProjectForFormated parses back to the scope it stands for.
  EXPECT_EQ(ParseScopeItem(items[0]), (Scope{ScopeKind::Method, "Value"}));
  EXPECT_EQ(ParseScopeItem(items[1]), (Scope{ScopeKind::Component, "Form1"}));
  EXPECT_EQ(ParseScopeItem(items[2]), (Scope{ScopeKind::Project, "Demo"}));
}

TEST(ScopeItemTest, LabelsAreComparedWithRegardToCaseAndBlanks) {
  struct Case {
    const char* item;
    ScopeKind kind;
    const char* name;
  } cases[] = {
      {"Current Project   [Demo]", ScopeKind::Project, "Demo"},
      {"Current Component [Module1]", ScopeKind::Component, "Module1"},
      {"Current Method    [Main]", ScopeKind::Method, "Main"},
      {"current project   [Demo]", ScopeKind::Method, "Demo"},
      {"Current Project [Demo]", ScopeKind::Method, "Demo"},
      {"Current Component [A[1]]", ScopeKind::Component, "A[1]"},
      {"Current Project   [Проект]", ScopeKind::Project, "Проект"},
      {"", ScopeKind::Method, ""},
  };
  // Lowercase letters or short blanks make the first 17 characters match no label, so those items
  // fall to Method while their names are still read after the first "[". "A[1]" keeps its later
  // brackets, and a name outside ASCII comes back whole.
  for (const auto& c : cases) {
    const Scope scope = ParseScopeItem(c.item);
    EXPECT_EQ(scope.kind, c.kind) << c.item;
    EXPECT_EQ(scope.name, c.name) << c.item;
  }
}

}  // namespace
}  // namespace brevanto
