/*
 * Tests for the designer model, in two groups. The first opens a sample project from a temporary
 * folder and exercises the model end to end. It reads controls and their properties from a form's
 * Begin blocks. It renames controls and the form, checking the events raised and the links
 * rewritten in other controls' properties. It places and removes controls through the toolbox,
 * then compares the bytes written back on save. The second group feeds whole designer files to
 * Open: blocks it does not model must survive a save, unbalanced blocks are refused, and a leading
 * byte order mark is named. Failures are read through ErrorNumberOf, which yields the raised
 * error's number and 0 when the call succeeds.
 */
#include "platform/vbide/designer.h"

#include <gtest/gtest.h>

#include "platform/vbide/toolbox.h"
#include "platform/vbide/vbe.h"
#include "testing/sample_projects.h"

namespace vbide {
namespace {

using testing::DemoProjectFiles;
using testing::ErrorNumberOf;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;
using testing::WriteFiles;

// Each test gets a freshly written copy of the demo project and a fresh VBE, so renames and saves
// in one test never reach another.
class DesignerTest : public ::testing::Test {
 protected:
  // The order is required: the files must exist before Open reads them, and the active project,
  // its Form1 component and its designer exist only after Open.
  void SetUp() override {
    WriteFiles(mFolder.Path(), mFiles);
    mVbe = VBE::Create();
    mVbe->Open(mFolder.Path() / "Demo.vbp");
    mProject = mVbe->ActiveVBProject();
    mForm = mProject->VBComponents().Item("Form1");
    mDesigner = mForm->Designer();
  }

  // Saves every component, then returns the form's file as written, so expectations are checked
  // against bytes on disk rather than in-memory state.
  std::string SavedForm() {
    mVbe->SaveAll();
    return ReadFile(mFolder.Path() / "Form1.frm");
  }

