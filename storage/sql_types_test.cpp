/*
 * Checks the three vocabulary readers against a Personal.MDB built from kSchema plus each test's
 * rows and pooled under the name the readers look up. Elements and RowsOf flatten results into
 * strings and spell Empty and Null differently, so a test compares the whole shape, trailing Empty
 * slots included. The cases cover name order and the optional first entry, and blank names. They
 * also cover the Enable filter, case-insensitive matching, names carrying SQL fragments, a dropped
 * table and creation without the pool entry.
 */
#include "storage/sql_types.h"

#include <gtest/gtest.h>

#include "testing/addin_world.h"

namespace brevanto {
namespace {

using testing::ErrorOf;
using testing::StorageTest;

// The defaults shape the expectations: a row with only KeyWords reads back True|0|0, and an unset
// Prefix stays Null.
constexpr const char* kSchema =
    "CREATE TABLE MemberType (Name TEXT(50), Prefix TEXT(10));"
    "CREATE TABLE ControlType (Name TEXT(50), Prefix TEXT(10), Enable YESNO DEFAULT Yes, "
    "Description TEXT(255));"
    "CREATE TABLE FormatText (KeyWords TEXT(50), Enabled YESNO DEFAULT Yes, "
    "Before LONG DEFAULT 0, After LONG DEFAULT 0);";

class SQLTypesTest : public StorageTest {
 protected:
  void Open(const std::string& rows) {
    // Schema and rows run as one script, so the tables exist before the inserts do.
    conn = Pool("PersonalBrevantix", MakeDatabase("Personal.MDB", kSchema + rows))->mConnectMDB();
  }
  ado::ConnectionPtr conn;
};

// A one-dimensional result as its elements, Empty as "<empty>".
std::vector<std::string> Elements(const vb::Variant& v) {
  std::vector<std::string> out;
  const vb::Array& a = v.GetArray();
  // Checked inside the helper, so every call also asserts the zero lower bound.
  EXPECT_EQ(a.LBound(), 0);
  for (int32_t i = 0; i <= a.UBound(); ++i)
    out.push_back(a(i).IsEmpty() ? "<empty>" : a(i).ToString());
  return out;
}

// A two-dimensional result as its rows, columns joined by "|", Null as "~".
std::vector<std::string> RowsOf(const vb::Variant& v) {
  std::vector<std::string> out;
  const vb::Array& a = v.GetArray();
  EXPECT_EQ(a.LBound(1), 0);
  EXPECT_EQ(a.LBound(2), 0);
  for (int32_t i = 0; i <= a.UBound(1); ++i) {
    std::string row;
    for (int32_t j = 0; j <= a.UBound(2); ++j) {
      const vb::Variant& c = a(i, j);
      // Empty is tested before Null, so a never-written slot and a stored Null print differently.
      row += (j ? "|" : "") + (c.IsEmpty()  ? std::string("<empty>")
                               : c.IsNull() ? "~"
                                            : c.ToString());
    }
    out.push_back(row);
  }
  return out;
}

TEST_F(SQLTypesTest, TypeNamesComeInNameOrderAfterTheFirstEntry) {
  Open(
      "INSERT INTO MemberType VALUES ('Long', 'lng');"
      "INSERT INTO MemberType VALUES ('boolean', 'bln');"
      "INSERT INTO MemberType (Name) VALUES ('String');");
  CSQLDataType types;
  // The sort ignores case, so 'boolean' comes before 'Long'; First stays in front whatever it
  // sorts as.
  EXPECT_EQ(Elements(types.GetAllType("(None)")),
            (std::vector<std::string>{"(None)", "boolean", "Long", "String"}));
  EXPECT_EQ(Elements(types.GetAllType(vb::Variant())),
            (std::vector<std::string>{"boolean", "Long", "String"}));
  // An empty string counts as no first entry, the same as an Empty Variant.
  EXPECT_EQ(Elements(types.GetAllType("")), Elements(types.GetAllType(vb::Variant())));

  EXPECT_EQ(RowsOf(types.GetAllTypeMemberVariable("")),
            (std::vector<std::string>{"boolean|bln", "Long|lng", "String|~"}));
  EXPECT_EQ(RowsOf(types.GetAllTypeMemberVariable("(None)")),
            (std::vector<std::string>{"(None)|", "boolean|bln", "Long|lng", "String|~"}));
}

TEST_F(SQLTypesTest, NamelessTypeRowsKeepTheirPlaceEmptyAtTheEnd) {
  Open(
      "INSERT INTO MemberType VALUES ('Long', 'lng');"
      "INSERT INTO MemberType VALUES ('', 'x');"
      "INSERT INTO MemberType (Prefix) VALUES ('y');");
  CSQLDataType types;
  // Two of the three rows are blank, one with '' and one with Null, so the last two of the four
  // slots stay Empty.
  EXPECT_EQ(Elements(types.GetAllType("(None)")),
            (std::vector<std::string>{"(None)", "Long", "<empty>", "<empty>"}));
  EXPECT_EQ(RowsOf(types.GetAllTypeMemberVariable("")),
            (std::vector<std::string>{"Long|lng", "<empty>|<empty>", "<empty>|<empty>"}));
}

TEST_F(SQLTypesTest, EmptyTablesGiveNullEvenWithAFirstEntry) {
  Open("");
  CSQLDataType types;
  // An empty table gives Null even when there is a first entry to return.
  EXPECT_TRUE(types.GetAllType("(None)").IsNull());
  EXPECT_TRUE(types.GetAllTypeMemberVariable("(None)").IsNull());
  EXPECT_TRUE(CSQLFormating().GetTable().IsNull());
}

TEST_F(SQLTypesTest, ControlPrefixesCountOnlyWhenEnabledAndFilled) {
  Open(
      "INSERT INTO ControlType (Name, Prefix, Enable) VALUES ('CommandButton', 'cmd', Yes);"
      "INSERT INTO ControlType (Name, Prefix, Enable) VALUES ('Timer', 'tmr', No);"
      "INSERT INTO ControlType (Name, Prefix, Enable) VALUES ('Label', '', Yes);"
      "INSERT INTO ControlType (Name, Enable) VALUES ('Frame', Yes);"
      "INSERT INTO ControlType (Name, Prefix, Enable) VALUES ('TextBox', 'tx', No);"
      "INSERT INTO ControlType (Name, Prefix, Enable) VALUES ('TextBox', 'txt', Yes);");
  CSQLControlType controls;
  // The Enable filter drops 'Timer' entirely. 'Label' and 'Frame' give '' because their prefix is
  // empty or Null. For 'TextBox' the enabled 'txt' wins over the disabled 'tx', and the lower-case
  // name still matches.
  const std::vector<std::pair<vb::Variant, std::string>> cases = {
      {"CommandButton", "cmd"},
      {"commandbutton", "cmd"},
      {"Timer", ""},
      {"Label", ""},
      {"Frame", ""},
      {"TextBox", "txt"},
      {"ListBox", ""},
      {"", ""},
      {vb::Variant(), ""},
      {vb::Null, ""},
      // Class names come from forms anyone may have written.
      {"CommandButton\") OR (1=1", ""},
      {"x\" OR \"\"=\"", ""},
  };
  for (const auto& [name, prefix] : cases) {
    // A name that is not a string prints as '?' in the failure message.
    EXPECT_EQ(controls.GetPrefixControl(name), prefix)
        << (name.IsString() ? name.GetString() : "?");
  }
}

TEST_F(SQLTypesTest, AnEmptyClassNameDoesNotTouchTheDatabase) {
  Open("");
  CSQLControlType controls;
  // Dropping the table shows the blank case never queries: '' still returns '' while 'Timer'
  // raises.
  conn->Execute("DROP TABLE ControlType");
  EXPECT_EQ(controls.GetPrefixControl(""), "");
  EXPECT_NE(ErrorOf([&] { controls.GetPrefixControl("Timer"); }).Number(), 0);
}

TEST_F(SQLTypesTest, KeywordRowsInTableOrder) {
  Open(
      "INSERT INTO FormatText VALUES ('SUB', Yes, 1, 0);"
      "INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES (Null, Yes, 3, 3);"
      "INSERT INTO FormatText VALUES ('end sub', No, 0, 2);");
  // Rows keep insertion order, not sorted; the Null keyword row is skipped, leaving the third slot
  // Empty.
  EXPECT_EQ(RowsOf(CSQLFormating().GetTable()),
            (std::vector<std::string>{"SUB|True|1|0", "end sub|False|0|2",
                                      "<empty>|<empty>|<empty>|<empty>"}));
}

TEST_F(SQLTypesTest, OneKeywordRowGivesOneRowOfFourColumns) {
  Open("INSERT INTO FormatText (KeyWords) VALUES ('IF');");
  vb::Variant table = CSQLFormating().GetTable();
  // Enabled, Before and After all come from the column defaults.
  EXPECT_EQ(RowsOf(table), (std::vector<std::string>{"IF|True|0|0"}));
  // Compared as typed Variants, since the string form alone cannot tell a Boolean from the text
  // 'True'.
  EXPECT_EQ(table.GetArray()(0, 1), vb::Variant(true));
  EXPECT_EQ(table.GetArray()(0, 2), vb::Variant(int32_t{0}));
}

TEST_F(SQLTypesTest, CreationNeedsThePersonalDatabaseInThePool) {
  // Nothing was pooled in this test, so each constructor raises Invalid procedure call.
  EXPECT_EQ(ErrorOf([] { CSQLControlType t; }).Number(), vb::err::kInvalidProcedureCall);
  EXPECT_EQ(ErrorOf([] { CSQLDataType t; }).Number(), vb::err::kInvalidProcedureCall);
  EXPECT_EQ(ErrorOf([] { CSQLFormating t; }).Number(), vb::err::kInvalidProcedureCall);
}

}  // namespace
}  // namespace brevanto
