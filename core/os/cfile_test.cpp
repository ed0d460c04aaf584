/*
 * Tests CFile on real files in the test folder. A helper writes a file with exact bytes, and
 * another returns an object already set to a path. The tests cover the errors before a path is
 * set, splitting paths into their parts, reading and writing, the difference between the system
 * search and the exact-name check, and the byte comparison. Each error is checked by its block,
 * its text and the class's source.
 */
#include "core/os/cfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "testing/addin_world.h"

namespace brevanto {
namespace {

using testing::CoreTest;
using testing::ReadFile;

constexpr const char* kSource = "Brevanto.CFile";
// The exact text raised with 17421 by every member used before a path is set.
constexpr const char* kNotInitialized =
    "Object not properly initialized. Set the PathFileName property to a non-empty value first";

class FileTest : public CoreTest {
 protected:
  // Written in binary mode, so the bytes land on disk unchanged, with no line-ending or code-page
  // conversion.
  std::string MakeFile(const std::string& name, const std::string& bytes) {
    const std::string path = mFolder.File(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  CFile FileAt(const std::string& path) {
    CFile file;
    file.Init(path);
    return file;
  }
};

TEST_F(FileTest, ANewObjectRaisesUntilItHasAPath) {
  CFile file;
  EXPECT_EQ(file.PathFileName(), "");
  // Every member that needs a path, each called with arguments that would fail otherwise too. The
  // not-initialized error still comes first for all of them.
  const std::function<void()> members[] = {
      [&] { file.Exists(); },      [&] { file.FileName(); },
      [&] { file.FileExt(); },     [&] { file.FilePath(); },
      [&] { file.Size(); },        [&] { file.Attributes(); },
      [&] { file.ReadOnly(); },    [&] { file.Contents(); },
      [&] { file.Contents("x"); }, [&] { file.ShortFileName(); },
      [&] { file.Delete(); },      [&] { file.Copy(""); },
      [&] { file.Move("x"); },     [&] { file.IdenticalWith(""); },
  };
  for (const auto& member : members) {
    EXPECT_OBJECT_ERROR(member(), 17421, kNotInitialized, kSource);
  }
}

TEST_F(FileTest, AnEmptyPathIsRefusedAndTheOldOneKept) {
  CFile file = FileAt("C:\\Data\\Personal.MDB");
  // Init goes through the same setter, so both refuse an empty path and keep the earlier one.
  EXPECT_OBJECT_ERROR(file.Init(""), 17422, "Invalid file name", kSource);
  EXPECT_OBJECT_ERROR(file.PathFileName(""), 17422, "Invalid file name", kSource);
  EXPECT_EQ(file.PathFileName(), "C:\\Data\\Personal.MDB");
}

TEST_F(FileTest, PathParts) {
  struct Case {
    const char *path, *name, *ext, *folder;
  };
  // Points in folder names and extra points in names show that only the last point of the name
  // part counts.
  const Case cases[] = {
      {"C:\\Data\\Personal.MDB", "Personal", "MDB", "C:\\Data\\"},
      {"C:\\Data\\archive.tar.gz", "archive.tar", "gz", "C:\\Data\\"},
      {"C:\\my.dir\\README", "README", "", "C:\\my.dir\\"},
      {"notes.txt", "notes", "txt", ""},
      {"/home/u/Module1.bas", "Module1", "bas", "/home/u/"},
  };
  for (const Case& c : cases) {
    const CFile file = FileAt(c.path);
    EXPECT_EQ(file.FileName(), c.name) << c.path;
    EXPECT_EQ(file.FileExt(), c.ext) << c.path;
    EXPECT_EQ(file.FilePath(), c.folder) << c.path;
  }
}

TEST_F(FileTest, ExistenceAttributesSizeAndContents) {
  // Six bytes on disk; read back, the single 0xE9 becomes the two UTF-8 bytes C3 A9.
  const std::string path = MakeFile("Form1.frm", "Caf\xE9\r\n");  // Windows-1252 on disk
  CFile file = FileAt(path);
  EXPECT_TRUE(file.Exists());
  EXPECT_EQ(file.Size(), 6);
  EXPECT_EQ(file.Contents(), "Caf\xC3\xA9\r\n");
  EXPECT_FALSE(file.ReadOnly());
  // The short name of an existing path comes back equal to the path here.
  EXPECT_EQ(file.ShortFileName(), path);
  ::chmod(path.c_str(), 0444);
  EXPECT_TRUE(file.ReadOnly());
  ::chmod(path.c_str(), 0644);

  // A shorter text leaves exactly itself; a missing file is created.
  file.Contents("ab");
  EXPECT_EQ(ReadFile(path), "ab");
  // The file does not exist until Contents writes it, and the text is stored in the system code
  // page.
  CFile fresh = FileAt(mFolder.File("new.txt"));
  fresh.Contents("\xC3\xA9");
  EXPECT_EQ(ReadFile(mFolder.File("new.txt")), "\xE9");

  // The search finds patterns and folders too.
  EXPECT_TRUE(FileAt(mFolder.File("*.frm")).Exists());
  EXPECT_FALSE(FileAt(mFolder.File("*.cls")).Exists());
  EXPECT_NE(FileAt(mFolder.Path().string()).Attributes() & 0x10, 0);

  const CFile missing = FileAt(mFolder.File("missing.bas"));
  EXPECT_FALSE(missing.Exists());
  // Each member that needs the file, on a missing path, raises 17423. The last entry shows that a
  // missing other file counts as well.
  for (const std::function<void()>& member : std::initializer_list<std::function<void()>>{
           [&] { missing.Size(); }, [&] { missing.Attributes(); }, [&] { missing.Contents(); },
           [&] { missing.ShortFileName(); }, [&] { missing.Delete(); },
           [&] { missing.Copy(mFolder.File("c.bas")); }, [&] { missing.Move("m.bas"); },
           [&] { missing.IdenticalWith(path); }, [&] { FileAt(path).IdenticalWith("no.bas"); }}) {
    EXPECT_OBJECT_ERROR(member(), 17423, "File not found", kSource);
  }
}

TEST_F(FileTest, CopyMoveAndDeleteActOnTheOneFile) {
  const std::string a = MakeFile("a.txt", "first");
  const std::string b = MakeFile("b.txt", "second, longer");
  // The blanks are kept in the stored path; only Copy, Delete and Move trim them.
  CFile file = FileAt("  " + a + " ");  // blanks around the path are dropped by these three
  file.Copy(b);
  EXPECT_EQ(ReadFile(b), "first");
  EXPECT_OBJECT_ERROR(file.Copy(""), 17422, "Invalid file name", kSource);

  CFile original = FileAt(a);
  original.Move(mFolder.File("moved.txt"));
  EXPECT_FALSE(original.Exists());
  EXPECT_EQ(ReadFile(mFolder.File("moved.txt")), "first");
  // moved.txt already exists after the move above, so moving b onto it fails.
  EXPECT_OBJECT_ERROR(FileAt(b).Move(mFolder.File("moved.txt")), 17425, "File move failed",
                      kSource);

  // A pattern is never expanded: it names no file here, and nothing is touched.
  for (const char* pattern : {"*.txt", "?.txt"}) {
    const CFile wildcard = FileAt(mFolder.File(pattern));
    // The search finds the pattern, yet the exact-name check in Delete, Copy and Move does not.
    ASSERT_TRUE(wildcard.Exists());
    EXPECT_OBJECT_ERROR(wildcard.Delete(), 17423, "File not found", kSource);
    EXPECT_OBJECT_ERROR(wildcard.Copy(mFolder.File("c.txt")), 17423, "File not found", kSource);
    EXPECT_OBJECT_ERROR(wildcard.Move(mFolder.File("c.txt")), 17423, "File not found", kSource);
  }
  EXPECT_TRUE(std::filesystem::exists(b));
  EXPECT_FALSE(std::filesystem::exists(mFolder.File("c.txt")));
  // Nor is a file written under a name that holds one.
  EXPECT_OBJECT_ERROR(FileAt(b).Copy(mFolder.File("*.bak")), 17424, "File copy failed", kSource);
  EXPECT_OBJECT_ERROR(FileAt(b).Move(mFolder.File("?.bak")), 17425, "File move failed", kSource);
  EXPECT_OBJECT_ERROR(FileAt(mFolder.File("*.txt")).Contents("x"), 17427, "CFile component failure",
                      kSource);
  EXPECT_EQ(ReadFile(b), "first");

  // A folder is found by the exact-name check but cannot be deleted or copied as a file.
  EXPECT_OBJECT_ERROR(FileAt(mFolder.Path().string()).Delete(), 17426, "File delete failed",
                      kSource);
  EXPECT_OBJECT_ERROR(FileAt(mFolder.Path().string()).Copy(mFolder.File("d")), 17424,
                      "File copy failed", kSource);
  FileAt(b).Delete();
  EXPECT_FALSE(std::filesystem::exists(b));
}

TEST_F(FileTest, IdenticalWithComparesTheSameFileAndThenTheBytes) {
  // 40000 bytes is two full 16384-byte blocks and a partial one of 7232 bytes.
  const std::string big(40000, 'q');  // more than two blocks
  const std::string a = MakeFile("a.bin", big);
  const std::string copy = MakeFile("copy.bin", big);
  std::string changed = big;
  changed[39999] = 'r';  // in the last, partial block
  const std::string other = MakeFile("other.bin", changed);
  const std::string shorter = MakeFile("short.bin", big.substr(1));
  const std::string upper = MakeFile("A.BIN", "different file, other case");

  const CFile file = FileAt(a);
  EXPECT_TRUE(file.IdenticalWith(a));
  // The path goes through "./", yet resolves to the same file, so it is equal without reading.
  EXPECT_TRUE(file.IdenticalWith(mFolder.File("./a.bin")));
  EXPECT_TRUE(file.IdenticalWith(copy));
  EXPECT_FALSE(file.IdenticalWith(other));
  // Lengths differ by one byte, so the comparison stops before reading.
  EXPECT_FALSE(file.IdenticalWith(shorter));
  // File names tell letter case apart here: A.BIN is another file.
  EXPECT_FALSE(file.IdenticalWith(upper));
  EXPECT_OBJECT_ERROR(file.IdenticalWith(""), 17422, "Invalid file name", kSource);
}

}  // namespace
}  // namespace brevanto
