#pragma once
// What the storage checks share: a scratch folder with its own registry hive, a user with no
// script who notes every message box, the settings store and the pool as the add-in makes them,
// and databases built in the scratch folder from SQL (the test's own, or the Data/ sources).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/errors/globals.h"
#include "core/os/app_settings.h"
#include "platform/adodb/adodb.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/user.h"
#include "platform/registry/registry.h"
#include "platform/vb/error.h"
#include "storage/connect_reestr.h"
#include "storage/connection_mdb.h"
#include "storage/globals.h"
#include "storage/sql_script.h"

namespace brevanto::testing {

// Runs `statement` and expects the numbered error of a class's block with its description and
// source.
#define EXPECT_STORAGE_ERROR(statement, block, description, source)           \
  do {                                                                        \
    try {                                                                     \
      statement;                                                              \
      ADD_FAILURE() << "no error from " #statement;                           \
    } catch (const vb::Error& e) {                                            \
      EXPECT_EQ(e.Number(), vb::ObjectErrorNumber(block)) << e.Description(); \
      EXPECT_EQ(e.Description(), description);                                \
      EXPECT_EQ(e.Source(), source);                                          \
    }                                                                         \
  } while (false)

// The error a statement raises; a failure of the test when it raises none.
template <typename F>
vb::Error ErrorOf(F&& f) {
  try {
    f();
  } catch (const vb::Error& e) {
    return e;
  }
  ADD_FAILURE() << "no error was raised";
  return vb::Error(0, "");
}

// Every message box shown, as its prompt; each is answered OK.
class MessageBoxes : public forms::TranscriptObserver {
 public:
  void OnTranscript(const forms::TranscriptEntry& entry) override {
    if (entry.kind == forms::TranscriptEntry::Kind::MessageBox) {
      prompts.push_back(entry.text);
      titles.push_back(entry.title);
      styles.push_back(entry.style);
    }
  }
  std::vector<std::string> prompts;
  std::vector<std::string> titles;
  std::vector<int32_t> styles;
};

// The folder of the database sources in the repository.
inline std::filesystem::path DataSources() {
  return std::filesystem::path(BREVANTO_SOURCE_DIR) / "Data";
}

class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "brevanto-storage-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    mFolder = pattern;
    reg::UseHiveFile(File("registry.reg"));
    forms::User::Get().Reset();
    forms::User::Get().AddObserver(&mBoxes);
    vb::Err().Clear();
    gAppSettings = std::make_unique<CAppSettings>();
    gAppSettings->Init("Dorsvik", "Brevanto");
    gConnectionMDBs = std::make_unique<cConnectionMDBs>();
    gConnectReestr = std::make_unique<cConnectReestr>();
    gConnectReestr->Init(gAppSettings.get());
  }

  void TearDown() override {
    gConnectReestr.reset();
    gConnectionMDBs.reset();
    gAppSettings.reset();
    forms::User::Get().Reset();
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
  }

  std::string File(const std::string& name) const { return (mFolder / name).string(); }

  // Answers the next message boxes with OK.
  void AnswerOk(int count = 1) {
    for (int i = 0; i < count; ++i) forms::User::Get().Answer("OK");
  }

  // A database in the scratch folder made by the script.
  std::string MakeDatabase(const std::string& name, const std::string& script) {
    const std::string path = File(name);
    ado::CreateDatabase(path);
    auto connection = OpenDatabase(path);
    RunSqlScript(*connection, script);
    return path;
  }

  // A database in the scratch folder made from sources of Data/.
  std::string MakeFromSources(const std::string& name, const std::vector<std::string>& sources) {
    std::vector<std::string> files;
    for (const std::string& source : sources) files.push_back((DataSources() / source).string());
    const std::string path = File(name);
    BuildDatabase(path, files);
    return path;
  }

  static ado::ConnectionPtr OpenDatabase(const std::string& path) {
    auto connection = std::make_shared<ado::Connection>();
    connection->Properties("Data Source").Value = path;
    connection->SetCursorLocation(ado::adUseClient);
    connection->Open();
    return connection;
  }

  // Puts the database into the pool under the name, open, as the add-in does when it starts.
  cConnectionMDBs::Item Pool(const std::string& connectName, const std::string& path) {
    gConnectionMDBs->Add(std::make_shared<cConnectionMDB>(), connectName);
    auto entry = gConnectionMDBs->item(connectName);
    entry->NameConnect(connectName);
    entry->FileName(path);
    EXPECT_TRUE(entry->OpenConnection());
    return entry;
  }

  std::filesystem::path mFolder;
  MessageBoxes mBoxes;
};

}  // namespace brevanto::testing
