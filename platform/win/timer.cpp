/*
 * Keeps every timer in one shared list, each due at a millisecond count on a clock that is either
 * steady real time or a manual counter. FireDueTimer fires the earliest due timer, taking the one
 * armed first among equal due times, and sets it due one period later before it calls the callback
 * or sends WM_TIMER to the window. Pump and Clock::Advance run DoEvents while they let time pass.
 * On the manual clock, Advance moves the time from one due time to the next and runs DoEvents at
 * each stop. Switching clocks rebases the due times, so each timer keeps the time it has left.
 */
#include "platform/win/timer.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/vb/error.h"
#include "platform/win/message.h"
#include "platform/win/state.h"
#include "platform/win/window.h"

namespace win {

using detail::S;

namespace {

// SetTimer raises any elapse of 0 to 9 ms to this value, so every period is at least 10 ms.
constexpr UINT kMinimumElapse = 10;

// steady_clock never goes back when the wall clock is changed; only differences of this count
// carry meaning.
uint64_t RealNow() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

namespace detail {

uint64_t Now() {
  return S().manualClock ? S().manualNow : RealNow();
}

bool EarliestDue(uint64_t* due) {
  const auto& timers = S().timers;
  // *due is left untouched when there is no timer.
  if (timers.empty()) return false;
  uint64_t best = timers.front().due;
  for (const Timer& t : timers) best = std::min(best, t.due);
  *due = best;
  return true;
}

bool FireDueTimer() {
  auto& timers = S().timers;
  uint64_t now = Now();
  auto pick = timers.end();
  // Only timers with due <= now are candidates. Of two due at 1150 with serials 3 and 4, serial 3
  // fires first.
  for (auto it = timers.begin(); it != timers.end(); ++it) {
    if (it->due > now) continue;
    if (pick == timers.end() || it->due < pick->due ||
        (it->due == pick->due && it->serial < pick->serial)) {
      pick = it;
    }
  }
  if (pick == timers.end()) return false;
  // Due again one period from now, before the callback runs, so that a callback that lets
  // messages run does not meet its own timer again.
  pick->due = now + pick->elapse;
  // A fresh serial puts the rearmed timer behind the others that fall due at the same moment.
  pick->serial = S().nextTimerSerial++;
  // The fields are copied out because the callback may call SetTimer or KillTimer, which grow or
  // erase the vector and leave `pick` dangling.
  HWND hwnd = pick->hwnd;
  UINT_PTR id = pick->id;
  TIMERPROC callback = pick->callback;
  if (callback) {
    // The tick count is the low 32 bits of now.
    callback(hwnd, WM_TIMER, id, static_cast<DWORD>(now));
  } else {
    SendMessage(hwnd, WM_TIMER, static_cast<WPARAM>(id), 0);
  }
  return true;
}

void KillTimersOf(HWND hwnd) {
  auto& timers = S().timers;
  std::erase_if(timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

void RebaseTimers(uint64_t oldNow, uint64_t newNow) {
  for (Timer& t : S().timers) {
    // A timer that is already overdue keeps no time and falls due at once on the new clock. A
    // timer due at 1100 under an old now of 1060 has 40 ms left, so it becomes due at 5040 when
    // the new now is 5000.
    uint64_t left = t.due > oldNow ? t.due - oldNow : 0;
    t.due = newNow + left;
  }
}

}  // namespace detail

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC callback) {
  auto& s = S();
  if (hwnd != 0 && !detail::Find(hwnd)) return 0;
  elapse = std::max(elapse, kMinimumElapse);
  if (hwnd == 0) {
    // A thread timer always gets the next number from the counter; the id the caller passes is
    // ignored.
    id = s.nextTimerId++;
  } else {
    // Rearming a window's id drops the old entry, so the timer counts its period from now.
    KillTimer(hwnd, id);
  }
  s.timers.push_back(detail::Timer{hwnd, id, elapse, std::move(callback), detail::Now() + elapse,
                                   s.nextTimerSerial++});
  return hwnd == 0 ? id : (id == 0 ? 1 : id);
}

bool KillTimer(HWND hwnd, UINT_PTR id) {
  auto& timers = S().timers;
  auto it = std::find_if(timers.begin(), timers.end(),
                         [&](const detail::Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == timers.end()) return false;
  timers.erase(it);
  return true;
}

DWORD GetTickCount() {
  // The 64-bit count is truncated, so 0x100000004 reads as 4.
  return static_cast<DWORD>(detail::Now());
}

uint64_t GetTickCount64() {
  return detail::Now();
}

void Pump(uint32_t ms) {
  if (S().manualClock) {
    Clock::Advance(ms);
    return;
  }
  const uint64_t deadline = RealNow() + ms;
  for (;;) {
    DoEvents();
    uint64_t now = RealNow();
    if (now >= deadline) return;
    uint64_t until = deadline;
    uint64_t due;
    // With no timer armed and no message waiting, nothing can happen while time passes.
    if (!detail::EarliestDue(&due)) {
      if (S().queue.empty()) return;
    } else {
      // max(due, now) stops an overdue timer from making `until` fall below now, which would wrap
      // the unsigned subtraction below.
      until = std::min(until, std::max(due, now));
    }
    // Each sleep lasts at most 10 ms, so a message posted meanwhile waits no longer than that. The
    // sleep is 0 ms when a timer is already due.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint64_t>(until - now, 10)));
  }
}

void Sleep(uint32_t ms) {
  if (S().manualClock) {
    // No timer runs here; an overdue timer fires at the next DoEvents.
    S().manualNow += ms;
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Clock::UseManualClock(uint64_t startTick) {
  auto& s = S();
  // The timers are rebased from whichever clock is current, so a second call on the manual clock
  // restarts the count and keeps each timer's remaining time.
  detail::RebaseTimers(detail::Now(), startTick);
  s.manualClock = true;
  s.manualNow = startTick;
}

void Clock::UseRealClock() {
  auto& s = S();
  if (!s.manualClock) return;
  detail::RebaseTimers(s.manualNow, RealNow());
  s.manualClock = false;
}

bool Clock::IsManual() {
  return S().manualClock;
}

void Clock::Advance(uint32_t ms) {
  auto& s = S();
  if (!s.manualClock) vb::Raise(vb::err::kInvalidProcedureCall);
  const uint64_t target = s.manualNow + ms;
  for (;;) {
    DoEvents();
    uint64_t due;
    if (!detail::EarliestDue(&due) || due > target) break;
    // Windows that keep posting to each other use up every turn; time goes on regardless.
    if (due <= s.manualNow && !s.queue.empty()) break;
    // max keeps the time from going back when the earliest timer is overdue. Otherwise the time
    // jumps to that due time, and the next turn's DoEvents runs at it.
    s.manualNow = std::max(s.manualNow, due);
  }
  // The time always ends at the target, and this last DoEvents delivers what the final timer
  // posted.
  s.manualNow = std::max(s.manualNow, target);
  DoEvents();
}

}  // namespace win
