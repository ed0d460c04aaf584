// A project's files through the program as a person runs it: forms whose companions are named
// apart from them or in another case on disk, saved in place, into another folder and through the
// library; controls of the toolbox and of a component library; a project with a damaged
// component. Each mistake says what went wrong, with the exit status the README gives.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "host/program_run.h"
#include "testing/sample_projects.h"
#include "testing/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testkit::FilesUnder;
using vbide::testing::ExpectCompanionBeside;
using vbide::testing::FormNamingItsCompanion;

using brevanto::testing::Ran;
using brevanto::testing::RunProgram;

const std::string kPics("\x00\x01\xFF\r\n\x1A\x80pics", 11);
const std::string kOther("\x00other", 6);
const std::string kStale("stale", 5);
// A name longer than the 40 characters a person may type, as a real project holds one.
const std::string kLongName = "frmCustomerAccountsReceivableOverviewList1";

// A fresh copy of the samples with the add-in registered in its own registry, and a project of
// two forms: frmMain refers to its companion as Pics.frx, beside a stale file of its own name's
// companion; the other, of a long name, refers to Other.frx, which is other.frx on disk.
class ProjectFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    const Ran registered = brevanto::testing::CopySamplesAndRegister(mFolder);
    ASSERT_EQ(registered.status, 0) << registered.err;
    testkit::WriteFile(mFolder / "Pics" / "P.vbp",
                       "Type=Exe\r\nForm=Main.frm\r\nForm=Other.frm\r\nName=\"Pics\"\r\n");
    testkit::WriteFile(mFolder / "Pics" / "Main.frm",
                       FormNamingItsCompanion("frmMain", "Pics.frx"));
    testkit::WriteFile(mFolder / "Pics" / "Pics.frx", kPics);
    testkit::WriteFile(mFolder / "Pics" / "Main.frx", kStale);
    testkit::WriteFile(mFolder / "Pics" / "Other.frm",
                       FormNamingItsCompanion(kLongName, "Other.frx"));
    testkit::WriteFile(mFolder / "Pics" / "other.frx", kOther);
  }

  Ran Play(const std::string& script) {
    testkit::WriteFile(mFolder / "try.scenario", script);
    return RunProgram(mFolder, {"run", "try.scenario"});
  }

  testkit::ScratchFolder mScratch{"bv-files"};
  const fs::path& mFolder = mScratch.Path();
};

// Saved in place, each form writes back to the companion it read and no file is added; saved
// into another folder, each companion goes under the name its form gives it.
TEST_F(ProjectFilesTest, CompanionsNamedApartOrInAnotherCaseAreSavedInPlaceAndElsewhere) {
  const fs::path pics = mFolder / "Pics";
  const auto before = FilesUnder(pics);
  const Ran ran = Play(
      "open Pics/P.vbp\n"
      "code frmMain 1 1\n"
      "type ' changed~\n"
      "code " +
      kLongName +
      " 1 1\n"
      "type ' changed~\n"
      "save\n"
      "save Copy\n");
  ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
  EXPECT_THAT(ran.out, HasSubstr("wrote Pics/Main.frm\nwrote Pics/Pics.frx\n"
                                 "wrote Pics/Other.frm\nwrote Pics/other.frx\n"));
  EXPECT_THAT(ran.out, HasSubstr("wrote Copy/Main.frm\nwrote Copy/Pics.frx\n"
                                 "wrote Copy/Other.frm\nwrote Copy/Other.frx\n"));
  EXPECT_EQ(FilesUnder(pics), before);
  EXPECT_EQ(testkit::ReadFile(pics / "Main.frx"), kStale);
  ExpectCompanionBeside(pics / "Main.frm", kPics);
  ExpectCompanionBeside(pics / "Other.frm", kOther);
  EXPECT_EQ(FilesUnder(mFolder / "Copy"),
            (std::set<std::string>{"Main.frm", "Other.frm", "Other.frx", "P.vbp", "Pics.frx"}));
  ExpectCompanionBeside(mFolder / "Copy" / "Main.frm", kPics);
  ExpectCompanionBeside(mFolder / "Copy" / "Other.frm", kOther);
}

// Both forms go into a new library through the wizard and come back through the Snippet Manager
// under new names, each with its companion; the long name is stored as it stands.
TEST_F(ProjectFilesTest, CompanionsNamedApartOrInAnotherCaseComeBackThroughTheLibrary) {
  const Ran ran = Play(
      "open Pics/P.vbp\n"
      "connect\n"
      "file Snippets.mdb\n"
      "form frmFragmentBuilder\n"
      "  choose btmFile New Database\n"
      "  press btmAddFolder\n"
      "  cell fgTree 18 0 Pictures\n"
      "  press btmExit\n"
      "end\n"
      "click Brevanto/Snippet Manager\n"
      "form frmStoreToMarlith\n"
      "  press btmSelectAll\n"
      "  press btmNext\n"
      "  select fgTreeNext 18\n"
      "  press btmNext\n"
      "end\n"
      "click Brevanto/Store to Snippets\n"
      "form frmFragmentBuilder\n"
      "  press btmExpand\n"
      "  select fgTree 19\n"
      "  choose C1TCodeObject &Code\n"
      "  press btmInsertObject\n"
      "  select fgTree 20\n"
      "  press btmInsertObject\n"
      "  press btmExit\n"
      "end\n"
      "answer Yes\n"
      "answer Yes\n"
      "click Brevanto/Snippet Manager\n"
      "save\n"
      "disconnect\n");
  ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
  EXPECT_THAT(ran.out, HasSubstr("component frmMain1 added to Pics"));
  EXPECT_THAT(ran.out, HasSubstr("component " + kLongName + "1 added to Pics"));
  const fs::path pics = mFolder / "Pics";
  ExpectCompanionBeside(pics / "frmMain1.frm", kPics);
  ExpectCompanionBeside(pics / (kLongName + "1.frm"), kOther);
}

