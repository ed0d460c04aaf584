#pragma once
// mOptionsVBA: the IDE's own editor options.

#include <cstdint>

namespace brevanto::mOptionsVBA {

// The editor's tab width, from "TabWidth" below
// HKEY_CURRENT_USER\Software\Microsoft\VBA\6.0\Common; -1 when it is not stored.
int16_t GetVBEEditorTabWidth();

}  // namespace brevanto::mOptionsVBA
