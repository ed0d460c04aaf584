/*
 * Wraps one SQLite connection for the ADO layer. Opening checks the file, registers the
 * case-insensitive text collation and a commit hook, and records why a file opened for reading
 * only. Statements are compiled through a most-recent-first cache of 128 keyed by their Jet or
 * native text; a Lease marks a cached statement busy, so a nested use gets a fresh one, and resets
 * it when it ends. Step and Exec call AfterCommit, which flushes the folder once the commit hook
 * has set mCommitted, and every failure goes through Fail, which turns SQLite codes and messages
 * into Jet-like errors. Free functions type columns from their declarations or first values and
 * convert between SQLite values and Variants.
 */
#include "platform/adodb/database.h"

#include <sys/stat.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "platform/adodb/file_layer.h"
#include "platform/adodb/jet_sql.h"
#include "platform/system/write_batch.h"
#include "platform/vb/error.h"
#include "platform/vb/text.h"

namespace ado::detail {
namespace {

// Raised by Fail when a CHECK constraint whose message carries kLengthCheckPrefix fails, which
// marks text longer than its column allows.
constexpr std::string_view kTooSmall =
    "The field is too small to accept the amount of data you attempted to add.  Try inserting or "
    "pasting less data.";

// Valid UTF-8 without NUL bytes: such text is stored as TEXT; anything else as the bytes it is.
bool IsPlainText(std::string_view s) {
  // BindValue uses this to choose between sqlite3_bind_text and sqlite3_bind_blob; ReadColumn
  // gives either kind back as bytes.
  return s.find('\0') == std::string_view::npos && vb::utf8::IsValid(s);
}

// SQLite collation callback registered under kTextCollation; the lengths are byte counts and the
// texts need not end in NUL, hence the sized string_views.
int CollateText(void*, int n1, const void* p1, int n2, const void* p2) {
  return CompareNoCase(std::string_view(static_cast<const char*>(p1), static_cast<size_t>(n1)),
                       std::string_view(static_cast<const char*>(p2), static_cast<size_t>(n2)));
}

// Upper-cases byte by byte, so TypeFromDeclaration can match declared types in a single case.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// "TEXT(50)" -> 50; 0 when the declaration carries no size.
int32_t DeclaredSize(const std::string& declared) {
  // Reads the number after the first '('; std::stoi stops at the ')', so "TEXT(50)" gives 50,
  // while "TEXT()" or "TEXT(x)" throws and gives 0. A result of 0 or below is treated as no size
  // by the TEXT branch.
  size_t open = declared.find('(');
  if (open == std::string::npos) return 0;
  try {
    return std::stoi(declared.substr(open + 1));
  } catch (const std::exception&) {
    return 0;
  }
}

// Maps the upper-cased base name (the text before '(' with trailing spaces removed, so "TEXT (20)"
// gives "TEXT") to an ADO type and size. An unknown name falls back to 255-character text. Only
// the text branch sets textLimit: "TEXT(50)" gives definedSize 50 and textLimit 50, while "TEXT"
// gives 255 and 0.
void TypeFromDeclaration(ColumnInfo& c) {
  const std::string& d = c.declared;
  std::string base = d.substr(0, d.find('('));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  if (base == "YESNO" || base == "BOOLEAN" || base == "BIT") {
    c.type = adBoolean;
    c.definedSize = 2;
  } else if (base == "INTEGER" || base == "INT" || base == "LONG" || base == "COUNTER") {
    c.type = adInteger;
    c.definedSize = 4;
  } else if (base == "SMALLINT" || base == "SHORT") {
    c.type = adSmallInt;
    c.definedSize = 2;
  } else if (base == "TINYINT" || base == "BYTE") {
    c.type = adUnsignedTinyInt;
    c.definedSize = 1;
  } else if (base == "BIGINT") {
    c.type = adBigInt;
    c.definedSize = 8;
  } else if (base == "LONGTEXT" || base == "MEMO" || base == "CLOB") {
    c.type = adLongVarWChar;
    c.definedSize = 536870910;
  } else if (base == "TEXT" || base == "VARCHAR" || base == "CHAR" || base == "NVARCHAR" ||
             base == "CHARACTER") {
    c.type = adVarWChar;
    int32_t size = DeclaredSize(d);
    c.definedSize = size > 0 ? size : 255;
    c.textLimit = size;
  } else if (base == "DATETIME" || base == "DATE") {
    c.type = adDate;
    c.definedSize = 8;
  } else if (base == "DOUBLE" || base == "FLOAT" || base == "REAL" || base == "NUMERIC") {
    c.type = adDouble;
    c.definedSize = 8;
  } else if (base == "SINGLE") {
    c.type = adSingle;
    c.definedSize = 4;
  } else if (base == "CURRENCY") {
    c.type = adCurrency;
    c.definedSize = 8;
  } else if (base == "LONGBINARY" || base == "BLOB") {
    c.type = adLongVarBinary;
    c.definedSize = 1073741823;
  } else {
    c.type = adVarWChar;
    c.definedSize = 255;
  }
}

// What a person can do about a database file that the system could not write or read, by what it
// said.
std::string WhatToDo(int e) {
  // errno to advice appended to messages; Fail passes ENOSPC for SQLITE_FULL, so a full file gets
  // the make-room advice even when no system call failed.
  if (e == ENOSPC || e == EDQUOT) return "make room on its disk and try again";
  if (e == EACCES || e == EPERM || e == EROFS)
    return "make the file and its folder writable, and try again";
  return "check the disk or the network share it is on, and try again";
}

// Why the engine could open the file for reading only, in the system's words: what it answers when
// asked whether the file may be written. "" when it says that it may, as it may on a file that
// failed a moment ago only.
std::string WhyReadOnly(sqlite3* db, const std::string& path) {
  // Asks the connection's VFS whether the file can be read and written. Without a VFS there is
  // nothing to ask, and the cause is "".
  sqlite3_vfs* files = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_VFS_POINTER, &files) != SQLITE_OK || !files)
    return {};
  int writable = 1;
  // Discards any cause kept from before, so the one taken after xAccess is this check's own.
  TakeFileCause();
  // A failed query or an answer of writable gives ""; so does a check that left no errno behind,
  // since strerror(0) is never used.
  if (files->xAccess(files, path.c_str(), SQLITE_ACCESS_READWRITE, &writable) != SQLITE_OK ||
      writable)
    return {};
  const int e = TakeFileCause();
  return e != 0 ? std::strerror(e) : std::string();
}

}  // namespace

