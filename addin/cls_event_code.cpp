#include "addin/cls_event_code.h"

#include <algorithm>

#include "core/errors/traced.h"
#include "platform/vbide/vbe.h"
#include "platform/win/message.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"

namespace brevanto {

std::unique_ptr<clsEventCODE> gEventCode;

namespace {

constexpr win::UINT kActiveWindowDelay = 50;

// The focused window when it is a code window of the IDE (one of the MDI client's "VbaWindow"
// children), else 0: the nudge is meant for the code the user works in, never for a dialog or
// another program's window that happens to hold the focus.
win::HWND FocusedCodeWindow(vbide::VBE* vbInstance) {
  win::HWND focus = win::GetFocus();
  if (focus == 0 || win::GetClassName(focus) != "VbaWindow") return 0;
  win::HWND parent = win::GetParent(focus);
  if (vbInstance != nullptr) return parent == vbInstance->MDIClientHWnd() ? focus : 0;
  return win::GetClassName(parent) == "MDIClient" ? focus : 0;
}

void PostKey(win::HWND hwnd, win::UINT vk) {
  win::PostMessage(hwnd, win::WM_KEYDOWN, vk, 0);
  win::PostMessage(hwnd, win::WM_KEYUP, vk, 0);
}

}  // namespace

clsEventCODE::clsEventCODE() = default;

clsEventCODE::~clsEventCODE() {
  for (win::UINT_PTR id : mTimers) win::KillTimer(0, id);
}

void clsEventCODE::RunTimerActiveWindowCode() {
  auto proc = TracedProc::Reporting("Brevantix.clsEventCODE.RunTimerActiveWindowCode");
  proc.Run([&] {
    win::UINT_PTR id = win::SetTimer(0, 0, kActiveWindowDelay, &mTimer::TimerActiveWindowCode);
    if (id != 0) mTimers.push_back(id);
  });
}

void clsEventCODE::RunActiveWindowCode() {
  auto proc = TracedProc::Reporting("Brevantix.clsEventCODE.RunActiveWindowCode");
  proc.Run([&] {
    if (!mTwitchCursor) return;
    win::HWND target = FocusedCodeWindow(mVBInstance);
    if (target == 0) return;
    PostKey(target, win::VK_RIGHT);
    PostKey(target, win::VK_LEFT);
  });
}

void clsEventCODE::TimerFired(win::UINT_PTR id) {
  std::erase(mTimers, id);
}

namespace mTimer {

void TimerActiveWindowCode(win::HWND, win::UINT, win::UINT_PTR idEvent, win::DWORD) {
  Outermost("Brevanto.mTimer.TimerActiveWindowCode", [&] {
    // Killed first, so that it fires once, also when the broker is gone.
    win::KillTimer(0, idEvent);
    if (gEventCode) gEventCode->TimerFired(idEvent);
    TracedProc proc("mTimer", "TimerActiveWindowCode");
    proc.Run({
        [&] { win::DoEvents(); },
        [&] {
          if (gEventCode) gEventCode->RunActiveWindowCode();
        },
    });
  });
}

}  // namespace mTimer

}  // namespace brevanto
