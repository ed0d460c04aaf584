#pragma once
// The one state of the window layer, shared by its parts. Not part of the interface.

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/timer.h"
#include "platform/win/types.h"
#include "platform/win/window.h"

namespace win::detail {

struct Window {
  HWND hwnd = 0;
  std::string className;
  std::string caption;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = 0;  // the desktop for a top-level window; 0 only for the desktop itself
  int32_t id = 0;
  DWORD processId = 0;
  RECT rect;        // relative to the parent
  RECT normalRect;  // the restored rectangle, relative to the parent
  POINT minPos{-1, -1};
  POINT maxPos{-1, -1};
  int state = SW_SHOWNORMAL;  // SW_SHOWNORMAL, SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED
  bool visible = false;
  bool destroying = false;
  WNDPROC proc = 0;
  LONG userData = 0;
  std::vector<HWND> children;
};

enum class PostKind { Message, Keystroke, MouseDown };

struct Posted {
  PostKind kind = PostKind::Message;
  HWND hwnd = 0;  // 0 for a keystroke: the focused window at dispatch
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

struct Timer {
  HWND hwnd = 0;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC callback;
  uint64_t due = 0;
  uint64_t serial = 0;  // arming order, to keep timers due at the same moment in order
};

struct State {
  State();

  std::map<HWND, std::unique_ptr<Window>> windows;
  HWND desktop = 0;
  HWND nextHandle = 0x10010;
  RECT desktopRect{0, 0, 1920, 1080};
  int twipsPerPixel = 15;
  POINT cursor;
  HWND focus = 0;

  std::map<WNDPROC, std::shared_ptr<WindowProcedure>> procedures;
  WNDPROC nextProcedure = 0x00401000;

  std::deque<Posted> queue;

  std::vector<Timer> timers;
  UINT_PTR nextTimerId = 1;
  uint64_t nextTimerSerial = 1;
  bool manualClock = false;
  uint64_t manualNow = 0;

  int clipboardFormat = 0;  // 0, kCFText or kCFBitmap
  std::string clipboardText;
  Picture clipboardPicture;

  std::map<DWORD, std::string> processes;
  DWORD currentProcess = 0;
  DWORD nextProcessId = 5000;
  bool processEnumerationFails = false;

  std::map<std::pair<std::string, int32_t>, std::vector<uint8_t>> resources;
  int32_t nextPictureHandle = 0x0A050001;
  std::map<int32_t, int32_t> pictureResources;  // handle -> resource id, bitmaps only
};

State& S();
Window* Find(HWND hwnd);  // nullptr for no window

uint64_t Now();
// Fires the earliest timer that is due now, if any; true when one fired.
bool FireDueTimer();
// The earliest due time of the armed timers; false when there are none.
bool EarliestDue(uint64_t* due);
void KillTimersOf(HWND hwnd);
// Rebases the armed timers when the clock changes from `oldNow` to `newNow`.
void RebaseTimers(uint64_t oldNow, uint64_t newNow);

// Case-insensitive comparison of class names and captions.
bool SameText(const std::string& a, const char* b);

}  // namespace win::detail
