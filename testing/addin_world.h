#pragma once
// The add-in's half of the checks' world: the error service as the add-in initialises it, the
// settings store and the pool of databases as it makes them, databases built in the scratch
// folder from SQL (the check's own rows on the schemas of Data/), and the message boxes the
// person saw. The stand-ins' half is in world.h; the fixtures below join the two.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors/error_handler.h"
#include "core/errors/globals.h"
#include "core/os/app_settings.h"
#include "platform/adodb/adodb.h"
#include "platform/adodb/sql_script.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/user.h"
#include "platform/registry/registry.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "storage/connect_reestr.h"
#include "storage/connection_mdb.h"
#include "storage/globals.h"
#include "testing/scratch_folder.h"
#include "testing/vb_errors.h"
#include "testing/world.h"

namespace brevanto::testing {

using testkit::DataSource;
using testkit::ErrorOf;
using testkit::ReadFile;
using testkit::ScratchFolder;

// The error service as the add-in initialises it: the error dialog only, the call stack kept,
// tracing off (flags 2), both logs in the scratch folder. Released when the check ends.
class ErrorService {
 public:
  explicit ErrorService(const ScratchFolder& folder);
  ~ErrorService();
};

// The settings store for "Dorsvik" "Brevanto", the pool of open databases and the database list,
// as the add-in makes them when it connects. Released when the check ends.
class Storage {
 public:
  Storage();
  ~Storage();
};

// Every message box shown, as its prompt, title and style.
class MessageBoxes : public forms::TranscriptObserver {
 public:
  MessageBoxes();
  ~MessageBoxes() override;
  void OnTranscript(const forms::TranscriptEntry& entry) override;

  std::vector<std::string> prompts;
  std::vector<std::string> titles;
  std::vector<int32_t> styles;
};

// The statements of a Data/ source that make the tables named (all tables when none is named)
// and their indexes, without the rows the source inserts: a check fills them with its own.
std::string DataSchema(std::string_view file, std::initializer_list<std::string_view> tables = {});

// A database file made by the script.
void MakeDatabaseFile(const std::string& path, std::string_view script);
// An open connection to a database file, as the add-in opens them.
ado::ConnectionPtr OpenDatabase(const std::string& path);

// Every core check runs in a world of its own: the stand-ins' usual world in a scratch folder,
// the clock pinned to 3/14/2026 9:26:53 AM, and the error service as the add-in initialises it.
class CoreTest : public ::testing::Test {
 protected:
  ScratchFolder mFolder{"brevanto-core"};

 private:
  testkit::World mWorld{mFolder};
  testkit::PinnedNow mNow{testkit::SampleNow()};
  ErrorService mErrors{mFolder};
};

// The storage checks: a scratch folder with its own registry hive, a user with no script who
// notes every message box, the settings store and the pool as the add-in makes them, and
// databases built in the scratch folder.
class StorageTest : public ::testing::Test {
 protected:
  std::string File(std::string_view name) const { return mScratch.File(name); }

  // Answers the next message boxes with OK.
  static void AnswerOk(int count = 1);

  // A database in the scratch folder made by the script.
  std::string MakeDatabase(const std::string& name, std::string_view script);
  // A database in the scratch folder made from sources of Data/.
  std::string MakeFromSources(const std::string& name, const std::vector<std::string>& sources);
  static ado::ConnectionPtr OpenDatabase(const std::string& path) {
    return testing::OpenDatabase(path);
  }

  // Puts the database into the pool under the name, open, as the add-in does when it starts.
  cConnectionMDBs::Item Pool(const std::string& connectName, const std::string& path);
  // The personal database with the tables of Data/Personal.sql named, holding only the rows the
  // statements insert, in the pool under its own name.
  cConnectionMDBs::Item PoolPersonal(std::initializer_list<std::string_view> tables,
                                     std::string_view rows);

  ScratchFolder mScratch{"brevanto-storage"};
  const std::filesystem::path& mFolder = mScratch.Path();

 private:
  testkit::ScratchHive mHive{mScratch};
  testkit::FreshUser mUser;

 protected:
  MessageBoxes mBoxes;

 private:
  Storage mStorage;
};

}  // namespace brevanto::testing
