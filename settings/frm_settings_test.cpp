/*
 * Drives frmSettings the way a person would and checks the outcome in three places: the controls,
 * the raw registry values that Save writes (read back by ReadRaw), and the tables of the personal
 * database (read back by Records, HasRecord and Dump). Each test opens the dialog modeless through
 * the fixture and queues scripted answers (Answer, AnswerOk, ForForm(...).Press) before the action
 * that raises the prompt, because the prompt takes them in order as it appears. Message-box
 * prompts collect in mBoxes until TakeBoxes empties them, and TearDown unloads a dialog left open.
 */
#include "settings/frm_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/errors/error_handler.h"
#include "core/errors/globals.h"
#include "core/os/app_settings.h"
#include "core/os/settings_options.h"
#include "platform/forms/user.h"
#include "platform/registry/registry.h"
#include "platform/system/services.h"
#include "platform/vb/datetime.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "testing/addin_world.h"

namespace brevanto {
namespace {

// ReadRaw opens this key directly, so a test can check which registry type Save chose for each
// option and not only the value read back through the settings store.
constexpr const char* kOptionsKey = "Software\\Dorsvik\\Brevanto\\Settings\\Marlith\\frmSettings";
// A preview box's name is appended to this prefix, so each box has its own subkey holding values
// such as Name, Size and Weight.
constexpr const char* kFontsKey = "Software\\Dorsvik\\Brevanto\\Font settings\\";

// A value as the registry holds it: its type and its number or text.
struct Stored {
  // ReadRaw leaves this at 0 when the key cannot be opened or the value is absent, and tests
  // compare with 0u to prove that nothing was written.
  reg::DWORD type = 0;  // 0: missing
  reg::DWORD number = 0;
  std::string text;
};

// Returns a default Stored (type 0) on any failure; otherwise exactly one of number or text is
// filled, depending on which query succeeds. A check box option, for example, comes back as type
// REG_DWORD with number 1.
Stored ReadRaw(const std::string& keyPath, const std::string& name) {
  Stored value;
  reg::HKEY key = 0;
  // A key that cannot be opened gives the same result as a missing value, so a test cannot tell
  // the two apart.
  if (reg::RegOpenKeyEx(reg::HKEY_CURRENT_USER, keyPath, 0, reg::KEY_READ, &key) !=
      reg::ERROR_SUCCESS)
    return value;
  reg::DWORD type = 0;
  // The DWORD query runs first, and the string query runs only if it fails, so a value stored as
  // text never fills number.
  if (reg::QueryDword(key, name, &value.number, &type) == reg::ERROR_SUCCESS) {
    value.type = type;
  } else if (reg::QueryString(key, name, &value.text, &type) == reg::ERROR_SUCCESS) {
    value.type = type;
  }
  // Reached on both the found and the not-found paths once the key is open, so the handle is
  // closed either way.
  reg::RegCloseKey(key);
  return value;
}

class FrmSettingsTest : public testing::StorageTest {
 protected:
  void SetUp() override {
    // A fixed default locale keeps the date label and other formatted texts to the exact strings
    // the tests compare.
    vb::SetLocale(vb::Locale{});
    // The personal database is rebuilt from its SQL source under the name the dialog looks up, so
    // the tests start from the same records.
    Pool("PersonalBrevantix", MakeFromSources("Personal.MDB", {"Personal.sql"}));
  }
  void TearDown() override {
    // Unloading through the forms layer runs the dialog's unload handling before the object is
    // destroyed. A dialog that a test already closed is only destroyed.
    if (mDialog && mDialog->IsLoaded()) forms::Unload(*mDialog);
    mDialog.reset();
  }

  // The dialog shown on the page of the caption (modeless, so that the test acts between steps).
  frmSettings& Open(const std::string& page = "") {
    // Each call replaces mDialog and destroys the previous dialog, so a reference from an earlier
    // Open must not be used afterwards. Tests that reopen first close the earlier dialog.
    mDialog = std::make_unique<frmSettings>();
    // The tag names the caption of the page to open; an empty or unknown caption leaves the first
    // page shown.
    mDialog->SetTag(page);
    mDialog->Show(forms::vbModeless);
    return *mDialog;
  }

  // The grid that edits the table on its page.
  static forms::VSFlexGrid& GridOf(frmSettings& d, std::string_view table) {
    // Any name other than "MemberType" gives the control-type grid.
    return table == "MemberType" ? d.fgTable : d.fgTableControl;
  }

