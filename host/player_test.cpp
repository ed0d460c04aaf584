#include "host/player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "host/scenario.h"
#include "platform/forms/user.h"
#include "platform/registry/registry.h"
#include "platform/system/files.h"
#include "platform/system/services.h"
#include "platform/system/write_batch.h"
#include "platform/vbide/addin_manager.h"
#include "platform/vbide/command_bars.h"
#include "platform/vbide/project.h"
#include "platform/vbide/vbe.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "testing/attribute_places.h"
#include "testing/failing_disk.h"
#include "testing/file_rewrites.h"
#include "testing/sample_projects.h"
#include "testing/scratch_folder.h"

namespace host {
namespace {

using testing::HasSubstr;

class PlayerTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(BREVANTO_SAMPLES, mFolder, std::filesystem::copy_options::recursive);
    reg::UseHiveFile((mFolder / "registry.reg").string());
    win::ResetWindowSystem();
    forms::User::Get().Reset();
  }
  void TearDown() override {
    mPlayer.reset();
    forms::User::Get().Reset();
  }

  // A fresh player on the scratch folder (the one before it closed first), with the add-in
  // registered as `brevanto register` registers it when the check connects it.
  Player& Start(bool registerAddIn = false) {
    if (registerAddIn) vbide::RegisterServer(BREVANTO_ADDIN_LIBRARY);
    mPlayer.reset();
    mPlayer = std::make_unique<Player>(mOut, mFolder);
    return *mPlayer;
  }

  // Files of a project of the check's own, by their paths in the scratch folder.
  void WriteFiles(const std::map<std::string, std::string>& files) {
    vbide::testing::WriteFiles(mFolder, files);
  }
  std::string Read(const std::string& path) const { return testkit::ReadFile(mFolder / path); }

  // Plays the script; returns the error's line and reason, or line 0 when it played through.
  std::pair<int32_t, std::string> Play(Player& player, const std::string& script) {
    try {
      player.Play(ParseScenario(script));
    } catch (const ScenarioError& e) {
      return {e.Line(), e.Reason()};
    }
    return {0, ""};
  }

  testkit::ScratchFolder mScratch{"bv-player"};
  const std::filesystem::path& mFolder = mScratch.Path();
  std::ostringstream mOut;
  std::unique_ptr<Player> mPlayer;
};

TEST_F(PlayerTest, PlaysTheDemoWithTheRegisteredAddIn) {
  Player& player = Start(true);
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
      {"open Demo/Demo.vbp\n\nclick Menu Bar/Project/Add Nothing\n", 3,
       "has no \"Add Nothing\"; the captions there: \"Add Form\", \"Add Module\""},
      {"# asked for nothing\nanswer Yes\n", 2, "nothing asked for the answer \"Yes\""},
      {"form frmAbout\n  close\nend\n", 1, "form frmAbout was not shown"},
      {"open Demo/Demo.vbp\nclose modMain\n", 2, "the code window of modMain is not open"},
      {"open Demo/Demo.vbp\ncomponent add spreadsheet\n", 2, "no kind of component"},
      {"component add module\n", 1, "there is no active project"},
      {"open Demo/Demo.vbp\ncomponent remove modNothing\n", 2, "no open project has"},
      {"open Demo/Demo.vbp\nexplorer\n", 2, "the project explorer is not shown"},
      {"open Demo/Demo.vbp\ncontrol add modMain Label\n", 2, "modMain has no designer"},
      {"open Demo/Demo.vbp\ncontrol rename frmMain cmdNothing cmdX\n", 2,
       "frmMain has no control cmdNothing"},
      // A control's new name the IDE refuses says why.
      {"open Demo/Demo.vbp\ncontrol rename frmMain chkUpper 2nd\n", 2,
       "run-time error 380: Invalid property value: \"2nd\" is not a valid name: it begins with "
       "\"2\", and a name begins with a letter; choose another name"},
      {"open Demo/Demo.vbp\ncontrol rename frmMain chkUpper chk.Upper\n", 2,
       "380: Invalid property value: \"chk.Upper\" is not a valid name: it holds \".\", and a name "
       "holds letters, digits and _ only"},
      {"open Demo/Demo.vbp\ncontrol rename frmMain chkUpper Sub\n", 2,
       "\"Sub\" is not a valid name: it is a word of the language"},
      {"open Demo/Demo.vbp\ncontrol rename frmMain chkUpper "
       "chkUpperCaseForEveryNameGreetedHereNowYes\n",
       2, "it has 41 characters, and a control's name has at most 40"},
      {"open Demo/Demo.vbp\ncontrol rename frmMain chkUpper CMDGREET\n", 2,
       "run-time error 380: Invalid property value: \"CMDGREET\" is in use: the form's "
       "CommandButton cmdGreet has it; choose another name"},
      {"open Demo/Demo.vbp\ncontrol rename frmMain chkUpper frmMain\n", 2,
       "\"frmMain\" is in use: it is the name of the Form itself; choose another name"},
  };
  for (const auto& c : cases) {
    forms::User::Get().Reset();
    Player& player = Start();
    auto [line, reason] = Play(player, c.script);
    EXPECT_EQ(line, c.line) << c.script;
    EXPECT_THAT(reason, HasSubstr(c.reasonPart)) << c.script;
  }
}

