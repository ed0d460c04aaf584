#pragma once
// The add-in as an in-process server: its creatable classes, their registration with the IDE,
// and the count of live objects that decides whether the library may be unloaded.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/vbide/addin.h"

namespace brevanto {

inline constexpr std::string_view kConnectProgId = "Brevanto.Connect";
inline constexpr std::string_view kConnectClsid = "{6C1B3F0A-2D4E-4A7B-9C51-0B8E3A7D5F21}";
inline constexpr std::string_view kExplorerProgId = "Brevanto.udProjectExplorer";
inline constexpr std::string_view kExplorerClsid = "{A9E47C2B-5F13-4D86-B0C2-7E1F9A3D6B48}";

// The add-in list entry of the IDE.
inline constexpr std::string_view kAddInFriendlyName = "Brevantok for VB6";
inline constexpr std::string_view kAddInDescription = "Brevanto Code Description";
// Not loaded when the IDE starts: the person connects it in the add-in manager.
inline constexpr uint32_t kAddInLoadBehavior = 0;

// Writes the registration of both classes, served by the library at `libraryPath`, and the
// add-in list entry. S_OK or the failing registry call's result; a failure removes what was
// written.
int32_t RegisterServer(const std::string& libraryPath);
// Removes the registration and the add-in list entry, and the keys above them that are left
// empty. S_OK also when nothing was registered.
int32_t UnregisterServer();

// A new object of the class with that ProgID (compared without regard to case), or none.
vbide::Object* CreateInstance(std::string_view progId);

// Objects of the library alive now.
int32_t LiveObjects();

// A member of every creatable class: counts the object as alive while it exists.
class ServerLock {
 public:
  ServerLock();
  ~ServerLock();
  ServerLock(const ServerLock&) = delete;
  ServerLock& operator=(const ServerLock&) = delete;
};

}  // namespace brevanto
