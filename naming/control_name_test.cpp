#include "naming/control_name.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/code/mfunctions_code.h"
#include "platform/vb/code_reader.h"
#include "platform/vb/strings.h"
#include "testing/attribute_places.h"
#include "testing/naming_world.h"
#include "testing/vb_shapes.h"

namespace brevanto::testing {
namespace {

// A form with the controls the cases rename and look alike: a button, one whose name begins
// with the button's, a text box and a control array of two buttons.
std::string FormFile(const std::string& name, const std::string& code) {
  std::string file =
      "VERSION 5.00\r\n"
      "Begin VB.Form " +
      name +
      " \r\n"
      "   Caption         =   \"Form1\"\r\n"
      "   ClientHeight    =   3195\r\n";
  for (const char* control :
       {"CommandButton Command1", "CommandButton Command11", "TextBox Text1"}) {
    file +=
        std::string("   Begin VB.") + control + " \r\n      Height          =   495\r\n   End\r\n";
  }
  for (int index : {0, 1}) {
    file +=
        "   Begin VB.CommandButton cmdArr \r\n      Height          =   495\r\n"
        "      Index           =   " +
        std::to_string(index) + "\r\n   End\r\n";
  }
  file +=
      "End\r\n"
      "Attribute VB_Name = \"" +
      name +
      "\"\r\n"
      "Attribute VB_GlobalNameSpace = False\r\n"
      "Attribute VB_Creatable = False\r\n"
      "Attribute VB_PredeclaredId = True\r\n"
      "Attribute VB_Exposed = False\r\n";
  return file + code;
}

class ControlNameTest : public NamingTest {
 protected:
  // A form of the project read from its file, as the IDE opens it.
  std::shared_ptr<vbide::VBComponent> Import(const std::string& code,
                                             const std::string& name = "frmCase") {
    const std::string path = File(name + ".frm");
    std::ofstream(path, std::ios::binary) << FormFile(name, code);
    return mProject->VBComponents().Import(path);
  }

