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
#include "testing/vb_compiles.h"
#include "testing/vb_files.h"
#include "testing/vb_shapes.h"

namespace brevanto::testing {
namespace {

// The controls the cases rename and their look-alikes: a button, one whose name begins with the
// button's, a text box, a timer named like the VBA function, a control array of two buttons, and
// a control array of one text box named ME, as real forms have.
const std::vector<vbide::testing::DesignerControl>& CaseControls() {
  static const std::vector<vbide::testing::DesignerControl> controls = {
      {"VB.CommandButton", "Command1", -1, {"Height          =   495"}},
      {"VB.CommandButton", "Command11", -1, {"Height          =   495"}},
      {"VB.TextBox", "Text1", -1, {"Height          =   495"}},
      {"VB.Timer", "Timer", -1, {"Height          =   495"}},
      {"VB.CommandButton", "cmdArr", 0, {"Height          =   495"}},
      {"VB.CommandButton", "cmdArr", 1, {"Height          =   495"}},
      {"VB.TextBox", "ME", 0, {"Height          =   315"}}};
  return controls;
}

// A form of those controls with its code; `objects` and `controls` in place of the Object lines
// (none) and the controls' blocks.
std::string FormFile(const std::string& name, const std::string& code,
                     const std::string& objects = "", std::string controls = "") {
  if (controls.empty())
    for (const auto& control : CaseControls())
      controls += vbide::testing::ControlBlock(control, "   ");
  return "VERSION 5.00\r\n" + objects + "Begin VB.Form " + name +
         " \r\n"
         "   Caption         =   \"Form1\"\r\n"
         "   ClientHeight    =   3195\r\n" +
         controls +
         "End\r\n"
         "Attribute VB_Name = \"" +
         name +
         "\"\r\n"
         "Attribute VB_GlobalNameSpace = False\r\n"
         "Attribute VB_Creatable = False\r\n"
         "Attribute VB_PredeclaredId = True\r\n"
         "Attribute VB_Exposed = False\r\n" +
         code;
}

class ControlNameTest : public NamingTest {
 protected:
  // A form of the project read from its file, as the IDE opens it.
  std::shared_ptr<vbide::VBComponent> Import(const std::string& code,
                                             const std::string& name = "frmCase",
                                             const vbide::testing::LinkedDesigner& designer = {}) {
    const std::string path = File(name + ".frm");
    std::ofstream(path, std::ios::binary)
        << FormFile(name, code, designer.objects, designer.written);
    return mProject->VBComponents().Import(path);
  }

