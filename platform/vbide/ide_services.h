#pragma once
// Gives an IDE its command bars, its tool windows and its add-in manager, wired to its projects:
// the "Add ..." commands of the Project menu add to the active project.

#include <cstdint>

namespace vbide {

class VBE;

// Creates and attaches CommandBars, Windows and Addins (which reads the add-in list from the
// registry). Call once, after VBE::Create.
void AttachIdeServices(VBE& vbe);

// Whether the IDE's "Add ..." command for a component type can run now: there is an active,
// unlocked project that takes the type (a user document only in an ActiveX project, one MDI form
// per project).
bool CanAddComponent(VBE& vbe, int32_t componentType);

}  // namespace vbide
