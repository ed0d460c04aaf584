#pragma once
// Checks of run-time errors.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/vb/error.h"

namespace testkit {

// The run-time error a statement raises; a failure of the check when it raises none.
template <typename F>
vb::Error ErrorOf(F&& statement) {
  try {
    statement();
  } catch (const vb::Error& e) {
    return e;
  }
  ADD_FAILURE() << "no error was raised";
  return vb::Error(0, "");
}

// The number of the run-time error a statement raises; 0 when it raises none.
template <typename F>
int32_t ErrorNumberOf(F&& statement) {
  try {
    statement();
  } catch (const vb::Error& e) {
    return e.Number();
  }
  return 0;
}

}  // namespace testkit

// Runs `statement` and expects the numbered error of a class's block with its description and
// source.
#define EXPECT_OBJECT_ERROR(statement, block, description, source)            \
  do {                                                                        \
    try {                                                                     \
      statement;                                                              \
      ADD_FAILURE() << "no error from " #statement;                           \
    } catch (const vb::Error& e) {                                            \
      EXPECT_EQ(e.Number(), vb::ObjectErrorNumber(block)) << e.Description(); \
      EXPECT_EQ(e.Description(), description);                                \
      EXPECT_EQ(e.Source(), source);                                          \
    }                                                                         \
  } while (false)
