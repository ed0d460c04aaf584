/*
 * Creates objects by ProgID and manages the IDE's add-ins. CreateObject first tries factories set
 * through SetInProcessFactory. Otherwise it follows the registry from ProgID to CLSID to an
 * InprocServer32 path, loads that library through Library::Load and asks its GetClassObject entry
 * for the object. Libraries are shared per canonical path through a map of weak pointers, and each
 * object's deleter holds its library so the code stays loaded while the object lives. AddIn
 * connects and disconnects one listed add-in's connect class, and Addins mirrors the registry's
 * add-in list and disconnects each add-in when it is destroyed.
 */
#include "platform/vbide/addin_manager.h"

#include <dlfcn.h>
#include <fmt/format.h>

#include <exception>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/vbide/tool_windows.h"

namespace vbide {

namespace {

constexpr int32_t kCantCreateObject = 429;

// An open registry key, closed when it goes.
class OpenKey {
 public:
  OpenKey(reg::HKEY root, std::string_view path) {
    // A failed open leaves the key as 0, which both the bool test and String check, so a missing
    // key reads as empty strings rather than raising.
    if (reg::RegOpenKeyEx(root, path, 0, reg::KEY_READ, &mKey) != reg::ERROR_SUCCESS) mKey = 0;
  }
  ~OpenKey() {
    if (mKey) reg::RegCloseKey(mKey);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  explicit operator bool() const { return mKey != 0; }
  reg::HKEY get() const { return mKey; }

  // Returns "" both for an absent value and for an empty one; callers cannot tell the two apart.
  std::string String(std::string_view valueName) const {
    std::string text;
    if (!mKey || reg::QueryString(mKey, valueName, &text) != reg::ERROR_SUCCESS) return {};
    return text;
  }

 private:
  reg::HKEY mKey = 0;
};

[[noreturn]] void RaiseCantCreate(std::string_view progId, std::string_view why) {
  vb::Raise(kCantCreateObject,
            fmt::format("ActiveX component can't create object: {} ({})", progId, why));
}

// An empty ProgID returns "" without opening a key; otherwise the class ID is the default value of
// <progId>\CLSID, or "" when it is not registered.
std::string ClassIdOf(std::string_view progId) {
  if (progId.empty()) return {};
  OpenKey key(reg::HKEY_CLASSES_ROOT, fmt::format("{}\\CLSID", progId));
  return key.String("");
}

}  // namespace

// A loaded add-in library with its entry points. One per file while anything of it is alive;
// when the last holder goes, the library is unloaded if it says it can be (otherwise it stays
// loaded for the rest of the process, as COM keeps such a server).
class Library {
 public:
  static std::shared_ptr<Library> Load(const std::string& path);
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  RegisterServerFn registerServer = nullptr;
  UnregisterServerFn unregisterServer = nullptr;
  GetClassObjectFn getClassObject = nullptr;
  CanUnloadNowFn canUnloadNow = nullptr;

