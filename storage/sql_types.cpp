/*
 * Implements three readers of the personal database. Each class takes a connection from the
 * personal pool entry in its constructor and hands it back through personal::Release in its
 * destructor. Each method opens one query through OpenQuery, copies the values into a string or
 * into a zero-based vb::Array sized from the record count, and closes the recordset before
 * returning. A row with a blank key takes no array index, so its slot moves to the end and stays
 * Empty.
 */
#include "storage/sql_types.h"

#include "storage/personal_tables.h"

namespace brevanto {

using personal::IsBlank;
using personal::OpenQuery;

// The connection is taken once and used by every call on this object.
CSQLControlType::CSQLControlType() : mConnection(personal::PersonalConnection()) {}
CSQLControlType::~CSQLControlType() {
  personal::Release(mConnection);
}

std::string CSQLControlType::GetPrefixControl(const vb::Variant& Name) {
  // This returns before any query, so a blank name answers '' even when the table is missing.
  if (IsBlank(Name)) return std::string();
  // The class name comes from the designer, that is from code anyone may have written: it is
  // a parameter, never part of the text.
  auto rs = OpenQuery(mConnection,
                      "SELECT Name, Prefix From ControlType WHERE ((ControlType.Name=@Name) AND "
                      "(ControlType.Enable=Yes))",
                      {{"@Name", Name.ToString()}});
  std::string prefix;
  // Only the first enabled match counts; any later row of the same name is ignored.
  if (!rs->Eof()) {
    const vb::Variant& value = rs->Fields("Prefix").Value();
    if (!IsBlank(value)) prefix = value.ToString();
  }
  rs->Close();
  return prefix;
}

CSQLDataType::CSQLDataType() : mConnection(personal::PersonalConnection()) {}
CSQLDataType::~CSQLDataType() {
  personal::Release(mConnection);
}

vb::Variant CSQLDataType::GetAllType(const vb::Variant& First) {
  auto rs = OpenQuery(mConnection, "SELECT Name From MemberType ORDER BY MemberType.Name");
  vb::Variant result = vb::Null;
  const int32_t rows = rs->RecordCount();
  if (rows > 0) {
    const bool head = !IsBlank(First);
    // The upper bound is rows-1, or rows when First takes slot 0: three rows and '(None)' give
    // bounds 0 to 3.
    vb::Array types(0, head ? rows : rows - 1);
    int32_t next = 0;
    // First goes in before the loop, so the names from the query follow it in their sorted order.
    if (head) types(next++) = First;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
      const vb::Variant& name = rs->Fields("Name").Value();
      // A blank name leaves next where it was, so the unused slot ends up last and stays Empty.
      if (!IsBlank(name)) types(next++) = name;
    }
    result = vb::Variant(std::move(types));
  }
  rs->Close();
  return result;
}

vb::Variant CSQLDataType::GetAllTypeMemberVariable(const vb::Variant& First) {
  auto rs = OpenQuery(mConnection, "SELECT Name, Prefix From MemberType ORDER BY MemberType.Name");
  vb::Variant result = vb::Null;
  const int32_t rows = rs->RecordCount();
  if (rows > 0) {
    const bool head = !IsBlank(First);
    // The second dimension is 0 to 1: the name in column 0, the prefix in column 1.
    vb::Array types(0, head ? rows : rows - 1, 0, 1);
    int32_t next = 0;
    if (head) {
      types(next, 0) = First;
      // The first entry's prefix is '', whereas a Prefix missing in the table is copied as Null.
      types(next, 1) = std::string();
      ++next;
    }
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
      const vb::Variant& name = rs->Fields("Name").Value();
      if (IsBlank(name)) continue;
      types(next, 0) = name;
      types(next, 1) = rs->Fields("Prefix").Value();
      ++next;
    }
    result = vb::Variant(std::move(types));
  }
  rs->Close();
  return result;
}

CSQLFormating::CSQLFormating() : mConnection(personal::PersonalConnection()) {}
CSQLFormating::~CSQLFormating() {
  personal::Release(mConnection);
}

vb::Variant CSQLFormating::GetTable() {
  auto rs = OpenQuery(mConnection, "SELECT FormatText.* FROM FormatText");
  vb::Variant result = vb::Null;
  const int32_t rows = rs->RecordCount();
  if (rows > 0) {
    // Four columns, KeyWords, Enabled, Before and After; there is no extra slot because there is
    // no first entry.
    vb::Array table(0, rows - 1, 0, 3);
    int32_t next = 0;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
      const vb::Variant& keyword = rs->Fields("KeyWords").Value();
      // A blank keyword drops the whole row, including its flag and its counts.
      if (IsBlank(keyword)) continue;
      table(next, 0) = keyword;
      table(next, 1) = rs->Fields("Enabled").Value();
      table(next, 2) = rs->Fields("Before").Value();
      table(next, 3) = rs->Fields("After").Value();
      ++next;
    }
    result = vb::Variant(std::move(table));
  }
  rs->Close();
  return result;
}

}  // namespace brevanto
