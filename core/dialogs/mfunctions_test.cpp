/*
 * Tests the module's free functions against a scripted user and a transcript of what the forms
 * layer shows. Each message box the code raises is recorded in the transcript. Answers queued with
 * User::Get().Answer are taken by those boxes in order, so a test queues one "OK" for each box it
 * expects. frmTest supplies real text boxes, a combo box and a rich-text box for the focus, list
 * and colouring checks. Message texts are compared whole, with the subjects "A", "B" and "C", so
 * the place each placeholder lands is visible.
 */
#include "core/dialogs/mfunctions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/richtextbox.h"
#include "platform/forms/user.h"
#include "testing/addin_world.h"

namespace brevanto::mFunctions {
namespace {

class MFunctionsTest : public testing::CoreTest {
 protected:
  // After the fixture's reset of the user, which forgets every observer.
  void SetUp() override {
    CoreTest::SetUp();
    mTranscript = std::make_unique<forms::TranscriptLog>();
  }
  void TearDown() override {
    // Released before the base teardown, in the reverse order of SetUp.
    mTranscript.reset();
    CoreTest::TearDown();
  }
  std::unique_ptr<forms::TranscriptLog> mTranscript;
  const std::vector<forms::TranscriptEntry>& Entries() const { return mTranscript->Entries(); }

  // Keeps only the message-box entries of the transcript, in the order they were shown, so other
  // kinds of entry do not disturb the comparisons.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& e : Entries())
      if (e.kind == forms::TranscriptEntry::Kind::MessageBox) texts.push_back(e.text);
    return texts;
  }
};

// A form whose controls each register with it through `this`; the tests use it for focus, combo
// and preview checks.
class frmTest : public forms::Form {
 public:
  frmTest() : Form("frmTest") {}
  forms::TextBox txtName{this, "txtName"};
  forms::TextBox txtOther{this, "txtOther"};
  forms::ComboBox ComModule{this, "ComModule"};
  forms::RichTextBox RicPreview{this, "RicPreview"};
};

// The index of `expected` is the message number. Numbers 0 and 25 lie outside 1 to 24, so they
// give "". A message with fewer placeholders simply leaves the extra subjects unused; message 1,
// for example, uses none of them.
TEST_F(MFunctionsTest, TheMessagesWithTheirSubjects) {
  const std::vector<std::string> expected = {
      "",
      "The meaning can not be a number",
      "Number can not be the first symbol in the name, field: \"A\"",
      "Impossible symbols in the field: \"A\"  \"B\"",
      "It is required to fill in the filed: \"A\"",
      "It is not possible to increase the quantity of Arguments,\r\ni.e.in \"A\" in the field: in "
      "\"B\" meaning = \"C\"",
      "Argument must have the meaning \"A\"",
      "The meaning \"ParamArray\" must be the last in the list of parameters",
      "The \"A\" component already exits in this project.",
      "It is necessary to have at least one meaning for  Enum parameter",
      "The meaning must be >= 0",
      "The name of the record must not be empty",
      "Duplicating the names in the table. Name \"A\"",
      "Form: \"A\" is created not in the VBA format",
      "It is necessary to choose the node to add objects",
      "File with the name: \"A\" is already opened, choose another file",
      "It is not possible to close Data Base: \"A\"",
      "Form: \"A\" is created not in the VB format",
      "Form: \"A\" is created not in the MDI format",
      "The name of the control: \"A\" is already in use on the form",
      "\"A\" is a reserved word of Visual Basic and can not be a name, field: \"B\". Choose "
      "another name.",
      "The name in the field: \"A\" is longer than B characters. Shorten it.",
      "A line of the code would be B characters long, more than the 1023 that the IDE reads. "
      "Shorten the field: \"A\".",
      "The \"A\" member already exists in the \"B\" component. Choose another name.",
      "The characters \"B\" of the field: \"A\" can not be written in the code page of the "
      "modules (C). Use other characters.",
      "",
  };
  // Runs from 0 through 25 so that both edges of the valid range are checked.
  for (int32_t n = 0; n <= 25; ++n)
    EXPECT_EQ(BreakMessage(n, "A", "B", "C"), expected[static_cast<size_t>(n)]) << n;
  EXPECT_EQ(BreakMessage(-1, "A", "B", "C"), "");
  // A subject holding a later placeholder is replaced again by the later subject.
  EXPECT_EQ(BreakMessage(3, "AdditionalInformation2", "x", ""),
            "Impossible symbols in the field: \"x\"  \"x\"");
  // An empty subject still leaves its pair of quotes in the text.
  EXPECT_EQ(BreakMessage(3, "Name", "", ""), "Impossible symbols in the field: \"Name\"  \"\"");
}

// Two answers are queued for the two boxes. Message 25 has no text, yet a box is still shown, as
// the second, empty transcript entry proves.
TEST_F(MFunctionsTest, MyBreakShowsAnExclamationBoxTitledBrevanto) {
  forms::User::Get().Answer("OK");
  forms::User::Get().Answer("OK");
  myBreak(8, "Class1", "", "");
  myBreak(25, "Class1", "", "");

  ASSERT_EQ(Entries().size(), 2u);
  const auto& box = Entries()[0];
  EXPECT_EQ(box.text, "The \"Class1\" component already exits in this project.");
  EXPECT_EQ(box.title, "Brevanto");
  EXPECT_EQ(box.style, forms::vbOKOnly + forms::vbExclamation);
  EXPECT_EQ(Entries()[1].text, "");
  EXPECT_TRUE(gErrorHandler->CallStackNames().empty());
}

// kBadSymbols is 27 characters long because the asterisk appears twice. Each of its characters on
// its own is flagged. Letters outside ASCII and the underscore are not in the set, so "Имя_1"
// passes.
TEST_F(MFunctionsTest, BadSymbolsAndTheNameRules) {
  EXPECT_EQ(kBadSymbols.size(), 27u);
  for (char c : kBadSymbols)
    EXPECT_TRUE(GetBadSymbols(vb::Variant(std::string(1, c)), kBadSymbols)) << c;
  struct Case {
    const char* text;
    bool bad;
  };
  for (const Case& c : {Case{"Name1", false}, Case{"My Name", true}, Case{"a*b", true},
                        Case{"", false}, Case{"Имя_1", false}, Case{"x\"", true}}) {
    EXPECT_EQ(GetBadSymbols(vb::Variant(c.text), kBadSymbols), c.bad) << c.text;
  }
  // A number is checked by its text: -5 holds "-" but no "*".
  EXPECT_FALSE(GetBadSymbols(vb::Variant(int32_t{-5}), "*"));
  EXPECT_TRUE(GetBadSymbols(vb::Variant(int32_t{-5}), "-"));

  struct Rule {
    const char* text;
    bool required;
    int32_t message;
  };
  // The digit rule is tested first, so "1 b" gives 2 rather than 3. "-1" does not start with a
  // digit, so its minus sign gives 3. An empty field gives 4 when it is required and 0 when it is
  // optional.
  for (const Rule& r :
       {Rule{"1abc", true, 2}, Rule{"1 b", true, 2}, Rule{"", true, 4}, Rule{"", false, 0},
        Rule{"a b", false, 3}, Rule{"Name_1", true, 0}, Rule{"-1", true, 3}}) {
    EXPECT_EQ(NameRuleMessage(r.text, r.required), r.message) << r.text;
  }
}

// A passing check leaves the focus on txtOther. A failing one moves the focus to the field and
// shows message 2 with the label as its subject. One OK is queued for that single box.
TEST_F(MFunctionsTest, CheckNameFieldFocusesTheFieldAndShowsItsMessage) {
  frmTest form;
  form.Show();
  form.txtOther.SetFocus();
  EXPECT_TRUE(CheckNameField(form.txtName, "Good", "Name", true));
  EXPECT_TRUE(form.txtOther.HasFocus());

  forms::User::Get().Answer("OK");
  EXPECT_FALSE(CheckNameField(form.txtName, "9Lives", "Name", true));
  EXPECT_TRUE(form.txtName.HasFocus());
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                            "Number can not be the first symbol in the name, field: \"Name\""}));
  forms::Unload(form);
}

