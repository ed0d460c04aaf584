#pragma once
// What the Insert and Remove Error Handler Code dialogs do alike: the scope list they offer, the
// names a run takes from the IDE before it starts, and their closing.

#include <memory>
#include <string>

namespace forms {
class ComboBox;
class Form;
}  // namespace forms
namespace vbide {
class VBE;
class VBProject;
}  // namespace vbide

namespace brevanto {

class CFormRestore;
class IConnect;

namespace errorschemes {

// Fills `scope` with the procedure at the caret, the components and the project of the IDE's
// active project, and shows the first. Raises error 91 without an IDE.
void FillScopeList(forms::ComboBox& scope, vbide::VBE* vbe);

// The project a run works on, with its name kept for the schemes' keywords. Raises error 91
// without an IDE or an active project.
std::shared_ptr<vbide::VBProject> ProjectForRun(vbide::VBE* vbe);
// The name of the component of the active code pane, kept for the schemes' keywords; "" with no
// code pane. Raises error 91 without an IDE.
void KeepActiveComponentName(vbide::VBE* vbe);

// A dialog's Unload: the add-in's commands come back, the window's place is kept for the next
// showing and its keeper let go.
void UnloadHandlerDialog(const char* form, IConnect* connect,
                         std::unique_ptr<CFormRestore>& restore, forms::Form& window);

}  // namespace errorschemes
}  // namespace brevanto
