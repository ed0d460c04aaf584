#include "storage/sql_error_handler.h"

#include "platform/vb/strings.h"
#include "storage/personal_tables.h"

namespace brevanto {

namespace {
constexpr int32_t kColumns = 8;
}  // namespace

using personal::IsBlank;
using personal::OpenQuery;
using personal::RunCommand;

CSQLErrorHandler::CSQLErrorHandler() : mConnection(personal::PersonalConnection()) {}

CSQLErrorHandler::~CSQLErrorHandler() {
  personal::Release(mConnection);
}

vb::Variant CSQLErrorHandler::GetRecordTable(const std::string& name) {
  auto rs = OpenQuery(mConnection,
                      "SELECT ErrorHandlerScheme.* FROM ErrorHandlerScheme WHERE (NameError = "
                      "@NameError)",
                      {{"@NameError", name}});
  vb::Variant result = vb::Null;
  if (rs->RecordCount() > 0) {
    rs->MoveFirst();
    vb::Array scheme(0, kColumns - 1);
    if (!IsBlank(rs->Fields("NameError").Value())) {
      for (int32_t k = 0; k < kColumns; ++k) scheme(k) = rs->Fields(k).Value();
    }
    result = vb::Variant(std::move(scheme));
  }
  rs->Close();
  return result;
}

vb::Variant CSQLErrorHandler::GetTable() {
  auto rs = OpenQuery(mConnection, "SELECT ErrorHandlerScheme.* FROM ErrorHandlerScheme");
  vb::Variant result = vb::Null;
  const int32_t rows = rs->RecordCount();
  if (rows > 0) {
    vb::Array table(0, rows - 1, 0, kColumns - 1);
    int32_t next = 0;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
      if (IsBlank(rs->Fields("NameError").Value())) continue;
      for (int32_t k = 0; k < kColumns; ++k) table(next, k) = rs->Fields(k).Value();
      ++next;
    }
    result = vb::Variant(std::move(table));
  }
  rs->Close();
  return result;
}

vb::Variant CSQLErrorHandler::GetListNameError() {
  auto rs = OpenQuery(mConnection, "SELECT ErrorHandlerScheme.NameError FROM ErrorHandlerScheme");
  vb::Variant result = vb::Null;
  const int32_t rows = rs->RecordCount();
  if (rows > 0) {
    vb::Array names(0, rows - 1);
    int32_t next = 0;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
      const vb::Variant& value = rs->Fields(0).Value();
      if (!IsBlank(value)) names(next++) = value;
    }
    result = vb::Variant(std::move(names));
  }
  rs->Close();
  return result;
}

int32_t CSQLErrorHandler::NameErrorSize() {
  auto rs = OpenQuery(mConnection, "SELECT ErrorHandlerScheme.NameError FROM ErrorHandlerScheme");
  const int32_t size = rs->Fields(0).DefinedSize();
  rs->Close();
  return size;
}

void CSQLErrorHandler::UpdateRecord(const std::string& name, const std::string& Header,
                                    const std::string& Footer, int32_t InsertLine,
                                    int32_t BaseNumber, int32_t Step, int32_t ChangeError,
                                    const std::string& LabelNameError) {
  auto rs = OpenQuery(mConnection,
                      "SELECT ErrorHandlerScheme.* From ErrorHandlerScheme WHERE "
                      "(ErrorHandlerScheme.NameError= @NameError)",
                      {{"@NameError", name}}, ado::adOpenDynamic, ado::adLockOptimistic);
  if (!rs->Eof()) {
    const vb::Variant& current = rs->Fields("NameError").Value();
    if (current.IsString() && vb::EqualsNoCase(current.GetString(), name)) {
      rs->Fields("NameError") = name;
      rs->Fields("Header") = Header;
      rs->Fields("Footer") = Footer;
      rs->Fields("InsertLine") = InsertLine;
      rs->Fields("BaseNumber") = BaseNumber;
      rs->Fields("Step") = Step;
      rs->Fields("ChangeError") = ChangeError;
      rs->Fields("LabelNameError") = LabelNameError;
      try {
        rs->Update();
      } catch (const vb::Error& e) {
        personal::RaiseNamingTheFile(mConnection, e);
      }
    }
  }
  rs->Close();
}

void CSQLErrorHandler::InsertRecord(const std::string& name) {
  if (name.empty()) return;
  RunCommand(mConnection, "INSERT INTO ErrorHandlerScheme (NameError) VALUES (@NameError)",
             {{"@NameError", name}});
}

void CSQLErrorHandler::InsertRecord(const std::string& name, const std::string& Header,
                                    const std::string& Footer, int32_t InsertLine,
                                    int32_t BaseNumber, int32_t Step, int32_t ChangeError,
                                    const std::string& LabelNameError) {
  if (name.empty()) return;
  try {
    mConnection->BeginTrans();
  } catch (const vb::Error& e) {
    personal::RaiseNamingTheFile(mConnection, e);
  }
  try {
    InsertRecord(name);
    UpdateRecord(name, Header, Footer, InsertLine, BaseNumber, Step, ChangeError, LabelNameError);
    mConnection->CommitTrans();
  } catch (const vb::Error& e) {
    try {
      mConnection->RollbackTrans();
    } catch (const vb::Error&) {
    }
    personal::RaiseNamingTheFile(mConnection, e);
  }
}

void CSQLErrorHandler::UpdateRecordKey(const std::string& newName, const std::string& oldName) {
  if (newName.empty() || oldName.empty()) return;
  RunCommand(mConnection,
             "UPDATE ErrorHandlerScheme SET ErrorHandlerScheme.NameError = @NameError "
             "WHERE (ErrorHandlerScheme.NameError=@NameErrorWhere)",
             {{"@NameError", newName}, {"@NameErrorWhere", oldName}});
}

void CSQLErrorHandler::DeleteRecord(const std::string& name) {
  if (name.empty()) return;
  RunCommand(mConnection,
             "DELETE ErrorHandlerScheme.NameError From ErrorHandlerScheme "
             "WHERE (ErrorHandlerScheme.NameError=@NameError)",
             {{"@NameError", name}});
}

}  // namespace brevanto
