#include "platform/vbide/project.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/vb/codepage.h"
#include "platform/vb/strings.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/project_file.h"
#include "platform/vbide/vbe.h"
#include "testing/sample_projects.h"

namespace vbide {
namespace {

using testing::DemoProjectFiles;
using testing::ErrorNumberOf;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;
using testing::WriteFiles;
using testkit::FilesUnder;

class ProjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFiles(mFolder.Path(), mFiles);
    mVbe = VBE::Create();
    mVbe->Open(mFolder.Path() / "Demo.vbp");
    mProject = mVbe->ActiveVBProject();
    ASSERT_TRUE(mProject);
  }

  void ExpectFilesAsWritten(const std::filesystem::path& folder) {
    for (const auto& [name, bytes] : mFiles) EXPECT_EQ(ReadFile(folder / name), bytes) << name;
  }

  TempFolder mFolder;
  std::map<std::string, std::string> mFiles = DemoProjectFiles();
  std::shared_ptr<VBE> mVbe;
  std::shared_ptr<VBProject> mProject;
};

TEST_F(ProjectTest, OpenAndSaveWithoutChangesIsByteIdentical) {
  EXPECT_EQ(mProject->Name(), "Demo");
  EXPECT_EQ(mProject->Type(), vbext_pt_StandardExe);
  EXPECT_EQ(mProject->VBComponents().Count(), 3);
  EXPECT_FALSE(mProject->IsDirty());

  mVbe->SaveAll();
  ExpectFilesAsWritten(mFolder.Path());

  // Into another folder every file is written, still byte for byte.
  TempFolder other;
  mVbe->SaveAll(other.Path());
  for (const auto& [name, bytes] : mFiles) {
    auto target = name == "classes/cItem.cls" ? "Classes/cItem.cls" : name;
    EXPECT_EQ(ReadFile(other.Path() / target), bytes) << name;
  }
}

// A save into another folder writes a component nothing changed from its file's bytes; a file
// that no longer holds what the IDE read (changed or removed behind its back), or a component
// changed in the IDE, is written as the IDE holds it.
TEST_F(ProjectTest, ASaveIntoAnotherFolderWritesWhatTheIdeHolds) {
  const auto module = mFolder.Path() / "mUtil.bas";
  const std::string held = mFiles["mUtil.bas"];
  for (const std::string& onDisk :
       {held, std::string(held.size(), 'x'), std::string("Attribute VB_Name = \"mOther\"\r\n"),
        std::string()}) {
    auto vbe = VBE::Create();
    vbe->Open(mFolder.Path() / "Demo.vbp");
    if (onDisk.empty()) {
      std::filesystem::remove(module);
    } else {
      WriteFile(module, onDisk);
    }
    TempFolder other;
    vbe->SaveAll(other.Path());
    EXPECT_EQ(ReadFile(other.Path() / "mUtil.bas"), held);
    EXPECT_EQ(ReadFile(other.Path() / "Form1.frm"), mFiles["Form1.frm"]);
    // Saved again from where the copy is, and changed there.
    WriteFile(other.Path() / "mUtil.bas", std::string(held.size(), 'y'));
    TempFolder again;
    vbe->SaveAll(again.Path());
    EXPECT_EQ(ReadFile(again.Path() / "mUtil.bas"), held);
    WriteFile(module, held);
  }
  mProject->VBComponents().Item("mUtil")->CodeModule()->InsertLines(1, "' changed");
  TempFolder other;
  mVbe->SaveAll(other.Path());
  EXPECT_EQ(ReadFile(other.Path() / "mUtil.bas"),
            "Attribute VB_Name = \"mUtil\"\n' changed\n" + held.substr(held.find("Option")));
}

