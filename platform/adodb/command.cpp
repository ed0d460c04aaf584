/*
 * Implements an ADO-style Command and its Parameters collection on top of TranslateJetSql and
 * Recordset. Parameters are either appended by the caller or derived on demand from the names
 * TranslateJetSql finds in the command text. A derived list is marked so that the first Append or
 * a new command text replaces it. Execute gathers values from a VB array, a single Variant or the
 * collection (through ParameterValues). It then checks the connection and text, and hands the SQL
 * and values to a new read-only Recordset, which runs the statement.
 */
#include <sqlite3.h>

#include <fmt/format.h>

#include "platform/adodb/adodb.h"
#include "platform/adodb/database.h"
#include "platform/adodb/jet_sql.h"
#include "platform/vb/error.h"

namespace ado {
namespace {

// Shared message for every failed lookup by index or name in Parameters.
constexpr const char* kNotFound =
    "Item cannot be found in the collection corresponding to the requested name or ordinal.";

// Parameter names compare without regard to case, so "@ID" finds "@Id".
bool SameName(std::string_view a, std::string_view b) {
  return detail::CompareNoCase(a, b) == 0;
}

// The value converted to the parameter's declared type, as the provider converts it.
vb::Variant TypedValue(const Parameter& p) {
  const vb::Variant& v = p.Value;
  // Null, Empty and array values are returned unconverted, so an Empty value still reaches the
  // missing-value check in ParameterValues.
  if (v.IsNull() || v.IsEmpty() || v.IsArray()) return v;
  try {
    switch (p.Type) {
      case adSmallInt:
      case adInteger:
      case adUnsignedTinyInt:
      case adBigInt:
        // A Boolean given to an integer type becomes -1 for True and 0 for False, the VB numbers
        // for them.
        if (v.Type() == vb::VarType::Boolean) return vb::Variant(v.GetBoolean() ? -1 : 0);
        return vb::Variant(v.ToLong());
      case adSingle:
      case adDouble:
      case adCurrency:
        return vb::Variant(v.ToDouble());
      case adBoolean:
        return vb::Variant(v.ToBoolean());
      case adBSTR:
      case adChar:
      case adWChar:
      case adVarChar:
      case adVarWChar:
      case adLongVarChar:
      case adLongVarWChar:
        return vb::Variant(v.ToString());
      // Types not listed, adVariant among them (the type Refresh gives derived parameters), keep
      // the value as given.
      default:
        return v;
    }
  } catch (const vb::Error& e) {
    // A failed conversion, such as "one" for an adInteger parameter, is reported as the
    // multiple-step error, with the parameter's name and the conversion's own description
    // appended.
    detail::RaiseAdo(err::kMultipleStep,
                     fmt::format("Multiple-step operation generated errors. Check each status "
                                 "value. (parameter '{}': {})",
                                 p.Name, e.Description()),
                     "Command");
  }
}

}  // namespace

// ---- Parameters -----------------------------------------------------------------------------

int32_t Parameters::Count() {
  // An empty collection bound to a command first derives its parameters from the text, so Count on
  // a fresh command reports the names in its text.
  if (mItems.empty() && mCommand) Refresh();
  return static_cast<int32_t>(mItems.size());
}

Parameter& Parameters::Item(int32_t index) {
  if (mItems.empty() && mCommand) Refresh();
  // Indexes run from 0 to Count()-1; anything else raises item-not-found.
  if (index < 0 || index >= Count()) detail::RaiseAdo(err::kItemNotFound, kNotFound, "Parameters");
  return *mItems[static_cast<size_t>(index)];
}

Parameter& Parameters::Item(std::string_view name) {
  // As with the provider, asking for a parameter before any was appended reads them from the
  // command text.
  if (mItems.empty() && mCommand) Refresh();
  for (auto& p : mItems) {
    if (SameName(p->Name, name)) return *p;
  }
  detail::RaiseAdo(err::kItemNotFound, kNotFound, "Parameters");
}

void Parameters::Append(ParameterPtr parameter) {
  if (!parameter) {
    detail::RaiseAdo(err::kArgumentsWrong, std::string(detail::kWrongArguments), "Parameters");
  }
  // The first Append after a derivation discards the derived parameters, so the caller's list
  // never mixes with names taken from the text.
  if (mDerived) {
    mItems.clear();
    mDerived = false;
  }
  mItems.push_back(std::move(parameter));
}

void Parameters::Delete(std::string_view name) {
  for (auto it = mItems.begin(); it != mItems.end(); ++it) {
    if (SameName((*it)->Name, name)) {
      // Only the first parameter with a matching name is removed; no match raises item-not-found.
      mItems.erase(it);
      return;
    }
  }
  detail::RaiseAdo(err::kItemNotFound, kNotFound, "Parameters");
}

void Parameters::Refresh() {
  mItems.clear();
  // The list is marked derived even when no command is bound, so a later Append or text change
  // clears it.
  mDerived = true;
  if (!mCommand) return;
  for (const std::string& name : TranslateJetSql(mCommand->CommandText()).parameters) {
    // Each name in the translated text's parameter list becomes one adVariant input parameter of
    // size 0, so a name used twice in the text, as @Con in the tests, is still one parameter.
    mItems.push_back(std::make_shared<Parameter>(name, adVariant, adParamInput, 0));
  }
}

// ---- Command --------------------------------------------------------------------------------

Command::Command() {
  // The back pointer lets Parameters derive itself from this command's text.
  mParameters.mCommand = this;
}

void Command::SetCommandText(std::string text) {
  mText = std::move(text);
  // Derived parameters belong to the old text and are dropped; appended ones are kept and bind by
  // name or position against the new text.
  if (mParameters.mDerived) {
    mParameters.mItems.clear();
    mParameters.mDerived = false;
  }
}

::ado::Parameters& Command::GetParameters() {
  return mParameters;
}

ParameterPtr Command::CreateParameter(std::string name, DataTypeEnum type,
                                      ParameterDirectionEnum direction, int32_t size,
                                      vb::Variant value) const {
  return std::make_shared<Parameter>(std::move(name), type, direction, size, std::move(value));
}

RecordsetPtr Command::Execute(int32_t* recordsAffected, int32_t options) {
  // Values come from the Parameters collection, typed and ordered by ParameterValues.
  return Execute(ParameterValues(), recordsAffected, options);
}

std::vector<vb::Variant> Command::ParameterValues() {
  std::vector<std::string> names = TranslateJetSql(mText).parameters;
  std::vector<vb::Variant> values;
  const auto& items = mParameters.mItems;
  // Appended parameters go by name when their names are the text's; otherwise by position.
  bool byName = !items.empty() && items.size() == names.size();
  for (size_t i = 0; byName && i < names.size(); ++i) {
    bool found = false;
    for (const auto& p : items) found = found || SameName(p->Name, names[i]);
    // An empty text name forces positional binding even when the counts match.
    byName = found && !names[i].empty();
  }
  if (byName) {
    for (const std::string& name : names) {
      for (const auto& p : items) {
        if (SameName(p->Name, name)) {
          // In by-name order a parameter's direction is not checked; the first item with a
          // matching name supplies the value.
          values.push_back(TypedValue(*p));
          break;
        }
      }
    }
  } else {
    for (const auto& p : items) {
      // Positional binding skips output and return-value parameters and keeps appended order among
      // the rest.
      if (p->Direction == adParamInput || p->Direction == adParamInputOutput) {
        values.push_back(TypedValue(*p));
      }
    }
  }
  // A derived parameter nobody gave a value is a missing value, as for the provider.
  for (size_t i = 0; i < values.size(); ++i) {
    // Only derived parameters are checked: an appended parameter whose value is Empty is passed on
    // as Empty.
    if (mParameters.mDerived && values[i].IsEmpty()) {
      detail::RaiseEngine(err::kMissingParameter,
                          "No value given for one or more required parameters.");
    }
  }
  return values;
}

RecordsetPtr Command::Execute(const vb::Variant& parameters, int32_t* recordsAffected,
                              int32_t options) {
  std::vector<vb::Variant> values;
  if (parameters.IsArray()) {
    const vb::Array& a = parameters.GetArray();
    if (a.Dimensions() != 1) {
      detail::RaiseAdo(err::kArgumentsWrong, std::string(detail::kWrongArguments), "Command");
    }
    // A one-dimensional VB array gives its elements from LBound to UBound, so an array (0 To 2)
    // gives three positional values; more dimensions are rejected.
    for (int32_t i = a.LBound(); i <= a.UBound(); ++i) values.push_back(a(i));
  } else if (!parameters.IsEmpty()) {
    // A single non-Empty Variant is one value; an Empty Variant means no values.
    values.push_back(parameters);
  }
  return Execute(values, recordsAffected, options);
}

RecordsetPtr Command::Execute(const std::vector<vb::Variant>& parameters, int32_t* recordsAffected,
                              int32_t options) {
  // The count is zeroed before any check, so a caller sees 0 when Execute raises.
  if (recordsAffected) *recordsAffected = 0;
  if (!mConnection || mConnection->State() != adStateOpen) {
    detail::RaiseAdo(err::kNoActiveConnection,
                     "The connection cannot be used to perform this operation. It is either "
                     "closed or invalid in this context.",
                     "Command");
  }
  if (mText.empty()) {
    detail::RaiseAdo(err::kArgumentsWrong, "Command text was not set for the command object.",
                     "Command");
  }
  std::string sql = mText;
  // Table command types read the whole table, with the name bracketed as given.
  if (mType == adCmdTable || mType == adCmdTableDirect) sql = "SELECT * FROM [" + mText + "]";
  auto rs = std::make_shared<Recordset>();
  rs->SetActiveConnection(mConnection);
  rs->SetCursorLocation(mConnection->CursorLocation());
  // The recordset is read-only, and static on a client cursor, forward-only otherwise.
  rs->mCursorType = mConnection->CursorLocation() == adUseClient ? adOpenStatic : adOpenForwardOnly;
  rs->mLockType = adLockReadOnly;
  rs->mSource = mText;
  rs->OpenStatement(sql, parameters);
  // A recordset that did not open came from an action statement, and only then is the affected row
  // count reported.
  if (!rs->mOpen && recordsAffected) {
    *recordsAffected = rs->mRecordsAffected;
  }
  // With adExecuteNoRecords an action statement returns null instead of a closed recordset; a
  // query still returns its recordset.
  if (!rs->mOpen && options != adOptionUnspecified && (options & adExecuteNoRecords)) {
    return nullptr;
  }
  return rs;
}

}  // namespace ado
