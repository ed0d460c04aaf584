#include "storage/connect_reestr.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/addin_world.h"

namespace brevanto {
namespace {

using testing::StorageTest;

constexpr const char* kSource = "Brevanto.cConnectReestr";

using Rows = std::vector<std::pair<std::string, std::string>>;

class ConnectReestrTest : public StorageTest {
 protected:
  // The list as rows of (name, path), checking its shape on the way: rows 0..n-1, columns 0..1.
  Rows List() {
    vb::Variant list = gConnectReestr->GetAllConnect();
    if (list.IsEmpty()) return {};
    EXPECT_TRUE(list.IsArray());
    const vb::Array& a = list.GetArray();
    EXPECT_EQ(a.Dimensions(), 2);
    EXPECT_EQ(a.LBound(1), 0);
    EXPECT_EQ(a.LBound(2), 0);
    EXPECT_EQ(a.UBound(2), 1);
    Rows rows;
    for (int32_t i = 0; i <= a.UBound(1); ++i)
      rows.emplace_back(a(i, 0).GetString(), a(i, 1).GetString());
    return rows;
  }

  // A section that exists and holds no value.
  void EmptySection() {
    gAppSettings->SaveSetting("Connect MDB", "x", "y");
    reg::HKEY key = 0;
    ASSERT_EQ(
        reg::RegOpenKeyEx(static_cast<reg::HKEY>(gAppSettings->RootKey()),
                          gAppSettings->SectionPath("Connect MDB"), 0, reg::KEY_SET_VALUE, &key),
        reg::ERROR_SUCCESS);
    reg::RegDeleteValue(key, "x");
    reg::RegCloseKey(key);
  }

