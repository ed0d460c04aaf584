// A form's companion is the file its designer refers to, whatever its name and the case of it on
// disk: every save and every export keeps it, byte for byte, and leaves no reference without its
// file.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/vb/error.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/component_file.h"
#include "platform/vbide/project.h"
#include "platform/vbide/vbe.h"
#include "testing/sample_projects.h"

namespace vbide {
namespace {

namespace fs = std::filesystem;
using testing::ExpectCompanionBeside;
using testing::FormNamingItsCompanion;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFiles;
using testkit::FilesUnder;

const std::string kCompanion("\x00\x01\xFF\r\n\x1A\x80", 7);
const std::string kOther("other", 5);

TEST(CompanionTest, EverySaveKeepsTheCompanionTheDesignerRefersTo) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;  // beside Main.vbp, which lists Main.frm
    const char* companion;                     // the file that is the companion
  };
  const Case cases[] = {
      {"a companion named apart from its form",
       {{"Main.frm", FormNamingItsCompanion("frmMain", "Pics.frx")}, {"Pics.frx", kCompanion}},
       "Pics.frx"},
      {"named apart, with a file of the form's own name beside it",
       {{"Main.frm", FormNamingItsCompanion("frmMain", "Pics.frx")},
        {"Pics.frx", kCompanion},
        {"Main.frx", kOther}},
       "Pics.frx"},
      {"a companion whose case differs from the reference",
       {{"Main.frm", FormNamingItsCompanion("frmMain", "Main.frx")}, {"main.frx", kCompanion}},
       "main.frx"},
      {"the reference's own case beside another case",
       {{"Main.frm", FormNamingItsCompanion("frmMain", "Main.frx")},
        {"Main.frx", kCompanion},
        {"main.frx", kOther}},
       "Main.frx"},
      {"a reference in another case than the file's own name",
       {{"Main.frm", FormNamingItsCompanion("frmMain", "MAIN.FRX")}, {"Main.frx", kCompanion}},
       "Main.frx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    auto files = c.files;
    files["Main.vbp"] = "Type=Exe\r\nForm=Main.frm\r\nName=\"P\"\r\n";
    WriteFiles(folder.Path(), files);
    auto vbe = VBE::Create();
    vbe->Open(folder.Path() / "Main.vbp");
    auto form = vbe->ActiveVBProject()->VBComponents().Item("frmMain");
    EXPECT_EQ(form->Companion(), kCompanion);

    // In place, a changed form writes back to the companion it read, and adds no file.
    const auto before = FilesUnder(folder.Path());
    form->CodeModule()->InsertLines(2, "' changed");
    const auto report = vbe->SaveAll();
    EXPECT_EQ(FilesUnder(folder.Path()), before);
    EXPECT_EQ(report.written,
              (std::vector<fs::path>{folder.Path() / "Main.frm", folder.Path() / c.companion}));
    for (const auto& [name, bytes] : files) {
      if (name == "Main.frm") continue;
      EXPECT_EQ(ReadFile(folder.Path() / name), bytes) << name;
    }
    ExpectCompanionBeside(folder.Path() / "Main.frm", kCompanion);

    // Into another folder, the companion goes under the name the form gives it.
    TempFolder other;
    vbe->SaveAll(other.Path());
    EXPECT_EQ(FilesUnder(other.Path()).size(), 3u);
    ExpectCompanionBeside(other.Path() / "Main.frm", kCompanion);

    // Exported under another name, the companion takes the new name and the references follow.
    TempFolder out;
    form->Export(out.Path() / "Copy.frm");
    EXPECT_EQ(FilesUnder(out.Path()), (std::set<std::string>{"Copy.frm", "Copy.frx"}));
    ExpectCompanionBeside(out.Path() / "Copy.frm", kCompanion);
    EXPECT_NE(ReadFile(out.Path() / "Copy.frm").find("Caption         =   \"Pics.frx\"\r\n"),
              std::string::npos)
        << "a caption that reads like a file name stays";
  }
}

// A multi-line Caption or Text, or a List, is kept in the companion and named by $"…": such a
// reference follows the companion to its new name as a plain one does, alone or beside one, and
// so does each spelling of the one file (".\userA.frx", "USERA.FRX").
TEST(CompanionTest, ATextKeptInTheCompanionFollowsItToItsNewName) {
  const std::string frx(48, '\x7F');
  const std::string label =
      "   Begin VB.Label lblNote \r\n      Caption         =   $\"userA.frx\":0000\r\n   End\r\n";
  const std::string tail = "End\r\nAttribute VB_Name = \"frmA\"\r\n";
  for (const std::string& icon : {std::string(), std::string("   Icon = \"userA.frx\":0020\r\n"),
                                  std::string("   Icon = \".\\USERA.FRX\":0020\r\n")}) {
    SCOPED_TRACE(icon.empty() ? "$\" only" : "$\" and plain: " + icon);
    TempFolder folder;
    WriteFiles(folder.Path(),
               {{"F.vbp", "Type=Exe\r\nForm=userA.frm\r\nName=\"F\"\r\n"},
                {"userA.frm", "VERSION 5.00\r\nBegin VB.Form frmA \r\n" + icon + label + tail},
                {"userA.frx", frx}});
    auto vbe = VBE::Create();
    vbe->Open(folder.Path() / "F.vbp");
    auto form = vbe->ActiveVBProject()->VBComponents().Item("frmA");
    TempFolder out;
    form->Export(out.Path() / "frmA.frm");
    EXPECT_EQ(FilesUnder(out.Path()), (std::set<std::string>{"frmA.frm", "frmA.frx"}));
    EXPECT_EQ(ReadFile(out.Path() / "frmA.frm"),
              std::string("VERSION 5.00\r\nBegin VB.Form frmA \r\n") +
                  (icon.empty() ? "" : "   Icon = \"frmA.frx\":0020\r\n") +
                  "   Begin VB.Label lblNote \r\n      Caption         =   $\"frmA.frx\":0000\r\n"
                  "   End\r\n" +
                  tail);
    EXPECT_EQ(ReadFile(out.Path() / "frmA.frx"), frx);
  }
}

// A form whose references name two companion files, both there (a form copied and renamed
// outside VB), the second in two spellings: nothing is lost. A save in place leaves both as they
// are; a save into another folder and an export take the second along under the name the form gives
// it, the first following the form's name as ever; an export whose two companions would share one
// name is refused before anything is written.
TEST(CompanionTest, AFormReferringToTwoCompanionsKeepsBoth) {
  const std::string form =
      "VERSION 5.00\r\nBegin VB.Form frmA \r\n   Icon = \"A.frx\":0000\r\n"
      "   Begin VB.Label lbl \r\n      Caption = $\"res\\Old.frx\":0000\r\n   End\r\n"
      "   Begin VB.Label lbl2 \r\n      Caption = $\".\\res\\old.frx\":0010\r\n   End\r\n"
      "End\r\nAttribute VB_Name = \"frmA\"\r\n";
  TempFolder folder;
  WriteFiles(folder.Path(), {{"P.vbp", "Type=Exe\r\nForm=A.frm\r\n"},
                             {"A.frm", form},
                             {"A.frx", kCompanion},
                             {"res/old.FRX", kOther}});
  auto vbe = VBE::Create();
  EXPECT_TRUE(vbe->Open(folder.Path() / "P.vbp").empty());
  auto component = vbe->ActiveVBProject()->VBComponents().Item("frmA");
  component->CodeModule()->InsertLines(1, "' changed");
  const auto before = FilesUnder(folder.Path());
  const auto report = vbe->SaveAll();
  EXPECT_EQ(report.written,
            (std::vector<fs::path>{folder.Path() / "A.frm", folder.Path() / "A.frx"}));
  EXPECT_EQ(FilesUnder(folder.Path()), before);
  EXPECT_EQ(ReadFile(folder.Path() / "res" / "old.FRX"), kOther);

  TempFolder other;
  vbe->SaveAll(other.Path());
  EXPECT_EQ(FilesUnder(other.Path()),
            (std::set<std::string>{"P.vbp", "A.frm", "A.frx", "res/Old.frx"}));
  EXPECT_EQ(ReadFile(other.Path() / "A.frx"), kCompanion);
  EXPECT_EQ(ReadFile(other.Path() / "res" / "Old.frx"), kOther);
  // Saved again where the copy is, the second companion stands there already.
  component->CodeModule()->InsertLines(1, "' changed again");
  EXPECT_EQ(vbe->SaveAll().written,
            (std::vector<fs::path>{other.Path() / "A.frm", other.Path() / "A.frx"}));

  TempFolder out;
  component->Export(out.Path() / "Copy.frm");
  EXPECT_EQ(FilesUnder(out.Path()), (std::set<std::string>{"Copy.frm", "Copy.frx", "res/Old.frx"}));
  const std::string copy = ReadFile(out.Path() / "Copy.frm");
  EXPECT_NE(copy.find("Icon = \"Copy.frx\":0000"), std::string::npos) << copy;
  EXPECT_NE(copy.find("Caption = $\"res\\Old.frx\":0000"), std::string::npos) << copy;
  EXPECT_EQ(ReadFile(out.Path() / "res" / "Old.frx"), kOther);

  // A form whose second companion is "Two.frx", exported as Two.frm: both would be Two.frx.
  WriteFiles(folder.Path(), {{"B.frm",
                              "VERSION 5.00\r\nBegin VB.Form frmB \r\n   Icon = "
                              "\"B.frx\":0000\r\n   Picture = \"Two.frx\":0000\r\nEnd\r\n"
                              "Attribute VB_Name = \"frmB\"\r\n"},
                             {"B.frx", kCompanion},
                             {"Two.frx", kOther}});
  auto two = vbe->ActiveVBProject()->VBComponents().Import(folder.Path() / "B.frm");
  TempFolder clash;
  try {
    two->Export(clash.Path() / "Two.frm");
    ADD_FAILURE() << "exported";
  } catch (const vb::Error& e) {
    EXPECT_NE(e.Description().find("Two.frx"), std::string::npos) << e.Description();
  }
  EXPECT_EQ(FilesUnder(clash.Path()), (std::set<std::string>{}));
}

// A form whose name is longer than a person may type, from a folder outside the project's, is
// saved beside the project under its name; its companion follows it there, and a later save in
// place keeps the two together.
TEST(CompanionTest, AFormSavedUnderANewNameTakesItsCompanionAlong) {
  const std::string name = "frmCustomerAccountsReceivableOverviewList1";  // 42 characters
  ASSERT_EQ(name.size(), 42u);
  TempFolder folder;
  WriteFiles(folder.Path(), {{"in/P.vbp", "Type=Exe\r\nForm=..\\shared\\Old.frm\r\n"},
                             {"shared/Old.frm", FormNamingItsCompanion(name, "Pics.frx")},
                             {"shared/Pics.frx", kCompanion}});
  auto vbe = VBE::Create();
  vbe->Open(folder.Path() / "in" / "P.vbp");
  vbe->SaveAll(folder.Path() / "out");
  const fs::path saved = folder.Path() / "out" / (name + ".frm");
  EXPECT_EQ(FilesUnder(folder.Path() / "out"),
            (std::set<std::string>{"P.vbp", name + ".frm", name + ".frx"}));
  ExpectCompanionBeside(saved, kCompanion);

  vbe->ActiveVBProject()->VBComponents().Item(1)->CodeModule()->InsertLines(2, "' changed");
  vbe->SaveAll();
  EXPECT_EQ(FilesUnder(folder.Path() / "out").size(), 3u);
  ExpectCompanionBeside(saved, kCompanion);
}

// A companion in a sub-folder of the form's folder is read from there, and a save into another
// folder puts it in the same place there, under the name the form gives it. A reference that leads
// out of the form's folder names no companion: nothing outside is read or written, and the open and
// the copy say so.
TEST(CompanionTest, ACompanionInASubFolderGoesAlongAndOneOutsideIsTold) {
  TempFolder folder;
  WriteFiles(folder.Path(), {{"in/Main.vbp", "Type=Exe\r\nForm=Main.frm\r\nForm=Sub.frm\r\n"},
                             {"in/Main.frm", FormNamingItsCompanion("frmMain", "..\\secret.frx")},
                             {"in/Sub.frm", FormNamingItsCompanion("frmSub", "Res\\Sub.frx")},
                             {"in/res/sub.FRX", kCompanion},
                             {"secret.frx", "secret"}});
  auto vbe = VBE::Create();
  const auto told = vbe->Open(folder.Path() / "in" / "Main.vbp");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].kind, MissingFile::Kind::kCompanion);
  EXPECT_EQ(told[0].reason,
            "Main.frm refers to its companion ..\\secret.frx, outside its folder, which is not "
            "read from: it was opened without it");
  auto project = vbe->ActiveVBProject();
  EXPECT_EQ(project->VBComponents().Item("frmMain")->Companion(), "");
  EXPECT_EQ(project->VBComponents().Item("frmSub")->Companion(), kCompanion);
  // Opened on its own, into a project of its own, the form tells the same.
  const auto alone = VBE::Create()->Open(folder.Path() / "in" / "Main.frm");
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_EQ(alone[0].kind, MissingFile::Kind::kCompanion);
  EXPECT_EQ(alone[0].reason, told[0].reason);

  TempFolder other;
  const auto report = vbe->SaveAll(other.Path() / "deep");
  EXPECT_EQ(FilesUnder(other.Path()), (std::set<std::string>{"deep/Main.frm", "deep/Main.vbp",
                                                             "deep/Sub.frm", "deep/Res/Sub.frx"}));
  EXPECT_EQ(ReadFile(other.Path() / "deep" / "Sub.frm"),
            ReadFile(folder.Path() / "in" / "Sub.frm"));
  EXPECT_EQ(ReadFile(other.Path() / "deep" / "Res" / "Sub.frx"), kCompanion);
  EXPECT_EQ(report.notCopied,
            (std::vector<std::string>{"..\\secret.frx, the companion Main.frm refers to, lies "
                                      "outside the folder of Main.frm, and is not in the copy"}));

  // Exported under its own name, and under another, where the companion goes beside it.
  auto sub = project->VBComponents().Item("frmSub");
  TempFolder out;
  sub->Export(out.Path() / "Sub.frm");
  sub->Export(out.Path() / "Copy.frm");
  EXPECT_EQ(FilesUnder(out.Path()),
            (std::set<std::string>{"Sub.frm", "Res/Sub.frx", "Copy.frm", "Copy.frx"}));
  ExpectCompanionBeside(out.Path() / "Copy.frm", kCompanion);
  EXPECT_EQ(ReadFile(out.Path() / "Res" / "Sub.frx"), kCompanion);
}

