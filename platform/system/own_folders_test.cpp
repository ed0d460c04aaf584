/*
 * Exercises the private-folder helpers against a real scratch folder. The first test checks that
 * folders and files are made private and that symbolic links are never followed. The second forks
 * a child to check that a mark is released when its process ends. The third counts the flushes a
 * FileCalls double sees while a ScratchFolder is alive, and again once it is gone.
 */
#include "platform/system/own_folders.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/files.h"
#include "testing/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) {
  // Binary mode, so "x\0y" is read back as three bytes with nothing translated.
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class OwnFoldersTest : public ::testing::Test {
 protected:
  testkit::ScratchFolder mScratch{"own_folders_test"};
  // Declared after mScratch, so it is bound only once the scratch folder exists.
  const fs::path& mDir = mScratch.Path();
};

TEST_F(OwnFoldersTest, FoldersAreMadePrivateAndLinksAreNeverTakenForThem) {
  const fs::path own = mDir / "own";
  ASSERT_TRUE(sys::CreatePrivateDirectory(own.string()));
  EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_TRUE(sys::TakeOwnDirectory(own.string()));
  EXPECT_FALSE(sys::CreatePrivateDirectory(own.string()));
  EXPECT_EQ(sys::GetLastError(), sys::ERROR_ALREADY_EXISTS);

  // A folder of one's own that others may enter is made private before it is taken.
  fs::permissions(own, fs::perms::all | fs::perms::sticky_bit);
  EXPECT_TRUE(sys::TakeOwnDirectory(own.string()));
  // The mask bits count too: TakeOwnDirectory tests the mode against 07077, so the sticky bit
  // alone triggers the chmod to 0700, which clears it.
  EXPECT_EQ(fs::status(own).permissions() & (fs::perms::all | fs::perms::mask),
            fs::perms::owner_all);

  // A link to a folder of one's own is no folder of one's own, nor can a folder be made there.
  fs::create_directory_symlink(own, mDir / "link");
  // Opened to everyone so that any chmod made through the link would show in the next check;
  // O_NOFOLLOW makes the open of the link itself fail.
  fs::permissions(own, fs::perms::all);
  EXPECT_FALSE(sys::TakeOwnDirectory((mDir / "link").string()));
  EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::all)
      << "nothing is changed through the link";
  // Restored before the link is reused, so the later writes land in a private folder.
  fs::permissions(own, fs::perms::owner_all);
  EXPECT_FALSE(sys::CreatePrivateDirectory((mDir / "link").string()));
  EXPECT_FALSE(sys::TakeOwnDirectory((mDir / "missing").string()));

  // Files are written, but never through a link in their place.
  ASSERT_TRUE(sys::WriteOwnFile((own / "a.bas").string(), std::string("x\0y", 3)));
  EXPECT_EQ(Slurp(own / "a.bas"), std::string("x\0y", 3));
  fs::create_symlink(mDir / "elsewhere.txt", own / "b.bas");
  // O_NOFOLLOW on the last component refuses the link, so its missing target is never created.
  EXPECT_FALSE(sys::WriteOwnFile((own / "b.bas").string(), "through the link"));
  EXPECT_FALSE(fs::exists(mDir / "elsewhere.txt"));

  // A tree goes whole, hidden files too; a link inside goes as a link, its target stays.
  fs::create_directories(own / "sub");
  std::ofstream(own / "sub" / ".hidden") << "h";
  std::ofstream(mDir / "kept.txt") << "kept";
  fs::create_symlink(mDir / "kept.txt", own / "sub" / "kept-link");
  // lstat sees the link, not a folder, so only the link is unlinked.
  EXPECT_TRUE(sys::DeleteTree((mDir / "link").string()));
  EXPECT_TRUE(fs::exists(own)) << "deleting a link to a folder deletes the link";
  EXPECT_TRUE(sys::DeleteTree(own.string()));
  EXPECT_FALSE(fs::exists(own));
  EXPECT_EQ(Slurp(mDir / "kept.txt"), "kept");
}