 private:
  // Only Load constructs a Library; it fills the four entry points and records the library in the
  // map.
  Library(std::string path, void* handle) : mPath(std::move(path)), mHandle(handle) {}
  std::string mPath;
  void* mHandle;
};

namespace {
// Keyed by canonical path; the entries are weak, so the map never keeps a library alive.
std::map<std::string, std::weak_ptr<Library>>& LoadedLibraries() {
  static std::map<std::string, std::weak_ptr<Library>> libraries;
  return libraries;
}
}  // namespace

std::shared_ptr<Library> Library::Load(const std::string& path) {
  std::error_code ec;
  // Canonicalising lets two spellings of one file share a Library; when it fails, the path is used
  // as given.
  std::string canonical = std::filesystem::weakly_canonical(path, ec).string();
  if (ec || canonical.empty()) canonical = path;
  auto& loaded = LoadedLibraries();
  if (auto it = loaded.find(canonical); it != loaded.end()) {
    // A live library for the same file is reused; an expired entry falls through, and the file is
    // loaded again and the entry overwritten.
    if (auto library = it->second.lock()) return library;
  }
  if (!std::filesystem::exists(canonical, ec)) {
    RaiseCantCreate(path, "the library file is missing");
  }
  // RTLD_LOCAL keeps each library's symbols out of the global scope, so dlsym on the handle finds
  // that library's own entries. RTLD_NOW resolves every symbol at load time, so failures surface
  // here.
  void* handle = dlopen(canonical.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    RaiseCantCreate(path, why ? why : "the library cannot be loaded");
  }
  std::shared_ptr<Library> library(new Library(canonical, handle));
  library->registerServer = reinterpret_cast<RegisterServerFn>(dlsym(handle, kRegisterServerEntry));
  library->unregisterServer =
      reinterpret_cast<UnregisterServerFn>(dlsym(handle, kUnregisterServerEntry));
  library->getClassObject = reinterpret_cast<GetClassObjectFn>(dlsym(handle, kGetClassObjectEntry));
  library->canUnloadNow = reinterpret_cast<CanUnloadNowFn>(dlsym(handle, kCanUnloadNowEntry));
  // All four entries are required. If one is missing, the new Library is released as the error
  // leaves, and because canUnloadNow may be null its destructor closes the handle.
  if (!library->registerServer || !library->unregisterServer || !library->getClassObject ||
      !library->canUnloadNow) {
    RaiseCantCreate(path, "the library is not an add-in server");
  }
  loaded[canonical] = library;
  return library;
}

Library::~Library() {
  auto& loaded = LoadedLibraries();
  // The entry is erased only when expired, so it cannot remove a live Library's registration.
  if (auto it = loaded.find(mPath); it != loaded.end() && it->second.expired()) loaded.erase(it);
  // A library that reports live objects is never closed and stays loaded. Its map entry is already
  // gone, so a later Load calls dlopen again, which returns the image already loaded.
  if (canUnloadNow && canUnloadNow() != S_OK) return;
  dlclose(mHandle);
}

// Two registry steps, ProgID to CLSID and then CLSID\<clsid>\InprocServer32's default value as the
// library path; "" when either step finds nothing.
std::string ServerPathOf(std::string_view progId) {
  std::string clsid = ClassIdOf(progId);
  if (clsid.empty()) return {};
  OpenKey server(reg::HKEY_CLASSES_ROOT, fmt::format("CLSID\\{}\\InprocServer32", clsid));
  return server.String("");
}

namespace {
// Searched in insertion order, with ProgIDs matched case-insensitively.
std::vector<std::pair<std::string, std::function<Object*()>>>& InProcessFactories() {
  static std::vector<std::pair<std::string, std::function<Object*()>>> factories;
  return factories;
}
}  // namespace

// Any factory already set for the ProgID, in any letter case, is removed first, so setting one
// replaces it; an empty factory only removes.
void SetInProcessFactory(std::string_view progId, std::function<Object*()> factory) {
  auto& factories = InProcessFactories();
  std::erase_if(factories,
                [&](const auto& entry) { return vb::EqualsNoCase(entry.first, progId); });
  if (factory) factories.emplace_back(std::string(progId), std::move(factory));
}

std::shared_ptr<Object> CreateObject(std::string_view progId) {
  // An in-process factory takes precedence over the registry, so no library is loaded for a ProgID
  // it serves.
  for (const auto& [name, factory] : InProcessFactories()) {
    if (!vb::EqualsNoCase(name, progId)) continue;
    Object* object = factory();
    if (!object) RaiseCantCreate(progId, "the factory made no object");
    // Factory objects get a plain delete, with no library to hold.
    return std::shared_ptr<Object>(object);
  }
  std::string path = ServerPathOf(progId);
  if (path.empty()) RaiseCantCreate(progId, "the class is not registered");
  auto library = Library::Load(path);
  Object* object = nullptr;
  // The ProgID is copied into a std::string so the C entry point gets a null-terminated string,
  // which a string_view need not provide.
  int32_t result = library->getClassObject(std::string(progId).c_str(), &object);
  // A failed result and a null object both raise 429, with the result shown as 0x and eight hex
  // digits.
  if (result != S_OK || !object) {
    RaiseCantCreate(progId, fmt::format("the library does not serve it, result {:#010x}",
                                        static_cast<uint32_t>(result)));
  }
  // The object's code lives in the library, so the library stays loaded while it does.
  return std::shared_ptr<Object>(object, [library](Object* o) mutable {
    // The delete must come first, because the destructor's code lives in the library; dropping the
    // library reference first could unload that code.
    delete o;
    library.reset();
  });
}

namespace {
// Loads or reuses the library and calls its register or unregister entry. A result other than S_OK
// becomes the raised error number itself, with the registry's last hive problem appended when
// there is one.
void CallServerEntry(const std::string& libraryPath, bool doRegister) {
  auto library = Library::Load(libraryPath);
  int32_t result = doRegister ? library->registerServer() : library->unregisterServer();
  if (result != S_OK) {
    std::string problem = reg::LastHiveProblem();
    vb::Raise(result,
              fmt::format("{} of {} failed with result {:#010x}{}{}",
                          doRegister ? "Registration" : "Unregistration", libraryPath,
                          static_cast<uint32_t>(result), problem.empty() ? "" : ": ", problem));
  }
}
}  // namespace

void RegisterServer(const std::string& libraryPath) {
  CallServerEntry(libraryPath, true);
}

void UnregisterServer(const std::string& libraryPath) {
  CallServerEntry(libraryPath, false);
}

// ---- AddIn ----------------------------------------------------------------------------------

AddIn::AddIn(Addins& collection, std::string progId)
    : mCollection(&collection), mProgId(std::move(progId)) {
  // A missing entry under kAddinsKey leaves both names empty, and LoadBehavior keeps its default
  // unless the DWORD can be read.
  OpenKey entry(reg::HKEY_CURRENT_USER, fmt::format("{}\\{}", kAddinsKey, mProgId));
  mFriendlyName = entry.String("FriendlyName");
  mDescription = entry.String("Description");
  reg::DWORD behavior = 0;
  if (entry && reg::QueryDword(entry.get(), "LoadBehavior", &behavior) == reg::ERROR_SUCCESS) {
    mLoadBehavior = static_cast<int32_t>(behavior);
  }
}

AddIn::~AddIn() = default;

std::string AddIn::Guid() const {
  return ClassIdOf(mProgId);
}

// True connects as if loaded through the add-in manager; false disconnects as if the user closed
// the add-in.
void AddIn::SetConnect(bool connect) {
  if (connect) {
    ConnectWith(ext_cm_AfterStartup);
  } else {
    DisconnectWith(ext_dm_UserClosed);
  }
}

void AddIn::ConnectWith(int32_t connectMode) {
  // Connecting an add-in that is already connected does nothing, so no second instance is created.
  if (mInstance) return;
  auto object = CreateObject(mProgId);
  // An object that is not a connect class raises 13, and the local shared_ptr then deletes it and
  // releases its library.
  auto connection = std::dynamic_pointer_cast<AddInConnection>(object);
  if (!connection) {
    vb::Raise(vb::err::kTypeMismatch,
              fmt::format("Type mismatch: {} is not an add-in connect class", mProgId));
  }
  // mInstance is set before the handler runs and is cleared again if the handler fails.
  mInstance = connection;
  CustomArgs custom;
  try {
    connection->OnConnection(mCollection->Parent(), connectMode, *this, custom);
  } catch (...) {
    // A failed connection leaves nothing of the add-in behind, so that its library can go.
    mInstance.reset();
    // Tool windows the handler opened are closed as well; the error then continues to the caller.
    mCollection->ToolWindows().CloseWindowsOf(*this);
    throw;
  }
}

void AddIn::DisconnectWith(int32_t removeMode) {
  if (!mInstance) return;
  // mInstance is cleared before the handler runs, so any further disconnect, during or after it,
  // returns at once.
  auto connection = std::exchange(mInstance, nullptr);
  CustomArgs custom;
  std::exception_ptr failure;
  try {
    connection->OnDisconnection(removeMode, custom);
  } catch (...) {
    // The failure is held rather than passed on at once, so the windows are still closed and the
    // instance released before it is rethrown.
    failure = std::current_exception();
  }
  mCollection->ToolWindows().CloseWindowsOf(*this);
  // Releasing the connect object here may delete it and, through its deleter, drop the last hold
  // on its library.
  connection.reset();
  if (failure) std::rethrow_exception(failure);
}

// ---- Addins ---------------------------------------------------------------------------------

Addins::Addins(VBE& vbe, Windows& windows) : mVbe(&vbe), mWindows(&windows) {
  Update();
}

// Only vb::Error is caught, and per add-in, so one failing disconnect does not stop the others.
Addins::~Addins() {
  for (auto& addIn : mItems) {
    try {
      addIn->DisconnectWith(ext_dm_HostShutdown);
    } catch (const vb::Error&) {
      // The IDE is going; an add-in that fails to disconnect is let go all the same.
    }
  }
}

std::shared_ptr<AddIn> Addins::Item(int32_t index) const {
  // Indexes start at 1 as in VB collections; 0, or an index past Count, raises 9.
  if (index < 1 || index > Count()) vb::Raise(vb::err::kSubscriptOutOfRange);
  return mItems[static_cast<size_t>(index - 1)];
}

// ProgIDs match case-insensitively; an unknown one raises invalid procedure call.
std::shared_ptr<AddIn> Addins::Item(std::string_view progId) const {
  for (const auto& addIn : mItems) {
    if (vb::EqualsNoCase(addIn->ProgId(), progId)) return addIn;
  }
  vb::Raise(vb::err::kInvalidProcedureCall,
            fmt::format("Invalid procedure call or argument: no add-in \"{}\"", progId));
}

// Reconciles mItems with the subkeys of kAddinsKey. Add-ins still listed keep their AddIn objects
// and connections, unlisted ones are disconnected and dropped, new names are appended in list
// order, and each connected add-in then gets OnAddInsUpdate.
void Addins::Update() {
  std::vector<std::string> listed;
  OpenKey list(reg::HKEY_CURRENT_USER, kAddinsKey);
  if (list) {
    std::string name;
    // Enumeration stops at the first index that does not succeed, which includes the end of the
    // list.
    for (reg::DWORD i = 0; reg::RegEnumKeyEx(list.get(), i, &name) == reg::ERROR_SUCCESS; ++i) {
      listed.push_back(name);
    }
  }
  std::vector<std::shared_ptr<AddIn>> kept;
  for (auto& addIn : mItems) {
    bool stillListed = false;
    for (const auto& name : listed)
      stillListed = stillListed || vb::EqualsNoCase(name, addIn->ProgId());
    if (stillListed) {
      kept.push_back(addIn);
      continue;
    }
    try {
      addIn->DisconnectWith(ext_dm_UserClosed);
    } catch (const vb::Error&) {
      // Its entry is gone; it is let go whatever it answers.
    }
  }
  mItems = std::move(kept);
  for (const auto& name : listed) {
    bool known = false;
    for (const auto& addIn : mItems) known = known || vb::EqualsNoCase(name, addIn->ProgId());
    // A new AddIn reads its names and LoadBehavior from the registry but is not connected here.
    if (!known) mItems.push_back(std::make_shared<AddIn>(*this, name));
  }
  for (auto& addIn : mItems) {
    // Only add-ins with a live connect object are notified; an error from OnAddInsUpdate is not
    // caught here and ends the loop.
    if (auto connection = addIn->Object()) {
      CustomArgs custom;
      connection->OnAddInsUpdate(custom);
    }
  }
}

// Each connected add-in gets OnBeginShutdown and then a host-shutdown disconnect. The two calls
// are tried separately, so a failing OnBeginShutdown still leads to the disconnect, and each
// vb::Error becomes one "ProgID: description" line in the returned list.
std::vector<std::string> Addins::ShutdownAll() {
  std::vector<std::string> problems;
  for (auto& addIn : mItems) {
    if (!addIn->Connect()) continue;
    try {
      CustomArgs custom;
      addIn->Object()->OnBeginShutdown(custom);
    } catch (const vb::Error& e) {
      problems.push_back(fmt::format("{}: {}", addIn->ProgId(), e.Description()));
    }
    try {
      addIn->DisconnectWith(ext_dm_HostShutdown);
    } catch (const vb::Error& e) {
      problems.push_back(fmt::format("{}: {}", addIn->ProgId(), e.Description()));
    }
  }
  return problems;
}

}  // namespace vbide