// A caret put past the end of its line stands there, as the editor takes a click there, and the
// transcript says so and where typing goes; a caret within the line or right after it says
// nothing more.
TEST_F(PlayerTest, ACaretPastTheEndOfItsLineIsToldWhereItStands) {
  Player& player = Start();
  auto [line, reason] = Play(player,
                             "open Demo/Demo.vbp\n"
                             "code modMain 1 16\n"
                             "code modMain 1 17\n"
                             "code modMain 2 40\n");
  EXPECT_EQ(line, 0) << reason;
  EXPECT_THAT(mOut.str(),
              HasSubstr("> code modMain 1 16\n"
                        "> code modMain 1 17\n"
                        "caret at line 1, column 17 of modMain: past the end of the line, which "
                        "has 15 characters (what is typed goes at its end, column 16)\n"
                        "> code modMain 2 40\n"
                        "caret at line 2, column 40 of modMain: past the end of the line, which "
                        "has 0 characters (what is typed goes at its end, column 1)\n"));
  auto pane =
      player.Ide().VBProjects().Item(1)->VBComponents().Item("modMain")->CodeModule()->CodePane();
  int32_t startLine = 0, startColumn = 0, endLine = 0, endColumn = 0;
  pane->GetSelection(startLine, startColumn, endLine, endColumn);
  EXPECT_EQ(std::vector<int32_t>({startLine, startColumn, endLine, endColumn}),
            std::vector<int32_t>({2, 40, 2, 40}));
}

TEST_F(PlayerTest, TheIdesOwnActionsChangeTheProject) {
  Player& player = Start();
  auto [line, reason] = Play(player,
                             "open Demo/Demo.vbp\n"
                             "component add class\n"
                             "component rename Class1 CInvoice\n"
                             "type Sub Total{(}{)}~End Sub~\n"
                             "close CInvoice\n"
                             "component select frmMain\n"
                             "component remove modMain\n");
  EXPECT_EQ(line, 0) << reason;
  auto& ide = player.Ide();
  auto invoice = ide.VBProjects().Item(1)->VBComponents().Item("CInvoice");
  auto code = invoice->CodeModule();
  EXPECT_EQ(code->Lines(1, code->CountOfLines()), "Sub Total()\r\nEnd Sub\r\n");
  EXPECT_FALSE(invoice->CodeModule()->CodePane()->IsOpen());
  EXPECT_EQ(ide.SelectedVBComponent()->Name(), "frmMain");
  EXPECT_EQ(ide.VBProjects().Item(1)->VBComponents().Count(), 3);
  EXPECT_THAT(mOut.str(), HasSubstr("component Class1 added to Demo\n"
                                    "> component rename Class1 CInvoice\n"
                                    "component Class1 renamed CInvoice\n"));
  EXPECT_THAT(mOut.str(), HasSubstr("component modMain removed from Demo\n"));
}

TEST_F(PlayerTest, ControlsArePlacedAndRenamedOnAFormsDesigner) {
  Player& player = Start();
  auto [line, reason] = Play(player,
                             "open Demo/Demo.vbp\n"
                             "control add frmMain CommandButton\n"
                             "control rename frmMain Command1 cmdClear\n");
  EXPECT_EQ(line, 0) << reason;
  auto form = player.Ide().VBProjects().Item(1)->VBComponents().Item("frmMain");
  EXPECT_EQ(form->Designer()->VBControls().Item("cmdClear")->ClassName(), "CommandButton");
  EXPECT_THAT(mOut.str(), HasSubstr("control Command1 placed on frmMain\n"
                                    "> control rename frmMain Command1 cmdClear\n"
                                    "control Command1 renamed cmdClear\n"));
}

TEST_F(PlayerTest, ClicksShowTheToolbarsMadeAndWhatReachedTheDesktop) {
  Player& player = Start();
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
  Player& player = Start(true);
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

// A code template shows the person only the code window: the transcript shows the lines it put
// in there and where, as the window numbers them, or that it put nothing.
TEST_F(PlayerTest, ATemplateShowsWhatItPutInTheCodeWindowOrThatItPutNothing) {
  WriteFiles({{"P.vbp", "Type=Exe\r\nModule=M; M.bas\r\n"},
              {"M.bas",
               "Attribute VB_Name = \"M\"\r\nSub S(ByVal n As Long)\r\n    x = 1 + _\r\n"
               "        2\r\n    Select Case n\r\n    Case 1\r\n        x = 3\r\n"
               "    End Select\r\nEnd Sub\r\n\r\n"}});
  Player& player = Start(true);
  auto [line, reason] = Play(player,
                             "open P.vbp\n"
                             "connect\n"
                             "code M 9 1\n"
                             "click Brevanto/Brevanto/IF/If ... Then\n"
                             "click Brevanto/Brevanto/IF\n"
                             "code M 5 5\n"
                             "click Brevanto/Brevanto/Select / With/With ... End With\n"
                             "code M 3 9\n"
                             "click Brevanto/Brevanto/IF/If ... Then\n"
                             "save\n");
  ASSERT_EQ(line, 0) << reason << "\n" << mOut.str();
  EXPECT_THAT(mOut.str(),
              HasSubstr("> click Brevanto/Brevanto/IF/If ... Then\n"
                        "code window P - M (Code): nothing put in, caret at line 9, "
                        "column 1\n"
                        // A menu that drops down runs nothing: there is nothing to report.
                        "> click Brevanto/Brevanto/IF\n"
                        "> code M 5 5\n"
                        "> click Brevanto/Brevanto/Select / With/With ... End With\n"
                        "code window P - M (Code): lines 6 to 8 put in, \"object\" "
                        "selected at line 6\n"
                        "  6 |      With object\n"
                        "  7 |\n"
                        "  8 |      End With\n"
                        "> code M 3 9\n"
                        "> click Brevanto/Brevanto/IF/If ... Then\n"
                        "code window P - M (Code): line 2 put in, \"Condition\" selected "
                        "at line 2\n"
                        "  2 |          If Condition Then\n"));
  EXPECT_EQ(Read("M.bas"),
            "Attribute VB_Name = \"M\"\r\nSub S(ByVal n As Long)\r\n         If Condition Then\r\n"
            "    x = 1 + _\r\n        2\r\n    Select Case n\r\n    Case 1\r\n"
            "     With object\r\n     \r\n     End With\r\n        x = 3\r\n"
            "    End Select\r\nEnd Sub\r\n\r\n");
}

// The builders add a component and name it in one command: the transcript names it as it ends
// up, and a component a command took away again is not reported.
TEST_F(PlayerTest, AComponentAddedIsReportedUnderTheNameItEndsUpWith) {
  Player& player = Start(true);
  auto [line, reason] = Play(player,
                             "open Demo/Demo.vbp\n"
                             "connect\n"
                             "form frmClassBuilder\n"
                             "  set ComBaseClass CPost\n"
                             "  set txtCollectionClassName PostDataS\n"
                             "  press btmOK\n"
                             "end\n"
                             "click Brevanto/Collection Builder\n"
                             "form frmProcedureBuilder\n"
                             "  choose ComModule New Module\n"
                             "  press btmOK\n"
                             "end\n"
                             "click Brevanto/Procedure Builder\n"
                             "disconnect\n");
  EXPECT_EQ(line, 0) << reason << "\n" << mOut.str();
  EXPECT_THAT(mOut.str(), HasSubstr("component PostDataS added to Demo\n"));
  EXPECT_THAT(mOut.str(), HasSubstr("component CPost added to Demo\n"));
  EXPECT_THAT(mOut.str(), HasSubstr("component NewModule added to Demo\n"));
  EXPECT_THAT(mOut.str(), testing::Not(HasSubstr("Class1")));
  EXPECT_THAT(mOut.str(), testing::Not(HasSubstr("Module1")));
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
  Player& player = Start();
  sys::UseFileCalls full(disk);
  auto [line, reason] = Play(player, "open Demo/Demo.vbp\nsave Elsewhere\n");
  EXPECT_EQ(line, 2);
  EXPECT_THAT(reason, HasSubstr("run-time error 61"));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(mFolder / "Elsewhere"))
    EXPECT_FALSE(entry.is_regular_file()) << entry.path();
}