// A damaged component file does not stop the project from opening: it is left out as a file that
// is not there is, with a reason that names the file and the line where it went wrong, and a
// save leaves it as it is and keeps its line. Its name and its file stay taken: a new component
// is named around them, and neither a rename nor an import takes the name, nor a save the file.
// Opened on its own, it is refused with that reason.
TEST(ProjectFilesTest, ADamagedFileIsLeftOutWithItsLineAndTheRestOpens) {
  struct Case {
    const char* name;
    const char* file;
    const char* line;  // the project file's line, added where the demo project lacks it
    const char* component;
    const char* bytes;
    const char* reason;
    int32_t renameToFileName;  // the error of naming the new module as the file is named
  } cases[] = {
      {"a class whose header block has no END", "classes/cItem.cls",
       "Class=cItem; Classes\\cItem.cls", "cItem",
       "VERSION 1.0 CLASS\r\nBEGIN\r\n  MultiUse = -1  'True\r\nAttribute VB_Name = \"cItem\"\r\n",
       "cItem.cls, line 2: the block \"BEGIN\" of the file header is not closed by End", 32813},
      {"a form whose Begin block has no End", "Form1.frm", "Form=Form1.frm", "Form1",
       "VERSION 5.00\r\nObject = \"{831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0\"; "
       "\"MSCOMCTL.OCX\"\r\nBegin VB.Form Form1 \r\n   Begin VB.Label Label1 \r\n   End\r\n"
       "Attribute VB_Name = \"Form1\"\r\n",
       "Form1.frm, line 3: the block \"Begin VB.Form Form1\" of the file header is not closed by "
       "End",
       32813},
      {"a module of the name a new module would take", "Module1.bas", "Module=Module1; Module1.bas",
       "Module1", "BEGIN\r\n  MultiUse = -1  'True\r\nAttribute VB_Name = \"Module1\"\r\n",
       "Module1.bas, line 1: the block \"BEGIN\" of the file header is not closed by End", 32813},
      {"a module in the file a new module would take", "Module1.bas", "Module=mTools; Module1.bas",
       "mTools", "BEGIN\r\n  MultiUse = -1  'True\r\nAttribute VB_Name = \"mTools\"\r\n",
       "Module1.bas, line 1: the block \"BEGIN\" of the file header is not closed by End", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    auto files = DemoProjectFiles();
    files[c.file] = c.bytes;
    files.erase("mUtil.bas");
    auto& vbpText = files["Demo.vbp"];
    const bool listed = vbpText.find(c.line) != std::string::npos;
    if (!listed) vbpText.insert(vbpText.find("Startup="), std::string(c.line) + "\r\n");
    WriteFiles(folder.Path(), files);
    auto vbe = VBE::Create();
    const auto leftOut = vbe->Open(folder.Path() / "Demo.vbp");
    // In the project's order: the form, the module that is not there, the class, the module.
    ASSERT_EQ(leftOut.size(), 2u);
    const bool formFirst = std::string(c.file) == "Form1.frm";
    const auto& damaged = leftOut[formFirst ? 0 : 1];
    const auto& missing = leftOut[formFirst ? 1 : 0];
    EXPECT_EQ(damaged.reason, c.reason);
    EXPECT_EQ(damaged.path, ResolveReference(folder.Path(), damaged.reference));
    EXPECT_EQ(missing.reason, "");
    EXPECT_EQ(missing.reference, "mUtil.bas");
    auto project = vbe->ActiveVBProject();
    EXPECT_EQ(project->VBComponents().Count(), listed ? 1 : 2);

    auto added = project->VBComponents().Add(vbext_ct_StdModule);
    EXPECT_NE(added->Name(), c.component);
    EXPECT_NE(added->Name() + ".bas", damaged.path.filename());
    EXPECT_EQ(ErrorNumberOf([&] { added->SetName(c.component); }), 32813);
    WriteFile(folder.Path() / "other" / "Taken.bas",
              "Attribute VB_Name = \"" + std::string(c.component) + "\"\r\n");
    EXPECT_EQ(ErrorNumberOf(
                  [&] { project->VBComponents().Import(folder.Path() / "other" / "Taken.bas"); }),
              32813);
    const std::string name = added->Name();
    const std::string fileName = damaged.path.stem().string();
    EXPECT_EQ(ErrorNumberOf([&] { added->SetName(fileName); }), c.renameToFileName);
    if (c.renameToFileName == 0) {
      // Named as the file is, the new module would be saved over it: the save refuses.
      EXPECT_EQ(ErrorNumberOf([&] { vbe->SaveAll(); }), vb::err::kFileAlreadyExists);
      EXPECT_EQ(ReadFile(damaged.path), c.bytes);
      added->SetName(name);
    }
    vbe->SaveAll();
    EXPECT_EQ(ReadFile(damaged.path), c.bytes);
    // Into another folder it goes along as it is, with the companion of its name, where the copy
    // keeps its line.
    TempFolder copy;
    vbe->SaveAll(copy.Path());
    EXPECT_EQ(ReadFile(ResolveReference(copy.Path(), damaged.reference)), c.bytes);
    EXPECT_EQ(ReadFile(copy.Path() / "Form1.frx"), files["Form1.frx"]);
    EXPECT_NE(ReadFile(copy.Path() / "Demo.vbp").find(std::string(c.line) + "\r\n"),
              std::string::npos);
    const std::string vbp = ReadFile(folder.Path() / "Demo.vbp");
    const auto at = vbp.find(std::string(c.line) + "\r\n");
    EXPECT_NE(at, std::string::npos) << vbp;
    EXPECT_EQ(vbp.find(std::string(c.line) + "\r\n", at + 1), std::string::npos) << vbp;
    EXPECT_NE(vbp.find("Module=" + name + "; " + name + ".bas\r\n"), std::string::npos) << vbp;

    auto single = VBE::Create();
    std::string refused;
    try {
      single->Open(damaged.path);
    } catch (const vb::Error& e) {
      EXPECT_EQ(e.Number(), vb::err::kInvalidProcedureCall);
      refused = e.Description();
    }
    EXPECT_EQ(refused, c.reason);
    EXPECT_EQ(single->VBProjects().Count(), 0);
  }
}

// A case a randomised copy found: a module whose name line is cut after its opening quote is
// named as its file, as one without a name line is, and goes into a copy under that name.
TEST(ProjectFilesTest, AModuleWhoseNameIsCutAfterItsQuoteTakesItsFilesName) {
  TempFolder folder;
  WriteFiles(folder.Path(), {{"p/P.vbp", "Type=Exe\r\nModule=mCut; ..\\common\\mCut.bas\r\n"},
                             {"common/mCut.bas", "Attribute VB_Name = \""}});
  auto vbe = VBE::Create();
  vbe->Open(folder.Path() / "p" / "P.vbp");
  EXPECT_EQ(vbe->ActiveVBProject()->VBComponents().Item(1)->Name(), "mCut");
  vbe->SaveAll(folder.Path() / "copy");
  EXPECT_EQ(ReadFile(folder.Path() / "copy" / "mCut.bas"), "Attribute VB_Name = \"");
}

// A project file that lists one file twice opens it once, as the IDE does: each further line
// (in another case or spelling, under another kind, or the same line again) is left out and said,
// an edit of the component is saved into the file, and the project file keeps every line through
// saves that rewrite it, in place and into another folder, until the component is removed.
TEST(ProjectFilesTest, AFileListedTwiceOpensOnce) {
  TempFolder folder;
  const std::string again =
      "Module=ModA; a.bas\r\nModule=ModA; .\\A.bas\r\n"
      "Class=ModA; sub\\..\\A.bas\r\nModule=ModA; a.bas\r\n";
  const std::string vbp =
      "Type=Exe\r\nModule=ModA; A.bas\r\nForm=F.frm\r\n" + again + "Name=\"F\"\r\n";
  WriteFiles(folder.Path(), {{"F.vbp", vbp},
                             {"A.bas", "Attribute VB_Name = \"ModA\"\r\nOption Explicit\r\n"},
                             {"F.frm",
                              "VERSION 5.00\r\nBegin VB.Form frmF \r\nEnd\r\n"
                              "Attribute VB_Name = \"frmF\"\r\n"}});
  auto vbe = VBE::Create();
  const auto told = vbe->Open(folder.Path() / "F.vbp");
  ASSERT_EQ(told.size(), 4u);
  EXPECT_EQ(told[0].kind, MissingFile::Kind::kListedTwice);
  EXPECT_EQ(told[0].reason,
            "F.vbp, line 4: a.bas is listed already on line 2, and the IDE opens a file once");
  auto project = vbe->ActiveVBProject();
  ASSERT_EQ(project->VBComponents().Count(), 2);
  project->VBComponents().Item("ModA")->CodeModule()->InsertLines(1, "' typed");
  vbe->SaveAll();
  EXPECT_EQ(ReadFile(folder.Path() / "A.bas"),
            "Attribute VB_Name = \"ModA\"\r\n' typed\r\nOption Explicit\r\n");
  EXPECT_EQ(ReadFile(folder.Path() / "F.vbp"), vbp);

  project->VBComponents().Add(vbext_ct_StdModule);
  TempFolder other;
  vbe->SaveAll(other.Path());
  std::string expected = vbp;
  expected.insert(expected.find("Name="), "Module=Module1; Module1.bas\r\n");
  EXPECT_EQ(ReadFile(other.Path() / "F.vbp"), expected);
  EXPECT_EQ(FilesUnder(other.Path()),
            (std::set<std::string>{"A.bas", "F.frm", "F.vbp", "Module1.bas"}));

  // Removed, the file is listed no more.
  project->VBComponents().Remove(project->VBComponents().Item("ModA"));
  vbe->SaveAll();
  expected.erase(expected.find(again), again.size());
  expected.erase(expected.find("Module=ModA; A.bas\r\n"), 20);
  EXPECT_EQ(ReadFile(other.Path() / "F.vbp"), expected);
}

// As the IDE does, a project that lists files that are not there opens with the rest, reports
// each, and keeps their lines in the project file through saves that rewrite it.
TEST(ProjectFilesTest, MissingFilesAreReportedAndTheRestOpens) {
  TempFolder folder;
  auto files = DemoProjectFiles();
  files.erase("Form1.frm");
  files.erase("Form1.frx");
  files.erase("classes/cItem.cls");
  WriteFiles(folder.Path(), files);
  auto vbe = VBE::Create();
  auto missing = vbe->Open(folder.Path() / "Demo.vbp");
  ASSERT_EQ(missing.size(), 2u);
  EXPECT_EQ(missing[0].path, folder.Path() / "Form1.frm");
  EXPECT_EQ(missing[1].path.filename(), "cItem.cls");
  EXPECT_EQ(missing[1].reason, "");
  auto project = vbe->ActiveVBProject();
  ASSERT_EQ(project->VBComponents().Count(), 1);
  EXPECT_EQ(project->VBComponents().Item(1)->Name(), "mUtil");
  EXPECT_EQ(project->MissingFiles()[1].reference, "Classes\\cItem.cls");

  // A save that rewrites the component list keeps the missing files' lines where they stood.
  project->VBComponents().Add(vbext_ct_StdModule);
  vbe->SaveAll();
  std::string expected = files["Demo.vbp"];
  expected.insert(expected.find("Startup="), "Module=Module1; Module1.bas\r\n");
  EXPECT_EQ(ReadFile(folder.Path() / "Demo.vbp"), expected);
  // Removing the module that was there drops its line, and only that one.
  project->VBComponents().Remove(project->VBComponents().Item("mUtil"));
  vbe->SaveAll();
  auto saved = ReadFile(folder.Path() / "Demo.vbp");
  EXPECT_EQ(saved.find("mUtil"), std::string::npos);
  EXPECT_NE(saved.find("Form=Form1.frm\r\n"), std::string::npos);
  EXPECT_NE(saved.find("Class=cItem; Classes\\cItem.cls\r\n"), std::string::npos);

  // A group opens the projects that are there.
  WriteFile(folder.Path() / "All.vbg",
            "VBGROUP 5.0\r\nProject=Gone.vbp\r\nStartupProject=Demo.vbp\r\n");
  auto other = VBE::Create();
  missing = other->Open(folder.Path() / "All.vbg");
  ASSERT_EQ(missing.size(), 3u);
  EXPECT_EQ(missing[0].path, folder.Path() / "Gone.vbp");
  EXPECT_EQ(other->VBProjects().Count(), 1);
  EXPECT_EQ(other->ActiveVBProject()->Name(), "Demo");
}

TEST_F(ProjectTest, CodeShowsNeitherHeaderNorAttributes) {
  auto cls = mProject->VBComponents().Item("CITEM")->CodeModule();
  EXPECT_EQ(cls->CountOfLines(), 11);
  EXPECT_EQ(cls->CountOfDeclarationLines(), 3);
  EXPECT_EQ(cls->Lines(1, 3),
            "Option Explicit\r\nPrivate WithEvents mTimer As Object\r\nPrivate mValue As Variant");
  EXPECT_EQ(cls->ProcBodyLine("Value", vbext_pk_Get), 5);
  EXPECT_EQ(cls->Lines(6, 1), "    Value = mValue");

  auto form = mProject->VBComponents().Item("Form1")->CodeModule();
  EXPECT_EQ(form->Lines(1, 1), "Option Explicit");
  EXPECT_EQ(form->Lines(4, 1), "    MsgBox \"\u00e9t\u00e9\"");  // read in Windows-1252
}

TEST_F(ProjectTest, AnEditRewritesOnlyItsFileAndKeepsItsLineBreaks) {
  auto util = mProject->VBComponents().Item("mUtil")->CodeModule();
  util->InsertLines(3, "' \u00e0 la carte");
  mVbe->SaveAll();
  EXPECT_EQ(ReadFile(mFolder.Path() / "mUtil.bas"),
            "Attribute VB_Name = \"mUtil\"\n"
            "Option Explicit\n"
            "' caf\xE9\n"
            "' \xE0 la carte\n"
            "Public Function Twice(x As Long) As Long\n"
            "    Twice = 2 * x\n"
            "End Function");
  mFiles.erase("mUtil.bas");
  ExpectFilesAsWritten(mFolder.Path());
}

TEST_F(ProjectTest, EditingAClassKeepsItsAttributesInPlace) {
  auto cls = mProject->VBComponents().Item("cItem")->CodeModule();
  cls->ReplaceLine(5, "Public Property Get Value() As Variant ' default");
  cls->InsertLines(6, "    ' first");
  mVbe->SaveAll();
  auto text = ReadFile(mFolder.Path() / "classes/cItem.cls");
  EXPECT_NE(text.find("Private WithEvents mTimer As Object\r\n"
                      "Attribute mTimer.VB_VarHelpID = -1\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("Public Property Get Value() As Variant ' default\r\n"
                      "Attribute Value.VB_Description = \"The value\"\r\n"
                      "Attribute Value.VB_UserMemId = 0\r\n"
                      "    ' first\r\n"),
            std::string::npos)
      << text;
}

TEST_F(ProjectTest, ComponentsAreFoundByNameOrPosition) {
  auto& components = mProject->VBComponents();
  EXPECT_EQ(components.Item("MUTIL")->Name(), "mUtil");
  EXPECT_EQ(components.Item(1)->Name(), "Form1");
  EXPECT_EQ(components.Item(3)->Type(), vbext_ct_ClassModule);
  EXPECT_EQ(ErrorNumberOf([&] { components.Item("Nothing"); }), 9);
  EXPECT_EQ(ErrorNumberOf([&] { components.Item(0); }), 9);
  EXPECT_EQ(ErrorNumberOf([&] { components.Item(4); }), 9);
  EXPECT_EQ(ErrorNumberOf([&] { mVbe->VBProjects().Item("Other"); }), 9);
  EXPECT_EQ(mVbe->VBProjects().Item("demo"), mProject);
  EXPECT_FALSE(components.Item("mUtil")->Designer());
  EXPECT_TRUE(components.Item("Form1")->Designer());
}

TEST_F(ProjectTest, NewComponentsGetDefaultNamesAndAreSaved) {
  auto events = mVbe->Events().VBComponentsEvents(mProject);
  std::vector<std::string> added;
  auto sub = events->ItemAdded.Connect([&](auto c) { added.push_back(c->Name()); });

  auto& components = mProject->VBComponents();
  EXPECT_EQ(components.Add(vbext_ct_StdModule)->Name(), "Module1");
  EXPECT_EQ(components.Add(vbext_ct_StdModule)->Name(), "Module2");
  EXPECT_EQ(components.Add(vbext_ct_ClassModule)->Name(), "Class1");
  auto form = components.Add(vbext_ct_VBForm);
  EXPECT_EQ(form->Name(), "Form2");
  EXPECT_EQ(form->Designer()->Root().Properties().Item("Caption").Value().ToString(), "Form2");
  EXPECT_EQ(ErrorNumberOf([&] { components.Add(vbext_ct_ResFile); }), 5);
  EXPECT_EQ(added, (std::vector<std::string>{"Module1", "Module2", "Class1", "Form2"}));

  components.Item("Module2")->CodeModule()->InsertLines(1, "Option Explicit");
  components.Remove(components.Item("Module1"));
  mVbe->SaveAll();
  auto vbp = ReadFile(mFolder.Path() / "Demo.vbp");
  EXPECT_NE(vbp.find("Class=cItem; Classes\\cItem.cls\r\n"
                     "Module=Module2; Module2.bas\r\n"
                     "Class=Class1; Class1.cls\r\n"
                     "Form=Form2.frm\r\n"
                     "Startup=\"Form1\"\r\n"),
            std::string::npos)
      << vbp;
  EXPECT_EQ(vbp.find("Module1"), std::string::npos);
  EXPECT_EQ(ReadFile(mFolder.Path() / "Module2.bas"),
            "Attribute VB_Name = \"Module2\"\r\nOption Explicit\r\n");

  // What was saved opens again as it was.
  auto again = VBE::Create();
  again->Open(mFolder.Path() / "Demo.vbp");
  EXPECT_EQ(again->ActiveVBProject()->VBComponents().Count(), 6);
}

// A project file already open in the group is not opened a second time, and the open says so:
// its project, with the changes not saved, becomes the active one. A group that names it, or
// names one project twice, opens it once too. A file of the same name in another folder is
// another project.
TEST_F(ProjectTest, AProjectFileAlreadyOpenIsNotOpenedAgainAndIsTold) {
  auto first = mProject->VBComponents().Item(1);
  const std::string renamed = vb::UCase(first->Name());
  first->SetName(renamed);
  mVbe->VBProjects().Add(vbext_pt_StandardExe);
  int added = 0;
  auto events = mVbe->Events().VBProjectsEvents();
  auto sub = events->ItemAdded.Connect([&](auto) { ++added; });
  auto alreadyOpen = [&](const std::vector<MissingFile>& told, const std::string& reference) {
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, MissingFile::Kind::kAlreadyOpen);
    EXPECT_EQ(told[0].reference, reference);
    EXPECT_EQ(told[0].name, "Demo");
  };
  for (const auto& path : {mFolder.Path() / "Demo.vbp", mFolder.Path() / "." / "DEMO.vbp"}) {
    SCOPED_TRACE(path);
    if (!std::filesystem::exists(path)) std::filesystem::create_symlink("Demo.vbp", path);
    alreadyOpen(mVbe->Open(path), path.filename().string());
    EXPECT_EQ(mVbe->VBProjects().Count(), 2);
    EXPECT_EQ(mVbe->ActiveVBProject(), mProject);
    EXPECT_EQ(mProject->VBComponents().Item(1)->Name(), renamed);
  }
  WriteFile(mFolder.Path() / "G.vbg", "VBGROUP 5.0\r\nProject=Demo.vbp\r\n");
  alreadyOpen(mVbe->Open(mFolder.Path() / "G.vbg"), "Demo.vbp");
  EXPECT_EQ(added, 0);
  WriteFiles(mFolder.Path() / "copy", mFiles);
  WriteFile(mFolder.Path() / "copy" / "G.vbg",
            "VBGROUP 5.0\r\nProject=Demo.vbp\r\nStartupProject=.\\demo.vbp\r\n");
  auto again = VBE::Create();
  alreadyOpen(again->Open(mFolder.Path() / "copy" / "G.vbg"), ".\\demo.vbp");
  EXPECT_EQ(again->VBProjects().Count(), 1);
  EXPECT_EQ(again->ActiveVBProject(), again->VBProjects().Item(1));
  EXPECT_TRUE(mVbe->Open(mFolder.Path() / "copy" / "Demo.vbp").empty());
  EXPECT_EQ(mVbe->VBProjects().Count(), 3);
  EXPECT_EQ(added, 1);
}

