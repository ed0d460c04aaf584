#pragma once
// The window tree and window procedures, as the add-in sees them on Windows: handles, classes,
// captions, parents and children in order, control ids, owning processes, rectangles and
// placement, and a procedure per window that can be replaced and chained (subclassing).
//
// Everything here belongs to the user-interface thread; nothing is locked.

#include <functional>
#include <string>

#include "platform/win/types.h"

namespace win {

// A window procedure. Plain functions `LRESULT Proc(HWND, UINT, WPARAM, LPARAM)` convert to it.
using WindowProcedure = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// What a window's procedure slot holds: the number of a procedure made by MakeWndProc (never 0).
// It is what SetWindowLong(GWL_WNDPROC) takes and returns, so a previous procedure can be
// stored, compared and handed to CallWindowProc like the address it stands for.
using WNDPROC = LONG;

// Makes a procedure callable through a window's slot and returns its number. The number stays
// valid until FreeWndProc; a freed number still installed on a window behaves as DefWindowProc.
WNDPROC MakeWndProc(WindowProcedure procedure);
void FreeWndProc(WNDPROC proc);

// Calls `proc` for the window; 0 calls DefWindowProc.
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Default handling: WM_SETTEXT sets the caption (returns 1), WM_CLOSE destroys the window;
// every other message returns 0.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

struct CreateParams {
  std::string className;
  std::string caption;
  DWORD style = 0;  // WS_VISIBLE shows the window at once
  DWORD exStyle = 0;
  HWND parent = 0;      // 0: a top-level window (a child of the desktop)
  int32_t id = 0;       // control id of a child window
  DWORD processId = 0;  // 0: the current process
  RECT rect;            // relative to the parent; screen pixels for a top-level window
  WNDPROC wndProc = 0;  // the window's own procedure; 0: DefWindowProc
};

// Creates the window at the end of its parent's children, sends it WM_CREATE and then its
// ancestors WM_PARENTNOTIFY (WM_CREATE, id; the child's handle) unless WS_EX_NOPARENTNOTIFY.
// A procedure that answers WM_CREATE with -1 stops the creation: the window is destroyed and 0
// returned. An invalid parent gives 0.
HWND CreateWindowEx(const CreateParams& params);

// Destroys a window and everything below it. The ancestors first get WM_PARENTNOTIFY
// (WM_DESTROY, id; the handle) unless WS_EX_NOPARENTNOTIFY; then WM_DESTROY goes to the window
// and after it to each child as it is destroyed; WM_NCDESTROY follows children first. Its timers
// die with it, focus is lost, and its handle never names a window again. False for no window.
bool DestroyWindow(HWND hwnd);

bool IsWindow(HWND hwnd);
HWND GetDesktopWindow();

// Class name and caption, cut to maxCount - 1 characters as the API's buffers do; empty for a
// handle that names no window.
std::string GetClassName(HWND hwnd, int maxCount = 256);
std::string GetWindowText(HWND hwnd, int maxCount = 65536);
int GetWindowTextLength(HWND hwnd);
// Sends WM_SETTEXT through the window's procedure chain.
bool SetWindowText(HWND hwnd, const std::string& text);

HWND GetParent(HWND hwnd);  // 0 for a top-level window
HWND GetWindow(HWND hwnd, UINT relation);
// Every window below `parent`, each child followed by its own children; `callback` returns
// false to stop. Parent 0 walks from the desktop.
void EnumChildWindows(HWND parent, const std::function<bool(HWND)>& callback);
// Class and caption compared without regard to case; nullptr matches any. FindWindowEx looks at
// the direct children of `parent` (0: top-level windows) after `childAfter` (0: from the first).
HWND FindWindow(const char* className, const char* caption);
HWND FindWindowEx(HWND parent, HWND childAfter, const char* className, const char* caption);

int32_t GetDlgCtrlID(HWND hwnd);  // 0 for a top-level window or no window
// Returns the thread id (1, the user-interface thread) or 0 for no window; the owning process
// id goes to *processId when it is given.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);

LONG GetWindowLong(HWND hwnd, int index);
// GWL_WNDPROC installs a procedure and returns the previous one; GWL_ID, GWL_STYLE, GWL_EXSTYLE
// and GWL_USERDATA store the value. Returns 0 (and changes nothing) for no window.
LONG SetWindowLong(HWND hwnd, int index, LONG value);

// Rectangles in screen pixels (a child's position adds up its parents' positions).
bool GetWindowRect(HWND hwnd, RECT* rect);
bool GetClientRect(HWND hwnd, RECT* rect);
bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint = true);
bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// The placement; showCmd reads SW_SHOWNORMAL, SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED (also for a
// hidden window). False for no window.
bool GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
bool SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT& placement);
// Returns whether the window was visible before.
bool ShowWindow(HWND hwnd, int cmdShow);
// Visible itself and every ancestor visible.
bool IsWindowVisible(HWND hwnd);
bool IsIconic(HWND hwnd);
bool IsZoomed(HWND hwnd);

// The screen: the desktop window's rectangle (default 1920 x 1080) and its twips per pixel (15).
void SetDesktopRect(const RECT& rect);
int TwipsPerPixelX();
int TwipsPerPixelY();
void SetTwipsPerPixel(int twips);

// The mouse pointer in screen pixels.
bool GetCursorPos(POINT* point);
bool SetCursorPos(int x, int y);

// Back to a fresh system: no windows but the desktop, no queue, no timers, no focus, an empty
// clipboard, the default process table, the real clock. The resources the loaded libraries
// registered stay (ClearResources takes them). For tests and the host.
void ResetWindowSystem();

}  // namespace win
