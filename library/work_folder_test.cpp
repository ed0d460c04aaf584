/*
 * Tests for the work folders under TempVB6(): each folder is named from the pinned moment, with a
 * numeric suffix when the name is taken, and is private to its owner. Creation refuses a symbolic
 * link and reports disk failures with their cause and a remedy, and a new scratch folder removes
 * those left by killed runs. The fixture supplies TempVB6(), the scratch folder mFolder and
 * File(), and its pinned moment sets the names expected. Later tests cover the mVBScript folder
 * helpers, CopyFileReplace and the scripted open and save dialogs.
 */
#include "library/work_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/forms/user.h"
#include "testing/failing_disk.h"
#include "testing/library_world.h"

namespace brevanto {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::WriteBytes;

class WorkFolderTest : public testing::LibraryTest {
 protected:
  // Pins the clock that GetTempFolder and WorkFolder::Create read, by adding the date serial and
  // the time-of-day serial. For example, 2026-12-13 09:05:03 yields the name "20261213_090503".
  static void PinAt(int year, int month, int day, int hour, int minute, int second) {
    vb::PinNow(vb::Date{vb::DateSerial(year, month, day).serial +
                        vb::TimeSerial(hour, minute, second).serial});
  }
};

TEST_F(WorkFolderTest, TheFolderIsNamedByTheMomentWithLeadingZeros) {
  struct Case {
    int year, month, day, hour, minute, second;
    const char* name;
  };
  // 1:23:45 and 12:03:45 would both give "_12345" without the zeros.
  for (const Case& c : {Case{2027, 1, 1, 0, 0, 7, "20270101_000007"},
                        Case{2026, 12, 13, 9, 5, 3, "20261213_090503"},
                        Case{2026, 12, 13, 15, 30, 45, "20261213_153045"},
                        Case{2026, 12, 13, 1, 23, 45, "20261213_012345"},
                        Case{2026, 12, 13, 12, 3, 45, "20261213_120345"}}) {
    // A fresh moment for each case: GetTempFolder only builds the path for that moment, so earlier
    // cases leave nothing behind.
    PinAt(c.year, c.month, c.day, c.hour, c.minute, c.second);
    EXPECT_EQ(mFunctions::GetTempFolder(), (TempVB6() / c.name).string());
  }
  EXPECT_FALSE(fs::exists(TempVB6())) << "the path alone creates nothing";
}

TEST_F(WorkFolderTest, EveryOperationGetsANewFolderAndRemovesOnlyItsOwn) {
  // No moment is pinned in this test, so the expected name comes from the fixture's own pinned
  // moment.
  const WorkFolder restore = WorkFolder::Create();
  EXPECT_EQ(restore.Path(), (TempVB6() / "20261213_090503").string());
  WriteBytes(restore.File("Form1.FRM"), "the project refers to this file");

  // A drop within the same second must not touch the restored file.
  WorkFolder drop = WorkFolder::Create();
  // The unsuffixed name counts as the first folder of that second, so the second folder of the
  // same second gets "_2".
  EXPECT_EQ(drop.Path(), (TempVB6() / "20261213_090503_2").string());
  WriteBytes(drop.File("Module1.Bas"), "x");
  drop.Remove();
  EXPECT_FALSE(fs::exists(drop.Path()));
  EXPECT_EQ(ReadBytes(restore.File("Form1.FRM")), "the project refers to this file");
  // "_2" is free again after Remove, but the next folder is "_3": within the run, a suffix that
  // has been removed is not handed out again.
  EXPECT_EQ(WorkFolder::Create().Path(), (TempVB6() / "20261213_090503_3").string());

  // Names another process took are passed over; a thousand folders of one second all come.
  fs::create_directories(TempVB6() / "20261213_090503_4");
  // "_4" exists on disk without being made by Create, so Create skips it and takes "_5".
  EXPECT_EQ(WorkFolder::Create().Path(), (TempVB6() / "20261213_090503_5").string());
  for (int i = 0; i < 1000; ++i) WorkFolder::Create();
  // Five names were used before the loop and the loop makes 1000 more, so the last folder is
  // "_1005".
  EXPECT_TRUE(fs::is_directory(TempVB6() / "20261213_090503_1005"));
}

TEST_F(WorkFolderTest, TempVB6IsTheUsersOwnAndNeverALink) {
  const WorkFolder first = WorkFolder::Create();
  // Only the permission bits are compared, and they must be owner_all alone (0700), with no group
  // or other access.
  EXPECT_EQ(fs::status(TempVB6()).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(first.Path()).permissions() & fs::perms::all, fs::perms::owner_all);

  // Left open to everyone (by hand, or by another tool): it is made private again before it is
  // used.
  fs::permissions(TempVB6(), fs::perms::all);
  const WorkFolder second = WorkFolder::Create();
  EXPECT_EQ(fs::status(TempVB6()).permissions() & fs::perms::all, fs::perms::owner_all);

  // Someone puts a link to a folder of theirs in its place: nothing is written through it.
  fs::remove_all(TempVB6());
  fs::create_directories(mFolder / "theirs");
  fs::create_directory_symlink(mFolder / "theirs", TempVB6());
  // ErrorOf runs the lambda and returns the vb::Error it throws, so the error's number and
  // description can be checked.
  const vb::Error refused = testing::ErrorOf([] { WorkFolder::Create(); });
  EXPECT_EQ(refused.Number(), vb::err::kPathFileAccessError);
  EXPECT_NE(refused.Description().find("symbolic link"), std::string::npos);
  // Nothing was created inside the link's target.
  EXPECT_TRUE(fs::is_empty(mFolder / "theirs"));

  // A file of the folder is never written through a link in its place either.
  fs::remove(TempVB6());
  const WorkFolder own = WorkFolder::Create();
  // The link points at a file that does not exist in their folder; Write must throw rather than
  // create that file through the link.
  fs::create_symlink(mFolder / "theirs" / "x.bas", own.File("Module1.BAS"));
  EXPECT_THROW(own.Write("Module1.BAS", "Attribute VB_Name = \"Module1\"\r\n"), vb::Error);
  EXPECT_TRUE(fs::is_empty(mFolder / "theirs"));
}

// A work folder the disk does not let be made, marked or written says which, the cause the system
// gave and what to do; no empty folder is left in the temporary folder.
TEST_F(WorkFolderTest, AFolderTheDiskRefusesNamesItTheCauseAndWhatToDo) {
  using Step = testkit::FailingDisk::Step;
  // The three remedies that end each expected message: room for a full disk, disk for an I/O
  // error, writable for refused access or a read-only disk.
  const std::string room =
      "make room on the disk of the temporary folder, or set TMPDIR to a folder on another disk, "
      "and try again.";
  const std::string disk =
      "check the disk of the temporary folder, or set TMPDIR to a folder on another disk, and "
      "try again.";
  const std::string writable =
      "make the temporary folder writable, or set TMPDIR to a folder of your own, and try again.";
  // Which object the expected message names: TempVB6 itself, the new work folder, or the file
  // written into it.
  enum class Named { TempVB6, Folder, File };
  struct Case {
    Step step;
    const char* where;
    int error;
    Named named;
    const char* fails;  // what the error says of what it names
    const std::string* todo;
  };
  // Each case makes one disk step fail with the given errno on a path matched by where. The folder
  // case's "_090501$" fits because that case runs at second 1.
  const Case cases[] = {
      {Step::MakeFolder, "TempVB6$", ENOSPC, Named::TempVB6, "cannot be created", &room},
      {Step::MakeFolder, "_090501$", EIO, Named::Folder, "cannot be created", &disk},
      {Step::Open, ".~in-use", EACCES, Named::Folder, "cannot be marked as in use", &writable},
      {Step::Rename, ".~in-use", EROFS, Named::Folder, "cannot be marked as in use", &writable},
      {Step::Open, "Module1.BAS", EIO, Named::File, "cannot be written", &disk},
      {Step::Write, "Module1.BAS", ENOSPC, Named::File, "cannot be written", &room},
      {Step::Close, "Module1.BAS", EIO, Named::File, "cannot be written", &disk},
  };
  int second = 0;
  for (const Case& c : cases) {
    // A moment of its own, so that each case's folder has its first name.
    PinAt(2026, 12, 13, 9, 5, second++);
    const std::string folder = mFunctions::GetTempFolder();
    // The TempVB6 case names the bare path, and the line below adds the "The work folder" prefix.
    // So every message reads "<what> <fails>: <strerror>; <remedy>".
    const std::string named = c.named == Named::TempVB6  ? TempVB6().string()
                              : c.named == Named::Folder ? "The work folder " + folder
                                                         : "The file " + folder + "/Module1.BAS";
    const std::string says = (c.named == Named::TempVB6 ? "The work folder " + named : named) +
                             " " + c.fails + ": " + std::strerror(c.error) + "; " + *c.todo;
    SCOPED_TRACE(says);
    testkit::FailingDisk failing;
    failing.Fail(c.step, c.error, c.where);
    // The lambda copies what a caller does: Write fails, the new folder is removed, and the error
    // is rethrown.
    const vb::Error e = testing::ErrorOf([] {
      WorkFolder work = WorkFolder::Create(WorkFolder::Use::Scratch);
      try {
        work.Write("Module1.BAS", "Attribute VB_Name = \"Module1\"\r\n");
      } catch (...) {
        work.Remove();
        throw;
      }
    });
    // Proves the injected step was actually reached, so the message checked comes from that
    // failure.
    EXPECT_GT(failing.Failures(), 0);
    EXPECT_EQ(e.Number(), vb::err::kPathFileAccessError);
    EXPECT_EQ(e.Description(), says);
    // Not even TempVB6 itself is left, including in the case where this run created it.
    EXPECT_FALSE(fs::exists(TempVB6()));
  }
}

TEST_F(WorkFolderTest, TheNextScratchFolderRemovesThoseOfRunsThatWereKilled) {
  // A run killed before it removed its folder, in a process of its own.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    try {
      WorkFolder::Create(WorkFolder::Use::Scratch).Write("Form1.FRM", "half");
    } catch (...) {
      _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The child's folder is the only entry in TempVB6.
  ASSERT_EQ(std::distance(fs::directory_iterator(TempVB6()), fs::directory_iterator()), 1);

  const WorkFolder restored = WorkFolder::Create();
  restored.Write("Module1.BAS", "kept");
  WorkFolder running = WorkFolder::Create(WorkFolder::Use::Scratch);
  // Creating this second live scratch folder is what must clear the dead run's folder while
  // keeping the live ones.
  WorkFolder next = WorkFolder::Create(WorkFolder::Use::Scratch);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(TempVB6())) left.push_back(entry.path().string());
  // Directory iteration order is unspecified, so the listing is sorted; the expected vector is
  // given in the order the names sort.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{restored.Path(), running.Path(), next.Path()}))
      << "the killed run's folder is gone; a restore's and a running one's stay";
  running.Remove();
  next.Remove();
  EXPECT_FALSE(fs::exists(running.Path()));
  EXPECT_EQ(ReadBytes(restored.File("Module1.BAS")), "kept");
}

