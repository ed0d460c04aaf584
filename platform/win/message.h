#pragma once
// Messages, the message loop, focus and keyboard and mouse input.

#include <string>

#include "platform/win/types.h"

namespace win {

// Calls the window's procedure chain at once and returns its result; 0 for no window.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Queues the message; it runs at the next turn of the message loop (DoEvents, Pump, Advance or
// a modal loop). False for no window. A message whose window is gone by then is dropped.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Lets pending messages run: dispatches posted messages (also those posted meanwhile) and the
// timers that are due, until there are none, then returns. A runaway of messages that keep
// posting each other is cut after a large number, the rest staying queued.
void DoEvents();
// Whether a posted message or keystroke is waiting.
bool HasPendingMessages();

// Keyboard focus. SetFocus sends WM_KILLFOCUS (wParam: the new window) to the window losing it
// and WM_SETFOCUS (wParam: the old window) to the one gaining it, and returns the old one.
// SetFocus(0) removes the focus; a handle that names no window changes nothing and gives 0.
HWND SetFocus(HWND hwnd);
HWND GetFocus();

// Keystrokes in the notation of VB's SendKeys: characters, "{RIGHT}", "{LEFT}", "{ENTER}" or
// "~", "{F5}", "{RIGHT 3}", "{{}", "+" Shift, "^" Ctrl, "%" Alt, "(...)" to group. They are
// queued as WM_KEYDOWN / WM_CHAR / WM_KEYUP (WM_SYSKEYDOWN / WM_SYSKEYUP with Alt) for the
// window that has the focus when each one is dispatched; with `wait` they run before
// SendKeys returns. Bad notation raises run-time error 5 and queues nothing.
void SendKeys(const std::string& keys, bool wait = false);

// A click of the left mouse button at (x, y) in the window's client area, queued: when it runs,
// the window's ancestors get WM_PARENTNOTIFY (WM_LBUTTONDOWN; the point in their coordinates),
// then the window gets WM_LBUTTONDOWN and WM_LBUTTONUP. The mouse pointer moves there at once.
void MouseClick(HWND hwnd, int x, int y);

}  // namespace win
