#pragma once
// What an add-in library offers the IDE: creatable objects known by ProgID, the connection
// interface the IDE calls on the add-in's connect class, and the four C entry points through
// which the IDE (and registration tools) reach the library.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vb/variant.h"

namespace vbide {

class VBE;
class AddIn;
class Window;

// ConnectMode of OnConnection.
inline constexpr int32_t ext_cm_AfterStartup = 0;  // loaded through the add-in manager
inline constexpr int32_t ext_cm_Startup = 1;       // loaded when the IDE started
inline constexpr int32_t ext_cm_External = 2;
inline constexpr int32_t ext_cm_CommandLine = 3;
// RemoveMode of OnDisconnection.
inline constexpr int32_t ext_dm_HostShutdown = 0;
inline constexpr int32_t ext_dm_UserClosed = 1;

// The custom() array of the connection calls.
using CustomArgs = std::vector<vb::Variant>;

// A creatable object of a library. The library made it, so the library's code destroys it: the
// IDE lets go of it before the library may be unloaded.
class Object {
 public:
  virtual ~Object();
  virtual std::string ProgId() const = 0;
};

// The add-in's connect class. Errors leave the handlers as vb::Error; the IDE reports them as the
// add-in's failure to connect or disconnect.
class AddInConnection : public Object {
 public:
  ~AddInConnection() override;
  virtual void OnConnection(VBE& application, int32_t connectMode, AddIn& addInInst,
                            CustomArgs& custom) = 0;
  virtual void OnDisconnection(int32_t removeMode, CustomArgs& custom) = 0;
  virtual void OnAddInsUpdate(CustomArgs& custom);
  virtual void OnStartupComplete(CustomArgs& custom);
  virtual void OnBeginShutdown(CustomArgs& custom);
};

// A document object shown inside a tool window (the user document of an add-in). The window
// tells it when it is sited, shown and hidden.
class DocumentObject : public Object {
 public:
  ~DocumentObject() override;
  // The tool window now holds the document; `window` outlives the document's place in it.
  virtual void Sited(Window& window);
  // The tool window was shown or hidden (UserDocument_Show / UserDocument_Hide).
  virtual void Shown();
  virtual void Hidden();
  // The tool window is closing and lets go of the document.
  virtual void Unsited();
};

// Results of the entry points.
inline constexpr int32_t S_OK = 0;
inline constexpr int32_t S_FALSE = 1;
inline constexpr int32_t E_FAIL = static_cast<int32_t>(0x80004005u);
inline constexpr int32_t CLASS_E_CLASSNOTAVAILABLE = static_cast<int32_t>(0x80040111u);
inline constexpr int32_t SELFREG_E_CLASS = static_cast<int32_t>(0x80040201u);
// A registry error as a result: 0x8007xxxx with the registry's error code.
constexpr int32_t ResultFromRegistry(int32_t code) {
  return code == 0 ? S_OK
                   : static_cast<int32_t>(0x80070000u | (static_cast<uint32_t>(code) & 0xFFFFu));
}

// The names under which an add-in library exports its entry points, and their shapes.
//   RegisterServer: writes the classes' registration (ProgID, CLSID, the library's own path) and
//     the add-in list entry; S_OK or an error result.
//   UnregisterServer: removes all of that; S_OK also when nothing was registered.
//   GetClassObject: a new object of the class with that ProgID in *object (the caller owns it and
//     deletes it while the library is loaded); CLASS_E_CLASSNOTAVAILABLE for a ProgID the library
//     does not serve.
//   CanUnloadNow: S_OK when no object of the library is alive, else S_FALSE.
inline constexpr const char* kRegisterServerEntry = "BvRegisterServer";
inline constexpr const char* kUnregisterServerEntry = "BvUnregisterServer";
inline constexpr const char* kGetClassObjectEntry = "BvGetClassObject";
inline constexpr const char* kCanUnloadNowEntry = "BvCanUnloadNow";
using RegisterServerFn = int32_t (*)();
using UnregisterServerFn = int32_t (*)();
using GetClassObjectFn = int32_t (*)(const char* progId, Object** object);
using CanUnloadNowFn = int32_t (*)();

}  // namespace vbide
