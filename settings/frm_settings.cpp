/*
 * The settings dialog: the constructor lays out the controls of the tab control's pages, describes
 * each stored value as a Field (option, control, optional list of items) and each font preview as
 * a Preview, groups them in mPages, and wires the events. Form_Load creates the restore helpers,
 * takes the personal database connection and two recordsets, and then LoadParametr fills the two
 * type grids and every page. Save writes all fields and fonts back without closing. Unload commits
 * both tables before it drops the connection. List1 shows the tab captions and chooses the visible
 * tab; grid edits and new names are checked against the field's defined size.
 */
#include "settings/frm_settings.h"

#include "core/code/mglobals.h"
#include "core/dialogs/font_dialog.h"
#include "core/dialogs/mfunctions.h"
#include "core/errors/traced.h"
#include "core/os/app_settings.h"
#include "core/os/restore.h"
#include "core/os/settings_options.h"
#include "platform/databinding/flexgrid_bound.h"
#include "platform/forms/msgbox.h"
#include "platform/vb/datetime.h"
#include "platform/vb/strings.h"
#include "storage/connection_mdb.h"
#include "storage/globals.h"
#include "storage/sql_types.h"

namespace brevanto {

namespace {

// The object name given to every TracedProc in this file, alongside the name of the procedure.
constexpr const char* kObject = "frmSettings";
// Ordered by Name, so the grid shows the member types sorted.
constexpr const char* kMemberTypeSource = "SELECT * FROM MemberType ORDER BY MemberType.Name";
constexpr const char* kControlTypeSource = "SELECT * FROM ControlType ORDER BY ControlType.Name";
// The font dialog starts from the given font and shows screen fonts; the rest is its own.
constexpr int32_t kFontDialogFlags = 513;

// These are built once, on first use; mPages keeps their addresses, so they must live as long as
// the form, which function statics do. The leading "" lets none be chosen.
const vb::Variant& StaticItems() {
  static const vb::Variant items = mFunctions::ListOf({"", "Static"});
  return items;
}
const vb::Variant& AccessibilityItems() {
  static const vb::Variant items = mFunctions::ListOf({"", "Public", "Private", "Friend"});
  return items;
}
const vb::Variant& KindItems() {
  static const vb::Variant items = mFunctions::ListOf({"Function", "Sub"});
  return items;
}
const vb::Variant& EnumAccessibilityItems() {
  static const vb::Variant items = mFunctions::ListOf({"", "Public", "Private"});
  return items;
}

// Places a control in its page's layout grid: the label column on the left, the inputs to its
// right, one row every 420 twips.
void Place(forms::Control& control, int row, forms::Twips left, forms::Twips width) {
  // Each row is 420 twips lower than the one before: for example, row 3 has its top at 120 + 3 *
  // 420 = 1380 and is 315 high.
  control.Move(left, 120 + row * 420, width, 315);
}

}  // namespace

// Only sets out controls and wiring here; no value is read until Form_Load.
frmSettings::frmSettings() : forms::Form(kObject) {
  SetCaption("Settings");
  SetBorderStyle(forms::vbFixedDialog);
  SetScaleWidth(8415);
  SetScaleHeight(5535);

  List1.Move(120, 120, 1935, 4695);
  VSIndexTab1.SetCaption(
      "Author|Procedure|Property|Class|Enum|Snippet Manager|Exceptions|Control Type|Explorer");
  VSIndexTab1.Move(2160, 120, 6135, 4695);
  for (forms::C1Elastic* page :
       {&VSElastic3, &VSElastic5, &VSElastic4, &C1Elastic5, &C1Elastic6, &C1EFragmentCode,
        &C1ElaExceptions, &C1EControlType, &C1EExplorer}) {
    page->Move(0, 0, 6135, 4695);
  }

  constexpr forms::Twips kInput = 2160;  // where the inputs begin, after their labels
  constexpr forms::Twips kWide = 3855;
  // The label text is kept in the control's Tag rather than shown as a caption.
  auto label = [](forms::Control& control, const char* text) { control.SetTag(text); };
  auto list = [&](forms::ComboBox& combo, const char* text, int row) {
    label(combo, text);
    // As a drop-down list, the combo only takes one of its listed items.
    combo.SetStyle(forms::vbComboDropdownList);
    Place(combo, row, kInput, kWide);
  };
  auto text = [&](forms::TextBox& box, const char* caption, int row) {
    label(box, caption);
    Place(box, row, kInput, kWide);
  };
  auto check = [&](forms::CheckBox& box, const char* caption, int row, forms::Twips left) {
    box.SetCaption(caption);
    Place(box, row, left, 1455);
  };
  // The preview box takes the rows at row and below (495 high), and the font name and "..." button
  // sit on row + 1.
  auto preview = [&](forms::RichTextBox& box, forms::TextBox& fontName, const char* caption,
                     forms::ButtonPlus& button, int row) {
    // The box shows its own name in the font it has.
    box.SetText(box.Name());
    box.SetLocked(true);
    box.Move(120, 120 + row * 420, 5895, 495);
    label(fontName, caption);
    // The font name is locked, so it changes only through the font button.
    fontName.SetLocked(true);
    Place(fontName, row + 1, kInput, 3255);
    button.SetCaption("...");
    Place(button, row + 1, 5520, 495);
  };

  text(txtAuthor, "Author:", 0);
  check(chkIncludeA, "Include", 1, kInput);
  label(lblDateTime, "Date Time:");
  Place(lblDateTime, 2, kInput, 2295);
  check(chkIncludeD, "Include", 3, kInput);

  list(ComStaticProcedure, "Static:", 0);
  list(ComAccessibilityProcedure, "Accessibility:", 1);
  list(ComTypeProcedure, "Type:", 2);
  list(ComReturnValueTypeProcedure, "Return Value Type:", 3);
  text(txtDescriptionProcedure, "Description:", 4);
  check(chkHeaderProcedure, "Header", 5, kInput);
  list(ComTypeArgument, "Type Argument:", 6);
  // This check sits at the left edge, so the ByRef and ByVal options share its row.
  check(chkOptional, "Optional", 7, 120);
  OptByRef.SetCaption("ByRef");
  Place(OptByRef, 7, 1680, 1095);
  OptByVal.SetCaption("ByVal");
  Place(OptByVal, 7, 2880, 1095);
  preview(RicViewProcedureBuilder, txtRicViewProcedureBuilder,
          "View Font:", btmRicViewProcedureBuilder, 8);

  list(ComAccessibilityProperty, "Accessibility:", 0);
  list(ComStaticProperty, "Static:", 1);
  list(ComValueTipeProperty, "ValueTipe:", 2);
  check(chkGet, "Get", 3, kInput);
  // Placed 1560 twips to the right of Get, on the same row.
  check(chkLetSet, "Let/Set", 3, kInput + 1560);
  text(txtDescriptionProperty, "Description:", 4);
  check(chkHeaderProperty, "Header", 5, kInput);
  preview(RicViewPropertyBuilder, txtRicViewPropertyBuilder,
          "View Font:", btmRicViewPropertyBuilder, 6);

  text(txtCollectionClassName, "Collection Class Name:", 0);
  text(txtDescriptionClass, "Description:", 1);
  check(chkHeaderClass, "Header", 2, kInput);
  text(txtPrefixClass, "Prefix text Class:", 3);
  text(txtPrefixCollectionClassName, "Prefix Collection Name:", 4);
  preview(RicViewClassBuilder, txtRicViewClassBuilder, "View Font:", btmRicViewClassBuilder, 5);

  list(ComAccessibilityEnum, "Accessibility:", 0);
  text(txtDescriptionEnum, "Description:", 1);
  check(chkHeaderEnum, "Header", 2, kInput);
  text(txtPrefixEnum, "Prefix:", 3);
  preview(RicViewEnumBuilder, txtRicViewEnumBuilder, "View Font:", btmRicViewEnumBuilder, 4);

  preview(RicCodeFragmentBuilder, txtRicCodeFragmentBuilder,
          "Code Font:", btmRicCodeFragmentBuilder, 0);
  preview(RicCodeObjectFragmentBuilder, txtRicCodeObjectFragmentBuilder,
          "Code Object Font:", btmRicCodeObjectFragmentBuilder, 3);
  preview(RicUserCode, txtRicUserCode, "User Code Font:", btmRicUserCode, 6);

  fgTable.Move(120, 120, 5895, 3855);
  btmAdd.SetCaption("Add");
  btmAdd.Move(3720, 4080, 1095, 375);
  btmDelete.SetCaption("Delete");
  btmDelete.Move(4920, 4080, 1095, 375);
  fgTableControl.Move(120, 120, 5895, 3855);
  btmAddControl.SetCaption("Add");
  btmAddControl.Move(3720, 4080, 1095, 375);
  btmDeleteControl.SetCaption("Delete");
  btmDeleteControl.Move(4920, 4080, 1095, 375);

  check(chkAutoPosition, "AutoPosition", 0, 120);

  btmSave.SetCaption("Save");
  btmSave.Move(3480, 4980, 1095, 375);
  btmCancel.SetCaption("Cancel");
  // As the Cancel button, it is also pressed by the Escape key.
  btmCancel.SetCancel(true);
  btmCancel.Move(4680, 4980, 1095, 375);
  btmExit.SetCaption("Exit");
  btmExit.Move(5880, 4980, 1095, 375);
  btmHelp.SetCaption("Help");
  btmHelp.Move(7080, 4980, 1095, 375);

  // Page by page, in the order the values are shown and saved.
  mPages = {
      {{{&options::IncludeAutor, &chkIncludeA},
        {&options::Author, &txtAuthor},
        {&options::IncludeDateTime, &chkIncludeD}},
       {}},
      {{{&options::ComStaticProcedure, &ComStaticProcedure, &StaticItems()},
        {&options::ComAccessibilityProcedure, &ComAccessibilityProcedure, &AccessibilityItems()},
        {&options::ComTypeProcedure, &ComTypeProcedure, &KindItems()},
        {&options::ComReturnValueTypeProcedure, &ComReturnValueTypeProcedure, &mTableType},
        {&options::ComTypeArgument, &ComTypeArgument, &mTableType},
        {&options::txtDescriptionProcedure, &txtDescriptionProcedure},
        {&options::chkHeaderProcedure, &chkHeaderProcedure},
        {&options::chkOptional, &chkOptional},
        {&options::OptByRef, &OptByRef},
        {&options::OptByVal, &OptByVal}},
       {{&RicViewProcedureBuilder, &txtRicViewProcedureBuilder}}},
      {{{&options::ComStaticProperty, &ComStaticProperty, &StaticItems()},
        {&options::ComAccessibilityProperty, &ComAccessibilityProperty, &AccessibilityItems()},
        {&options::ComValueTipeProperty, &ComValueTipeProperty, &mTypeNames},
        {&options::chkGet, &chkGet},
        {&options::chkLetSet, &chkLetSet},
        {&options::txtDescriptionProperty, &txtDescriptionProperty},
        {&options::chkHeaderProperty, &chkHeaderProperty}},
       {{&RicViewPropertyBuilder, &txtRicViewPropertyBuilder}}},
      {{{&options::txtCollectionClassName, &txtCollectionClassName},
        {&options::txtPrefixCollectionClassName, &txtPrefixCollectionClassName},
        {&options::txtDescriptionClass, &txtDescriptionClass},
        {&options::chkHeaderClass, &chkHeaderClass},
        {&options::txtPrefixClass, &txtPrefixClass}},
       {{&RicViewClassBuilder, &txtRicViewClassBuilder}}},
      {{{&options::ComAccessibilityEnum, &ComAccessibilityEnum, &EnumAccessibilityItems()},
        {&options::txtDescriptionEnum, &txtDescriptionEnum},
        {&options::chkHeaderEnum, &chkHeaderEnum},
        {&options::txtPrefixEnum, &txtPrefixEnum}},
       {{&RicViewEnumBuilder, &txtRicViewEnumBuilder}}},
      {{},
       {{&RicCodeFragmentBuilder, &txtRicCodeFragmentBuilder},
        {&RicCodeObjectFragmentBuilder, &txtRicCodeObjectFragmentBuilder},
        {&RicUserCode, &txtRicUserCode}}},
      {{{&options::AutoPosition, &chkAutoPosition}}, {}},
  };

  // mPages above stores the addresses of mTableType and mTypeNames, which stay empty until
  // LoadParametr fills them before the pages that use them.
  On(Load, &frmSettings::Form_Load);
  On(Activate, &frmSettings::Form_Activate);
  On(Unload, &frmSettings::Form_Unload);
  On(List1.Click, &frmSettings::List1_Click);
  On(btmSave.Click, &frmSettings::btmSave_Click);
  // Cancel and Exit share one handler; only the procedure name passed to the trace differs.
  btmCancel.Click.Connect([this] { btmClose_Click("btmCancel_Click"); });
  btmExit.Click.Connect([this] { btmClose_Click("btmExit_Click"); });
  On(btmHelp.Click, &frmSettings::btmHelp_Click);
  auto fontButton = [this](forms::ButtonPlus& button, forms::RichTextBox& box,
                           forms::TextBox& fontName, const char* procName) {
    // box and fontName are form members captured by reference, so they stay valid for as long as
    // the button can be clicked.
    button.Click.Connect([this, &box, &fontName, procName] {
      ChooseFont(Preview{&box, &fontName}, procName);
    });
  };
  fontButton(btmRicViewProcedureBuilder, RicViewProcedureBuilder, txtRicViewProcedureBuilder,
             "btmRicViewProcedureBuilder_Click");
  fontButton(btmRicViewPropertyBuilder, RicViewPropertyBuilder, txtRicViewPropertyBuilder,
             "btmRicViewPropertyBuilder_Click");
  fontButton(btmRicViewClassBuilder, RicViewClassBuilder, txtRicViewClassBuilder,
             "btmRicViewClassBuilder_Click");
  fontButton(btmRicViewEnumBuilder, RicViewEnumBuilder, txtRicViewEnumBuilder,
             "btmRicViewEnumBuilder_Click");
  fontButton(btmRicCodeFragmentBuilder, RicCodeFragmentBuilder, txtRicCodeFragmentBuilder,
             "btmRicCodeFragmentBuilder_Click");
  fontButton(btmRicCodeObjectFragmentBuilder, RicCodeObjectFragmentBuilder,
             txtRicCodeObjectFragmentBuilder, "btmRicCodeObjectFragmentBuilder_Click");
  fontButton(btmRicUserCode, RicUserCode, txtRicUserCode, "btmRicUserCode_Click");
  // Both grids share AddRecord and DeleteRecord; the Table passed in decides which recordset and
  // grid are used.
  btmAdd.Click.Connect([this] { AddRecord(mMemberTypes, "btmAdd_Click"); });
  btmAddControl.Click.Connect([this] { AddRecord(mControlTypes, "btmAddControl_Click"); });
  btmDelete.Click.Connect([this] { DeleteRecord(mMemberTypes, "btmDelete_Click"); });
  btmDeleteControl.Click.Connect([this] { DeleteRecord(mControlTypes, "btmDeleteControl_Click"); });
  fgTable.ValidateEdit.Connect([this](int32_t Row, int32_t Col, bool& Cancel) {
    ValidateEdit(mMemberTypes, Row, Col, Cancel, "fgTable_ValidateEdit");
  });
  fgTableControl.ValidateEdit.Connect([this](int32_t Row, int32_t Col, bool& Cancel) {
    ValidateEdit(mControlTypes, Row, Col, Cancel, "fgTableControl_ValidateEdit");
  });
  // Once an edit has gone through, the refused text is forgotten, so refusing the same text again
  // shows the message again.
  fgTable.AfterEdit.Connect([this](int32_t, int32_t) { mMemberTypes.refused.reset(); });
  fgTableControl.AfterEdit.Connect([this](int32_t, int32_t) { mControlTypes.refused.reset(); });
}

frmSettings::~frmSettings() = default;

// ---- Opening and closing ---------------------------------------------------------------------

void frmSettings::Form_Load() {
  // The order matters: LoadParametr needs the connection, both recordsets, mDataType and
  // mFontRestore, all of which are made in the steps before it.
  TracedProc proc(kObject, "Form_Load");
  proc.Run({
      [&] { CFormRestore::RestoreOnLoad(mFormRestore, *this); },
      [&] {
        mFontRestore = std::make_unique<CFontRestore>();
        mFontRestore->Init(gAppSettings.get());
      },
      [&] {
        if (!gConnectionMDBs) vb::Raise(vb::err::kObjectVariableNotSet);
        // The personal connection's database; OpenTable opens both recordsets on it.
        mConnection = gConnectionMDBs->item(kPersonalConnectName)->mConnectMDB();
      },
      [&] {
        mMemberTypes.recordset = std::make_shared<ado::Recordset>();
        mControlTypes.recordset = std::make_shared<ado::Recordset>();
      },
      [&] { mDataType = std::make_unique<CSQLDataType>(); },
      [&] { LoadParametr(); },
  });
}

void frmSettings::LoadParametr() {
  TracedProc proc(kObject, "LoadParametr");
  // Each field and each preview is its own step, in the order it has in the page.
  auto loadPage = [&](const Page& page) {
    for (const Field& field : page.fields) proc.Do([&] { LoadField(field); });
    for (const Preview& preview : page.previews) proc.Do([&] { LoadFont(preview); });
  };
  proc.Run({
      [&] { OpenTable(proc, mMemberTypes, kMemberTypeSource, 3, 2000); },
      [&] { OpenTable(proc, mControlTypes, kControlTypeSource, 5, 1400); },
      [&] {
        if (!mDataType) vb::Raise(vb::err::kObjectVariableNotSet);
        // Filled before page 1 is loaded, because its two type combos list mTableType; property
        // types come from a separate list made with "" further down.
        mTableType = mDataType->GetAllType(vb::Variant("(None)"));
      },
      [&] {
        loadPage(mPages[0]);
        // Shows the current date and time, formatted when the page is loaded.
        proc.Do([&] { lblDateTime.SetCaption(vb::FormatDateGeneral(vb::Now())); });
      },
      [&] { loadPage(mPages[1]); },
      [&] {
        if (!mDataType) vb::Raise(vb::err::kObjectVariableNotSet);
        mTypeNames = mDataType->GetAllType(vb::Variant(""));
      },
      [&] { loadPage(mPages[2]); },
      [&] { loadPage(mPages[3]); },
      [&] { loadPage(mPages[4]); },
      [&] { loadPage(mPages[5]); },
      [&] { loadPage(mPages[6]); },
  });
}

void frmSettings::Form_Activate() {
  TracedProc proc(kObject, "Form_Activate");
  proc.Run({
      [&] {
        // The list is filled on the first activation only; later activations exit here as well, so
        // the page the person chose is kept.
        if (mPagesListed) return Flow::Exit;
        mPagesListed = true;
        List1.Clear();
        for (int16_t tab = 0; tab < VSIndexTab1.NumTabs(); ++tab)
          List1.AddItem(VSIndexTab1.TabCaption(tab));
        return Flow::Next;
      },
      [&] {
        // A caption that names no page opens the first, as an empty one does.
        int32_t page = 0;
        for (int32_t i = 0; i < List1.ListCount(); ++i) {
          if (!Tag().empty() && List1.List(i) == Tag()) {
            page = i;
            break;
          }
        }
        if (List1.ListCount() > 0) List1.SetListIndex(page);
      },
  });
}

void frmSettings::List1_Click() {
  TracedProc proc(kObject, "List1_Click");
  proc.Run([&] {
    // ListIndex is -1 when nothing is selected, and then the tab is left as it is.
    if (List1.ListIndex() >= 0) VSIndexTab1.SetCurrTab(static_cast<int16_t>(List1.ListIndex()));
  });
}

// Cancel is never set, so unloading is never refused.
void frmSettings::Form_Unload(int16_t& /*Cancel*/) {
  TracedProc proc(kObject, "Form_Unload");
  proc.Run({
      [&] { CommitTable(proc, mMemberTypes); },
      [&] { CommitTable(proc, mControlTypes); },
      [&] { mConnection.reset(); },
      [&] {
        // The position is saved only if Form_Load managed to create the restore helper.
        if (mFormRestore) mFormRestore->SavePosition(*this);
      },
      [&] {
        mDataType.reset();
        mFontRestore.reset();
        mFormRestore.reset();
      },
  });
}

// ---- Values ----------------------------------------------------------------------------------

void frmSettings::LoadField(const Field& field) {
  // The kind of control decides how the value is shown; a control of none of these four kinds is
  // left unchanged.
  const vb::Variant value = options::ReadForDialog(*field.option);
  if (auto* box = dynamic_cast<forms::CheckBox*>(field.control)) {
    box->SetValue(value.ToInteger());
  } else if (auto* button = dynamic_cast<forms::OptionButton*>(field.control)) {
    // One group: a second "1" takes the selection from the first, two "0" leave none.
    if (value.ToString() == "1") {
      // Only the exact text "1" selects the button; any other value clears it.
      button->SetValue(true);
    } else {
      button->SetValue(false);
    }
  } else if (auto* combo = dynamic_cast<forms::ComboBox*>(field.control)) {
    // Fills the combo from the field's item list and uses the stored value for the selection.
    mFunctions::AddListInCombobox(*combo, *field.items, value);
  } else if (auto* text = dynamic_cast<forms::TextBox*>(field.control)) {
    text->SetText(value.ToString());
  }
}

// Mirrors LoadField: the same control kinds, with each value written back through the field's
// option.
void frmSettings::SaveField(const Field& field) {
  if (auto* box = dynamic_cast<forms::CheckBox*>(field.control)) {
    options::SaveCheck(*field.option, box->Value());
  } else if (auto* button = dynamic_cast<forms::OptionButton*>(field.control)) {
    options::SaveOption(*field.option, button->Value());
  } else if (auto* combo = dynamic_cast<forms::ComboBox*>(field.control)) {
    // A combo saves its displayed text, not its index.
    options::SaveText(*field.option, combo->Text());
  } else if (auto* text = dynamic_cast<forms::TextBox*>(field.control)) {
    options::SaveText(*field.option, text->Text());
  }
}

void frmSettings::SaveParamert() {
  TracedProc proc(kObject, "SaveParamert");
  proc.Run([&] {
    // Every page is written, fields first and then fonts, in the same order as LoadParametr loads
    // them.
    for (const Page& page : mPages) {
      for (const Field& field : page.fields) proc.Do([&] { SaveField(field); });
      for (const Preview& preview : page.previews) {
        proc.Do([&] {
          if (!mFontRestore) vb::Raise(vb::err::kObjectVariableNotSet);
          mFontRestore->SaveFont(*preview.box);
        });
      }
    }
  });
}

// ---- Fonts -----------------------------------------------------------------------------------

void frmSettings::LoadFont(const Preview& preview) {
  if (!mFontRestore) vb::Raise(vb::err::kObjectVariableNotSet);
  // The box takes the stored font first, and the locked name box then shows that font's name.
  mFontRestore->GetFont(*preview.box);
  preview.fontName->SetText(preview.box->Font().Name());
}

void frmSettings::ChooseFont(const Preview& preview, const char* procName) {
  // The dialog works on a copy: only a confirmed choice reaches the box.
  forms::StdFont font = preview.box->Font();
  CFontDialog dialog;
  bool chosen = false;
  TracedProc proc(kObject, procName);
  proc.Run({
      [&] { dialog.Init(font, "Change font settings", hWnd(), kFontDialogFlags); },
      [&] {
        chosen = dialog.Show();
        // A cancelled dialog ends here, leaving both the name box and the preview as they were.
        return chosen ? Flow::Next : Flow::Exit;
      },
      [&] { preview.fontName->SetText(font.Name()); },
      [&] { UpdateRTB(*preview.box, font); },
  });
}

// Copies the eight font properties onto the box's current font object and sets it back whole, so
// the box takes all of them at once.
void frmSettings::UpdateRTB(forms::RichTextBox& box, const forms::StdFont& font) {
  TracedProc proc(kObject, "UpdateRTB");
  proc.Run([&] {
    forms::StdFont changed = box.Font();
    changed.SetBold(font.Bold());
    changed.SetCharset(font.Charset());
    changed.SetItalic(font.Italic());
    changed.SetName(font.Name());
    changed.SetSize(font.Size());
    changed.SetStrikethrough(font.Strikethrough());
    changed.SetUnderline(font.Underline());
    changed.SetWeight(font.Weight());
    box.SetFont(changed);
  });
}

// ---- Buttons ---------------------------------------------------------------------------------

void frmSettings::btmSave_Click() {
  TracedProc proc(kObject, "btmSave_Click");
  // Writes every value and font but keeps the form open.
  proc.Run([&] { SaveParamert(); });
}

// Cancel and Exit both close without writing a value or a font: what was changed since the last
// Save is dropped. The tables' edits have reached the database already.
void frmSettings::btmClose_Click(const char* procName) {
  TracedProc proc(kObject, procName);
  // Unloading runs Form_Unload, which still commits the two tables.
  proc.Run([&] { forms::Unload(*this); });
}

void frmSettings::btmHelp_Click() {
  TracedProc proc(kObject, "btmHelp_Click");
  proc.Run([&] { mGlobals::RunHelpBrevantmar("Settings.htm"); });
}

// ---- The member and control type tables --------------------------------------------------------

void frmSettings::OpenTable(TracedProc& proc, Table& table, const char* source, int32_t cols,
                            forms::Twips width) {
  // Opened with a dynamic cursor and optimistic locking; a missing recordset raises before
  // anything is opened.
  proc.Do([&] {
    if (!table.recordset) vb::Raise(vb::err::kObjectVariableNotSet);
    table.recordset->Open(source, mConnection, ado::adOpenDynamic, ado::adLockOptimistic);
  });
  // The grid is bound first, then made editable by keyboard and mouse; the column count and width
  // are set after binding.
  proc.Do([&] { forms::SetDataSource(*table.grid, table.recordset); });
  proc.Do([&] {
    table.grid->SetEditable(forms::flexEDKbdMouse);
    table.grid->SetCols(cols);
    table.grid->SetColWidth(1, width);
  });
}

bool frmSettings::HasName(const forms::VSFlexGrid& grid, const std::string& name) {
  // Rows from FixedRows on skip the header. Column 1 holds the name, and names are compared
  // ignoring case, so "Integer" and "INTEGER" count as the same.
  for (int32_t row = grid.FixedRows(); row < grid.Rows(); ++row) {
    if (vb::EqualsNoCase(grid.TextMatrix(row, 1), name)) return true;
  }
  return false;
}

bool frmSettings::CheckDuplicateName(const std::string& name) {
  bool found = false;
  TracedProc proc(kObject, "CheckDuplicateName");
  proc.Run([&] { found = HasName(fgTable, name); });
  return found;
}

bool frmSettings::CheckDuplicateNameControls(const std::string& name) {
  bool found = false;
  TracedProc proc(kObject, "CheckDuplicateNameControls");
  proc.Run([&] { found = HasName(fgTableControl, name); });
  return found;
}

// Asks for a new name, writes any pending edit, then adds a row and a record under that name. If
// the record was not written, the row is taken back.
void frmSettings::AddRecord(Table& table, const char* procName) {
  forms::VSFlexGrid& grid = *table.grid;
  std::string name;
  int32_t addedRow = -1;
  bool written = false;
  TracedProc proc(kObject, procName);
  proc.Run({
      [&] {
        // Asked again until the name fits the table and is new, or nothing is given.
        for (;;) {
          name = forms::InputBox("Enter a name for the new Record", "New Record");
          if (name.empty()) return Flow::Exit;
          // TextFits has already shown the size message, so the loop simply asks again.
          if (!TextFits(table, grid.FixedCols(), name)) continue;
          const bool taken =
              &grid == &fgTable ? CheckDuplicateName(name) : CheckDuplicateNameControls(name);
          if (!taken) return Flow::Next;
          // Tells the person the name is taken; the loop then asks again.
          mFunctions::myBreak(12, name, "", "");
        }
      },
      [&] {
        if (!table.recordset) vb::Raise(vb::err::kObjectVariableNotSet);
        // At Eof there is no current record, so there is nothing pending to write.
        if (!table.recordset->Eof()) table.recordset->Update();
      },
      [&] {
        grid.AddItem(name + "\t");
        // Noted at once, so the clean-up below knows which row to remove.
        addedRow = grid.Rows() - 1;
      },
      [&] { grid.SetTextMatrix(grid.Row(), 1, name); },
      [&] { grid.SetRow(grid.Rows() - 1); },
      [&] { grid.SetFocus(); },
      [&] {
        // Only a record that holds its name is written: a step that failed and was passed over
        // leaves nothing behind.
        if (table.recordset->EditMode() != ado::adEditAdd ||
            table.recordset->Fields(0).Value().ToString() != name) {
          return;
        }
        table.recordset->Update();
        written = true;
      },
  });
  // However the person answered an error on the way, a record that was begun and not written is
  // taken back with its row.
  if (addedRow < 0 || written) return;
  ResumeNext([&] {
    // The row is removed only while the recordset is still adding and the row still exists.
    if (table.recordset && table.recordset->EditMode() == ado::adEditAdd &&
        addedRow < grid.Rows()) {
      grid.RemoveItem(addedRow);
    }
  });
}

void frmSettings::ValidateEdit(Table& table, int32_t /*Row*/, int32_t Col, bool& Cancel,
                               const char* procName) {
  TracedProc proc(kObject, procName);
  proc.Run([&] {
    // table.refused holds the last text that was refused in this grid.
    const std::string text = table.grid->EditText();
    // Still the text the person was told about: refused again, without telling it twice.
    if (table.refused == text) {
      Cancel = true;
      return;
    }
    // A text that fits is accepted, and Cancel is left as it came in.
    if (TextFits(table, Col, text)) return;
    Cancel = true;
    table.refused = text;
  });
}

// Returns true whenever it cannot check: no open recordset, a column outside the fields, or a
// field that is not adVarWChar. For example, with DefinedSize 50 and a 60-character text, it shows
// the message and returns false.
bool frmSettings::TextFits(const Table& table, int32_t col, const std::string& text) {
  if (!table.recordset || table.recordset->State() != ado::adStateOpen) return true;
  // Grid columns are counted from the first non-fixed column, which is field 0.
  const int32_t index = col - table.grid->FixedCols();
  ado::Fields& fields = table.recordset->GetFields();
  if (index < 0 || index >= fields.Count()) return true;
  ado::Field& field = fields.Item(index);
  if (field.Type() != ado::adVarWChar) return true;
  const int32_t limit = field.DefinedSize();
  // vb::Len counts characters, matching the limit that DefinedSize sets.
  const int32_t length = vb::Len(text);
  if (length <= limit) return true;
  forms::MsgBox("The field \"" + field.Name() + "\" holds at most " + std::to_string(limit) +
                    " characters, and the text given has " + std::to_string(length) +
                    ". Nothing was written: enter a shorter text.",
                forms::vbOKOnly + forms::vbExclamation, "Brevanto");
  return false;
}

void frmSettings::DeleteRecord(Table& table, const char* procName) {
  forms::VSFlexGrid& grid = *table.grid;
  std::string name;
  TracedProc proc(kObject, procName);
  proc.Run({
      [&] {
        // The name of the current row from column 1; it stays empty when the row is out of range.
        if (grid.Row() >= 0 && grid.Row() < grid.Rows()) name = grid.TextMatrix(grid.Row(), 1);
      },
      [&] {
        // An empty name or a header row means there is nothing to delete; otherwise the question
        // defaults to No.
        if (name.empty() || grid.Row() < grid.FixedRows() || grid.Row() >= grid.Rows())
          return Flow::Exit;
        const int32_t answer =
            forms::MsgBox("Are you sure that you want to delete the record '" + name + "' ?",
                          forms::vbYesNo + forms::vbQuestion + forms::vbDefaultButton2, "Brevanto");
        return answer == forms::vbYes ? Flow::Next : Flow::Exit;
      },
      [&] { grid.RemoveItem(grid.Row()); },
      [&] {
        // With its last record gone the table has nothing left to write.
        if (!table.recordset) vb::Raise(vb::err::kObjectVariableNotSet);
        if (!(table.recordset->Bof() && table.recordset->Eof())) table.recordset->Update();
      },
  });
}

// A row still being edited is written by moving off it. A table without records has nothing to
// move to or write, which is a normal state, not an error to report: it is only closed.
void frmSettings::CommitTable(TracedProc& proc, Table& table) {
  // Without a recordset there is nothing to commit; this happens when Form_Load failed before
  // creating it.
  if (!table.recordset) return;
  ado::Recordset& rs = *table.recordset;
  if (rs.State() == ado::adStateOpen && !(rs.Bof() && rs.Eof())) {
    // Moving to the last record and back to the first moves off the row being edited, which makes
    // it be written.
    proc.Do([&] { rs.MoveLast(); });
    proc.Do([&] { rs.MoveFirst(); });
    proc.Do([&] { rs.Update(); });
  }
  proc.Do([&] {
    if (rs.State() == ado::adStateOpen) rs.Close();
  });
  // The grid is unbound before the recordset is released; it is released even if a step above
  // failed.
  proc.Do([&] { forms::SetDataSource(*table.grid, nullptr); });
  table.recordset.reset();
}

}  // namespace brevanto
