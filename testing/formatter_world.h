#pragma once
// What the checks of the formatting run and its dialog share: the storage world of a test
// (registry hive, settings store, pool) with the error service as the add-in starts it, a fresh
// window system on the manual clock, the formatter's module state reset, an IDE with one
// project, and a personal database with a keyword table of the test's own.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/code/scope_list.h"
#include "core/errors/error_handler.h"
#include "core/errors/globals.h"
#include "formatter/format_options.h"
#include "platform/vbide/vbe.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "testing/addin_world.h"
#include "testing/component_code.h"

namespace brevanto::testing {

class FormatterTest : public StorageTest, protected ComponentCode {
 protected:
  void SetUp() override {
    ResetModuleState();
    mVbe = vbide::VBE::Create();
    mProject = mVbe->VBProjects().Add(vbide::vbext_pt_StandardExe);
    mProject->SetName("Demo");
  }

  void TearDown() override {
    mProject.reset();
    mVbe.reset();
    ResetModuleState();
  }

  static void ResetModuleState() {
    mFormatText::Options = FormatTextOptions();
    mFormatText::mRecord_FormatText.clear();
    mFormatText::ErrMarkerFound = false;
    mFormatText::ErrMarkerBlankLines = 0;
    mFormatText::CursorProcName.clear();
    mFormatText::CursorProcKind = 0;
    mFormatText::CursorStartLine = 0;
  }

  // The personal database with a keyword table holding the rows the statements insert.
  void Personal(const std::string& rows) { PoolPersonal({"FormatText"}, rows); }

  // A component of the project with its code (lines separated by CR LF).
  std::shared_ptr<vbide::VBComponent> Component(int32_t type, const std::string& name,
                                                const std::string& code) {
    return AddComponent(*mProject, type, name, code);
  }

  std::shared_ptr<vbide::VBE> mVbe;
  std::shared_ptr<vbide::VBProject> mProject;

 private:
  testkit::FreshWindows mWindows;
  testkit::ManualClock mClock;
  ErrorService mErrors{mScratch};
};

}  // namespace brevanto::testing
