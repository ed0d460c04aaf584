/*
 * Exercises the timers on the manual clock, which SetUp starts at tick 1000, so that fired ticks
 * can be predicted exactly. The tests cover one-shot and repeating timers, the order of timers due
 * together, window timers and their death with the window, keystrokes sent from a timer, Sleep,
 * and switching between clocks. ResetWindowSystem runs before and after each test, so every test
 * starts from fresh windows, timers and queue.
 */
#include "platform/win/timer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vb/error.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace win {
namespace {

using ::testing::ElementsAre;

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowSystem();
    Clock::UseManualClock(1000);
  }
  void TearDown() override { ResetWindowSystem(); }
};

// OneShot is a plain function and cannot capture, so it logs through this pointer to the test's
// local vector.
std::vector<std::string>* gLog = nullptr;

// A callback of the kind the add-in uses: it kills its own timer first, so it fires once.
void OneShot(HWND hwnd, UINT msg, UINT_PTR id, DWORD tick) {
  KillTimer(hwnd, id);
  EXPECT_EQ(msg, WM_TIMER);
  gLog->push_back("fired at " + std::to_string(tick));
}

TEST_F(TimerTest, OneShotTimerFiresOnceWhenItsTimeHasCome) {
  std::vector<std::string> log;
  gLog = &log;
  UINT_PTR id = SetTimer(0, 0, 100, OneShot);
  EXPECT_NE(id, 0u);
  // The timer is due at 1100. Advancing 99 ms reaches 1099, so it does not fire; the next 1 ms
  // reaches 1100 and fires it with tick 1100.
  Clock::Advance(99);
  EXPECT_TRUE(log.empty());
  Clock::Advance(1);
  EXPECT_THAT(log, ElementsAre("fired at 1100"));
  Clock::Advance(1000);
  EXPECT_EQ(log.size(), 1u);
  // OneShot killed its own timer, so nothing is left to kill.
  EXPECT_FALSE(KillTimer(0, id));
  // The elapsed times add up: 1000 + 99 + 1 + 1000 = 2100.
  EXPECT_EQ(GetTickCount(), 2100u);

  // Killed before its time, it never fires.
  UINT_PTR other = SetTimer(0, 0, 50, OneShot);
  EXPECT_NE(other, id);
  EXPECT_TRUE(KillTimer(0, other));
  Clock::Advance(500);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(TimerTest, TimersRunInTimeOrderAndATimerSetInACallbackRunsOnTime) {
  std::vector<std::string> log;
  auto note = [&](const std::string& what) {
    return [&log, what](HWND h, UINT, UINT_PTR id, DWORD tick) {
      KillTimer(h, id);
      log.push_back(what + "@" + std::to_string(tick - 1000));
    };
  };
  SetTimer(0, 0, 200, note("properties"));
  SetTimer(0, 0, 100, [&](HWND h, UINT, UINT_PTR id, DWORD tick) {
    KillTimer(h, id);
    log.push_back("code@" + std::to_string(tick - 1000));
    SetTimer(0, 0, 50, note("nested"));
  });
  SetTimer(0, 0, 150, note("first150"));
  SetTimer(0, 0, 150, note("second150"));
  Clock::Advance(1000);
  // "nested" is armed at 100 and falls due at 150 like the two 150 ms timers. It has a later
  // serial than they do, so it runs after both of them.
  EXPECT_THAT(log, ElementsAre("code@100", "first150@150", "second150@150", "nested@150",
                               "properties@200"));
}

TEST_F(TimerTest, ATimerLeftAliveFiresEveryPeriod) {
  int count = 0;
  UINT_PTR id = SetTimer(0, 0, 100, [&](HWND, UINT, UINT_PTR, DWORD) { ++count; });
  Clock::Advance(350);
  // The timer fires at 1100, 1200 and 1300. The next due time, 1400, lies beyond the target of
  // 1350.
  EXPECT_EQ(count, 3);
  KillTimer(0, id);
  Clock::Advance(350);
  EXPECT_EQ(count, 3);
}

TEST_F(TimerTest, WindowTimersGoToTheWindowAndDieWithIt) {
  std::vector<WPARAM> ticks;
  WNDPROC proc = MakeWndProc([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_TIMER) ticks.push_back(w);
    return DefWindowProc(h, m, w, l);
  });
  CreateParams cp;
  cp.className = "ThunderRT6FormDC";
  cp.wndProc = proc;
  HWND w = CreateWindowEx(cp);
  EXPECT_EQ(SetTimer(w, 7, 30, nullptr), 7u);
  Clock::Advance(30);
  EXPECT_THAT(ticks, ElementsAre(7u));
  DestroyWindow(w);
  Clock::Advance(100);
  EXPECT_EQ(ticks.size(), 1u);
  // DestroyWindow removed the window's timers, and SetTimer refuses a handle that no longer
  // exists.
  EXPECT_EQ(SetTimer(w, 7, 30, nullptr), 0u);
  FreeWndProc(proc);
}

