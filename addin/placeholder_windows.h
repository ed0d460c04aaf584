#pragma once
// Stand-in tool windows for the commands whose real windows are not in the add-in yet. Each has
// the public members its Show procedure hands over, the closing buttons that call its Hide
// procedure and an unload handler that clears the one-tool-window flag, and does nothing else.

#include <string>

#include "core/connect_interface.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace vbide {
class VBE;
}

namespace brevanto::placeholder {

// What every stand-in window has.
class ToolWindow : public forms::Form {
 public:
  vbide::VBE* VBInstance = nullptr;
  IConnect* mConnect = nullptr;

  forms::Label lblPlaceholder{this, "lblPlaceholder"};

 protected:
  ToolWindow(std::string name, std::string caption);

 private:
  void Form_Unload(int16_t& Cancel);
};

// A window closed by OK and Cancel buttons (the first named as given), both calling its Hide
// procedure.
class TwoButtonWindow : public ToolWindow {
 protected:
  TwoButtonWindow(std::string name, std::string caption, const char* okName);
  // Calls the window's Hide procedure.
  virtual void HideMe() = 0;

 public:
  forms::CommandButton btmOK;
  forms::CommandButton btmCancel{this, "btmCancel"};
};

// The settings dialog lists its pages and opens the one whose caption is in its tag; it closes
// itself and leaves the one-tool-window flag alone.
class frmSettings : public forms::Form {
 public:
  frmSettings();

  IConnect* mConnect = nullptr;

  forms::ListBox List1{this, "List1"};
  forms::CommandButton btmSave{this, "btmSave"};
  forms::CommandButton btmCancel{this, "btmCancel"};
  forms::CommandButton btmExit{this, "btmExit"};

 private:
  void Form_Activate();
  void Close();
};

// The page captions of the settings dialog, in order.
inline constexpr const char* kSettingsPages[] = {"Author",     "Procedure",    "Property",
                                                 "Class",      "Enum",         "Snippet Manager",
                                                 "Exceptions", "Control Type", "Explorer"};

}  // namespace brevanto::placeholder