// Spaces around a number still pass (" 12 "), but a space inside it fails ("1 2"). Null fails,
// unlike Empty. An answer is queued only for the three failing cases, which matches the three
// boxes expected at the end.
TEST_F(MFunctionsTest, ControlDigitPassesNumbersAndEmptyOnly) {
  struct Case {
    vb::Variant value;
    bool passes;
  };
  const Case cases[] = {
      {vb::Variant(), true},       {vb::Variant(""), true},         {vb::Variant("10"), true},
      {vb::Variant(" 12 "), true}, {vb::Variant(int32_t{3}), true}, {vb::Variant(2.5), true},
      {vb::Variant("ten"), false}, {vb::Variant(vb::Null), false},  {vb::Variant("1 2"), false},
  };
  for (const Case& c : cases) {
    if (!c.passes) forms::User::Get().Answer("OK");
    EXPECT_EQ(ControlDigit(c.value), c.passes) << c.value.ToString();
  }
  EXPECT_EQ(BoxTexts(), std::vector<std::string>(3, "The meaning can not be a number"));
}

// The array runs from 1 to 3, yet the combo entries are read from index 0.
TEST_F(MFunctionsTest, AddListInComboboxFillsAndSelects) {
  frmTest form;
  vb::Array names(1, 3);
  names(1) = "Form1";
  names(2) = "Module1";
  names(3) = "module1";
  const vb::Variant list(names);
  auto entries = [&] {
    std::vector<std::string> v;
    for (int32_t i = 0; i < form.ComModule.ListCount(); ++i) v.push_back(form.ComModule.List(i));
    return v;
  };

  // "MODULE1" matches both "Module1" and "module1" regardless of case; the first of them, at index
  // 1, is selected.
  AddListInCombobox(form.ComModule, list, vb::Variant("MODULE1"));
  EXPECT_EQ(entries(), (std::vector<std::string>{"Form1", "Module1", "module1"}));
  EXPECT_EQ(form.ComModule.ListIndex(), 1);  // the first that matches

  // Each fill clears the earlier entries, so the count is 3 and not 6. A `select` with no match
  // leaves nothing selected.
  AddListInCombobox(form.ComModule, list, vb::Variant("Class1"));
  EXPECT_EQ(form.ComModule.ListCount(), 3);
  EXPECT_EQ(form.ComModule.ListIndex(), -1);

  AddListInCombobox(form.ComModule, list);
  EXPECT_EQ(form.ComModule.ListIndex(), 0);

  AddListInCombobox(form.ComModule, vb::Variant("X"));
  EXPECT_EQ(entries(), (std::vector<std::string>{"X"}));
  EXPECT_EQ(form.ComModule.ListIndex(), 0);

  // An empty string, Empty, Null and a zero-length array (bounds 0 to -1) all leave the list empty
  // with nothing selected.
  for (const vb::Variant& nothing :
       {vb::Variant(""), vb::Variant(), vb::Variant(vb::Null), vb::Variant(vb::Array(0, -1))}) {
    AddListInCombobox(form.ComModule, nothing);
    EXPECT_EQ(form.ComModule.ListCount(), 0);
    EXPECT_EQ(form.ComModule.ListIndex(), -1);
  }
}

