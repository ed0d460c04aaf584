#include "storage/connection_mdb.h"

#include "core/errors/traced.h"
#include "platform/system/files.h"
#include "platform/vb/error.h"
#include "storage/connect_reestr.h"
#include "storage/globals.h"

namespace brevanto {

namespace {

constexpr const char* kProvider = "Microsoft.Jet.OLEDB.4.0";

// The tables every library must answer for, with the query that proves each.
struct LibraryTable {
  const char* name;
  const char* query;
};
constexpr LibraryTable kLibraryTables[] = {
    {"Tree", "SELECT ID, Name, lft, rgt, Root FROM Tree"},
    {"List",
     "SELECT Id, Text, TitleObj, TextObj, CompObj, NameObj, ClassObj, TextUserNotes FROM List"},
    {"NameMDB", "SELECT Name FROM NameMDB"},
};

}  // namespace

cConnectionMDB::~cConnectionMDB() {
  try {
    mConnection.reset();
  } catch (...) {
  }
}

bool cConnectionMDB::OpenConnection() {
  CloseConnection();
  if (mNameConnect.empty() || mFileName.empty()) return false;
  try {
    mConnection = std::make_shared<ado::Connection>();
    ado::Connection& conn = *mConnection;
    conn.SetProvider(kProvider);
    // The list keeps paths as the add-in writes them; the engine gets the native form.
    conn.Properties("Data Source").Value = sys::NativePath(mFileName);
    conn.SetCursorLocation(ado::adUseClient);
    conn.Open("", "", "", ado::adOptionUnspecified);
    if (mNameConnect != kPersonalConnectName && !CheckTables()) return false;
    return true;
  } catch (const vb::Error& e) {
    ShowErrorMessage(e.Description());
    vb::Err().Clear();
    return false;
  }
}

void cConnectionMDB::CloseConnection() {
  if (mConnection && mConnection->State() != ado::adStateClosed) {
    mConnection->Close();
    mConnection.reset();
  }
}

bool cConnectionMDB::CheckTables() {
  for (const LibraryTable& table : kLibraryTables) {
    try {
      // The query proves the table and its columns with its first row: the rest of the table
      // is not read, so that opening a library costs the same whatever it holds.
      auto rs = std::make_shared<ado::Recordset>();
      rs->SetMaxRecords(1);
      rs->Open(table.query, mConnection, ado::adOpenStatic, ado::adLockOptimistic,
               ado::adCmdUnspecified);
    } catch (const vb::Error& e) {
      ShowErrorMessage(e.Description() + "\r\nFile: " + sys::NativePath(mFileName) +
                       "\r\nTable: " + table.name);
      vb::Err().Clear();
      return false;
    }
  }
  return true;
}

std::vector<cConnectionMDBs::Item> cConnectionMDBs::NewEnum() const {
  std::vector<Item> items;
  items.reserve(static_cast<size_t>(mCol.Count()));
  for (const auto& entry : mCol) items.push_back(entry.value);
  return items;
}

bool OpenListedDatabase(cConnectionMDBs& pool, cConnectReestr* list, const std::string& connectName,
                        const std::string& fileName) {
  pool.Add(std::make_shared<cConnectionMDB>(), connectName);
  cConnectionMDBs::Item entry = pool.item(connectName);
  entry->mConnectMDB(std::make_shared<ado::Connection>());
  entry->NameConnect(connectName);
  entry->FileName(fileName);
  if (entry->OpenConnection()) return true;
  entry->mConnectMDB(nullptr);
  pool.Remove(connectName);
  if (list != nullptr) list->DeleteConnection(fileName);
  return false;
}

}  // namespace brevanto
