/*
 * Drives udProjectExplorer's reading against an in-memory IDE: fixture helpers build projects and
 * components, then ProjectTree or ProjectTree_Component runs and the model is compared with what
 * the IDE holds. The cases cover every component kind, record keys from display names and
 * duplicate names, host kinds and project pictures. They also cover re-reading one component and
 * the questions about the IDE's state. A property test checks members against the IDE's own
 * procedure lines for generated modules.
 */
#include <gtest/gtest.h>

#include <tuple>

#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/code/mfunctions_code.h"
#include "testing/explorer_world.h"
#include "testing/vb_shapes.h"

namespace brevanto {
namespace {

using testing::ExplorerTest;

// Member keys in iteration order, which is the order in which the reader first asked for them.
std::vector<std::string> Keys(const cComponentes& component) {
  std::vector<std::string> keys;
  for (const auto& member : component) keys.push_back(member->NameAndType());
  return keys;
}

// Group keys as the type numbers they were created from, in creation order.
std::vector<std::string> GroupKeys(const cProjectes& project) {
  std::vector<std::string> keys;
  for (const auto& group : project) keys.push_back(std::to_string(group->TypeComponent()));
  return keys;
}

class ExplorerReaderTest : public ExplorerTest {
 protected:
  // Each call replaces mDoc with a fresh document attached to the fixture's IDE, so a test starts
  // with no model.
  udProjectExplorer& Reader() {
    mDoc = std::make_unique<udProjectExplorer>();
    mDoc->VBInstance(mVbe.get());
    return *mDoc;
  }
};

TEST_F(ExplorerReaderTest, AProjectGroupWithEveryKindOfComponent) {
  auto shop = NewProject("Shop", vbide::vbext_pt_ActiveXExe);
  auto form = AddComponent(*shop, vbide::vbext_ct_VBForm, "frmMain",
                           "Option Explicit\r\n"
                           "Private Sub cmdOK_Click()\r\n"
                           "End Sub\r\n"
                           "Private Sub Refresh_Data()\r\n"
                           "End Sub");
  PlaceControl(form, "VB.CommandButton", "cmdOK");
  AddComponent(*shop, vbide::vbext_ct_VBMDIForm, "mdiMain");
  AddComponent(*shop, vbide::vbext_ct_StdModule, "modMain",
               "Option Explicit\r\n"
               "Private mCount As Long\r\n"
               "\r\n"
               "' the start\r\n"
               "Sub Main()\r\n"
               "    mCount = 1\r\n"
               "End Sub\r\n"
               "Function Twice(x As Long) As Long\r\n"
               "    Twice = 2 * x\r\n"
               "End Function");
  AddComponent(*shop, vbide::vbext_ct_ClassModule, "CCustomer",
               "Private mName As String\r\n"
               "Public Property Get Name() As String\r\n"
               "    Name = mName\r\n"
               "End Property\r\n"
               "Public Property Let Name(ByVal v As String)\r\n"
               "    mName = v\r\n"
               "End Property\r\n"
               "Public Property Set Owner(ByVal v As Object)\r\n"
               "End Property");
  AddComponent(*shop, vbide::vbext_ct_UserControl, "ucButton");
  AddComponent(*shop, vbide::vbext_ct_PropPage, "ppGeneral");
  AddComponent(*shop, vbide::vbext_ct_DocObject, "udHome");
  AddDesigner(*shop, "deData", "Private Sub deData_Initialize()\r\nEnd Sub\r\n");
  // A resource file is built by hand and appended, giving a component whose record should hold no
  // lines and no members.
  auto resource =
      std::make_shared<vbide::VBComponent>(&shop->VBComponents(), vbide::vbext_ct_ResFile);
  resource->SetName("ShopRes");
  shop->VBComponents().Append(resource);
  // Once saved, the project's display name carries the file, so its key becomes "Shop[Shop.vbp]".
  SaveProject(*shop, "Shop.vbp");
  auto tools = NewProject("Tools", vbide::vbext_pt_ActiveXDll);
  AddComponent(*tools, vbide::vbext_ct_StdModule, "modTools", "Sub Go()\r\nEnd Sub");

  udProjectExplorer& doc = Reader();
  doc.ProjectTree();
  ASSERT_TRUE(doc.mProjects());
  ASSERT_EQ(doc.mProjects()->Count(), 2);

  auto record = doc.mProjects()->Find("Shop[Shop.vbp]");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->VBProjectName(), "Shop");
  EXPECT_EQ(record->FullFileName(), shop->FileName());
  EXPECT_EQ(record->IcoProject(), 132);
  EXPECT_EQ(record->Protection(), 0);
  // Groups follow the order in which each type first occurs among the components: form 5, MDI form
  // 6, module 1, class 2, user control 8, property page 7, document 9, designer 11, resource 4.
  EXPECT_EQ(GroupKeys(*record),
            (std::vector<std::string>{"5", "6", "1", "2", "8", "7", "9", "11", "4"}));
  // No broker is set, so every group's host kind is 0.
  for (const auto& group : *record) EXPECT_EQ(group->TypeExtendProject(), 0);

