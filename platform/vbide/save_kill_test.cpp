// A save killed at any moment: every file stays whole, old or new, and what the killed save left
// behind never stops a later save and is gone after it; killed between its renames, it is put
// back whole at the next open. A save interrupted (Ctrl-C) removes its temporary files before the
// program ends. Two runs saving one project at once leave one save whole.
//
// The killed writer is this test program started again on the test below, which is not run on
// its own: it opens the project it is given and saves it over and over until it is killed; the
// interrupted one saves once and interrupts itself at a given step of the save.

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/files.h"
#include "platform/vb/error.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/project.h"
#include "platform/vbide/vbe.h"
#include "testing/fresh_process.h"
#include "testing/interrupting_disk.h"
#include "testing/sample_projects.h"

namespace vbide {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

constexpr const char* kFolderVariable = "BREVANTO_SAVE_KILL_FOLDER";
// The writer tells on this descriptor that it has opened the project and starts saving.
constexpr int kReadyDescriptor = 3;
constexpr int kModules = 24;

std::string ModuleName(int k) {
  return "Mod" + std::to_string(k);
}

// The head of a module and the code below the line where each save inserts one.
std::string ModuleHead(int k) {
  return "Attribute VB_Name = \"" + ModuleName(k) + "\"\r\n";
}
std::string ModuleBody(int k) {
  std::string body = "Option Explicit\r\n";
  for (int i = 0; i < 300; ++i)
    body += "Public Sub P" + std::to_string(i) + "()\r\n    Debug.Print \"" + ModuleName(k) +
            "\"\r\nEnd Sub\r\n";
  return body;
}

void WriteProject(const fs::path& folder) {
  std::string vbp = "Type=Exe\r\n";
  for (int k = 0; k < kModules; ++k) {
    vbp += "Module=" + ModuleName(k) + "; " + ModuleName(k) + ".bas\r\n";
    WriteFile(folder / (ModuleName(k) + ".bas"), ModuleHead(k) + ModuleBody(k));
  }
  WriteFile(folder / "P.vbp", vbp + "Name=\"P\"\r\n");
}

// The temporary files of saves in the folder, by name.
std::set<std::string> Temporaries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".~save-") != std::string::npos) names.insert(name);
  }
  return names;
}

// A disk on which the first name each save asks for its temporary file is already taken, as
// by a killed save of an earlier process that had the same process id.
class TakenNames : public sys::FileCalls {
 public:
  int Open(const char* path, int flags, unsigned mode) override {
    if ((flags & O_EXCL) &&
        fs::path(path).filename().string().find(".~save-") != std::string::npos) {
      // The file the temporary is for: its folder and name, before ".~save-".
      const std::string name(path);
      std::lock_guard guard(mLock);
      if (mAsked.insert(name.substr(0, name.rfind(".~save-"))).second) {
        WriteFile(path, "left by a killed save");
        taken.push_back(path);
      }
    }
    return FileCalls::Open(path, flags, mode);
  }
  std::vector<std::string> taken;

 private:
  std::mutex mLock;
  std::set<std::string> mAsked;
};

// Not run on its own: the writer the test below starts and kills.
TEST(SaveKillTest, DISABLED_SavesUntilKilled) {
  const char* folder = std::getenv(kFolderVariable);
  ASSERT_NE(folder, nullptr);
  auto vbe = VBE::Create();
  vbe->Open(fs::path(folder) / "P.vbp");
  auto project = vbe->ActiveVBProject();
  ASSERT_EQ(::write(kReadyDescriptor, "r", 1), 1);
  for (int n = 0;; ++n) {
    for (const auto& component : project->VBComponents())
      component->CodeModule()->InsertLines(1, "' save " + std::to_string(n));
    vbe->SaveAll();
  }
}

// Starts the writer on the folder; its process id, and the descriptor it tells on.
pid_t StartWriter(const fs::path& folder, int* ready) {
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return -1;
  const pid_t pid =
      testkit::StartCheckInFreshProcess("SaveKillTest.DISABLED_SavesUntilKilled", kFolderVariable,
                                        folder.string(), pipe[1], kReadyDescriptor);
  ::close(pipe[1]);
  *ready = pipe[0];
  return pid;
}

