#include "errorschemes/dekode_keyword.h"

#include <gtest/gtest.h>

#include "platform/system/services.h"
#include "platform/vb/datetime.h"

namespace brevanto::mFunctions {
namespace {

class DekodeKeyWordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vb::SetLocale({});
    vb::PinNow(vb::Date{vb::DateSerial(2026, 12, 14).serial + vb::TimeSerial(7, 5, 9).serial});
  }
  void TearDown() override { vb::UnpinNow(); }

  static std::string Dekode(std::string_view text) {
    return DekodeKeyWord(text, "Project1", "Module1", "Foo", "Sub", "");
  }
};

TEST_F(DekodeKeyWordTest, ReplacesEveryPlaceholderWithRegardToCase) {
  EXPECT_EQ(Dekode(""), "");
  EXPECT_EQ(Dekode("x = 1 ' no {placeholder}"), "x = 1 ' no {placeholder}");
  EXPECT_EQ(Dekode("{ProjectName}.{ComponentName}.{MemberName} ({MemberType}) [{ControlName}]"),
            "Project1.Module1.Foo (Sub) []");
  EXPECT_EQ(Dekode("{MemberName}/{MemberName} {membername}"), "Foo/Foo {membername}");
  EXPECT_EQ(Dekode("{Date} {Time}"), "12/14/2026 7:05:09 AM");
  EXPECT_EQ(Dekode("{ComputerName}|{UserName}"), sys::ComputerName() + "|" + sys::UserName());
}

TEST_F(DekodeKeyWordTest, AValueBroughtInIsOpenToTheLaterPlaceholders) {
  EXPECT_EQ(DekodeKeyWord("{ProjectName}", "{Date}", "", "", "", ""), "12/14/2026");
  // ...but not to the earlier ones.
  EXPECT_EQ(DekodeKeyWord("{MemberName}", "P", "", "{ProjectName}", "", ""), "{ProjectName}");
  // A placeholder that an earlier one leaves behind when it goes.
  EXPECT_EQ(DekodeKeyWord("{Member{ProjectName}Name}", "", "", "Foo", "", ""), "Foo");
}

}  // namespace
}  // namespace brevanto::mFunctions