  // The control's event and the private procedure both become members; the Option Explicit line
  // does not.
  EXPECT_EQ(Keys(*record->item(5)->item("frmMain")),
            (std::vector<std::string>{"cmdOK_Click [Ctl]", "Refresh_Data [Proc]"}));
  auto modMain = record->item(1)->item("modMain");
  EXPECT_EQ(Keys(*modMain), (std::vector<std::string>{"Main [Proc]", "Twice [Proc]"}));
  EXPECT_EQ(modMain->CountOfLines(), 10);
  EXPECT_EQ(modMain->CountOfDeclarationLines(), 2);
  auto main = modMain->item("Main [Proc]");
  EXPECT_EQ(main->Name(), "Main");
  EXPECT_EQ(main->vbext(), 0);
  EXPECT_EQ(main->ProcStartLine(), 3);
  EXPECT_EQ(main->ProcBodyLine(), 5);
  EXPECT_EQ(main->ProcCountLines(), 5);

  // A Property Get and Let of one name are two members, in the order of the module.
  auto customer = record->item(2)->item("CCustomer");
  EXPECT_EQ(Keys(*customer), (std::vector<std::string>{"Name [Get]", "Name [Let]", "Owner [Set]"}));
  // vbext holds the IDE's procedure kind numbers: Let 1, Set 2, Get 3.
  EXPECT_EQ(customer->item("Name [Let]")->vbext(), 1);
  EXPECT_EQ(customer->item("Name [Get]")->vbext(), 3);
  EXPECT_EQ(customer->item("Owner [Set]")->vbext(), 2);

  EXPECT_EQ(Keys(*record->item(11)->item("deData")),
            (std::vector<std::string>{"deData_Initialize [Proc]"}));
  auto res = record->item(4)->item("ShopRes");
  EXPECT_EQ(res->CountOfLines(), 0);
  EXPECT_EQ(res->Count(), 0);
  // Each component without code is sought in every group and must exist with no members.
  for (const char* empty : {"mdiMain", "ucButton", "ppGeneral", "udHome"}) {
    bool found = false;
    for (const auto& group : *record) {
      if (auto component = group->Find(empty)) {
        found = true;
        EXPECT_EQ(component->Count(), 0) << empty;
      }
    }
    EXPECT_TRUE(found) << empty;
  }

