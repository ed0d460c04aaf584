/*
 * Tests that WriteTemplateLibrary writes the template resource unchanged, and that a failed write
 * raises the error with its cause and advice. The first test writes over a longer file, then opens
 * the result as a library: it checks the root caption and that there are no nodes, adds a folder
 * and a record, and deletes the record. The second test writes into a missing folder, then swaps
 * in file calls whose file or folder flush fails with EIO.
 */
#include "library/template_library.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/system/files.h"

#include "platform/win/resource.h"
#include "testing/library_world.h"
#include "testing/vb_errors.h"

namespace brevanto {
namespace {

using testing::ReadBytes;

class TemplateLibraryTest : public testing::LibraryTest {};

TEST_F(TemplateLibraryTest, TheTemplateIsTheEmptyLibraryBuiltFromTheLibrarySource) {
  const std::vector<uint8_t> bytes = win::LoadResData(kTemplateResourceId, kTemplateResourceType);
  const std::string path = File("New.mdb");
  // A longer file of that name is replaced by exactly the template.
  testing::WriteBytes(path, std::string(bytes.size() * 3, 'x'));
  WriteTemplateLibrary(path);
  EXPECT_EQ(ReadBytes(path), std::string(bytes.begin(), bytes.end()));
  // No file named as the path plus ".new" may remain beside the library.
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));

  Pool("UserConnect1", path);
  CSQLTree& tree = *Trees().item("UserConnect1");
  EXPECT_EQ(tree.GetNameRootTree(), "User Database");
  EXPECT_TRUE(tree.GetNodes().IsEmpty());
  const int32_t folder = tree.AddNode("First", 1, 0, 0, 1);
  // Parent 1 is the root; a folder the library stored gets an ID above it.
  EXPECT_GT(folder, 1);
  const vb::Variant nodes = tree.GetNodes();
  EXPECT_EQ(nodes.GetArray()(0, 1).ToString(), "First");
  auto scalar = [&](const std::string& sql) {
    return gConnectionMDBs->item("UserConnect1")->mConnectMDB()->Execute(sql)->Fields(0).Value();
  };
  // With one folder under the root, the folder's left bound is 2 and the root's right bound is 4,
  // so the root encloses the child.
  EXPECT_EQ(scalar("SELECT lft FROM Tree WHERE ID = " + std::to_string(folder)).ToLong(), 2);
  EXPECT_EQ(scalar("SELECT rgt FROM Tree WHERE ID = 1").ToLong(), 4);

  // Deleting a record's node deletes its List row through the relationship.
  const int32_t record = tree.AddNode("Rec", folder, 0, 0, 0);
  tree.UpdateListFragment(record, {}, {}, {}, {}, {}, "Sub A()");
  tree.DeleteNode(record);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM List").ToLong(), 0);
}

// A new library that cannot be written, or not flushed to the disk with its folder, is an error
// and leaves nothing a later open would take for a library.
TEST_F(TemplateLibraryTest, AFileThatCannotBeWrittenIsAnErrorAndLeavesNothing) {
  const std::string nowhere = File("no/such/folder/New.mdb");
  // ERROR_PATH_NOT_FOUND selects the advice to choose a folder that is there.
  EXPECT_EQ(testkit::ErrorOf([&] { WriteTemplateLibrary(nowhere); }).Description(),
            "The library " + nowhere +
                " cannot be written: No such file or directory; choose a folder that is there");
  // Not even the first missing folder of the path is created.
  EXPECT_FALSE(std::filesystem::exists(mFolder / "no"));

  class FailingDisk : public sys::FileCalls {
   public:
    explicit FailingDisk(bool folder) : mFolder(folder) {}
    // With mFolder false only the file's flush fails; with true only the folder's flush fails.
    int Sync(int fd) override { return mFolder ? FileCalls::Sync(fd) : Fail(); }
    int SyncFolder(const char* folder) override {
      return mFolder ? Fail() : FileCalls::SyncFolder(folder);
    }

   private:
    static int Fail() {
      errno = EIO;
      return -1;
    }
    bool mFolder;
  };
  for (const bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "the folder's flush fails" : "the file's flush fails");
    FailingDisk disk(folder);
    sys::UseFileCalls failing(disk);
    const std::string path = File(folder ? "Folder.mdb" : "File.mdb");
    // EIO matches no listed error, so the default advice is given.
    EXPECT_EQ(testkit::ErrorOf([&] { WriteTemplateLibrary(path); }).Description(),
              "The library " + path + " cannot be written: " + std::strerror(EIO) +
                  "; try again, or choose another folder");
    // Only after a failed file flush is the target checked to be absent.
    if (!folder) {
      EXPECT_FALSE(std::filesystem::exists(path));
    }
  }
}

}  // namespace
}  // namespace brevanto
