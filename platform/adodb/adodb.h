#pragma once
// ADO over SQLite with Jet semantics: Connection, Recordset, Fields, Command and Parameters as
// the add-in uses them on its .MDB databases.
//
// Objects are shared the way COM objects are: a Connection lives as long as the last reference
// (the pool entry, a table class, a recordset or a command) holds it, and closes its database
// file when it goes. Recordsets read all their rows into memory when they open; an updatable
// recordset over one table writes each row back by that table's row key.
//
// Jet semantics kept by this layer:
// - text compares and sorts without regard to case in every text column of a table created
//   through Connection::Execute ("CREATE TABLE" in Jet's DDL): dictionary order ("École" among
//   the E's), equal when the texts differ in letter case alone; Filter and Find compare alike;
// - Yes/No columns hold -1 and 0; Yes, No, True and False are understood in SQL;
// - COUNTER columns are AutoNumber keys; foreign keys are enforced, with cascades as declared;
// - memo columns hold any bytes (NUL bytes included) and give them back unchanged;
// - TEXT(n) holds at most n characters (n at most 255); a longer value is refused;
// - Jet's SQL shapes that SQLite writes otherwise are translated (see jet_sql.h). Values reach
//   SQL only as parameters.
// Errors are vb::Error with ADO's numbers and Jet-like descriptions.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vb/variant.h"

namespace ado {

enum CursorLocationEnum : int32_t { adUseServer = 2, adUseClient = 3 };
enum ObjectStateEnum : int32_t { adStateClosed = 0, adStateOpen = 1 };
enum CursorTypeEnum : int32_t {
  adOpenUnspecified = -1,
  adOpenForwardOnly = 0,
  adOpenKeyset = 1,
  adOpenDynamic = 2,
  adOpenStatic = 3,
};
enum LockTypeEnum : int32_t {
  adLockUnspecified = -1,
  adLockReadOnly = 1,
  adLockPessimistic = 2,
  adLockOptimistic = 3,
  adLockBatchOptimistic = 4,
};
enum CommandTypeEnum : int32_t {
  adCmdUnspecified = -1,
  adCmdText = 1,
  adCmdTable = 2,
  adCmdStoredProc = 4,
  adCmdUnknown = 8,
  adCmdTableDirect = 512,
};
enum ExecuteOptionEnum : int32_t { adOptionUnspecified = -1, adExecuteNoRecords = 128 };
enum DataTypeEnum : int32_t {
  adEmpty = 0,
  adSmallInt = 2,
  adInteger = 3,
  adSingle = 4,
  adDouble = 5,
  adCurrency = 6,
  adDate = 7,
  adBSTR = 8,
  adBoolean = 11,
  adVariant = 12,
  adUnsignedTinyInt = 17,
  adBigInt = 20,
  adBinary = 128,
  adChar = 129,
  adWChar = 130,
  adVarChar = 200,
  adLongVarChar = 201,
  adVarWChar = 202,
  adLongVarWChar = 203,
  adVarBinary = 204,
  adLongVarBinary = 205,
};
enum ParameterDirectionEnum : int32_t {
  adParamUnknown = 0,
  adParamInput = 1,
  adParamOutput = 2,
  adParamInputOutput = 3,
  adParamReturnValue = 4,
};
enum FilterGroupEnum : int32_t { adFilterNone = 0 };
enum SearchDirectionEnum : int32_t { adSearchForward = 1, adSearchBackward = -1 };
enum EditModeEnum : int32_t { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2 };
enum PositionEnum : int32_t { adPosUnknown = -1, adPosBOF = -2, adPosEOF = -3 };

// The error numbers this layer raises (the provider's own failures use kErrProvider).
namespace err {
inline constexpr int32_t kProvider = -2147467259;          // E_FAIL: Jet's own errors
inline constexpr int32_t kNoCurrentRecord = 3021;          // BOF or EOF, or record deleted
inline constexpr int32_t kNotSupported = 3251;             // e.g. updating a read-only recordset
inline constexpr int32_t kItemNotFound = 3265;             // no such field, parameter, property
inline constexpr int32_t kArgumentsWrong = 3001;           // arguments of the wrong type or range
inline constexpr int32_t kNotAllowedInContext = 3219;      // e.g. closing during an edit
inline constexpr int32_t kObjectClosed = 3704;             // object is closed
inline constexpr int32_t kObjectOpen = 3705;               // object is open
inline constexpr int32_t kProviderNotFound = 3706;         // unknown provider
inline constexpr int32_t kNoActiveConnection = 3709;       // no open connection
inline constexpr int32_t kNoTransaction = -2147168242;     // commit/rollback without begin
inline constexpr int32_t kMissingParameter = -2147217904;  // no value for a parameter
inline constexpr int32_t kSyntax = -2147217900;            // SQL the engine cannot read
inline constexpr int32_t kMultipleStep = -2147217887;      // a value the field does not take
inline constexpr int32_t kRowNotFound = -2147217864;       // row gone before it was written
inline constexpr int32_t kBackwardFetch = -2147217884;     // forward-only moved backward
// The description of kProvider while another program holds what is to be changed.
inline constexpr std::string_view kLocked = "Could not update; currently locked.";
}  // namespace err

class Connection;
class Recordset;
class Command;
class Parameter;
using ConnectionPtr = std::shared_ptr<Connection>;
using RecordsetPtr = std::shared_ptr<Recordset>;
using CommandPtr = std::shared_ptr<Command>;
using ParameterPtr = std::shared_ptr<Parameter>;

namespace detail {
class Database;
struct ColumnInfo;
}  // namespace detail

// One dynamic property of a connection (Properties("Data Source")).
struct Property {
  std::string Name;
  vb::Variant Value;
};

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // "Microsoft.Jet.OLEDB.4.0" is the provider; another name fails at Open.
  const std::string& Provider() const { return mProvider; }
  void SetProvider(std::string provider);
  // "Provider=...;Data Source=...;" as ADO writes it; read back with the current values.
  std::string ConnectionString() const;
  void SetConnectionString(std::string_view connectionString);
  // "Data Source", "User ID", "Password", "Mode" and the Jet OLEDB properties; error 3265 for a
  // name the provider does not have.
  Property& Properties(std::string_view name);
  CursorLocationEnum CursorLocation() const { return mCursorLocation; }
  void SetCursorLocation(CursorLocationEnum location) { mCursorLocation = location; }
  ObjectStateEnum State() const;