// Left out of the default run: each run kills at other moments, and it takes a while (README).
TEST(SaveKillTest, DISABLED_AKilledSaveLeavesEveryFileWholeAndNothingThatOutlivesTheNextSave) {
  TempFolder folder;
  WriteProject(folder.Path());
  std::mt19937 random(std::random_device{}());
  int killedWithLeftovers = 0;
  // Most kills come in the middle of a save; the rounds go on until one has.
  for (int round = 0; round < 4 || (killedWithLeftovers == 0 && round < 20); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int ready = -1;
    const pid_t writer = StartWriter(folder.Path(), &ready);
    ASSERT_GT(writer, 0);
    char signal = 0;
    const bool started = ::read(ready, &signal, 1) == 1;
    ::close(ready);
    if (started)
      std::this_thread::sleep_for(
          std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 400)(random)));
    ::kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(started) << "the writer did not start";

    // Every file is whole: the module as it was, with the lines of the saves that went through.
    for (int k = 0; k < kModules; ++k) {
      const std::string bytes = ReadFile(folder.Path() / (ModuleName(k) + ".bas"));
      EXPECT_TRUE(bytes.starts_with(ModuleHead(k))) << ModuleName(k);
      EXPECT_TRUE(bytes.ends_with(ModuleBody(k))) << ModuleName(k);
    }
    const std::string killed = ".~save-" + std::to_string(writer) + "-";
    for (const auto& name : Temporaries(folder.Path()))
      if (name.find(killed) != std::string::npos) ++killedWithLeftovers;

    // Leftovers of an earlier process that had this one's id: as earlier versions named them,
    // and as a process that started at another time names them.
    const std::string self = std::to_string(::getpid());
    for (int n = 0; n < 4; ++n) {
      WriteFile(folder.Path() / (".Mod0.bas.~save-" + self + "-" + std::to_string(n)), "old");
      WriteFile(folder.Path() / (".Mod1.bas.~save-" + self + "-1-" + std::to_string(n)), "old");
    }

    // The next save, in this process, on a disk where the names it asks for first are taken.
    auto vbe = VBE::Create();
    vbe->Open(folder.Path() / "P.vbp");
    for (const auto& component : vbe->ActiveVBProject()->VBComponents())
      component->CodeModule()->InsertLines(1, "' after the kill");
    TakenNames disk;
    {
      sys::UseFileCalls taken(disk);
      vbe->SaveAll();
    }
    EXPECT_GE(disk.taken.size(), static_cast<size_t>(kModules));
    // What is left is only what stood in the names this process took for itself.
    auto left = Temporaries(folder.Path());
    for (const auto& path : disk.taken) {
      EXPECT_EQ(left.erase(fs::path(path).filename().string()), 1u) << path;
      fs::remove(path);
    }
    EXPECT_TRUE(left.empty()) << *left.begin();
    EXPECT_TRUE(ReadFile(folder.Path() / "Mod3.bas").find("' after the kill") != std::string::npos);
  }
  EXPECT_GT(killedWithLeftovers, 0);
}

constexpr const char* kInterruptVariable = "BREVANTO_SAVE_INTERRUPT";

// Not run on its own: the writer the test below starts, told "STEP COUNT FOLDER".
TEST(SaveKillTest, DISABLED_SavesUntilInterrupted) {
  const char* told = std::getenv(kInterruptVariable);
  ASSERT_NE(told, nullptr);
  std::istringstream words(told);
  std::string step, folder;
  int count = 0;
  words >> step >> count >> folder;
  auto vbe = VBE::Create();
  vbe->Open(fs::path(folder) / "P.vbp");
  for (const auto& component : vbe->ActiveVBProject()->VBComponents())
    component->CodeModule()->InsertLines(1, "' interrupted");
  if (step == "idle") {
    vbe->SaveAll();
    ::raise(SIGINT);
  } else {
    testkit::InterruptingDisk disk(step, count);
    sys::UseFileCalls interrupting(disk);
    try {
      vbe->SaveAll();
    } catch (const vb::Error&) {
    }
  }
  // The interrupt ended the program before it came here.
  std::_Exit(3);
}

