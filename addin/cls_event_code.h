#pragma once
// clsEventCODE: the event broker between the watchers of the IDE's windows and the project
// explorer. This is its timer face: the one-shot timer that the add-in arms after a tool window
// closed, and the caret nudge it sends when that timer fires.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win/types.h"

namespace vbide {
class VBE;
}

namespace brevanto {

class clsEventCODE {
 public:
  clsEventCODE();
  // Timers the broker armed die with it: a callback never reaches a released broker.
  ~clsEventCODE();
  clsEventCODE(const clsEventCODE&) = delete;
  clsEventCODE& operator=(const clsEventCODE&) = delete;

  // The IDE, handed over at connection and taken away at disconnection.
  void VBInstance(vbide::VBE* value) { mVBInstance = value; }
  vbide::VBE* VBInstance() const { return mVBInstance; }

  // Whether the next active-window run sends the caret nudge; the value in force when the timer
  // fires counts.
  bool TwitchCursor() const { return mTwitchCursor; }
  void TwitchCursor(bool value) { mTwitchCursor = value; }

  // Arms one more 50 ms one-shot timer; its callback lets pending messages run and calls
  // RunActiveWindowCode.
  void RunTimerActiveWindowCode();
  // With TwitchCursor set, queues the keystrokes Right and then Left for the focused window,
  // when that is a code window of the IDE; otherwise does nothing.
  void RunActiveWindowCode();

  // Timers armed and not yet fired.
  size_t PendingTimers() const { return mTimers.size(); }

  // For the timer callback: the timer fired and is gone.
  void TimerFired(win::UINT_PTR id);

 private:
  vbide::VBE* mVBInstance = nullptr;
  bool mTwitchCursor = false;
  std::vector<win::UINT_PTR> mTimers;
};

// The one broker of the process, made by the connection handler and released by the
// disconnection handler.
extern std::unique_ptr<clsEventCODE> gEventCode;

namespace mTimer {
// The callback of RunTimerActiveWindowCode.
void TimerActiveWindowCode(win::HWND hwnd, win::UINT msg, win::UINT_PTR idEvent, win::DWORD time);
}  // namespace mTimer

}  // namespace brevanto
