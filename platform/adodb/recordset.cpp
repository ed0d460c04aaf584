/*
 * Runs a SQL statement through the connection's database, reads every result row into memory and
 * serves those rows to callers through Fields, with navigation, Filter and Find over a list of row
 * indices (mView) into the owned rows (mRows). Open must succeed before any navigation or field
 * access, and the Set* properties are accepted only while the recordset is closed. Assigning a
 * field snapshots the row and starts an edit. Update writes the changed columns back with
 * generated INSERT or UPDATE statements keyed by the row's rowid, and CancelUpdate restores the
 * snapshot. Delete removes the row in the database and hides it from the view.
 */
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <optional>

#include <fmt/format.h>

#include "platform/adodb/adodb.h"
#include "platform/adodb/criteria.h"
#include "platform/adodb/database.h"
#include "platform/vb/error.h"
#include "platform/vb/text.h"

namespace ado {

// values holds the current cells, edited in place; rowid is the key used to write the row back (0
// when the recordset is read-only); deleted keeps a removed row out of every view that ApplyFilter
// rebuilds.
struct Recordset::Row {
  std::vector<vb::Variant> values;
  sqlite3_int64 rowid = 0;
  bool deleted = false;
};

namespace {

// One message is shared by every raise where no record is current.
constexpr const char* kNoCurrent =
    "Either BOF or EOF is True, or the current record has been deleted. Requested operation "
    "requires a current record.";
using detail::AsNumber;
using detail::IsNumeric;
using detail::kWrongArguments;

// Tags each error with the source "Recordset" and never returns, so callers need no code after it.
[[noreturn]] void Raise(int32_t number, std::string_view description) {
  detail::RaiseAdo(number, std::string(description), "Recordset");
}

// Embedded double quotes are doubled, so a"b becomes "a""b".
std::string QuoteName(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Matches only whole words in text that is already upper-case: GROUP is found in "X GROUP BY" but
// not in "GROUPS" or "MY_GROUP", because letters, digits and '_' on either side reject a hit.
bool ContainsWord(std::string_view upperSql, std::string_view word) {
  size_t at = 0;
  while ((at = upperSql.find(word, at)) != std::string_view::npos) {
    bool startOk = at == 0 || !(std::isalnum(static_cast<unsigned char>(upperSql[at - 1])) ||
                                upperSql[at - 1] == '_');
    size_t end = at + word.size();
    bool endOk = end >= upperSql.size() ||
                 !(std::isalnum(static_cast<unsigned char>(upperSql[end])) || upperSql[end] == '_');
    if (startOk && endOk) return true;
    at = end;
  }
  return false;
}

// Number of characters of UTF-8 text (a stray byte counts as one).
size_t CharacterCount(std::string_view s) {
  // Only bytes of the form 10xxxxxx are skipped, so "é" (two bytes) counts as one character.
  size_t n = 0;
  for (unsigned char c : s) {
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

}  // namespace

// ---- Field ----------------------------------------------------------------------------------

const std::string& Field::Name() const {
  // A Field stores only its owner and a column index, so every read and write goes through the
  // recordset's current row.
  return mOwner.mColumns[mColumn].name;
}
DataTypeEnum Field::Type() const {
  return mOwner.mColumns[mColumn].type;
}
int32_t Field::DefinedSize() const {
  return mOwner.mColumns[mColumn].definedSize;
}
int32_t Field::ActualSize() const {
  // Strings report their byte length; any other non-null value reports the column's defined size.
  const vb::Variant& v = Value();
  if (v.IsNull() || v.IsEmpty()) return 0;
  if (v.IsString()) return static_cast<int32_t>(v.GetString().size());
  return DefinedSize();
}
const vb::Variant& Field::Value() const {
  // Raises no-current-record at BOF, at EOF or on a deleted row, through CurrentRow.
  return mOwner.CellValue(mColumn);
}
void Field::SetValue(const vb::Variant& value) {
  mOwner.SetCellValue(mColumn, value);
}
const vb::Variant& Field::OriginalValue() const {
  return mOwner.CellOriginal(mColumn);
}

int32_t Fields::Count() const {
  return static_cast<int32_t>(mItems.size());
}

// Ordinals are zero-based.
Field& Fields::Item(int32_t index) {
  if (index < 0 || index >= Count()) {
    Raise(err::kItemNotFound,
          "Item cannot be found in the collection corresponding to the requested name or "
          "ordinal.");
  }
  return *mItems[static_cast<size_t>(index)];
}

// Names are compared without case; with duplicate names the first column wins.
Field& Fields::Item(std::string_view name) {
  for (auto& f : mItems) {
    if (detail::CompareNoCase(f->Name(), name) == 0) return *f;
  }
  Raise(err::kItemNotFound,
        "Item cannot be found in the collection corresponding to the requested name or "
        "ordinal.");
}

// ---- Recordset ------------------------------------------------------------------------------

Recordset::Recordset() = default;
Recordset::~Recordset() = default;

void Recordset::SetActiveConnection(ConnectionPtr connection) {
  if (mOpen) Raise(err::kObjectOpen, "Operation is not allowed when the object is open.");
  mConnection = std::move(connection);
}
void Recordset::SetCursorType(CursorTypeEnum cursorType) {
  if (mOpen) Raise(err::kObjectOpen, "Operation is not allowed when the object is open.");
  mCursorType = cursorType;
}
void Recordset::SetLockType(LockTypeEnum lockType) {
  if (mOpen) Raise(err::kObjectOpen, "Operation is not allowed when the object is open.");
  mLockType = lockType;
}
void Recordset::SetCursorLocation(CursorLocationEnum location) {
  if (mOpen) Raise(err::kObjectOpen, "Operation is not allowed when the object is open.");
  mCursorLocation = location;
}
void Recordset::SetMaxRecords(int32_t maxRecords) {
  if (mOpen) Raise(err::kObjectOpen, "Operation is not allowed when the object is open.");
  // Zero means no limit; the read loop in OpenStatement stops only when a positive limit is
  // reached.
  if (maxRecords < 0) Raise(err::kArgumentsWrong, kWrongArguments);
  mMaxRecords = maxRecords;
}
void Recordset::SetSource(std::string source) {
  if (mOpen) Raise(err::kObjectOpen, "Operation is not allowed when the object is open.");
  mSource = std::move(source);
}

void Recordset::Open(std::string_view source, ConnectionPtr connection, CursorTypeEnum cursorType,
                     LockTypeEnum lockType, int32_t options) {
  if (mOpen) Raise(err::kObjectOpen, "Operation is not allowed when the object is open.");
  // An empty source keeps the Source set before, and a null connection keeps the current one.
  if (!source.empty()) mSource = std::string(source);
  if (connection) mConnection = std::move(connection);
  PrepareOpen(cursorType, lockType);

  int32_t kind = options == adCmdUnspecified ? adCmdUnspecified : (options & 0x20F);
  bool isTable = kind == adCmdTable || kind == adCmdTableDirect;
  // With no kind given, a bare name is taken for a table and anything else is taken for a
  // statement.
  if (kind == adCmdUnspecified || kind == adCmdUnknown) {
    // A bare name is taken for a table, as the provider does.
    std::string_view s = mSource;
    // "[Order Details]" is a bracketed name; "[a]b]" is not, because its first ']' must be the
    // last character. High-bit bytes count as word characters, so non-ASCII names pass as bare
    // words.
    bool bracketed =
        s.size() > 2 && s.front() == '[' && s.back() == ']' && s.find(']') == s.size() - 1;
    bool word = !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80);
    });
    isTable = bracketed || word;
  }
  std::string sql = mSource;
  if (isTable) {
    std::string name = mSource;
    // "[My Table]" becomes SELECT * FROM "My Table".
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') {
      name = name.substr(1, name.size() - 2);
    }
    sql = "SELECT * FROM " + QuoteName(name);
  }
  OpenStatement(sql, {});
}

