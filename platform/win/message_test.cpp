/*
 * Tests the message loop, focus changes, SendKeys notation and mouse clicks using windows whose
 * procedures log what they receive. Each test resets the window system at both ends and frees the
 * procedures it made.
 */
#include "platform/win/message.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vb/error.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"

namespace win {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Only the message and wParam are compared, which is enough to tell keys and characters apart.
struct Msg {
  UINT msg;
  WPARAM wParam;
  friend bool operator==(const Msg&, const Msg&) = default;
};

constexpr UINT kDown = WM_KEYDOWN;
constexpr UINT kUp = WM_KEYUP;
constexpr UINT kChar = WM_CHAR;

class MessageTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetWindowSystem(); }
  void TearDown() override {
    ResetWindowSystem();
    // Procedures are freed only after the reset, once the test is done with the windows that used
    // them.
    for (WNDPROC p : mProcs) FreeWndProc(p);
  }

  // A window that writes down the messages it receives, creation aside.
  HWND Make(std::vector<Msg>* log, HWND parent = 0, RECT rect = {}) {
    WNDPROC p = MakeWndProc([log](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      // WM_CREATE and WM_PARENTNOTIFY are left out, so the log holds only what the test sends and
      // is not filled by clicks on children.
      if (m != WM_CREATE && m != WM_PARENTNOTIFY) log->push_back(Msg{m, w});
      return DefWindowProc(h, m, w, l);
    });
    mProcs.push_back(p);
    CreateParams cp;
    cp.className = "VbaWindow";
    cp.parent = parent;
    cp.wndProc = p;
    cp.rect = rect;
    return CreateWindowEx(cp);
  }

  std::vector<WNDPROC> mProcs;
};

TEST_F(MessageTest, SentMessagesRunAtOncePostedOnesAtTheNextTurnOfTheLoop) {
  std::vector<Msg> log;
  HWND w = Make(&log);
  EXPECT_TRUE(PostMessage(w, WM_USER + 1, 0, 0));
  EXPECT_TRUE(PostMessage(w, WM_USER + 2, 0, 0));
  // The sent message runs at once, ahead of the two posted earlier. Those run at DoEvents in
  // posting order.
  SendMessage(w, WM_USER + 3, 0, 0);
  EXPECT_THAT(log, ElementsAre(Msg{WM_USER + 3, 0}));
  EXPECT_TRUE(HasPendingMessages());
  DoEvents();
  EXPECT_THAT(log, ElementsAre(Msg{WM_USER + 3, 0}, Msg{WM_USER + 1, 0}, Msg{WM_USER + 2, 0}));
  EXPECT_FALSE(HasPendingMessages());

  // A message for a window that is gone by then is dropped; none can be posted to no window.
  PostMessage(w, WM_USER + 4, 0, 0);
  // The message posted just before stays queued until dispatch finds its window gone and drops it.
  DestroyWindow(w);
  log.clear();
  DoEvents();
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(PostMessage(w, WM_USER, 0, 0));
  EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 0);
}

TEST_F(MessageTest, DoEventsRunsWhatIsPostedMeanwhileButStopsARunaway) {
  int runs = 0;
  WNDPROC again = MakeWndProc([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_USER) {
      ++runs;
      // Each run posts one more, so the queue never empties and DoEvents must stop at its cap.
      PostMessage(h, WM_USER, 0, 0);
    }
    return DefWindowProc(h, m, w, l);
  });
  mProcs.push_back(again);
  CreateParams cp;
  cp.className = "Runaway";
  cp.wndProc = again;
  HWND w = CreateWindowEx(cp);
  PostMessage(w, WM_USER, 0, 0);
  DoEvents();
  EXPECT_GT(runs, 1);                 // its own follow-up ran in the same turn
  EXPECT_TRUE(HasPendingMessages());  // and the turn came to an end

  // Time still passes for the timers, which wait behind the messages.
  Clock::UseManualClock(0);
  int fired = 0;
  SetTimer(0, 0, 10, [&](HWND h, UINT, UINT_PTR id, DWORD) {
    KillTimer(h, id);
    ++fired;
  });
  Clock::Advance(20);
  EXPECT_EQ(GetTickCount(), 20u);
  // Destroying the window drops its queued message, so the next DoEvents empties the queue and
  // reaches the timer. Killing the timer inside the callback keeps it to one firing.
  DestroyWindow(w);
  DoEvents();
  EXPECT_EQ(fired, 1);
}

