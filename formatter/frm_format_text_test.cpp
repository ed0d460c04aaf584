/*
 * Tests the formatter's dialog by driving it through scripted user input against a seeded keyword
 * table and a module with the caret inside Sub A. Each fixture seeds four keyword rows and shows
 * Module1's code pane. It then hands the dialog the test VBE and a recording connection. The tests
 * check the controls' defaults and bounds, the preview sample, what Run and Cancel write to the
 * registry and the keyword table, and the code a run leaves in the module.
 */
#include "formatter/frm_format_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms/user.h"
#include "platform/registry/registry.h"
#include "platform/vb/strings.h"
#include "testing/formatter_world.h"
#include "testing/recording_connect.h"

namespace brevanto {
namespace {

// The registry key under HKEY_CURRENT_USER where the dialog's options land; Stored reads each
// option from it by name.
constexpr const char* kSectionKey = "Software\\Dorsvik\\Brevanto\\Settings\\Marlith\\frmFormatText";

class FrmFormatTextTest : public testing::FormatterTest {
 protected:
  void SetUp() override {
    FormatterTest::SetUp();
    // Columns are keyword, enabled, blank lines before, blank lines after. SUB asks for one blank
    // line before, which is why Run puts an empty line above Sub A.
    Personal(
        "INSERT INTO FormatText VALUES ('SUB', Yes, 1, 0);"
        "INSERT INTO FormatText VALUES ('END SUB', Yes, 0, 0);"
        "INSERT INTO FormatText VALUES ('IF', Yes, 0, 0);"
        "INSERT INTO FormatText VALUES ('END IF', Yes, 0, 0);");
    mModule = Component(1, "Module1",
                        "Option Explicit\r\nSub A()\r\nIf x Then\r\ny = 1\r\nEnd If\r\nEnd Sub");
    auto pane = mModule->CodeModule()->CodePane();
    pane->Show();
    pane->SetSelection(4, 1, 4, 1);
    mDialog.VBInstance = mVbe.get();
    mDialog.mConnect = &mConnect;
    // Links the recording connection to the dialog, so the tests can count how often it is hidden
    // and read its flag.
    mConnect.window = &mDialog;
  }

  void TearDown() override {
    // A test that leaves the dialog loaded still gets it unloaded before the fixture tears down
    // the projects and databases.
    if (mDialog.IsLoaded()) forms::Unload(mDialog);
    FormatterTest::TearDown();
  }

  // The keyword table as stored: keyword, enabled, before, after, one text per row.
  std::vector<std::string> StoredKeywords() {
    // Reads through the personal database's own connection, not the dialog's recordset, so the
    // rows show what was written to the table.
    auto rs = gConnectionMDBs->item("PersonalBrevantix")
                  ->mConnectMDB()
                  ->Execute("SELECT KeyWords, Enabled, Before, After FROM FormatText");
    std::vector<std::string> rows;
    for (; !rs->Eof(); rs->MoveNext()) {
      rows.push_back(rs->Fields(0).Value().ToString() + " " + rs->Fields(1).Value().ToString() +
                     " " + rs->Fields(2).Value().ToString() + " " +
                     rs->Fields(3).Value().ToString());
    }
    return rows;
  }

  // A stored option: its registry type and its value as text.
  static std::string Stored(const char* name) {
    // Returns "missing key" when no option was ever saved, "missing" for an absent name, otherwise
    // the type and value. A string value is tried first, then a DWORD.
    reg::HKEY key = 0;
    if (reg::RegOpenKeyEx(reg::HKEY_CURRENT_USER, kSectionKey, 0, reg::KEY_READ, &key) !=
        reg::ERROR_SUCCESS)
      return "missing key";
    std::string result = "missing";
    reg::DWORD type = 0;
    std::string text;
    reg::DWORD number = 0;
    if (reg::QueryString(key, name, &text, &type) == reg::ERROR_SUCCESS) {
      result = "REG_SZ " + text;
    } else if (reg::QueryDword(key, name, &number, &type) == reg::ERROR_SUCCESS) {
      result = "REG_DWORD " + std::to_string(number);
    }
    reg::RegCloseKey(key);
    return result;
  }

  // The preview box's current text, one entry per line.
  std::vector<std::string> PreviewLines() { return vb::Split(mDialog.RicCode.Text(), "\r\n"); }

