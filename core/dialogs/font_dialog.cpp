/*
 * Runs the platform's font dialog for a standard font object. Show turns the target font into a
 * logical font and a ChooseFont record and lets forms::ChooseFont run the dialog. After a
 * confirmed choice it writes style, weight, size, name and charset back into that same object. The
 * title and the centring switch are two variables at file scope, shared by every CFontDialog and
 * by the MFontDialog functions, and FontHookProc reads them when the dialog initialises. Init,
 * HWndOwner and Show run inside Guarded with kErrors, which names this class as the source of its
 * errors.
 */
#include "core/dialogs/font_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/dialogs/file_dialog.h"
#include "core/errors/traced.h"
#include "platform/forms/dialogs.h"
#include "platform/vb/codepage.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/win/window.h"

namespace brevanto {

namespace {

constexpr const char* kSource = "Brevanto.CFontDialog";

// The shared title and the centring switch are process-wide, and the switch starts on (1).
std::string gTitle;
int16_t gCenterDialog = 1;

// Raises one of this class's own blocks with this class's source name, and never returns.
[[noreturn]] void RaiseBlock(int32_t block, const char* description) {
  vb::RaiseObjectError(block, description, kSource);
}

// std::nearbyint in the default rounding mode rounds halves to even: 2.5 gives 2 and 11.5 gives
// 12.
int32_t RoundHalfEven(double value) {
  return static_cast<int32_t>(std::nearbyint(value));
}

// The class's own blocks are 17521 and 17522; 17522 also serves as the general failure block.
constexpr ClassErrors kErrors{.source = kSource,
                              .firstOwn = CFontDialog::kInvalidWindowHandle,
                              .lastOwn = CFontDialog::kComponentFailure,
                              .failureBlock = CFontDialog::kComponentFailure,
                              .failureDescription = "CFontDialog component failure"};

}  // namespace

// Trace: 513 with no colour or sizes gains the screen-fonts flag, loses the hook, template and
// apply bits, and gains the logical-font flag. With a title or centring it gets the hook back,
// giving 0x49. The clearing runs after the additions, so a hook bit from the caller never survives
// on its own.
int32_t FontDialogFlags(int32_t flags, int32_t color, int16_t min, int16_t max, bool hookWanted) {
  if ((flags & forms::CF_PRINTERFONTS) == 0) flags |= forms::CF_SCREENFONTS;
  if (color != 0) flags |= forms::CF_EFFECTS;
  if (min != 0) flags |= forms::CF_LIMITSIZE;
  if (max != 0) flags |= forms::CF_LIMITSIZE;
  flags = (flags & ~(forms::CF_ENABLEHOOK | forms::CF_ENABLETEMPLATE | forms::CF_APPLY)) |
          forms::CF_INITTOLOGFONTSTRUCT;
  if (hookWanted) flags |= forms::CF_ENABLEHOOK;
  return flags;
}

// A point is 20 twips. Dividing by twips per pixel gives pixels, and the minus sign asks the
// platform to match the character height.
int32_t LogFontHeight(double pointSize, int twipsPerPixel) {
  return -RoundHalfEven(pointSize * 20.0 / twipsPerPixel);
}

// The field starts all zero and at most 31 bytes are copied, so the last byte always stays NUL: a
// 40-character name keeps its first 31 bytes.
std::array<char, 32> LogFontFaceName(std::string_view name) {
  std::array<char, 32> field{};
  const std::string bytes = vb::Utf8ToAnsi(name);
  std::memcpy(field.data(), bytes.data(), std::min(bytes.size(), field.size() - 1));
  return field;
}

// Every new instance switches the shared centring back on, even if another instance has switched
// it off.
CFontDialog::CFontDialog() {
  gCenterDialog = 1;
}

// The font and the title are stored before the owner is checked. A failing owner therefore leaves
// them set, while the flags keep their earlier value.
void CFontDialog::Init(forms::StdFont& font, const std::string& dialogTitle, int32_t hwndOwner,
                       int32_t flags) {
  Guarded(kErrors, [&] {
    mFont = &font;
    gTitle = dialogTitle;
    HWndOwner(hwndOwner);
    mFlags = flags;
  });
}

bool CFontDialog::CenterDialog() const {
  return gCenterDialog != 0;
}
void CFontDialog::CenterDialog(bool value) {
  gCenterDialog = value ? 1 : 0;
}
std::string CFontDialog::DialogTitle() const {
  return gTitle;
}
void CFontDialog::DialogTitle(const std::string& value) {
  gTitle = value;
}

// Only values above 0 are checked against live windows, so 0 and negative handles are stored as
// given. A failure leaves the previous owner.
void CFontDialog::HWndOwner(int32_t value) {
  Guarded(kErrors, [&] {
    if (value > 0 && !win::IsWindow(value))
      RaiseBlock(kInvalidWindowHandle, "Invalid window handle");
    mHWndOwner = value;
  });
}

bool CFontDialog::Show() {
  return Guarded(kErrors, [&] {
    // Without a font from the caller, Show makes one and keeps it in mOwnFont, so the pointer
    // stays valid for as long as the dialog lives.
    if (mFont == nullptr) {
      mOwnFont = std::make_unique<forms::StdFont>();
      mFont = mOwnFont.get();
    }
    // There is no printer on this system whose fonts the dialog could list.
    if ((mFlags & forms::CF_PRINTERFONTS) != 0)
      RaiseBlock(kComponentFailure, "CFontDialog component failure");
    // The untrimmed title decides whether the hook is wanted, so a title of spaces installs the
    // hook even with centring off.
    const bool hookWanted = !gTitle.empty() || gCenterDialog != 0;
    // Flags are stored before the dialog runs, which is why a cancelled dialog still leaves the
    // adjusted value in Flags.
    mFlags = FontDialogFlags(mFlags, mColor, mMin, mMax, hookWanted);

    forms::StdFont& font = *mFont;
    forms::LogFont logFont;
    logFont.height = LogFontHeight(font.Size(), win::TwipsPerPixelY());
    logFont.weight = font.Weight();
    logFont.italic = font.Italic() ? 255 : 0;
    logFont.underline = font.Underline() ? 255 : 0;
    logFont.strikeOut = font.Strikethrough() ? 255 : 0;
    logFont.charSet = static_cast<uint8_t>(font.Charset());
    // Passing the name through the 32-byte field gives it the code page conversion and the 31-byte
    // cut. strlen stops at the first NUL of the field.
    const std::array<char, 32> face = LogFontFaceName(font.Name());
    logFont.faceName = vb::AnsiToUtf8(std::string_view(face.data(), std::strlen(face.data())));

    forms::ChooseFontRecord record;
    record.hwndOwner = mHWndOwner;
    record.hdc = 0;
    record.logFont = &logFont;
    // The record counts the size in tenths of a point: 8.25 points is 82.5, which rounds to 82.
    record.pointSize = RoundHalfEven(font.Size() * 10);
    record.flags = mFlags;
    record.color = static_cast<forms::OLE_COLOR>(mColor);
    if ((mFlags & forms::CF_ENABLEHOOK) != 0) record.hook = &MFontDialog::FontHookProc;
    record.sizeMin = mMin;
    record.sizeMax = mMax;
    // A cancelled dialog returns false here, before anything is written back, so the font object
    // is left exactly as it was.
    if (!forms::ChooseFont(record)) return false;

    mFlags = record.flags;
    mColor = static_cast<int32_t>(record.color);
    mFontType = record.fontType;
    font.SetBold((record.fontType & forms::BOLD_FONTTYPE) != 0);
    font.SetItalic(logFont.italic != 0);
    font.SetStrikethrough(logFont.strikeOut != 0);
    font.SetUnderline(logFont.underline != 0);
    font.SetWeight(static_cast<int16_t>(logFont.weight));
    font.SetSize(record.pointSize / 10.0);
    // The face name comes back cut at its first NUL, so padding left by the platform does not
    // reach the font.
    font.SetName(logFont.faceName.substr(0, logFont.faceName.find('\0')));
    font.SetCharset(logFont.charSet);
    return true;
  });
}

namespace MFontDialog {

const std::string& Title() {
  return gTitle;
}
void SetTitle(std::string title) {
  gTitle = std::move(title);
}
int16_t CenterDialog() {
  return gCenterDialog;
}
void SetCenterDialog(int16_t value) {
  gCenterDialog = value;
}

// Only WM_INITDIALOG is handled. Here the title is trimmed, unlike the emptiness test in Show, so
// a blank title keeps the platform's caption. Centring uses the unsigned half-difference, so a
// dialog wider than the desktop starts on it.
win::LRESULT FontHookProc(win::HWND hwnd, win::UINT msg, win::WPARAM, win::LPARAM) {
  if (msg != win::WM_INITDIALOG) return 0;
  if (!vb::Trim(gTitle).empty()) win::SetWindowText(hwnd, gTitle);
  if (gCenterDialog != 0) {
    win::RECT desktop;
    win::RECT dialog;
    win::GetWindowRect(win::GetDesktopWindow(), &desktop);
    win::GetWindowRect(hwnd, &dialog);
    const win::POINT at = CentredPosition(desktop, dialog, true);
    win::MoveWindow(hwnd, at.x, at.y, dialog.right - dialog.left, dialog.bottom - dialog.top, true);
  }
  return 0;
}

}  // namespace MFontDialog

}  // namespace brevanto