void Recordset::Open(const CommandPtr& command, CursorTypeEnum cursorType, LockTypeEnum lockType) {
  if (mOpen) Raise(err::kObjectOpen, "Operation is not allowed when the object is open.");
  if (!command) Raise(err::kArgumentsWrong, kWrongArguments);
  mSource = command->CommandText();
  // The command's parameter values are bound when the statement is read and kept for Requery.
  if (command->ActiveConnection()) mConnection = command->ActiveConnection();
  PrepareOpen(cursorType, lockType);
  OpenStatement(mSource, command->ParameterValues());
}

// What every Open checks and settles before it reads rows.
void Recordset::PrepareOpen(CursorTypeEnum cursorType, LockTypeEnum lockType) {
  // Unspecified arguments keep the values set earlier through the properties.
  if (cursorType != adOpenUnspecified) mCursorType = cursorType;
  if (lockType != adLockUnspecified) mLockType = lockType;
  if (!mConnection || mConnection->State() != adStateOpen) {
    Raise(err::kNoActiveConnection,
          "The connection cannot be used to perform this operation. It is either closed or "
          "invalid in this context.");
  }
  if (mSource.empty()) Raise(err::kArgumentsWrong, kWrongArguments);
  // A client-side cursor is always static, whatever was asked for.
  if (mConnection->CursorLocation() == adUseClient) mCursorLocation = adUseClient;
  if (mCursorLocation == adUseClient) mCursorType = adOpenStatic;
}