  // Renames the control on the designer, as the Properties window does, and then the code; of a
  // control array, the element of that index (the first of the name when none is given).
  static constexpr int32_t kFirst = -2;
  void Rename(const std::shared_ptr<vbide::VBComponent>& form, const std::string& oldName,
              const std::string& newName, int32_t index = kFirst) {
    for (const auto& control : Controls(form)) {
      if (!vb::EqualsNoCase(control->Name(), oldName)) continue;
      if (index != kFirst && control->Index() != index) continue;
      control->Properties().Item("Name").SetValue(newName);
      break;
    }
    mControlName::RunUpdateCodeName(form->CodeModule().get(), oldName, newName);
  }
};

struct RenameCase {
  const char* what;
  const char* oldName;
  const char* newName;
  std::string code;
  std::string expected;
};

TEST_F(ControlNameTest, OnlyTheControlsOwnProceduresAndReferencesTakeTheNewName) {
  const std::vector<RenameCase> cases = {
      {"event procedures, their calls and mentions", "Command1", "cmdOK",
       "Private Sub Command1_Click()\r\n"
       "    Command1_GotFocus\r\n"
       "    Call Me.Command1_GotFocus\r\n"
       "End Sub\r\n"
       "Private Sub Command1_GotFocus()\r\n"
       "End Sub\r\n",
       "Private Sub cmdOK_Click()\r\n"
       "    cmdOK_GotFocus\r\n"
       "    Call Me.cmdOK_GotFocus\r\n"
       "End Sub\r\n"
       "Private Sub cmdOK_GotFocus()\r\n"
       "End Sub\r\n"},
      {"references between points, blanks and line breaks", "Command1", "cmdOK",
       "Private Sub Form_Load()\r\n"
       "    Command1.Caption = \"OK\"\r\n"
       "    Me.Command1.Enabled = True\r\n"
       "    Set mButton = Command1\r\n"
       "    With Command1 \r\n"
       "    End With\r\n"
       "End Sub\r\n",
       "Private Sub Form_Load()\r\n"
       "    cmdOK.Caption = \"OK\"\r\n"
       "    Me.cmdOK.Enabled = True\r\n"
       "    Set mButton = cmdOK\r\n"
       "    With cmdOK \r\n"
       "    End With\r\n"
       "End Sub\r\n"},
      {"references wherever they stand, in any letter case", "Command1", "cmdOK",
       "Private Sub Form_Load()\r\n"
       "Command1.Caption = \"at the start of the line\"\r\n"
       "\tCommand1.Tag = \"after a tab\"\r\n"
       "    Show Command1, 2\r\n"
       "    Call Show(Command1, 2)\r\n"
       "    n = Len(Command1.Caption)\r\n"
       "    If (Command1.Caption = \"\") Then Exit Sub\r\n"
       "    command1.Caption = \"letter case\"\r\n"
       "    frmCase.Command1.Enabled = True: Me![Command1].Enabled = True\r\n"
       "    With Me\r\n"
       "        .Command1.Enabled = False\r\n"
       "    End With\r\n"
       "End Sub\r\n",
       "Private Sub Form_Load()\r\n"
       "cmdOK.Caption = \"at the start of the line\"\r\n"
       "\tcmdOK.Tag = \"after a tab\"\r\n"
       "    Show cmdOK, 2\r\n"
       "    Call Show(cmdOK, 2)\r\n"
       "    n = Len(cmdOK.Caption)\r\n"
       "    If (cmdOK.Caption = \"\") Then Exit Sub\r\n"
       "    cmdOK.Caption = \"letter case\"\r\n"
       "    frmCase.cmdOK.Enabled = True: Me![cmdOK].Enabled = True\r\n"
       "    With Me\r\n"
       "        .cmdOK.Enabled = False\r\n"
       "    End With\r\n"
       "End Sub\r\n"},
      {"members of other objects keep their names", "Command1", "cmdOK",
       "Private Sub Form_Load()\r\n"
       "    mButtons.Command1.Caption = \"x\"\r\n"
       "    frmOther.Command1.Caption = \"x\"\r\n"
       "    rs!Command1 = 1: Controls(0).Command1 = 2: frmOther.Me.Command1 = 3\r\n"
       "    With mButtons\r\n"
       "        .Command1.Caption = \"x\"\r\n"
       "    End With\r\n"
       "#If Command1 Then\r\n"
       "#End If\r\n"
       "Command1:\r\n"
       "End Sub\r\n",
       ""},
      {"look-alike names keep theirs", "Command1", "cmdOK",
       "Private mCommand1_ClickCount As Long\r\n"
       "Private Sub Command11_Click()\r\n"
       "    Command1_ClickCount = Command1_ClickCount + 1\r\n"
       "End Sub\r\n"
       "Private Sub MyCommand1_Click()\r\n"
       "    Command11.Caption = \"eleven\"\r\n"
       "End Sub\r\n",
       ""},
      {"a name differing in letter case is the same control", "Command1", "cmdOK",
       "Private Sub command1_Click()\r\n"
       "End Sub\r\n",
       "Private Sub cmdOK_Click()\r\n"
       "End Sub\r\n"},
      // Renamed here is the element of Index 0: the other keeps the name, and with it the
      // handler and the references; only those to element 0 by its index follow it.
      {"a control array", "cmdArr", "cmdAction",
       "Private Sub cmdArr_Click(Index As Integer)\r\n"
       "    cmdArr(Index).Caption = \"pressed\"\r\n"
       "    Me.cmdArr(1).Enabled = False\r\n"
       "    Me.cmdArr(0).Enabled = False: cmdArr (0).Tag = \"cmdArr(0)\"\r\n"
       "    ' cmdArr stays\r\n"
       "End Sub\r\n",
       "Private Sub cmdArr_Click(Index As Integer)\r\n"
       "    cmdArr(Index).Caption = \"pressed\"\r\n"
       "    Me.cmdArr(1).Enabled = False\r\n"
       "    Me.cmdAction(0).Enabled = False: cmdAction (0).Tag = \"cmdArr(0)\"\r\n"
       "    ' cmdArr stays\r\n"
       "End Sub\r\n"},
      {"WithEvents variables are no controls", "Text1", "txtName",
       "Private WithEvents mText1 As TextBox\r\n"
       "Private WithEvents Text1Events As TextBox\r\n"
       "Private Sub mText1_Change()\r\n"
       "End Sub\r\n"
       "Private Sub Text1Events_Change()\r\n"
       "    Set mText1 = Text1\r\n"
       "End Sub\r\n"
       "Private Sub Text1_Change()\r\n"
       "End Sub\r\n",
       "Private WithEvents mText1 As TextBox\r\n"
       "Private WithEvents Text1Events As TextBox\r\n"
       "Private Sub mText1_Change()\r\n"
       "End Sub\r\n"
       "Private Sub Text1Events_Change()\r\n"
       "    Set mText1 = txtName\r\n"
       "End Sub\r\n"
       "Private Sub txtName_Change()\r\n"
       "End Sub\r\n"},
      // As the IDE's own rename does not, the add-in reads comments and strings as text: a name
      // between the delimiters changes there too.
      {"comments and string literals", "Text1", "txtName",
       "' Text1 holds the name.\r\n"
       "Private Sub Form_Load()\r\n"
       "    MsgBox \"Type into Text1.\"\r\n"
       "    MsgBox \"Text1 alone\"\r\n"
       "End Sub\r\n",
       "' txtName holds the name.\r\n"
       "Private Sub Form_Load()\r\n"
       "    MsgBox \"Type into txtName.\"\r\n"
       "    MsgBox \"Text1 alone\"\r\n"
       "End Sub\r\n"},
  };
  for (const RenameCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto form = Import(c.code);
    auto module = form->CodeModule();
    const std::string before = Code(form);
    Rename(form, c.oldName, c.newName);
    const std::string expected = c.expected.empty() ? c.code : c.expected;
    // The module shows its code without the last line break of the file.
    EXPECT_EQ(Code(form) + "\r\n", expected);
    EXPECT_EQ(module->Dirty(), Code(form) != before);
    mProject->VBComponents().Remove(form);
  }
}

TEST_F(ControlNameTest, NothingIsWrittenWhenNothingChanges) {
  for (const char* code : {
           // No procedure: the declarations mention the button, but stay.
           "Private mWho As String ' Command1 \r\n"
           "Private Const kName = \"Command1.\"\r\n",
           // Procedures that do not name it.
           "Private Sub Form_Load()\r\n"
           "    Command11.Caption = \"eleven\"\r\n"
           "End Sub\r\n",
       }) {
    auto form = Import(code);
    Rename(form, "Command1", "cmdOK");
    EXPECT_EQ(Code(form) + "\r\n", code);
    EXPECT_FALSE(form->CodeModule()->Dirty()) << code;
    mProject->VBComponents().Remove(form);
  }
  // An empty module and no module at all.
  auto empty = mProject->VBComponents().Add(vbide::vbext_ct_VBForm);
  mControlName::RunUpdateCodeName(empty->CodeModule().get(), "Command1", "cmdOK");
  EXPECT_FALSE(empty->CodeModule()->Dirty());
  mControlName::RunUpdateCodeName(nullptr, "Command1", "cmdOK");
}

TEST_F(ControlNameTest, AFailedWriteLeavesTheModuleAsItWas) {
  const std::string code =
      "Private Sub Command1_Click()\r\n"
      "    Command1.Caption = \"x\"\r\n"
      "End Sub\r\n";
  auto form = Import(code);
  const std::string before = Code(form);

  // A locked project refuses the first line: the error service asks, and the person gives up.
  mProject->SetProtection(vbide::vbext_pp_locked);
  forms::User::Get().ForForm("frmErrorMessage").Press("btnIgnore");
  mControlName::RunUpdateCodeName(form->CodeModule().get(), "Command1", "cmdOK");
  EXPECT_EQ(Code(form), before);
  EXPECT_FALSE(form->CodeModule()->Dirty());
  mProject->SetProtection(vbide::vbext_pp_none);

  // A new name that would take a line past what the IDE loads: no line is written, not even
  // those above it.
  auto longForm = Import(code + "Private Sub Form_Load()\r\n    x = \"" + std::string(990, 'a') +
                             "\": Command1.Caption = 1\r\nEnd Sub\r\n",
                         "frmLong");
  const std::string longBefore = Code(longForm);
  forms::User::Get().ForForm("frmErrorMessage").Press("btnIgnore");
  mControlName::RunUpdateCodeName(longForm->CodeModule().get(), "Command1",
                                  "cmdTheButtonThatSavesEverything");
  EXPECT_EQ(Code(longForm), longBefore);
  EXPECT_FALSE(longForm->CodeModule()->Dirty());
}

// -- A form as real projects have them ----------------------------------------------------------

// A search form: a text box and a combo box named by the IDE, a control array of two buttons,
// event procedures with attribute lines, references in every position, and a module that names
// the form's controls after the form.
constexpr const char* kFindForm =
    "VERSION 5.00\r\n"
    "Begin VB.Form frmFind \r\n"
    "   Caption         =   \"Find\"\r\n"
    "   Begin VB.TextBox Text2 \r\n"
    "      Height          =   315\r\n"
    "   End\r\n"
    "   Begin VB.ComboBox cboSearchStr \r\n"
    "      Height          =   315\r\n"
    "   End\r\n"
    "   Begin VB.CommandButton cmdAction \r\n"
    "      Caption         =   \"Find\"\r\n"
    "      Index           =   0\r\n"
    "   End\r\n"
    "   Begin VB.CommandButton cmdAction \r\n"
    "      Caption         =   \"Close\"\r\n"
    "      Index           =   1\r\n"
    "   End\r\n"
    "End\r\n"
    "Attribute VB_Name = \"frmFind\"\r\n"
    "Attribute VB_GlobalNameSpace = False\r\n"
    "Attribute VB_Creatable = False\r\n"
    "Attribute VB_PredeclaredId = True\r\n"
    "Attribute VB_Exposed = False\r\n"
    "Option Explicit\r\n"
    "' Text2 holds what is searched for.\r\n"
    "Private Sub Text2_Change()\r\n"
    "Attribute Text2_Change.VB_Description = \"Saves the record\"\r\n"
    "    cmdAction(0).Enabled = Len(Text2.Text) > 0\r\n"
    "End Sub\r\n"
    "Private Sub cmdAction_Click(Index As Integer)\r\n"
    "Attribute cmdAction_Click.VB_HelpID = 12\r\n"
    "    Select Case Index\r\n"
    "    Case 0: Call Search(Text2, cboSearchStr)\r\n"
    "    Case 1: Unload Me\r\n"
    "    End Select\r\n"
    "    cmdAction(Index).Tag = Text2.Text\r\n"
    "End Sub\r\n"
    "Private Sub Search(ByVal what As TextBox, ByVal where As ComboBox)\r\n"
    "    If (Text2.Text = \"\") Then Exit Sub\r\n"
    "Text2.SelStart = 0\r\n"
    "\tText2.SelLength = Len(Text2)\r\n"
    "    With Me\r\n"
    "        .Text2.SetFocus: cmdAction(1).Caption = \"Close\"\r\n"
    "    End With\r\n"
    "    MsgBox \"Nothing found for Text2.\", , mFinder.Text2\r\n"
    "End Sub\r\n";

constexpr const char* kSearchModule =
    "Attribute VB_Name = \"modSearch\"\r\n"
    "Option Explicit\r\n"
    "Public Function LastSearch() As String\r\n"
    "    LastSearch = frmFind.Text2.Text & frmFind.cboSearchStr.Text\r\n"
    "    frmFind.cmdAction(1).Enabled = True\r\n"
    "End Function\r\n";

// Every name token of the code outside strings and comments.
std::vector<std::string> CodeNames(const std::string& text) {
  std::vector<std::string> names;
  vb::code::PhysicalLines lines(text);
  std::string_view line;
  vb::code::Carry carry;
  while (lines.Next(line)) {
    vb::code::Scanner scanner(line, carry);
    vb::code::Token token;
    while (scanner.Next(token))
      if (token.kind == vb::code::TokenKind::Name) names.emplace_back(token.text);
    carry = scanner.CarryOut();
  }
  return names;
}

TEST_F(ControlNameTest, ARealShapedFormAndItsProjectFollowTheRenames) {
  const std::string formPath = File("frmFind.frm");
  const std::string modulePath = File("modSearch.bas");
  std::ofstream(formPath, std::ios::binary) << kFindForm;
  std::ofstream(modulePath, std::ios::binary) << kSearchModule;
  auto form = mProject->VBComponents().Import(formPath);
  auto module = mProject->VBComponents().Import(modulePath);
  auto& connect = Connected();
  std::vector<std::string> questions;
  Opened look([&](const std::string& shown) {
    if (shown == "frmControlName") questions.push_back(connect.renameDialog->lblText.Caption());
  });

  // The text box, then the array's second button, renamed in the Properties window.
  forms::User::Get().ForForm("frmControlName").Press("btmYes");
  Controls(form).Item("Text2")->Properties().Item("Name").SetValue(std::string("txtSearch"));
  forms::User::Get().ForForm("frmControlName").Press("btmYes");
  Controls(form).Item(4)->Properties().Item("Name").SetValue(std::string("cmdClose"));
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0], "Update code to reflect the new control name?");
  EXPECT_EQ(questions[1],
            "Other elements of the control array cmdAction keep the name cmdAction: its event "
            "procedures and references stay as they are. Update the references to "
            "cmdAction(1), the element renamed?");