// What a person is told of a control the toolbox does not have, of a form that does not open and
// of the rest, with the exit status of each.
TEST_F(ProjectFilesTest, EachMistakeSaysWhatWentWrongAndEndsWithItsStatus) {
  testkit::WriteFile(mFolder / "Pics" / "cBroken.cls",
                     "VERSION 1.0 CLASS\r\nBEGIN\r\n  MultiUse = -1  'True\r\n"
                     "Attribute VB_Name = \"cBroken\"\r\nOption Explicit\r\n");
  struct Case {
    const char* name;
    std::string script;
    int status;
    const char* message;  // on standard error, or on standard output for status 0
  } cases[] = {
      {"a class the toolbox does not have", "open Pics/P.vbp\ncontrol add frmMain CommandButon\n",
       1,
       "try.scenario:2: control add frmMain CommandButon: the toolbox has no class "
       "\"CommandButon\"; its classes, nearest first: CommandButton, "},
      {"a library the toolbox cannot describe",
       "open Pics/P.vbp\ncontrol add frmMain MSComCtl2.DTPicker\n", 1,
       "try.scenario:2: control add frmMain MSComCtl2.DTPicker: the toolbox cannot describe the "
       "library \"MSComCtl2\" of \"MSComCtl2.DTPicker\" (it has controls of VB, MSComctlLib, "
       "RichTextLib, MSMask); its classes, nearest first: "},
      {"a damaged class opened on its own", "open Pics/cBroken.cls\n", 1,
       "try.scenario:1: open Pics/cBroken.cls: run-time error 5: cBroken.cls, line 2: the block "
       "\"BEGIN\" of the file header is not closed by End"},
      {"a project with a damaged class",
       "open Pics/Damaged.vbp\ncode modFine 1 1\ntype ' changed~\nsave\n", 0,
       "file not opened: cBroken.cls, line 2: the block \"BEGIN\" of the file header is not "
       "closed by End (opened without it; the project keeps its line)\n"},
      {"a form whose companion is not there", "open Pics/Gone.vbp\nsave GoneCopy\n", 0,
       "companion not read: Gone.frm refers to its companion Gone.frx, which is not there: it "
       "was opened without it\n"},
  };
  testkit::WriteFile(mFolder / "Pics" / "Gone.vbp", "Type=Exe\r\nForm=Gone.frm\r\n");
  testkit::WriteFile(mFolder / "Pics" / "Gone.frm",
                     "VERSION 5.00\r\nBegin VB.Form frmGone \r\n   Icon = \"Gone.frx\":0000\r\n"
                     "End\r\nAttribute VB_Name = \"frmGone\"\r\n");
  testkit::WriteFile(mFolder / "Pics" / "modFine.bas",
                     "Attribute VB_Name = \"modFine\"\r\nOption Explicit\r\n");
  const std::string damaged =
      "Type=Exe\r\nClass=cBroken; cBroken.cls\r\nModule=modFine; modFine.bas\r\n";
  testkit::WriteFile(mFolder / "Pics" / "Damaged.vbp", damaged);
  const std::string broken = testkit::ReadFile(mFolder / "Pics" / "cBroken.cls");
  const std::string form = testkit::ReadFile(mFolder / "Pics" / "Main.frm");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Ran ran = Play(c.script);
    EXPECT_EQ(ran.status, c.status) << ran.out << ran.err;
    EXPECT_THAT(c.status == 0 ? ran.out : ran.err, HasSubstr(c.message)) << ran.out << ran.err;
  }
  // Nothing was placed; the damaged class is as it was, and its project keeps its line.
  EXPECT_EQ(testkit::ReadFile(mFolder / "Pics" / "Main.frm"), form);
  EXPECT_EQ(testkit::ReadFile(mFolder / "Pics" / "cBroken.cls"), broken);
  EXPECT_EQ(testkit::ReadFile(mFolder / "Pics" / "Damaged.vbp"), damaged);
  EXPECT_EQ(testkit::ReadFile(mFolder / "Pics" / "modFine.bas"),
            "Attribute VB_Name = \"modFine\"\r\n' changed\r\nOption Explicit\r\n");
}

// A control of a component library is placed with the library's Object line in the form and in
// the project, as the IDE writes them.
TEST_F(ProjectFilesTest, AControlOfAComponentLibraryBringsItsLibrary) {
  const Ran ran = Play(
      "open Pics/P.vbp\n"
      "control add frmMain MSComctlLib.TreeView\n"
      "save\n");
  ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
  EXPECT_THAT(ran.out, HasSubstr("control TreeView1 placed on frmMain\n"));
  const std::string form = testkit::ReadFile(mFolder / "Pics" / "Main.frm");
  EXPECT_EQ(form.rfind("VERSION 5.00\r\n"
                       "Object = \"{831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0\"; "
                       "\"MSCOMCTL.OCX\"\r\n"
                       "Begin VB.Form frmMain \r\n",
                       0),
            0u)
      << form;
  EXPECT_THAT(form, HasSubstr("   Begin MSComctlLib.TreeView TreeView1 \r\n"));
  EXPECT_EQ(testkit::ReadFile(mFolder / "Pics" / "P.vbp"),
            "Type=Exe\r\nObject={831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0; MSCOMCTL.OCX\r\n"
            "Form=Main.frm\r\nForm=Other.frm\r\nName=\"Pics\"\r\n");
}

}  // namespace