// What a save cut off half way left in a project's folders goes when the project is next opened,
// and the transcript says so; a running program's files stay, as they may be its save's.
TEST_F(PlayerTest, OpeningAProjectRemovesWhatAnInterruptedSaveLeft) {
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string dead = ".modMain.bas.~save-" + std::to_string(gone) + "-77-4";
  const std::string running = ".modMain.bas.~save-" + std::to_string(::getppid()) + "-9";
  testkit::WriteFile(mFolder / "Demo" / dead, "half a module");
  testkit::WriteFile(mFolder / "Demo" / running, "a save under way");
  Player& player = Start();
  auto [line, reason] = Play(player, "open Demo/Demo.vbp\n");
  EXPECT_EQ(line, 0) << reason;
  EXPECT_THAT(mOut.str(), HasSubstr("removed 1 file that an interrupted save left in " +
                                    (mFolder / "Demo").string() + ": " + dead + "\n"));
  EXPECT_FALSE(std::filesystem::exists(mFolder / "Demo" / dead));
  EXPECT_TRUE(std::filesystem::exists(mFolder / "Demo" / running));

  // A form's companion kept in a sub-folder is saved through a temporary file there.
  const std::string deadCompanion = ".sub.FRX.~save-" + std::to_string(gone) + "-77-5";
  WriteFiles({{"In/Main.vbp", "Type=Exe\r\nForm=Sub.frm\r\n"},
              {"In/Sub.frm", vbide::testing::FormNamingItsCompanion("frmSub", "Res\\Sub.frx")},
              {"In/res/sub.FRX", "pictures"},
              {"In/res/" + deadCompanion, "half a companion"}});
  std::tie(line, reason) = Play(player, "open In/Main.vbp\n");
  EXPECT_EQ(line, 0) << reason;
  EXPECT_THAT(mOut.str(), HasSubstr("removed 1 file that an interrupted save left in " +
                                    (mFolder / "In" / "res").string() + ": " + deadCompanion));
  EXPECT_FALSE(std::filesystem::exists(mFolder / "In" / "res" / deadCompanion));
}

// A save killed between its renames, some of its files new and some old, is put back whole as the
// project is next opened, before it is read, and the transcript says how and which files.
TEST_F(PlayerTest, OpeningAProjectPutsBackASaveCutOffBetweenItsRenames) {
  const std::filesystem::path demo = mFolder / "Demo";
  const pid_t writer = ::fork();
  if (writer == 0) {
    struct KilledAtTheSecondRename : sys::FileCalls {
      int Rename(const char* from, const char* to) override {
        if (++renames == 2) ::raise(SIGKILL);
        return FileCalls::Rename(from, to);
      }
      int renames = 0;
    } disk;
    sys::UseFileCalls killing(disk);
    sys::WriteBatch batch;
    sys::WriteFileAtomically((demo / "modMain.bas").string(),
                             "Attribute VB_Name = \"modMain\"\r\n");
    sys::WriteFileAtomically((demo / "Demo.vbp").string(),
                             "Type=Exe\r\nModule=modMain; modMain.bas\r\n");
    batch.Commit();
    ::_exit(0);
  }
  ASSERT_EQ(::waitpid(writer, nullptr, 0), writer);
  ASSERT_NE(Read("Demo/Demo.vbp"), "Type=Exe\r\nModule=modMain; modMain.bas\r\n");
  Player& player = Start();
  auto [line, reason] = Play(player, "open Demo/Demo.vbp\n");
  EXPECT_EQ(line, 0) << reason;
  EXPECT_THAT(mOut.str(), HasSubstr("completed a save cut off in " + demo.string() +
                                    ": every one of its 2 files is the new one (modMain.bas, "
                                    "Demo.vbp)\n"));
  EXPECT_EQ(player.Ide().ActiveVBProject()->VBComponents().Count(), 1);
  EXPECT_EQ(Read("Demo/Demo.vbp"), "Type=Exe\r\nModule=modMain; modMain.bas\r\n");
}

