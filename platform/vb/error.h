#pragma once
// Run-time errors as VB raises them: a number, a description and a source.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vb {

// Base of the numbered errors that a class raises: vbObjectError.
inline constexpr int32_t kObjectError = -2147221504;

// The run-time error numbers the add-in tests for.
namespace err {
inline constexpr int32_t kInvalidProcedureCall = 5;
inline constexpr int32_t kOverflow = 6;
inline constexpr int32_t kOutOfMemory = 7;
inline constexpr int32_t kSubscriptOutOfRange = 9;
inline constexpr int32_t kTypeMismatch = 13;
inline constexpr int32_t kSubOrFunctionNotDefined = 35;
inline constexpr int32_t kFileNotFound = 53;
inline constexpr int32_t kFileAlreadyOpen = 55;
inline constexpr int32_t kFileAlreadyExists = 58;
inline constexpr int32_t kBadFileNameOrNumber = 52;
inline constexpr int32_t kDiskFull = 61;
inline constexpr int32_t kPermissionDenied = 70;
inline constexpr int32_t kPathNotFound = 76;
inline constexpr int32_t kPathFileAccessError = 75;
inline constexpr int32_t kObjectVariableNotSet = 91;
inline constexpr int32_t kInvalidUseOfNull = 94;
inline constexpr int32_t kInvalidPropertyValue = 380;
inline constexpr int32_t kKeyAlreadyAssociated = 457;
inline constexpr int32_t kProjectLocked = 50289;
}  // namespace err

// The description VB gives a run-time error number ("Subscript out of range" for 9, ...);
// "Application-defined or object-defined error" for a number it does not know.
std::string DefaultDescription(int32_t number);

class Error : public std::runtime_error {
 public:
  Error(int32_t number, std::string description, std::string source = {});
  explicit Error(int32_t number);

  int32_t Number() const noexcept { return mNumber; }
  const std::string& Description() const noexcept { return mDescription; }
  const std::string& Source() const noexcept { return mSource; }

 private:
  int32_t mNumber;
  std::string mDescription;
  std::string mSource;
};

// Err.Raise: throws vb::Error. With an empty description the number's own text is used.
[[noreturn]] void Raise(int32_t number, std::string description = {}, std::string source = {});

// The number a class raises for an error of its block: the object-error base plus the block.
constexpr int32_t ObjectErrorNumber(int32_t block) {
  return kObjectError + block;
}

// Raises the numbered error of a class's block, with "Brevanto.<className>" style source.
[[noreturn]] void RaiseObjectError(int32_t block, std::string description, std::string source);

// VB's Err object: the pending error of the running procedure. A traced procedure's error path
// fills it from the caught vb::Error before it asks the error service what to do, and clears it
// when the procedure retries or resumes.
struct ErrObject {
  int32_t Number = 0;
  std::string Description;
  std::string Source;
  int32_t Erl = 0;  // the last numbered line that ran; the add-in's procedures have none

  void Clear();
  void Set(const Error& e);
};
ErrObject& Err();

}  // namespace vb