  // Declared first, so it is destroyed last: members are destroyed in reverse order, and the
  // folder outlives the VBE and everything it opened from it.
  TempFolder mFolder;
  // Kept after writing so tests can build expected output from the original bytes of each file.
  std::map<std::string, std::string> mFiles = DemoProjectFiles();
  std::shared_ptr<VBE> mVbe;
  std::shared_ptr<VBProject> mProject;
  std::shared_ptr<VBComponent> mForm;
  std::shared_ptr<VBForm> mDesigner;
};

// The designer's collection is flat: controls nested in a container appear in it too, and
// Container links them back.
TEST_F(DesignerTest, ControlsAreReadFromTheBeginBlocks) {
  auto& controls = mDesigner->VBControls();
  // Four controls: the frame, two elements of the cmdOK array and the text box; Index is -1 for a
  // control outside any array.
  ASSERT_EQ(controls.Count(), 4);  // nested ones included, in file order
  std::vector<std::tuple<std::string, std::string, int32_t>> seen;
  for (const auto& c : controls) seen.emplace_back(c->Name(), c->ClassName(), c->Index());
  EXPECT_EQ(seen, (std::vector<std::tuple<std::string, std::string, int32_t>>{
                      {"Frame1", "Frame", -1},
                      {"cmdOK", "CommandButton", 0},
                      {"cmdOK", "CommandButton", 1},
                      {"txtName", "TextBox", -1}}));
  // Item with a number is 1-based: item 2 is the cmdOK element with Index 0, which sits inside
  // Frame1.
  EXPECT_EQ(controls.Item(2)->Container()->Name(), "Frame1");

  // Lookup by name ignores letter case; the Name property still reads back as the file spells it.
  auto& text = controls.Item("TXTNAME")->Properties();
  EXPECT_EQ(text.Item("Name").Value().GetString(), "txtName");
  EXPECT_EQ(text.Item("Text").Value().GetString(), "say \"hi\"");
  // A picture stored in the binary side file reads back as its reference text, unresolved.
  EXPECT_EQ(text.Item("Picture").Value().GetString(), "\"Form1.frx\":02A4");
  // The hex value exceeds INT32_MAX, so the expected value is cast to show that it comes back as a
  // signed 32-bit long.
  EXPECT_EQ(text.Item("BackColor").Value().GetLong(), static_cast<int32_t>(0x80000005U));
  // A property the control's block does not write is not in its collection and raises 5, not a
  // default value.
  EXPECT_EQ(ErrorNumberOf([&] { text.Item("Caption"); }), 5);
  auto& button = controls.Item(3)->Properties();
  EXPECT_EQ(button.Item("Enabled").Value().GetLong(), 0);
  EXPECT_EQ(button.Item("Index").Value().GetLong(), 1);
  // The property group's lines are no properties of the form.
  EXPECT_EQ(ErrorNumberOf([&] { mDesigner->Root().Properties().Item("Size"); }), 5);
  // The form's caption holds a non-ASCII letter; the string returned must match the narrow
  // literal's encoding of it.
  EXPECT_EQ(mDesigner->Root().Properties().Item("Caption").Value().GetString(), "D\u00e9mo");
  // Both a missing name and an index past Count (5 of 4) raise 9.
  EXPECT_EQ(ErrorNumberOf([&] { controls.Item("Missing"); }), 9);
  EXPECT_EQ(ErrorNumberOf([&] { controls.Item(5); }), 9);
}

// As the IDE does, an element of a control array named after another array joins it, unless
// that array has an element of its Index already; a control outside any array cannot.
TEST_F(DesignerTest, AnElementJoinsAnArrayThatLacksItsIndex) {
  // first is the cmdOK element with Index 0, second the one with Index 1.
  auto first = mDesigner->VBControls().Item(2);
  auto second = mDesigner->VBControls().Item(3);
  auto rename = [](const std::shared_ptr<VBControl>& control, const char* name) {
    return ErrorNumberOf([&] { control->Properties().Item("Name").SetValue(std::string(name)); });
  };
  // Leaving an array by renaming is allowed; the control keeps Index 1 as its own.
  EXPECT_EQ(rename(second, "cmdOther"), 0);
  // Back under the array's name in other letters, it rejoins because no element has Index 1; the
  // name keeps the case written.
  EXPECT_EQ(rename(second, "CMDOK"), 0);
  EXPECT_EQ(second->Name(), "CMDOK");
  EXPECT_EQ(second->Index(), 1);
  // txtName has Index -1, so it cannot join the cmdOK array.
  EXPECT_EQ(rename(mDesigner->VBControls().Item("txtName"), "cmdOK"), 380);
  // Every element of an array is of one class: a text box joins no array of buttons.
  WriteFile(mFolder.Path() / "Mixed.frm",
            "VERSION 5.00\r\nBegin VB.Form Mixed \r\n   Begin VB.TextBox txtName \r\n"
            "      Index           =   0\r\n   End\r\n   Begin VB.CommandButton cmdOK \r\n"
            "      Index           =   1\r\n   End\r\nEnd\r\nAttribute VB_Name = \"Mixed\"\r\n");
  // In Mixed the text box holds Index 0 and the button Index 1, so the index is free; the class
  // alone refuses the rename on the next line.
  auto mixed = mProject->VBComponents().Import(mFolder.Path() / "Mixed.frm")->Designer();
  EXPECT_EQ(rename(mixed->VBControls().Item("txtName"), "cmdOK"), 380);
  EXPECT_EQ(rename(mixed->VBControls().Item("txtName"), "txtOther"), 0);
  // Frame1 is outside any array, so it is refused just like txtName.
  EXPECT_EQ(rename(mDesigner->VBControls().Item("Frame1"), "cmdOK"), 380);
  EXPECT_EQ(rename(first, "cmdFirst"), 0);
  // Now both cmdFirst (renamed from first) and second carry Index 1, so second may not join
  // cmdFirst.
  first->Properties().Item("Index").SetValue(int32_t{1});
  EXPECT_EQ(rename(second, "cmdFirst"), 380);
  // The form's own name is refused for a control.
  EXPECT_EQ(rename(second, "Form1"), 380);
}

TEST_F(DesignerTest, RenamingAControlRaisesItemRenamedAtOnce) {
  // Events bound to this project and designer; passing null for both, as on the next line, listens
  // to every designer, which anyCount checks by counting both renames.
  auto events = mVbe->Events().VBControlsEvents(mProject, mDesigner);
  auto otherDesigner = mVbe->Events().VBControlsEvents(nullptr, nullptr);
  std::vector<std::string> log;
  // The handler gets the control already renamed, its old name and its Index (-1 outside an
  // array).
  auto sub = events->ItemRenamed.Connect([&](auto control, std::string oldName, int32_t index) {
    log.push_back(oldName + ">" + control->Name() + "#" + std::to_string(index));
  });
  int anyCount = 0;
  auto subAny = otherDesigner->ItemRenamed.Connect([&](auto, auto, auto) { ++anyCount; });

  auto text = mDesigner->VBControls().Item("txtName");
  text->Properties().Item("Name").SetValue("txtFirst");
  // The event fires inside SetValue, before any save.
  EXPECT_EQ(log, (std::vector<std::string>{"txtName>txtFirst#-1"}));
  // The property name is looked up without regard to letter case.
  mDesigner->VBControls().Item(3)->Properties().Item("name").SetValue("cmdSecond");
  EXPECT_EQ(log.back(), "cmdOK>cmdSecond#1");
  EXPECT_EQ(anyCount, 2);

  // The IDE's name check.
  for (const char* bad : {"Frame1", "FORM1", "2nd", "a b", ""})
    EXPECT_EQ(ErrorNumberOf([&] { text->Properties().Item("Name").SetValue(bad); }), 380) << bad;
  // A refused rename raises no event, so the log still holds two entries.
  EXPECT_EQ(log.size(), 2u);

  // After Release this handler no longer runs; the rename below still happens and reaches the
  // saved file.
  sub.Release();
  text->Properties().Item("Name").SetValue("txtLast");
  EXPECT_EQ(log.size(), 2u);

  auto expected = mFiles["Form1.frm"];
  // Replaces only the first occurrence; 7 is the length of "txtName".
  expected.replace(expected.find("txtName"), 7, "txtLast");
  // Both cmdOK elements share their Begin text, so the second is found by the Caption line that
  // follows it.
  const std::string before =
      "Begin VB.CommandButton cmdOK \r\n         Caption         =   \"OK 2\"";
  auto second = expected.find(before);
  ASSERT_NE(second, std::string::npos);
  expected.replace(second, before.size(),
                   "Begin VB.CommandButton cmdSecond \r\n         Caption         =   \"OK 2\"");
  EXPECT_EQ(SavedForm(), expected);
  // Renames rewrite only the form's text file; the binary side file is written back unchanged.
  EXPECT_EQ(ReadFile(mFolder.Path() / "Form1.frx"), mFiles["Form1.frx"]);
}

// The form's own Name is the component's: the Properties window renames the component.
TEST_F(DesignerTest, WritingTheDesignersOwnNameRenamesItsComponent) {
  auto controlEvents = mVbe->Events().VBControlsEvents(nullptr, nullptr);
  // Null listens to component renames in every project.
  auto componentEvents = mVbe->Events().VBComponentsEvents(nullptr);
  std::vector<std::string> log;
  auto controls = controlEvents->ItemRenamed.Connect(
      [&](auto, std::string oldName, auto) { log.push_back("control " + oldName); });
  auto components = componentEvents->ItemRenamed.Connect(
      [&](auto c, std::string oldName) { log.push_back(oldName + ">" + c->Name()); });
  // Renaming the root goes through the component: only the component's ItemRenamed fires, and the
  // controls' handler logs nothing.
  mDesigner->Root().Properties().Item("Name").SetValue("frmMain");
  EXPECT_EQ(log, std::vector<std::string>{"Form1>frmMain"});
  EXPECT_EQ(mForm->Name(), "frmMain");
  EXPECT_EQ(mDesigner->Root().Name(), "frmMain");
  // A component name already in use is refused with 32813, a different number from the 380 of a
  // control's name check.
  EXPECT_EQ(ErrorNumberOf([&] { mDesigner->Root().Properties().Item("Name").SetValue("mUtil"); }),
            32813);
}

// A form whose controls name others by their names: text boxes bound to a Data control, a tree
// view, a list view and a toolbar showing the pictures of image lists, UpDowns with their buddies
// (one an element of a control array), and an SSTab that lists the controls of each tab, the
// array's elements by their indexes. Captions and tags that hold a control's name are texts.
constexpr const char* kLinkedForm =
    "VERSION 5.00\r\n"
    "Object = \"{831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0\"; \"MSCOMCTL.OCX\"\r\n"
    "Object = \"{BDC217C8-ED16-11CD-956C-0000C04E4C0A}#1.1#0\"; \"TABCTL32.OCX\"\r\n"
    "Begin VB.Form Linked \r\n"
    "   Caption         =   \"Text1\"\r\n"
    "   Begin VB.Data Data1 \r\n"
    "      Caption         =   \"Data1\"\r\n"
    "   End\r\n"
    "   Begin MSComctlLib.ImageList ImageList1 \r\n"
    "      _Version        =   393216\r\n"
    "   End\r\n"
    "   Begin MSComctlLib.ImageList ImageList2 \r\n"
    "      _Version        =   393216\r\n"
    "   End\r\n"
    "   Begin MSComctlLib.TreeView TreeView1 \r\n"
    "      _Version        =   393217\r\n"
    "      ImageList       =   \"imagelist1\"\r\n"
    "   End\r\n"
    "   Begin MSComctlLib.ListView ListView1 \r\n"
    "      Icons           =   \"ImageList1\"\r\n"
    "      SmallIcons      =   \"ImageList2\"\r\n"
    "      ColumnHeaderIcons=   \"ImageList1\"\r\n"
    "      Tag             =   \"ImageList1\"\r\n"
    "   End\r\n"
    "   Begin MSComctlLib.Toolbar Toolbar1 \r\n"
    "      ImageList       =   \"ImageList1\"\r\n"
    "      HotImageList    =   \"ImageList1\"\r\n"
    "      DisabledImageList=   \"ImageList1\"\r\n"
    "      BeginProperty Buttons {66833FE8-8583-11D1-B16A-00C0F0283628} \r\n"
    "         NumButtons      =   1\r\n"
    "      EndProperty\r\n"
    "   End\r\n"
    "   Begin TabDlg.SSTab SSTab1 \r\n"
    "      TabCaption(0)   =   \"Text1\"\r\n"
    "      Tab(0).ControlEnabled=   -1  'True\r\n"
    "      Tab(0).Control(0)=   \"Text1\"\r\n"
    "      Tab(0).Control(0).Enabled=   0   'False\r\n"
    "      Tab(0).Control(1)=   \"txtField(0)\"\r\n"
    "      Tab(0).Control(2)=   \"UpDown1\"\r\n"
    "      Tab(0).ControlCount=   3\r\n"
    "      TabCaption(1)   =   \"Fields\"\r\n"
    "      Tab(1).Control(0)=   \"txtField(1)\"\r\n"
    "      Tab(1).Control(1)=   \"UpDown2\"\r\n"
    "      Tab(1).ControlCount=   2\r\n"
    "      Begin VB.TextBox Text1 \r\n"
    "         DataSource      =   \"Data1\"\r\n"
    "         Text            =   \"Text1\"\r\n"
    "      End\r\n"
    "      Begin VB.TextBox txtField \r\n"
    "         DataSource      =   \"data1\"\r\n"
    "         Index           =   0\r\n"
    "      End\r\n"
    "      Begin MSComCtl2.UpDown UpDown1 \r\n"
    "         BuddyControl    =   \"Text1\"\r\n"
    "         BuddyDispid     =   196609\r\n"
    "      End\r\n"
    "      Begin VB.TextBox txtField \r\n"
    "         Index           =   1\r\n"
    "      End\r\n"
    "      Begin MSComCtl2.UpDown UpDown2 \r\n"
    "         BuddyControl    =   \"txtField(1)\"\r\n"
    "         BuddyIndex      =   1\r\n"
    "      End\r\n"
    "   End\r\n"
    "End\r\n"
    "Attribute VB_Name = \"Linked\"\r\n";

// The properties that name a control by its name (DataSource, the image lists, an UpDown's buddy,
// the controls of an SSTab's tab) follow its rename, in any letter case, as the IDE writes them
// from the live controls: a link to an element of a control array by its index follows that
// element alone, one by the name alone only once no element keeps the name. Texts keep theirs.
TEST_F(DesignerTest, PropertiesThatNameARenamedControlFollowItsName) {
  // One rename: the control's current name, its Index (-1 outside an array) and the new name.
  struct Rename {
    const char* control;
    int32_t index;
    const char* newName;
  };
  struct Case {
    const char* what;
    std::vector<Rename> renames;
    // The lines of the file the renames change (after the Begin lines), each as it was and as
    // it must read.
    std::vector<std::pair<std::string, std::string>> lines;
  };
  // The whole file is compared, so every line not listed must stay byte for byte; that covers the
  // Tag, the captions and the Text that hold a control's name.
  const std::vector<Case> cases = {
      {"an image list, linked from a tree view, a list view and a toolbar",
       {{"ImageList1", -1, "imlIcons"}},
       {{"ImageList       =   \"imagelist1\"", "ImageList       =   \"imlIcons\""},
        {"Icons           =   \"ImageList1\"", "Icons           =   \"imlIcons\""},
        {"ColumnHeaderIcons=   \"ImageList1\"", "ColumnHeaderIcons=   \"imlIcons\""},
        {"      ImageList       =   \"ImageList1\"", "      ImageList       =   \"imlIcons\""},
        {"HotImageList    =   \"ImageList1\"", "HotImageList    =   \"imlIcons\""},
        {"DisabledImageList=   \"ImageList1\"", "DisabledImageList=   \"imlIcons\""}}},
      {"a text box on a tab and an UpDown's buddy",
       {{"Text1", -1, "txtNumber"}},
       {{"Tab(0).Control(0)=   \"Text1\"", "Tab(0).Control(0)=   \"txtNumber\""},
        {"BuddyControl    =   \"Text1\"", "BuddyControl    =   \"txtNumber\""}}},
      {"a Data control, its name in another letter case in a DataSource",
       {{"Data1", -1, "datMain"}},
       {{"DataSource      =   \"Data1\"", "DataSource      =   \"datMain\""},
        {"DataSource      =   \"data1\"", "DataSource      =   \"datMain\""}}},
      {"an element of an array, the other keeping the name",
       {{"txtField", 1, "txtOther"}},
       {{"Tab(1).Control(0)=   \"txtField(1)\"", "Tab(1).Control(0)=   \"txtOther(1)\""},
        {"BuddyControl    =   \"txtField(1)\"", "BuddyControl    =   \"txtOther(1)\""}}},
      {"both elements of an array, one after the other",
       {{"txtField", 0, "txtAll"}, {"txtField", 1, "txtAll"}},
       {{"Tab(0).Control(1)=   \"txtField(0)\"", "Tab(0).Control(1)=   \"txtAll(0)\""},
        {"Tab(1).Control(0)=   \"txtField(1)\"", "Tab(1).Control(0)=   \"txtAll(1)\""},
        {"BuddyControl    =   \"txtField(1)\"", "BuddyControl    =   \"txtAll(1)\""}}},
      {"an UpDown on a tab",
       {{"UpDown2", -1, "updCount"}},
       {{"Tab(1).Control(1)=   \"UpDown2\"", "Tab(1).Control(1)=   \"updCount\""}}},
      {"a name in another letter case only",
       {{"Text1", -1, "TEXT1"}},
       {{"Tab(0).Control(0)=   \"Text1\"", "Tab(0).Control(0)=   \"TEXT1\""},
        {"BuddyControl    =   \"Text1\"", "BuddyControl    =   \"TEXT1\""}}},
  };
  const auto path = mFolder.Path() / "Linked.frm";
  WriteFile(path, kLinkedForm);
  // Each case imports a fresh copy and removes it at the end, so every case starts from the
  // unrenamed file and the component name is free again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto linked = mProject->VBComponents().Import(path);
    // Expected starts from the bytes the component would write now, so it differs from the result
    // only by the renames applied below.
    std::string expected = linked->FileBytes(path);
    for (const Rename& rename : c.renames) {
      for (const auto& control : linked->Designer()->VBControls()) {
        // Matches name (compared with case) and index exactly; a later rename in the same case
        // sees earlier renames already applied.
        if (control->Name() != rename.control || control->Index() != rename.index) continue;
        // A Begin line ends with a space, the name and CRLF, so this tail finds a control's Begin
        // line.
        const std::string begin = " " + control->Name() + " \r\n";
        // Elements of an array share the Begin tail, so an element is found through its Index line
        // and then the Begin line before it; for txtField index 1 that reaches the second txtField
        // block.
        const size_t at =
            rename.index < 0 ? expected.find(begin)
                             : expected.find("Index           =   " + std::to_string(rename.index));
        // The +1 skips the leading space, so name is the offset of the control's name itself.
        const size_t name = expected.rfind(begin, at) + 1;
        // Expected is edited before SetValue because Name() already returns the new name after it.
        expected.replace(name, control->Name().size(), rename.newName);
        control->Properties().Item("Name").SetValue(std::string(rename.newName));
        // The inner loop stops at the matched control, so iteration does not go on over a
        // collection the rename has just changed.
        break;
      }
    }
    for (const auto& [was, now] : c.lines) {
      // Requiring the line end anchors the match to a whole value, and each find takes the first
      // occurrence, so lines that repeat rely on earlier pairs having already replaced their
      // twins.
      const size_t at = expected.find(was + "\r\n");
      ASSERT_NE(at, std::string::npos) << was;
      expected.replace(at, was.size(), now);
    }
    // FileBytes renders the component without writing it, so no save is needed.
    EXPECT_EQ(linked->FileBytes(path), expected);
    mProject->VBComponents().Remove(linked);
  }
}

TEST_F(DesignerTest, PropertiesAreWrittenBackInTheFilesForm) {
  auto frame = mDesigner->VBControls().Item("Frame1");
  // The embedded quote is written doubled inside the quoted value, as the expected Caption line
  // shows.
  frame->Properties().Item("Caption").SetValue("Gro\"up");
  frame->Properties().Item("Height").SetValue(int32_t{2000});
  auto text = mDesigner->VBControls().Item("txtName");
  // A Boolean written to BackColor is saved as -1 with the 'True comment.
  text->Properties().Item("BackColor").SetValue(true);
  auto saved = SavedForm();
  EXPECT_NE(saved.find("   Begin VB.Frame Frame1 \r\n"
                       "      Caption         =   \"Gro\"\"up\"\r\n"
                       "      Height          =   2000\r\n"),
            std::string::npos)
      << saved;
  EXPECT_NE(saved.find("      BackColor       =   -1  'True\r\n"), std::string::npos);
  // In memory the caption keeps its single quote; doubling happens only on output.
  EXPECT_EQ(frame->Properties().Item("Caption").Value().GetString(), "Gro\"up");
  // Writing back leaves the picture's side-file reference untouched.
  EXPECT_NE(saved.find("\"Form1.frx\":02A4"), std::string::npos);
}

TEST_F(DesignerTest, PlacingAndRemovingControlsRaisesEvents) {
  auto events = mVbe->Events().VBControlsEvents(mProject, mDesigner);
  std::vector<std::string> log;
  // The handler renames the control inside the ItemAdded event, so Add returns it already renamed
  // to btnCommand1.
  auto added = events->ItemAdded.Connect([&](auto c) {
    log.push_back("+" + c->Name() + ":" + c->Properties().Item("Caption").Value().ToString());
    // The add-in renames a control as soon as it is placed.
    c->Properties().Item("Name").SetValue("btn" + c->Name());
  });
  auto removed = events->ItemRemoved.Connect([&](auto c) { log.push_back("-" + c->Name()); });

  auto frame = mDesigner->VBControls().Item("Frame1");
  auto button = mDesigner->VBControls().Add("VB.CommandButton", frame.get());
  EXPECT_EQ(button->Name(), "btnCommand1");
  EXPECT_EQ(button->Container(), frame.get());
  EXPECT_EQ(mDesigner->VBControls().Count(), 5);
  // Removing a container removes every control inside it: one event for the frame and one for each
  // child, in file order, including the renamed button.
  mDesigner->VBControls().Remove(frame);
  EXPECT_EQ(log, (std::vector<std::string>{"+Command1:Command1", "-Frame1", "-cmdOK", "-cmdOK",
                                           "-btnCommand1"}));
  // Only txtName remains.
  EXPECT_EQ(mDesigner->VBControls().Count(), 1);

  auto saved = SavedForm();
  EXPECT_EQ(saved.find("Frame1"), std::string::npos);
  // With the frame gone, the form's property group ends straight before txtName's block.
  EXPECT_NE(saved.find("   EndProperty\r\n   Begin VB.TextBox txtName \r\n"), std::string::npos);

  // A form saved with a new control opens with it again.
  auto label = mDesigner->VBControls().Add("VB.Label");
  EXPECT_EQ(label->Name(), "btnLabel1");
  SavedForm();
  // A second VBE reads the project back from disk; txtName is now item 1 and the label item 2.
  auto again = VBE::Create();
  again->Open(mFolder.Path() / "Demo.vbp");
  auto designer = again->ActiveVBProject()->VBComponents().Item("Form1")->Designer();
  EXPECT_EQ(designer->VBControls().Item(2)->Properties().Item("Caption").Value().ToString(),
            "Label1");
}

TEST_F(DesignerTest, ANewControlHasThePropertiesTheIDEGivesItsClass) {
  auto& controls = mDesigner->VBControls();
  // Each class is placed with the properties the toolbox lists for it, not with a common set.
  auto data = controls.Add("VB.Data");
  auto rich = controls.Add("RichTextLib.RichTextBox");
  auto timer = controls.Add("VB.Timer");
  EXPECT_EQ(data->Properties().Item("Caption").Value().ToString(), "Data1");
  EXPECT_EQ(data->Properties().Item("Connect").Value().ToString(), "Access");
  // The rich-text box shows a text the file does not hold until it is set.
  EXPECT_EQ(rich->Properties().Item("Text").Value().ToString(), "RichTextBox1");
  // A timer gets neither Caption nor Height, so both raise 5.
  EXPECT_EQ(ErrorNumberOf([&] { timer->Properties().Item("Caption"); }), 5);
  EXPECT_EQ(ErrorNumberOf([&] { timer->Properties().Item("Height"); }), 5);
  std::string saved = SavedForm();
  EXPECT_NE(saved.find("   Begin VB.Data Data1 \r\n      Caption         =   \"Data1\"\r\n"
                       "      Connect         =   \"Access\"\r\n"),
            std::string::npos);
  EXPECT_NE(saved.find("      DefaultCursorType=   0  'DefaultCursor\r\n"), std::string::npos);
  EXPECT_EQ(saved.find("RichTextBox1\""), std::string::npos);

  rich->Properties().Item("Text").SetValue(std::string("Notes"));
  EXPECT_EQ(rich->Properties().Item("Text").Value().ToString(), "Notes");
  saved = SavedForm();
  EXPECT_NE(saved.find("      Text            =   \"Notes\"\r\n"), std::string::npos);
  // Nine properties: Name, seven written at placing, and the Text just set.
  EXPECT_EQ(rich->Properties().Count(), 9);  // Name, seven written at placing, and Text
}

// The toolbox places the classes it has, under their own spelling; a control of a component
// library brings the library's Object line into its form and its project, once, after the lines
// of its kind there. A class it does not have is refused and changes nothing.
TEST_F(DesignerTest, TheToolboxPlacesItsClassesWithTheirLibrariesAndRefusesOthers) {
  auto& controls = mDesigner->VBControls();
  // Refused: a misspelling, a known class under the wrong library, a class the toolbox lacks from
  // a library it knows, and an unknown library.
  for (const char* unknown : {"CommandButon", "VB.TreeView", "MSComctlLib.ListView", "Foo.Bar"}) {
    SCOPED_TRACE(unknown);
    EXPECT_EQ(ErrorNumberOf([&] { controls.Add(unknown); }), kInvalidClassString);
  }
  // Refused adds leave the project unmodified.
  EXPECT_FALSE(mProject->IsDirty());
  // Lookup ignores case and the library prefix may be left out; the control reports the canonical
  // ProgId.
  EXPECT_EQ(controls.Add("commandbutton")->ProgId(), "VB.CommandButton");
  // The form names the common controls already; the project does not.
  EXPECT_EQ(controls.Add("MSComctlLib.TreeView")->Name(), "TreeView1");
  // Same class in other letters; the form's second tree view is named TreeView2.
  controls.Add("mscomctllib.treeview");
  controls.Add("RichTextLib.RichTextBox");
  // A new form component, saved as Form2.frm, whose control needs a library Form1 does not name.
  auto other = mProject->VBComponents().Add(vbext_ct_VBForm);
  other->Designer()->VBControls().Add("MSMask.MaskEdBox");
  mVbe->SaveAll();

  const std::string form = ReadFile(mFolder.Path() / "Form1.frm");
  // The form already named the first library, so only the rich-text library's Object line is
  // appended after it, before the form's Begin line.
  EXPECT_EQ(form.substr(0, form.find("Begin VB.Form")),
            "VERSION 5.00\r\n"
            "Object = \"{831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0\"; \"MSCOMCTL.OCX\"\r\n"
            "Object = \"{3B7C8863-D78F-101B-B9B5-04021C009402}#1.2#0\"; \"RICHTX32.OCX\"\r\n");
  // The control is saved with the toolbox's defaults for its class, in this order.
  EXPECT_NE(form.find("   Begin MSComctlLib.TreeView TreeView2 \r\n"
                      "      Height          =   495\r\n"
                      "      Left            =   120\r\n"
                      "      Top             =   120\r\n"
                      "      Width           =   1215\r\n"
                      "      _ExtentX        =   2143\r\n"
                      "      _ExtentY        =   873\r\n"
                      "      _Version        =   393217\r\n"
                      "      Style           =   7\r\n"
                      "      Appearance      =   1\r\n"
                      "   End\r\n"),
            std::string::npos)
      << form;
  const std::string added = ReadFile(mFolder.Path() / "Form2.frm");
  EXPECT_EQ(added.substr(0, added.find("Begin VB.Form")),
            "VERSION 5.00\r\n"
            "Object = \"{C932BA88-4374-101B-A56C-00AA003668DC}#1.1#0\"; \"MSMASK32.OCX\"\r\n");
  // The project gains one Object line per library, before its first Module= line, and the new form
  // before Startup=.
  std::string project = mFiles["Demo.vbp"];
  project.insert(project.find("Module="),
                 "Object={831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0; MSCOMCTL.OCX\r\n"
                 "Object={3B7C8863-D78F-101B-B9B5-04021C009402}#1.2#0; RICHTX32.OCX\r\n"
                 "Object={C932BA88-4374-101B-A56C-00AA003668DC}#1.1#0; MSMASK32.OCX\r\n");
  project.insert(project.find("Startup="), "Form=Form2.frm\r\n");
  EXPECT_EQ(ReadFile(mFolder.Path() / "Demo.vbp"), project);

  // Named once, a library is not named again.
  controls.Add("MSComctlLib.TreeView");
  mVbe->SaveAll();
  EXPECT_EQ(ReadFile(mFolder.Path() / "Demo.vbp"), project);
  // The form's header is compared up to its old length; any added Object line would change it.
  EXPECT_EQ(ReadFile(mFolder.Path() / "Form1.frm").substr(0, form.find("Begin VB.Form")),
            form.substr(0, form.find("Begin VB.Form")));

  // Nor where it is named in another version; a new project names it after its type.
  TempFolder folder;
  // The same library in lowercase and a newer version is recognised, so neither the form nor the
  // project gets a second line for it.
  const std::string newer =
      "VERSION 5.00\r\n"
      "Object = \"{831fdd16-0c5c-11d2-a9fc-0000f8754da1}#2.1#0\"; \"MSCOMCTL.OCX\"\r\n"
      "Begin VB.Form Form1 \r\nEnd\r\nAttribute VB_Name = \"Form1\"\r\n";
  const std::string vbp =
      "Type=Exe\r\nObject={831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.1#0; MSCOMCTL.OCX\r\n"
      "Form=Form1.frm\r\n";
  WriteFiles(folder.Path(), {{"Form1.frm", newer}, {"P.vbp", vbp}});
  auto vbe = VBE::Create();
  vbe->Open(folder.Path() / "P.vbp");
  vbe->ActiveVBProject()->VBComponents().Item(1)->Designer()->VBControls().Add(
      "MSComctlLib.TreeView");
  vbe->SaveAll();
  const size_t header = newer.find("Begin");
  EXPECT_EQ(ReadFile(folder.Path() / "P.vbp"), vbp);
  EXPECT_EQ(ReadFile(folder.Path() / "Form1.frm").substr(0, header), newer.substr(0, header));
  // A project that has never named the library writes it with the toolbox's own version, after
  // Type.
  auto fresh = vbe->VBProjects().Add(vbext_pt_StandardExe);
  fresh->VBComponents().Add(vbext_ct_VBForm)->Designer()->VBControls().Add("MSComctlLib.TreeView");
  fresh->SaveAs(folder.Path() / "new" / "New.vbp");
  EXPECT_EQ(ReadFile(folder.Path() / "new" / "New.vbp"),
            "Type=Exe\r\nObject={831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0; MSCOMCTL.OCX\r\n"
            "Form=Form1.frm\r\nName=\"Project1\"\r\n");
}

// A person is told what the toolbox has, nearest to what was typed first.
TEST(ToolboxTest, ARefusalListsTheClassesNearestFirst) {
  // Shown gives the class as the toolbox shows it, without the library prefix; a misspelled class
  // finds nothing.
  EXPECT_EQ(FindToolboxClass("VB.Label")->Shown(), "Label");
  EXPECT_EQ(FindToolboxClass("MSMask.MaskEditBox"), nullptr);
  const std::string wrong = NoToolboxClass("CommandButon");
  // rfind from 0 tests that the message starts with this text; the nearest class is listed first.
  EXPECT_EQ(wrong.rfind("the toolbox has no class \"CommandButon\"; its classes, nearest first: "
                        "CommandButton, ",
                        0),
            0u)
      << wrong;
  // The list covers every library the toolbox has, not only the one typed.
  for (const char* listed : {"PictureBox", "OLE", "MSComctlLib.TreeView", "MSMask.MaskEdBox"})
    EXPECT_NE(wrong.find(listed), std::string::npos) << listed;
  // A library the toolbox has no classes for gets its own message naming the libraries it does
  // have.
  const std::string library = NoToolboxClass("MSComCtl2.DTPicker");
  EXPECT_EQ(library.rfind("the toolbox cannot describe the library \"MSComCtl2\" of "
                          "\"MSComCtl2.DTPicker\" (it has controls of VB, MSComctlLib, "
                          "RichTextLib, MSMask); its classes, nearest first: ",
                          0),
            0u)
      << library;
  // A known library with an absent class uses the plain no-class wording.
  EXPECT_NE(NoToolboxClass("MSComctlLib.ListView").find("no class \"MSComctlLib.ListView\""),
            std::string::npos);
}

}  // namespace
}  // namespace vbide

