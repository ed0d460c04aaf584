/*
 * Tests placeholder expansion: DekodeKeyWord against fixed names and a pinned clock, and
 * MemberTemplate against ExpandPlaceholders over generated texts. The fixture sets the default
 * locale and pins the current moment, so {Date} and {Time} give known text, then unpins it. The
 * property builds texts and values from placeholders, pieces of them and braces, so that a value
 * can bring in a placeholder and a placeholder that goes can leave another behind.
 */
#include "errorschemes/dekode_keyword.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <vector>

#include "platform/system/services.h"
#include "platform/vb/datetime.h"

namespace brevanto::mFunctions {
namespace {

class DekodeKeyWordTest : public ::testing::Test {
 protected:
  // Date and time formats follow the locale, so it is reset to the default before the clock is
  // pinned to one fixed moment.
  void SetUp() override {
    vb::SetLocale({});
    vb::PinNow(vb::Date{vb::DateSerial(2026, 12, 14).serial + vb::TimeSerial(7, 5, 9).serial});
  }
  void TearDown() override { vb::UnpinNow(); }

  // The control name is empty, so {ControlName} expands to nothing.
  static std::string Dekode(std::string_view text) {
    return DekodeKeyWord(text, "Project1", "Module1", "Foo", "Sub", "");
  }
};

TEST_F(DekodeKeyWordTest, ReplacesEveryPlaceholderWithRegardToCase) {
  EXPECT_EQ(Dekode(""), "");
  EXPECT_EQ(Dekode("x = 1 ' no {placeholder}"), "x = 1 ' no {placeholder}");
  EXPECT_EQ(Dekode("{ProjectName}.{ComponentName}.{MemberName} ({MemberType}) [{ControlName}]"),
            "Project1.Module1.Foo (Sub) []");
  // Matching is case-sensitive: each exact {MemberName} is replaced and {membername} stays.
  EXPECT_EQ(Dekode("{MemberName}/{MemberName} {membername}"), "Foo/Foo {membername}");
  // Under the default locale the date is month first with a four-digit year, and the time is
  // h:mm:ss with AM or PM and no leading zero on the hour.
  EXPECT_EQ(Dekode("{Date} {Time}"), "12/14/2026 7:05:09 AM");
  // Compared with the system services directly, as the names differ between machines.
  EXPECT_EQ(Dekode("{ComputerName}|{UserName}"), sys::ComputerName() + "|" + sys::UserName());
}

TEST_F(DekodeKeyWordTest, AValueBroughtInIsOpenToTheLaterPlaceholders) {
  // {ProjectName} comes before {Date} in the order, so the "{Date}" it puts in is then expanded to
  // the pinned date.
  EXPECT_EQ(DekodeKeyWord("{ProjectName}", "{Date}", "", "", "", ""), "12/14/2026");
  // ...but not to the earlier ones.
  EXPECT_EQ(DekodeKeyWord("{MemberName}", "P", "", "{ProjectName}", "", ""), "{ProjectName}");
  // A placeholder that an earlier one leaves behind when it goes.
  EXPECT_EQ(DekodeKeyWord("{Member{ProjectName}Name}", "", "", "Foo", "", ""), "Foo");
}

// Texts and values built from placeholders, pieces of them and braces, so that values bring in
// placeholders and a placeholder that goes leaves another behind.
std::string AnyPieces(int most) {
  static const std::vector<std::string> kPieces = {"{ProjectName}",
                                                   "{ComponentName}",
                                                   "{MemberName}",
                                                   "{MemberType}",
                                                   "{ControlName}",
                                                   "{ComputerName}",
                                                   "{UserName}",
                                                   "{Date}",
                                                   "{Time}",
                                                   "{Member",
                                                   "Name}",
                                                   "Type}",
                                                   "{",
                                                   "}",
                                                   "Foo",
                                                   "_Err",
                                                   ":",
                                                   "\r\n",
                                                   " ",
                                                   "Date",
                                                   "MemberName",
                                                   "{membername}"};
  std::string text;
  // Between zero and most pieces, so the empty text is among the inputs.
  const int count = *rc::gen::inRange(0, most);
  for (int i = 0; i < count; ++i) text += *rc::gen::elementOf(kPieces);
  return text;
}

// A property has no fixture, so it sets the locale and pins the clock itself.
RC_GTEST_PROP(MemberTemplateProperty, FillsInAsTheExpansionReplaces, ()) {
  vb::SetLocale({});
  vb::PinNow(vb::Date{vb::DateSerial(2026, 12, 14).serial + vb::TimeSerial(7, 5, 9).serial});
  const std::string text = AnyPieces(12);
  // A plain name or empty, followed by up to two pieces that may hold placeholders or braces.
  const std::string project = *rc::gen::element<std::string>("Project1", "") + AnyPieces(2);
  const std::string component = *rc::gen::element<std::string>("Module1", "") + AnyPieces(2);
  const errorschemes::MemberTemplate prepared(text, project, component);
  // One prepared template serves three procedures, as it would for the procedures of one module.
  for (int i = 0; i < 3; ++i) {
    // In one case of four the name or kind gets extra pieces. Those holding a "{" make AppendTo
    // fall back to ExpandPlaceholders, while the rest go through the filled places, and both must
    // equal the plain expansion.
    const std::string member = *rc::gen::element<std::string>("Foo", "Value_Get", "") +
                               (*rc::gen::inRange(0, 4) == 0 ? AnyPieces(2) : "");
    const std::string type = *rc::gen::element<std::string>("Sub", "Function", "Property", "") +
                             (*rc::gen::inRange(0, 4) == 0 ? AnyPieces(2) : "");
    RC_ASSERT(prepared.Expand(member, type) ==
              errorschemes::ExpandPlaceholders(text, project, component, member, type, ""));
  }
  vb::UnpinNow();
}

}  // namespace
}  // namespace brevanto::mFunctions
