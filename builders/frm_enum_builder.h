#pragma once
// frmEnumBuilder: writes one Enum declaration (accessibility, name, members made in the member
// dialog, header) after the declarations of a component of the active project, a new standard
// module included. Its preview is plain text coloured like the scheme editor's.

#include <memory>
#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/richtextbox.h"

namespace vbide {
class VBE;
}

namespace brevanto {

class CFontRestore;
class CFormRestore;
class IConnect;

class frmEnumBuilder : public forms::Form {
 public:
  frmEnumBuilder();
  ~frmEnumBuilder() override;

  // Handed over by the Show procedure before the dialog is shown.
  vbide::VBE* VBInstance = nullptr;
  IConnect* mConnect = nullptr;

  forms::RichTextBox RicViewEnumBuilder{this, "RicViewEnumBuilder"};
  forms::C1Elastic C1EAll{this, "C1EAll"};
  forms::ComboBox ComAccessibility{&C1EAll, "ComAccessibility"};
  forms::TextBox txtName{&C1EAll, "txtName"};
  forms::ListBox ListParameters{&C1EAll, "ListParameters"};
  forms::ButtonPlus btmAdd{&C1EAll, "btmAdd"};
  forms::ButtonPlus btmDel{&C1EAll, "btmDel"};
  forms::ButtonPlus btmMoveUp{&C1EAll, "btmMoveUp"};
  forms::ButtonPlus btmMoveDown{&C1EAll, "btmMoveDown"};
  forms::TextBox txtDescription{&C1EAll, "txtDescription"};
  forms::CheckBox chkHeader{&C1EAll, "chkHeader"};
  forms::ComboBox ComModule{&C1EAll, "ComModule"};
  forms::ButtonPlus btmOK{&C1EAll, "btmOK"};
  forms::ButtonPlus btmCancel{&C1EAll, "btmCancel"};
  forms::ButtonPlus btmHelp{&C1EAll, "btmHelp"};

  // The whole declaration from the current inputs.
  std::string GeneratorText();
  // Validation in the dialog's order; true when every check passes.
  bool CheckField();

 private:
  void Form_Load();
  void Form_Unload(int16_t& Cancel);
  void LoadParametr();
  void ViewPreview(const char* procName);

  void btmAdd_Click();
  void btmDel_Click();
  void btmMoveUp_Click();
  void btmMoveDown_Click();
  void btmOK_Click();
  void btmCancel_Click();
  void btmHelp_Click();

  std::unique_ptr<CFormRestore> mFormRestore;
  std::unique_ptr<CFontRestore> mFontRestore;
};

}  // namespace brevanto
