#pragma once
// What the builders' checks share: the storage world of a test (registry hive, settings store,
// pool) with the shipped personal database, the error service as the add-in starts it, a fresh
// window system on the manual clock with the date pinned, an IDE with a small project; one
// builder dialog set up as its Show procedure sets it up, on the recording add-in object; and the
// compile-shaped check of generated code.

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "core/code/code_converter.h"
#include "core/errors/error_handler.h"
#include "core/errors/globals.h"
#include "core/os/app_settings.h"
#include "core/os/settings_options.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/richtextbox.h"
#include "platform/vb/datetime.h"
#include "platform/vb/strings.h"
#include "platform/vbide/vbe.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "testing/addin_world.h"
#include "testing/component_code.h"
#include "testing/recording_connect.h"

namespace brevanto::testing {

// The header's date as the pinned clock gives it.
inline constexpr const char* kPinnedDate = "3/14/2026 9:26:53 AM";

class BuildersTest : public StorageTest, protected ComponentCode {
 protected:
  void SetUp() override {
    vb::SetLocale(vb::Locale{});
    Pool("PersonalBrevantix", MakeFromSources("Personal.MDB", {"Personal.sql"}));
    mVbe = vbide::VBE::Create();
    mProject = mVbe->VBProjects().Add(vbide::vbext_pt_StandardExe);
    mProject->SetName("Demo");
    mModule = Component(1, "modMain",
                        "Option Explicit\r\n"
                        "Private mCount As Long\r\n"
                        "\r\n"
                        "Public Sub Main()\r\n"
                        "    mCount = 1\r\n"
                        "End Sub");
    mClass = Component(2, "CCustomer", "Option Explicit\r\nPublic Name As String");
    mVbe->SetSelectedVBComponent(mModule);
  }

  void TearDown() override {
    mClass.reset();
    mModule.reset();
    mProject.reset();
    mVbe.reset();
  }

  std::shared_ptr<vbide::VBComponent> Component(int32_t type, const std::string& name,
                                                const std::string& code) {
    return AddComponent(*mProject, type, name, code);
  }

  static void SetOption(const options::Option& option, const vb::Variant& value) {
    gAppSettings->SaveSetting(options::kSection, std::string(option.name), value);
  }

  // Runs a statement on the personal database.
  static void PersonalSql(const std::string& sql) {
    gConnectionMDBs->item("PersonalBrevantix")->mConnectMDB()->Execute(sql);
  }

  // Whether a placement is stored for the form.
  static bool PlacementSaved(const std::string& formName) {
    return gAppSettings->GetSetting("Windows settings\\" + formName, "WindowState", "none")
               .ToString() != "none";
  }

  // The generated code as lines, after checking that the preview shows its coloured conversion
  // (which spaces keywords its own way).
  static std::vector<std::string> PreviewOf(forms::RichTextBox& preview, const std::string& code) {
    forms::Form scratch("frmScratch");
    forms::RichTextBox box(&scratch, "RicScratch");
    box.SetTextRTF(mCodeConverter::MakeRTF(code, preview.Font().Charset()));
    EXPECT_EQ(preview.Text(), box.Text());
    return vb::Split(code, "\r\n");
  }

  // Every message box shown since the last call, and forgets them.
  std::vector<std::string> TakeBoxes() {
    std::vector<std::string> prompts = std::move(mBoxes.prompts);
    mBoxes.prompts.clear();
    return prompts;
  }

  // One case of a dialog's check of its fields, the fields filled: with the focus on `away`,
  // `checkField` runs the check. An empty `message` means the fields pass and nothing is said;
  // otherwise the check says that one message and puts the focus on `focus`, and a list that
  // takes it has entry `selected` chosen.
  template <typename CheckField>
  void ExpectFieldCheck(CheckField&& checkField, forms::Control& away, std::string_view message,
                        forms::Control* focus, int32_t selected = -1) {
    away.SetFocus();
    if (!message.empty()) AnswerOk();
    EXPECT_EQ(checkField(), message.empty());
    const std::vector<std::string> boxes = TakeBoxes();
    if (message.empty()) {
      EXPECT_TRUE(boxes.empty());
      return;
    }
    EXPECT_EQ(boxes, std::vector<std::string>{std::string(message)});
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus->HasFocus());
    if (selected >= 0) {
      auto* list = dynamic_cast<forms::ListBox*>(focus);
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->ListIndex(), selected);
    }
  }

  std::shared_ptr<vbide::VBE> mVbe;
  std::shared_ptr<vbide::VBProject> mProject;
  std::shared_ptr<vbide::VBComponent> mModule;
  std::shared_ptr<vbide::VBComponent> mClass;

 private:
  testkit::FreshWindows mWindows;
  testkit::ManualClock mClock;
  testkit::PinnedNow mNow{testkit::SampleNow()};
  ErrorService mErrors{mScratch};
};