  // A standard module of the project read from its file.
  std::shared_ptr<vbide::VBComponent> ImportModule(const std::string& name,
                                                   const std::string& code) {
    const std::string path = File(name + ".bas");
    std::ofstream(path, std::ios::binary) << "Attribute VB_Name = \"" << name << "\"\r\n" << code;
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
      // A bare Me is the form; the control named ME is ME(i) or a member of the form.
      {"a control named Me", "ME", "txtMask",
       "Private Sub ME_Change(Index As Integer)\r\n"
       "    Me.Caption = ME(Index).Text\r\n"
       "    Me.ME(0).SelStart = 0: Me!ME(0).Tag = Me.Tag\r\n"
       "    With Me\r\n"
       "        .ME(0).Locked = .Enabled\r\n"
       "    End With\r\n"
       "    Set mForm = Me: Unload Me ' ME is the form here\r\n"
       "    frmCase.ME(0).Tag = ME_Count\r\n"
       "End Sub\r\n",
       "Private Sub txtMask_Change(Index As Integer)\r\n"
       "    Me.Caption = txtMask(Index).Text\r\n"
       "    Me.txtMask(0).SelStart = 0: Me!txtMask(0).Tag = Me.Tag\r\n"
       "    With Me\r\n"
       "        .txtMask(0).Locked = .Enabled\r\n"
       "    End With\r\n"
       "    Set mForm = Me: Unload Me ' ME is the form here\r\n"
       "    frmCase.txtMask(0).Tag = ME_Count\r\n"
       "End Sub\r\n"},
      // Variables of the form's class name its controls as the form's name does, where they
      // are in scope.
      {"variables of the form's class", "Text1", "txtName",
       "Private fMain As frmCase\r\n"
       "Private WithEvents fEvents As frmCase\r\n"
       "Private Sub Form_Load()\r\n"
       "    Dim fNew As New frmCase, fOther As Form\r\n"
       "    fMain.Text1.Text = fNew.Text1.Text\r\n"
       "    fEvents.Text1.Tag = fOther.Text1.Tag\r\n"
       "End Sub\r\n"
       "Private Sub Fill(ByVal fShown As frmCase, _\r\n"
       "        ByVal fMain As Object)\r\n"
       "    fShown.Text1.Text = fMain.Text1.Text: fNew.Text1.Text = \"\"\r\n"
       "End Sub\r\n",
       "Private fMain As frmCase\r\n"
       "Private WithEvents fEvents As frmCase\r\n"
       "Private Sub Form_Load()\r\n"
       "    Dim fNew As New frmCase, fOther As Form\r\n"
       "    fMain.txtName.Text = fNew.txtName.Text\r\n"
       "    fEvents.txtName.Tag = fOther.Text1.Tag\r\n"
       "End Sub\r\n"
       "Private Sub Fill(ByVal fShown As frmCase, _\r\n"
       "        ByVal fMain As Object)\r\n"
       "    fShown.txtName.Text = fMain.Text1.Text: fNew.Text1.Text = \"\"\r\n"
       "End Sub\r\n"},
      {"a member of a Type named like the control", "Text1", "txtName",
       "Private Type TRow\r\n"
       "    Text1 As String\r\n"
       "    Text1Count As Long\r\n"
       "End Type\r\n"
       "Private Sub Form_Load()\r\n"
       "    Dim r As TRow\r\n"
       "    r.Text1 = Text1.Text\r\n"
       "    With r\r\n"
       "        .Text1 = Text1.Tag\r\n"
       "    End With\r\n"
       "End Sub\r\n",
       "Private Type TRow\r\n"
       "    Text1 As String\r\n"
       "    Text1Count As Long\r\n"
       "End Type\r\n"
       "Private Sub Form_Load()\r\n"
       "    Dim r As TRow\r\n"
       "    r.Text1 = txtName.Text\r\n"
       "    With r\r\n"
       "        .Text1 = txtName.Tag\r\n"
       "    End With\r\n"
       "End Sub\r\n"},
      // As the IDE's own rename does not, the add-in reads comments as text: a name between the
      // delimiters changes there too. A string literal keeps its text, a message the program
      // shows.
      {"comments and string literals", "Text1", "txtName",
       "' Text1 holds the name.\r\n"
       "Private Sub Form_Load()\r\n"
       "    MsgBox \"Type into Text1.\"\r\n"
       "    MsgBox \"Text1 alone\"\r\n"
       "End Sub\r\n",
       "' txtName holds the name.\r\n"
       "Private Sub Form_Load()\r\n"
       "    MsgBox \"Type into Text1.\"\r\n"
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

// A public variable of the form's class in a standard module, or a public Function or Property
// Get that answers the form's class, names the form's controls in every module; a private one
// only in its own module, a local one only in its procedure.
TEST_F(ControlNameTest, VariablesOfTheFormsClassNameItsControlsWhereverTheyAreSeen) {
  auto form = Import("Private Sub Form_Load()\r\n    Text1.Text = \"\"\r\nEnd Sub\r\n");
  auto globals = ImportModule("modGlobals",
                              "Public gCase As frmCase, gCount As Long\r\n"
                              "Private mCase As frmCase\r\n"
                              "Public Function MainForm() As frmCase\r\n"
                              "    Set MainForm = gCase\r\n"
                              "End Function\r\n"
                              "Private Property Get OwnCase() As frmCase\r\n"
                              "End Property\r\n"
                              "Public Sub Reset()\r\n"
                              "    mCase.Text1.Text = \"\"\r\n"
                              "    OwnCase.Text1.Tag = MainForm.Text1.Tag\r\n"
                              "End Sub\r\n");
  auto use = ImportModule("modUse",
                          "Public Sub Fill()\r\n"
                          "    Dim fCase As New frmCase\r\n"
                          "    gCase.Text1.Text = fCase.Text1.Text\r\n"
                          "    mCase.Text1.Text = \"\"\r\n"
                          "End Sub\r\n"
                          "Public Sub Other()\r\n"
                          "    fCase.Text1.Tag = 1\r\n"
                          "    MainForm.Text1.Tag = OwnCase.Text1.Tag\r\n"
                          "    MainForm().Text1.Tag = gCase().Text1 & Nth(1).Text1\r\n"
                          "End Sub\r\n"
                          "Public Sub Third()\r\n"
                          "    With MainForm()\r\n"
                          "        .Text1.Tag = 1\r\n"
                          "    End With\r\n"
                          "    With _\r\n"
                          "        MainForm\r\n"
                          "        !Text1.Tag = 2\r\n"
                          "    End With\r\n"
                          "    With Nth(1)\r\n"
                          "        .Text1.Tag = 3\r\n"
                          "    End With\r\n"
                          "End Sub\r\n");
  Rename(form, "Text1", "txtName");
  EXPECT_EQ(Code(globals),
            "Public gCase As frmCase, gCount As Long\r\n"
            "Private mCase As frmCase\r\n"
            "Public Function MainForm() As frmCase\r\n"
            "    Set MainForm = gCase\r\n"
            "End Function\r\n"
            "Private Property Get OwnCase() As frmCase\r\n"
            "End Property\r\n"
            "Public Sub Reset()\r\n"
            "    mCase.txtName.Text = \"\"\r\n"
            "    OwnCase.txtName.Tag = MainForm.txtName.Tag\r\n"
            "End Sub");
  EXPECT_EQ(Code(use),
            "Public Sub Fill()\r\n"
            "    Dim fCase As New frmCase\r\n"
            "    gCase.txtName.Text = fCase.txtName.Text\r\n"
            "    mCase.Text1.Text = \"\"\r\n"
            "End Sub\r\n"
            "Public Sub Other()\r\n"
            "    fCase.Text1.Tag = 1\r\n"
            "    MainForm.txtName.Tag = OwnCase.Text1.Tag\r\n"
            "    MainForm().txtName.Tag = gCase().Text1 & Nth(1).Text1\r\n"
            "End Sub\r\n"
            "Public Sub Third()\r\n"
            "    With MainForm()\r\n"
            "        .txtName.Tag = 1\r\n"
            "    End With\r\n"
            "    With _\r\n"
            "        MainForm\r\n"
            "        !txtName.Tag = 2\r\n"
            "    End With\r\n"
            "    With Nth(1)\r\n"
            "        .Text1.Tag = 3\r\n"
            "    End With\r\n"
            "End Sub");
}

// -- Names the code cannot take ------------------------------------------------------------------

// A form whose code declares names a new name may collide with, and a module whose public names
// the form's code uses.
constexpr const char* kCollisionForm =
    "Option Explicit\r\n"
    "Private mCount As Long, mKind As EKind\r\n"
    "Event Changed()\r\n"
    "Private Enum EMode\r\n"
    "    emQuick = 1\r\n"
    "    emRed = vbRed\r\n"
    "End Enum\r\n"
    "Private Type TRow\r\n"
    "    nCount As Long\r\n"
    "    sCode As String * kLen\r\n"
    "    Mid As Long\r\n"
    "End Type\r\n"
    "Private Sub Text1_Change()\r\n"
    "    Dim sLocal As String\r\n"
    "    sLocal = Text1.Text\r\n"
    "    Helper\r\n"
    "    gTotal = gTotal + esOpen + EState.esOpen\r\n"
    "End Sub\r\n"
    "Private Sub DoWork(ByVal nTimes As Long)\r\n"
    "    Dim sOther As String, r As TRow\r\n"
    "    sOther = Format$(Val(sOther), \"0.00\") & App.Title & VBA.Left$(sOther, 1)\r\n"
    "    modHelpers.Helper\r\n"
    "    Dim gSum As Long: gSum = nTimes + r.nCount\r\n"
    "    Dim c As New Collection\r\n"
    "    If TypeOf c Is Class1 Then Open \"a\" For Input As gFile\r\n"
    "End Sub\r\n"
    "Private Sub cmdArr_Click(Index As Integer)\r\n"
    "    cmdArr(Index).Tag = Text1.Text\r\n"
    "End Sub\r\n"
    "Private Sub txtOld_Change()\r\n"
    "End Sub\r\n"
    "Private Sub Form_Load()\r\n"
    "    Dim txtName As String\r\n"
    "    txtName = Me.Text1.Text & frmCase!Text1.Tag\r\n"
    "    With Me\r\n"
    "        txtName = .Text1.Text\r\n"
    "    End With\r\n"
    "End Sub\r\n"
    "Private Sub Timer_Timer()\r\n"
    "    Timer.Enabled = False\r\n"
    "End Sub\r\n";

constexpr const char* kHelpers =
    "Option Explicit\r\n"
    "Public gTotal As Long, gSum As Long, gFile As Integer\r\n"
    "Public Const kLen As Long = 8\r\n"
    "Public Enum EState\r\n"
    "    esOpen\r\n"
    "End Enum\r\n"
    "Public Enum EKind\r\n"
    "    ekOne\r\n"
    "End Enum\r\n"
    "Public Sub Helper()\r\n"
    "End Sub\r\n"
    "Public Sub Unused()\r\n"
    "End Sub\r\n";

struct NameCase {
  const char* what;
  const char* control;
  int32_t index;  // of the element renamed; -1 outside an array
  std::string newName;
  std::string message;  // empty: the name is taken and the question asked
};

// Renamed in the Properties window, a control whose new name the code cannot take gets its old
// name back, the person is told what bears the name, and no file changes; the question is asked
// only of a name the code can take.
TEST_F(ControlNameTest, ANameTheCodeCannotTakeIsRefusedBeforeAnythingChanges) {
  const std::string cyrillic = "\xD0\x98\xD0\xBC\xD1\x8F";  // Имя
  // The refusal of a name the form's code uses: where, and what bears the name.
  auto used = [](const std::string& name, int line, const std::string& where,
                 const std::string& text, const std::string& what) {
    return "The code of the \"frmCase\" component uses \"" + name + "\" on line " +
           std::to_string(line) + " in " + where + ": " + text + ". " + what +
           " The control \"Text1\" would take its place there and keeps its name. Choose another "
           "name.";
  };
  const std::string sums = "gTotal = gTotal + esOpen + EState.esOpen";
  const std::string formats =
      "sOther = Format$(Val(sOther), \"0.00\") & App.Title & VBA.Left$(sOther, 1)";
  const std::vector<NameCase> cases = {
      {"characters the code page cannot hold", "Text1", -1, cyrillic,
       "The characters \"" + cyrillic +
           "\" of the field: \"Name\" can not be written in the code page of the modules (code "
           "page 1252). Use other characters."},
      {"a procedure of the form", "Text1", -1, "DoWork",
       "The \"DoWork\" member already exists in the \"frmCase\" component. Choose another name."},
      {"a variable of the form, in another letter case", "Text1", -1, "MCOUNT",
       "The \"MCOUNT\" member already exists in the \"frmCase\" component. Choose another name."},
      {"an event the form declares without Public", "Text1", -1, "changed",
       "The \"changed\" member already exists in the \"frmCase\" component. Choose another "
       "name."},
      {"a variable of a procedure that refers to the control", "Text1", -1, "sLocal",
       "The \"sLocal\" variable already exists in the \"Text1_Change\" procedure of the "
       "\"frmCase\" component, which refers to the control \"Text1\". Choose another name."},
      {"a public procedure of a module that the form calls", "Text1", -1, "Helper",
       used("Helper", 16, "the \"Text1_Change\" procedure", "Helper",
            "\"Helper\" is declared in the \"modHelpers\" component.")},
      {"a public variable of a module that the form uses", "Text1", -1, "gTotal",
       used("gTotal", 17, "the \"Text1_Change\" procedure", sums,
            "\"gTotal\" is declared in the \"modHelpers\" component.")},
      {"a member of an enum of the form", "Text1", -1, "emQuick",
       "The \"emQuick\" member already exists in the \"frmCase\" component. Choose another "
       "name."},
      {"a member of a public enum of a module that the form uses", "Text1", -1, "ESOPEN",
       used("esOpen", 17, "the \"Text1_Change\" procedure", sums,
            "\"esOpen\" is declared in the \"modHelpers\" component.")},
      {"an element of a control array", "cmdArr", 1, "doWork",
       "The \"doWork\" member already exists in the \"frmCase\" component. Choose another name."},
      {"an event procedure the rename would write that a procedure left over bears", "Text1", -1,
       "TXTOLD",
       "The \"txtOld_Change\" member already exists in the \"frmCase\" component. Choose another "
       "name."},
      {"a procedure left over that would handle the events of an element whose array keeps "
       "its own",
       "cmdArr", 1, "txtOld",
       "The \"txtOld_Change\" procedure of the \"frmCase\" component would handle an event of the "
       "control \"cmdArr\" named \"txtOld\". The control \"cmdArr\" keeps its name. Choose "
       "another name."},
      {"a parameter of a procedure that does not refer to the control", "Text1", -1, "nTimes", ""},
      {"a variable of a procedure that does not refer to the control", "Command1", -1, "sLocal",
       ""},
      {"a variable of a procedure that names the control only after the form", "Text1", -1,
       "txtName", ""},
      {"a public procedure of a module that the form does not use", "Text1", -1, "Unused", ""},
      {"a component of the project that the form names", "Text1", -1, "MODHELPERS",
       used("modHelpers", 22, "the \"DoWork\" procedure", "modHelpers.Helper",
            "\"modHelpers\" is a component of this project.")},
      {"a component of the project that the form names only as a type", "Text1", -1, "Class1", ""},
      {"a public enum of a module that the form names only as a type", "Text1", -1, "EKind", ""},
      {"a class of the VBA library that the form names only as a type", "Text1", -1, "Collection",
       ""},
      {"a public variable of a module that the form uses after the As of Open", "Text1", -1,
       "gFile",
       used("gFile", 25, "the \"DoWork\" procedure",
            "If TypeOf c Is Class1 Then Open \"a\" For Input As gFile",
            "\"gFile\" is declared in the \"modHelpers\" component.")},
      {"a function of the VBA library that the form calls", "Text1", -1, "val",
       used("Val", 21, "the \"DoWork\" procedure", formats,
            "\"Val\" is a function of the VBA library.")},
      {"a function the form calls with a type suffix", "Text1", -1, "FORMAT",
       used("Format", 21, "the \"DoWork\" procedure", formats,
            "\"Format\" is a function of the VBA library.")},
      {"an object of the VB library that the form uses", "Text1", -1, "App",
       used("App", 21, "the \"DoWork\" procedure", formats,
            "\"App\" is an object of the VB library.")},
      {"a library that the form names qualifying its function", "Text1", -1, "vba",
       used("VBA", 21, "the \"DoWork\" procedure", formats,
            "\"VBA\" is the name of the VBA library.")},
      {"a function of the libraries that the form does not call, the name of a member of its "
       "Type",
       "Text1", -1, "Mid", ""},
      {"a constant of the VBA library that an enum of the form takes as a member's value", "Text1",
       -1, "VBRED",
       used("vbRed", 6, "the declarations", "emRed = vbRed",
            "\"vbRed\" is a constant of the VBA library.")},
      {"a public constant of a module that a Type of the form takes as a length", "Text1", -1,
       "klen",
       used("kLen", 10, "the declarations", "sCode As String * kLen",
            "\"kLen\" is declared in the \"modHelpers\" component.")},
      {"a public enum of a module that the form names qualified", "Text1", -1, "estate",
       used("EState", 17, "the \"Text1_Change\" procedure", sums,
            "\"EState\" is declared in the \"modHelpers\" component.")},
      {"a Type of the form", "Text1", -1, "TRow", ""},
      {"a public variable of a module that the form uses only as a variable of a procedure "
       "that does not refer to the control",
       "Text1", -1, "gSum", ""},
      {"the name of a control named like a function of the libraries, in another letter case",
       "Timer", -1, "TIMER", ""},
  };
  auto helpers = ImportModule("modHelpers", kHelpers);
  mProject->VBComponents().Add(vbide::vbext_ct_ClassModule);
  auto& connect = Connected();
  Opened opened([](const std::string&) {});
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto form = Import(kCollisionForm);
    const std::string path = File("frmCase.frm");
    const std::string before = form->FileBytes(path);
    std::shared_ptr<vbide::VBControl> control;
    for (const auto& each : Controls(form))
      if (each->Name() == c.control && each->Index() == c.index) control = each;
    ASSERT_TRUE(control);
    const int offers = connect.renameOffers;
    const size_t questions = opened.forms.size();
    if (c.message.empty()) {
      forms::User::Get().ForForm("frmControlName").Press("btmYes");
    } else {
      AnswerOk();
    }
    control->Properties().Item("Name").SetValue(c.newName);
    // Taking the old name back is a rename too, which the flag keeps from asking anything.
    EXPECT_EQ(connect.renameOffers, offers + (c.message.empty() ? 1 : 2));
    EXPECT_FALSE(connect.flag);
    if (c.message.empty()) {
      EXPECT_TRUE(TakeBoxes().empty());
      EXPECT_EQ(control->Name(), c.newName);
      EXPECT_NE(Code(form).find(c.newName), std::string::npos);
    } else {
      EXPECT_EQ(TakeBoxes(), std::vector<std::string>{c.message});
      EXPECT_EQ(opened.forms.size(), questions);
      EXPECT_EQ(control->Name(), c.control);
      EXPECT_EQ(control->Index(), c.index);
      EXPECT_EQ(form->FileBytes(path), before);
      EXPECT_FALSE(form->CodeModule()->Dirty());
    }
    EXPECT_EQ(Code(helpers) + "\r\n", kHelpers);
    mProject->VBComponents().Remove(form);
  }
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

// Every token of the code of a kind (names, or string literals), outside comments.
std::vector<std::string> CodeTokens(const std::string& text, vb::code::TokenKind kind) {
  std::vector<std::string> tokens;
  vb::code::PhysicalLines lines(text);
  std::string_view line;
  vb::code::Carry carry;
  while (lines.Next(line)) {
    vb::code::Scanner scanner(line, carry);
    vb::code::Token token;
    while (scanner.Next(token))
      if (token.kind == kind) tokens.emplace_back(token.text);
    carry = scanner.CarryOut();
  }
  return tokens;
}

// Every name token of the code outside strings and comments.
std::vector<std::string> CodeNames(const std::string& text) {
  return CodeTokens(text, vb::code::TokenKind::Name);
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
            "    MsgBox \"Nothing found for Text2.\", , mFinder.Text2\r\n"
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

// A statement line long enough to come near the IDE's limit, naming nothing.
rc::Gen<RenamePiece> GenLongLine() {
  return rc::gen::map(rc::gen::inRange<size_t>(900, 1020), [](size_t width) {
    std::string line = "Private Sub Form_Paint()\r\n    Print \"";
    line += std::string(width - 15, 'w');
    line += "\"\r\nEnd Sub\r\n";
    return RenamePiece{line, line, line};
  });
}

// Procedures of the shapes every rewriter's checks draw from, each of a name of its own and none
// naming a control: the renames leave them as they are.
RenamePiece ShapedProcedures() {
  std::string code;
  const int count = *rc::gen::inRange(0, 3);
  for (int k = 0; k < count; ++k) {
    const Generated g = Renamed(Procedure(), "S" + std::to_string(k));
    for (const std::string& line : g.above) code += line + "\r\n";
    for (const std::string& line : g.lines) code += line + "\r\n";
  }
  return RenamePiece{code, code, code};
}

// The text of pieces as written and as expected after the rename.
struct Texts {
  std::string code;
  std::string expected;
};
Texts Join(const std::vector<RenamePiece>& pieces, bool array) {
  Texts texts;
  for (const RenamePiece& piece : pieces) {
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

// Each component of the project as it is, to find that a refused rename changed nothing.
struct Snapshot {
  std::vector<std::string> code, files;
  bool operator==(const Snapshot&) const = default;
};

// The names a control may be given that the code already uses: every name of the code (alone,
// after an object, a label, a type), the objects whose events its procedures handle (Form of
// Form_Load), the words of the forms in which code names a control, and the texts of its string
// literals (Case "Other" of Select Case ActiveControl.Name); each an identifier the IDE takes,
// and no control of the designer's nor the form's own name.
std::vector<std::string> NamesTheCodeUses(const std::vector<std::string>& texts,
                                          const vbide::VBComponent& form) {
  std::vector<std::string> names = {"Controls", "ActiveControl", "Item", "Name", "CallByName"};
  for (const std::string& text : texts) {
    for (std::string name : CodeNames(text)) {
      if (name.front() == '[') name = name.substr(1, name.size() - 2);
      if (!vb::code::IsNameChar(name.back())) name.pop_back();
      const size_t underscore = name.rfind('_');
      if (underscore != std::string::npos && underscore > 0)
        names.push_back(name.substr(0, underscore));
      names.push_back(name);
    }
    vb::code::PhysicalLines lines(text);
    std::string_view line;
    while (lines.Next(line))
      if (const std::string_view label = vb::code::LabelOf(line); !label.empty())
        names.emplace_back(label);
    for (const std::string& literal : CodeTokens(text, vb::code::TokenKind::String))
      if (literal.size() > 2 && literal.back() == '"')
        names.push_back(literal.substr(1, literal.size() - 2));
  }
  std::erase_if(names, [&](const std::string& name) {
    if (name.empty() || name.size() > 40 || !vb::code::IsNameStart(name[0]) ||
        static_cast<unsigned char>(name[0]) >= 0x80 || vb::code::IsReservedWord(name) ||
        vb::EqualsNoCase(name, form.Name()))
      return true;
    for (const char c : name)
      if (!vb::code::IsNameChar(c) || static_cast<unsigned char>(c) >= 0x80) return true;
    for (const auto& control : form.Designer()->VBControls())
      if (vb::EqualsNoCase(control->Name(), name)) return true;
    return false;
  });
  return names;
}

TEST_F(ControlNameTest, ARenameChangesExactlyTheControlsProceduresAndReferences) {
  auto& connect = Connected();
  int run = 0;
  const bool held = rc::check([&] {
    // A control of its own, one element of the control array cmdArr(0), cmdArr(1), or the one
    // element of the array ME(0).
    const int what = *rc::gen::inRange(0, 3);
    const bool array = what == 1;
    const bool keywordMe = what == 2;
    const int32_t index = array ? *rc::gen::inRange(0, 2) : 0;
    const std::string oldName = array ? std::string("cmdArr")
                                : keywordMe
                                    ? std::string("ME")
                                    : *rc::gen::element<std::string>("Command1", "Text1", "Timer");

    const std::string tailCode = "Private Sub Form_Unload(Cancel As Integer)\r\nEnd Sub\r\n";
    auto formPiece =
        keywordMe ? rc::gen::oneOf(RenameMePiece(), RenameAnyControlPiece())
                  : rc::gen::oneOf(RenameFormPiece(), RenameFormPiece(), RenameAnyControlPiece());
    std::vector<RenamePiece> pieces = *rc::gen::container<std::vector<RenamePiece>>(
        rc::gen::oneOf(formPiece, formPiece, formPiece, GenLongLine()));
    pieces.insert(pieces.begin() + *rc::gen::inRange<size_t>(0, pieces.size() + 1),
                  ShapedProcedures());
    pieces.insert(pieces.begin() + *rc::gen::inRange<size_t>(0, pieces.size() + 1),
                  RenameFormProcedures(keywordMe));
    pieces.insert(pieces.begin() + *rc::gen::inRange<size_t>(0, pieces.size() + 1),
                  RenameLibraryProcedure());
    Texts form = Join(pieces, array);
    const std::string head = RenameFormHead(keywordMe);
    form.code = head + form.code + tailCode;
    form.expected = head + form.expected + tailCode;
    Texts module = Join(*rc::gen::container<std::vector<RenamePiece>>(RenameModulePiece()), array);
    module.code = RenameModuleScopeHead() + RenameModuleHead() + module.code;
    module.expected = RenameModuleScopeHead() + RenameModuleHead() + module.expected;

    // Attribute lines of members, hidden from the code: those of the event procedures follow
    // them to their new names, the others stay with the members that keep theirs.
    const std::vector<std::string> attributed = {"Form_Unload", "My{C}_Click", "{C}_Click",
                                                 "{C}_GotFocus"};
    std::vector<std::string> renamedAttributed = attributed;
    if (!array) renamedAttributed = {"Form_Unload", "My{C}_Click", "{N}_Click", "{N}_GotFocus"};
    std::string expectedFile = WithAttributes(form.expected, renamedAttributed);
    form.code = WithAttributes(form.code, attributed);

    const std::string name = "frmCase" + std::to_string(++run);
    RenameNames names{oldName, "", name, index, oldName, ""};
    if (array) {
      names.reference = oldName + "(" + std::to_string(index) + ")";
    } else if (keywordMe) {
      names.reference = oldName + "(0)";
    }
    auto fill = [&](const std::string& text) { return FillRename(text, names); };
    // On the designer, the control stands on an SSTab's tab, and other controls name it.
    const vbide::testing::LinkedDesigner designer =
        vbide::testing::LinkedControls(CaseControls(), oldName, array || keywordMe ? index : -1);
    auto formComponent = Import(fill(form.code), name, designer);
    auto moduleComponent = ImportModule("modCase" + std::to_string(run), fill(module.code));
    struct Gone {
      vbide::VBComponents& components;
      std::shared_ptr<vbide::VBComponent> form, module;
      ~Gone() {
        components.Remove(form);
        components.Remove(module);
      }
    } gone{mProject->VBComponents(), formComponent, moduleComponent};

    // The new name: a name the code already gives something, or takes from the libraries or the
    // project's public Enums; one the code names only where the control cannot hide it; an
    // identifier the IDE takes, at most 40 characters; any name the code uses, or a word of the
    // forms in which code names a control; all in any letter case. Or the control's own name in
    // another letter case, which hides nothing even where the name is the libraries' (Timer); ME
    // in another letter case is the keyword, which no control takes.
    enum class Draw { Colliding, ScopeFree, Fresh, CaseOnly, Used };
    std::vector<Draw> draws = {Draw::Colliding, Draw::Colliding, Draw::ScopeFree, Draw::Fresh,
                               Draw::Fresh,     Draw::Used,      Draw::Used,      Draw::Used};
    if (!keywordMe) draws.push_back(Draw::CaseOnly);
    const Draw draw = *rc::gen::elementOf(draws);
    auto anyCase = [](std::string text) {
      for (char& c : text)
        if (vb::code::IsNameStart(c) && *rc::gen::arbitrary<bool>())
          c = static_cast<char>(c ^ 0x20);
      return text;
    };
    std::string newName;
    switch (draw) {
      case Draw::CaseOnly:
        newName = anyCase(oldName);
        break;
      case Draw::Colliding: {
        std::vector<std::string> colliding = CollidingNames();
        colliding.insert(colliding.end(), LibraryCollidingNames().begin(),
                         LibraryCollidingNames().end());
        newName = anyCase(*rc::gen::elementOf(colliding));
        break;
      }
      case Draw::ScopeFree:
        newName = anyCase(*rc::gen::elementOf(ScopeFreeNames(keywordMe)));
        break;
      case Draw::Fresh:
        newName = "ren" + *rc::gen::container<std::string>(
                              *rc::gen::inRange<size_t>(0, 38),
                              rc::gen::element('a', 'b', 'z', 'Q', '0', '7', '_'));
        break;
      case Draw::Used:
        newName = anyCase(*rc::gen::elementOf(
            NamesTheCodeUses({Code(formComponent), Code(moduleComponent)}, *formComponent)));
        break;
    }
    const bool caseOnly = draw == Draw::CaseOnly;
    const bool differs = caseOnly ? newName != oldName : !vb::EqualsNoCase(newName, oldName);
    RC_PRE(differs);
    names.newName = newName;
    names.renamedReference =
        array || keywordMe ? newName + names.reference.substr(oldName.size()) : newName;

    // Whether every name of the project binds as before once the rename has written what it
    // must: the rename is taken exactly then. A whole control array that takes the new name
    // is the same array under it.
    std::vector<testkit::ModuleCode> project = ProjectCode(*mProject);
    std::vector<std::string> bound = testkit::NameBindings(project, mProject->Name());
    if (!array) {
      const std::string wasArray = "array " + name + ":" + vb::LCase(oldName);
      for (std::string& binding : bound) {
        const size_t at = binding.find(wasArray);
        const size_t end = at + wasArray.size();
        if (at != std::string::npos && (end == binding.size() || binding[end] == '('))
          binding.replace(at, wasArray.size(), "array " + name + ":" + vb::LCase(newName));
      }
    }
    for (testkit::ModuleCode& each : project) {
      if (each.name == name) {
        each.code = fill(form.expected);
        each.code.resize(each.code.size() - 2);
        for (auto& control : each.controls)
          if (vb::EqualsNoCase(control.name, oldName) && (!array || control.index == index))
            control.name = newName;
      }
      if (each.name == moduleComponent->Name()) {
        each.code = fill(module.expected);
        each.code.resize(each.code.size() - 2);
      }
    }
    const std::vector<std::string> boundAfter = testkit::NameBindings(project, mProject->Name());
    const bool taken = bound == boundAfter;
    RC_LOG() << "renamed " << oldName << " to " << newName << "\n";
    // Where a name would bind otherwise, for the report of a failure.
    for (size_t i = 0; i < std::min(bound.size(), boundAfter.size()); ++i) {
      if (bound[i] == boundAfter[i]) continue;
      RC_LOG() << "binds otherwise: " << bound[i] << " -> " << boundAfter[i] << "\n";
      break;
    }
    if (bound.size() != boundAfter.size())
      RC_LOG() << "names: " << bound.size() << " -> " << boundAfter.size() << "\n";
    // The draws that say it beforehand agree.
    if (draw == Draw::Colliding) RC_ASSERT(!taken);
    if (draw == Draw::ScopeFree || draw == Draw::Fresh || caseOnly) RC_ASSERT(taken);

    const std::string formPath = File(name + ".frm");
    auto snapshot = [&] {
      return Snapshot{{Code(formComponent), Code(moduleComponent)},
                      {formComponent->FileBytes(formPath),
                       moduleComponent->FileBytes(File("modCase" + std::to_string(run) + ".bas"))}};
    };
    const Snapshot before = snapshot();

    // Renamed in the Properties window: the question is answered Yes, or the refusal is read.
    std::shared_ptr<vbide::VBControl> control;
    for (const auto& each : Controls(formComponent))
      if (vb::EqualsNoCase(each->Name(), oldName) && (!array || each->Index() == index))
        control = each;
    RC_ASSERT(control != nullptr);
    TakeBoxes();
    // The IDE reads a control named ME from the file but does not give the name back: a refused
    // name stays, and the person is told so as well.
    const bool kept = !taken && keywordMe;
    if (!taken) {
      AnswerOk(kept ? 2 : 1);
    } else {
      forms::User::Get().ForForm("frmControlName").Press("btmYes");
    }
    control->Properties().Item("Name").SetValue(newName);
    const std::vector<std::string> boxes = TakeBoxes();
    for (const std::string& box : boxes) RC_LOG() << box << "\n";
    RC_ASSERT(!connect.flag);
    if (!taken) {
      RC_ASSERT(boxes.size() == (kept ? 2u : 1u));
      // The message names what bears the name or the use, as it is spelled there or typed.
      RC_ASSERT(vb::LCase(boxes[0]).find(vb::LCase(newName)) != std::string::npos);
      if (kept) {
        RC_ASSERT(control->Name() == newName);
        RC_ASSERT(snapshot().code == before.code);
      } else {
        RC_ASSERT(control->Name() == oldName);
        RC_ASSERT(snapshot() == before);
      }
      return;
    }
    RC_ASSERT(boxes.empty());
    const std::string after = Code(formComponent);
    const std::string afterModule = Code(moduleComponent);
    RC_ASSERT(after + "\r\n" == fill(form.expected));
    RC_ASSERT(afterModule + "\r\n" == fill(module.expected));
    RC_ASSERT(testkit::CompileProblems(after).empty());
    RC_ASSERT(testkit::CompileProblems(afterModule).empty());
    RC_ASSERT(testkit::NameBindings(ProjectCode(*mProject), mProject->Name()) == boundAfter);
    // A member's attribute lines name it as VB reads names, without regard to case.
    auto places = [&](const std::string& file) {
      auto found = vbide::testing::AttributePlaces(file);
      if (caseOnly) {
        for (auto& [statement, attribute] : found) {
          statement = vb::LCase(statement);
          attribute = vb::LCase(attribute);
        }
      }
      return found;
    };
    RC_ASSERT(places(formComponent->FileBytes(formPath)) == places(fill(expectedFile)));
    // Every property of the designer that names the control names it by its new name.
    const std::string saved = formComponent->FileBytes(formPath);
    const std::string linked =
        FormFile(name, "", designer.objects, ReplaceAll(designer.renamed, "{N}", newName));
    RC_ASSERT(saved.substr(0, saved.find("Attribute VB_Name")) ==
              linked.substr(0, linked.find("Attribute VB_Name")));
  });
  EXPECT_TRUE(held);
}

}  // namespace
}  // namespace brevanto::testing
