#include "addin/ud_project_explorer.h"

namespace brevanto {

udProjectExplorer::udProjectExplorer() = default;
udProjectExplorer::~udProjectExplorer() = default;

void udProjectExplorer::Sited(vbide::Window& window) {
  mWindow = &window;
}

void udProjectExplorer::Unsited() {
  mWindow = nullptr;
}

}  // namespace brevanto
