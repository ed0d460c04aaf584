#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/system/files.h"
#include "platform/system/files_internal.h"
#include "platform/system/memory.h"
#include "platform/system/parallel.h"
#include "platform/system/services.h"
#include "testing/fresh_process.h"
#include "testing/scratch_folder.h"

namespace fs = std::filesystem;
using namespace sys;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearJournal();
    SetDesktopHandoff(false);
  }
  void TearDown() override {}
  std::string P(const std::string& rel) const { return (mDir / rel).string(); }
  void Touch(const std::string& rel, const std::string& text = "x") {
    std::ofstream(mDir / rel, std::ios::binary) << text;
  }
  std::vector<std::string> Names(const std::vector<FindData>& found) {
    std::vector<std::string> names;
    for (const auto& f : found) names.push_back(f.name);
    return names;
  }

  testkit::ScratchFolder mScratch{"system_test"};
  const fs::path& mDir = mScratch.Path();
};

TEST_F(SystemTest, FindFirstFollowsTheWindowsSearch) {
  for (const char* f : {"Marlith.MDB", "personal.mdb", "README", "notes.txt", ".hidden"}) Touch(f);
  fs::create_directory(mDir / "Sub.dir");
  struct Case {
    std::string pattern;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"*.mdb", {"Marlith.MDB", "personal.mdb"}},
      {"*.*",
       {".", "..", ".hidden", "Marlith.MDB", "notes.txt", "personal.mdb", "README", "Sub.dir"}},
      {"?otes.TXT", {"notes.txt"}},
      {"readme.*", {"README"}},
      {"Sub*", {"Sub.dir"}},
      {"sub.dir", {}},  // without wildcards the name is taken as it stands
      {"Sub.dir", {"Sub.dir"}},
      {"*.xyz", {}},
      {"missing\\*", {}},
  };
  for (const Case& c : cases) {
    std::string pattern = mDir.string() + "\\" + c.pattern;
    EXPECT_THAT(Names(FindFiles(pattern)), ElementsAreArray(c.names)) << c.pattern;
    EXPECT_EQ(FileExists(pattern), !c.names.empty()) << c.pattern;
  }
  EXPECT_EQ(FindFirst(P("Sub.dir"))->attributes, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(FileExists(P("*\\notes.txt")));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
  FindFirst(P("nothing\\here.txt"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(SystemTest, NamesAreFoundWithoutRegardToCase) {
  Touch("Form1.FRX");
  Touch("form2.frx");
  Touch("Form2.frx");
  fs::create_directory(mDir / "Classes");
  const std::string folder = mDir.string() + "\\";
  // Each lookup alone, and from the folder's names read once, finds the same.
  const FolderNames names(folder);
  const FolderNames none(P("missing"));
  EXPECT_EQ(names.Folder(), mDir.string());
  const std::pair<std::string, std::string> cases[] = {
      {"Form1.frx", "Form1.FRX"},
      {"form2.frx", "form2.frx"},  // the exact name first
      {"CLASSES", "Classes"},
      {"Form3.frx", ""},
  };
  for (const auto& [name, found] : cases) {
    EXPECT_EQ(FindNameNoCase(folder, name), found) << name;
    EXPECT_EQ(names.Find(name), found) << name;
  }
  EXPECT_EQ(FindNameNoCase(P("missing"), "Form1.frx"), "");
  EXPECT_EQ(none.Find("Form1.frx"), "");
}

TEST_F(SystemTest, DeleteTakesOneFileAndNeverExpandsWildcards) {
  Touch("a1");
  Touch("a2");
  Touch("a*");
  EXPECT_FALSE(DeleteFile(P("a*")));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
  EXPECT_FALSE(DeleteFile(P("a?")));
  EXPECT_TRUE(fs::exists(mDir / "a1") && fs::exists(mDir / "a2") && fs::exists(mDir / "a*"));

  fs::create_directory(mDir / "folder");
  Touch("locked");
  ASSERT_TRUE(SetReadOnly(P("locked"), true));
  struct Case {
    std::string path;
    DWORD error;
  };
  for (const Case& c : std::vector<Case>{{"folder", ERROR_ACCESS_DENIED},
                                         {"locked", ERROR_ACCESS_DENIED},
                                         {"missing", ERROR_FILE_NOT_FOUND},
                                         {"nofolder/missing", ERROR_PATH_NOT_FOUND}}) {
    EXPECT_FALSE(DeleteFile(P(c.path))) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
  EXPECT_TRUE(fs::exists(mDir / "locked"));
  EXPECT_TRUE(DeleteFile(mDir.string() + "\\a1"));
  EXPECT_FALSE(fs::exists(mDir / "a1"));
}

TEST_F(SystemTest, CopyHonoursTheReplaceChoice) {
  Touch("src", "new content");
  Touch("dst", "old");
  EXPECT_FALSE(CopyFile(P("src"), P("dst"), true));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_EQ(Slurp(mDir / "dst"), "old");
  EXPECT_TRUE(CopyFile(P("src"), P("dst"), false));
  EXPECT_EQ(Slurp(mDir / "dst"), "new content");
  EXPECT_TRUE(CopyFile(P("src"), P("fresh"), true));
  EXPECT_EQ(Slurp(mDir / "fresh"), "new content");
  // A name of all the bytes a name may have: the copy's temporary beside it fits all the same.
  const std::string longest(255, 'n');
  EXPECT_TRUE(CopyFile(P("src"), P(longest), true));
  EXPECT_EQ(Slurp(mDir / longest), "new content");
  ASSERT_TRUE(DeleteFile(P(longest)));

  // A file copied onto itself keeps its contents.
  EXPECT_FALSE(CopyFile(P("src"), mDir.string() + "\\.\\src", false));
  EXPECT_EQ(Slurp(mDir / "src"), "new content");
  Touch("ro", "keep");
  ASSERT_TRUE(SetReadOnly(P("ro"), true));
  EXPECT_FALSE(CopyFile(P("src"), P("ro"), false));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(CopyFile(P("missing"), P("x"), false));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_THAT(Names(ListFolder(mDir.string())), ElementsAre("dst", "fresh", "ro", "src"));
}

// The files of a process's open descriptors that lie under `folder`, removed ones included.
std::vector<std::string> OpenFilesUnder(const fs::path& folder, const fs::path& process = "self") {
  std::vector<std::string> open;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(fs::path("/proc") / process / "fd", error)) {
    const std::string target = fs::read_symlink(entry.path(), error).string();
    if (!error && target.starts_with(folder.string())) open.push_back(target);
  }
  return open;
}

// The same for the processes this one started that are still there.
std::vector<std::string> OpenFilesOfChildrenUnder(const fs::path& folder) {
  std::vector<std::string> open;
  const std::string self = std::to_string(getpid());
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    const std::string stat(std::istreambuf_iterator<char>(in), {});
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 2));
    std::string state, parent;
    fields >> state >> parent;
    if (parent != self) continue;
    for (auto& file : OpenFilesUnder(folder, pid)) open.push_back(std::move(file));
  }
  return open;
}

