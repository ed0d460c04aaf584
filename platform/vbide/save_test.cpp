// Saving never destroys a file: the real save played against a disk that fails at each step, and
// file names that would lead a save out of its folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/system/files.h"
#include "platform/vb/codepage.h"
#include "platform/vb/error.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/project.h"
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

// A disk that fails one step of writing a file: a write once `budget` bytes are taken (with
// `writeError`; a write that takes nothing when that is 0), or every open, flush, close, rename,
// link, sync of a folder, making of a folder or removal. The files of a save are written from
// several threads at once.
class FailingDisk : public sys::FileCalls {
 public:
  enum class Step { Open, Write, Sync, Close, Rename, Link, SyncFolder, MakeFolder, Unlink };
  FailingDisk(Step step, int error, size_t budget = 0)
      : mStep(step), mError(error), mBudget(budget) {}

  int Open(const char* path, int flags, unsigned mode) override {
    return Fails(Step::Open) ? -1 : FileCalls::Open(path, flags, mode);
  }
  long Write(int fd, const void* data, size_t size) override {
    if (mStep != Step::Write) return FileCalls::Write(fd, data, size);
    std::lock_guard guard(mLock);
    if (mBudget == 0) {
      if (mError == 0) return 0;
      errno = mError;
      return -1;
    }
    long n = FileCalls::Write(fd, data, std::min(size, mBudget));
    if (n > 0) mBudget -= static_cast<size_t>(n);
    return n;
  }
  int Sync(int fd) override { return Fails(Step::Sync) ? -1 : FileCalls::Sync(fd); }
  int Close(int fd) override {
    int result = FileCalls::Close(fd);
    return Fails(Step::Close) ? -1 : result;
  }
  int Rename(const char* from, const char* to) override {
    return Fails(Step::Rename) ? -1 : FileCalls::Rename(from, to);
  }
  int Link(const char* from, const char* to) override {
    return Fails(Step::Link) ? -1 : FileCalls::Link(from, to);
  }
  int SyncFolder(const char* folder) override {
    return Fails(Step::SyncFolder) ? -1 : FileCalls::SyncFolder(folder);
  }
  int MakeFolder(const char* path, unsigned mode) override {
    return Fails(Step::MakeFolder) ? -1 : FileCalls::MakeFolder(path, mode);
  }
  int Unlink(const char* path) override {
    return Fails(Step::Unlink) ? -1 : FileCalls::Unlink(path);
  }

 private:
  bool Fails(Step step) {
    if (step != mStep) return false;
    errno = mError;
    return true;
  }
  Step mStep;
  int mError;
  size_t mBudget;
  std::mutex mLock;
};

// The demo project written to a folder of its own and opened.
struct OpenDemo {
  OpenDemo() {
    WriteFiles(folder.Path(), files);
    before = FilesUnder(folder.Path());
    vbe->Open(folder.Path() / "Demo.vbp");
    project = vbe->ActiveVBProject();
  }
  // Every file as it was written, and no other file beside them (no temporary file).
  void ExpectOldFilesWhole() const {
    for (const auto& [name, bytes] : files)
      EXPECT_EQ(ReadFile(folder.Path() / name), bytes) << name;
    EXPECT_EQ(FilesUnder(folder.Path()), before);
  }

  TempFolder folder;
  const std::map<std::string, std::string> files = DemoProjectFiles();
  std::set<std::string> before;
  std::shared_ptr<VBE> vbe = VBE::Create();
  std::shared_ptr<VBProject> project;
};

