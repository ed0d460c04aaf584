/*
 * Tests CErrorHandler mostly through the global service gErrorHandler. The tests cover the report
 * text written to the error log, the routine name and stack listing, the message box and dialog
 * answers, event-log entries, trace lines, write failures, Init's order of checks, and the
 * call-stack clear. Pending sets vb::Err() as a traced procedure's error path would. The test
 * world fixes the clock, so every report and trace line begins with kStamp, and the default log
 * names land in mFolder.
 */
#include "core/errors/error_handler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/forms/msgbox.h"
#include "platform/forms/user.h"
#include "platform/system/services.h"
#include "platform/vb/error.h"
#include "testing/addin_world.h"

namespace brevanto {
namespace {

constexpr const char* kSource = "Brevanto.CErrorHandler";
constexpr const char* kStamp = "3/14/2026 - 9:26:53 AM";
// This matches the indent HandleError passes to GetCallStack.
const std::string kIndent(20, ' ');

class ErrorHandlerTest : public testing::CoreTest {
 protected:
  // This is the global service the add-in uses, not a fresh instance.
  CErrorHandler& Service() { return *gErrorHandler; }

  // The pending error as a traced procedure's error path leaves it.
  static void Pending(int32_t number, const std::string& description) {
    vb::Err().Set(vb::Error(number, description, "Brevanto"));
  }

