#pragma once
// Scripts of Jet statements, the form in which the shipped databases are kept in the repository:
// statements end with ";", "--" starts a comment that runs to the end of the line, and a line
// break inside quoted text ('...' or "...") is stored as CR LF, the line break of code and of
// rich text, whatever line breaks the script file itself uses.

#include <string>
#include <string_view>
#include <vector>

#include "platform/adodb/adodb.h"

namespace ado {

// The statements of a script in order, without comments and without the closing ";".
std::vector<std::string> SplitSqlScript(std::string_view script);

// Runs every statement of the script on the connection, in one transaction: a script that fails
// part way leaves nothing of itself behind. The error names the statement that failed.
void RunSqlScript(Connection& connection, std::string_view script);

// Creates the database file `path` and runs the script files on it in order. Built under a
// temporary name and renamed at the end, so that a failed build leaves no half database; an
// existing file of that name is replaced.
void BuildDatabase(const std::string& path, const std::vector<std::string>& scriptFiles);

}  // namespace ado
