#include "builders/frm_parameter_enum.h"

#include "builders/code_text.h"
#include "core/code/mglobals.h"
#include "core/dialogs/mfunctions.h"
#include "core/errors/traced.h"
#include "core/os/app_settings.h"
#include "core/os/restore.h"
#include "core/os/settings_options.h"

namespace brevanto {

namespace {
constexpr const char* kObject = "frmParameterEnum";
}  // namespace

frmParameterEnum::frmParameterEnum() : forms::Form(kObject) {
  SetCaption("Create Parameter for Enum");
  SetBorderStyle(forms::vbFixedDialog);
  SetScaleWidth(5895);
  SetScaleHeight(1815);

  C1EAll.Move(0, 0, 5895, 1815);
  lblResult.SetCaption("Result");
  lblResult.Move(120, 120, 5655, 315);
  txtPrefix.SetTag("Prefix");
  txtPrefix.Move(120, 780, 1455, 315);
  txtName.SetTag("Name");
  txtName.SetText("N");
  txtName.Move(1680, 780, 2415, 315);
  txtDefaultValue.SetTag("Init Value");
  txtDefaultValue.Move(4200, 780, 1575, 315);
  btmOK.SetCaption("OK");
  btmOK.SetDefault(true);
  btmOK.Move(2280, 1320, 1095, 375);
  btmCancel.SetCaption("Cancel");
  btmCancel.SetCancel(true);
  btmCancel.Move(3480, 1320, 1095, 375);
  btmHelp.SetCaption("Help");
  btmHelp.Move(4680, 1320, 1095, 375);

  On(Load, &frmParameterEnum::Form_Load);
  On(Unload, &frmParameterEnum::Form_Unload);
  txtPrefix.Change.Connect([this] { ShowResult("txtPrefix_Change"); });
  txtName.Change.Connect([this] { ShowResult("txtName_Change"); });
  txtDefaultValue.Change.Connect([this] { ShowResult("txtDefaultValue_Change"); });
  On(btmOK.Click, &frmParameterEnum::btmOK_Click);
  On(btmCancel.Click, &frmParameterEnum::btmCancel_Click);
  On(btmHelp.Click, &frmParameterEnum::btmHelp_Click);
}

frmParameterEnum::~frmParameterEnum() = default;

void frmParameterEnum::Form_Load() {
  TracedProc proc(kObject, "Form_Load");
  proc.Run({
      [&] { CFormRestore::RestoreOnLoad(mFormRestore, *this); },
      [&] { txtPrefix.SetText(options::ReadText(options::txtPrefixEnum)); },
      [&] { lblResult.SetCaption(GeneratorStrok()); },
  });
}

void frmParameterEnum::Form_Unload(int16_t& /*Cancel*/) {
  TracedProc proc(kObject, "Form_Unload");
  proc.Run({
      [&] {
        if (mFormRestore) mFormRestore->SavePosition(*this);
      },
      [&] { mFormRestore.reset(); },
  });
}

void frmParameterEnum::ShowResult(const char* procName) {
  TracedProc proc(kObject, procName);
  proc.Run([&] { lblResult.SetCaption(GeneratorStrok()); });
}

std::string frmParameterEnum::GeneratorStrok() {
  return builders::EnumMemberLine(txtPrefix.Text(), txtName.Text(), txtDefaultValue.Text());
}

bool frmParameterEnum::CheckField() {
  bool passed = false;
  const std::string prefix = txtPrefix.Text();
  const std::string name = txtName.Text();
  TracedProc proc(kObject, "CheckField");
  proc.Run({
      [&] {
        // The prefix and the name make one member name. With a prefix, the name after it may be
        // empty or begin with a digit, but neither part may hold a forbidden character: "nn_"
        // and "a b" would write "nn_a b = 1" into the enum.
        if (prefix.empty())
          return mFunctions::CheckNameField(txtName, name, txtName.Tag(), true) ? Flow::Next
                                                                                : Flow::Exit;
        return mFunctions::CheckNameField(txtPrefix, prefix, txtPrefix.Tag(), false) ? Flow::Next
                                                                                     : Flow::Exit;
      },
      [&] {
        if (prefix.empty() ||
            !mFunctions::GetBadSymbols(vb::Variant(name), mFunctions::kBadSymbols))
          return Flow::Next;
        txtName.SetFocus();
        mFunctions::myBreak(3, txtName.Tag(), "", "");
        return Flow::Exit;
      },
      [&] {
        // The member's name as the enum will hold it: prefix and name together.
        return mFunctions::CheckIdeName(txtName, prefix + name, txtName.Tag(),
                                        mFunctions::kMaxNameLength)
                   ? Flow::Next
                   : Flow::Exit;
      },
      [&] {
        return mFunctions::CheckCodePage(&txtDefaultValue, txtDefaultValue.Text(),
                                         txtDefaultValue.Tag())
                   ? Flow::Next
                   : Flow::Exit;
      },
      [&] { passed = true; },
  });
  return passed;
}

void frmParameterEnum::btmOK_Click() {
  TracedProc proc(kObject, "btmOK_Click");
  proc.Run({
      [&] { return CheckField() ? Flow::Next : Flow::Exit; },
      [&] { SetTag(GeneratorStrok()); },
      [&] { Hide(); },
  });
}

void frmParameterEnum::btmCancel_Click() {
  TracedProc proc(kObject, "btmCancel_Click");
  proc.Run({
      [&] { SetTag(""); },
      [&] { Hide(); },
  });
}

void frmParameterEnum::btmHelp_Click() {
  TracedProc proc(kObject, "btmHelp_Click");
  proc.Run([&] { mGlobals::RunHelpBrevantmar("Create_Enum.htm"); });
}

}  // namespace brevanto
