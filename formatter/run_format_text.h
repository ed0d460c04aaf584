#pragma once
// The formatting run: formats the procedure at the caret, one component or every component of
// the active project, writes the result back into the code modules, and reports each component
// in the progress window, whose Cancel ends the run after the component in hand.

#include <memory>
#include <string>

#include "core/code/scope_list.h"

namespace vbide {
class VBComponents;
}

namespace brevanto {

class ProgressBarWindow;

namespace mFormatText {

// The progress window of the run in hand; made by the run when there is none, hidden and
// released when the run ends.
extern std::unique_ptr<ProgressBarWindow> ProgressWindow;

// Formats what the scope names: the project scope every component of `components`, a component
// scope the component of that name (compared without regard to case), the method scope the
// procedure of that name and of the kind recorded with the caret in the active code pane. The
// keyword cache is read again first, so that the table's latest edits are in force.
void RunFormatText(vbide::VBComponents& components, const Scope& scope);

}  // namespace mFormatText
}  // namespace brevanto