namespace {

// The language-neutral sort order at secondary strength: letters sort as a dictionary sorts
// them ("École" among the E's), and letter case makes no difference.
// It is closed when the library is unloaded: the IDE loads and unloads the add-in, and this
// library with it, as often as the add-in is connected.
const UCollator* SortOrder() {
  struct Close {
    void operator()(UCollator* c) const { ucol_close(c); }
  };
  // Built once, on the first call; a failed ucol_open leaves it null, and CompareNoCase then skips
  // the dictionary order.
  static const std::unique_ptr<UCollator, Close> collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCollator, Close> c(ucol_open("", &status));
    if (U_FAILURE(status)) return std::unique_ptr<UCollator, Close>();
    // At secondary strength accents count and case does not: "a" and "A" tie, while "e" and "é"
    // differ.
    ucol_setStrength(c.get(), UCOL_SECONDARY);
    return c;
  }();
  return collator.get();
}

}  // namespace

bool IsNumeric(const vb::Variant& value) {
  return value.IsNumber() || value.Type() == vb::VarType::Boolean ||
         value.Type() == vb::VarType::Date;
}

double AsNumber(const vb::Variant& value) {
  if (value.Type() == vb::VarType::Date) return value.GetDate().serial;
  if (value.Type() == vb::VarType::Boolean) return value.GetBoolean() ? -1.0 : 0.0;
  return value.ToDouble();
}

int CompareNoCase(std::string_view a, std::string_view b) {
  // Equality is the runtime's case rule; the sort order only places texts that differ.
  if (vb::EqualsNoCase(a, b)) return 0;
  // For example "abc" and "ABD" are not equal by the case rule, and the collator places the first
  // before the second, giving -1.
  if (const UCollator* collator = SortOrder()) {
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r = ucol_strcollUTF8(collator, a.data(), static_cast<int32_t>(a.size()),
                                          b.data(), static_cast<int32_t>(b.size()), &status);
    // An ICU error, or an equal verdict for texts that differ only where secondary strength
    // ignores, falls through to the folded comparison below.
    if (U_SUCCESS(status) && r != UCOL_EQUAL) return r == UCOL_LESS ? -1 : 1;
  }
  // Texts the sort order cannot tell apart go by their folded forms.
  return vb::CompareNoCase(a, b);
}