  // The project as saved, read again by the IDE.
  const std::string savedForm = form->FileBytes(formPath);
  const std::string savedModule = module->FileBytes(modulePath);
  std::ofstream(formPath, std::ios::binary | std::ios::trunc) << savedForm;
  std::ofstream(modulePath, std::ios::binary | std::ios::trunc) << savedModule;
  auto ide = vbide::VBE::Create();
  auto project = ide->VBProjects().Add(vbide::vbext_pt_StandardExe);
  auto again = project->VBComponents().Import(formPath);
  auto againModule = project->VBComponents().Import(modulePath);

  // Every procedure in its place, the text box's handler under the new name, the array's under
  // the name the other button keeps.
  auto procedures = mFunctions::AllNameProcedures(again->CodeModule().get(), "");
  std::vector<std::string> names;
  for (int32_t row = 0; row <= procedures.GetArray().UBound(1); ++row)
    names.push_back(procedures.GetArray()(row, mFunctions::kColName).ToString());
  EXPECT_EQ(names, (std::vector<std::string>{"txtSearch_Change", "cmdAction_Click", "Search"}));
  EXPECT_EQ(Code(again),
            "Option Explicit\r\n"
            "' txtSearch holds what is searched for.\r\n"
            "Private Sub txtSearch_Change()\r\n"
            "    cmdAction(0).Enabled = Len(txtSearch.Text) > 0\r\n"
            "End Sub\r\n"
            "Private Sub cmdAction_Click(Index As Integer)\r\n"
            "    Select Case Index\r\n"
            "    Case 0: Call Search(txtSearch, cboSearchStr)\r\n"
            "    Case 1: Unload Me\r\n"
            "    End Select\r\n"
            "    cmdAction(Index).Tag = txtSearch.Text\r\n"
            "End Sub\r\n"
            "Private Sub Search(ByVal what As TextBox, ByVal where As ComboBox)\r\n"
            "    If (txtSearch.Text = \"\") Then Exit Sub\r\n"
            "txtSearch.SelStart = 0\r\n"
            "\ttxtSearch.SelLength = Len(txtSearch)\r\n"
            "    With Me\r\n"
            "        .txtSearch.SetFocus: cmdClose(1).Caption = \"Close\"\r\n"
            "    End With\r\n"
            "    MsgBox \"Nothing found for txtSearch.\", , mFinder.Text2\r\n"
            "End Sub");
  EXPECT_EQ(Code(againModule),
            "Option Explicit\r\n"
            "Public Function LastSearch() As String\r\n"
            "    LastSearch = frmFind.txtSearch.Text & frmFind.cboSearchStr.Text\r\n"
            "    frmFind.cmdClose(1).Enabled = True\r\n"
            "End Function");
  // No reference to the text box under its old name is left, but the member of another object.
  for (const std::string& text : {Code(again), Code(againModule)}) {
    const auto tokens = CodeNames(text);
    EXPECT_EQ(std::count(tokens.begin(), tokens.end(), "Text2"), text == Code(again) ? 1 : 0);
  }
  // The attribute lines follow their procedures, byte for byte but for the name.
  EXPECT_NE(savedForm.find("Private Sub txtSearch_Change()\r\n"
                           "Attribute txtSearch_Change.VB_Description = \"Saves the record\"\r\n"),
            std::string::npos)
      << savedForm;
  EXPECT_NE(savedForm.find("Private Sub cmdAction_Click(Index As Integer)\r\n"
                           "Attribute cmdAction_Click.VB_HelpID = 12\r\n"),
            std::string::npos);
  EXPECT_EQ(savedForm.find("Text2_"), std::string::npos);
  EXPECT_EQ(savedModule.find("Text2"), std::string::npos);
}

