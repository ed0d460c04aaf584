/*
 * Tests the headless controls by building a form of them and driving each one from code and
 * through its User* methods, the way a person would. Each event handler of the test form appends
 * its event's name to a shared log, so a test can check which events ran, in what order and how
 * many times. Errors are checked either by number through ErrorNumberOf or, for rejected user
 * actions, as a thrown ScriptError.
 */
#include "platform/forms/controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "platform/forms/user.h"
#include "platform/vb/error.h"
#include "platform/win/window.h"
#include "testing/vb_errors.h"
#include "testing/world.h"

namespace forms {
namespace {

using testkit::ErrorNumberOf;

// gtest builds a new fixture for each test, so each test starts with its own FreshWindows and
// FreshUser.
class ControlsTest : public ::testing::Test {
 protected:
  testkit::FreshWindows mWindows;
  testkit::FreshUser mUser;
};

class frmControls : public Form {
 public:
  TextBox txtName{this, "txtName"};
  Frame fraKind{this, "fraKind"};
  OptionButton optSub{&fraKind, "optSub"};
  OptionButton optFunction{&fraKind, "optFunction"};
  // optSub and optFunction share fraKind as their container and so form one group; optOther sits
  // on the form itself.
  OptionButton optOther{this, "optOther"};  // a group of its own: another container
  ComboBox ComType{this, "ComType"};
  ListBox ListArguments{this, "ListArguments"};
  CheckBox chkHeader{this, "chkHeader"};
  ButtonPlus btmFile{this, "btmFile"};
  ButtonPlus btnCtl{this, "btnCtl"};
  C1Tab C1TCodeObject{this, "C1TCodeObject"};
  // Creation order decides the tab pages: C1ECode is the first child of the tab control, so it is
  // the page of tab 0, and C1EObject is the page of tab 1.
  C1Elastic C1ECode{&C1TCodeObject, "C1ECode"};
  C1Elastic C1EObject{&C1TCodeObject, "C1EObject"};
  // This box sits inside the tab 1 page, so whether it is shown follows that page.
  TextBox txtOnObjectPage{&C1EObject, "txtOnObjectPage"};
  VScrollBar vsbIndent{this, "vsbIndent"};
  std::vector<std::string> log;