// A form the project could not open goes into a copy of the project as it is, with the
// companions it refers to in their places, as an opened one does; one that is not there is told.
TEST(CompanionTest, AFormLeftOutAtTheOpenGoesIntoACopyWithTheCompanionsItNames) {
  TempFolder folder;
  WriteFiles(folder.Path(),
             {{"P.vbp", "Type=Exe\r\nForm=Main.frm\r\n"},
              // A Begin block without its End.
              {"Main.frm",
               "VERSION 5.00\r\nBegin VB.Form frmMain \r\n   Icon = \"res\\Pics.frx\":0000\r\n"
               "   Begin VB.Label l \r\n      Caption = $\"Gone.frx\":0000\r\n   End\r\n"
               "Attribute VB_Name = \"frmMain\"\r\n"},
              {"res/pics.FRX", kCompanion}});
  auto vbe = VBE::Create();
  ASSERT_EQ(vbe->Open(folder.Path() / "P.vbp").size(), 1u);
  TempFolder copy;
  const auto report = vbe->SaveAll(copy.Path());
  EXPECT_EQ(FilesUnder(copy.Path()), (std::set<std::string>{"P.vbp", "Main.frm", "res/Pics.frx"}));
  EXPECT_EQ(ReadFile(copy.Path() / "res" / "Pics.frx"), kCompanion);
  EXPECT_EQ(
      report.notCopied,
      (std::vector<std::string>{
          "Gone.frx, the companion Main.frm refers to, is not there, and is not in the copy"}));
}