TEST_F(WorkFolderTest, FolderHelpers) {
  const fs::path deep = mFolder / "a" / "b" / "c" / "d";
  // The trailing slash is accepted, and all four missing levels are created.
  mVBScript::CreateFolderPath(deep.string() + "/");
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_TRUE(mVBScript::FolderExists(deep.string()));
  mVBScript::CreateFolderPath(deep.string());  // nothing to do on an existing path

  WriteBytes(deep / "Form1.frm", "f");
  WriteBytes(deep / "Form1.frx", "x");
  WriteBytes(mFolder / "a" / "b" / "nested" / "deeper" / "x.bas", "b");
  // EmptyFolder empties the whole tree, files and nested folders alike, but keeps the folder
  // itself.
  mVBScript::EmptyFolder((mFolder / "a").string());
  EXPECT_TRUE(fs::is_directory(mFolder / "a"));
  EXPECT_TRUE(fs::is_empty(mFolder / "a"));

  // Hidden entries stay, and so does the folder that holds one.
  WriteBytes(mFolder / "a" / "keep" / ".hidden", "h");
  WriteBytes(mFolder / "a" / "go" / "file.txt", "t");
  // DeleteFolderTree keeps dot-named entries and the folders that hold them, and removes the rest.
  mVBScript::DeleteFolderTree((mFolder / "a").string());
  EXPECT_TRUE(fs::exists(mFolder / "a" / "keep" / ".hidden"));
  EXPECT_FALSE(fs::exists(mFolder / "a" / "go"));

  // A link is deleted as a link: what it points at stays.
  WriteBytes(mFolder / "outside" / "precious.frm", "p");
  fs::create_directories(mFolder / "w");
  fs::create_directory_symlink(mFolder / "outside", mFolder / "w" / "link");
  mVBScript::DeleteFolderTree((mFolder / "w").string());
  // The whole of "w" is gone, and the link is removed without following it into "outside".
  EXPECT_FALSE(fs::exists(mFolder / "w"));
  EXPECT_EQ(ReadBytes(mFolder / "outside" / "precious.frm"), "p");
  EXPECT_FALSE(mVBScript::FolderExists((mFolder / "w").string()));
}

