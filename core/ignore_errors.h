#pragma once
// "On Error Resume Next" for the few helpers that swallow every error after their entry: the
// statement that fails is passed over and the caller sees the result as it stood. The scripted
// user's refusals are no errors of the helper and pass on.

#include <exception>

#include "platform/forms/control.h"

namespace brevanto {

// Runs one statement; false when it failed and was passed over.
template <typename F>
bool ResumeNext(F&& statement) {
  try {
    statement();
    return true;
  } catch (const forms::ScriptError&) {
    throw;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace brevanto