// -- Modules of the shapes real forms have ----------------------------------------------------

// One piece of a module: its lines as written, as they must read after a control is renamed,
// and as they must read after one element of a control array is renamed while the other keeps
// the name. {C} stands for the old control name, {N} for the new one, {F} for the form's name,
// {I} for the renamed element's index and {J} for the other's. A piece names only procedures of
// its own, since a procedure's name changes wherever the module mentions it.
struct Piece {
  Piece(std::string written, std::string single, std::string element = {})
      : code(std::move(written)), renamed(std::move(single)), arrayRenamed(std::move(element)) {}
  std::string code;
  std::string renamed;
  std::string arrayRenamed;  // empty: as written
};

std::string Fill(std::string text, const std::string& oldName, const std::string& newName,
                 const std::string& formName, int32_t index) {
  text = vb::Replace(text, "{C}", oldName);
  text = vb::Replace(text, "{c}", vb::LCase(oldName));
  text = vb::Replace(text, "{N}", newName);
  text = vb::Replace(text, "{F}", formName);
  text = vb::Replace(text, "{I}", std::to_string(index));
  return vb::Replace(text, "{J}", std::to_string(1 - index));
}

// Pieces of the form's own code.
rc::Gen<Piece> GenFormPiece() {
  static const std::vector<Piece> kPieces = {
      // An event procedure; attribute lines are added to it below.
      {"Private Sub {C}_Click()\r\n    {C}.Caption = \"x\"\r\nEnd Sub\r\n",
       "Private Sub {N}_Click()\r\n    {N}.Caption = \"x\"\r\nEnd Sub\r\n"},
      // A declaration repeated under #If ... #Else, with one body.
      {"#If DEBUG_ON Then\r\nPrivate Sub {C}_GotFocus()\r\n#Else\r\nPrivate Sub "
       "{C}_GotFocus()\r\n#End If\r\n    Debug.Print \"focus\"\r\nEnd Sub\r\n",
       "#If DEBUG_ON Then\r\nPrivate Sub {N}_GotFocus()\r\n#Else\r\nPrivate Sub "
       "{N}_GotFocus()\r\n#End If\r\n    Debug.Print \"focus\"\r\nEnd Sub\r\n"},
      // A one-line procedure.
      {"Private Sub {C}_LostFocus(): {C}.Enabled = False: End Sub\r\n",
       "Private Sub {N}_LostFocus(): {N}.Enabled = False: End Sub\r\n"},
      // A label of the user's own named like the control, and an error handler.
      {"Private Sub Form_Click()\r\n    On Error GoTo {C}Fail\r\n{C}:\r\n    Me.{C}.SetFocus\r\n"
       "    Exit Sub\r\n{C}Fail:\r\n    Resume Next\r\nEnd Sub\r\n",
       "Private Sub Form_Click()\r\n    On Error GoTo {C}Fail\r\n{C}:\r\n    Me.{N}.SetFocus\r\n"
       "    Exit Sub\r\n{C}Fail:\r\n    Resume Next\r\nEnd Sub\r\n"},
      // A comment continued with " _" into the next line.
      {"' the {C} _\r\n  button and {C}_KeyPress\r\nPrivate Sub {C}_KeyPress(KeyAscii As "
       "Integer)\r\nEnd Sub\r\n",
       "' the {N} _\r\n  button and {N}_KeyPress\r\nPrivate Sub {N}_KeyPress(KeyAscii As "
       "Integer)\r\nEnd Sub\r\n"},
      // Look-alikes: another control's procedure, a user procedure, a counter.
      {"Private Sub {C}1_Click()\r\n    My{C}_Click\r\nEnd Sub\r\n",
       "Private Sub {C}1_Click()\r\n    My{C}_Click\r\nEnd Sub\r\n"},
      {"Private Sub My{C}_Click()\r\n    {C}_ClickCount = {C}_ClickCount + 1\r\nEnd Sub\r\n",
       "Private Sub My{C}_Click()\r\n    {C}_ClickCount = {C}_ClickCount + 1\r\nEnd Sub\r\n"},
      // References wherever they stand: at the start of a line, after a tab, inside parentheses
      // and calls, in another letter case, after the form and inside a With block of the form.
      {"Private Sub Form_Load()\r\n{C}.Visible = True\r\n\t{C}.Tag = 1\r\n"
       "    Show({C}), {C}, 1: n = Len({C}.Tag)\r\n    Call Show({C}, 2)\r\n"
       "    If ({C}.Tag = \"\") Then {c}.Tag = 2\r\n    {F}.{C}.Visible = Me![{C}].Visible\r\n"
       "    With Me\r\n        .{C}.Enabled = _\r\n            Not .{C}.Enabled\r\n    End With\r\n"
       "End Sub\r\n",
       "Private Sub Form_Load()\r\n{N}.Visible = True\r\n\t{N}.Tag = 1\r\n"
       "    Show({N}), {N}, 1: n = Len({N}.Tag)\r\n    Call Show({N}, 2)\r\n"
       "    If ({N}.Tag = \"\") Then {N}.Tag = 2\r\n    {F}.{N}.Visible = Me![{N}].Visible\r\n"
       "    With Me\r\n        .{N}.Enabled = _\r\n            Not .{N}.Enabled\r\n    End With\r\n"
       "End Sub\r\n"},
      // Members of other objects, and comments and strings, which keep the older rule.
      {"Private Sub Form_Resize()\r\n    mOther.{C}.Tag = rs!{C}\r\n    With mOther\r\n"
       "        .{C}.Tag = \"{C}\" & \" {C}.\"  ' {C} here\r\n    End With\r\nEnd Sub\r\n",
       "Private Sub Form_Resize()\r\n    mOther.{C}.Tag = rs!{C}\r\n    With mOther\r\n"
       "        .{C}.Tag = \"{C}\" & \" {N}.\"  ' {N} here\r\n    End With\r\nEnd Sub\r\n",
       "Private Sub Form_Resize()\r\n    mOther.{C}.Tag = rs!{C}\r\n    With mOther\r\n"
       "        .{C}.Tag = \"{C}\" & \" {C}.\"  ' {C} here\r\n    End With\r\nEnd Sub\r\n"},
      // Elements of the array by their index: the renamed element's own follow it.
      {"Private Sub Form_Paint()\r\n    {C}({I}).Tag = {C}({J}).Tag: Me.{C}({I}).Refresh\r\n"
       "    For i = 0 To 1: {C}(i).Refresh: Next\r\nEnd Sub\r\n",
       "Private Sub Form_Paint()\r\n    {N}({I}).Tag = {N}({J}).Tag: Me.{N}({I}).Refresh\r\n"
       "    For i = 0 To 1: {N}(i).Refresh: Next\r\nEnd Sub\r\n",
       "Private Sub Form_Paint()\r\n    {N}({I}).Tag = {C}({J}).Tag: Me.{N}({I}).Refresh\r\n"
       "    For i = 0 To 1: {C}(i).Refresh: Next\r\nEnd Sub\r\n"}};
  return rc::gen::elementOf(kPieces);
}

