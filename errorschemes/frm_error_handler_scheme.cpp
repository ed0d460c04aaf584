/*
 * Edits the stored error handler schemes. A grid lists each scheme's name, and the boxes on the
 * right show the selected scheme's header, footer and numbering options. Moving the grid selection
 * reloads the fields through ViewAllField. Leaving a field or clicking a check box writes the
 * fields back through UpdateRecord and StoreFields to the CSQLErrorHandler that Form_Load creates
 * and Form_Unload releases. The shared mLoading flag is raised with FlagGuard around the
 * programmatic fills, so those changes neither save nor reload a scheme. mActiveRich records which
 * rich box the edit buttons act on and whether they are enabled.
 */
#include "errorschemes/frm_error_handler_scheme.h"

#include <initializer_list>
#include <string_view>

#include "core/connect_interface.h"
#include "core/dialogs/mfunctions.h"
#include "core/errors/globals.h"
#include "core/errors/traced.h"
#include "core/os/app_settings.h"
#include "core/os/restore.h"
#include "errorschemes/scheme_followers.h"
#include "errorschemes/scheme_names.h"
#include "platform/forms/msgbox.h"
#include "platform/vb/error.h"
#include "platform/vb/numbers.h"
#include "platform/vb/strings.h"
#include "platform/win/clipboard.h"
#include "storage/sql_error_handler.h"

namespace brevanto {

namespace {

// Name of the form, given to forms::Form and to each TracedProc as the place of the traced
// procedure.
constexpr const char* kForm = "frmErrorHandlerScheme";
// Settings section and value name under which the width of the scheme list column is kept between
// sessions.
constexpr const char* kSection = "Settings\\Marlith\\frmErrorHandlerScheme";
constexpr const char* kColWidthValue = "C1EAll_Grid_0_gsColWidth";
// Width of the list column, used by the constructor and as the default when no width has been
// saved yet.
constexpr int32_t kDefaultListWidth = 2700;
// Grid column holding the scheme names. Column 0 is the fixed column, so every lookup and edit of
// a name goes through column 1.
constexpr int32_t kNameCol = 1;

// The items of the Standard drop-down: key, caption and the placeholder it inserts.
struct StandardItem {
  // key is matched against the clicked drop-down item in btmStandard_DropdownItemClick. An empty
  // key marks a separator whose caption is "-".
  const char* key;
  const char* caption;
  const char* text;
};
// The order here is the order of the drop-down. The separators insert nothing, because the click
// handler returns on an empty key before it searches.
constexpr StandardItem kStandardItems[] = {
    {"PROJECTNAME", "Project Name", "{ProjectName}"},
    {"COMPONENTNAME", "Component Name", "{ComponentName}"},
    {"MEMBERNAME", "Member Name", "{MemberName}"},
    {"MEMBERTYPE", "Member Type", "{MemberType}"},
    {"", "-", ""},
    {"COMPUTERNAME", "Computer Name", "{ComputerName}"},
    {"USERNAME", "User Name", "{UserName}"},
    {"", "-", ""},
    {"DATE", "Date", "{Date}"},
    {"TIME", "Time", "{Time}"},
};

// Null and Empty read as an empty string, so a missing database field shows as a blank box instead
// of going through ToString.
std::string TextOf(const vb::Variant& value) {
  return value.IsNull() || value.IsEmpty() ? std::string() : value.ToString();
}

// A Null or Empty flag counts as unticked.
bool IsTrue(const vb::Variant& value) {
  return !value.IsNull() && !value.IsEmpty() && value.ToBoolean();
}

// A box's text read as a number: its leading number, rounded to a whole one.
int32_t NumberOf(const forms::TextBox& box) {
  // Example: "12abc" gives 12, and a text with no leading number gives 0.
  return vb::CLng(vb::Val(box.Text()));
}

// Sets the flag for the life of the guard.
class FlagGuard {
 public:
  // The guard restores the old value instead of setting false, so nested guards on one flag leave
  // it raised until the outer guard ends. ShowFields, called inside LoadParametr's guarded loop,
  // relies on this.
  explicit FlagGuard(bool& flag) : mFlag(flag), mOld(flag) { mFlag = true; }
  ~FlagGuard() { mFlag = mOld; }
  FlagGuard(const FlagGuard&) = delete;
  FlagGuard& operator=(const FlagGuard&) = delete;

