#pragma once
// The insert and remove runs: the insertion and removal engines carried over the procedure at
// the caret, the current component or every component of a project. For each procedure the run
// chooses the scheme from the marker lines and the dialog's choices, reads the procedure's text
// from its code module, has it rewritten and writes it back; insertion also writes marker lines.
// A run reports to the progress window and stops when its Cancel is pressed.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/code/scope_list.h"

namespace vbide {
class CodeModule;
class VBComponents;
}  // namespace vbide

namespace brevanto {
class ProgressBarWindow;
}

namespace brevanto::mInsertErrorHandlerCode {

// Procedure modes: which markers choose a procedure's scheme, and which marker a run writes.
inline constexpr int32_t kModeProject = 0;    // procedure, module, kind; module marker if none
inline constexpr int32_t kModeComponent = 1;  // procedure, the scheme passed; module marker set
inline constexpr int32_t kModeMethod = 2;     // the scheme passed; procedure marker set

// The progress window of the run under way: a run creates it when there is none, and hides and
// releases it when it ends.
extern std::unique_ptr<ProgressBarWindow> PRB;

// Inserts error-handler code over the scope; `scheme` is the scheme of a component or method
// run.
void RunInsertErrorHandlerCode(vbide::VBComponents& components, const Scope& scope,
                               const std::string& scheme);
// Removes error-handler code over the scope.
void RunRemoveErrorHandlerCode(vbide::VBComponents& components, const Scope& scope);

void RunComponentModule(vbide::CodeModule& module, const std::string& scheme, int32_t mode);
void RunRemoveComponentModule(vbide::CodeModule& module);
// The procedure of that name and of the kind `ProcKind`: every copy of it, when the module writes
// it whole more than once (under #If and #Else), as a procedure of its own, with its own marker.
void RunMemberProcedure(vbide::CodeModule& module, const std::string& name,
                        const std::string& scheme, int32_t mode);
void RunRemoveMemberProcedure(vbide::CodeModule& module, const std::string& name,
                              const std::string& scheme, int32_t mode);

// The scheme a project run gives the procedures of a component of that type that carry no
// marker: standard and class modules the module scheme, forms and MDI forms the form scheme,
// user controls, property pages and designers the ActiveX scheme, user documents the document
// scheme; "" for components without code.
std::string SchemeOfKind(int32_t componentType);

}  // namespace brevanto::mInsertErrorHandlerCode
