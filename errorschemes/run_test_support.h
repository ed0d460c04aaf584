#pragma once
// What the run, menu and dialog checks share: a scratch folder with its own registry hive, the
// error service and settings store as the add-in makes them, a personal database of a few
// schemes in the pool, the IDE with one project, and an add-in object that records what the
// windows ask of it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_handler.h"
#include "core/errors/globals.h"
#include "core/null_connect.h"
#include "core/os/app_settings.h"
#include "errorschemes/engine_variables.h"
#include "platform/adodb/adodb.h"
#include "platform/forms/form.h"
#include "platform/forms/user.h"
#include "platform/registry/registry.h"
#include "platform/vb/error.h"
#include "platform/vbide/vbe.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "storage/connection_mdb.h"
#include "storage/globals.h"
#include "storage/sql_script.h"

namespace brevanto::testing {

// Schemes with plain-text templates (a template that is not RTF reads as its own text).
inline constexpr const char* kSchemesScript = R"(
CREATE TABLE ErrorHandlerScheme (
  NameError TEXT(50),
  Header MEMO,
  Footer MEMO,
  InsertLine YESNO DEFAULT No,
  BaseNumber LONG DEFAULT 10,
  Step LONG DEFAULT 10,
  ChangeError YESNO DEFAULT No,
  LabelNameError TEXT(255)
);
INSERT INTO ErrorHandlerScheme (NameError, Header, Footer, InsertLine, BaseNumber, Step, ChangeError, LabelNameError) VALUES ('Std', 'On Error GoTo {ComponentName}_{MemberName}_Err',
'Exit {MemberType}
{ComponentName}_{MemberName}_Err:
    MsgBox Err.Description', Yes, 10, 10, Yes, '{ComponentName}_{MemberName}_Err');
INSERT INTO ErrorHandlerScheme (NameError, Header, Footer, InsertLine, BaseNumber, Step, ChangeError, LabelNameError) VALUES ('Plain', '''plain {ComponentName}', '''end', No, 0, 0, No, Null);
INSERT INTO ErrorHandlerScheme (NameError, Header, Footer, InsertLine, BaseNumber, Step, ChangeError, LabelNameError) VALUES ('Empty', Null, Null, No, 0, 0, No, Null);
)";

// The add-in object as the windows see it: it keeps the one-tool-window flag, hides and unloads
// the dialog it was given as the host does, and notes every call.
class FakeConnect : public NullConnect {
 public:
  forms::Form* dialog = nullptr;
  std::vector<std::string> calls;

  void WindowsFormBrevantmar(bool value) override {
    flag = value;
    calls.push_back(value ? "flag True" : "flag False");
  }
  using NullConnect::WindowsFormBrevantmar;
  void RefreshTreeExplorer(bool TwitchCursor) override {
    calls.push_back(TwitchCursor ? "refresh True" : "refresh False");
  }
  void HideInsertErrorHandlerCode() override { Hide("HideInsertErrorHandlerCode"); }
  void HideRemoveErrorHandlerCode() override { Hide("HideRemoveErrorHandlerCode"); }

 private:
  void Hide(const char* name) {
    calls.push_back(name);
    if (dialog == nullptr) return;
    dialog->Hide();
    forms::Unload(*dialog);
  }
};

class ErrorSchemesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "brevanto-errorschemes-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    mFolder = pattern;
    reg::UseHiveFile(File("registry.reg"));
    win::ResetWindowSystem();
    win::Clock::UseManualClock();
    forms::User::Get().Reset();
    vb::Err().Clear();
    gErrorHandler = std::make_unique<CErrorHandler>();
    gErrorHandler->Init(CErrorHandler::kActionDialog, File("Error Log.txt"), true, false, 2,
                        File("Tracing Log.txt"));
    gAppSettings = std::make_unique<CAppSettings>();
    gAppSettings->Init("Dorsvik", "Brevanto");
    gConnectionMDBs = std::make_unique<cConnectionMDBs>();
    const std::string path = File("Personal.MDB");
    ado::CreateDatabase(path);
    {
      auto connection = std::make_shared<ado::Connection>();
      connection->Properties("Data Source").Value = path;
      connection->Open();
      RunSqlScript(*connection, kSchemesScript);
      connection->Close();
    }
    gConnectionMDBs->Add(std::make_shared<cConnectionMDB>(), kPersonalConnectName);
    auto entry = gConnectionMDBs->item(kPersonalConnectName);
    entry->NameConnect(kPersonalConnectName);
    entry->FileName(path);
    ASSERT_TRUE(entry->OpenConnection());

    namespace engine = mInsertErrorHandlerCode;
    engine::SchemeModule = engine::SchemeForm = engine::SchemeActiveX = "";
    engine::SchemeClass = engine::SchemeDocument = "";
    engine::KeyProjectName = "Project1";
    engine::KeyComponentName = "";

    vbe = vbide::VBE::Create();
    project = vbe->VBProjects().Add(vbide::vbext_pt_StandardExe);
  }

  void TearDown() override {
    project.reset();
    vbe.reset();
    gConnectionMDBs.reset();
    gAppSettings.reset();
    gErrorHandler.reset();
    forms::User::Get().Reset();
    win::ResetWindowSystem();
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
  }

  std::string File(const std::string& name) const { return (mFolder / name).string(); }

  std::shared_ptr<vbide::VBComponent> AddComponent(int32_t type, const std::string& name,
                                                   const std::string& code) {
    auto component = project->VBComponents().Add(type);
    component->SetName(name);
    if (!code.empty()) component->CodeModule()->InsertLines(1, code);
    return component;
  }

  static std::string Code(const std::shared_ptr<vbide::VBComponent>& component) {
    auto module = component->CodeModule();
    return module->Lines(1, module->CountOfLines());
  }

  // Opens the component's code window with the caret at column 1 of the line.
  std::shared_ptr<vbide::CodePane> Caret(const std::shared_ptr<vbide::VBComponent>& component,
                                         int32_t line) {
    auto pane = component->CodeModule()->CodePane();
    pane->Show();
    pane->SetSelection(line, 1, line, 1);
    return pane;
  }

  std::filesystem::path mFolder;
  std::shared_ptr<vbide::VBE> vbe;
  std::shared_ptr<vbide::VBProject> project;
};

// Lines joined with CR LF.
inline std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  bool first = true;
  for (std::string_view line : lines) {
    if (!first) text += "\r\n";
    text += line;
    first = false;
  }
  return text;
}

}  // namespace brevanto::testing
