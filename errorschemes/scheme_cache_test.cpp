// The scheme cache read from the personal database, and the shipped schemes put to work.

#include <gtest/gtest.h>

#include "core/errors/error_handler.h"
#include "errorschemes/engine_variables.h"
#include "errorschemes/insertion_engine.h"
#include "errorschemes/scheme_records.h"
#include "testing/addin_world.h"
#include "testing/engine_schemes.h"

namespace brevanto::mInsertErrorHandlerCode {
namespace {

using errorschemes::testing::Lines;

// The fixture's TearDown hands the scheme cache an empty Variant after each test, because these
// tests fill the cache either directly or from the pool.
class SchemeCacheTest : public brevanto::testing::StorageTest {
 protected:
  void TearDown() override { LoadSchemeCache(vb::Variant()); }

 private:
  // Kept as a member, so the error service built on the scratch folder lasts for the whole test.
  brevanto::testing::ErrorService mErrors{mScratch};
};

TEST_F(SchemeCacheTest, TheShippedSchemesInsertAndComeOutAgain) {
  Pool("PersonalBrevantix", MakeFromSources("Personal.MDB", {"Personal.sql"}));
  // The cache is read from the database pooled under "PersonalBrevantix", built from Personal.sql.
  Init_mRecord_ErrorHandlerScheme();
  ASSERT_NE(FindScheme("standard"), nullptr);
  ASSERT_NE(FindScheme("Numbered"), nullptr);

  KeyProjectName = "Project1";
  KeyComponentName = "Module1";
  KeyMemberName = "Foo";
  const std::string text = Lines(
      {"Public Function Foo() As Long", "    On Error GoTo 0", "    Foo = 1", "End Function"});
  errorschemes::InsertedText once = WorkTextComponentMember(text, "Standard");
  ASSERT_EQ(once.status, errorschemes::EngineStatus::Rewritten);
  EXPECT_NE(once.text.find("'<errHeader>\r\nOn Error GoTo Foo_Err\r\n"), std::string::npos)
      << once.text;
  EXPECT_NE(once.text.find("Foo_Err:\r\n"), std::string::npos) << once.text;
  EXPECT_NE(once.text.find("Exit Function\r\n"), std::string::npos) << once.text;
  // A second insertion into already-rewritten text must give back the same text, so the scheme is
  // not inserted twice.
  EXPECT_EQ(WorkTextComponentMember(once.text, "Standard").text, once.text);
  // Removal by the label takes the inserted blocks out again, and the expected lines also lose
  // their indentation.
  EXPECT_EQ(RemoveErrorHandlerScheme(once.text, "Foo_Err").text,
            Lines({"Public Function Foo() As Long", "On Error GoTo 0", "Foo = 1", "End Function"}));
  EXPECT_TRUE(gErrorHandler->CallStackNames().empty());
}

TEST_F(SchemeCacheTest, WithoutThePersonalDatabaseTheErrorServiceIsAskedAndTheCacheStays) {
  // One row whose columns 0 to 7 follow the ErrorHandlerScheme table's order, with only the name
  // set.
  vb::Array one(0, 0, 0, 7);
  one(0, 0) = "Kept";
  LoadSchemeCache(vb::Variant(one));
  forms::User::Get().ForForm("frmErrorMessage").Press("btnAbort");

  Init_mRecord_ErrorHandlerScheme();

  EXPECT_EQ(forms::User::Get().PendingScripts("frmErrorMessage"), 0u);
  EXPECT_EQ(ReturnIndexErrorHandlerScheme("Kept"), 0);
  EXPECT_TRUE(gErrorHandler->CallStackNames().empty());
}

// A first number near the end of the 32-bit range is past the last line number VB6 takes: the
// procedure stays as it is, with no error to report.
TEST_F(SchemeCacheTest, ANumberPastTheLastVb6TakesLeavesTheProcedureAsItIs) {
  vb::Array one(0, 0, 0, 7);
  one(0, 0) = "Huge";
  one(0, 3) = true;
  // From 2147483640 with step 10, the numbers are far past 65,529, the last line number VB6 takes.
  one(0, 4) = int32_t{2147483640};
  one(0, 5) = int32_t{10};
  LoadSchemeCache(vb::Variant(one));

  errorschemes::InsertedText r =
      WorkTextComponentMember(Lines({"Sub Foo()", "x = 1", "End Sub"}), "Huge");

  EXPECT_EQ(r.status, errorschemes::EngineStatus::NumbersPastLimit);
  EXPECT_TRUE(r.text.empty());
  EXPECT_EQ(gErrorHandler->ErrorNumber(), 0);
}

}  // namespace
}  // namespace brevanto::mInsertErrorHandlerCode
