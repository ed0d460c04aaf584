/*
 * Tests of the mFormatText procedures against a personal database. Each test fills the FormatText
 * table, loads it into the module's keyword cache with Init_mRecord_FormatText, and then checks
 * lookups, formatting, the editor tab width and the marker state. The fixture resets the module's
 * global Options and cache around every test, because the formatter reads both on every call.
 */
#include <gtest/gtest.h>

#include "formatter/format_options.h"
#include "formatter/text_formatter.h"
#include "platform/registry/registry.h"
#include "platform/vbide/vbe.h"
#include "testing/addin_world.h"
#include "testing/formatter_world.h"

namespace brevanto {
namespace {

class FormatTextModuleTest : public testing::StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    // Options and the keyword cache are globals shared by every test. Resetting them before and
    // after keeps one test's rows or option changes from reaching the next.
    mFormatText::Options = FormatTextOptions();
    mFormatText::mRecord_FormatText.clear();
  }
  void TearDown() override {
    mFormatText::Options = FormatTextOptions();
    mFormatText::mRecord_FormatText.clear();
    StorageTest::TearDown();
  }

  void Personal(const std::string& rows) { PoolPersonal({"FormatText"}, rows); }

  // VerifyFormat's formatting: a component's text under the module's options and keywords.
  static std::string FormatComponent(std::string_view code) {
    return mFormatText::FormatTextComponent(code);
  }

  // Writes the TabWidth DWORD under the current user's VBA Common key, which the test then expects
  // FormatterTabWidth to reflect.
  static void SetTabWidth(reg::DWORD width) {
    reg::HKEY key = 0;
    ASSERT_EQ(reg::RegCreateKeyEx(reg::HKEY_CURRENT_USER, "Software\\Microsoft\\VBA\\6.0\\Common",
                                  0, reg::KEY_ALL_ACCESS, &key),
              reg::ERROR_SUCCESS);
    reg::SetDword(key, "TabWidth", width);
    reg::RegCloseKey(key);
  }
};

TEST_F(FormatTextModuleTest, KeywordCacheFollowsTheTable) {
  Pool("PersonalBrevantix", MakeFromSources("Personal.MDB", {"Personal.sql"}));
  mFormatText::Init_mRecord_FormatText();
  // The shipped table loads 34 rows, and FUNCTION is first in the order the table is read.
  ASSERT_EQ(mFormatText::mRecord_FormatText.size(), 34u);
  EXPECT_EQ(mFormatText::mRecord_FormatText[0].KeyWords, "FUNCTION");
  // The shipped table has a row in force for every keyword the level rules look up.
  for (std::string_view keyword : kLevelKeywords) {
    bool enabled = false;
    for (const FormatTextRecord& record : mFormatText::mRecord_FormatText)
      if (record.KeyWords == keyword) enabled = record.Enabled;
    EXPECT_TRUE(enabled) << keyword;
  }
  int32_t before = 0, after = 0;
  // The lookup ignores case: "private sub" finds the shipped row with one blank line before and
  // none after. DIM has no row and reports false.
  EXPECT_TRUE(mFormatText::ReturnBeforeAfter("private sub", before, after));
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 0);
  EXPECT_FALSE(mFormatText::ReturnBeforeAfter("DIM", before, after));

  // The shipped rules: one blank line before every procedure, the body one level in.
  testing::VerifyFormat(FormatComponent, "the shipped rules",
                        "Sub A()\r\nx = 1\r\nEnd Sub\r\nSub B()\r\nEnd Sub",
                        "\r\nSub A()\r\n    x = 1\r\nEnd Sub\r\n\r\nSub B()\r\nEnd Sub\r\n");

  mFormatText::Options.chkInsertBlank = false;
  // With chkInsertBlank off, a keyword that has a row in force still reports no rule.
  EXPECT_FALSE(mFormatText::ReturnBeforeAfter("SUB", before, after));
}

