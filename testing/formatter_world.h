#pragma once
// What the checks of the formatting run and its dialog share: the storage world of a test
// (registry hive, settings store, pool) with the error service as the add-in starts it, a fresh
// window system on the manual clock, the formatter's module state reset, an IDE with one
// project, and a personal database with a keyword table of the test's own. VerifyFormat checks
// one case of any formatting: its output, that a second format changes nothing, and that the same
// code indented any other way formats alike.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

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

// The code with every line's indentation (its leading blanks and tabs) replaced by another mix of
// them, drawn in turn from a few that people leave: none, a tab, many blanks, blanks and tabs.
inline std::string MessUpIndent(std::string_view code) {
  static constexpr std::string_view kIndents[] = {"", "\t", "         ", " \t  "};
  std::string messed;
  size_t at = 0;
  for (size_t n = 0; at < code.size(); ++n) {
    size_t end = code.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = code.size();
    std::string_view line = code.substr(at, end - at);
    const size_t text = line.find_first_not_of(" \t");
    if (text != std::string_view::npos) {
      messed += kIndents[n % std::size(kIndents)];
      messed += line.substr(text);
    }
    size_t next = end;
    if (next < code.size() && code[next] == '\r') ++next;
    if (next < code.size() && code[next] == '\n') ++next;
    messed += code.substr(end, next - end);
    at = next;
  }
  return messed;
}

// One case of a formatting (`format`: code to formatted text): the code gives `formatted`, the
// output formatted again is itself, and the code indented another way gives the same output.
template <typename Format>
void VerifyFormat(Format&& format, std::string_view name, std::string_view code,
                  std::string_view formatted) {
  SCOPED_TRACE(::testing::Message() << "case: " << name);
  const std::string once = format(code);
  EXPECT_EQ(once, formatted) << "the output";
  EXPECT_EQ(format(once), once) << "a second format";
  const std::string messed = MessUpIndent(code);
  EXPECT_EQ(format(messed), once) << "the code indented another way:\n" << messed;
}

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
