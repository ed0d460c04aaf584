#include "host/player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "host/scenario.h"
#include "platform/forms/user.h"
#include "platform/registry/registry.h"
#include "platform/system/files.h"
#include "platform/system/services.h"
#include "platform/vbide/addin_manager.h"
#include "platform/vbide/command_bars.h"
#include "platform/vbide/project.h"
#include "platform/vbide/vbe.h"
#include "platform/win/window.h"

namespace host {
namespace {

using testing::HasSubstr;

class PlayerTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/bv-player-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mFolder = pattern;
    std::filesystem::copy(BREVANTO_SAMPLES, mFolder, std::filesystem::copy_options::recursive);
    reg::UseHiveFile((mFolder / "registry.reg").string());
    win::ResetWindowSystem();
    forms::User::Get().Reset();
  }
  void TearDown() override {
    forms::User::Get().Reset();
    std::filesystem::remove_all(mFolder);
  }

  // Plays the script; returns the error's line and reason, or line 0 when it played through.
  std::pair<int32_t, std::string> Play(Player& player, const std::string& script) {
    try {
      player.Play(ParseScenario(script));
    } catch (const ScenarioError& e) {
      return {e.Line(), e.Reason()};
    }
    return {0, ""};
  }

  std::filesystem::path mFolder;
  std::ostringstream mOut;
};

TEST_F(PlayerTest, PlaysTheDemoWithTheRegisteredAddIn) {
  vbide::RegisterServer(BREVANTO_ADDIN_LIBRARY);
  Player player(mOut, mFolder);
  auto [line, reason] = Play(player,
                             "open Demo/Demo.vbp\n"
                             "connect\n"
                             "code modMain 13 5\n"
                             "click Menu Bar/Project/Add Module\n"
                             "save\n"
                             "disconnect\n");
  EXPECT_EQ(line, 0) << reason;
  auto project = player.Ide().VBProjects().Item(1);
  EXPECT_EQ(project->VBComponents().Count(), 4);
  EXPECT_TRUE(std::filesystem::exists(mFolder / "Demo" / "Module1.bas"));
  EXPECT_THAT(mOut.str(), HasSubstr("> click Menu Bar/Project/Add Module\n"));
  EXPECT_THAT(mOut.str(), HasSubstr("add-in \"Brevantok for VB6\" connected\n"));
  EXPECT_THAT(mOut.str(), HasSubstr("add-in \"Brevantok for VB6\" disconnected\n"));
}

TEST_F(PlayerTest, ActionsThatCannotBeCarriedOutNameTheirLine) {
  struct Case {
    const char* script;
    int32_t line;
    const char* reasonPart;
  };
  const Case cases[] = {
      {"connect\n", 1, "is not in the add-in list"},
      {"open Demo/Missing.vbp\n", 1, "there is no file"},
      {"open Demo/Demo.vbp\ncode modNothing\n", 2, "no open project has a component modNothing"},
      {"click Menu Bar/Project/Add Module\n", 1, "it is disabled"},
      {"open Demo/Demo.vbp\n\nclick Menu Bar/Project/Add Nothing\n", 3, "run-time error 5"},
      {"# asked for nothing\nanswer Yes\n", 2, "nothing asked for this answer"},
      {"form frmAbout\n  close\nend\n", 1, "form frmAbout was not shown"},
  };
  for (const auto& c : cases) {
    forms::User::Get().Reset();
    Player player(mOut, mFolder);
    auto [line, reason] = Play(player, c.script);
    EXPECT_EQ(line, c.line) << c.script;
    EXPECT_THAT(reason, HasSubstr(c.reasonPart)) << c.script;
  }
}

TEST_F(PlayerTest, ClicksShowTheToolbarsMadeAndWhatReachedTheDesktop) {
  Player player(mOut, mFolder);
  auto bars = player.Ide().CommandBars();
  auto bar = bars->Add(std::string("Tools"));
  bar->SetVisible(true);
  auto button = bar->Controls().Add(vbide::msoControlButton);
  button->SetCaption("Help");
  button->SetBuiltInCommand([] { sys::ShowHelpTopic("Brevanto.chm", "support.htm"); });
  auto hidden = bar->Controls().Add(vbide::msoControlButton);
  hidden->SetCaption("Hidden");
  hidden->SetVisible(false);
  auto [line, reason] = Play(player, "click Tools/Help\nclick Tools/Hidden\n");
  EXPECT_EQ(line, 2);
  EXPECT_THAT(reason, HasSubstr("it is not visible"));
  EXPECT_THAT(mOut.str(), HasSubstr("toolbar \"Tools\" created\n> click Tools/Help\n"
                                    "shell help \"Brevanto.chm\" support.htm\n"));
}

// A new module has no lines: the caret stands on line 1 of nothing, and every command that
// looks at the procedure there finds none instead of stopping at the error dialog.
TEST_F(PlayerTest, CommandsWorkOnAnEmptyModule) {
  vbide::RegisterServer(BREVANTO_ADDIN_LIBRARY);
  Player player(mOut, mFolder);
  auto [line, reason] = Play(player,
                             "open Demo/Demo.vbp\n"
                             "connect\n"
                             "click Menu Bar/Project/Add Module\n"
                             "code Module1\n"
                             "click Brevanto/Brevanto/IF/If ... Then\n"
                             "form frmFormatText\n"
                             "  choose ComModule Current Component [Module1]\n"
                             "  press btmRun\n"
                             "end\n"
                             "click Brevanto/Code Formatter\n"
                             "form frmInsertErrorHandlerCode\n"
                             "  choose ComInsertIN Current Component [Module1]\n"
                             "  press btmBegin\n"
                             "end\n"
                             "click Brevanto/Insert Error Handler Code\n"
                             "disconnect\n");
  EXPECT_EQ(line, 0) << reason << "\n" << mOut.str();
  EXPECT_THAT(mOut.str(), testing::Not(HasSubstr("frmErrorMessage"))) << mOut.str();
}

// A save that cannot write its files stops the script at the save, which makes the program
// exit with a failure, and leaves no file half written.
TEST_F(PlayerTest, ASaveOnAFullDiskFailsTheScript) {
  struct FullDisk : sys::FileCalls {
    long Write(int, const void*, size_t) override {
      errno = ENOSPC;
      return -1;
    }
  } disk;
  Player player(mOut, mFolder);
  sys::UseFileCalls full(disk);
  auto [line, reason] = Play(player, "open Demo/Demo.vbp\nsave Elsewhere\n");
  EXPECT_EQ(line, 2);
  EXPECT_THAT(reason, HasSubstr("run-time error 61"));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(mFolder / "Elsewhere"))
    EXPECT_FALSE(entry.is_regular_file()) << entry.path();
}

TEST_F(PlayerTest, ConnectTwiceIsReported) {
  vbide::RegisterServer(BREVANTO_ADDIN_LIBRARY);
  Player player(mOut, mFolder);
  auto [line, reason] = Play(player, "connect\nconnect\n");
  EXPECT_EQ(line, 2);
  EXPECT_THAT(reason, HasSubstr("connected already"));
  // Closing the IDE disconnects what is still connected.
  EXPECT_TRUE(player.Close());
  EXPECT_THAT(mOut.str(), HasSubstr("> the IDE closes"));
}

}  // namespace
}  // namespace host
