#pragma once
// frmRemoveErrorHandlerCode: the dialog from which the error-handler code is removed from the
// procedure at the caret, the current component or the whole project. It asks only for the
// scope.

#include <cstdint>
#include <memory>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace vbide {
class VBE;
}

namespace brevanto {

class IConnect;
class CFormRestore;

class frmRemoveErrorHandlerCode : public forms::Form {
 public:
  frmRemoveErrorHandlerCode();
  ~frmRemoveErrorHandlerCode() override;

  vbide::VBE* VBInstance = nullptr;
  IConnect* mConnect = nullptr;

  forms::C1Elastic C1EAll{this, "C1EAll"};
  forms::ComboBox ComRemoveFrom{&C1EAll, "ComRemoveFrom"};
  forms::C1Elastic C1EButtons{&C1EAll, "C1EButtons"};
  forms::ButtonPlus btmBegin{&C1EButtons, "btmBegin"};
  forms::ButtonPlus btmCancel{&C1EButtons, "btmCancel"};
  forms::ButtonPlus btmHelp{&C1EButtons, "btmHelp"};

 private:
  void Form_Load();
  void Form_Unload(int16_t& Cancel);
  void btmBegin_Click();
  void btmCancel_Click();
  void btmHelp_Click();

  std::unique_ptr<CFormRestore> mRestore;
};

}  // namespace brevanto
