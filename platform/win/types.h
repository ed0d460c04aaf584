/*
 * Declares the Windows-shaped integer types, the point, rectangle and placement records, the
 * Picture record, helpers that pack and unpack 16-bit words, and the message, style, slot,
 * relation, show, positioning and key constants used across the window layer. Everything here is a
 * plain value with no state. The window code stores these values and compares them, and it changes
 * their meaning only where its own functions say so.
 */
#pragma once
// The handful of Windows types, structures and constants that the window layer speaks in.
// Handles and message parameters keep their Windows widths so that code written against the
// real API reads the same here.

#include <cstdint>
#include <string>
#include <vector>

namespace win {

using HWND = int32_t;  // 0 is "no window"
using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using LONG = int32_t;
using DWORD = uint32_t;
using UINT_PTR = uintptr_t;
using BOOL = int32_t;

// The defaulted equality compares x and y member by member. A window's minimized and maximized
// positions of (-1, -1) mean that no position is set.
struct POINT {
  LONG x = 0;
  LONG y = 0;
  friend bool operator==(const POINT&, const POINT&) = default;
};

// Width and height are always computed as right - left and bottom - top.
struct RECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
  friend bool operator==(const RECT&, const RECT&) = default;
};

// The record's size as the 32-bit system declares it.
inline constexpr UINT kWindowPlacementLength = 44;

// GetWindowPlacement always rewrites length to 44 and flags to 0. SetWindowPlacement reads neither
// of them.
struct WINDOWPLACEMENT {
  UINT length = kWindowPlacementLength;
  UINT flags = 0;
  UINT showCmd = 0;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
};

// A picture as the clipboard and the resource loader hand it out: a bitmap with a handle of its
// own, the resource it came from and its bytes. Handle 0 is "no picture".
struct Picture {
  // Only the handle decides IsEmpty; a picture with data but handle 0 is still empty.
  int32_t handle = 0;
  int32_t resourceId = 0;
  int32_t width = 0;   // pixels
  int32_t height = 0;  // pixels
  std::vector<uint8_t> data;

  bool IsEmpty() const { return handle == 0; }
};

// For example, LOWORD(0x00070001) is 1.
inline constexpr uint16_t LOWORD(uint32_t v) {
  return static_cast<uint16_t>(v & 0xFFFF);
}
// For example, HIWORD(0x00070001) is 7.
inline constexpr uint16_t HIWORD(uint32_t v) {
  return static_cast<uint16_t>((v >> 16) & 0xFFFF);
}
// NotifyParents packs the event into the low word and the child's id into the high word, so
// WM_CREATE with id 7 gives 0x00070001.
inline constexpr WPARAM MAKEWPARAM(uint16_t lo, uint16_t hi) {
  return static_cast<WPARAM>(static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 16));
}
// The value passes through int32_t, so a high word of 0x8000 or above gives a negative LPARAM. For
// example, lo 0 and hi 0xFFFF give -65536.
inline constexpr LPARAM MAKELPARAM(uint16_t lo, uint16_t hi) {
  return static_cast<LPARAM>(
      static_cast<int32_t>(static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 16)));
}

// Messages.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_SETTEXT = 0x000C;  // lParam: const char* (UTF-8, zero-terminated)
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_PARENTNOTIFY = 0x0210;
inline constexpr UINT WM_MDICREATE = 0x0220;
inline constexpr UINT WM_MDIDESTROY = 0x0221;
inline constexpr UINT WM_MDIACTIVATE = 0x0222;
inline constexpr UINT WM_USER = 0x0400;

// Window styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
// GetWindowLong never reports the stored WS_VISIBLE, WS_MINIMIZE or WS_MAXIMIZE bits. It derives
// them from the window's visibility and show state.
inline constexpr DWORD WS_POPUP = 0x80000000;
// CreateWindowEx adds this bit to every window whose parent is not the desktop.
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
// This combines WS_CAPTION, WS_SYSMENU and WS_THICKFRAME with two further bits that are not
// declared here.
inline constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
// A window with this bit ends the WM_PARENTNOTIFY chain, so neither its parent nor any window
// above it is told.
inline constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr DWORD WS_EX_MDICHILD = 0x00000040;

// GetWindowLong / SetWindowLong slots.
inline constexpr int GWL_WNDPROC = -4;
// GetWindowLong and SetWindowLong return 0 for any other index, and SetWindowLong then changes
// nothing.
inline constexpr int GWL_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_USERDATA = -21;

// GetWindow relations.
inline constexpr UINT GW_HWNDFIRST = 0;
// These relations follow the order of the parent's child list. GW_OWNER always yields 0 from
// GetWindow.
inline constexpr UINT GW_HWNDLAST = 1;
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;

// ShowWindow commands (also the show states of a placement).
inline constexpr int SW_HIDE = 0;
// SW_NORMAL and SW_MAXIMIZE are aliases of 1 and 3. A window's stored state only ever holds 1, 2
// or 3.
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_NORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;
inline constexpr int SW_SHOWDEFAULT = 10;

// SetWindowPos.
inline constexpr HWND HWND_TOP = 0;
// SetWindowPos treats any insertAfter above 1 as a sibling handle. Handles start at 0x10010 and
// step by 2, so they never collide with these two values.
inline constexpr HWND HWND_BOTTOM = 1;
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
// SWP_HIDEWINDOW is applied after SWP_SHOWWINDOW, so a window given both flags ends hidden.
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;

// Virtual keys.
inline constexpr UINT VK_BACK = 0x08;
inline constexpr UINT VK_TAB = 0x09;
inline constexpr UINT VK_RETURN = 0x0D;
inline constexpr UINT VK_SHIFT = 0x10;
inline constexpr UINT VK_CONTROL = 0x11;
inline constexpr UINT VK_MENU = 0x12;
inline constexpr UINT VK_PAUSE = 0x13;
inline constexpr UINT VK_CAPITAL = 0x14;
inline constexpr UINT VK_ESCAPE = 0x1B;
inline constexpr UINT VK_SPACE = 0x20;
inline constexpr UINT VK_PRIOR = 0x21;
inline constexpr UINT VK_NEXT = 0x22;
inline constexpr UINT VK_END = 0x23;
inline constexpr UINT VK_HOME = 0x24;
inline constexpr UINT VK_LEFT = 0x25;
inline constexpr UINT VK_UP = 0x26;
inline constexpr UINT VK_RIGHT = 0x27;
inline constexpr UINT VK_DOWN = 0x28;
inline constexpr UINT VK_INSERT = 0x2D;
inline constexpr UINT VK_DELETE = 0x2E;
inline constexpr UINT VK_HELP = 0x2F;
inline constexpr UINT VK_F1 = 0x70;  // VK_F1 + n - 1 for Fn, n up to 16
inline constexpr UINT VK_NUMLOCK = 0x90;
inline constexpr UINT VK_SCROLL = 0x91;

}  // namespace win