  // Opens the file named by Data Source (or by the connection string given). A missing file or
  // one that is not a database fails here with a description naming the file; no file is ever
  // created.
  void Open(std::string_view connectionString = {}, std::string_view userId = {},
            std::string_view password = {}, int32_t options = adOptionUnspecified);
  void Close();

  // Runs one statement. A statement that returns rows gives an open, read-only recordset;
  // any other gives a closed one (or nullptr with adExecuteNoRecords).
  RecordsetPtr Execute(std::string_view commandText, int32_t* recordsAffected = nullptr,
                       int32_t options = adOptionUnspecified);

  // Transactions nest (as Jet's do); BeginTrans returns the new level, from 1. The outermost one
  // holds the file for writing from its start, as Jet's locks of a transaction that writes do:
  // while another program's transaction holds it, BeginTrans waits up to two seconds and then
  // fails with err::kLocked.
  int32_t BeginTrans();
  int32_t TransactionLevel() const { return mTransactionLevel; }
  void CommitTrans();
  void RollbackTrans();

  detail::Database& Database();  // the open database; error 3704 when closed

 private:
  std::string mProvider = "Microsoft.Jet.OLEDB.4.0";
  CursorLocationEnum mCursorLocation = adUseServer;
  std::vector<Property> mProperties;
  std::unique_ptr<detail::Database> mDatabase;
  int32_t mTransactionLevel = 0;
};

// Creates a new, empty database file for Jet DDL to fill; the stand-in of the catalog's Create.
// Fails when the file exists already.
void CreateDatabase(const std::string& path);

class Field {
 public:
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

  const std::string& Name() const;
  DataTypeEnum Type() const;
  int32_t DefinedSize() const;
  int32_t ActualSize() const;
  // The value in the current record (Null as vb::Null); error 3021 without a current record.
  const vb::Variant& Value() const;
  // Writes into the current record's edit buffer; Update stores it.
  void SetValue(const vb::Variant& value);
  Field& operator=(const vb::Variant& value) {
    SetValue(value);
    return *this;
  }
  // The value as it was read from the database (before edits of the current record).
  const vb::Variant& OriginalValue() const;

 private:
  friend class Recordset;
  Field(Recordset& owner, size_t column) : mOwner(owner), mColumn(column) {}
  Recordset& mOwner;
  size_t mColumn;
};

class Fields {
 public:
  int32_t Count() const;
  Field& Item(int32_t index);          // from 0; error 3265 out of range
  Field& Item(std::string_view name);  // without regard to case; error 3265 when absent
  Field& operator()(int32_t index) { return Item(index); }
  Field& operator()(std::string_view name) { return Item(name); }

