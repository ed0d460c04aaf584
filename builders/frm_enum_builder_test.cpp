/*
 * Tests the Enum text builder, the member dialog and the Enum Builder dialog. EnumText is checked
 * directly from an EnumSpec. Both dialogs are opened and driven through simulated user input, and
 * the tests read back the list, the preview, the validation messages and the code inserted into
 * the test module. Member dialogs cannot be reached before they open, so their answers are queued
 * before Add is pressed.
 */
#include "builders/frm_enum_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builders/code_text.h"
#include "builders/frm_parameter_enum.h"
#include "platform/forms/user.h"
#include "platform/vb/strings.h"
#include "testing/builder_dialogs.h"

namespace brevanto {
namespace {

// Ends every line with CRLF, the last one included. For example, {"a", "b"} gives "a\r\nb\r\n",
// matching EnumText, whose output ends after "End Enum" with a CRLF.
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Each case copies the Colors spec and changes only a few fields. A description alone still yields
// a three-line comment block, and the header adds Enum, DateTime, Author and Description lines
// whose values are left empty here.
TEST(EnumText, HeadersAccessibilityAndMembers) {
  builders::EnumSpec colors;
  colors.accessibility = "Public";
  colors.name = "Colors";
  colors.header = false;
  colors.members = {"nn_Red = 1", "nn_Green"};
  struct Case {
    const char* what;
    builders::EnumSpec spec;
    std::vector<std::string> lines;
  };
  std::vector<Case> cases;
  cases.push_back(
      {"four lines", colors, {"Public Enum Colors", "   nn_Red = 1", "   nn_Green", "End Enum"}});
  builders::EnumSpec plain = colors;
  plain.accessibility = "";
  plain.description = "Paint";
  cases.push_back(
      {"no accessibility, a description without the header",
       plain,
       {"'==========================", "' Description: Paint", "'--------------------------",
        "Enum Colors", "   nn_Red = 1", "   nn_Green", "End Enum"}});
  builders::EnumSpec header = colors;
  header.header = true;
  header.accessibility = "Private";
  cases.push_back({"the header with author and date switched off",
                   header,
                   {"'==========================", "' Enum       : Colors", "' DateTime   : ",
                    "' Author     : ", "' Description: ", "'--------------------------",
                    "Private Enum Colors", "   nn_Red = 1", "   nn_Green", "End Enum"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = builders::EnumText(c.spec);
    EXPECT_EQ(text, Join(c.lines));
    // Every generated text must also come back with nothing reported by ExpectReadAsWritten.
    EXPECT_TRUE(testing::ExpectReadAsWritten(text).empty());
  }
  // " = value" is appended only for a non-empty value, and an empty prefix leaves the name
  // unchanged.
  EXPECT_EQ(builders::EnumMemberLine("nn_", "Red", "1"), "nn_Red = 1");
  EXPECT_EQ(builders::EnumMemberLine("nn_", "Red", ""), "nn_Red");
  EXPECT_EQ(builders::EnumMemberLine("", "Zero", "0"), "Zero = 0");
}

// The dialog hands its result back in Tag, so Open clears Tag before showing the dialog modeless,
// which lets the test keep driving it.
class FrmParameterEnumTest : public testing::BuildersTest {
 protected:
  void TearDown() override {
    // Some tests unload the dialog themselves, so it is unloaded here only if it is still loaded.
    if (mDialog.IsLoaded()) forms::Unload(mDialog);
    BuildersTest::TearDown();
  }
  void Open() {
    forms::Load(mDialog);
    mDialog.SetTag("");
    mDialog.Show(forms::vbModeless);
  }

  frmParameterEnum mDialog;
};

// With no edits, OK hides the dialog and leaves the result line in Tag. Unloading must then save
// the window placement.
TEST_F(FrmParameterEnumTest, OkAtOnceGivesThePrefixAndN) {
  Open();
  EXPECT_EQ(mDialog.Caption(), "Create Parameter for Enum");
  EXPECT_EQ(mDialog.txtPrefix.Text(), "nn_");
  EXPECT_EQ(mDialog.lblResult.Caption(), "nn_N");
  mDialog.btmOK.UserPress();
  EXPECT_FALSE(mDialog.Visible());
  EXPECT_EQ(mDialog.Tag(), "nn_N");
  forms::Unload(mDialog);
  EXPECT_TRUE(PlacementSaved("frmParameterEnum"));
}

// A saved prefix option replaces the default "nn_". The result caption follows each edit: "Red"
// gives "clrRed", and a value of "0" then gives "clrRed = 0". Cancel leaves Tag empty.
TEST_F(FrmParameterEnumTest, TheLineFollowsTheBoxesAndCancelReturnsNothing) {
  SetOption(options::txtPrefixEnum, "clr");
  Open();
  mDialog.txtName.UserSet("Red");
  EXPECT_EQ(mDialog.lblResult.Caption(), "clrRed");
  mDialog.txtDefaultValue.UserSet("0");
  EXPECT_EQ(mDialog.lblResult.Caption(), "clrRed = 0");
  mDialog.btmCancel.UserPress();
  EXPECT_FALSE(mDialog.Visible());
  EXPECT_EQ(mDialog.Tag(), "");
}

// The prefix and the name are one member name: with a prefix, the name may be empty or begin
// with a digit, but neither may hold a forbidden character.
TEST_F(FrmParameterEnumTest, ThePrefixAndTheNameAreCheckedAsOneName) {
  Open();
  struct Case {
    const char* prefix;
    const char* name;
    // An empty message means CheckField passes, and focus is then null.
    const char* message;  // "" when it passes
    forms::Control* focus;
  };
  forms::Control* prefix = &mDialog.txtPrefix;
  forms::Control* name = &mDialog.txtName;
  // With a prefix, a digit or an empty name still forms a valid whole name. Without one, both
  // fail. "=" is accepted in the name.
  const Case cases[] = {
      {"1nn", "Red", "Number can not be the first symbol in the name, field: \"Prefix\"", prefix},
      {"n n", "Red", "Impossible symbols in the field: \"Prefix\"  \"\"", prefix},
      {"nn_", "a b", "Impossible symbols in the field: \"Name\"  \"\"", name},
      {"nn_", "a=b", "", nullptr},  // "=" is no forbidden character
      {"nn_", "", "", nullptr},
      {"nn_", "2", "", nullptr},
      {"", "", "It is required to fill in the filed: \"Name\"", name},
      {"", "2nd", "Number can not be the first symbol in the name, field: \"Name\"", name},
      {"", "Red!", "Impossible symbols in the field: \"Name\"  \"\"", name},
      {"", "Red", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.prefix) + "|" + c.name);
    mDialog.txtPrefix.UserSet(c.prefix);
    mDialog.txtName.UserSet(c.name);
    ExpectFieldCheck([&] { return mDialog.CheckField(); }, mDialog.btmHelp, c.message, c.focus);
  }
}

// AddMember queues the member dialog's answers before pressing Add, because each Add creates and
// shows a new frmParameterEnum.
class FrmEnumBuilderTest : public testing::BuilderDialogTest<frmEnumBuilder> {
 protected:
  void AddMember(const std::string& name, const std::string& value = "") {
    forms::User::Get()
        .ForForm("frmParameterEnum")
        .Set("txtName", name)
        .Set("txtDefaultValue", value)
        .Press("btmOK");
    mDialog.btmAdd.UserPress();
  }
  std::vector<std::string> Members() {
    std::vector<std::string> members;
    for (int32_t i = 0; i < mDialog.ListParameters.ListCount(); ++i)
      members.push_back(mDialog.ListParameters.List(i));
    return members;
  }
  std::string Preview() { return mDialog.RicViewEnumBuilder.Text(); }
};

TEST_F(FrmEnumBuilderTest, OpensWithTheSettingsAndAPlainColouredPreview) {
  // "private" is lower case, yet it selects the "Private" entry.
  SetOption(options::ComAccessibilityEnum, "private");
  SetOption(options::txtDescriptionEnum, "Paint");
  SetOption(options::chkHeaderEnum, int32_t{0});
  Open();
  EXPECT_EQ(mDialog.Caption(), "Enum Builder");
  // The three entries are the empty one, Public and Private.
  EXPECT_EQ(mDialog.ComAccessibility.ListCount(), 3);
  EXPECT_EQ(mDialog.ComAccessibility.Text(), "Private");
  EXPECT_EQ(mDialog.txtName.Text(), "Name");
  EXPECT_EQ(mDialog.ComModule.Text(), "modMain");
  EXPECT_EQ(mDialog.btmMoveUp.Caption(), " Up");
  // The preview's right margin is six times its width.
  EXPECT_EQ(mDialog.RicViewEnumBuilder.RightMargin(), mDialog.RicViewEnumBuilder.Width() * 6);
  EXPECT_EQ(Preview(),
            "'==========================\r\n' Description: Paint\r\n'--------------------------\r\n"
            "Private Enum Name\r\nEnd Enum\r\n");
  // The comment lines are green, the rest black.
  EXPECT_EQ(mDialog.RicViewEnumBuilder.CharColor(0), 0x008000);
  EXPECT_EQ(mDialog.RicViewEnumBuilder.CharColor(static_cast<int32_t>(Preview().find("Enum"))), 0);
}

// A saved value that matches none of the entries leaves Public selected.
TEST_F(FrmEnumBuilderTest, ASavedAccessibilityThatNamesNoEntryFallsBackToPublic) {
  SetOption(options::ComAccessibilityEnum, "Friend");
  Open();
  EXPECT_EQ(mDialog.ComAccessibility.Text(), "Public");
}

TEST_F(FrmEnumBuilderTest, MembersComeFromTheMemberDialogAndAreEditedInTheList) {
  Open();
  mDialog.txtName.UserSet("Colors");
  AddMember("Red", "1");
  AddMember("Green");
  AddMember("Blue");
  EXPECT_EQ(Members(), (std::vector<std::string>{"nn_Red = 1", "nn_Green", "nn_Blue"}));
  // After an Add, the new member is selected and the list has focus.
  EXPECT_EQ(mDialog.ListParameters.ListIndex(), 2);
  EXPECT_TRUE(mDialog.ListParameters.HasFocus());

  // Cancelled, or closed from its frame, the member dialog adds nothing.
  forms::User::Get().ForForm("frmParameterEnum").Set("txtName", "Pink").Press("btmCancel");
  mDialog.btmAdd.UserPress();
  forms::User::Get().ForForm("frmParameterEnum").Close();
  mDialog.btmAdd.UserPress();
  EXPECT_EQ(Members().size(), 3u);

  // Moving up at the top, or down at the bottom, changes neither the order nor the selection.
  mDialog.ListParameters.SetListIndex(0);
  mDialog.btmMoveUp.UserPress();
  EXPECT_EQ(mDialog.ListParameters.ListIndex(), 0);
  mDialog.btmMoveDown.UserPress();
  EXPECT_EQ(Members(), (std::vector<std::string>{"nn_Green", "nn_Red = 1", "nn_Blue"}));
  EXPECT_EQ(mDialog.ListParameters.ListIndex(), 1);
  mDialog.ListParameters.SetListIndex(2);
  mDialog.btmMoveDown.UserPress();
  EXPECT_EQ(mDialog.ListParameters.ListIndex(), 2);
  mDialog.btmMoveUp.UserPress();
  EXPECT_EQ(Members(), (std::vector<std::string>{"nn_Green", "nn_Blue", "nn_Red = 1"}));
  EXPECT_EQ(mDialog.ListParameters.ListIndex(), 1);
  EXPECT_NE(Preview().find("   nn_Green\r\n   nn_Blue\r\n   nn_Red = 1\r\nEnd Enum"),
            std::string::npos);

  // Deleting index 1 of [Green, Blue, Red] selects the member that slides into index 1. Deleting
  // the last remaining member leaves the index at -1.
  mDialog.btmDel.UserPress();
  EXPECT_EQ(Members(), (std::vector<std::string>{"nn_Green", "nn_Red = 1"}));
  EXPECT_EQ(mDialog.ListParameters.ListIndex(), 1);
  mDialog.btmDel.UserPress();
  mDialog.btmDel.UserPress();
  EXPECT_TRUE(Members().empty());
  EXPECT_EQ(mDialog.ListParameters.ListIndex(), -1);
  // Once the members are gone, the preview still shows an empty Enum block.
  EXPECT_TRUE(Preview().ends_with("\r\nPublic Enum Colors\r\nEnd Enum\r\n")) << Preview();
}

// Entries are added to the list directly, so names the member dialog would refuse can be tested.
// The member's name is the text before the first space: " = 1" yields an empty name, and "1st = 1"
// starts with a digit. The selected index is the entry the check moves to.
TEST_F(FrmEnumBuilderTest, ValidationRunsOverTheNameTheListAndEachMember) {
  Open();
  struct Case {
    const char* name;
    std::vector<std::string> members;
    const char* message;
    forms::Control* focus;
    int32_t selected;
  };
  forms::Control* name = &mDialog.txtName;
  forms::Control* list = &mDialog.ListParameters;
  const std::vector<Case> cases = {
      {"9Lives", {}, "Number can not be the first symbol in the name, field: \"Name\"", name, -1},
      {"", {}, "It is required to fill in the filed: \"Name\"", name, -1},
      {"My Enum", {}, "Impossible symbols in the field: \"Name\"  \"\"", name, -1},
      {"Colors", {}, "It is necessary to have at least one meaning for  Enum parameter", list, -1},
      {"Colors",
       {"nn_Red", "1st = 1"},
       "Number can not be the first symbol in the name, field: \"\"",
       list,
       1},
      {"Colors", {"nn_Red", " = 1"}, "It is required to fill in the filed: \"\"", list, 1},
      {"Colors", {"a-b = 2", "nn_Red"}, "Impossible symbols in the field: \"a-b\"  \"\"", list, 0},
      // A list may hold a member twice, but the enum would not compile.
      {"Colors",
       {"nn_Open = 1", "nn_Close", "nn_OPEN"},
       "Duplicating the names in the table. Name \"nn_OPEN\"",
       list,
       2},
      {"Colors", {"nn_Red = 1", "nn_Green"}, "", nullptr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    mDialog.txtName.UserSet(c.name);
    mDialog.ListParameters.Clear();
    for (const std::string& member : c.members) mDialog.ListParameters.AddItem(member);
    // The empty-list case keeps index -1, which is what the list check reports as having no
    // member.
    if (!c.members.empty()) mDialog.ListParameters.SetListIndex(0);
    ExpectFieldCheck([&] { return mDialog.CheckField(); }, mDialog.btmHelp, c.message, c.focus,
                     c.selected);
  }
}

TEST_F(FrmEnumBuilderTest, OkInsertsAfterTheDeclarationsAboveTheFirstProcedure) {
  struct Case {
    bool header;
    const char* description;
    int32_t caretLine;
    const char* lineThere;
  };
  const Case cases[] = {
      {true, "", 9, "Public Enum Colors"},
      {false, "Paint", 3, "'=========================="},
      {false, "", 3, "Public Enum Colors"},
  };
  for (const Case& c : cases) {
    // Each case rebuilds the module, so every insertion starts from the same code.
    mModule->CodeModule()->DeleteLines(1, mModule->CodeModule()->CountOfLines());
    mModule->CodeModule()->InsertLines(
        1, "Option Explicit\r\nPrivate mCount As Long\r\n\r\nPublic Sub Main()\r\nEnd Sub");
    Open();
    // The dialog object is used again: the list keeps what the last case put in it.
    mDialog.ListParameters.Clear();
    mDialog.txtName.UserSet("Colors");
    mDialog.txtDescription.UserSet(c.description);
    mDialog.chkHeader.SetValue(c.header ? forms::vbChecked : forms::vbUnchecked);
    AddMember("Red", "1");
    const std::string text = mDialog.GeneratorText();
    mDialog.btmOK.UserPress();
    EXPECT_FALSE(mDialog.IsLoaded());
    EXPECT_EQ(Code(mModule), "Option Explicit\r\nPrivate mCount As Long\r\n" + text +
                                 "\r\nPublic Sub Main()\r\nEnd Sub");
    EXPECT_EQ(Caret(mModule), std::make_pair(c.caretLine, 1));
    EXPECT_EQ(CodeLines(mModule)[static_cast<size_t>(c.caretLine - 1)], c.lineThere);
    // The enum is declarations: the procedure below keeps its place after them.
    vbide::vbext_ProcKind kind{};
    // An empty procedure name at the caret line means the Enum sits in the declarations section.
    EXPECT_EQ(mModule->CodeModule()->ProcOfLine(c.caretLine, kind), "");
  }
  // Each of the three OK presses hides the dialog once.
  EXPECT_EQ(mConnect.hides, 3);
  EXPECT_TRUE(PlacementSaved("frmEnumBuilder"));
}

// A first procedure declared under #If ... #Else: the declarations the IDE counts end with the
// #If that opens its copies, and the enum goes above it, after the last declaration that stands
// outside any #If still open; a closed #If block of the declarations is passed as a whole.
TEST_F(FrmEnumBuilderTest, OkInsertsOutsideAnIfStillOpenAtTheFirstProcedure) {
  const std::string above =
      "Option Explicit\r\n"
      "#If Win32 Then\r\n"
      "Private Declare Function GetTickCount Lib \"kernel32\" () As Long\r\n"
      "#End If\r\n"
      "Private mCount As Long, _\r\n"
      "    mTotal As Long\r\n";
  const std::string below =
      "' the two builds\r\n"
      "#If DEBUG_ON Then\r\n"
      "Public Sub Main()\r\n"
      "#Else\r\n"
      "Private Sub Main()\r\n"
      "#End If\r\n"
      "    mCount = 1\r\n"
      "End Sub";
  mModule->CodeModule()->DeleteLines(1, mModule->CodeModule()->CountOfLines());
  mModule->CodeModule()->InsertLines(1, above + below);
  Open();
  mDialog.txtName.UserSet("Colors");
  mDialog.chkHeader.SetValue(forms::vbUnchecked);
  AddMember("Red", "1");
  const std::string text = mDialog.GeneratorText();
  mDialog.btmOK.UserPress();
  EXPECT_EQ(Code(mModule), above + text + below);
  // The enum is read as a declaration, Main as the procedure that follows.
  auto module = mModule->CodeModule();
  // The text ends with CRLF, so Split returns a trailing empty element. Subtracting one gives the
  // last line of the Enum.
  const auto enumEnd = static_cast<int32_t>(vb::Split(above + text, "\r\n").size()) - 1;
  EXPECT_GE(module->CountOfDeclarationLines(), enumEnd);
  // The comment line is enumEnd+1, "#If DEBUG_ON Then" is enumEnd+2, and "Public Sub Main()" is
  // enumEnd+3.
  EXPECT_EQ(module->ProcBodyLine("Main", vbide::vbext_pk_Proc), enumEnd + 3);
}

TEST_F(FrmEnumBuilderTest, NewModuleTwiceAndCancel) {
  // The second "New Module" choice produces "Module1", not another "NewModule".
  for (const char* expected : {"NewModule", "Module1"}) {
    Open();
    mDialog.ListParameters.Clear();
    // Two public enums of one name, or two members of one name in public enums, would be
    // ambiguous.
    mDialog.txtName.UserSet(std::string("E") + expected);
    AddMember(std::string("One") + expected);
    mDialog.ComModule.UserChoose("New Module");
    mDialog.btmOK.UserPress();
    auto added = mProject->VBComponents().Item(mProject->VBComponents().Count());
    EXPECT_EQ(added->Name(), expected);
    EXPECT_EQ(added->Type(), vbide::vbext_ct_StdModule);
  }
  Open();
  mDialog.btmCancel.UserPress();
  // The Cancel counts as the third hide, and it leaves the connect flag false.
  EXPECT_EQ(mConnect.hides, 3);
  EXPECT_FALSE(mConnect.flag);
  EXPECT_EQ(mProject->VBComponents().Count(), 4);
}

}  // namespace
}  // namespace brevanto
