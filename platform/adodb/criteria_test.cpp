/*
 * Tests the criteria reader and matcher together: every text is read against the same four columns
 * and held against one row of an integer, a text with quotes, a second integer and Null. The first
 * test covers column names in any case or in brackets, both quote kinds, LIKE wildcards, AND and
 * OR groups with parentheses, and a Null field. The second checks that each malformed text raises
 * the recordset's wrong-arguments error with its number, description and source.
 */
#include "platform/adodb/criteria.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vb/error.h"

namespace ado::detail {
namespace {

// A Criterion names its column by index, so the row values in the tests must line up with these
// four names in this order.
std::vector<ColumnInfo> Columns() {
  std::vector<ColumnInfo> columns(4);
  columns[0].name = "ID";
  columns[1].name = "Name";
  columns[2].name = "Root";
  columns[3].name = "Straße";
  return columns;
}

// Each call reads the text afresh, so every matching case also exercises ParseCriteria.
bool Meets(const std::vector<vb::Variant>& row, const std::string& text) {
  return Matches(row, ParseCriteria(text, Columns()));
}

TEST(CriteriaTest, ComparisonsAndTheirJoinsAreHeldAgainstARow) {
  const std::vector<vb::Variant> row{vb::Variant(7), vb::Variant("Tools 'n' Docs"), vb::Variant(1),
                                     vb::Null};
  struct Case {
    const char* text;
    bool meets;
  };
  const Case cases[] = {
      {"ID = 7", true},
      {"id=7", true},
      {"[ID] <> 7", false},
      {"ID < 7.5", true},
      {"ID >= 8", false},
      {"ID <= 7 AND Root > 0", true},
      {"ID = 1 OR Root = 1", true},
      {"ID = 1 OR Root = 2", false},
      {"(ID = 7 AND Root = 1) OR ID = 2", true},
      {"Root = 1 and (ID = 2)", false},
      {"Name = 'TOOLS ''N'' DOCS'", true},
      {"Name = \"tools 'n' docs\"", true},
      {"Name LIKE 'tools*'", true},
      {"Name like '%DOCS'", true},
      {"Name LIKE 'Tools ?n? Docs'", true},
      {"Name LIKE 'Docs*'", false},
      {"Name > 'Apples'", true},
      {"ID = '7'", true},
      {"Straße = Null", false},  // a Null field meets no comparison
      {"[straße] <> 'x'", false},
  };
  // Streaming c.text names the failing criteria text in the test output.
  for (const Case& c : cases) EXPECT_EQ(Meets(row, c.text), c.meets) << c.text;
}

TEST(CriteriaTest, TextThatDoesNotReadIsRefusedAsTheRecordsetRefusesIt) {
  for (const char* text :
       {"", "Nothing = 1", "ID", "ID 7", "ID =", "ID = 7 AND", "ID = 7 XOR ID = 1", "(ID = 7",
        "[ID = 7", "Name = 'open", "ID = 7x", "ID = #1/1/2026#", "ID = 7 OR"}) {
    // Reaching ADD_FAILURE means the text was accepted; only a vb::Error is the expected outcome,
    // and any other exception escapes and fails the test.
    try {
      ParseCriteria(text, Columns());
      ADD_FAILURE() << "read: " << text;
    } catch (const vb::Error& e) {
      EXPECT_EQ(e.Number(), err::kArgumentsWrong) << text;
      EXPECT_EQ(e.Description(), kWrongArguments) << text;
      EXPECT_EQ(e.Source(), "ADODB.Recordset") << text;
    }
  }
}

}  // namespace
}  // namespace ado::detail