  std::shared_ptr<vbide::VBComponent> mModule;
  testing::RecordingConnect mConnect;
  frmFormatText mDialog;
};

// With no stored options, every control shows its default.
TEST_F(FrmFormatTextTest, FirstUseOpensWithTheDefaultsAndTheScopeList) {
  forms::Load(mDialog);

  EXPECT_EQ(mDialog.Caption(), "Code Formatter");
  // The three entries are method, component and project; the padded spacing is part of each
  // entry's text and must match exactly.
  ASSERT_EQ(mDialog.ComModule.ListCount(), 3);
  EXPECT_EQ(mDialog.ComModule.Text(), "Current Method    [A]");
  EXPECT_EQ(mDialog.ComModule.List(2), "Current Project   [Demo]");
  EXPECT_EQ(mDialog.C1TCodeObject.CurrTab(), 0);
  EXPECT_EQ(mDialog.C1TCodeObject.TabCaption(2), "&Line Wrapping");
  for (forms::CheckBox* box : {&mDialog.chkIndentEntire, &mDialog.chkIndentCase,
                               &mDialog.chkInsertBlank, &mDialog.chkEnableCodeLines})
    EXPECT_EQ(box->Value(), forms::vbChecked) << box->Name();
  EXPECT_TRUE(mDialog.OptCompactWrapped.Value());
  EXPECT_FALSE(mDialog.OptWrapCode.Value());
  EXPECT_TRUE(mDialog.OptTabChfracters.Value());
  EXPECT_FALSE(mDialog.OptSpaceCharacters.Value());
  EXPECT_EQ(mDialog.txtPcs.Text(), "4");
  EXPECT_EQ(mDialog.VScrollPcs.Value(), 4);
  EXPECT_EQ(mDialog.txtCharacrers.Text(), "90");
  EXPECT_EQ(mDialog.VScrollCharacters.Value(), 90);
  EXPECT_EQ(mDialog.txtAdditionalTabs.Text(), "1");
  // Tab-width indentation and the compact style leave their number fields disabled.
  EXPECT_FALSE(mDialog.txtPcs.Enabled());
  EXPECT_FALSE(mDialog.VScrollPcs.Enabled());
  EXPECT_FALSE(mDialog.txtCharacrers.Enabled());
  EXPECT_FALSE(mDialog.txtAdditionalTabs.Enabled());
  EXPECT_TRUE(mDialog.OptWrapCode.Enabled());
  EXPECT_TRUE(mDialog.btmRun.Enabled());
  // The preview's right margin is six times the box width.
  EXPECT_EQ(mDialog.RicCode.RightMargin(), mDialog.RicCode.Width() * 6);

  // The grid shows the table: a fixed column, then the fields as the query returns them.
  EXPECT_EQ(mDialog.VSFFormatLines.TextMatrix(0, 1), "KeyWords");
  EXPECT_EQ(mDialog.VSFFormatLines.TextMatrix(0, 3), "Before");
  EXPECT_EQ(mDialog.VSFFormatLines.TextMatrix(1, 1), "SUB");
  // One header row plus the four seeded keywords.
  EXPECT_EQ(mDialog.VSFFormatLines.Rows(), 5);

  // Unloading clears the connection's flag, releases the keyword recordset and leaves no procedure
  // on the error handler's call stack.
  forms::Unload(mDialog);
  EXPECT_FALSE(mConnect.flag);
  EXPECT_EQ(mDialog.KeywordRecordset(), nullptr);
  EXPECT_TRUE(gErrorHandler->CallStackNames().empty());
}

// A VBE without any project yields an empty scope list, and Run stays disabled because there is
// nothing to format.
TEST_F(FrmFormatTextTest, WithoutAProjectTheScopeIsEmptyAndRunIsDisabled) {
  auto empty = vbide::VBE::Create();
  mDialog.VBInstance = empty.get();
  forms::Load(mDialog);
  EXPECT_EQ(mDialog.ComModule.ListCount(), 0);
  EXPECT_EQ(mDialog.ComModule.Text(), "");
  EXPECT_FALSE(mDialog.btmRun.Enabled());
}

TEST_F(FrmFormatTextTest, NumberFieldsKeepTheirBoundsAndFollowTheirSpins) {
  forms::Load(mDialog);
  struct Case {
    forms::TextBox* field;
    forms::VScrollBar* spin;
    const char* typed;
    const char* text;
  };
  // Bounds shown here: characters 40 to 140, indent width at least 1, additional tabs 0 to 10.
  // Text that is no number, or is empty, falls to the minimum, and 7.6 rounds to 8. Each field and
  // its spin end on the same value.
  const Case cases[] = {
      {&mDialog.txtCharacrers, &mDialog.VScrollCharacters, "200", "140"},
      {&mDialog.txtCharacrers, &mDialog.VScrollCharacters, "x", "40"},
      {&mDialog.txtCharacrers, &mDialog.VScrollCharacters, "75", "75"},
      {&mDialog.txtCharacrers, &mDialog.VScrollCharacters, "140", "140"},
      {&mDialog.txtPcs, &mDialog.VScrollPcs, "0", "1"},
      {&mDialog.txtPcs, &mDialog.VScrollPcs, "", "1"},
      {&mDialog.txtPcs, &mDialog.VScrollPcs, "7.6", "8"},
      {&mDialog.txtAdditionalTabs, &mDialog.VScrollTabsAdditional, "-1", "0"},
      {&mDialog.txtAdditionalTabs, &mDialog.VScrollTabsAdditional, "11", "10"},
  };
  for (const Case& c : cases) {
    c.field->SetText(c.typed);
    EXPECT_EQ(c.field->Text(), c.text) << c.field->Name() << " " << c.typed;
    EXPECT_EQ(std::to_string(c.spin->Value()), c.text) << c.field->Name() << " " << c.typed;
  }
  // The spin drives the field too, not only the other way round.
  mDialog.VScrollTabsAdditional.SetValue(3);
  EXPECT_EQ(mDialog.txtAdditionalTabs.Text(), "3");
  EXPECT_TRUE(gErrorHandler->CallStackNames().empty());
}

TEST_F(FrmFormatTextTest, OptionsEnableTheirFields) {
  forms::Load(mDialog);
  mDialog.OptSpaceCharacters.SetValue(true);
  EXPECT_TRUE(mDialog.txtPcs.Enabled());
  EXPECT_TRUE(mDialog.VScrollPcs.Enabled());
  mDialog.OptTabChfracters.SetValue(true);
  EXPECT_FALSE(mDialog.txtPcs.Enabled());

  mDialog.chkEnableCodeLines.SetValue(forms::vbUnchecked);
  EXPECT_FALSE(mDialog.OptCompactWrapped.Enabled());
  EXPECT_FALSE(mDialog.OptWrapCode.Enabled());
  // Ticked again, it enables both styles and both fields, whichever style is selected.
  mDialog.chkEnableCodeLines.SetValue(forms::vbChecked);
  EXPECT_TRUE(mDialog.OptCompactWrapped.Value());
  EXPECT_TRUE(mDialog.OptWrapCode.Enabled());
  EXPECT_TRUE(mDialog.txtCharacrers.Enabled());
  EXPECT_TRUE(mDialog.VScrollTabsAdditional.Enabled());
  // Setting false then true fires the click again, so the compact style disables the characters
  // field once more.
  mDialog.OptCompactWrapped.SetValue(false);
  mDialog.OptCompactWrapped.SetValue(true);
  EXPECT_FALSE(mDialog.txtCharacrers.Enabled());
  mDialog.OptWrapCode.SetValue(true);
  EXPECT_TRUE(mDialog.txtCharacrers.Enabled());

  mDialog.chkInsertBlank.SetValue(forms::vbUnchecked);
  EXPECT_FALSE(mDialog.VSFFormatLines.Enabled());
}

TEST_F(FrmFormatTextTest, PreviewFollowsTheIndentationBoxes) {
  forms::Load(mDialog);
  std::vector<std::string> lines = vb::Split(mDialog.GenerateExampleText(), "\r\n");
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Private Function SampleCode(bFlag As Boolean, iIndex As Integer _",
                       "        Optional Default As String = \") As Long",
                       "    ' Comment",
                       "    If Flag Then",
                       "        ' Comment that can be aligned or not",
                       "        Select Case Index",
                       "            Case 0",
                       "                ' Comment that can be aligned or not",
                       "                Call SomeCodeHere",
                       "        End Select",
                       "    End If",
                       "End Function",
                   }));
  // The box shows the sample coloured, as the converter sets it out.
  lines = PreviewLines();
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[2], "    ' Comment");
  EXPECT_EQ(lines[6], "            Case 0");

  // Without whole-procedure indentation every line loses one level: the comment moves to column 0
  // and Case 0 goes from 12 to 8 spaces.
  mDialog.chkIndentEntire.SetValue(forms::vbUnchecked);
  lines = PreviewLines();
  EXPECT_EQ(lines[2], "' Comment");
  EXPECT_EQ(lines[6], "        Case 0");
  EXPECT_EQ(lines[11], "End Function");
  mDialog.chkIndentCase.SetValue(forms::vbUnchecked);
  lines = vb::Split(mDialog.GenerateExampleText(), "\r\n");
  EXPECT_EQ(lines[5], "    Select Case Index");
  EXPECT_EQ(lines[6], "    Case 0");
  EXPECT_EQ(lines[7], "        ' Comment that can be aligned or not");
  EXPECT_EQ(lines[8], "        Call SomeCodeHere");
  EXPECT_EQ(PreviewLines()[6], "    Case 0");
}

