// The shapes of code that error-handler runs once changed the meaning of, or left not compiling,
// each in a module of its own, through the host as a person runs them: every shipped scheme
// inserted twice (the second time on another day), removed, and inserted, formatted and removed.
// The module compiles at every step, the second insertion writes the same bytes, removal after
// insertion gives what removal alone gives, and formatting between the two leaves nothing that
// formatting after them would not.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/player.h"
#include "host/scenario.h"
#include "platform/forms/user.h"
#include "platform/registry/registry.h"
#include "platform/vb/datetime.h"
#include "platform/vbide/addin_manager.h"
#include "platform/win/window.h"
#include "testing/sample_projects.h"
#include "testing/scratch_folder.h"
#include "testing/vb_compiles.h"

namespace host {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;

struct Fixture {
  const char* what;
  const char* code;  // the module's code, lines ended by CR LF
  // Lines every insertion and removal leaves as they stand.
  std::vector<std::string> staying;
  // What the runs' messages say of the module; none when they say nothing.
  std::vector<std::string> named;
};

// A numbered procedure whose handler logs through ErrorIn, which has ErrPreserve read Erl: the
// head of the Erl fixtures, up to ErrorIn's call of ErrPreserve.
#define ERL_CHAIN_HEAD                            \
  "Option Explicit\r\n"                           \
  "Private mErl As Long\r\n"                      \
  "\r\n"                                          \
  "Public Sub Work()\r\n"                         \
  "    On Error GoTo Fail\r\n"                    \
  "10  Debug.Print \"one\"\r\n"                   \
  "20  Debug.Print 1 / 0\r\n"                     \
  "30  Debug.Print \"three\"\r\n"                 \
  "40  Exit Sub\r\n"                              \
  "Fail:\r\n"                                     \
  "    ErrorIn \"mFix.Work\"\r\n"                 \
  "End Sub\r\n"                                   \
  "\r\n"                                          \
  "Public Sub ErrorIn(ByVal Where As String)\r\n" \
  "    ErrPreserve\r\n"

// What every run leaves of the Erl fixtures, and what it says of them: the whole chain keeps its
// numbers and takes no handler.
const std::vector<std::string> kErlChainStaying = {"10  Debug.Print \"one\"", "40  Exit Sub"};
const std::vector<std::string> kErlChainNamed = {
    "mFix.Work [Proc] calls mFix.ErrorIn, which reads its caller's line numbers through Erl; the "
    "procedure was left unchanged.",
    "mFix.ErrorIn [Proc] calls mFix.ErrPreserve, which reads the line numbers of its callers "
    "through Erl, and an error handler would clear them; the procedure was left unchanged.",
    "mFix.ErrPreserve [Proc] reads the line numbers of its callers through Erl, which an error "
    "handler would clear; the procedure was left unchanged."};

const Fixture kFixtures[] = {
    {"Erl read two calls away",
     ERL_CHAIN_HEAD "    Debug.Print Where; \" line \"; mErl\r\n"
                    "End Sub\r\n"
                    "\r\n"
                    "Public Sub ErrPreserve()\r\n"
                    "    mErl = Erl\r\n"
                    "End Sub\r\n",
     kErlChainStaying, kErlChainNamed},
    {"Erl read two calls away, before an On Error on the way",
     ERL_CHAIN_HEAD "    On Error Resume Next\r\n"
                    "    Debug.Print Where; \" line \"; mErl\r\n"
                    "End Sub\r\n"
                    "\r\n"
                    "Public Sub ErrPreserve()\r\n"
                    "    mErl = Erl\r\n"
                    "    On Error Resume Next\r\n"
                    "    Debug.Print \"kept\"\r\n"
                    "End Sub\r\n",
     kErlChainStaying, kErlChainNamed},
    {"labels written Name:: and Name:statement",
     "Option Explicit\r\n"
     "\r\n"
     "Public Function Count() As Long\r\n"
     "    Dim n As Long\r\n"
     "Again::\r\n"
     "    n = n + 1\r\n"
     "Twice:n = n + 2\r\n"
     "    If n < 3 Then GoTo Again\r\n"
     "    If n < 9 Then GoTo Twice\r\n"
     "    Count = n\r\n"
     "End Function\r\n",
     {"Again::", "Twice:n = n + 2"},
     {}},
    {"a Select Case after a label or a line number",
     "Option Explicit\r\n"
     "\r\n"
     "Public Sub Pick(ByVal n As Long)\r\n"
     "Again: Select Case n\r\n"
     "    Case 1\r\n"
     "        n = 2\r\n"
     "        GoTo Again\r\n"
     "    End Select\r\n"
     "10: Select Case n\r\n"
     "    Case 2\r\n"
     "        n = 3\r\n"
     "        GoTo 10\r\n"
     "    End Select\r\n"
     "20  Select Case n\r\n"
     "    Case 3\r\n"
     "        n = 4\r\n"
     "        GoTo 20\r\n"
     "    End Select\r\n"
     "End Sub\r\n",
     {"Again: Select Case n", "10: Select Case n", "20  Select Case n"},
     {}},
    {"a statement, a call or a Rem after a colon at the start of its line",
     "Option Explicit\r\n"
     "\r\n"
     "Public Function Check(ByVal n As Long) As Boolean\r\n"
     "    : Rem a note\r\n"
     "    : DoEvents: Check = n > 0\r\n"
     "    If Check Then\r\n"
     "        : Exit Function\r\n"
     "    End If\r\n"
     "    Check = False\r\n"
     "End Function\r\n",
     {},
     {}},
    {"a header that names the day, the time, the user and the computer",
     "Option Explicit\r\n"
     "\r\n"
     "Public Sub Greet(ByVal Name As String)\r\n"
     "    Debug.Print \"Hello, \"; Name\r\n"
     "End Sub\r\n",
     {},
     {}},
};

const char* const kSchemes[] = {"Standard", "Numbered", "Raise to caller", "Trace and go on"};

class ErrorHandlerFixturesTest : public ::testing::Test {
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
    vb::UnpinNow();
  }

