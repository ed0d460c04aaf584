#pragma once
// cConnectionMDB: one named, open connection to an .MDB database; cConnectionMDBs: the pool of
// open connections, keyed by connection name.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adodb/adodb.h"
#include "platform/vb/collection.h"

namespace brevanto {

class cConnectReestr;

class cConnectionMDB {
 public:
  cConnectionMDB() = default;
  ~cConnectionMDB();
  cConnectionMDB(const cConnectionMDB&) = delete;
  cConnectionMDB& operator=(const cConnectionMDB&) = delete;

  // The connection. Setting one stores the reference given; other holders (table classes,
  // trees) keep theirs, and the database closes when the last one goes.
  const ado::ConnectionPtr& mConnectMDB() const { return mConnection; }
  void mConnectMDB(ado::ConnectionPtr connection) { mConnection = std::move(connection); }
  const std::string& NameConnect() const { return mNameConnect; }
  void NameConnect(std::string name) { mNameConnect = std::move(name); }
  const std::string& FileName() const { return mFileName; }
  void FileName(std::string fileName) { mFileName = std::move(fileName); }

  // Opens a new connection on FileName with client-side cursors and, unless this is the
  // personal database, checks the three library tables. Never raises: a failure is shown in
  // one message box and gives False. False without a message when a name is empty.
  bool OpenConnection();
  // Closes an open connection and lets go of it; a connection that is not open stays held.
  void CloseConnection();

 private:
  bool CheckTables();

  std::string mFileName;
  std::string mNameConnect;
  ado::ConnectionPtr mConnection;
};

class cConnectionMDBs {
 public:
  using Item = std::shared_ptr<cConnectionMDB>;

  // The collection's errors reach the caller: a key that is there already (457), a key that is
  // missing (5), a position out of range (9).
  void Add(Item item, std::string_view key) { mCol.Add(std::move(item), key); }
  void Remove(std::string_view key) { mCol.Remove(key); }
  void Remove(int32_t index) { mCol.Remove(index); }
  const Item& item(std::string_view key) const { return mCol.Item(key); }
  const Item& item(int32_t index) const { return mCol.Item(index); }
  int32_t Count() const { return mCol.Count(); }
  void Clear() { mCol = vb::Collection<Item>(); }
  // The entries in the order they were added, taken at the call, so that the pool may change
  // while a caller walks them.
  std::vector<Item> NewEnum() const;

 private:
  vb::Collection<Item> mCol;
};

// Opens a listed database into the pool: adds an entry under `connectName`, names it, and opens
// it. An entry that fails to open is dropped from the pool again and its path removed from the
// database list (when one is given). True when the database is open in the pool.
bool OpenListedDatabase(cConnectionMDBs& pool, cConnectReestr* list, const std::string& connectName,
                        const std::string& fileName);

}  // namespace brevanto
