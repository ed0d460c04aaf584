// What the templates, the Snippet Manager's Append and Append Selected, and the builders write
// into a module, through the host as a person runs them: each shape of module and caret that once
// left code VB6 does not compile, or ended in the error dialog. After the run the module has the
// shape VB6 compiles, or it is byte for byte as it was and the transcript says why.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "host/player.h"
#include "host/scenario.h"
#include "platform/forms/user.h"
#include "platform/registry/registry.h"
#include "platform/vbide/addin_manager.h"
#include "platform/win/window.h"
#include "testing/sample_projects.h"
#include "testing/scratch_folder.h"
#include "testing/vb_compiles.h"

namespace host {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;

struct Shape {
  const char* what;
  const char* code;    // mFix's code, lines ended by CR LF
  const char* script;  // what the person does once the project is open and the add-in connected
  // What the transcript says when nothing was written; none when the module must compile and
  // hold what was written.
  const char* refusal;
};

const Shape kShapes[] = {
    {"a template on the line after the module's last line break",
     "Sub S()\r\n"
     "    x = 1\r\n"
     "End Sub\r\n",
     "code mFix 4 1\n"
     "click Brevanto/Brevanto/IF/If ... Then Else ... End If\n",
     "code window Fix - mFix (Code): nothing put in, caret at line 4, column 1"},
    {"a template below a trailing blank line",
     "Sub S()\r\n"
     "    x = 1\r\n"
     "End Sub\r\n"
     "\r\n",
     "code mFix 5 3\n"
     "click Brevanto/Brevanto/For / Do/Do ... Loop\n",
     "code window Fix - mFix (Code): nothing put in, caret at line 5, column 3"},
    {"the formatter opened with the caret on the line after the module's last line break",
     "Sub S()\r\n"
     "x = 1\r\n"
     "End Sub\r\n",
     "code mFix 4 1\n"
     "form frmFormatText\n"
     "  choose ComModule Current Component [mFix]\n"
     "  press btmRun\n"
     "end\n"
     "click Brevanto/Code Formatter\n",
     nullptr},
};

class WrittenOrRefusedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reg::UseHiveFile((mFolder / "registry.reg").string());
    win::ResetWindowSystem();
    forms::User::Get().Reset();
    vbide::RegisterServer(BREVANTO_ADDIN_LIBRARY);
  }
  void TearDown() override {
    mPlayer.reset();
    forms::User::Get().Reset();
  }

  // mFix's file after the shape's script, played on a project written anew, and saved.
  std::string Run(const Shape& shape) {
    vbide::testing::WriteFiles(
        mFolder, {{"Fix/Fix.vbp", "Type=Exe\r\nModule=mFix; mFix.bas\r\nName=\"Fix\"\r\n"},
                  {"Fix/mFix.bas", kNameLine + shape.code}});
    mOut.str("");
    mPlayer.reset();
    mPlayer = std::make_unique<Player>(mOut, mFolder);
    try {
      mPlayer->Play(
          ParseScenario(std::string("open Fix/Fix.vbp\nconnect\n") + shape.script + "save\n"));
    } catch (const ScenarioError& e) {
      ADD_FAILURE() << "line " << e.Line() << ": " << e.Reason() << "\n" << mOut.str();
    }
    return testkit::ReadFile(mFolder / "Fix" / "mFix.bas");
  }

  const std::string kNameLine = "Attribute VB_Name = \"mFix\"\r\n";
  testkit::ScratchFolder mScratch{"bv-written-or-refused"};
  const std::filesystem::path& mFolder = mScratch.Path();
  std::ostringstream mOut;
  std::unique_ptr<Player> mPlayer;
};

TEST_F(WrittenOrRefusedTest, EachShapeCompilesAfterTheRunOrIsLeftAsItWasWithTheReason) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.what);
    const std::string file = Run(shape);
    if (shape.refusal) {
      EXPECT_EQ(file, kNameLine + shape.code);
      EXPECT_THAT(mOut.str(), HasSubstr(shape.refusal));
      continue;
    }
    EXPECT_NE(file, kNameLine + shape.code) << mOut.str();
    EXPECT_THAT(testkit::CompileProblems(file.substr(kNameLine.size())), IsEmpty()) << file;
  }
}

}  // namespace
}  // namespace host
