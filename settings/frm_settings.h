#pragma once
// frmSettings: the one place where the options of the add-in are edited. Its pages hold the
// starting values of the builders, the author header, the preview fonts and the explorer's
// automatic positioning, all kept in the settings store and written only by Save; and the two
// tables of member types and control types of the personal database, edited in place in bound
// grids, whose changes reach the database whether or not Save is pressed.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/adodb/adodb.h"
#include "platform/forms/controls.h"
#include "platform/forms/flexgrid.h"
#include "platform/forms/form.h"
#include "platform/forms/richtextbox.h"
#include "platform/vb/variant.h"

namespace brevanto {

namespace options {
struct Option;
}

class CFontRestore;
class CFormRestore;
class CSQLDataType;
class IConnect;
class TracedProc;

class frmSettings : public forms::Form {
 public:
  frmSettings();
  ~frmSettings() override;

  // Handed over by the Show procedure; the caption of the page to open goes into the tag.
  IConnect* mConnect = nullptr;

  forms::ListBox List1{this, "List1"};
  forms::C1Tab VSIndexTab1{this, "VSIndexTab1"};

  // Page "Author".
  forms::C1Elastic VSElastic3{&VSIndexTab1, "VSElastic3"};
  forms::TextBox txtAuthor{&VSElastic3, "txtAuthor"};
  forms::CheckBox chkIncludeA{&VSElastic3, "chkIncludeA"};
  forms::Label lblDateTime{&VSElastic3, "lblDateTime"};
  forms::CheckBox chkIncludeD{&VSElastic3, "chkIncludeD"};

  // Page "Procedure".
  forms::C1Elastic VSElastic5{&VSIndexTab1, "VSElastic5"};
  forms::ComboBox ComStaticProcedure{&VSElastic5, "ComStaticProcedure"};
  forms::ComboBox ComAccessibilityProcedure{&VSElastic5, "ComAccessibilityProcedure"};
  forms::ComboBox ComTypeProcedure{&VSElastic5, "ComTypeProcedure"};
  forms::ComboBox ComReturnValueTypeProcedure{&VSElastic5, "ComReturnValueTypeProcedure"};
  forms::TextBox txtDescriptionProcedure{&VSElastic5, "txtDescriptionProcedure"};
  forms::CheckBox chkHeaderProcedure{&VSElastic5, "chkHeaderProcedure"};
  forms::ComboBox ComTypeArgument{&VSElastic5, "ComTypeArgument"};
  forms::CheckBox chkOptional{&VSElastic5, "chkOptional"};
  forms::OptionButton OptByRef{&VSElastic5, "OptByRef"};
  forms::OptionButton OptByVal{&VSElastic5, "OptByVal"};
  forms::RichTextBox RicViewProcedureBuilder{&VSElastic5, "RicViewProcedureBuilder"};
  forms::TextBox txtRicViewProcedureBuilder{&VSElastic5, "txtRicViewProcedureBuilder"};
  forms::ButtonPlus btmRicViewProcedureBuilder{&VSElastic5, "btmRicViewProcedureBuilder"};

  // Page "Property".
  forms::C1Elastic VSElastic4{&VSIndexTab1, "VSElastic4"};
  forms::ComboBox ComAccessibilityProperty{&VSElastic4, "ComAccessibilityProperty"};
  forms::ComboBox ComStaticProperty{&VSElastic4, "ComStaticProperty"};
  forms::ComboBox ComValueTipeProperty{&VSElastic4, "ComValueTipeProperty"};
  forms::CheckBox chkGet{&VSElastic4, "chkGet"};
  forms::CheckBox chkLetSet{&VSElastic4, "chkLetSet"};
  forms::TextBox txtDescriptionProperty{&VSElastic4, "txtDescriptionProperty"};
  forms::CheckBox chkHeaderProperty{&VSElastic4, "chkHeaderProperty"};
  forms::RichTextBox RicViewPropertyBuilder{&VSElastic4, "RicViewPropertyBuilder"};
  forms::TextBox txtRicViewPropertyBuilder{&VSElastic4, "txtRicViewPropertyBuilder"};
  forms::ButtonPlus btmRicViewPropertyBuilder{&VSElastic4, "btmRicViewPropertyBuilder"};

