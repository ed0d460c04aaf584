#pragma once
// The engine variables of the error-handler engine module: the dialogs set the schemes, names
// and the preview box before a run; the runs and the engines set the values of each procedure.

#include <cstdint>
#include <string>

namespace forms {
class RichTextBox;
}

namespace brevanto::mInsertErrorHandlerCode {

// Schemes per kind of component for a project-wide insertion.
extern std::string SchemeModule;    // standard and class modules
extern std::string SchemeForm;      // forms
extern std::string SchemeActiveX;   // ActiveX designers
extern std::string SchemeClass;     // the dialog's class scheme
extern std::string SchemeDocument;  // the dialog's document scheme

// Values of "{ProjectName}", "{ComponentName}", "{MemberName}", "{MemberType}" and
// "{ControlName}": the run sets the last for each procedure, the control's name for the event
// procedure of a control of the module's designer, "" for any other.
extern std::string KeyProjectName;
extern std::string KeyComponentName;
extern std::string KeyMemberName;
extern std::string KeyMemberType;
extern std::string KeyControlName;

// The rich-text box that turns stored templates (RTF) into their plain text; when no box is
// lent, the same conversion runs without one.
extern forms::RichTextBox* PreviewRichTextBox;

// Kind of the procedure for the IDE's procedure calls: 0 procedure, 1 Property Let, 2 Property
// Set, 3 Property Get.
extern int32_t ProcKind;

// On from a Select Case line until the next Case line; the insertion engine switches it off at
// the start of every procedure.
extern bool AfterSelectCase;

}  // namespace brevanto::mInsertErrorHandlerCode