TEST_F(ProjectTest, RequireVariableDeclarationStartsEveryNewComponentWithOptionExplicit) {
  auto& components = mProject->VBComponents();
  EXPECT_EQ(components.Add(vbext_ct_StdModule)->CodeModule()->CountOfLines(), 0);
  mVbe->SetRequireVariableDeclaration(true);
  for (auto type : {vbext_ct_StdModule, vbext_ct_ClassModule, vbext_ct_VBForm}) {
    auto module = components.Add(type)->CodeModule();
    EXPECT_EQ(module->CountOfLines(), 1) << type;
    EXPECT_EQ(module->Lines(1, 1), "Option Explicit") << type;
    EXPECT_EQ(module->CountOfDeclarationLines(), 1) << type;
  }
}

TEST_F(ProjectTest, ComponentNamesAreCheckedAsTheIdeDoes) {
  auto util = mProject->VBComponents().Item("mUtil");
  struct Case {
    const char* name;
    int32_t error;
  } cases[] = {
      {"1abc", 380},
      {"has space", 380},
      {"", 380},
      {"Sub", 380},
      {"A234567890123456789012345678901234567890", 0},  // 40 characters
      {"A2345678901234567890123456789012345678901", 380},
      {"FORM1", 32813},
      {"demo", 32813},  // the project's name
      {"mUtil2", 0},
      {"\u0424\u0430\u0439\u043b", 0},  // letters of another script
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorNumberOf([&] { util->SetName(c.name); }), c.error) << c.name;
    if (c.error == 0) {
      EXPECT_EQ(util->Name(), c.name);
    }
  }
  util->SetName("mTools");
  mVbe->SaveAll();
  EXPECT_EQ(ReadFile(mFolder.Path() / "mUtil.bas").substr(0, 28), "Attribute VB_Name = \"mTools\"");
  EXPECT_NE(ReadFile(mFolder.Path() / "Demo.vbp").find("Module=mTools; mUtil.bas\r\n"),
            std::string::npos);
}