  static void Store(const options::Option& option, const vb::Variant& value) {
    // Writes the value under the option's name through the same settings store the dialog reads,
    // so it must run before Open to be shown.
    gAppSettings->SaveSetting(options::kSection, std::string(option.name), value);
  }
  static void PersonalSql(const std::string& sql) {
    // Runs the SQL on the pooled connection directly, without going through the dialog, for
    // example to empty a table or add a trigger.
    gConnectionMDBs->item("PersonalBrevantix")->mConnectMDB()->Execute(sql);
  }
  // The records of a table as "Name Prefix" lines in name order; "-" for Null.
  static std::vector<std::string> Records(const std::string& table) {
    auto rs = gConnectionMDBs->item("PersonalBrevantix")
                  ->mConnectMDB()
                  ->Execute("SELECT Name, Prefix FROM " + table + " ORDER BY Name");
    // Null becomes "-", so a record added with only a name reads "Decimal -".
    auto text = [](const vb::Variant& v) { return v.IsNull() ? std::string("-") : v.ToString(); };
    std::vector<std::string> lines;
    for (; !rs->Eof(); rs->MoveNext())
      lines.push_back(text(rs->Fields("Name").Value()) + " " + text(rs->Fields("Prefix").Value()));
    return lines;
  }
  static bool HasRecord(const std::string& table, const std::string& line) {
    // Only a whole-line match counts, so "Long l" does not match "Long lbtmExit".
    for (const std::string& record : Records(table))
      if (record == line) return true;
    return false;
  }
  std::vector<std::string> TakeBoxes() {
    // After the move the source vector is valid but unspecified, so it is cleared to hold only the
    // prompts of the next step.
    std::vector<std::string> prompts = std::move(mBoxes.prompts);
    mBoxes.prompts.clear();
    return prompts;
  }

  std::unique_ptr<frmSettings> mDialog;

