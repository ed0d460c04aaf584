// The main of every check program: GoogleTest's, with a listener that tells what the scripted
// user refused when such a refusal ended a check. The refusal is no std::exception (no error
// handler of the add-in may take it for one), so GoogleTest itself can only call it unknown.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/forms/control.h"

namespace {

class ScriptRefusals : public ::testing::EmptyTestEventListener {
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    const std::string summary = result.summary();
    if (result.failed() && summary.find("Unknown C++ exception") != std::string::npos &&
        !forms::ScriptError::Last().empty()) {
      std::printf("The scripted user refused: %s\n", forms::ScriptError::Last().c_str());
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleMock(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ScriptRefusals);
  return RUN_ALL_TESTS();
}
