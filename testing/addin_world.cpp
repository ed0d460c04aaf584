/*
 * Implements the shared setup of the checks. ErrorService and Storage create and release the
 * global error handler, settings store, database pool and database list, while MessageBoxes
 * records each message box from the user's transcript. The database helpers build files from SQL
 * into the scratch folder. DataSchema keeps only the CREATE statements of a Data/ source, so
 * tables start empty. PoolPersonal joins that schema with a check's rows, creates Personal.MDB and
 * pools it open under the personal name.
 */
#include "testing/addin_world.h"

#include <memory>
#include <sstream>

#include "core/errors/error_handler.h"
#include "core/errors/globals.h"
#include "core/os/app_settings.h"
#include "platform/adodb/sql_script.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "storage/connect_reestr.h"
#include "storage/globals.h"

namespace brevanto::testing {

ErrorService::ErrorService(const ScratchFolder& folder) {
  // This replaces whatever handler the global held; the destructor empties the global rather than
  // restoring an earlier handler.
  gErrorHandler = std::make_unique<CErrorHandler>();
  gErrorHandler->Init(CErrorHandler::kActionDialog, folder.File("Error Log.txt"), true, false, 2,
                      folder.File("Tracing Log.txt"));
}

ErrorService::~ErrorService() {
  gErrorHandler.reset();
}

Storage::Storage() {
  // Clears any error left by an earlier check before the globals are built.
  vb::Err().Clear();
  gAppSettings = std::make_unique<CAppSettings>();
  gAppSettings->Init("Dorsvik", "Brevanto");
  gConnectionMDBs = std::make_unique<cConnectionMDBs>();
  gConnectReestr = std::make_unique<cConnectReestr>();
  // Init takes the settings store, so gAppSettings must already exist and be initialised.
  gConnectReestr->Init(gAppSettings.get());
}

Storage::~Storage() {
  // Released in the reverse order of creation, the list first, since it was initialised with the
  // settings store.
  gConnectReestr.reset();
  gConnectionMDBs.reset();
  gAppSettings.reset();
}

MessageBoxes::MessageBoxes() {
  // Registered here and removed in the destructor, so only boxes shown while this object lives are
  // recorded.
  forms::User::Get().AddObserver(this);
}

MessageBoxes::~MessageBoxes() {
  forms::User::Get().RemoveObserver(this);
}

void MessageBoxes::OnTranscript(const forms::TranscriptEntry& entry) {
  // Other entries are ignored; the three vectors grow together, so index i of each describes the
  // same box.
  if (entry.kind != forms::TranscriptEntry::Kind::MessageBox) return;
  prompts.push_back(entry.text);
  titles.push_back(entry.title);
  styles.push_back(entry.style);
}

std::string DataSchema(std::string_view file, std::initializer_list<std::string_view> tables) {
  // "CREATE TABLE Name (...)" or "CREATE [UNIQUE] INDEX Name ON Table (...)".
  const auto words = [](const std::string& statement) {
    std::vector<std::string> list;
    std::istringstream in(statement);
    // Each word is cut at '(': 'CREATE INDEX ix ON T(Col)' gives CREATE, INDEX, ix, ON, T.
    for (std::string word; in >> word;) list.push_back(word.substr(0, word.find('(')));
    return list;
  };
  const auto tableOf = [](const std::vector<std::string>& w) -> std::string {
    // A second word TABLE makes the third word the table; otherwise the word after ON names the
    // indexed table, and any other statement gives ''.
    if (w.size() >= 3 && vb::EqualsNoCase(w[1], "TABLE")) return w[2];
    for (size_t i = 0; i + 1 < w.size(); ++i) {
      if (vb::EqualsNoCase(w[i], "ON")) return w[i + 1];
    }
    return {};
  };
  std::string schema;
  for (const std::string& statement : ado::SplitSqlScript(ReadFile(DataSource(file)))) {
    const std::vector<std::string> w = words(statement);
    // Statements other than CREATE, such as the source's INSERTs, are dropped.
    if (w.empty() || !vb::EqualsNoCase(w[0], "CREATE")) continue;
    // An empty list keeps every CREATE; named tables match regardless of case.
    bool wanted = tables.size() == 0;
    for (std::string_view table : tables) {
      if (vb::EqualsNoCase(tableOf(w), table)) wanted = true;
    }
    // Each kept statement ends with ';', so the result runs as one script and a check's rows can
    // be appended.
    if (wanted) schema += statement + ";\n";
  }
  return schema;
}

void MakeDatabaseFile(const std::string& path, std::string_view script) {
  ado::CreateDatabase(path);
  ado::RunSqlScript(*OpenDatabase(path), script);
}

ado::ConnectionPtr OpenDatabase(const std::string& path) {
  auto connection = std::make_shared<ado::Connection>();
  connection->Properties("Data Source").Value = path;
  connection->SetCursorLocation(ado::adUseClient);
  connection->Open();
  return connection;
}

void StorageTest::AnswerOk(int count) {
  for (int i = 0; i < count; ++i) forms::User::Get().Answer("OK");
}

std::string StorageTest::MakeDatabase(const std::string& name, std::string_view script) {
  const std::string path = File(name);
  MakeDatabaseFile(path, script);
  return path;
}

std::string StorageTest::MakeFromSources(const std::string& name,
                                         const std::vector<std::string>& sources) {
  std::vector<std::string> files;
  for (const std::string& source : sources) files.push_back(DataSource(source));
  const std::string path = File(name);
  ado::BuildDatabase(path, files);
  return path;
}

cConnectionMDBs::Item StorageTest::Pool(const std::string& connectName, const std::string& path) {
  gConnectionMDBs->Add(std::make_shared<cConnectionMDB>(), connectName);
  auto entry = gConnectionMDBs->item(connectName);
  entry->NameConnect(connectName);
  entry->FileName(path);
  // A failed open is recorded as a test failure, but the entry is still returned.
  EXPECT_TRUE(entry->OpenConnection());
  return entry;
}

cConnectionMDBs::Item StorageTest::PoolPersonal(std::initializer_list<std::string_view> tables,
                                                std::string_view rows) {
  // The schema is limited to the named tables and followed by the check's rows, all in one script.
  return Pool(kPersonalConnectName,
              MakeDatabase("Personal.MDB", DataSchema("Personal.sql", tables) + std::string(rows)));
}

}  // namespace brevanto::testing