// A group saved into another folder: the transcript says where each file went, the ones of one
// name apart, and which file from outside took a name of its own.
TEST_F(PlayerTest, ASaveOfAGroupIntoAFolderSaysWhereEachFileWent) {
  WriteFiles(
      {{"G/G.vbg", "VBGROUP 5.0\r\nStartupProject=P.vbp\r\nProject=q\\Q.vbp\r\n"},
       {"G/P.vbp",
        "Type=Exe\r\nModule=modMain; modMain.bas\r\nModule=modUtil; ..\\common\\Util.bas\r\n"},
       {"G/modMain.bas", "Attribute VB_Name = \"modMain\"\r\n"},
       {"common/Util.bas", "Attribute VB_Name = \"modUtil\"\r\n"},
       {"G/q/Q.vbp", "Type=OleDll\r\nModule=modQ; modMain.bas\r\n"},
       {"G/q/modMain.bas", "Attribute VB_Name = \"modQ\"\r\n"}});
  Player& player = Start();
  auto [line, reason] = Play(player, "open G/G.vbg\nsave Out\n");
  EXPECT_EQ(line, 0) << reason;
  EXPECT_THAT(mOut.str(),
              HasSubstr("> save Out\nwrote Out/modMain.bas\nwrote Out/modUtil.bas\n"
                        "wrote Out/P.vbp\nwrote Out/q/modMain.bas\nwrote Out/q/Q.vbp\n"
                        "wrote Out/G.vbg\nrenamed: ..\\common\\Util.bas, the file of modUtil, is "
                        "modUtil.bas in the copy\n"));
  EXPECT_EQ(Read("Out/G.vbg"), "VBGROUP 5.0\r\nStartupProject=P.vbp\r\nProject=q\\Q.vbp\r\n");
  EXPECT_EQ(Read("Out/q/modMain.bas"), "Attribute VB_Name = \"modQ\"\r\n");
}

// A project opened again is not read again, and the transcript says so; the group file a save
// writes names every open project, and says which it added; a project of the group that is not
// there is named in the copy where it is.
TEST_F(PlayerTest, AProjectOpenedTwiceIsToldAndTheGroupNamesEveryOpenProject) {
  WriteFiles({{"G/G.vbg", "VBGROUP 5.0\r\nStartupProject=P.vbp\r\nProject=gone\\Gone.vbp\r\n"},
              {"G/P.vbp", "Type=Exe\r\nModule=modMain; modMain.bas\r\nName=\"P\"\r\n"},
              {"G/modMain.bas", "Attribute VB_Name = \"modMain\"\r\n"},
              {"extra/Extra.vbp", "Type=OleDll\r\nModule=modE; modE.bas\r\nName=\"Extra\"\r\n"},
              {"extra/modE.bas", "Attribute VB_Name = \"modE\"\r\n"}});
  Player& player = Start();
  auto [line, reason] = Play(player,
                             "open G/G.vbg\n"
                             "open extra/Extra.vbp\n"
                             "open G/P.vbp\n"
                             "open G/G.vbg\n"
                             "save\n"
                             "save Out\n");
  EXPECT_EQ(line, 0) << reason;
  EXPECT_THAT(mOut.str(),
              HasSubstr("> open G/P.vbp\nalready open: G/P.vbp (the project P): not opened again, "
                        "its changes kept; it is the active project\n> open G/G.vbg\nalready open: "
                        "G/P.vbp (the project P): not opened again, its changes kept\nfile not "
                        "found: G/gone/Gone.vbp (opened without it; the project keeps its line)\n"
                        "> save\n"));
  EXPECT_THAT(mOut.str(), HasSubstr("> save\nwrote G/G.vbg\ngroup: ..\\extra\\Extra.vbp, the "
                                    "project Extra, is added to G.vbg\n> save Out\n"));
  EXPECT_THAT(mOut.str(),
              HasSubstr("not copied: gone\\Gone.vbp, a project G.vbg names, is not there, and is "
                        "not in the copy; the copy's line names it where it is, "
                        "..\\G\\gone\\Gone.vbp\n"));
  EXPECT_EQ(player.Ide().VBProjects().Count(), 2);
  EXPECT_EQ(
      Read("G/G.vbg"),
      "VBGROUP 5.0\r\nStartupProject=P.vbp\r\nProject=gone\\Gone.vbp\r\nProject=..\\extra\\Extra."
      "vbp\r\n");
  EXPECT_EQ(Read("Out/G.vbg"),
            "VBGROUP 5.0\r\nStartupProject=P.vbp\r\nProject=..\\G\\gone\\Gone.vbp\r\nProject="
            "Extra\\Extra.vbp\r\n");
}

// A store that the library committed but whose folder could not be flushed to the disk is not
// safely stored: the action fails, naming the library's file and the cause, and the run ends there.
TEST_F(PlayerTest, AStoreWhoseLibraryFolderCannotBeFlushedFailsTheAction) {
  class FailingFolder : public sys::FileCalls {
   public:
    explicit FailingFolder(std::string folder) : mFolder(std::move(folder)) {}
    int SyncFolder(const char* folder) override {
      if (!armed || mFolder != folder) return FileCalls::SyncFolder(folder);
      errno = EIO;
      return -1;
    }
    bool armed = false;

   private:
    std::string mFolder;
  };
  FailingFolder disk(mFolder.string());
  sys::UseFileCalls failing(disk);
  Player& player = Start(true);
  auto [line, reason] = Play(player,
                             "open Demo/Demo.vbp\n"
                             "connect\n"
                             "file Snippets.mdb\n"
                             "form frmFragmentBuilder\n"
                             "  choose btmFile New Database\n"
                             "  press btmAddFolder\n"
                             "  cell fgTree 18 0 Demo parts\n"
                             "  press btmExit\n"
                             "end\n"
                             "click Brevanto/Snippet Manager\n");
  ASSERT_EQ(line, 0) << reason << "\n" << mOut.str();
  disk.armed = true;
  std::tie(line, reason) = Play(player,
                                "form frmStoreToMarlith\n"
                                "  cell fgTreeBack 5 1 True\n"
                                "  press btmNext\n"
                                "  select fgTreeNext 18\n"
                                "  press btmNext\n"
                                "end\n"
                                "click Brevanto/Store to Snippets\n");
  EXPECT_EQ(line, 7) << mOut.str();
  const std::string library = (mFolder / "Snippets.mdb").string();
  EXPECT_EQ(reason, "click Brevanto/Store to Snippets: the change to " + library +
                        " is made, but its folder " + mFolder.string() +
                        " could not be flushed to the disk (Input/output error), so a power cut "
                        "may take it back; check the disk before going on");
  EXPECT_THAT(mOut.str(), testing::Not(HasSubstr("frmErrorMessage")));
}

