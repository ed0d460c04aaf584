// A control's rename leaves every name of the code bound as it was: a new name that would make a
// use of the code stand for the control is refused with a message that names the use, and every
// reference to the control follows it, whatever its form.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/vb/code_reader.h"
#include "testing/naming_world.h"
#include "testing/vb_compiles.h"

namespace brevanto::testing {
namespace {

// A card form: a Data control and two text boxes bound to it, a text box more, a check box whose
// handler jumps to a label of its name, a button, an array of two option buttons and an option
// button that is an array of its own; an image list that a tree view, a list view and a toolbar
// show the pictures of, and an SSTab that holds the first two text boxes, an UpDown whose buddy
// is the second, and the array's elements, each listed on its tab. Captions, texts and tags that
// hold a control's name are texts a person reads.
constexpr const char* kCardDesigner =
    "VERSION 5.00\r\n"
    "Object = \"{831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0\"; \"MSCOMCTL.OCX\"\r\n"
    "Object = \"{BDC217C8-ED16-11CD-956C-0000C04E4C0A}#1.1#0\"; \"TABCTL32.OCX\"\r\n"
    "Object = \"{86CF1D34-0C5F-11D2-A9FC-0000F8754DA1}#2.0#0\"; \"MSCOMCT2.OCX\"\r\n"
    "Begin VB.Form frmCard \r\n"
    "   Caption         =   \"Card\"\r\n"
    "   ClientHeight    =   3195\r\n"
    "   Begin VB.Data Data1 \r\n"
    "      Caption         =   \"Data1\"\r\n"
    "      Connect         =   \"Access\"\r\n"
    "      DatabaseName    =   \"Cards.mdb\"\r\n"
    "      RecordSource    =   \"Cards\"\r\n"
    "   End\r\n"
    "   Begin MSComctlLib.ImageList ImageList1 \r\n"
    "      _Version        =   393216\r\n"
    "   End\r\n"
    "   Begin MSComctlLib.TreeView tvwCards \r\n"
    "      ImageList       =   \"ImageList1\"\r\n"
    "   End\r\n"
    "   Begin MSComctlLib.ListView lvwCards \r\n"
    "      Icons           =   \"ImageList1\"\r\n"
    "      SmallIcons      =   \"ImageList1\"\r\n"
    "      ColumnHeaderIcons=   \"ImageList1\"\r\n"
    "      Tag             =   \"ImageList1\"\r\n"
    "   End\r\n"
    "   Begin MSComctlLib.Toolbar tbrCards \r\n"
    "      ImageList       =   \"ImageList1\"\r\n"
    "      HotImageList    =   \"ImageList1\"\r\n"
    "      DisabledImageList=   \"ImageList1\"\r\n"
    "   End\r\n"
    "   Begin TabDlg.SSTab tabCard \r\n"
    "      TabCaption(0)   =   \"Text1\"\r\n"
    "      Tab(0).Control(0)=   \"Text1\"\r\n"
    "      Tab(0).Control(1)=   \"Text2\"\r\n"
    "      Tab(0).Control(2)=   \"updCount\"\r\n"
    "      Tab(0).ControlCount=   3\r\n"
    "      TabCaption(1)   =   \"Options\"\r\n"
    "      Tab(1).Control(0)=   \"Opt1(0)\"\r\n"
    "      Tab(1).Control(1)=   \"Opt1(1)\"\r\n"
    "      Tab(1).ControlCount=   2\r\n"
    "      Begin VB.TextBox Text1 \r\n"
    "         DataField       =   \"Number\"\r\n"
    "         DataSource      =   \"Data1\"\r\n"
    "         Height          =   315\r\n"
    "      End\r\n"
    "      Begin VB.TextBox Text2 \r\n"
    "         Height          =   315\r\n"
    "         Text            =   \"Text2\"\r\n"
    "      End\r\n"
    "      Begin MSComCtl2.UpDown updCount \r\n"
    "         BuddyControl    =   \"Text2\"\r\n"
    "         BuddyDispid     =   196609\r\n"
    "      End\r\n"
    "      Begin VB.OptionButton Opt1 \r\n"
    "         Caption         =   \"Opt1\"\r\n"
    "         Height          =   315\r\n"
    "         Index           =   0\r\n"
    "      End\r\n"
    "      Begin VB.OptionButton Opt1 \r\n"
    "         Height          =   315\r\n"
    "         Index           =   1\r\n"
    "      End\r\n"
    "   End\r\n"
    "   Begin VB.TextBox Card \r\n"
    "      DataField       =   \"Holder\"\r\n"
    "      DataSource      =   \"Data1\"\r\n"
    "      Height          =   315\r\n"
    "   End\r\n"
    "   Begin VB.CheckBox chkErr \r\n"
    "      Height          =   315\r\n"
    "   End\r\n"
    "   Begin VB.CommandButton Command1 \r\n"
    "      Caption         =   \"Command1\"\r\n"
    "      Height          =   495\r\n"
    "   End\r\n"
    "   Begin VB.OptionButton optB \r\n"
    "      Height          =   315\r\n"
    "      Index           =   2\r\n"
    "   End\r\n"
    "End\r\n"
    "Attribute VB_Name = \"frmCard\"\r\n"
    "Attribute VB_GlobalNameSpace = False\r\n"
    "Attribute VB_Creatable = False\r\n"
    "Attribute VB_PredeclaredId = True\r\n"
    "Attribute VB_Exposed = False\r\n";

// The form's code, one line a row: names it takes from the form and the libraries without
// declaring them, labels, and the control named in every form real code names it.
const std::vector<std::string> kCardCode = {
    "Option Explicit",                                                            // 1
    "Private it As clsThing",                                                     // 2
    "Private rs As ADODB.Recordset",                                              // 3
    "Private Sub Form_Load()",                                                    // 4
    "    Caption = \"Hello\"",                                                    // 5
    "    Move 0, 0, ScaleWidth / 3",                                              // 6
    "    rs.CursorType = adOpenStatic",                                           // 7
    "    Demo.modCard.Helper",                                                    // 8
    "    Data1.Refresh",                                                          // 9
    "End Sub",                                                                    // 10
    "Private Sub Form_Click()",                                                   // 11
    "    On Error GoTo Done",                                                     // 12
    "    PopupMenu mnuFile",                                                      // 13
    "Done:",                                                                      // 14
    "End Sub",                                                                    // 15
    "Private Sub chkErr_Click()",                                                 // 16
    "    On Error GoTo chkErr",                                                   // 17
    "    chkErr.Value = vbChecked",                                               // 18
    "    Exit Sub",                                                               // 19
    "chkErr:",                                                                    // 20
    "    Resume chkErr",                                                          // 21
    "End Sub",                                                                    // 22
    "Public Sub Command1_Click()",                                                // 23
    "    If Card.Text = \"\" Then MsgBox \"Wrong Card number\" ' Card is empty",  // 24
    "    rs.Open \"SELECT Text2 FROM T\"",                                        // 25
    "    Controls!Text1.Text = Controls(\"Text2\").Tag",                          // 26
    "    CallByName Me, \"Text2\", VbLet, \"\"",                                  // 27
    "    If ActiveControl.Name = \"Text2\" Then Text2.SetFocus",                  // 28
    "    it. _",                                                                  // 29
    "        Text1 = \"x\"",                                                      // 30
    "    Opt1.Item(0).Value = Opt1(0).Value",                                     // 31
    "    On Opt1(1).Value + 1 GoSub chkErr, Done",                                // 32
    "End Sub",                                                                    // 33
    "Private Sub optB_Click(Index As Integer)", "End Sub",
    "Private Sub Form_Unload(Cancel As Integer)",  // 36
    "    Caption = CallByName( _",                 // 37
    "        Me, \"Text2\", VbGet) & Controls _",  // 38
    "        (\"Text2\").Tag",                     // 39
    "    If ActiveControl. _",                     // 40
    "        Name = \"Text2\" Then Cancel = 1",    // 41
    "End Sub",                                     // 42
    // A procedure named after the control, which another module calls; a named argument
    // continued before its :=; the active control's name told apart by Select Case, and one of
    // the screen's, which may be another form's.
    "Public Sub Text1_Fill()",                            // 43
    "    Text1.Text = \"\": MsgBox \"Filled\", Title _",  // 44
    "        := \"Text1\"",                               // 45
    "    Select Case ActiveControl.Name",                 // 46
    "    Case \"Text1\", \"Text2\": Beep",                // 47
    "    Case \"text2\", \"Text1\" & \"\"",               // 48
    "    Case Is = \"lstOld\"",                           // 49
    "    End Select",                                     // 50
    "    Select Case Screen.ActiveControl.Name",          // 51
    "    Case \"Text1\"",                                 // 52
    "    End Select",                                     // 53
    "End Sub",                                            // 54
    // A procedure of the module named as the button's Click would be under another name.
    "Private Sub Form_Activate()",  // 55
    "    cmdCard_Click",            // 56
    "End Sub",                      // 57
};

// A module that names the form's controls after the form, over continued lines too, and members
// of another object after a point that ends a line, named like the form and its Function.
const std::vector<std::string> kCardModule = {
    "Option Explicit",                                                                      // 1
    "Public Sub Helper()",                                                                  // 2
    "End Sub",                                                                              // 3
    "Public Sub Fill()",                                                                    // 4
    "    frmCard. _",                                                                       // 5
    "        Text1.Text = \"\"",                                                            // 6
    "    With frmCard",                                                                     // 7
    "        . _",                                                                          // 8
    "        Text1.Text = frmCard _",                                                       // 9
    "            .Text1.Tag",                                                               // 10
    "    End With",                                                                         // 11
    "    frmCard.Tag = CallByName(frmCard, \"Text2\", VbGet)",                              // 12
    "    If frmCard.ActiveControl.Name <> \"Text2\" Then Exit Sub",                         // 13
    "    frmCard.Controls(\"Text2\").Tag = \"Text2\" & frmCard.Controls(\"txtGone\").Tag",  // 14
    "End Sub",                                                                              // 15
    "Public Sub Other(ByVal it As Object)",                                                 // 16
    "    it. _",                                                                            // 17
    "        frmCard.Text1 = it. _",                                                        // 18
    "        Card().Text1",                                                                 // 19
    "End Sub",                                                                              // 20
    "Public Function Card() As frmCard",                                                    // 21
    "End Function",                                                                         // 22
    // The form's procedures named after its controls, called after the form, a variable of its
    // class, a With block of it and by CallByName; and one of the module's own of such a name.
    "Public Sub Calls(ByVal f As frmCard)",                          // 23
    "    frmCard.Text1_Fill: Call frmCard.Text1_Fill",               // 24
    "    f.Text1_Fill: frmCard.Command1_Click",                      // 25
    "    With frmCard",                                              // 26
    "        .Text1_Fill",                                           // 27
    "    End With",                                                  // 28
    "    CallByName frmCard, \"Text1_Fill\", VbMethod: Text1_Fill",  // 29
    "End Sub",                                                       // 30
    "Private Sub Text1_Fill()",                                      // 31
    "End Sub",                                                       // 32
    "Public Sub cmdCard_Click()",                                    // 33
    "End Sub",                                                       // 34
};

const std::vector<std::string> kThingClass = {
    "Option Explicit",
    "Public Text1 As String",
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The lines with those given replaced: (line number from 1, its new text).
using Changes = std::vector<std::pair<int, std::string>>;
std::string Changed(std::vector<std::string> lines, const Changes& changes) {
  for (const auto& [number, text] : changes) lines[static_cast<size_t>(number - 1)] = text;
  std::string code = Joined(lines);
  // The module shows its code without the last line break of the file.
  return code.substr(0, code.size() - 2);
}

// The lines a rename of Text1 changes, given its new name: in the form's code, and in the module,
// which names it and calls the form's procedure named after it.
// The changes with more after them; a line changed twice takes the later text.
Changes Plus(Changes changes, const Changes& more) {
  changes.insert(changes.end(), more.begin(), more.end());
  return changes;
}

Changes Text1InForm(const std::string& name) {
  return {{26, "    Controls!" + name + ".Text = Controls(\"Text2\").Tag"},
          {43, "Public Sub " + name + "_Fill()"},
          {44, "    " + name + ".Text = \"\": MsgBox \"Filled\", Title _"},
          {47, "    Case \"" + name + "\", \"Text2\": Beep"}};
}
Changes Text1InModule(const std::string& name) {
  return {{6, "        " + name + ".Text = \"\""},
          {9, "        " + name + ".Text = frmCard _"},
          {10, "            ." + name + ".Tag"},
          {24, "    frmCard." + name + "_Fill: Call frmCard." + name + "_Fill"},
          {25, "    f." + name + "_Fill: frmCard.Command1_Click"},
          {27, "        ." + name + "_Fill"},
          {29, "    CallByName frmCard, \"" + name + "_Fill\", VbMethod: Text1_Fill"}};
}

// The refusal of a new name of the control Text1 that the code uses: where, the line as the
// message shows it, and what bears the name where the add-in knows.
std::string Used(const std::string& component, const std::string& name, int line,
                 const std::string& procedure, const std::string& statement,
                 const std::string& what = "") {
  return "The code of the \"" + component + "\" component uses \"" + name + "\" on line " +
         std::to_string(line) + " in the \"" + procedure + "\" procedure: " + statement + ". " +
         what +
         "The control \"Text1\" would take its place there and keeps its name. Choose "
         "another name.";
}

struct BoundCase {
  const char* what;
  const char* control;
  int32_t index;  // of the element renamed; -1 outside an array
  const char* newName;
  // Refused: the message that names the use. Empty: taken, with these changes.
  std::string message;
  Changes form = {};
  Changes module = {};
  // Texts the saved form file holds after the rename, and texts it no longer holds.
  std::vector<std::string> fileHolds = {};
  std::vector<std::string> fileLacks = {};
};

class NamesBoundTest : public NamingTest {
 protected:
  std::shared_ptr<vbide::VBComponent> ImportFile(const std::string& file, const std::string& text) {
    std::ofstream(File(file), std::ios::binary) << text;
    return mProject->VBComponents().Import(File(file));
  }
};

TEST_F(NamesBoundTest, EveryNameOfTheCodeMeansWhatItMeantBeforeTheRename) {
  const std::vector<BoundCase> cases = {
      // -- Labels and the operands of GoTo, GoSub, Resume and On ... GoTo are never the control.
      {"a label named like the control, and the jumps to it",
       "chkErr",
       -1,
       "chkDone",
       "",
       {{16, "Private Sub chkDone_Click()"}, {18, "    chkDone.Value = vbChecked"}},
       {}},
      {"the name of a label",
       "chkErr",
       -1,
       "Done",
       "",
       {{16, "Private Sub Done_Click()"}, {18, "    Done.Value = vbChecked"}},
       {}},
      // -- Every form of reference follows: after the form and a point continued over lines
      // (frmCard. _ / Text1, With frmCard / . _ / Text1, frmCard _ / .Text1), through the form's
      // Controls collection (Controls!Text1), an element of an array as an item of it
      // (Opt1.Item(0)); a member of another object stays, continued over lines too (it. _ /
      // Text1).
      {"every form of reference",
       "Text1",
       -1,
       "txtNumber",
       "",
       Text1InForm("txtNumber"),
       Text1InModule("txtNumber"),
       {"      Tab(0).Control(0)=   \"txtNumber\"\r\n", "      TabCaption(0)   =   \"Text1\"\r\n"}},
      {"an element of an array named as an item of it",
       "Opt1",
       0,
       "optFirst",
       "",
       {{31, "    optFirst.Item(0).Value = optFirst(0).Value"}},
       {},
       {"      Tab(1).Control(0)=   \"optFirst(0)\"\r\n",
        "      Tab(1).Control(1)=   \"Opt1(1)\"\r\n", "         Caption         =   \"Opt1\"\r\n"}},
      // -- A string literal keeps its text: a message the program shows, a query. Only a literal
      // that is the control's name alone, where code names a control by its name, follows it:
      // Controls("Text2"), CallByName(Me, "Text2", ...), ActiveControl.Name = "Text2". A comment
      // keeps the older rule of delimiters.
      {"a message that holds the name",
       "Card",
       -1,
       "txtCard",
       "",
       {{24, "    If txtCard.Text = \"\" Then MsgBox \"Wrong Card number\" ' txtCard is empty"}},
       {}},
      {"a literal of the name where code names a control by it",
       "Text2",
       -1,
       "txtHolder",
       "",
       {{26, "    Controls!Text1.Text = Controls(\"txtHolder\").Tag"},
        {27, "    CallByName Me, \"txtHolder\", VbLet, \"\""},
        {28, "    If ActiveControl.Name = \"txtHolder\" Then txtHolder.SetFocus"},
        {38, "        Me, \"txtHolder\", VbGet) & Controls _"},
        {39, "        (\"txtHolder\").Tag"},
        {41, "        Name = \"txtHolder\" Then Cancel = 1"},
        {47, "    Case \"Text1\", \"txtHolder\": Beep"}},
       {{12, "    frmCard.Tag = CallByName(frmCard, \"txtHolder\", VbGet)"},
        {13, "    If frmCard.ActiveControl.Name <> \"txtHolder\" Then Exit Sub"},
        {14,
         "    frmCard.Controls(\"txtHolder\").Tag = \"Text2\" & "
         "frmCard.Controls(\"txtGone\").Tag"}},
       {"         BuddyControl    =   \"txtHolder\"\r\n",
        "      Tab(0).Control(1)=   \"txtHolder\"\r\n",
        "         Text            =   \"Text2\"\r\n"}},
      // -- A name the form's code uses is refused, whether or not the add-in knows what bears
      // it, with the place of the use: alone for the form's own members, its methods and the
      // names it is given (a library's constants, the project's name), after the form in
      // another module, and as a literal where code names a control by its name.
      {"a property of the form", "Text1", -1, "Caption",
       Used("frmCard", "Caption", 5, "Form_Load", "Caption = \"Hello\"")},
      {"a method of the form, typed in another letter case", "Text1", -1, "move",
       Used("frmCard", "Move", 6, "Form_Load", "Move 0, 0, ScaleWidth / 3")},
      {"a property of the form given to its method", "Text1", -1, "ScaleWidth",
       Used("frmCard", "ScaleWidth", 6, "Form_Load", "Move 0, 0, ScaleWidth / 3")},
      {"a method of the form in another procedure", "Text1", -1, "PopupMenu",
       Used("frmCard", "PopupMenu", 13, "Form_Click", "PopupMenu mnuFile")},
      {"a constant of a referenced library", "Text1", -1, "adOpenStatic",
       Used("frmCard", "adOpenStatic", 7, "Form_Load", "rs.CursorType = adOpenStatic")},
      {"the project's own name", "Text1", -1, "Demo",
       Used("frmCard", "Demo", 8, "Form_Load", "Demo.modCard.Helper",
            "\"Demo\" is the name of this project. ")},
      {"the form's collection of its controls", "Text1", -1, "Controls",
       Used("frmCard", "Controls", 26, "Command1_Click",
            "Controls!Text1.Text = Controls(\"Text2\").Tag")},
      {"a member of the form named after it in another module", "Text1", -1, "Tag",
       Used("modCard", "Tag", 12, "Fill", "frmCard.Tag = CallByName(frmCard, \"Text2\", VbGet)")},
      {"a literal that names no control yet where code names a control by its name", "Text1", -1,
       "txtGone",
       Used("modCard", "txtGone", 14, "Fill",
            "frmCard.Controls(\"Text2\").Tag = \"Text2\" & frmCard.Controls(\"txtGone\").Tag")},
      {"a name the code uses only as a member of another object", "Text1", -1, "CursorType", "",
       Text1InForm("CursorType"), Text1InModule("CursorType")},
      // -- An event procedure never becomes one of another object of the form.
      {"Form, whose events the form's own procedures handle", "Command1", -1, "Form",
       "Named \"Form\", the control \"Command1\" would give its event procedure \"Command1_Click\" "
       "the name \"Form_Click\", which stands for an event of the form itself. The control "
       "\"Command1\" keeps its name. Choose another name."},
      {"the name of another control array, which the element would join", "optB", 2, "Opt1",
       "Named \"Opt1\", the control \"optB\" would give its event procedure \"optB_Click\" the "
       "name \"Opt1_Click\", which stands for an event of the control \"Opt1\". The control "
       "\"optB\" keeps its name. Choose another name."},
      // -- The controls bound to a Data control follow its new name.
      {"a Data control",
       "Data1",
       -1,
       "datCards",
       "",
       {{9, "    datCards.Refresh"}},
       {},
       {"         DataField       =   \"Number\"\r\n         DataSource      =   \"datCards\"\r\n",
        "      DataField       =   \"Holder\"\r\n      DataSource      =   \"datCards\"\r\n",
        "      Caption         =   \"Data1\"\r\n"},
       {"DataSource      =   \"Data1\""}},
      // -- The tree view, list view and toolbar that show an image list's pictures follow its
      // new name; a tag that holds it is a text.
      {"an image list",
       "ImageList1",
       -1,
       "imlCards",
       "",
       {},
       {},
       {"      ImageList       =   \"imlCards\"\r\n   End\r\n   Begin MSComctlLib.ListView",
        "      Icons           =   \"imlCards\"\r\n", "      SmallIcons      =   \"imlCards\"\r\n",
        "      ColumnHeaderIcons=   \"imlCards\"\r\n",
        "      Tag             =   \"ImageList1\"\r\n",
        "      ImageList       =   \"imlCards\"\r\n      HotImageList    =   \"imlCards\"\r\n"
        "      DisabledImageList=   \"imlCards\"\r\n"},
       {"=   \"ImageList1\"\r\n      "}},
      // -- Another module calls the form's procedures named after the control: a Public event
      // procedure too.
      {"a button whose Click another module calls",
       "Command1",
       -1,
       "cmdOK",
       "",
       {{23, "Public Sub cmdOK_Click()"}},
       {{25, "    f.Text1_Fill: frmCard.cmdOK_Click"}},
       {"      Caption         =   \"Command1\"\r\n"}},
      // -- A named argument continued before its := is no use of its name; a literal of a Case of
      // Select Case ActiveControl.Name is.
      {"the name of a named argument continued before its :=", "Text1", -1, "Title", "",
       Text1InForm("Title"), Text1InModule("Title")},
      {"a literal of a Case that the active control's name is compared with", "Text1", -1, "lstOld",
       Used("frmCard", "lstOld", 49, "Text1_Fill", "Case Is = \"lstOld\"")},
      // -- A name that CallByName calls the procedure named after the control by follows it: the
      // control may take that name. A name the code uses that an event procedure would take is
      // refused.
      {"the name of the procedure named after the control, which CallByName calls", "Text1", -1,
       "Text1_Fill", "", Text1InForm("Text1_Fill"), Text1InModule("Text1_Fill")},
      {"a name the code calls that the button's Click would take", "Command1", -1, "cmdCard",
       "The code of the \"frmCard\" component uses \"cmdCard_Click\" on line 56 in the "
       "\"Form_Activate\" procedure: cmdCard_Click. Named \"cmdCard\", the control \"Command1\" "
       "would give its event procedure \"Command1_Click\" that name, which would take its place "
       "there. The control \"Command1\" keeps its name. Choose another name."},
  };
  auto& connect = Connected();
  Opened opened([](const std::string&) {});
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto form = ImportFile("frmCard.frm", kCardDesigner + Joined(kCardCode));
    auto module =
        ImportFile("modCard.bas", "Attribute VB_Name = \"modCard\"\r\n" + Joined(kCardModule));
    auto thing = ImportFile("clsThing.cls",
                            "VERSION 1.0 CLASS\r\nBEGIN\r\n  MultiUse = -1  'True\r\nEND\r\n"
                            "Attribute VB_Name = \"clsThing\"\r\n" +
                                Joined(kThingClass));
    const std::vector<std::pair<std::shared_ptr<vbide::VBComponent>, std::string>> files = {
        {form, File("frmCard.frm")}, {module, File("modCard.bas")}, {thing, File("clsThing.cls")}};
    std::vector<std::string> before;
    for (const auto& [component, path] : files) before.push_back(component->FileBytes(path));

    std::shared_ptr<vbide::VBControl> control;
    for (const auto& each : Controls(form))
      if (each->Name() == c.control && each->Index() == c.index) control = each;
    ASSERT_TRUE(control);
    const bool refused = !c.message.empty();
    if (refused) {
      AnswerOk();
    } else {
      forms::User::Get().ForForm("frmControlName").Press("btmYes");
    }
    control->Properties().Item("Name").SetValue(std::string(c.newName));
    EXPECT_FALSE(connect.flag);
    if (refused) {
      EXPECT_EQ(TakeBoxes(), std::vector<std::string>{c.message});
      EXPECT_EQ(control->Name(), c.control);
      for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(files[i].first->FileBytes(files[i].second), before[i]) << files[i].second;
    } else {
      EXPECT_TRUE(TakeBoxes().empty());
      EXPECT_EQ(control->Name(), c.newName);
      EXPECT_EQ(Code(form), Changed(kCardCode, c.form));
      EXPECT_EQ(Code(module), Changed(kCardModule, c.module));
      EXPECT_EQ(Code(thing), Changed(kThingClass, {}));
      const std::string saved = form->FileBytes(File("frmCard.frm"));
      for (const std::string& text : c.fileHolds) EXPECT_NE(saved.find(text), std::string::npos);
      for (const std::string& text : c.fileLacks) EXPECT_EQ(saved.find(text), std::string::npos);
    }
    for (const auto& file : files) mProject->VBComponents().Remove(file.first);
  }
}

}  // namespace
}  // namespace brevanto::testing