[[noreturn]] void RaiseEngine(int32_t number, std::string description) {
  vb::Raise(number, std::move(description), kEngineSource);
}

// The source becomes "ADODB." plus the object, e.g. "ADODB.Command" for Bind's count error.
[[noreturn]] void RaiseAdo(int32_t number, std::string description, std::string_view object) {
  vb::Raise(number, std::move(description), fmt::format("ADODB.{}", object));
}

Prepared::~Prepared() {
  // stmt stays null when prepare failed or the text held no statement, and then there is nothing
  // to finalize.
  if (stmt) sqlite3_finalize(stmt);
}

Lease::Lease(std::shared_ptr<Prepared> prepared) : mPrepared(std::move(prepared)) {
  // Busy for the lease's lifetime: Compile and Prepare then give a second caller a fresh, uncached
  // statement instead of this one.
  mPrepared->busy = true;
}

Lease::~Lease() {
  // A moved-from lease holds a null pointer and must not reset anything.
  if (!mPrepared) return;
  // Reset and clear bindings so the next lease starts before the first row with every parameter
  // NULL; mCache keeps the Prepared alive for reuse.
  sqlite3_reset(mPrepared->stmt);
  sqlite3_clear_bindings(mPrepared->stmt);
  mPrepared->busy = false;
}

Database::Database(const std::string& path) : mPath(path) {
  struct stat info {};
  // An empty path, a failing stat or a folder are all reported as a file that cannot be found.
  if (path.empty() || ::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
    RaiseEngine(err::kProvider, fmt::format("Could not find file '{}'.", path));
  }
  // An empty file is no database, though SQLite would take it for a new one.
  if (info.st_size == 0) {
    RaiseEngine(err::kProvider, fmt::format("Unrecognized database format '{}'.", path));
  }
  // Discards any earlier cause, so the one taken after a failed open belongs to this open.
  TakeFileCause();
  // READWRITE without CREATE: a missing file fails here instead of being created.
  int rc = sqlite3_open_v2(path.c_str(), &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                           CauseKeepingFiles());
  if (rc != SQLITE_OK) {
    const int e = TakeFileCause();
    // sqlite3_open_v2 can give back a handle even when it fails, so it is closed before the raise.
    sqlite3_close(mDb);
    mDb = nullptr;
    // The system's reason and advice are appended when known, e.g. " (Permission denied; make the
    // file and its folder writable, and try again.)".
    RaiseEngine(err::kProvider,
                fmt::format("The Microsoft Jet database engine cannot open the file '{}'.  It is "
                            "already opened exclusively by another user, or you need permission "
                            "to view its data.{}",
                            path,
                            e != 0 ? fmt::format(" ({}; {}.)", std::strerror(e), WhatToDo(e))
                                   : std::string()));
  }
  // The engine opens a file it may not write for reading only, and says so only at the first
  // change: why is asked now, while the cause is there to be found.
  if (sqlite3_db_readonly(mDb, "main") == 1) {
    mReadOnly = true;
    mReadOnlyCause = WhyReadOnly(mDb, path);
  }
  // Extended codes let Fail tell apart CONSTRAINT_CHECK, READONLY_DIRECTORY and the IOERR reads;
  // Fail masks with 0xFF where only the primary code matters.
  sqlite3_extended_result_codes(mDb, 1);
  // The hook only records that a commit happened; returning 0 lets the commit go on, and
  // AfterCommit consumes the flag.
  sqlite3_commit_hook(
      mDb,
      [](void* self) {
        static_cast<Database*>(self)->mCommitted = true;
        return 0;
      },
      this);
  // A second program holding the file gets a moment, not a hang.
  sqlite3_busy_timeout(mDb, 2000);
  sqlite3_create_collation(mDb, std::string(kTextCollation).c_str(), SQLITE_UTF8, nullptr,
                           CollateText);
  // Reading the schema is where a file that is not a database, or is damaged, first fails; foreign
  // keys are switched on for this connection.
  rc = sqlite3_exec(mDb, "SELECT count(*) FROM sqlite_master; PRAGMA foreign_keys = ON;", nullptr,
                    nullptr, nullptr);
  if (rc != SQLITE_OK) {
    // Only the low byte is compared, so extended codes of NOTADB or CORRUPT also read as an
    // unrecognized format.
    bool notDatabase = (rc & 0xFF) == SQLITE_NOTADB || (rc & 0xFF) == SQLITE_CORRUPT;
    // The message is copied before the close, since sqlite3_errmsg's text belongs to the handle.
    std::string message = sqlite3_errmsg(mDb);
    sqlite3_close(mDb);
    mDb = nullptr;
    if (notDatabase) {
      RaiseEngine(err::kProvider, fmt::format("Unrecognized database format '{}'.", path));
    }
    RaiseEngine(err::kProvider, fmt::format("Cannot open the file '{}': {}.", path, message));
  }
}

