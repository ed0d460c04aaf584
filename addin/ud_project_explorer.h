#pragma once
// The add-in's project explorer document, "Brevanto.udProjectExplorer", shown in a tool window
// of the IDE. It keeps what the add-in hands it; the explorer's tree comes with its own part of
// the add-in.

#include <string>

#include "addin/server.h"
#include "platform/vbide/addin.h"

namespace vbide {
class VBE;
}

namespace brevanto {

class clsEventCODE;
class IConnect;

class udProjectExplorer : public vbide::DocumentObject {
 public:
  udProjectExplorer();
  ~udProjectExplorer() override;

  std::string ProgId() const override { return std::string(kExplorerProgId); }

  void Sited(vbide::Window& window) override;
  void Shown() override;
  void Hidden() override;
  void Unsited() override;

  // The tool window holding the document, while it holds it.
  vbide::Window* ToolWindow() const { return mWindow; }

  // What the add-in hands over before it shows the window.
  void VBInstance(vbide::VBE* value) { mVBInstance = value; }
  vbide::VBE* VBInstance() const { return mVBInstance; }
  // Subscribes the document to the broker's changes.
  void SetTreeVBA(clsEventCODE* broker) { mEventCode = broker; }
  clsEventCODE* EventCode() const { return mEventCode; }
  void mConnect(IConnect* value) { mConnectObject = value; }
  IConnect* mConnect() const { return mConnectObject; }

 private:
  ServerLock mLock;
  vbide::Window* mWindow = nullptr;
  vbide::VBE* mVBInstance = nullptr;
  clsEventCODE* mEventCode = nullptr;
  IConnect* mConnectObject = nullptr;
};

}  // namespace brevanto
