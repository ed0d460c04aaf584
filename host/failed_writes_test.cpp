// Every write of the add-in that the disk fails is told: each kind of failure a disk gives, at
// each call of each write the add-in makes (the libraries' changes, the registry's file, the
// personal database's schemes, the work folders) ends the run with status 1 and a message that
// names the file, the cause the system gave and what to do, and leaves every file and database
// whole.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/player.h"
#include "host/scenario.h"
#include "platform/forms/user.h"
#include "platform/registry/registry.h"
#include "platform/system/services.h"
#include "platform/vbide/addin_manager.h"
#include "platform/win/window.h"
#include "testing/failing_disk.h"
#include "testing/scratch_folder.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using Step = testkit::FailingDisk::Step;

constexpr int kErrors[] = {ENOSPC, EIO, EACCES, EROFS};

// One call of a write that fails: the kind of call, and the file it is made on.
struct Call {
  Step step;
  const char* where;  // as FailingDisk::Fail takes it
};

// What the person can do, as each write's messages say it, by the cause.
struct Advice {
  const char* full;      // the disk is full
  const char* readOnly;  // the file or its folder may not be written
  const char* failing;   // the disk failed
  const char* For(int error) const {
    if (error == ENOSPC) return full;
    if (error == EACCES || error == EROFS) return readOnly;
    return failing;
  }
};

constexpr Advice kDatabaseAdvice{"make room on its disk and try again",
                                 "make the file and its folder writable, and try again",
                                 "check the disk or the network share it is on, and try again"};
constexpr Advice kRegistryAdvice{
    "make room on its disk and try again",
    "make the file and its folder writable, or name another registry file in BREVANTO_REGISTRY",
    "try again, or name another registry file in BREVANTO_REGISTRY"};
constexpr Advice kWorkFolderAdvice{
    "make room on the disk of the temporary folder",
    "make the temporary folder writable, or set TMPDIR to a folder of your own",
    "check the disk of the temporary folder"};
// A change that is made but whose folder could not be flushed.
constexpr Advice kFlushAdvice{"check the disk before going on", "check the disk before going on",
                              "check the disk before going on"};

// The rows of a table, one text, read through the engine's own layer (no failing disk): the
// database as the next program finds it, after the engine put back what a change left half done.
std::string Rows(const std::string& file, const std::string& query) {
  sqlite3* db = nullptr;
  std::string rows;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, "unix") != SQLITE_OK) {
    sqlite3_close(db);
    return "cannot be opened";
  }
  sqlite3_stmt* stmt = nullptr;
  for (const std::string& sql : {std::string("PRAGMA integrity_check"), query}) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      rows += std::string("cannot be read: ") + sqlite3_errmsg(db);
      break;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        const auto* text = sqlite3_column_text(stmt, i);
        rows += text ? reinterpret_cast<const char*>(text) : "NULL";
        rows += '|';
      }
      rows += '\n';
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return rows;
}

class FailedWritesTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::copy(BREVANTO_SAMPLES, mFolder, fs::copy_options::recursive);
    // The add-in is a copy of its own, with copies of the shipped databases beside it: it opens
    // the databases that stand beside its library, and other checks read the shipped ones.
    const fs::path built = fs::path(BREVANTO_ADDIN_LIBRARY).parent_path();
    mShipped = built / "Data";
    fs::create_directories(mFolder / "app");
    fs::copy_file(BREVANTO_ADDIN_LIBRARY, AddIn());
    fs::copy(built / "resources", mFolder / "app" / "resources", fs::copy_options::recursive);
    // The libraries it needs, found beside it.
    for (const auto& entry : fs::directory_iterator(built)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("libbv_") && name.ends_with(".so"))
        fs::create_symlink(entry.path(), mFolder / "app" / name);
    }
    mApp = sys::AppPath();
    if (const char* tmp = std::getenv("TMPDIR")) mTmp = tmp;
    fs::create_directories(mFolder / "tmp");
    setenv("TMPDIR", (mFolder / "tmp").c_str(), 1);
  }
  void TearDown() override {
    mPlayer.reset();
    forms::User::Get().Reset();
    sys::SetAppPath(mApp);
    if (mTmp.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", mTmp.c_str(), 1);
  }

  // The rows of a shipped database, read from a copy of it.
  std::string ShippedRows(const std::string& name, const std::string& query) {
    const fs::path copy = mFolder / ("shipped-" + name);
    fs::copy_file(mShipped / name, copy, fs::copy_options::overwrite_existing);
    return Rows(copy.string(), query);
  }

  std::string AddIn() const { return (mFolder / "app" / "libbrevanto.so").string(); }
  std::string Library() const { return (mFolder / "app" / "Data" / "Marlith.MDB").string(); }
  std::string Personal() const { return (mFolder / "app" / "Data" / "Personal.MDB").string(); }
  std::string Hive() const { return (mFolder / "registry.reg").string(); }
  fs::path TempVB6() const { return mFolder / "tmp" / "TempVB6"; }

  // A fresh installation (the shipped databases, a registry of its own, nothing in the temporary
  // folder) on which `setup` is played.
  Player& Start(const std::string& setup) {
    mPlayer.reset();
    forms::User::Get().Reset();
    fs::remove_all(mFolder / "app" / "Data");
    fs::copy(mShipped, mFolder / "app" / "Data", fs::copy_options::recursive);
    fs::remove(Hive());
    fs::remove_all(TempVB6());
    reg::UseHiveFile(Hive());
    win::ResetWindowSystem();
    vbide::RegisterServer(AddIn());
    mOut.str("");
    mPlayer = std::make_unique<Player>(mOut, mFolder);
    const auto [line, reason] = Play(setup);
    EXPECT_EQ(line, 0) << reason << "\n" << mOut.str();
    return *mPlayer;
  }

  std::pair<int32_t, std::string> Play(const std::string& script) {
    try {
      mPlayer->Play(ParseScenario(script));
    } catch (const ScenarioError& e) {
      return {e.Line(), e.Reason()};
    }
    return {0, ""};
  }

  // Plays `action` with each call of `calls` failing with each kind of failure in turn, each on
  // a fresh installation, and checks that the run stopped, what it said (`file`, the cause, what
  // to do) and, through `whole`, the files afterwards.
  template <typename Whole>
  void EachFailure(const std::string& setup, const std::string& action,
                   const std::vector<Call>& calls, const std::string& file, const Advice& advice,
                   Whole&& whole) {
    for (const Call& call : calls) {
      for (const int error : kErrors) {
        SCOPED_TRACE(std::string(testkit::NameOf(call.step)) + " of " + call.where + ": " +
                     std::strerror(error));
        Start(setup);
        testkit::FailingDisk disk;
        disk.Fail(call.step, error, call.where);
        const auto [line, reason] = Play(action);
        EXPECT_GT(disk.Failures(), 0) << "the call was never made";
        EXPECT_GT(line, 0) << "the run goes on, and would end with status 0\n" << mOut.str();
        const std::string told = reason + "\n" + mOut.str();
        EXPECT_THAT(told, testing::HasSubstr(file));
        EXPECT_THAT(told, testing::HasSubstr(std::strerror(error)));
        EXPECT_THAT(told, testing::HasSubstr(call.step == Step::SyncFolder ? kFlushAdvice.For(error)
                                                                           : advice.For(error)));
        whole(call);
        disk.Heal();
        mPlayer.reset();
      }
    }
  }

  testkit::ScratchFolder mScratch{"bv-failed-writes"};
  const fs::path& mFolder = mScratch.Path();
  fs::path mShipped;
  std::string mApp;
  std::string mTmp;
  std::ostringstream mOut;
  std::unique_ptr<Player> mPlayer;
};

constexpr const char* kOpenAndConnect = "open Demo/Demo.vbp\nconnect\n";
constexpr const char* kTree = "SELECT ID, Name, lft, rgt, Root FROM Tree ORDER BY ID";