  // A fresh player on the fixture's project, written anew, opened and connected with the code of
  // mFix shown.
  void Open(const Fixture& fixture) {
    vbide::testing::WriteFiles(
        mFolder,
        {{"Fix/Fix.vbp", "Type=Exe\r\nModule=mFix; mFix.bas\r\nName=\"Fix\"\r\n"},
         {"Fix/mFix.bas", std::string("Attribute VB_Name = \"mFix\"\r\n") + fixture.code}});
    mPlayer.reset();
    mPlayer = std::make_unique<Player>(mOut, mFolder);
    Play("open Fix/Fix.vbp\nconnect\ncode mFix 1 1\n");
  }

  void Play(const std::string& script) {
    try {
      mPlayer->Play(ParseScenario(script));
    } catch (const ScenarioError& e) {
      FAIL() << "line " << e.Line() << ": " << e.Reason() << "\n" << mOut.str();
    }
  }

  // The runs, each saved; what the module's file then holds, without its name line.
  std::string Insert(const Fixture& fixture, const std::string& scheme) {
    return Run(fixture,
               "form frmInsertErrorHandlerCode\n"
               "  choose ComInsertIN Current Component [mFix]\n"
               "  choose ComCurrentScheme " +
                   scheme +
                   "\n"
                   "  press btmBegin\n"
                   "end\n",
               "Brevanto/Insert Error Handler Code");
  }
  std::string Remove(const Fixture& fixture) {
    return Run(fixture,
               "form frmRemoveErrorHandlerCode\n"
               "  choose ComRemoveFrom Current Component [mFix]\n"
               "  press btmBegin\n"
               "end\n",
               "Brevanto/Remove Error Handler Code");
  }
  std::string Format(const Fixture& fixture) {
    return Run(fixture,
               "form frmFormatText\n"
               "  choose ComModule Current Component [mFix]\n"
               "  press btmRun\n"
               "end\n",
               "Brevanto/Code Formatter", false);
  }

