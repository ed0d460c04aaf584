/*
 * Reads and writes the add-in's settings in the registry under one of two roots, at the path main
 * branch\company\application\section. The setters check their values and raise the store's own
 * numbered errors with the store as source. Each registry member runs inside Guarded with kErrors,
 * so the store's own errors pass out unchanged and any other failure becomes the component failure
 * that names its cause. Registry refusals are raised through RaiseRegistryFailure, which adds the
 * key's full text and a reason from WhyTheRegistryRefused. GetSetting never raises for a missing
 * or unreadable value and returns the caller's default instead.
 */
#include "core/os/app_settings.h"

#include <cstring>

#include "core/errors/traced.h"
#include "platform/registry/registry.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/numbers.h"

namespace brevanto {

std::unique_ptr<CAppSettings> gAppSettings;

// Turns a registry return code into a reason a person can act on; codes with no case of their own
// get a generic text that carries the number and the hive file.
std::string WhyTheRegistryRefused(int32_t rc) {
  std::string why;
  switch (rc) {
    case reg::ERROR_LOCK_VIOLATION:
    case reg::ERROR_REGISTRY_IO_FAILED:
      // The hive's own words name its file and the system's reason.
      why = reg::LastHiveProblem();
      break;
    case reg::ERROR_FILE_NOT_FOUND:
    case reg::ERROR_KEY_DELETED:
      why = "the key is not in the registry file '" + reg::HiveFile() + "'";
      break;
    case reg::ERROR_ACCESS_DENIED:
      why = "the registry refused access to the key";
      break;
    case reg::ERROR_BAD_PATHNAME:
      why = "the key's name is not valid or lies deeper than the registry goes";
      break;
    default:
      break;
  }
  // Also catches the hive codes when LastHiveProblem gives back an empty text, so the reason is
  // never blank.
  if (why.empty())
    why = "the registry answered error " + std::to_string(rc) + " for the file '" +
          reg::HiveFile() + "'";
  return why;
}

namespace {

// The source of every error this store raises, and the source Guarded checks own errors against.
constexpr const char* kSource = "Brevanto.CAppSettings";

[[noreturn]] void RaiseBlock(int32_t block, const char* description) {
  vb::RaiseObjectError(block, description, kSource);
}

// A key as the person finds it in the registry: its root's name and its path.
std::string KeyText(int32_t root, const std::string& path) {
  // Any root other than local machine is shown as current user; RootKey lets only these two in.
  return (root == CAppSettings::kHkeyLocalMachine ? "HKEY_LOCAL_MACHINE\\"
                                                  : "HKEY_CURRENT_USER\\") +
         path;
}

// A failure of the registry told so that the person can find it and act: the store's own
// description with the key (and value) it worked on, and why the registry refused.
[[noreturn]] void RaiseRegistryFailure(int32_t block, const std::string& description,
                                       reg::LONG rc) {
  // The one refusal of a delete under the store's own root: keys below it.
  const std::string why = block == CAppSettings::kDeleteFailed && rc == reg::ERROR_ACCESS_DENIED
                              ? "the key has keys below it, which go first"
                              : WhyTheRegistryRefused(rc);
  // The message reads "<description>: <why>", for example "Failed deleting the application setting
  // HKEY_CURRENT_USER\Software\Co\App\General: the registry refused access to the key".
  vb::RaiseObjectError(block, description + ": " + why, kSource);
}

// The store's own numbered errors pass its members as they are; any other failure becomes the
// component failure.
constexpr ClassErrors kErrors{.source = kSource,
                              .firstOwn = CAppSettings::kInvalidAppName,
                              .lastOwn = CAppSettings::kComponentFailure,
                              .failureBlock = CAppSettings::kComponentFailure,
                              .failureDescription = "CAppSettings component failure"};

}  // namespace

// Joins the four parts with backslashes, e.g. "Software", "Co", "App" and "General" give
// "Software\Co\App\General"; an empty section leaves a trailing backslash.
std::string CAppSettings::SectionPath(const std::string& section) const {
  return mMainBranch + "\\" + mCompanyName + "\\" + mAppName + "\\" + section;
}

// The company is set first, so an empty company raises before the application name is touched.
void CAppSettings::Init(const std::string& companyName, const std::string& appName) {
  CompanyName(companyName);
  AppName(appName);
}

void CAppSettings::AppName(const std::string& value) {
  // Raised directly rather than through Guarded, so the error keeps its own block number.
  if (value.empty()) RaiseBlock(kInvalidAppName, "Invalid AppName value");
  mAppName = value;
}

void CAppSettings::CompanyName(const std::string& value) {
  if (value.empty()) RaiseBlock(kInvalidCompanyName, "Invalid CompanyName value");
  mCompanyName = value;
}

void CAppSettings::MainBranch(const std::string& value) {
  if (value.empty()) RaiseBlock(kInvalidMainBranch, "Invalid MainBranch value");
  mMainBranch = value;
}

// Only the current-user and local-machine constants are accepted; the stored value is cast to a
// registry handle by every registry member.
void CAppSettings::RootKey(int32_t value) {
  if (value != kHkeyCurrentUser && value != kHkeyLocalMachine)
    RaiseBlock(kInvalidRootKey, "Invalid root key value");
  mRootKey = value;
}

// With an empty key the section's own key is deleted; otherwise only the named subkey below the
// section is deleted.
void CAppSettings::DeleteSetting(const std::string& section, const std::string& key) {
  Guarded(kErrors, [&] {
    std::string path = SectionPath(section);
    if (!key.empty()) path += "\\" + key;
    const reg::LONG rc = reg::RegDeleteKey(static_cast<reg::HKEY>(mRootKey), path);
    if (rc != reg::ERROR_SUCCESS)
      RaiseRegistryFailure(
          kDeleteFailed, "Failed deleting the application setting " + KeyText(mRootKey, path), rc);
  });
}

void CAppSettings::GetAllKeys(const std::string& section, std::vector<std::string>& keys) {
  Guarded(kErrors, [&] {
    // Cleared first, so a section that cannot be opened leaves the caller with an empty list as
    // well as the raised error.
    keys.clear();
    reg::ScopedKey key;
    const std::string path = SectionPath(section);
    const reg::LONG rc = reg::RegOpenKeyEx(static_cast<reg::HKEY>(mRootKey), path, 0,
                                           reg::KEY_QUERY_VALUE, key.Out());
    if (rc != reg::ERROR_SUCCESS)
      RaiseRegistryFailure(kGetAllKeysFailed,
                           "Failed getting all the application keys of " + KeyText(mRootKey, path),
                           rc);
    // If the key's sizes cannot be read, the list stays empty and no error is raised.
    reg::DWORD longestName = 0;
    if (reg::RegQueryInfoKey(key.Get(), nullptr, nullptr, nullptr, &longestName, nullptr) !=
        reg::ERROR_SUCCESS)
      return;
    for (reg::DWORD index = 0;; ++index) {
      std::string name;
      // Sized to the longest value name plus one for the terminator, and set anew each round
      // because the call receives it by address.
      reg::DWORD capacity = longestName + 1;
      // The loop ends at the first unsuccessful call, which covers both running out of values and
      // any other failure.
      if (reg::RegEnumValue(key.Get(), index, &name, &capacity, nullptr, nullptr, nullptr) !=
          reg::ERROR_SUCCESS)
        break;
      keys.push_back(std::move(name));
    }
  });
}

vb::Variant CAppSettings::GetSetting(const std::string& section, const std::string& key,
                                     const vb::Variant& defaultValue) {
  return Guarded(kErrors, [&]() -> vb::Variant {
    reg::ScopedKey open;
    if (reg::RegOpenKeyEx(static_cast<reg::HKEY>(mRootKey), SectionPath(section), 0, reg::KEY_READ,
                          open.Out()) != reg::ERROR_SUCCESS)
      return defaultValue;
    reg::DWORD type = 0;
    reg::DWORD size = 0;
    // This first query passes no buffer and only learns the type and the size of the data.
    if (reg::RegQueryValueEx(open.Get(), key, &type, nullptr, &size) != reg::ERROR_SUCCESS)
      return defaultValue;
    if (type == reg::REG_SZ) {
      if (size == 0) return std::string();
      std::vector<std::uint8_t> buffer(size);
      if (reg::RegQueryValueEx(open.Get(), key, &type, buffer.data(), &size) != reg::ERROR_SUCCESS)
        return defaultValue;
      const char* text = reinterpret_cast<const char*>(buffer.data());
      // strnlen stops at the first terminator within size, so the stored trailing zero is dropped
      // and data without one is still bounded.
      return std::string(text, strnlen(text, size));
    }
    if (type == reg::REG_DWORD) {
      std::uint8_t bytes[4] = {0, 0, 0, 0};
      reg::DWORD length = sizeof bytes;
      if (reg::RegQueryValueEx(open.Get(), key, &type, bytes, &length) != reg::ERROR_SUCCESS)
        return defaultValue;
      // Little-endian assembly: bytes 01 02 00 00 give 0x0201, that is 513.
      const std::uint32_t value = static_cast<std::uint32_t>(bytes[0]) |
                                  (static_cast<std::uint32_t>(bytes[1]) << 8) |
                                  (static_cast<std::uint32_t>(bytes[2]) << 16) |
                                  (static_cast<std::uint32_t>(bytes[3]) << 24);
      // Read back as signed, so 0xFFFFFFFF becomes -1, the reverse of what SaveSetting writes.
      return static_cast<int32_t>(value);
    }
    return defaultValue;
  });
}

void CAppSettings::SaveSetting(const std::string& section, const std::string& key,
                               const vb::Variant& value) {
  Guarded(kErrors, [&] {
    // The data is worked out before the key is touched: a value without a form to store
    // changes nothing.
    reg::DWORD type = reg::REG_SZ;
    std::vector<std::uint8_t> data;
    auto text = [&data](const std::string& s) {
      data.assign(s.begin(), s.end());
      data.push_back(0);
    };
    // Strings, dates and booleans are stored as zero-terminated text; Empty and the numeric types
    // are stored as a 32-bit number.
    switch (value.Type()) {
      case vb::VarType::String:
        text(value.GetString());
        break;
      case vb::VarType::Date:
        text(vb::FormatDateGeneral(value.GetDate()));
        break;
      case vb::VarType::Boolean:
        text(value.GetBoolean() ? "True" : "False");
        break;
      case vb::VarType::Empty:
      case vb::VarType::Integer:
      case vb::VarType::Long:
      case vb::VarType::Double: {
        // Empty is stored as 0; other numbers go through CLng to fit the 32-bit form.
        const int32_t number = value.IsEmpty() ? 0 : vb::CLng(value.ToDouble());
        const auto bits = static_cast<std::uint32_t>(number);
        type = reg::REG_DWORD;
        // Stored little-endian, e.g. -1 gives FF FF FF FF and 513 gives 01 02 00 00.
        data = {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
        break;
      }
      // The type mismatch lies outside the store's own range, so Guarded turns it into the
      // component failure that names it as the cause.
      default:
        // Null and arrays have no 32-bit form.
        vb::Raise(vb::err::kTypeMismatch);
    }

    reg::ScopedKey open;
    const std::string path = SectionPath(section);
    // Creates any missing keys on the section's path, or opens the section if it exists.
    reg::LONG rc =
        reg::RegCreateKeyEx(static_cast<reg::HKEY>(mRootKey), path, reg::REG_OPTION_NON_VOLATILE,
                            reg::KEY_ALL_ACCESS, open.Out());
    // The value is written only once the key is open; rc then holds whichever of the two calls
    // failed, for the report below.
    if (rc == reg::ERROR_SUCCESS)
      rc = reg::RegSetValueEx(open.Get(), key, type, data.data(),
                              static_cast<reg::DWORD>(data.size()));
    // An empty value name is reported as "(Default)", the name the registry shows for the key's
    // unnamed value.
    if (rc != reg::ERROR_SUCCESS)
      RaiseRegistryFailure(kSaveFailed,
                           "Failed saving the application setting \"" +
                               (key.empty() ? std::string("(Default)") : key) + "\" of " +
                               KeyText(mRootKey, path),
                           rc);
  });
}

}  // namespace brevanto
