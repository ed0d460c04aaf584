/*
 * Checks the table of settings options and how each kind of option is stored and read back. The
 * fixture builds on CoreTest, so the registry writes go to a hive file in the test's scratch
 * folder. gAppSettings is created after that base setup and destroyed before its teardown. The
 * first test reads every option with nothing stored, so each result is its default. The second
 * test saves typed values, inspects the raw registry values under kKey, then plants odd forms
 * through Store to check how the readers convert them.
 */
#include "core/os/settings_options.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/os/app_settings.h"
#include "testing/addin_world.h"

namespace brevanto {
namespace {

// The subkey under HKEY_CURRENT_USER that the second test opens directly, to see the form each
// option was written in.
constexpr const char* kKey = "Software\\Dorsvik\\Brevanto\\Settings\\Marlith\\frmSettings";

class SettingsOptionsTest : public testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // Created only after CoreTest::SetUp has pointed the registry at the scratch hive, so every
    // setting lands in that file.
    gAppSettings = std::make_unique<CAppSettings>();
    gAppSettings->Init("Dorsvik", "Brevanto");
  }
  void TearDown() override {
    // Released before the base teardown, while the registry and error service it may use still
    // stand.
    gAppSettings.reset();
    CoreTest::TearDown();
  }
  // Writes the Variant as given, bypassing the typed savers, so a test can plant forms they never
  // write.
  static void Store(const char* name, const vb::Variant& value) {
    gAppSettings->SaveSetting(options::kSection, name, value);
  }
};

TEST_F(SettingsOptionsTest, ThirtyDistinctValuesWithTheirDefaults) {
  std::set<std::string_view> names;
  for (const options::Option* option : options::kAll) names.insert(option->name);
  // The set drops duplicates, so two options sharing a name would bring the count below 30.
  EXPECT_EQ(names.size(), 30u);

  // Missing, a check box reads as a number, anything else as a text.
  EXPECT_EQ(options::Read(options::chkHeaderEnum), vb::Variant(int32_t{1}));
  EXPECT_EQ(options::Read(options::OptByVal), vb::Variant("0"));
  EXPECT_EQ(options::Read(options::txtPrefixEnum), vb::Variant("nn_"));
  EXPECT_EQ(options::Read(options::ComValueTipeProperty), vb::Variant("Boolean"));

  // The collection class's name and description: the dialog and the builder each keep their own.
  EXPECT_EQ(options::ReadForDialog(options::txtCollectionClassName), vb::Variant("NameS"));
  EXPECT_EQ(options::Read(options::txtCollectionClassName), vb::Variant("Name"));
  EXPECT_EQ(options::ReadForDialog(options::txtDescriptionClass),
            vb::Variant("Collection Class for "));
  EXPECT_EQ(options::Read(options::txtDescriptionClass), vb::Variant(""));
  for (const options::Option* option : options::kAll) {
    if (option != &options::txtCollectionClassName && option != &options::txtDescriptionClass) {
      EXPECT_EQ(option->dialogDefault, option->readerDefault) << option->name;
    }
  }
}

TEST_F(SettingsOptionsTest, EachKindIsStoredAndReadInItsOwnForm) {
  options::SaveCheck(options::chkGet, 0);
  options::SaveOption(options::OptByRef, false);
  options::SaveOption(options::OptByVal, true);
  options::SaveText(options::Author, "J. Smith");

  reg::HKEY key = 0;
  ASSERT_EQ(reg::RegOpenKeyEx(reg::HKEY_CURRENT_USER, kKey, 0, reg::KEY_READ, &key),
            reg::ERROR_SUCCESS);
  // Preset to 7 so that a query that wrote nothing could not pass the check for 0.
  reg::DWORD number = 7;
  reg::DWORD type = 0;
  EXPECT_EQ(reg::QueryDword(key, "chkGet", &number, &type), reg::ERROR_SUCCESS);
  EXPECT_EQ(number, 0u);
  std::string text;
  EXPECT_EQ(reg::QueryString(key, "OptByRef", &text, &type), reg::ERROR_SUCCESS);
  EXPECT_EQ(text, "0");
  EXPECT_EQ(reg::QueryString(key, "OptByVal", &text, &type), reg::ERROR_SUCCESS);
  EXPECT_EQ(text, "1");
  reg::RegCloseKey(key);

  EXPECT_EQ(options::ReadCheck(options::chkGet), 0);
  EXPECT_FALSE(options::ReadOption(options::OptByRef));
  EXPECT_TRUE(options::ReadOption(options::OptByVal));
  EXPECT_EQ(options::ReadText(options::Author), "J. Smith");

  // A check box stored as text reads the same; an option button takes any truth value.
  Store("chkLetSet", "0");
  EXPECT_EQ(options::ReadCheck(options::chkLetSet), 0);
  Store("OptByRef", "True");
  EXPECT_TRUE(options::ReadOption(options::OptByRef));
  // Any nonzero number counts as true, not only 1.
  Store("OptByRef", int32_t{2});
  EXPECT_TRUE(options::ReadOption(options::OptByRef));
  // A text where a number is needed is a type mismatch for the caller to handle.
  Store("chkLetSet", "yes");
  EXPECT_THROW(options::ReadCheck(options::chkLetSet), vb::Error);
}

}  // namespace
}  // namespace brevanto