// VB6 reads a reference into the companion written without quotes too (`Icon = res\main.frx:0000`):
// the companion it names, under another name than the form or in a sub-folder, is the form's, goes
// into a copy beside it, and follows an export to the new name, the reference still unquoted.
TEST(CompanionTest, AReferenceWithoutQuotesNamesTheCompanionToo) {
  struct Case {
    const char* reference;  // as the designer writes it
    const char* onDisk;     // the companion's file
    const char* copied;     // where a copy puts it
  } cases[] = {
      {"Pics.frx", "Pics.frx", "Pics.frx"},
      {"res\\main.frx", "res/Main.frx", "res/main.frx"},
      {"Main.frx", "Main.frx", "Main.frx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    TempFolder folder;
    WriteFiles(folder.Path(),
               {{"P.vbp", "Type=Exe\r\nForm=Main.frm\r\n"},
                {"Main.frm",
                 std::string("VERSION 5.00\r\nBegin VB.Form frmMain \r\n   Icon = ") + c.reference +
                     ":0000\r\n   Begin VB.Image img \r\n      Picture = " + c.reference +
                     ":0006\r\n   End\r\nEnd\r\n" + "Attribute VB_Name = \"frmMain\"\r\n"},
                {c.onDisk, kCompanion}});
    auto vbe = VBE::Create();
    EXPECT_TRUE(vbe->Open(folder.Path() / "P.vbp").empty());
    auto form = vbe->ActiveVBProject()->VBComponents().Item("frmMain");
    EXPECT_EQ(form->Companion(), kCompanion);

    TempFolder copy;
    const auto report = vbe->SaveAll(copy.Path());
    EXPECT_TRUE(report.notCopied.empty());
    EXPECT_EQ(FilesUnder(copy.Path()), (std::set<std::string>{"P.vbp", "Main.frm", c.copied}));
    EXPECT_EQ(ReadFile(copy.Path() / c.copied), kCompanion);

    TempFolder out;
    form->Export(out.Path() / "Copy.frm");
    EXPECT_EQ(FilesUnder(out.Path()), (std::set<std::string>{"Copy.frm", "Copy.frx"}));
    const std::string exported = ReadFile(out.Path() / "Copy.frm");
    EXPECT_NE(exported.find("   Icon = Copy.frx:0000\r\n"), std::string::npos) << exported;
    EXPECT_NE(exported.find("      Picture = Copy.frx:0006\r\n"), std::string::npos) << exported;
    EXPECT_EQ(ReadFile(out.Path() / "Copy.frx"), kCompanion);
  }
}

}  // namespace
}  // namespace vbide