 private:
  friend class Recordset;
  std::vector<std::unique_ptr<Field>> mItems;
};

class Recordset : public std::enable_shared_from_this<Recordset> {
 public:
  Recordset();
  ~Recordset();
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  const ConnectionPtr& ActiveConnection() const { return mConnection; }
  void SetActiveConnection(ConnectionPtr connection);
  CursorTypeEnum CursorType() const { return mCursorType; }
  void SetCursorType(CursorTypeEnum cursorType);
  LockTypeEnum LockType() const { return mLockType; }
  void SetLockType(LockTypeEnum lockType);
  CursorLocationEnum CursorLocation() const { return mCursorLocation; }
  void SetCursorLocation(CursorLocationEnum location);
  // The most rows an Open reads (0, the default, for all of them); error 3705 while open.
  int32_t MaxRecords() const { return mMaxRecords; }
  void SetMaxRecords(int32_t maxRecords);
  const std::string& Source() const { return mSource; }
  void SetSource(std::string source);
  ObjectStateEnum State() const { return mOpen ? adStateOpen : adStateClosed; }

  // Source is SQL text or a table name (adCmdTable, or a bare name with options unspecified).
  // Arguments left out take the properties set before.
  void Open(std::string_view source = {}, ConnectionPtr connection = nullptr,
            CursorTypeEnum cursorType = adOpenUnspecified,
            LockTypeEnum lockType = adLockUnspecified, int32_t options = adCmdUnspecified);
  // Opens the rows of a command with the values of its Parameters collection (Open with a
  // Command as its source), on the command's connection; updatable like a text source.
  void Open(const CommandPtr& command, CursorTypeEnum cursorType = adOpenUnspecified,
            LockTypeEnum lockType = adLockUnspecified);
  // Error 3219 while an edit is pending (Update or CancelUpdate first).
  void Close();
  // Reads the rows again with the same source and parameter values; the filter stays.
  void Requery();

  bool Bof() const;
  bool Eof() const;
  void MoveFirst();
  void MoveLast();
  void MoveNext();
  void MovePrevious();
  void Move(int32_t records);
  // The exact number of records (under the filter); deleted records are not counted.
  int32_t RecordCount() const;
  // 1-based position of the current record, or adPosBOF / adPosEOF / adPosUnknown.
  int32_t AbsolutePosition() const;
  void SetAbsolutePosition(int32_t position);

  ::ado::Fields& GetFields();
  Field& Fields(int32_t index) { return GetFields().Item(index); }
  Field& Fields(std::string_view name) { return GetFields().Item(name); }

  EditModeEnum EditMode() const;
  void AddNew();
  // Stores the edit buffer of the current record. For a new record the AutoNumber key and the
  // column defaults are readable afterwards.
  void Update();
  void CancelUpdate();
  // Deletes the current record from its table at once.
  void Delete();

  // Criterion "Field op value" (=, <>, <, >, <=, >=, LIKE); the value a number, 'text' or
  // "text". Searches from the current record (skipping skipRecords); ends at EOF (or BOF
  // backwards) when nothing matches.
  void Find(std::string_view criteria, int32_t skipRecords = 0,
            SearchDirectionEnum direction = adSearchForward);
  // A criteria text ("lvl = 2", clauses joined by AND / OR), or "" / adFilterNone to clear.
  const vb::Variant& Filter() const { return mFilter; }
  void SetFilter(const vb::Variant& filter);

 private:
  friend class Field;
  friend class Fields;
  friend class Connection;
  friend class Command;
  struct Row;

  void OpenStatement(std::string_view sql, const std::vector<vb::Variant>& values);
  void PrepareOpen(CursorTypeEnum cursorType, LockTypeEnum lockType);
  void CheckOpen() const;
  void CheckCurrent() const;
  void CheckUpdatable() const;
  void CheckBackward() const;
  void SaveBeforeMove();
  void ApplyFilter();
  void SetPosition(int64_t position);
  Row& CurrentRow();
  const Row& CurrentRow() const;
  const vb::Variant& CellValue(size_t column) const;
  void SetCellValue(size_t column, const vb::Variant& value);
  const vb::Variant& CellOriginal(size_t column) const;
  vb::Variant StoredValue(size_t column, const vb::Variant& value) const;

  ConnectionPtr mConnection;
  CursorTypeEnum mCursorType = adOpenForwardOnly;
  LockTypeEnum mLockType = adLockReadOnly;
  CursorLocationEnum mCursorLocation = adUseServer;
  int32_t mMaxRecords = 0;
  std::string mSource;
  bool mOpen = false;

