/*
 * Tests the pick list in two ways: its row height shrinks as the number of items grows, and
 * closing it by key or double click either hands back the selected text or clears it and passes
 * the key on to the window behind. Each case builds a fresh menu, fills it from Items, shows it
 * modelessly, checks it and unloads it.
 */
#include "explorer/frm_context_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/explorer_world.h"

namespace brevanto {
namespace {

using testing::ExplorerTest;

// Builds a one-based array "Item1" to "ItemN", so its upper index equals the count, which is the
// number the form uses to choose the row height.
vb::Variant Items(int32_t count) {
  vb::Array items(1, count);
  for (int32_t i = 1; i <= count; ++i) items(i) = "Item" + std::to_string(i);
  return vb::Variant(std::move(items));
}

TEST_F(ExplorerTest, PickListRowHeightsFollowTheNumberOfItems) {
  struct Case {
    int32_t items;
    forms::Twips height;
  };
  // Expected heights are the upper index times the row height: 5 items give 5 × 225 = 1125, 8 give
  // 1800 (still below 9), 9 and 12 take 215, 13 and 24 take 205, and 25 take 200.
  for (const Case& c : {Case{5, 1125}, Case{8, 1800}, Case{9, 9 * 215}, Case{12, 12 * 215},
                        Case{13, 13 * 205}, Case{24, 24 * 205}, Case{25, 25 * 200}}) {
    frmContextMenu menu;
    menu.ArrayMenu(Items(c.items));
    menu.Show(forms::vbModeless);
    EXPECT_EQ(menu.lstMenu.ListCount(), c.items);
    EXPECT_EQ(menu.lstMenu.Height(), c.height) << c.items;
    EXPECT_EQ(menu.Height(), c.height) << c.items;
    EXPECT_EQ(menu.Width(), 2295);
    forms::Unload(menu);
  }
}

TEST_F(ExplorerTest, PickListHandsBackTheChosenTextOrPassesTheKeyOn) {
  // The window the list covers: it notes the characters it is sent.
  std::string typed;
  // The window procedure collects every WM_CHAR character, so the test can see what SendKeys
  // passed on.
  const win::WNDPROC proc =
      win::MakeWndProc([&](win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
        if (msg == win::WM_CHAR) typed += static_cast<char>(w);
        return win::DefWindowProc(h, msg, w, l);
      });
  win::CreateParams params;
  params.className = "VbaWindow";
  params.style = win::WS_VISIBLE;
  params.wndProc = proc;
  const win::HWND behind = win::CreateWindowEx(params);

  struct Case {
    const char* what;
    int16_t key;  // 0: a double click
    std::string chosen;
    std::string passedOn;
  };
  const Case cases[] = {
      {"Escape", 27, "Item3", ""},
      {"Ctrl+Enter", 10, "Item3", ""},
      {"a double click", 0, "Item3", ""},
      {"a letter", 'q', "", "q"},
      {"Enter", 13, "", "\r"},
      {"a plus sign", '+', "", "+"},
  };
  for (const Case& c : cases) {
    // The focus goes back to the window behind before each case, so that a passed-on key lands
    // there.
    win::SetFocus(behind);
    typed.clear();
    frmContextMenu menu;
    menu.ArrayMenu(Items(5));
    menu.Show(forms::vbModeless);
    // Index 2 selects the third row, "Item3".
    menu.lstMenu.SetListIndex(2);
    if (c.key == 0) {
      menu.lstMenu_DblClick();
    } else {
      int16_t key = c.key;
      menu.lstMenu_KeyPress(key);
    }
    EXPECT_FALSE(menu.Visible()) << c.what;
    EXPECT_EQ(menu.ItemMenu(), c.chosen) << c.what;
    // Lets the sent keys be delivered before `typed` is checked; Enter arrives as "\r", and the
    // braced plus sign as a plain "+".
    win::DoEvents();
    EXPECT_EQ(typed, c.passedOn) << c.what;
    forms::Unload(menu);
  }
  win::DestroyWindow(behind);
  win::FreeWndProc(proc);
}

}  // namespace
}  // namespace brevanto