Database::~Database() {
  // Cached statements are released first so their destructors finalize on a live handle;
  // sqlite3_close_v2 still defers the close while a Lease keeps a statement.
  mIndex.clear();
  mCache.clear();
  if (mDb) sqlite3_close_v2(mDb);
}

std::shared_ptr<Prepared> Database::Compile(const std::string& key, const std::string& sql,
                                            std::vector<std::string> parameters) {
  // On a hit the entry moves to the front and is returned unless it is busy; a busy entry makes
  // this caller get a newly compiled statement that is not cached, since the key already has an
  // entry.
  auto found = mIndex.find(key);
  if (found != mIndex.end()) {
    mCache.splice(mCache.begin(), mCache, found->second);
    if (!found->second->second->busy) return found->second->second;
  }
  auto prepared = std::make_shared<Prepared>();
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v3(mDb, sql.c_str(), static_cast<int>(sql.size()),
                              SQLITE_PREPARE_PERSISTENT, &prepared->stmt, &tail);
  // Fail never returns; the SQL text becomes the context of a syntax error.
  if (rc != SQLITE_OK) Fail(rc, sql);
  // Text of only whitespace or comments compiles to no statement.
  if (!prepared->stmt) RaiseEngine(err::kSyntax, "Invalid SQL statement; the text is empty.");
  // Only one statement per text: anything but spaces and semicolons after the first, as in "SELECT
  // 1; SELECT 2", is refused.
  if (tail && std::string_view(tail).find_first_not_of(" \t\r\n;") != std::string_view::npos) {
    RaiseEngine(err::kSyntax, "Characters found after end of SQL statement.");
  }
  prepared->sql = sql;
  prepared->parameters = std::move(parameters);
  if (found == mIndex.end()) {
    mCache.emplace_front(key, prepared);
    mIndex[key] = mCache.begin();
    // Past kCacheSize the least recent entry is dropped; its Prepared lives on as long as a Lease
    // still holds it.
    if (mCache.size() > kCacheSize) {
      mIndex.erase(mCache.back().first);
      mCache.pop_back();
    }
  }
  return prepared;
}

Lease Database::Prepare(std::string_view jetSql) {
  // A failure a statement before this one met and got over is no cause of this one's.
  TakeFileCause();
  // The "J:" and "N:" prefixes keep the same text as Jet and as native SQL in separate entries.
  std::string key = "J:" + std::string(jetSql);
  auto found = mIndex.find(key);
  // An idle hit skips TranslateJetSql; a busy hit still translates and lets Compile make a fresh
  // copy.
  if (found != mIndex.end() && !found->second->second->busy) {
    mCache.splice(mCache.begin(), mCache, found->second);
    return Lease(found->second->second);
  }
  JetSql translated = TranslateJetSql(jetSql);
  return Lease(Compile(key, translated.sql, std::move(translated.parameters)));
}

Lease Database::PrepareNative(const std::string& sql) {
  TakeFileCause();
  return Lease(Compile("N:" + sql, sql, {}));
}

// Values bind by position to parameters 1 to count. Too few raise the engine's missing-parameter
// error; too many raise the Command's wrong-arguments error with both counts, e.g. "(3 values for
// 2 parameters)".
void Database::Bind(const Lease& lease, const std::vector<vb::Variant>& values) {
  sqlite3_stmt* stmt = lease.Stmt();
  int count = sqlite3_bind_parameter_count(stmt);
  if (static_cast<int>(values.size()) < count) {
    RaiseEngine(err::kMissingParameter, "No value given for one or more required parameters.");
  }
  if (static_cast<int>(values.size()) > count) {
    RaiseAdo(err::kArgumentsWrong,
             fmt::format("Arguments are of the wrong type, are out of acceptable range, or are "
                         "in conflict with one another. ({} values for {} parameters)",
                         values.size(), count),
             "Command");
  }
  for (int i = 0; i < count; ++i) BindValue(stmt, i + 1, values[static_cast<size_t>(i)]);
}

