/*
 * Keeps a list of library paths as named values of one settings section, read afresh on every call
 * through the CAppSettings store that Init must set first. GetAllConnect turns the section into a
 * two-column array of name and path. AddNewConnection and DeleteConnection read that array first,
 * then write one new name or delete the matching values. The list members run their work inside
 * Guarded with a ClassErrors set, so failures come out as numbered object errors naming the
 * library. Paths and names compare without regard to case.
 */
#include "storage/connect_reestr.h"

#include <vector>

#include <fmt/format.h>

#include "core/errors/traced.h"
#include "core/os/app_settings.h"
#include "platform/registry/registry.h"
#include "platform/system/files.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

namespace brevanto {

namespace {

constexpr const char* kSource = "Brevanto.cConnectReestr";

[[noreturn]] void RaiseBlock(int32_t block, const char* description) {
  vb::RaiseObjectError(block, description, kSource);
}

// A member's own errors of the first three blocks pass as they are, any other failure becomes
// the last block with the member's own description; the members that add or delete a
// connection let none pass.
constexpr ClassErrors kErrors{.source = kSource,
                              .firstOwn = cConnectReestr::kNotInitialized,
                              .lastOwn = cConnectReestr::kComponentFailure - 1,
                              .failureBlock = cConnectReestr::kComponentFailure,
                              .failureDescription = "cConnectReestr component failure"};
// With no own block range, every failure inside, even kNotInitialized raised by GetAllConnect,
// becomes kComponentFailure with the "Invalid AppName value" description.
constexpr ClassErrors kAddErrors{.source = kSource,
                                 .failureBlock = cConnectReestr::kComponentFailure,
                                 .failureDescription = "Invalid AppName value"};
constexpr ClassErrors kDeleteErrors{.source = kSource,
                                    .failureBlock = cConnectReestr::kComponentFailure,
                                    .failureDescription = "Invalid DelName value"};

// Case is ignored, so "/A/LIB.mdb" matches "/a/Lib.MDB".
bool SamePath(const std::string& a, const std::string& b) {
  return vb::UCase(a) == vb::UCase(b);
}

// The library a member worked on, for its failure's description.
auto ForLibrary(const std::string& fileName) {
  // The text is built only when the lambda is called, from fileName held by reference, so the
  // lambda must not outlive the member's argument.
  return [&fileName] { return "for the library '" + sys::NativePath(fileName) + "'"; };
}

// A change of the list's key that the registry refused, and why.
[[noreturn]] void RaiseRefused(const std::string& what, reg::LONG rc) {
  // Under Guarded with kDeleteErrors this still reaches the caller as kComponentFailure, prefixed
  // with the library's description.
  vb::Raise(vb::err::kPermissionDenied, what + ": " + WhyTheRegistryRefused(rc));
}

}  // namespace

void cConnectReestr::Init(CAppSettings* appSettings) {
  if (appSettings == nullptr) RaiseBlock(kInvalidAppSettings, "Invalid AppSettings object");
  mAppSettings = appSettings;
}

void cConnectReestr::KeyName(const std::string& value) {
  if (value.empty()) RaiseBlock(kInvalidKeyName, "Invalid KeyName value");
  mKeyName = value;
}

vb::Variant cConnectReestr::GetAllConnect() {
  // Checked outside Guarded, so the caller sees block kNotInitialized itself rather than a
  // component failure.
  if (mAppSettings == nullptr) RaiseBlock(kNotInitialized, "Object not properly initialized");
  return Guarded(kErrors, [&]() -> vb::Variant {
    std::vector<std::string> names;
    mAppSettings->GetAllKeys(mKeyName, names);
    // An empty section gives Empty, not a zero-row array; callers test IsArray before indexing.
    if (names.empty()) return vb::Variant();
    const auto rows = static_cast<int32_t>(names.size());
    // Three names give rows 0..2 by columns 0..1.
    vb::Array list(0, rows - 1, 0, 1);
    for (int32_t i = 0; i < rows; ++i) {
      const std::string& name = names[static_cast<size_t>(i)];
      list(i, 0) = name;
      // ToString lets values the list did not write show as text, e.g. an integer 7 as "7".
      list(i, 1) = mAppSettings->GetSetting(mKeyName, name, std::string()).ToString();
    }
    return vb::Variant(std::move(list));
  });
}

void cConnectReestr::SaveConnect(const std::string& Name, const std::string& FileName) {
  if (mAppSettings == nullptr) RaiseBlock(kNotInitialized, "Object not properly initialized");
  Guarded(kErrors, ForLibrary(FileName),
          [&] { mAppSettings->SaveSetting(mKeyName, Name, vb::Variant(FileName)); });
}

bool cConnectReestr::AddNewConnection(const std::string& FileName) {
  return Guarded(kAddErrors, ForLibrary(FileName), [&] {
    const vb::Variant list = GetAllConnect();
    const std::string name = GetNewConnectName(list, FileName);
    // An empty name means the path is listed already, so nothing is written.
    if (name.empty()) return false;
    mAppSettings->SaveSetting(mKeyName, name, vb::Variant(FileName));
    return true;
  });
}

void cConnectReestr::DeleteConnection(const std::string& FileName) {
  Guarded(kDeleteErrors, ForLibrary(FileName), [&] {
    const vb::Variant list = GetAllConnect();
    if (!list.IsArray()) return;
    const vb::Array& rows = list.GetArray();
    std::vector<std::string> doomed;
    for (int32_t i = rows.LBound(1); i <= rows.UBound(1); ++i) {
      // Every entry of the path is collected: two names holding "/a/Lib.MDB" and "/A/LIB.mdb" are
      // both deleted.
      if (SamePath(rows(i, 1).ToString(), FileName)) doomed.push_back(rows(i, 0).ToString());
    }
    if (doomed.empty()) return;
    // Only the values of this path are deleted, one by one, so that a failure half-way can
    // never cost the other libraries their entries.
    const auto root = static_cast<reg::HKEY>(mAppSettings->RootKey());
    const std::string section = mAppSettings->SectionPath(mKeyName);
    reg::DWORD values = 0;
    reg::DWORD subKeys = 0;
    {
      // The key closes at the end of this block, before DeleteSetting may remove the section.
      reg::ScopedKey key;
      const reg::LONG opened =
          reg::RegOpenKeyEx(root, section, 0, reg::KEY_SET_VALUE | reg::KEY_QUERY_VALUE, key.Out());
      if (opened != reg::ERROR_SUCCESS)
        RaiseRefused("The key " + section + " cannot be opened", opened);
      for (const std::string& name : doomed) {
        const reg::LONG rc = reg::RegDeleteValue(key.Get(), name);
        // A value that is already gone counts as deleted.
        if (rc != reg::ERROR_SUCCESS && rc != reg::ERROR_FILE_NOT_FOUND)
          RaiseRefused("The entry \"" + name + "\" of the key " + section + " cannot be deleted",
                       rc);
      }
      // If the counts cannot be read, the section is left in place.
      if (reg::RegQueryInfoKey(key.Get(), &subKeys, nullptr, &values, nullptr, nullptr) !=
          reg::ERROR_SUCCESS)
        return;
    }
    // The section goes with its last entry, as a list that holds nothing has no section.
    if (values == 0 && subKeys == 0) mAppSettings->DeleteSetting(mKeyName, "");
  });
}

std::string cConnectReestr::GetNewConnectName(const vb::Variant& list,
                                              const std::string& FileName) const {
  // With no list at all, the first number is free.
  if (!list.IsArray()) return "UserConnect1";
  const vb::Array& rows = list.GetArray();
  for (int32_t i = rows.LBound(1); i <= rows.UBound(1); ++i) {
    if (SamePath(rows(i, 1).ToString(), FileName)) return std::string();
  }
  // Ends because the rows are finite; with "USERCONNECT1" and "UserConnect3" taken, n=1 is taken
  // regardless of case and n=2 gives "UserConnect2".
  for (int32_t n = 1;; ++n) {
    const std::string name = fmt::format("UserConnect{}", n);
    bool taken = false;
    for (int32_t i = rows.LBound(1); i <= rows.UBound(1) && !taken; ++i) {
      taken = vb::UCase(rows(i, 0).ToString()) == vb::UCase(name);
    }
    if (!taken) return name;
  }
}

}  // namespace brevanto