TEST_F(ProjectTest, ALockedProjectRefusesChanges) {
  auto util = mProject->VBComponents().Item("mUtil");
  auto form = mProject->VBComponents().Item("Form1");
  mProject->SetProtection(vbext_pp_locked);
  auto& components = mProject->VBComponents();
  auto code = util->CodeModule();
  auto control = form->Designer()->VBControls().Item("txtName");
  std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"InsertLines", [&] { code->InsertLines(1, "x"); }},
      {"DeleteLines", [&] { code->DeleteLines(1); }},
      {"ReplaceLine", [&] { code->ReplaceLine(1, "x"); }},
      {"Add", [&] { components.Add(vbext_ct_StdModule); }},
      {"Import", [&] { components.Import(mFolder.Path() / "mUtil.bas"); }},
      {"Remove", [&] { components.Remove(util); }},
      {"Name", [&] { util->SetName("mOther"); }},
      {"Project name", [&] { mProject->SetName("Other"); }},
      {"Property", [&] { control->Properties().Item("Text").SetValue("x"); }},
      {"Control", [&] { form->Designer()->VBControls().Add("VB.Label"); }},
  };
  for (auto& [what, change] : changes) EXPECT_EQ(ErrorNumberOf(change), 50289) << what;
  // Reading goes on.
  EXPECT_EQ(code->CountOfLines(), 5);
  EXPECT_EQ(components.Count(), 3);
  EXPECT_FALSE(mProject->IsDirty());
}

