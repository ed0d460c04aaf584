#pragma once
// Readers of the vocabulary tables of the personal database: CSQLControlType ("ControlType":
// the naming prefix of a control class), CSQLDataType ("MemberType": the data types with the
// prefixes of their member variables) and CSQLFormating ("FormatText": the keywords around which
// the formatter puts blank lines). No error handling of their own: a failure of the database
// reaches the caller.

#include <string>

#include "platform/adodb/adodb.h"
#include "platform/vb/variant.h"

namespace brevanto {

class CSQLControlType {
 public:
  // Takes the connection of the pool entry "PersonalBrevantix"; the pool's error when the entry
  // is missing.
  CSQLControlType();
  ~CSQLControlType();
  CSQLControlType(const CSQLControlType&) = delete;
  CSQLControlType& operator=(const CSQLControlType&) = delete;

  // The prefix of the first enabled row of the control class; "" when the name is empty (no
  // query then), when there is no such row, or when its prefix is empty.
  std::string GetPrefixControl(const vb::Variant& Name);

 private:
  ado::ConnectionPtr mConnection;
};

class CSQLDataType {
 public:
  CSQLDataType();
  ~CSQLDataType();
  CSQLDataType(const CSQLDataType&) = delete;
  CSQLDataType& operator=(const CSQLDataType&) = delete;

  // The type names in name order, elements 0 to r-1, or 0 to r with `First` at 0 when it is
  // not empty; a row without a name takes no element, so the last may stay Empty. Null when
  // the table has no row, also when `First` is given.
  vb::Variant GetAllType(const vb::Variant& First);
  // The same as rows of (name, prefix); row 0 is (First, "") when `First` is not empty.
  vb::Variant GetAllTypeMemberVariable(const vb::Variant& First);

 private:
  ado::ConnectionPtr mConnection;
};

class CSQLFormating {
 public:
  CSQLFormating();
  ~CSQLFormating();
  CSQLFormating(const CSQLFormating&) = delete;
  CSQLFormating& operator=(const CSQLFormating&) = delete;

  // Rows 0 to r-1 by columns KeyWords, Enabled, Before, After, in table order; rows without a
  // keyword take no row, so the last rows may stay Empty. Null when the table has no row.
  vb::Variant GetTable();

 private:
  ado::ConnectionPtr mConnection;
};

}  // namespace brevanto