// A builder dialog given the IDE and the add-in object as its Show procedure gives them; the
// add-in object's Hide procedures hide and unload it.
template <typename Dialog>
void ConnectBuilder(Dialog& dialog, vbide::VBE* vbe, RecordingConnect& connect) {
  dialog.VBInstance = vbe;
  dialog.mConnect = &connect;
  connect.window = &dialog;
}

// The checks of one builder dialog: the builders' world and the dialog, connected, unloaded
// after the check if it is still loaded.
template <typename Dialog>
class BuilderDialogTest : public BuildersTest {
 protected:
  void SetUp() override {
    BuildersTest::SetUp();
    ConnectBuilder(mDialog, mVbe.get(), mConnect);
  }
  void TearDown() override {
    if (mDialog.IsLoaded()) forms::Unload(mDialog);
    BuildersTest::TearDown();
  }

  // The dialog shown (modeless, so that the check can act between its steps).
  void Open() { mDialog.Show(forms::vbModeless); }

  RecordingConnect mConnect;
  Dialog mDialog;
};

// The procedures a text declares, as the text itself says: the line of each declaration, its
// End line, its name and kind. Read apart from the IDE, so that the IDE's reading can be checked
// against it.
struct DeclaredProcedure {
  std::string name;
  int32_t kind = 0;  // the IDE's numbering: 0 Sub or Function, 1 Let, 2 Set, 3 Get
  int32_t line = 0;  // from 1
  int32_t endLine = 0;
};

inline std::vector<DeclaredProcedure> DeclaredProcedures(const std::string& text) {
  static const std::regex declaration(
      R"(^(?:(?:Public|Private|Friend) )?(?:Static )?(Sub|Function|Property Get|Property Let|Property Set) ([A-Za-z_][A-Za-z0-9_]*) ?\(.*)",
      std::regex::icase);
  static const std::regex end(R"(^End (Sub|Function|Property)\s*$)", std::regex::icase);
  std::vector<DeclaredProcedure> found;
  const std::vector<std::string> lines = vb::Split(text, "\r\n");
  for (size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    if (std::regex_match(lines[i], m, declaration)) {
      DeclaredProcedure p;
      p.name = m[2];
      const std::string word = vb::UCase(m[1].str());
      p.kind = word == "PROPERTY LET"   ? 1
               : word == "PROPERTY SET" ? 2
               : word == "PROPERTY GET" ? 3
                                        : 0;
      p.line = static_cast<int32_t>(i) + 1;
      found.push_back(p);
    } else if (std::regex_match(lines[i], end) && !found.empty() && found.back().endLine == 0) {
      found.back().endLine = static_cast<int32_t>(i) + 1;
    }
  }
  return found;
}

// The compile-shaped check: the text, put into a module of its own, is read by the IDE as the
// procedures it declares, each of the right kind, starting at its declaration (or at the comment
// block above it) and running through its End line. Gives the procedures the text declares.
inline std::vector<DeclaredProcedure> ExpectReadAsWritten(const std::string& text) {
  SCOPED_TRACE(text);
  auto vbe = vbide::VBE::Create();
  auto project = vbe->VBProjects().Add(vbide::vbext_pt_StandardExe);
  auto module = project->VBComponents().Add(1)->CodeModule();
  module->InsertLines(1, text);
  const std::vector<DeclaredProcedure> declared = DeclaredProcedures(text);
  int32_t previousEnd = 0;
  for (const DeclaredProcedure& p : declared) {
    SCOPED_TRACE(p.name);
    EXPECT_NE(p.endLine, 0) << "no End line";
    const auto kind = static_cast<vbide::vbext_ProcKind>(p.kind);
    EXPECT_EQ(module->ProcBodyLine(p.name, kind), p.line);
    const int32_t start = module->ProcStartLine(p.name, kind);
    if (previousEnd == 0) {
      EXPECT_LE(start, p.line);
    } else {
      EXPECT_EQ(start, previousEnd + 1);
    }
    EXPECT_GE(start + module->ProcCountLines(p.name, kind) - 1, p.endLine);
    vbide::vbext_ProcKind lineKind{};
    EXPECT_EQ(module->ProcOfLine(p.line, lineKind), p.name);
    EXPECT_EQ(lineKind, kind);
    EXPECT_EQ(module->ProcOfLine(p.endLine, lineKind), p.name);
    previousEnd = p.endLine;
  }
  // The declarations section ends before the first procedure's comment block.
  if (!declared.empty()) {
    EXPECT_LT(module->CountOfDeclarationLines(), declared.front().line);
  } else {
    EXPECT_EQ(module->CountOfDeclarationLines(), module->CountOfLines());
  }
  return declared;
}

}  // namespace brevanto::testing