  std::string ErrorLog() const { return testing::ReadFile(mFolder.File("Error Log.txt")); }
  std::string TraceLog() const { return testing::ReadFile(mFolder.File("Tracing Log.txt")); }
};

TEST_F(ErrorHandlerTest, ReportWithAnEmptyStackNamesUnknownAndEndsAfterTheHeading) {
  Service().ErrorHandlerActions(CErrorHandler::kActionErrorLog);
  Pending(13, "Type mismatch");

  // With only the error-log bit no interactive action runs, so the answer is abandon.
  EXPECT_EQ(Service().HandleError(""), CErrorHandler::kAbandon);

  // An empty stack adds nothing after the heading line, and the log appends one more "\r\n".
  const std::string report = std::string(kStamp) +
                             "\r\n\tError: 13, (Type mismatch)\r\n\tin Unknown at line 0\r\n\r\n"
                             "The call stack is:\r\n";
  EXPECT_EQ(ErrorLog(), report + "\r\n");
  EXPECT_EQ(Service().ErrorNumber(), 13);
  EXPECT_EQ(Service().ErrorDescription(), "Type mismatch");
  EXPECT_EQ(Service().ErrorLine(), 0);
}

TEST_F(ErrorHandlerTest, ReportListsTheStackNewestFirstAndNamesTheRoutine) {
  Service().ErrorHandlerActions(CErrorHandler::kActionErrorLog);
  Service().CallStackPush("Brevanto.Connect.ShowSettings", "");
  Service().CallStackPush("Brevanto.mFunctions.myBreak", "tag");
  // The newest push is listed first, and the empty tag still shows as "()".
  const std::string stack = "The call stack is:\r\n" + kIndent +
                            "Brevanto.mFunctions.myBreak(tag)\r\n" + kIndent +
                            "Brevanto.Connect.ShowSettings()";

  // -2147204100 is vbObjectError (-2147221504) plus block 17404, and the routine comes from the
  // top of the stack.
  Pending(vb::ObjectErrorNumber(17404), "CErrorHandler component failure");
  Service().HandleError("");
  std::string expected = std::string(kStamp) +
                         "\r\n\tError: -2147204100, (CErrorHandler component failure)\r\n"
                         "\tin Brevanto.mFunctions.myBreak at line 0\r\n\r\n" +
                         stack + "\r\n";

  // A name given wins over the stack; without the stack in use the routine is unknown, but the
  // stack is listed all the same.
  Pending(9, "Subscript out of range");
  Service().HandleError("Given.Name");
  expected += std::string(kStamp) + "\r\n\tError: 9, (Subscript out of range)\r\n" +
              "\tin Given.Name at line 0\r\n\r\n" + stack + "\r\n";
  // The routine falls back to Unknown, but GetCallStack ignores the flag, so the stack is still
  // listed.
  Service().CallStackEnabled(false);
  Service().HandleError("");
  expected += std::string(kStamp) + "\r\n\tError: 9, (Subscript out of range)\r\n" +
              "\tin Unknown at line 0\r\n\r\n" + stack + "\r\n";
  // Three reports are appended to the one log, each followed by a blank line.
  EXPECT_EQ(ErrorLog(), expected);
}

TEST_F(ErrorHandlerTest, MessageBoxAnswersMapToAbandonRetryContinue) {
  forms::TranscriptLog transcript;
  Service().ErrorHandlerActions(CErrorHandler::kActionMessageBox);
  Pending(5, "Invalid procedure call or argument");
  // Each queued reply answers the next box, while the same pending error is handled again.
  const std::pair<const char*, int32_t> cases[] = {
      {"Abort", CErrorHandler::kAbandon},
      {"Retry", CErrorHandler::kRetry},
      {"Ignore", CErrorHandler::kContinue},
  };
  for (const auto& [reply, answer] : cases) {
    forms::User::Get().Answer(reply);
    EXPECT_EQ(Service().HandleError(""), answer) << reply;
  }
  ASSERT_EQ(transcript.Entries().size(), 3u);
  const forms::TranscriptEntry& box = transcript.Entries()[0];
  EXPECT_EQ(box.title, "Brevanto");
  EXPECT_EQ(box.style, forms::vbAbortRetryIgnore);  // no icon
  EXPECT_EQ(box.text.rfind(std::string(kStamp) + "\r\n\tError: 5, (Invalid procedure", 0), 0u);
  // Bit 2 is off, so nothing is written to the error log.
  EXPECT_FALSE(std::filesystem::exists(mFolder.File("Error Log.txt")));
}

TEST_F(ErrorHandlerTest, DialogComesAfterTheMessageBoxAndItsAnswerWins) {
  forms::TranscriptLog transcript;
  // With both bits the box runs first and the dialog second, and the dialog's answer replaces the
  // box's.
  Service().ErrorHandlerActions(CErrorHandler::kActionMessageBox | CErrorHandler::kActionDialog);
  Pending(5, "Invalid procedure call or argument");
  forms::User::Get().Answer("Abort");
  forms::User::Get().ForForm("frmErrorMessage").Press("btnRetry");

  EXPECT_EQ(Service().HandleError(""), CErrorHandler::kRetry);
  const auto lines = transcript.Lines();
  ASSERT_GE(lines.size(), 2u);
  // The transcript shows the order: the message box, then the modal dialog.
  EXPECT_EQ(lines[0].rfind("msgbox", 0), 0u);
  EXPECT_EQ(lines[1].rfind("form frmErrorMessage shown modal", 0), 0u);
}

TEST_F(ErrorHandlerTest, DialogAnswersAndItsCloseBox) {
  Pending(5, "Invalid procedure call or argument");
  // Each button ends in a tag that ShowErrorDialog maps to one answer.
  const std::pair<const char*, int32_t> cases[] = {
      {"btnAbort", CErrorHandler::kAbandon},
      {"btnRetry", CErrorHandler::kRetry},
      {"btnIgnore", CErrorHandler::kContinue},
  };
  for (const auto& [button, answer] : cases) {
    forms::User::Get().ForForm("frmErrorMessage").Press(button);
    EXPECT_EQ(Service().HandleError(""), answer) << button;
  }
  // Closed from its frame, the dialog still holds "ABORT" from its activation.
  forms::User::Get().ForForm("frmErrorMessage").Close();
  EXPECT_EQ(Service().HandleError(""), CErrorHandler::kAbandon);
}

TEST_F(ErrorHandlerTest, EventLogGetsTheReportAsAnErrorEntry) {
  sys::ClearJournal();
  Service().ErrorHandlerActions(CErrorHandler::kActionEventLog);
  Pending(91, "Object variable or With block variable not set");
  // The event log is written only on the NT family, which the test world reports.
  ASSERT_TRUE(Service().IsNtFamily());

  EXPECT_EQ(Service().HandleError("Brevanto.Connect.X"), CErrorHandler::kAbandon);
  const auto journal = sys::Journal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].action, "event");
  EXPECT_EQ(journal[0].target, "Brevanto");
  // The whole report is the entry's detail, including the routine name that was given.
  EXPECT_NE(journal[0].detail.find("\tin Brevanto.Connect.X at line 0\r\n"), std::string::npos);
}