TEST_F(ProjectTest, ExportWritesTheCompanionFileBesideTheComponent) {
  TempFolder out;
  auto form = mProject->VBComponents().Item("Form1");
  form->Export(out.Path() / "Saved.frm");
  EXPECT_EQ(ReadFile(out.Path() / "Saved.frx"), mFiles["Form1.frx"]);
  auto text = ReadFile(out.Path() / "Saved.frm");
  EXPECT_NE(text.find("Icon            =   \"Saved.frx\":0000\r\n"), std::string::npos);
  EXPECT_NE(text.find("Picture         =   \"Saved.frx\":02A4\r\n"), std::string::npos);
  EXPECT_EQ(text.find("Form1.frx"), std::string::npos);
  // The project is not changed by it.
  EXPECT_FALSE(mProject->IsDirty());
  EXPECT_EQ(form->FileName(), mFolder.Path() / "Form1.frm");

  // Importing it into another project brings both files' contents along.
  auto project = mVbe->VBProjects().Add(vbext_pt_ActiveXDll);
  EXPECT_EQ(project->Name(), "Project1");
  auto imported = project->VBComponents().Import(out.Path() / "Saved.frm");
  EXPECT_EQ(imported->Name(), "Form1");
  EXPECT_EQ(imported->Companion(), mFiles["Form1.frx"]);
  EXPECT_EQ(ErrorNumberOf([&] { project->VBComponents().Import(out.Path() / "Saved.frm"); }),
            32813);
  EXPECT_EQ(ErrorNumberOf([&] { project->VBComponents().Import(out.Path() / "None.bas"); }), 53);
}

