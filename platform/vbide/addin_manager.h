#pragma once
// The add-in manager: the IDE's list of add-ins, read from the registry, and the loading,
// connecting, disconnecting and unloading of their libraries. Also the small part of COM that
// this needs: finding the library that serves a ProgID and making its objects.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vbide/addin.h"

namespace vbide {

class VBE;
class Windows;
class Library;

// Where the IDE keeps its add-in list (below HKEY_CURRENT_USER): one sub-key per ProgID with
// "FriendlyName", "Description" and "LoadBehavior".
inline constexpr std::string_view kAddinsKey = "Software\\Microsoft\\Visual Basic\\6.0\\Addins";

// LoadBehavior bits.
inline constexpr int32_t kLoadBehaviorNone = 0;
inline constexpr int32_t kLoadBehaviorStartup = 1;
inline constexpr int32_t kLoadBehaviorCommandLine = 2;  // CommandLineSafe

// The library file that serves a ProgID, as COM finds it: HKEY_CLASSES_ROOT\<ProgID>\CLSID, then
// HKEY_CLASSES_ROOT\CLSID\<clsid>\InprocServer32. Empty when any step is missing.
std::string ServerPathOf(std::string_view progId);

// CreateObject(progId): loads the serving library (once per process while its objects live) and
// asks it for a new object. Error 429 "ActiveX component can't create object" when the ProgID is
// not registered, the library cannot be loaded or lacks the entry points, or it does not serve
// the ProgID. The returned object keeps its library loaded; when the last object of a library
// goes and the library says it can unload, it is unloaded.
std::shared_ptr<Object> CreateObject(std::string_view progId);

// Tests that link an add-in's code into the test program make its objects without its library:
// while a factory is set for a ProgID (compared without regard to case), CreateObject calls it
// instead of looking in the registry. An empty factory removes the entry.
void SetInProcessFactory(std::string_view progId, std::function<Object*()> factory);

// Calls a library's RegisterServer or UnregisterServer entry point; the library is unloaded again
// afterwards. Error 429 when the library cannot be loaded or lacks the entry point; error 5 with
// the library's result in the description when it reports a failure.
void RegisterServer(const std::string& libraryPath);
void UnregisterServer(const std::string& libraryPath);

class Addins;

// An entry of the IDE's add-in list.
class AddIn {
 public:
  AddIn(Addins& collection, std::string progId);
  ~AddIn();
  AddIn(const AddIn&) = delete;
  AddIn& operator=(const AddIn&) = delete;

  const std::string& ProgId() const { return mProgId; }
  // The class identifier registered for the ProgID ("" when not registered).
  std::string Guid() const;
  // The display name and description from the add-in list.
  const std::string& Description() const { return mFriendlyName; }
  const std::string& Details() const { return mDescription; }
  int32_t LoadBehavior() const { return mLoadBehavior; }

  bool Connect() const { return static_cast<bool>(mInstance); }
  // True: creates the add-in's connect object and calls OnConnection (ext_cm_AfterStartup).
  // False: calls OnDisconnection (ext_dm_UserClosed), closes the tool windows the add-in
  // created, lets go of the object, and the library is unloaded when it says it can be. Setting
  // the state it already has does nothing. An error of OnConnection is raised to the caller and
  // the add-in stays disconnected; an error of OnDisconnection is raised after the object is
  // released all the same, so that a failing add-in can always be unloaded.
  void SetConnect(bool connect);
  void ConnectWith(int32_t connectMode);
  void DisconnectWith(int32_t removeMode);

  // The connect object while connected.
  std::shared_ptr<AddInConnection> Object() const { return mInstance; }
  Addins& Collection() const { return *mCollection; }

 private:
  friend class Addins;
  Addins* mCollection;
  std::string mProgId;
  std::string mFriendlyName;
  std::string mDescription;
  int32_t mLoadBehavior = kLoadBehaviorNone;
  std::shared_ptr<AddInConnection> mInstance;
};

// VBE.Addins.
class Addins {
 public:
  // `windows` is where the add-ins' tool windows live (closed at disconnection).
  Addins(VBE& vbe, Windows& windows);
  ~Addins();
  Addins(const Addins&) = delete;
  Addins& operator=(const Addins&) = delete;

  int32_t Count() const { return static_cast<int32_t>(mItems.size()); }
  // By 1-based position (error 9) or by ProgID without regard to case (error 5).
  std::shared_ptr<AddIn> Item(int32_t index) const;
  std::shared_ptr<AddIn> Item(std::string_view progId) const;
  auto begin() const { return mItems.begin(); }
  auto end() const { return mItems.end(); }

  // Rereads the add-in list from the registry: new entries are added, entries no longer listed
  // are dropped (disconnected first), connected add-ins hear OnAddInsUpdate.
  void Update();

  // The IDE is ending: every connected add-in hears OnBeginShutdown and then OnDisconnection
  // with ext_dm_HostShutdown, and is let go. Returns what failed, one line per failure.
  std::vector<std::string> ShutdownAll();

  VBE& Parent() const { return *mVbe; }
  Windows& ToolWindows() const { return *mWindows; }

 private:
  VBE* mVbe;
  Windows* mWindows;
  std::vector<std::shared_ptr<AddIn>> mItems;
};

}  // namespace vbide
