#pragma once
// cConnectReestr: the list of the databases the add-in opens, kept in the settings store
// (section "Connect MDB": value name = connection name, value = path of the .MDB file). Nothing
// is cached: every call reads the section anew.

#include <cstdint>
#include <string>

#include "platform/vb/variant.h"

namespace brevanto {

class CAppSettings;

class cConnectReestr {
 public:
  // Blocks of this class's numbered errors (raised as vbObjectError + block).
  static constexpr int32_t kNotInitialized = 17681;
  static constexpr int32_t kInvalidAppSettings = 17682;
  static constexpr int32_t kInvalidKeyName = 17683;
  static constexpr int32_t kComponentFailure = 17684;

  // The store all reads and writes go through; the list does not own it.
  void Init(CAppSettings* appSettings);
  CAppSettings* AppSettings() const { return mAppSettings; }
  void AppSettings(CAppSettings* appSettings) { Init(appSettings); }
  const std::string& KeyName() const { return mKeyName; }
  void KeyName(const std::string& value);

  // Rows 0 to n-1 by columns 0 (connection name) and 1 (path), in the store's order; Empty
  // when the section holds no value. A missing section is a component failure.
  vb::Variant GetAllConnect();
  // Writes (or replaces) one entry.
  void SaveConnect(const std::string& Name, const std::string& FileName);
  // Lists a path under the first free name "UserConnect<n>"; False, writing nothing, when the
  // path is listed already (compared without regard to case).
  bool AddNewConnection(const std::string& FileName);
  // Removes every entry of the path (compared without regard to case); the other entries are
  // not touched. The section goes with its last entry.
  void DeleteConnection(const std::string& FileName);

 private:
  std::string GetNewConnectName(const vb::Variant& list, const std::string& FileName) const;

  CAppSettings* mAppSettings = nullptr;
  std::string mKeyName = "Connect MDB";
};

}  // namespace brevanto
