#pragma once
// frmEnumBuilder: writes one Enum declaration (accessibility, name, members made in the member
// dialog, header) after the declarations of a component of the active project, a new standard
// module included. Its preview is plain text coloured like the scheme editor's.

#include <string>

#include "builders/builder_dialog.h"
#include "platform/forms/controls.h"
#include "platform/forms/richtextbox.h"

namespace brevanto {

class frmEnumBuilder : public builders::CodeBuilder {
 public:
  frmEnumBuilder();
  ~frmEnumBuilder() override;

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

 private:
  void Loading(TracedProc& proc) override;
  // CheckField's checks, in the dialog's order.
  Flow Checking(TracedProc& proc) override;
  Flow Accepting(TracedProc& proc) override;
  void ShowPreview() override;
  void LoadParametr();

  void btmAdd_Click();
  void btmDel_Click();
  void btmMoveUp_Click();
  void btmMoveDown_Click();
};

}  // namespace brevanto