// Pieces of another module of the project, which names the control after its form.
rc::Gen<Piece> GenModulePiece() {
  static const std::vector<Piece> kPieces = {
      {"Public Sub Fill{C}()\r\n    {F}.{C}.Tag = {f}.{C}.Tag & \"{F}.{C}\"\r\n"
       "    With {F}\r\n        !{C}.Refresh\r\n    End With\r\nEnd Sub\r\n",
       "Public Sub Fill{C}()\r\n    {F}.{N}.Tag = {f}.{N}.Tag & \"{F}.{C}\"\r\n"
       "    With {F}\r\n        !{N}.Refresh\r\n    End With\r\nEnd Sub\r\n",
       ""},
      // Not the form's control: a name of the module's own, and another form's control.
      {"Public Sub Other{C}()\r\n    {C}.Tag = frmElsewhere.{C}.Tag ' {F}.{C}\r\nEnd Sub\r\n",
       "Public Sub Other{C}()\r\n    {C}.Tag = frmElsewhere.{C}.Tag ' {F}.{C}\r\nEnd Sub\r\n"},
      {"Public Sub Index{C}()\r\n    {F}.{C}({I}).Tag = {F}.{C}({J}).Tag\r\nEnd Sub\r\n",
       "Public Sub Index{C}()\r\n    {F}.{N}({I}).Tag = {F}.{N}({J}).Tag\r\nEnd Sub\r\n",
       "Public Sub Index{C}()\r\n    {F}.{N}({I}).Tag = {F}.{C}({J}).Tag\r\nEnd Sub\r\n"}};
  return rc::gen::elementOf(kPieces);
}

