#include "naming/control_name.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/vb/strings.h"
#include "testing/naming_world.h"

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

  // Renames the control on the designer, as the Properties window does, and then the code.
  void Rename(const std::shared_ptr<vbide::VBComponent>& form, const std::string& oldName,
              const std::string& newName) {
    Controls(form).Item(oldName)->Properties().Item("Name").SetValue(newName);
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
      {"references the table does not bound stay", "Command1", "cmdOK",
       "Private Sub Form_Load()\r\n"
       "Command1.Caption = \"at the start of the line\"\r\n"
       "    Show Command1, 2\r\n"
       "    Show(Command1)\r\n"
       "    command1.Caption = \"letter case\"\r\n"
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
      {"a control array", "cmdArr", "cmdAction",
       "Private Sub cmdArr_Click(Index As Integer)\r\n"
       "    cmdArr(Index).Caption = \"pressed\"\r\n"
       "    Me.cmdArr(1).Enabled = False\r\n"
       "End Sub\r\n",
       "Private Sub cmdAction_Click(Index As Integer)\r\n"
       "    cmdArr(Index).Caption = \"pressed\"\r\n"
       "    Me.cmdArr(1).Enabled = False\r\n"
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

// -- Modules of the shapes real forms have ----------------------------------------------------

// One piece of a module: its lines as written and as they must read after the rename. {C} stands
// for the old control name, {N} for the new one. A piece names only procedures of its own, since
// a procedure's name changes wherever the module mentions it.
struct Piece {
  std::string code;
  std::string renamed;
};

std::string Fill(std::string text, const std::string& oldName, const std::string& newName) {
  text = vb::Replace(text, "{C}", oldName);
  return vb::Replace(text, "{N}", newName);
}

rc::Gen<Piece> GenPiece() {
  // Procedures of the control (renamed), of look-alikes (kept), and statements in between.
  static const std::vector<Piece> kPieces = {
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
      // References the delimiters do not catch.
      {"Private Sub Form_Load()\r\n{C}.Visible = True\r\n    Show({C}), {C}, 1\r\nEnd Sub\r\n",
       "Private Sub Form_Load()\r\n{C}.Visible = True\r\n    Show({C}), {C}, 1\r\nEnd Sub\r\n"}};
  return rc::gen::elementOf(kPieces);
}

// A statement line long enough to come near the IDE's limit, naming nothing.
rc::Gen<Piece> GenLongLine() {
  return rc::gen::map(rc::gen::inRange<size_t>(900, 1020), [](size_t width) {
    std::string line = "Private Sub Form_Paint()\r\n    Print \"";
    line += std::string(width - 15, 'w');
    line += "\"\r\nEnd Sub\r\n";
    return Piece{line, line};
  });
}

TEST_F(ControlNameTest, ARenameChangesExactlyTheControlsProceduresAndReferences) {
  int run = 0;
  const bool held = rc::check([&] {
    const std::string oldName = *rc::gen::element<std::string>("Command1", "Text1");
    // An identifier the IDE takes: at most 40 characters.
    const std::string tail = *rc::gen::container<std::string>(
        *rc::gen::inRange<size_t>(0, 38), rc::gen::element('a', 'b', 'z', 'Q', '0', '7', '_'));
    const std::string newName = "ren" + tail;
    RC_PRE(!vb::EqualsNoCase(newName, oldName));

    std::string code =
        "Option Explicit\r\n"
        "#If Win32 Then\r\n"
        "Private Declare Function GetTickCount Lib \"kernel32\" () As Long\r\n"
        "#Else\r\n"
        "Private Declare Function GetTickCount Lib \"kernel\" () As Long\r\n"
        "#End If\r\n"
        "Private WithEvents m{C} As VB.CommandButton\r\n";
    std::string expected = code;
    const auto pieces = *rc::gen::container<std::vector<Piece>>(
        rc::gen::oneOf(GenPiece(), GenPiece(), GenPiece(), GenLongLine()));
    for (const Piece& piece : pieces) {
      code += piece.code;
      expected += piece.renamed;
    }
    code += "Private Sub Form_Unload(Cancel As Integer)\r\nEnd Sub\r\n";
    expected += "Private Sub Form_Unload(Cancel As Integer)\r\nEnd Sub\r\n";
    // Attribute lines of members, hidden from the code, stay with the members that keep their
    // names.
    for (const char* member : {"Form_Unload", "My{C}_Click"}) {
      const std::string declaration = std::string("Private Sub ") + member;
      const size_t at = code.find(declaration);
      if (at != std::string::npos) {
        const size_t eol = code.find("\r\n", at) + 2;
        code.insert(eol, std::string("Attribute ") + member + ".VB_Description = \"Kept\"\r\n");
      }
    }
    code = Fill(code, oldName, newName);
    expected = Fill(expected, oldName, newName);

    const std::string name = "frmCase" + std::to_string(++run);
    auto form = Import(code, name);
    const std::string before = Code(form);
    Rename(form, oldName, newName);
    const std::string after = Code(form);
    const std::string saved = form->FileBytes(File(name + ".frm"));
    mProject->VBComponents().Remove(form);
    RC_ASSERT(after + "\r\n" == expected);
    RC_ASSERT(form->CodeModule()->Dirty() == (after != before));
    RC_ASSERT(vb::Split(saved, "VB_Description").size() ==
              vb::Split(code, "VB_Description").size());
  });
  EXPECT_TRUE(held);
}

}  // namespace
}  // namespace brevanto::testing
