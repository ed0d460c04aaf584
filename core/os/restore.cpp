/*
 * CFormRestore saves a form's window placement, and CFontRestore a control's font, as separate
 * settings in a section named mKeyName plus "\" plus the form's or control's name. Each restorer
 * needs a settings store from Init or AppSettings before it saves or restores; without one, every
 * save or get raises kNotInitialized. The work itself runs inside Guarded with its class's
 * ClassErrors. Positions are written as decimal text and read back through NumberOf, so a stored
 * number and a stored text both restore.
 */
#include "core/os/restore.h"

#include <cmath>

#include "core/errors/traced.h"
#include "core/os/app_settings.h"
#include "platform/forms/form.h"
#include "platform/vb/error.h"
#include "platform/vb/numbers.h"
#include "platform/win/window.h"

namespace brevanto {

namespace {

// Source names given with every error each class raises.
constexpr const char* kFormSource = "Brevanto.CFormRestore";
constexpr const char* kFontSource = "Brevanto.CFontRestore";

// The classes' own numbered errors pass their members as they are; any other failure becomes
// the component failure.
constexpr ClassErrors kFormErrors{.source = kFormSource,
                                  .firstOwn = CFormRestore::kNotInitialized,
                                  .lastOwn = CFormRestore::kComponentFailure,
                                  .failureBlock = CFormRestore::kComponentFailure,
                                  .failureDescription = "CFormRestore component failure"};
constexpr ClassErrors kFontErrors{.source = kFontSource,
                                  .firstOwn = CFontRestore::kNotInitialized,
                                  .lastOwn = CFontRestore::kComponentFailure,
                                  .failureBlock = CFontRestore::kComponentFailure,
                                  .failureDescription = "CFontRestore component failure"};

// A stored value as a number: a number as it is, a text by the number it begins with.
double NumberOf(const vb::Variant& value) {
  if (value.IsNumber()) return value.ToDouble();
  // A text gives the number it begins with, so "left" reads as 0 and the empty default "" reads as
  // 0.
  return vb::Val(value.ToString());
}

int32_t LongOf(const vb::Variant& value) {
  return vb::CLng(NumberOf(value));
}

// Placement values and the charset are stored as text, for example a maximized state as "3" and an
// unset minimized position as "-1".
std::string Text(int32_t number) {
  return std::to_string(number);
}

}  // namespace

// ---- CFormRestore -------------------------------------------------------------------------

void CFormRestore::Init(CAppSettings* appSettings, bool centeredByDefault) {
  // AppSettings raises on a null store before the flag is assigned, so a failed Init leaves
  // mCenteredByDefault at its previous value.
  AppSettings(appSettings);
  mCenteredByDefault = centeredByDefault;
}

void CFormRestore::AppSettings(CAppSettings* value) {
  if (value == nullptr)
    vb::RaiseObjectError(kInvalidAppSettings, "Invalid AppSettings object", kFormSource);
  mAppSettings = value;
}

void CFormRestore::KeyName(const std::string& value) {
  // A rejected empty name leaves the previous key name in place.
  if (value.empty()) vb::RaiseObjectError(kInvalidKeyName, "Invalid KeyName value", kFormSource);
  mKeyName = value;
}

void CFormRestore::SavePosition(forms::Form& form) {
  if (mAppSettings == nullptr)
    vb::RaiseObjectError(kNotInitialized, "Object not properly initialized", kFormSource);
  Guarded(kFormErrors, [&] {
    win::WINDOWPLACEMENT wp;
    // When the placement cannot be read, nothing is written, including no partial section.
    if (!win::GetWindowPlacement(form.hWnd(), &wp)) return;
    const std::string section = mKeyName + "\\" + form.Name();
    // This order is the order the keys are written in, and the test checks the section's keys in
    // exactly this order.
    const std::pair<const char*, int32_t> values[] = {
        {"WindowState", static_cast<int32_t>(wp.showCmd)},
        {"MinPosX", wp.ptMinPosition.x},
        {"MinPosY", wp.ptMinPosition.y},
        {"MaxPosX", wp.ptMaxPosition.x},
        {"MaxPosY", wp.ptMaxPosition.y},
        {"NormalPosLeft", wp.rcNormalPosition.left},
        {"NormalPosTop", wp.rcNormalPosition.top},
        {"NormalPosRight", wp.rcNormalPosition.right},
        {"NormalPosBottom", wp.rcNormalPosition.bottom},
    };
    for (const auto& [name, number] : values)
      mAppSettings->SaveSetting(section, name, vb::Variant(Text(number)));
  });
}

// The slot is filled before Init and GetPosition can raise, so it already holds the restorer if
// either fails. A null gAppSettings makes Init raise kInvalidAppSettings.
void CFormRestore::RestoreOnLoad(std::unique_ptr<CFormRestore>& slot, forms::Form& form) {
  slot = std::make_unique<CFormRestore>();
  slot->Init(gAppSettings.get(), true);
  slot->GetPosition(form);
}

void CFormRestore::GetPosition(forms::Form& form) {
  if (mAppSettings == nullptr)
    vb::RaiseObjectError(kNotInitialized, "Object not properly initialized", kFormSource);
  Guarded(kFormErrors, [&] {
    const std::string section = mKeyName + "\\" + form.Name();
    auto read = [&](const char* name, const char* defaultText) {
      return LongOf(mAppSettings->GetSetting(section, name, vb::Variant(defaultText)));
    };
    // The "-1" default means no state was saved; any stored negative state is treated the same
    // way.
    const int32_t saved = read("WindowState", "-1");
    const bool visible = form.Visible();

    if (saved < 0) {
      if (!mCenteredByDefault) return;
      win::WINDOWPLACEMENT wp;
      if (!win::GetWindowPlacement(form.hWnd(), &wp)) return;
      // CenterPlacement only moves a placement shown normally. showCmd is then replaced so that a
      // dialog still loading stays hidden.
      CenterPlacement(wp);
      wp.showCmd = visible ? win::SW_SHOW : win::SW_HIDE;
      win::SetWindowPlacement(form.hWnd(), wp);
      return;
    }

    // Saved states 2, 6 and 7 count as minimized.
    const bool minimized = saved == 2 || saved == 6 || saved == 7;
    win::WINDOWPLACEMENT wp;
    // A fresh placement needs its length set before SetWindowPlacement accepts it.
    wp.length = win::kWindowPlacementLength;
    wp.flags = 0;
    if (!visible) {
      // Still loading: the dialog takes the saved state as its window state and shows in it
      // later.
      if (minimized) {
        form.SetWindowState(mNeverStartMinimized ? forms::vbNormal : forms::vbMinimized);
      } else if (saved == 3) {
        form.SetWindowState(forms::vbMaximized);
      } else if (saved != 8 && saved != 10) {
        form.SetWindowState(forms::vbNormal);
      }
      wp.showCmd = win::SW_HIDE;
    } else {
      // A dialog already showing takes the saved state directly as its show command. A minimized
      // state becomes a normal show only when minimizing at start is refused.
      wp.showCmd =
          static_cast<win::UINT>(minimized && mNeverStartMinimized ? win::SW_SHOWNORMAL : saved);
    }

    // Keys missing from the store read as 0 through the empty default.
    wp.ptMinPosition = {read("MinPosX", ""), read("MinPosY", "")};
    wp.ptMaxPosition = {read("MaxPosX", ""), read("MaxPosY", "")};
    wp.rcNormalPosition.left = read("NormalPosLeft", "");
    wp.rcNormalPosition.top = read("NormalPosTop", "");
    const int16_t border = form.BorderStyle();
    if (border == forms::vbSizable || border == forms::vbSizableToolWindow) {
      wp.rcNormalPosition.right = read("NormalPosRight", "");
      wp.rcNormalPosition.bottom = read("NormalPosBottom", "");
    } else {
      // A fixed border keeps the dialog's present size.
      wp.rcNormalPosition.right =
          vb::CLng(wp.rcNormalPosition.left + form.Width() / win::TwipsPerPixelX());
      wp.rcNormalPosition.bottom =
          vb::CLng(wp.rcNormalPosition.top + form.Height() / win::TwipsPerPixelY());
    }
    win::SetWindowPlacement(form.hWnd(), wp);
  });
}

void CFormRestore::CenterPlacement(win::WINDOWPLACEMENT& placement) {
  // Minimized or maximized placements are left as they are.
  if (placement.showCmd != win::SW_SHOWNORMAL) return;
  win::WINDOWPLACEMENT desktop;
  if (!win::GetWindowPlacement(win::GetDesktopWindow(), &desktop)) return;
  win::RECT& r = placement.rcNormalPosition;
  const int32_t width = r.right - r.left;
  const int32_t height = r.bottom - r.top;
  const win::RECT& screen = desktop.rcNormalPosition;
  // Keeps the rectangle's size and centres it on the desktop. For example, a 400 by 300 rectangle
  // on a 1920 by 1080 desktop gets left 760 and top 390.
  r.left = vb::CLng((screen.right - screen.left - width) / 2.0);
  r.top = vb::CLng((screen.bottom - screen.top - height) / 2.0);
  r.right = r.left + width;
  r.bottom = r.top + height;
}

// ---- CFontRestore -------------------------------------------------------------------------

void CFontRestore::Init(CAppSettings* appSettings) {
  AppSettings(appSettings);
}

void CFontRestore::AppSettings(CAppSettings* value) {
  if (value == nullptr)
    vb::RaiseObjectError(kInvalidAppSettings, "Invalid AppSettings object", kFontSource);
  mAppSettings = value;
}

void CFontRestore::KeyName(const std::string& value) {
  if (value.empty()) vb::RaiseObjectError(kInvalidKeyName, "Invalid KeyName value", kFontSource);
  mKeyName = value;
}

void CFontRestore::SaveFont(const forms::Control& control) {
  if (mAppSettings == nullptr)
    vb::RaiseObjectError(kNotInitialized, "Object not properly initialized", kFontSource);
  Guarded(kFontErrors, [&] {
    // Every font property is written, whether or not it differs from the defaults GetFont uses.
    const forms::StdFont& font = control.Font();
    const std::string section = mKeyName + "\\" + control.Name();
    auto flag = [](bool on) { return vb::Variant(on ? "1" : "0"); };
    mAppSettings->SaveSetting(section, "Bold", flag(font.Bold()));
    mAppSettings->SaveSetting(section, "Charset", vb::Variant(Text(font.Charset())));
    mAppSettings->SaveSetting(section, "Italic", flag(font.Italic()));
    mAppSettings->SaveSetting(section, "Name", vb::Variant(font.Name()));
    // Size and Weight are stored as numbers, not text. The tests read a size of 10.5 back as 10
    // and 11.5 as 12.
    mAppSettings->SaveSetting(section, "Size", vb::Variant(font.Size()));
    mAppSettings->SaveSetting(section, "Strikethrough", flag(font.Strikethrough()));
    mAppSettings->SaveSetting(section, "Underline", flag(font.Underline()));
    mAppSettings->SaveSetting(section, "Weight", vb::Variant(int32_t{font.Weight()}));
  });
}

void CFontRestore::GetFont(forms::Control& control) {
  if (mAppSettings == nullptr)
    vb::RaiseObjectError(kNotInitialized, "Object not properly initialized", kFontSource);
  Guarded(kFontErrors, [&] {
    forms::StdFont& font = control.Font();
    const std::string section = mKeyName + "\\" + control.Name();
    auto get = [&](const char* name, const char* defaultText) {
      return mAppSettings->GetSetting(section, name, vb::Variant(defaultText));
    };
    // A flag is on only when it reads "1": the text "True" another tool wrote is not.
    auto on = [](const vb::Variant& v) {
      return v.IsNumber() ? v.ToDouble() == 1.0 : v.IsString() && v.GetString() == "1";
    };
    font.SetBold(on(get("Bold", "0")));
    font.SetCharset(vb::CInt(NumberOf(get("Charset", "0"))));
    font.SetItalic(on(get("Italic", "0")));
    // A missing name or size gives the Courier New 9 that the header promises.
    font.SetName(get("Name", "Courier New").ToString());
    font.SetSize(NumberOf(get("Size", "9")));
    font.SetStrikethrough(on(get("Strikethrough", "0")));
    font.SetUnderline(on(get("Underline", "0")));
    // Weight comes after Bold: where the two are one property, the stored weight decides.
    font.SetWeight(vb::CInt(NumberOf(get("Weight", "400"))));
  });
}

}  // namespace brevanto