// The old files a save replaced are let go where no one waits for them: the saving process holds
// none once its commit returns, so that it ends without waiting for their space to be given back,
// and a process of their own lets them go before the next save starts.
TEST_F(SystemTest, FilesASaveReplacedAreLetGoBeforeTheNextSave) {
  constexpr int kMany = 64;
  for (int i = 0; i < kMany; ++i) Touch("many" + std::to_string(i), std::string(64 << 10, 'o'));
  {
    WriteBatch batch;
    for (int i = 0; i < kMany; ++i)
      ASSERT_TRUE(WriteFileAtomically(P("many" + std::to_string(i)), "new"));
    ASSERT_TRUE(batch.Commit());
    EXPECT_THAT(OpenFilesUnder(mDir), ElementsAre());
  }
  {
    WriteBatch next;
    EXPECT_THAT(OpenFilesOfChildrenUnder(mDir), ElementsAre());
  }
  for (int i = 0; i < kMany; ++i) {
    EXPECT_EQ(Slurp(mDir / ("many" + std::to_string(i))), "new");
    fs::remove(mDir / ("many" + std::to_string(i)));
  }

  class RenameFailsForC : public FileCalls {
   public:
    int Rename(const char* from, const char* to) override {
      if (!std::string_view(to).ends_with("/c")) return FileCalls::Rename(from, to);
      errno = EIO;
      return -1;
    }
  };
  for (const char* name : {"a", "b", "c"}) Touch(name, "old");
  {
    WriteBatch batch;
    ASSERT_TRUE(WriteFileAtomically(P("a"), "new a"));
    ASSERT_TRUE(WriteFileAtomically(P("b"), "new b"));
    ASSERT_TRUE(batch.Commit());
  }
  {
    RenameFailsForC disk;
    UseFileCalls failing(disk);
    WriteBatch batch;
    ASSERT_TRUE(WriteFileAtomically(P("a"), "newer a"));
    ASSERT_TRUE(WriteFileAtomically(P("c"), "new c"));
    WriteBatch::Failure failed;
    EXPECT_FALSE(batch.Commit(&failed));
    EXPECT_EQ(failed.path, P("c"));
  }
  WriteBatch next;
  EXPECT_THAT(OpenFilesUnder(mDir), ElementsAre());
  EXPECT_THAT(OpenFilesOfChildrenUnder(mDir), ElementsAre());
  EXPECT_EQ(Slurp(mDir / "a"), "new a");  // put back when the rename of c failed
  EXPECT_EQ(Slurp(mDir / "b"), "new b");
  EXPECT_EQ(Slurp(mDir / "c"), "old");
  EXPECT_THAT(Names(ListFolder(mDir.string())), ElementsAre("a", "b", "c"));
}

// The hidden files of saves in a folder, by name.
std::set<std::string> SaveFiles(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().find(".~save-") != std::string::npos)
      names.insert(entry.path().filename().string());
  return names;
}

// Sets the times of the file an hour back, as of a file at rest.
void SetBack(const fs::path& file) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  now.tv_sec -= 3600;
  const struct timespec times[2] = {now, now};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Writes `bytes` over the file in place, and gives it back the time of change it had: an edit
// that its time does not tell.
void EditKeepingTime(const fs::path& file, const std::string& bytes) {
  struct stat st;
  ASSERT_EQ(lstat(file.c_str(), &st), 0);
  std::ofstream(file, std::ios::binary | std::ios::in | std::ios::out) << bytes;
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// A file that changed since it was read (WriteFileAtomically's `expected`) is not written over,
// and then no file of its batch is: the commit names each changed one and removes what waited.
// A file that holds the bytes it held (touched, or written again alike) has not changed.
TEST_F(SystemTest, AFileChangedSinceItWasReadIsNotWrittenOver) {
  const struct {
    const char* what;
    bool atRest;  // its time an hour back as it is read: the time tells
    std::function<void(const fs::path&)> change;
    bool changed;
  } cases[] = {
      {"nothing", true, [](const fs::path&) {}, false},
      {"nothing, just written", false, [](const fs::path&) {}, false},
      {"the same size, just written", false, [](const fs::path& a) { EditKeepingTime(a, "OLD a"); },
       true},
      {"the same size, its time kept", true, [](const fs::path& a) { EditKeepingTime(a, "OLD a"); },
       true},
      {"longer", true, [](const fs::path& a) { std::ofstream(a) << "old a, and more"; }, true},
      {"removed", true, [](const fs::path& a) { fs::remove(a); }, true},
      {"written again alike", true,
       [](const fs::path& a) {
         std::ofstream(a.string() + ".tmp") << "old a";
         fs::rename(a.string() + ".tmp", a);
       },
       false},
      {"touched", true, [](const fs::path& a) { SetBack(a); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(mDir)) fs::remove_all(entry.path());
    Touch("a", "old a");
    Touch("b", "old b");
    if (c.atRest)
      for (const char* name : {"a", "b"}) SetBack(mDir / name);
    FileStamp a, b;
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(P("a"), &bytes, &a));
    ASSERT_TRUE(ReadWholeFile(P("b"), &bytes, &b));
    EXPECT_EQ(a.recent, !c.atRest);
    c.change(mDir / "a");
    const auto before = testkit::FilesUnder(mDir);
    FileStamp written;
    WriteBatch::Failure failed;
    {
      WriteBatch batch;
      ASSERT_TRUE(WriteFileAtomically(P("b"), "new b", &b));
      ASSERT_TRUE(WriteFileAtomically(P("a"), "new a", &a, &written));
      ASSERT_EQ(batch.Commit(&failed), !c.changed);
    }
    if (c.changed) {
      EXPECT_THAT(failed.changed, ElementsAre(P("a")));
      EXPECT_THAT(failed.unchanged, ElementsAre(P("b"), P("a")));
      EXPECT_EQ(Slurp(mDir / "b"), "old b");
      EXPECT_EQ(testkit::FilesUnder(mDir), before);
      EXPECT_EQ(SaveFiles(mDir), std::set<std::string>{});
      continue;
    }
    EXPECT_EQ(Slurp(mDir / "a"), "new a");
    // What the save wrote is what it expects there next.
    ASSERT_TRUE(WriteFileAtomically(P("a"), "newer a", &written));
    EXPECT_EQ(Slurp(mDir / "a"), "newer a");
  }
}

// Two saves into one folder never interleave: a save waits while another holds the folder, and
// then finds what that one changed. A save held off for a minute gives up and replaces nothing.
TEST_F(SystemTest, ASaveWaitsForAnotherSaveIntoItsFolder) {
  Touch("a", "old a");
  Touch("b", "old b");
  FileStamp a, b;
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(P("a"), &bytes, &a));
  ASSERT_TRUE(ReadWholeFile(P("b"), &bytes, &b));
  const int held = open(mDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  // The other save renames its file while this one waits, and lets the folder go.
  std::thread other([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ofstream(mDir / "a") << "theirs";
    flock(held, LOCK_UN);
    close(held);
  });
  {
    WriteBatch batch;
    ASSERT_TRUE(WriteFileAtomically(P("a"), "new a", &a));
    ASSERT_TRUE(WriteFileAtomically(P("b"), "new b", &b));
    WriteBatch::Failure failed;
    EXPECT_FALSE(batch.Commit(&failed));
    EXPECT_THAT(failed.changed, ElementsAre(P("a")));
  }
  other.join();
  EXPECT_EQ(Slurp(mDir / "a"), "theirs");
  EXPECT_EQ(Slurp(mDir / "b"), "old b");

  struct HeldForGood : FileCalls {
    int LockFolder(int) override {
      errno = EWOULDBLOCK;
      return -1;
    }
    void Pause() override { ++pauses; }
    int pauses = 0;
  } disk;
  UseFileCalls heldForGood(disk);
  WriteBatch batch;
  ASSERT_TRUE(WriteFileAtomically(P("b"), "new b"));
  WriteBatch::Failure failed;
  EXPECT_FALSE(batch.Commit(&failed));
  EXPECT_TRUE(failed.busy);
  EXPECT_EQ(failed.path, mDir.string());
  EXPECT_GT(disk.pauses, 1000);
  EXPECT_EQ(Slurp(mDir / "b"), "old b");
  EXPECT_EQ(SaveFiles(mDir), std::set<std::string>{});
}

// A journal that does not reach the disk fails its save before any rename, and the failure names
// a file of the folder the journal is in.
TEST_F(SystemTest, AJournalThatIsNotFlushedNamesAFileOfItsFolder) {
  class JournalSyncFailsInSub : public FileCalls {
   public:
    int Open(const char* path, int flags, unsigned mode) override {
      const int fd = FileCalls::Open(path, flags, mode);
      if ((flags & O_ACCMODE) == O_RDONLY &&
          std::string_view(path).find("/sub/.~save-journal-") != std::string_view::npos)
        mJournal = fd;
      return fd;
    }
    int Sync(int fd) override {
      if (fd != mJournal) return FileCalls::Sync(fd);
      errno = EIO;
      return -1;
    }
    int Close(int fd) override {
      int open = fd;
      mJournal.compare_exchange_strong(open, -1);
      return FileCalls::Close(fd);
    }

   private:
    std::atomic<int> mJournal{-1};
  };
  fs::create_directories(mDir / "sub");
  Touch("a", "old a");
  Touch("sub/b", "old b");
  JournalSyncFailsInSub disk;
  UseFileCalls failing(disk);
  WriteBatch batch;
  ASSERT_TRUE(WriteFileAtomically(P("a"), "new a"));
  ASSERT_TRUE(WriteFileAtomically(P("sub/b"), "new b"));
  WriteBatch::Failure failed;
  EXPECT_FALSE(batch.Commit(&failed));
  EXPECT_EQ(failed.path, P("sub/b"));
  EXPECT_EQ(failed.error, EIO);
  EXPECT_THAT(failed.unchanged, ElementsAre(P("a"), P("sub/b")));
  EXPECT_EQ(Slurp(mDir / "a"), "old a");
  EXPECT_EQ(Slurp(mDir / "sub" / "b"), "old b");
  // Neither the journal nor a temporary file stays.
  EXPECT_EQ(std::distance(fs::directory_iterator(mDir / "sub"), fs::directory_iterator()), 1);
}

// The time this process started, as /proc tells it (the 22nd field of its stat line).
std::string OwnStartTime() {
  std::string stat = Slurp("/proc/self/stat");
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 22; ++i) fields >> field;
  return field;
}

