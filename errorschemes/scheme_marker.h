#pragma once
// The scheme items and "Skip" of the Modifiers menu: the marker line of the chosen scheme goes
// directly above the declaration of the procedure at the caret, or on line 1 of the module when
// the caret stands in its declarations.

#include <string>

namespace vbide {
class VBE;
}

namespace brevanto {

class IConnect;

namespace errorschemes {

// Writes "'errMarker: " and the scheme name for the procedure or module at the caret of the
// IDE's active code pane, keeps the selection on its text, and has the add-in refresh the
// explorer. Nothing without an active project; only the refresh without an active code pane.
void InsertErrStrInComponent(vbide::VBE* vbe, IConnect* connect, const std::string& sName);

}  // namespace errorschemes
}  // namespace brevanto