// What one action of the person changes in the settings reaches the hive in one write, made
// before the action returns: connecting the add-in, and each press in a dialog. A write that
// fails fails the action, with the hive's reason.
TEST_F(PlayerTest, EachActionWritesTheSettingsItChangesOnce) {
  Player& player = Start(true);
  ASSERT_EQ(Play(player, "open Demo/Demo.vbp\n").first, 0);
  const auto hive = mFolder / "registry.reg";
  testkit::FileRewrites rewrites(hive);
  auto [line, reason] = Play(player, "connect\n");
  ASSERT_EQ(line, 0) << reason;
  EXPECT_EQ(rewrites.Take(), 1);
  EXPECT_THAT(testkit::ReadFile(hive), HasSubstr("\"ProjectExplorerGUID\""));

  // Four settings saved by one press, the dialog's placement by the press that closes it.
  std::tie(line, reason) = Play(player,
                                "form frmSettings\n"
                                "  set txtAuthor A. Programmer\n"
                                "  check chkIncludeD 0\n"
                                "  choose List1 Enum\n"
                                "  set txtPrefixEnum os_\n"
                                "  press btmSave\n"
                                "  press btmExit\n"
                                "end\n"
                                "click Brevanto/Brevanto/Setttings\n");
  ASSERT_EQ(line, 0) << reason;
  EXPECT_LE(rewrites.Take(), 2);
  EXPECT_THAT(testkit::ReadFile(hive), HasSubstr("\"A. Programmer\""));

  // A folder in the way of the hive's temporary file: nothing of the action is stored.
  const std::string stored = testkit::ReadFile(hive);
  const auto blocker = std::filesystem::path(hive.string() + ".tmp-" + std::to_string(::getpid()));
  std::filesystem::create_directory(blocker);
  std::tie(line, reason) = Play(player, "disconnect\n");
  std::filesystem::remove(blocker);
  EXPECT_EQ(line, 1);
  EXPECT_THAT(reason, HasSubstr("disconnect: the settings it changed were not stored: "));
  EXPECT_THAT(reason, HasSubstr(hive.string()));
  EXPECT_EQ(testkit::ReadFile(hive), stored);
}

// A class with every placement of hidden attribute lines, formatted, given error handlers and
// rid of them again through the add-in's own commands: every attribute line stays after its
// declaration.
TEST_F(PlayerTest, AttributeLinesStayWithTheirDeclarationsThroughFormattingAndHandlers) {
  const std::string cls =
      "VERSION 1.0 CLASS\r\n"
      "BEGIN\r\n"
      "  MultiUse = -1  'True\r\n"
      "END\r\n"
      "Attribute VB_Name = \"CAttr\"\r\n"
      "Attribute VB_GlobalNameSpace = False\r\n"
      "Attribute VB_Creatable = True\r\n"
      "Attribute VB_PredeclaredId = False\r\n"
      "Attribute VB_Exposed = True\r\n"
      "Option Explicit\r\n"
      "Public Caption As String, Count As Long\r\n"
      "Attribute Count.VB_VarUserMemId = 0\r\n"
      "Private WithEvents mTimer As Timer\r\n"
      "Attribute mTimer.VB_VarHelpID = -1\r\n"
      "Public Event Changed(ByVal what As String)\r\n"
      "Attribute Changed.VB_Description = \"Raised after a change\"\r\n"
      "Private mValue As Long\r\n"
      "\r\n"
      "Public Property Let Value(ByVal v As Long)\r\n"
      "mValue = v\r\n"
      "RaiseEvent Changed(\"Value\")\r\n"
      "End Property\r\n"
      "\r\n"
      "Public Property Get Value() As Long\r\n"
      "Attribute Value.VB_Description = \"The value\"\r\n"
      "Attribute Value.VB_UserMemId = 0\r\n"
      "Value = mValue\r\n"
      "End Property\r\n"
      "\r\n"
      "#If VBA7 Then\r\n"
      "Public Function Handle(ByVal h As LongPtr) As LongPtr\r\n"
      "Attribute Handle.VB_Description = \"64 bits\"\r\n"
      "#Else\r\n"
      "Public Function Handle(ByVal h As Long) _\r\n"
      "As Long\r\n"
      "Attribute Handle.VB_Description = \"32 bits\"\r\n"
      "#End If\r\n"
      "Handle = h + mValue\r\n"
      "End Function\r\n"
      "\r\n"
      "Public Function NewEnum() As IUnknown\r\n"
      "Attribute NewEnum.VB_UserMemId = -4\r\n"
      "Attribute NewEnum.VB_MemberFlags = \"40\"\r\n"
      "Set NewEnum = Nothing\r\n"
      "End Function\r\n";
  WriteFiles({{"Attr/Attr.vbp", "Type=Exe\r\nClass=CAttr; CAttr.cls\r\nName=\"Attr\"\r\n"},
              {"Attr/CAttr.cls", cls}});
  auto read = [&] { return Read("Attr/CAttr.cls"); };
  const auto places = vbide::testing::AttributePlaces(cls);
  ASSERT_EQ(places.size(), 9u);

  Player& player = Start(true);
  const char* const steps[] = {
      "form frmFormatText\n"
      "  choose ComModule Current Project   [Attr]\n"
      "  press btmRun\n"
      "end\n"
      "click Brevanto/Code Formatter\n",
      "form frmInsertErrorHandlerCode\n"
      "  choose ComInsertIN Current Project   [Attr]\n"
      "  choose ComModule Standard\n"
      "  press btmBegin\n"
      "end\n"
      "# Handle's header goes below the #End If that closes the copies of its declaration.\n"
      "click Brevanto/Insert Error Handler Code\n",
      "form frmRemoveErrorHandlerCode\n"
      "  choose ComRemoveFrom Current Project   [Attr]\n"
      "  press btmBegin\n"
      "end\n"
      "click Brevanto/Remove Error Handler Code\n",
  };
  ASSERT_EQ(Play(player, "open Attr/Attr.vbp\nconnect\n").first, 0) << mOut.str();
  std::string before = read();
  for (const char* step : steps) {
    SCOPED_TRACE(step);
    auto [line, reason] = Play(player, std::string(step) + "save\n");
    ASSERT_EQ(line, 0) << reason << "\n" << mOut.str();
    std::string after = read();
    EXPECT_NE(after, before);  // the step did change the code
    EXPECT_EQ(vbide::testing::AttributePlaces(after), places) << after;
    before = after;
  }
}

