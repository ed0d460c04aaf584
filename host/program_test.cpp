// The program as a person runs it: what it says and the exit status it ends with, for the
// mistakes people make and for a project as real projects are, and every scenario the README
// teaches, played as it stands there.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/program_run.h"
#include "platform/vb/codepage.h"
#include "platform/vb/strings.h"
#include "platform/vbide/component_file.h"
#include "testing/scratch_folder.h"
#include "testing/vb_compiles.h"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

using brevanto::testing::Quoted;
using brevanto::testing::Ran;
using brevanto::testing::RunProgram;

// A fresh copy of the samples with the add-in registered in its own registry.
class ProgramTest : public testing::Test {
 protected:
  // Each test starts from its own copy of the samples with the add-in registered in that copy's
  // registry. ASSERT_EQ ends the test at once when registering fails, and prints what the program
  // wrote to standard error, so no check runs against a folder where the add-in is missing.
  void SetUp() override {
    const Ran registered = brevanto::testing::CopySamplesAndRegister(mFolder);
    ASSERT_EQ(registered.status, 0) << registered.err;
  }

  // Writes `script` into the copy and runs it by its bare name. The bare name works because
  // RunProgram changes into the copy first. A later call with the same name overwrites the earlier
  // script, so one test can play many scripts in turn.
  Ran Play(const std::string& script, const std::string& name = "try.scenario") {
    testkit::WriteFile(mFolder / name, script);
    return RunProgram(mFolder, {"run", name});
  }

  // Removes the folder with the test; the name given here is only the prefix for the scratch
  // folder.
  testkit::ScratchFolder mScratch{"bv-program"};
  // Members are initialised in the order they are declared. mScratch comes first, so the folder
  // exists before mFolder is bound to its path.
  const fs::path& mFolder = mScratch.Path();
};

