#pragma once
// CFormRestore keeps a dialog's window placement and CFontRestore a control's font from one use
// of the add-in to the next, in sub-keys of the settings store named after the form or the
// control.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/win/types.h"

namespace forms {
class Control;
class Form;
}  // namespace forms

namespace brevanto {

class CAppSettings;

class CFormRestore {
 public:
  // Blocks of this class's numbered errors (raised as vbObjectError + block).
  static constexpr int32_t kNotInitialized = 17561;
  static constexpr int32_t kInvalidAppSettings = 17562;
  static constexpr int32_t kInvalidKeyName = 17563;
  static constexpr int32_t kComponentFailure = 17564;

  // Checks the store, then keeps both.
  void Init(CAppSettings* appSettings, bool centeredByDefault);

  CAppSettings* AppSettings() const { return mAppSettings; }
  void AppSettings(CAppSettings* value);
  bool CenteredByDefault() const { return mCenteredByDefault; }
  void CenteredByDefault(bool value) { mCenteredByDefault = value; }
  const std::string& KeyName() const { return mKeyName; }
  void KeyName(const std::string& value);
  bool NeverStartMinimized() const { return mNeverStartMinimized; }
  void NeverStartMinimized(bool value) { mNeverStartMinimized = value; }

  // How every dialog opens: the slot gets a restorer on the add-in's settings store, centring by
  // default, and the dialog its placement. The slot holds the restorer even when a step fails, so
  // that the dialog's unload still finds it.
  static void RestoreOnLoad(std::unique_ptr<CFormRestore>& slot, forms::Form& form);

  // Gives the dialog its saved placement, or centres it when nothing is saved; called while the
  // dialog loads, still hidden.
  void GetPosition(forms::Form& form);
  // Saves the dialog's placement; a window manager that will not tell it saves nothing.
  void SavePosition(forms::Form& form);

 private:
  void CenterPlacement(win::WINDOWPLACEMENT& placement);

  CAppSettings* mAppSettings = nullptr;
  bool mCenteredByDefault = true;
  bool mNeverStartMinimized = false;
  std::string mKeyName = "Windows settings";
};

class CFontRestore {
 public:
  static constexpr int32_t kNotInitialized = 17581;
  static constexpr int32_t kInvalidAppSettings = 17582;
  static constexpr int32_t kInvalidKeyName = 17583;
  static constexpr int32_t kComponentFailure = 17584;

  void Init(CAppSettings* appSettings);

  CAppSettings* AppSettings() const { return mAppSettings; }
  void AppSettings(CAppSettings* value);
  const std::string& KeyName() const { return mKeyName; }
  void KeyName(const std::string& value);

  // Applies the saved font to the control (Courier New 9 when nothing is saved).
  void GetFont(forms::Control& control);
  void SaveFont(const forms::Control& control);

 private:
  CAppSettings* mAppSettings = nullptr;
  std::string mKeyName = "Font settings";
};

}  // namespace brevanto
