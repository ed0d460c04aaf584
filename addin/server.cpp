#include "addin/server.h"

#include <fmt/format.h>

#include <atomic>
#include <vector>

#include "addin/connect.h"
#include "explorer/ud_project_explorer.h"
#include "platform/registry/registry.h"
#include "platform/vb/strings.h"
#include "platform/vbide/addin_manager.h"

namespace brevanto {

namespace {

std::atomic<int32_t> gLiveObjects{0};

// The explorer document as the library serves it: counted among the live objects.
class ServedExplorer final : public udProjectExplorer {
 private:
  ServerLock mLock;
};

struct ClassEntry {
  std::string_view progId;
  std::string_view clsid;
  vbide::Object* (*create)();
};

const ClassEntry kClasses[] = {
    {kConnectProgId, kConnectClsid, []() -> vbide::Object* { return new Connect(); }},
    {kExplorerProgId, kExplorerClsid, []() -> vbide::Object* { return new ServedExplorer(); }},
};

reg::LONG WriteKey(reg::HKEY root, const std::string& path,
                   const std::vector<std::pair<std::string_view, std::string_view>>& strings,
                   const std::vector<std::pair<std::string_view, reg::DWORD>>& numbers = {}) {
  reg::HKEY key = 0;
  reg::LONG result =
      reg::RegCreateKeyEx(root, path, reg::REG_OPTION_NON_VOLATILE, reg::KEY_ALL_ACCESS, &key);
  if (result != reg::ERROR_SUCCESS) return result;
  for (const auto& [name, text] : strings) {
    if (result == reg::ERROR_SUCCESS) result = reg::SetString(key, name, text);
  }
  for (const auto& [name, value] : numbers) {
    if (result == reg::ERROR_SUCCESS) result = reg::SetDword(key, name, value);
  }
  reg::RegCloseKey(key);
  return result;
}

// Deletes a key with everything below it; a key that is not there is no failure.
reg::LONG DeleteTree(reg::HKEY root, const std::string& path) {
  reg::HKEY key = 0;
  reg::LONG result = reg::RegOpenKeyEx(root, path, 0, reg::KEY_ALL_ACCESS, &key);
  if (result == reg::ERROR_FILE_NOT_FOUND) return reg::ERROR_SUCCESS;
  if (result != reg::ERROR_SUCCESS) return result;
  std::vector<std::string> children;
  std::string name;
  for (reg::DWORD i = 0; reg::RegEnumKeyEx(key, i, &name) == reg::ERROR_SUCCESS; ++i) {
    children.push_back(name);
  }
  reg::RegCloseKey(key);
  for (const auto& child : children) {
    result = DeleteTree(root, path + "\\" + child);
    if (result != reg::ERROR_SUCCESS) return result;
  }
  result = reg::RegDeleteKey(root, path);
  return result == reg::ERROR_FILE_NOT_FOUND ? reg::ERROR_SUCCESS : result;
}

// Deletes the key and then each key above it (up to, not including, `keep` levels from the root)
// while they hold nothing else.
void PruneEmpty(reg::HKEY root, std::string path, int keep) {
  auto parts = vb::Split(path, "\\");
  while (static_cast<int>(parts.size()) > keep) {
    std::string current = vb::Join(parts, "\\");
    reg::HKEY key = 0;
    if (reg::RegOpenKeyEx(root, current, 0, reg::KEY_READ, &key) != reg::ERROR_SUCCESS) {
      parts.pop_back();
      continue;
    }
    reg::DWORD subKeys = 0;
    reg::DWORD values = 0;
    reg::LONG result = reg::RegQueryInfoKey(key, &subKeys, nullptr, &values, nullptr, nullptr);
    reg::RegCloseKey(key);
    if (result != reg::ERROR_SUCCESS || subKeys != 0 || values != 0) return;
    if (reg::RegDeleteKey(root, current) != reg::ERROR_SUCCESS) return;
    parts.pop_back();
  }
}

std::string AddInKey() {
  return fmt::format("{}\\{}", vbide::kAddinsKey, kConnectProgId);
}

}  // namespace

int32_t RegisterServer(const std::string& libraryPath) {
  reg::LONG result = reg::ERROR_SUCCESS;
  for (const auto& entry : kClasses) {
    if (result == reg::ERROR_SUCCESS) {
      result = WriteKey(reg::HKEY_CLASSES_ROOT, std::string(entry.progId), {{"", entry.progId}});
    }
    if (result == reg::ERROR_SUCCESS) {
      result = WriteKey(reg::HKEY_CLASSES_ROOT, fmt::format("{}\\CLSID", entry.progId),
                        {{"", entry.clsid}});
    }
    std::string classKey = fmt::format("CLSID\\{}", entry.clsid);
    if (result == reg::ERROR_SUCCESS) {
      result = WriteKey(reg::HKEY_CLASSES_ROOT, classKey, {{"", entry.progId}});
    }
    if (result == reg::ERROR_SUCCESS) {
      result = WriteKey(reg::HKEY_CLASSES_ROOT, classKey + "\\ProgID", {{"", entry.progId}});
    }
    if (result == reg::ERROR_SUCCESS) {
      result = WriteKey(reg::HKEY_CLASSES_ROOT, classKey + "\\InprocServer32",
                        {{"", libraryPath}, {"ThreadingModel", "Apartment"}});
    }
  }
  if (result == reg::ERROR_SUCCESS) {
    result = WriteKey(reg::HKEY_CURRENT_USER, AddInKey(),
                      {{"FriendlyName", kAddInFriendlyName}, {"Description", kAddInDescription}},
                      {{"LoadBehavior", kAddInLoadBehavior}, {"CommandLineSafe", 0}});
  }
  if (result != reg::ERROR_SUCCESS) {
    // Half a registration would leave the IDE offering an add-in it cannot load.
    UnregisterServer();
    return vbide::ResultFromRegistry(result);
  }
  return vbide::S_OK;
}

int32_t UnregisterServer() {
  reg::LONG result = DeleteTree(reg::HKEY_CURRENT_USER, AddInKey());
  for (const auto& entry : kClasses) {
    reg::LONG one = DeleteTree(reg::HKEY_CLASSES_ROOT, std::string(entry.progId));
    if (result == reg::ERROR_SUCCESS) result = one;
    one = DeleteTree(reg::HKEY_CLASSES_ROOT, fmt::format("CLSID\\{}", entry.clsid));
    if (result == reg::ERROR_SUCCESS) result = one;
  }
  PruneEmpty(reg::HKEY_CURRENT_USER, std::string(vbide::kAddinsKey), 0);
  PruneEmpty(reg::HKEY_CLASSES_ROOT, "CLSID", 0);
  return vbide::ResultFromRegistry(result);
}

vbide::Object* CreateInstance(std::string_view progId) {
  for (const auto& entry : kClasses) {
    if (vb::EqualsNoCase(entry.progId, progId)) return entry.create();
  }
  return nullptr;
}

int32_t LiveObjects() {
  return gLiveObjects.load();
}

ServerLock::ServerLock() {
  ++gLiveObjects;
}
ServerLock::~ServerLock() {
  --gLiveObjects;
}

}  // namespace brevanto
