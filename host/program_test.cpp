// The program as a person runs it: what it says and the exit status it ends with, for the
// mistakes people make and for a project as real projects are, and every scenario the README
// teaches, played as it stands there.

#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs the program in `folder` with a registry of that folder's own.
Ran RunProgram(const fs::path& folder, const std::vector<std::string>& args) {
  std::string command = "cd " + Quoted(folder.string()) + " && BREVANTO_REGISTRY=registry.reg " +
                        Quoted(BREVANTO_PROGRAM);
  for (const auto& arg : args) command += " " + Quoted(arg);
  command += " >program.out 2>program.err";
  const int status = std::system(command.c_str());
  Ran ran;
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  ran.out = testkit::ReadFile(folder / "program.out");
  ran.err = testkit::ReadFile(folder / "program.err");
  return ran;
}

// A fresh copy of the samples with the add-in registered in its own registry.
class ProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::copy(BREVANTO_SAMPLES, mFolder, fs::copy_options::recursive);
    const Ran registered = RunProgram(mFolder, {"register"});
    ASSERT_EQ(registered.status, 0) << registered.err;
  }

  Ran Play(const std::string& script, const std::string& name = "try.scenario") {
    testkit::WriteFile(mFolder / name, script);
    return RunProgram(mFolder, {"run", name});
  }

  testkit::ScratchFolder mScratch{"bv-program"};
  const fs::path& mFolder = mScratch.Path();
};