TEST_F(TimerTest, KeystrokesSentFromATimerArriveWithinTheSameAdvance) {
  std::vector<UINT> keys;
  WNDPROC proc = MakeWndProc([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_KEYUP) keys.push_back(static_cast<UINT>(w));
    return DefWindowProc(h, m, w, l);
  });
  CreateParams cp;
  cp.className = "VbaWindow";
  cp.wndProc = proc;
  SetFocus(CreateWindowEx(cp));
  // Two nudges armed within 50 ms: both fire, each sending Right and Left.
  for (int i = 0; i < 2; ++i) {
    SetTimer(0, 0, 50, [](HWND h, UINT, UINT_PTR id, DWORD) {
      KillTimer(h, id);
      DoEvents();
      SendKeys("{RIGHT}{LEFT}");
    });
    Clock::Advance(10);
  }
  // The first nudge was armed at 1000 and the second at 1010, so they fall due at 1050 and 1060.
  // Advancing from 1020 to 1050 fires only the first one, and Pump(10) reaches 1060 and fires the
  // second.
  Clock::Advance(30);
  EXPECT_THAT(keys, ElementsAre(VK_RIGHT, VK_LEFT));
  Pump(10);
  EXPECT_THAT(keys, ElementsAre(VK_RIGHT, VK_LEFT, VK_RIGHT, VK_LEFT));
  FreeWndProc(proc);
}

TEST_F(TimerTest, SleepMovesTheManualClockWithoutRunningAnything) {
  int count = 0;
  SetTimer(0, 0, 100, [&](HWND h, UINT, UINT_PTR id, DWORD) {
    KillTimer(h, id);
    ++count;
  });
  // A wait that polls the tick count, as a report waits for the one in flight.
  const uint64_t start = GetTickCount64();
  while (GetTickCount64() - start <= 1000) Sleep(10);
  // Sleep moved the time past the timer's due time of 1100 without running it; the DoEvents below
  // then fires it.
  EXPECT_EQ(count, 0);
  DoEvents();
  EXPECT_EQ(count, 1);
}

TEST_F(TimerTest, ClockModes) {
  EXPECT_TRUE(Clock::IsManual());
  EXPECT_EQ(GetTickCount(), 1000u);
  // 0xFFFFFFFF - 5 + 10 gives 0x100000004, and its low 32 bits are 4.
  Clock::UseManualClock(0xFFFFFFFFull - 5);
  Clock::Advance(10);
  EXPECT_EQ(GetTickCount(), 4u);  // the 32-bit count wraps, the 64-bit one does not
  EXPECT_EQ(GetTickCount64(), 0x100000004ull);

  // A timer keeps its remaining time across a change of clock.
  int count = 0;
  SetTimer(0, 0, 100, [&](HWND h, UINT, UINT_PTR id, DWORD) {
    KillTimer(h, id);
    ++count;
  });
  // The timer was due 100 ms after arming, so 40 ms remain after 60. Rebasing to 5000 makes it due
  // at 5040: 39 ms is not enough, and one more fires it.
  Clock::Advance(60);
  Clock::UseManualClock(5000);
  Clock::Advance(39);
  EXPECT_EQ(count, 0);
  Clock::Advance(1);
  EXPECT_EQ(count, 1);

  Clock::UseRealClock();
  EXPECT_FALSE(Clock::IsManual());
  try {
    // On the real clock Advance raises vb::Error number 5.
    Clock::Advance(1);
    ADD_FAILURE() << "Advance ran on the real clock";
  } catch (const vb::Error& e) {
    EXPECT_EQ(e.Number(), 5);
  }
}

}  // namespace
}  // namespace win