  // Tools was never saved, so its key is its bare name and its file name is empty.
  auto toolsRecord = doc.mProjects()->Find("Tools");
  ASSERT_TRUE(toolsRecord);
  EXPECT_EQ(toolsRecord->FullFileName(), "");
  EXPECT_EQ(toolsRecord->IcoProject(), 131);
  // PRBCount is overwritten for each project, so it holds the single component of Tools; PRBsi is
  // back at 0 after ProjectTree's last step.
  EXPECT_EQ(doc.PRBCount(), 1) << "the count of the project read last";
  EXPECT_EQ(doc.PRBsi(), 0);
}

TEST_F(ExplorerReaderTest, DisplayNamesHostKindsAndProjectPictures) {
  auto project = NewProject("Project1");
  udProjectExplorer& doc = Reader();
  doc.ProjectTree();
  // Unsaved, the key is just the project name; after saving, a fresh read drops that key because
  // ProjectTree builds a new model.
  EXPECT_TRUE(doc.mProjects()->Find("Project1"));
  SaveProject(*project, "Project1.vbp");
  doc.ProjectTree();
  EXPECT_FALSE(doc.mProjects()->Find("Project1"));
  EXPECT_TRUE(doc.mProjects()->Find("Project1[Project1.vbp]"));

  // The host process decides the kind stored in every group.
  AddComponent(*project, vbide::vbext_ct_StdModule, "Module1");
  // The broker reports the host process name that HostKind looks up.
  auto broker = std::make_shared<clsEventCODE>();
  doc.SetTreeVBA(broker);
  struct Host {
    const char* process;
    int32_t kind;
  };
  // The last three rows check that unlisted processes and a lower-case "excel" give 0.
  for (const Host& host : {Host{"EXCEL", 1}, Host{"WINWORD", 6}, Host{"MSPUB", 5},
                           Host{"OUTLOOK", 7}, Host{"MSACCESS", 2}, Host{"ACAD", 8}, Host{"VB6", 0},
                           Host{"POWERPNT", 0}, Host{"excel", 0}}) {
    broker->NameGlobalProcesses(host.process);
    doc.ProjectTree();
    // Each ProjectTree reads the groups again, so the kind follows the latest process name.
    EXPECT_EQ(doc.mProjects()->item("Project1[Project1.vbp]")->item(1)->TypeExtendProject(),
              host.kind)
        << host.process;
  }

  struct Kind {
    vbide::vbext_ProjectType type;
    int32_t picture;
  };
  for (const Kind& kind :
       {Kind{vbide::vbext_pt_StandardExe, 133}, Kind{vbide::vbext_pt_ActiveXExe, 132},
        Kind{vbide::vbext_pt_ActiveXDll, 131}, Kind{vbide::vbext_pt_ActiveXControl, 130}}) {
    // The name carries the type number so each project gets a key of its own; unsaved, that key is
    // the name itself.
    auto p = NewProject("Kind" + std::to_string(kind.type), kind.type);
    doc.ProjectTree();
    EXPECT_EQ(doc.mProjects()->item(p->Name())->IcoProject(), kind.picture);
  }
}

// Each open project is a record of its own, also when it shares its shown name with one before
// it: that one's record bears the name, the next the name numbered 2.
TEST_F(ExplorerReaderTest, TwoUnsavedProjectsOfOneNameAreTwoRecords) {
  auto first = NewProject("Project1");
  AddComponent(*first, vbide::vbext_ct_StdModule, "Module1");
  // Added straight through the IDE's collection and renamed so that it shares the name Project1.
  auto second = mVbe->VBProjects().Add(vbide::vbext_pt_StandardExe);
  second->SetName("Project1");
  AddComponent(*second, vbide::vbext_ct_StdModule, "Module2");
  udProjectExplorer& doc = Reader();
  doc.ProjectTree();
  ASSERT_EQ(doc.mProjects()->Count(), 2);
  // The first project keeps the bare name, and the second, with one namesake before it, gets "#2";
  // each record holds only its own module.
  for (const auto& [key, own, other] : {std::tuple{"Project1", "Module1", "Module2"},
                                        std::tuple{"Project1#2", "Module2", "Module1"}}) {
    auto record = doc.mProjects()->Find(key);
    ASSERT_TRUE(record) << key;
    // Both records keep the shown name as their Name.
    EXPECT_EQ(record->Name(), "Project1");
    EXPECT_TRUE(record->item(1)->Find(own)) << key;
    EXPECT_FALSE(record->item(1)->Find(other)) << key;
  }
}

TEST_F(ExplorerReaderTest, ReadingAComponentAgainUpdatesAndAddsButRemovesNothing) {
  auto project = NewProject("P");
  auto module = AddComponent(*project, vbide::vbext_ct_StdModule, "M",
                             "Sub A()\r\nEnd Sub\r\nSub B()\r\nEnd Sub");
  udProjectExplorer& doc = Reader();
  doc.ProjectTree();
  auto code = module->CodeModule();
  code->DeleteLines(1, 2);
  code->InsertLines(3, "Sub C()\r\nEnd Sub");
  // Only this component is read again, without ProjectTree, so the model is not rebuilt.
  doc.ProjectTree_Component("P", module.get());
  auto record = doc.mProjects()->item("P")->item(1)->item("M");
  // A [Proc] survives because the reader updates and adds members but never removes them.
  EXPECT_EQ(Keys(*record), (std::vector<std::string>{"A [Proc]", "B [Proc]", "C [Proc]"}));
  EXPECT_EQ(record->item("B [Proc]")->ProcStartLine(), 1);
  EXPECT_EQ(record->item("C [Proc]")->ProcStartLine(), 3);

  // An unknown display name makes a bare record, and a group with host kind 0.
  doc.ProjectTree_Component("Elsewhere", module.get());
  auto bare = doc.mProjects()->Find("Elsewhere");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->VBProjectName(), "");
  EXPECT_EQ(bare->IcoProject(), 0);
  // ProjectTree_Component never sets a host kind, so the group made here holds 0.
  EXPECT_EQ(bare->item(1)->TypeExtendProject(), 0);
  // Nothing to read: no name, no component.
  const int32_t before = doc.mProjects()->Count();
  doc.ProjectTree_Component("", module.get());
  doc.ProjectTree_Component("P", nullptr);
  // Both calls return before creating any record.
  EXPECT_EQ(doc.mProjects()->Count(), before);
}

