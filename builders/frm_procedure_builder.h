#pragma once
// frmProcedureBuilder: builds one procedure (accessibility, Static, Sub or Function, name,
// arguments made in the argument builder, return type, description and header) and appends it
// to a component of the active project, a new standard module included. Its defaults are the
// settings dialog's; it saves none of them.

#include <memory>
#include <string>

#include "builders/builder_dialog.h"
#include "platform/forms/controls.h"
#include "platform/forms/richtextbox.h"
#include "platform/vb/variant.h"

namespace brevanto {

class CSQLDataType;

class frmProcedureBuilder : public builders::CodeBuilder {
 public:
  frmProcedureBuilder();
  ~frmProcedureBuilder() override;

  forms::RichTextBox RicViewProcedureBuilder{this, "RicViewProcedureBuilder"};
  forms::C1Elastic C1EAll{this, "C1EAll"};
  forms::ComboBox ComStatic{&C1EAll, "ComStatic"};
  forms::ComboBox ComAccessibility{&C1EAll, "ComAccessibility"};
  forms::ComboBox ComType{&C1EAll, "ComType"};
  forms::TextBox txtName{&C1EAll, "txtName"};
  forms::ListBox ListProcedureArguments{&C1EAll, "ListProcedureArguments"};
  forms::ButtonPlus btmAdd{&C1EAll, "btmAdd"};
  forms::ButtonPlus btmDel{&C1EAll, "btmDel"};
  forms::ButtonPlus btmMoveUp{&C1EAll, "btmMoveUp"};
  forms::ButtonPlus btmMoweDown{&C1EAll, "btmMoweDown"};
  forms::ComboBox ComReturnValueType{&C1EAll, "ComReturnValueType"};
  forms::TextBox txtDescription{&C1EAll, "txtDescription"};
  forms::CheckBox chkHeader{&C1EAll, "chkHeader"};
  forms::ComboBox ComModule{&C1EAll, "ComModule"};
  forms::ButtonPlus btmOK{&C1EAll, "btmOK"};
  forms::ButtonPlus btmCancel{&C1EAll, "btmCancel"};
  forms::ButtonPlus btmHelp{&C1EAll, "btmHelp"};

  // The procedure text from the current inputs.
  std::string GeneratorTextMethod();
  // The generated text has no line longer than the IDE reads; else the field that makes it long
  // is named and gets the focus.
  bool CheckLines();

 private:
  void Loading(TracedProc& proc) override;
  // CheckField's checks, in the dialog's order.
  Flow Checking(TracedProc& proc) override;
  Flow Accepting(TracedProc& proc) override;
  void Release() override;
  void ShowPreview() override;
  void LoadParametr();
  void ViewRTF();

  void ComType_Click();
  void btmAdd_Click();
  void btmDel_Click();
  void btmMoveUp_Click();
  void btmMoweDown_Click();

  // The type names: "(None)" and the member types; Null when the table is empty.
  vb::Variant mTableType;
  std::unique_ptr<CSQLDataType> mDataType;
};

}  // namespace brevanto
