// The library's exported entry points and what it does when it is loaded.

#include <dlfcn.h>

#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "addin/server.h"
#include "library/template_library.h"
#include "platform/system/services.h"
#include "platform/vbide/addin.h"
#include "platform/win/resource.h"

namespace {

// The file of this library, as the dynamic loader knows it.
std::string LibraryPath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LibraryPath), &info) == 0 || !info.dli_fname) return {};
  std::error_code ec;
  auto path = std::filesystem::weakly_canonical(info.dli_fname, ec);
  return ec ? std::string(info.dli_fname) : path.string();
}

// Runs when the library is loaded: App.Path becomes the library's folder.
struct OnLoad {
  OnLoad() {
    std::string path = LibraryPath();
    if (path.empty()) return;
    auto folder = std::filesystem::path(path).parent_path();
    sys::SetAppPath(folder.string());
    // The add-in's resources sit beside the library, and the empty library inside it.
    win::RegisterResourceFolder((folder / "resources").string());
    brevanto::RegisterTemplateResource();
  }
} gOnLoad;

}  // namespace

extern "C" {

int32_t BvRegisterServer() {
  try {
    std::string path = LibraryPath();
    if (path.empty()) return vbide::SELFREG_E_CLASS;
    return brevanto::RegisterServer(path);
  } catch (const std::exception&) {
    return vbide::SELFREG_E_CLASS;
  }
}

int32_t BvUnregisterServer() {
  try {
    return brevanto::UnregisterServer();
  } catch (const std::exception&) {
    return vbide::SELFREG_E_CLASS;
  }
}

int32_t BvGetClassObject(const char* progId, vbide::Object** object) {
  if (!object) return vbide::E_FAIL;
  *object = nullptr;
  if (!progId) return vbide::CLASS_E_CLASSNOTAVAILABLE;
  try {
    *object = brevanto::CreateInstance(progId);
  } catch (const std::exception&) {
    return vbide::E_FAIL;
  }
  return *object ? vbide::S_OK : vbide::CLASS_E_CLASSNOTAVAILABLE;
}

int32_t BvCanUnloadNow() {
  return brevanto::LiveObjects() == 0 ? vbide::S_OK : vbide::S_FALSE;
}

}  // extern "C"
