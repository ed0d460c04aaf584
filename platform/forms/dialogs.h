#pragma once
// The common dialogs: open file, save file and choose font. The caller fills a record as it
// would for the system's dialogs; the person's choice (forms::User) comes back in the same
// record. A hook procedure, when the flags ask for one, is called with WM_INITDIALOG for the
// dialog's window, so that centring hooks work as they would on the screen.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/forms/control.h"
#include "platform/win/types.h"

namespace forms {

// A dialog hook: (window, message, wParam, lParam) -> result.
using DialogHook = std::function<win::LRESULT(HWND, win::UINT, win::WPARAM, win::LPARAM)>;

// Flags of the file dialogs.
inline constexpr int32_t OFN_READONLY = 0x1;
inline constexpr int32_t OFN_OVERWRITEPROMPT = 0x2;
inline constexpr int32_t OFN_HIDEREADONLY = 0x4;
inline constexpr int32_t OFN_ENABLEHOOK = 0x20;
inline constexpr int32_t OFN_ALLOWMULTISELECT = 0x200;
inline constexpr int32_t OFN_PATHMUSTEXIST = 0x800;
inline constexpr int32_t OFN_FILEMUSTEXIST = 0x1000;
inline constexpr int32_t OFN_CREATEPROMPT = 0x2000;
inline constexpr int32_t OFN_EXPLORER = 0x80000;
inline constexpr int32_t OFN_LONGNAMES = 0x200000;

struct OpenFileName {
  HWND hwndOwner = 0;
  // Description and pattern pairs, each ended by NUL, the list ended by a second NUL.
  std::string filter;
  int32_t filterIndex = 0;  // 1-based
  // In: the proposed name, padded with NULs to the buffer's length. Out: the chosen file, or for
  // several files the folder and the names, each ended by NUL and the list by a second NUL; the
  // rest of the buffer NULs.
  std::string file;
  int32_t maxFile = 0;
  // Out: the chosen file's name without its folder, NUL-padded; untouched when maxFileTitle is 0.
  std::string fileTitle;
  int32_t maxFileTitle = 0;
  std::string initialDir;
  std::string title;
  int32_t flags = 0;
  std::string defExt;
  DialogHook hook;
};

// True when the person confirmed a file. A choice that does not fit the buffer gives false.
bool GetOpenFileName(OpenFileName& ofn);
bool GetSaveFileName(OpenFileName& ofn);

// Flags of the font dialog.
inline constexpr int32_t CF_SCREENFONTS = 0x1;
inline constexpr int32_t CF_PRINTERFONTS = 0x2;
inline constexpr int32_t CF_SHOWHELP = 0x4;
inline constexpr int32_t CF_ENABLEHOOK = 0x8;
inline constexpr int32_t CF_ENABLETEMPLATE = 0x10;
inline constexpr int32_t CF_INITTOLOGFONTSTRUCT = 0x40;
inline constexpr int32_t CF_EFFECTS = 0x100;
inline constexpr int32_t CF_APPLY = 0x200;
inline constexpr int32_t CF_LIMITSIZE = 0x2000;
// Font types reported back.
inline constexpr int32_t BOLD_FONTTYPE = 0x100;
inline constexpr int32_t ITALIC_FONTTYPE = 0x200;
inline constexpr int32_t REGULAR_FONTTYPE = 0x400;
inline constexpr int32_t SCREEN_FONTTYPE = 0x2000;

struct LogFont {
  int32_t height = 0;  // negative: character height in pixels
  int32_t width = 0;
  int32_t escapement = 0;
  int32_t orientation = 0;
  int32_t weight = 0;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strikeOut = 0;
  uint8_t charSet = 0;
  uint8_t outPrecision = 0;
  uint8_t clipPrecision = 0;
  uint8_t quality = 0;
  uint8_t pitchAndFamily = 0;
  std::string faceName;  // at most 31 bytes
};

struct ChooseFontRecord {
  HWND hwndOwner = 0;
  intptr_t hdc = 0;
  LogFont* logFont = nullptr;  // required
  int32_t pointSize = 0;       // tenths of a point
  int32_t flags = 0;
  OLE_COLOR color = 0;
  DialogHook hook;
  int32_t sizeMin = 0;
  int32_t sizeMax = 0;
  int32_t fontType = 0;
};

// True when the person confirmed a font; logFont, pointSize, fontType (and flags, colour) then
// hold it. The answer is "OK" (the font as proposed), "Cancel", or "Name[, size][, Bold]
// [, Italic][, Underline][, Strikethrough]", e.g. "Courier New, 10, Bold".
bool ChooseFont(ChooseFontRecord& cf);

// Where the last common dialog with a hook stood (screen pixels) when it closed.
win::RECT LastCommonDialogRect();

}  // namespace forms
