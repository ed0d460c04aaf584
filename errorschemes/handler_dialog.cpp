/*
 * Holds the steps the Insert and Remove dialogs share: filling the scope list, recording the
 * project and component names in the engine's Key variables before a run, and the unload. The
 * first three raise error 91 when the IDE pointer is null.
 */
#include "errorschemes/handler_dialog.h"

#include "core/code/scope_list.h"
#include "core/connect_interface.h"
#include "core/dialogs/mfunctions.h"
#include "core/errors/traced.h"
#include "core/os/restore.h"
#include "errorschemes/engine_variables.h"
#include "platform/forms/controls.h"
#include "platform/vb/error.h"
#include "platform/vbide/vbe.h"

namespace brevanto::errorschemes {

void FillScopeList(forms::ComboBox& scope, vbide::VBE* vbe) {
  // Clearing comes first, so a missing IDE or project leaves the list and its text empty, which
  // the dialogs read as nothing to begin.
  scope.Clear();
  if (vbe == nullptr) vb::Raise(vb::err::kObjectVariableNotSet);
  vb::Variant items = ScopeListItems(mFormatText::GetProjectForFormated(*vbe));
  if (items.IsEmpty()) return;
  mFunctions::AddListInCombobox(scope, items);
  if (scope.ListCount() > 0) scope.SetText(scope.List(0));
}

std::shared_ptr<vbide::VBProject> ProjectForRun(vbide::VBE* vbe) {
  if (vbe == nullptr) vb::Raise(vb::err::kObjectVariableNotSet);
  std::shared_ptr<vbide::VBProject> project = vbe->ActiveVBProject();
  if (!project) vb::Raise(vb::err::kObjectVariableNotSet);
  mInsertErrorHandlerCode::KeyProjectName = project->Name();
  return project;
}

void KeepActiveComponentName(vbide::VBE* vbe) {
  if (vbe == nullptr) vb::Raise(vb::err::kObjectVariableNotSet);
  auto pane = vbe->ActiveCodePane();
  // Overwrites a name left from an earlier run with "" when no code pane is active.
  mInsertErrorHandlerCode::KeyComponentName = pane ? pane->CodeModule()->Name() : std::string();
}

void UnloadHandlerDialog(const char* form, IConnect* connect,
                         std::unique_ptr<CFormRestore>& restore, forms::Form& window) {
  TracedProc proc(form, "Form_Unload");
  proc.Run({
      [&] {
        if (connect != nullptr) connect->WindowsFormBrevantmar(false);
      },
      [&] {
        // The position is saved before the keeper is reset in the next step, which destroys it.
        if (restore) restore->SavePosition(window);
      },
      [&] { restore.reset(); },
  });
}

}  // namespace brevanto::errorschemes
