/*
 * Splits Jet statement scripts and runs them. SplitSqlScript walks the text one character at a
 * time and tracks only the quote or bracket that is open. Because of that, semicolons and "--"
 * inside text or names stay part of the statement. RunSqlScript executes the statements inside one
 * transaction. BuildDatabase runs script files in turn on a new database file kept under a
 * temporary name.
 */
#include "platform/adodb/sql_script.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/vb/error.h"

namespace ado {

std::vector<std::string> SplitSqlScript(std::string_view script) {
  std::vector<std::string> statements;
  std::string current;
  char quote = 0;  // the quote or bracket that is open, 0 outside
  // The statement is trimmed of spaces, tabs and line breaks at both ends. A statement that is
  // only whitespace, such as one left by a comment, is dropped.
  auto finish = [&] {
    if (current.find_first_not_of(" \t\r\n") != std::string::npos) {
      size_t first = current.find_first_not_of(" \t\r\n");
      size_t last = current.find_last_not_of(" \t\r\n");
      statements.push_back(current.substr(first, last - first + 1));
    }
    current.clear();
  };
  for (size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    if (quote != 0) {
      // CR LF, a lone CR and a lone LF each count as one line break. In text each becomes CR LF,
      // and inside brackets each becomes a space. An unclosed quote keeps everything after it,
      // semicolons included, in one statement.
      if (c == '\r' || c == '\n') {
        if (c == '\r' && i + 1 < script.size() && script[i + 1] == '\n') ++i;
        current += quote == ']' ? " " : "\r\n";
        continue;
      }
      current += c;
      // In 'it''s', the second quote closes the text. The third quote, read outside, then opens it
      // again, so the whole literal stays together.
      if (c == quote) quote = 0;  // a doubled quote closes and opens again
      continue;
    }
    if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
      while (i < script.size() && script[i] != '\n') ++i;
      current += '\n';
      continue;
    }
    if (c == ';') {
      finish();
      continue;
    }
    if (c == '\'' || c == '"') quote = c;
    if (c == '[') quote = ']';
    current += c;
  }
  finish();
  return statements;
}

void RunSqlScript(Connection& connection, std::string_view script) {
  const std::vector<std::string> statements = SplitSqlScript(script);
  connection.BeginTrans();
  try {
    for (const std::string& statement : statements) {
      try {
        // Each statement is executed as is, and the statements run in script order.
        connection.Execute(statement);
      } catch (const vb::Error& e) {
        // Only the first 200 characters of the statement are added, which keeps the error short.
        throw vb::Error(e.Number(), e.Description() + "\nin: " + statement.substr(0, 200),
                        e.Source());
      }
    }
  } catch (...) {
    // The catch covers every exception, so the transaction is always rolled back before the error
    // goes on.
    connection.RollbackTrans();
    throw;
  }
  connection.CommitTrans();
}

void BuildDatabase(const std::string& path, const std::vector<std::string>& scriptFiles) {
  namespace fs = std::filesystem;
  // The file is built under this name and only takes the final name once every script has run.
  const std::string building = path + ".building";
  std::error_code ignored;
  // A file left by an earlier failed build is removed first, and failure to remove it is ignored.
  fs::remove(building, ignored);
  CreateDatabase(building);
  try {
    auto connection = std::make_shared<Connection>();
    connection->SetProvider("Microsoft.Jet.OLEDB.4.0");
    connection->Properties("Data Source").Value = building;
    connection->Open();
    for (const std::string& file : scriptFiles) {
      std::ifstream in(file, std::ios::binary);
      // The raise happens inside the try, so a missing script file also removes the partly built
      // database.
      if (!in) vb::Raise(vb::err::kFileNotFound, "File not found: " + file);
      const std::string script{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
      try {
        RunSqlScript(*connection, script);
      } catch (const vb::Error& e) {
        // The file name is put before the description, which already names the statement.
        throw vb::Error(e.Number(), file + ": " + e.Description(), e.Source());
      }
    }
    // The connection is closed before the rename so that the file is no longer held open.
    connection->Close();
  } catch (...) {
    fs::remove(building, ignored);
    throw;
  }
  // std::filesystem::rename replaces an existing file at `path`.
  fs::rename(building, path);
}

}  // namespace ado
