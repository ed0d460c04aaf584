/*
 * Tests CAppSettings against the registry that the reg:: calls reach. Each test has a store set up
 * for company Dorsvik and application Brevanto, drives it through its public calls, and checks
 * what lands in the registry directly with raw registry calls. Two helpers support this: one reads
 * a value's type and bytes back, and one writes values of types the class never writes itself, so
 * reading those can be checked too. Errors are checked by block number, full text and source,
 * because the class raises them as numbered object errors.
 */
#include "core/os/app_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "testing/addin_world.h"

namespace brevanto {
namespace {

// The source every error of the store carries; each EXPECT_OBJECT_ERROR below compares against it.
constexpr const char* kSource = "Brevanto.CAppSettings";
// Key of the "Settings" section once SetUp has set the application name to Brevanto, below
// HKEY_CURRENT_USER with the default main branch.
constexpr const char* kKey = "Software\\Dorsvik\\Brevanto\\Settings";

class AppSettingsTest : public testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // Replaces the class's default application name, so every test works below
    // Software\Dorsvik\Brevanto rather than the default Brevant.
    settings.Init("Dorsvik", "Brevanto");
  }

  // The type and the bytes of a value as they stand in the registry.
  static std::pair<reg::DWORD, std::vector<std::uint8_t>> Stored(const std::string& key,
                                                                 const std::string& name) {
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
    // returning void, and this one returns the pair.
    reg::HKEY h = 0;
    EXPECT_EQ(reg::RegOpenKeyEx(reg::HKEY_CURRENT_USER, key, 0, reg::KEY_READ, &h),
              reg::ERROR_SUCCESS);
    reg::DWORD type = 0;
    std::vector<std::uint8_t> data;
    EXPECT_EQ(reg::QueryValue(h, name, &type, &data), reg::ERROR_SUCCESS);
    reg::RegCloseKey(h);
    return {type, data};
  }

  // Writes a value with whatever type and bytes are given, including types SaveSetting never
  // produces, so GetSetting's fallback to the default can be tested.
  static void StoreRaw(const std::string& name, reg::DWORD type, std::vector<std::uint8_t> data) {
    reg::HKEY h = 0;
    ASSERT_EQ(reg::RegCreateKeyEx(reg::HKEY_CURRENT_USER, kKey, 0, reg::KEY_ALL_ACCESS, &h),
              reg::ERROR_SUCCESS);
    ASSERT_EQ(reg::RegSetValueEx(h, name, type, data.data(), static_cast<reg::DWORD>(data.size())),
              reg::ERROR_SUCCESS);
    reg::RegCloseKey(h);
  }

  // REG_SZ data as the registry holds it: the text's bytes plus the closing NUL, so Sz("1") is
  // {'1', 0}.
  static std::vector<std::uint8_t> Sz(const std::string& s) {
    std::vector<std::uint8_t> v(s.begin(), s.end());
    v.push_back(0);
    return v;
  }
  // REG_DWORD data, low byte first: Dword(1) is {1, 0, 0, 0} and Dword(0xFFFFFFFBu) is the bit
  // pattern of -5.
  static std::vector<std::uint8_t> Dword(uint32_t n) {
    return {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
            static_cast<uint8_t>(n >> 24)};
  }

  CAppSettings settings;
};