TEST_F(ExplorerReaderTest, QuestionsAboutTheIdesCurrentState) {
  udProjectExplorer& doc = Reader();
  // With no project open, each question answers empty and GetStartLine gives its default of 1.
  EXPECT_EQ(doc.GetActiveVBProjectName(), "");
  EXPECT_EQ(doc.GetSelectedVBComponent(), "");
  EXPECT_EQ(doc.GetActiveCodePaneComponent(), "");
  EXPECT_EQ(doc.GetStartLine(), 1) << "no code window open";

  auto saved = NewProject("Saved");
  AddComponent(*saved, vbide::vbext_ct_StdModule, "Module1");
  SaveProject(*saved, "Saved.vbp");
  auto unsaved = NewProject("Unsaved");
  auto module =
      AddComponent(*unsaved, vbide::vbext_ct_StdModule, "modWork", "Sub A()\r\n\r\nEnd Sub");
  auto pane = module->CodeModule()->CodePane();
  pane->Show();
  pane->SetSelection(2, 1, 2, 1);
  // After the pane is shown, the answers name the unsaved project and modWork.
  EXPECT_EQ(doc.GetActiveVBProjectName(), "Unsaved");
  EXPECT_EQ(doc.GetSelectedVBComponent(), "modWork");
  EXPECT_EQ(doc.GetActiveCodePaneComponent(), "modWork");
  EXPECT_EQ(doc.GetStartLine(), 2);
  EXPECT_EQ(doc.FileNameProject(saved.get()), saved->FileName());
  // A null project yields an empty file name rather than an error.
  EXPECT_EQ(doc.FileNameProject(nullptr), "");

  struct Case {
    std::string project, component, file;
    bool found;
  };
  // Names match without case, but the file must match too: a saved project sought with an empty
  // file name is not found, nor is an unsaved one sought with a file.
  const Case cases[] = {
      {"Saved", "Module1", saved->FileName(), true},
      {"SAVED", "module1", saved->FileName(), true},
      {"Saved", "Module2", saved->FileName(), false},
      {"Saved", "Module1", "", false},  // one side saved, the other not
      {"Unsaved", "modWork", "", true},
      {"Unsaved", "modWork", saved->FileName(), false},
      {"Nobody", "modWork", "", false},
  };
  for (const Case& c : cases) {
    bool found = false;
    doc.FindProjectConponent(c.project, c.component, c.file, found);
    EXPECT_EQ(found, c.found) << c.project << "." << c.component << " in '" << c.file << "'";
  }
}