bool Database::Step(const Lease& lease) {
  int rc = sqlite3_step(lease.Stmt());
  if (rc == SQLITE_ROW) return true;
  // DONE is where an autocommit statement has committed, so the folder flush runs then; any other
  // code goes to Fail, which never returns.
  if (rc == SQLITE_DONE) {
    AfterCommit();
    return false;
  }
  Fail(rc);
}

int32_t Database::RunAction(const Lease& lease) {
  // Statements that change no rows (DDL among them) leave the last count standing; count 0.
  int before = sqlite3_total_changes(mDb);
  while (Step(lease)) {
  }
  // For example 10 total changes before and 10 after give 0, while 10 and 13 give sqlite3_changes,
  // 3.
  return sqlite3_total_changes(mDb) == before ? 0 : sqlite3_changes(mDb);
}

void Database::Exec(const std::string& sql) {
  TakeFileCause();
  // May run several statements, with no binding and no cache; a failure raises with the text as
  // context.
  int rc = sqlite3_exec(mDb, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) Fail(rc, sql);
  AfterCommit();
}

void Database::AfterCommit() {
  // std::exchange clears the flag, so each commit leads to one flush at most.
  if (!std::exchange(mCommitted, false)) return;
  sqlite3_stmt* stmt = nullptr;
  int synchronous = 1;
  if (sqlite3_prepare_v2(mDb, "PRAGMA synchronous", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW)
    synchronous = sqlite3_column_int(stmt, 0);
  sqlite3_finalize(stmt);
  if (synchronous == 0) return;
  std::filesystem::path folder = std::filesystem::path(mPath).parent_path();
  // A path with no folder part, such as "data.mdb", flushes ".".
  sys::FlushFolderAfter(folder.empty() ? "." : folder.string(), mPath);
}

[[noreturn]] void Database::Fail(int rc, std::string_view context) {
  // A commit that failed made no change to flush.
  mCommitted = false;
  // The file cause and the message are taken first, before any further call can replace them.
  const int cause = TakeFileCause();
  std::string message = sqlite3_errmsg(mDb);
  int primary = rc & 0xFF;
  // The message past a prefix, e.g. "NOT NULL constraint failed: T.Name" with "failed: " gives
  // "T.Name"; "" when the prefix is absent.
  auto after = [&](std::string_view prefix) -> std::string {
    size_t at = message.find(prefix);
    return at == std::string::npos ? std::string() : message.substr(at + prefix.size());
  };
  // Exact extended constraint codes first; a length CHECK is told from other CHECKs by its message
  // prefix.
  switch (rc) {
    case SQLITE_CONSTRAINT_CHECK:
      if (message.find(kLengthCheckPrefix) != std::string::npos) {
        RaiseEngine(err::kProvider, std::string(kTooSmall));
      }
      RaiseEngine(err::kProvider,
                  fmt::format("One or more values are prohibited by the validation rule set for "
                              "the table ({}).",
                              message));
    case SQLITE_CONSTRAINT_FOREIGNKEY:
      RaiseEngine(err::kProvider,
                  "You cannot add or change a record because a related record is required in "
                  "another table.");
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
      RaiseEngine(err::kProvider,
                  "The changes you requested to the table were not successful because they "
                  "would create duplicate values in the index, primary key, or relationship.  "
                  "Change the data in the field or fields that contain duplicate data, remove "
                  "the index, or redefine the index to permit duplicate entries and try again.");
    case SQLITE_CONSTRAINT_NOTNULL:
      RaiseEngine(err::kProvider,
                  fmt::format("The field '{}' cannot contain a Null value because the Required "
                              "property for this field is set to True.  Enter a value in this "
                              "field.",
                              after("failed: ")));
    default:
      break;
  }
  // Then the primary code, for the families matched on their low byte.
  switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      RaiseEngine(err::kProvider, std::string(err::kLocked));
    case SQLITE_READONLY: {
      std::string why;
      // A file opened for reading only explains itself with the cause found at open; otherwise
      // READONLY_DIRECTORY means the folder may not be written, and any other read-only code the
      // file itself.
      if (mReadOnly) {
        why = fmt::format(
            "the file '{}' could be opened for reading only{}; make it and its folder writable, "
            "or check its disk, then open it again",
            mPath, mReadOnlyCause.empty() ? "" : " (" + mReadOnlyCause + ")");
      } else if (rc == SQLITE_READONLY_DIRECTORY) {
        why = fmt::format(
            "the folder of '{}' may not be written, and a change needs a file beside it; make the "
            "folder writable, and try again",
            mPath);
      } else {
        why = fmt::format(
            "the file '{}' may not be written; make it and its folder writable, and "
            "try again",
            mPath);
      }
      RaiseEngine(err::kProvider, "Cannot update.  Database or object is read-only: " + why + ".");
    }
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      RaiseEngine(err::kProvider, fmt::format("Unrecognized database format '{}'.", mPath));
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN: {
      // The disk's words, or the engine's where no call of the disk failed (a file that reached
      // the size it was allowed is full too). A file beside the database (its journal) is made
      // for every change, so one that cannot be made fails the change too.
      const bool read = rc == SQLITE_IOERR_READ || rc == SQLITE_IOERR_SHORT_READ;
      RaiseEngine(err::kProvider,
                  fmt::format("Disk or network error. The file '{}' cannot be {}{}: {}; {}.", mPath,
                              read ? "read" : "written",
                              primary == SQLITE_CANTOPEN ? " (a file it needs beside it cannot be "
                                                           "made)"
                                                         : "",
                              cause != 0 ? std::strerror(cause) : message,
                              WhatToDo(primary == SQLITE_FULL ? ENOSPC : cause)));
    }
    case SQLITE_ERROR:
      // Generic errors are sorted by SQLite's message text: a missing table, then a missing column
      // raised as a missing parameter, then a syntax error with the context; anything else falls
      // through.
      if (std::string table = after("no such table: "); !table.empty()) {
        RaiseEngine(err::kProvider,
                    fmt::format("The Microsoft Jet database engine cannot find the input table "
                                "or query '{}'.  Make sure it exists and that its name is "
                                "spelled correctly.",
                                table));
      }
      if (std::string column = after("no such column: "); !column.empty()) {
        RaiseEngine(err::kMissingParameter,
                    fmt::format("No value given for one or more required parameters. (unknown "
                                "field '{}')",
                                column));
      }
      if (message.find("syntax error") != std::string::npos ||
          message.find("incomplete input") != std::string::npos ||
          message.find("unrecognized token") != std::string::npos) {
        RaiseEngine(err::kSyntax,
                    fmt::format("Syntax error in query. ({}) in '{}'", message, context));
      }
      break;
    default:
      break;
  }
  // Any code not handled above raises SQLite's own message.
  RaiseEngine(err::kProvider, message);
}