namespace vbide {
namespace {

using testing::ErrorNumberOf;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// The designer's block alone, with one button; tests place their extra text between this and
// kFormRest.
constexpr const char* kFormHead =
    "VERSION 5.00\r\n"
    "Begin VB.Form Form1 \r\n"
    "   Caption         =   \"Form1\"\r\n"
    "   Begin VB.CommandButton cmdGo \r\n"
    "      Caption         =   \"Go\"\r\n"
    "   End\r\n"
    "End\r\n";
// The code part: an attribute line and a handler for the button.
constexpr const char* kFormRest =
    "Attribute VB_Name = \"Form1\"\r\n"
    "Option Explicit\r\n"
    "Private Sub cmdGo_Click()\r\n"
    "End Sub\r\n";

// What the stand-in does not understand in a designer file stays where it stood, byte for byte,
// through a save that changes the code and the controls; a file it cannot read is refused when
// it is opened.
TEST(DesignerFileTest, WhatFollowsTheDesignersBlockIsKeptInPlace) {
  // Each entry is one kind of text after the designer's block that the model does not interpret.
  const std::string extras[] = {
      // A second top-level block.
      "Begin VB.Form Other \r\n   Caption = \"Other\"\r\n   Begin VB.Label l \r\n   End\r\nEnd\r\n",
      // A class-style block where none belongs.
      "BEGIN\r\n  MultiUse = -1  'True\r\nEND\r\n",
      // Several, with an Object line between them.
      "Begin X.Y z\r\nEnd\r\nObject = \"{0}#1.0#0\"; \"x.ocx\"\r\nBEGIN\r\nEND\r\n",
  };
  for (const auto& extra : extras) {
    SCOPED_TRACE(extra);
    TempFolder folder;
    // The extra text sits between the designer's End and the Attribute line.
    const std::string file = kFormHead + extra + kFormRest;
    WriteFile(folder.Path() / "Form1.frm", file);
    auto vbe = VBE::Create();
    // Opening a lone form file yields an active project holding it.
    vbe->Open(folder.Path() / "Form1.frm");
    auto form = vbe->ActiveVBProject()->VBComponents().Item("Form1");
    // Extra blocks add no controls: only cmdGo is counted.
    EXPECT_EQ(form->Designer()->VBControls().Count(), 1);
    EXPECT_EQ(form->CodeModule()->Lines(1, 1), "Option Explicit");
    // Before any change the component renders its file exactly as read.
    EXPECT_EQ(form->FileBytes(folder.Path() / "Form1.frm"), file);

    form->Designer()->VBControls().Item("cmdGo")->Properties().Item("Name").SetValue(
        vb::Variant("cmdRun"));
    form->CodeModule()->InsertLines(2, "' changed");
    vbe->SaveAll();
    std::string expected = file;
    // The trailing space limits the replacement to the Begin line: the cmdGo_Click handler in the
    // code keeps its name.
    expected.replace(expected.find("cmdGo "), 5, "cmdRun");
    // InsertLines at 2 puts the new line after Option Explicit, just before the Sub.
    expected.insert(expected.find("Private Sub"), "' changed\r\n");
    EXPECT_EQ(ReadFile(folder.Path() / "Form1.frm"), expected);
  }
}

// Each file is refused with 5 and a description, opens no project and is left unchanged on disk.
TEST(DesignerFileTest, AFileWhoseBlocksDoNotCloseIsRefusedAtOpen) {
  const std::string files[] = {
      // A stray BEGIN inside the designer's block takes its End.
      std::string("VERSION 5.00\r\nBegin VB.Form Form1 \r\n   BEGIN\r\nEnd\r\n") + kFormRest,
      // A stray BEGIN after it would take the code with it.
      std::string(kFormHead) + "BEGIN\r\n" + kFormRest,
      // A stray BEGIN before it.
      std::string("VERSION 5.00\r\nBEGIN\r\nBegin VB.Form Form1 \r\nEnd\r\n") + kFormRest,
      // No designer block at all.
      std::string("VERSION 5.00\r\n") + kFormRest,
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file);
    TempFolder folder;
    WriteFile(folder.Path() / "Form1.frm", file);
    auto vbe = VBE::Create();
    std::string description;
    // If Open does not throw, description stays empty and the check below fails.
    try {
      vbe->Open(folder.Path() / "Form1.frm");
    } catch (const vb::Error& e) {
      EXPECT_EQ(e.Number(), 5);
      description = e.Description();
    }
    EXPECT_FALSE(description.empty());
    EXPECT_EQ(vbe->VBProjects().Count(), 0);
    EXPECT_EQ(ReadFile(folder.Path() / "Form1.frm"), file);
  }
}

// A designer file saved with a UTF-8 byte order mark in front (an editor's doing; the IDE writes
// none) is refused with the mark named as the cause, alone and in a project, of every kind.
TEST(DesignerFileTest, AByteOrderMarkInFrontIsNamedAsTheCause) {
  // One of each designer kind: form, user control, property page and user document, with its file
  // name and Begin text.
  const struct {
    const char* file;
    const char* begin;
  } kinds[] = {{"Form1.frm", "VB.Form Form1"},
               {"Box.ctl", "VB.UserControl Box"},
               {"Page.pag", "VB.PropertyPage Page"},
               {"Doc.dob", "VB.UserDocument Doc"}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.file);
    // The stem (the file name without extension) is used as VB_Name.
    const std::string name = std::filesystem::path(kind.file).stem().string();
    // The file starts with the three bytes of a UTF-8 byte order mark, then a minimal, otherwise
    // valid designer.
    const std::string file = std::string("\xEF\xBB\xBFVERSION 5.00\r\nBegin ") + kind.begin +
                             " \r\nEnd\r\nAttribute VB_Name = \"" + name + "\"\r\n";
    const std::string told = std::string(kind.file) +
                             " begins with a UTF-8 byte order mark, which the IDE does not read: "
                             "remove the mark (save the file as ANSI text, as the IDE writes it) "
                             "and open it again";
    TempFolder folder;
    WriteFile(folder.Path() / kind.file, file);
    auto vbe = VBE::Create();
    // The same VBE is reused below after this failed Open.
    const vb::Error error = testkit::ErrorOf([&] { vbe->Open(folder.Path() / kind.file); });
    EXPECT_EQ(error.Number(), 5);
    EXPECT_EQ(error.Description(), told);
    EXPECT_EQ(vbe->VBProjects().Count(), 0);

    // The project key is picked by the file name's first letter; each kind's name starts with a
    // different one.
    WriteFile(folder.Path() / "P.vbp",
              std::string("Type=Exe\r\n") + (kind.file[0] == 'F' ? "Form=" : "") +
                  (kind.file[0] == 'B' ? "UserControl=" : "") +
                  (kind.file[0] == 'P' ? "PropertyPage=" : "") +
                  (kind.file[0] == 'D' ? "UserDocument=" : "") + kind.file + "\r\n");
    // Within a project the file does not make Open throw; it is returned among the files left out,
    // with the same message as reason.
    const auto leftOut = vbe->Open(folder.Path() / "P.vbp");
    ASSERT_EQ(leftOut.size(), 1u);
    EXPECT_EQ(leftOut[0].reason, told);
    // Neither open touched the file.
    EXPECT_EQ(ReadFile(folder.Path() / kind.file), file);
  }
}

}  // namespace
}  // namespace vbide
