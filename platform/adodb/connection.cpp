/*
 * Implements an ADO-style Connection over detail::Database, accepting only the Jet OLE DB provider
 * name. Settings live in a fixed list of named properties: SetConnectionString fills them from
 * key=value pairs, and ConnectionString writes them back without the passwords; both refuse
 * changes while open. Open builds the Database from Data Source, and Execute runs a statement into
 * a read-only Recordset. BeginTrans, CommitTrans and RollbackTrans map nested levels onto one
 * SQLite transaction at level 1 and named savepoints beyond it, resetting the counted level
 * whenever SQLite has ended the transaction by itself.
 */
#include <sqlite3.h>
#include <unistd.h>

#include <fmt/format.h>

#include "platform/adodb/adodb.h"
#include "platform/adodb/database.h"
#include "platform/vb/error.h"

namespace ado {
namespace {

// The only provider name Open accepts, compared without regard to case.
constexpr std::string_view kJetProvider = "Microsoft.Jet.OLEDB.4.0";

bool SameText(std::string_view a, std::string_view b) {
  return detail::CompareNoCase(a, b) == 0;
}

// Trims spaces and tabs only; a string of nothing but blanks gives an empty string.
std::string TrimBlanks(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

// The password properties that ConnectionString leaves out.
bool IsSecret(std::string_view name) {
  return SameText(name, "Password") || SameText(name, "Jet OLEDB:Database Password") ||
         SameText(name, "Jet OLEDB:New Database Password");
}

}  // namespace

// Besides Provider, these are the only keys a connection string may set; any other key raises the
// installable-ISAM error.
Connection::Connection()
    : mProperties{{"Data Source", std::string()},
                  {"User ID", std::string("Admin")},
                  {"Password", std::string()},
                  {"Mode", int32_t{0}},
                  {"Persist Security Info", false},
                  {"Extended Properties", std::string()},
                  {"Jet OLEDB:System database", std::string()},
                  {"Jet OLEDB:Database Password", std::string()},
                  {"Jet OLEDB:Engine Type", int32_t{5}},
                  {"Jet OLEDB:Database Locking Mode", int32_t{1}}} {}

Connection::~Connection() {
  try {
    // Close rolls back an open transaction before the database is released.
    Close();
  } catch (...) {
    // Nothing can be reported from a release.
  }
}

void Connection::SetProvider(std::string provider) {
  // The provider is fixed while open; it can be changed only after Close.
  if (mDatabase) {
    detail::RaiseAdo(err::kObjectOpen, "Operation is not allowed when the object is open.",
                     "Connection");
  }
  mProvider = std::move(provider);
}

std::string Connection::ConnectionString() const {
  // Passwords are not handed back, as with Persist Security Info set to False.
  std::string out = fmt::format("Provider={};", mProvider);
  for (const Property& p : mProperties) {
    if (IsSecret(p.Name)) continue;
    // Only non-empty string values appear: the default Mode 0 is left out, but a Mode read from a
    // connection string is stored as a string and is written back. For example, the defaults plus
    // Data Source=lib.mdb give Provider=...;Data Source=lib.mdb;User ID=Admin;
    std::string value = p.Value.IsString() ? p.Value.GetString() : std::string();
    if (!value.empty()) out += fmt::format("{}={};", p.Name, value);
  }
  return out;
}

void Connection::SetConnectionString(std::string_view connectionString) {
  if (mDatabase) {
    detail::RaiseAdo(err::kObjectOpen, "Operation is not allowed when the object is open.",
                     "Connection");
  }
  size_t i = 0;
  // Parses key=value pairs separated by ';'; pairs already parsed stay applied when a later one
  // raises.
  while (i < connectionString.size()) {
    size_t eq = connectionString.find('=', i);
    // Text after the last pair that has no '=' is allowed only if it is blank or a lone ';', so
    // "Data Source=a.mdb;junk" raises.
    if (eq == std::string_view::npos) {
      if (!TrimBlanks(connectionString.substr(i)).empty() &&
          TrimBlanks(connectionString.substr(i)) != ";") {
        detail::RaiseEngine(err::kProvider, "Could not find installable ISAM.");
      }
      break;
    }
    std::string key = TrimBlanks(connectionString.substr(i, eq - i));
    size_t v = eq + 1;
    while (v < connectionString.size() && connectionString[v] == ' ') ++v;
    std::string value;
    // A quoted value runs to the same quote and may contain ';': Data Source="a;b.mdb" gives
    // a;b.mdb. Anything between the closing quote and the next ';' is dropped.
    if (v < connectionString.size() &&
        (connectionString[v] == '"' || connectionString[v] == '\'')) {
      char quote = connectionString[v];
      size_t close = connectionString.find(quote, v + 1);
      if (close == std::string_view::npos) {
        detail::RaiseAdo(err::kArgumentsWrong,
                         "Arguments are of the wrong type, are out of acceptable range, or are "
                         "in conflict with one another.",
                         "Connection");
      }
      value = std::string(connectionString.substr(v + 1, close - v - 1));
      i = connectionString.find(';', close);
    } else {
      // An unquoted value runs to the next ';' or the end and is trimmed.
      size_t semi = connectionString.find(';', v);
      value = TrimBlanks(connectionString.substr(
          v, semi == std::string_view::npos ? std::string_view::npos : semi - v));
      i = semi;
    }
    // Moves past the ';', or to the end when there is none, which ends the loop.
    i = i == std::string_view::npos ? connectionString.size() : i + 1;
    // A pair with nothing before '=' is ignored.
    if (key.empty()) continue;
    // Provider is kept apart from the properties and is not validated here; Open checks it.
    if (SameText(key, "Provider")) {
      mProvider = value;
      continue;
    }
    bool known = false;
    for (Property& p : mProperties) {
      if (SameText(p.Name, key)) {
        p.Value = value;
        known = true;
      }
    }
    // Any key outside the fixed property list raises the installable-ISAM error.
    if (!known) detail::RaiseEngine(err::kProvider, "Could not find installable ISAM.");
  }
}

// Case-insensitive lookup in the fixed list; unknown names raise item-not-found.
Property& Connection::Properties(std::string_view name) {
  for (Property& p : mProperties) {
    if (SameText(p.Name, name)) return p;
  }
  detail::RaiseAdo(err::kItemNotFound,
                   "Item cannot be found in the collection corresponding to the requested name or "
                   "ordinal.",
                   "Connection");
}

ObjectStateEnum Connection::State() const {
  // Open exactly while a Database object is held.
  return mDatabase ? adStateOpen : adStateClosed;
}

void Connection::Open(std::string_view connectionString, std::string_view userId,
                      std::string_view password, int32_t) {
  if (mDatabase) {
    detail::RaiseAdo(err::kObjectOpen, "Operation is not allowed when the object is open.",
                     "Connection");
  }
  if (!connectionString.empty()) SetConnectionString(connectionString);
  // User and password given as arguments replace those from the connection string.
  if (!userId.empty()) Properties("User ID").Value = std::string(userId);
  if (!password.empty()) Properties("Password").Value = std::string(password);
  // The provider check comes after the settings are applied, so a refused Open leaves them as set.
  if (!SameText(mProvider, kJetProvider)) {
    detail::RaiseAdo(err::kProviderNotFound,
                     "Provider cannot be found. It may not be properly installed.", "Connection");
  }
  const vb::Variant& source = Properties("Data Source").Value;
  // A non-string Data Source is converted to its string form.
  std::string path = source.IsString() ? source.GetString() : source.ToString();
  mDatabase = std::make_unique<detail::Database>(path);
  // A newly opened database starts outside any transaction.
  mTransactionLevel = 0;
}

void Connection::Close() {
  if (!mDatabase) return;
  // Jet drops what was not committed when its connection closes.
  if (mTransactionLevel > 0) {
    // The rollback's result is not checked, so a failed rollback does not stop the release below.
    sqlite3_exec(mDatabase->Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    mTransactionLevel = 0;
  }
  // Releasing the Database makes State report closed.
  mDatabase.reset();
}

// Raises the object-closed error instead of returning when closed; Execute and the transaction
// methods rely on this check.
detail::Database& Connection::Database() {
  if (!mDatabase) {
    detail::RaiseAdo(err::kObjectClosed, "Operation is not allowed when the object is closed.",
                     "Connection");
  }
  return *mDatabase;
}

RecordsetPtr Connection::Execute(std::string_view commandText, int32_t* recordsAffected,
                                 int32_t options) {
  Database();  // error 3704 when closed
  if (recordsAffected) *recordsAffected = 0;
  // Built like Command::Execute's recordset, but with this connection's cursor location and no
  // parameter values.
  auto rs = std::make_shared<Recordset>();
  rs->SetActiveConnection(shared_from_this());
  rs->SetCursorLocation(mCursorLocation);
  rs->mCursorType = mCursorLocation == adUseClient ? adOpenStatic : adOpenForwardOnly;
  rs->mLockType = adLockReadOnly;
  rs->mSource = std::string(commandText);
  rs->OpenStatement(commandText, {});
  // Only an action statement, which leaves the recordset unopened, reports its affected rows.
  if (!rs->mOpen && recordsAffected) *recordsAffected = rs->mRecordsAffected;
  // adExecuteNoRecords turns an action statement's closed recordset into null.
  if (!rs->mOpen && options != adOptionUnspecified && (options & adExecuteNoRecords)) {
    return nullptr;
  }
  return rs;
}

namespace {

// The engine ends a transaction by itself when the disk fails one of its changes (full, an
// I/O error): the levels a connection counts are gone with it. True when they were.
bool EndedByTheEngine(detail::Database& db, int32_t& level) {
  // sqlite3_get_autocommit is nonzero when no transaction is open, so a counted level above 0 with
  // none open means the engine ended it. For example, at level 2 with autocommit on, the level
  // becomes 0 and the result is true.
  if (level == 0 || !sqlite3_get_autocommit(db.Handle())) return false;
  level = 0;
  return true;
}

}  // namespace

int32_t Connection::BeginTrans() {
  detail::Database& db = Database();
  // A transaction the engine ended resets the count, so this call begins afresh at level 1 instead
  // of adding a savepoint to a transaction that is gone.
  EndedByTheEngine(db, mTransactionLevel);
  if (mTransactionLevel == 0) {
    // Taking the write lock at the start spares a transaction that reads first the failure of
    // finding, when it comes to write, that another writer got in between.
    db.Exec("BEGIN IMMEDIATE");
  } else {
    // Nested levels are savepoints named after the level they open: going from 1 to 2 creates
    // jet_level_2.
    db.Exec(fmt::format("SAVEPOINT jet_level_{}", mTransactionLevel + 1));
  }
  // Returns the new level, 1 for the outermost transaction.
  return ++mTransactionLevel;
}

void Connection::CommitTrans() {
  detail::Database& db = Database();
  if (mTransactionLevel == 0) {
    detail::RaiseEngine(err::kNoTransaction,
                        "You tried to commit or rollback a transaction without first beginning "
                        "a transaction.");
  }
  // If the engine already rolled the transaction back, the commit is refused with the level reset
  // to 0, so the caller learns that nothing was stored.
  if (EndedByTheEngine(db, mTransactionLevel)) {
    detail::RaiseEngine(err::kProvider,
                        "The transaction was rolled back after an error of the disk, and none of "
                        "its changes were stored; make them again once the disk is sound.");
  }
  try {
    if (mTransactionLevel == 1) {
      db.Exec("COMMIT");
    } else {
      // Committing an inner level releases its savepoint, merging its changes into the enclosing
      // level; they are stored only when level 1 commits.
      db.Exec(fmt::format("RELEASE jet_level_{}", mTransactionLevel));
    }
  } catch (const vb::Error&) {
    // A commit the disk failed is rolled back by the engine; one another program held stays open
    // for the caller to try again or roll back.
    EndedByTheEngine(db, mTransactionLevel);
    // Unless the engine ended the transaction, the level stays as it was, so a retry or a rollback
    // works on the same level.
    throw;
  }
  // Only a successful commit lowers the level by one.
  --mTransactionLevel;
}

void Connection::RollbackTrans() {
  detail::Database& db = Database();
  // What the engine rolled back by itself is rolled back.
  if (EndedByTheEngine(db, mTransactionLevel)) return;
  if (mTransactionLevel == 0) {
    detail::RaiseEngine(err::kNoTransaction,
                        "You tried to commit or rollback a transaction without first beginning "
                        "a transaction.");
  }
  if (mTransactionLevel == 1) {
    db.Exec("ROLLBACK");
  } else {
    // ROLLBACK TO undoes the level's changes but keeps its savepoint, so RELEASE then removes it.
    // At level 3 this rolls back and drops jet_level_3, matching BeginTrans's names.
    db.Exec(fmt::format("ROLLBACK TO jet_level_{0}; RELEASE jet_level_{0}", mTransactionLevel));
  }
  // The level drops only after the rollback succeeded; a failure raised by Exec leaves it
  // unchanged.
  --mTransactionLevel;
}

void CreateDatabase(const std::string& path) {
  // Any existing file at the path is refused, whether or not it is a database.
  if (::access(path.c_str(), F_OK) == 0) {
    detail::RaiseEngine(err::kProvider, "Database already exists.");
  }
  sqlite3* db = nullptr;
  // SQLITE_OPEN_CREATE makes the file if it is missing; the handle may be set even when opening
  // fails, so it is closed either way.
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    // Writing the header makes the file a database at once rather than an empty file.
    rc = sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr);
  }
  // The message is copied before sqlite3_close frees the handle it belongs to; a null handle means
  // SQLite could not allocate one.
  std::string message = db ? sqlite3_errmsg(db) : "out of memory";
  sqlite3_close(db);
  // The result of the open or of the header write decides, checked only after the handle is
  // closed.
  if (rc != SQLITE_OK) {
    detail::RaiseEngine(err::kProvider,
                        fmt::format("Could not create the database '{}': {}.", path, message));
  }
}

}  // namespace ado
