/*
 * Defines the error-handler engine's shared variables: schemes and key names start empty, the
 * preview box null, the procedure kind 0 and the Select Case flag off.
 */
#include "errorschemes/engine_variables.h"

namespace brevanto::mInsertErrorHandlerCode {

std::string SchemeModule;
std::string SchemeForm;
std::string SchemeActiveX;
std::string SchemeClass;
std::string SchemeDocument;

std::string KeyProjectName;
std::string KeyComponentName;
std::string KeyMemberName;
std::string KeyMemberType;
std::string KeyControlName;

forms::RichTextBox* PreviewRichTextBox = nullptr;

int32_t ProcKind = 0;

bool AfterSelectCase = false;

}  // namespace brevanto::mInsertErrorHandlerCode