  // What the store says of a section it cannot find.
  static std::string NoSection(const std::string& section) {
    return "Failed getting all the application keys of "
           "HKEY_CURRENT_USER\\Software\\Dorsvik\\Brevanto\\" +
           section + ": the key is not in the registry file '" + reg::HiveFile() + "'";
  }
};

TEST_F(ConnectReestrTest, ClassErrors) {
  cConnectReestr list;
  EXPECT_OBJECT_ERROR(list.GetAllConnect(), 17681, "Object not properly initialized", kSource);
  EXPECT_OBJECT_ERROR(list.SaveConnect("a", "b"), 17681, "Object not properly initialized",
                      kSource);
  EXPECT_OBJECT_ERROR(list.AddNewConnection("b"), 17684,
                      "Invalid AppName value for the library 'b': Object not properly initialized",
                      kSource);
  EXPECT_OBJECT_ERROR(list.DeleteConnection("b"), 17684,
                      "Invalid DelName value for the library 'b': Object not properly initialized",
                      kSource);
  EXPECT_OBJECT_ERROR(list.Init(nullptr), 17682, "Invalid AppSettings object", kSource);
  EXPECT_OBJECT_ERROR(list.AppSettings(nullptr), 17682, "Invalid AppSettings object", kSource);
  EXPECT_OBJECT_ERROR(list.KeyName(""), 17683, "Invalid KeyName value", kSource);
  EXPECT_EQ(list.KeyName(), "Connect MDB");
  list.KeyName("Other MDB");
  EXPECT_EQ(list.KeyName(), "Other MDB");
  list.AppSettings(gAppSettings.get());
  EXPECT_EQ(list.AppSettings(), gAppSettings.get());
  // No section at all: the store fails, and each member says so in its own words, with the
  // library it was given and the store's cause.
  const std::string missing = "cConnectReestr component failure: " + NoSection("Other MDB");
  EXPECT_OBJECT_ERROR(list.GetAllConnect(), 17684, missing, kSource);
  EXPECT_OBJECT_ERROR(list.AddNewConnection("b"), 17684,
                      "Invalid AppName value for the library 'b': " + missing, kSource);
  EXPECT_OBJECT_ERROR(list.DeleteConnection("b"), 17684,
                      "Invalid DelName value for the library 'b': " + missing, kSource);
}

TEST_F(ConnectReestrTest, EntriesAreReadInTheStoresOrder) {
  gConnectReestr->SaveConnect("Brevantix", "C:\\Brevanto\\Data\\Marlith.MDB");
  gConnectReestr->SaveConnect("PersonalBrevantix", "C:\\Brevanto\\Data\\Personal.MDB");
  gConnectReestr->SaveConnect("Brevantix", "C:\\Moved\\Data\\Marlith.MDB");  // replaced
  EXPECT_EQ(List(), (Rows{{"Brevantix", "C:\\Moved\\Data\\Marlith.MDB"},
                          {"PersonalBrevantix", "C:\\Brevanto\\Data\\Personal.MDB"}}));
  // Written as registry strings below the store's section.
  EXPECT_EQ(gAppSettings->GetSetting("Connect MDB", "PersonalBrevantix", 0).GetString(),
            "C:\\Brevanto\\Data\\Personal.MDB");
}

TEST_F(ConnectReestrTest, AnEmptySectionGivesEmptyAndTheFirstUserName) {
  EmptySection();
  EXPECT_TRUE(gConnectReestr->GetAllConnect().IsEmpty());
  EXPECT_TRUE(gConnectReestr->AddNewConnection("/home/me/Lib.MDB"));
  EXPECT_EQ(List(), (Rows{{"UserConnect1", "/home/me/Lib.MDB"}}));
}

TEST_F(ConnectReestrTest, NewNamesTakeTheFirstFreeNumber) {
  gConnectReestr->SaveConnect("Brevantix", "/a/Marlith.MDB");
  gConnectReestr->SaveConnect("USERCONNECT1", "/a/One.MDB");
  gConnectReestr->SaveConnect("UserConnect3", "/a/Three.MDB");
  EXPECT_TRUE(gConnectReestr->AddNewConnection("/a/Two.MDB"));
  EXPECT_TRUE(gConnectReestr->AddNewConnection("/a/Four.MDB"));
  // A listed path, in other letters, is not listed again.
  EXPECT_FALSE(gConnectReestr->AddNewConnection("/A/two.mdb"));
  EXPECT_EQ(List(), (Rows{{"Brevantix", "/a/Marlith.MDB"},
                          {"USERCONNECT1", "/a/One.MDB"},
                          {"UserConnect3", "/a/Three.MDB"},
                          {"UserConnect2", "/a/Two.MDB"},
                          {"UserConnect4", "/a/Four.MDB"}}));
}

TEST_F(ConnectReestrTest, DeletingAPathRemovesOnlyItsEntries) {
  gConnectReestr->SaveConnect("Brevantix", "/a/Marlith.MDB");
  gConnectReestr->SaveConnect("UserConnect1", "/a/Lib.MDB");
  gConnectReestr->SaveConnect("PersonalBrevantix", "/a/Personal.MDB");
  gConnectReestr->SaveConnect("UserConnect2", "/A/LIB.mdb");
  gConnectReestr->SaveConnect("UserConnect3", "/a/Other.MDB");

  gConnectReestr->DeleteConnection("/a/lib.MDB");
  EXPECT_EQ(List(), (Rows{{"Brevantix", "/a/Marlith.MDB"},
                          {"PersonalBrevantix", "/a/Personal.MDB"},
                          {"UserConnect3", "/a/Other.MDB"}}));

  // A path that is not listed changes nothing.
  gConnectReestr->DeleteConnection("/a/Nowhere.MDB");
  EXPECT_EQ(List().size(), 3u);
  // The freed name is used again.
  EXPECT_TRUE(gConnectReestr->AddNewConnection("/a/New.MDB"));
  EXPECT_EQ(List().back(), (std::pair<std::string, std::string>{"UserConnect1", "/a/New.MDB"}));
}

TEST_F(ConnectReestrTest, TheSectionGoesWithItsLastEntry) {
  gConnectReestr->SaveConnect("UserConnect1", "/a/Lib.MDB");
  gConnectReestr->DeleteConnection("/a/Lib.MDB");
  const std::string missing = "cConnectReestr component failure: " + NoSection("Connect MDB");
  EXPECT_OBJECT_ERROR(gConnectReestr->GetAllConnect(), 17684, missing, kSource);
  // With no section, deleting again reports the failure too, and adding cannot start anew.
  EXPECT_OBJECT_ERROR(gConnectReestr->DeleteConnection("/a/Lib.MDB"), 17684,
                      "Invalid DelName value for the library '/a/Lib.MDB': " + missing, kSource);
  EXPECT_OBJECT_ERROR(gConnectReestr->AddNewConnection("/a/Lib.MDB"), 17684,
                      "Invalid AppName value for the library '/a/Lib.MDB': " + missing, kSource);
}

// A list the registry file cannot take: each member names the library it was given, the entry
// and the registry's file with the system's reason, and the list stays as it was.
TEST_F(ConnectReestrTest, AListTheRegistryCannotTakeNamesTheLibraryTheFileAndTheCause) {
  gConnectReestr->SaveConnect("UserConnect1", "/a/Lib.MDB");
  const std::string lock = reg::HiveFile() + ".lock";
  std::filesystem::remove(lock);
  std::filesystem::create_directory(lock);  // no change can take the registry's lock
  const std::string cause =
      "HKEY_CURRENT_USER\\Software\\Dorsvik\\Brevanto\\Connect MDB: The "
      "registry lock file '" +
      lock +
      "' cannot be opened: Is a directory; try again, or name another registry file in "
      "BREVANTO_REGISTRY.";
  EXPECT_OBJECT_ERROR(gConnectReestr->SaveConnect("Brevantix", "/a/Marlith.MDB"), 17684,
                      "cConnectReestr component failure for the library '/a/Marlith.MDB': Failed "
                      "saving the application setting \"Brevantix\" of " +
                          cause,
                      kSource);
  EXPECT_OBJECT_ERROR(gConnectReestr->AddNewConnection("/a/New.MDB"), 17684,
                      "Invalid AppName value for the library '/a/New.MDB': Failed saving the "
                      "application setting \"UserConnect2\" of " +
                          cause,
                      kSource);
  EXPECT_OBJECT_ERROR(gConnectReestr->DeleteConnection("/a/Lib.MDB"), 17684,
                      "Invalid DelName value for the library '/a/Lib.MDB': The entry "
                      "\"UserConnect1\" of the key Software\\Dorsvik\\Brevanto\\Connect MDB cannot "
                      "be deleted: The registry lock file '" +
                          lock +
                          "' cannot be opened: Is a directory; try again, or name another registry "
                          "file in BREVANTO_REGISTRY.",
                      kSource);
  std::filesystem::remove(lock);
  EXPECT_EQ(List(), (Rows{{"UserConnect1", "/a/Lib.MDB"}}));
}

TEST_F(ConnectReestrTest, ValuesOfOtherKindsSurviveADeletion) {
  // Only the values of the deleted path are touched: a value the list did not write keeps its
  // kind, and a sub-key keeps the section alive.
  gConnectReestr->SaveConnect("UserConnect1", "/a/Lib.MDB");
  gAppSettings->SaveSetting("Connect MDB", "Count", int32_t{7});
  gAppSettings->SaveSetting("Connect MDB\\Extra", "Kept", "yes");
  gConnectReestr->DeleteConnection("/a/Lib.MDB");
  EXPECT_EQ(gAppSettings->GetSetting("Connect MDB", "Count", 0), vb::Variant(int32_t{7}));
  EXPECT_EQ(gAppSettings->GetSetting("Connect MDB\\Extra", "Kept", "").GetString(), "yes");
  EXPECT_EQ(List(), (Rows{{"Count", "7"}}));
}

}  // namespace
}  // namespace brevanto