  frmControls() : Form("frmControls") {
    // note turns an event name into a handler that logs it; the captured name is a string literal,
    // so the pointer stays valid for the form's life.
    auto note = [this](const char* what) { return [this, what] { log.emplace_back(what); }; };
    txtName.Change.Connect(note("txtName_Change"));
    optSub.Click.Connect(note("optSub_Click"));
    optFunction.Click.Connect(note("optFunction_Click"));
    optOther.Click.Connect(note("optOther_Click"));
    ComType.Click.Connect(note("ComType_Click"));
    ComType.Change.Connect(note("ComType_Change"));
    ListArguments.Click.Connect(note("ListArguments_Click"));
    chkHeader.Click.Connect(note("chkHeader_Click"));
    btnCtl.Click.Connect(note("btnCtl_Click"));
    C1TCodeObject.Click.Connect(note("C1TCodeObject_Click"));
    vsbIndent.Change.Connect(note("vsbIndent_Change"));
    btmFile.DropdownItemClick.Connect(
        [this](const ButtonPlusItem& item) { log.push_back("item " + item.Key); });
  }
};

TEST_F(ControlsTest, TextBoxChangeRunsOnProgrammaticTextAndSelectionWorksInCharacters) {
  frmControls form;
  // "Größe" is five characters but more bytes in UTF-8, which makes the selection checks below
  // tell characters apart from bytes.
  form.txtName.SetText("Größe");
  form.txtName.SetText("Größe");  // the same text: no change
  EXPECT_EQ(form.log, std::vector<std::string>{"txtName_Change"});

  form.txtName.SetSelStart(2);
  form.txtName.SetSelLength(2);
  // Start 2 and length 2 count characters, so they pick "öß" rather than two bytes.
  EXPECT_EQ(form.txtName.SelText(), "öß");
  form.txtName.SetSelText("SS");
  EXPECT_EQ(form.txtName.Text(), "GrSSe");
  // The caret ends after the replacement: start 2 plus the 2 characters of "SS" gives 4.
  EXPECT_EQ(form.txtName.SelStart(), 4);
  // Replacing the selection counts as one more text change, so the log now holds two Change
  // entries.
  EXPECT_EQ(form.log.size(), 2u);

  form.txtName.SetSelStart(99);  // past the end: the end
  // "GrSSe" has 5 characters, so 99 is clamped to 5.
  EXPECT_EQ(form.txtName.SelStart(), 5);
}

TEST_F(ControlsTest, TypingRespectsMaxLengthAndLocked) {
  frmControls form;
  form.txtName.SetMaxLength(3);
  form.txtName.SetText("longer in code");  // code is not limited
  EXPECT_EQ(form.txtName.Text(), "longer in code");
  form.txtName.UserSet("abcdef");
  // MaxLength 3 cuts typed input "abcdef" down to its first 3 characters.
  EXPECT_EQ(form.txtName.Text(), "abc");
  form.txtName.SetLocked(true);
  EXPECT_THROW(form.txtName.UserSet("x"), ScriptError);
}

TEST_F(ControlsTest, OptionButtonsFormGroupsByContainer) {
  frmControls form;
  form.optSub.SetValue(true);
  form.optOther.SetValue(true);
  EXPECT_TRUE(form.optSub.Value());  // another group
  form.optFunction.SetValue(true);
  EXPECT_FALSE(form.optSub.Value());
  EXPECT_TRUE(form.optFunction.Value());
  form.optFunction.SetValue(true);  // already set: no second Click
  // optOther's Click is logged even though optSub stays set, because the two buttons are in
  // different groups.
  EXPECT_EQ(form.log,
            (std::vector<std::string>{"optSub_Click", "optOther_Click", "optFunction_Click"}));
}

TEST_F(ControlsTest, ComboClickRunsOnProgrammaticListIndex) {
  frmControls form;
  form.ComType.SetStyle(vbComboDropdownList);
  form.ComType.AddItem("Function");
  form.ComType.AddItem("Sub");
  EXPECT_EQ(form.ComType.ListIndex(), -1);
  form.ComType.SetListIndex(1);
  EXPECT_EQ(form.ComType.Text(), "Sub");
  form.ComType.SetListIndex(1);
  // The second SetListIndex(1) leaves the index unchanged, so Click runs only once.
  EXPECT_EQ(form.log, std::vector<std::string>{"ComType_Click"});

  form.ComType.SetText("Function");
  EXPECT_EQ(form.ComType.ListIndex(), 0);
  EXPECT_EQ(ErrorNumberOf([&] { form.ComType.SetText("Property"); }), 383);
  // With two entries the valid range is -1..1, so 2 raises 380.
  EXPECT_EQ(ErrorNumberOf([&] { form.ComType.SetListIndex(2); }), 380);
  // A person cannot type text into a drop-down list that is not one of its entries.
  EXPECT_THROW(form.ComType.UserSet("Property"), ScriptError);

  form.ComType.Clear();
  EXPECT_EQ(form.ComType.ListIndex(), -1);
  EXPECT_EQ(form.ComType.Text(), "");
}

TEST_F(ControlsTest, EditableComboTakesAnyTextAndChoosesExactEntries) {
  frmControls form;
  form.ComType.AddItem("Current Project   [Demo]");
  form.ComType.SetText("free text");
  EXPECT_EQ(form.ComType.ListIndex(), -1);
  EXPECT_EQ(form.log, std::vector<std::string>{"ComType_Change"});
  // The entry has three spaces where this text has one, and matching is exact, so the choice is
  // refused.
  EXPECT_THROW(form.ComType.UserChoose("Current Project [Demo]"), ScriptError);
  form.ComType.UserChoose("Current Project   [Demo]");
  EXPECT_EQ(form.ComType.Text(), "Current Project   [Demo]");
}

TEST_F(ControlsTest, ListEditsKeepTheSelectedEntry) {
  frmControls form;
  ListBox& list = form.ListArguments;
  list.AddItem("b");
  list.AddItem("c");
  list.SetListIndex(1);
  list.AddItem("a", 0);
  // Inserting "a" before index 0 moves the selected "c" from index 1 to 2; NewIndex points at the
  // inserted entry.
  EXPECT_EQ(list.ListIndex(), 2);
  EXPECT_EQ(list.NewIndex(), 0);
  EXPECT_EQ(list.Text(), "c");
  list.SetItemData(2, 42);
  list.RemoveItem(0);
  EXPECT_EQ(list.ListIndex(), 1);
  // ItemData moves with its entry: "c" goes from 2 to 1 after entry 0 is removed and keeps its 42.
  EXPECT_EQ(list.ItemData(1), 42);
  list.RemoveItem(1);  // the selected one
  EXPECT_EQ(list.ListIndex(), -1);
  EXPECT_EQ(list.List(5), "");
  EXPECT_EQ(ErrorNumberOf([&] { list.List(-2); }), 381);
  // Only one entry is left, so 3 is outside 0..0.
  EXPECT_EQ(ErrorNumberOf([&] { list.RemoveItem(3); }), 5);
  // AddItem allows 0..ListCount, here 0..1, so 9 raises 5.
  EXPECT_EQ(ErrorNumberOf([&] { list.AddItem("x", 9); }), 5);
  EXPECT_EQ(ErrorNumberOf([&] { list.ItemData(7); }), 381);
}

TEST_F(ControlsTest, MultiSelectListCountsSelections) {
  frmControls form;
  ListBox& list = form.ListArguments;
  list.SetMultiSelect(1);
  for (const char* s : {"a", "b", "c"}) list.AddItem(s);
  list.SetSelected(0, true);
  list.SetSelected(2, true);
  EXPECT_EQ(list.SelCount(), 2);
  EXPECT_TRUE(list.Selected(2));
  EXPECT_FALSE(list.Selected(1));
}

TEST_F(ControlsTest, CheckBoxClickRunsOnChangeOnly) {
  frmControls form;
  form.chkHeader.SetValue(vbChecked);
  form.chkHeader.SetValue(vbChecked);
  form.chkHeader.UserPress();
  // Checked twice gives one Click; the press then flips the checked box back to unchecked and runs
  // the second Click.
  EXPECT_EQ(form.chkHeader.Value(), vbUnchecked);
  EXPECT_EQ(form.log, (std::vector<std::string>{"chkHeader_Click", "chkHeader_Click"}));
  EXPECT_EQ(ErrorNumberOf([&] { form.chkHeader.SetValue(3); }), 380);
}

TEST_F(ControlsTest, ButtonPlusTogglesAndOffersItsDropDown) {
  frmControls form;
  form.btnCtl.SetButtonType(1);
  form.btnCtl.UserPress();
  EXPECT_EQ(form.btnCtl.Value(), 1);
  form.btnCtl.UserPress();
  EXPECT_EQ(form.btnCtl.Value(), 0);
  // UserCheck presses the toggle only when its value differs, and it is already 0.
  form.btnCtl.UserCheck(0);  // already released: no click
  // btmFile keeps ButtonType 0, a push button, so it cannot be checked.
  EXPECT_THROW(form.btmFile.UserCheck(1), ScriptError);

  form.btmFile.AddDropdownItem("NEWDATABASE", "New Data Base");
  form.btmFile.AddDropdownItem("", "-");
  form.btmFile.AddDropdownItem("OPENDATABASE", "Open Data Base");
  form.btmFile.UserChoose("Open Data Base");
  // Drop-down items can be chosen by key as well as by caption; the log records the key either
  // way.
  form.btmFile.UserChoose("NEWDATABASE");
  EXPECT_THROW(form.btmFile.UserChoose("-"), ScriptError);
  EXPECT_EQ(form.log, (std::vector<std::string>{"btnCtl_Click", "btnCtl_Click", "item OPENDATABASE",
                                                "item NEWDATABASE"}));
}

TEST_F(ControlsTest, TabShowsOnlyTheCurrentPage) {
  frmControls form;
  // The form is shown first, so IsShown below reflects only which tab page is current.
  form.Show();
  form.C1TCodeObject.SetCaption("Code|Object");
  EXPECT_EQ(form.C1TCodeObject.NumTabs(), 2);
  EXPECT_EQ(form.C1TCodeObject.TabCaption(1), "Object");
  EXPECT_TRUE(form.C1ECode.IsShown());
  EXPECT_FALSE(form.txtOnObjectPage.IsShown());
  form.C1TCodeObject.UserChoose("Object");
  EXPECT_EQ(form.C1TCodeObject.CurrTab(), 1);
  EXPECT_TRUE(form.txtOnObjectPage.IsShown());
  EXPECT_FALSE(form.C1ECode.IsShown());
  EXPECT_EQ(form.log, std::vector<std::string>{"C1TCodeObject_Click"});
  // Two pages give the range 0..1, so 2 raises 380.
  EXPECT_EQ(ErrorNumberOf([&] { form.C1TCodeObject.SetCurrTab(2); }), 380);
}

TEST_F(ControlsTest, ElasticPanelKeepsColumnWidthsAndFlood) {
  frmControls form;
  C1Elastic& panel = form.C1ECode;
  panel.SetWidth(6000);
  panel.SetGridCols(3);
  panel.SetColWidth(0, 2790);
  EXPECT_EQ(panel.ColWidth(0), 2790);
  // An unset column shares what the set columns leave over: (6000 − 2790) / 2 = 1605 twips each
  // for columns 1 and 2.
  EXPECT_DOUBLE_EQ(panel.ColWidth(1), (6000 - 2790) / 2.0);
  EXPECT_EQ(ErrorNumberOf([&] { panel.ColWidth(3); }), 381);
  panel.SetFloodPercent(33);
  EXPECT_EQ(panel.FloodPercent(), 33);
  EXPECT_EQ(ErrorNumberOf([&] { panel.SetFloodPercent(101); }), 380);
  form.txtName.SetTag("Name:");
  // LabelOf reads the child's Tag, and it does so for txtName even though txtName sits on the
  // form, not in the panel.
  EXPECT_EQ(panel.LabelOf(form.txtName), "Name:");
}

TEST_F(ControlsTest, ScrollBarValueStaysWithinItsRange) {
  frmControls form;
  form.vsbIndent.SetMin(1);
  form.vsbIndent.SetMax(8);
  form.vsbIndent.SetValue(4);
  form.vsbIndent.UserSet("6");
  EXPECT_EQ(form.vsbIndent.Value(), 6);
  EXPECT_EQ(ErrorNumberOf([&] { form.vsbIndent.SetValue(9); }), 380);
  EXPECT_THROW(form.vsbIndent.UserSet("nine"), ScriptError);
  // SetValue(4) and UserSet("6") each logged a Change; the failed calls logged none.
  EXPECT_EQ(form.log, (std::vector<std::string>{"vsbIndent_Change", "vsbIndent_Change"}));
}

TEST_F(ControlsTest, ControlArraysAndLookupByQualifiedName) {
  frmControls form;
  TextBox field0(&form, "txtField", 0);
  TextBox field1(&form, "txtField", 1);
  // The lookup ignores case and picks an element of a control array by the index in parentheses.
  EXPECT_EQ(form.FindControl("TXTFIELD(1)"), &field1);
  EXPECT_EQ(field1.Index(), 1);
  // txtName was created without an index, so reading its Index raises 343.
  EXPECT_EQ(ErrorNumberOf([&] { form.txtName.Index(); }), 343);
  EXPECT_EQ(form.FindControl("nothing"), nullptr);
}

}  // namespace
}  // namespace forms
