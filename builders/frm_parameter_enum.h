#pragma once
// frmParameterEnum: the enum builder's sub-dialog that makes one member line (prefix and name,
// then " = " and the initial value when one is given). It returns the line in its tag text on OK
// and an empty tag text on Cancel; the caller loads it afresh for every use.

#include <string>

#include "builders/builder_dialog.h"
#include "platform/forms/controls.h"

namespace brevanto {

class frmParameterEnum : public builders::BuilderDialog {
 public:
  frmParameterEnum();
  ~frmParameterEnum() override;

  forms::C1Elastic C1EAll{this, "C1EAll"};
  forms::Label lblResult{&C1EAll, "lblResult"};
  forms::TextBox txtPrefix{&C1EAll, "txtPrefix"};
  forms::TextBox txtName{&C1EAll, "txtName"};
  forms::TextBox txtDefaultValue{&C1EAll, "txtDefaultValue"};
  forms::ButtonPlus btmOK{&C1EAll, "btmOK"};
  forms::ButtonPlus btmCancel{&C1EAll, "btmCancel"};
  forms::ButtonPlus btmHelp{&C1EAll, "btmHelp"};

  // The member line OK would return now.
  std::string GeneratorStrok();

 private:
  void Loading(TracedProc& proc) override;
  // CheckField's checks: the prefix and the name as the one name they make.
  Flow Checking(TracedProc& proc) override;
  void Unloading(TracedProc& proc) override;
  Flow Accepting(TracedProc& proc) override;
  void Cancelling(TracedProc& proc) override;
  void ShowResult(const char* procName);
};

}  // namespace brevanto
