#pragma once
// Message boxes and input boxes. Both ask forms::User for the person's answer.

#include <cstdint>
#include <string>

namespace forms {

// Buttons.
inline constexpr int32_t vbOKOnly = 0;
inline constexpr int32_t vbOKCancel = 1;
inline constexpr int32_t vbAbortRetryIgnore = 2;
inline constexpr int32_t vbYesNoCancel = 3;
inline constexpr int32_t vbYesNo = 4;
inline constexpr int32_t vbRetryCancel = 5;
// Icons.
inline constexpr int32_t vbCritical = 16;
inline constexpr int32_t vbQuestion = 32;
inline constexpr int32_t vbExclamation = 48;
inline constexpr int32_t vbInformation = 64;
// Default button.
inline constexpr int32_t vbDefaultButton1 = 0;
inline constexpr int32_t vbDefaultButton2 = 256;
inline constexpr int32_t vbDefaultButton3 = 512;
inline constexpr int32_t vbDefaultButton4 = 768;
// Modality and the rest.
inline constexpr int32_t vbApplicationModal = 0;
inline constexpr int32_t vbSystemModal = 4096;
inline constexpr int32_t vbMsgBoxHelpButton = 16384;
inline constexpr int32_t vbMsgBoxSetForeground = 65536;
inline constexpr int32_t vbMsgBoxRight = 524288;
inline constexpr int32_t vbMsgBoxRtlReading = 1048576;

// Results.
inline constexpr int32_t vbOK = 1;
inline constexpr int32_t vbCancel = 2;
inline constexpr int32_t vbAbort = 3;
inline constexpr int32_t vbRetry = 4;
inline constexpr int32_t vbIgnore = 5;
inline constexpr int32_t vbYes = 6;
inline constexpr int32_t vbNo = 7;

// The title a box gets when the caller gives none: the application's title.
inline constexpr const char* kAppTitle = "Brevanto";

// Shows a message box and returns the button the person pressed. The answer must be one of the
// box's buttons ("OK", "Yes", ...; "Cancel" also answers a box without a Cancel button the way
// Esc does: OK for vbOKOnly). Error 5 for a button set above vbRetryCancel.
int32_t MsgBox(const std::string& prompt, int32_t buttons = vbOKOnly,
               const std::string& title = {});

// The names of a box's buttons in order, and of a result ("OK" for vbOK, ...).
const char* ButtonName(int32_t result);

// Shows an input box; returns the text typed, the default for the answer "OK", and "" for
// "Cancel".
std::string InputBox(const std::string& prompt, const std::string& title = {},
                     const std::string& defaultText = {});

}  // namespace forms
