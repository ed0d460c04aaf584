/*
 * Builds the IDE's command bars, tool windows and add-in manager and attaches them to a VBE. The
 * Project menu's Add commands reach the VBE through lambdas, which ask CanAddComponent whether a
 * component type may be added to the active project. The Add File command opens an open-file
 * dialog and imports the chosen file.
 */
#include "platform/vbide/ide_services.h"

#include <memory>
#include <string>

#include "platform/forms/dialogs.h"
#include "platform/vb/strings.h"
#include "platform/vbide/addin_manager.h"
#include "platform/vbide/command_bars.h"
#include "platform/vbide/tool_windows.h"
#include "platform/vbide/vbe.h"

namespace vbide {

namespace {

// The size of the buffer the dialog writes the chosen path into; maxFile passes the same size.
constexpr int32_t kMaxPath = 260;

// File › Add File...: the person picks a component file; it joins the active project.
void AddFile(VBE& vbe) {
  auto project = vbe.ActiveVBProject();
  if (!project) return;
  forms::OpenFileName ofn;
  ofn.hwndOwner = static_cast<forms::HWND>(vbe.MainWindow().HWnd());
  using namespace std::string_literals;
  // The `s` suffix makes a std::string that keeps the embedded NUL separators and the closing pair
  // of NULs. A plain character pointer would stop at the first NUL.
  ofn.filter =
      "VB Files (*.frm;*.bas;*.cls;*.ctl;*.pag;*.dob;*.dsr)\0*.frm;*.bas;*.cls;*.ctl;*.pag;*.dob;"
      "*.dsr\0All Files (*.*)\0*.*\0\0"s;
  ofn.filterIndex = 1;
  ofn.file = std::string(kMaxPath, '\0');
  ofn.maxFile = kMaxPath;
  ofn.title = "Add File";
  ofn.flags = forms::OFN_FILEMUSTEXIST | forms::OFN_PATHMUSTEXIST | forms::OFN_HIDEREADONLY;
  if (!forms::GetOpenFileName(ofn)) return;
  // The buffer starts out all NUL, so the chosen path ends at the first NUL. An empty result
  // imports nothing.
  std::string file = ofn.file.substr(0, ofn.file.find('\0'));
  if (!file.empty()) project->VBComponents().Import(file);
}

}  // namespace

bool CanAddComponent(VBE& vbe, int32_t componentType) {
  auto project = vbe.ActiveVBProject();
  // A locked project refuses every type, including the ones the switch would allow.
  if (!project || project->Protection() == vbext_pp_locked) return false;
  switch (componentType) {
    case vbext_ct_StdModule:
    case vbext_ct_ClassModule:
    case vbext_ct_VBForm:
    case vbext_ct_PropPage:
    case vbext_ct_UserControl:
      return true;
    case vbext_ct_DocObject:
      return project->Type() == vbext_pt_ActiveXExe || project->Type() == vbext_pt_ActiveXDll;
    // For example, a project that already has an MDI form gets false here, and one without gets
    // true.
    case vbext_ct_VBMDIForm:
      for (const auto& component : project->VBComponents()) {
        if (component->Type() == vbext_ct_VBMDIForm) return false;
      }
      return true;
    default:
      return false;
  }
}

void AttachIdeServices(VBE& vbe) {
  CommandBars::ProjectCommands commands;
  // The lambdas hold the VBE by reference, so the command bars must not outlive it.
  commands.canAdd = [&vbe](int32_t type) { return CanAddComponent(vbe, type); };
  // As the IDE does, the new component comes up at once: its designer, or its code window.
  commands.add = [&vbe](int32_t type) {
    if (auto project = vbe.ActiveVBProject()) project->VBComponents().Add(type)->Activate();
  };
  commands.addFile = [&vbe] { AddFile(vbe); };
  vbe.SetCommandBars(std::make_shared<CommandBars>(std::move(commands)));
  // Windows is created and attached before Addins, because Addins is built with a reference to it.
  auto windows = std::make_shared<Windows>(static_cast<win::HWND>(vbe.MainWindow().HWnd()));
  vbe.SetWindows(windows);
  vbe.SetAddins(std::make_shared<Addins>(vbe, *windows));
}

}  // namespace vbide