// A commit removes, in the folders it wrote to, the temporary files of saves that no longer
// run, and keeps those of saves that may still be running and every file not named as one.
TEST_F(SystemTest, ACommitRemovesWhatSavesNoLongerRunningLeftInItsFolders) {
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string self = std::to_string(getpid()), start = OwnStartTime();
  const std::string parent = std::to_string(getppid());
  ASSERT_FALSE(start.empty());
  const std::string goneLeftovers[] = {
      ".a.~save-" + std::to_string(gone) + "-5",     // a process that ended
      ".a.~save-" + std::to_string(gone) + "-77-5",  // ... named with its start time
      ".a.~save-" + self + "-3",                     // an earlier process with this id
      ".b.bas.~save-" + self + "-1" + start + "-3",  // ... that started at another time
      ".a.~save-" + parent + "-1" + start + "-0",    // a running id, another start time
  };
  const std::string kept[] = {
      ".a.~save-" + self + "-" + start + "-999999",  // this process's own
      ".a.~save-" + parent + "-9",                   // a running id: it may be its save
      ".a.~save-x-1",
      ".a.~save-" + self,
      ".~save-" + self + "-1",
      "a.~save-" + self + "-1",
      ".a.~save-" + self + "-1-2-3",
  };
  for (const auto& name : goneLeftovers) Touch(name);
  for (const auto& name : kept) Touch(name);
  fs::create_directory(mDir / (".d.~save-" + self + "-4"));
  fs::create_directory(mDir / "sub");
  Touch("sub/.a.~save-" + self + "-4");  // in a folder the save does not write to

  ASSERT_TRUE(WriteFileAtomically(P("a"), "new"));
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(mDir))
    names.insert(entry.path().filename().string());
  std::set<std::string> expected(std::begin(kept), std::end(kept));
  expected.insert({"a", "sub", ".d.~save-" + self + "-4"});
  EXPECT_EQ(names, expected);
  EXPECT_TRUE(fs::exists(mDir / "sub" / (".a.~save-" + self + "-4")));
}

// A temporary file's name that a file holds already is passed over, never written into.
// A save of four files in two folders (three replacing old ones, one new) cut off by a kill at
// its second rename, in a process of its own: the first file new, the others waiting.
// A save of the files named, each written "new NAME", in a process of its own killed at its
// second rename.
void KillASaveAtItsSecondRename(const fs::path& dir, std::vector<const char*> names,
                                WriteBatch::Links links = WriteBatch::Links::kFollow) {
  const pid_t writer = fork();
  if (writer == 0) {
    struct KilledAtTheSecondRename : FileCalls {
      int Rename(const char* from, const char* to) override {
        if (++renames == 2) ::raise(SIGKILL);
        return FileCalls::Rename(from, to);
      }
      int renames = 0;
    } disk;
    UseFileCalls killing(disk);
    WriteBatch batch(links);
    for (const char* name : names)
      WriteFileAtomically((dir / name).string(), std::string("new ") + name);
    batch.Commit();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
}

void CutOffASave(const fs::path& dir) {
  for (const char* name : {"a", "b", "sub/c"}) std::ofstream(dir / name) << "old " << name;
  KillASaveAtItsSecondRename(dir, {"a", "b", "sub/c", "d"});
}

// The hidden file beside `file` that is no name of it: the temporary its new bytes wait in, not
// the copy of its old file.
fs::path WaitingFor(const fs::path& file) {
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("." + file.filename().string() + ".~save-") &&
        !fs::equivalent(entry.path(), file))
      return entry.path();
  }
  return {};
}

// A save into a folder replaces the links it finds there by files, and keeps each link aside
// under a name of its own as it does an old file: cut off, the save is put back whole all the
// same, the link's copy taken for no file of anyone's, and nothing the link points to touched.
TEST_F(SystemTest, ASaveCutOffThatReplacedALinkIsPutBackWhole) {
  testkit::ScratchFolder elsewhere("system_test_elsewhere");
  const fs::path victim = elsewhere.Path() / "victim";
  std::ofstream(victim) << "victim";
  Touch("a", "old a");
  fs::create_symlink(victim, mDir / "l");
  KillASaveAtItsSecondRename(mDir, {"l", "a"}, WriteBatch::Links::kReplace);
  TakeSaveNotes();
  RecoverCutOffSaves(mDir.string());
  RemoveLeftoversOfSaves(mDir.string());
  const auto told = TakeSaveNotes();
  ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
  EXPECT_EQ(told[0].rfind("completed a save cut off in ", 0), 0u) << told[0];
  EXPECT_FALSE(fs::is_symlink(mDir / "l"));
  EXPECT_EQ(Slurp(mDir / "l"), "new l");
  EXPECT_EQ(Slurp(mDir / "a"), "new a");
  EXPECT_EQ(Slurp(victim), "victim");
  EXPECT_EQ(SaveFiles(mDir), std::set<std::string>{});
}

