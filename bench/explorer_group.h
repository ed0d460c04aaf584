#pragma once
// A project group in the IDE stand-in with the explorer shown on it, as the explorer's benchmarks
// measure it: three projects, components of every kind the grid shows in turn, each module of
// generated procedures.

#include <memory>
#include <string>

#include "core/code/mglobals.h"
#include "core/errors/error_handler.h"
#include "core/errors/globals.h"
#include "core/os/app_settings.h"
#include "explorer/cls_event_code.h"
#include "explorer/ud_project_explorer.h"
#include "platform/registry/registry.h"
#include "platform/vbide/ide_services.h"
#include "platform/vbide/tool_windows.h"
#include "platform/vbide/vbe.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "testing/scratch_folder.h"

namespace explorer_bench {

using namespace brevanto;

inline constexpr int kProjects = 3;

// Every kind of component the grid shows, in turn.
inline constexpr int32_t kKinds[] = {vbide::vbext_ct_StdModule, vbide::vbext_ct_ClassModule,
                                     vbide::vbext_ct_VBForm,    vbide::vbext_ct_UserControl,
                                     vbide::vbext_ct_VBMDIForm, vbide::vbext_ct_PropPage,
                                     vbide::vbext_ct_DocObject};

// A module of `members` procedures: subs and functions, a Property Get/Let pair every tenth,
// declarations at the top.
inline std::string ModuleCode(int component, int members) {
  std::string code = "Option Explicit\r\nPrivate mValue As Long\r\n";
  for (int m = 0; m < members; ++m) {
    const std::string n = std::to_string(component) + "_" + std::to_string(m);
    if (m % 10 == 9 && m + 1 < members) {
      code += "\r\nPublic Property Get Value" + n + "() As Long\r\n    Value" + n +
              " = mValue\r\nEnd Property\r\n";
      code += "\r\nPublic Property Let Value" + n + "(ByVal v As Long)\r\n    mValue = v\r\n" +
              "End Property\r\n";
      ++m;
    } else {
      code += "\r\n' step " + n + "\r\nPublic Function Calc" + n +
              "(ByVal a As Long) As Long\r\n    Calc" + n + " = a * mValue\r\nEnd Function\r\n";
    }
  }
  return code;
}

// The add-in's services, a group of three projects with `components` components and `members`
// members in all, and the explorer shown on it, as the Project Explorer command leaves it.
class Explorer {
 public:
  // `edited` > 0 gives the module the person edits that many procedures of its own.
  Explorer(int components, int members, int edited = 0) {
    reg::UseHiveFile(mFolder.File("registry.reg"));
    win::ResetWindowSystem();
    win::Clock::UseManualClock(1000);
    gErrorHandler = std::make_unique<CErrorHandler>();
    gErrorHandler->Init(CErrorHandler::kActionDialog, mFolder.File("Error Log.txt"), true, false, 2,
                        mFolder.File("Tracing Log.txt"));
    gAppSettings = std::make_unique<CAppSettings>();
    gAppSettings->Init("Dorsvik", "Brevanto");
    mVbe = vbide::VBE::Create();
    vbide::AttachIdeServices(*mVbe);
    for (int p = 0; p < kProjects; ++p) {
      auto project = mVbe->VBProjects().Add(vbide::vbext_pt_StandardExe);
      project->SetName("Project" + std::to_string(p + 1));
    }
    for (int c = 0; c < components; ++c) {
      auto project = mVbe->VBProjects().Item(c % kProjects + 1);
      const int share = members / components + (c < members % components ? 1 : 0);
      auto component = project->VBComponents().Add(kKinds[c % std::size(kKinds)]);
      component->SetName("Part" + std::to_string(c));
      component->CodeModule()->InsertLines(1, ModuleCode(c, share));
    }
    if (edited > 0) {
      auto code = EditedComponent()->CodeModule();
      code->DeleteLines(1, code->CountOfLines());
      code->InsertLines(1, ModuleCode(components, edited));
    }
    gEventCode = std::make_shared<clsEventCODE>();
    mDoc = std::make_unique<udProjectExplorer>();
    mGlobals::gProjectExplorerVisible(true);
    mDoc->VBInstance(mVbe.get());
    mDoc->SetTreeVBA(gEventCode);
  }

  ~Explorer() {
    mDoc.reset();
    gEventCode.reset();
    if (mVbe && mVbe->Windows()) mVbe->Windows()->CloseAll();
    mVbe.reset();
    gAppSettings.reset();
    gErrorHandler.reset();
    win::ResetWindowSystem();
  }

  udProjectExplorer& Doc() { return *mDoc; }
  vbide::VBE& Vbe() { return *mVbe; }

  // The person works in the code window of a component in the middle of the last project.
  std::shared_ptr<vbide::VBComponent> EditedComponent() {
    auto project = mVbe->VBProjects().Item(kProjects);
    return project->VBComponents().Item(project->VBComponents().Count() / 2);
  }
  std::shared_ptr<vbide::CodeModule> Edited() {
    auto project = mVbe->VBProjects().Item(kProjects);
    auto component = EditedComponent();
    mVbe->SetActiveVBProject(project);
    mVbe->SetSelectedVBComponent(component);
    component->CodeModule()->CodePane()->Show();
    return component->CodeModule();
  }

 private:
  testkit::ScratchFolder mFolder{"brevanto-explorer-bench"};
  std::shared_ptr<vbide::VBE> mVbe;
  std::unique_ptr<udProjectExplorer> mDoc;
};

}  // namespace explorer_bench