// Each mistake a person makes ends with a message that says what to do, and the exit status the
// README gives: 2 for a command line or script that cannot be used, 1 for an action that cannot
// be carried out.
TEST_F(ProgramTest, EachMistakeSaysWhatToDoAndEndsWithItsStatus) {
  // A case plays `script` when it is set and otherwise runs the program with `args`. The choice
  // rests on the script pointer alone, so "no subcommand", with empty args and no script, runs the
  // program with no arguments at all.
  struct Case {
    const char* name;
    std::vector<std::string> args;  // when empty: run the script
    // nullptr selects `args`; any other text, even "", is written to try.scenario and played.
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
      {"no subcommand",
       {},
       nullptr,
       2,
       "a subcommand is required: register, unregister or run SCRIPT"},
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
      {"run without a script",
       {"run"},
       nullptr,
       2,
       "run needs the scenario script to play: brevanto run SCRIPT, or brevanto run - to read it "
       "from standard input"},
      {"a project named in another case",
       {},
       "open demo/DEMO.vbp\n",
       1,
       "/demo/DEMO.vbp; there is Demo/Demo.vbp, which differs in case (file names here do)"},
      {"a folder given to open",
       {},
       "open Demo\n",
       1,
       "try.scenario:1: open Demo: Demo is a folder: open a project or a component in it; it "
       "holds Demo/Demo.vbp"},
      {"a project named with Windows separators",
       {},
       "open Demo\\Demo.vbp\n",
       1,
       "/Demo\\Demo.vbp; there is Demo/Demo.vbp: a path in a script separates its folders "
       "with /"},
      {"a path in quotes, as a command line takes one with blanks",
       {},
       "open \"Demo/Demo.vbp\"\n",
       1,
       "/\"Demo/Demo.vbp\"; there is Demo/Demo.vbp: a path in a script is written without "
       "quotes, blanks and all"},
      {"a script line that cannot be read",
       {},
       "open Demo/Demo.vbp\nopen\n",
       2,
       "try.scenario:2: open needs a path"},
      {"a byte-order mark", {}, "\xEF\xBB\xBFopen Demo/Demo.vbp\n", 0, "> open Demo/Demo.vbp"},
      {"a script saved as Windows-1252",
       {},
       "open Demo/Demo.vbp\nconnect\nform frmSettings\n  set txtAuthor Zo\xEB M\xFCller\nend\n"
       "click Brevanto/Brevanto/Setttings\n",
       2,
       "try.scenario:4: the line is not UTF-8 (read as Windows-1252 it says \"  set txtAuthor "
       "Zo\xC3\xAB M\xC3\xBCller\"): save the script as UTF-8"},
      {"an empty script",
       {},
       "",
       2,
       "try.scenario:1: the script is empty: write one action a line"},
      {"a grid row that is not there",
       {},
       "open Demo/Demo.vbp\nconnect\nform frmStoreToMarlith\n  cell fgTreeBack 5 1 True\n"
       "  press btmNext\n  select fgTreeNext 99\nend\nclick Brevanto/Store to Snippets\n",
       1,
       "line 6: grid fgTreeNext has no row 99: it has rows 0 to 16 and columns 0 to 0; the rows "
       "there: 0 \"Brevanto Snippets\", 1 \"Error handling\", "},
      {"a press on a disabled control",
       {},
       "open Demo/Demo.vbp\nconnect\nform frmStoreToMarlith\n  press btmNext\nend\n"
       "click Brevanto/Store to Snippets\n",
       1,
       "line 4: control btmNext of form frmStoreToMarlith is disabled: the form enables it when a "
       "component is ticked in column 1 of fgTreeBack (or btmSelectAll is pressed)"},
      {"a default value of an argument that is not optional",
       {},
       "open Demo/Demo.vbp\nconnect\nform frmArgumentBuilder\n  check chkOptional 0\n"
       "  set txtDefaultValue 5\nend\nform frmProcedureBuilder\n  set txtName Run\n"
       "  press btmAdd\nend\nclick Brevanto/Procedure Builder\n",
       1,
       "line 5: control txtDefaultValue of form frmArgumentBuilder is disabled: the form enables "
       "it "
       "when chkOptional is ticked, and neither chkArray nor chkParamArray"},
      {"a return type of a Sub",
       {},
       "open Demo/Demo.vbp\nconnect\nform frmProcedureBuilder\n  choose ComType Sub\n"
       "  choose ComReturnValueType Long\nend\nclick Brevanto/Procedure Builder\n",
       1,
       "line 5: control ComReturnValueType of form frmProcedureBuilder is disabled: the form "
       "enables it when ComType is Function (a Sub returns no value)"},
      {"a number of spaces when the code is indented with tabs",
       {},
       "open Demo/Demo.vbp\nconnect\nform frmFormatText\n  press OptTabChfracters\n"
       "  set txtPcs 2\nend\nclick Brevanto/Code Formatter\n",
       1,
       "line 5: control txtPcs of form frmFormatText is disabled: the form enables it when "
       "OptSpaceCharacters is pressed (the code is indented with spaces)"},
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
      {"a control to rename that is not there",
       {},
       "open Demo/Demo.vbp\ncontrol rename frmMain cmdGret cmdHello\n",
       1,
       "try.scenario:2: control rename frmMain cmdGret cmdHello: frmMain has no control cmdGret; "
       "its controls: \"cmdGreet\", "},
      {"a control on a module",
       {},
       "open Demo/Demo.vbp\ncontrol add modMain CommandButton\n",
       1,
       "modMain has no designer: controls go on a form, a user control, a property page or a "
       "user document"},
      {"a component renamed to another's name",
       {},
       "open Demo/Demo.vbp\ncomponent rename modMain FRMMAIN\n",
       1,
       "component rename modMain FRMMAIN: run-time error 32813: Name conflicts with existing "
       "module, project, or object library: \"FRMMAIN\" is in use: the project's form frmMain "
       "has it; choose another name"},
      {"a component renamed to the project's name",
       {},
       "open Demo/Demo.vbp\ncomponent rename modMain demo\n",
       1,
       "\"demo\" is in use: it is the name of the project Demo; choose another name"},
      {"a component renamed to no name",
       {},
       "open Demo/Demo.vbp\ncomponent rename modMain 1abc\n",
       1,
       "run-time error 380: Invalid property value: \"1abc\" is not a valid name: it begins with "
       "\"1\", and a name begins with a letter; choose another name"},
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
      {"a line number of a scheme that numbers no lines",
       {},
       "open Demo/Demo.vbp\nconnect\nform frmErrorHandlerScheme\n  check chkInsertLine 0\n"
       "  set txtBaseNumber 10\nend\nclick Brevanto/Modifiers/Edit Error Handler Scheme\n",
       1,
       "line 5: control txtBaseNumber of form frmErrorHandlerScheme is disabled: the form enables "
       "it when chkInsertLine is ticked"},
      {"an explorer button that is disabled",
       {},
       "open Demo/Demo.vbp\ncode modMain 1 1\nconnect\nclick Brevanto/Project Explorer\n"
       "explorer press btmObject\n",
       1,
       "try.scenario:5: explorer press btmObject: btmObject is disabled: the explorer enables it "
       "when the current row is a component with a designer (a form, a user control ...) or a "
       "member of one: click one first"},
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
  // All cases share the one copy that SetUp made for this test, so a case must not depend on
  // another case having left the folder untouched.
  for (const auto& c : cases) {
    // Adds the case's name to every failure inside this pass of the loop, so a failing expectation
    // says which mistake it was.
    SCOPED_TRACE(c.name);
    // `script` being non-null picks Play; the empty-script case passes "", which is not null, and
    // so still writes and plays an empty file.
    const Ran ran = c.script ? Play(c.script) : RunProgram(mFolder, c.args);
    EXPECT_EQ(ran.status, c.status) << ran.out << ran.err;
    // The message is looked for where the program puts it: on standard output for status 0 and on
    // standard error otherwise. For example, "--version" ends with 0, so "brevanto 1.0.0" must be
    // on standard output. EXPECT is used rather than ASSERT, so every case is reported even after
    // one fails.
    EXPECT_THAT(c.status == 0 ? ran.out : ran.err, HasSubstr(c.message)) << ran.out << ran.err;
  }
}

// Started in a folder removed since (a terminal left in a folder that another program deleted),
// the program does not crash: a script named by its whole path plays from its own folder, and
// one named from the folder that is gone, or read from standard input, is refused with what to
// do.
TEST_F(ProgramTest, AWorkingFolderThatIsGoneIsToldInsteadOfACrash) {
  // The script is written by its absolute path because each run below starts in a folder that no
  // longer exists.
  const fs::path script = mFolder / "try.scenario";
  testkit::WriteFile(script, "open Demo/Demo.vbp\ncomponent add module\nsave Copy\n");
  const std::string gone =
      "the folder the program was started in is no longer there: change to one that is (cd) and "
      "run again, or name the script by its whole path";
  struct Case {
    std::string args;
    int status;
    std::string message;
  } cases[] = {
      {"run " + Quoted(script.string()), 0, "wrote Copy/Module1.bas"},
      {"run try.scenario", 2, gone},
      {"run - <" + Quoted(script.string()), 2, gone},
  };
  // Each case makes the folder "gone" anew, since the previous pass removed it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const fs::path folder = mFolder / "gone";
    fs::create_directory(folder);
    const std::string command =
        "cd " + Quoted(folder.string()) + " && rmdir " + Quoted(folder.string()) +
        " && BREVANTO_REGISTRY=" + Quoted((mFolder / "registry.reg").string()) + " " +
        Quoted(BREVANTO_PROGRAM) + " " + c.args + " >" +
        Quoted((mFolder / "program.out").string()) + " 2>" +
        Quoted((mFolder / "program.err").string());
    // std::system returns a wait status, not an exit code, so the macros below take it apart.
    const int status = std::system(command.c_str());
    const std::string out = testkit::ReadFile(mFolder / "program.out");
    const std::string err = testkit::ReadFile(mFolder / "program.err");
    // A crash ends the process by a signal, and WIFEXITED is then false. Asserting it fails the
    // case on a crash before WEXITSTATUS reads a value that would mean nothing.
    ASSERT_TRUE(WIFEXITED(status)) << err;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << out << err;
    // The first case succeeds and writes Copy/Module1.bas, which shows that the script played from
    // its own folder; the other two must refuse with the message held in `gone`.
    EXPECT_THAT(c.status == 0 ? out : err, HasSubstr(c.message)) << out << err;
  }
}