// A save cut off between its renames is put back whole: every file new where every new one is
// there, else every file as it was from the copies of the old ones; where neither can be done,
// nothing is touched and its journal stays. Each is told, and nothing of the save is left.
TEST_F(SystemTest, ASaveCutOffBetweenItsRenamesIsPutBackWhole) {
  fs::create_directory(mDir / "sub");
  struct Case {
    const char* what;
    std::vector<const char*> lost;  // hidden files of the save gone meanwhile
    const char* told;
    const char* contents;  // of a, b, sub/c, d; "-" for none
  } cases[] = {
      {"every new file there", {}, "completed a save cut off in ", "new"},
      {"a new file lost", {"b"}, "undid a save cut off in ", "old"},
      {"a new file and an old one lost", {"b", "a"}, "a save cut off in ", "mixed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(mDir)) fs::remove_all(entry.path());
    fs::create_directory(mDir / "sub");
    CutOffASave(mDir);
    ASSERT_EQ(Slurp(mDir / "a"), "new a");
    ASSERT_EQ(Slurp(mDir / "b"), "old b");
    for (const char* name : c.lost) {
      // The waiting new file of b; the kept copy of a's old one.
      const fs::path gone = std::string(name) == "b" ? WaitingFor(mDir / "b") : fs::path();
      if (!gone.empty()) {
        fs::remove(gone);
        continue;
      }
      for (const auto& hidden : SaveFiles(mDir))
        if (hidden.starts_with(".a.~save-")) fs::remove(mDir / hidden);
    }
    TakeSaveNotes();
    RecoverCutOffSaves(mDir.string());
    const auto told = TakeSaveNotes();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind(std::string(c.told) + mDir.string(), 0), 0u) << told[0];
    const std::string contents = c.contents;
    if (contents == "mixed") {
      EXPECT_NE(told[0].find("could not be put back whole"), std::string::npos) << told[0];
      EXPECT_EQ(Slurp(mDir / "a"), "new a");
      EXPECT_EQ(Slurp(mDir / "b"), "old b");
      EXPECT_FALSE(SaveFiles(mDir).empty()) << "the journal stays";
      // Nothing that the journal names is taken for a leftover.
      const auto before = SaveFiles(mDir);
      RemoveLeftoversOfSaves(mDir.string());
      EXPECT_EQ(SaveFiles(mDir), before);
      continue;
    }
    EXPECT_NE(told[0].find("(a, b, sub/c, d)"), std::string::npos) << told[0];
    for (const char* name : {"a", "b", "sub/c"})
      EXPECT_EQ(Slurp(mDir / name), contents + " " + name) << name;
    EXPECT_EQ(fs::exists(mDir / "d"), contents == "new");
    EXPECT_EQ(SaveFiles(mDir), std::set<std::string>{});
    EXPECT_EQ(SaveFiles(mDir / "sub"), std::set<std::string>{});
  }
}

// The next save into a folder where a save was cut off puts that one back whole before it
// renames a file of its own, and says so.
TEST_F(SystemTest, TheNextSaveIntoTheFolderPutsBackASaveCutOffFirst) {
  fs::create_directory(mDir / "sub");
  CutOffASave(mDir);
  TakeSaveNotes();
  ASSERT_TRUE(WriteFileAtomically(P("sub/e"), "next"));
  const auto told = TakeSaveNotes();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].rfind("completed a save cut off in " + (mDir / "sub").string(), 0), 0u)
      << told[0];
  for (const char* name : {"a", "b", "sub/c", "d"})
    EXPECT_EQ(Slurp(mDir / name), std::string("new ") + name) << name;
  EXPECT_EQ(Slurp(mDir / "sub" / "e"), "next");
  EXPECT_EQ(SaveFiles(mDir), std::set<std::string>{});
  EXPECT_EQ(SaveFiles(mDir / "sub"), std::set<std::string>{});
}

// A writer that no longer runs, as the names of its files tell it ("pid-start").
std::string GoneWriter(const char* start) {
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  EXPECT_EQ(waitpid(gone, nullptr, 0), gone);
  return std::to_string(gone) + "-" + start;
}

