#pragma once
// What the core checks share: a scratch folder of their own, a registry hive inside it, a fresh
// window system and user, and an error service as the add-in initialises it.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/errors/error_handler.h"
#include "core/errors/globals.h"
#include "platform/forms/user.h"
#include "platform/registry/registry.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"

namespace brevanto::testing {

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "brevanto-core-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
    mPath = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
  }
  const std::filesystem::path& Path() const { return mPath; }
  std::string File(const std::string& name) const { return (mPath / name).string(); }

 private:
  std::filesystem::path mPath;
};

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

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every core check runs in a world of its own: a registry hive in a scratch folder, no windows,
// the manual clock, a user with no script, the en-US regional forms, the clock pinned to
// 3/14/2026 9:26:53 AM, and the error
// service as the add-in initialises it (dialog only, call stack kept, logs in the scratch folder).
class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reg::UseHiveFile(mFolder.File("registry.reg"));
    win::ResetWindowSystem();
    win::Clock::UseManualClock();
    forms::User::Get().Reset();
    vb::SetLocale(vb::Locale{});
    vb::PinNow(vb::Date{vb::DateSerial(2026, 3, 14).serial + vb::TimeSerial(9, 26, 53).serial});
    vb::Err().Clear();
    gErrorHandler = std::make_unique<CErrorHandler>();
    gErrorHandler->Init(CErrorHandler::kActionDialog, mFolder.File("Error Log.txt"), true, false, 2,
                        mFolder.File("Tracing Log.txt"));
  }
  void TearDown() override {
    gErrorHandler.reset();
    vb::UnpinNow();
    forms::User::Get().Reset();
    win::ResetWindowSystem();
  }

  ScratchFolder mFolder;
};

}  // namespace brevanto::testing
