#pragma once
// What the add-in object does when the IDE tells it that a control was placed on a form designer
// or renamed there: it offers a name for the new control, and offers to carry a new name into
// the form's code. The add-in object only hands the IDE's event on, with the place that holds the
// dialog while it is shown; the naming runs from there to the end. It keeps the add-in's
// one-tool-window flag: a control placed or renamed while any of its windows is open is left to
// the IDE.

#include <cstdint>
#include <memory>
#include <string>

namespace vbide {
class VBControl;
class VBComponent;
}  // namespace vbide

namespace brevanto {

class IConnect;
class frmAddControl;
class frmControlName;

namespace naming {

inline constexpr const char* kItemAdded = "Brevantok.Connect.ctrBrevantmarEvents_ItemAdded";
inline constexpr const char* kItemRenamed = "Brevantok.Connect.ctrBrevantmarEvents_ItemRenamed";

// The answers of the add-control dialog in ReturnOkCancel.
inline constexpr int32_t kReturnOk = 1;
inline constexpr int32_t kReturnCancel = 2;

// A control was placed: the dialog offers prefix and text, and what it returns with OK is
// written into the control. An error is shown in a message box and the next step runs, so the
// flag is cleared however the naming ends.
void ItemAdded(IConnect& connect, std::unique_ptr<frmAddControl>& dialog,
               const std::shared_ptr<vbide::VBControl>& control);

// A control was renamed: ShowControlName is asked with the old and the new name and the
// component whose designer holds the control. Errors as for ItemAdded.
void ItemRenamed(IConnect& connect, std::unique_ptr<frmControlName>& dialog,
                 const std::shared_ptr<vbide::VBControl>& control, const std::string& oldName);

// The component whose designer holds the control; none for a control taken off its designer.
std::shared_ptr<vbide::VBComponent> HoldingComponent(const vbide::VBControl& control);

// Asks whether the code should follow the new name and rewrites the module of the form on "Yes":
// that of `component`, or, when none is given, that of the active project's component
// `nameComponent` when its designer holds a control of the new name. A new name the code cannot
// take (mControlName::CheckNewName) is refused instead: the person is told why, the control
// (the element of `index` of a control array, -1 outside one) takes its old name back and nothing
// else changes. Every error is passed over: the flag is always cleared and the explorer
// refreshed.
void ShowControlName(IConnect& connect, std::unique_ptr<frmControlName>& dialog,
                     const std::string& oldName, const std::string& newName,
                     const std::string& nameComponent,
                     const std::shared_ptr<vbide::VBComponent>& component, int32_t index);

}  // namespace naming
}  // namespace brevanto
