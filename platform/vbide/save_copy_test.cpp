// `save FOLDER` gives a whole copy: every file a project or a group names is in it, under a name
// no other file of the copy has, each project file and the group naming the files as they were
// written, and what cannot be copied is said.

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/system/files.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/project.h"
#include "platform/vbide/project_file.h"
#include "platform/vbide/vbe.h"
#include "testing/sample_projects.h"
#include "testing/vb_files.h"

namespace vbide {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFiles;
using testkit::FilesUnder;

std::string Module(const std::string& name, const std::string& body = "Option Explicit\r\n") {
  return "Attribute VB_Name = \"" + name + "\"\r\n" + body;
}

// A file kept outside the project's folder is copied beside the project under its component's
// name, and its line of the project file stays where it stood, only its path changed.
TEST(SaveCopyTest, TheLineOfAFileFromOutsideKeepsItsPlace) {
  TempFolder folder;
  WriteFiles(folder.Path(), {{"in/P.vbp",
                              "Type=Exe\r\nModule=modA; modA.bas\r\nModule=modOut; "
                              "..\\common\\helpers.bas\r\nModule=modB; modB.bas\r\nName=\"P\"\r\n"},
                             {"in/modA.bas", Module("modA")},
                             {"in/modB.bas", Module("modB")},
                             {"common/helpers.bas", Module("modOut")}});
  auto vbe = VBE::Create();
  vbe->Open(folder.Path() / "in" / "P.vbp");
  EXPECT_EQ(vbe->SaveAll(folder.Path() / "out").renamed,
            std::vector<std::string>{
                "..\\common\\helpers.bas, the file of modOut, is modOut.bas in the copy"});
  EXPECT_EQ(ReadFile(folder.Path() / "out" / "P.vbp"),
            "Type=Exe\r\nModule=modA; modA.bas\r\nModule=modOut; modOut.bas\r\nModule=modB; "
            "modB.bas\r\nName=\"P\"\r\n");
  EXPECT_EQ(ReadFile(folder.Path() / "out" / "modOut.bas"), Module("modOut"));
  EXPECT_EQ(vbe->SaveAll(folder.Path() / "again").renamed, std::vector<std::string>{})
      << "the file is beside the project now";
}

// A copy that fails on the way leaves the project as it was: the next save in place writes no
// file under the name the copy would have given one, and the project file keeps its lines.
TEST(SaveCopyTest, ACopyThatFailsLeavesTheProjectAsItWas) {
  struct FullDisk : sys::FileCalls {
    long Write(int, const void*, size_t) override {
      errno = ENOSPC;
      return -1;
    }
  } full;
  TempFolder folder;
  const std::string vbp = "Type=Exe\r\nModule=modOut; ..\\common\\helpers.bas\r\nName=\"P\"\r\n";
  WriteFiles(folder.Path(), {{"in/P.vbp", vbp}, {"common/helpers.bas", Module("modOut")}});
  auto vbe = VBE::Create();
  vbe->Open(folder.Path() / "in" / "P.vbp");
  {
    sys::UseFileCalls failing(full);
    EXPECT_EQ(testing::ErrorNumberOf([&] { vbe->SaveAll(folder.Path() / "out"); }),
              vb::err::kDiskFull);
  }
  const auto before = FilesUnder(folder.Path());
  vbe->ActiveVBProject()->VBComponents().Item("modOut")->CodeModule()->InsertLines(2, "' x");
  vbe->SaveAll();
  EXPECT_EQ(FilesUnder(folder.Path()), before);
  EXPECT_EQ(ReadFile(folder.Path() / "in" / "P.vbp"), vbp);
  EXPECT_EQ(ReadFile(folder.Path() / "common" / "helpers.bas"),
            Module("modOut", "Option Explicit\r\n' x\r\n"));
}

// What a project or group holds, read as the IDE reads it: for each project in order, each
// component's name (where `named`; a file without a name of its own takes its file's) and the
// bytes of its file and its companion, sorted.
using Held = std::vector<std::vector<std::tuple<std::string, std::string, std::string>>>;

Held HeldBy(VBE& vbe, bool named = true) {
  Held held;
  for (const auto& project : vbe.VBProjects()) {
    held.emplace_back();
    for (const auto& component : project->VBComponents())
      held.back().emplace_back(named ? component->Name() : std::string(),
                               ReadFile(component->FileName()), component->Companion());
    std::sort(held.back().begin(), held.back().end());
  }
  return held;
}

// Each shape through `save FOLDER`: the copy opens with every component of every project, each
// listed with a file that holds its original bytes, its companion beside it; no file of the copy is
// written twice, and what is not copied is said.
TEST(SaveCopyTest, EveryShapeGivesAWholeCopy) {
  const std::string frx("\x00\x01\xFF pics", 8);
  const std::string res("RES\x00\x01", 5);
  struct Shape {
    const char* what;
    std::map<std::string, std::string> files;
    const char* opened;
    std::set<std::string> copy;                      // the files of the copy
    std::vector<std::string> notCopied;              // what the save says it left out
    std::vector<std::string> renamed = {};           // and what it put under another name
    std::map<std::string, std::string> beside = {};  // files outside the original's folder
  };
  const Shape shapes[] = {
      {"a module of one name in two projects of a group",
       {{"G.vbg", "VBGROUP 5.0\r\nStartupProject=P.vbp\r\nProject=q\\Q.vbp\r\n"},
        {"P.vbp", "Type=Exe\r\nModule=modMain; modMain.bas\r\nName=\"P\"\r\n"},
        {"modMain.bas", Module("modMain")},
        {"q/Q.vbp", "Type=OleDll\r\nModule=modQ; modMain.bas\r\nName=\"Q\"\r\n"},
        {"q/modMain.bas", Module("modQ")}},
       "G.vbg",
       {"G.vbg", "P.vbp", "modMain.bas", "q/Q.vbp", "q/modMain.bas"},
       {}},
      {"two project files of one name in a group",
       {{"G.vbg", "VBGROUP 5.0\r\nProject=b\\P.vbp\r\nStartupProject=a\\P.vbp\r\n"},
        {"a/P.vbp", "Type=Exe\r\nForm=Main.frm\r\n"},
        {"a/Main.frm", testing::FormNamingItsCompanion("frmMain", "Main.frx")},
        {"a/Main.frx", frx},
        {"b/P.vbp", "Type=Control\r\nModule=modB; modB.bas\r\n"},
        {"b/modB.bas", Module("modB")}},
       "G.vbg",
       {"G.vbg", "a/P.vbp", "a/Main.frm", "a/Main.frx", "b/P.vbp", "b/modB.bas"},
       {}},
      {"a file from outside named like one of the project's own",
       {{"in/P.vbp",
         "Type=Exe\r\nModule=modLocal; modUtil.bas\r\nModule=modUtil; ..\\common\\helpers.bas\r\n"},
        {"in/modUtil.bas", Module("modLocal")},
        {"common/helpers.bas", Module("modUtil")}},
       "in/P.vbp",
       {"P.vbp", "modUtil.bas", "modUtil2.bas"},
       {},
       {"..\\common\\helpers.bas, the file of modUtil, is modUtil2.bas in the copy"}},
      {"a group's shared folder and a project outside the group's folder",
       {{"g/G.vbg", "VBGROUP 5.0\r\nProject=p\\P.vbp\r\nProject=..\\lib\\P.vbp\r\n"},
        {"g/p/P.vbp", "Type=Exe\r\nModule=modShared; ..\\common\\Shared.bas\r\n"},
        {"g/common/Shared.bas", Module("modShared")},
        {"lib/P.vbp", "Type=OleDll\r\nModule=modShared; ..\\g\\common\\Shared.bas\r\n"}},
       "g/G.vbg",
       {"G.vbg", "p/P.vbp", "common/Shared.bas", "P2/P.vbp", "P2/modShared.bas"},
       {},
       {"..\\g\\common\\Shared.bas, the file of modShared, is modShared.bas in the copy"}},
      {"two projects of one folder sharing a module",
       {{"G.vbg", "VBGROUP 5.0\r\nProject=One.vbp\r\nProject=Two.vbp\r\n"},
        {"One.vbp", "Type=Exe\r\nModule=modShared; Shared.bas\r\nModule=modOne; One.bas\r\n"},
        {"Two.vbp", "Type=Exe\r\nModule=modShared; Shared.bas\r\n"},
        {"Shared.bas", Module("modShared")},
        {"One.bas", Module("modOne")}},
       "G.vbg",
       {"G.vbg", "One.vbp", "Two.vbp", "Shared.bas", "One.bas"},
       {}},
      {"a resource file and related documents",
       {{"in/P.vbp",
         "Type=Exe\r\nModule=modA; modA.bas\r\nResFile32=\"P.RES\"\r\nRelatedDoc=docs\\Read "
         "me.txt\r\nRelatedDoc=..\\Spec.doc\r\nRelatedDoc=Gone.txt\r\n"},
        {"in/modA.bas", Module("modA")},
        {"in/p.res", res},
        {"in/docs/Read me.txt", "read me"},
        {"Spec.doc", "spec"}},
       "in/P.vbp",
       {"P.vbp", "modA.bas", "P.RES", "docs/Read me.txt"},
       {"..\\Spec.doc, a related document P.vbp names, lies outside the folder of P.vbp, and is "
        "not in the copy; the copy's line names it where it is, ..\\..\\in\\Spec.doc",
        "Gone.txt, a related document P.vbp names, is not there, and is not in the copy; the "
        "copy's line names it where it is, ..\\..\\in\\in\\Gone.txt"}},
      {"a resource file outside the project's folder",
       {{"in/P.vbp", "Type=Exe\r\nResFile32=\"..\\res\\P.RES\"\r\n"}, {"res/P.RES", res}},
       "in/P.vbp",
       {"P.vbp"},
       {"..\\res\\P.RES, the resource file P.vbp names, lies outside the folder of P.vbp, and is "
        "not in the copy; the copy's line names it where it is, ..\\..\\in\\res\\P.RES"}},
      {"a group whose projects are all missing",
       {{"G.vbg", "VBGROUP 5.0\r\nStartupProject=a\\A.vbp\r\nProject=B.vbp\r\n"}},
       "G.vbg",
       {"G.vbg"},
       {"a\\A.vbp, a project G.vbg names, is not there, and is not in the copy; the copy's line "
        "names it where it is, ..\\..\\in\\a\\A.vbp",
        "B.vbp, a project G.vbg names, is not there, and is not in the copy; the copy's line names "
        "it where it is, ..\\..\\in\\B.vbp"}},
      {"a module and a form folder two projects of a group name in differing case",
       {{"G.vbg", "VBGROUP 5.0\r\nProject=A.vbp\r\nProject=b\\B.vbp\r\n"},
        {"A.vbp", "Type=Exe\r\nModule=modX; FORMS\\X.bas\r\nForm=forms\\Main.frm\r\n"},
        {"b/B.vbp", "Type=Exe\r\nModule=modX; ..\\Forms\\x.BAS\r\nModule=modB; modB.bas\r\n"},
        {"Forms/X.bas", Module("modX")},
        {"Forms/Main.frm", testing::FormNamingItsCompanion("frmMain", "Main.frx")},
        {"Forms/Main.frx", frx},
        {"b/modB.bas", Module("modB")}},
       "G.vbg",
       {"G.vbg", "A.vbp", "FORMS/X.bas", "FORMS/Main.frm", "FORMS/Main.frx", "b/B.vbp",
        "b/modB.bas"},
       {}},
      {"a file not there, and a stranger's file where the copy's folder would find it",
       {{"p/P.vbp",
         "Type=Exe\r\nModule=modLib; ..\\lib\\modLib.bas\r\nModule=modA; modA.bas\r\n"
         "Class=cGone; cGone.cls\r\nClass=cRoot; \\nowhere\\cRoot.cls\r\n"},
        {"p/modA.bas", Module("modA")}},
       "p/P.vbp",
       {"P.vbp", "modA.bas"},
       {"..\\lib\\modLib.bas, a file the project could not open, is not there, and is not in the "
        "copy; the copy's line names it where it is, ..\\..\\in\\lib\\modLib.bas",
        "cGone.cls, a file the project could not open, is not there, and is not in the copy; the "
        "copy's line names it where it is, ..\\..\\in\\p\\cGone.cls",
        "\\nowhere\\cRoot.cls, a file the project could not open, is not there, and is not in "
        "the copy"},
       {},
       {{"out/lib/modLib.bas", Module("modLib")}, {"out/new/cGone.cls", Module("cGone")}}},
      {"a file from outside listed twice",
       {{"p/P.vbp",
         "Type=Exe\r\nModule=modOut; ..\\common\\helpers.bas\r\nModule=modOut; "
         "..\\COMMON\\.\\helpers.bas\r\n"},
        {"common/helpers.bas", Module("modOut")}},
       "p/P.vbp",
       {"P.vbp", "modOut.bas"},
       {},
       {"..\\common\\helpers.bas, the file of modOut, is modOut.bas in the copy"}},
      {"the demo project",
       testing::DemoProjectFiles(),
       "Demo.vbp",
       [] {
         std::set<std::string> copy;
         for (const auto& [name, bytes] : testing::DemoProjectFiles())
           copy.insert(name == "classes/cItem.cls" ? "Classes/cItem.cls" : name);
         return copy;
       }(),
       {}},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    TempFolder folder;
    WriteFiles(folder.Path() / "in", shape.files);
    auto vbe = VBE::Create();
    const auto leftOut = vbe->Open(folder.Path() / "in" / shape.opened);
    WriteFiles(folder.Path(), shape.beside);
    const Held before = HeldBy(*vbe);
    const auto out = folder.Path() / "out" / "new";
    const SaveReport report = vbe->SaveAll(out);
    std::set<std::string> copied = FilesUnder(out);
    for (const auto& [name, bytes] : shape.beside)
      if (IsInFolder(out, folder.Path() / name))
        copied.erase((folder.Path() / name).lexically_relative(out).generic_string());
    EXPECT_EQ(copied, shape.copy);
    EXPECT_EQ(report.notCopied, shape.notCopied);
    EXPECT_EQ(report.renamed, shape.renamed);
    std::set<std::string> written;
    for (const auto& file : report.written)
      EXPECT_TRUE(written.insert(file.lexically_relative(out).generic_string()).second)
          << file << " written twice";
    EXPECT_EQ(written, shape.copy);
    EXPECT_EQ(HeldBy(*vbe), before);

    // It opens as the original did, nothing left out that was not, and no stranger's file taken.
    auto copy = VBE::Create();
    auto kinds = [](const std::vector<MissingFile>& told) {
      std::vector<MissingFile::Kind> kinds;
      for (const auto& m : told) kinds.push_back(m.kind);
      return kinds;
    };
    EXPECT_EQ(kinds(copy->Open(out / fs::path(shape.opened).filename())), kinds(leftOut));
    EXPECT_EQ(HeldBy(*copy), before);
    for (const auto& project : copy->VBProjects())
      for (const auto& component : project->VBComponents())
        EXPECT_TRUE(fs::path(component->FileName()).lexically_relative(out).begin()->string() !=
                    "..")
            << component->FileName();
  }
}

// Saved into a folder that holds a folder and a file of the copy's names in another case, the copy
// writes into them, as Windows would, so that every line naming them finds the file it wrote.
TEST(SaveCopyTest, ACopyTakesTheCaseOfWhatItsFolderHoldsAlready) {
  const std::string frx("\x00pics", 5);
  TempFolder folder;
  WriteFiles(folder.Path(),
             {{"in/P.vbp", "Type=Exe\r\nForm=FORMS\\Main.frm\r\nModule=modX; Forms\\X.bas\r\n"},
              {"in/Forms/X.bas", Module("modX")},
              {"in/Forms/Main.frm", testing::FormNamingItsCompanion("frmMain", "Main.frx")},
              {"in/Forms/Main.frx", frx},
              {"out/forms/x.BAS", "stale"},
              {"out/forms/other.txt", "other"}});
  auto vbe = VBE::Create();
  vbe->Open(folder.Path() / "in" / "P.vbp");
  const Held before = HeldBy(*vbe);
  vbe->SaveAll(folder.Path() / "out");
  EXPECT_EQ(FilesUnder(folder.Path() / "out"),
            (std::set<std::string>{"P.vbp", "forms/x.BAS", "forms/Main.frm", "forms/Main.frx",
                                   "forms/other.txt"}));
  EXPECT_EQ(ReadFile(folder.Path() / "out" / "forms" / "x.BAS"), Module("modX"));
  auto copy = VBE::Create();
  EXPECT_TRUE(copy->Open(folder.Path() / "out" / "P.vbp").empty());
  EXPECT_EQ(HeldBy(*copy), before);
}

// The group file a save writes names every open project: those opened after the group (a project,
// a second group's, a component file's once a copy gives it a project file) and before it, each on
// a line after its last project, and said; the group opened again holds them all.
TEST(SaveCopyTest, TheGroupFileNamesEveryOpenProject) {
  const std::map<std::string, std::string> common = {
      {"G/P.vbp", "Type=Exe\r\nModule=modP; modP.bas\r\nName=\"P\"\r\n"},
      {"G/modP.bas", Module("modP")},
      {"extra/Extra.vbp", "Type=OleDll\r\nModule=modE; modE.bas\r\nName=\"Extra\"\r\n"},
      {"extra/modE.bas", Module("modE")},
      {"H/H.vbg", "VBGROUP 5.0\r\nProject=..\\G\\P.vbp\r\nStartupProject=Q.vbp\r\n"},
      {"H/Q.vbp", "Type=Exe\r\nModule=modQ; modQ.bas\r\nName=\"Q\"\r\n"},
      {"H/modQ.bas", Module("modQ")},
      {"lone/modLone.bas", Module("modLone")}};
  const std::string group = "VBGROUP 5.0\r\nStartupProject=P.vbp\r\n";
  struct Case {
    const char* what;
    std::string vbg;
    std::vector<std::string> opened;  // after G/G.vbg, or before it where it is named
    std::string inPlace;              // G.vbg once saved in place
    std::vector<std::string> toldInPlace;
    std::string copied;  // and in the copy
    std::vector<std::string> toldInCopy;
  } cases[] = {
      {"a project opened after the group",
       group,
       {"extra/Extra.vbp"},
       group + "Project=..\\extra\\Extra.vbp\r\n",
       {"..\\extra\\Extra.vbp, the project Extra, is added to G.vbg"},
       group + "Project=Extra\\Extra.vbp\r\n",
       {"Extra\\Extra.vbp, the project Extra, is added to G.vbg"}},
      {"a project opened before the group",
       group,
       {"extra/Extra.vbp", "G/G.vbg"},
       group + "Project=..\\extra\\Extra.vbp\r\n",
       {"..\\extra\\Extra.vbp, the project Extra, is added to G.vbg"},
       group + "Project=Extra\\Extra.vbp\r\n",
       {"Extra\\Extra.vbp, the project Extra, is added to G.vbg"}},
      {"a second group, which names a project of the first",
       group,
       {"H/H.vbg"},
       group + "Project=..\\H\\Q.vbp\r\n",
       {"..\\H\\Q.vbp, the project Q, is added to G.vbg"},
       group + "Project=Q\\Q.vbp\r\n",
       {"Q\\Q.vbp, the project Q, is added to G.vbg"}},
      {"a component file",
       group,
       {"lone/modLone.bas"},
       group,
       {"the project Project1 has no project file, and G.vbg cannot name it: save into a folder "
        "to give it one"},
       group + "Project=Project1\\Project1.vbp\r\n",
       {"Project1\\Project1.vbp, the project Project1, is added to G.vbg"}},
      {"a group file of LF breaks without a last one, with lines after its projects",
       "VBGROUP 5.0\nStartupProject=P.vbp\n[Other]\nx=1",
       {"extra/Extra.vbp"},
       "VBGROUP 5.0\nStartupProject=P.vbp\nProject=..\\extra\\Extra.vbp\n[Other]\nx=1",
       {"..\\extra\\Extra.vbp, the project Extra, is added to G.vbg"},
       "VBGROUP 5.0\nStartupProject=P.vbp\nProject=Extra\\Extra.vbp\n[Other]\nx=1",
       {"Extra\\Extra.vbp, the project Extra, is added to G.vbg"}},
      {"a group file that ends in its last project without a break",
       "VBGROUP 5.0\r\nStartupProject=P.vbp",
       {"extra/Extra.vbp"},
       "VBGROUP 5.0\r\nStartupProject=P.vbp\r\nProject=..\\extra\\Extra.vbp",
       {"..\\extra\\Extra.vbp, the project Extra, is added to G.vbg"},
       "VBGROUP 5.0\r\nStartupProject=P.vbp\r\nProject=Extra\\Extra.vbp",
       {"Extra\\Extra.vbp, the project Extra, is added to G.vbg"}},
  };
  for (const Case& c : cases) {
    for (const bool intoCopy : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (intoCopy ? ", into a copy" : ", in place"));
      TempFolder folder;
      WriteFiles(folder.Path(), common);
      WriteFiles(folder.Path(), {{"G/G.vbg", c.vbg}});
      auto vbe = VBE::Create();
      std::vector<std::string> opened = c.opened;
      if (std::find(opened.begin(), opened.end(), "G/G.vbg") == opened.end())
        opened.insert(opened.begin(), "G/G.vbg");
      for (const auto& file : opened) vbe->Open(folder.Path() / file);
      Held before = HeldBy(*vbe);
      const auto out = folder.Path() / "out";
      const SaveReport report = intoCopy ? vbe->SaveAll(out) : vbe->SaveAll();
      const fs::path saved = intoCopy ? out / "G.vbg" : folder.Path() / "G" / "G.vbg";
      EXPECT_EQ(ReadFile(saved), intoCopy ? c.copied : c.inPlace);
      EXPECT_EQ(report.grouped, intoCopy ? c.toldInCopy : c.toldInPlace);
      EXPECT_EQ(ReadFile(folder.Path() / "H" / "H.vbg"), common.at("H/H.vbg"));

      // The group opened again holds every project it names, each as it was.
      auto again = VBE::Create();
      EXPECT_EQ(again->Open(saved).size(), 0u);
      if (!intoCopy)
        std::erase_if(before, [](const auto& held) {
          return held.size() == 1 && std::get<0>(held[0]) == "modLone";
        });
      Held after = HeldBy(*again);
      std::sort(before.begin(), before.end());
      std::sort(after.begin(), after.end());
      EXPECT_EQ(after, before);
      // Saved again, it names them as they are.
      EXPECT_EQ(again->SaveAll().grouped, std::vector<std::string>{});
    }
  }
}

