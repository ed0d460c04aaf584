#include "addin/placeholder_windows.h"

#include <utility>

#include "core/errors/traced.h"
#include "platform/vb/strings.h"

namespace brevanto::placeholder {

ToolWindow::ToolWindow(std::string name, std::string caption) : forms::Form(std::move(name)) {
  SetCaption(std::move(caption));
  SetBorderStyle(forms::vbFixedDialog);
  SetWidth(4800);
  SetHeight(2400);
  lblPlaceholder.SetCaption("This window comes with a later version of the add-in.");
  lblPlaceholder.Move(240, 240, 4200, 480);
  On(Unload, &ToolWindow::Form_Unload);
}

void ToolWindow::Form_Unload(int16_t&) {
  TracedProc proc(Name(), "Form_Unload");
  proc.Run([&] {
    if (mConnect != nullptr) mConnect->WindowsFormBrevantmar(false);
  });
}

TwoButtonWindow::TwoButtonWindow(std::string name, std::string caption, const char* okName)
    : ToolWindow(std::move(name), std::move(caption)), btmOK(this, okName) {
  btmOK.SetCaption("OK");
  btmOK.Move(2160, 1320, 1095, 375);
  btmCancel.SetCaption("Cancel");
  btmCancel.Move(3360, 1320, 1095, 375);
  auto close = [this](const char* button) {
    return [this, button] {
      TracedProc proc(Name(), std::string(button) + "_Click");
      proc.Run([&] { HideMe(); });
    };
  };
  btmOK.Click.Connect(close(okName));
  btmCancel.Click.Connect(close("btmCancel"));
}

frmSettings::frmSettings() : forms::Form("frmSettings") {
  SetCaption("Setttings");
  SetBorderStyle(forms::vbFixedDialog);
  SetWidth(6000);
  SetHeight(4200);
  List1.Move(120, 120, 1935, 3255);
  btmSave.SetCaption("Save");
  btmCancel.SetCaption("Cancel");
  btmExit.SetCaption("Exit");
  btmSave.Move(2280, 3480, 1095, 375);
  btmCancel.Move(3480, 3480, 1095, 375);
  btmExit.Move(4680, 3480, 1095, 375);
  On(Activate, &frmSettings::Form_Activate);
  btmSave.Click.Connect([this] { Close(); });
  btmCancel.Click.Connect([this] { Close(); });
  btmExit.Click.Connect([this] { Close(); });
}

void frmSettings::Form_Activate() {
  TracedProc proc("frmSettings", "Form_Activate");
  proc.Run([&] {
    List1.Clear();
    for (const char* page : kSettingsPages) List1.AddItem(page);
    List1.SetListIndex(0);
    if (Tag().empty()) return;
    for (int32_t i = 0; i < List1.ListCount(); ++i) {
      if (List1.List(i) == Tag()) List1.SetListIndex(i);
    }
  });
}

void frmSettings::Close() {
  TracedProc proc("frmSettings", "btmExit_Click");
  proc.Run([&] { forms::Unload(*this); });
}

}  // namespace brevanto::placeholder
