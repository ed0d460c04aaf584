#pragma once
// CAppSettings: the add-in's one settings store, in the registry below
// <RootKey>\<MainBranch>\<CompanyName>\<AppName>\<section>. Nothing is cached: every call opens
// the key it needs and closes it again, so a change made by another program is seen at once.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vb/variant.h"

namespace brevanto {

class CAppSettings {
 public:
  // Blocks of this class's numbered errors (raised as vbObjectError + block).
  static constexpr int32_t kInvalidAppName = 17021;
  static constexpr int32_t kInvalidCompanyName = 17022;
  static constexpr int32_t kInvalidMainBranch = 17023;
  static constexpr int32_t kInvalidRootKey = 17024;
  static constexpr int32_t kSaveFailed = 17025;
  static constexpr int32_t kDeleteFailed = 17026;
  static constexpr int32_t kGetAllKeysFailed = 17027;
  static constexpr int32_t kComponentFailure = 17028;

  // The predefined keys a store may live under.
  static constexpr int32_t kHkeyCurrentUser = static_cast<int32_t>(0x80000001u);
  static constexpr int32_t kHkeyLocalMachine = static_cast<int32_t>(0x80000002u);

  // Checks and stores the company name first, then the application name.
  void Init(const std::string& companyName, const std::string& appName);

  const std::string& AppName() const { return mAppName; }
  void AppName(const std::string& value);
  const std::string& CompanyName() const { return mCompanyName; }
  void CompanyName(const std::string& value);
  const std::string& MainBranch() const { return mMainBranch; }
  void MainBranch(const std::string& value);
  int32_t RootKey() const { return mRootKey; }
  void RootKey(int32_t value);

  // Deletes the section's key, or its sub-key `key` when that is not empty, with its values.
  void DeleteSetting(const std::string& section, const std::string& key);
  // The value names of the section's key, in the registry's order.
  void GetAllKeys(const std::string& section, std::vector<std::string>& keys);
  // A text for a REG_SZ value, a Long for a REG_DWORD value; the default, unchanged, for
  // anything else or for nothing stored. An empty value name is the key's default value.
  vb::Variant GetSetting(const std::string& section, const std::string& key,
                         const vb::Variant& defaultValue);
  // Texts, dates and Booleans as REG_SZ, every other value as a REG_DWORD.
  void SaveSetting(const std::string& section, const std::string& key, const vb::Variant& value);

  // The key of a section below RootKey.
  std::string SectionPath(const std::string& section) const;

 private:
  int32_t mRootKey = kHkeyCurrentUser;
  std::string mMainBranch = "Software";
  std::string mCompanyName = "Dorsvik";
  std::string mAppName = "Brevant";
};

// Why the registry refused a call that returned `rc`, as a person can act on it: the registry
// file's own problem (its path and the system's reason) for a file it could not lock or write, a
// key that is not there, a name it does not take.
std::string WhyTheRegistryRefused(int32_t rc);

// The one settings store of the add-in: the connection handler creates it and the disconnection
// handler releases it.
extern std::unique_ptr<CAppSettings> gAppSettings;

}  // namespace brevanto