// Every file under `folder` but those under `but`, with its bytes.
std::map<std::string, std::string> FilesWithBytes(const fs::path& folder, const fs::path& but) {
  std::map<std::string, std::string> files;
  for (const auto& name : FilesUnder(folder))
    if (!IsInFolder(but, folder / name)) files[name] = ReadFile(folder / name);
  return files;
}

// The kinds of what opens told, but of projects open already, sorted: what a group opened again
// tells of the same projects.
std::vector<MissingFile::Kind> KindsTold(const std::vector<MissingFile>& told) {
  std::vector<MissingFile::Kind> kinds;
  for (const auto& m : told)
    if (m.kind != MissingFile::Kind::kAlreadyOpen) kinds.push_back(m.kind);
  std::sort(kinds.begin(), kinds.end());
  return kinds;
}

// Generated groups through `save FOLDER` and `save`: projects in the group's folder, in
// sub-folders with project files and files of one name, outside the group's folder, and one that
// is not there; files from outside the projects' folders and named like their own, a folder of
// the group's that projects share, each naming its files in letters of any case, resource files,
// related documents and damaged files; and projects opened before and after the group: a project
// of its own, a second group's, a component file. The copy opens through its group file as every
// project was open, each component from a file of the copy that holds its bytes, one file of the
// original one file of the copy; no file is written twice, each is told, and nothing outside the
// copy changes. Saved in place, the group file opened again holds every project that has a
// project file.
RC_GTEST_PROP(SaveCopyProperties, AGroupSavedIsWholeThroughItsGroupFile, ()) {
  TempFolder folder;
  std::vector<std::pair<std::string, std::string>> files;
  const std::string shared = "g/g/Shared";
  // A project drawn at `file`, named on a line of the group file `vbg` where one is given.
  auto draw = [&](const std::string& file, const std::string& mark) {
    const std::string at = fs::path(file).parent_path().string();
    auto project = testing::DrawProject(at, 6, mark, shared);
    files.insert(files.end(), project.files.begin(), project.files.end());
    files.emplace_back(file, project.vbp);
  };
  auto line = [](const std::string& key, const std::string& file, const std::string& from) {
    return key + "=" + testing::AnyCase(fs::path(file).lexically_relative(from).string()) + "\r\n";
  };
  std::string vbg = "VBGROUP 5.0\r\n";
  std::vector<std::string> listed;
  const int count = *rc::gen::inRange(1, 5);
  for (int i = 0; i < count; ++i) {
    const std::string at =
        *rc::gen::element<std::string>("g/g", "g/g/a", "g/g/b", "g/g/a/deep", "g/lib");
    const std::string file = at + "/" + *rc::gen::element<std::string>("P", "Q") + ".vbp";
    if (std::find(listed.begin(), listed.end(), file) != listed.end()) continue;
    // Projects of the group's folder share the files from outside of one name, or have their
    // own; the one outside the group's folder has its own.
    draw(file, at == "g/lib" ? "L" + std::to_string(i) : *rc::gen::element<std::string>("", "x"));
    vbg += line(listed.empty() ? "StartupProject" : "Project", file, "g/g");
    listed.push_back(file);
  }
  if (*rc::gen::arbitrary<bool>()) vbg += "Project=gone\\Gone.vbp\r\n";
  files.emplace_back("g/g/G.vbg", vbg);
  // What is opened besides, in order, the group among them.
  std::vector<std::string> opened{"g/g/G.vbg"};
  const int further = *rc::gen::inRange(0, 4);
  for (int i = 0; i < further; ++i) {
    const std::string n = std::to_string(i);
    std::string file;
    // Opened after the group, or before it; a second group after it, which it joins.
    bool after = *rc::gen::arbitrary<bool>();
    switch (*rc::gen::inRange(0, 3)) {
      case 0:  // a project of its own, in the group's folder or elsewhere
        file = *rc::gen::element<std::string>("g/g/c", "g/extra", "k/h") + "/E" + n + ".vbp";
        draw(file, *rc::gen::element<std::string>("", "x"));
        break;
      case 1: {  // a second group, which may name a project of the first
        file = "h" + n + "/H.vbg";
        const std::string own = "h" + n + "/sub/X" + n + ".vbp";
        draw(own, "H" + n);
        std::string h = "VBGROUP 5.0\r\n" + line("StartupProject", own, "h" + n);
        if (*rc::gen::arbitrary<bool>()) h += line("Project", *rc::gen::elementOf(listed), "h" + n);
        files.emplace_back(file, h);
        after = true;
        break;
      }
      default:  // a component file, which opens into a project of its own
        file = "lone/mLone" + n + ".bas";
        files.emplace_back(file, Module("mLone" + n));
        break;
    }
    opened.insert(after ? opened.end() : std::find(opened.begin(), opened.end(), "g/g/G.vbg"),
                  file);
  }
  for (const auto& [name, bytes] : files) testing::WriteFile(folder.Path() / name, bytes);
  auto open = [&](VBE& vbe) {
    std::vector<MissingFile> told;
    for (const auto& file : opened) {
      auto more = vbe.Open(folder.Path() / file);
      told.insert(told.end(), more.begin(), more.end());
    }
    return told;
  };
  // What every project that has a project file holds, in any order.
  auto heldSorted = [](VBE& vbe, bool filed) {
    Held held = HeldBy(vbe, false);
    Held kept;
    for (int32_t i = 1; i <= vbe.VBProjects().Count(); ++i)
      if (!filed || !vbe.VBProjects().Item(i)->FileName().empty())
        kept.push_back(std::move(held[static_cast<size_t>(i - 1)]));
    std::sort(kept.begin(), kept.end());
    return kept;
  };

  auto vbe = VBE::Create();
  const auto leftOut = open(*vbe);
  const Held before = HeldBy(*vbe, false);
  const auto out = folder.Path() / "copy" / "x" / "out";
  const auto sources = FilesWithBytes(folder.Path(), out);
  const SaveReport report = vbe->SaveAll(out);

  std::set<std::string> written;
  for (const auto& file : report.written) {
    RC_ASSERT(IsInFolder(out, file));
    RC_ASSERT(written.insert(file.lexically_relative(out).generic_string()).second);
  }
  RC_ASSERT(FilesUnder(out) == written);
  // No two files of the copy differ in case alone: Windows would have held one.
  std::set<std::string> noCase;
  for (const auto& file : written) RC_ASSERT(noCase.insert(vb::LCase(file)).second);
  RC_ASSERT(FilesWithBytes(folder.Path(), out) == sources);
  RC_ASSERT(HeldBy(*vbe, false) == before);

  auto copy = VBE::Create();
  const auto leftOutOfCopy = copy->Open(out / "G.vbg");
  RC_ASSERT(heldSorted(*copy, false) == heldSorted(*vbe, false));
  RC_ASSERT(KindsTold(leftOutOfCopy) == KindsTold(leftOut));
  for (const auto& project : copy->VBProjects())
    for (const auto& component : project->VBComponents())
      RC_ASSERT(IsInFolder(out, component->FileName()));

  auto inPlace = VBE::Create();
  open(*inPlace);
  const Held filed = heldSorted(*inPlace, true);
  for (const auto& file : inPlace->SaveAll().written)
    RC_ASSERT(file == folder.Path() / "g/g/G.vbg");
  auto again = VBE::Create();
  again->Open(folder.Path() / "g/g/G.vbg");
  RC_ASSERT(heldSorted(*again, false) == filed);
}

}  // namespace
}  // namespace vbide