// The lines of a text split at CR LF or LF.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  lines.push_back(line);
  return lines;
}

// What a compiler would find wrong in a module's procedures, #If VBA7 taken as `vba7` says: a
// procedure declared more than once before its End, a label or line number defined twice in a
// procedure, a GoTo or Resume to a label it does not define. "" when there is nothing.
std::string CompileProblems(const std::string& code, bool vba7) {
  static const std::regex declaration(
      R"(^\s*((Public|Private|Friend)\s+)?(Static\s+)?(Sub|Function|Property\s+(Get|Let|Set))\s+(\w+))");
  static const std::regex endLine(R"((^|:\s*)End\s+(Sub|Function|Property)\s*$)");
  static const std::regex jump(R"(\b(GoTo|Resume)\s+(\w+))");
  std::vector<std::pair<bool, bool>> branches;  // (the enclosing branch is taken, this one is)
  auto taken = [&] {
    return branches.empty() || (branches.back().first && branches.back().second);
  };
  std::string problems;
  std::string procedure;
  std::set<std::string> defined;
  std::vector<std::string> jumps;
  int declarations = 0;
  auto close = [&] {
    if (declarations != 1)
      problems += procedure + " is declared " + std::to_string(declarations) + " times; ";
    for (const std::string& target : jumps)
      if (!defined.count(target)) problems += procedure + " jumps to " + target + " it lacks; ";
    procedure.clear();
    defined.clear();
    jumps.clear();
    declarations = 0;
  };
  for (std::string line : SplitLines(code)) {
    std::smatch m;
    if (line.rfind("#If", 0) == 0) {
      const bool wanted = line.find("VBA7") != std::string::npos ? vba7 : true;
      branches.emplace_back(taken(), wanted);
      continue;
    }
    if (line.rfind("#Else", 0) == 0) {
      branches.back().second = !branches.back().second;
      continue;
    }
    if (line.rfind("#End If", 0) == 0) {
      branches.pop_back();
      continue;
    }
    if (!taken()) continue;
    // The code without its strings and comment.
    bool inString = false;
    std::string codePart;
    for (char c : line) {
      if (c == '"') inString = !inString;
      if (!inString && c == '\'') break;
      codePart += inString || c == '"' ? ' ' : c;
    }
    if (std::regex_search(codePart, m, declaration)) {
      if (procedure.empty()) procedure = m[6];
      ++declarations;
    }
    if (procedure.empty()) continue;
    size_t at = 0;
    while (at < codePart.size() && std::isdigit(static_cast<unsigned char>(codePart[at]))) ++at;
    if (at > 0 && !defined.insert(codePart.substr(0, at)).second)
      problems += procedure + " numbers two lines " + codePart.substr(0, at) + "; ";
    if (at == 0 && !codePart.empty() && codePart.find(':') != std::string::npos &&
        codePart.find(' ') > codePart.find(':') && codePart[0] != ' ') {
      const std::string label = codePart.substr(0, codePart.find(':'));
      if (!defined.insert(label).second) problems += procedure + " defines " + label + " twice; ";
    }
    for (auto it = std::sregex_iterator(codePart.begin(), codePart.end(), jump);
         it != std::sregex_iterator(); ++it) {
      const std::string target = (*it)[2];
      if (target != "0" && target != "Next") jumps.push_back(target);
    }
    if (std::regex_search(codePart, endLine)) close();
  }
  if (!procedure.empty()) problems += procedure + " has no End; ";
  return problems;
}

// The procedure of that name in a module's code: from its first declaration to its End.
std::string ProcedureOf(const std::string& code, const std::string& name) {
  const std::vector<std::string> lines = SplitLines(code);
  const std::regex declaration("(Sub|Function|Property\\s+(Get|Let|Set))\\s+" + name + "\\b");
  std::string text;
  for (const std::string& line : lines) {
    if (text.empty() && !std::regex_search(line, declaration)) continue;
    text += line + "\n";
    if (std::regex_search(line, std::regex("End\\s+(Sub|Function|Property)\\s*$"))) break;
  }
  return text;
}