TEST_F(MessageTest, FocusMovesWithNotifications) {
  std::vector<Msg> a, b;
  HWND wa = Make(&a);
  HWND wb = Make(&b);
  EXPECT_EQ(SetFocus(wa), 0);
  EXPECT_EQ(SetFocus(wb), wa);
  EXPECT_EQ(GetFocus(), wb);
  // a first got WM_SETFOCUS with wParam 0, since nothing had the focus, then WM_KILLFOCUS naming
  // wb.
  EXPECT_THAT(a, ElementsAre(Msg{WM_SETFOCUS, 0}, Msg{WM_KILLFOCUS, static_cast<WPARAM>(wb)}));
  EXPECT_THAT(b, ElementsAre(Msg{WM_SETFOCUS, static_cast<WPARAM>(wa)}));
  // A handle that names no window gives 0 and leaves the focus where it was.
  EXPECT_EQ(SetFocus(98765), 0);
  EXPECT_EQ(GetFocus(), wb);
  DestroyWindow(wb);
  EXPECT_EQ(GetFocus(), 0);
}

TEST_F(MessageTest, KeystrokesReachTheWindowFocusedWhenTheyRun) {
  std::vector<Msg> a, b;
  HWND wa = Make(&a);
  HWND wb = Make(&b);
  SetFocus(wa);
  a.clear();
  // The keys are queued while wa has the focus, but wb holds it when they run, so wb receives
  // them.
  SendKeys("{RIGHT}{LEFT}");
  EXPECT_TRUE(a.empty());  // queued, not waited for
  SetFocus(wb);
  b.clear();
  DoEvents();
  // Arrows type no character, so nothing comes between each down and up.
  EXPECT_THAT(b, ElementsAre(Msg{kDown, VK_RIGHT}, Msg{kUp, VK_RIGHT}, Msg{kDown, VK_LEFT},
                             Msg{kUp, VK_LEFT}));

  // A subclass on the focused window sees them before the window's own procedure.
  std::vector<UINT> hooked;
  WNDPROC prev = 0;
  WNDPROC hook = MakeWndProc([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_KEYUP) hooked.push_back(static_cast<UINT>(w));
    // The hook passes everything to the previous procedure, so wb's own log still sees the keys.
    return CallWindowProc(prev, h, m, w, l);
  });
  mProcs.push_back(hook);
  // SetWindowLong returns the procedure being replaced. The hook reads it through the captured
  // reference to prev.
  prev = SetWindowLong(wb, GWL_WNDPROC, hook);
  SendKeys("{RIGHT}", true);
  EXPECT_THAT(hooked, ElementsAre(VK_RIGHT));

  // No window with the focus: the keys go nowhere.
  SetFocus(0);
  b.clear();
  // With no focus, Dispatch drops the keystrokes.
  SendKeys("x", true);
  EXPECT_TRUE(b.empty());
}