  // What the last Open ran, for Requery.
  std::string mSql;
  std::vector<vb::Variant> mValues;
  int32_t mRecordsAffected = 0;  // of an action query run by Open or Execute

  std::vector<detail::ColumnInfo> mColumns;
  std::vector<std::unique_ptr<Row>> mRows;  // every row read or added, deleted ones marked
  std::vector<size_t> mView;                // rows under the filter, in order
  int64_t mPosition = 0;                    // index into mView; -1 is BOF, size() is EOF
  bool mCurrentDeleted = false;             // the current record was deleted and not left yet
  EditModeEnum mEditMode = adEditNone;
  std::vector<vb::Variant> mOriginal;  // the current record as read, while it is edited
  std::vector<bool> mChanged;          // fields written since the edit began
  vb::Variant mFilter;
  ::ado::Fields mFields;

  // Where updates go: the one table the columns come from, and the row key.
  std::string mTable;
  bool mHiddenRowId = false;  // column 0 of each row is the row key, not a field
  int mKeyColumn = -1;        // the column holding the row key
};

class Parameter {
 public:
  Parameter(std::string name = {}, DataTypeEnum type = adEmpty,
            ParameterDirectionEnum direction = adParamInput, int32_t size = 0,
            vb::Variant value = {})
      : Name(std::move(name)),
        Type(type),
        Direction(direction),
        Size(size),
        Value(std::move(value)) {}
  std::string Name;
  DataTypeEnum Type;
  ParameterDirectionEnum Direction;
  int32_t Size;
  vb::Variant Value;
};

class Parameters {
 public:
  // Reads the names from the command text when none were appended.
  int32_t Count();
  Parameter& Item(int32_t index);          // from 0; error 3265 out of range
  Parameter& Item(std::string_view name);  // names compared without regard to case
  Parameter& operator()(int32_t index) { return Item(index); }
  Parameter& operator()(std::string_view name) { return Item(name); }
  void Append(ParameterPtr parameter);
  void Delete(std::string_view name);
  // Reads the parameter names from the command text, in the order each first occurs.
  void Refresh();

 private:
  friend class Command;
  Command* mCommand = nullptr;
  bool mDerived = false;  // filled from the command text rather than by Append
  std::vector<ParameterPtr> mItems;
};

class Command : public std::enable_shared_from_this<Command> {
 public:
  Command();
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  const ConnectionPtr& ActiveConnection() const { return mConnection; }
  void SetActiveConnection(ConnectionPtr connection) { mConnection = std::move(connection); }
  const std::string& CommandText() const { return mText; }
  void SetCommandText(std::string text);
  CommandTypeEnum CommandType() const { return mType; }
  void SetCommandType(CommandTypeEnum type) { mType = type; }
  // Every statement is prepared once and kept per connection whatever this says.
  bool Prepared() const { return mPrepared; }
  void SetPrepared(bool prepared) { mPrepared = prepared; }

  ::ado::Parameters& GetParameters();
  Parameter& Parameters(std::string_view name) { return GetParameters().Item(name); }
  Parameter& Parameters(int32_t index) { return GetParameters().Item(index); }
  ParameterPtr CreateParameter(std::string name = {}, DataTypeEnum type = adEmpty,
                               ParameterDirectionEnum direction = adParamInput, int32_t size = 0,
                               vb::Variant value = {}) const;

  // Runs with the values of the Parameters collection. Appended parameters bind to the text's
  // parameters by name when every name matches one there, otherwise in the order appended.
  RecordsetPtr Execute(int32_t* recordsAffected = nullptr, int32_t options = adOptionUnspecified);
  // Runs with positional values: one value, or a vb::Array of values, bound in the order in
  // which each @name first occurs in the text.
  RecordsetPtr Execute(const vb::Variant& parameters, int32_t* recordsAffected = nullptr,
                       int32_t options = adOptionUnspecified);
  RecordsetPtr Execute(const std::vector<vb::Variant>& parameters,
                       int32_t* recordsAffected = nullptr, int32_t options = adOptionUnspecified);

 private:
  friend class Parameters;
  friend class Recordset;
  // The values of the Parameters collection, in the order the text's parameters take them.
  std::vector<vb::Variant> ParameterValues();
  ConnectionPtr mConnection;
  std::string mText;
  CommandTypeEnum mType = adCmdUnknown;
  bool mPrepared = false;
  ::ado::Parameters mParameters;
};

}  // namespace ado