// Real modules have shapes a hand-written fixture misses; whatever the shape, every procedure
// that the IDE's own procedure reading sees is a member with the IDE's lines, in the module's
// order.
RC_GTEST_FIXTURE_PROP(ExplorerReaderTest, MembersAreWhatTheIdeReadsInAnyShapeOfModule, ()) {
  // Each run writes a generated class module to a file and imports it as the only component of the
  // first project, which is reused across runs.
  const testing::GeneratedModule generated = testing::Module();
  const std::string path = mFolder.File("Shape.cls");
  {
    std::ofstream out(path, std::ios::binary);
    out << generated.FileText("Shape");
  }
  auto project = mVbe->VBProjects().Count() > 0 ? mVbe->VBProjects().Item(1) : NewProject("P");
  for (const auto& component : std::vector<std::shared_ptr<vbide::VBComponent>>(
           project->VBComponents().begin(), project->VBComponents().end()))
    project->VBComponents().Remove(component);
  // The imported class lands in group 2, the class modules, under the name "Shape" given to the
  // text.
  auto component = project->VBComponents().Import(path);
  auto module = component->CodeModule();

  udProjectExplorer doc;
  doc.VBInstance(mVbe.get());
  doc.ProjectTree();
  // The project is unsaved, so its record's key is its name.
  auto record = doc.mProjects()->item(project->Name())->item(2)->item("Shape");
  RC_ASSERT(record->CountOfLines() == module->CountOfLines());
  RC_ASSERT(record->CountOfDeclarationLines() == module->CountOfDeclarationLines());

  // The IDE's procedures, walking the lines after the declarations.
  std::vector<std::string> seen;
  std::map<std::string, vbide::vbext_ProcKind> kinds;
  // The expected members come from asking the IDE, for each line after the declarations, which
  // procedure holds that line.
  for (int32_t line = module->CountOfDeclarationLines() + 1; line <= module->CountOfLines();
       ++line) {
    vbide::vbext_ProcKind ignored = vbide::vbext_pk_Proc;
    const std::string name = module->ProcOfLine(line, ignored);
    if (name.empty()) continue;
    // The kind whose lines, as the IDE answers for the name, hold the line; none for a second
    // procedure of one name and kind.
    int32_t holding = -1;
    // Kinds are tried in a fixed order and the first whose range holds the line wins; a kind the
    // name lacks raises an error, which is skipped.
    for (vbide::vbext_ProcKind kind :
         {vbide::vbext_pk_Proc, vbide::vbext_pk_Set, vbide::vbext_pk_Let, vbide::vbext_pk_Get}) {
      try {
        const int32_t start = module->ProcStartLine(name, kind);
        if (holding < 0 && line >= start && line < start + module->ProcCountLines(name, kind))
          holding = kind;
      } catch (const vb::Error&) {
      }
    }
    if (holding < 0) continue;
    const std::string key = name + std::string(mFunctions::ProcKindLabel(holding));
    // Consecutive lines of one procedure add its key once.
    if (seen.empty() || seen.back() != key) seen.push_back(key);
    kinds[key] = static_cast<vbide::vbext_ProcKind>(holding);
  }
  std::vector<std::string> distinct;
  // A key met again later keeps its first place, as the reader's item look-up does.
  for (const std::string& key : seen)
    if (std::find(distinct.begin(), distinct.end(), key) == distinct.end()) distinct.push_back(key);
  // The record must hold exactly those keys, in that order.
  RC_ASSERT(Keys(*record) == distinct);
  for (const auto& member : *record) {
    // Each member's stored lines must equal the IDE's answers for its name and the kind found
    // above.
    const vbide::vbext_ProcKind kind = kinds[member->NameAndType()];
    RC_ASSERT(member->ProcStartLine() == module->ProcStartLine(member->Name(), kind));
    RC_ASSERT(member->ProcBodyLine() == module->ProcBodyLine(member->Name(), kind));
    RC_ASSERT(member->ProcCountLines() == module->ProcCountLines(member->Name(), kind));
  }
}

}  // namespace
}  // namespace brevanto