// A check made where the answer was queued stops the run before a later save writes anything.
TEST_F(ProgramTest, AnUnusedAnswerStopsTheRunBeforeTheSave) {
  // Kept so the file can be compared byte for byte after the run.
  const std::string before = testkit::ReadFile(mFolder / "Demo" / "modMain.bas");
  const Ran ran = Play("open Demo/Demo.vbp\ncode modMain 2 1\nanswer Yes\ntype ' changed~\nsave\n");
  EXPECT_EQ(ran.status, 1);
  EXPECT_THAT(ran.err, HasSubstr("try.scenario:3: nothing asked for the answer"));
  // The program echoes each action with "> " as it starts it, so the absence of "> save" shows the
  // save never began.
  EXPECT_THAT(ran.out, Not(HasSubstr("> save")));
  EXPECT_EQ(testkit::ReadFile(mFolder / "Demo" / "modMain.bas"), before);
}

// A store the library refuses (its work folder is a link planted in the temporary folder) shows
// the error dialog: the transcript holds the dialog's whole report and the button that closed it,
// so that a person without a screen reads why.
TEST_F(ProgramTest, TheErrorDialogOfARefusedStoreIsPrintedWhole) {
  // TMPDIR points into the copy, so the work folder the library would use is tmp/TempVB6. That
  // name is made a link to "theirs", which the library must refuse.
  fs::create_directories(mFolder / "tmp");
  fs::create_directories(mFolder / "theirs");
  fs::create_directory_symlink(mFolder / "theirs", mFolder / "tmp" / "TempVB6");
  // The form blocks queue what to do on forms that the following "click" brings up: the Snippet
  // Manager makes a new database and a folder, and the store's click meets first the error dialog
  // (pressing btnAbort) and then frmStoreToMarlith.
  testkit::WriteFile(mFolder / "store.scenario",
                     "open Demo/Demo.vbp\n"
                     "connect\n"
                     "file Snippets.mdb\n"
                     "form frmFragmentBuilder\n"
                     "  choose btmFile New Database\n"
                     "  press btmAddFolder\n"
                     "  cell fgTree 18 0 Demo parts\n"
                     "  press btmExit\n"
                     "end\n"
                     "click Brevanto/Snippet Manager\n"
                     "form frmErrorMessage\n"
                     "  press btnAbort\n"
                     "end\n"
                     "form frmStoreToMarlith\n"
                     "  cell fgTreeBack 5 1 True\n"
                     "  press btmNext\n"
                     "  select fgTreeNext 18\n"
                     "  press btmNext\n"
                     "end\n"
                     "click Brevanto/Store to Snippets\n");
  // The extra environment is passed unquoted into the shell command, so the value is quoted here;
  // the folder's path may hold blanks.
  const Ran ran = RunProgram(mFolder, {"run", "store.scenario"},
                             "TMPDIR=" + Quoted((mFolder / "tmp").string()));
  // The run still ends with 0: the refused store is reported through the dialog, not as a failed
  // action.
  EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
  // The dialog's text is printed as one quoted string with its line breaks written as backslash-n,
  // which is why the expected text holds "\\n".
  EXPECT_THAT(ran.out, HasSubstr("form frmErrorMessage shown modal \"Error\"\n"
                                 "  frmErrorMessage says \"An error occurred in Brevanto\\n"));
  // The path in the report is built from mFolder, so the expectation holds wherever the scratch
  // folder was made.
  EXPECT_THAT(ran.out, HasSubstr("\tError: 75, (The work folder " + (mFolder / "tmp").string() +
                                 "/TempVB6 is a symbolic link, no folder, or a folder of another "
                                 "user, and is not used: nothing was written. Remove it (or set "
                                 "TMPDIR to a folder of your own) and try again.)\\n"
                                 "\tin Brevanto.frmStoreToMarlith.RunStoreToMarlith at line 0"));
  EXPECT_THAT(ran.out, HasSubstr("\\nVersion: 1.0.0\"\n"
                                 "  frmErrorMessage: press btnAbort\n"
                                 "form frmErrorMessage hidden -> Abort\n"));
  // Nothing may reach the link's target: the library wrote nothing through it.
  EXPECT_TRUE(fs::is_empty(mFolder / "theirs"));
}