std::uint64_t InodeAt(const fs::path& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The journal of a save in `folder`, of the writer `writer`, as the save would write it.
std::string PlantJournal(const fs::path& folder, const std::string& writer,
                         const std::vector<std::string>& folders,
                         const std::vector<detail::JournalEntry>& entries) {
  const std::string name = ".~save-journal-" + writer + "-3";
  std::ofstream(folder / name, std::ios::binary) << detail::JournalText(folders, entries);
  return name;
}

// A journal that names anything but its save's own files (regular files beside it, named as its
// writer names them) is left as it is and said, and so are two journals that name one file; the
// files of a folder whose own journal does not say the same are not touched from another. Nothing
// outside the folder is touched, nor is a file a kept journal names removed.
TEST_F(SystemTest, AJournalActsOnlyOnItsSavesOwnFilesBesideIt) {
  testkit::ScratchFolder elsewhere("system_test_elsewhere");
  const fs::path victim = elsewhere.Path() / "victim";
  const std::string writer = GoneWriter("77"), other = GoneWriter("78");
  const std::string mark = ".~save-" + writer + "-";
  const std::string here = mDir.string(), there = elsewhere.Path().string();
  struct Case {
    const char* what;
    // Makes the files and plants the journals: their entries.
    std::function<void()> plant;
    const char* told;  // what the one sentence told holds
    bool putBack;      // the journal goes, and what it named in the folder with it
  };
  const Case cases[] = {
      {"it names files of another folder only",
       [&] {
         PlantJournal(
             mDir, writer, {there},
             {{0, "victim", ".victim" + mark + "1", ".victim" + mark + "2", 1, InodeAt(victim)}});
       },
       "names no file of", false},
      {"its temporary file is a symbolic link",
       [&] {
         fs::create_symlink(victim, mDir / (".m" + mark + "1"));
         PlantJournal(mDir, writer, {here},
                      {{0, "m", ".m" + mark + "1", ".m" + mark + "2",
                        InodeAt(mDir / (".m" + mark + "1")), InodeAt(mDir / "m")}});
       },
       "is a symbolic link", false},
      {"its copy of an old file is a symbolic link",
       [&] {
         fs::create_symlink(victim, mDir / (".m" + mark + "2"));
         PlantJournal(mDir, writer, {here},
                      {{0, "m", ".m" + mark + "1", ".m" + mark + "2", 1,
                        InodeAt(mDir / (".m" + mark + "2"))}});
       },
       "is a symbolic link", false},
      {"its temporary file lies in another folder",
       [&] {
         PlantJournal(mDir, writer, {here},
                      {{0, "m", "../" + elsewhere.Path().filename().string() + "/victim",
                        ".m" + mark + "2", InodeAt(victim), InodeAt(mDir / "m")}});
       },
       "as a file of its save", false},
      {"a file of another folder whose journal does not say the same",
       [&] {
         Touch(".m" + mark + "1", "new m");
         PlantJournal(
             mDir, writer, {here, there},
             {{0, "m", ".m" + mark + "1", ".m" + mark + "2", InodeAt(mDir / (".m" + mark + "1")),
               InodeAt(mDir / "m")},
              {1, "victim", ".victim" + mark + "1", ".victim" + mark + "2", 1, InodeAt(victim)}});
       },
       "undid a save cut off in ", true},
      {"two journals name one file",
       [&] {
         for (const std::string& w : {writer, other}) {
           const std::string temporary = ".m.~save-" + w + "-1";
           Touch(temporary, "new m of " + w);
           PlantJournal(mDir, w, {here},
                        {{0, "m", temporary, ".m.~save-" + w + "-2", InodeAt(mDir / temporary),
                          InodeAt(mDir / "m")}});
         }
       },
       "both name m", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(mDir)) fs::remove_all(entry.path());
    Touch("m", "old m");
    std::ofstream(victim) << "victim";
    c.plant();
    const auto planted = SaveFiles(mDir);
    TakeSaveNotes();
    RecoverCutOffSaves(here);
    const auto told = TakeSaveNotes();
    ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
    EXPECT_NE(told[0].find(c.told), std::string::npos) << told[0];
    RemoveLeftoversOfSaves(here);
    EXPECT_EQ(Slurp(mDir / "m"), "old m");
    EXPECT_FALSE(fs::is_symlink(mDir / "m"));
    EXPECT_EQ(Slurp(victim), "victim");
    EXPECT_THAT(Names(ListFolder(there)), ElementsAre("victim"));
    if (c.putBack)
      EXPECT_EQ(SaveFiles(mDir), std::set<std::string>{});
    else
      EXPECT_EQ(SaveFiles(mDir), planted);
  }
}

// A journal whose bytes are not whole (a byte changed, bytes added, another version, garbage)
// cannot tell which files its save replaced: it is kept with every file it may name, and said,
// through the next open and the next save into its folder.
TEST_F(SystemTest, ADamagedJournalIsKeptWithEveryFileOfItsSave) {
  const struct {
    const char* what;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"a byte changed", [](std::string& text) { text[text.size() / 2] ^= 1; }},
      {"bytes added", [](std::string& text) { text += "x"; }},
      {"another version", [](std::string& text) { text[text.find('2')] = '1'; }},
      {"garbage", [](std::string& text) { text = "\xff\xfe garbage\n"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(mDir)) fs::remove_all(entry.path());
    fs::create_directory(mDir / "sub");
    CutOffASave(mDir);
    const auto left = SaveFiles(mDir);
    const auto journal = std::find_if(left.begin(), left.end(), [](const std::string& name) {
      return name.starts_with(".~save-journal-");
    });
    ASSERT_NE(journal, left.end());
    std::string text = Slurp(mDir / *journal);
    c.damage(text);
    std::ofstream(mDir / *journal, std::ios::binary | std::ios::trunc) << text;
    TakeSaveNotes();
    RecoverCutOffSaves(mDir.string());
    const auto told = TakeSaveNotes();
    ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
    EXPECT_EQ(told[0].rfind(*journal + " in " + mDir.string() +
                                ", the journal of a save cut off there, is damaged (",
                            0),
              0u)
        << told[0];
    RemoveLeftoversOfSaves(mDir.string());
    ASSERT_TRUE(WriteFileAtomically(P("e"), "e"));
    EXPECT_EQ(SaveFiles(mDir), left);
    EXPECT_EQ(Slurp(mDir / "a"), "new a");
    EXPECT_EQ(Slurp(mDir / "b"), "old b");
    EXPECT_FALSE(fs::exists(mDir / "d"));
  }
}

// A save killed while it wrote its journal, in its first folder or its second, had made no
// rename: the journal is taken for what it is, the save is undone everywhere, and nothing of it
// is left.
TEST_F(SystemTest, AJournalCutShortAsItWasWrittenUndoesItsSave) {
  for (const char* folder : {"/.~save-journal-", "/sub/.~save-journal-"}) {
    SCOPED_TRACE(folder);
    for (const auto& entry : fs::directory_iterator(mDir)) fs::remove_all(entry.path());
    fs::create_directory(mDir / "sub");
    for (const char* name : {"a", "b", "sub/c"}) std::ofstream(mDir / name) << "old " << name;
    const std::string journal = mDir.string() + folder;
    const pid_t writer = fork();
    if (writer == 0) {
      // Killed half way through the journal.
      struct KilledInTheJournal : FileCalls {
        explicit KilledInTheJournal(std::string journal) : journal(std::move(journal)) {}
        int Open(const char* path, int flags, unsigned mode) override {
          const int fd = FileCalls::Open(path, flags, mode);
          if (std::string_view(path).starts_with(journal)) mJournal = fd;
          return fd;
        }
        long Write(int fd, const void* data, size_t size) override {
          if (fd != mJournal) return FileCalls::Write(fd, data, size);
          FileCalls::Write(fd, data, size / 2);
          ::raise(SIGKILL);
          return -1;
        }
        std::string journal;
        int mJournal = -1;
      } disk(journal);
      UseFileCalls killing(disk);
      WriteBatch batch;
      for (const char* name : {"a", "b", "sub/c", "d"})
        WriteFileAtomically((mDir / name).string(), std::string("new ") + name);
      batch.Commit();
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    for (const fs::path& at : {mDir, mDir / "sub"}) {
      RecoverCutOffSaves(at.string());
      RemoveLeftoversOfSaves(at.string());
    }
    for (const char* name : {"a", "b", "sub/c"})
      EXPECT_EQ(Slurp(mDir / name), std::string("old ") + name) << name;
    EXPECT_FALSE(fs::exists(mDir / "d"));
    EXPECT_EQ(SaveFiles(mDir), std::set<std::string>{});
    EXPECT_EQ(SaveFiles(mDir / "sub"), std::set<std::string>{});
  }
}

// A journal that a whole save could not remove tells of no save cut off: the next open removes
// it without a word.
TEST_F(SystemTest, AJournalLeftByAWholeSaveTellsNothing) {
  Touch("a", "old a");
  Touch("b", "old b");
  const pid_t writer = fork();
  if (writer == 0) {
    struct JournalsStay : FileCalls {
      int Unlink(const char* path) override {
        if (std::string_view(path).find(".~save-journal-") == std::string_view::npos)
          return FileCalls::Unlink(path);
        errno = EACCES;
        return -1;
      }
    } disk;
    UseFileCalls stuck(disk);
    WriteBatch batch;
    WriteFileAtomically(P("a"), "new a");
    WriteFileAtomically(P("b"), "new b");
    _exit(batch.Commit() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_EQ(SaveFiles(mDir).size(), 1u);
  TakeSaveNotes();
  RecoverCutOffSaves(mDir.string());
  EXPECT_THAT(TakeSaveNotes(), ElementsAre());
  EXPECT_EQ(SaveFiles(mDir), std::set<std::string>{});
  EXPECT_EQ(Slurp(mDir / "a"), "new a");
  EXPECT_EQ(Slurp(mDir / "b"), "new b");
}

// A save that cannot remove the copy of an old file once its files are in place succeeds, and
// tells the copy, the file and the cause: the next open would take it for what a save cut off
// left.
TEST_F(SystemTest, ACopyOfAnOldFileThatCannotBeRemovedIsTold) {
  struct Stuck : FileCalls {
    int Unlink(const char* path) override {
      if (std::string_view(path).find("journal") != std::string_view::npos)
        return FileCalls::Unlink(path);
      errno = EACCES;
      return -1;
    }
  } disk;
  Touch("a", "old");
  Touch("b", "old");
  TakeSaveNotes();
  {
    UseFileCalls stuck(disk);
    WriteBatch batch;
    ASSERT_TRUE(WriteFileAtomically(P("a"), "new"));
    ASSERT_TRUE(WriteFileAtomically(P("b"), "new"));
    ASSERT_TRUE(batch.Commit());
  }
  EXPECT_EQ(Slurp(mDir / "a"), "new");
  const auto told = TakeSaveNotes();
  ASSERT_EQ(told.size(), 2u);
  for (size_t i = 0; i < told.size(); ++i) {
    const std::string file = P(i == 0 ? "a" : "b");
    EXPECT_THAT(told[i],
                ::testing::MatchesRegex(".*/\\.[ab]\\.~save-.*, the copy of the old " + file +
                                        " that the save kept until its files were in "
                                        "place, could not be removed \\(Permission "
                                        "denied\\); remove it by hand"));
  }
}

TEST_F(SystemTest, ASaveTakesNoNameAFileHoldsAlready) {
  class Taken : public FileCalls {
   public:
    int Open(const char* path, int flags, unsigned mode) override {
      if ((flags & O_EXCL) && taken.size() < 3) {
        std::ofstream(path) << "left";
        taken.push_back(path);
      }
      return FileCalls::Open(path, flags, mode);
    }
    std::vector<std::string> taken;
  } disk;
  // A name as long as a folder holds gives the temporary's name only the characters that fit,
  // each whole, before the mark and writer.
  std::string accented;
  for (int i = 0; i < 127; ++i) accented += "\u00e9";
  for (const std::string& name : {std::string("a"), std::string(255, 'x'), accented}) {
    disk.taken.clear();
    {
      UseFileCalls calls(disk);
      ASSERT_TRUE(WriteFileAtomically(P(name), "new"));
    }
    EXPECT_EQ(Slurp(mDir / name), "new");
    ASSERT_EQ(disk.taken.size(), 3u);
    for (const auto& path : disk.taken) {
      EXPECT_EQ(Slurp(path), "left");
      const std::string tmp = fs::path(path).filename().string();
      EXPECT_LE(tmp.size(), size_t{NAME_MAX});
      const size_t mark = tmp.rfind(".~save-" + std::to_string(getpid()) + "-");
      ASSERT_NE(mark, std::string::npos) << tmp;
      const std::string kept = tmp.substr(1, mark - 1);
      EXPECT_EQ(name.substr(0, kept.size()), kept);
      EXPECT_NE(static_cast<unsigned char>(name[kept.size()]) & 0xC0, 0x80) << tmp;
    }
  }
}

// A link where a file is written: followed by default, replaced by the file in a batch that
// replaces links, whether it points at a file, a folder or nothing.
TEST_F(SystemTest, ALinkIsFollowedOrReplacedAsTheBatchSays) {
  fs::create_directory(mDir / "outside");
  Touch("outside/victim", "victim");
  fs::create_symlink("outside/victim", mDir / "followed");
  ASSERT_TRUE(WriteFileAtomically(P("followed"), "through"));
  EXPECT_TRUE(fs::is_symlink(mDir / "followed"));
  EXPECT_EQ(Slurp(mDir / "outside/victim"), "through");

  Touch("outside/victim", "victim");
  const char* links[][2] = {
      {"to-file", "outside/victim"}, {"to-folder", "outside"}, {"dangling", "outside/missing"}};
  for (const auto& [name, target] : links) {
    fs::create_symlink(target, mDir / name);
    fs::create_symlink(target, mDir / (std::string(name) + "2"));
  }
  {
    WriteBatch batch(WriteBatch::Links::kReplace);
    for (const auto& [name, target] : links) {
      ASSERT_TRUE(WriteFileAtomically(P(name), name)) << name;
      WriteBatch inner;  // a batch inside it replaces links too
      ASSERT_TRUE(WriteFileAtomically(P(std::string(name) + "2"), name));
      ASSERT_TRUE(inner.Commit());
    }
    ASSERT_TRUE(batch.Commit());
  }
  for (const auto& [name, target] : links) {
    for (const std::string& file : {std::string(name), std::string(name) + "2"}) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(mDir / file))) << file;
      EXPECT_EQ(Slurp(mDir / file), name);
    }
  }
  EXPECT_EQ(Slurp(mDir / "outside/victim"), "victim");
  EXPECT_FALSE(fs::exists(mDir / "outside/missing"));
  EXPECT_THAT(Names(ListFolder(P("outside"))), ElementsAre("victim"));
}

TEST_F(SystemTest, MoveRenamesButNeverReplaces) {
  Touch("a", "A");
  Touch("b", "B");
  EXPECT_FALSE(MoveFile(P("a"), P("b")));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(Slurp(mDir / "b"), "B");
  EXPECT_TRUE(MoveFile(P("a"), P("c")));
  EXPECT_FALSE(fs::exists(mDir / "a"));
  EXPECT_EQ(Slurp(mDir / "c"), "A");
  EXPECT_FALSE(MoveFile(P("a"), P("d")));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(SystemTest, BinaryFilesRoundTripEveryByte) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  bytes += bytes;
  ASSERT_TRUE(WriteWholeFile(P("bin"), bytes));
  std::string back;
  ASSERT_TRUE(ReadWholeFile(P("bin"), &back));
  EXPECT_EQ(back, bytes);
  EXPECT_EQ(FileLength(P("bin")), 512);
  ASSERT_TRUE(WriteWholeFile(P("bin"), "short"));
  ASSERT_TRUE(ReadWholeFile(P("bin"), &back));
  EXPECT_EQ(back, "short");
  EXPECT_FALSE(ReadWholeFile(P("missing"), &back));
  EXPECT_EQ(back, "short");
  // Bytes read into a text with room enough stay in that room.
  std::string room;
  room.reserve(4096);
  const char* block = room.data();
  ASSERT_TRUE(ReadWholeFile(P("bin"), &room));
  EXPECT_EQ(room, "short");
  EXPECT_EQ(room.data(), block);
  EXPECT_FALSE(ReadWholeFile(mDir.string(), &back));
  EXPECT_EQ(FileLength(P("missing")), -1);
  // A file that tells no size is read to its end all the same.
  ASSERT_TRUE(ReadWholeFile("/proc/self/status", &back));
  EXPECT_NE(back.find("Name:"), std::string::npos);
}

TEST_F(SystemTest, ListingReportsAttributesWithoutFollowingLinks) {
  fs::path outside = mDir / "outside";
  fs::create_directory(outside);
  std::ofstream(outside / "precious.txt") << "keep";
  fs::create_directory(mDir / "work");
  fs::create_directory_symlink(outside, mDir / "work" / "link");
  std::ofstream(mDir / "work" / "Form1.frm") << "12345";
  std::ofstream(mDir / "work" / ".hidden") << "";
  fs::create_directory(mDir / "work" / "nested");

  auto entries = ListFolder(mDir.string() + "\\work\\");
  ASSERT_THAT(Names(entries), ElementsAre(".hidden", "Form1.frm", "link", "nested"));
  EXPECT_EQ(entries[0].attributes, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(entries[1].attributes, FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(entries[1].size, 5u);
  EXPECT_EQ(entries[2].attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_NE(entries[2].attributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  EXPECT_EQ(entries[3].attributes, FILE_ATTRIBUTE_DIRECTORY);

  // Deleting the link, as a folder walk does with every non-folder entry, spares its target.
  EXPECT_TRUE(DeleteFile(P("work/link")));
  EXPECT_EQ(Slurp(outside / "precious.txt"), "keep");
  EXPECT_TRUE(ListFolder(P("missing")).empty());
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(SystemTest, FoldersAreMadeAndRemovedOneAtATime) {
  EXPECT_FALSE(CreateDirectory(P("a\\b")));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_TRUE(CreateDirectory(P("a")));
  EXPECT_TRUE(CreateDirectory(P("a\\b\\")));
  EXPECT_FALSE(CreateDirectory(P("a")));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(RemoveDirectory(P("a")));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  Touch("a/file");
  EXPECT_FALSE(RemoveDirectory(P("a/file")));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  EXPECT_TRUE(RemoveDirectory(P("a/b")));
  EXPECT_FALSE(fs::exists(mDir / "a" / "b"));
  EXPECT_EQ(GetFileAttributes(P("a")), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributes(P("nope")), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(ShortPathName(mDir.string() + "\\a\\file"), P("a/file"));
  EXPECT_EQ(ShortPathName(P("nope")), "");
}

// Every item runs once, whatever the threads; of several items that fail, the first in order is
// the one the caller hears of, as a loop over them would have stopped there.
TEST(SystemParallel, EveryItemRunsOnceAndTheFirstFailureInOrderIsRaised) {
  for (size_t threads : {1u, 3u, 8u}) {
    SCOPED_TRACE(threads);
    std::vector<std::atomic<int>> runs(200);
    sys::ForEachInParallel(
        runs.size(), [&](size_t i) { ++runs[i]; }, threads);
    for (const auto& n : runs) EXPECT_EQ(n.load(), 1);

    std::atomic<int> done{0};
    try {
      sys::ForEachInParallel(
          runs.size(),
          [&](size_t i) {
            ++done;
            if (i == 150 || i == 40 || i == 41) throw std::runtime_error(std::to_string(i));
          },
          threads);
      ADD_FAILURE() << "no failure came through";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "40");
    }
    EXPECT_EQ(done.load(), 200);
  }
  sys::ForEachInParallel(
      0, [](size_t) { ADD_FAILURE(); }, 4);
}

// Runs inside the items of a run, from several threads at once, more than there are helpers
// waiting: none waits on another for ever, and every item runs once.
TEST(SystemParallel, RunsInsideRunsEachRunEveryItemOnce) {
  std::vector<std::atomic<int>> runs(40 * 30);
  std::vector<std::thread> callers;
  for (int caller = 0; caller < 3; ++caller)
    callers.emplace_back([&] {
      sys::ForEachInParallel(
          40,
          [&](size_t outer) {
            sys::ForEachInParallel(
                30, [&](size_t inner) { ++runs[outer * 30 + inner]; }, 8);
          },
          8);
    });
  for (auto& caller : callers) caller.join();
  for (const auto& n : runs) EXPECT_EQ(n.load(), 3);
}

// Preparations run on the calling thread, in order, each before its item's work; an item whose
// preparation fails is not worked on, and its failure counts in its place.
TEST(SystemParallel, EachItemIsPreparedOnTheCallingThreadBeforeItIsWorkedOn) {
  const auto caller = std::this_thread::get_id();
  for (size_t threads : {1u, 4u, 8u}) {
    SCOPED_TRACE(threads);
    std::vector<std::atomic<int>> prepared(300), worked(300);
    std::atomic<bool> inOrder{true}, onCaller{true}, afterPreparation{true};
    std::atomic<size_t> last{0};
    sys::ForEachInParallel(
        prepared.size(),
        [&](size_t i) {
          if (i != last++) inOrder = false;
          if (std::this_thread::get_id() != caller) onCaller = false;
          ++prepared[i];
        },
        [&](size_t i) {
          if (prepared[i] != 1) afterPreparation = false;
          ++worked[i];
        },
        threads);
    EXPECT_TRUE(inOrder && onCaller && afterPreparation);
    for (const auto& n : worked) EXPECT_EQ(n.load(), 1);

    try {
      sys::ForEachInParallel(
          prepared.size(),
          [&](size_t i) {
            if (i == 70) throw std::runtime_error("prepare 70");
          },
          [&](size_t i) {
            if (i == 70) ADD_FAILURE() << "an item whose preparation failed was worked on";
            if (i == 200) throw std::runtime_error("work 200");
          },
          threads);
      ADD_FAILURE() << "no failure came through";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "prepare 70");
    }
  }
}

TEST(SystemMemory, PrefaultingKeepsWhatTheBlockHolds) {
  std::vector<char> block(1 << 20);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7 + i / 4096);
  const std::vector<char> before = block;
  PrefaultForWriting(block.data() + 3, block.size() - 5);
  PrefaultForWriting(block.data(), 1);
  EXPECT_TRUE(block == before);
}

// Growing keeps the text and its terminator; what is added is left as the block held it (a fill
// would have written it over), and a smaller size cuts the text.
TEST(SystemMemory, GrowForOverwriteAddsRoomWithoutFillingIt) {
  std::string text(5000, 'x');
  text.resize(4);
  text.replace(0, 4, "head");
  GrowForOverwrite(text, 5000);
  ASSERT_EQ(text.size(), 5000u);
  EXPECT_EQ(text.substr(0, 5), std::string("head\0", 5));
  EXPECT_EQ(text.find_first_not_of('x', 5), std::string::npos) << "the room was filled";
  EXPECT_EQ(text.c_str()[5000], '\0');

  std::string small = "ab";
  GrowForOverwrite(small, 1 << 20);
  ASSERT_EQ(small.size(), size_t{1} << 20);
  EXPECT_EQ(small.substr(0, 2), "ab");
  small.replace(2, small.size() - 2, small.size() - 2, 'c');
  EXPECT_EQ(small.find_first_not_of('c', 2), std::string::npos);
  GrowForOverwrite(small, 1);
  EXPECT_EQ(small, "a");
}

// Whether the mapping of this process that holds `address` is marked for large pages.
bool OnLargePages(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  const auto at = reinterpret_cast<uintptr_t>(address);
  bool inside = false;
  std::string line;
  while (std::getline(smaps, line)) {
    uintptr_t begin = 0;
    uintptr_t end = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &begin, &end) == 2) {  // a mapping's first line
      inside = begin <= at && at < end;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return (line + " ").find(" hg ") != std::string::npos;
    }
  }
  return false;
}

// A block of its own mapping asked to lie on large pages is marked for them in its whole large
// pages, wherever the block begins; a block too small to hold one is left as it is.
TEST(SystemMemory, ABlockLaidOnLargePagesIsMarkedForThem) {
  std::ifstream enabled("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  if (!std::getline(enabled, modes) || modes.find("[never]") != std::string::npos)
    GTEST_SKIP() << "no large pages here";
  constexpr size_t kMB = size_t{1} << 20;
  const size_t size = 8 * kMB;
  auto* block = static_cast<char*>(
      mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(block, MAP_FAILED);
  LayOnLargePages(block + 1, kMB);  // holds no whole large page
  EXPECT_FALSE(OnLargePages(block + kMB / 2));
  LayOnLargePages(block + 1, size - 1);
  std::fill(block, block + size, 'x');
  EXPECT_TRUE(OnLargePages(block + size / 2));
  EXPECT_EQ(block[size / 2], 'x');
  munmap(block, size);
}

constexpr const char* kHeapCheckVariable = "BREVANTO_HEAP_CHECK";

// Not run on its own: the process the heap checks below start, fresh, so that nothing an earlier
// check did to the heap or its threads is inherited (the policy is the whole process's). It
// reads from the variable: a data limit in bytes (0 for none), the reserve asked for, the bytes
// to allocate in blocks of 1 KB after the set-up, and a block's size to allocate past them (0
// for none). Its status: 0 when the blocks lie on large pages and every allocation was served,
// 3 when the set-up says it laid nothing, else 1.
TEST(SystemMemory, DISABLED_HeapCheck) {
  const char* given = std::getenv(kHeapCheckVariable);
  size_t dataLimit = 0, reserve = 0, use = 0, after = 0;
  if (given == nullptr ||
      std::sscanf(given, "%zu %zu %zu %zu", &dataLimit, &reserve, &use, &after) != 4) {
    _exit(1);
  }
  if (dataLimit != 0) {
    const rlimit limit{dataLimit, dataLimit};
    if (setrlimit(RLIMIT_DATA, &limit) != 0) _exit(1);
  }
  if (!SetUpHeapForProjects(reserve)) _exit(3);
  std::vector<std::unique_ptr<char[]>> blocks;
  for (size_t used = 0; used < use; used += 1000) {
    blocks.emplace_back(new char[1000]);
    blocks.back()[999] = 1;
  }
  const bool laid = OnLargePages(blocks[blocks.size() / 8].get());
  bool served = blocks.back()[999] == 1;
  if (after != 0) {
    std::unique_ptr<char[]> big(new (std::nothrow) char[after]);
    served = served && big != nullptr;
  }
  _exit(laid && served ? 0 : 1);
}

// Runs the check above in a fresh process; its status, -1 when it could not be run.
int HeapSetUpInChild(size_t dataLimit, size_t reserve, size_t use, size_t after) {
  const pid_t child = testkit::StartCheckInFreshProcess(
      "SystemMemory.DISABLED_HeapCheck", kHeapCheckVariable,
      std::to_string(dataLimit) + " " + std::to_string(reserve) + " " + std::to_string(use) + " " +
          std::to_string(after));
  if (child < 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The blocks a loaded project is made of come after the set-up: they lie in the reserve, on
// large pages, and the heap still serves blocks once the reserve is used up. Under a data limit
// the reserve leaves the process room for its own: a quarter of the limit at most.
TEST(SystemMemory, HeapForProjectsLaysItsBlocksOnLargePages) {
  constexpr size_t kMB = size_t{1} << 20;
  const int free = HeapSetUpInChild(0, 16 * kMB, 32 * kMB, 0);
  if (free == 3) {
    GTEST_SKIP() << "no large pages here, or the heap is a sanitizer's: the set-up leaves it be";
  }
  EXPECT_EQ(free, 0) << "the blocks after the set-up are not on large pages";
  EXPECT_EQ(HeapSetUpInChild(256 * kMB, 512 * kMB, 48 * kMB, 96 * kMB), 0)
      << "under a data limit of 256 MB, a reserve of 512 MB was asked for";
}

TEST(SystemPaths, NativePathAndFolders) {
  EXPECT_EQ(NativePath("/opt/brevanto\\Data\\Marlith.MDB"), "/opt/brevanto/Data/Marlith.MDB");
  EXPECT_EQ(NativePath("a\\\\b//c\\"), "a/b/c/");
  EXPECT_EQ(NativePath(""), "");

  const char* keep = std::getenv("TMPDIR");
  std::string saved = keep ? keep : "";
  setenv("TMPDIR", "/var/tmp", 1);
  EXPECT_EQ(GetTempPath(), "/var/tmp/");
  unsetenv("TMPDIR");
  EXPECT_EQ(GetTempPath(), "/tmp/");
  if (keep) setenv("TMPDIR", saved.c_str(), 1);

  std::string program = fs::canonical("/proc/self/exe").parent_path().string();
  EXPECT_EQ(AppPath(), program);
  SetAppPath("/opt/brevanto\\");
  EXPECT_EQ(AppPath(), "/opt/brevanto");
  SetAppPath(program);
}

TEST(SystemInfo, GuidsNamesAndVersion) {
  const std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    std::string g = NewGuid();
    EXPECT_EQ(g.size(), 38u);
    EXPECT_TRUE(std::regex_match(g, form)) << g;
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 50u);
  EXPECT_FALSE(UserName().empty());
  EXPECT_FALSE(ComputerName().empty());

  OsVersionInfo info;
  EXPECT_TRUE(GetVersionEx(&info));
  EXPECT_EQ(info.platformId, VER_PLATFORM_WIN32_NT);
  info.osVersionInfoSize = kOsVersionInfoSize;
  EXPECT_TRUE(GetVersionEx(&info));
  info.osVersionInfoSize = 100;
  EXPECT_FALSE(GetVersionEx(&info));
}

TEST_F(SystemTest, ShellRequestsAreJournaledAndCheckedForExistence) {
  Touch("doc.txt");
  EXPECT_GT(ShellExecute("open", P("doc.txt"), "", ""), 32);
  EXPECT_GT(ShellExecute("explore", mDir.string(), "", ""), 32);
  EXPECT_GT(ShellExecute("open", "mailto:a@b.c?subject=Hi", "", ""), 32);
  EXPECT_EQ(ShellExecute("open", P("missing.txt"), "", ""), SE_ERR_FNF);
  EXPECT_EQ(ShellExecute("open", P("nofolder\\missing.txt"), "", ""), SE_ERR_PNF);
  EXPECT_EQ(ShellExecute("explore", P("doc.txt"), "", ""), SE_ERR_FNF);
  EXPECT_GT(ShellExecute("properties", P("doc.txt"), "", ""), 32);
  ShowHelpTopic("/opt/brevanto/Brevantix.CHM", "support.htm");
  ReportEvent("Brevanto", EventType::Error, 0, "Error: 5");

  auto journal = Journal();
  ASSERT_EQ(journal.size(), 9u);
  EXPECT_EQ(journal[2].action, "open");
  EXPECT_EQ(journal[2].target, "mailto:a@b.c?subject=Hi");
  EXPECT_EQ(journal[6].action, "properties");
  EXPECT_EQ(journal[7].action, "help");
  EXPECT_EQ(journal[7].detail, "support.htm");
  EXPECT_EQ(journal[8].action, "event");
  EXPECT_EQ(journal[8].target, "Brevanto");
  EXPECT_EQ(journal[8].detail, "error 0: Error: 5");
}

TEST_F(SystemTest, ProcessesStartWithoutAShell) {
  int code = -1;
  ASSERT_TRUE(CreateProcess({"sh", "-c", "pwd > out.txt; exit 3"}, mDir.string(), true, &code));
  EXPECT_EQ(code, 3);
  EXPECT_EQ(Slurp(mDir / "out.txt"), fs::canonical(mDir).string() + "\n");
  // Arguments reach the program as they are: nothing is expanded.
  ASSERT_TRUE(CreateProcess({"sh", "-c", "printf %s \"$1\" > arg.txt", "x", "$HOME; *"},
                            mDir.string(), true, &code));
  EXPECT_EQ(Slurp(mDir / "arg.txt"), "$HOME; *");
  EXPECT_FALSE(CreateProcess({P("no-such-program")}, "", true, &code));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(CreateProcess({"true"}, P("no-such-folder"), true, &code));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  EXPECT_EQ(Journal().front().action, "process");
}

TEST(SystemProcess, CommandLinesSplitAsOnWindows) {
  struct Case {
    std::string line;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"prog.exe ", {"prog.exe"}},
      {"a  b\tc", {"a", "b", "c"}},
      {"\"C:\\Program Files\\x.exe\" /s", {"C:\\Program Files\\x.exe", "/s"}},
      {"a\\\"b \"c d\"e", {"a\"b", "c de"}},
      {"x\\\\\"y z\"", {"x\\y z"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

}  // namespace