// Resets every piece of per-open state first, so Requery can run it again on the same object.
void Recordset::OpenStatement(std::string_view sql, const std::vector<vb::Variant>& values) {
  detail::Database& db = mConnection->Database();
  mTable.clear();
  mHiddenRowId = false;
  mKeyColumn = -1;
  mColumns.clear();
  mRows.clear();
  mView.clear();
  mFields.mItems.clear();
  mEditMode = adEditNone;
  mCurrentDeleted = false;
  mSql = std::string(sql);
  mRecordsAffected = 0;
  mValues = values;

  // Held in an optional so the statement can be swapped for one that also reads the rowid.
  std::optional<detail::Lease> lease(db.Prepare(sql));
  sqlite3_stmt* stmt = lease->Stmt();
  int columnCount = sqlite3_column_count(stmt);
  // An action statement leaves mOpen false and only records the number of rows it changed.
  if (columnCount == 0) {
    // An action query: it runs, and the recordset stays closed.
    db.Bind(*lease, values);
    mRecordsAffected = db.RunAction(*lease);
    return;
  }

  std::vector<detail::ColumnInfo> columns = detail::DescribeColumns(stmt);
  // The recordset becomes updatable only if a row key can be found; otherwise mTable stays empty
  // and CheckUpdatable refuses every edit.
  if (mLockType != adLockReadOnly) {
    // Updatable when every column comes straight from one table, row for row.
    std::string upper = lease->Get().sql;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    bool plainRows = !ContainsWord(upper, "GROUP") && !ContainsWord(upper, "DISTINCT") &&
                     !ContainsWord(upper, "UNION") && !ContainsWord(upper, "INTERSECT") &&
                     !ContainsWord(upper, "EXCEPT") && !ContainsWord(upper, "JOIN");
    std::string table = columns.front().table;
    bool oneTable = plainRows && !table.empty();
    for (const auto& c : columns) {
      // A computed column has no origin, and a column from another table breaks the match, so both
      // make the rows read-only.
      if (c.table.empty() || c.origin.empty() || detail::CompareNoCase(c.table, table) != 0) {
        oneTable = false;
      }
    }
    if (oneTable) {
      // The row key: the table's INTEGER PRIMARY KEY when the query reads it, else the rowid
      // read alongside.
      auto info = db.PrepareNative("SELECT name, type, pk FROM pragma_table_info(?1)");
      db.Bind(info, {vb::Variant(table)});
      std::vector<std::string> keys;
      std::string keyType;
      while (db.Step(info)) {
        if (sqlite3_column_int(info.Stmt(), 2) > 0) {
          keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(info.Stmt(), 0)));
          keyType = reinterpret_cast<const char*>(sqlite3_column_text(info.Stmt(), 1));
        }
      }
      for (char& c : keyType) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // A single INTEGER primary key is used as the row key only when the query selects it.
      if (keys.size() == 1 && keyType == "INTEGER") {
        for (size_t i = 0; i < columns.size(); ++i) {
          if (detail::CompareNoCase(columns[i].origin, keys[0]) == 0) {
            mKeyColumn = static_cast<int>(i);
          }
        }
      }
      // Injects _ROWID_ as a hidden first column, but only when the text starts directly with
      // SELECT and whitespace, with no leading parenthesis: "SELECT List.* From List" becomes
      // "SELECT _ROWID_, List.* From List".
      if (mKeyColumn < 0) {
        std::string text = lease->Get().sql;
        size_t start = text.find_first_not_of(" \t\r\n(");
        if (start != std::string::npos && start == text.find_first_not_of(" \t\r\n") &&
            text.size() > start + 7 &&
            std::equal(
                text.begin() + static_cast<std::ptrdiff_t>(start),
                text.begin() + static_cast<std::ptrdiff_t>(start + 6), "SELECT",
                [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; }) &&
            std::isspace(static_cast<unsigned char>(text[start + 6]))) {
          std::string withKey = text.substr(0, start + 6) + " _ROWID_," + text.substr(start + 6);
          // If the rewritten text fails to prepare, the original is prepared again and, with no
          // key, the rows stay read-only.
          try {
            lease.reset();
            lease.emplace(db.PrepareNative(withKey));
            mHiddenRowId = true;
          } catch (const vb::Error&) {
            lease.emplace(db.Prepare(sql));
          }
        }
      }
      if (mKeyColumn >= 0 || mHiddenRowId) mTable = table;
    }
  }

  stmt = lease->Stmt();
  db.Bind(*lease, values);
  // The hidden rowid takes column 0, so each visible column is read one place to the right.
  int skip = mHiddenRowId ? 1 : 0;
  std::vector<std::vector<vb::Variant>> rows;
  std::vector<sqlite3_int64> rowids;
  // With mMaxRecords at 10, reading stops after 10 rows; at 0 it reads to the end.
  while ((mMaxRecords <= 0 || rows.size() < static_cast<size_t>(mMaxRecords)) && db.Step(*lease)) {
    std::vector<vb::Variant> row;
    row.reserve(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
      row.push_back(detail::ReadColumn(stmt, static_cast<int>(i) + skip, columns[i]));
    }
    // Each row's key comes from the hidden rowid, from the key column, or is 0 when nothing can be
    // written back.
    rowids.push_back(mHiddenRowId      ? sqlite3_column_int64(stmt, 0)
                     : mKeyColumn >= 0 ? sqlite3_column_int64(stmt, mKeyColumn)
                                       : 0);
    rows.push_back(std::move(row));
  }
  // Every row is already in memory, so the statement is released before the column types are
  // settled.
  lease.reset();
  detail::FinishColumnTypes(columns, rows);
  mColumns = std::move(columns);
  for (size_t i = 0; i < rows.size(); ++i) {
    auto row = std::make_unique<Row>();
    row->values = std::move(rows[i]);
    row->rowid = rowids[i];
    mRows.push_back(std::move(row));
  }
  for (size_t i = 0; i < mColumns.size(); ++i) {
    mFields.mItems.push_back(std::unique_ptr<Field>(new Field(*this, i)));
  }
  mOpen = true;
  // Builds the view from the rows just read and places the position on the first row.
  ApplyFilter();
}