// An interrupt at any step of a save ends the program as an interrupt does, but only once the
// save has removed its temporary files: every file is whole, the save went in place whole or not
// at all, and nothing is left to outlive it. Between saves an interrupt ends the program at once.
TEST(SaveKillTest, AnInterruptedSaveRemovesItsTemporaryFilesBeforeTheProgramEnds) {
  const struct {
    const char* step;
    int count;
  } cases[] = {{"write", 3}, {"flush", 1}, {"flush", 20}, {"rename", 2}, {"idle", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.step) + " " + std::to_string(c.count));
    TempFolder folder;
    WriteProject(folder.Path());
    const pid_t writer = testkit::StartCheckInFreshProcess(
        "SaveKillTest.DISABLED_SavesUntilInterrupted", kInterruptVariable,
        std::string(c.step) + " " + std::to_string(c.count) + " " + folder.Path().string());
    ASSERT_GT(writer, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
    EXPECT_EQ(Temporaries(folder.Path()), std::set<std::string>());
    int saved = 0;
    for (int k = 0; k < kModules; ++k) {
      const std::string bytes = ReadFile(folder.Path() / (ModuleName(k) + ".bas"));
      EXPECT_TRUE(bytes.starts_with(ModuleHead(k))) << ModuleName(k);
      EXPECT_TRUE(bytes.ends_with(ModuleBody(k))) << ModuleName(k);
      saved += bytes.find("' interrupted") != std::string::npos ? 1 : 0;
    }
    EXPECT_TRUE(saved == 0 || saved == kModules) << saved << " modules saved";
  }
}

constexpr const char* kKillAtVariable = "BREVANTO_SAVE_KILL_AT";

// A disk on which the program is killed at the `count`th rename of a save, as a power cut or a
// SIGKILL may come between two renames.
class KilledAtARename : public sys::FileCalls {
 public:
  explicit KilledAtARename(int count) : mLeft(count) {}
  int Rename(const char* from, const char* to) override {
    if (--mLeft == 0) ::raise(SIGKILL);
    return FileCalls::Rename(from, to);
  }

 private:
  int mLeft;
};

// The demo project with every component changed ("' new" on its first code line) and a module
// added, which the project file lists: a save of six files in two folders.
void ChangeEveryFile(VBE& vbe) {
  auto project = vbe.ActiveVBProject();
  for (const auto& component : project->VBComponents())
    component->CodeModule()->InsertLines(1, "' new");
  project->VBComponents().Add(vbext_ct_StdModule)->CodeModule()->InsertLines(1, "' new");
}

// Not run on its own: the writer the test below starts, told "COUNT FOLDER".
TEST(SaveKillTest, DISABLED_SavesUntilKilledAtARename) {
  const char* told = std::getenv(kKillAtVariable);
  ASSERT_NE(told, nullptr);
  std::istringstream words(told);
  int count = 0;
  std::string folder;
  words >> count >> folder;
  auto vbe = VBE::Create();
  vbe->Open(fs::path(folder) / "Demo.vbp");
  ChangeEveryFile(*vbe);
  KilledAtARename disk(count);
  {
    sys::UseFileCalls killing(disk);
    vbe->SaveAll();
  }
  // Past the renames of the save: it went through.
  std::_Exit(3);
}

// A save in place killed at each of its renames, some files new and some old: the next open puts
// the save back whole before it reads the project, every file new (as every new file is there),
// says so, and leaves no hidden file; the project opens as the save would have left it. Killed
// before its first rename, every file is as it was.
TEST(SaveKillTest, ASaveKilledAtAnyRenameIsWholeAtTheNextOpen) {
  const auto files = testing::DemoProjectFiles();
  int renames = 0;
  for (int count = 1;; ++count) {
    SCOPED_TRACE("killed at rename " + std::to_string(count));
    TempFolder folder;
    testing::WriteFiles(folder.Path(), files);
    const pid_t writer = testkit::StartCheckInFreshProcess(
        "SaveKillTest.DISABLED_SavesUntilKilledAtARename", kKillAtVariable,
        std::to_string(count) + " " + folder.Path().string());
    ASSERT_GT(writer, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) break;  // past the last rename
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    renames = count;

    sys::TakeSaveNotes();
    auto vbe = VBE::Create();
    vbe->Open(folder.Path() / "Demo.vbp");
    const auto said = sys::TakeSaveNotes();
    const auto& opened = vbe->ActiveVBProject()->VBComponents();
    // Every file new: the one the save added too, and the project file that lists it.
    ASSERT_EQ(opened.Count(), 4);
    for (const auto& component : opened)
      EXPECT_EQ(component->CodeModule()->Lines(1, 1), "' new") << component->Name();
    EXPECT_EQ(ReadFile(folder.Path() / "Form1.frx"), files.at("Form1.frx"));
    ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
    EXPECT_EQ(said[0].rfind("completed a save cut off in " + folder.Path().string() +
                                ": every one of its 6 files is the new one (",
                            0),
              0u)
        << said[0];
    for (const char* name : {"Demo.vbp", "Form1.frm", "mUtil.bas", "Module1.bas"})
      EXPECT_NE(said[0].find(name), std::string::npos) << name;
    for (const auto& name : testkit::FilesUnder(folder.Path()))
      EXPECT_TRUE(name[0] != '.' && name.find("/.") == std::string::npos) << name << " is left";
  }
  EXPECT_EQ(renames, 6);
}