// skip leaves out the leading result columns, so columns[0] describes column skip. Columns without
// a declared type, such as expressions, keep adVarWChar with size 0 until FinishColumnTypes types
// them.
std::vector<ColumnInfo> DescribeColumns(sqlite3_stmt* stmt, int skip) {
  std::vector<ColumnInfo> columns;
  int count = sqlite3_column_count(stmt);
  for (int i = skip; i < count; ++i) {
    ColumnInfo c;
    c.name = sqlite3_column_name(stmt, i);
    if (const char* d = sqlite3_column_decltype(stmt, i)) c.declared = Upper(d);
    if (const char* t = sqlite3_column_table_name(stmt, i)) c.table = t;
    if (const char* o = sqlite3_column_origin_name(stmt, i)) c.origin = o;
    if (!c.declared.empty()) TypeFromDeclaration(c);
    columns.push_back(std::move(c));
  }
  return columns;
}

void FinishColumnTypes(std::vector<ColumnInfo>& columns,
                       const std::vector<std::vector<vb::Variant>>& rows) {
  // Only undeclared columns are typed here; each row must hold at least columns.size() values.
  for (size_t i = 0; i < columns.size(); ++i) {
    ColumnInfo& c = columns[i];
    if (!c.declared.empty()) continue;
    c.type = adVarWChar;
    c.definedSize = 255;
    // The first row with a value that is neither Null nor Empty decides: Integer or Long gives
    // adInteger, Double gives adDouble, anything else stays 255-character text, as does a column
    // with no such row.
    for (const auto& row : rows) {
      const vb::Variant& v = row[i];
      if (v.IsNull() || v.IsEmpty()) continue;
      switch (v.Type()) {
        case vb::VarType::Integer:
        case vb::VarType::Long:
          c.type = adInteger;
          c.definedSize = 4;
          break;
        case vb::VarType::Double:
          c.type = adDouble;
          c.definedSize = 8;
          break;
        default:
          break;
      }
      // Leaves the row loop after that first value, even when its type kept the column as text.
      break;
    }
  }
}

