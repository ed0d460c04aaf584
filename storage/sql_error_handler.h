#pragma once
// CSQLErrorHandler: the table "ErrorHandlerScheme" of the personal database, the one place that
// reads and writes the error-handler schemes. No error handling of its own: a failure of the
// database reaches the caller.

#include <cstdint>
#include <string>

#include "platform/adodb/adodb.h"
#include "platform/vb/variant.h"

namespace brevanto {

class CSQLErrorHandler {
 public:
  // Takes the connection of the pool entry "PersonalBrevantix"; the pool's error when the entry
  // is missing.
  CSQLErrorHandler();
  ~CSQLErrorHandler();
  CSQLErrorHandler(const CSQLErrorHandler&) = delete;
  CSQLErrorHandler& operator=(const CSQLErrorHandler&) = delete;

  // One scheme as elements 0 to 7 (NameError, Header, Footer, InsertLine, BaseNumber, Step,
  // ChangeError, LabelNameError), all Empty when the first matching row has no name; Null when
  // no row matches. The name is compared without regard to case.
  vb::Variant GetRecordTable(const std::string& name);
  // All schemes, rows 0 to r-1 by columns 0 to 7 (r = rows of the table); rows without a name
  // are passed over, so the last rows may stay Empty. Null for an empty table.
  vb::Variant GetTable();
  // The names, elements 0 to r-1, filled the same way; Null for an empty table.
  vb::Variant GetListNameError();

  // The most characters a scheme name may have: the size of the column NameError.
  int32_t NameErrorSize();

  // Rewrites the first row of that name (the name takes the caller's letter case); nothing
  // when no row matches.
  void UpdateRecord(const std::string& name, const std::string& Header, const std::string& Footer,
                    int32_t InsertLine, int32_t BaseNumber, int32_t Step, int32_t ChangeError,
                    const std::string& LabelNameError);
  // A new row with only its name set. Nothing for an empty name.
  void InsertRecord(const std::string& name);
  // A new row with every column set, stored in one transaction: the whole scheme, or nothing of it
  // when a step fails (the error is raised). Nothing for an empty name.
  void InsertRecord(const std::string& name, const std::string& Header, const std::string& Footer,
                    int32_t InsertLine, int32_t BaseNumber, int32_t Step, int32_t ChangeError,
                    const std::string& LabelNameError);
  // Renames every row of the old name. Nothing when either name is empty.
  void UpdateRecordKey(const std::string& newName, const std::string& oldName);
  // Deletes every row of that name. Nothing for an empty name.
  void DeleteRecord(const std::string& name);

 private:
  ado::ConnectionPtr mConnection;
};

}  // namespace brevanto
