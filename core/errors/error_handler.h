#pragma once
// CErrorHandler: the add-in's one error and call-stack tracing service.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto {

class CErrorHandler {
 public:
  // Blocks of this class's numbered errors (raised as vbObjectError + block).
  static constexpr int32_t kInvalidFileName = 17401;
  static constexpr int32_t kInvalidActions = 17402;
  static constexpr int32_t kInvalidTracingFlags = 17403;
  static constexpr int32_t kComponentFailure = 17404;

  // Action bits, processed by HandleError in the order 2, 4, 1, 8.
  static constexpr int32_t kActionMessageBox = 1;
  static constexpr int32_t kActionErrorLog = 2;
  static constexpr int32_t kActionEventLog = 4;
  static constexpr int32_t kActionDialog = 8;

  // Answers of HandleError.
  static constexpr int32_t kAbandon = 0;
  static constexpr int32_t kRetry = 1;
  static constexpr int32_t kContinue = 2;

  CErrorHandler();

  const std::string& SupportMail() const { return mSupportMail; }
  void SupportMail(std::string value) { mSupportMail = std::move(value); }

  void Init(int32_t errorHandlerActions, const std::string& errorLogFile, bool callStackEnabled,
            bool tracingEnabled, int32_t tracingFlags, const std::string& tracingLogFile);

  bool CallStackEnabled() const { return mCallStackEnabled; }
  void CallStackEnabled(bool value) { mCallStackEnabled = value; }
  const std::string& ErrorDescription() const { return mErrorDescription; }
  void ErrorDescription(std::string value) { mErrorDescription = std::move(value); }
  int32_t ErrorHandlerActions() const { return mErrorHandlerActions; }
  void ErrorHandlerActions(int32_t value);
  int32_t ErrorLine() const { return mErrorLine; }
  void ErrorLine(int32_t value) { mErrorLine = value; }
  const std::string& ErrorLogFile() const { return mErrorLogFile; }
  void ErrorLogFile(const std::string& value);
  int32_t ErrorNumber() const { return mErrorNumber; }
  void ErrorNumber(int32_t value) { mErrorNumber = value; }
  const std::string& Tag() const { return mTag; }
  void Tag(std::string value) { mTag = std::move(value); }
  bool TracingEnabled() const { return mTracingEnabled; }
  void TracingEnabled(bool value) { mTracingEnabled = value; }
  int32_t TracingFlags() const { return mTracingFlags; }
  void TracingFlags(int32_t value);
  const std::string& TracingLogFile() const { return mTracingLogFile; }
  void TracingLogFile(const std::string& value);

  void CallStackClear();
  void CallStackPop();
  void CallStackPush(std::string_view procName, std::string_view tag);
  void Clear(bool deleteErrorLog, bool deleteTracingLog);
  // Acts on the pending error (vb::Err()) as the action bits say and answers 0 abandon,
  // 1 retry or 2 continue.
  int32_t HandleError(const std::string& procName);

  // The entries of the call stack, oldest first (names and tags).
  std::span<const std::string> CallStackNames() const { return {mNames.data(), mDepth}; }
  std::span<const std::string> CallStackTags() const { return {mTags.data(), mDepth}; }
  bool IsNtFamily() const { return mNtFamily; }

 private:
  int32_t ShowErrorDialog(const std::string& report);
  std::string GetCallStack(int indent, bool withTags) const;
  void AppendTraceLine(std::string_view what, std::string_view procName);
  [[noreturn]] void Raise(int32_t block, const char* description) const;
  [[noreturn]] void RaiseFailure() const;

  bool mCallStackEnabled = false;
  bool mTracingEnabled = false;
  int32_t mErrorHandlerActions = 1;
  int32_t mTracingFlags = 0;
  int32_t mErrorNumber = 0;
  int32_t mErrorLine = 0;
  std::string mErrorLogFile = "Error Log.txt";
  std::string mTracingLogFile = "Tracing Log.txt";
  std::string mTag;
  std::string mErrorDescription;
  std::string mSupportMail;
  bool mNtFamily = false;
  // Every traced procedure pushes and pops an entry: the entries below mDepth are the stack,
  // and the strings above it keep their storage for the next pushes.
  std::vector<std::string> mNames;
  std::vector<std::string> mTags;
  size_t mDepth = 0;
};

// The date and time that head every report and trace line: the short date, " - ", the time.
std::string ReportTimestamp();

}  // namespace brevanto