// Each mistake a person makes ends with a message that says what to do, and the exit status the
// README gives: 2 for a command line or script that cannot be used, 1 for an action that cannot
// be carried out.
TEST_F(ProgramTest, EachMistakeSaysWhatToDoAndEndsWithItsStatus) {
  struct Case {
    const char* name;
    std::vector<std::string> args;  // when empty: run the script
    const char* script;
    int status;
    const char* message;  // on standard error, or on standard output for status 0
  } cases[] = {
      {"a folder given as the script",
       {"run", "Demo"},
       nullptr,
       2,
       "Demo is a folder, not a scenario script"},
      {"the samples folder names its scripts", {"run", "."}, nullptr, 2, "demo.scenario"},
      {"a project given as the script",
       {"run", "Demo/Demo.vbp"},
       nullptr,
       2,
       "Demo/Demo.vbp is a VB6 file, not a scenario script: write a script whose first line is "
       "\"open "},
      {"a script that is not there",
       {"run", "nothing.scenario"},
       nullptr,
       2,
       "cannot read the script nothing.scenario: No such file or directory"},
      {"the version", {"--version"}, nullptr, 0, "brevanto 1.0.0"},
      {"an unknown subcommand",
       {"play", "demo.scenario"},
       nullptr,
       2,
       "unknown subcommand \"play\"; the subcommands are register, unregister and run"},
      {"no subcommand", {}, nullptr, 2, "A subcommand is required"},
      {"a misspelt option",
       {"--verison"},
       nullptr,
       2,
       "unknown option \"--verison\"; the options are --help and --version"},
      {"a misspelt option after the subcommand",
       {"run", "--verbose", "x.scenario"},
       nullptr,
       2,
       "unknown option \"--verbose\""},
      {"run without a script", {"run"}, nullptr, 2, "SCRIPT is required"},
      {"a script line that cannot be read",
       {},
       "open Demo/Demo.vbp\nopen\n",
       2,
       "try.scenario:2: open needs a path"},
      {"a byte-order mark", {}, "\xEF\xBB\xBFopen Demo/Demo.vbp\n", 0, "> open Demo/Demo.vbp"},
      {"a click before connect",
       {},
       "open Demo/Demo.vbp\nclick Brevanto/Code Formatter\n",
       1,
       "try.scenario:2: click Brevanto/Code Formatter: there is no bar \"Brevanto\": the add-in is "
       "not connected (put \"connect\" before this line)"},
      {"a misspelt caption",
       {},
       "open Demo/Demo.vbp\nconnect\nclick Brevanto/Code Formater\n",
       1,
       "has no \"Code Formater\"; the captions there: \"Code Formatter\""},
      {"a misspelt menu",
       {},
       "open Demo/Demo.vbp\nconnect\nclick Brevanto/Modifers/Numbered\n",
       1,
       "has no \"Modifers/Numbered\"; the captions there: \"Modifiers\""},
      {"a control that is not there",
       {},
       "open Demo/Demo.vbp\nconnect\nform frmSettings\n  set txtAuthr A. Programmer\nend\n"
       "click Brevanto/Brevanto/Setttings\n",
       1,
       "try.scenario:6: click Brevanto/Brevanto/Setttings: line 4: form frmSettings has no control "
       "txtAuthr; its txt controls: txtAuthor, "},
      {"an entry that is not there",
       {},
       "open Demo/Demo.vbp\nconnect\nform frmSettings\n  choose List1 Enumm\nend\n"
       "click Brevanto/Brevanto/Setttings\n",
       1,
       "has no entry \"Enumm\"; its entries: \"Enum\""},
      {"a cell that is not there",
       {},
       "open Demo/Demo.vbp\nconnect\nform frmFragmentBuilder\n  cell fgTree 500 1 x\nend\n"
       "click Brevanto/Snippet Manager\n",
       1,
       "has no cell 500 1: it has rows 0 to "},
      {"a control on a page behind",
       {},
       "open Demo/Demo.vbp\nconnect\nform frmSettings\n  select fgTable 1\nend\n"
       "click Brevanto/Brevanto/Setttings\n",
       1,
       "control fgTable of form frmSettings is not visible: it is on the page \"Exceptions\" of "
       "VSIndexTab1: choose VSIndexTab1 Exceptions first"},
      {"a control in a hidden frame",
       {},
       "open Demo/Demo.vbp\nconnect\nform frmFragmentBuilder\n  press btmInsertObject\nend\n"
       "click Brevanto/Snippet Manager\n",
       1,
       "is not visible: C1Tab C1TCodeObject that holds it is hidden"},
      {"a message box nobody answers",
       {},
       "open Demo/Demo.vbp\nconnect\nform frmSettings\n  choose VSIndexTab1 Exceptions\n"
       "  select fgTable 1\n  press btmDelete\nend\nclick Brevanto/Brevanto/Setttings\n",
       1,
       "message box \"Brevanto\": \"Are you sure that you want to delete the record 'Boolean' ?\" "
       "(Yes, No) is waiting for an answer, but none is queued: put \"answer\" with Yes or No "
       "before the action that brings it up"},
      {"a key that is not known",
       {},
       "open Demo/Demo.vbp\ncode modMain 2 1\ntype {RIGTH}\n",
       1,
       "try.scenario:3: type {RIGTH}: the key {RIGTH} is not known; the keys are {RIGHT}, "},
      {"a component that is not there",
       {},
       "open Demo/Demo.vbp\ncomponent select modMian\n",
       1,
       "component select modMian: no open project has a component modMian; the components: "
       "\"modMain\", "},
      {"a component to remove that is not there",
       {},
       "open Demo/Demo.vbp\ncomponent remove CCustomers\n",
       1,
       "no open project has a component CCustomers; the components: \"CCustomer\", "},
      {"a kind of component that is not there",
       {},
       "open Demo/Demo.vbp\ncomponent add modul\n",
       1,
       "there is no kind of component \"modul\"; the kinds: module, "},
      {"an explorer row that is not there",
       {},
       "open Demo/Demo.vbp\nconnect\nclick Brevanto/Project Explorer\nexplorer click Modul\n",
       1,
       "try.scenario:4: explorer click Modul: the project explorer shows no row \"Modul\"; the "
       "rows shown: \"Modules\", "},
      {"a line past the end",
       {},
       "open Demo/Demo.vbp\ncode modMain 9999 1\n",
       1,
       "code modMain 9999 1: modMain has "},
      {"an answer nothing asks for",
       {},
       "open Demo/Demo.vbp\nanswer Yes\ncode modMain 2 1\nsave\n",
       1,
       "try.scenario:2: nothing asked for the answer \"Yes\" by \"code modMain 2 1\" (line 3)"},
      {"a form that is not shown",
       {},
       "open Demo/Demo.vbp\nform frmAbout\n  close\nend\nsave\n",
       1,
       "try.scenario:2: form frmAbout was not shown by \"save\" (line 5)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Ran ran = c.script ? Play(c.script) : RunProgram(mFolder, c.args);
    EXPECT_EQ(ran.status, c.status) << ran.out << ran.err;
    EXPECT_THAT(c.status == 0 ? ran.out : ran.err, HasSubstr(c.message)) << ran.out << ran.err;
  }
}

// A check made where the answer was queued stops the run before a later save writes anything.
TEST_F(ProgramTest, AnUnusedAnswerStopsTheRunBeforeTheSave) {
  const std::string before = testkit::ReadFile(mFolder / "Demo" / "modMain.bas");
  const Ran ran = Play("open Demo/Demo.vbp\ncode modMain 2 1\nanswer Yes\ntype ' changed~\nsave\n");
  EXPECT_EQ(ran.status, 1);
  EXPECT_THAT(ran.err, HasSubstr("try.scenario:3: nothing asked for the answer"));
  EXPECT_THAT(ran.out, Not(HasSubstr("> save")));
  EXPECT_EQ(testkit::ReadFile(mFolder / "Demo" / "modMain.bas"), before);
}

// A project as real ones are: a module listed that is not there and a class under a
// source-control lock. It opens with the rest, the formatter works on the rest, the save writes
// the rest and reports the locked file, which stays as it was; the project file keeps the line of
// the missing module. The save was not done whole: the run ends there with status 1.
TEST_F(ProgramTest, AProjectWithAMissingFileAndAReadOnlyFileIsFormattedAndSaved) {
  const fs::path demo = mFolder / "Demo";
  std::string vbp = testkit::ReadFile(demo / "Demo.vbp");
  const std::string missingLine = "Module=modGone; ..\\Shared\\modGone.bas\r\n";
  vbp.insert(vbp.find("Class="), missingLine);
  testkit::WriteFile(demo / "Demo.vbp", vbp);
  // Code as pasted from elsewhere: the formatter has indenting to do.
  testkit::WriteFile(demo / "modLoose.bas",
                     "Attribute VB_Name = \"modLoose\"\r\nOption Explicit\r\n\r\n"
                     "Public Function Twice(ByVal n As Long) As Long\r\nIf n > 0 Then\r\n"
                     "Twice = 2 * n\r\nEnd If\r\nEnd Function\r\n");
  vbp = testkit::ReadFile(demo / "Demo.vbp");
  vbp.insert(vbp.find("Class="), "Module=modLoose; modLoose.bas\r\n");
  testkit::WriteFile(demo / "Demo.vbp", vbp);
  const std::string vbpBefore = testkit::ReadFile(demo / "Demo.vbp");
  const std::string locked = testkit::ReadFile(demo / "CCustomer.cls");
  fs::permissions(demo / "CCustomer.cls", fs::perms::owner_read | fs::perms::group_read);

  const Ran ran = Play(
      "open Demo/Demo.vbp\n"
      "connect\n"
      "form frmFormatText\n"
      "  choose ComModule Current Project   [Demo]\n"
      "  press btmRun\n"
      "end\n"
      "click Brevanto/Code Formatter\n"
      "save\n"
      "disconnect\n");
  ASSERT_EQ(ran.status, 1) << ran.out << ran.err;
  EXPECT_THAT(ran.err, HasSubstr("try.scenario:8: save: Demo/CCustomer.cls is read-only and was "
                                 "not written: its component keeps the changes; make the file "
                                 "writable and save again"));
  EXPECT_THAT(ran.out, Not(HasSubstr("> disconnect")));
  EXPECT_THAT(ran.out, HasSubstr("file not found: Shared/modGone.bas"));
  EXPECT_THAT(ran.out, HasSubstr("ProgressBarWindow lblMessage1 shows \"modLoose\""));
  EXPECT_THAT(ran.out, HasSubstr("wrote Demo/modLoose.bas\n"));
  EXPECT_THAT(ran.out, HasSubstr("read-only, not written: Demo/CCustomer.cls\n"));
  EXPECT_EQ(testkit::ReadFile(demo / "modLoose.bas"),
            "Attribute VB_Name = \"modLoose\"\r\nOption Explicit\r\n\r\n"
            "Public Function Twice(ByVal n As Long) As Long\r\n    If n > 0 Then\r\n"
            "        Twice = 2 * n\r\n    End If\r\nEnd Function\r\n");
  EXPECT_EQ(testkit::ReadFile(demo / "CCustomer.cls"), locked);
  EXPECT_EQ(fs::status(demo / "CCustomer.cls").permissions(),
            fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(testkit::ReadFile(demo / "Demo.vbp"), vbpBefore);
}

// The README's scenarios: each block marked "scenario" is played on a fresh copy of the samples,
// and a "transcript" block after it lists lines the run prints, in order (other lines may come
// between them; a line "..." marks where).
struct ReadmeScenario {
  std::string name;
  int line = 0;
  std::string script;
  std::vector<std::string> transcript;
};

void PrintTo(const ReadmeScenario& scenario, std::ostream* out) {
  *out << "README.md:" << scenario.line;
}

std::vector<ReadmeScenario> ReadmeScenarios() {
  std::ifstream in(BREVANTO_README);
  std::vector<ReadmeScenario> found;
  std::string line, kind;
  int number = 0;
  std::vector<std::string> block;
  while (std::getline(in, line)) {
    ++number;
    if (kind.empty()) {
      if (line == "```scenario" || line == "```transcript") {
        kind = line.substr(3);
        block.clear();
        if (kind == "scenario") {
          found.push_back({"line" + std::to_string(number + 1), number + 1, {}, {}});
        }
      }
      continue;
    }
    if (line != "```") {
      block.push_back(line);
      continue;
    }
    if (kind == "scenario") {
      for (const auto& l : block) found.back().script += l + "\n";
    } else if (!found.empty()) {
      found.back().transcript = block;
    }
    kind.clear();
  }
  return found;
}

// A transcript line of the README: "..." within it stands for any text (a path that depends on
// where the samples were copied).
bool LineMatches(const std::string& line, const std::string& expected) {
  const size_t gap = expected.find("...");
  if (gap == std::string::npos) return line == expected;
  const std::string head = expected.substr(0, gap), tail = expected.substr(gap + 3);
  return line.size() >= head.size() + tail.size() && line.compare(0, head.size(), head) == 0 &&
         line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
}

class ReadmeTest : public ProgramTest, public testing::WithParamInterface<ReadmeScenario> {};

TEST_P(ReadmeTest, PlaysAsTheReadmeSays) {
  const ReadmeScenario& scenario = GetParam();
  const Ran ran = Play(scenario.script, "readme.scenario");
  ASSERT_EQ(ran.status, 0) << "README.md:" << scenario.line << "\n" << ran.out << ran.err;
  std::vector<std::string> lines;
  std::istringstream out(ran.out);
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  size_t at = 0;
  for (const auto& expected : scenario.transcript) {
    if (expected == "..." || expected.empty()) continue;
    while (at < lines.size() && !LineMatches(lines[at], expected)) ++at;
    ASSERT_LT(at, lines.size()) << "README.md: \"" << expected
                                << "\" is not in the transcript after what came before:\n"
                                << ran.out;
    ++at;
  }
}

INSTANTIATE_TEST_SUITE_P(Readme, ReadmeTest, testing::ValuesIn(ReadmeScenarios()),
                         [](const testing::TestParamInfo<ReadmeScenario>& info) {
                           return info.param.name;
                         });

TEST(ReadmeScenarios, AreThere) {
  EXPECT_GE(ReadmeScenarios().size(), 10u);
}

}  // namespace