void Recordset::Close() {
  CheckOpen();
  // Closing or requerying during an edit is refused instead of dropping or saving the edit
  // silently.
  if (mEditMode != adEditNone) {
    Raise(err::kNotAllowedInContext, "Operation is not allowed in this context.");
  }
  mOpen = false;
  mRows.clear();
  mView.clear();
  mFields.mItems.clear();
  mColumns.clear();
  mFilter = vb::Variant();
}

void Recordset::Requery() {
  CheckOpen();
  if (mEditMode != adEditNone) {
    Raise(err::kNotAllowedInContext, "Operation is not allowed in this context.");
  }
  vb::Variant filter = mFilter;
  mOpen = false;
  // OpenStatement overwrites mSql and mValues from its arguments, so copies are passed rather than
  // the members themselves. The old filter is applied again after the reopen.
  OpenStatement(std::string(mSql), std::vector<vb::Variant>(mValues));
  if (mOpen) SetFilter(filter);
}

void Recordset::CheckOpen() const {
  if (!mOpen) Raise(err::kObjectClosed, "Operation is not allowed when the object is closed.");
}

void Recordset::CheckCurrent() const {
  CheckOpen();
  // A deleted current row counts as no current record even though the position still indexes the
  // view.
  if (mCurrentDeleted || mPosition < 0 || mPosition >= static_cast<int64_t>(mView.size())) {
    Raise(err::kNoCurrentRecord, kNoCurrent);
  }
}

void Recordset::CheckUpdatable() const {
  CheckOpen();
  if (mLockType == adLockReadOnly || mTable.empty()) {
    Raise(err::kNotSupported,
          "Current Recordset does not support updating. This may be a limitation of the "
          "provider, or of the selected locktype.");
  }
}

