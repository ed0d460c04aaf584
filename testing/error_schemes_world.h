#pragma once
// What the run, menu and dialog checks share: a scratch folder with its own registry hive, the
// error service and settings store as the add-in makes them, a personal database of a few
// schemes in the pool, the IDE with one project, and an add-in object that records what the
// windows ask of it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "errorschemes/engine_variables.h"
#include "platform/forms/form.h"
#include "platform/vbide/vbe.h"
#include "testing/addin_world.h"
#include "testing/component_code.h"
#include "testing/engine_schemes.h"
#include "testing/recording_connect.h"

namespace brevanto::testing {

// Schemes with plain-text templates (a template that is not RTF reads as its own text).
inline constexpr const char* kSchemeRows = R"(
INSERT INTO ErrorHandlerScheme (NameError, Header, Footer, InsertLine, BaseNumber, Step, ChangeError, LabelNameError) VALUES ('Std', 'On Error GoTo {ComponentName}_{MemberName}_Err',
'Exit {MemberType}
{ComponentName}_{MemberName}_Err:
    MsgBox Err.Description', Yes, 10, 10, Yes, '{ComponentName}_{MemberName}_Err');
INSERT INTO ErrorHandlerScheme (NameError, Header, Footer, InsertLine, BaseNumber, Step, ChangeError, LabelNameError) VALUES ('Plain', '''plain {ComponentName}', '''end', No, 0, 0, No, Null);
INSERT INTO ErrorHandlerScheme (NameError, Header, Footer, InsertLine, BaseNumber, Step, ChangeError, LabelNameError) VALUES ('Empty', Null, Null, No, 0, 0, No, Null);
)";

class ErrorSchemesTest : public StorageTest, protected ComponentCode {
 protected:
  void SetUp() override {
    PoolPersonal({"ErrorHandlerScheme"}, kSchemeRows);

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
  }

  std::shared_ptr<vbide::VBComponent> AddComponent(int32_t type, const std::string& name,
                                                   const std::string& code) {
    return ComponentCode::AddComponent(*project, type, name, code);
  }

  // Opens the component's code window with the caret at column 1 of the line.
  std::shared_ptr<vbide::CodePane> Caret(const std::shared_ptr<vbide::VBComponent>& component,
                                         int32_t line) {
    auto pane = component->CodeModule()->CodePane();
    pane->Show();
    pane->SetSelection(line, 1, line, 1);
    return pane;
  }

  std::shared_ptr<vbide::VBE> vbe;
  std::shared_ptr<vbide::VBProject> project;

 private:
  testkit::FreshWindows mWindows;
  testkit::ManualClock mClock;
  ErrorService mErrors{mScratch};
};

using errorschemes::testing::Lines;

}  // namespace brevanto::testing
