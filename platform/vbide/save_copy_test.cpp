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
    std::set<std::string> copy;             // the files of the copy
    std::vector<std::string> notCopied;     // what the save says it left out
    std::vector<std::string> renamed = {};  // and what it put under another name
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
        "not in the copy",
        "Gone.txt, a related document P.vbp names, is not there, and is not in the copy"}},
      {"a resource file outside the project's folder",
       {{"in/P.vbp", "Type=Exe\r\nResFile32=\"..\\res\\P.RES\"\r\n"}, {"res/P.RES", res}},
       "in/P.vbp",
       {"P.vbp"},
       {"..\\res\\P.RES, the resource file P.vbp names, lies outside the folder of P.vbp, and is "
        "not in the copy"}},
      {"a group whose projects are all missing",
       {{"G.vbg", "VBGROUP 5.0\r\nStartupProject=a\\A.vbp\r\nProject=B.vbp\r\n"}},
       "G.vbg",
       {"G.vbg"},
       {"a\\A.vbp, a project G.vbg names, is not there, and is not in the copy",
        "B.vbp, a project G.vbg names, is not there, and is not in the copy"}},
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
    vbe->Open(folder.Path() / "in" / shape.opened);
    const Held before = HeldBy(*vbe);
    const auto out = folder.Path() / "out" / "new";
    const SaveReport report = vbe->SaveAll(out);
    EXPECT_EQ(FilesUnder(out), shape.copy);
    EXPECT_EQ(report.notCopied, shape.notCopied);
    EXPECT_EQ(report.renamed, shape.renamed);
    std::set<std::string> written;
    for (const auto& file : report.written)
      EXPECT_TRUE(written.insert(file.lexically_relative(out).generic_string()).second)
          << file << " written twice";
    EXPECT_EQ(written, shape.copy);
    EXPECT_EQ(HeldBy(*vbe), before);

    auto copy = VBE::Create();
    const auto missing = copy->Open(out / fs::path(shape.opened).filename());
    EXPECT_EQ(missing.size(),
              shape.what == std::string("a group whose projects are all missing") ? 2u : 0u);
    EXPECT_EQ(HeldBy(*copy), before);
    for (const auto& project : copy->VBProjects())
      for (const auto& component : project->VBComponents())
        EXPECT_TRUE(fs::path(component->FileName()).lexically_relative(out).begin()->string() !=
                    "..")
            << component->FileName();
  }
}

// Every file under `folder` but those under `but`, with its bytes.
std::map<std::string, std::string> FilesWithBytes(const fs::path& folder, const fs::path& but) {
  std::map<std::string, std::string> files;
  for (const auto& name : FilesUnder(folder))
    if (!IsInFolder(but, folder / name)) files[name] = ReadFile(folder / name);
  return files;
}

// Generated groups through `save FOLDER`: projects in the group's folder, in sub-folders with
// project files and files of one name, outside the group's folder, and one that is not there;
// files from outside the projects' folders and named like their own, resource files, related
// documents and damaged files. The copy opens as the group did, every component from a file of
// the copy that holds its bytes; no file is written twice, each is told, and nothing outside the
// copy changes.
RC_GTEST_PROP(SaveCopyProperties, AGroupSavedIntoAFolderGivesAWholeCopy, ()) {
  TempFolder folder;
  std::vector<std::pair<std::string, std::string>> files;
  std::string vbg = "VBGROUP 5.0\r\n";
  std::set<std::string> listed;
  const int count = *rc::gen::inRange(1, 5);
  for (int i = 0; i < count; ++i) {
    const std::string at =
        *rc::gen::element<std::string>("g/g", "g/g/a", "g/g/b", "g/g/a/deep", "g/lib");
    const std::string file = at + "/" + *rc::gen::element<std::string>("P", "Q") + ".vbp";
    if (!listed.insert(file).second) continue;
    // Projects of the group's folder share the files from outside of one name, or have their
    // own; the one outside the group's folder has its own.
    const std::string mark =
        at == "g/lib" ? "L" + std::to_string(i) : *rc::gen::element<std::string>("", "x");
    auto project = testing::DrawProject(at, 6, mark);
    files.insert(files.end(), project.files.begin(), project.files.end());
    files.emplace_back(file, project.vbp);
    std::string line = fs::path(file).lexically_relative("g/g").string();
    std::replace(line.begin(), line.end(), '/', '\\');
    vbg += (listed.size() == 1 ? "StartupProject=" : "Project=") + line + "\r\n";
  }
  if (*rc::gen::arbitrary<bool>()) vbg += "Project=gone\\Gone.vbp\r\n";
  files.emplace_back("g/g/G.vbg", vbg);
  for (const auto& [name, bytes] : files) testing::WriteFile(folder.Path() / name, bytes);

  auto vbe = VBE::Create();
  const auto leftOut = vbe->Open(folder.Path() / "g/g/G.vbg");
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
  RC_ASSERT(FilesWithBytes(folder.Path(), out) == sources);
  RC_ASSERT(HeldBy(*vbe, false) == before);

  auto copy = VBE::Create();
  const auto leftOutOfCopy = copy->Open(out / "G.vbg");
  RC_ASSERT(HeldBy(*copy, false) == before);
  RC_ASSERT(leftOutOfCopy.size() == leftOut.size());
  for (const auto& project : copy->VBProjects())
    for (const auto& component : project->VBComponents())
      RC_ASSERT(IsInFolder(out, component->FileName()));
}

}  // namespace
}  // namespace vbide
