/*
 * Runs the dialog that names a control just added to a form. The constructor lays out a text box,
 * a name box and four buttons, and binds each event to its handler. Typing in the text box
 * rebuilds the name from the prefix the add-in object offers plus the text. OK checks the name in
 * turn: it must not be empty, must not be taken by a control of the designer, and must pass
 * GetBadSymbols. Only then does it hand the name, the text and the answer 1 back to the add-in
 * object. Cancel hands back 2, and both buttons then hide the dialog.
 */
#include "naming/frm_add_control.h"

#include "core/code/mglobals.h"
#include "core/connect_interface.h"
#include "core/dialogs/mfunctions.h"
#include "core/errors/traced.h"
#include "core/os/app_settings.h"
#include "core/os/restore.h"
#include "platform/vb/strings.h"
#include "platform/vbide/designer.h"

namespace brevanto {

namespace {
constexpr const char* kObject = "frmAddControl";
}  // namespace

frmAddControl::frmAddControl() : forms::Form(kObject) {
  SetCaption("Add Conrtol");
  SetBorderStyle(forms::vbFixedDialog);
  SetScaleWidth(5535);
  SetScaleHeight(2655);

  // C1EAll spans the whole client area, 5535 by 2655, so every other control is laid out on it.
  C1EAll.Move(0, 0, 5535, 2655);
  lblText.SetCaption(
      "Use this feature to modify the Name and Text/Caption properties of the selected control "
      "according to the naming standards.");
  lblText.SetWordWrap(true);
  lblText.Move(120, 120, 5295, 615);
  txtText.SetTag("Text");
  txtText.Move(1080, 840, 4335, 315);
  txtName.SetTag("Name");
  txtName.Move(1080, 1320, 4335, 315);
  btmOK.SetCaption("OK");
  btmOK.SetDefault(true);
  btmOK.Move(120, 2040, 1215, 435);
  btmCansel.SetCaption("Cansel");
  btmCansel.SetCancel(true);
  btmCansel.Move(1440, 2040, 1215, 435);
  btmStandards.SetCaption("Standards");
  btmStandards.Move(2760, 2040, 1215, 435);
  btmHelp.SetCaption("Help");
  btmHelp.Move(4200, 2040, 1215, 435);

  On(Load, &frmAddControl::Form_Load);
  On(Unload, &frmAddControl::Form_Unload);
  On(txtText.Change, &frmAddControl::txtText_Change);
  On(btmOK.Click, &frmAddControl::btmOK_Click);
  On(btmCansel.Click, &frmAddControl::btmCansel_Click);
  On(btmStandards.Click, &frmAddControl::btmStandards_Click);
  On(btmHelp.Click, &frmAddControl::btmHelp_Click);
}

frmAddControl::~frmAddControl() = default;

void frmAddControl::Form_Load() {
  TracedProc proc(kObject, "Form_Load");
  // RestoreOnLoad is given mFormRestore, which Form_Unload checks before saving the position and
  // then resets.
  proc.Run([&] { CFormRestore::RestoreOnLoad(mFormRestore, *this); });
}

// The one-tool-window flag is the handler's that opened the dialog: it clears it itself once
// the new name is written.
void frmAddControl::Form_Unload(int16_t& /*Cancel*/) {
  TracedProc proc(kObject, "Form_Unload");
  // The steps run in order: the position can only be saved while mFormRestore still exists, so the
  // reset comes last.
  proc.Run({
      [&] {
        if (mFormRestore) mFormRestore->SavePosition(*this);
      },
      [&] { mFormRestore.reset(); },
  });
}

void frmAddControl::txtText_Change() {
  TracedProc proc(kObject, "txtText_Change");
  proc.Run([&] {
    // Without the add-in object the prefix is empty and the name is the text alone; with prefix
    // "cmd", the text "Save" gives "cmdSave".
    const std::string prefix = mConnect ? mConnect->ItemAddedName() : std::string();
    txtName.SetText(prefix + txtText.Text());
  });
}

void frmAddControl::Refuse(int32_t message, const std::string& s1, const std::string& s2) {
  // The focus is set through ResumeNext, so a failure there still lets the numbered message be
  // shown.
  ResumeNext([&] { txtName.SetFocus(); });
  mFunctions::myBreak(message, s1, s2, "");
}

void frmAddControl::btmOK_Click() {
  // Each check that refuses the name returns Flow::Exit, so the later checks, the hand-back and
  // Hide are not reached; Flow::Next moves on to the next step.
  const std::string name = txtName.Text();
  TracedProc proc(kObject, "btmOK_Click");
  proc.Run({
      [&] {
        if (!name.empty()) return Flow::Next;
        Refuse(4, txtName.Tag(), "");
        return Flow::Exit;
      },
      [&] {
        if (!DuplicatNameControl(name)) return Flow::Next;
        Refuse(19, name, "");
        return Flow::Exit;
      },
      [&] {
        if (!mFunctions::GetBadSymbols(vb::Variant(name), mFunctions::kBadSymbols))
          return Flow::Next;
        Refuse(3, txtName.Tag(), "");
        return Flow::Exit;
      },
      [&] {
        // Without the add-in object nothing is handed back, yet the next step still hides the
        // dialog; the text goes back only while its box is enabled.
        if (!mConnect) return;
        mConnect->ItemAddedName(name);
        if (txtText.Enabled()) mConnect->ItemAddedText(txtText.Text());
        mConnect->ReturnOkCancel(1);
      },
      [&] { Hide(); },
  });
}

void frmAddControl::btmCansel_Click() {
  TracedProc proc(kObject, "btmCansel_Click");
  proc.Run({
      [&] {
        if (mConnect) mConnect->ReturnOkCancel(2);
      },
      [&] { Hide(); },
  });
}

// The prefix already offered stays as it is when the control types come back changed.
void frmAddControl::btmStandards_Click() {
  TracedProc proc(kObject, "btmStandards_Click");
  proc.Run([&] {
    if (mConnect) mConnect->ShowSettings("Control Type");
  });
}

void frmAddControl::btmHelp_Click() {
  TracedProc proc(kObject, "btmHelp_Click");
  proc.Run([&] { mGlobals::RunHelpBrevantmar("Controls.htm"); });
}

bool frmAddControl::DuplicatNameControl(const std::string& name) {
  bool taken = false;
  ResumeNext([&] {
    // The designer is held weakly: once it is gone the lock is empty and no name counts as taken.
    const std::shared_ptr<vbide::VBForm> designer = mDesigner.lock();
    if (!designer) return;
    for (const auto& control : designer->VBControls()) {
      // Each control's Name property is compared as a string without regard to case, so "TEXT1" is
      // taken when "Text1" exists; the return leaves only the lambda, and with it the loop.
      if (vb::EqualsNoCase(control->Properties().Item("Name").Value().ToString(), name)) {
        taken = true;
        return;
      }
    }
  });
  return taken;
}

}  // namespace brevanto
