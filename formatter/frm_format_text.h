#pragma once
// frmFormatText: the formatter's dialog. The person chooses what to format (the scope list),
// sets the indentation, blank-line and wrapping options, edits the keyword table of the personal
// database in a grid bound to it, watches a fixed sample change with the indentation options,
// and starts the run. The options live in the settings below "Settings\Marlith\frmFormatText";
// they are saved only by Run.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/adodb/adodb.h"
#include "platform/forms/controls.h"
#include "platform/forms/flexgrid.h"
#include "platform/forms/form.h"
#include "platform/forms/richtextbox.h"

namespace vbide {
class VBE;
}

namespace brevanto {

class CFormRestore;
class IConnect;

// The settings section of the dialog's options.
inline constexpr const char* kFormatTextSection = "Settings\\Marlith\\frmFormatText";

class frmFormatText : public forms::Form {
 public:
  frmFormatText();
  ~frmFormatText() override;

  // Handed over by the Show procedure before the dialog is shown.
  vbide::VBE* VBInstance = nullptr;
  IConnect* mConnect = nullptr;

  forms::Label lblScope{this, "lblScope"};
  forms::ComboBox ComModule{this, "ComModule"};
  forms::C1Tab C1TCodeObject{this, "C1TCodeObject"};

  // The pages of the tab control, in the order of its tabs.
  forms::C1Elastic C1EIndentation{&C1TCodeObject, "C1EIndentation"};
  forms::C1Elastic C1EBlankLines{&C1TCodeObject, "C1EBlankLines"};
  forms::C1Elastic C1ELineWrapping{&C1TCodeObject, "C1ELineWrapping"};

  forms::CheckBox chkIndentEntire{&C1EIndentation, "chkIndentEntire"};
  forms::CheckBox chkIndentCase{&C1EIndentation, "chkIndentCase"};
  forms::Label lblUseAsSpace{&C1EIndentation, "lblUseAsSpace"};
  forms::OptionButton OptTabChfracters{&C1EIndentation, "OptTabChfracters"};
  forms::OptionButton OptSpaceCharacters{&C1EIndentation, "OptSpaceCharacters"};
  forms::Label lblPcs{&C1EIndentation, "lblPcs"};
  forms::TextBox txtPcs{&C1EIndentation, "txtPcs"};
  forms::VScrollBar VScrollPcs{&C1EIndentation, "VScrollPcs"};
  forms::Label lblCodeAppearance{&C1EIndentation, "lblCodeAppearance"};
  forms::RichTextBox RicCode{&C1EIndentation, "RicCode"};

  forms::CheckBox chkInsertBlank{&C1EBlankLines, "chkInsertBlank"};
  forms::VSFlexGrid VSFFormatLines{&C1EBlankLines, "VSFFormatLines"};

  forms::CheckBox chkEnableCodeLines{&C1ELineWrapping, "chkEnableCodeLines"};
  forms::OptionButton OptCompactWrapped{&C1ELineWrapping, "OptCompactWrapped"};
  forms::OptionButton OptWrapCode{&C1ELineWrapping, "OptWrapCode"};
  forms::TextBox txtCharacrers{&C1ELineWrapping, "txtCharacrers"};
  forms::VScrollBar VScrollCharacters{&C1ELineWrapping, "VScrollCharacters"};
  forms::Label lblCharacrers{&C1ELineWrapping, "lblCharacrers"};
  forms::Label lblUse{&C1ELineWrapping, "lblUse"};
  forms::TextBox txtAdditionalTabs{&C1ELineWrapping, "txtAdditionalTabs"};
  forms::VScrollBar VScrollTabsAdditional{&C1ELineWrapping, "VScrollTabsAdditional"};
  forms::Label lblAdditionalTabs{&C1ELineWrapping, "lblAdditionalTabs"};

  forms::ButtonPlus btmRun{this, "btmRun"};
  forms::ButtonPlus btmCancel{this, "btmCancel"};
  forms::ButtonPlus btmHelp{this, "btmHelp"};

  // The fixed sample of the preview, after the two indentation check boxes.
  std::string GenerateExampleText();
  // Copies the controls into the formatter's option set; always true.
  bool CheckField();

  // The keyword table's recordset while the dialog holds it.
  const ado::RecordsetPtr& KeywordRecordset() const { return mRecordset; }

 private:
  void Form_Load();
  void Form_Unload(int16_t& Cancel);
  void LoadParametr();
  void SaveForm();
  void ViewRTF();
  // Writes a pending edit of the keyword grid to the table and lets go of the recordset and the
  // connection.
  void CloseKeywordTable();

  void btmRun_Click();
  void btmCancel_Click();
  void btmHelp_Click();

  void chkIndentEntire_Click();
  void chkIndentCase_Click();
  void chkInsertBlank_Click();
  void chkEnableCodeLines_Click();
  void OptTabChfracters_Click();
  void OptSpaceCharacters_Click();
  void OptCompactWrapped_Click();
  void OptWrapCode_Click();

  void txtPcs_Change();
  void txtCharacrers_Change();
  void txtAdditionalTabs_Change();
  void VScrollPcs_Change();
  void VScrollCharacters_Change();
  void VScrollTabsAdditional_Change();

  void VSFFormatLines_BeforeEdit(int32_t Row, int32_t Col, bool& Cancel);
  void VSFFormatLines_ValidateEdit(int32_t Row, int32_t Col, bool& Cancel);

  void EnableWrapLimits(bool enabled);
  void EnablePcs(bool enabled);

  std::unique_ptr<CFormRestore> mFormRestore;
  ado::ConnectionPtr mConnection;
  ado::RecordsetPtr mRecordset;
};

}  // namespace brevanto