// A project as real ones are: a module listed that is not there and a class under a
// source-control lock. It opens with the rest, the formatter works on the rest, the save writes
// the rest and reports the locked file, which stays as it was; the project file keeps the line of
// the missing module. The save was not done whole: the run ends there with status 1.
TEST_F(ProgramTest, AProjectWithAMissingFileAndAReadOnlyFileIsFormattedAndSaved) {
  const fs::path demo = mFolder / "Demo";
  std::string vbp = testkit::ReadFile(demo / "Demo.vbp");
  // The line uses Windows separators and CRLF, as project files hold them, and points outside
  // Demo, to ..\Shared.
  const std::string missingLine = "Module=modGone; ..\\Shared\\modGone.bas\r\n";
  // Inserting before the first "Class=" line puts the module among the project's other component
  // lines.
  vbp.insert(vbp.find("Class="), missingLine);
  testkit::WriteFile(demo / "Demo.vbp", vbp);
  // Code as pasted from elsewhere: the formatter has indenting to do.
  testkit::WriteFile(demo / "modLoose.bas",
                     "Attribute VB_Name = \"modLoose\"\r\nOption Explicit\r\n\r\n"
                     "Public Function Twice(ByVal n As Long) As Long\r\nIf n > 0 Then\r\n"
                     "Twice = 2 * n\r\nEnd If\r\nEnd Function\r\n");
  // Read again because the file was just rewritten with the missing module's line.
  vbp = testkit::ReadFile(demo / "Demo.vbp");
  vbp.insert(vbp.find("Class="), "Module=modLoose; modLoose.bas\r\n");
  testkit::WriteFile(demo / "Demo.vbp", vbp);
  // Taken after both insertions; the save must leave the project file exactly like this, keeping
  // the line of the module that is not there.
  const std::string vbpBefore = testkit::ReadFile(demo / "Demo.vbp");
  const std::string locked = testkit::ReadFile(demo / "CCustomer.cls");
  // Replacing the permissions with read bits only takes away the owner's write bit, so writing the
  // class file fails.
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
  // ASSERT, because the checks below only make sense for the run that stopped at the save.
  ASSERT_EQ(ran.status, 1) << ran.out << ran.err;
  EXPECT_THAT(ran.err, HasSubstr("try.scenario:8: save: Demo/CCustomer.cls is read-only and was "
                                 "not written: its component keeps the changes; make the file "
                                 "writable and save again"));
  EXPECT_THAT(ran.out, Not(HasSubstr("> disconnect")));
  // The missing module is reported with / separators, resolved from ..\Shared against Demo.
  EXPECT_THAT(ran.out, HasSubstr("file not found: Shared/modGone.bas"));
  EXPECT_THAT(ran.out, HasSubstr("ProgressBarWindow lblMessage1 shows \"modLoose\""));
  EXPECT_THAT(ran.out, HasSubstr("wrote Demo/modLoose.bas\n"));
  EXPECT_THAT(ran.out, HasSubstr("read-only, not written: Demo/CCustomer.cls\n"));
  // The formatter indents by four spaces a level: the If one level inside the Function, the
  // assignment two.
  EXPECT_EQ(testkit::ReadFile(demo / "modLoose.bas"),
            "Attribute VB_Name = \"modLoose\"\r\nOption Explicit\r\n\r\n"
            "Public Function Twice(ByVal n As Long) As Long\r\n    If n > 0 Then\r\n"
            "        Twice = 2 * n\r\n    End If\r\nEnd Function\r\n");
  EXPECT_EQ(testkit::ReadFile(demo / "CCustomer.cls"), locked);
  // The permissions are compared too, so the save may not have made the file writable and put it
  // back.
  EXPECT_EQ(fs::status(demo / "CCustomer.cls").permissions(),
            fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(testkit::ReadFile(demo / "Demo.vbp"), vbpBefore);
}

// The README's scenarios: each block marked "scenario" is played on a fresh copy of the samples,
// and a "transcript" block after it lists lines the run prints, in order (other lines may come
// between them; a line "..." marks where). A block marked "code PATH" after it shows the code of
// a component file the run saved, as the code window shows it: its lines stand there one after
// another as written, a line "..." standing for any lines between.
struct ReadmeScenario {
  // Used by gtest as the test's name: "line" with the README line where the script begins, for
  // example "line41".
  std::string name;
  int line = 0;
  std::string script;
  std::vector<std::string> transcript;
  // The path of each file, relative to the copy, with the lines its "code" block shows; one
  // scenario may have several.
  std::vector<std::pair<std::string, std::vector<std::string>>> code;  // by file
};

// gtest finds this overload by argument-dependent lookup and uses it to print a parameter, so a
// failure names the README line instead of dumping the struct's bytes.
void PrintTo(const ReadmeScenario& scenario, std::ostream* out) {
  *out << "README.md:" << scenario.line;
}

// Reads the README with a two-state loop: `kind` is empty outside a block and names the block
// inside one. Only the three kinds of fence open a block; any other fenced block is skipped line
// by line, its closing fence included, since it never opened.
std::vector<ReadmeScenario> ReadmeScenarios() {
  // If the README cannot be opened, getline fails at once and no scenario is returned;
  // ReadmeScenarios.AreThere catches that.
  std::ifstream in(BREVANTO_README);
  std::vector<ReadmeScenario> found;
  std::string line, kind;
  int number = 0;
  std::vector<std::string> block;
  while (std::getline(in, line)) {
    ++number;
    if (kind.empty()) {
      if (line == "```scenario" || line == "```transcript" || line.starts_with("```code ")) {
        // Drops the three backticks: "```code Demo/modMain.bas" gives "code Demo/modMain.bas".
        kind = line.substr(3);
        block.clear();
        if (kind == "scenario") {
          found.push_back({"line" + std::to_string(number + 1), number + 1, {}, {}, {}});
        }
      }
      continue;
    }
    if (line != "```") {
      block.push_back(line);
      continue;
    }
    // The script is rebuilt with "\n" after every line, the last one included.
    if (kind == "scenario") {
      for (const auto& l : block) found.back().script += l + "\n";
    } else if (found.empty()) {
    } else if (kind == "transcript") {
      // A transcript or code block belongs to the last scenario found. One before any scenario is
      // dropped by the empty branch above. A second transcript replaces the first, while code
      // blocks add up.
      found.back().transcript = block;
    } else {
      // Takes off "code ", leaving the file's path.
      found.back().code.emplace_back(kind.substr(5), block);
    }
    kind.clear();
  }
  return found;
}

// A transcript line of the README: "..." within it stands for any text (a path that depends on
// where the samples were copied).
bool LineMatches(const std::string& line, const std::string& expected) {
  // Only the first "..." is a wildcard; any later "..." must match literally as part of the tail.
  const size_t gap = expected.find("...");
  if (gap == std::string::npos) return line == expected;
  const std::string head = expected.substr(0, gap), tail = expected.substr(gap + 3);
  // "saved .../x.bas" splits into the head "saved " and the tail "/x.bas", and matches "saved
  // /tmp/a/x.bas". The size test keeps head and tail from overlapping: "ab...ba" does not match
  // "aba", since 3 is less than 2 + 2.
  return line.size() >= head.size() + tail.size() && line.compare(0, head.size(), head) == 0 &&
         line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
}

// The code of a component file as the code window shows it.
std::string CodeOf(const fs::path& file) {
  // The file is stored in the ANSI code page, so it is converted to UTF-8 before parsing; README
  // text is UTF-8.
  const auto source = vbide::ParseComponentSource(vb::AnsiToUtf8(testkit::ReadFile(file)));
  std::vector<std::string> lines;
  for (size_t i = 0; i < source.code.size(); ++i) lines.emplace_back(source.code.Text(i));
  // Joined with CRLF, the line ending the component files use, so callers split on the same.
  return vb::Join(lines, "\r\n");
}

// Deriving from ProgramTest gives each README scenario its own fresh copy and registration through
// SetUp.
class ReadmeTest : public ProgramTest, public testing::WithParamInterface<ReadmeScenario> {};

TEST_P(ReadmeTest, PlaysAsTheReadmeSays) {
  const ReadmeScenario& scenario = GetParam();
  // A name of its own keeps the played script apart from any try.scenario the scenario's code
  // might mention.
  const Ran ran = Play(scenario.script, "readme.scenario");
  ASSERT_EQ(ran.status, 0) << "README.md:" << scenario.line << "\n" << ran.out << ran.err;
  std::vector<std::string> lines;
  std::istringstream out(ran.out);
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  // The transcript is matched as an ordered subsequence: `at` only moves forward, and each
  // expected line must match at or after it.
  size_t at = 0;
  for (const auto& expected : scenario.transcript) {
    // "..." and blank lines are skipped: any lines may come between matches anyway, and blank
    // lines in a block carry nothing to find.
    if (expected == "..." || expected.empty()) continue;
    while (at < lines.size() && !LineMatches(lines[at], expected)) ++at;
    ASSERT_LT(at, lines.size()) << "README.md: \"" << expected
                                << "\" is not in the transcript after what came before:\n"
                                << ran.out;
    // Moving past the match means two equal expected lines need two printed lines.
    ++at;
  }
  // The code it shows, as the files hold it.
  for (const auto& [file, shown] : scenario.code) {
    // Read back from the saved file, so the check is on what was written, not on what the program
    // printed.
    std::vector<std::string> code = vb::Split(CodeOf(mFolder / file), "\r\n");
    size_t from = 0;
    // The shown lines are cut at each "...". Each run of lines must stand consecutively in the
    // file, after the previous run. For example, {"Sub A()", "...", "End Sub"} is searched as
    // ["Sub A()"] and then ["End Sub"] after it.
    for (size_t first = 0; first < shown.size();) {
      size_t last = first;
      while (last < shown.size() && shown[last] != "...") ++last;
      // std::search returns the first place where the run stands as a block, starting at `from`.
      const auto run = std::search(code.begin() + static_cast<std::ptrdiff_t>(from), code.end(),
                                   shown.begin() + static_cast<std::ptrdiff_t>(first),
                                   shown.begin() + static_cast<std::ptrdiff_t>(last));
      // An empty run, from a leading "..." or two in a row, always passes; std::search with an
      // empty range returns its start, so `from` stays where it was.
      ASSERT_TRUE(first == last || run != code.end())
          << "README.md:" << scenario.line << ": " << file << " does not hold, after what came "
          << "before, the lines from \"" << shown[first] << "\" on:\n"
          << vb::Join(code, "\n");
      // Moves `from` past the matched run so the next run must come after it.
      from = static_cast<size_t>(run - code.begin()) + (last - first);
      first = last + 1;
    }
  }
  // Every component it saved is one VB6 compiles.
  for (const auto& line : lines) {
    // A prefix test: only lines that begin with "wrote " name a saved file, relative to the copy.
    if (line.rfind("wrote ", 0) != 0) continue;
    const fs::path file = mFolder / line.substr(6);
    // Project and group files hold no code, so only components are checked.
    if (file.extension() == ".vbp" || file.extension() == ".vbg") continue;
    EXPECT_THAT(testkit::CompileProblems(CodeOf(file)), testing::IsEmpty())
        << "README.md:" << scenario.line << " saved " << line.substr(6) << ":\n"
        << CodeOf(file);
  }
}

// The README is read when the suite is registered, before any test runs. Each scenario begins on a
// different README line, so the "line<N>" names are unique and made only of letters and digits, as
// gtest needs.
INSTANTIATE_TEST_SUITE_P(Readme, ReadmeTest, testing::ValuesIn(ReadmeScenarios()),
                         [](const testing::TestParamInfo<ReadmeScenario>& info) {
                           return info.param.name;
                         });

// The check the README's saved code goes through finds what VB6 would refuse in a module's shape,
// and lets real shapes pass.
TEST(CompileCheck, FindsTheShapesVb6RefusesAndPassesTheRest) {
  // `problems` is compared as a whole vector, so both the order and the count of the reported
  // problems must agree.
  struct Case {
    const char* name;
    const char* code;
    std::vector<std::string> problems;
  } cases[] = {
      {"the shapes real modules have",
       "Option Explicit\r\n"
       "#If VBA7 Then\r\n"
       "Private Declare PtrSafe Function GetTickCount Lib \"kernel32\" () As Long\r\n"
       "#Else\r\n"
       "Private Declare Function GetTickCount Lib \"kernel32\" () As Long\r\n"
       "#End If\r\n"
       "Private Type tPoint\r\n    X As Long\r\n    Next As Long\r\nEnd Type\r\n"
       "Public Enum eState\r\n    esOpen\r\n    End\r\nEnd Enum\r\n"
       "' A procedure's comment.\r\n"
       "#If VBA7 Then\r\n"
       "Public Function Twice(ByVal n As LongPtr) As LongPtr\r\n"
       "#Else\r\n"
       "Public Function Twice(ByVal n As Long) _\r\n    As Long\r\n"
       "#End If\r\n"
       "    Dim i As Long, j As Long: Static k As Long\r\n"
       "    If n > 0 Then Twice = 2 * n Else Twice = 0\r\n"
       "    If n > 1 Then\r\n        n = 1\r\n    ElseIf n < 0 Then\r\n    Else\r\n    End If\r\n"
       "    For i = 1 To 2: For j = 1 To 2\r\n    Next j, i\r\n"
       "10  Do While n > 0: n = n - 1: Loop\r\n"
       "    While n < 3\r\n        n = n + 1\r\n    Wend\r\n"
       "    Select Case n\r\n        Case 1\r\n        Case Else\r\n    End Select\r\n"
       "    With Me\r\n    End With\r\n"
       "ErrHandler:\r\n"
       "End Function\r\n"
       "Private Sub One(): End Sub\r\n"
       "Public Property Get Value() As Long\r\nEnd Property\r\n"
       "Public Property Let Value(ByVal v As Long)\r\nEnd Property\r\n",
       {}},
      {"a procedure typed above the declarations",
       "Private Sub cmdClear_Click()\r\nEnd Sub\r\nOption Explicit\r\nPrivate mName As String\r\n",
       {"line 3: \"Option Explicit\" after the first procedure: only comments and procedures may "
        "follow it",
        "line 4: \"Private mName As String\" after the first procedure: only comments and "
        "procedures may follow it"}},
      {"blocks left open",
       "Sub A()\r\n    If x Then\r\n    For i = 1 To 2\r\n",
       {"line 1: the Sub is not closed by End Sub", "line 2: the If is not closed by End If",
        "line 3: the For is not closed by Next"}},
      {"blocks closed out of order",
       "Sub A()\r\n    Do\r\n    End If\r\n    Next\r\n    Loop\r\nEnd Function\r\n",
       {"line 3: End If without If", "line 4: Next without For",
        "line 6: End Function, but the Sub of line 1 is not closed",
        "line 1: the Sub is not closed by End Sub"}},
      {"a branch outside its block",
       "Sub A()\r\n    Else\r\n    Case 1\r\nEnd Sub\r\n",
       {"line 2: \"Else\" outside If", "line 3: \"Case 1\" outside Select Case"}},
      {"a statement or a line number before the first Case",
       "Sub A()\r\n    Select Case n\r\n    ' the cases\r\n    x = 1\r\n    Case 1\r\n"
       "    x = 2\r\n    End Select\r\n    Select Case n\r\n    End Select\r\n"
       "Again: Select Case n\r\n30  Case 1\r\n40  Case 2\r\n    End Select\r\n"
       "    Select Case n\r\n#If A Then\r\n    Case 0\r\n#End If\r\n50  Case 1\r\n"
       "    End Select\r\nEnd Sub\r\n",
       {"line 4: \"x = 1\" between Select Case and its first Case",
        "line 11: line number 30 between Select Case and its first Case",
        "line 18: line number 50 between Select Case and its first Case"}},
      {"what belongs to the module inside a procedure, and code outside any",
       "x = 1\r\nSub A()\r\n    Private y As Long\r\n    Type t\r\n    End Type\r\nEnd Sub\r\n",
       {"line 1: \"x = 1\" outside any procedure",
        "line 3: \"Private y As Long\" inside a procedure",
        "line 4: \"Type t\" inside a procedure"}},
      {"a procedure inside another, and an Enum left open",
       "Enum e\r\n    a\r\nSub A()\r\nSub B()\r\nEnd Sub\r\n",
       {"line 3: a procedure inside the Enum of line 1",
        "line 4: a procedure inside the Enum of line 1",
        "line 1: the Enum is not closed by End Enum"}},
      {"#If branches that differ",
       "#If A Then\r\nSub A()\r\n#End If\r\nEnd Sub\r\n#Else\r\n",
       {"line 1: the branches of #If leave different blocks open", "line 5: #Else without #If"}},
  };
  // SCOPED_TRACE names the shape that failed; EXPECT lets every case report.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(testkit::CompileProblems(c.code), c.problems);
  }
}

