#include "core/errors/traced.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/errors/error_handler.h"
#include "platform/forms/control.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/user.h"
#include "platform/vb/error.h"
#include "testing/addin_world.h"

namespace brevanto {
namespace {

class TracedTest : public testing::CoreTest {
 protected:
  // The person answers the next error dialogs with these buttons.
  static void Answers(std::initializer_list<const char*> buttons) {
    for (const char* button : buttons) forms::User::Get().ForForm("frmErrorMessage").Press(button);
  }
  std::vector<std::string> Stack() const {
    const auto names = gErrorHandler->CallStackNames();
    return {names.begin(), names.end()};
  }
};

TEST_F(TracedTest, RetryRunsTheFailingStatementAgainUntilItPasses) {
  Answers({"btnRetry", "btnRetry", "btnRetry"});
  int before = 0, failing = 0, after = 0;
  std::vector<size_t> depthSeen;

  const Outcome outcome = TracedProc("mFunctions", "Sample")
                              .Run({
                                  [&] { ++before; },
                                  [&] {
                                    depthSeen.push_back(Stack().size());
                                    if (++failing <= 3) vb::Raise(5);
                                  },
                                  [&] { ++after; },
                              });

  EXPECT_EQ(outcome, Outcome::Completed);
  EXPECT_EQ(before, 1);
  EXPECT_EQ(failing, 4);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(depthSeen, (std::vector<size_t>{1, 1, 1, 1}));
  EXPECT_TRUE(Stack().empty());
  EXPECT_EQ(vb::Err().Number, 0);  // the error was cleared
  EXPECT_EQ(forms::User::Get().PendingScripts("frmErrorMessage"), 0u);
}

TEST_F(TracedTest, ContinueGoesOnWithTheNextStatementAlsoInsideALoop) {
  Answers({"btnIgnore", "btnIgnore"});
  std::vector<int> done;
  bool reachedEnd = false;

  TracedProc proc("mGlobals", "Loop");
  proc.Run({
      [&] {
        for (int i = 1; i <= 4; ++i) {
          proc.Do([&] {
            if (i == 2) vb::Raise(9);
            done.push_back(i);
          });
        }
      },
      [&] { vb::Raise(13); },
      [&] { reachedEnd = true; },
  });

  EXPECT_EQ(done, (std::vector<int>{1, 3, 4}));
  EXPECT_TRUE(reachedEnd);
  EXPECT_TRUE(Stack().empty());
  EXPECT_EQ(gErrorHandler->ErrorNumber(), 13);
}

// A body shared by several procedures runs the statements each one gives it as one step: each
// statement is passed over on its own, and one that exits leaves the whole procedure.
TEST_F(TracedTest, StatementsGivenToAStepFailAndExitOneByOne) {
  Answers({"btnIgnore"});
  std::vector<int> done;
  bool ranPastExit = false;

  TracedProc proc("mFunctions", "Shared");
  const Outcome outcome = proc.Run({
      [&] {
        return proc.Do({
            [&] { vb::Raise(5); },
            [&] { done.push_back(2); },
            [&] { return Flow::Exit; },
            [&] { done.push_back(4); },
        });
      },
      [&] { ranPastExit = true; },
  });

  EXPECT_EQ(outcome, Outcome::Exited);
  EXPECT_EQ(done, (std::vector<int>{2}));
  EXPECT_FALSE(ranPastExit);
  EXPECT_TRUE(Stack().empty());
  EXPECT_EQ(forms::User::Get().PendingScripts("frmErrorMessage"), 0u);
}

TEST_F(TracedTest, AbandonClearsTheStackAndTheCallerGoesOn) {
  Answers({"btnAbort"});
  std::vector<size_t> outerDepth;
  auto inner = [&]() -> int32_t {
    int32_t result = 0;
    TracedProc("mFunctions", "Inner")
        .Run({
            [&] { result = 7; },
            [&] { vb::Raise(11, "Division by zero"); },
            [&] { result = 99; },
        });
    return result;  // the value it held when it was abandoned
  };

  int32_t got = -1;
  bool callerWentOn = false;
  const Outcome outcome = TracedProc("Connect", "Outer")
                              .Run({
                                  [&] { outerDepth.push_back(Stack().size()); },
                                  [&] { got = inner(); },
                                  [&] {
                                    outerDepth.push_back(Stack().size());
                                    callerWentOn = true;
                                  },
                              });

  EXPECT_EQ(outcome, Outcome::Completed);
  EXPECT_EQ(got, 7);
  EXPECT_TRUE(callerWentOn);
  // Cleared by the abandon; the caller's pop later finds an empty stack and does nothing.
  EXPECT_EQ(outerDepth, (std::vector<size_t>{1, 0}));
  EXPECT_TRUE(Stack().empty());
}

TEST_F(TracedTest, EarlyExitPopsAndReportNamesTheQualifiedProcedure) {
  gErrorHandler->ErrorHandlerActions(CErrorHandler::kActionErrorLog);  // abandons, writes a log
  bool ranPastExit = false;
  const Outcome exited = TracedProc("Connect", "ShowSettings")
                             .Run({
                                 [&] { return Flow::Exit; },
                                 [&] { ranPastExit = true; },
                             });
  EXPECT_EQ(exited, Outcome::Exited);
  EXPECT_FALSE(ranPastExit);
  EXPECT_TRUE(Stack().empty());

  const Outcome abandoned = TracedProc("Connect", "ShowSettings").Run([] { vb::Raise(5); });
  EXPECT_EQ(abandoned, Outcome::Abandoned);
  const std::string log = testing::ReadFile(mFolder.File("Error Log.txt"));
  EXPECT_NE(log.find("\tin Brevanto.Connect.ShowSettings at line 0\r\n"), std::string::npos);
  EXPECT_NE(log.find("                    Brevanto.Connect.ShowSettings()"), std::string::npos);
}

TEST_F(TracedTest, AnErrorInTheErrorPathLeavesToTheCaller) {
  // The error log cannot be written: HandleError itself fails with 17404.
  std::filesystem::create_directory(mFolder.File("blocked"));
  gErrorHandler->ErrorLogFile(mFolder.File("blocked"));
  gErrorHandler->ErrorHandlerActions(CErrorHandler::kActionErrorLog | CErrorHandler::kActionDialog);

  int innerAfter = 0;
  auto inner = [&] {
    TracedProc("mFunctions", "Inner").Run({[] { vb::Raise(5); }, [&] { ++innerAfter; }});
  };
  // The caller's own error path meets the same failure and passes it on too.
  EXPECT_OBJECT_ERROR(TracedProc("Connect", "Outer").Run(inner), 17404,
                      "CErrorHandler component failure", "Brevanto.CErrorHandler");
  EXPECT_EQ(innerAfter, 0);
  // Both left from their error paths, without popping.
  EXPECT_EQ(Stack(),
            (std::vector<std::string>{"Brevanto.Connect.Outer", "Brevanto.mFunctions.Inner"}));
  gErrorHandler->CallStackClear();

  // A caller whose own error path works handles the error that came out of the callee's.
  gErrorHandler->ErrorHandlerActions(CErrorHandler::kActionDialog);
  Answers({"btnIgnore"});
  int outerAfter = 0;
  TracedProc("Connect", "Outer")
      .Run({
          [&] {
            // Only while the callee runs is the log out of reach.
            struct LogBack {
              ~LogBack() { gErrorHandler->ErrorHandlerActions(CErrorHandler::kActionDialog); }
            } logBack;
            gErrorHandler->ErrorHandlerActions(CErrorHandler::kActionErrorLog);
            inner();
          },
          [&] { ++outerAfter; },
      });
  EXPECT_EQ(outerAfter, 1);
  EXPECT_EQ(gErrorHandler->ErrorNumber(), vb::ObjectErrorNumber(17404));
  EXPECT_EQ(innerAfter, 0);
}

TEST_F(TracedTest, TheStackHoldsEveryNameWhole) {
  // Around the length up to which a name is held in place.
  for (size_t length : {0, 1, 76, 77, 78, 300}) {
    const std::string procedure(length, 'p');
    std::vector<std::string> seen;
    TracedProc("m", procedure).Run([&] { seen = Stack(); });
    EXPECT_EQ(seen, std::vector<std::string>{"Brevanto.m." + procedure}) << length;
  }
}

TEST_F(TracedTest, WithoutTheServiceTheErrorGoesToTheCallerAsItIs) {
  gErrorHandler.reset();
  try {
    TracedProc("mFunctions", "Alone").Run([] { vb::Raise(9, "Subscript out of range", "X"); });
    ADD_FAILURE() << "no error";
  } catch (const vb::Error& e) {
    EXPECT_EQ(e.Number(), 9);
    EXPECT_EQ(e.Source(), "X");
  }
}

TEST_F(TracedTest, ReportingHandlersShowTheErrorAndGoOn) {
  forms::TranscriptLog transcript;
  forms::User::Get().Answer("OK");
  bool after = false;
  TracedProc::Reporting("Brevantix.clsEventCODE.RunTimer")
      .Run({
          [] { vb::Raise(91, "Object variable or With block variable not set"); },
          [&] { after = true; },
      });
  EXPECT_TRUE(after);
  ASSERT_EQ(transcript.Entries().size(), 1u);
  EXPECT_EQ(transcript.Entries()[0].text,
            "Object variable or With block variable not set\r\nin "
            "Brevantix.clsEventCODE.RunTimer at line 0");
  EXPECT_EQ(transcript.Entries()[0].title, "Brevanto");
  EXPECT_TRUE(Stack().empty());  // these handlers do not register themselves
}

TEST_F(TracedTest, OutermostStopsWhatNobodyHandledButNotTheScript) {
  forms::TranscriptLog transcript;
  forms::User::Get().Answer("OK");
  Outermost("Brevanto.Connect.OnConnection", [] { vb::Raise(5, "Broken"); });
  ASSERT_EQ(transcript.Entries().size(), 1u);
  EXPECT_EQ(transcript.Entries()[0].text, "Broken\r\nin Brevanto.Connect.OnConnection");

  // A user with no answer ends the test: that is no error of the add-in's to swallow.
  EXPECT_THROW(Outermost("x", [] { forms::MsgBox("Nobody answers"); }), forms::ScriptError);
  EXPECT_THROW(TracedProc("A", "B").Run([] { forms::MsgBox("Nobody answers"); }),
               forms::ScriptError);
}

TEST_F(TracedTest, EndingOnErrorTellsTheErrorAndLeavesAsAnEarlyExit) {
  forms::TranscriptLog transcript;
  forms::User::Get().Answer("OK");
  bool after = false;
  size_t depth = 0;
  const Outcome outcome = TracedProc::EndingOnError("Connect", "Popup",
                                                    [](const vb::Error& e) {
                                                      return "Failed " +
                                                             std::to_string(e.Number()) + " " +
                                                             e.Description();
                                                    })
                              .Run({
                                  [&] { depth = Stack().size(); },
                                  [] { vb::Raise(5, "Broken"); },
                                  [&] { after = true; },
                              });
  EXPECT_EQ(outcome, Outcome::Exited);
  EXPECT_EQ(depth, 1u);
  EXPECT_FALSE(after);
  EXPECT_TRUE(Stack().empty());  // popped as on any exit
  EXPECT_EQ(vb::Err().Number, 0);
  ASSERT_EQ(transcript.Entries().size(), 1u);
  EXPECT_EQ(transcript.Entries()[0].text, "Failed 5 Broken");
  EXPECT_EQ(transcript.Entries()[0].title, "Brevanto");
  EXPECT_EQ(transcript.Entries()[0].style, forms::vbOKOnly);
}

TEST_F(TracedTest, TheMemberGuardPassesTheClassesOwnErrorsAndNamesEveryOtherFailure) {
  constexpr ClassErrors kErrors{.source = "Brevanto.CSample",
                                .firstOwn = 17001,
                                .lastOwn = 17003,
                                .failureBlock = 17004,
                                .failureDescription = "CSample component failure"};
  EXPECT_EQ(Guarded(kErrors, [] { return 42; }), 42);
  struct Case {
    std::function<void()> body;
    int32_t number;
    const char* description;
    const char* source;
  } cases[] = {
      {[] { vb::RaiseObjectError(17002, "Own", "Brevanto.CSample"); }, vb::ObjectErrorNumber(17002),
       "Own", "Brevanto.CSample"},
      // A block of the class's from another source, a block outside the range, a run-time error
      // of the platform and a failure of the library all become the component failure, which
      // tells the cause.
      {[] { vb::RaiseObjectError(17002, "Other", "Brevanto.COther"); },
       vb::ObjectErrorNumber(17004), "CSample component failure: Other", "Brevanto.CSample"},
      {[] { vb::RaiseObjectError(17009, "Far", "Brevanto.CSample"); }, vb::ObjectErrorNumber(17004),
       "CSample component failure: Far", "Brevanto.CSample"},
      {[] { vb::Raise(53); }, vb::ObjectErrorNumber(17004),
       "CSample component failure: File not found", "Brevanto.CSample"},
      {[] { throw std::bad_alloc(); }, vb::ObjectErrorNumber(17004),
       "CSample component failure: Out of memory", "Brevanto.CSample"},
  };
  for (const Case& c : cases) {
    try {
      Guarded(kErrors, c.body);
      ADD_FAILURE() << "no error";
    } catch (const vb::Error& e) {
      EXPECT_EQ(e.Number(), c.number) << c.description;
      EXPECT_EQ(e.Description(), c.description);
      EXPECT_EQ(e.Source(), c.source);
    }
  }
  // A member that knows what it worked on names it before the cause; the failure of a member it
  // called, already told that way, is passed on in its words.
  auto where = [] { return std::string("in the file 'C:\\Data\\x.mdb'"); };
  const std::string told = "CSample component failure in the file 'C:\\Data\\x.mdb': Disk full";
  for (auto body :
       {std::function<void()>([] { vb::Raise(61, "Disk full"); }),
        std::function<void()>([&] { Guarded(kErrors, where, [] { vb::Raise(61); }); })}) {
    try {
      Guarded(kErrors, where, body);
      ADD_FAILURE() << "no error";
    } catch (const vb::Error& e) {
      EXPECT_EQ(e.Number(), vb::ObjectErrorNumber(17004));
      EXPECT_EQ(e.Description(), told);
    }
  }
  // A cause that names the file already does not hear it twice.
  try {
    Guarded(kErrors, where, [] { vb::Raise(61, "The file 'C:\\Data\\x.mdb' is full"); });
    ADD_FAILURE() << "no error";
  } catch (const vb::Error& e) {
    EXPECT_EQ(e.Description(), "CSample component failure: The file 'C:\\Data\\x.mdb' is full");
  }
  // The scripted user's refusal is nobody's error.
  EXPECT_THROW(Guarded(kErrors, [] { forms::MsgBox("Nobody answers"); }), forms::ScriptError);
  EXPECT_THROW(ResumeNext([] { forms::MsgBox("Nobody answers"); }), forms::ScriptError);
}

TEST_F(TracedTest, EveryFailureIsSeenAsARunTimeError) {
  EXPECT_EQ(AsVbError(vb::Error(91, "Not set", "X")).Source(), "X");
  EXPECT_EQ(AsVbError(std::bad_alloc()).Number(), vb::err::kOutOfMemory);
  const vb::Error other = AsVbError(std::runtime_error("disk on fire"));
  EXPECT_EQ(other.Number(), vb::err::kInvalidProcedureCall);
  EXPECT_EQ(other.Description(), "disk on fire");
}

}  // namespace
}  // namespace brevanto