 private:
  bool& mFlag;
  bool mOld;
};

}  // namespace

// Places every control on a 9600 by 6600 scale and then connects the handlers.
// EnableDependentBoxes runs here so the number and label boxes match the check boxes before any
// scheme is loaded.
frmErrorHandlerScheme::frmErrorHandlerScheme() : forms::Form(kForm) {
  SetCaption("Error Handler Scheme");
  SetBorderStyle(forms::vbSizable);
  SetScaleWidth(9600);
  SetScaleHeight(6600);
  C1EAll.Move(0, 0, 9600, 6600);
  C1EAll.SetGridCols(2);
  C1EAll.SetColWidth(0, kDefaultListWidth);

  VSFErrorHandler.Move(60, 60, 2640, 5880);
  VSFErrorHandler.SetCols(2);
  VSFErrorHandler.SetRows(1);
  VSFErrorHandler.SetFixedRows(1);
  VSFErrorHandler.SetFixedCols(1);
  VSFErrorHandler.SetColWidth(0, 165);
  VSFErrorHandler.SetColWidth(1, 2655);
  VSFErrorHandler.SetTextMatrix(0, kNameCol, "Name Error");
  VSFErrorHandler.SetEditable(2);
  VSFErrorHandler.SetExtendLastCol(true);

  C1ESmaTableErrorHandlerSheme.Move(60, 6000, 2640, 540);
  btmAdd.Move(60, 60, 840, 420);
  btmAdd.SetCaption("Add");
  btmDup.Move(900, 60, 840, 420);
  btmDup.SetCaption("Dup");
  btmDelete.Move(1740, 60, 840, 420);
  btmDelete.SetCaption("Delete");

  // A fixed-pitch font for the code text of the header and footer.
  const forms::StdFont courier("Courier New", 9);
  C1EHeader.Move(2760, 60, 6780, 2160);
  C1EHeader.SetTag("Header");
  RicHeader.Move(60, 300, 6660, 1800);
  RicHeader.SetFont(courier);
  C1EFooter.Move(2760, 2280, 6780, 2160);
  C1EFooter.SetTag("Footer");
  RicFooter.Move(60, 300, 6660, 1800);
  RicFooter.SetFont(courier);

  C1ESmaHeaderFooter.Move(2760, 4500, 6780, 480);
  btmStandard.Move(60, 60, 1200, 360);
  btmStandard.SetCaption("Standard");
  btmCut.Move(1320, 60, 360, 360);
  btmCut.SetToolTipText("Cut");
  btmCopy.Move(1740, 60, 360, 360);
  btmCopy.SetToolTipText("Copy");
  btmPaste.Move(2160, 60, 360, 360);
  btmPaste.SetToolTipText("Paste");

  C1EOptions.Move(2760, 5040, 6780, 1500);
  chkInsertLine.Move(60, 60, 4200, 300);
  chkInsertLine.SetCaption("Insert line numbers before code statements");
  txtBaseNumber.Move(1260, 420, 900, 300);
  txtBaseNumber.SetTag("Base Number:");
  txtBaseNumber.SetText("0");
  txtStep.Move(3300, 420, 900, 300);
  txtStep.SetTag("Step:");
  txtStep.SetText("0");
  chkChangeOn.Move(60, 780, 6600, 300);
  chkChangeOn.SetCaption("Change \"On Error Goto 0\" statements to \"On error Goto <Label>\"");
  txtLabelName.Move(1260, 1140, 3000, 300);
  // What EnableDependentBoxes and EnabledStandardMenu wait for, for a person who finds the
  // control disabled.
  txtBaseNumber.SetEnabledWhen("chkInsertLine is ticked");
  txtStep.SetEnabledWhen("chkInsertLine is ticked");
  txtLabelName.SetEnabledWhen("chkChangeOn is ticked");
  for (forms::Control* edit :
       std::initializer_list<forms::Control*>{&btmCut, &btmCopy, &btmPaste, &btmStandard})
    edit->SetEnabledWhen("RicHeader or RicFooter has the focus: select a line of one first");
  txtLabelName.SetTag("Label name:");
  EnableDependentBoxes();

  // The header, footer and label name save when they lose the focus. The two number boxes first
  // check their text in NumberBox_LostFocus.
  On(Load, &frmErrorHandlerScheme::Form_Load);
  On(Unload, &frmErrorHandlerScheme::Form_Unload);
  On(VSFErrorHandler.AfterSelChange, &frmErrorHandlerScheme::VSFErrorHandler_AfterSelChange);
  On(VSFErrorHandler.BeforeEdit, &frmErrorHandlerScheme::VSFErrorHandler_BeforeEdit);
  On(VSFErrorHandler.AfterEdit, &frmErrorHandlerScheme::VSFErrorHandler_AfterEdit);
  On(RicHeader.Change, &frmErrorHandlerScheme::RicHeader_Change);
  On(RicFooter.Change, &frmErrorHandlerScheme::RicFooter_Change);
  On(RicHeader.GotFocus, &frmErrorHandlerScheme::RicHeader_GotFocus);
  On(RicFooter.GotFocus, &frmErrorHandlerScheme::RicFooter_GotFocus);
  On(RicHeader.LostFocus, &frmErrorHandlerScheme::Field_LostFocus);
  On(RicFooter.LostFocus, &frmErrorHandlerScheme::Field_LostFocus);
  On(txtLabelName.LostFocus, &frmErrorHandlerScheme::Field_LostFocus);
  // isStep chooses the check: the step may not be 0, and the base number may not be below 0.
  txtBaseNumber.LostFocus.Connect([this] { NumberBox_LostFocus(txtBaseNumber, false); });
  txtStep.LostFocus.Connect([this] { NumberBox_LostFocus(txtStep, true); });
  On(chkInsertLine.Click, &frmErrorHandlerScheme::chkInsertLine_Click);
  // The click handlers also run when the check boxes lose the focus, which enables the dependent
  // boxes again and saves the scheme once more.
  On(chkInsertLine.LostFocus, &frmErrorHandlerScheme::chkInsertLine_Click);
  On(chkChangeOn.Click, &frmErrorHandlerScheme::chkChangeOn_Click);
  On(chkChangeOn.LostFocus, &frmErrorHandlerScheme::chkChangeOn_Click);
  // Focus on any of these controls sets the target to 0 and disables the edit buttons. Cut, Copy,
  // Paste and Standard are left out of this list, so clicking them keeps the rich box they act on.
  for (forms::Control* control : std::initializer_list<forms::Control*>{
           &VSFErrorHandler, &btmAdd, &btmDup, &btmDelete, &chkInsertLine, &chkChangeOn,
           &txtBaseNumber, &txtStep}) {
    On(control->GotFocus, &frmErrorHandlerScheme::ResetTarget);
  }
  // The label box resets the target on each change of its text, not when it gets the focus.
  On(txtLabelName.Change, &frmErrorHandlerScheme::ResetTarget);
  On(btmAdd.Click, &frmErrorHandlerScheme::AddRecord);
  On(btmDup.Click, &frmErrorHandlerScheme::DuplicateRecord);
  On(btmDelete.Click, &frmErrorHandlerScheme::DeleteRecord);
  On(btmCut.Click, &frmErrorHandlerScheme::btmCut_Click);
  On(btmCopy.Click, &frmErrorHandlerScheme::btmCopy_Click);
  On(btmPaste.Click, &frmErrorHandlerScheme::btmPaste_Click);
  On(btmStandard.DropdownItemClick, &frmErrorHandlerScheme::btmStandard_DropdownItemClick);
}

frmErrorHandlerScheme::~frmErrorHandlerScheme() = default;

// mSql is created before LoadParametr, which raises an error without it. The saved list width is
// applied last, after the restore step.
void frmErrorHandlerScheme::Form_Load() {
  TracedProc proc(kForm, "Form_Load");
  proc.Run({
      [&] {
        // A right margin of six box widths lets long code lines run on to the right instead of
        // wrapping inside the box.
        RicFooter.SetRightMargin(RicFooter.Width() * 6);
        RicHeader.SetRightMargin(RicHeader.Width() * 6);
      },
      [&] { CFormRestore::RestoreOnLoad(mRestore, *this); },
      [&] { mSql = std::make_unique<CSQLErrorHandler>(); },
      [&] { LoadParametr(); },
      [&] {
        btmStandard.ClearDropdownItems();
        for (const StandardItem& item : kStandardItems) {
          btmStandard.AddDropdownItem(item.key, item.caption);
        }
      },
      [&] { SetActiveRich(0); },
      [&] {
        // The default keeps the constructor's width on a first run.
        const vb::Variant width =
            gAppSettings->GetSetting(kSection, kColWidthValue, int32_t{kDefaultListWidth});
        C1EAll.SetColWidth(0, width.ToDouble());
      },
  });
}

// UpdateRecord runs first, while mSql still exists, so the selected scheme's fields are saved
// before the store is released.
void frmErrorHandlerScheme::Form_Unload(int16_t& /*Cancel*/) {
  TracedProc proc(kForm, "Form_Unload");
  proc.Run({
      [&] { UpdateRecord(); },
      [&] {
        // The width is saved as a whole number, the type that Form_Load passes as the default.
        gAppSettings->SaveSetting(kSection, kColWidthValue,
                                  static_cast<int32_t>(C1EAll.ColWidth(0)));
      },
      [&] { mSql.reset(); },
      [&] {
        if (mConnect != nullptr) mConnect->WindowsFormBrevantmar(false);
      },
      [&] {
        // The window position is saved before the restore object is released.
        if (mRestore) mRestore->SavePosition(*this);
        mRestore.reset();
      },
  });
}

// Returns 0 for the header row or for a row past the end, and callers read row < 1 as "nothing
// selected". Example: with 3 rows (the header and two schemes), a Row() of 2 gives 2 and a Row()
// of 3 gives 0.
int32_t frmErrorHandlerScheme::SelectedRow() const {
  const int32_t row = VSFErrorHandler.Row();
  return row >= 1 && row < VSFErrorHandler.Rows() ? row : 0;
}

// Refills the grid from mSql->GetTable(). Column 0 of each table row is the name, and columns 1 to
// 7 are the seven fields ShowFields takes, in its parameter order.
void frmErrorHandlerScheme::LoadParametr() {
  vb::Variant table;
  TracedProc proc(kForm, "LoadParametr");
  proc.Run({
      [&] {
        // Without the store there is nothing to read, so an error is raised instead of following a
        // null pointer.
        if (!mSql) vb::Raise(vb::err::kObjectVariableNotSet);
        table = mSql->GetTable();
        FlagGuard loading(mLoading);
        // The grid shrinks to its header row under mLoading, so this row change does not reload
        // the fields of a scheme that is being replaced.
        VSFErrorHandler.SetRows(1);
        VSFErrorHandler.SetTextMatrix(0, kNameCol, "Name Error");
        VSFErrorHandler.SetRow(0);
      },
      [&] {
        // A table that is not an array leaves the grid empty and the fields as they were.
        if (!table.IsArray()) return Flow::Exit;
        const vb::Array& rows = table.GetArray();
        int32_t first = -1;
        FlagGuard loading(mLoading);
        // The bounds come from the array itself, so the table may start at 0 or at 1.
        for (int32_t i = rows.LBound(1); i <= rows.UBound(1); ++i) {
          const std::string name = TextOf(rows(i, 0));
          // The table class leaves the rows without a name empty at the end: they are no schemes.
          if (name.empty()) continue;
          // The first named row fills the fields. It always lands in grid row 1, because rows are
          // appended to a grid emptied down to its header.
          if (first < 0) first = i;
          VSFErrorHandler.SetRows(VSFErrorHandler.Rows() + 1);
          VSFErrorHandler.SetTextMatrix(VSFErrorHandler.Rows() - 1, kNameCol, name);
        }
        if (first < 0) return Flow::Exit;
        ShowFields(rows(first, 1), rows(first, 2), rows(first, 3), rows(first, 4), rows(first, 5),
                   rows(first, 6), rows(first, 7));
        return Flow::Next;
      },
      // The first scheme is selected, so that what the fields show is also what an edit saves.
      [&] {
        VSFErrorHandler.SetCol(kNameCol);
        VSFErrorHandler.SetRow(1);
      },
  });
}

// Fills every field of a scheme under mLoading, so a Click raised by setting a check box cannot
// save the half-filled fields through UpdateRecord. It then enables the boxes to match the two
// check boxes.
void frmErrorHandlerScheme::ShowFields(const vb::Variant& header, const vb::Variant& footer,
                                       const vb::Variant& insertLine, const vb::Variant& baseNumber,
                                       const vb::Variant& step, const vb::Variant& changeError,
                                       const vb::Variant& labelName) {
  FlagGuard loading(mLoading);
  RicHeader.SetTextRTF(TextOf(header));
  RicFooter.SetTextRTF(TextOf(footer));
  chkInsertLine.SetValue(IsTrue(insertLine) ? forms::vbChecked : forms::vbUnchecked);
  txtBaseNumber.SetText(TextOf(baseNumber));
  txtStep.SetText(TextOf(step));
  chkChangeOn.SetValue(IsTrue(changeError) ? forms::vbChecked : forms::vbUnchecked);
  txtLabelName.SetText(TextOf(labelName));
  EnableDependentBoxes();
}

// Reads the selected row's scheme from the store by its name and shows it. r(1) to r(7) are the
// same seven fields as columns 1 to 7 of the table in LoadParametr. With nothing selected, or a
// record that is not an array, the fields stay as they were.
void frmErrorHandlerScheme::ViewAllField() {
  vb::Variant record;
  TracedProc proc(kForm, "ViewAllField");
  proc.Run({
      [&] {
        const int32_t row = SelectedRow();
        if (row < 1) return Flow::Exit;
        record = mSql->GetRecordTable(VSFErrorHandler.TextMatrix(row, kNameCol));
        return record.IsArray() ? Flow::Next : Flow::Exit;
      },
      [&] {
        const vb::Array& r = record.GetArray();
        ShowFields(r(1), r(2), r(3), r(4), r(5), r(6), r(7));
      },
  });
}

// The common save, reached from each lost focus, each check box click and the unload. It writes
// nothing while mLoading is raised, when no scheme row is selected, or once mSql has been
// released.
void frmErrorHandlerScheme::UpdateRecord() {
  TracedProc proc(kForm, "UpdateRecord");
  proc.Run([&] {
    const int32_t row = SelectedRow();
    if (row < 1 || mLoading || !mSql) return;
    StoreFields(VSFErrorHandler.TextMatrix(row, kNameCol), false);
  });
}

// A disabled box is stored as 0 or empty, not with the text it still shows. Example: with
// chkInsertLine unticked and txtStep showing 10, the step is stored as 0. asNew chooses between
// inserting a record under name and updating the record of that name.
void frmErrorHandlerScheme::StoreFields(const std::string& name, bool asNew) {
  const int32_t base = txtBaseNumber.Enabled() ? NumberOf(txtBaseNumber) : 0;
  const int32_t step = txtStep.Enabled() ? NumberOf(txtStep) : 0;
  const int32_t insertLine = chkInsertLine.Value() == forms::vbChecked ? 1 : 0;
  const int32_t changeError = chkChangeOn.Value() == forms::vbChecked ? 1 : 0;
  const std::string label = txtLabelName.Enabled() ? txtLabelName.Text() : std::string();
  if (asNew) {
    mSql->InsertRecord(name, RicHeader.TextRTF(), RicFooter.TextRTF(), insertLine, base, step,
                       changeError, label);
  } else {
    mSql->UpdateRecord(name, RicHeader.TextRTF(), RicFooter.TextRTF(), insertLine, base, step,
                       changeError, label);
  }
}

// Compares without case over all scheme rows and skips exceptRow. A value of -1 matches no row, so
// the whole list is searched. Example: "Main" and "MAIN" count as the same name.
bool frmErrorHandlerScheme::CheckDuplicateName(const std::string& name, int32_t exceptRow) const {
  for (int32_t row = 1; row < VSFErrorHandler.Rows(); ++row) {
    if (row != exceptRow && vb::EqualsNoCase(VSFErrorHandler.TextMatrix(row, kNameCol), name)) {
      return true;
    }
  }
  return false;
}

// The longest allowed length is asked of the store on each call. A longer name shows a message
// giving that length and returns false.
bool frmErrorHandlerScheme::NameFits(const std::string& name) {
  const int32_t most = mSql->NameErrorSize();
  if (vb::Len(name) <= most) return true;
  mFunctions::myBreak(mFunctions::kMessageNameTooLong, "Name Error", std::to_string(most), "");
  return false;
}

// Clears the fields to empty texts, unticked boxes, and the 0 the constructor puts in base and
// step, all under mLoading so nothing is saved on the way.
void frmErrorHandlerScheme::ResetFields() {
  FlagGuard loading(mLoading);
  RicHeader.SetText("");
  RicFooter.SetText("");
  chkInsertLine.SetValue(forms::vbUnchecked);
  chkChangeOn.SetValue(forms::vbUnchecked);
  txtBaseNumber.SetText("0");
  txtStep.SetText("0");
  txtLabelName.SetText("");
  EnableDependentBoxes();
}

// Asks for a name until the answer is usable. The record is inserted with the name alone, and the
// grid row is appended and selected. The fields are then cleared for the new scheme.
void frmErrorHandlerScheme::AddRecord() {
  std::string name;
  TracedProc proc(kForm, "AddRecord");
  proc.Run({
      [&] {
        // Each failed check shows its message and asks again. Only an answer that cleans to empty
        // leaves without adding.
        for (;;) {
          name = errorschemes::CleanSchemeName(
              forms::InputBox("Specify below the new scheme name:", "New Scheme", ""));
          if (name.empty()) return Flow::Exit;
          if (errorschemes::HasControlCharacters(name)) {
            mFunctions::myBreak(3, "Name Error", "", "");
            continue;
          }
          if (!NameFits(name)) continue;
          if (!CheckDuplicateName(name, -1)) return Flow::Next;
          mFunctions::myBreak(12, name, "", "");
        }
      },
      [&] { mSql->InsertRecord(name); },
      [&] {
        // ResetFields runs after this selection, so the new scheme shows blank fields whatever the
        // selection change loaded.
        VSFErrorHandler.SetRows(VSFErrorHandler.Rows() + 1);
        const int32_t row = VSFErrorHandler.Rows() - 1;
        VSFErrorHandler.SetTextMatrix(row, kNameCol, name);
        VSFErrorHandler.SetCol(kNameCol);
        VSFErrorHandler.SetRow(row);
      },
      [&] { ResetFields(); },
  });
}

// Copies the selected scheme under the name "Copy <source>" after a Yes to a question whose
// default button is No. The values are taken from the boxes on screen, not from the store. They
// are written back under mLoading, and StoreFields inserts them as the new record before the grid
// row is added.
void frmErrorHandlerScheme::DuplicateRecord() {
  std::string source;
  std::string copy;
  std::string header, footer, label;
  int16_t insertLine = 0, changeError = 0;
  int32_t base = 0, step = 0;
  TracedProc proc(kForm, "DuplicateRecord");
  proc.Run({
      [&] {
        const int32_t row = SelectedRow();
        if (row < 1) return Flow::Exit;
        source = VSFErrorHandler.TextMatrix(row, kNameCol);
        const int32_t answer =
            forms::MsgBox("Are you sure that you want to copy the record '" + source + "' ?",
                          forms::vbYesNo + forms::vbQuestion + forms::vbDefaultButton2, kAppTitle);
        return answer == forms::vbYes ? Flow::Next : Flow::Exit;
      },
      [&] {
        // The check values and texts are captured here before any later step sets the boxes.
        insertLine = chkInsertLine.Value();
        changeError = chkChangeOn.Value();
        header = RicHeader.Text();
        footer = RicFooter.Text();
        label = txtLabelName.Text();
        base = NumberOf(txtBaseNumber);
        step = NumberOf(txtStep);
      },
      [&] {
        // Names stay unique and fit their column, as Add and renaming keep them.
        copy = "Copy " + source;
        // Example: copying "Main" twice gives "Copy Main" the first time and a duplicate-name
        // message the second, because the copy's name is fixed and not numbered.
        if (!NameFits(copy)) return Flow::Exit;
        if (!CheckDuplicateName(copy, -1)) return Flow::Next;
        mFunctions::myBreak(12, copy, "", "");
        return Flow::Exit;
      },
      [&] {
        // Under mLoading, so setting the check boxes does not save these values into the source
        // scheme, which is still the selected row.
        FlagGuard loading(mLoading);
        RicHeader.SetText(header);
        RicFooter.SetText(footer);
        chkInsertLine.SetValue(insertLine);
        chkChangeOn.SetValue(changeError);
        txtBaseNumber.SetText(std::to_string(base));
        txtStep.SetText(std::to_string(step));
        txtLabelName.SetText(label);
        EnableDependentBoxes();
      },
      // The copy is stored with its fields in one step: a disk that fails half way leaves no
      // scheme of that name with an empty header and footer behind, nor a row for it.
      [&] { StoreFields(copy, true); },
      [&] {
        VSFErrorHandler.SetRows(VSFErrorHandler.Rows() + 1);
        const int32_t row = VSFErrorHandler.Rows() - 1;
        FlagGuard loading(mLoading);
        // The new row is selected under mLoading, so the selection change does not reload from the
        // store. The boxes already show the copy.
        VSFErrorHandler.SetTextMatrix(row, kNameCol, copy);
        VSFErrorHandler.SetCol(kNameCol);
        VSFErrorHandler.SetRow(row);
      },
  });
}

// After a Yes, removes the record from the store first and the grid row second. It then shows the
// row the grid now selects, and last tells what still named the deleted scheme.
void frmErrorHandlerScheme::DeleteRecord() {
  std::string name;
  int32_t row = 0;
  TracedProc proc(kForm, "DeleteRecord");
  proc.Run({
      [&] {
        row = SelectedRow();
        if (row < 1) return Flow::Exit;
        name = VSFErrorHandler.TextMatrix(row, kNameCol);
        const int32_t answer =
            forms::MsgBox("Are you sure that you want to delete the record '" + name + "' ?",
                          forms::vbYesNo + forms::vbQuestion + forms::vbDefaultButton2, kAppTitle);
        return answer == forms::vbYes ? Flow::Next : Flow::Exit;
      },
      [&] { mSql->DeleteRecord(name); },
      [&] {
        FlagGuard loading(mLoading);
        // Under mLoading, the selection change caused by removing the row loads nothing.
        // ViewAllField loads once, after the row is gone.
        VSFErrorHandler.RemoveItem(row);
      },
      [&] { ViewAllField(); },
      [&] { TellWhatNamedIt(name); },
  });
}

// Null when there is no connect object. MarkedFor and RenameMarkers receive that value as it is.
vbide::VBE* frmErrorHandlerScheme::Ide() const {
  return mConnect != nullptr ? mConnect->VBInstance() : nullptr;
}

// Shows a message only when MarkedFor or ClearKindChoices returns a name for the deleted scheme.
// Markers are listed up to kListed names, and kinds are listed in full.
void frmErrorHandlerScheme::TellWhatNamedIt(const std::string& name) {
  constexpr size_t kListed = 20;
  const std::vector<std::string> marked = errorschemes::MarkedFor(Ide(), name);
  const std::vector<std::string> kinds = errorschemes::ClearKindChoices(name);
  if (marked.empty() && kinds.empty()) return;
  auto join = [](const std::vector<std::string>& items, size_t most) {
    std::string text;
    for (size_t i = 0; i < items.size() && i < most; ++i) text += (i > 0 ? ", " : "") + items[i];
    // Example: 23 items with most set to 20 give the first 20 names followed by " and 3 more".
    if (items.size() > most) text += " and " + std::to_string(items.size() - most) + " more";
    return text;
  };
  std::string text = "The scheme \"" + name + "\" is deleted.";
  if (!marked.empty()) {
    text += "\r\nMarked for it in the open projects: " + join(marked, kListed) +
            ". An insertion leaves them as they are until they are marked for another scheme.";
  }
  if (!kinds.empty()) {
    // Passing the full size lists every kind with no tail. The verb follows the count.
    text += "\r\nIt was the insert dialog's scheme for " + join(kinds, kinds.size()) +
            ", which now " + (kinds.size() == 1 ? "has" : "have") + " none: choose another there.";
  }
  forms::MsgBox(text, forms::vbOKOnly + forms::vbInformation, kAppTitle);
}

// Only a scheme row reloads the fields. Changes made under mLoading and moves to the header row
// are ignored.
void frmErrorHandlerScheme::VSFErrorHandler_AfterSelChange(int32_t /*OldRowSel*/,
                                                           int32_t /*OldColSel*/, int32_t NewRowSel,
                                                           int32_t /*NewColSel*/) {
  TracedProc proc(kForm, "VSFErrorHandler_AfterSelChange");
  proc.Run([&] {
    if (!mLoading && NewRowSel >= 1) ViewAllField();
  });
}

// Only the name cells of scheme rows can be edited. The old name is kept in mOldName, so AfterEdit
// can restore it or find the record by it.
void frmErrorHandlerScheme::VSFErrorHandler_BeforeEdit(int32_t Row, int32_t Col, bool& Cancel) {
  TracedProc proc(kForm, "VSFErrorHandler_BeforeEdit");
  proc.Run([&] {
    if (Row < 1 || Col < kNameCol) {
      Cancel = true;
      return;
    }
    mOldName = VSFErrorHandler.TextMatrix(Row, Col);
  });
}

// Checks the typed name in this order: blank or control characters, then length, then duplicates.
// Each failure puts mOldName back. A valid name is written into the cell in its cleaned form, and
// when it differs from the old one, the record key, the project markers and the kind choices are
// renamed.
void frmErrorHandlerScheme::VSFErrorHandler_AfterEdit(int32_t Row, int32_t Col) {
  TracedProc proc(kForm, "VSFErrorHandler_AfterEdit");
  proc.Run([&] {
    if (Row < 1 || Col < kNameCol) return;
    const std::string typed = VSFErrorHandler.TextMatrix(Row, Col);
    const std::string name = errorschemes::CleanSchemeName(typed);
    // A name that cannot be a scheme's gives the row its name back.
    if (name.empty() || errorschemes::HasControlCharacters(name)) {
      VSFErrorHandler.SetTextMatrix(Row, Col, mOldName);
      if (name.empty()) {
        mFunctions::myBreak(11, "", "", "");
      } else {
        mFunctions::myBreak(3, "Name Error", "", "");
      }
      return;
    }
    if (!NameFits(name)) {
      VSFErrorHandler.SetTextMatrix(Row, Col, mOldName);
      return;
    }
    if (CheckDuplicateName(name, Row)) {
      mFunctions::myBreak(12, mOldName, "", "");
      VSFErrorHandler.SetTextMatrix(Row, Col, mOldName);
      return;
    }
    // Example: when cleaning changes the typed text, the cell shows the cleaned name, which is
    // also the one stored.
    if (name != typed) VSFErrorHandler.SetTextMatrix(Row, Col, name);
    // The comparison keeps case, so "Main" renamed to "main" still renames. CheckDuplicateName let
    // it through by skipping the row itself.
    if (name == mOldName) return;
    mSql->UpdateRecordKey(name, mOldName);
    // What named the scheme goes on naming it: the markers of the open projects and the insert
    // dialog's choices per kind.
    errorschemes::RenameMarkers(Ide(), mOldName, name);
    errorschemes::RenameKindChoices(mOldName, name);
  });
}

// Shows the box's own plain text again through mFunctions::ViewTextRichtextbox. The trace name is
// the box's name plus "_Change", after the handler that called it.
void frmErrorHandlerScheme::Recolour(forms::RichTextBox& box) {
  // Colouring sets the box's content again: that change must not start another colouring.
  if (mRecolouring) return;
  FlagGuard recolouring(mRecolouring);
  TracedProc proc(kForm, box.Name() + "_Change");
  proc.Run([&] { mFunctions::ViewTextRichtextbox(box, box.Text()); });
}

void frmErrorHandlerScheme::RicHeader_Change() {
  Recolour(RicHeader);
}

void frmErrorHandlerScheme::RicFooter_Change() {
  Recolour(RicFooter);
}

// The header is 2 and the footer 1 in mActiveRich, the values ActiveBox maps back to the boxes.
void frmErrorHandlerScheme::RicHeader_GotFocus() {
  TracedProc proc(kForm, "RicHeader_GotFocus");
  proc.Run([&] { SetActiveRich(2); });
}

void frmErrorHandlerScheme::RicFooter_GotFocus() {
  TracedProc proc(kForm, "RicFooter_GotFocus");
  proc.Run([&] { SetActiveRich(1); });
}

void frmErrorHandlerScheme::ResetTarget() {
  TracedProc proc(kForm, "ResetTarget");
  proc.Run([&] { SetActiveRich(0); });
}

// mActiveRich is written only here in this file, so the edit buttons' enabled state follows every
// change of the target.
void frmErrorHandlerScheme::SetActiveRich(int32_t value) {
  mActiveRich = value;
  EnabledStandardMenu();
}

// The four edit buttons are enabled together, whenever either rich box is the target.
void frmErrorHandlerScheme::EnabledStandardMenu() {
  TracedProc proc(kForm, "EnabledStandardMenu");
  proc.Run([&] {
    const bool enabled = mActiveRich != 0;
    btmCut.SetEnabled(enabled);
    btmCopy.SetEnabled(enabled);
    btmPaste.SetEnabled(enabled);
    btmStandard.SetEnabled(enabled);
  });
}

// Base number and step follow chkInsertLine, and the label name follows chkChangeOn. StoreFields
// reads these enabled states to decide what it saves.
void frmErrorHandlerScheme::EnableDependentBoxes() {
  const bool numbered = chkInsertLine.Value() == forms::vbChecked;
  txtBaseNumber.SetEnabled(numbered);
  txtStep.SetEnabled(numbered);
  txtLabelName.SetEnabled(chkChangeOn.Value() == forms::vbChecked);
}

// Returns null when no rich box is the target, and each edit button then does nothing.
forms::RichTextBox* frmErrorHandlerScheme::ActiveBox() {
  if (mActiveRich == 1) return &RicFooter;
  if (mActiveRich == 2) return &RicHeader;
  return nullptr;
}

// One handler for the header, the footer and the label name: leaving any of them saves the
// selected scheme.
void frmErrorHandlerScheme::Field_LostFocus() {
  TracedProc proc(kForm, "Field_LostFocus");
  proc.Run([&] { UpdateRecord(); });
}

// Checks the text with ControlDigit and, while the box is enabled, checks the value's range. A
// failure puts the focus back into the box and skips the save. Example: a step of "0" gives a
// message and the focus back, while a base number of "10" is saved.
void frmErrorHandlerScheme::NumberBox_LostFocus(forms::TextBox& box, bool isStep) {
  TracedProc proc(kForm, box.Name() + "_LostFocus");
  proc.Run({
      [&] {
        // The check's own message box takes the focus away again: it is not checked twice.
        if (mChecking) return Flow::Exit;
        FlagGuard checking(mChecking);
        bool passed = mFunctions::ControlDigit(box.Text());
        // Numbers that would repeat or go below 0 are refused while the box is in use.
        if (passed && box.Enabled()) {
          const int32_t value = NumberOf(box);
          if (isStep && value == 0) {
            forms::MsgBox("The meaning can not be 0", forms::vbOKOnly + forms::vbExclamation,
                          kAppTitle);
            passed = false;
          } else if (!isStep && value < 0) {
            mFunctions::myBreak(10, "", "", "");
            passed = false;
          }
        }
        if (passed) return Flow::Next;
        box.SetFocus();
        return Flow::Exit;
      },
      [&] { UpdateRecord(); },
  });
}

// Enables the dependent boxes before the save, because StoreFields reads their enabled state.
void frmErrorHandlerScheme::chkInsertLine_Click() {
  TracedProc proc(kForm, "chkInsertLine_Click");
  proc.Run({
      [&] { EnableDependentBoxes(); },
      [&] { UpdateRecord(); },
  });
}

// Same order as chkInsertLine_Click, for the label name box.
void frmErrorHandlerScheme::chkChangeOn_Click() {
  TracedProc proc(kForm, "chkChangeOn_Click");
  proc.Run({
      [&] { EnableDependentBoxes(); },
      [&] { UpdateRecord(); },
  });
}

// Copies only the selection, as plain text. The focus goes back to the box, which stays the
// target.
void frmErrorHandlerScheme::btmCopy_Click() {
  TracedProc proc(kForm, "btmCopy_Click");
  proc.Run([&] {
    forms::RichTextBox* box = ActiveBox();
    if (box == nullptr) return;
    win::Clipboard::SetText(box->SelText());
    box->SetFocus();
  });
}

// The selection goes to the clipboard before it is removed from the box.
void frmErrorHandlerScheme::btmCut_Click() {
  TracedProc proc(kForm, "btmCut_Click");
  proc.Run([&] {
    forms::RichTextBox* box = ActiveBox();
    if (box == nullptr) return;
    win::Clipboard::SetText(box->SelText());
    box->SetSelText("");
    box->SetFocus();
  });
}

// Pastes only when the clipboard holds text, replacing the selection.
void frmErrorHandlerScheme::btmPaste_Click() {
  TracedProc proc(kForm, "btmPaste_Click");
  proc.Run([&] {
    forms::RichTextBox* box = ActiveBox();
    if (box == nullptr || !win::Clipboard::GetFormat(win::kCFText)) return;
    box->SetSelText(win::Clipboard::GetText());
    box->SetFocus();
  });
}

// Inserts the placeholder of the item whose key matches. Example: the item "DATE" puts "{Date}" in
// place of the selection.
void frmErrorHandlerScheme::btmStandard_DropdownItemClick(const forms::ButtonPlusItem& item) {
  TracedProc proc(kForm, "btmStandard_DropdownItemClick");
  proc.Run([&] {
    forms::RichTextBox* box = ActiveBox();
    if (box == nullptr || item.Key.empty()) return;
    for (const StandardItem& standard : kStandardItems) {
      if (item.Key == standard.key) {
        box->SetSelText(standard.text);
        box->SetFocus();
        return;
      }
    }
  });
}

}  // namespace brevanto
