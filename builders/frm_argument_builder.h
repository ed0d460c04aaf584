#pragma once
// frmArgumentBuilder: the procedure builder's sub-dialog that composes one argument declaration
// (Optional, ByRef or ByVal, ParamArray or array form, type and default value). It returns the
// declaration in its tag text on OK and an empty tag text on Cancel; the caller loads it afresh
// for every use.

#include <string>

#include "builders/builder_dialog.h"
#include "platform/forms/controls.h"
#include "platform/vb/variant.h"

namespace brevanto {

class frmArgumentBuilder : public builders::BuilderDialog {
 public:
  frmArgumentBuilder();
  ~frmArgumentBuilder() override;

  // The type names ComType offers: "(None)" first, then the member types; no list (Null) when
  // the member type table is empty. Set before the dialog is shown.
  const vb::Variant& TableType() const { return mTableType; }
  void TableType(const vb::Variant& value) { mTableType = value; }

  forms::C1Elastic C1EAll{this, "C1EAll"};
  forms::Label lblResult{&C1EAll, "lblResult"};
  forms::CheckBox chkOptional{&C1EAll, "chkOptional"};
  forms::OptionButton OptByVal{&C1EAll, "OptByVal"};
  forms::OptionButton OptByRef{&C1EAll, "OptByRef"};
  forms::CheckBox chkParamArray{&C1EAll, "chkParamArray"};
  forms::ComboBox ComType{&C1EAll, "ComType"};
  forms::TextBox txtName{&C1EAll, "txtName"};
  forms::CheckBox chkArray{&C1EAll, "chkArray"};
  forms::TextBox txtDefaultValue{&C1EAll, "txtDefaultValue"};
  forms::ButtonPlus btmOK{&C1EAll, "btmOK"};
  forms::ButtonPlus btmCansel{&C1EAll, "btmCansel"};
  forms::ButtonPlus btmHelp{&C1EAll, "btmHelp"};

  // The declaration OK would return now.
  std::string GeneratorStrok();

 private:
  void Loading(TracedProc& proc) override;
  // CheckField's checks: the name, and a default value typed in.
  Flow Checking(TracedProc& proc) override;
  void Unloading(TracedProc& proc) override;
  Flow Accepting(TracedProc& proc) override;
  void Cancelling(TracedProc& proc) override;
  void Form_Activate();
  void LoadParametr();
  void EnabledField();
  void ShowResult();

  void chkOptional_Click();
  void chkParamArray_Click();
  void chkArray_Click();
  // What the three check boxes do alike: the enabling rules, then the result line.
  void CheckBox_Click(const char* procName);

  vb::Variant mTableType;
  // The type list is filled on the first activation only, so that coming back to the dialog
  // keeps the type the person chose.
  bool mTypesFilled = false;
};

}  // namespace brevanto
