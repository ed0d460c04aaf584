#pragma once
// frmErrorHandlerScheme: the scheme editor. The list of schemes on the left, the header and
// footer of the selected scheme and its numbering and label options on the right. Every edit is
// written to the personal database when the user leaves the edited field or clicks a check box;
// the window has no closing button of its own and is closed from its frame.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/flexgrid.h"
#include "platform/forms/form.h"
#include "platform/forms/richtextbox.h"

namespace vbide {
class VBE;
}  // namespace vbide

namespace brevanto {

class IConnect;
class CFormRestore;
class CSQLErrorHandler;

class frmErrorHandlerScheme : public forms::Form {
 public:
  frmErrorHandlerScheme();
  ~frmErrorHandlerScheme() override;

  IConnect* mConnect = nullptr;

  forms::C1Elastic C1EAll{this, "C1EAll"};
  forms::VSFlexGrid VSFErrorHandler{&C1EAll, "VSFErrorHandler"};
  forms::C1Elastic C1ESmaTableErrorHandlerSheme{&C1EAll, "C1ESmaTableErrorHandlerSheme"};
  forms::ButtonPlus btmAdd{&C1ESmaTableErrorHandlerSheme, "btmAdd"};
  forms::ButtonPlus btmDup{&C1ESmaTableErrorHandlerSheme, "btmDup"};
  forms::ButtonPlus btmDelete{&C1ESmaTableErrorHandlerSheme, "btmDelete"};
  forms::C1Elastic C1EHeader{&C1EAll, "C1EHeader"};
  forms::RichTextBox RicHeader{&C1EHeader, "RicHeader"};
  forms::C1Elastic C1EFooter{&C1EAll, "C1EFooter"};
  forms::RichTextBox RicFooter{&C1EFooter, "RicFooter"};
  forms::C1Elastic C1ESmaHeaderFooter{&C1EAll, "C1ESmaHeaderFooter"};
  forms::ButtonPlus btmStandard{&C1ESmaHeaderFooter, "btmStandard"};
  forms::ButtonPlus btmCut{&C1ESmaHeaderFooter, "btmCut"};
  forms::ButtonPlus btmCopy{&C1ESmaHeaderFooter, "btmCopy"};
  forms::ButtonPlus btmPaste{&C1ESmaHeaderFooter, "btmPaste"};
  forms::C1Elastic C1EOptions{&C1EAll, "C1EOptions"};
  forms::CheckBox chkInsertLine{&C1EOptions, "chkInsertLine"};
  forms::TextBox txtBaseNumber{&C1EOptions, "txtBaseNumber"};
  forms::TextBox txtStep{&C1EOptions, "txtStep"};
  forms::CheckBox chkChangeOn{&C1EOptions, "chkChangeOn"};
  forms::TextBox txtLabelName{&C1EOptions, "txtLabelName"};

  // The editing target of the text tools: 0 none, 1 the footer box, 2 the header box.
  int32_t ActiveRich() const { return mActiveRich; }

 private:
  void Form_Load();
  void Form_Unload(int16_t& Cancel);

  void LoadParametr();
  void ViewAllField();
  // Shows one scheme's columns (a row of GetTable or GetRecordTable) in the fields.
  void ShowFields(const vb::Variant& header, const vb::Variant& footer,
                  const vb::Variant& insertLine, const vb::Variant& baseNumber,
                  const vb::Variant& step, const vb::Variant& changeError,
                  const vb::Variant& labelName);
  void UpdateRecord();
  // Stores what the boxes show as the scheme `name`: over its row, or as a new row stored whole.
  void StoreFields(const std::string& name, bool asNew);
  void AddRecord();
  void DuplicateRecord();
  void DeleteRecord();
  bool CheckDuplicateName(const std::string& name, int32_t exceptRow) const;
  // The IDE of the add-in that opened the editor, none when it was opened without one.
  vbide::VBE* Ide() const;
  // After a scheme is deleted: says what the open projects mark for it and which of the insert
  // dialog's choices per kind named it (they name none from now on).
  void TellWhatNamedIt(const std::string& name);
  // Whether the name fits the table's column; says so when it does not.
  bool NameFits(const std::string& name);
  void EnabledStandardMenu();
  void EnableDependentBoxes();
  void SetActiveRich(int32_t value);
  forms::RichTextBox* ActiveBox();
  // The scheme row selected, 0 when the header row is current.
  int32_t SelectedRow() const;
  void ResetFields();

  void VSFErrorHandler_AfterSelChange(int32_t OldRowSel, int32_t OldColSel, int32_t NewRowSel,
                                      int32_t NewColSel);
  void VSFErrorHandler_BeforeEdit(int32_t Row, int32_t Col, bool& Cancel);
  void VSFErrorHandler_AfterEdit(int32_t Row, int32_t Col);
  void RicHeader_Change();
  void RicFooter_Change();
  void Recolour(forms::RichTextBox& box);
  void RicHeader_GotFocus();
  void RicFooter_GotFocus();
  void Field_LostFocus();
  void NumberBox_LostFocus(forms::TextBox& box, bool isStep);
  void chkInsertLine_Click();
  void chkChangeOn_Click();
  void ResetTarget();
  void btmCut_Click();
  void btmCopy_Click();
  void btmPaste_Click();
  void btmStandard_DropdownItemClick(const forms::ButtonPlusItem& item);

  std::unique_ptr<CSQLErrorHandler> mSql;
  std::unique_ptr<CFormRestore> mRestore;
  std::string mOldName;
  int32_t mActiveRich = 0;
  bool mRecolouring = false;
  bool mLoading = false;
  bool mChecking = false;
};

}  // namespace brevanto