// A statement line long enough to come near the IDE's limit, naming nothing.
rc::Gen<Piece> GenLongLine() {
  return rc::gen::map(rc::gen::inRange<size_t>(900, 1020), [](size_t width) {
    std::string line = "Private Sub Form_Paint()\r\n    Print \"";
    line += std::string(width - 15, 'w');
    line += "\"\r\nEnd Sub\r\n";
    return Piece{line, line, line};
  });
}

// Procedures of the shapes every rewriter's checks draw from, each of a name of its own and none
// naming a control: the renames leave them as they are.
Piece ShapedProcedures() {
  std::string code;
  const int count = *rc::gen::inRange(0, 3);
  for (int k = 0; k < count; ++k) {
    const Generated g = Renamed(Procedure(), "S" + std::to_string(k));
    for (const std::string& line : g.above) code += line + "\r\n";
    for (const std::string& line : g.lines) code += line + "\r\n";
  }
  return Piece{code, code, code};
}

// The text of pieces as written and as expected after the rename.
struct Texts {
  std::string code;
  std::string expected;
};
Texts Join(const std::vector<Piece>& pieces, bool array) {
  Texts texts;
  for (const Piece& piece : pieces) {
    texts.code += piece.code;
    if (!array) {
      texts.expected += piece.renamed;
    } else {
      texts.expected += piece.arrayRenamed.empty() ? piece.code : piece.arrayRenamed;
    }
  }
  return texts;
}

