// Files loaded into records and components dropped on the Snippet Manager's tree.

#include <gtest/gtest.h>

#include "storage/csql_tree.h"
#include "storage/csql_trees.h"
#include "testing/fragment_builder_world.h"

namespace brevanto {
namespace {

namespace fs = std::filesystem;
using testing::ComponentFiles;
using testing::FragmentBuilderTest;

// Fixture helpers: each test opens the window through Opened, drops files with Drop, and then
// reads back from the main connection what was stored, comparing it with the grid's rows.
class ImportTest : public FragmentBuilderTest {
 protected:
  // Every test starts from the pool opened, the window shown and btmExpand pressed, and the row
  // numbers the tests pass (1, 3, 4, 5) refer to the grid in that state.
  frmFragmentBuilder& Opened() {
    OpenPool();
    frmFragmentBuilder& w = Show();
    w.btmExpand.UserPress();
    return w;
  }
  // One field for each column that GetRecordsetFromList fills, in the order Stored passes them.
  struct Row {
    std::string text, titleObj, textObj, compObj, nameObj, classObj, notes;
  };
  // Each call reads the record again, so a test can take one Row before an action and one after it
  // and compare the two.
  Row Stored(int32_t id) {
    Row r;
    window->SQLTrees()
        ->item(kMainConnectName)
        ->GetRecordsetFromList(id, r.text, r.titleObj, r.textObj, r.compObj, r.nameObj, r.classObj,
                               r.notes);
    return r;
  }
  // Drops a file, as the IDE hands a dragged component over, on a row of the tree.
  void Drop(const std::string& name, const std::string& bytes, int32_t row) {
    // The file goes into the "drag" folder, where tests also write companions such as VB1234.frx;
    // fgTree_OLEDragDrop looks for a companion in the folder of the dropped file.
    const fs::path file = mFolder / "drag" / name;
    testing::WriteBytes(file, bytes);
    // x 100 with the row's y places the drop on that row, which MouseRow reports to the handler.
    ASSERT_TRUE(window->fgTree.UserDropFiles({file.string()}, 100, window->fgTree.RowY(row)));
  }
  // After a drop the selected row is the new record, so this yields its id.
  int32_t CurrentId() const { return RowId(window->fgTree.Row()); }
  // The rows of the grid stand for the library's nodes, its root row for the top node.
  void ExpectRowsAreNodes() {
    // Extent(1) counts the nodes; one more row is the root, so 6 nodes must show as 7 rows.
    const vb::Variant nodes = window->SQLTrees()->item(kMainConnectName)->GetNodes();
    EXPECT_EQ(window->fgTree.Rows(), nodes.GetArray().Extent(1) + 1);
  }
};

// Row 1 is a folder, so the new record is added to it and sits above the next folder, "1 Docs".
TEST_F(ImportTest, AModuleDroppedOnAFolderBecomesItsLastRecord) {
  frmFragmentBuilder& w = Opened();
  Drop("VB1F.tmp", ComponentFiles()["Module1.bas"], 1);
  const int32_t row = w.fgTree.Row();
  EXPECT_EQ(Rows()[row], "2 Module1");
  EXPECT_EQ(Rows()[row + 1], "1 Docs");
  EXPECT_EQ(w.TreeBitmap(row), 115);
  // What is stored as titleObj is the header line that names the module, ending in CRLF.
  EXPECT_EQ(Stored(CurrentId()).titleObj, "Attribute VB_Name = \"Module1\"\r\n");
  EXPECT_EQ(Stored(CurrentId()).classObj, "BAS");
  EXPECT_EQ(w.lblType.Caption(), "Module");
  EXPECT_TRUE(w.btmInsertObject.Enabled());
  EXPECT_EQ(w.C1TCodeObject.CurrTab(), 0);
  // Ends the edit the drop leaves open on the new row; after that, TempVB6 must be missing or
  // empty.
  w.fgTree.UserCancelEdit();
  EXPECT_FALSE(fs::exists(TempVB6()) && !fs::is_empty(TempVB6())) << "no work folder stays";
}

TEST_F(ImportTest, ADropOnARecordGoesIntoItsFolder) {
  frmFragmentBuilder& w = Opened();
  // Row 3 is a record, so the handler moves to its parent folder row and takes that folder's id;
  // the new record lands at row 4.
  Drop("VB20.tmp", ComponentFiles()["Class1.cls"], 3);  // Trim, in Strings
  EXPECT_EQ(Rows()[4], "3 Class1");
  EXPECT_EQ(w.fgTree.Row(), 4);
  EXPECT_EQ(Stored(CurrentId()).classObj, "CLS");
  EXPECT_EQ(w.TreeBitmap(4), 114);
  w.fgTree.UserCancelEdit();
}

TEST_F(ImportTest, AFormComesWithTheCompanionItsOleObjectBlobLineNames) {
  frmFragmentBuilder& w = Opened();
  const std::string form =
      "VERSION 5.00\r\n"
      "Begin VB.Form frmClass \r\n"
      "   OleObjectBlob   =   \"VB1234.frx\":0000\r\n"
      "   Begin VB.CommandButton cmdClass \r\n"
      "   End\r\n"
      "End\r\n"
      "Attribute VB_Name = \"frmClass\"\r\n"
      "Attribute VB_Exposed = False\r\n"
      "Private Sub cmdClass_Click()\r\nEnd Sub\r\n";
  // The companion that the OleObjectBlob line names is written beside the dropped file, under the
  // designer's temporary name.
  testing::WriteBytes(mFolder / "drag" / "VB1234.frx", std::string("\0\x80\xff", 3));
  Drop("VB1233.tmp", form, 5);
  const Row r = Stored(CurrentId());
  // The kind comes from the "Begin VB.Form" header line, not from a control whose name contains
  // "Class".
  EXPECT_EQ(r.classObj, "FRM") << "a control named cmdClass does not make a class";
  // The stored header refers to the companion under the component's own name, frmClass.frx, and no
  // longer under VB1234.frx.
  EXPECT_NE(r.titleObj.find("\"frmClass.frx\":0000"), std::string::npos);
  // Each companion byte is stored as the character it stands for, 0x80 becoming the euro sign, in
  // UTF-8: three bytes in, six bytes out.
  EXPECT_EQ(r.compObj, std::string("\0\xE2\x82\xAC\xC3\xBF", 6)) << "NUL, the euro, y umlaut";
  EXPECT_EQ(w.TreeBitmap(w.fgTree.Row()), 112);
  w.fgTree.UserCancelEdit();
}

TEST_F(ImportTest, EveryCompanionTheDesignerNamesComesWithTheDrop) {
  frmFragmentBuilder& w = Opened();
  // Each case pairs a designer object with the companion extension its header names.
  const std::pair<const char*, const char*> cases[] = {{"VB.Form", "frx"},
                                                       {"VB.UserControl", "ctx"}};
  for (const auto& [object, ext] : cases) {
    SCOPED_TRACE(object);
    const std::string text = std::string("VERSION 5.00\r\nBegin ") + object + " Dropped \r\n" +
                             "   Icon            =   \"VB99." + ext + "\":0000\r\n" +
                             "End\r\nAttribute VB_Name = \"Dropped\"\r\n"
                             "Attribute VB_Exposed = False\r\n";
    testing::WriteBytes(mFolder / "drag" / (std::string("VB99.") + ext), std::string("\0\x80", 2));
    Drop("VB98.tmp", text, 5);
    const Row r = Stored(CurrentId());
    // Two companion bytes (NUL, 0x80) are stored as four UTF-8 bytes.
    EXPECT_EQ(r.compObj, std::string("\0\xE2\x82\xAC", 4)) << "NUL and the euro";
    EXPECT_NE(r.titleObj.find(std::string("\"Dropped.") + ext + "\":0000"), std::string::npos);
    w.fgTree.UserCancelEdit();
  }
}

TEST_F(ImportTest, KindsComeFromTheHeader) {
  frmFragmentBuilder& w = Opened();
  // The kind comes from each file's header, so MDIForm1.frm stores FRD, not FRM; the ".TMP" in
  // capitals still passes the text-compare check for "tmp".
  const std::pair<const char*, const char*> cases[] = {{"UserControl1.ctl", "CTL"},
                                                       {"PropertyPage1.pag", "PAG"},
                                                       {"MDIForm1.frm", "FRD"},
                                                       {"DataEnvironment1.dsr", "DSR"}};
  for (const auto& [file, kind] : cases) {
    Drop("VB77.TMP", ComponentFiles()[file], 5);
    EXPECT_EQ(Stored(CurrentId()).classObj, kind) << file;
    w.fgTree.UserCancelEdit();
  }
}

TEST_F(ImportTest, WhatIsNoComponentFromTheIdeIsIgnoredAndBadNamesAreRefused) {
  frmFragmentBuilder& w = Opened();
  testing::MessageBoxes boxes;
  // Three drops that exit without a message: an extension without "tmp", a text without "Attribute
  // VB_Name", and a file name without a point.
  Drop("Notes.txt", ComponentFiles()["Module1.bas"], 1);
  Drop("VB1.tmp", "Option Explicit\r\n", 1);
  Drop("VB2", ComponentFiles()["Module1.bas"], 1);
  EXPECT_EQ(w.fgTree.Rows(), 7);
  EXPECT_TRUE(boxes.prompts.empty());

  // Two OK answers are queued for the two refusals that follow.
  forms::User::Get().Answer("OK").Answer("OK");
  // A VB_Name with path parts and a companion path that leaves the drop folder are both refused by
  // ReadComponent, each with a message.
  Drop("VB3.tmp", "Attribute VB_Name = \"..\\..\\Evil\"\r\n", 1);
  std::string form = ComponentFiles()["UserForm1.frm"];
  form.replace(form.find("UserForm1.frx"), 13, "..\\secret.frx");
  Drop("VB4.tmp", form, 1);
  EXPECT_EQ(boxes.prompts.size(), 2u);
  EXPECT_EQ(w.fgTree.Rows(), 7);
  EXPECT_FALSE(fs::exists(TempVB6()) && !fs::is_empty(TempVB6()));
}

// A name longer than the library keeps (50 characters) is refused before anything is stored,
// dropped or loaded, with a message that names it and the limit; one of 50 is stored. A store
// that fails anyway, passed over in the error dialog, leaves no row without its node.
TEST_F(ImportTest, ANameLongerThanTheLibraryKeepsIsRefusedAndTheGridStaysTheTree) {
  frmFragmentBuilder& w = Opened();
  testing::MessageBoxes boxes;
  // "mod" plus 47 characters makes 50, the limit; tooLong has 51.
  const std::string longest = "mod" + std::string(47, 'x');
  const std::string tooLong = longest + "y";
  auto module = [](const std::string& name) {
    return "Attribute VB_Name = \"" + name + "\"\r\nOption Explicit\r\n";
  };
  const int32_t rows = w.fgTree.Rows();
  forms::User::Get().Answer("OK");
  Drop("VB6.tmp", module(tooLong), 1);
  ASSERT_EQ(boxes.prompts.size(), 1u);
  EXPECT_EQ(boxes.prompts[0],
            "\"" + tooLong + "\" was not stored. Its name \"" + tooLong +
                "\" has 51 characters, and a library keeps at most 50 of a "
                "component's name: give the component a shorter name to store it.");
  EXPECT_EQ(w.fgTree.Rows(), rows);
  ExpectRowsAreNodes();

  // Row 4 holds record id 5; the button import reads the id from the selected row's data, since
  // ImportFileInList is called with id 0.
  w.fgTree.UserSelect(4);
  const Row before = Stored(5);
  testing::WriteBytes(mFolder / "files" / "Long.bas", module(tooLong));
  forms::User::Get().Answer((mFolder / "files" / "Long.bas").string()).Answer("OK");
  w.btmImportObject.UserPress();
  ASSERT_EQ(boxes.prompts.size(), 2u);
  EXPECT_NE(boxes.prompts[1].find("\"" + tooLong + "\" has 51 characters"), std::string::npos);
  // The refused load leaves the record's name as it was.
  EXPECT_EQ(Stored(5).nameObj, before.nameObj);
  EXPECT_EQ(w.fgTree.Rows(), rows);

  Drop("VB7.tmp", module(longest), 1);
  EXPECT_EQ(Stored(CurrentId()).nameObj, longest);
  w.fgTree.UserCancelEdit();
  EXPECT_EQ(w.fgTree.Rows(), rows + 1);
  ExpectRowsAreNodes();

  // The trigger makes the store of a record named Module1 fail after its row has been added.
  gConnectionMDBs->item(kMainConnectName)
      ->mConnectMDB()
      ->Execute(
          "CREATE TRIGGER RefuseOne BEFORE UPDATE ON List WHEN NEW.NameObj = 'Module1' "
          "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  // The error dialog is scripted to be passed over with Ignore.
  forms::User::Get().ForForm("frmErrorMessage").Press("btnIgnore");
  Drop("VB8.tmp", ComponentFiles()["Module1.bas"], 1);
  // Zero pending scripts shows that the error dialog did come up and used the scripted press.
  EXPECT_EQ(forms::User::Get().PendingScripts("frmErrorMessage"), 0u);
  // The row added for the failed store is gone again, and the grid still matches the nodes.
  EXPECT_EQ(w.fgTree.Rows(), rows + 1);
  ExpectRowsAreNodes();

  // A name longer than an identifier may be, which VB opens from a file all the same, is told
  // the limit the library sets, not that of an identifier.
  const std::string longer = "mod" + std::string(297, 'x');
  forms::User::Get().Answer("OK");
  Drop("VB9.tmp", module(longer), 1);
  ASSERT_EQ(boxes.prompts.size(), 3u);
  EXPECT_NE(boxes.prompts[2].find("\" has 300 characters, and a library keeps at most 50"),
            std::string::npos)
      << boxes.prompts[2];
  EXPECT_EQ(w.fgTree.Rows(), rows + 1);
}

TEST_F(ImportTest, ADropNeverRemovesWhatARestoreLeftInTheSameSecond) {
  frmFragmentBuilder& w = Opened();
  w.fgTree.UserSelect(4);
  w.btmInsertObject.UserPress();
  // The file that the project names for the restored Module1.
  const fs::path restored = project->VBComponents().Item("Module1")->FileName();
  ASSERT_TRUE(fs::exists(restored));
  Drop("VB5.tmp", ComponentFiles()["Class1.cls"], 1);
  w.fgTree.UserCancelEdit();
  // The drop and the cancel after it must not delete the file that the restore wrote.
  EXPECT_TRUE(fs::exists(restored)) << "the project still refers to it";
}

TEST_F(ImportTest, LoadButtonsFillTheCurrentRecord) {
  frmFragmentBuilder& w = Opened();
  // Writes the component files into the "files" folder and returns its path.
  const fs::path files = Files("files", ComponentFiles());
  w.fgTree.UserSelect(4);
  // With the Example tab chosen, btmImportCode loads a text file into the record's text column.
  w.C1TCodeObject.UserChoose("&Example");
  forms::User::Get().Answer((files / "Notes.txt").string());
  w.btmImportCode.UserPress();
  Row r = Stored(5);
  EXPECT_EQ(r.text, ComponentFiles()["Notes.txt"]);
  // Loading text does not change the stored kind, and the row keeps picture 115.
  EXPECT_EQ(r.classObj, "BAS") << "the stored component stays";
  EXPECT_EQ(w.TreeBitmap(4), 115);
  EXPECT_EQ(w.RicCodeFragmentBuilder.Text(), ComponentFiles()["Notes.txt"]);

  w.C1TCodeObject.UserChoose("&Code");
  forms::User::Get().Answer((files / "UserDocument1.dob").string());
  w.btmImportObject.UserPress();
  r = Stored(5);
  EXPECT_EQ(r.classObj, "DOB");
  EXPECT_FALSE(r.compObj.empty());
  // The button import replaces the stored component; the DOB kind sets picture 118 and the type
  // caption.
  EXPECT_EQ(w.TreeBitmap(4), 118);
  EXPECT_EQ(w.lblType.Caption(), "User Document");

  forms::User::Get().Answer((files / "MDIForm1.frm").string());
  w.btmImportObject.UserPress();
  EXPECT_EQ(Stored(5).classObj, "FRD");
  // For FRD, WindowsImport picks bitmap 0 and skips mPictures.Set, and the row is expected to show
  // 112, the picture a dropped form gets.
  EXPECT_EQ(w.TreeBitmap(4), 112) << "the form picture until the tree is loaded again";
}

}  // namespace
}  // namespace brevanto