void Recordset::CheckBackward() const {
  if (mCursorType == adOpenForwardOnly) {
    Raise(err::kBackwardFetch, "Rowset does not support fetching backward.");
  }
}

// Moving off a record that is being edited stores the edit, as ADO does.
void Recordset::SaveBeforeMove() {
  if (mEditMode != adEditNone) Update();
}

void Recordset::SetPosition(int64_t position) {
  // Any move clears the deleted-record state, so the row at the new position becomes current.
  mCurrentDeleted = false;
  mPosition = position;
}

bool Recordset::Bof() const {
  CheckOpen();
  // An empty view makes Bof and Eof both true.
  return mView.empty() || mPosition < 0;
}

bool Recordset::Eof() const {
  CheckOpen();
  if (mView.empty()) return true;
  // After deleting the last row, the position equals the view size, but Eof stays false until the
  // next move.
  return !mCurrentDeleted && mPosition >= static_cast<int64_t>(mView.size());
}

void Recordset::MoveFirst() {
  CheckOpen();
  SaveBeforeMove();
  if (mView.empty()) Raise(err::kNoCurrentRecord, kNoCurrent);
  SetPosition(0);
}

void Recordset::MoveLast() {
  CheckOpen();
  CheckBackward();
  SaveBeforeMove();
  if (mView.empty()) Raise(err::kNoCurrentRecord, kNoCurrent);
  SetPosition(static_cast<int64_t>(mView.size()) - 1);
}

void Recordset::MoveNext() {
  CheckOpen();
  SaveBeforeMove();
  // Example: deleting at position 1 of three rows leaves two rows, and position 1 already holds
  // the former third row.
  if (mCurrentDeleted) {
    // The record after the deleted one already stands at its place.
    mCurrentDeleted = false;
    return;
  }
  if (Eof()) Raise(err::kNoCurrentRecord, kNoCurrent);
  SetPosition(mPosition + 1);
}

void Recordset::MovePrevious() {
  CheckOpen();
  CheckBackward();
  SaveBeforeMove();
  if (Bof()) Raise(err::kNoCurrentRecord, kNoCurrent);
  SetPosition(mPosition - 1);
}

void Recordset::Move(int32_t records) {
  CheckOpen();
  // Move(0) needs a current record and only stores a pending edit.
  if (records == 0) {
    CheckCurrent();
    SaveBeforeMove();
    return;
  }
  if (records < 0) CheckBackward();
  SaveBeforeMove();
  int64_t size = static_cast<int64_t>(mView.size());
  int64_t from = mPosition;
  // After a delete, the record at the position is already the next one, so counting starts one
  // back: Move(1) lands on that record.
  if (mCurrentDeleted && records > 0) --from;
  if ((records > 0 && from >= size) || (records < 0 && from < 0)) {
    Raise(err::kNoCurrentRecord, kNoCurrent);
  }
  // An overshoot stops at BOF (-1) or EOF (size): with 5 rows at position 3, Move(10) gives 5.
  SetPosition(std::clamp<int64_t>(from + records, -1, size));
}

int32_t Recordset::RecordCount() const {
  CheckOpen();
  // Counts the visible rows of the view after the filter and any deletes. Open reads every row, so
  // the count is exact for any cursor type.
  return static_cast<int32_t>(mView.size());
}

int32_t Recordset::AbsolutePosition() const {
  CheckOpen();
  if (mView.empty()) return adPosUnknown;
  if (mPosition < 0) return adPosBOF;
  if (mPosition >= static_cast<int64_t>(mView.size())) return adPosEOF;
  // Positions are one-based for callers and zero-based inside.
  return static_cast<int32_t>(mPosition + 1);
}

void Recordset::SetAbsolutePosition(int32_t position) {
  CheckOpen();
  if (position < 1 || position > static_cast<int32_t>(mView.size())) {
    Raise(err::kArgumentsWrong, kWrongArguments);
  }
  // Any move to an earlier position needs a cursor that can go backward.
  if (position - 1 < mPosition) CheckBackward();
  SaveBeforeMove();
  SetPosition(position - 1);
}

::ado::Fields& Recordset::GetFields() {
  return mFields;
}

Recordset::Row& Recordset::CurrentRow() {
  CheckCurrent();
  // mView maps the position to an index in mRows.
  return *mRows[mView[static_cast<size_t>(mPosition)]];
}