TEST_F(MessageTest, SendKeysNotation) {
  struct Case {
    const char* keys;
    std::vector<Msg> expected;
  };
  // Each case lists the exact sequence the focused window must log. "^a" types 1, "\n" is
  // Ctrl+Enter typing 10, "{{}" and "{+}" type their character under key 0xE7, and "é" is decoded
  // from UTF-8 to 0xE9.
  const Case cases[] = {
      {"a", {{kDown, 'A'}, {kChar, 'a'}, {kUp, 'A'}}},
      {"A", {{kDown, VK_SHIFT}, {kDown, 'A'}, {kChar, 'A'}, {kUp, 'A'}, {kUp, VK_SHIFT}}},
      {"+{END}", {{kDown, VK_SHIFT}, {kDown, VK_END}, {kUp, VK_END}, {kUp, VK_SHIFT}}},
      {"~", {{kDown, VK_RETURN}, {kChar, 13}, {kUp, VK_RETURN}}},
      {"{ESC}", {{kDown, VK_ESCAPE}, {kChar, 27}, {kUp, VK_ESCAPE}}},
      {"{RIGHT 2}", {{kDown, VK_RIGHT}, {kUp, VK_RIGHT}, {kDown, VK_RIGHT}, {kUp, VK_RIGHT}}},
      {"^a", {{kDown, VK_CONTROL}, {kDown, 'A'}, {kChar, 1}, {kUp, 'A'}, {kUp, VK_CONTROL}}},
      {"\n",
       {{kDown, VK_CONTROL}, {kDown, VK_RETURN}, {kChar, 10}, {kUp, VK_RETURN}, {kUp, VK_CONTROL}}},
      {"{{}", {{kDown, 0xE7}, {kChar, '{'}, {kUp, 0xE7}}},
      {"{+}", {{kDown, 0xE7}, {kChar, '+'}, {kUp, 0xE7}}},
      {"{F5}", {{kDown, VK_F1 + 4}, {kUp, VK_F1 + 4}}},
      {"é", {{kDown, 0xE7}, {kChar, 0xE9}, {kUp, 0xE7}}},
      {"+(ab)",
       {{kDown, VK_SHIFT},
        {kDown, 'A'},
        {kChar, 'a'},
        {kUp, 'A'},
        {kUp, VK_SHIFT},
        {kDown, VK_SHIFT},
        {kDown, 'B'},
        {kChar, 'b'},
        {kUp, 'B'},
        {kUp, VK_SHIFT}}},
  };
  std::vector<Msg> log;
  HWND w = Make(&log);
  SetFocus(w);
  for (const Case& c : cases) {
    log.clear();
    SendKeys(c.keys, true);
    EXPECT_THAT(log, ElementsAreArray(c.expected)) << c.keys;
  }

  // Bad notation is error 5, saying what is wrong: a name that is no key lists the keys, the
  // nearest first.
  const std::pair<const char*, const char*> bad[] = {
      {"{RIGTH}",
       "Invalid procedure call or argument: the key {RIGTH} is not known; the keys are {RIGHT}, "},
      {"{BOGUS}", ", {F1} to {F16}, and any one character in braces"},
      {"{RIGHT", "\"{RIGHT\" is not closed by \"}\""},
      {"(ab", "a \"(\" is not closed by \")\""},
      {"ab)", "a \")\" closes no \"(\""},
      {"+", "\"+\" at the end has no key to hold down"},
      {"}", "a \"}\" opens nothing"},
      {"{RIGHT x}", "the count in {RIGHT x} is no whole number"},
  };
  // Each bad string follows a valid "q". The checks for an empty queue and an empty log show that
  // parsing finishes before anything is queued.
  for (const auto& [keys, why] : bad) {
    log.clear();
    try {
      SendKeys(std::string("q") + keys, true);
      ADD_FAILURE() << keys << " was accepted";
    } catch (const vb::Error& e) {
      EXPECT_EQ(e.Number(), 5) << keys;
      EXPECT_THAT(e.Description(), HasSubstr(why));
    }
    EXPECT_FALSE(HasPendingMessages()) << keys;
    EXPECT_TRUE(log.empty()) << keys;  // nothing of it went out
  }
}

TEST_F(MessageTest, AClickTellsTheAncestorsFirst) {
  std::vector<Msg> parentLog, childLog;
  std::vector<LPARAM> where;
  WNDPROC parentProc = MakeWndProc([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_PARENTNOTIFY) {
      parentLog.push_back(Msg{m, w});
      where.push_back(l);
    }
    return DefWindowProc(h, m, w, l);
  });
  mProcs.push_back(parentProc);
  CreateParams cp;
  cp.className = "VbaWindow";
  cp.wndProc = parentProc;
  // The parent starts at (100, 100), and the child at (10, 30) within it.
  cp.rect = RECT{100, 100, 600, 400};
  HWND code = CreateWindowEx(cp);
  HWND inner = Make(&childLog, code, RECT{10, 30, 200, 60});
  parentLog.clear();
  where.clear();

  MouseClick(inner, 5, 6);
  // The click is only queued, so no one hears of it before DoEvents.
  EXPECT_TRUE(parentLog.empty());
  DoEvents();
  EXPECT_THAT(parentLog, ElementsAre(Msg{WM_PARENTNOTIFY, WM_LBUTTONDOWN}));
  // (5, 6) in the child, whose rect starts at (110, 130), is (115, 136) on the screen, which is
  // (15, 36) from the parent's origin.
  EXPECT_THAT(where, ElementsAre(MAKELPARAM(15, 36)));
  // The button-down carries the left-button wParam 1, and the button-up carries 0.
  EXPECT_THAT(childLog, ElementsAre(Msg{WM_LBUTTONDOWN, 1}, Msg{WM_LBUTTONUP, 0}));
  POINT cursor;
  GetCursorPos(&cursor);
  EXPECT_EQ(cursor, (POINT{115, 136}));
}

}  // namespace
}  // namespace win