TEST(ProjectFilesTest, Windows1251TextRoundTrips) {
  vb::SetDefaultCodePage(vb::CodePage::Windows1251);
  TempFolder folder;
  // "' Привет" and a string in Windows-1251.
  const std::string bytes =
      "Attribute VB_Name = \"mRus\"\r\n' \xCF\xF0\xE8\xE2\xE5\xF2\r\nPublic Const Hi = "
      "\"\xEC\xE8\xF0\"\r\n";
  WriteFile(folder.Path() / "mRus.bas", bytes);
  {
    auto vbe = VBE::Create();
    vbe->Open(folder.Path() / "mRus.bas");
    auto code = vbe->ActiveVBProject()->VBComponents().Item("mRus")->CodeModule();
    EXPECT_EQ(code->Lines(1, 1), "' \u041f\u0440\u0438\u0432\u0435\u0442");
    vbe->SaveAll();
    EXPECT_EQ(ReadFile(folder.Path() / "mRus.bas"), bytes);
    code->ReplaceLine(1, "' \u041f\u043e\u043a\u0430");  // "Пока"
    vbe->SaveAll();
  }
  vb::SetDefaultCodePage(vb::CodePage::Windows1252);
  EXPECT_EQ(ReadFile(folder.Path() / "mRus.bas"),
            "Attribute VB_Name = \"mRus\"\r\n' \xCF\xEE\xEA\xE0\r\nPublic Const Hi = "
            "\"\xEC\xE8\xF0\"\r\n");
}