const Recordset::Row& Recordset::CurrentRow() const {
  CheckCurrent();
  return *mRows[mView[static_cast<size_t>(mPosition)]];
}

// Edits are made in the row itself; the values read from the database are kept aside until the
// edit is stored or cancelled.
const vb::Variant& Recordset::CellValue(size_t column) const {
  return CurrentRow().values[column];
}

const vb::Variant& Recordset::CellOriginal(size_t column) const {
  const Row& row = CurrentRow();
  // During an edit, the value from before the edit is returned. During AddNew the current value is
  // returned, because that mode is not adEditInProgress.
  if (mEditMode == adEditInProgress && !mOriginal.empty()) return mOriginal[column];
  return row.values[column];
}

// Converts a value to the column's type before it is stored; Null and Empty both store Null.
vb::Variant Recordset::StoredValue(size_t column, const vb::Variant& value) const {
  const detail::ColumnInfo& c = mColumns[column];
  if (value.IsNull() || value.IsEmpty()) return vb::Null;
  if (value.IsArray()) Raise(err::kMultipleStep, kWrongArguments);
  try {
    switch (c.type) {
      case adBoolean:
        // Strings go through Boolean conversion; numbers give true when nonzero, so a check box's
        // 1 becomes true.
        if (value.IsString()) return vb::Variant(value.ToBoolean());
        return vb::Variant(AsNumber(value) != 0.0);
      case adInteger:
      case adSmallInt:
      case adUnsignedTinyInt:
      case adBigInt: {
        // A Boolean becomes -1 or 0; SmallInt and UnsignedTinyInt are range-checked, so 300 into
        // an UnsignedTinyInt raises an overflow.
        int32_t v =
            value.Type() == vb::VarType::Boolean ? (value.GetBoolean() ? -1 : 0) : value.ToLong();
        if (c.type == adSmallInt && (v < -32768 || v > 32767)) vb::Raise(vb::err::kOverflow);
        if (c.type == adUnsignedTinyInt && (v < 0 || v > 255)) vb::Raise(vb::err::kOverflow);
        return vb::Variant(v);
      }
      case adDouble:
      case adSingle:
      case adCurrency:
        return vb::Variant(AsNumber(value));
      case adDate:
        if (value.Type() == vb::VarType::Date) return value;
        // Numeric values are turned into a Date from their number; any other value is a type
        // mismatch.
        if (IsNumeric(value)) return vb::Variant(vb::Date{AsNumber(value)});
        vb::Raise(vb::err::kTypeMismatch);
      case adVarWChar: {
        std::string text = value.ToString();
        // The limit counts characters, not bytes: a limit of 3 accepts "héé", which is five bytes.
        if (c.textLimit > 0 && CharacterCount(text) > static_cast<size_t>(c.textLimit)) {
          Raise(err::kMultipleStep,
                "The field is too small to accept the amount of data you attempted to add.  Try "
                "inserting or pasting less data.");
        }
        return vb::Variant(std::move(text));
      }
      case adLongVarWChar:
      case adLongVarBinary:
        return vb::Variant(value.ToString());
      default:
        return value;
    }
  } catch (const vb::Error& e) {
    // The too-small message is passed on unchanged; any other conversion error is wrapped as a
    // multiple-step error that names the field.
    if (e.Number() == err::kMultipleStep) throw;
    Raise(err::kMultipleStep,
          fmt::format("Multiple-step operation generated errors. Check each status value. "
                      "(field '{}': {})",
                      c.name, e.Description()));
  }
}

void Recordset::SetCellValue(size_t column, const vb::Variant& value) {
  CheckUpdatable();
  Row& row = CurrentRow();
  // Conversion happens before the edit starts, so a failed conversion leaves both the row and the
  // edit mode unchanged.
  vb::Variant stored = StoredValue(column, value);
  // The first assignment snapshots the row and clears the changed flags; in add mode the snapshot
  // taken by AddNew is kept.
  if (mEditMode == adEditNone) {
    mOriginal = row.values;
    mChanged.assign(mColumns.size(), false);
    mEditMode = adEditInProgress;
  }
  row.values[column] = std::move(stored);
  mChanged[column] = true;
}

EditModeEnum Recordset::EditMode() const {
  CheckOpen();
  return mEditMode;
}

