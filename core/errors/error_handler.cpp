/*
 * Keeps the add-in's error-handling settings, a reusable call stack and a trace log, and turns the
 * pending error into a report. As the action bits say, that report goes to the error log, the
 * event log, a message box and the error dialog. Traced procedures call CallStackPush on entry and
 * CallStackPop on exit, and with tracing on each call can write one stamped line. HandleError
 * returns the answer of the last interactive action it ran. A failed write, and any vb::Error
 * raised while handling, surfaces as the class's component failure.
 */
#include "core/errors/error_handler.h"

#include <cstdio>
#include <fstream>

#include "core/errors/frm_error_message.h"
#include "core/errors/globals.h"
#include "platform/forms/msgbox.h"
#include "platform/system/files.h"
#include "platform/system/services.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"

namespace brevanto {

namespace {
constexpr const char* kCrLf = "\r\n";
constexpr const char* kSource = "Brevanto.CErrorHandler";
// The identifier of the error entries the service writes to the application event log.
constexpr sys::DWORD kEventId = 1;

// Appends one piece of text to a log, opening and closing the file for it, so that no log stays
// open between lines. False when the file cannot be opened or written.
bool AppendToFile(const std::string& path, const std::string& text) {
  // Append mode adds to the end, and binary mode keeps the "\r\n" line ends exactly as given.
  std::ofstream out(sys::NativePath(path), std::ios::binary | std::ios::app);
  if (!out) return false;
  out << text;
  out.close();
  // Checked after close, so a write that fails only when flushed still counts as a failure.
  return static_cast<bool>(out);
}
}  // namespace

std::string ReportTimestamp() {
  vb::Date now = vb::Now();
  return vb::FormatShortDate(now) + " - " + vb::FormatLongTime(now);
}

CErrorHandler::CErrorHandler() {
  // The extended version record first; a system that does not know it gets the basic one.
  sys::OsVersionInfo info;
  info.osVersionInfoSize = sys::kOsVersionInfoExSize;
  bool known = sys::GetVersionEx(&info);
  if (!known) {
    info = sys::OsVersionInfo{};
    info.osVersionInfoSize = sys::kOsVersionInfoSize;
    known = sys::GetVersionEx(&info);
  }
  // When neither record can be read the service counts as outside the NT family, and HandleError
  // then skips the event log.
  mNtFamily = known && info.platformId == sys::VER_PLATFORM_WIN32_NT;
}

void CErrorHandler::Raise(int32_t block, const char* description) const {
  vb::RaiseObjectError(block, description, kSource);
}

void CErrorHandler::RaiseFailure() const {
  Raise(kComponentFailure, "CErrorHandler component failure");
}

void CErrorHandler::Init(int32_t errorHandlerActions, const std::string& errorLogFile,
                         bool callStackEnabled, bool tracingEnabled, int32_t tracingFlags,
                         const std::string& tracingLogFile) {
  // A failed check ends Init at once: what was stored before it stays changed.
  ErrorHandlerActions(errorHandlerActions);
  ErrorLogFile(errorLogFile);
  mCallStackEnabled = callStackEnabled;
  mTracingEnabled = tracingEnabled;
  TracingFlags(tracingFlags);
  TracingLogFile(tracingLogFile);
}

void CErrorHandler::ErrorHandlerActions(int32_t value) {
  // 1 to 15 is any non-empty mix of the four action bits; 0 and 16 are rejected.
  if (value < 1 || value > 15) Raise(kInvalidActions, "Invalid error handler actions");
  mErrorHandlerActions = value;
}

void CErrorHandler::ErrorLogFile(const std::string& value) {
  if (value.empty()) Raise(kInvalidFileName, "Invalid file name");
  mErrorLogFile = value;
}

void CErrorHandler::TracingFlags(int32_t value) {
  // Only bit 2 decides whether AppendTraceLine writes, so 1 writes nothing and 3 writes like 2.
  if (value < 1 || value > 3) Raise(kInvalidTracingFlags, "Invalid tracing flags");
  mTracingFlags = value;
}

void CErrorHandler::TracingLogFile(const std::string& value) {
  if (value.empty()) Raise(kInvalidFileName, "Invalid file name");
  mTracingLogFile = value;
}

void CErrorHandler::AppendTraceLine(std::string_view what, std::string_view procName) {
  if (!mTracingEnabled || (mTracingFlags & 2) == 0) return;
  std::string line = ReportTimestamp();
  line.append(what).append(procName).append(kCrLf);
  if (!AppendToFile(mTracingLogFile, line)) RaiseFailure();
}

void CErrorHandler::CallStackPush(std::string_view procName, std::string_view tag) {
  // Slots above mDepth are overwritten with assign, so a clear or pop never frees their strings.
  if (mDepth == mNames.size()) {
    mNames.emplace_back(procName);
    mTags.emplace_back(tag);
  } else {
    mNames[mDepth].assign(procName);
    mTags[mDepth].assign(tag);
  }
  // The depth is raised before the trace line, so a failed write still leaves the entry pushed.
  ++mDepth;
  AppendTraceLine(" --- Entered routine: ", mNames[mDepth - 1]);
}

void CErrorHandler::CallStackPop() {
  if (mDepth == 0) return;
  // A pop whose trace line fails has not yet removed its entry.
  AppendTraceLine(" --- Exited routine: ", mNames[mDepth - 1]);
  --mDepth;
}

void CErrorHandler::CallStackClear() {
  // Nothing happens while the stack is off; otherwise only the depth is reset.
  if (!mCallStackEnabled) return;
  mDepth = 0;
}

void CErrorHandler::Clear(bool deleteErrorLog, bool deleteTracingLog) {
  // A log that cannot be deleted (missing, locked) is passed over without a report.
  if (!mErrorLogFile.empty() && deleteErrorLog) std::remove(sys::NativePath(mErrorLogFile).c_str());
  if (!mTracingLogFile.empty() && deleteTracingLog)
    std::remove(sys::NativePath(mTracingLogFile).c_str());
}

std::string CErrorHandler::GetCallStack(int indent, bool withTags) const {
  std::string text;
  // The loop counts down from the newest entry and puts "\r\n" before each entry but the first, so
  // the text has no trailing line end and an empty stack gives "".
  for (size_t i = mDepth; i-- > 0;) {
    if (i + 1 != mDepth) text += kCrLf;
    text.append(static_cast<size_t>(indent), ' ');
    text += mNames[i];
    if (withTags) text += "(" + mTags[i] + ")";
  }
  return text;
}

int32_t CErrorHandler::HandleError(const std::string& procName) {
  try {
    const vb::ErrObject& err = vb::Err();
    mErrorDescription = err.Description;
    mErrorNumber = err.Number;
    mErrorLine = err.Erl;

    // A given name wins; otherwise the top of the stack is used when the stack is on and not
    // empty.
    std::string routine = "Unknown";
    if (!procName.empty())
      routine = procName;
    else if (mCallStackEnabled && mDepth > 0)
      routine = mNames[mDepth - 1];

    std::string report = ReportTimestamp() + kCrLf;
    report += "\tError: " + std::to_string(mErrorNumber) + ", (" + mErrorDescription + ")" + kCrLf;
    report += "\tin " + routine + " at line " + std::to_string(mErrorLine) + kCrLf;
    report += kCrLf;
    report += std::string("The call stack is:") + kCrLf;
    // The stack is listed whether or not it is enabled, and each empty tag shows as "()".
    report += GetCallStack(20, true);

    // The answer stays abandon when neither the message box nor the dialog runs.
    int32_t answer = kAbandon;
    if (mErrorHandlerActions & kActionErrorLog) {
      // The extra "\r\n" leaves a blank line between reports in the log.
      if (!AppendToFile(mErrorLogFile, report + kCrLf)) RaiseFailure();
    }
    if ((mErrorHandlerActions & kActionEventLog) && mNtFamily) {
      sys::ReportEvent(kAppTitle, sys::EventType::Error, kEventId, report);
    }
    if (mErrorHandlerActions & kActionMessageBox) {
      // Abort gives abandon, Retry gives retry and any other reply gives continue; a dialog run
      // after the box overrides its answer.
      switch (forms::MsgBox(report, forms::vbAbortRetryIgnore, kAppTitle)) {
        case forms::vbAbort:
          answer = kAbandon;
          break;
        case forms::vbRetry:
          answer = kRetry;
          break;
        default:
          answer = kContinue;
          break;
      }
    }
    if (mErrorHandlerActions & kActionDialog) answer = ShowErrorDialog(report);
    return answer;
  } catch (const vb::Error& e) {
    // A component failure raised above, such as a failed log write, passes on unchanged; any other
    // vb::Error becomes one.
    if (e.Number() == vb::ObjectErrorNumber(kComponentFailure)) throw;
    RaiseFailure();
  }
}

int32_t CErrorHandler::ShowErrorDialog(const std::string& report) {
  std::string tag = ShowErrorReport(report, mSupportMail);
  // Any tag other than "ABORT" or "RETRY" means continue.
  if (tag == "ABORT") return kAbandon;
  if (tag == "RETRY") return kRetry;
  return kContinue;
}

}  // namespace brevanto