// The demo script registers the add-in into the file BREVANTO_REGISTRY names, a relative name
// taken from where the person started it, and keeps what is in it; without it, into a file of
// its own below the build, made anew each run: the file the README names. The script runs in a
// copy of the tree of its own, where what it builds and runs are stand-ins that note the registry
// they were given.
TEST(DemoScript, RegistersIntoTheFileTheReadmeNames) {
  const std::string readme = testkit::ReadFile(BREVANTO_README);
  // The section runs from its heading up to the next "## " heading.
  const size_t demo = readme.find("## The demo");
  ASSERT_NE(demo, std::string::npos);
  // With no later heading, find gives npos and the count becomes huge; substr then takes the rest
  // of the README.
  const std::string section = readme.substr(demo, readme.find("\n## ", demo + 1) - demo);
  EXPECT_THAT(section, HasSubstr("`build/release/demo-registry.reg`"));
  EXPECT_THAT(section, HasSubstr("`BREVANTO_REGISTRY`"));

  testkit::ScratchFolder scratch("bv-demo-script");
  const fs::path tree = scratch.Path() / "clone", stubs = scratch.Path() / "stubs",
                 started = scratch.Path() / "home", log = scratch.Path() / "log";
  fs::create_directories(tree / "scripts");
  fs::create_directories(tree / "samples");
  fs::create_directories(tree / "build" / "release" / "bin");
  fs::create_directories(stubs);
  fs::create_directories(started);
  // Only demo.sh is the real one, copied from the scripts folder next to the README.
  fs::copy_file(fs::path(BREVANTO_README).parent_path() / "scripts" / "demo.sh",
                tree / "scripts" / "demo.sh");
  // Setting owner_all replaces the file's permissions and makes the script executable.
  auto stub = [](const fs::path& path, const std::string& body) {
    testkit::WriteFile(path, "#!/usr/bin/env bash\n" + body);
    fs::permissions(path, fs::perms::owner_all);
  };
  stub(tree / "scripts" / "setup.sh", "exit 0\n");
  stub(stubs / "cmake", "exit 0\n");
  stub(tree / "build" / "release" / "bin" / "brevanto",
       "if [[ $1 == register ]]; then\n"
       "  if [[ -e $BREVANTO_REGISTRY ]]; then kept=kept; else kept=new; fi\n"
       "  echo \"register $BREVANTO_REGISTRY $kept\" >> " +
           log.string() + "\nfi\n");
  // Each run deletes the log first, so a run that never registers returns "nothing registered"
  // rather than the previous run's line.
  auto run = [&](const std::string& registry) {
    fs::remove(log);
    const std::string command =
        "cd '" + started.string() + "' && " +
        (registry.empty() ? "env -u BREVANTO_REGISTRY" : "BREVANTO_REGISTRY='" + registry + "'") +
        " PATH='" + stubs.string() + "':\"$PATH\" bash '" +
        (tree / "scripts" / "demo.sh").string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return fs::exists(log) ? testkit::ReadFile(log) : std::string("nothing registered");
  };
  const fs::path own = tree / "build" / "release" / "demo-registry.reg";
  // The file left behind must be made anew: "new" in the expectation below shows it was gone by
  // the time "register" ran.
  testkit::WriteFile(own, "left by the last run");
  EXPECT_EQ(run(""), "register " + own.string() + " new\n");
  testkit::WriteFile(started / "mine.reg", "the person's settings");
  // A relative name arrives as the absolute path under the starting folder, and the existing file
  // is kept.
  EXPECT_EQ(run("mine.reg"), "register " + (started / "mine.reg").string() + " kept\n");
  EXPECT_EQ(run((started / "mine.reg").string()),
            "register " + (started / "mine.reg").string() + " kept\n");
  EXPECT_EQ(testkit::ReadFile(started / "mine.reg"), "the person's settings");
}

TEST(ReadmeScenarios, AreThere) {
  // Guards the parameterised suite: if the README could not be read, or its fences changed,
  // ReadmeTest would have no tests and would pass silently.
  EXPECT_GE(ReadmeScenarios().size(), 10u);
}

// What a format and a removal of error handlers do to a module's layout is shown in the README
// with the code they leave, which ReadmeTest holds to what the program does.
TEST(ReadmeScenarios, ShowTheLayoutTheJobsLeave) {
  // Each job must appear in the script of at least one scenario that also has a "code" block, so
  // ReadmeTest compares the layout that job leaves.
  for (const char* job : {"click Brevanto/Code Formatter", "click Brevanto/Remove Error Handler"}) {
    bool shown = false;
    // The README is parsed again for each job.
    for (const ReadmeScenario& scenario : ReadmeScenarios())
      shown = shown || (!scenario.code.empty() && scenario.script.find(job) != std::string::npos);
    EXPECT_TRUE(shown) << "no README scenario shows the code that \"" << job << "\" leaves";
  }
}

}  // namespace