void Recordset::AddNew() {
  CheckUpdatable();
  // Any pending edit is stored first. The new all-Null row then goes at the end of both mRows and
  // mView, whatever the filter, and becomes current.
  SaveBeforeMove();
  auto row = std::make_unique<Row>();
  row->values.assign(mColumns.size(), vb::Null);
  mRows.push_back(std::move(row));
  mView.push_back(mRows.size() - 1);
  SetPosition(static_cast<int64_t>(mView.size()) - 1);
  mOriginal = mRows.back()->values;
  mChanged.assign(mColumns.size(), false);
  mEditMode = adEditAdd;
}

void Recordset::Update() {
  CheckOpen();
  // With no edit pending, Update only checks that there is a current record.
  if (mEditMode == adEditNone) {
    if (Bof() || Eof()) Raise(err::kNoCurrentRecord, kNoCurrent);
    return;
  }
  CheckUpdatable();
  detail::Database& db = mConnection->Database();
  Row& row = CurrentRow();
  std::vector<vb::Variant> values;
  std::string names;
  std::string marks;
  // Only changed columns are written, with ?N numbered by their place in values. Changing columns
  // a and c gives SET "a" = ?1, "c" = ?2 WHERE _ROWID_ = ?3.
  for (size_t i = 0; i < mColumns.size(); ++i) {
    if (!mChanged[i]) continue;
    values.push_back(row.values[i]);
    if (!names.empty()) {
      names += ", ";
      marks += ", ";
    }
    if (mEditMode == adEditAdd) {
      names += QuoteName(mColumns[i].origin);
      marks += fmt::format("?{}", values.size());
    } else {
      names += fmt::format("{} = ?{}", QuoteName(mColumns[i].origin), values.size());
    }
  }
  if (mEditMode == adEditAdd) {
    // An added row with no assigned fields is inserted with every column at its default.
    std::string sql =
        values.empty()
            ? fmt::format("INSERT INTO {} DEFAULT VALUES", QuoteName(mTable))
            : fmt::format("INSERT INTO {} ({}) VALUES ({})", QuoteName(mTable), names, marks);
    auto lease = db.PrepareNative(sql);
    db.Bind(lease, values);
    db.RunAction(lease);
    // The new rowid is needed for the read-back below and for later updates.
    row.rowid = sqlite3_last_insert_rowid(db.Handle());
  } else if (!values.empty()) {
    values.emplace_back(static_cast<double>(row.rowid));
    auto lease = db.PrepareNative(fmt::format("UPDATE {} SET {} WHERE _ROWID_ = ?{}",
                                              QuoteName(mTable), names, values.size()));
    // Row keys beyond what a Long holds still bind exactly as a Double below 2^53.
    db.Bind(lease, values);
    // Zero changed rows means the row is gone from the table.
    if (db.RunAction(lease) == 0) {
      Raise(err::kRowNotFound,
            "Row cannot be located for updating. Some values may have been changed since it was "
            "last read.");
    }
    // If the key itself was changed, the row's key follows its new value so the read-back finds
    // the row.
    if (mKeyColumn >= 0 && mChanged[static_cast<size_t>(mKeyColumn)]) {
      row.rowid = static_cast<sqlite3_int64>(AsNumber(row.values[static_cast<size_t>(mKeyColumn)]));
    }
  }
  // Read the row back: the AutoNumber key, the defaults and the stored forms become visible.
  std::string columns;
  for (const auto& c : mColumns) {
    if (!columns.empty()) columns += ", ";
    columns += QuoteName(c.origin);
  }
  auto reread = db.PrepareNative(
      fmt::format("SELECT {} FROM {} WHERE _ROWID_ = ?1", columns, QuoteName(mTable)));
  db.Bind(reread, {vb::Variant(static_cast<double>(row.rowid))});
  // If the row cannot be read back, the written values stay as they are.
  if (db.Step(reread)) {
    for (size_t i = 0; i < mColumns.size(); ++i) {
      row.values[i] = detail::ReadColumn(reread.Stmt(), static_cast<int>(i), mColumns[i]);
    }
    if (mKeyColumn >= 0) row.rowid = sqlite3_column_int64(reread.Stmt(), mKeyColumn);
  }
  mEditMode = adEditNone;
  mOriginal.clear();
  mChanged.clear();
}