TEST_F(ErrorHandlerTest, TraceLinesAreAppendedOneAtATimeWhenTracingToTheLog) {
  // Neither pop writes anything, since the stack is empty whether tracing is on or off.
  Service().CallStackPop();  // an empty stack: nothing, not even a line
  Service().TracingEnabled(true);
  Service().CallStackPop();
  EXPECT_FALSE(std::filesystem::exists(mFolder.File("Tracing Log.txt")));

  Service().CallStackPush("Brevanto.A.One", "");
  const std::string entered = std::string(kStamp) + " --- Entered routine: Brevanto.A.One\r\n";
  EXPECT_EQ(TraceLog(), entered);

  // The log is closed between lines: one moved away is not written to again.
  std::filesystem::rename(mFolder.File("Tracing Log.txt"), mFolder.File("old.txt"));
  Service().CallStackPop();
  EXPECT_EQ(testing::ReadFile(mFolder.File("old.txt")), entered);
  EXPECT_EQ(TraceLog(), std::string(kStamp) + " --- Exited routine: Brevanto.A.One\r\n");
  EXPECT_TRUE(Service().CallStackNames().empty());

  // Flags 1 ask for debug output, which is not produced; 3 traces like 2.
  std::filesystem::remove(mFolder.File("Tracing Log.txt"));
  // Flag 1 alone writes no line, so the push leaves no file; flag 3 includes bit 2, so the pop
  // writes its line.
  Service().TracingFlags(1);
  Service().CallStackPush("Brevanto.A.Two", "");
  EXPECT_FALSE(std::filesystem::exists(mFolder.File("Tracing Log.txt")));
  Service().TracingFlags(3);
  Service().CallStackPop();
  EXPECT_EQ(TraceLog(), std::string(kStamp) + " --- Exited routine: Brevanto.A.Two\r\n");
}

TEST_F(ErrorHandlerTest, LogsThatCannotBeWrittenAreComponentFailures) {
  // A folder where the logs should be: they cannot be opened.
  std::filesystem::create_directory(mFolder.File("blocked"));
  // A folder cannot be opened as a file for appending, so every write to this log fails.
  Service().TracingLogFile(mFolder.File("blocked"));
  Service().TracingEnabled(true);

  EXPECT_OBJECT_ERROR(Service().CallStackPush("Brevanto.A.One", ""), 17404,
                      "CErrorHandler component failure", kSource);
  EXPECT_EQ(Service().CallStackNames().size(), 1u);  // the push had added its entry
  EXPECT_OBJECT_ERROR(Service().CallStackPop(), 17404, "CErrorHandler component failure", kSource);
  EXPECT_EQ(Service().CallStackNames().size(), 1u);  // the pop had not removed it yet

  Service().ErrorLogFile(mFolder.File("blocked"));
  Service().ErrorHandlerActions(CErrorHandler::kActionErrorLog);
  Pending(5, "Invalid procedure call or argument");
  // The failed error-log write raises inside HandleError and passes out with its own number.
  EXPECT_OBJECT_ERROR(Service().HandleError(""), 17404, "CErrorHandler component failure", kSource);
}

