/*
 * A dialog that edits the code formatter's options and its keyword table of blank-line rules, and
 * starts a formatting run. The constructor lays out the controls, bounds the spin bars, sets the
 * first-use values and wires the handlers. Form_Load restores the window position, reads the saved
 * settings, opens the FormatText recordset bound to the grid and fills the scope list. Run copies
 * the controls into mFormatText::Options, formats the chosen scope, closes the table and saves the
 * settings. Each number field and its spin bar mirror each other, and grid edits are limited to
 * numeric columns.
 */
#include "formatter/frm_format_text.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/code/code_converter.h"
#include "core/code/mglobals.h"
#include "core/code/scope_list.h"
#include "core/connect_interface.h"
#include "core/dialogs/mfunctions.h"
#include "core/errors/globals.h"
#include "core/errors/traced.h"
#include "core/os/app_settings.h"
#include "core/os/restore.h"
#include "formatter/format_options.h"
#include "formatter/run_format_text.h"
#include "platform/databinding/flexgrid_bound.h"
#include "platform/vb/numbers.h"
#include "platform/vbide/vbe.h"
#include "platform/win/message.h"
#include "storage/connection_mdb.h"
#include "storage/globals.h"

namespace brevanto {

namespace {

constexpr const char* kObject = "frmFormatText";
// The grid is bound to every column of this query. ValidateEdit maps a grid column to a recordset
// field by subtracting the grid's fixed columns.
constexpr const char* kKeywordQuery = "SELECT FormatText.* FROM FormatText";

// The bounds of the three number fields.
constexpr int16_t kPcsMin = 1;
constexpr int16_t kPcsMax = 20;
// lblCharacrers' caption repeats these two bounds, so changing them also means changing that
// caption.
constexpr int16_t kCharacrersMin = 40;
constexpr int16_t kCharacrersMax = 140;
constexpr int16_t kAdditionalTabsMin = 0;
constexpr int16_t kAdditionalTabsMax = 10;

// A stored option value compared with a number, as VB compares a Variant holding text with one:
// a text that is no number equals nothing.
bool StoredEquals(const vb::Variant& value, double number) {
  // For example, the text "1" equals 1 and "abc" equals nothing. An Empty, Null or array value
  // equals nothing, and any other value is compared as a double.
  if (value.IsString())
    return vb::IsNumeric(value.GetString()) && vb::Val(value.GetString()) == number;
  if (value.IsEmpty() || value.IsNull() || value.IsArray()) return false;
  return value.ToDouble() == number;
}

// A number field takes only numbers within its bounds: anything else becomes the nearer bound
// (text that is no number, the lower one) as soon as it is typed; then the spin follows it.
void CheckNumberField(forms::TextBox& field, forms::VScrollBar& spin, int16_t minimum,
                      int16_t maximum) {
  const std::string text = field.Text();
  // For example, in the pcs field the text "abc" or "0" becomes "1", and "25" becomes "20".
  if (!vb::IsNumeric(text) || vb::Val(text) < minimum) {
    field.SetText(std::to_string(minimum));
  } else if (vb::Val(text) > maximum) {
    field.SetText(std::to_string(maximum));
  }
  // After clamping, the field holds a number within bounds, which CInt rounds for the spin; for
  // example, "4.6" sets the spin to 5.
  spin.SetValue(vb::CInt(vb::Val(field.Text())));
}

void SetupSpin(forms::VScrollBar& spin, int16_t minimum, int16_t maximum) {
  // Up raises the value, as a spin button does.
  spin.SetMin(maximum);
  spin.SetMax(minimum);
  // The value sits at the minimum until Form_Load sets it from the text field.
  spin.SetValue(minimum);
}

// Only these ADO types count as numbers, so a column of any other type passes ValidateEdit
// unchecked.
bool IsNumberField(ado::DataTypeEnum type) {
  switch (type) {
    case ado::adSmallInt:
    case ado::adInteger:
    case ado::adSingle:
    case ado::adDouble:
    case ado::adCurrency:
    case ado::adUnsignedTinyInt:
    case ado::adBigInt:
      return true;
    default:
      return false;
  }
}

}  // namespace

frmFormatText::frmFormatText() : forms::Form(kObject) {
  SetCaption("Code Formatter");
  SetBorderStyle(forms::vbFixedDialog);
  SetScaleWidth(7335);
  SetScaleHeight(6075);

  lblScope.SetCaption("Scope:");
  lblScope.Move(120, 165, 615, 255);
  // The scope labels are 17 characters long and line up only in a fixed-pitch font.
  ComModule.Move(780, 120, 6435, 315);
  ComModule.SetFont(forms::StdFont("Courier New", 9));

  C1TCodeObject.Move(120, 570, 7095, 4875);
  // The three pages get the same rectangle inside the tab control, one page for each '|'-separated
  // caption.
  C1TCodeObject.SetCaption("&Code Indentation|&Blank Lines|&Line Wrapping");
  for (forms::C1Elastic* page : {&C1EIndentation, &C1EBlankLines, &C1ELineWrapping})
    page->Move(45, 375, 7005, 4455);

  chkIndentEntire.SetCaption("Indent entire code within procedures");
  chkIndentEntire.Move(120, 120, 6735, 255);
  chkIndentCase.SetCaption("Indent 'Case' blocks within 'Select Case' structures");
  chkIndentCase.Move(120, 420, 6735, 255);
  lblUseAsSpace.SetCaption("Use as space:");
  lblUseAsSpace.Move(120, 795, 1215, 255);
  OptTabChfracters.SetCaption("Tab Characters");
  OptTabChfracters.Move(1380, 765, 1695, 255);
  OptSpaceCharacters.SetCaption("Space Characters");
  OptSpaceCharacters.Move(3180, 765, 1815, 255);
  lblPcs.SetCaption("pcs:");
  lblPcs.Move(5160, 795, 435, 255);
  txtPcs.Move(5640, 750, 555, 300);
  VScrollPcs.Move(6195, 750, 255, 300);
  SetupSpin(VScrollPcs, kPcsMin, kPcsMax);
  lblCodeAppearance.SetCaption("Code appearance:");
  lblCodeAppearance.Move(120, 1185, 1815, 255);
  RicCode.Move(120, 1455, 6765, 2880);
  RicCode.SetLocked(true);
  RicCode.SetScrollBars(3);

  chkInsertBlank.SetCaption("Insert blank lines before/after the following statements");
  chkInsertBlank.Move(120, 120, 6735, 255);
  VSFFormatLines.Move(120, 480, 6765, 3855);
  VSFFormatLines.SetFixedRows(1);
  VSFFormatLines.SetFixedCols(1);
  VSFFormatLines.SetEditable(forms::flexEDKbdMouse);
  VSFFormatLines.SetSelectionMode(forms::flexSelectionFree);
  VSFFormatLines.SetExtendLastCol(true);
  // The grid gets its data source only in LoadParametr, once the personal connection is open.
  VSFFormatLines.SetDataMode(forms::flexDMBound);

  chkEnableCodeLines.SetCaption(
      "Enable code lines wrapping/compacting/at line continuation sequencec (\"_\")");
  chkEnableCodeLines.Move(120, 120, 6735, 255);
  OptCompactWrapped.SetCaption("Compact wrapped lines");
  OptCompactWrapped.Move(360, 495, 3015, 255);
  OptWrapCode.SetCaption("Wrap code lines that are longer than:");
  OptWrapCode.Move(360, 840, 3015, 255);
  txtCharacrers.Move(3420, 810, 555, 300);
  VScrollCharacters.Move(3975, 810, 255, 300);
  SetupSpin(VScrollCharacters, kCharacrersMin, kCharacrersMax);
  lblCharacrers.SetCaption("characrers (40\u2026140)");
  lblCharacrers.Move(4320, 840, 1695, 255);
  lblUse.SetCaption("Use");
  lblUse.Move(600, 1215, 375, 255);
  txtAdditionalTabs.Move(1020, 1170, 555, 300);
  VScrollTabsAdditional.Move(1575, 1170, 255, 300);
  SetupSpin(VScrollTabsAdditional, kAdditionalTabsMin, kAdditionalTabsMax);
  lblAdditionalTabs.SetCaption("additional tabs in order to indent the wrapped code lines");
  lblAdditionalTabs.Move(1920, 1215, 4935, 255);

  // What each control that the options disable waits for, for a person who finds it disabled.
  for (forms::Control* spaces : std::initializer_list<forms::Control*>{&txtPcs, &VScrollPcs})
    spaces->SetEnabledWhen("OptSpaceCharacters is pressed (the code is indented with spaces)");
  VSFFormatLines.SetEnabledWhen("chkInsertBlank is ticked");
  for (forms::Control* wrapping :
       std::initializer_list<forms::Control*>{&OptCompactWrapped, &OptWrapCode})
    wrapping->SetEnabledWhen("chkEnableCodeLines is ticked");
  for (forms::Control* limit : std::initializer_list<forms::Control*>{
           &txtCharacrers, &VScrollCharacters, &txtAdditionalTabs, &VScrollTabsAdditional})
    limit->SetEnabledWhen("chkEnableCodeLines is ticked and OptWrapCode pressed");

  // What the dialog shows before its options are read: the first-use choices.
  chkIndentEntire.SetValue(forms::vbChecked);
  chkIndentCase.SetValue(forms::vbChecked);
  chkInsertBlank.SetValue(forms::vbChecked);
  chkEnableCodeLines.SetValue(forms::vbChecked);
  OptTabChfracters.SetValue(true);
  OptCompactWrapped.SetValue(true);
  txtPcs.SetText("4");
  txtCharacrers.SetText("90");
  txtAdditionalTabs.SetText("1");

  btmRun.SetCaption("Run");
  btmRun.Move(3600, 5580, 1095, 375);
  btmRun.SetDefault(true);
  btmRun.SetEnabledWhen("ComModule lists something to format: open a project first");
  btmCancel.SetCaption("Cancel");
  btmCancel.Move(4800, 5580, 1095, 375);
  btmCancel.SetCancel(true);
  btmHelp.SetCaption("Help");
  btmHelp.Move(6000, 5580, 1095, 375);

  // Each event is routed to a member handler. Every handler runs its body through TracedProc under
  // this form's name.
  On(Load, &frmFormatText::Form_Load);
  On(Unload, &frmFormatText::Form_Unload);
  On(btmRun.Click, &frmFormatText::btmRun_Click);
  On(btmCancel.Click, &frmFormatText::btmCancel_Click);
  On(btmHelp.Click, &frmFormatText::btmHelp_Click);
  On(chkIndentEntire.Click, &frmFormatText::chkIndentEntire_Click);
  On(chkIndentCase.Click, &frmFormatText::chkIndentCase_Click);
  On(chkInsertBlank.Click, &frmFormatText::chkInsertBlank_Click);
  On(chkEnableCodeLines.Click, &frmFormatText::chkEnableCodeLines_Click);
  On(OptTabChfracters.Click, &frmFormatText::OptTabChfracters_Click);
  On(OptSpaceCharacters.Click, &frmFormatText::OptSpaceCharacters_Click);
  On(OptCompactWrapped.Click, &frmFormatText::OptCompactWrapped_Click);
  On(OptWrapCode.Click, &frmFormatText::OptWrapCode_Click);
  On(txtPcs.Change, &frmFormatText::txtPcs_Change);
  On(txtCharacrers.Change, &frmFormatText::txtCharacrers_Change);
  On(txtAdditionalTabs.Change, &frmFormatText::txtAdditionalTabs_Change);
  On(VScrollPcs.Change, &frmFormatText::VScrollPcs_Change);
  On(VScrollCharacters.Change, &frmFormatText::VScrollCharacters_Change);
  On(VScrollTabsAdditional.Change, &frmFormatText::VScrollTabsAdditional_Change);
  On(VSFFormatLines.BeforeEdit, &frmFormatText::VSFFormatLines_BeforeEdit);
  On(VSFFormatLines.ValidateEdit, &frmFormatText::VSFFormatLines_ValidateEdit);
}

frmFormatText::~frmFormatText() = default;

// ---- Opening and closing ---------------------------------------------------------------------

void frmFormatText::Form_Load() {
  std::string list;
  TracedProc proc(kObject, "Form_Load");
  proc.Run({
      // Preview lines are never wrapped by the box.
      [&] { RicCode.SetRightMargin(RicCode.Width() * 6); },
      [&] { CFormRestore::RestoreOnLoad(mFormRestore, *this); },
      [&] { LoadParametr(); },
      [&] { ComModule.Clear(); },
      [&] { list = mFormatText::GetProjectForFormated(*VBInstance); },
      [&] {
        vb::Variant items = ScopeListItems(list);
        // When the project list gives no items, the combo stays empty and the final step disables
        // Run.
        if (!items.IsEmpty()) mFunctions::AddListInCombobox(ComModule, items);
      },
      [&] {
        if (ComModule.ListCount() > 0) ComModule.SetText(ComModule.List(0));
      },
      [&] { VScrollPcs.SetValue(vb::CInt(vb::Val(txtPcs.Text()))); },
      [&] { VScrollCharacters.SetValue(vb::CInt(vb::Val(txtCharacrers.Text()))); },
      [&] { VScrollTabsAdditional.SetValue(vb::CInt(vb::Val(txtAdditionalTabs.Text()))); },
      [&] { ViewRTF(); },
      [&] { OptTabChfracters_Click(); },
      [&] { OptSpaceCharacters_Click(); },
      [&] { chkEnableCodeLines_Click(); },
      [&] { OptCompactWrapped_Click(); },
      [&] { OptWrapCode_Click(); },
      [&] {
        if (ComModule.Text().empty()) btmRun.SetEnabled(false);
      },
  });
}

// Check boxes are read as integers, text fields as text, and option buttons by comparing through
// StoredEquals. The "1" and "0" texts that SaveForm writes therefore read back, but a stored
// non-number reads as pressed for OptWrapCode and OptSpaceCharacters and as not pressed for the
// other two.
void frmFormatText::LoadParametr() {
  auto read = [&](const char* name, const vb::Variant& defaultValue) {
    return gAppSettings->GetSetting(kFormatTextSection, name, defaultValue);
  };
  TracedProc proc(kObject, "LoadParametr");
  proc.Run({
      [&] { chkEnableCodeLines.SetValue(read("chkEnableCodeLines", 1).ToInteger()); },
      [&] { chkInsertBlank.SetValue(read("chkInsertBlank", 1).ToInteger()); },
      [&] { chkIndentCase.SetValue(read("chkIndentCase", 1).ToInteger()); },
      [&] { chkIndentEntire.SetValue(read("chkIndentEntire", 1).ToInteger()); },
      [&] { txtPcs.SetText(read("txtPcs", 4).ToString()); },
      [&] { txtCharacrers.SetText(read("txtCharacrers", 90).ToString()); },
      [&] { txtAdditionalTabs.SetText(read("txtAdditionalTabs", 1).ToString()); },
      [&] { OptCompactWrapped.SetValue(StoredEquals(read("OptCompactWrapped", 1), 1)); },
      [&] { OptWrapCode.SetValue(!StoredEquals(read("OptWrapCode", 0), 0)); },
      [&] { OptTabChfracters.SetValue(StoredEquals(read("OptTabChfracters", 1), 1)); },
      [&] { OptSpaceCharacters.SetValue(!StoredEquals(read("OptSpaceCharacters", 0), 0)); },
      [&] {
        mConnection = gConnectionMDBs->item(kPersonalConnectName)->mConnectMDB();
        mRecordset = std::make_shared<ado::Recordset>();
        // The recordset is static with optimistic locking. It stays in mRecordset, bound to the
        // grid, until CloseKeywordTable or Form_Unload releases it.
        mRecordset->Open(kKeywordQuery, mConnection, ado::adOpenStatic, ado::adLockOptimistic);
        forms::SetDataSource(VSFFormatLines, mRecordset);
      },
      [&] { VSFFormatLines.SetColWidth(0, 255); },
      [&] { C1TCodeObject.SetCurrTab(0); },
  });
}

// Check boxes are saved as their integer values, option buttons as the text "1" or "0", and number
// fields as the text typed.
void frmFormatText::SaveForm() {
  auto save = [&](const char* name, const vb::Variant& value) {
    gAppSettings->SaveSetting(kFormatTextSection, name, value);
  };
  auto option = [](const forms::OptionButton& button) {
    return vb::Variant(button.Value() ? "1" : "0");
  };
  TracedProc proc(kObject, "SaveForm");
  proc.Run({
      [&] { save("chkEnableCodeLines", static_cast<int32_t>(chkEnableCodeLines.Value())); },
      [&] { save("chkInsertBlank", static_cast<int32_t>(chkInsertBlank.Value())); },
      [&] { save("chkIndentCase", static_cast<int32_t>(chkIndentCase.Value())); },
      [&] { save("chkIndentEntire", static_cast<int32_t>(chkIndentEntire.Value())); },
      [&] { save("txtPcs", txtPcs.Text()); },
      [&] { save("txtCharacrers", txtCharacrers.Text()); },
      [&] { save("txtAdditionalTabs", txtAdditionalTabs.Text()); },
      [&] { save("OptCompactWrapped", option(OptCompactWrapped)); },
      [&] { save("OptWrapCode", option(OptWrapCode)); },
      [&] { save("OptTabChfracters", option(OptTabChfracters)); },
      [&] { save("OptSpaceCharacters", option(OptSpaceCharacters)); },
  });
}

void frmFormatText::CloseKeywordTable() {
  if (mRecordset && mRecordset->State() == ado::adStateOpen) {
    // A row still being edited is written before the recordset closes, so that edit reaches the
    // table.
    if (mRecordset->EditMode() != ado::adEditNone) mRecordset->Update();
    mRecordset->Close();
  }
  // Unbinding first, so that the grid holds no recordset of a connection let go.
  forms::SetDataSource(VSFFormatLines, nullptr);
  mRecordset.reset();
  mConnection.reset();
}

// Run and Cancel have already closed the table, in which case mRecordset is null and only the
// unbinding repeats. On other closes these steps write and close the table themselves.
void frmFormatText::Form_Unload(int16_t& /*Cancel*/) {
  // Whatever fails here, the dialog goes and the commands come back.
  ResumeNext([&] {
    if (mRecordset && mRecordset->State() == ado::adStateOpen &&
        mRecordset->EditMode() != ado::adEditNone)
      mRecordset->Update();
  });
  ResumeNext([&] {
    if (mRecordset && mRecordset->State() == ado::adStateOpen) mRecordset->Close();
  });
  ResumeNext([&] { forms::SetDataSource(VSFFormatLines, nullptr); });
  mRecordset.reset();
  mConnection.reset();
  ResumeNext([&] {
    if (mConnect != nullptr) mConnect->WindowsFormBrevantmar(false);
  });
  ResumeNext([&] {
    // The position is saved before mFormRestore is released, since Form_Load restored it through
    // the same object.
    if (mFormRestore) mFormRestore->SavePosition(*this);
  });
  mFormRestore.reset();
}

// ---- Buttons -----------------------------------------------------------------------------------

bool frmFormatText::CheckField() {
  FormatTextOptions& options = mFormatText::Options;
  TracedProc proc(kObject, "CheckField");
  proc.Run({
      [&] { options.OptTabChfracters = OptTabChfracters.Value(); },
      [&] { options.OptSpaceCharacters = OptSpaceCharacters.Value(); },
      [&] { options.OptCompactWrapped = OptCompactWrapped.Value(); },
      [&] { options.chkIndentEntire = chkIndentEntire.Value() != forms::vbUnchecked; },
      [&] { options.chkIndentCase = chkIndentCase.Value() != forms::vbUnchecked; },
      [&] { options.chkInsertBlank = chkInsertBlank.Value() != forms::vbUnchecked; },
      [&] { options.chkEnableCodeLines = chkEnableCodeLines.Value() != forms::vbUnchecked; },
      [&] { options.txtCharacrers = vb::CInt(vb::Val(txtCharacrers.Text())); },
      [&] { options.txtAdditionalTabs = vb::CInt(vb::Val(txtAdditionalTabs.Text())); },
      [&] { options.txtPcs = vb::CLng(vb::Val(txtPcs.Text())); },
  });
  return true;
}

// CheckField copies the options before the run, so the formatters built during it use this
// dialog's values. If there is no active project, nothing is formatted, but the table is still
// closed and the settings saved.
void frmFormatText::btmRun_Click() {
  TracedProc proc(kObject, "btmRun_Click");
  proc.Run({
      [&] { return CheckField() ? Flow::Next : Flow::Exit; },
      [&] {
        Hide();
        // DoEvents lets the hidden dialog go from the screen before the run starts.
        win::DoEvents();
      },
      [&] {
        // The run works with the keyword table as it stood before an edit still pending in the
        // grid; that edit is written after it.
        std::shared_ptr<vbide::VBProject> project = VBInstance->ActiveVBProject();
        if (project)
          mFormatText::RunFormatText(project->VBComponents(), ParseScopeItem(ComModule.Text()));
      },
      [&] { CloseKeywordTable(); },
      [&] { SaveForm(); },
      [&] { mConnect->HideFormatText(); },
  });
}

// Cancel writes a pending grid edit but neither copies the options nor saves the settings, so
// option changes made in the dialog are dropped.
void frmFormatText::btmCancel_Click() {
  TracedProc proc(kObject, "btmCancel_Click");
  proc.Run({
      [&] { CloseKeywordTable(); },
      [&] { mConnect->HideFormatText(); },
  });
}

void frmFormatText::btmHelp_Click() {
  TracedProc proc(kObject, "btmHelp_Click");
  proc.Run([&] { mGlobals::RunHelpBrevantmar("Format_Text.htm"); });
}

// ---- Preview
// -------------------------------------------------------------------------------------

std::string frmFormatText::GenerateExampleText() {
  std::string text;
  TracedProc proc(kObject, "GenerateExampleText");
  proc.Run([&] {
    const bool entire = chkIndentEntire.Value() != forms::vbUnchecked;
    const bool indentCase = chkIndentCase.Value() != forms::vbUnchecked;
    const std::string p = entire ? "    " : "";
    const std::string lines[] = {
        "Private Function SampleCode(bFlag As Boolean, iIndex As Integer _",
        "        Optional Default As String = \") As Long",
        p + "' Comment",
        p + "If Flag Then",
        p + "    ' Comment that can be aligned or not",
        p + "    Select Case Index",
        p + (indentCase ? "        Case 0" : "    Case 0"),
        p + (indentCase ? "            ' Comment that can be aligned or not"
                        : "        ' Comment that can be aligned or not"),
        p + (indentCase ? "            Call SomeCodeHere" : "        Call SomeCodeHere"),
        p + "    End Select",
        p + "End If",
        "End Function",
    };
    for (const std::string& line : lines) {
      // The lines are joined with CRLF, with none after the last line.
      if (!text.empty()) text += "\r\n";
      text += line;
    }
  });
  return text;
}

void frmFormatText::ViewRTF() {
  TracedProc proc(kObject, "ViewRTF");
  proc.Run([&] {
    // The RTF is built with the preview box font's character set.
    RicCode.SetTextRTF(mCodeConverter::MakeRTF(GenerateExampleText(), RicCode.Font().Charset()));
  });
}

// This check box and chkIndentCase are the only handlers that redraw the preview.
void frmFormatText::chkIndentEntire_Click() {
  TracedProc proc(kObject, "chkIndentEntire_Click");
  proc.Run([&] { ViewRTF(); });
}

void frmFormatText::chkIndentCase_Click() {
  TracedProc proc(kObject, "chkIndentCase_Click");
  proc.Run([&] { ViewRTF(); });
}

// ---- Enabling
// ------------------------------------------------------------------------------------

void frmFormatText::EnableWrapLimits(bool enabled) {
  txtCharacrers.SetEnabled(enabled);
  VScrollCharacters.SetEnabled(enabled);
  txtAdditionalTabs.SetEnabled(enabled);
  VScrollTabsAdditional.SetEnabled(enabled);
}

void frmFormatText::EnablePcs(bool enabled) {
  txtPcs.SetEnabled(enabled);
  VScrollPcs.SetEnabled(enabled);
}

// This handler and the two wrap-option handlers all set the limit controls, so the state they end
// in depends on which handler ran last.
void frmFormatText::chkEnableCodeLines_Click() {
  TracedProc proc(kObject, "chkEnableCodeLines_Click");
  proc.Run([&] {
    const bool enabled = chkEnableCodeLines.Value() != forms::vbUnchecked;
    OptCompactWrapped.SetEnabled(enabled);
    OptWrapCode.SetEnabled(enabled);
    EnableWrapLimits(enabled);
  });
}

// The limits are enabled only while this option is not pressed.
void frmFormatText::OptCompactWrapped_Click() {
  TracedProc proc(kObject, "OptCompactWrapped_Click");
  proc.Run([&] { EnableWrapLimits(!OptCompactWrapped.Value()); });
}

void frmFormatText::OptWrapCode_Click() {
  TracedProc proc(kObject, "OptWrapCode_Click");
  proc.Run([&] { EnableWrapLimits(OptWrapCode.Value()); });
}

// The spaces count and its spin are enabled only while tab characters are not chosen, and
// OptSpaceCharacters_Click sets the same two controls.
void frmFormatText::OptTabChfracters_Click() {
  TracedProc proc(kObject, "OptTabChfracters_Click");
  proc.Run([&] { EnablePcs(!OptTabChfracters.Value()); });
}

void frmFormatText::OptSpaceCharacters_Click() {
  TracedProc proc(kObject, "OptSpaceCharacters_Click");
  proc.Run([&] { EnablePcs(OptSpaceCharacters.Value()); });
}

void frmFormatText::chkInsertBlank_Click() {
  TracedProc proc(kObject, "chkInsertBlank_Click");
  // The grid is enabled only while blank lines are inserted.
  proc.Run([&] { VSFFormatLines.SetEnabled(chkInsertBlank.Value() != forms::vbUnchecked); });
}

// ---- Number fields
// -------------------------------------------------------------------------------

void frmFormatText::txtPcs_Change() {
  TracedProc proc(kObject, "txtPcs_Change");
  // Each field is clamped to its own bounds as it changes, and its spin follows.
  proc.Run([&] { CheckNumberField(txtPcs, VScrollPcs, kPcsMin, kPcsMax); });
}

void frmFormatText::txtCharacrers_Change() {
  TracedProc proc(kObject, "txtCharacrers_Change");
  proc.Run(
      [&] { CheckNumberField(txtCharacrers, VScrollCharacters, kCharacrersMin, kCharacrersMax); });
}

void frmFormatText::txtAdditionalTabs_Change() {
  TracedProc proc(kObject, "txtAdditionalTabs_Change");
  proc.Run([&] {
    CheckNumberField(txtAdditionalTabs, VScrollTabsAdditional, kAdditionalTabsMin,
                     kAdditionalTabsMax);
  });
}

void frmFormatText::VScrollPcs_Change() {
  TracedProc proc(kObject, "VScrollPcs_Change");
  // The spin's value is written back as text. It stays within the spin's bounds, so the field's
  // own bound check keeps it unchanged.
  proc.Run([&] { txtPcs.SetText(std::to_string(VScrollPcs.Value())); });
}

void frmFormatText::VScrollCharacters_Change() {
  TracedProc proc(kObject, "VScrollCharacters_Change");
  proc.Run([&] { txtCharacrers.SetText(std::to_string(VScrollCharacters.Value())); });
}

void frmFormatText::VScrollTabsAdditional_Change() {
  TracedProc proc(kObject, "VScrollTabsAdditional_Change");
  proc.Run([&] { txtAdditionalTabs.SetText(std::to_string(VScrollTabsAdditional.Value())); });
}

// ---- Keyword grid
// --------------------------------------------------------------------------------

// Column 1, after the grid's fixed column, is the keyword: the indentation rules look up fixed
// keywords, so a keyword is not edited in place.
void frmFormatText::VSFFormatLines_BeforeEdit(int32_t /*Row*/, int32_t Col, bool& Cancel) {
  TracedProc proc(kObject, "VSFFormatLines_BeforeEdit");
  proc.Run([&] {
    // Only column 1 is refused; the other columns can be edited and are checked in ValidateEdit.
    if (Col == 1) Cancel = true;
  });
}

void frmFormatText::VSFFormatLines_ValidateEdit(int32_t /*Row*/, int32_t Col, bool& Cancel) {
  TracedProc proc(kObject, "VSFFormatLines_ValidateEdit");
  proc.Run([&] {
    // A count of blank lines must be a number before it goes to the table's number column.
    if (!mRecordset || Col < VSFFormatLines.FixedCols()) return;
    // With one fixed column, grid column 2 maps to field 1 of the recordset.
    if (!IsNumberField(mRecordset->Fields(Col - VSFFormatLines.FixedCols()).Type())) return;
    // ControlDigit decides whether the edited text is acceptable. If not, the edit is cancelled
    // and the cell keeps its value.
    if (!mFunctions::ControlDigit(vb::Variant(VSFFormatLines.EditText()))) Cancel = true;
  });
}

}  // namespace brevanto
