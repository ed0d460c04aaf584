#pragma once
// frmAddControl: names a control just dropped on a form. It offers the control type's prefix
// followed by the control's text, lets the person correct both, and hands them back to the
// add-in object (ItemAddedName, ItemAddedText, ReturnOkCancel), which writes them into the
// control once the dialog has closed.

#include <memory>
#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace vbide {
class VBE;
class VBForm;
}  // namespace vbide

namespace brevanto {

class IConnect;
class CFormRestore;

class frmAddControl : public forms::Form {
 public:
  frmAddControl();
  ~frmAddControl() override;

  vbide::VBE* VBInstance = nullptr;
  IConnect* mConnect = nullptr;

  // The component that received the control.
  const std::string& NameCodeModule() const { return mNameCodeModule; }
  void NameCodeModule(const std::string& value) { mNameCodeModule = value; }
  // The designer that holds the control: the names taken are those of its controls, whatever
  // component the IDE has selected.
  void Designer(const std::shared_ptr<vbide::VBForm>& designer) { mDesigner = designer; }

  forms::C1Elastic C1EAll{this, "C1EAll"};
  forms::Label lblText{&C1EAll, "lblText"};
  forms::TextBox txtText{&C1EAll, "txtText"};
  forms::TextBox txtName{&C1EAll, "txtName"};
  forms::ButtonPlus btmOK{&C1EAll, "btmOK"};
  forms::ButtonPlus btmCansel{&C1EAll, "btmCansel"};
  forms::ButtonPlus btmStandards{&C1EAll, "btmStandards"};
  forms::ButtonPlus btmHelp{&C1EAll, "btmHelp"};

 private:
  void Form_Load();
  void Form_Unload(int16_t& Cancel);
  void txtText_Change();
  void btmOK_Click();
  void btmCansel_Click();
  void btmStandards_Click();
  void btmHelp_Click();

  // True when a control of the designer bears the name, compared without regard to case; False
  // also when there is no designer or it cannot be read.
  bool DuplicatNameControl(const std::string& name);
  // Refuses the name with the numbered message and puts the focus back into the name.
  void Refuse(int32_t message, const std::string& s1, const std::string& s2);

  std::string mNameCodeModule;
  std::weak_ptr<vbide::VBForm> mDesigner;
  std::unique_ptr<CFormRestore> mFormRestore;
};

}  // namespace brevanto