TEST(ProjectFilesTest, GroupOpensItsProjectsAndSavesUnchanged) {
  TempFolder folder;
  WriteFiles(folder.Path() / "one", DemoProjectFiles());
  WriteFile(folder.Path() / "two/Two.vbp", "Type=OleDll\nModule=m; m.bas\nName=\"Two\"\n");
  WriteFile(folder.Path() / "two/m.bas", "Attribute VB_Name = \"m\"\n");
  const std::string group =
      "VBGROUP 5.0\r\nProject=two\\Two.vbp\r\nStartupProject=one\\Demo.vbp\r\n";
  WriteFile(folder.Path() / "All.vbg", group);
  auto vbe = VBE::Create();
  std::vector<std::string> opened;
  auto events = vbe->Events().VBProjectsEvents();
  auto sub = events->ItemAdded.Connect([&](auto p) { opened.push_back(p->Name()); });
  vbe->Open(folder.Path() / "All.vbg");
  EXPECT_EQ(opened, (std::vector<std::string>{"Two", "Demo"}));
  EXPECT_EQ(vbe->ActiveVBProject()->Name(), "Demo");
  EXPECT_EQ(vbe->VBProjects().Item("Two")->Type(), vbext_pt_ActiveXDll);
  vbe->SaveAll();
  EXPECT_EQ(ReadFile(folder.Path() / "All.vbg"), group);
  EXPECT_EQ(ReadFile(folder.Path() / "two/Two.vbp"),
            "Type=OleDll\nModule=m; m.bas\nName=\"Two\"\n");
  EXPECT_EQ(ErrorNumberOf([&] { vbe->Open(folder.Path() / "Missing.vbp"); }), 53);
}

}  // namespace
}  // namespace vbide