TEST(SaveTest, AFailingDiskLeavesTheOldFileWholeAndTheSaveFails) {
  using Step = FailingDisk::Step;
  struct Case {
    const char* name;
    Step step;
    int error;
    size_t budget;
    int32_t number;
  } cases[] = {
      {"write fails mid-way", Step::Write, EIO, 100, vb::err::kPathFileAccessError},
      {"disk full mid-way", Step::Write, ENOSPC, 100, vb::err::kDiskFull},
      {"disk full at once", Step::Write, ENOSPC, 0, vb::err::kDiskFull},
      {"a write that takes nothing", Step::Write, 0, 100, vb::err::kDiskFull},
      {"quota", Step::Write, EDQUOT, 10, vb::err::kDiskFull},
      {"flush fails", Step::Sync, EIO, 0, vb::err::kPathFileAccessError},
      {"flush finds the disk full", Step::Sync, ENOSPC, 0, vb::err::kDiskFull},
      {"close fails", Step::Close, EIO, 0, vb::err::kPathFileAccessError},
      {"rename fails", Step::Rename, EACCES, 0, vb::err::kPermissionDenied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenDemo demo;
    auto& vbe = demo.vbe;
    auto& project = demo.project;
    auto module = project->VBComponents().Item("mUtil")->CodeModule();
    // Large enough that the file cannot be written in one go.
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "' line " + std::to_string(i) + "\r\n";
    module->InsertLines(1, text);

    FailingDisk disk(c.step, c.error, c.budget);
    vb::Error error(0, "");
    {
      sys::UseFileCalls failing(disk);
      error = testkit::ErrorOf([&] { vbe->SaveAll(); });
    }
    EXPECT_EQ(error.Number(), c.number);
    // A failure the error's number does not tell apart says what the disk said.
    if (c.number == vb::err::kPathFileAccessError) {
      EXPECT_NE(error.Description().find(std::string("mUtil.bas (") + std::strerror(c.error) + ")"),
                std::string::npos)
          << error.Description();
    }
    demo.ExpectOldFilesWhole();
    EXPECT_TRUE(project->IsDirty());

    // The same save on a sound disk goes through.
    vbe->SaveAll();
    EXPECT_FALSE(project->IsDirty());
    EXPECT_EQ(ReadFile(demo.folder.Path() / "mUtil.bas").substr(0, 36),
              "Attribute VB_Name = \"mUtil\"\n' line 0");
  }
}

// Each kind of disk error at each step of a save's writes, in place and into another folder:
// the save fails naming a file of it, the cause and what to do, every file stays as it was and a
// copy leaves no file of its own; the same save on a sound disk goes through after. An old file
// that cannot be kept aside until the renames are done, or whose copy cannot be removed once
// they are, does not fail the save: the save goes through, and a copy left is told.
TEST(SaveTest, EachDiskErrorAtEachStepIsToldWithItsCauseAndLeavesEveryFileWhole) {
  using Step = FailingDisk::Step;
  const struct {
    int error;
    int32_t number;
    const char* told;  // how the message begins: the cause
  } kinds[] = {{ENOSPC, vb::err::kDiskFull, "Disk full: "},
               {EIO, vb::err::kPathFileAccessError, "Cannot write "},
               {EACCES, vb::err::kPermissionDenied, "Permission denied: "},
               {EROFS, vb::err::kPermissionDenied, "Read-only file system: "}};
  const Step steps[] = {Step::Open, Step::Write,      Step::Sync,       Step::Close, Step::Rename,
                        Step::Link, Step::SyncFolder, Step::MakeFolder, Step::Unlink};
  for (const bool inPlace : {true, false}) {
    for (const Step step : steps) {
      for (const auto& kind : kinds) {
        SCOPED_TRACE(std::string(inPlace ? "in place" : "into a folder") + ", step " +
                     std::to_string(static_cast<int>(step)) + ", " + std::strerror(kind.error));
        OpenDemo demo;
        for (const auto& component : demo.project->VBComponents())
          component->CodeModule()->InsertLines(1, "' changed");
        demo.project->VBComponents().Add(vbext_ct_StdModule);
        const auto target = inPlace ? std::filesystem::path() : demo.folder.Path() / "copy";
        FailingDisk disk(step, kind.error);
        sys::TakeSaveNotes();
        vb::Error error(0, "");
        try {
          sys::UseFileCalls broken(disk);
          demo.vbe->SaveAll(target);
        } catch (const vb::Error& e) {
          error = e;
        }
        const auto notes = sys::TakeSaveNotes();
        const bool stands =
            step == Step::Link || step == Step::Unlink || (inPlace && step == Step::MakeFolder);
        if (stands) {
          EXPECT_EQ(error.Number(), 0) << error.Description();
          EXPECT_FALSE(demo.project->IsDirty());
          // A copy of an old file left behind is told, with the cause; a save into a new folder
          // has none.
          if (step == Step::Unlink && inPlace) {
            ASSERT_FALSE(notes.empty());
            EXPECT_NE(notes[0].find(std::strerror(kind.error)), std::string::npos) << notes[0];
          }
          continue;
        }
        const std::string& said = error.Description();
        EXPECT_NE(said.find(demo.folder.Path().string()), std::string::npos) << said;
        if (step == Step::SyncFolder) {
          // The files are in place, but a power cut may take them back.
          EXPECT_EQ(error.Number(), vb::err::kPathFileAccessError) << said;
          EXPECT_NE(said.find(std::strerror(kind.error)), std::string::npos) << said;
          EXPECT_NE(said.find("save again"), std::string::npos) << said;
        } else {
          EXPECT_EQ(error.Number(), kind.number) << said;
          EXPECT_EQ(said.rfind(kind.told, 0), 0u) << said;
          EXPECT_NE(said.find("try again"), std::string::npos) << said;
        }
        if (kind.error == EIO) {
          EXPECT_NE(said.find(std::string("(") + std::strerror(EIO) + ")"), std::string::npos)
              << said;
        }
        if (step != Step::SyncFolder) {
          demo.ExpectOldFilesWhole();
          if (!inPlace && std::filesystem::exists(target)) {
            EXPECT_EQ(FilesUnder(target), std::set<std::string>{});
          }
          EXPECT_TRUE(demo.project->IsDirty());
        }
        demo.vbe->SaveAll(target);
        EXPECT_FALSE(demo.project->IsDirty());
      }
    }
  }
}

// A save that fails says, beside the file and the cause, what the person can do about it: a full
// disk, a file or folder that may not be written, a folder removed since the project was opened.
TEST(SaveTest, AFailedWriteSaysWhatToDo) {
  using Step = FailingDisk::Step;
  // The folder of the file goes away as the file is opened, as another program may remove it.
  struct FolderGoesAway : sys::FileCalls {
    int Open(const char* path, int flags, unsigned mode) override {
      std::filesystem::remove_all(std::filesystem::path(path).parent_path());
      return FileCalls::Open(path, flags, mode);
    }
  } folderGoesAway;
  FailingDisk full(Step::Write, ENOSPC);
  FailingDisk denied(Step::Rename, EACCES);
  FailingDisk failing(Step::Write, EIO);
  FailingDisk readOnly(Step::Rename, EROFS);
  struct Case {
    sys::FileCalls* disk;
    const char* told;
  } cases[] = {
      {&full, "Disk full: {} was not written: make room on its disk and try again"},
      {&failing,
       "Cannot write {} (Input/output error): the disk did not take it; check the disk, or the "
       "network share it is on, and try again"},
      {&readOnly,
       "Read-only file system: {}: its disk may not be written (mounted read-only, or "
       "write-protected); make it writable, or write into another folder, and try again"},
      {&denied,
       "Permission denied: {}: the file or its folder may not be written (read-only, or another "
       "user's); make them writable, or write into another folder, and try again"},
      {&folderGoesAway,
       "Path not found: {}: its folder is not there (moved or removed since it was read?); make "
       "it again, or write into another folder, and try again"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told);
    OpenDemo demo;
    demo.project->VBComponents().Item("cItem")->CodeModule()->InsertLines(1, "' changed");
    vb::Error error(0, "");
    {
      sys::UseFileCalls failing(*c.disk);
      error = testkit::ErrorOf([&] { demo.vbe->SaveAll(); });
    }
    std::string told = c.told;
    told.replace(told.find("{}"), 2, (demo.folder.Path() / "classes" / "cItem.cls").string());
    EXPECT_EQ(error.Description(), told);
    EXPECT_TRUE(demo.project->IsDirty());
  }
}

// A folder a save must make where a file stands (`save Copy` with Copy a file, or below one): a
// run-time error that names the place and what to do.
TEST(SaveTest, AFolderThatCannotBeMadeIsARunTimeErrorNamingIt) {
  for (const char* target : {"mUtil.bas", "mUtil.bas/Copy"}) {
    SCOPED_TRACE(target);
    OpenDemo demo;
    const auto& folder = demo.folder.Path();
    demo.project->VBComponents().Item("cItem")->CodeModule()->InsertLines(1, "' changed");
    const vb::Error error = testkit::ErrorOf([&] { demo.vbe->SaveAll(folder / target); });
    EXPECT_EQ(error.Number(), vb::err::kPathFileAccessError);
    EXPECT_EQ(error.Description(),
              "Cannot make the folder " + (folder / "mUtil.bas").string() +
                  ": a file of that name stands there; move it away, or write into another "
                  "folder, and try again");
    EXPECT_TRUE(demo.project->IsDirty());
  }
}

// A folder that cannot be flushed once the files are renamed into it: the save, in place or into
// another folder, fails and says which folder and why, and the project stays changed, so that the
// next save writes it again.
TEST(SaveTest, AFolderThatCannotBeFlushedFailsTheSave) {
  for (const bool inPlace : {true, false}) {
    SCOPED_TRACE(inPlace ? "in place" : "into a folder");
    OpenDemo demo;
    demo.project->VBComponents().Item("mUtil")->CodeModule()->InsertLines(1, "' changed");
    const auto target = inPlace ? std::filesystem::path() : demo.folder.Path() / "copy";
    FailingDisk disk(FailingDisk::Step::SyncFolder, EIO);
    vb::Error error(0, "");
    {
      sys::UseFileCalls failing(disk);
      error = testkit::ErrorOf([&] { demo.vbe->SaveAll(target); });
    }
    EXPECT_EQ(error.Number(), vb::err::kPathFileAccessError);
    const auto folder = inPlace ? demo.folder.Path() : target;
    EXPECT_NE(error.Description().find(folder.string()), std::string::npos) << error.Description();
    EXPECT_NE(error.Description().find(std::strerror(EIO)), std::string::npos)
        << error.Description();
    EXPECT_TRUE(demo.project->IsDirty());

    demo.vbe->SaveAll(target);
    EXPECT_FALSE(demo.project->IsDirty());
  }
}

// A disk on which the rename onto one file fails, and the old files may have no second name (a
// file system without hard links).
class RenameFailsFor : public sys::FileCalls {
 public:
  RenameFailsFor(std::string name, bool linksFail)
      : mName(std::move(name)), mLinksFail(linksFail) {}
  int Rename(const char* from, const char* to) override {
    if (!std::string_view(to).ends_with("/" + mName)) return FileCalls::Rename(from, to);
    errno = EACCES;
    return -1;
  }
  int Link(const char* from, const char* to) override {
    if (!mLinksFail) return FileCalls::Link(from, to);
    errno = EPERM;
    return -1;
  }

 private:
  std::string mName;
  bool mLinksFail;
};

// A save in place whose rename fails after others went through: the files renamed before it get
// their old ones back, so that the project on the disk is the old one whole, the project file
// among them. Where the old files cannot be kept until then, the error names the files replaced
// and those as they were.
TEST(SaveTest, ASaveThatFailsOnARenamePutsBackTheFilesItReplaced) {
  for (const bool linksFail : {false, true}) {
    SCOPED_TRACE(linksFail ? "no hard links" : "hard links");
    OpenDemo demo;
    for (const auto& component : demo.project->VBComponents())
      component->CodeModule()->InsertLines(1, "' changed");
    demo.project->VBComponents().Add(vbext_ct_StdModule);  // the project file changes too
    // The project file goes in place last.
    RenameFailsFor disk("Demo.vbp", linksFail);
    vb::Error error(0, "");
    {
      sys::UseFileCalls failing(disk);
      error = testkit::ErrorOf([&] { demo.vbe->SaveAll(); });
    }
    EXPECT_EQ(error.Number(), vb::err::kPermissionDenied);
    const auto& folder = demo.folder.Path();
    EXPECT_TRUE(demo.project->IsDirty());
    if (!linksFail) {
      // The new module, which had no old file, is gone again.
      demo.ExpectOldFilesWhole();
      EXPECT_EQ(error.Description().rfind(
                    "Permission denied: " + (folder / "Demo.vbp").string() + ":", 0),
                0u)
          << error.Description();
      continue;
    }
    for (const char* name : {"mUtil.bas", "Form1.frm", "classes/cItem.cls", "Module1.bas"})
      EXPECT_NE(error.Description().find((folder / name).string()), std::string::npos) << name;
    EXPECT_NE(error.Description().find("replaced ("), std::string::npos) << error.Description();
    EXPECT_NE(error.Description().find("1 as they were (" + (folder / "Demo.vbp").string() + ")"),
              std::string::npos)
        << error.Description();
    EXPECT_EQ(ReadFile(folder / "Demo.vbp"), demo.files.at("Demo.vbp"));
  }
}

// A form exported where its file and companion are: the companion fails to be written once the
// form's file is, and neither changes.
TEST(SaveTest, AFormAndItsCompanionGoInPlaceTogetherOrNotAtAll) {
  OpenDemo demo;
  auto form = demo.project->VBComponents().Item("Form1");
  form->CodeModule()->InsertLines(1, "' changed");
  const auto path = demo.folder.Path() / "Form1.frm";
  FailingDisk disk(FailingDisk::Step::Write, ENOSPC, form->FileBytes(path).size() + 1);
  {
    sys::UseFileCalls failing(disk);
    EXPECT_EQ(ErrorNumberOf([&] { form->Export(path); }), vb::err::kDiskFull);
  }
  demo.ExpectOldFilesWhole();  // the form's file and its companion among them
}

// A disk that keeps the order of what a save asks of it, and can fail the flush of one file.
// The writes and the flushes of a save come from several threads at once.
class RecordingDisk : public sys::FileCalls {
 public:
  long Write(int fd, const void* data, size_t size) override {
    Note("write");
    return FileCalls::Write(fd, data, size);
  }
  int Sync(int fd) override {
    Note("flush");
    {
      std::lock_guard guard(mLock);
      if (++flushes == failFlush) {
        errno = EIO;
        return -1;
      }
    }
    return FileCalls::Sync(fd);
  }
  int Rename(const char* from, const char* to) override {
    Note("rename");
    return FileCalls::Rename(from, to);
  }
  int SyncFolder(const char* folder) override {
    Note("folder");
    folders.push_back(folder);
    return FileCalls::SyncFolder(folder);
  }
  // The steps in order, a run of one step counted once ("write", "flush" …).
  std::vector<std::string> steps;
  std::vector<std::string> folders;
  int flushes = 0;
  int failFlush = 0;

 private:
  void Note(const char* step) {
    std::lock_guard guard(mLock);
    if (steps.empty() || steps.back() != step) steps.push_back(step);
  }
  std::mutex mLock;
};

TEST(SaveTest, AWholeProjectSaveWritesEveryFileThenMakesThemDurableTogetherThenRenames) {
  TempFolder folder;
  WriteFiles(folder.Path(), DemoProjectFiles());
  auto vbe = VBE::Create();
  vbe->Open(folder.Path() / "Demo.vbp");
  const auto target = folder.Path() / "copy";
  RecordingDisk disk;
  {
    sys::UseFileCalls recording(disk);
    vbe->SaveAll(target);
  }
  // No file goes in place before every file is written and flushed, with the journal of the
  // save in each folder: the flushes, each checked, then the renames, then each folder once.
  EXPECT_EQ(disk.steps, (std::vector<std::string>{"write", "flush", "rename", "folder"}));
  const auto written = FilesUnder(target);
  EXPECT_EQ(disk.flushes, static_cast<int>(written.size()) + 2);
  std::vector<std::string> folders;
  for (const auto& name : written) {
    const auto parent = std::filesystem::canonical(target / name).parent_path().string();
    if (std::find(folders.begin(), folders.end(), parent) == folders.end())
      folders.push_back(parent);
  }
  std::sort(folders.begin(), folders.end());
  std::sort(disk.folders.begin(), disk.folders.end());
  EXPECT_EQ(disk.folders, folders);
  EXPECT_EQ(folders.size(), 2u);  // the project's folder and its Classes
  EXPECT_FALSE(vbe->ActiveVBProject()->IsDirty());

  // A file written outside any save is flushed on its own and reaches the disk with its folder
  // at once.
  RecordingDisk single;
  {
    sys::UseFileCalls recording(single);
    ASSERT_TRUE(sys::WriteFileAtomically((target / "note.txt").string(), "x"));
  }
  EXPECT_EQ(single.steps, (std::vector<std::string>{"write", "flush", "rename", "folder"}));
}

// A flush that fails after some files of the save were flushed: no file of the save goes in
// place, none is left behind, the components stay changed and the save can be made again.
TEST(SaveTest, AFlushThatFailsMidWayLeavesEveryOldFileInPlace) {
  OpenDemo demo;
  for (const auto& component : demo.project->VBComponents())
    component->CodeModule()->InsertLines(1, "' changed");
  RecordingDisk disk;
  disk.failFlush = 2;
  {
    sys::UseFileCalls failing(disk);
    EXPECT_EQ(ErrorNumberOf([&] { demo.vbe->SaveAll(); }), vb::err::kPathFileAccessError);
  }
  demo.ExpectOldFilesWhole();
  for (const auto& component : demo.project->VBComponents())
    EXPECT_TRUE(component->IsDirty()) << component->Name();

  demo.vbe->SaveAll();
  EXPECT_FALSE(demo.project->IsDirty());
  EXPECT_EQ(ReadFile(demo.folder.Path() / "mUtil.bas").find("' changed"), 28u);
}

// A save that stops on an error after some of its files were written (here the second project,
// which has never been saved) leaves the first project's files as they were.
TEST(SaveTest, ASaveStoppedByAnErrorWritesNothing) {
  OpenDemo demo;
  demo.project->VBComponents().Item("mUtil")->CodeModule()->InsertLines(1, "' changed");
  demo.vbe->VBProjects().Add(vbext_pt_StandardExe)->VBComponents().Add(vbext_ct_StdModule);
  EXPECT_EQ(ErrorNumberOf([&] { demo.vbe->SaveAll(); }), vb::err::kPathFileAccessError);
  demo.ExpectOldFilesWhole();
  EXPECT_TRUE(demo.project->IsDirty());
}

TEST(SaveTest, ASaveKeepsTheFilesPermissionsAndLinks) {
  TempFolder folder;
  WriteFiles(folder.Path(), DemoProjectFiles());
  namespace fs = std::filesystem;
  fs::permissions(folder.Path() / "mUtil.bas", fs::perms(0640));
  // The module reached through a link: the save replaces the file, not the link.
  fs::rename(folder.Path() / "Form1.frm", folder.Path() / "real.frm");
  fs::create_symlink("real.frm", folder.Path() / "Form1.frm");
  auto vbe = VBE::Create();
  vbe->Open(folder.Path() / "Demo.vbp");
  auto components = vbe->ActiveVBProject()->VBComponents();
  components.Item("mUtil")->CodeModule()->InsertLines(1, "' changed");
  components.Item("Form1")->CodeModule()->InsertLines(1, "' changed");
  vbe->SaveAll();
  EXPECT_EQ(fs::status(folder.Path() / "mUtil.bas").permissions(), fs::perms(0640));
  EXPECT_TRUE(fs::is_symlink(folder.Path() / "Form1.frm"));
  EXPECT_NE(ReadFile(folder.Path() / "real.frm").find("' changed"), std::string::npos);
}

// The IDE does not write over a read-only file (a source-control lock relies on it): the save
// reports it, leaves it as it is and saves the rest; the component keeps its changes.
TEST(SaveTest, AReadOnlyFileIsReportedAndLeftAsItIs) {
  namespace fs = std::filesystem;
  OpenDemo demo;
  auto& components = demo.project->VBComponents();
  components.Item("mUtil")->CodeModule()->InsertLines(1, "' changed");
  components.Item("Form1")->CodeModule()->InsertLines(1, "' changed");
  components.Item("cItem")->CodeModule()->InsertLines(1, "' changed");
  components.Add(vbext_ct_StdModule);  // the project file has a line to add
  const auto readOnly = fs::perms::owner_read | fs::perms::group_read;
  fs::permissions(demo.folder.Path() / "mUtil.bas", readOnly);
  fs::permissions(demo.folder.Path() / "Form1.frx", readOnly);  // the form goes with it
  fs::permissions(demo.folder.Path() / "Demo.vbp", readOnly);
  auto report = demo.vbe->SaveAll();
  const auto& folder = demo.folder.Path();
  EXPECT_EQ(report.readOnly, (std::vector<fs::path>{folder / "Form1.frx", folder / "mUtil.bas",
                                                    folder / "Demo.vbp"}));
  EXPECT_EQ(report.written,
            (std::vector<fs::path>{folder / "classes" / "cItem.cls", folder / "Module1.bas"}));
  for (const char* name : {"mUtil.bas", "Form1.frm", "Form1.frx", "Demo.vbp"})
    EXPECT_EQ(ReadFile(folder / name), demo.files.at(name)) << name;
  EXPECT_EQ(fs::status(folder / "mUtil.bas").permissions(), readOnly);
  EXPECT_NE(ReadFile(folder / "classes/cItem.cls").find("' changed"), std::string::npos);
  EXPECT_TRUE(components.Item("mUtil")->IsDirty());
  EXPECT_TRUE(demo.project->IsDirty());

  // Once it may be written again, the next save writes what is left.
  fs::permissions(folder / "mUtil.bas", fs::perms::owner_write, fs::perm_options::add);
  fs::permissions(folder / "Form1.frx", fs::perms::owner_write, fs::perm_options::add);
  fs::permissions(folder / "Demo.vbp", fs::perms::owner_write, fs::perm_options::add);
  report = demo.vbe->SaveAll();
  EXPECT_TRUE(report.readOnly.empty());
  EXPECT_EQ(report.written.size(), 4u);  // the form, its companion, the module, the project
  EXPECT_NE(ReadFile(folder / "Demo.vbp").find("Module=Module1; Module1.bas"), std::string::npos);
  EXPECT_FALSE(demo.project->IsDirty());
}

// A save into a folder writes only inside it: the links it finds there, to files, to folders
// or to nothing, are replaced by what it saves, and what they pointed at stays as it was.
TEST(SaveTest, SaveToFolderReplacesTheLinksItFindsThere) {
  namespace fs = std::filesystem;
  TempFolder folder;
  const auto files = DemoProjectFiles();
  WriteFiles(folder.Path() / "in", files);
  const auto outside = folder.Path() / "outside";
  WriteFile(outside / "victim.txt", "victim");
  // A link is replaced whatever it points to, a read-only file too.
  fs::permissions(outside / "victim.txt", fs::perms::owner_read);
  fs::create_directories(outside / "classes");
  const auto out = folder.Path() / "out";
  fs::create_directories(out);
  fs::create_symlink("../outside/victim.txt", out / "mUtil.bas");
  fs::create_symlink("../outside/victim.txt", out / "Demo.vbp");
  fs::create_symlink("../outside/missing.frx", out / "Form1.frx");
  fs::create_symlink("../outside/classes", out / "Classes");
  auto vbe = VBE::Create();
  vbe->Open(folder.Path() / "in" / "Demo.vbp");
  vbe->SaveAll(out);

  EXPECT_EQ(ReadFile(outside / "victim.txt"), "victim");
  EXPECT_TRUE(fs::is_empty(outside / "classes"));
  EXPECT_FALSE(fs::exists(outside / "missing.frx"));
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(out / "Classes")));
  // Saved under the names the project gives them.
  for (const auto& [name, bytes] : files) {
    const auto saved = name == "classes/cItem.cls" ? "Classes/cItem.cls" : name;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out / saved))) << saved;
    EXPECT_EQ(ReadFile(out / saved), bytes) << saved;
  }
  EXPECT_EQ(FilesUnder(out).size(), files.size());
}

