#pragma once
// frmPropertyBuilder: writes one property (its private member variable, a Property Get when
// asked and a Property Let or Set) after the declarations of a component of the active project.
// The value types and the prefixes of their member variables come from the personal database.

#include <memory>
#include <string>

#include "builders/builder_dialog.h"
#include "builders/code_text.h"
#include "platform/forms/controls.h"
#include "platform/forms/richtextbox.h"
#include "platform/vb/variant.h"

namespace vbide {
class CodeModule;
}

namespace brevanto {

class CSQLDataType;

class frmPropertyBuilder : public builders::CodeBuilder {
 public:
  frmPropertyBuilder();
  ~frmPropertyBuilder() override;

  forms::RichTextBox RicViewPropertyBuilder{this, "RicViewPropertyBuilder"};
  forms::C1Elastic C1EAll{this, "C1EAll"};
  forms::ComboBox ComAccessibility{&C1EAll, "ComAccessibility"};
  forms::ComboBox ComStatic{&C1EAll, "ComStatic"};
  forms::CheckBox chkGet{&C1EAll, "chkGet"};
  forms::CheckBox chkLetSet{&C1EAll, "chkLetSet"};
  forms::TextBox txtName{&C1EAll, "txtName"};
  forms::ComboBox ComValueType{&C1EAll, "ComValueType"};
  forms::TextBox txtMemberVariable{&C1EAll, "txtMemberVariable"};
  forms::CheckBox chkHeader{&C1EAll, "chkHeader"};
  forms::ComboBox ComModule{&C1EAll, "ComModule"};
  forms::TextBox txtDescription{&C1EAll, "txtDescription"};
  forms::ButtonPlus btmOK{&C1EAll, "btmOK"};
  forms::ButtonPlus btmCancel{&C1EAll, "btmCancel"};
  forms::ButtonPlus btmHelp{&C1EAll, "btmHelp"};

  // The declaration text and the procedure text from the current inputs.
  builders::PropertyText GeneratorTextProperty();

 private:
  void Loading(TracedProc& proc) override;
  // CheckField's checks, in the dialog's order.
  Flow Checking(TracedProc& proc) override;
  Flow Accepting(TracedProc& proc) override;
  void Release() override;
  void ShowPreview() override;
  void LoadParametr();
  void ViewTextRichtextboxWindow();
  // The prefix of the selected value type's member variable goes into its box.
  void TakeTypePrefix(const char* procName);

  // Refuses a procedure the module has of the property's name (a Get beside the Let or Set the
  // builder writes, a Let or Set beside its Get) that the new ones would not agree with, in type
  // or in arguments, as VB asks of the procedures of one property: the message says which
  // procedure and how, the field to change gets the focus.
  bool RefuseDisagreeing(const vbide::CodeModule& module);

  // The prefix of the member type row at that index, "" when there is none.
  std::string PrefixOf(int32_t row) const;

  // Rows of (type name, member prefix) in name order; Null when the table is empty.
  vb::Variant mTypes;
  std::unique_ptr<CSQLDataType> mDataType;
};

}  // namespace brevanto