TEST_F(FormatTextModuleTest, FirstRowOfAKeywordDecidesAndEmptyTablesHaveNoRules) {
  Personal(
      "INSERT INTO FormatText VALUES ('if', No, 2, 2);"
      "INSERT INTO FormatText VALUES ('IF', Yes, 1, 1);"
      "INSERT INTO FormatText VALUES ('FOR', Yes, 0, 3);");
  mFormatText::Init_mRecord_FormatText();
  ASSERT_EQ(mFormatText::mRecord_FormatText.size(), 3u);
  int32_t before = 9, after = 9;
  // Two rows differ only in case. The first one, 'if', is disabled and decides, so IF has no rule
  // and before is reset from 9 to 0.
  EXPECT_FALSE(mFormatText::ReturnBeforeAfter("IF", before, after));
  EXPECT_EQ(before, 0);
  // "For" matches the FOR row, which was read with three lines after.
  EXPECT_TRUE(mFormatText::ReturnBeforeAfter("For", before, after));
  EXPECT_EQ(after, 3);

  gConnectionMDBs->item("PersonalBrevantix")->mConnectMDB()->Execute("DELETE FROM FormatText");
  // After every row is deleted, reloading leaves the cache empty rather than keeping the old rows.
  mFormatText::Init_mRecord_FormatText();
  EXPECT_TRUE(mFormatText::mRecord_FormatText.empty());
  EXPECT_FALSE(mFormatText::ReturnBeforeAfter("FOR", before, after));
}

TEST_F(FormatTextModuleTest, IndentationUsesTheEditorTabWidth) {
  Personal("INSERT INTO FormatText VALUES ('IF', Yes, 0, 0);");
  mFormatText::Init_mRecord_FormatText();
  // The width is 4 before this test writes any TabWidth value.
  EXPECT_EQ(mFormatText::FormatterTabWidth(), 4);
  testing::VerifyFormat(FormatComponent, "four columns", "If a Then\r\nb",
                        "If a Then\r\n    b\r\n");
  SetTabWidth(0x0302);  // the low byte counts
  EXPECT_EQ(mFormatText::FormatterTabWidth(), 2);
  // The vector overload joins its lines with CRLF and indents the body by the new width of two
  // spaces.
  EXPECT_EQ(mFormatText::FormatTextComponent(std::vector<std::string>{"If a Then", "b"}),
            "If a Then\r\n  b\r\n");
}

TEST_F(FormatTextModuleTest, MarkerStateOfAProcedureFormattedAlone) {
  Personal(
      "INSERT INTO FormatText VALUES ('PUBLIC SUB', Yes, 2, 0);"
      "INSERT INTO FormatText VALUES ('END SUB', Yes, 0, 0);");
  mFormatText::Init_mRecord_FormatText();
  auto vbe = vbide::VBE::Create();
  auto project = vbe->VBProjects().Add(vbide::vbext_pt_StandardExe);
  auto module = project->VBComponents().Add(1)->CodeModule();
  module->InsertLines(1, "'errMarker: Standard\r\nPublic Sub A()\r\nx = 1\r\nEnd Sub\r\n");

  // A preset of 7 shows that the formatter overwrites the count. With a marker above, the two
  // blank lines of the PUBLIC SUB rule are recorded here instead of written.
  mFormatText::ErrMarkerBlankLines = 7;
  EXPECT_EQ(mFormatText::FormatTextComponent(*module, 2, 3, true),
            "Public Sub A()\r\n    x = 1\r\nEnd Sub\r\n");
  EXPECT_EQ(mFormatText::ErrMarkerBlankLines, 2);
  EXPECT_FALSE(mFormatText::ErrMarkerFound);

  // Without a marker the blank lines are written, and the marker state says nothing.
  EXPECT_EQ(mFormatText::FormatTextComponent(*module, 2, 3),
            "\r\n\r\nPublic Sub A()\r\n    x = 1\r\nEnd Sub\r\n");
  EXPECT_EQ(mFormatText::ErrMarkerBlankLines, 0);

  // The statement is trimmed and given the rule's two blank lines before it, with level reset from
  // 3 to 0 and next set to 1.
  std::string statement = " Public Sub B() ";
  int32_t level = 3, next = 3;
  EXPECT_EQ(mFormatText::CheckTextInKey(statement, level, next), "\r\n\r\nPublic Sub B()");
  EXPECT_EQ(level, 0);
  EXPECT_EQ(next, 1);
  mFormatText::Options.OptCompactWrapped = false;
  mFormatText::Options.txtCharacrers = 40;
  // With compacting off and a limit of 40, the 44-character statement breaks after "x = ". The
  // continuation starts with the indent plus one tab.
  EXPECT_EQ(mFormatText::RunLineWrapping("  ", "x = " + std::string(40, 'a')),
            "  x = _\r\n  \t" + std::string(40, 'a') + "\r\n");
}

}  // namespace
}  // namespace brevanto
