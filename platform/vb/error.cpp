/*
 * Turns VB run-time error numbers into thrown vb::Error exceptions and keeps a per-thread Err
 * object for the pending error. DefaultDescription supplies the text when a raise gives none. The
 * Error constructor picks that text, builds the what() message from it and stores number,
 * description and source. Raise and RaiseObjectError throw such an Error, and ErrObject::Set
 * copies one into the object that Err() returns.
 */
#include "platform/vb/error.h"

#include <utility>

namespace vb {

// A plain switch on the number; any number without a case falls to the default text, including 0
// and the negative object-error numbers.
std::string DefaultDescription(int32_t number) {
  // clang-format off
  switch (number) {
    case 3: return "Return without GoSub";
    case 5: return "Invalid procedure call or argument";
    case 6: return "Overflow";
    case 7: return "Out of memory";
    case 9: return "Subscript out of range";
    case 10: return "This array is fixed or temporarily locked";
    case 11: return "Division by zero";
    case 13: return "Type mismatch";
    case 35: return "Sub or Function not defined";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 55: return "File already open";
    case 57: return "Device I/O error";
    case 58: return "File already exists";
    case 61: return "Disk full";
    case 62: return "Input past end of file";
    case 67: return "Too many files";
    case 68: return "Device unavailable";
    case 70: return "Permission denied";
    case 71: return "Disk not ready";
    case 74: return "Can't rename with different drive";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    case 91: return "Object variable or With block variable not set";
    case 94: return "Invalid use of Null";
    case 380: return "Invalid property value";
    case 424: return "Object required";
    case 438: return "Object doesn't support this property or method";
    case 457: return "This key is already associated with an element of this collection";
    case 50289: return "Can't perform operation since the project is protected.";
    default: return "Application-defined or object-defined error";
  }
  // clang-format on
}

// Builds the what() text: number 9 with its default description gives "Run-time error '9':
// Subscript out of range".
static std::string WhatText(int32_t number, const std::string& description) {
  return "Run-time error '" + std::to_string(number) + "': " + description;
}

// The empty-description test is made twice because the base class is built before the members and
// cannot share the chosen text. The description is moved only into the member, after the base has
// already read it.
Error::Error(int32_t number, std::string description, std::string source)
    : std::runtime_error(
          WhatText(number, description.empty() ? DefaultDescription(number) : description)),
      mNumber(number),
      mDescription(description.empty() ? DefaultDescription(number) : std::move(description)),
      mSource(std::move(source)) {}

Error::Error(int32_t number) : Error(number, {}, {}) {}

void Raise(int32_t number, std::string description, std::string source) {
  throw Error(number, std::move(description), std::move(source));
}

void RaiseObjectError(int32_t block, std::string description, std::string source) {
  throw Error(ObjectErrorNumber(block), std::move(description), std::move(source));
}

void ErrObject::Clear() {
  Number = 0;
  Description.clear();
  Source.clear();
  Erl = 0;
}

// Erl is reset to 0 because an Error carries no line number.
void ErrObject::Set(const Error& e) {
  Number = e.Number();
  Description = e.Description();
  Source = e.Source();
  Erl = 0;
}

ErrObject& Err() {
  // Everything runs on the IDE's user-interface thread; one Err object per thread keeps tests
  // that run on other threads apart.
  thread_local ErrObject err;
  return err;
}

}  // namespace vb
