#include "storage/personal_tables.h"

#include "platform/vb/error.h"
#include "storage/connection_mdb.h"
#include "storage/globals.h"

namespace brevanto::personal {

ado::ConnectionPtr PersonalConnection() {
  if (!gConnectionMDBs) vb::Raise(vb::err::kObjectVariableNotSet);
  return gConnectionMDBs->item(kPersonalConnectName)->mConnectMDB();
}

namespace {

ado::CommandPtr MakeCommand(const ado::ConnectionPtr& connection, const std::string& sql,
                            const Parameters& parameters) {
  auto command = std::make_shared<ado::Command>();
  command->SetActiveConnection(connection);
  command->SetCommandType(ado::adCmdText);
  command->SetPrepared(true);
  command->SetCommandText(sql);
  for (const auto& [name, value] : parameters) command->Parameters(name).Value = value;
  return command;
}

}  // namespace

void RaiseNamingTheFile(const ado::ConnectionPtr& connection, const vb::Error& failure) {
  std::string file;
  try {
    if (connection) file = connection->Properties("Data Source").Value.ToString();
  } catch (const vb::Error&) {
  }
  if (file.empty() || failure.Description().find(file) != std::string::npos) throw failure;
  throw vb::Error(failure.Number(),
                  failure.Description() + " (in the personal database '" + file + "')",
                  failure.Source());
}

ado::RecordsetPtr OpenQuery(const ado::ConnectionPtr& connection, const std::string& sql,
                            const Parameters& parameters, ado::CursorTypeEnum cursorType,
                            ado::LockTypeEnum lockType) {
  auto rs = std::make_shared<ado::Recordset>();
  try {
    if (parameters.empty()) {
      rs->Open(sql, connection, cursorType, lockType, ado::adCmdUnspecified);
    } else {
      rs->Open(MakeCommand(connection, sql, parameters), cursorType, lockType);
    }
  } catch (const vb::Error& e) {
    RaiseNamingTheFile(connection, e);
  }
  return rs;
}

void RunCommand(const ado::ConnectionPtr& connection, const std::string& sql,
                const Parameters& parameters) {
  try {
    MakeCommand(connection, sql, parameters)->Execute(nullptr, ado::adOptionUnspecified);
  } catch (const vb::Error& e) {
    RaiseNamingTheFile(connection, e);
  }
}

bool IsBlank(const vb::Variant& value) {
  return value.IsEmpty() || value.IsNull() || (value.IsString() && value.GetString().empty());
}

void Release(ado::ConnectionPtr& connection) noexcept {
  try {
    connection.reset();
  } catch (...) {
  }
}

}  // namespace brevanto::personal