 private:
  testkit::FreshWindows mWindows;
  testkit::ManualClock mClock;
  // Pins the current time, which gives the Author page's date label a fixed text.
  testkit::PinnedNow mNow{testkit::SampleNow()};
  testing::ErrorService mErrors{mScratch};
};

// Nothing is stored in the registry here, so every control shows the dialog's own default and the
// list and tab both sit on page 0.
TEST_F(FrmSettingsTest, WithNothingStoredItShowsTheDialogsDefaultsOnTheFirstPage) {
  frmSettings& d = Open();
  EXPECT_EQ(d.Caption(), "Settings");
  // Nine pages are listed, from "Author" at index 0 to "Explorer" at index 8.
  ASSERT_EQ(d.List1.ListCount(), 9);
  EXPECT_EQ(d.List1.List(0), "Author");
  EXPECT_EQ(d.List1.List(8), "Explorer");
  EXPECT_EQ(d.List1.ListIndex(), 0);
  EXPECT_EQ(d.VSIndexTab1.CurrTab(), 0);

  EXPECT_EQ(d.chkIncludeA.Value(), forms::vbChecked);
  EXPECT_EQ(d.txtAuthor.Text(), "");
  EXPECT_EQ(d.chkIncludeD.Value(), forms::vbChecked);
  EXPECT_EQ(d.lblDateTime.Caption(), "3/14/2026 9:26:53 AM");
  EXPECT_EQ(d.ComStaticProcedure.ListIndex(), 0);
  EXPECT_EQ(d.ComAccessibilityProcedure.Text(), "Public");
  EXPECT_EQ(d.ComTypeProcedure.Text(), "Sub");
  EXPECT_EQ(d.ComReturnValueTypeProcedure.Text(), "(None)");
  EXPECT_EQ(d.ComReturnValueTypeProcedure.List(1), "Boolean");
  EXPECT_EQ(d.ComTypeArgument.Text(), "(None)");
  EXPECT_EQ(d.txtDescriptionProcedure.Text(), "");
  EXPECT_EQ(d.chkHeaderProcedure.Value(), forms::vbChecked);
  EXPECT_EQ(d.chkOptional.Value(), forms::vbChecked);
  EXPECT_TRUE(d.OptByRef.Value());
  EXPECT_FALSE(d.OptByVal.Value());
  EXPECT_EQ(d.ComStaticProperty.ListIndex(), 0);
  EXPECT_EQ(d.ComAccessibilityProperty.Text(), "Public");
  EXPECT_EQ(d.ComValueTipeProperty.Text(), "Boolean");
  // The property page's list starts with a member type, because only the procedure page's lists
  // put "(None)" first.
  EXPECT_EQ(d.ComValueTipeProperty.List(0), "Boolean");  // no "(None)" here
  EXPECT_EQ(d.chkGet.Value(), forms::vbChecked);
  EXPECT_EQ(d.chkLetSet.Value(), forms::vbChecked);
  EXPECT_EQ(d.chkHeaderProperty.Value(), forms::vbChecked);
  // The dialog's own defaults for the collection class, which the builder does not share.
  EXPECT_EQ(d.txtCollectionClassName.Text(), "NameS");
  EXPECT_EQ(d.txtDescriptionClass.Text(), "Collection Class for ");
  EXPECT_EQ(d.txtPrefixCollectionClassName.Text(), "S");
  EXPECT_EQ(d.txtPrefixClass.Text(), "m_Col");
  EXPECT_EQ(d.chkHeaderClass.Value(), forms::vbChecked);
  EXPECT_EQ(d.ComAccessibilityEnum.Text(), "Public");
  EXPECT_EQ(d.ComAccessibilityEnum.ListCount(), 3);
  EXPECT_EQ(d.chkHeaderEnum.Value(), forms::vbChecked);
  EXPECT_EQ(d.txtPrefixEnum.Text(), "nn_");
  EXPECT_EQ(d.chkAutoPosition.Value(), forms::vbChecked);

  // Each preview shows its own name in the font stored for it, named beside it.
  EXPECT_EQ(d.RicViewClassBuilder.Text(), "RicViewClassBuilder");
  EXPECT_EQ(d.RicUserCode.Font().Name(), "Courier New");
  EXPECT_EQ(d.txtRicUserCode.Text(), "Courier New");
  EXPECT_EQ(d.txtRicCodeFragmentBuilder.Tag(), "Code Font:");
  EXPECT_EQ(d.ComValueTipeProperty.Tag(), "ValueTipe:");
  // Loading leaves no names on the error handler's call stack.
  EXPECT_TRUE(gErrorHandler->CallStackNames().empty());
}

// Shows that Save keeps the dialog open and writes every option in the form its Stored kind
// demands, along with all seven preview fonts.
TEST_F(FrmSettingsTest, SaveWritesEveryValueInItsOwnFormAndTheSevenFonts) {
  frmSettings& d = Open();
  d.btmSave.UserPress();
  EXPECT_TRUE(d.IsLoaded());  // Save leaves the dialog open

  // Check box options must be REG_DWORD and equal 1 (checked by default); all other options must
  // be REG_SZ equal to their dialog default.
  for (const options::Option* option : options::kAll) {
    SCOPED_TRACE(std::string(option->name));
    const Stored value = ReadRaw(kOptionsKey, std::string(option->name));
    if (option->stored == options::Stored::CheckBox) {
      EXPECT_EQ(value.type, reg::REG_DWORD);
      EXPECT_EQ(value.number, 1u);
    } else {
      EXPECT_EQ(value.type, reg::REG_SZ);
      EXPECT_EQ(value.text, option->dialogDefault);
    }
  }
  for (const char* box : {"RicViewProcedureBuilder", "RicViewPropertyBuilder",
                          "RicViewClassBuilder", "RicViewEnumBuilder", "RicCodeFragmentBuilder",
                          "RicCodeObjectFragmentBuilder", "RicUserCode"}) {
    SCOPED_TRACE(box);
    EXPECT_EQ(ReadRaw(std::string(kFontsKey) + box, "Name").text, "Courier New");
    // Only the presence of Weight is checked here, through a non-zero type; its value is tested
    // after a bold font is chosen.
    EXPECT_NE(ReadRaw(std::string(kFontsKey) + box, "Weight").type, 0u);
  }

  // A second Save writes the same again.
  d.btmSave.UserPress();
  EXPECT_EQ(ReadRaw(kOptionsKey, "txtPrefixEnum").text, "nn_");
  EXPECT_TRUE(gErrorHandler->CallStackNames().empty());
}

// What is stored, what the dialog shows of it, and what the next Save writes.
TEST_F(FrmSettingsTest, StoredValuesAreShownAsTheirControlsTakeThemAndSavedBack) {
  // Stored in lower case, the text is shown as the list spells it ("Function") and saved back with
  // that spelling.
  Store(options::ComTypeProcedure, "function");
  // A text that matches no entry leaves the list unselected (ListIndex -1) with an empty text, and
  // the next Save writes that empty text.
  Store(options::ComValueTipeProperty, "Decimal");  // no longer a member type
  // Both options stored as "0" leave neither button set, and both are saved back as the string
  // "0".
  Store(options::OptByRef, "0");
  Store(options::OptByVal, "0");
  // An integer is stored as a number, which chkGet reads as unchecked and Save writes back as
  // DWORD 0.
  Store(options::chkGet, int32_t{0});
  Store(options::Author, "J. Smith");
  Store(options::txtPrefixEnum, "e");
  Store(options::AutoPosition, int32_t{0});
  frmSettings& d = Open();
  EXPECT_EQ(d.ComTypeProcedure.Text(), "Function");
  EXPECT_EQ(d.ComValueTipeProperty.ListIndex(), -1);
  EXPECT_EQ(d.ComValueTipeProperty.Text(), "");
  EXPECT_FALSE(d.OptByRef.Value());
  EXPECT_FALSE(d.OptByVal.Value());
  EXPECT_EQ(d.chkGet.Value(), forms::vbUnchecked);
  EXPECT_EQ(d.txtAuthor.Text(), "J. Smith");
  EXPECT_EQ(d.chkAutoPosition.Value(), forms::vbUnchecked);
  d.btmSave.UserPress();
  EXPECT_EQ(ReadRaw(kOptionsKey, "ComTypeProcedure").text, "Function");
  EXPECT_EQ(ReadRaw(kOptionsKey, "ComValueTipeProperty").text, "");
  EXPECT_EQ(ReadRaw(kOptionsKey, "OptByRef").text, "0");
  EXPECT_EQ(ReadRaw(kOptionsKey, "OptByVal").text, "0");
  EXPECT_EQ(ReadRaw(kOptionsKey, "chkGet").number, 0u);
  EXPECT_EQ(ReadRaw(kOptionsKey, "txtPrefixEnum").text, "e");
  forms::Unload(d);

  // Both options "1": they are one group, so the second one set wins.
  Store(options::OptByRef, "1");
  Store(options::OptByVal, "1");
  Open();
  EXPECT_FALSE(mDialog->OptByRef.Value());
  EXPECT_TRUE(mDialog->OptByVal.Value());
}

TEST_F(FrmSettingsTest, AValueItsControlCannotTakeIsReportedAndTheRestStillLoads) {
  // 7 is not a state a check box takes, so loading reports an error; the press queued next answers
  // it with Ignore.
  Store(options::chkHeaderProcedure, int32_t{7});
  forms::User::Get().ForForm("frmErrorMessage").Press("btnIgnore");
  frmSettings& d = Open();
  // Zero pending scripts means the error dialog appeared and used the queued press. The controls
  // that follow still load their values.
  EXPECT_EQ(forms::User::Get().PendingScripts("frmErrorMessage"), 0u);
  EXPECT_EQ(d.chkHeaderProcedure.Value(), forms::vbUnchecked);
  EXPECT_EQ(d.chkOptional.Value(), forms::vbChecked);
  EXPECT_EQ(d.txtPrefixEnum.Text(), "nn_");
}

TEST_F(FrmSettingsTest, OpensOnThePageNamedInItsTag) {
  // Tags and the page index each should open on: an empty or unknown caption falls back to page 0,
  // and List1's text always equals the current tab's caption.
  struct Case {
    const char* tag;
    int32_t page;
  };
  for (const Case& c :
       {Case{"Control Type", 7}, Case{"", 0}, Case{"Explorer", 8}, Case{"No Such Page", 0}}) {
    SCOPED_TRACE(c.tag);
    frmSettings& d = Open(c.tag);
    EXPECT_EQ(d.List1.ListIndex(), c.page);
    EXPECT_EQ(d.VSIndexTab1.CurrTab(), c.page);
    EXPECT_EQ(d.List1.Text(), d.VSIndexTab1.TabCaption(static_cast<int16_t>(c.page)));
    forms::Unload(d);
  }
  // Choosing another page in the list shows it.
  frmSettings& d = Open();
  // Choosing in the list switches the tab control to the matching page, and C1Elastic6 is the Enum
  // page's container.
  d.List1.UserChoose("Enum");
  EXPECT_EQ(d.VSIndexTab1.CurrTab(), 4);
  EXPECT_TRUE(d.VSIndexTab1.IsOnCurrentPage(d.C1Elastic6));
}

TEST_F(FrmSettingsTest, AChosenFontShowsAtOnceAndIsStoredOnlyBySave) {
  frmSettings& d = Open("Enum");
  // A cancelled font dialog leaves the preview's font as it was.
  forms::User::Get().Answer("Cancel");
  d.btmRicViewEnumBuilder.UserPress();
  EXPECT_EQ(d.RicViewEnumBuilder.Font().Name(), "Courier New");

  // The scripted font dialog takes name, size and then styles, separated by commas.
  forms::User::Get().Answer("Consolas, 12, Bold, Italic");
  d.btmRicViewEnumBuilder.UserPress();
  EXPECT_EQ(d.txtRicViewEnumBuilder.Text(), "Consolas");
  EXPECT_EQ(d.RicViewEnumBuilder.Font().Name(), "Consolas");
  EXPECT_EQ(d.RicViewEnumBuilder.Font().Size(), 12);
  EXPECT_TRUE(d.RicViewEnumBuilder.Font().Bold());
  EXPECT_TRUE(d.RicViewEnumBuilder.Font().Italic());

  // Exit drops it: nothing is stored, and the next opening shows the old font.
  d.btmExit.UserPress();
  EXPECT_FALSE(d.IsLoaded());
  // Exit wrote nothing, so the font subkey has no Name value (type 0).
  EXPECT_EQ(ReadRaw(std::string(kFontsKey) + "RicViewEnumBuilder", "Name").type, 0u);

  frmSettings& again = Open();
  EXPECT_EQ(again.RicViewEnumBuilder.Font().Name(), "Courier New");
  forms::User::Get().Answer("Consolas, 12, Bold");
  again.btmRicViewEnumBuilder.UserPress();
  again.btmSave.UserPress();
  const std::string key = std::string(kFontsKey) + "RicViewEnumBuilder";
  EXPECT_EQ(ReadRaw(key, "Name").text, "Consolas");
  EXPECT_EQ(ReadRaw(key, "Size").number, 12u);
  // 700 is the standard Windows weight of a bold font.
  EXPECT_EQ(ReadRaw(key, "Weight").number, 700u);
  // The library window's boxes keep theirs.
  EXPECT_EQ(ReadRaw(std::string(kFontsKey) + "RicUserCode", "Name").text, "Courier New");
}

// Each of the three ways of closing must drop the option edits and keep the table edit.
TEST_F(FrmSettingsTest, CancelAndExitDropOptionEditsWhileTableEditsStay) {
  for (const char* button : {"btmCancel", "btmExit", "close"}) {
    SCOPED_TRACE(button);
    frmSettings& d = Open("Exceptions");
    d.txtAuthor.UserSet("Someone");
    d.chkHeaderEnum.UserCheck(0);
    // The prefix of Long edited in its cell; the row is left open when the dialog closes.
    int32_t longRow = 0;
    for (int32_t row = 1; row < d.fgTable.Rows(); ++row)
      if (d.fgTable.TextMatrix(row, 1) == "Long") longRow = row;
    ASSERT_GT(longRow, 0);
    // The prefix includes the button name, so each pass writes a different value and its own check
    // cannot be met by an earlier pass.
    const std::string prefix = std::string("l") + button;
    // The cell is edited in column 2 (Prefix) and left in edit while the dialog closes.
    d.fgTable.UserCell(longRow, 2, prefix);
    if (std::string(button) == "close") {
      EXPECT_TRUE(d.CloseBox());
    } else {
      (std::string(button) == "btmCancel" ? d.btmCancel : d.btmExit).UserPress();
    }
    EXPECT_FALSE(d.IsLoaded());
    // Type 0 shows that neither option was written by any of the three closings.
    EXPECT_EQ(ReadRaw(kOptionsKey, "Author").type, 0u);
    EXPECT_EQ(ReadRaw(kOptionsKey, "chkHeaderEnum").type, 0u);
    // The open cell edit still reached the database, e.g. "Long lbtmCancel".
    EXPECT_TRUE(HasRecord("MemberType", "Long " + prefix));
  }
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(FrmSettingsTest, AddRefusesADuplicateAndWritesTheNewRecordAtOnce) {
  frmSettings& d = Open("Exceptions");
  const int32_t rows = d.fgTable.Rows();
  EXPECT_EQ(d.fgTable.Cols(), 3);
  EXPECT_EQ(d.fgTable.ColWidth(1), 2000);
  EXPECT_EQ(d.fgTable.TextMatrix(0, 1), "Name");

  // "long" is taken by Long: message 12, then the question again; an empty answer ends it.
  forms::User::Get().Answer("long");
  AnswerOk();
  forms::User::Get().Answer("");
  d.btmAdd.UserPress();
  EXPECT_EQ(TakeBoxes(),
            std::vector<std::string>{"Duplicating the names in the table. Name \"long\""});
  EXPECT_EQ(d.fgTable.Rows(), rows);

  forms::User::Get().Answer("Decimal");
  d.btmAdd.UserPress();
  EXPECT_EQ(d.fgTable.Rows(), rows + 1);
  // The new row becomes the current row and the grid takes the focus, so it can be edited at once.
  EXPECT_EQ(d.fgTable.Row(), rows);  // the last row is the current one
  EXPECT_EQ(d.fgTable.TextMatrix(rows, 1), "Decimal");
  EXPECT_TRUE(d.fgTable.HasFocus());
  EXPECT_TRUE(HasRecord("MemberType", "Decimal -"));
  EXPECT_TRUE(d.CheckDuplicateName("DECIMAL"));
  // A field's caption is a name like any other.
  forms::User::Get().Answer("Name");
  d.btmAdd.UserPress();
  EXPECT_TRUE(HasRecord("MemberType", "Name -"));

  // Cancel keeps them; opened again, the new rows stand in name order.
  d.btmCancel.UserPress();
  frmSettings& again = Open("Exceptions");
  // Reopened, the grid lists its records in name order, and both added rows have survived Cancel.
  EXPECT_EQ(again.fgTable.TextMatrix(6, 1), "Decimal");
  EXPECT_EQ(again.fgTable.Rows(), rows + 2);
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(FrmSettingsTest, DeleteAsksAndRemovesTheRecordOnYes) {
  frmSettings& d = Open("Control Type");
  EXPECT_EQ(d.fgTableControl.Cols(), 5);
  EXPECT_EQ(d.fgTableControl.ColWidth(1), 1400);
  const size_t count = Records("ControlType").size();
  // Selecting row 2 makes it the record Delete asks about.
  d.fgTableControl.UserSelect(2);
  const std::string name = d.fgTableControl.TextMatrix(2, 1);

  // "No" keeps the record, while the same question is asked on both presses, as the box check
  // below shows.
  forms::User::Get().Answer("No");
  d.btmDeleteControl.UserPress();
  EXPECT_EQ(Records("ControlType").size(), count);
  forms::User::Get().Answer("Yes");
  d.btmDeleteControl.UserPress();
  EXPECT_EQ(TakeBoxes(),
            (std::vector<std::string>(
                2, "Are you sure that you want to delete the record '" + name + "' ?")));
  // The question is Yes/No with No as the default button.
  EXPECT_EQ(mBoxes.styles.back(), forms::vbYesNo + forms::vbQuestion + forms::vbDefaultButton2);
  EXPECT_EQ(mBoxes.titles.back(), "Brevanto");
  EXPECT_EQ(Records("ControlType").size(), count - 1);
  for (const std::string& record : Records("ControlType"))
    EXPECT_NE(record.rfind(name + " ", 0), 0u);

  // The control table has its own duplicate check.
  EXPECT_TRUE(d.CheckDuplicateNameControls("textbox"));
  EXPECT_FALSE(d.CheckDuplicateNameControls(name));
  EXPECT_FALSE(d.CheckDuplicateName("textbox"));
}

// Every field of a table, in field order, "-" for Null: what a check compares to find that
// nothing was written.
std::vector<std::string> Dump(const std::string& table) {
  auto rs = gConnectionMDBs->item("PersonalBrevantix")
                ->mConnectMDB()
                ->Execute("SELECT * FROM " + table + " ORDER BY Name");
  std::vector<std::string> lines;
  for (; !rs->Eof(); rs->MoveNext()) {
    std::string line;
    for (int32_t f = 0; f < rs->GetFields().Count(); ++f) {
      const vb::Variant& v = rs->Fields(f).Value();
      line += (v.IsNull() ? std::string("-") : v.ToString()) + "|";
    }
    lines.push_back(line);
  }
  return lines;
}

// The pages whose grids edit a table of the personal database, each with its table.
constexpr std::pair<const char*, const char*> kTablePages[] = {{"Exceptions", "MemberType"},
                                                               {"Control Type", "ControlType"}};

// The characters alternate between a two-byte sequence and "x": count 11 gives 11 characters but
// 17 bytes (six two-byte and five one-byte), so a limit counted in bytes would refuse texts the
// field holds.
std::string Characters(int32_t count) {
  std::string text;
  // Two bytes each: the limit counts characters, not bytes.
  for (int32_t i = 0; i < count; ++i) text += i % 2 == 0 ? "\xC3\xA9" : "x";
  return text;
}

// For each text field, one character past its limit is refused with a message and nothing is
// written; a text exactly at the limit is accepted and written.
TEST_F(FrmSettingsTest, EveryTextFieldRefusesTextLongerThanItHoldsAndNothingIsWritten) {
  struct Case {
    const char* page;
    const char* table;
    int32_t col;
    const char* field;
    int32_t limit;
  };
  // Column numbers and character limits of each checked field; column 3 of the control table is
  // not a text field checked here.
  const Case cases[] = {
      {"Exceptions", "MemberType", 1, "Name", 50},
      {"Exceptions", "MemberType", 2, "Prefix", 10},
      {"Control Type", "ControlType", 1, "Name", 50},
      {"Control Type", "ControlType", 2, "Prefix", 10},
      {"Control Type", "ControlType", 4, "Description", 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + "." + c.field);
    frmSettings& d = Open(c.page);
    forms::VSFlexGrid& grid = GridOf(d, c.table);
    const std::vector<std::string> before = Dump(c.table);
    const std::string cell = grid.TextMatrix(3, c.col);
    // OK is queued before the edit, because the refusal message appears as the cell edit ends.
    AnswerOk();
    grid.UserCell(3, c.col, Characters(c.limit + 1));
    EXPECT_EQ(TakeBoxes(),
              std::vector<std::string>{
                  "The field \"" + std::string(c.field) + "\" holds at most " +
                  std::to_string(c.limit) + " characters, and the text given has " +
                  std::to_string(c.limit + 1) + ". Nothing was written: enter a shorter text."});
    EXPECT_EQ(mBoxes.styles.back(), forms::vbOKOnly + forms::vbExclamation);
    // Cancelling the refused edit puts the cell back to its old text.
    grid.UserCancelEdit();
    EXPECT_EQ(grid.TextMatrix(3, c.col), cell);
    d.btmExit.UserPress();
    // The record is unchanged after the dialog closes, so the refused text never reached the
    // database.
    EXPECT_EQ(Dump(c.table), before);

    // As many characters as the field holds are taken.
    frmSettings& again = Open(c.page);
    forms::VSFlexGrid& same = GridOf(again, c.table);
    // Exactly the limit is taken, and closing the dialog with Exit writes it.
    same.UserCell(3, c.col, Characters(c.limit));
    again.btmExit.UserPress();
    EXPECT_NE(Dump(c.table), before);
    EXPECT_TRUE(TakeBoxes().empty());
  }
}

// A refused text is told once: leaving the row with it still in the editor ends the edit without
// a change and without the message again; a new edit of a text too long is told again.
TEST_F(FrmSettingsTest, ARefusedCellTextIsToldOnceAndLeavingTheRowEndsItWithoutAChange) {
  for (const auto& [page, table] : kTablePages) {
    SCOPED_TRACE(page);
    frmSettings& d = Open(page);
    forms::VSFlexGrid& grid = GridOf(d, table);
    const std::vector<std::string> before = Dump(table);
    const std::string third = grid.TextMatrix(3, 2);
    AnswerOk();
    // Prefix holds 10 characters, so 11 is refused.
    grid.UserCell(3, 2, Characters(11));
    EXPECT_EQ(TakeBoxes().size(), 1u);
    // Leaving the row with the refused text still in the editor ends the edit without a second
    // message and without changing the cell.
    grid.UserSelect(4);
    EXPECT_TRUE(TakeBoxes().empty()) << "told again on leaving the row";
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(grid.TextMatrix(3, 2), third);

    AnswerOk();
    // A fresh over-long edit is refused and told again, because the remembered refusal was cleared
    // when the earlier edit ended.
    grid.UserCell(3, 2, Characters(12));
    EXPECT_EQ(TakeBoxes().size(), 1u) << "a new edit is told again";
    grid.UserCell(3, 2, "ok");
    EXPECT_EQ(grid.TextMatrix(3, 2), "ok");
    d.btmExit.UserPress();
    EXPECT_TRUE(TakeBoxes().empty());
    std::vector<std::string> after = Dump(table);
    ASSERT_EQ(after.size(), before.size());
    size_t changed = 0;
    for (size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i] ? 1 : 0;
    // Only row 3 received a prefix short enough to be written.
    EXPECT_EQ(changed, 1u) << "only the record given the short prefix";
  }
}

TEST_F(FrmSettingsTest, AddRefusesANameLongerThanTheFieldBeforeWritingAnything) {
  for (const auto& [page, table] : kTablePages) {
    SCOPED_TRACE(page);
    frmSettings& d = Open(page);
    forms::VSFlexGrid& grid = GridOf(d, table);
    const int32_t rows = grid.Rows();
    const std::vector<std::string> before = Dump(table);
    // Refused with the message and asked again; an empty answer ends it.
    forms::User::Get().Answer(Characters(51));
    AnswerOk();
    forms::User::Get().Answer("");
    (std::string_view(table) == "MemberType" ? d.btmAdd : d.btmAddControl).UserPress();
    EXPECT_EQ(TakeBoxes(),
              std::vector<std::string>{
                  "The field \"Name\" holds at most 50 characters, and the text given has 51. "
                  "Nothing was written: enter a shorter text."});
    EXPECT_EQ(grid.Rows(), rows);
    d.btmExit.UserPress();
    EXPECT_EQ(Dump(table), before);
    // A name refused for length never reaches the database, so no error dialog is raised.
    EXPECT_EQ(forms::User::Get().PendingScripts("frmErrorMessage"), 0u);
  }
}

// A record the database refuses while it is added: whatever the person answers in the error
// dialog, no record without its name stays behind.
TEST_F(FrmSettingsTest, NoAnswerToAnErrorWhileAddingLeavesAPartialRecord) {
  // The trigger makes the database refuse an insert named "Bad", which forces an error during Add.
  PersonalSql(
      "CREATE TRIGGER RefuseBad BEFORE INSERT ON MemberType WHEN NEW.Name = 'Bad' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  const std::vector<std::string> before = Dump("MemberType");
  // Answer sets for the error dialog: Abort, Ignore, and Retry followed by Ignore (the retry fails
  // again and the error is reported a second time).
  for (const std::vector<const char*>& answers :
       {std::vector<const char*>{"btnAbort"}, std::vector<const char*>{"btnIgnore"},
        std::vector<const char*>{"btnRetry", "btnIgnore"}}) {
    SCOPED_TRACE(answers.front());
    frmSettings& d = Open("Exceptions");
    const int32_t rows = d.fgTable.Rows();
    forms::User::Get().Answer("Bad");
    for (const char* answer : answers) forms::User::Get().ForForm("frmErrorMessage").Press(answer);
    d.btmAdd.UserPress();
    // Zero pending scripts shows the error dialog came up once for each queued press.
    EXPECT_EQ(forms::User::Get().PendingScripts("frmErrorMessage"), 0u);
    // Whatever the answer, no row is added to the grid and, after Exit, no record is added to the
    // table.
    EXPECT_EQ(d.fgTable.Rows(), rows);
    d.btmExit.UserPress();
    EXPECT_EQ(Dump("MemberType"), before);
  }
}

TEST_F(FrmSettingsTest, EmptyTablesLeaveTheTypeListsEmptyAndCloseWithoutErrors) {
  PersonalSql("DELETE FROM MemberType");
  PersonalSql("DELETE FROM ControlType");
  frmSettings& d = Open("Exceptions");
  // With MemberType empty, all three type lists are empty, even the procedure page's lists that
  // otherwise start with "(None)".
  EXPECT_EQ(d.ComReturnValueTypeProcedure.ListCount(), 0);
  EXPECT_EQ(d.ComTypeArgument.ListCount(), 0);
  EXPECT_EQ(d.ComValueTipeProperty.ListCount(), 0);
  d.btmSave.UserPress();
  // An empty list saves an empty text for its option.
  EXPECT_EQ(ReadRaw(kOptionsKey, "ComReturnValueTypeProcedure").text, "");
  EXPECT_EQ(ReadRaw(kOptionsKey, "ComTypeArgument").text, "");
  EXPECT_EQ(ReadRaw(kOptionsKey, "ComValueTipeProperty").text, "");

  // The last record deleted and the dialog closed: no error to report either way.
  forms::User::Get().Answer("Byte");
  d.btmAdd.UserPress();
  d.fgTable.UserSelect(1);
  forms::User::Get().Answer("Yes");
  d.btmDelete.UserPress();
  EXPECT_TRUE(Records("MemberType").empty());
  d.btmExit.UserPress();
  EXPECT_FALSE(d.IsLoaded());
  // The only prompt is the delete question, so neither the empty table nor the closing raised a
  // message.
  EXPECT_EQ(TakeBoxes().size(), 1u);  // the question alone
  EXPECT_TRUE(gErrorHandler->CallStackNames().empty());
}

TEST_F(FrmSettingsTest, WithoutThePersonalDatabaseTheValuesAndFontsStillLoad) {
  // Removing the pooled database makes every step that uses it fail.
  gConnectionMDBs->Remove("PersonalBrevantix");
  // Each failing step is reported, and the answer "continue" goes on with the next: taking the
  // connection, making the type reader, opening and binding each table, reading each type list.
  for (int i = 0; i < 10; ++i) forms::User::Get().ForForm("frmErrorMessage").Press("btnIgnore");
  frmSettings& d = Open();
  // Two presses remain, so loading reported eight errors, yet the options and fonts loaded.
  EXPECT_EQ(forms::User::Get().PendingScripts("frmErrorMessage"), 2u);
  EXPECT_EQ(d.txtPrefixEnum.Text(), "nn_");
  EXPECT_EQ(d.txtRicUserCode.Text(), "Courier New");
  EXPECT_EQ(d.ComReturnValueTypeProcedure.ListCount(), 0);
  // Closing has no table to commit: nothing more to report.
  d.btmExit.UserPress();
  EXPECT_FALSE(d.IsLoaded());
  // Still two pending, so closing reported nothing more.
  EXPECT_EQ(forms::User::Get().PendingScripts("frmErrorMessage"), 2u);
  // Clears the two unused presses so they are not left queued.
  forms::User::Get().Reset();
}

TEST_F(FrmSettingsTest, HelpOpensTheSettingsTopicAndThePlacementIsSavedOnClosing) {
  frmSettings& d = Open();
  sys::ClearJournal();
  d.btmHelp.UserPress();
  // Help makes exactly one system call, whose detail names the settings topic.
  ASSERT_EQ(sys::Journal().size(), 1u);
  EXPECT_EQ(sys::Journal()[0].detail, "Settings.htm");
  d.btmExit.UserPress();
  // "none" is only the fallback value, so any other text shows that closing saved the window
  // state.
  EXPECT_NE(
      gAppSettings->GetSetting("Windows settings\\frmSettings", "WindowState", "none").ToString(),
      "none");
}

}  // namespace
}  // namespace brevanto
