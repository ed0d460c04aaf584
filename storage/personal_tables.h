#pragma once
// What the table classes of the personal database share: the connection they take from the pool
// when they are created, and the queries and commands they run on it. Names from the user or
// from code reach the SQL only as parameters.

#include <string>
#include <utility>
#include <vector>

#include "platform/adodb/adodb.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

namespace brevanto::personal {

using Parameters = std::vector<std::pair<std::string, vb::Variant>>;

// The connection of the pool entry "PersonalBrevantix"; the pool's error when it is missing.
ado::ConnectionPtr PersonalConnection();

// Opens a recordset on the query with its named parameters.
ado::RecordsetPtr OpenQuery(const ado::ConnectionPtr& connection, const std::string& sql,
                            const Parameters& parameters = {},
                            ado::CursorTypeEnum cursorType = ado::adOpenStatic,
                            ado::LockTypeEnum lockType = ado::adLockOptimistic);

// A failure of the personal database with its file named beside the engine's words, which name
// only the table or the column: the same number and source, raised again.
[[noreturn]] void RaiseNamingTheFile(const ado::ConnectionPtr& connection,
                                     const vb::Error& failure);

// Runs a prepared text command once with its named parameters.
void RunCommand(const ado::ConnectionPtr& connection, const std::string& sql,
                const Parameters& parameters);

// A field value that holds no text: Empty, Null or "".
bool IsBlank(const vb::Variant& value);

// Releases a connection reference, ignoring any error, as the classes do when they go.
void Release(ado::ConnectionPtr& connection) noexcept;

}  // namespace brevanto::personal