// Converts by storage class and declared type: integer 1 in a YESNO column gives True, 45000 in a
// DATETIME column a date with serial 45000, 300 in a SMALLINT column an Integer, and 3000000000 in
// an INTEGER column a Double, since it is out of Long range.
vb::Variant ReadColumn(sqlite3_stmt* stmt, int index, const ColumnInfo& column) {
  switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_NULL:
      return vb::Null;
    case SQLITE_INTEGER: {
      sqlite3_int64 v = sqlite3_column_int64(stmt, index);
      if (column.type == adBoolean) return vb::Variant(v != 0);
      if (column.type == adDate) return vb::Variant(vb::Date{static_cast<double>(v)});
      if (column.type == adDouble || column.type == adSingle || column.type == adCurrency) {
        return vb::Variant(static_cast<double>(v));
      }
      // A TINYINT or BYTE value comes back as a 16-bit Integer; values outside 16-bit range fall
      // to the Long check.
      if ((column.type == adSmallInt || column.type == adUnsignedTinyInt) &&
          v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max()) {
        return vb::Variant(static_cast<int16_t>(v));
      }
      if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
        return vb::Variant(static_cast<int32_t>(v));
      }
      return vb::Variant(static_cast<double>(v));
    }
    case SQLITE_FLOAT: {
      double v = sqlite3_column_double(stmt, index);
      if (column.type == adDate) return vb::Variant(vb::Date{v});
      if (column.type == adBoolean) return vb::Variant(v != 0.0);
      return vb::Variant(v);
    }
    default: {
      // Text and byte values alike come back as the bytes they are.
      const void* data = sqlite3_column_type(stmt, index) == SQLITE_BLOB
                             ? sqlite3_column_blob(stmt, index)
                             : static_cast<const void*>(sqlite3_column_text(stmt, index));
      int bytes = sqlite3_column_bytes(stmt, index);
      // No data or zero bytes, as for a stored '', gives an empty string.
      if (!data || bytes <= 0) return vb::Variant(std::string());
      return vb::Variant(std::string(static_cast<const char*>(data), static_cast<size_t>(bytes)));
    }
  }
}

// Booleans bind as -1 and 0 and dates as their serial, which ReadColumn turns back by the column
// type. Strings are copied by SQLITE_TRANSIENT, so the Variant need not outlive the statement. Any
// other Variant type raises the Parameter's wrong-arguments error.
void BindValue(sqlite3_stmt* stmt, int index, const vb::Variant& value) {
  switch (value.Type()) {
    case vb::VarType::Empty:
    case vb::VarType::Null:
      sqlite3_bind_null(stmt, index);
      break;
    case vb::VarType::Integer:
      sqlite3_bind_int64(stmt, index, value.GetInteger());
      break;
    case vb::VarType::Long:
      sqlite3_bind_int64(stmt, index, value.GetLong());
      break;
    case vb::VarType::Double:
      sqlite3_bind_double(stmt, index, value.GetDouble());
      break;
    case vb::VarType::Boolean:
      sqlite3_bind_int64(stmt, index, value.GetBoolean() ? -1 : 0);
      break;
    case vb::VarType::Date:
      sqlite3_bind_double(stmt, index, value.GetDate().serial);
      break;
    case vb::VarType::String: {
      const std::string& s = value.GetString();
      if (IsPlainText(s)) {
        sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      } else {
        sqlite3_bind_blob(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      }
      break;
    }
    default:
      RaiseAdo(err::kArgumentsWrong, std::string(kWrongArguments), "Parameter");
  }
}

}  // namespace ado::detail
