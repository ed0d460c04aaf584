// The main of every check program: GoogleTest's, with a listener that tells what the scripted
// user refused when such a refusal ended a check. The refusal is no std::exception (no error
// handler of the add-in may take it for one), so GoogleTest itself can only call it unknown.
// Before any check runs, RapidCheck is given the run's seed (testing/seeds.h).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/forms/control.h"
#include "testing/seeds.h"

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

// RapidCheck reads RC_PARAMS once, at its first property; without a seed there it draws one.
void GiveRapidCheckTheRunSeed() {
  const char* params = std::getenv("RC_PARAMS");
  std::string value = params != nullptr ? params : "";
  if (value.find("seed=") != std::string::npos) return;
  if (!value.empty()) value += ' ';
  value += "seed=" + std::to_string(testkit::RunSeed());
  setenv("RC_PARAMS", value.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleMock(&argc, argv);
  GiveRapidCheckTheRunSeed();
  if (testkit::SeedsChosen())
    std::printf("This run's seed is %llu: BREVANTO_SEEDS=%llu draws its cases again.\n",
                static_cast<unsigned long long>(testkit::RunSeed()),
                static_cast<unsigned long long>(testkit::RunSeed()));
  ::testing::UnitTest::GetInstance()->listeners().Append(new ScriptRefusals);
  return RUN_ALL_TESTS();
}