// Puts an attribute line after each declaration of the named member.
std::string WithAttributes(std::string code, const std::vector<std::string>& members) {
  for (const std::string& member : members) {
    for (size_t at = code.find("Private Sub " + member + "("); at != std::string::npos;
         at = code.find("Private Sub " + member + "(", at + 1)) {
      const size_t eol = code.find("\r\n", at) + 2;
      if (code.compare(at, eol - at, "Private Sub " + member + "(): ") == 0) continue;
      code.insert(eol, "Attribute " + member + ".VB_Description = \"Kept\"\r\n");
    }
  }
  return code;
}

TEST_F(ControlNameTest, ARenameChangesExactlyTheControlsProceduresAndReferences) {
  int run = 0;
  const bool held = rc::check([&] {
    // A control of its own, or one element of the control array cmdArr(0), cmdArr(1).
    const bool array = *rc::gen::arbitrary<bool>();
    const int32_t index = array ? *rc::gen::inRange(0, 2) : 0;
    const std::string oldName =
        array ? std::string("cmdArr") : *rc::gen::element<std::string>("Command1", "Text1");
    // An identifier the IDE takes: at most 40 characters.
    const std::string tail = *rc::gen::container<std::string>(
        *rc::gen::inRange<size_t>(0, 38), rc::gen::element('a', 'b', 'z', 'Q', '0', '7', '_'));
    const std::string newName = "ren" + tail;
    RC_PRE(!vb::EqualsNoCase(newName, oldName));

    const std::string head =
        "Option Explicit\r\n"
        "#If Win32 Then\r\n"
        "Private Declare Function GetTickCount Lib \"kernel32\" () As Long\r\n"
        "#Else\r\n"
        "Private Declare Function GetTickCount Lib \"kernel\" () As Long\r\n"
        "#End If\r\n"
        "Private WithEvents m{C} As VB.CommandButton\r\n";
    const std::string tailCode = "Private Sub Form_Unload(Cancel As Integer)\r\nEnd Sub\r\n";
    std::vector<Piece> pieces = *rc::gen::container<std::vector<Piece>>(
        rc::gen::oneOf(GenFormPiece(), GenFormPiece(), GenFormPiece(), GenLongLine()));
    pieces.insert(pieces.begin() + *rc::gen::inRange<size_t>(0, pieces.size() + 1),
                  ShapedProcedures());
    Texts form = Join(pieces, array);
    form.code = head + form.code + tailCode;
    form.expected = head + form.expected + tailCode;
    Texts module = Join(*rc::gen::container<std::vector<Piece>>(GenModulePiece()), array);

    // Attribute lines of members, hidden from the code: those of the event procedures follow
    // them to their new names, the others stay with the members that keep theirs.
    const std::vector<std::string> attributed = {"Form_Unload", "My{C}_Click", "{C}_Click",
                                                 "{C}_GotFocus"};
    std::vector<std::string> renamedAttributed = attributed;
    if (!array) renamedAttributed = {"Form_Unload", "My{C}_Click", "{N}_Click", "{N}_GotFocus"};
    std::string expectedFile = WithAttributes(form.expected, renamedAttributed);
    form.code = WithAttributes(form.code, attributed);

    const std::string name = "frmCase" + std::to_string(++run);
    auto fill = [&](const std::string& text) {
      return vb::Replace(Fill(text, oldName, newName, name, index), "{f}", vb::UCase(name));
    };
    auto formComponent = Import(fill(form.code), name);
    const std::string moduleName = "modCase" + std::to_string(run);
    const std::string modulePath = File(moduleName + ".bas");
    std::ofstream(modulePath, std::ios::binary)
        << "Attribute VB_Name = \"" << moduleName << "\"\r\n"
        << fill(module.code);
    auto moduleComponent = mProject->VBComponents().Import(modulePath);

    Rename(formComponent, oldName, newName, array ? index : kFirst);
    const std::string after = Code(formComponent);
    const std::string afterModule = Code(moduleComponent);
    const std::string saved = formComponent->FileBytes(File(name + ".frm"));
    mProject->VBComponents().Remove(formComponent);
    mProject->VBComponents().Remove(moduleComponent);
    RC_ASSERT(after + "\r\n" == fill(form.expected));
    RC_ASSERT((afterModule.empty() ? afterModule : afterModule + "\r\n") == fill(module.expected));
    RC_ASSERT(vbide::testing::AttributePlaces(saved) ==
              vbide::testing::AttributePlaces(fill(expectedFile)));
  });
  EXPECT_TRUE(held);
}

}  // namespace
}  // namespace brevanto::testing