  // Page "Class".
  forms::C1Elastic C1Elastic5{&VSIndexTab1, "C1Elastic5"};
  forms::TextBox txtCollectionClassName{&C1Elastic5, "txtCollectionClassName"};
  forms::TextBox txtDescriptionClass{&C1Elastic5, "txtDescriptionClass"};
  forms::CheckBox chkHeaderClass{&C1Elastic5, "chkHeaderClass"};
  forms::TextBox txtPrefixClass{&C1Elastic5, "txtPrefixClass"};
  forms::TextBox txtPrefixCollectionClassName{&C1Elastic5, "txtPrefixCollectionClassName"};
  forms::RichTextBox RicViewClassBuilder{&C1Elastic5, "RicViewClassBuilder"};
  forms::TextBox txtRicViewClassBuilder{&C1Elastic5, "txtRicViewClassBuilder"};
  forms::ButtonPlus btmRicViewClassBuilder{&C1Elastic5, "btmRicViewClassBuilder"};

  // Page "Enum".
  forms::C1Elastic C1Elastic6{&VSIndexTab1, "C1Elastic6"};
  forms::ComboBox ComAccessibilityEnum{&C1Elastic6, "ComAccessibilityEnum"};
  forms::TextBox txtDescriptionEnum{&C1Elastic6, "txtDescriptionEnum"};
  forms::CheckBox chkHeaderEnum{&C1Elastic6, "chkHeaderEnum"};
  forms::TextBox txtPrefixEnum{&C1Elastic6, "txtPrefixEnum"};
  forms::RichTextBox RicViewEnumBuilder{&C1Elastic6, "RicViewEnumBuilder"};
  forms::TextBox txtRicViewEnumBuilder{&C1Elastic6, "txtRicViewEnumBuilder"};
  forms::ButtonPlus btmRicViewEnumBuilder{&C1Elastic6, "btmRicViewEnumBuilder"};

  // Page "Snippet Manager": the fonts of the library window's boxes of these names.
  forms::C1Elastic C1EFragmentCode{&VSIndexTab1, "C1EFragmentCode"};
  forms::RichTextBox RicCodeFragmentBuilder{&C1EFragmentCode, "RicCodeFragmentBuilder"};
  forms::TextBox txtRicCodeFragmentBuilder{&C1EFragmentCode, "txtRicCodeFragmentBuilder"};
  forms::ButtonPlus btmRicCodeFragmentBuilder{&C1EFragmentCode, "btmRicCodeFragmentBuilder"};
  forms::RichTextBox RicCodeObjectFragmentBuilder{&C1EFragmentCode, "RicCodeObjectFragmentBuilder"};
  forms::TextBox txtRicCodeObjectFragmentBuilder{&C1EFragmentCode,
                                                 "txtRicCodeObjectFragmentBuilder"};
  forms::ButtonPlus btmRicCodeObjectFragmentBuilder{&C1EFragmentCode,
                                                    "btmRicCodeObjectFragmentBuilder"};
  forms::RichTextBox RicUserCode{&C1EFragmentCode, "RicUserCode"};
  forms::TextBox txtRicUserCode{&C1EFragmentCode, "txtRicUserCode"};
  forms::ButtonPlus btmRicUserCode{&C1EFragmentCode, "btmRicUserCode"};

  // Page "Exceptions": table MemberType.
  forms::C1Elastic C1ElaExceptions{&VSIndexTab1, "C1ElaExceptions"};
  forms::VSFlexGrid fgTable{&C1ElaExceptions, "fgTable"};
  forms::ButtonPlus btmAdd{&C1ElaExceptions, "btmAdd"};
  forms::ButtonPlus btmDelete{&C1ElaExceptions, "btmDelete"};

