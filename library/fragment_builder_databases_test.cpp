// The "File" drop-down of the Snippet Manager.

#include <gtest/gtest.h>

#include "core/os/app_settings.h"
#include "platform/win/resource.h"
#include "storage/csql_tree.h"
#include "storage/csql_trees.h"
#include "testing/fragment_builder_world.h"

namespace brevanto {
namespace {

using testing::FragmentBuilderTest;
using testing::ReadBytes;

class LibraryDatabasesTest : public FragmentBuilderTest {
 protected:
  std::string Listed(const std::string& name) {
    return gAppSettings->GetSetting("Connect MDB", name, "<none>").ToString();
  }
};

TEST_F(LibraryDatabasesTest, ANewLibraryIsTheTemplateAttachedAndShownLast) {
  OpenPool();
  frmFragmentBuilder& w = Show();
  testing::MessageBoxes boxes;
  const std::string path = File("Mine.mdb");
  forms::User::Get().Answer(path);
  w.btmFile.UserChoose("New Database");
  const std::vector<uint8_t> bytes = win::LoadResData(kTemplateResourceId, kTemplateResourceType);
  EXPECT_EQ(ReadBytes(path), std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(Listed("UserConnect1"), path);
  EXPECT_EQ(Rows().back(), "0 User Database");
  EXPECT_EQ(w.fgTree.Row(), w.fgTree.Rows() - 1);
  EXPECT_EQ(Data(w.fgTree.Row()), "UserConnect1.1");
  EXPECT_TRUE(w.C1EMDB.Visible());
  EXPECT_EQ(w.lblName.Caption(), "Mine");
  EXPECT_TRUE(boxes.prompts.empty());

  // Closed, it leaves exactly its rows, its registration and its pool entry.
  w.btmFile.UserChoose("Close Current Database");
  EXPECT_EQ(w.fgTree.Rows(), 7);
  EXPECT_EQ(Listed("UserConnect1"), "<none>");
  EXPECT_EQ(gConnectionMDBs->Count(), 2);
  EXPECT_EQ(w.SQLTrees()->Count(), 1);
  EXPECT_EQ(w.fgTree.Row(), 0);
  EXPECT_TRUE(std::filesystem::exists(path)) << "the file stays where it is";
}

// A new library on a disk that fills up: a folder it has no room for is not added, and the
// message gives the cause the library reported.
TEST_F(LibraryDatabasesTest, AFolderTheDiskHasNoRoomForIsRefusedWithTheCause) {
  OpenPool();
  frmFragmentBuilder& w = Show();
  testing::MessageBoxes boxes;
  forms::User::Get().Answer(File("Mine.mdb"));
  w.btmFile.UserChoose("New Database");
  auto connection = gConnectionMDBs->item("UserConnect1")->mConnectMDB();
  const int32_t pages = connection->Execute("PRAGMA page_count")->Fields(0).Value().ToLong();
  connection->Execute("PRAGMA max_page_count = " + std::to_string(pages));
  // The pages the file has fill up; the first folder that needs one more is refused.
  CSQLTree& tree = *w.SQLTrees()->item("UserConnect1");
  int added = 0;
  while (added < 10000 && tree.AddNode("Filler", 1) != 0) ++added;
  ASSERT_LT(added, 10000);
  const int32_t rows = w.fgTree.Rows();

  w.fgTree.SetRow(w.fgTree.Rows() - 1);
  forms::User::Get().Answer("OK");
  w.btmAddFolder.UserPress();
  EXPECT_EQ(w.fgTree.Rows(), rows);
  ASSERT_EQ(boxes.prompts.size(), 1u);
  EXPECT_EQ(boxes.prompts[0],
            "\"New Folder\" could not be added to the library: Disk or network error. The "
            "file '" +
                File("Mine.mdb") +
                "' cannot be written: database or disk is full; make room on its disk and try "
                "again.");
}

TEST_F(LibraryDatabasesTest, ALibraryOfTheListIsNeverWrittenOver) {
  OpenPool();
  frmFragmentBuilder& w = Show();
  testing::MessageBoxes boxes;
  const std::string mainBytes = ReadBytes(mainPath);
  // The main library's path, in another case and through "..": refused before anything is
  // written.
  std::string other = File("sub/../MARLITH.mdb");
  std::filesystem::create_directories(mFolder / "sub");
  forms::User::Get().Answer(other).Answer("OK");
  w.btmFile.UserChoose("New Database");
  ASSERT_EQ(boxes.prompts.size(), 1u);
  EXPECT_EQ(boxes.prompts[0],
            "File with the name: \"" + other + "\" is already opened, choose another file");
  EXPECT_EQ(ReadBytes(mainPath), mainBytes);
  EXPECT_FALSE(std::filesystem::exists(mFolder / "MARLITH.mdb"));
  EXPECT_EQ(Listed("UserConnect1"), "<none>");

  // The personal database, named as it is listed, asks before it is replaced and is refused.
  forms::User::Get().Answer(personalPath).Answer("Yes").Answer("OK");
  w.btmFile.UserChoose("New Database");
  EXPECT_EQ(boxes.prompts.size(), 3u);
  EXPECT_EQ(Listed("UserConnect1"), "<none>");
}

TEST_F(LibraryDatabasesTest, AttachingTwiceOrAttachingWhatIsNoLibrary) {
  const std::string second = MakeLibrary("Second.MDB");
  OpenPool();
  frmFragmentBuilder& w = Show();
  testing::MessageBoxes boxes;
  forms::User::Get().Answer(second);
  w.btmFile.UserChoose("Open Database");
  EXPECT_EQ(Listed("UserConnect1"), second);
  const std::vector<std::string> rows = Rows();

  std::string upper = second;
  upper.replace(upper.rfind("Second"), 6, "SECOND");
  testing::WriteBytes(upper, "");  // the dialog wants the file to exist
  forms::User::Get().Answer(upper).Answer("OK");
  w.btmFile.UserChoose("Open Database");
  ASSERT_EQ(boxes.prompts.size(), 1u);
  EXPECT_NE(boxes.prompts[0].find("is already opened"), std::string::npos);
  EXPECT_EQ(Rows(), rows);

  const std::string notLibrary = MakeDatabase("Plain.MDB");
  forms::User::Get().Answer(notLibrary).Answer("OK");
  w.btmFile.UserChoose("Open Database");
  EXPECT_EQ(boxes.prompts.size(), 2u) << "the connection says why";
  EXPECT_EQ(Listed("UserConnect2"), "<none>");
  EXPECT_EQ(Rows(), rows);
  EXPECT_EQ(gConnectionMDBs->Count(), 3);
}

TEST_F(LibraryDatabasesTest, TheMainLibraryCannotBeClosed) {
  OpenPool();
  frmFragmentBuilder& w = Show();
  testing::MessageBoxes boxes;
  w.fgTree.UserSelect(0);
  forms::User::Get().Answer("OK");
  w.btmFile.UserChoose("Close Current Database");
  EXPECT_EQ(boxes.prompts,
            std::vector<std::string>{"It is not possible to close Data Base: \"Brevantix\""});
  EXPECT_EQ(gConnectionMDBs->Count(), 2);
  EXPECT_EQ(w.fgTree.Rows(), 7);
}

}  // namespace
}  // namespace brevanto
