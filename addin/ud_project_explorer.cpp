#include "addin/ud_project_explorer.h"

#include "core/code/mglobals.h"

namespace brevanto {

udProjectExplorer::udProjectExplorer() = default;
udProjectExplorer::~udProjectExplorer() = default;

void udProjectExplorer::Sited(vbide::Window& window) {
  mWindow = &window;
}

void udProjectExplorer::Shown() {}

// The IDE's watchers report to the explorer only while it can be seen.
void udProjectExplorer::Hidden() {
  mGlobals::gProjectExplorerVisible(false);
}

void udProjectExplorer::Unsited() {
  mWindow = nullptr;
}

}  // namespace brevanto