TEST_F(WorkFolderTest, CopyFileReplace) {
  WriteBytes(mFolder / "target.frx", "old");
  // A missing source leaves the target untouched and throws nothing; an empty source name does the
  // same.
  mVBScript::CopyFileReplace(File("missing.frx"), File("target.frx"));
  EXPECT_EQ(ReadBytes(mFolder / "target.frx"), "old");
  mVBScript::CopyFileReplace("", File("target.frx"));
  // The 9-byte string holds a NUL at index 3, and the copy must carry every byte past it.
  WriteBytes(mFolder / "source.frx", std::string("new\0bytes", 9));
  mVBScript::CopyFileReplace(File("source.frx"), File("target.frx"));
  EXPECT_EQ(ReadBytes(mFolder / "target.frx"), std::string("new\0bytes", 9));
}

TEST_F(WorkFolderTest, FileDialogs) {
  WriteBytes(mFolder / "Notes.txt", "n");
  std::string name = "as given";
  // The scripted Cancel makes OPENFILENAME return false and leaves name as it was.
  forms::User::Get().Answer("Cancel");
  EXPECT_FALSE(mFunctions::OPENFILENAME("Text File (*.txt)|*.txt", name));
  EXPECT_EQ(name, "as given");
  forms::User::Get().Answer(File("Notes.txt"));
  EXPECT_TRUE(mFunctions::OPENFILENAME("Text File (*.txt)|*.txt", name));
  EXPECT_EQ(name, File("Notes.txt"));

  forms::TranscriptLog log;
  name.clear();
  // Two answers are queued: the path for the dialog, then "Yes" to the replace question that
  // Notes.txt, already existing, raises.
  forms::User::Get().Answer(File("Notes.txt")).Answer("Yes");
  EXPECT_TRUE(mFunctions::SaveFileName("MS Access (*.mdb)|*.mdb", name));
  EXPECT_EQ(name, File("Notes.txt"));
  // Exactly two entries: the replace question as a message box, then the dialog titled "Create
  // Database".
  ASSERT_EQ(log.Entries().size(), 2u);
  EXPECT_EQ(log.Entries()[0].kind, forms::TranscriptEntry::Kind::MessageBox)
      << "an existing file is replaced only when the person agrees";
  EXPECT_EQ(log.Entries()[1].title, "Create Database");
}

}  // namespace
}  // namespace brevanto