TEST_F(FrmFormatTextTest, RunFormatsTheChosenScopeAndSavesTheOptionsWithTheirTypes) {
  // The script plays while the modal dialog is shown: component scope, two spaces per level, no
  // whole-procedure indentation, wrapping at 60 characters, then Run.
  forms::User::Get()
      .ForForm("frmFormatText")
      .Choose("ComModule", "Current Component [Module1]")
      .Press("OptSpaceCharacters")
      .Set("txtPcs", "2")
      .Check("chkIndentEntire", 0)
      .Choose("C1TCodeObject", "&Line Wrapping")
      .Press("OptWrapCode")
      .Set("txtCharacrers", "60")
      .Press("btmRun");
  mDialog.Show(forms::vbModal);

  // One blank line comes from SUB's "before" count. The If stays at column 0 because
  // whole-procedure indentation is off, and y = 1 gets the two-space level.
  EXPECT_EQ(Code(mModule),
            "Option Explicit\r\n\r\nSub A()\r\nIf x Then\r\n  y = 1\r\nEnd If\r\nEnd Sub");
  // Run hides the dialog once through the connection and unloads it.
  EXPECT_EQ(mConnect.hides, 1);
  EXPECT_FALSE(mDialog.IsLoaded());
  EXPECT_FALSE(mConnect.flag);
  EXPECT_TRUE(mFormatText::Options.OptSpaceCharacters);
  EXPECT_FALSE(mFormatText::Options.OptCompactWrapped);
  EXPECT_EQ(mFormatText::Options.txtPcs, 2);
  EXPECT_EQ(mFormatText::Options.txtCharacrers, 60);

  const std::pair<const char*, const char*> stored[] = {
      {"chkEnableCodeLines", "REG_DWORD 1"},
      {"chkInsertBlank", "REG_DWORD 1"},
      {"chkIndentCase", "REG_DWORD 1"},
      {"chkIndentEntire", "REG_DWORD 0"},
      {"txtPcs", "REG_SZ 2"},
      {"txtCharacrers", "REG_SZ 60"},
      {"txtAdditionalTabs", "REG_SZ 1"},
      {"OptCompactWrapped", "REG_SZ 0"},
      {"OptWrapCode", "REG_SZ 1"},
      {"OptTabChfracters", "REG_SZ 0"},
      {"OptSpaceCharacters", "REG_SZ 1"},
  };
  // Check boxes are stored as DWORDs. Number fields and option buttons are stored as the strings
  // "0" and "1" or the typed number.
  for (const auto& [name, value] : stored) EXPECT_EQ(Stored(name), value) << name;

  // The next opening reads them back.
  forms::Load(mDialog);
  EXPECT_TRUE(mDialog.OptSpaceCharacters.Value());
  EXPECT_FALSE(mDialog.OptTabChfracters.Value());
  EXPECT_TRUE(mDialog.OptWrapCode.Value());
  EXPECT_FALSE(mDialog.OptCompactWrapped.Value());
  EXPECT_EQ(mDialog.chkIndentEntire.Value(), forms::vbUnchecked);
  EXPECT_EQ(mDialog.txtPcs.Text(), "2");
  EXPECT_TRUE(mDialog.txtPcs.Enabled());
  EXPECT_EQ(mDialog.txtCharacrers.Text(), "60");
  EXPECT_TRUE(mDialog.txtCharacrers.Enabled());
  // The preview built on reopening already reflects the stored options, so If sits at column 0.
  EXPECT_EQ(PreviewLines()[3], "If Flag Then");
  EXPECT_TRUE(gErrorHandler->CallStackNames().empty());
}