namespace brevanto::testing {
namespace {

// The reading of names the randomised rename holds its results against tells a rename that
// keeps every name bound from one that does not: a label, a member of another object or a
// message renamed with the control, a name the control takes the place of.
TEST(NameBindingsTest, ARenameThatChangesWhatANameMeansIsToldFromOneThatDoesNot) {
  auto project = [](const std::vector<std::string>& form, const std::vector<std::string>& module,
                    const std::string& control, const std::string& renamed) {
    testkit::ModuleCode card{"frmCard", testkit::ModuleCode::Kind::Designer, Joined(form)};
    card.objectWord = "Form";
    for (const char* name : {"Data1", "Text1", "Text2", "Card", "chkErr", "Command1"})
      card.controls.push_back({name == control ? renamed : name, -1});
    for (int32_t index : {0, 1}) card.controls.push_back({"Opt1", index});
    card.controls.push_back({"optB", 2});
    return testkit::NameBindings(
        {card,
         {"modCard", testkit::ModuleCode::Kind::Standard, Joined(module)},
         {"clsThing", testkit::ModuleCode::Kind::Class, Joined(kThingClass)}},
        "Demo");
  };
  auto with = [](std::vector<std::string> lines, const Changes& changes) {
    for (const auto& [number, text] : changes) lines[static_cast<size_t>(number - 1)] = text;
    return lines;
  };
  const std::vector<std::string> bound = project(kCardCode, kCardModule, "", "");
  struct Case {
    const char* what;
    const char* control;
    const char* renamed;
    Changes form;
    Changes module;
    bool keepsEveryName;
  };
  const std::vector<Case> cases = {
      {"every reference followed", "Text1", "txtNumber", Text1InForm("txtNumber"),
       Text1InModule("txtNumber"), true},
      {"a member of another object renamed too", "Text1", "txtNumber",
       Plus(Text1InForm("txtNumber"), {{30, "        txtNumber = \"x\""}}),
       Text1InModule("txtNumber"), false},
      {"a reference left behind", "Text1", "txtNumber", Text1InForm("txtNumber"), {}, false},
      {"a call from another module left behind", "Text1", "txtNumber", Text1InForm("txtNumber"),
       Plus(Text1InModule("txtNumber"), {{25, "    f.Text1_Fill: frmCard.Command1_Click"}}), false},
      {"a call by CallByName left behind", "Text1", "txtNumber", Text1InForm("txtNumber"),
       Plus(Text1InModule("txtNumber"),
            {{29, "    CallByName frmCard, \"Text1_Fill\", VbMethod: Text1_Fill"}}),
       false},
      {"a Case of the active control's name left behind", "Text1", "txtNumber",
       Plus(Text1InForm("txtNumber"), {{47, "    Case \"Text1\", \"Text2\": Beep"}}),
       Text1InModule("txtNumber"), false},
      {"a Case of the screen's active control's name renamed too", "Text1", "txtNumber",
       Plus(Text1InForm("txtNumber"), {{52, "    Case \"txtNumber\""}}), Text1InModule("txtNumber"),
       false},
      {"a call of the module's own procedure renamed too", "Text1", "txtNumber",
       Text1InForm("txtNumber"),
       Plus(Text1InModule("txtNumber"),
            {{29, "    CallByName frmCard, \"txtNumber_Fill\", VbMethod: txtNumber_Fill"}}),
       false},
      {"a label and its jumps renamed with the control",
       "chkErr",
       "chkDone",
       {{16, "Private Sub chkDone_Click()"},
        {17, "    On Error GoTo chkDone"},
        {18, "    chkDone.Value = vbChecked"},
        {20, "chkDone:"},
        {21, "    Resume chkDone"},
        {32, "    On Opt1(1).Value + 1 GoSub chkDone, Done"}},
       {},
       false},
      {"a message renamed with the control",
       "Card",
       "txtCard",
       {{24, "    If txtCard.Text = \"\" Then MsgBox \"Wrong txtCard number\" ' txtCard is empty"}},
       {},
       false},
      {"a name the control takes the place of", "Text1", "Caption", Text1InForm("Caption"),
       Text1InModule("Caption"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(project(with(kCardCode, c.form), with(kCardModule, c.module), c.control, c.renamed) ==
                  bound,
              c.keepsEveryName);
  }
}

}  // namespace
}  // namespace brevanto::testing
