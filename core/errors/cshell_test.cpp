/*
 * Tests the shell-free helpers of CShell through tables of cases, then tests the shell operations
 * in ShellTest, where the platform's journal records each shell call as an action, a target and a
 * detail. Files are made in the test's folder. A recorder script lets a started process report the
 * arguments it received, so the splitting of arguments and the absence of any command interpreter
 * can both be checked.
 */
#include "core/errors/cshell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/system/services.h"
#include "testing/addin_world.h"

namespace brevanto {
namespace {

using testing::CoreTest;

// This matches the source in cshell.cpp, which every expected error carries.
constexpr const char* kSource = "Brevanto.CShell";

TEST(MailToLinkTest, FieldsInOrderEachEncoded) {
  struct Case {
    const char *to, *cc, *subject, *body, *link;
  };
  // Each case traces one rule of MailToLink: field order, the '?' then '&' leads, skipped empty
  // fields, a bare address with no query, and multi-byte text encoded one byte at a time.
  const Case cases[] = {
      {"support@dorsvik.com", "", "Error", "Line 1",
       "mailto:support@dorsvik.com?subject=Error&body=Line%201"},
      {"a@b.c", "x@y.z", "", "", "mailto:a@b.c?cc=x@y.z"},
      {"a@b.c", "x@y.z", "S", "B", "mailto:a@b.c?subject=S&cc=x@y.z&body=B"},
      {"a@b.c", "", "", "", "mailto:a@b.c"},
      // No text can end a field early or add one of its own.
      {"a@b.c?bcc=evil@x.y", "", "50% & more?", "a\r\nb&cc=evil@x.y#",
       "mailto:a@b.c%3Fbcc%3Devil@x.y?subject=50%25%20%26%20more%3F"
       "&body=a%0D%0Ab%26cc%3Devil%40x.y%23"},
      {"a@b.c", "", "Caf\xC3\xA9", "", "mailto:a@b.c?subject=Caf%C3%A9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MailToLink(c.to, c.cc, c.subject, c.body), c.link) << c.link;
  }
}

TEST(ShellFailureBlockTest, FullAndShortTables) {
  struct Case {
    int code;
    int32_t full, brief;
  };
  // Codes 8, 26, 28, 29 and 30 map under both tables, and 2, 3, 5, 11, 27, 31 and 32 map only
  // under the full one; every other code maps to 0 under both.
  const Case cases[] = {
      {2, 18041, 0},      {3, 18042, 0},      {5, 18041, 0},  {8, 18044, 18044},
      {11, 18052, 0},     {26, 18046, 18046}, {27, 18047, 0}, {28, 18048, 18048},
      {29, 18049, 18049}, {30, 18050, 18050}, {31, 18051, 0}, {32, 18045, 0},
      {0, 0, 0},          {1, 0, 0},          {4, 0, 0},      {12, 0, 0},
      {25, 0, 0},         {33, 0, 0},         {42, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShellFailureBlock(c.code, true), c.full) << c.code;
    EXPECT_EQ(ShellFailureBlock(c.code, false), c.brief) << c.code;
  }
}

TEST(ProgramFolderTest, TheProgramsOwnFolderOrNone) {
  // Backslash and slash paths both keep their trailing separator; a bare name has no folder.
  EXPECT_EQ(ProgramFolder("C:\\Tools\\run.exe"), "C:\\Tools\\");
  EXPECT_EQ(ProgramFolder("/opt/tools/run"), "/opt/tools/");
  EXPECT_EQ(ProgramFolder("run.exe"), "");
}

class ShellTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // Clearing the journal makes each test count only its own shell calls.
    sys::ClearJournal();
  }

