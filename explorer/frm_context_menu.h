#pragma once
// frmContextMenu: a small borderless window with one list, from which the person picks a text
// with the keyboard or the mouse; the chosen text is handed back to whoever showed it. A caller
// gives it its items, shows it modally and reads ItemMenu when it has hidden itself.

#include <cstdint>
#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/vb/variant.h"

namespace brevanto {

class frmContextMenu : public forms::Form {
 public:
  frmContextMenu();

  // The items to offer, in order, each shown as text (an array; its upper index counts).
  const vb::Variant& ArrayMenu() const { return mArrayMenu; }
  void ArrayMenu(vb::Variant value) { mArrayMenu = std::move(value); }
  // The chosen item's text, "" when the person left the list with another key.
  const std::string& ItemMenu() const { return mItemMenu; }
  void ItemMenu(std::string value) { mItemMenu = std::move(value); }
  // Kept and never used.
  int32_t CodeY() const { return mCodeY; }
  void CodeY(int32_t value) { mCodeY = value; }
  int32_t CodeX() const { return mCodeX; }
  void CodeX(int32_t value) { mCodeX = value; }
  win::HWND hwndCODE() const { return mHwndCODE; }
  void hwndCODE(win::HWND value) { mHwndCODE = value; }

  void Form_Load();
  void Form_Activate();
  void lstMenu_DblClick();
  void lstMenu_KeyPress(int16_t& KeyAscii);

  forms::ListBox lstMenu{this, "lstMenu"};

 private:
  vb::Variant mArrayMenu;
  std::string mItemMenu;
  int32_t mCodeY = 0;
  int32_t mCodeX = 0;
  win::HWND mHwndCODE = 0;
};

}  // namespace brevanto