// m has rows 0 to 4 and columns 1 to 3, so the transposed array's bounds are 1 to 3, then 0 to 4.
// a(3,4) is m(4,3) = 4*10+3 = 43, and a(1,0) is m(0,1) = 1.
TEST_F(MFunctionsTest, TransMatrixSwapsIndexesAndKeepsBounds) {
  vb::Array m(0, 4, 1, 3);
  for (int32_t i = 0; i <= 4; ++i)
    for (int32_t j = 1; j <= 3; ++j) m(i, j) = vb::Variant(i * 10 + j);

  const vb::Variant t = TransMatrix(vb::Variant(m));
  ASSERT_TRUE(t.IsArray());
  const vb::Array& a = t.GetArray();
  EXPECT_EQ(a.LBound(1), 1);
  EXPECT_EQ(a.UBound(1), 3);
  EXPECT_EQ(a.LBound(2), 0);
  EXPECT_EQ(a.UBound(2), 4);
  EXPECT_EQ(a(3, 4), vb::Variant(43));
  EXPECT_EQ(a(1, 0), vb::Variant(1));

  // A value that is not an array, whether text or Empty, gives Empty.
  EXPECT_TRUE(TransMatrix(vb::Variant("text")).IsEmpty());
  EXPECT_TRUE(TransMatrix(vb::Variant()).IsEmpty());
}

// The caret is placed at 4 in the old text and must still be at 4 once the new text is set.
TEST_F(MFunctionsTest, PreviewColoursCommentsTagsAndPlaceholders) {
  frmTest form;
  forms::RichTextBox& box = form.RicPreview;
  box.SetText("old text here");
  box.SetSelStart(4);
  // A comment with a placeholder, a tag across lines, a quote inside a string and a comment on
  // the last line without a line break.
  const std::string text = "' Top {ProjectName}\r\nx = \"it's\" < a\r\nb > y\r\nz 'tail";
  ViewTextRichtextbox(box, text);

  EXPECT_EQ(box.Text(), text);
  EXPECT_EQ(box.SelStart(), 4);
  // Uses the byte offset of the first occurrence as the character position; that works because the
  // text is all ASCII.
  auto colourAt = [&](const std::string& piece, int32_t offset = 0) {
    const size_t byte = text.find(piece);
    return box.CharColor(static_cast<int32_t>(byte) + offset);
  };
  EXPECT_EQ(colourAt("' Top"), kCommentColor);
  EXPECT_EQ(colourAt("Top"), kCommentColor);
  EXPECT_EQ(colourAt("{Project"), kPlaceholderColor);  // later passes win
  EXPECT_EQ(colourAt("Name}", 4), kPlaceholderColor);
  EXPECT_EQ(colourAt("\r\nx", 0), kCommentColor);  // the end mark's own character
  EXPECT_EQ(colourAt("x = "), forms::vbBlack);
  EXPECT_EQ(colourAt("'s\""), kCommentColor);  // a quote starts a comment, also in a string
  // The apostrophe in "it's" colours through the next "\r". The tag "< a\r\nb >" is grey all the
  // same, so the tag pass runs after the comment pass and spans the line break.
  EXPECT_EQ(colourAt("< a"), kTagColor);
  EXPECT_EQ(colourAt("b >"), kTagColor);
  EXPECT_EQ(colourAt("> y"), kTagColor);
  EXPECT_EQ(colourAt(" y"), forms::vbBlack);
  // The last comment has no line break after it, so there is no end mark and it stays black.
  EXPECT_EQ(colourAt("'tail"), forms::vbBlack);
  EXPECT_EQ(colourAt("tail", 3), forms::vbBlack);
}

}  // namespace
}  // namespace brevanto::mFunctions