  std::string Run(const Fixture& fixture, const std::string& form, const std::string& command,
                  bool mayName = true) {
    const bool answer = mayName && !fixture.named.empty();
    Play(form + (answer ? "answer OK\n" : "") + "click " + command + "\nsave\n");
    const std::string text = testkit::ReadFile(mFolder / "Fix" / "mFix.bas");
    return text.substr(text.find("\r\n") + 2);
  }

  testkit::ScratchFolder mScratch{"bv-handler-fixtures"};
  const std::filesystem::path& mFolder = mScratch.Path();
  std::ostringstream mOut;
  std::unique_ptr<Player> mPlayer;
};

bool Holds(const std::string& code, const std::string& line) {
  return ("\r\n" + code).find("\r\n" + line + "\r\n") != std::string::npos;
}

// The line numbers the lines of the code begin with.
std::set<std::string> LineNumbers(const std::string& code) {
  std::set<std::string> numbers;
  for (size_t at = 0; at < code.size();) {
    const size_t end = code.find("\r\n", at);
    const std::string line = code.substr(at, end - at);
    size_t digits = 0;
    while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
    if (digits > 0) numbers.insert(line.substr(0, digits));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return numbers;
}

TEST_F(ErrorHandlerFixturesTest, EverySchemeKeepsTheMeaningOfEachShape) {
  const vb::Date morning{vb::DateSerial(2024, 3, 1).serial + vb::TimeSerial(9, 15, 0).serial};
  const vb::Date evening{vb::DateSerial(2024, 3, 2).serial + vb::TimeSerial(18, 40, 30).serial};
  for (const Fixture& fixture : kFixtures) {
    SCOPED_TRACE(fixture.what);
    Open(fixture);
    const std::string removedAlone = Remove(fixture);
    for (const char* scheme : kSchemes) {
      SCOPED_TRACE(scheme);
      const std::string marker = "'errMarker: " + std::string(scheme) + "\r\n";
      mOut.str("");

      // Inserted, inserted again a day later, removed, formatted.
      Open(fixture);
      vb::PinNow(morning);
      const std::string inserted = Insert(fixture, scheme);
      vb::PinNow(evening);
      EXPECT_EQ(Insert(fixture, scheme), inserted);
      const std::string removed = Remove(fixture);
      EXPECT_EQ(removed, marker + removedAlone);
      const std::string removedFormatted = Format(fixture);

      // Inserted, formatted, removed, formatted.
      Open(fixture);
      Insert(fixture, scheme);
      const std::string formatted = Format(fixture);
      const std::string formattedRemoved = Remove(fixture);
      EXPECT_EQ(Format(fixture), removedFormatted);

      for (const std::string* code : {&inserted, &removed, &formatted, &formattedRemoved}) {
        EXPECT_THAT(testkit::CompileProblems(*code, testkit::Reads::kProcedures), IsEmpty())
            << *code;
      }
      for (const std::string& line : fixture.staying) {
        EXPECT_TRUE(Holds(inserted, line)) << line << " in\n" << inserted;
        EXPECT_TRUE(Holds(removed, line)) << line << " in\n" << removed;
      }
      if (!fixture.named.empty()) {
        for (const std::string& named : fixture.named) EXPECT_THAT(mOut.str(), HasSubstr(named));
        EXPECT_THAT(LineNumbers(formattedRemoved), ::testing::Not(IsEmpty())) << formattedRemoved;
      } else {
        // No number of a scheme's is left behind: only the user's own stay.
        EXPECT_THAT(LineNumbers(formattedRemoved), ::testing::IsSubsetOf(LineNumbers(fixture.code)))
            << formattedRemoved;
      }
    }
  }
}

}  // namespace
}  // namespace host
