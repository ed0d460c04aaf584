// A save writes over only what the run read or last wrote: a file changed on disk since (an
// editor, another run saving the same project) is named, and the save replaces no file.

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/files.h"
#include "platform/vb/error.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/project.h"
#include "platform/vbide/vbe.h"
#include "testing/sample_projects.h"
#include "testing/vb_files.h"

namespace vbide {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;
using testing::WriteFiles;
using testkit::FilesUnder;

// Every file under a folder with its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& name : FilesUnder(folder)) contents[name] = ReadFile(folder / name);
  return contents;
}

// The files an error of a refused save names, as it lists them before " was" or " were".
std::set<std::string> Named(const std::string& said) {
  std::set<std::string> named;
  const size_t end =
      std::min(said.find(" was changed on disk"), said.find(" were changed on disk"));
  if (end == std::string::npos) return named;
  for (size_t at = 0; at < end;) {
    const size_t comma = std::min(said.find(", ", at), end);
    named.insert(said.substr(at, comma - at));
    at = comma + 2;
  }
  return named;
}

// Writes `bytes` over the file in place and gives it back the time it had: an edit of the same
// size that the file's time does not tell.
void EditKeepingTime(const fs::path& file, const std::string& bytes) {
  struct stat st;
  ASSERT_EQ(::lstat(file.c_str(), &st), 0);
  WriteFile(file, bytes);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// Another program's save of the file: new bytes in a file of their own, renamed over it.
void SavedByAnother(const fs::path& file, const std::string& bytes) {
  WriteFile(file.string() + ".other", bytes);
  fs::rename(file.string() + ".other", file);
}

// The demo project with every component changed and a module added, so that a save writes every
// file of it: the project file, the form and its companion, the module and the class.
struct ChangedDemo {
  explicit ChangedDemo(const fs::path& at) : folder(at) {
    WriteFiles(folder, testing::DemoProjectFiles());
    vbe->Open(folder / "Demo.vbp");
    project = vbe->ActiveVBProject();
    for (const auto& component : project->VBComponents())
      component->CodeModule()->InsertLines(1, "' changed");
    project->VBComponents().Add(vbext_ct_StdModule);
  }
  fs::path folder;
  std::shared_ptr<VBE> vbe = VBE::Create();
  std::shared_ptr<VBProject> project;
};

// A disk that runs `edit` once, as the save flushes its first file: after the save wrote its
// temporary files, before it checks and renames them. The save flushes its files on several
// threads at once: one of them takes the edit.
class EditingDisk : public sys::FileCalls {
 public:
  explicit EditingDisk(std::function<void()> edit) : mEdit(std::move(edit)) {}
  int Sync(int fd) override {
    std::function<void()> edit;
    {
      std::lock_guard guard(mLock);
      edit = std::exchange(mEdit, nullptr);
    }
    if (edit) edit();
    return FileCalls::Sync(fd);
  }

 private:
  std::mutex mLock;
  std::function<void()> mEdit;
};

// A file of the project changed outside the run before its save, or while the save writes its
// files, is not written over, and neither is any other file: the save fails naming each changed
// file and what to do, leaves no file of its own, and the run keeps its changes, which a save
// into another folder then writes whole. Opened again, the project has the change.
TEST(SaveOutsideTest, AFileChangedOnDiskIsNotWrittenOverAndIsNamed) {
  const struct {
    const char* what;
    std::vector<std::string> changed;
    bool whileSaving;
  } cases[] = {
      {"an editor changed a module", {"mUtil.bas"}, false},
      {"the form's companion changed, keeping its size and time", {"Form1.frx"}, false},
      {"another run saved the project file", {"Demo.vbp"}, false},
      {"two files", {"mUtil.bas", "classes/cItem.cls"}, false},
      {"a module removed", {"mUtil.bas"}, false},
      {"a class changed while the save wrote its files", {"classes/cItem.cls"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    ChangedDemo demo(folder.Path());
    const bool removed = std::string(c.what).find("removed") != std::string::npos;
    auto edit = [&] {
      for (const auto& name : c.changed) {
        const fs::path file = folder.Path() / name;
        const std::string bytes = ReadFile(file);
        if (removed)
          fs::remove(file);
        else if (name == "Form1.frx")
          EditKeepingTime(file, std::string(bytes.size(), 'x'));
        else if (name == "Demo.vbp")
          SavedByAnother(file, bytes + "Title=\"Theirs\"\r\n");
        else
          WriteFile(file, bytes + "' theirs\r\n");
      }
    };
    if (!c.whileSaving) edit();
    EditingDisk disk(c.whileSaving ? std::function<void()>(edit) : nullptr);
    vb::Error error(0, "");
    {
      sys::UseFileCalls editing(disk);
      error = testkit::ErrorOf([&] { demo.vbe->SaveAll(); });
    }
    const auto after = Contents(folder.Path());
    EXPECT_EQ(error.Number(), vb::err::kPathFileAccessError);
    std::set<std::string> expected;
    for (const auto& name : c.changed) expected.insert((folder.Path() / name).string());
    EXPECT_EQ(Named(error.Description()), expected) << error.Description();
    for (const char* todo : {"open the project again", "save into another folder"})
      EXPECT_NE(error.Description().find(todo), std::string::npos) << error.Description();
    // Nothing of the save is on the disk: every file as the other program left it.
    auto original = testing::DemoProjectFiles();
    for (const auto& [name, bytes] : after) {
      if (std::find(c.changed.begin(), c.changed.end(), name) == c.changed.end()) {
        EXPECT_EQ(bytes, original[name]) << name;
      }
    }
    EXPECT_EQ(after.size(), original.size() - (removed ? 1 : 0));
    EXPECT_TRUE(demo.project->IsDirty());

    demo.vbe->SaveAll(folder.Path() / "copy");
    EXPECT_NE(ReadFile(folder.Path() / "copy" / "mUtil.bas").find("' changed"), std::string::npos);
    EXPECT_EQ(Contents(folder.Path()).size(), after.size() + original.size() + 1)
        << "the copy, with the module added";
    if (removed) continue;
    auto again = VBE::Create();
    again->Open(folder.Path() / "Demo.vbp");
    EXPECT_EQ(again->ActiveVBProject()->VBComponents().Count(), 3);
    EXPECT_EQ(ReadFile(folder.Path() / c.changed.front()), after.at(c.changed.front()));
  }
}

// Two runs on one project, one saving after the other: the second writes over no file the first
// saved since the second opened it, and names it; what the first did not touch it saves.
TEST(SaveOutsideTest, ASecondRunSavingTheSameFolderIsRefusedWhereTheFirstSaved) {
  TempFolder folder;
  WriteFiles(folder.Path(), testing::DemoProjectFiles());
  auto first = VBE::Create();
  auto second = VBE::Create();
  first->Open(folder.Path() / "Demo.vbp");
  second->Open(folder.Path() / "Demo.vbp");
  first->ActiveVBProject()->VBComponents().Item("mUtil")->CodeModule()->InsertLines(2, "' first");
  first->SaveAll();
  const std::string firstSaved = ReadFile(folder.Path() / "mUtil.bas");

  auto& components = second->ActiveVBProject()->VBComponents();
  components.Item("mUtil")->CodeModule()->InsertLines(2, "' second");
  components.Item("cItem")->CodeModule()->InsertLines(2, "' second");
  const auto error = testkit::ErrorOf([&] { second->SaveAll(); });
  EXPECT_EQ(error.Number(), vb::err::kPathFileAccessError);
  EXPECT_EQ(Named(error.Description()),
            std::set<std::string>{(folder.Path() / "mUtil.bas").string()})
      << error.Description();
  EXPECT_EQ(ReadFile(folder.Path() / "mUtil.bas"), firstSaved);
  EXPECT_EQ(ReadFile(folder.Path() / "classes" / "cItem.cls"),
            testing::DemoProjectFiles().at("classes/cItem.cls"));

  // Each run goes on saving what is its own: the first over its own save, the second what the
  // first did not touch.
  first->ActiveVBProject()->VBComponents().Item("mUtil")->CodeModule()->InsertLines(2, "' again");
  first->SaveAll();
  auto alone = VBE::Create();
  alone->Open(folder.Path() / "Demo.vbp");
  alone->ActiveVBProject()->VBComponents().Item("cItem")->CodeModule()->InsertLines(2, "' alone");
  alone->SaveAll();
  EXPECT_NE(ReadFile(folder.Path() / "mUtil.bas").find("' again"), std::string::npos);
  EXPECT_NE(ReadFile(folder.Path() / "classes" / "cItem.cls").find("' alone"), std::string::npos);
}

// A case the property found: a module its line names in another case than its file is saved in
// place to that file; removed outside, the save is refused for it, and writes no new file of the
// line's own spelling beside it.
TEST(SaveOutsideTest, AFileNamedInAnotherCaseAndRemovedIsNamedNotWrittenAnew) {
  TempFolder folder;
  WriteFiles(folder.Path(), {{"P.vbp", "Type=Exe\r\nModule=mod1; MODS\\MOD1.BAS\r\n"},
                             {"mods/mod1.bas", "Attribute VB_Name = \"mod1\"\r\n"}});
  auto vbe = VBE::Create();
  vbe->Open(folder.Path() / "P.vbp");
  vbe->ActiveVBProject()->VBComponents().Item("mod1")->CodeModule()->InsertLines(1, "' ours");
  fs::remove(folder.Path() / "mods" / "mod1.bas");
  const auto error = testkit::ErrorOf([&] { vbe->SaveAll(); });
  EXPECT_EQ(error.Number(), vb::err::kPathFileAccessError);
  EXPECT_EQ(Named(error.Description()),
            std::set<std::string>{(folder.Path() / "mods" / "mod1.bas").string()})
      << error.Description();
  EXPECT_EQ(FilesUnder(folder.Path()), std::set<std::string>{"P.vbp"});
}

// The group file is held to the same: changed outside after the group was opened, it is not
// written over, though the save would add to it a project opened after the group, and no file of
// the save is; saved into another folder, the copy's group file names both projects.
TEST(SaveOutsideTest, AGroupFileChangedOnDiskIsNotWrittenOver) {
  TempFolder folder;
  const std::map<std::string, std::string> files = {
      {"G.vbg", "VBGROUP 5.0\r\nStartupProject=P.vbp\r\n"},
      {"P.vbp", "Type=Exe\r\nModule=modMain; modMain.bas\r\nName=\"P\"\r\n"},
      {"modMain.bas", "Attribute VB_Name = \"modMain\"\r\n"},
      {"extra/Extra.vbp", "Type=Exe\r\nModule=modExtra; modExtra.bas\r\nName=\"Extra\"\r\n"},
      {"extra/modExtra.bas", "Attribute VB_Name = \"modExtra\"\r\n"}};
  WriteFiles(folder.Path(), files);
  auto vbe = VBE::Create();
  vbe->Open(folder.Path() / "G.vbg");
  vbe->Open(folder.Path() / "extra" / "Extra.vbp");
  vbe->VBProjects()
      .Item("Extra")
      ->VBComponents()
      .Item("modExtra")
      ->CodeModule()
      ->InsertLines(1, "' ours");
  const std::string theirs = files.at("G.vbg") + "Project=other\\Other.vbp\r\n";
  SavedByAnother(folder.Path() / "G.vbg", theirs);

  const auto error = testkit::ErrorOf([&] { vbe->SaveAll(); });
  EXPECT_EQ(error.Number(), vb::err::kPathFileAccessError);
  EXPECT_EQ(Named(error.Description()), std::set<std::string>{(folder.Path() / "G.vbg").string()})
      << error.Description();
  auto expected = files;
  expected["G.vbg"] = theirs;
  EXPECT_EQ(Contents(folder.Path()), expected);

  vbe->SaveAll(folder.Path() / "copy");
  const std::string copied = ReadFile(folder.Path() / "copy" / "G.vbg");
  EXPECT_NE(copied.find("StartupProject=P.vbp"), std::string::npos) << copied;
  EXPECT_NE(copied.find("Project=extra\\Extra.vbp"), std::string::npos) << copied;
}

// Sets every file's times an hour back, as files at rest are: their times then tell.
void SetBack(const fs::path& folder) {
  struct timespec past;
  ::clock_gettime(CLOCK_REALTIME, &past);
  past.tv_sec -= 3600;
  const struct timespec times[2] = {past, past};
  for (const auto& name : FilesUnder(folder))
    ::utimensat(AT_FDCWD, (folder / name).c_str(), times, 0);
}

// Projects of every shape, their files at rest or just written, a first save or none, and then
// changes of the run and changes outside of every kind to any of their files: a save replaces
// nothing where a file it would replace holds other bytes than the run read or wrote, and names
// exactly those; a file touched, or written again alike, or one the save leaves alone, does not
// stop it.
RC_GTEST_PROP(SaveOutsideProperties, ASaveReplacesOnlyWhatTheRunReadOrWrote, ()) {
  TempFolder folder;
  auto [vbp, files] = testing::DrawProject("w/p", 6);
  // Forms and controls with their companions beside them, as most have.
  for (size_t i = 0, count = files.size(); i < count; ++i) {
    const fs::path file = files[i].first;
    const std::string ext = file.extension().string();
    if ((ext == ".frm" || ext == ".ctl") && *rc::gen::arbitrary<bool>())
      files.emplace_back(fs::path(file).replace_extension(ext == ".frm" ? ".frx" : ".ctx").string(),
                         std::string("\0\x01pics", 6) + file.stem().string());
  }
  files.emplace_back("w/p/P.vbp", vbp);
  for (const auto& [name, bytes] : files) WriteFile(folder.Path() / name, bytes);
  if (*rc::gen::arbitrary<bool>()) SetBack(folder.Path());
  auto vbe = VBE::Create();
  try {
    vbe->Open(folder.Path() / "w" / "p" / "P.vbp");
  } catch (const vb::Error&) {
    RC_SUCCEED("a project file the IDE refuses");
  }
  auto project = vbe->ActiveVBProject();
  auto change = [&](const std::string& mark) {
    for (const auto& component : project->VBComponents())
      if (component->CodeModule() && *rc::gen::arbitrary<bool>())
        component->CodeModule()->InsertLines(1, "' " + mark);
    if (*rc::gen::arbitrary<bool>()) project->VBComponents().Add(vbext_ct_StdModule);
  };
  if (*rc::gen::arbitrary<bool>()) {
    change("first");
    vbe->SaveAll();
  }
  change("second");
  // What the save replaces: the files of the components changed, and the project file where the
  // list changed.
  std::set<std::string> replaced;
  for (const auto& component : project->VBComponents())
    if (component->IsDirty() && !component->FileName().empty())
      for (const auto& file : component->FilesAt(component->FileName()))
        if (fs::exists(file)) replaced.insert(file.lexically_normal().string());
  const bool listChanged =
      std::any_of(project->VBComponents().begin(), project->VBComponents().end(),
                  [](const auto& c) { return c->FileName().empty(); });
  if (listChanged) replaced.insert(fs::path(project->FileName()).lexically_normal().string());
  // Changes outside, each kind to any file.
  std::set<std::string> changed;
  for (const auto& name : FilesUnder(folder.Path())) {
    const fs::path file = folder.Path() / name;
    const std::string bytes = ReadFile(file);
    const std::string path = file.lexically_normal().string();
    switch (*rc::gen::weightedElement<int>({{8, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}})) {
      case 1:  // the same size, its time kept
        if (bytes.empty()) continue;
        EditKeepingTime(file, std::string(bytes.size(), bytes[0] == 'x' ? 'y' : 'x'));
        changed.insert(path);
        break;
      case 2:  // longer
        WriteFile(file, bytes + "' theirs\r\n");
        changed.insert(path);
        break;
      case 3:
        fs::remove(file);
        changed.insert(path);
        break;
      case 4:  // written again alike
        SavedByAnother(file, bytes);
        break;
      case 5: {  // touched
        const struct timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
        ::utimensat(AT_FDCWD, file.c_str(), now, 0);
        break;
      }
      default:
        break;
    }
  }
  std::set<std::string> expected;
  std::set_intersection(replaced.begin(), replaced.end(), changed.begin(), changed.end(),
                        std::inserter(expected, expected.end()));
  RC_TAG(expected.empty() ? "saved" : "refused");
  const auto before = Contents(folder.Path());
  try {
    vbe->SaveAll();
    RC_ASSERT(expected.empty());
  } catch (const vb::Error& e) {
    RC_ASSERT(e.Number() == vb::err::kPathFileAccessError);
    RC_ASSERT(Named(e.Description()) == expected);
    RC_ASSERT(Contents(folder.Path()) == before);
  }
}

}  // namespace
}  // namespace vbide
