#pragma once
// mGlobals: the one road by which generated code goes into the user's project, what the tool
// windows learn of the active project's components, the window identifier maker, the help
// launcher, the window-class reader and the two flags the explorer shares with the IDE watchers.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/types.h"

namespace vbide {
class CodeModule;
class VBE;
}  // namespace vbide

namespace brevanto::mGlobals {

// Position codes of InsertTextActiveVbComponent.
inline constexpr int32_t kAppendAtEnd = 1;
inline constexpr int32_t kAfterDeclarations = 2;

// Puts `codeText` into the active project's component of that name (found without regard to
// case), adding a component of `newComponentType` when there is none: it is named after
// `componentName` without its blanks when that name is free, else it keeps the IDE's name.
// Position 1 appends after the last line, 2 inserts after the declarations section (after the
// last statement that stands outside every #If, when an #If is still open where the first
// procedure begins); any other value inserts nothing. The code pane is shown with the caret at
// column 1 of the insertion line plus `caretOffset`. `reserved` is not used. An empty text or no
// active project changes nothing. False when a step of the IDE failed and the text did not go
// in: a component added for it, or one the IDE would not name, is taken away again.
bool InsertTextActiveVbComponent(vbide::VBE& vbInstance, const std::string& componentName,
                                 std::string_view codeText, int32_t positionCode,
                                 const std::string& reserved, int32_t newComponentType,
                                 int32_t caretOffset);
// The line after which position 2 inserts: the last line of the declarations section, or, when
// an #If opened there is still open where the first procedure begins, the last line of the last
// statement before it that stands outside every #If (0 when there is none).
int32_t AfterDeclarationsLine(const vbide::CodeModule& module);

// The active project's component names joined by "|": mode 1 starts with "All Modules", mode 2
// ends with "New Module". "" without an active project.
std::string GetProjectComponent(vbide::VBE& vbInstance, int32_t listMode);
// The names of the active project's components of that type, joined by "|".
std::string GetProjectComponentType(vbide::VBE& vbInstance, int32_t componentType);
// The component selected in the IDE, "" when none; never reports an error.
std::string SelectedVBComponentName(vbide::VBE& vbInstance);
// True when the active project has a component of that name; never reports an error.
bool CheckComponentName(vbide::VBE& vbInstance, const std::string& componentName);

// A new GUID in its 38-character registry form.
std::string GUIDGen();
// Shows a topic of the help file "Brevantix.CHM" in the add-in's folder.
void RunHelpBrevantmar(const std::string& topic = "Support.htm");
// The class name of a window, "" for a handle that names none.
std::string winClass(win::HWND hwnd);

// The explorer's tool window is showing, so the IDE's changes must be reported to it.
bool gProjectExplorerVisible();
void gProjectExplorerVisible(bool value);
// The explorer's buttons are enabled: it can take a project-change report.
bool gExplorerButtonsEnabled();
void gExplorerButtonsEnabled(bool value);

}  // namespace brevanto::mGlobals
