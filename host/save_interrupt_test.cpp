// A save of a project of a few hundred files interrupted (Ctrl-C) at several points of its way,
// as the program plays a script: before its first rename it replaces nothing and leaves no
// temporary file; from its first rename on it puts every file in place. Either way the run says
// which, with what it wrote, and then ends as the interrupt ends a program.
//
// The interrupted run is this test program started again on the test below, which is not run on
// its own: it plays the script as `brevanto run` does and interrupts itself at the given step.

#include <signal.h>
#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/player.h"
#include "host/scenario.h"
#include "platform/forms/user.h"
#include "platform/registry/registry.h"
#include "platform/system/files.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/project.h"
#include "platform/vbide/vbe.h"
#include "platform/win/window.h"
#include "testing/fresh_process.h"
#include "testing/interrupting_disk.h"
#include "testing/scratch_folder.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

constexpr const char* kVariable = "BREVANTO_SAVE_INTERRUPTED_AT";
constexpr int kModules = 300;

std::string Module(int k) {
  return "Attribute VB_Name = \"Mod" + std::to_string(k) + "\"\r\nOption Explicit\r\n";
}

void WriteProject(const fs::path& folder) {
  std::string vbp = "Type=Exe\r\n";
  for (int k = 0; k < kModules; ++k) {
    vbp += "Module=Mod" + std::to_string(k) + "; Mod" + std::to_string(k) + ".bas\r\n";
    testkit::WriteFile(folder / ("Mod" + std::to_string(k) + ".bas"), Module(k));
  }
  testkit::WriteFile(folder / "P.vbp", vbp + "Name=\"P\"\r\n");
}

// Not run on its own: told "STEP COUNT FOLDER", it opens FOLDER/P.vbp, changes every module and
// plays "save" as `brevanto run` plays a script, interrupted at the COUNTth STEP; the transcript
// goes to FOLDER/out.txt and what went wrong to FOLDER/err.txt.
TEST(SaveInterruptTest, DISABLED_PlaysASaveInterrupted) {
  const char* told = std::getenv(kVariable);
  ASSERT_NE(told, nullptr);
  std::istringstream words(told);
  std::string step, folder;
  int count = 0;
  words >> step >> count >> folder;
  reg::UseHiveFile(folder + "/registry.reg");
  win::ResetWindowSystem();
  forms::User::Get().Reset();
  std::ofstream out(folder + "/out.txt"), err(folder + "/err.txt");
  Player player(out, folder);
  player.Play(ParseScenario("open P.vbp\n"));
  for (const auto& component : player.Ide().ActiveVBProject()->VBComponents())
    component->CodeModule()->InsertLines(1, "' new");
  testkit::InterruptingDisk disk(step, count);
  sys::UseFileCalls interrupting(disk);
  try {
    player.Play(ParseScenario("save\n"));
  } catch (const ScenarioError& e) {
    err << "try.scenario:" << e.Line() << ": " << e.Reason() << "\n";
    out.flush();
    err.flush();
    sys::EndIfInterrupted();
  }
  // The interrupt ended the program before it came here.
  std::_Exit(3);
}

TEST(SaveInterruptTest, AnInterruptedSaveReplacesNothingOrEverythingAndSaysWhich) {
  const struct {
    const char* step;
    int count;
    bool replaced;
  } cases[] = {{"write", 5, false},       {"write", 150, false}, {"flush", 1, false},
               {"flush", 200, false},     {"rename", 1, true},   {"rename", 150, true},
               {"rename", kModules, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.step) + " " + std::to_string(c.count));
    testkit::ScratchFolder folder("bv-interrupt");
    WriteProject(folder.Path());
    const pid_t run = testkit::StartCheckInFreshProcess(
        "SaveInterruptTest.DISABLED_PlaysASaveInterrupted", kVariable,
        std::string(c.step) + " " + std::to_string(c.count) + " " + folder.Path().string());
    ASSERT_GT(run, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(run, &status, 0), run);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;

    int replaced = 0;
    for (int k = 0; k < kModules; ++k) {
      const std::string bytes =
          testkit::ReadFile(folder.Path() / ("Mod" + std::to_string(k) + ".bas"));
      replaced += bytes == Module(k) ? 0 : 1;
      EXPECT_TRUE(bytes == Module(k) || bytes.find("' new") != std::string::npos) << k;
    }
    EXPECT_EQ(replaced, c.replaced ? kModules : 0);
    for (const auto& entry : fs::directory_iterator(folder.Path()))
      EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path() << " is left";

    const std::string out = testkit::ReadFile(folder.Path() / "out.txt");
    const std::string err = testkit::ReadFile(folder.Path() / "err.txt");
    int wrote = 0;
    for (size_t at = 0; (at = out.find("\nwrote ", at)) != std::string::npos; ++at) ++wrote;
    if (c.replaced) {
      EXPECT_EQ(wrote, kModules);
      EXPECT_EQ(err,
                "try.scenario:1: save: interrupted while the save put its files in place: it "
                "put every one in place first (" +
                    std::to_string(kModules) + " files, as listed); the script stops here\n");
    } else {
      EXPECT_EQ(wrote, 0);
      EXPECT_EQ(err,
                "try.scenario:1: save: interrupted before the save replaced a file: every "
                "file is as it was, and no temporary file is left; save again\n");
    }
  }
}

}  // namespace
}  // namespace host
