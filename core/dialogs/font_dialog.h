#pragma once
// CFontDialog: the font dialog for a standard font object. The choice is written back into the
// caller's own font object. The dialog's title and the centring switch are shared by every
// instance and kept in the module MFontDialog.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/forms/control.h"
#include "platform/win/types.h"

namespace brevanto {

// The flags Show asks the platform for: screen fonts unless printer fonts were asked for,
// effects with a colour, the size limit with a smallest or largest size; the hook, template and
// apply-button flags cleared and the initialise-from-logical-font flag set; the hook when there
// is a title or centring is on. 513 with no colour and a title gives &H49.
int32_t FontDialogFlags(int32_t flags, int32_t color, int16_t min, int16_t max, bool hookWanted);
// The logical font's height for a point size: minus the size in pixels, halves to even
// (-12 for 9 points at 15 twips per pixel).
int32_t LogFontHeight(double pointSize, int twipsPerPixel);
// The 32-byte face-name field: the name in the system code page, NUL-padded. A longer name is
// cut to 31 bytes so that the field stays terminated.
std::array<char, 32> LogFontFaceName(std::string_view name);

class CFontDialog {
 public:
  static constexpr int32_t kInvalidWindowHandle = 17521;
  static constexpr int32_t kComponentFailure = 17522;

  // Creating any instance turns the shared centring switch on.
  CFontDialog();

  // Keeps a reference to the font (it must outlive its use here), sets the shared title, checks
  // and stores the owner (17521) and stores the flags; the centring switch is left as it is.
  void Init(forms::StdFont& font, const std::string& dialogTitle = {}, int32_t hwndOwner = 0,
            int32_t flags = 0);

  bool CenterDialog() const;
  void CenterDialog(bool value);
  int32_t Color() const { return mColor; }
  void Color(int32_t value) { mColor = value; }
  std::string DialogTitle() const;
  void DialogTitle(const std::string& value);
  int32_t Flags() const { return mFlags; }
  void Flags(int32_t value) { mFlags = value; }
  // The font given to Init or set here, or the one Show created; none before that.
  forms::StdFont* Font() const { return mFont; }
  void Font(forms::StdFont& font) { mFont = &font; }
  int32_t FontType() const { return mFontType; }
  void FontType(int32_t value) { mFontType = value; }
  int32_t HWndOwner() const { return mHWndOwner; }
  void HWndOwner(int32_t value);
  int16_t Max() const { return mMax; }
  void Max(int16_t value) { mMax = value; }
  int16_t Min() const { return mMin; }
  void Min(int16_t value) { mMin = value; }
  int16_t Style() const { return mStyle; }
  void Style(int16_t value) { mStyle = value; }

  // True when the person confirmed a font: it is then in Font, Flags and Color. Flags keeps the
  // adjustments of Show also when the person cancels.
  bool Show();

 private:
  int32_t mColor = 0;
  int32_t mFlags = 0;
  forms::StdFont* mFont = nullptr;
  std::unique_ptr<forms::StdFont> mOwnFont;  // the font Show made when none was given
  int32_t mFontType = 0;
  int32_t mHWndOwner = 0;
  int16_t mMax = 0;
  int16_t mMin = 0;
  int16_t mStyle = 0;
};

namespace MFontDialog {

// The title every font dialog shows and the centring switch (non-zero on); process-wide.
const std::string& Title();
void SetTitle(std::string title);
int16_t CenterDialog();
void SetCenterDialog(int16_t value);

// On WM_INITDIALOG: the shared title as caption when it is not blank, then centring when the
// switch is on. Answers 0 to every message.
win::LRESULT FontHookProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

}  // namespace MFontDialog

}  // namespace brevanto
