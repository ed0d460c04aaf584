/*
 * Builds the Remove Error Handler Code dialog: a scope list plus Begin, Cancel and Help buttons,
 * each event routed to a member through On. Loading restores the window's place and fills the
 * scope list from the IDE. Begin records the project and component names, hides the dialog, strips
 * the handler code over the chosen scope, then asks the host to close it. Closing ends in
 * UnloadHandlerDialog. Each handler runs its steps under a TracedProc.
 */
#include "errorschemes/frm_remove_error_handler_code.h"

#include <string>
#include <vector>

#include "core/code/mglobals.h"
#include "core/code/scope_list.h"
#include "core/connect_interface.h"
#include "core/dialogs/mfunctions.h"
#include "core/errors/globals.h"
#include "core/errors/traced.h"
#include "core/os/app_settings.h"
#include "core/os/restore.h"
#include "errorschemes/engine_variables.h"
#include "errorschemes/error_handler_runs.h"
#include "errorschemes/handler_dialog.h"
#include "platform/vb/error.h"
#include "platform/vbide/vbe.h"
#include "platform/win/message.h"

namespace brevanto {

namespace {

constexpr const char* kForm = "frmRemoveErrorHandlerCode";

}  // namespace

frmRemoveErrorHandlerCode::frmRemoveErrorHandlerCode() : forms::Form(kForm) {
  SetCaption("Remove Error Handler Code");
  SetBorderStyle(forms::vbFixedDialog);
  SetScaleWidth(7200);
  SetScaleHeight(1320);
  C1EAll.Move(0, 0, 7200, 1320);
  ComRemoveFrom.Move(1320, 120, 5760, 315);
  ComRemoveFrom.SetTag("Remove From");
  ComRemoveFrom.SetStyle(forms::vbComboDropdown);
  ComRemoveFrom.SetFont(forms::StdFont("Courier New", 9));
  C1EButtons.Move(0, 660, 7200, 600);
  btmBegin.Move(120, 120, 1320, 360);
  btmBegin.SetCaption("Begin >>");
  btmBegin.SetEnabledWhen("ComRemoveFrom lists something to remove from: open a project first");
  btmCancel.Move(1560, 120, 1320, 360);
  btmCancel.SetCaption("Cancel");
  btmHelp.Move(5760, 120, 1320, 360);
  btmHelp.SetCaption("Help");

  On(Load, &frmRemoveErrorHandlerCode::Form_Load);
  On(Unload, &frmRemoveErrorHandlerCode::Form_Unload);
  On(btmBegin.Click, &frmRemoveErrorHandlerCode::btmBegin_Click);
  On(btmCancel.Click, &frmRemoveErrorHandlerCode::btmCancel_Click);
  On(btmHelp.Click, &frmRemoveErrorHandlerCode::btmHelp_Click);
}

frmRemoveErrorHandlerCode::~frmRemoveErrorHandlerCode() = default;

void frmRemoveErrorHandlerCode::Form_Load() {
  TracedProc proc(kForm, "Form_Load");
  proc.Run({
      [&] { CFormRestore::RestoreOnLoad(mRestore, *this); },
      [&] { errorschemes::FillScopeList(ComRemoveFrom, VBInstance); },
      [&] {
        // An empty text means FillScopeList listed nothing, because there is no IDE or no project,
        // so Begin stays off.
        if (ComRemoveFrom.Text().empty()) btmBegin.SetEnabled(false);
      },
  });
}

void frmRemoveErrorHandlerCode::Form_Unload(int16_t& /*Cancel*/) {
  errorschemes::UnloadHandlerDialog(kForm, mConnect, mRestore, *this);
}

void frmRemoveErrorHandlerCode::btmBegin_Click() {
  namespace engine = mInsertErrorHandlerCode;
  std::shared_ptr<vbide::VBProject> project;
  TracedProc proc(kForm, "btmBegin_Click");
  // The names are kept for the schemes' keywords before anything else. Hide and DoEvents come
  // before the run, so the window is gone and pending messages are handled while code is
  // rewritten.
  const Outcome outcome = proc.Run({
      [&] { project = errorschemes::ProjectForRun(VBInstance); },
      [&] { errorschemes::KeepActiveComponentName(VBInstance); },
      [&] { Hide(); },
      [&] { win::DoEvents(); },
      [&] {
        // ProjectForRun raises rather than return null, so project is empty here only when that
        // step did not complete; the check keeps the run off a null project.
        if (!project) vb::Raise(vb::err::kObjectVariableNotSet);
        engine::RunRemoveErrorHandlerCode(project->VBComponents(),
                                          ParseScopeItem(ComRemoveFrom.Text()));
      },
      [&] { project.reset(); },
      [&] {
        // The host's Hide leads to this form's unload, which the tests record as
        // "HideRemoveErrorHandlerCode" followed by "flag False".
        if (mConnect == nullptr) vb::Raise(vb::err::kObjectVariableNotSet);
        mConnect->HideRemoveErrorHandlerCode();
      },
  });
  if (outcome == Outcome::Abandoned && mConnect != nullptr && IsLoaded()) {
    // Hidden for the run or not, the dialog is closed the usual way, so that the commands do not
    // stay disabled.
    ResumeNext([&] { mConnect->HideRemoveErrorHandlerCode(); });
  }
}

// Cancel saves nothing and closes only through the host, raising error 91 when no host is wired.
void frmRemoveErrorHandlerCode::btmCancel_Click() {
  TracedProc proc(kForm, "btmCancel_Click");
  proc.Run([&] {
    if (mConnect == nullptr) vb::Raise(vb::err::kObjectVariableNotSet);
    mConnect->HideRemoveErrorHandlerCode();
  });
}

void frmRemoveErrorHandlerCode::btmHelp_Click() {
  TracedProc proc(kForm, "btmHelp_Click");
  proc.Run([&] { mGlobals::RunHelpBrevantmar("Remove_Error_Handler_Code.htm"); });
}

}  // namespace brevanto
