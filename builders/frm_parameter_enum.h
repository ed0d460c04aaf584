#pragma once
// frmParameterEnum: the enum builder's sub-dialog that makes one member line (prefix and name,
// then " = " and the initial value when one is given). It returns the line in its tag text on OK
// and an empty tag text on Cancel; the caller loads it afresh for every use.

#include <memory>
#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace brevanto {

class CFormRestore;

class frmParameterEnum : public forms::Form {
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
  // Validates the prefix and the name as the one name they make: true when it passes.
  bool CheckField();

 private:
  void Form_Load();
  void Form_Unload(int16_t& Cancel);
  void ShowResult(const char* procName);

  void btmOK_Click();
  void btmCancel_Click();
  void btmHelp_Click();

  std::unique_ptr<CFormRestore> mFormRestore;
};

}  // namespace brevanto