TEST_F(OwnFoldersTest, AFolderIsInUseWhileItsProcessLives) {
  const fs::path mine = mDir / "mine";
  const fs::path killed = mDir / "killed";
  const fs::path plain = mDir / "plain";
  for (const fs::path& folder : {mine, killed, plain}) fs::create_directory(folder);
  std::optional<sys::FolderInUse> mark = sys::FolderInUse::Mark(mine.string());
  ASSERT_TRUE(mark.has_value());
  // Another process marks a folder and ends without a word, as a killed one does.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const bool marked = sys::FolderInUse::Mark(killed.string()).has_value();
    _exit(marked ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  using State = sys::FolderInUse::State;
  // StateOf opens the mark anew, and a flock through a separate open conflicts even within this
  // process, so the parent's own folder reads as InUse.
  EXPECT_EQ(sys::FolderInUse::StateOf(mine.string()), State::InUse);
  EXPECT_EQ(sys::FolderInUse::StateOf(killed.string()), State::Abandoned);
  EXPECT_EQ(sys::FolderInUse::StateOf(plain.string()), State::Unmarked);
  // On InUse the probe's flock fails with EWOULDBLOCK, so it takes nothing; on Abandoned its lock
  // goes with its close.
  EXPECT_EQ(sys::FolderInUse::StateOf(mine.string()), State::InUse) << "asking took nothing";
  // Closing the descriptor frees the lock; the mark file stays, which is what makes the folder
  // Abandoned rather than Unmarked.
  mark.reset();
  EXPECT_EQ(sys::FolderInUse::StateOf(mine.string()), State::Abandoned);
}

TEST_F(OwnFoldersTest, FilesOfAScratchFolderAreWrittenWholeButNeverWaitedFor) {
  // Each override counts its call and then forwards to the real one, so the files are still
  // written and flushed.
  class CountingDisk : public sys::FileCalls {
   public:
    int syncs = 0;
    int writebacks = 0;
    std::vector<std::string> folders;
    int Sync(int fd) override {
      ++syncs;
      return FileCalls::Sync(fd);
    }
    void StartWriteback(int fd) override {
      ++writebacks;
      FileCalls::StartWriteback(fd);
    }
    int SyncFolder(const char* folder) override {
      folders.emplace_back(folder);
      return FileCalls::SyncFolder(folder);
    }
  };
  fs::create_directory(mDir / "scratch");
  fs::create_directory(mDir / "kept");
  CountingDisk disk;
  sys::UseFileCalls counting(disk);
  {
    sys::ScratchFolder scratch((mDir / "scratch").string());
    sys::WriteBatch batch;
    ASSERT_TRUE(sys::WriteFileAtomically((mDir / "scratch" / "a.frm").string(), "form"));
    ASSERT_TRUE(sys::WriteFileAtomically((mDir / "kept" / "b.frm").string(), "kept"));
    ASSERT_TRUE(batch.Commit());
  }
  EXPECT_EQ(Slurp(mDir / "scratch" / "a.frm"), "form");
  EXPECT_EQ(Slurp(mDir / "kept" / "b.frm"), "kept");
  // Only the write into "kept" is flushed while the ScratchFolder lives; the one in "scratch" is
  // written but not synced, and its folder is never synced either.
  EXPECT_EQ(disk.syncs, 1) << "the file outside the scratch folder alone";
  EXPECT_EQ(disk.writebacks, 1);
  EXPECT_EQ(disk.folders, std::vector<std::string>{(mDir / "kept").string()});

  // Once the operation is over, its folder's files are made durable again.
  ASSERT_TRUE(sys::WriteFileAtomically((mDir / "scratch" / "c.frm").string(), "later"));
  EXPECT_EQ(disk.syncs, 2);
}

}  // namespace