void Recordset::CancelUpdate() {
  CheckOpen();
  // The added row is always the last one in mRows and mView, because AddNew stores any pending
  // edit before it appends. Cancelling the add leaves the position at EOF.
  if (mEditMode == adEditAdd) {
    mRows.pop_back();
    mView.pop_back();
    mEditMode = adEditNone;
    SetPosition(static_cast<int64_t>(mView.size()));
    mOriginal.clear();
    mChanged.clear();
    return;
  }
  // An ordinary edit is undone by restoring the snapshot taken when it began.
  if (mEditMode == adEditInProgress) CurrentRow().values = mOriginal;
  mEditMode = adEditNone;
  mOriginal.clear();
  mChanged.clear();
}

void Recordset::Delete() {
  CheckUpdatable();
  // Deleting a row that has not been inserted yet only discards it.
  if (mEditMode == adEditAdd) {
    CancelUpdate();
    return;
  }
  Row& row = CurrentRow();
  // The edit is cancelled first, so unsaved values are never written; the position does not
  // change.
  if (mEditMode == adEditInProgress) CancelUpdate();
  detail::Database& db = mConnection->Database();
  auto lease =
      db.PrepareNative(fmt::format("DELETE FROM {} WHERE _ROWID_ = ?1", QuoteName(mTable)));
  db.Bind(lease, {vb::Variant(static_cast<double>(row.rowid))});
  if (db.RunAction(lease) == 0) {
    Raise(err::kRowNotFound,
          "Row cannot be located for updating. Some values may have been changed since it was "
          "last read.");
  }
  // The row stays in mRows with a mark, so the indices held by the view stay valid. Its view entry
  // is removed, and the current-deleted state leaves the position on the next record.
  row.deleted = true;
  mView.erase(mView.begin() + static_cast<std::ptrdiff_t>(mPosition));
  mCurrentDeleted = true;
}

// ---- Filter and Find ------------------------------------------------------------------------

void Recordset::ApplyFilter() {
  detail::Criteria criteria;
  // A non-empty string filter is parsed against the columns; anything else shows every row that is
  // not deleted.
  bool filtered = mFilter.IsString() && !mFilter.GetString().empty();
  if (filtered) criteria = detail::ParseCriteria(mFilter.GetString(), mColumns);
  mView.clear();
  for (size_t i = 0; i < mRows.size(); ++i) {
    if (mRows[i]->deleted) continue;
    if (filtered && !detail::Matches(mRows[i]->values, criteria)) continue;
    mView.push_back(i);
  }
  // Position 0 is the first row, or BOF and EOF together when nothing passes.
  SetPosition(0);
}

void Recordset::SetFilter(const vb::Variant& filter) {
  CheckOpen();
  // Empty, Null, "" and the number adFilterNone all clear the filter; any other non-string is
  // refused.
  bool clear = filter.IsEmpty() || filter.IsNull() ||
               (filter.IsString() && filter.GetString().empty()) ||
               (filter.IsNumber() && filter.ToDouble() == static_cast<double>(adFilterNone));
  if (!clear && !filter.IsString()) Raise(err::kArgumentsWrong, kWrongArguments);
  SaveBeforeMove();
  if (!clear)
    detail::ParseCriteria(filter.GetString(), mColumns);  // refuse a bad criterion before changing
  mFilter = clear ? vb::Variant() : filter;
  ApplyFilter();
}

void Recordset::Find(std::string_view criteria, int32_t skipRecords,
                     SearchDirectionEnum direction) {
  CheckOpen();
  auto parsed = detail::ParseCriteria(criteria, mColumns);
  // The criteria must parse to a single group that holds a single term.
  if (parsed.size() != 1 || parsed[0].size() != 1) Raise(err::kArgumentsWrong, kWrongArguments);
  if (direction == adSearchBackward) CheckBackward();
  CheckCurrent();
  SaveBeforeMove();
  int64_t size = static_cast<int64_t>(mView.size());
  int64_t step = direction == adSearchBackward ? -1 : 1;
  // The search starts skipRecords rows away from the current one, so a skip of 0 can match the
  // current record. Example: at position 2 with a skip of 1, forward search starts at 3.
  for (int64_t p = mPosition + step * skipRecords; p >= 0 && p < size; p += step) {
    if (detail::Matches(mRows[mView[static_cast<size_t>(p)]]->values, parsed)) {
      SetPosition(p);
      return;
    }
  }
  // When nothing matches, the position goes to EOF, or to BOF when searching backward.
  SetPosition(direction == adSearchBackward ? -1 : size);
}

}  // namespace ado