// The whole mapping from saved value to stored type, bytes and read-back value: texts, Booleans
// and dates become REG_SZ text, and every other value becomes a REG_DWORD, which reads back as a
// Long.
TEST_F(AppSettingsTest, ValuesAreStoredByTheirTypeAndReadBackAsTextOrNumber) {
  const vb::Date pinned = vb::Now();
  const vb::Date midnight = vb::DateSerial(2026, 3, 14);
  struct Case {
    const char* name;
    vb::Variant value;
    reg::DWORD type;
    std::vector<std::uint8_t> data;
    vb::Variant readBack;
  };
  // Numbers are rounded half to even before storing: 2.5 goes down to 2, 3.5 goes up to 4, -7.6
  // goes to -8. An Integer -5 is widened and stored as its 32-bit two's complement. An Empty value
  // stores 0. A date at midnight is stored without a time part. The unnamed last case writes the
  // key's default value.
  const std::vector<Case> cases = {
      {"Text", vb::Variant("1"), reg::REG_SZ, Sz("1"), vb::Variant("1")},
      {"EmptyText", vb::Variant(""), reg::REG_SZ, Sz(""), vb::Variant("")},
      {"Long", vb::Variant(int32_t{1}), reg::REG_DWORD, Dword(1), vb::Variant(int32_t{1})},
      {"Integer", vb::Variant(int16_t{-5}), reg::REG_DWORD, Dword(0xFFFFFFFBu),
       vb::Variant(int32_t{-5})},
      {"True", vb::Variant(true), reg::REG_SZ, Sz("True"), vb::Variant("True")},
      {"False", vb::Variant(false), reg::REG_SZ, Sz("False"), vb::Variant("False")},
      {"Date", vb::Variant(pinned), reg::REG_SZ, Sz("3/14/2026 9:26:53 AM"),
       vb::Variant("3/14/2026 9:26:53 AM")},
      {"Midnight", vb::Variant(midnight), reg::REG_SZ, Sz("3/14/2026"), vb::Variant("3/14/2026")},
      {"TieDown", vb::Variant(2.5), reg::REG_DWORD, Dword(2), vb::Variant(int32_t{2})},
      {"TieUp", vb::Variant(3.5), reg::REG_DWORD, Dword(4), vb::Variant(int32_t{4})},
      {"Fraction", vb::Variant(-7.6), reg::REG_DWORD, Dword(static_cast<uint32_t>(-8)),
       vb::Variant(int32_t{-8})},
      {"Empty", vb::Variant(), reg::REG_DWORD, Dword(0), vb::Variant(int32_t{0})},
      {"", vb::Variant("default value"), reg::REG_SZ, Sz("default value"),
       vb::Variant("default value")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.SaveSetting("Settings", c.name, c.value);
    const auto [type, data] = Stored(kKey, c.name);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(data, c.data);
    // The default 99 is never among the expected values, so a match proves the value was read
    // rather than defaulted.
    EXPECT_EQ(settings.GetSetting("Settings", c.name, vb::Variant(int32_t{99})), c.readBack);
  }
}

// Each kind of unusable stored data is handed a default of a different type, to show the default
// comes back exactly as given.
TEST_F(AppSettingsTest, NothingUsableStoredGivesTheDefaultUnchanged) {
  StoreRaw("Expand", reg::REG_EXPAND_SZ, Sz("%TEMP%"));
  StoreRaw("Binary", reg::REG_BINARY, {1, 2, 3});
  StoreRaw("Multi", reg::REG_MULTI_SZ, {'a', 0, 'b', 0, 0});
  // A REG_SZ value with zero bytes of data.
  StoreRaw("NoNul", reg::REG_SZ, {});

  const vb::Variant one(int32_t{1});
  EXPECT_EQ(settings.GetSetting("No such section", "Anything", one), one);
  EXPECT_EQ(settings.GetSetting("Settings", "No such value", one), one);
  EXPECT_EQ(settings.GetSetting("Settings", "Expand", one), one);
  EXPECT_EQ(settings.GetSetting("Settings", "Binary", vb::Variant("x")), vb::Variant("x"));
  EXPECT_EQ(settings.GetSetting("Settings", "Multi", vb::Variant(true)), vb::Variant(true));
  // A text value written without even its NUL is still a text: the empty one.
  EXPECT_EQ(settings.GetSetting("Settings", "NoNul", one), vb::Variant(""));
}

// Backslashes in a section make deeper keys. A store's four settings decide where it writes, and
// changing them moves later reads and writes.
TEST_F(AppSettingsTest, SectionsReachDeeperKeysAndFollowTheStoreSettings) {
  settings.SaveSetting("Settings\\Marlith\\frmSettings", "AutoPosition", vb::Variant(int32_t{1}));
  EXPECT_EQ(
      Stored("Software\\Dorsvik\\Brevanto\\Settings\\Marlith\\frmSettings", "AutoPosition").first,
      reg::REG_DWORD);

  CAppSettings other;  // the class's own defaults: Software\Dorsvik\Brevant
  EXPECT_EQ(other.AppName(), "Brevant");
  EXPECT_EQ(other.CompanyName(), "Dorsvik");
  EXPECT_EQ(other.MainBranch(), "Software");
  EXPECT_EQ(other.RootKey(), CAppSettings::kHkeyCurrentUser);
  other.SaveSetting("S", "V", vb::Variant("x"));
  EXPECT_EQ(Stored("Software\\Dorsvik\\Brevant\\S", "V").first, reg::REG_SZ);

  other.MainBranch("Elsewhere");
  other.RootKey(CAppSettings::kHkeyLocalMachine);
  // This write lands under HKEY_LOCAL_MACHINE\Elsewhere, and the GetSetting below reads it back
  // from there, not from the earlier key.
  other.SaveSetting("S", "V", vb::Variant("y"));
  reg::HKEY h = 0;
  ASSERT_EQ(reg::RegOpenKeyEx(reg::HKEY_LOCAL_MACHINE, "Elsewhere\\Dorsvik\\Brevant\\S", 0,
                              reg::KEY_READ, &h),
            reg::ERROR_SUCCESS);
  reg::RegCloseKey(h);
  EXPECT_EQ(other.GetSetting("S", "V", vb::Variant()), vb::Variant("y"));
}

TEST_F(AppSettingsTest, GetAllKeysListsValueNamesInTheirOrder) {
  settings.SaveSetting("Connect MDB", "Brevantix", vb::Variant("\\Data\\Marlith.MDB"));
  settings.SaveSetting("Connect MDB", "PersonalBrevantix", vb::Variant("\\Data\\Personal.MDB"));
  settings.SaveSetting("Connect MDB", "A", vb::Variant(int32_t{3}));
  settings.SaveSetting("Empty\\Child", "x", vb::Variant("x"));

  // The vector starts non-empty to show GetAllKeys clears it before filling it.
  std::vector<std::string> keys = {"left over"};
  settings.GetAllKeys("Connect MDB", keys);
  EXPECT_EQ(keys, (std::vector<std::string>{"Brevantix", "PersonalBrevantix", "A"}));

  // "Empty" exists only because the save of "Empty\\Child" created it; it has a sub-key but no
  // values, so the list comes back empty.
  settings.GetAllKeys("Empty", keys);  // a key with sub-keys but no values
  EXPECT_TRUE(keys.empty());

  // The vector is refilled so the failing call below can be shown to clear it as well.
  keys = {"left over"};
  // The message names the full key with its root and the registry file in which the key was not
  // found.
  EXPECT_OBJECT_ERROR(settings.GetAllKeys("Missing", keys), 17027,
                      "Failed getting all the application keys of "
                      "HKEY_CURRENT_USER\\Software\\Dorsvik\\Brevanto\\Missing: the key is not in "
                      "the registry file '" +
                          reg::HiveFile() + "'",
                      kSource);
  EXPECT_TRUE(keys.empty());
}

// DeleteSetting with a key name removes only that sub-key. A key that still has sub-keys must be
// emptied bottom-up, children first.
TEST_F(AppSettingsTest, DeleteSettingDeletesOneKeyWithItsValues) {
  settings.SaveSetting("Windows settings\\frmA", "WindowState", vb::Variant("1"));
  settings.SaveSetting("Windows settings\\frmB", "WindowState", vb::Variant("3"));

  settings.DeleteSetting("Windows settings", "frmA");
  // A default of -1 coming back proves frmA's key and its value are gone, while frmB's value
  // survives.
  EXPECT_EQ(settings.GetSetting("Windows settings\\frmA", "WindowState", vb::Variant(-1)),
            vb::Variant(-1));
  EXPECT_EQ(settings.GetSetting("Windows settings\\frmB", "WindowState", vb::Variant(-1)),
            vb::Variant("3"));

  // A key that still has sub-keys, and one that is not there, cannot be deleted; the error
  // names the key and which of the two it is.
  EXPECT_OBJECT_ERROR(
      settings.DeleteSetting("Windows settings", ""), 17026,
      "Failed deleting the application setting "
      "HKEY_CURRENT_USER\\Software\\Dorsvik\\Brevanto\\Windows settings: the key has "
      "keys below it, which go first",
      kSource);
  EXPECT_OBJECT_ERROR(settings.DeleteSetting("Windows settings", "frmA"), 17026,
                      "Failed deleting the application setting "
                      "HKEY_CURRENT_USER\\Software\\Dorsvik\\Brevanto\\Windows settings\\frmA: the "
                      "key is not in the registry file '" +
                          reg::HiveFile() + "'",
                      kSource);
  // Deleting the child first is what lets the parent be deleted in the next call.
  settings.DeleteSetting("Windows settings\\frmB", "");
  settings.DeleteSetting("Windows settings", "");
  std::vector<std::string> keys;
  // The parent is gone, so listing it fails with the GetAllKeys block raised as an object error
  // number.
  EXPECT_EQ(testkit::ErrorNumberOf([&] { settings.GetAllKeys("Windows settings", keys); }),
            vb::ObjectErrorNumber(17027));
}

// A refused value raises its block and keeps the value the property held before.
TEST_F(AppSettingsTest, InvalidSettingsRaiseTheirErrorsAndKeepTheOldValue) {
  CAppSettings s;
  EXPECT_OBJECT_ERROR(s.Init("", "App"), 17022, "Invalid CompanyName value", kSource);
  EXPECT_EQ(s.CompanyName(), "Dorsvik");
  EXPECT_EQ(s.AppName(), "Brevant");

  // The company name is stored before the application name is checked.
  EXPECT_OBJECT_ERROR(s.Init("Acme", ""), 17021, "Invalid AppName value", kSource);
  EXPECT_EQ(s.CompanyName(), "Acme");
  EXPECT_EQ(s.AppName(), "Brevant");

  EXPECT_OBJECT_ERROR(s.AppName(""), 17021, "Invalid AppName value", kSource);
  EXPECT_OBJECT_ERROR(s.CompanyName(""), 17022, "Invalid CompanyName value", kSource);
  EXPECT_OBJECT_ERROR(s.MainBranch(""), 17023, "Invalid MainBranch value", kSource);
  EXPECT_EQ(s.MainBranch(), "Software");
  // None of these three values is one of the two predefined keys the class names, so each is
  // refused.
  for (int32_t root : {static_cast<int32_t>(0x80000000u), static_cast<int32_t>(0x80000003u), 0}) {
    EXPECT_OBJECT_ERROR(s.RootKey(root), 17024, "Invalid root key value", kSource);
  }
  EXPECT_EQ(s.RootKey(), CAppSettings::kHkeyCurrentUser);
}

// Values with no registry form raise the component-failure block, and nothing is stored. A key
// name the registry refuses raises the save block.
TEST_F(AppSettingsTest, SavingFailuresAreNumberedAndStoreNothing) {
  vb::Array array(0, 1);
  const std::pair<vb::Variant, const char*> values[] = {
      {vb::Variant(vb::Null), "CAppSettings component failure: Type mismatch"},
      {vb::Variant(array), "CAppSettings component failure: Type mismatch"},
      {vb::Variant(3e9), "CAppSettings component failure: Overflow"}};
  for (const auto& [value, description] : values) {
    EXPECT_OBJECT_ERROR(settings.SaveSetting("Settings", "Bad", value), 17028, description,
                        kSource);
  }
  // The default coming back shows that none of the failed saves left a "Bad" value behind.
  EXPECT_EQ(settings.GetSetting("Settings", "Bad", vb::Variant("none")), vb::Variant("none"));

  // A key name the registry refuses.
  EXPECT_OBJECT_ERROR(settings.SaveSetting("Bad\\\\Section", "V", vb::Variant("x")), 17025,
                      "Failed saving the application setting \"V\" of "
                      "HKEY_CURRENT_USER\\Software\\Dorsvik\\Brevanto\\Bad\\\\Section: the key's "
                      "name is not valid or lies deeper than the registry goes",
                      kSource);
}

// A setting the registry file cannot take names the value, its key, the file and the system's
// reason, as the registry met them.
TEST_F(AppSettingsTest, ASettingTheRegistryFileCannotTakeNamesTheFileAndTheCause) {
  // The first save succeeds, so the value the failed save must leave untouched is "A".
  settings.SaveSetting("Settings", "Author", vb::Variant("A"));
  const std::string lock = reg::HiveFile() + ".lock";
  std::filesystem::remove(lock);
  // A folder where the lock file should go makes the lock file impossible to open, so the next
  // save fails inside the registry layer.
  std::filesystem::create_directory(lock);  // the lock cannot be taken
  EXPECT_OBJECT_ERROR(settings.SaveSetting("Settings", "Author", vb::Variant("B")), 17025,
                      "Failed saving the application setting \"Author\" of "
                      "HKEY_CURRENT_USER\\Software\\Dorsvik\\Brevanto\\Settings: The registry lock "
                      "file '" +
                          lock +
                          "' cannot be opened: Is a directory; try again, or name another registry "
                          "file in BREVANTO_REGISTRY.",
                      kSource);
  // The lock folder has to go before the registry can be read again.
  std::filesystem::remove(lock);
  EXPECT_EQ(settings.GetSetting("Settings", "Author", vb::Variant()), vb::Variant("A"));
}

}  // namespace
}  // namespace brevanto