// Every shape of procedure through the host's insertion and removal, one module of each: the
// handler written where it compiles under both branches of an #If, or the procedure unchanged
// and named with its reason; and a file without a final line break ends as removal alone
// leaves it.
TEST_F(PlayerTest, ErrorHandlersOnEveryShapeOfProcedureAreWrittenOrNamedWithTheirReason) {
  const std::string code =
      "Option Explicit\r\n"
      "Private m As Long\r\n"
      "#If VBA7 Then\r\n"
      "Public Sub Foo(ByVal h As LongPtr)\r\n"
      "#Else\r\n"
      "Public Sub Foo(ByVal h As Long)\r\n"
      "#End If\r\n"
      "Dim x As Long\r\n"
      "x = 1\r\n"
      "End Sub\r\n"
      "Public Property Get Value() As Long: Value = m: End Property\r\n"
      "Public Function Numbers() As Long\r\n"
      "    On Error GoTo Handler\r\n"
      "100 m = 1\r\n"
      "200 m = 2 / m\r\n"
      "    Exit Function\r\n"
      "Handler:\r\n"
      "    If Erl = 100 Then Resume Next\r\n"
      "End Function\r\n"
      "Public Sub Plain()\r\n"
      "    m = 3\r\n"
      "End Sub";  // no final line break
  WriteFiles({{"Shapes/Shapes.vbp",
               "Type=Exe\r\nModule=mShapes; mShapes.bas\r\nModule=mAlone; mAlone.bas\r\n"
               "Name=\"Shapes\"\r\n"},
              {"Shapes/mShapes.bas", "Attribute VB_Name = \"mShapes\"\r\n" + code},
              {"Shapes/mAlone.bas", "Attribute VB_Name = \"mAlone\"\r\n" + code}});
  // A module's code as saved, without its name line.
  auto read = [&](const char* name) {
    const std::string text = Read("Shapes/" + std::string(name) + ".bas");
    return text.substr(text.find("\r\n") + 2);
  };
  Player& player = Start(true);
  auto [line, reason] = Play(player,
                             "open Shapes/Shapes.vbp\n"
                             "connect\n"
                             "code mShapes 1 1\n"
                             "form frmInsertErrorHandlerCode\n"
                             "  choose ComInsertIN Current Component [mShapes]\n"
                             "  choose ComCurrentScheme Numbered\n"
                             "  press btmBegin\n"
                             "end\n"
                             "answer OK\n"
                             "click Brevanto/Insert Error Handler Code\n"
                             "save\n");
  ASSERT_EQ(line, 0) << reason << "\n" << mOut.str();
  const std::string inserted = read("mShapes");

  struct Shape {
    const char* what;
    const char* name;
    const char* reason;  // "" where the handler is written
  };
  const Shape shapes[] = {
      {"declared twice under #If", "Foo", ""},
      {"on one line", "Value",
       "mShapes.Value [Get] stands on one line, where no error handler fits"},
      {"reading Erl", "Numbers", "mShapes.Numbers [Proc] reads its line numbers through Erl"},
      {"at the end of a file without a final line break", "Plain", ""},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    const std::string now = ProcedureOf(inserted, shape.name);
    if (*shape.reason == '\0') {
      EXPECT_THAT(now, HasSubstr("'<errHeader>\nOn Error GoTo " + std::string(shape.name) +
                                 "_Err\n   '</errHeader>"));
      EXPECT_THAT(now, HasSubstr("   '</errFooter>\nEnd Sub"));
    } else {
      EXPECT_EQ(now, ProcedureOf(code, shape.name));
      EXPECT_THAT(mOut.str(),
                  HasSubstr(std::string(shape.reason) + "; the procedure was left unchanged."));
    }
  }
  // The header follows the #End If that closes the copies of Foo's declaration.
  EXPECT_THAT(inserted, HasSubstr("Public Sub Foo(ByVal h As Long)\r\n#End If\r\n   '<errHeader>"));
  // The check finds what it looks for.
  EXPECT_NE(CompileProblems("#If VBA7 Then\r\nSub A()\r\n#End If\r\nSub A()\r\nEnd Sub", true), "");
  EXPECT_NE(CompileProblems("Sub A()\r\n10 GoTo X\r\n10 Y:\r\nEnd Sub", false), "");
  for (bool vba7 : {true, false}) {
    EXPECT_EQ(CompileProblems(code, vba7), "");
    EXPECT_EQ(CompileProblems(inserted, vba7), "") << inserted;
  }
  EXPECT_EQ(inserted.substr(inserted.size() - 7), "End Sub");

  std::tie(line, reason) = Play(player,
                                "form frmRemoveErrorHandlerCode\n"
                                "  choose ComRemoveFrom Current Component [mShapes]\n"
                                "  press btmBegin\n"
                                "end\n"
                                "answer OK\n"
                                "click Brevanto/Remove Error Handler Code\n"
                                "code mAlone 1 1\n"
                                "form frmRemoveErrorHandlerCode\n"
                                "  choose ComRemoveFrom Current Component [mAlone]\n"
                                "  press btmBegin\n"
                                "end\n"
                                "answer OK\n"
                                "click Brevanto/Remove Error Handler Code\n"
                                "save\n");
  ASSERT_EQ(line, 0) << reason << "\n" << mOut.str();
  // Insertion then removal gives the bytes of removal alone, but the marker line.
  const std::string alone = read("mAlone");
  EXPECT_EQ(read("mShapes"), "'errMarker: Numbered\r\n" + alone);
  EXPECT_EQ(ProcedureOf(alone, "Numbers"), ProcedureOf(code, "Numbers"));
  EXPECT_EQ(alone.substr(alone.size() - 7), "End Sub");
}

