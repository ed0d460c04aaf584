#include "explorer/frm_context_menu.h"

#include "core/errors/traced.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace brevanto {

namespace {

constexpr const char* kObject = "frmContextMenu";
constexpr int16_t kLineFeed = 10;  // what Ctrl+Enter types
constexpr int16_t kEscape = 27;

// The row height for a list whose upper index is `upper`: longer lists get tighter rows.
forms::Twips RowHeight(int32_t upper) {
  if (upper < 9) return 225;
  if (upper <= 12) return 215;
  if (upper <= 24) return 205;
  return 200;
}

// A typed character in the notation of SendKeys: the characters that have a meaning there go in
// braces.
std::string SendKeysText(int16_t keyAscii) {
  const std::string character(1, static_cast<char>(keyAscii));
  if (std::string("+^%~(){}[]").find(character) != std::string::npos) return "{" + character + "}";
  if (keyAscii == 13) return "{ENTER}";
  if (keyAscii == 8) return "{BACKSPACE}";
  if (keyAscii == 9) return "{TAB}";
  return character;
}

}  // namespace

frmContextMenu::frmContextMenu() : forms::Form("frmContextMenu") {
  SetCaption("Form1");
  SetBorderStyle(forms::vbBSNone);
  SetScaleWidth(2295);
  SetScaleHeight(1815);
  SetVisible(false);
  lstMenu.Move(0, 0, 2295, 1815);
  On(Load, &frmContextMenu::Form_Load);
  On(Activate, &frmContextMenu::Form_Activate);
  On(lstMenu.DblClick, &frmContextMenu::lstMenu_DblClick);
  On(lstMenu.KeyPress, &frmContextMenu::lstMenu_KeyPress);
}

void frmContextMenu::Form_Load() {
  TracedProc proc(kObject, "Form_Load");
  proc.Run([] {});
}

void frmContextMenu::Form_Activate() {
  TracedProc proc(kObject, "Form_Activate");
  win::RECT screen;
  int32_t upper = 0;
  proc.Run({
      [&] { win::GetWindowRect(mHwndCODE, &screen); },
      [&] { lstMenu.Clear(); },
      [&] {
        if (!mArrayMenu.IsArray()) return;
        const vb::Array& items = mArrayMenu.GetArray();
        for (int32_t i = items.LBound(); i <= items.UBound(); ++i)
          lstMenu.AddItem(items(i).ToString());
        upper = items.UBound();
      },
      [&] { lstMenu.SetHeight(upper * RowHeight(upper)); },
      [&] {
        SetWidth(lstMenu.Width());
        SetHeight(lstMenu.Height());
      },
  });
}

void frmContextMenu::lstMenu_DblClick() {
  TracedProc proc(kObject, "lstMenu_DblClick");
  proc.Run({
      [&] { mItemMenu = lstMenu.Text(); },
      [&] { Hide(); },
  });
}

void frmContextMenu::lstMenu_KeyPress(int16_t& KeyAscii) {
  TracedProc proc(kObject, "lstMenu_KeyPress");
  proc.Run({
      [&] {
        if (KeyAscii == kLineFeed || KeyAscii == kEscape) {
          mItemMenu = lstMenu.Text();
        } else {
          mItemMenu.clear();
          // The key goes on to the window the list covered, which gets the focus back.
          win::SendKeys(SendKeysText(KeyAscii));
        }
      },
      [&] { Hide(); },
  });
}

}  // namespace brevanto