constexpr const char* kRunVariable = "BREVANTO_SAVE_RUN";
// A run whose save was refused, as the check below tells from its status.
constexpr int kRefused = 4;

// Not run on its own: one of the runs the test below starts on one project, told "NAME FOLDER".
// It opens the project, changes every module, tells on its descriptor that it is ready, and saves
// once it reads the word to; its status tells whether the save went through (0) or was refused
// because another save had changed the files.
TEST(SaveKillTest, DISABLED_SavesWhenTold) {
  const char* told = std::getenv(kRunVariable);
  ASSERT_NE(told, nullptr);
  std::istringstream words(told);
  std::string name, folder;
  words >> name >> folder;
  auto vbe = VBE::Create();
  vbe->Open(fs::path(folder) / "P.vbp");
  for (const auto& component : vbe->ActiveVBProject()->VBComponents())
    component->CodeModule()->InsertLines(1, "' saved by " + name);
  char go = 0;
  if (::write(kReadyDescriptor, "r", 1) != 1 || ::read(kReadyDescriptor, &go, 1) != 1)
    std::_Exit(2);
  try {
    vbe->SaveAll();
  } catch (const vb::Error& e) {
    std::_Exit(e.Description().find("changed on disk") != std::string::npos ? kRefused : 3);
  }
  std::_Exit(0);
}

// Two runs that opened one project save it at once, again and again: one save goes in whole, and
// the other replaces no file, as every file it would replace is the first one's now. No module
// holds the lines of both, or of neither.
TEST(SaveKillTest, TwoRunsSavingOneProjectAtOnceLeaveOneSaveWhole) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempFolder folder;
    WriteProject(folder.Path());
    const char* names[] = {"first", "second"};
    pid_t runs[2];
    int lines[2];
    for (int i = 0; i < 2; ++i) {
      int pair[2];
      ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
      runs[i] = testkit::StartCheckInFreshProcess(
          "SaveKillTest.DISABLED_SavesWhenTold", kRunVariable,
          std::string(names[i]) + " " + folder.Path().string(), pair[1], kReadyDescriptor);
      ::close(pair[1]);
      lines[i] = pair[0];
      ASSERT_GT(runs[i], 0);
    }
    char ready = 0;
    for (const int line : lines) ASSERT_EQ(::read(line, &ready, 1), 1);
    for (const int line : lines) ASSERT_EQ(::write(line, "g", 1), 1);
    int saved = -1, refused = 0;
    for (int i = 0; i < 2; ++i) {
      int status = 0;
      ASSERT_EQ(::waitpid(runs[i], &status, 0), runs[i]);
      ::close(lines[i]);
      ASSERT_TRUE(WIFEXITED(status)) << status;
      if (WEXITSTATUS(status) == 0) saved = i;
      refused += WEXITSTATUS(status) == kRefused ? 1 : 0;
    }
    ASSERT_GE(saved, 0);
    EXPECT_EQ(refused, 1);
    for (int k = 0; k < kModules; ++k) {
      const std::string bytes = ReadFile(folder.Path() / (ModuleName(k) + ".bas"));
      EXPECT_NE(bytes.find("' saved by " + std::string(names[saved])), std::string::npos) << k;
      EXPECT_EQ(bytes.find("' saved by " + std::string(names[1 - saved])), std::string::npos) << k;
    }
    EXPECT_EQ(Temporaries(folder.Path()), std::set<std::string>());
  }
}

}  // namespace
}  // namespace vbide