// A registry that names the add-in library where it no longer is: the connect says so, and what
// to run.
TEST_F(PlayerTest, ALibraryThatMovedSinceItWasRegisteredIsToldWithWhatToRun) {
  Player& player = Start(true);
  std::string clsid;
  {
    reg::ScopedKey key;
    ASSERT_EQ(reg::RegOpenKeyEx(reg::HKEY_CLASSES_ROOT, "Brevanto.Connect\\CLSID", 0, reg::KEY_READ,
                                key.Out()),
              reg::ERROR_SUCCESS);
    ASSERT_EQ(reg::QueryString(key.Get(), "", &clsid), reg::ERROR_SUCCESS);
  }
  const std::string moved = (mFolder / "old" / "libbrevanto.so").string();
  {
    reg::ScopedKey key;
    ASSERT_EQ(reg::RegOpenKeyEx(reg::HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InprocServer32", 0,
                                reg::KEY_ALL_ACCESS, key.Out()),
              reg::ERROR_SUCCESS);
    ASSERT_EQ(reg::SetString(key.Get(), "", moved), reg::ERROR_SUCCESS);
  }
  auto [line, reason] = Play(player, "connect\n");
  EXPECT_EQ(line, 1);
  EXPECT_EQ(reason, "connect: the registry (" + reg::HiveFile() + ") names the add-in library " +
                        moved +
                        ", which is not there: it has moved or gone since it was registered; run "
                        "\"brevanto register\" again with the brevanto that stands beside the "
                        "library now");

  // A file there that is no library (cut short, another build's): the same advice.
  testkit::WriteFile(moved, "not a library");
  std::tie(line, reason) = Play(player, "connect\n");
  EXPECT_EQ(line, 1);
  EXPECT_THAT(reason, HasSubstr("connect: run-time error 429: "));
  EXPECT_THAT(reason,
              HasSubstr(": the add-in library " + moved + " that the registry (" + reg::HiveFile() +
                        ") names cannot be loaded: build the add-in again, or run "
                        "\"brevanto register\" with the brevanto that stands beside a "
                        "library that loads"));
}

TEST_F(PlayerTest, ConnectTwiceIsReported) {
  Player& player = Start(true);
  auto [line, reason] = Play(player, "connect\nconnect\n");
  EXPECT_EQ(line, 2);
  EXPECT_THAT(reason, HasSubstr("connected already"));
  // Closing the IDE disconnects what is still connected.
  EXPECT_TRUE(player.Close().empty());
  EXPECT_THAT(mOut.str(), HasSubstr("> the IDE closes"));
}

// A setting the add-in stores as the IDE closes that the registry's disk does not take fails the
// closing, naming the file, the cause and what to do; the registry file stays as it was.
TEST_F(PlayerTest, ASettingTheDiskDoesNotTakeAsTheIDEClosesIsTold) {
  for (const auto step : {testkit::FailingDisk::Step::Open, testkit::FailingDisk::Step::Write,
                          testkit::FailingDisk::Step::Close, testkit::FailingDisk::Step::Rename}) {
    SCOPED_TRACE(std::string(testkit::NameOf(step)));
    Player& player = Start(true);
    auto [line, reason] = Play(player, "open Demo/Demo.vbp\nconnect\n");
    ASSERT_EQ(line, 0) << reason;
    const std::string hive = Read("registry.reg");
    testkit::FailingDisk disk;
    disk.Fail(step, EIO, "registry.reg");
    const std::vector<std::string> problems = player.Close();
    EXPECT_GT(disk.Failures(), 0);
    const std::string told =
        "the settings the add-in stored as the IDE closed were not stored: "
        "The registry file '" +
        reg::HiveFile() +
        "' cannot be written: Input/output error; the change was not "
        "stored: try again, or name another registry file in "
        "BREVANTO_REGISTRY.";
    if (step == testkit::FailingDisk::Step::Open) {
      // The lock beside the registry is opened first.
      ASSERT_EQ(problems.size(), 1u);
      EXPECT_THAT(problems[0], HasSubstr("The registry lock file '" + reg::HiveFile() +
                                         ".lock' cannot be opened: Input/output error"));
    } else {
      EXPECT_EQ(problems, std::vector<std::string>{told});
    }
    EXPECT_THAT(mOut.str(), HasSubstr("failed: the settings the add-in stored"));
    EXPECT_EQ(Read("registry.reg"), hive);
    mPlayer.reset();
  }
}

// Nobody waits at a screen for a scenario: "wait" moves the host's clock by exactly its time,
// without sleeping, and fires the timers due on the way in time order; the real clock is back once
// the player is gone.
TEST_F(PlayerTest, WaitsPassOnTheHostsClockFiringTheTimersDueInOrder) {
  Player& player = Start();
  const uint64_t start = win::GetTickCount64();
  std::vector<std::pair<char, uint64_t>> fired;
  auto timer = [&](char name, win::UINT elapse) {
    return win::SetTimer(0, 0, elapse,
                         [&fired, &start, name](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) {
                           fired.emplace_back(name, win::GetTickCount64() - start);
                         });
  };
  const win::UINT_PTR slow = timer('s', 70);
  const win::UINT_PTR quick = timer('q', 30);
  auto [line, reason] = Play(player, "wait 100\nwait 50\nwait 2000\n");
  EXPECT_EQ(line, 0) << reason;
  EXPECT_EQ(win::GetTickCount64() - start, 2150u);
  ASSERT_GE(fired.size(), 7u);
  const std::vector<std::pair<char, uint64_t>> first{{'q', 30},  {'q', 60},  {'s', 70}, {'q', 90},
                                                     {'q', 120}, {'s', 140}, {'q', 150}};
  EXPECT_EQ(std::vector(fired.begin(), fired.begin() + 7), first);
  // Every timer at each of its periods, none skipped or doubled.
  EXPECT_EQ(fired.size(), 2150u / 30 + 2150u / 70);
  win::KillTimer(0, slow);
  win::KillTimer(0, quick);
  mPlayer.reset();
  EXPECT_FALSE(win::Clock::IsManual());
}

}  // namespace
}  // namespace host