  // An empty text creates the key with no default value; creating a verb key also gives its Shell
  // parent, again with no default.
  static void SetMachineDefault(const std::string& subKey, const std::string& text) {
    reg::HKEY key = 0;
    ASSERT_EQ(reg::RegCreateKeyEx(reg::HKEY_LOCAL_MACHINE, subKey, 0, reg::KEY_ALL_ACCESS, &key),
              reg::ERROR_SUCCESS);
    if (!text.empty()) reg::SetString(key, "", text);
    reg::RegCloseKey(key);
  }

  std::string MakeFile(const std::string& name, const std::string& text = "x") {
    const std::string path = mFolder.File(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // A program that writes each of its arguments on a line of args.txt beside itself.
  std::string MakeRecorder(const std::string& name) {
    // Each argument lands on its own line of args.txt in the script's folder, found from $0,
    // whatever the working folder is.
    const std::string path =
        MakeFile(name, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n");
    ::chmod(path.c_str(), 0755);
    return path;
  }
};

TEST_F(ShellTest, DocumentVerbFollowsTheFileTypeKeys) {
  // .txt has a Shell default; .bas and .frm have only verb sub-keys; .ctl has an "&Open" sub-key;
  // .cls has a type but no Shell key.
  SetMachineDefault("SOFTWARE\\Classes\\.txt", "txtfile");
  SetMachineDefault("SOFTWARE\\Classes\\txtfile\\Shell", "edit");
  SetMachineDefault("SOFTWARE\\Classes\\.bas", "basfile");
  SetMachineDefault("SOFTWARE\\Classes\\basfile\\Shell\\print", "");
  SetMachineDefault("SOFTWARE\\Classes\\basfile\\Shell\\view", "");
  SetMachineDefault("SOFTWARE\\Classes\\.frm", "frmfile");
  SetMachineDefault("SOFTWARE\\Classes\\frmfile\\Shell\\edit", "");
  SetMachineDefault("SOFTWARE\\Classes\\frmfile\\Shell\\OPEN", "");
  SetMachineDefault("SOFTWARE\\Classes\\.ctl", "ctlfile");
  SetMachineDefault("SOFTWARE\\Classes\\ctlfile\\Shell\\&Open", "");
  SetMachineDefault("SOFTWARE\\Classes\\.cls", "clsfile");

  EXPECT_EQ(DocumentVerb("C:\\a.txt"), "edit");
  EXPECT_EQ(DocumentVerb("C:\\a.bas"), "print");  // the first sub-key when none is "open"
  EXPECT_EQ(DocumentVerb("C:\\a.frm"), "open");   // "open" in any case, wherever it stands
  EXPECT_EQ(DocumentVerb("C:\\a.ctl"), "open");   // "&open" as well
  EXPECT_EQ(DocumentVerb("C:\\a.cls"), "");       // a type without a Shell key
  EXPECT_EQ(DocumentVerb("C:\\a.xyz"), "open");   // no file type
  // The dot of "my.dir" is taken as the extension, and ".dir\\README" names no type.
  EXPECT_EQ(DocumentVerb("C:\\my.dir\\README"), "open");
}

TEST_F(ShellTest, OpenDocumentHandsTheFileToTheShellWithItsVerb) {
  SetMachineDefault("SOFTWARE\\Classes\\.txt", "txtfile");
  SetMachineDefault("SOFTWARE\\Classes\\txtfile\\Shell", "edit");
  const std::string path = MakeFile("notes.txt");
  CShell().OpenDocument(path);
  ASSERT_EQ(sys::Journal().size(), 1u);
  EXPECT_EQ(sys::Journal()[0].action, "edit");
  EXPECT_EQ(sys::Journal()[0].target, path);
  // A missing file fails in the existence check, before the shell is asked.
  EXPECT_OBJECT_ERROR(CShell().OpenDocument(mFolder.File("missing.txt")), 18041, "File not found",
                      kSource);
}

TEST_F(ShellTest, LinksFoldersAndPropertySheets) {
  const std::string path = MakeFile("a.bas");
  CShell shell;
  // The "&" in the body is percent-encoded, so it cannot start a field of its own.
  shell.CreateNewMailMessage("support@dorsvik.com", "", "Report", "Text & more");
  shell.OpenUrl("https://dorsvik.com/");
  shell.OpenFolder(mFolder.Path().string());
  shell.ExploreFolder(mFolder.Path().string());
  shell.ShowProperties(path);
  const std::vector<sys::JournalEntry> journal = sys::Journal();
  ASSERT_EQ(journal.size(), 5u);
  EXPECT_EQ(journal[0].target, "mailto:support@dorsvik.com?subject=Report&body=Text%20%26%20more");
  EXPECT_EQ(journal[1].target, "https://dorsvik.com/");
  EXPECT_EQ(journal[2].action, "open");
  EXPECT_EQ(journal[3].action, "explore");
  EXPECT_EQ(journal[4].action, "properties");
  EXPECT_EQ(journal[4].target, path);

  // ShowProperties fails in its own existence check, while OpenFolder and ExploreFolder get their
  // numbers from the shell's codes through the full table.
  EXPECT_OBJECT_ERROR(shell.ShowProperties(mFolder.File("none.bas")), 18041, "File not found",
                      kSource);
  EXPECT_OBJECT_ERROR(shell.OpenFolder(mFolder.File("none")), 18041, "File not found", kSource);
  EXPECT_OBJECT_ERROR(shell.ExploreFolder(mFolder.File("no\\such\\folder")), 18042,
                      "Path not found", kSource);
}

TEST_F(ShellTest, LaunchProgramNeedsTheFileItself) {
  // On the search path, but not a file of the current folder.
  EXPECT_OBJECT_ERROR(CShell().LaunchProgram("sh", vb::Variant(), true), 18041, "File not found",
                      kSource);
  // No shell call is made once the existence check has failed.
  EXPECT_TRUE(sys::Journal().empty());
}

TEST_F(ShellTest, LaunchedProgramsGetTheirArgumentsAsTheyAreAndNoShell) {
  // A folder name with a space checks that the path reaches the process whole.
  const std::string program = MakeRecorder("my tools/record.sh");
  const std::string parameters = "one \"two words\" a;b $(touch pwned) `touch pwned2` |x";
  CShell().LaunchProgram(program, parameters, true, mFolder.Path().string());
  // One line per argv entry: the quotes are gone, and "$(touch" and "pwned)" arrive as two plain
  // words.
  EXPECT_EQ(testing::ReadFile(mFolder.File("my tools/args.txt")),
            "one\ntwo words\na;b\n$(touch\npwned)\n`touch\npwned2`\n|x\n");
  // No command ran, neither in the test folder nor in the current one.
  EXPECT_FALSE(std::filesystem::exists(mFolder.File("pwned")));
  EXPECT_FALSE(std::filesystem::exists(mFolder.File("pwned2")));
  EXPECT_FALSE(std::filesystem::exists("pwned"));

  // Without waiting the shell opens the program with its parameters and its own folder.
  sys::ClearJournal();
  CShell().LaunchProgram(program, "x y");
  ASSERT_EQ(sys::Journal().size(), 1u);
  EXPECT_EQ(sys::Journal()[0].action, "open");
  EXPECT_EQ(sys::Journal()[0].target, program);
  // Without waiting, the argument text reaches the shell unsplit as the detail.
  EXPECT_EQ(sys::Journal()[0].detail, "x y");
}

TEST_F(ShellTest, AProgramThatCannotStartIsReported) {
  // The file exists, so the existence check passes, but it is not executable, so the failure comes
  // from CreateProcess.
  const std::string notAProgram = MakeFile("data.bin", "not a program");
  EXPECT_OBJECT_ERROR(CShell().LaunchProgram(notAProgram, vb::Variant(), true), 18053,
                      "Cannot create process", kSource);
}

}  // namespace
}  // namespace brevanto
