#pragma once
// Checks that play scripts through the program's player on a project of their own: a scratch
// folder holding the registry, the add-in registered as `brevanto register` registers it, and the
// one-module project Fix written anew for each case.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "host/player.h"
#include "platform/forms/user.h"
#include "platform/registry/registry.h"
#include "platform/vbide/addin_manager.h"
#include "platform/win/window.h"
#include "testing/sample_projects.h"
#include "testing/scratch_folder.h"

namespace host {

class FixProjectTest : public ::testing::Test {
 protected:
  explicit FixProjectTest(std::string_view scratch) : mScratch(scratch) {}

  void SetUp() override {
    reg::UseHiveFile((mFolder / "registry.reg").string());
    win::ResetWindowSystem();
    forms::User::Get().Reset();
    vbide::RegisterServer(BREVANTO_ADDIN_LIBRARY);
  }
  void TearDown() override {
    mPlayer.reset();
    forms::User::Get().Reset();
  }

  // Fix/Fix.vbp with its one module mFix, which holds `code` below its name line.
  void WriteFix(std::string_view code) {
    vbide::testing::WriteFiles(
        mFolder, {{"Fix/Fix.vbp", "Type=Exe\r\nModule=mFix; mFix.bas\r\nName=\"Fix\"\r\n"},
                  {"Fix/mFix.bas", kNameLine + std::string(code)}});
  }

  // A fresh player on the folder; the one before it closes first.
  Player& StartPlayer() {
    mPlayer.reset();
    mPlayer = std::make_unique<Player>(mOut, mFolder);
    return *mPlayer;
  }

  const std::string kNameLine = "Attribute VB_Name = \"mFix\"\r\n";
  testkit::ScratchFolder mScratch;
  const std::filesystem::path& mFolder = mScratch.Path();
  std::ostringstream mOut;
  std::unique_ptr<Player> mPlayer;
};

}  // namespace host
