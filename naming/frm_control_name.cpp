/*
 * Asks whether a form's code should follow a control's new name. The two labels hold the old and
 * new names as captions and their field labels as tags; MessageText joins them with the question,
 * and MessageReply returns the caption of the button pressed. Yes finds the component through
 * RenamedOn, takes its code module and passes it with both names to RunUpdateCodeName, then hides
 * the dialog. No records the reply and hides. Unloading clears the add-in's window flag and saves
 * the position.
 */
#include "naming/frm_control_name.h"

#include "core/connect_interface.h"
#include "core/errors/traced.h"
#include "core/os/app_settings.h"
#include "core/os/restore.h"
#include "naming/control_name.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/vbide/component.h"
#include "platform/vbide/designer.h"
#include "platform/vbide/project.h"
#include "platform/vbide/vbe.h"

namespace brevanto {

namespace {
constexpr const char* kObject = "frmControlName";
}  // namespace

frmControlName::frmControlName() : forms::Form(kObject) {
  SetCaption("Control Name  Change");
  SetBorderStyle(forms::vbFixedDialog);
  SetScaleWidth(4695);
  SetScaleHeight(2175);

  C1EAll.Move(0, 0, 4695, 2175);
  lblOldName.SetTag("Old Name:");
  lblOldName.Move(1320, 120, 3255, 315);
  lblNewName.SetTag("New Name:");
  lblNewName.Move(1320, 540, 3255, 315);
  lblText.SetCaption("Update code to reflect the new control name?");
  lblText.Move(120, 1020, 4455, 315);
  btmYes.SetCaption("Yes");
  btmYes.SetDefault(true);
  btmYes.Move(2040, 1560, 1215, 435);
  btmNo.SetCaption("No");
  btmNo.SetCancel(true);
  btmNo.Move(3360, 1560, 1215, 435);

  On(Load, &frmControlName::Form_Load);
  On(Unload, &frmControlName::Form_Unload);
  On(btmYes.Click, &frmControlName::btmYes_Click);
  On(btmNo.Click, &frmControlName::btmNo_Click);
}

frmControlName::~frmControlName() = default;

void frmControlName::Form_Load() {
  // The reply is cleared on each load, so a dialog closed without a button reports none rather
  // than an earlier answer.
  mReply.clear();
  TracedProc proc(kObject, "Form_Load");
  proc.Run([&] { CFormRestore::RestoreOnLoad(mFormRestore, *this); });
}

std::string frmControlName::MessageText() const {
  return lblOldName.Tag() + " " + lblOldName.Caption() + "\r\n" + lblNewName.Tag() + " " +
         lblNewName.Caption() + "\r\n" + lblText.Caption();
}

void frmControlName::Form_Unload(int16_t& /*Cancel*/) {
  TracedProc proc(kObject, "Form_Unload");
  proc.Run({
      [&] {
        if (mConnect) mConnect->WindowsFormBrevantmar(false);
      },
      [&] {
        if (mFormRestore) mFormRestore->SavePosition(*this);
      },
      [&] { mFormRestore.reset(); },
  });
}

std::shared_ptr<vbide::VBComponent> frmControlName::RenamedOn(
    vbide::VBE* vbe, const std::string& nameComponent, const std::string& newName,
    const std::shared_ptr<vbide::VBComponent>& component) {
  // A component given directly is taken as it is, without looking at its designer.
  if (component) return component;
  // A form of the same name in another project of the group must not have its code renamed.
  auto project = vbe ? vbe->ActiveVBProject() : nullptr;
  if (!project) return nullptr;
  for (const auto& named : project->VBComponents()) {
    if (!vb::EqualsNoCase(named->Name(), nameComponent)) continue;
    auto designer = named->Designer();
    // The first component of that name decides: without a designer, or without a control of the
    // new name, none is returned.
    if (!designer) return nullptr;
    for (const auto& control : designer->VBControls())
      if (vb::EqualsNoCase(control->Name(), newName)) return named;
    return nullptr;
  }
  return nullptr;
}

std::shared_ptr<vbide::CodeModule> frmControlName::OwnModule() const {
  auto component = RenamedOn(VBInstance, mNameComponent, lblNewName.Caption(), mComponent.lock());
  // When no component is found, this raises Subscript out of range instead of returning an empty
  // module.
  if (!component) vb::Raise(vb::err::kSubscriptOutOfRange);
  return component->CodeModule();
}

void frmControlName::btmYes_Click() {
  // The reply is set before the traced steps run, so it stands even if one of them fails.
  mReply = btmYes.Caption();
  std::shared_ptr<vbide::CodeModule> module;
  TracedProc proc(kObject, "btmYes_Click");
  proc.Run({
      [&] { module = OwnModule(); },
      [&] {
        // The module is held by the shared_ptr in this method for as long as the rewrite uses the
        // raw pointer.
        mControlName::RunUpdateCodeName(module.get(), lblOldName.Caption(), lblNewName.Caption());
      },
      [&] { Hide(); },
  });
}

void frmControlName::btmNo_Click() {
  mReply = btmNo.Caption();
  TracedProc proc(kObject, "btmNo_Click");
  proc.Run([&] { Hide(); });
}

}  // namespace brevanto
