#pragma once
// Timers, the tick count and the clock that drives them: real where a person waits at a screen,
// manual where nobody does (a scenario played by the host, the tests), so that the timers run as
// the script's pauses let time pass, without waiting for it.

#include <functional>

#include "platform/win/types.h"

namespace win {

// A timer callback: (window, WM_TIMER, timer id, tick count). Plain functions convert to it.
using TIMERPROC = std::function<void(HWND, UINT, UINT_PTR, DWORD)>;

// Arms a timer that fires every `elapse` ms until KillTimer, from the message loop.
// With hwnd 0 it is a thread timer: `id` is ignored and a new id returned. With a window it is
// that window's timer `id` (replacing one of the same id), and without a callback the window
// gets WM_TIMER (wParam: the id). Returns 0 for a window that does not exist.
// An elapse below 10 ms counts as 10 ms. A timer is due again `elapse` after it fired.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC callback);
bool KillTimer(HWND hwnd, UINT_PTR id);

DWORD GetTickCount();  // wraps after 49.7 days, as the system's does
uint64_t GetTickCount64();

// Lets `ms` pass while running the message loop: posted messages and timers, in time order.
// The host's "wait MS".
void Pump(uint32_t ms);
// Lets `ms` pass without running anything (as the system's Sleep); on the manual clock it only
// moves the time, so a wait loop polling the tick count ends.
void Sleep(uint32_t ms);

class Clock {
 public:
  // From now on time moves only by Advance, Pump and Sleep; the tick count starts at `startTick`.
  static void UseManualClock(uint64_t startTick = 0);
  static void UseRealClock();
  static bool IsManual();
  // Manual clock only (error 5 on the real clock): moves the time forward by `ms`, stopping at
  // each timer that falls due on the way to run it and the messages pending, in time order.
  static void Advance(uint32_t ms);
};

}  // namespace win
