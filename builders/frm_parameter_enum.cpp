#include "builders/frm_parameter_enum.h"

#include "builders/builder_support.h"
#include "builders/code_text.h"
#include "builders/constant_value.h"
#include "core/dialogs/mfunctions.h"
#include "core/errors/traced.h"
#include "core/os/app_settings.h"
#include "core/os/restore.h"
#include "core/os/settings_options.h"

namespace brevanto {

namespace {
constexpr const char* kObject = "frmParameterEnum";
}  // namespace

frmParameterEnum::frmParameterEnum()
    : BuilderDialog(kObject, "Create Parameter for Enum", 5895, 1815, "Create_Enum.htm") {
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
  LayOutButtons(btmOK, btmCancel, btmHelp, 2280, 1320);

  txtPrefix.Change.Connect([this] { ShowResult("txtPrefix_Change"); });
  txtName.Change.Connect([this] { ShowResult("txtName_Change"); });
  txtDefaultValue.Change.Connect([this] { ShowResult("txtDefaultValue_Change"); });
}

frmParameterEnum::~frmParameterEnum() = default;

void frmParameterEnum::Loading(TracedProc& proc) {
  proc.Do({
      [&] { txtPrefix.SetText(options::ReadText(options::txtPrefixEnum)); },
      [&] { lblResult.SetCaption(GeneratorStrok()); },
  });
}

void frmParameterEnum::Unloading(TracedProc& proc) {
  proc.Do({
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

Flow frmParameterEnum::Checking(TracedProc& proc) {
  const std::string prefix = txtPrefix.Text();
  const std::string name = txtName.Text();
  return proc.Do({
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
      [&] { return builders::CheckCodePage(txtDefaultValue); },
      [&] {
        // An Enum's member is a Long constant; which constants the module knows, the enum
        // builder asks when it writes the member.
        const std::string value = txtDefaultValue.Text();
        if (value.empty()) return Flow::Next;
        return builders::RefuseConstant(txtDefaultValue, value, "Long", txtDefaultValue.Tag(),
                                        [](std::string_view) { return true; })
                   ? Flow::Exit
                   : Flow::Next;
      },
  });
}

Flow frmParameterEnum::Accepting(TracedProc& /*proc*/) {
  SetTag(GeneratorStrok());
  return Flow::Next;
}

void frmParameterEnum::Cancelling(TracedProc& /*proc*/) {
  SetTag("");
}

}  // namespace brevanto
