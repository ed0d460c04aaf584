#pragma once
// The SQLite side of the ADO layer: one open database file, its prepared statements and the
// conversions between SQLite values and Variants. Used by Connection, Recordset and Command.

#include <sqlite3.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/adodb/adodb.h"

namespace ado::detail {

inline constexpr const char* kEngineSource = "Microsoft JET Database Engine";

inline constexpr std::string_view kWrongArguments =
    "Arguments are of the wrong type, are out of acceptable range, or are in conflict with one "
    "another.";

// What a result column is, as a Field reports it.
struct ColumnInfo {
  std::string name;
  std::string declared;  // declared type, upper case; empty for an expression
  std::string table;     // the table the column comes from; empty for an expression
  std::string origin;    // its name in that table
  DataTypeEnum type = adVarWChar;
  int32_t definedSize = 0;
  int32_t textLimit = 0;  // TEXT(n): at most n characters; 0 for no limit
};

// A prepared statement with the parameter names of its Jet text.
struct Prepared {
  ~Prepared();
  sqlite3_stmt* stmt = nullptr;
  std::string sql;  // the SQLite text
  std::vector<std::string> parameters;
  bool busy = false;
};

// Use of a prepared statement; resets it and releases it to the cache when it ends.
class Lease {
 public:
  explicit Lease(std::shared_ptr<Prepared> prepared);
  Lease(Lease&& other) noexcept = default;
  Lease& operator=(Lease&&) = delete;
  ~Lease();
  sqlite3_stmt* Stmt() const { return mPrepared->stmt; }
  const Prepared& Get() const { return *mPrepared; }

 private:
  std::shared_ptr<Prepared> mPrepared;
};

class Database {
 public:
  // Opens an existing database file; raises the Jet-like error for a missing file or a file
  // that is not a database.
  explicit Database(const std::string& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  sqlite3* Handle() const { return mDb; }
  const std::string& Path() const { return mPath; }

  // Prepares Jet SQL (translated, cached by its text).
  Lease Prepare(std::string_view jetSql);
  // Prepares SQL of this layer's own (not translated, cached as well).
  Lease PrepareNative(const std::string& sql);

  // Binds values to ?1, ?2 ...; raises when fewer values than parameters are given.
  void Bind(const Lease& lease, const std::vector<vb::Variant>& values);
  // Runs a statement that returns no rows; the number of rows it changed.
  int32_t RunAction(const Lease& lease);
  // Steps once; true while a row is there. Raises on failure.
  bool Step(const Lease& lease);
  void Exec(const std::string& sql);

  [[noreturn]] void Fail(int rc, std::string_view context = {});

 private:
  // Once a statement that committed a change has run: the engine flushed the file, but not the
  // folder from which the commit removed the journal; its flush is made here (sys::FlushFolderAfter
  // tells of one that fails). Nothing is flushed for a connection told not to wait for the disk
  // (PRAGMA synchronous = OFF).
  void AfterCommit();
  bool mCommitted = false;  // a change was committed by the statement that runs
  // The engine could open the file for reading only, and why, in the system's words ("" when it
  // did not tell).
  bool mReadOnly = false;
  std::string mReadOnlyCause;
  std::shared_ptr<Prepared> Compile(const std::string& key, const std::string& sql,
                                    std::vector<std::string> parameters);
  sqlite3* mDb = nullptr;
  std::string mPath;
  static constexpr size_t kCacheSize = 128;
  std::list<std::pair<std::string, std::shared_ptr<Prepared>>> mCache;  // most recent first
  std::unordered_map<std::string, decltype(mCache)::iterator> mIndex;
};

// Column descriptions of a prepared statement (types from the declarations; expressions are
// typed from their first value by FinishColumnTypes).
std::vector<ColumnInfo> DescribeColumns(sqlite3_stmt* stmt, int skip = 0);
void FinishColumnTypes(std::vector<ColumnInfo>& columns,
                       const std::vector<std::vector<vb::Variant>>& rows);
vb::Variant ReadColumn(sqlite3_stmt* stmt, int index, const ColumnInfo& column);
void BindValue(sqlite3_stmt* stmt, int index, const vb::Variant& value);

// Text comparison without regard to case: equal by the runtime's case rule (vb::EqualsNoCase),
// else in dictionary order at secondary strength, ties broken by the folded forms. The collation
// of text columns, and the comparison of Filter and Find.
int CompareNoCase(std::string_view a, std::string_view b);

// A Yes/No, a date or a number, which Jet takes as a number: Yes is -1, a date its serial.
bool IsNumeric(const vb::Variant& value);
double AsNumber(const vb::Variant& value);

// Text of an error raised with the engine as its source.
[[noreturn]] void RaiseEngine(int32_t number, std::string description);
[[noreturn]] void RaiseAdo(int32_t number, std::string description, std::string_view object);

}  // namespace ado::detail