// Row 2, column 4 is the "after" count of END SUB. Cancel writes that grid edit to the table but
// stores no option, so the registry key is never created.
TEST_F(FrmFormatTextTest, CancelSavesNoOptionsButKeepsTheGridEdits) {
  forms::User::Get()
      .ForForm("frmFormatText")
      .Check("chkIndentCase", 0)
      .Choose("C1TCodeObject", "&Blank Lines")
      .Cell("VSFFormatLines", 2, 4, "2")
      .Press("btmCancel");
  mDialog.Show(forms::vbModal);

  EXPECT_EQ(mConnect.hides, 1);
  EXPECT_FALSE(mConnect.flag);
  EXPECT_EQ(Stored("chkIndentCase"), "missing key");
  EXPECT_EQ(StoredKeywords()[1], "END SUB True 0 2");
  EXPECT_EQ(Code(mModule), "Option Explicit\r\nSub A()\r\nIf x Then\r\ny = 1\r\nEnd If\r\nEnd Sub");

  // Reopening falls back to the defaults because Cancel saved nothing.
  forms::Load(mDialog);
  EXPECT_EQ(mDialog.chkIndentCase.Value(), forms::vbChecked);
}

// The keyword column rejects the edit silently, and "two" in a count column is rejected with a
// message. The following "2" is accepted, and 0 in column 2 disables IF.
TEST_F(FrmFormatTextTest, KeywordGridRefusesKeywordEditsAndCountsThatAreNoNumbers) {
  // Answers the one message box the script triggers.
  forms::User::Get().Answer("OK");
  forms::User::Get()
      .ForForm("frmFormatText")
      .Choose("C1TCodeObject", "&Blank Lines")
      .Cell("VSFFormatLines", 1, 1, "FUNCTION")
      .Cell("VSFFormatLines", 1, 3, "two")
      .Cell("VSFFormatLines", 1, 3, "2")
      .Select("VSFFormatLines", 3)
      .Cell("VSFFormatLines", 3, 2, "0")
      .Press("btmCancel");
  mDialog.Show(forms::vbModal);

  // Only the non-numeric count raises a prompt; the refused keyword edit shows none.
  EXPECT_EQ(mBoxes.prompts, (std::vector<std::string>{"The meaning can not be a number"}));
  EXPECT_EQ(StoredKeywords(), (std::vector<std::string>{"SUB True 2 0", "END SUB True 0 0",
                                                        "IF False 0 0", "END IF True 0 0"}));
}