// A component's name read from its file can be anything; a file name made of it must not lead
// out of the folder the project is saved to.
TEST(SaveTest, SaveToFolderTakesFileNamesOnlyFromReferencesOrValidNames) {
  TempFolder outside;
  const std::string escapes[] = {"../../../escaped", (outside.Path() / "escaped").string(),
                                 "sub/escaped", "a b"};
  for (const auto& name : escapes) {
    SCOPED_TRACE(name);
    // A module from outside the project's folder goes beside the project, under its name.
    TempFolder folder;
    WriteFile(folder.Path() / "in" / "P.vbp", "Type=Exe\r\nModule=x; ..\\shared\\Odd.bas\r\n");
    WriteFile(folder.Path() / "shared" / "Odd.bas",
              "Attribute VB_Name = \"" + name + "\"\r\nOption Explicit\r\n");
    auto vbe = VBE::Create();
    vbe->Open(folder.Path() / "in" / "P.vbp");
    const auto before = FilesUnder(folder.Path());
    EXPECT_EQ(ErrorNumberOf([&] { vbe->SaveAll(folder.Path() / "out" / "deep"); }),
              vb::err::kBadFileNameOrNumber);
    EXPECT_EQ(FilesUnder(folder.Path()), before);
    EXPECT_TRUE(std::filesystem::is_empty(outside.Path()));

    // Imported, it has no reference of its own either.
    auto project = vbe->VBProjects().Add(vbext_pt_StandardExe);
    project->VBComponents().Import(folder.Path() / "shared" / "Odd.bas");
    EXPECT_EQ(ErrorNumberOf([&] { project->SaveAs(folder.Path() / "new" / "New.vbp"); }),
              vb::err::kBadFileNameOrNumber);
    EXPECT_EQ(FilesUnder(folder.Path()), before);
    EXPECT_TRUE(std::filesystem::is_empty(outside.Path()));
  }

  // Saved in place, the project's own reference still names the file.
  TempFolder folder;
  WriteFile(folder.Path() / "P.vbp", "Type=Exe\r\nModule=x; Odd.bas\r\nName=\"P\"\r\n");
  WriteFile(folder.Path() / "Odd.bas", "Attribute VB_Name = \"../x\"\r\nOption Explicit\r\n");
  auto vbe = VBE::Create();
  vbe->Open(folder.Path() / "P.vbp");
  vbe->ActiveVBProject()->VBComponents().Item(1)->CodeModule()->InsertLines(1, "' changed");
  vbe->SaveAll();
  EXPECT_EQ(ReadFile(folder.Path() / "Odd.bas"),
            "Attribute VB_Name = \"../x\"\r\n' changed\r\nOption Explicit\r\n");
  EXPECT_EQ(FilesUnder(folder.Path()), (std::set<std::string>{"Odd.bas", "P.vbp"}));

  // A name as long as an identifier may be gives a file name as long as a folder holds, and the
  // save still goes through a temporary file beside it; accented letters take two bytes each.
  std::string accented;
  for (int i = 0; i < 119; ++i) accented += "\u00e9";
  for (const std::string& name : {std::string(240, 'A'), "A" + accented, accented + "\u00e9"}) {
    SCOPED_TRACE(name);
    TempFolder where;
    WriteFile(where.Path() / "In.bas",
              vb::Utf8ToAnsi("Attribute VB_Name = \"" + name + "\"\r\nOption Explicit\r\n"));
    auto longer = VBE::Create();
    auto project = longer->VBProjects().Add(vbext_pt_StandardExe);
    project->VBComponents().Import(where.Path() / "In.bas");
    project->SaveAs(where.Path() / "out" / "P.vbp");
    EXPECT_EQ(FilesUnder(where.Path() / "out"), (std::set<std::string>{name + ".bas", "P.vbp"}));
    auto again = VBE::Create();
    again->Open(where.Path() / "out" / "P.vbp");
    EXPECT_EQ(again->ActiveVBProject()->VBComponents().Item(1)->Name(), name);
  }
}

}  // namespace
}  // namespace vbide