  // Page "Control Type": table ControlType.
  forms::C1Elastic C1EControlType{&VSIndexTab1, "C1EControlType"};
  forms::VSFlexGrid fgTableControl{&C1EControlType, "fgTableControl"};
  forms::ButtonPlus btmAddControl{&C1EControlType, "btmAddControl"};
  forms::ButtonPlus btmDeleteControl{&C1EControlType, "btmDeleteControl"};

  // Page "Explorer".
  forms::C1Elastic C1EExplorer{&VSIndexTab1, "C1EExplorer"};
  forms::CheckBox chkAutoPosition{&C1EExplorer, "chkAutoPosition"};

  forms::ButtonPlus btmSave{this, "btmSave"};
  forms::ButtonPlus btmCancel{this, "btmCancel"};
  forms::ButtonPlus btmExit{this, "btmExit"};
  forms::ButtonPlus btmHelp{this, "btmHelp"};

  // Whether a record of the grid bears the name, without regard to case.
  bool CheckDuplicateName(const std::string& name);
  bool CheckDuplicateNameControls(const std::string& name);

 private:
  // An option and the control that shows it.
  struct Field {
    const options::Option* option;
    forms::Control* control;
    const vb::Variant* items = nullptr;  // a list's entries
  };
  // A preview box with the box that names its font and the button that chooses it.
  struct Preview {
    forms::RichTextBox* box;
    forms::TextBox* fontName;
  };
  // One page's values and then its preview fonts, in the order they are shown and saved.
  struct Page {
    std::vector<Field> fields;
    std::vector<Preview> previews;
  };
  // One of the two tables edited in place.
  struct Table {
    forms::VSFlexGrid* grid;
    ado::RecordsetPtr recordset;
    // The text of the open edit that was refused and told: the person is not told it again
    // when the edit ends by leaving the row. Forgotten when the edit ends.
    std::optional<std::string> refused = std::nullopt;
  };

  void Form_Load();
  void Form_Activate();
  void Form_Unload(int16_t& Cancel);
  void LoadParametr();
  void SaveParamert();
  void List1_Click();
  void btmSave_Click();
  void btmClose_Click(const char* procName);
  void btmHelp_Click();

  void LoadField(const Field& field);
  void SaveField(const Field& field);
  void LoadFont(const Preview& preview);
  void ChooseFont(const Preview& preview, const char* procName);
  static void UpdateRTB(forms::RichTextBox& box, const forms::StdFont& font);

  void OpenTable(TracedProc& proc, Table& table, const char* source, int32_t cols,
                 forms::Twips width);
  void AddRecord(Table& table, const char* procName);
  // Refuses, with a message, a cell text longer than the text field of its column holds.
  void ValidateEdit(Table& table, int32_t Row, int32_t Col, bool& Cancel, const char* procName);
  // Whether the text fits the table's field shown in the column; when it does not, the person is
  // told which field holds how many characters.
  bool TextFits(const Table& table, int32_t col, const std::string& text);
  void DeleteRecord(Table& table, const char* procName);
  void CommitTable(TracedProc& proc, Table& table);
  static bool HasName(const forms::VSFlexGrid& grid, const std::string& name);

  std::vector<Page> mPages;
  bool mPagesListed = false;

  ado::ConnectionPtr mConnection;
  Table mMemberTypes{&fgTable, nullptr};
  Table mControlTypes{&fgTableControl, nullptr};
  std::unique_ptr<CSQLDataType> mDataType;
  // The member type names the type lists offer: with "(None)" first for the procedure page,
  // alone for the property page.
  vb::Variant mTableType;
  vb::Variant mTypeNames;

  std::unique_ptr<CFormRestore> mFormRestore;
  std::unique_ptr<CFontRestore> mFontRestore;
};

}  // namespace brevanto
