#pragma once
// The add-in's project explorer document, "Brevanto.udProjectExplorer", shown in a tool window
// of the IDE.

#include <string>

#include "addin/server.h"
#include "platform/vbide/addin.h"

namespace brevanto {

class udProjectExplorer : public vbide::DocumentObject {
 public:
  udProjectExplorer();
  ~udProjectExplorer() override;

  std::string ProgId() const override { return std::string(kExplorerProgId); }

  void Sited(vbide::Window& window) override;
  void Unsited() override;

  // The tool window holding the document, while it holds it.
  vbide::Window* ToolWindow() const { return mWindow; }

 private:
  ServerLock mLock;
  vbide::Window* mWindow = nullptr;
};

}  // namespace brevanto