// A folder deleted in the Snippet Manager: the library keeps it, and the window its row.
TEST_F(FailedWritesTest, ALibraryChange) {
  const std::string before = ShippedRows("Marlith.MDB", kTree);
  ASSERT_THAT(before, testing::HasSubstr("|Error handling|"));
  EachFailure(kOpenAndConnect,
              "answer Yes\n"
              "form frmFragmentBuilder\n"
              "  press btmExpand\n"
              "  select fgTree 1\n"
              "  press btmDeleteFolder\n"
              "  press btmExit\n"
              "end\n"
              "click Brevanto/Snippet Manager\n",
              {{Step::Open, "Marlith.MDB-journal"},
               {Step::Write, "Marlith.MDB-journal"},
               {Step::Write, "Marlith.MDB$"},
               {Step::Sync, "Marlith.MDB-journal"},
               {Step::Sync, "Marlith.MDB$"},
               {Step::Delete, "Marlith.MDB-journal"},
               {Step::SyncFolder, "Data"}},
              Library(), kDatabaseAdvice, [&](const Call& call) {
                mPlayer.reset();
                const std::string after = Rows(Library(), kTree);
                EXPECT_THAT(after, testing::StartsWith("ok|\n"));
                // A change whose folder alone could not be flushed is made, and said to be.
                if (call.step == Step::SyncFolder) {
                  EXPECT_THAT(after, testing::Not(testing::HasSubstr("|Error handling|")));
                } else {
                  EXPECT_EQ(after, before);
                }
              });
}

// The settings a connection stores: the registry file stays as it was.
TEST_F(FailedWritesTest, TheRegistry) {
  EachFailure("open Demo/Demo.vbp\n", "connect\n",
              {{Step::Open, "registry.reg"},
               {Step::Write, "registry.reg"},
               {Step::Close, "registry.reg"},
               {Step::Rename, "registry.reg"}},
              Hive(), kRegistryAdvice, [&](const Call&) {
                // Read as it stands now, before the IDE closes and stores again.
                const std::string hive = testkit::ReadFile(Hive());
                EXPECT_THAT(hive, testing::StartsWith("REGEDIT4\r\n"));
                EXPECT_THAT(hive, testing::HasSubstr("\"FriendlyName\"=\"Brevantok for VB6\""));
                EXPECT_THAT(hive, testing::Not(testing::HasSubstr("Connect MDB")));
                for (const auto& entry : fs::directory_iterator(mFolder))
                  EXPECT_THAT(entry.path().filename().string(),
                              testing::Not(testing::HasSubstr(".tmp-")));
              });
}

// A scheme copied in the scheme editor: the personal database holds it whole, or not at all.
TEST_F(FailedWritesTest, ASchemeStored) {
  const std::string query = "SELECT * FROM ErrorHandlerScheme ORDER BY NameError";
  const std::string before = ShippedRows("Personal.MDB", query);
  EachFailure(kOpenAndConnect,
              "answer Yes\n"
              "form frmErrorHandlerScheme\n"
              "  press btmDup\n"
              "  close\n"
              "end\n"
              "click Brevanto/Modifiers/Edit Error Handler Scheme\n",
              {{Step::Open, "Personal.MDB-journal"},
               {Step::Write, "Personal.MDB-journal"},
               {Step::Write, "Personal.MDB$"},
               {Step::Sync, "Personal.MDB-journal"},
               {Step::Sync, "Personal.MDB$"},
               {Step::Delete, "Personal.MDB-journal"},
               {Step::SyncFolder, "Data"}},
              Personal(), kDatabaseAdvice, [&](const Call& call) {
                mPlayer.reset();
                const std::string after = Rows(Personal(), query);
                EXPECT_THAT(after, testing::StartsWith("ok|\n"));
                if (call.step != Step::SyncFolder) {
                  EXPECT_EQ(after, before);
                }
              });
}

// The work folder a store makes in the temporary folder: nothing is stored, nothing is left.
TEST_F(FailedWritesTest, TheWorkFolder) {
  const std::string before = ShippedRows("Marlith.MDB", kTree);
  EachFailure(kOpenAndConnect,
              "form frmStoreToMarlith\n"
              "  cell fgTreeBack 5 1 True\n"
              "  press btmNext\n"
              "  select fgTreeNext 1\n"
              "  press btmNext\n"
              "end\n"
              "click Brevanto/Store to Snippets\n",
              {{Step::MakeFolder, "TempVB6$"},
               {Step::MakeFolder, "TempVB6/"},
               {Step::Open, ".~in-use"},
               {Step::Rename, ".~in-use"}},
              TempVB6().string(), kWorkFolderAdvice, [&](const Call&) {
                mPlayer.reset();
                EXPECT_FALSE(fs::exists(TempVB6()));
                EXPECT_EQ(Rows(Library(), kTree), before);
              });
}

}  // namespace
}  // namespace host