// The edit to SUB's "before" count is still pending when Run is pressed, so the run uses the old
// value of one blank line.
TEST_F(FrmFormatTextTest, AGridEditPendingAtRunIsWrittenAfterTheRun) {
  forms::User::Get()
      .ForForm("frmFormatText")
      .Choose("ComModule", "Current Component [Module1]")
      .Choose("C1TCodeObject", "&Blank Lines")
      .Cell("VSFFormatLines", 1, 3, "3")
      .Press("btmRun");
  mDialog.Show(forms::vbModal);

  // One blank line, as the table said before the edit.
  EXPECT_EQ(
      Code(mModule),
      "Option Explicit\r\n\r\nSub A()\r\n    If x Then\r\n        y = 1\r\n    End If\r\nEnd Sub");
  // The pending edit reaches the table only after the run.
  EXPECT_EQ(StoredKeywords()[0], "SUB True 3 0");
}

// With blank-line insertion off, the module comes back exactly as it was.
TEST_F(FrmFormatTextTest, WithoutBlankLinesNoKeywordRuleApplies) {
  forms::User::Get()
      .ForForm("frmFormatText")
      .Choose("ComModule", "Current Component [Module1]")
      .Choose("C1TCodeObject", "&Blank Lines")
      .Check("chkInsertBlank", 0)
      .Press("btmRun");
  mDialog.Show(forms::vbModal);
  EXPECT_EQ(Code(mModule), "Option Explicit\r\nSub A()\r\nIf x Then\r\ny = 1\r\nEnd If\r\nEnd Sub");
  EXPECT_FALSE(mFormatText::Options.chkInsertBlank);
}

}  // namespace
}  // namespace brevanto