TEST_F(ErrorHandlerTest, InitChecksInOrderAndKeepsWhatWasStoredBeforeAFailure) {
  // A fresh instance, so the values below are the constructor's defaults.
  CErrorHandler service;
  EXPECT_EQ(service.ErrorHandlerActions(), 1);
  EXPECT_EQ(service.TracingFlags(), 0);
  EXPECT_EQ(service.ErrorLogFile(), "Error Log.txt");
  EXPECT_EQ(service.TracingLogFile(), "Tracing Log.txt");

  // Actions are checked first, so 0 is rejected before anything is stored and the call-stack flag
  // stays false.
  EXPECT_OBJECT_ERROR(service.Init(0, "e.txt", true, true, 2, "t.txt"), 17402,
                      "Invalid error handler actions", kSource);
  EXPECT_EQ(service.ErrorHandlerActions(), 1);
  EXPECT_FALSE(service.CallStackEnabled());

  // Here 8 is stored, then the empty log name fails before either boolean is set.
  EXPECT_OBJECT_ERROR(service.Init(8, "", true, true, 2, "t.txt"), 17401, "Invalid file name",
                      kSource);
  EXPECT_EQ(service.ErrorHandlerActions(), 8);
  EXPECT_EQ(service.ErrorLogFile(), "Error Log.txt");
  EXPECT_FALSE(service.CallStackEnabled());

  // Actions, log name and both booleans are stored; 4 is outside 1 to 3, so the flags keep their
  // default 0.
  EXPECT_OBJECT_ERROR(service.Init(8, "e.txt", true, true, 4, "t.txt"), 17403,
                      "Invalid tracing flags", kSource);
  EXPECT_EQ(service.ErrorLogFile(), "e.txt");
  EXPECT_TRUE(service.CallStackEnabled());
  EXPECT_TRUE(service.TracingEnabled());
  EXPECT_EQ(service.TracingFlags(), 0);

  // Flags 2 are stored, then the empty trace-log name fails last and the default file stays.
  EXPECT_OBJECT_ERROR(service.Init(8, "e.txt", true, false, 2, ""), 17401, "Invalid file name",
                      kSource);
  EXPECT_EQ(service.TracingFlags(), 2);
  EXPECT_EQ(service.TracingLogFile(), "Tracing Log.txt");

  // The writers check alike and keep the old value.
  EXPECT_OBJECT_ERROR(service.ErrorHandlerActions(16), 17402, "Invalid error handler actions",
                      kSource);
  EXPECT_OBJECT_ERROR(service.TracingFlags(0), 17403, "Invalid tracing flags", kSource);
  EXPECT_OBJECT_ERROR(service.ErrorLogFile(""), 17401, "Invalid file name", kSource);
  EXPECT_EQ(service.ErrorHandlerActions(), 8);
  EXPECT_EQ(service.TracingFlags(), 2);
  // 15, all four bits, is the largest value accepted.
  service.ErrorHandlerActions(15);
  EXPECT_EQ(service.ErrorHandlerActions(), 15);
}

TEST_F(ErrorHandlerTest, CallStackClearOnlyWhileTheStackIsInUse) {
  Service().CallStackPush("Brevanto.A.One", "");
  Service().CallStackPush("Brevanto.A.Two", "");
  Service().CallStackEnabled(false);
  // With the stack off, CallStackClear leaves both entries in place.
  Service().CallStackClear();
  EXPECT_EQ(Service().CallStackNames().size(), 2u);
  Service().CallStackEnabled(true);
  Service().CallStackClear();
  EXPECT_TRUE(Service().CallStackNames().empty());

  // A stack used again after a clear and a pop holds only what was pushed since.
  Service().CallStackPush("Brevanto.B.Longer", "x");
  Service().CallStackPush("Brevanto.B.Inner", "");
  Service().CallStackPop();
  // Slot 1 held the longer "Brevanto.B.Inner" before "C"; assign replaces the whole string, so
  // nothing of it is left.
  Service().CallStackPush("C", "t");
  const auto names = Service().CallStackNames();
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()),
            (std::vector<std::string>{"Brevanto.B.Longer", "C"}));
  EXPECT_EQ(Service().CallStackTags().back(), "t");
}

TEST_F(ErrorHandlerTest, ClearDeletesTheLogsAskedForAndNeverComplains) {
  Service().TracingEnabled(true);
  Service().CallStackPush("Brevanto.A.One", "");
  Service().ErrorHandlerActions(CErrorHandler::kActionErrorLog);
  Pending(5, "x");
  Service().HandleError("");
  ASSERT_TRUE(std::filesystem::exists(mFolder.File("Error Log.txt")));

  // Only the trace log is asked for, so the error log stays.
  Service().Clear(false, true);
  EXPECT_TRUE(std::filesystem::exists(mFolder.File("Error Log.txt")));
  EXPECT_FALSE(std::filesystem::exists(mFolder.File("Tracing Log.txt")));
  // The failed removal of the already missing trace log is ignored.
  Service().Clear(true, true);  // the trace log is gone already
  EXPECT_FALSE(std::filesystem::exists(mFolder.File("Error Log.txt")));
  // Clear deletes files only, so the call stack keeps its entry.
  EXPECT_EQ(Service().CallStackNames().size(), 1u);
}

}  // namespace
}  // namespace brevanto
