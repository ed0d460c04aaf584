/*
 * Tests of the event broker on a manual clock. Each test makes reports or arms timers, moves the
 * clock on, and checks three things: the Tree events the fixture's listener records, the four
 * switches, and how many timers are still pending. The listener hands the switches back the way
 * the explorer does, unless a test clears rearm.
 */
#include "explorer/cls_event_code.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/explorer_world.h"

namespace brevanto {
namespace {

using testing::ExplorerTest;

// The broker with a listener that handles each event as the explorer does at its end: RunEvents
// and the switch of the kind it handled back on.
class BrokerTest : public ExplorerTest {
 protected:
  void SetUp() override {
    ExplorerTest::SetUp();
    gEventCode = std::make_shared<clsEventCODE>();
    gEventCode->BindTree(this, [this](int32_t typeEvent, int32_t typeObj) {
      // An event is recorded as "kind,mode@ms", with ms being the tick count less 1000. After
      // UseManualClock(1000), "2,1@100" is therefore a code event raised 100 ms after the reports.
      events.push_back(std::to_string(typeEvent) + "," + std::to_string(typeObj) + "@" +
                       std::to_string(win::GetTickCount() - 1000));
      // With rearm cleared, the switches stay as Report and Fire left them, so a kind that was
      // handled stays off.
      if (!rearm) return;
      gEventCode->RunEvents(true);
      if (typeEvent == kTreeProject) gEventCode->RunEventsProject(true);
      if (typeEvent == kTreeComponent) gEventCode->RunEventsComponent(true);
      if (typeEvent == kTreeCode) gEventCode->RunEventsCode(true);
    });
  }

  // The four switches as digits, in the order RunEvents, Project, Component, Code. A single code
  // report turns "1111" into "0110".
  std::string Switches() const {
    std::string s;
    for (bool on : {gEventCode->RunEvents(), gEventCode->RunEventsProject(),
                    gEventCode->RunEventsComponent(), gEventCode->RunEventsCode()})
      s += on ? "1" : "0";
    return s;
  }

  std::vector<std::string> events;
  bool rearm = true;
};

TEST_F(BrokerTest, ReportsAreAdmittedDeferredAndRaisedOnceByKind) {
  EXPECT_EQ(Switches(), "1111");
  EXPECT_EQ(gEventCode->NameGlobalProcesses(), "");
  EXPECT_FALSE(gEventCode->TwitchCursor());

  struct Step {
    const char* what;
    std::vector<int32_t> reports;  // made at the same moment
    uint32_t wait;
    std::vector<std::string> events;
    // Traced for the code-then-project step: the code report clears RunEvents and Code, giving
    // "0110". The project report then finds no report in flight allowed, so it is folded in and
    // clears its own switch, giving "0010". At 100 ms the code event rearms RunEvents and Code,
    // and Fire raises the folded project event at once.
    const char* switchesBetween;  // after the reports, before the timer fires
  };
  const Step steps[] = {
      {"two code reports within 100 ms: one event",
       {kTreeCode, kTreeCode},
       100,
       {"2,1@100"},
       "0110"},
      {"a component report", {kTreeComponent}, 200, {"1,2@200"}, "0101"},
      {"a project report", {kTreeProject}, 200, {"0,2@200"}, "0011"},
      {"a project report while a code report is pending rides along with it",
       {kTreeCode, kTreeProject},
       100,
       {"2,1@100", "0,2@100"},
       "0010"},
      {"a code report while a project report is pending follows it",
       {kTreeProject, kTreeCode},
       200,
       {"0,2@200", "2,1@200"},
       "0010"},
      {"a code and a component report while a project report is pending follow it, widest first",
       {kTreeProject, kTreeCode, kTreeComponent},
       200,
       {"0,2@200", "1,2@200", "2,1@200"},
       "0000"},
  };
  for (const Step& step : steps) {
    events.clear();
    win::Clock::UseManualClock(1000);
    for (int32_t kind : step.reports) gEventCode->Report(kind);
    EXPECT_EQ(Switches(), step.switchesBetween) << step.what;
    // One tick short of the delay, nothing may have fired yet.
    win::Clock::Advance(step.wait - 1);
    EXPECT_TRUE(events.empty()) << step.what;
    // The extra 500 ms covers the timer and every folded event raised after it.
    win::Clock::Advance(1 + 500);
    EXPECT_EQ(events, step.events) << step.what;
    EXPECT_EQ(Switches(), "1111") << step.what;
    EXPECT_EQ(gEventCode->PendingTimers(), 0u) << step.what;
  }
}

TEST_F(BrokerTest, WithTheSwitchesOffNothingIsArmed) {
  // Every kind's own switch is off, so Report returns before its fold or timer.
  gEventCode->SetAllSwitches(false);
  for (int32_t kind : {kTreeProject, kTreeComponent, kTreeCode}) gEventCode->Report(kind);
  EXPECT_EQ(gEventCode->PendingTimers(), 0u);
  win::Clock::Advance(1000);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(Switches(), "0000");
}

TEST_F(BrokerTest, AnEventNoOneRearmsLeavesItsKindOffUntilAllSwitchesAreSet) {
  rearm = false;
  gEventCode->Report(kTreeCode);
  win::Clock::Advance(100);
  EXPECT_EQ(events.size(), 1u);
  // Dropped, because the Code switch was never handed back. The project report after it is folded,
  // since RunEvents is off, but no timer carries it.
  gEventCode->Report(kTreeCode);
  gEventCode->Report(kTreeProject);
  win::Clock::Advance(1000);
  EXPECT_EQ(events.size(), 1u) << "RunEvents stayed off: the project report rides on nothing";
  gEventCode->SetAllSwitches(true);
  gEventCode->Report(kTreeProject);
  // The new project event comes first, then Fire raises the folded one: three events in all.
  win::Clock::Advance(200);
  EXPECT_EQ(events.size(), 3u) << "the new project report, then the one folded before";
}

TEST_F(BrokerTest, StartersArmOneTimerEachAndCallbacksNeverReachAReleasedBroker) {
  // The starters skip the switches, so two code timers give two code events.
  gEventCode->RunTimerCode();
  gEventCode->RunTimerCode();
  gEventCode->RunTimerComponent();
  gEventCode->RunTimerProperties();
  EXPECT_EQ(gEventCode->PendingTimers(), 4u);
  win::Clock::Advance(200);
  EXPECT_EQ(events, (std::vector<std::string>{"2,1@100", "2,1@100", "1,2@200", "0,2@200"}));

  events.clear();
  gEventCode->Report(kTreeProject);
  // The destructor kills the pending project timer.
  gEventCode.reset();
  win::Clock::Advance(1000);
  EXPECT_TRUE(events.empty());

  // A callback that finds no broker only kills its timer.
  const win::UINT_PTR id = win::SetTimer(0, 0, 10, &mTimer::TimerProcProperties);
  win::Clock::Advance(10);
  // The callback already killed the timer, so a second kill fails.
  EXPECT_FALSE(win::KillTimer(0, id));
  EXPECT_TRUE(events.empty());
}

TEST_F(BrokerTest, TheCaretNudgeGoesToTheFocusedCodeWindowOncePerTimer) {
  auto project = NewProject("P");
  auto module = AddComponent(*project, vbide::vbext_ct_StdModule, "M", "Sub A()\r\nEnd Sub");
  auto pane = module->CodeModule()->CodePane();
  pane->Show();
  pane->SetSelection(1, 3, 1, 3);
  std::vector<win::UINT> keys;
  const win::HWND hwnd = pane->Window().HWnd();
  const win::WNDPROC previous = win::GetWindowLong(hwnd, win::GWL_WNDPROC);
  const win::WNDPROC recorder =
      win::MakeWndProc([&](win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
        if (msg == win::WM_KEYDOWN) keys.push_back(static_cast<win::UINT>(w));
        return win::CallWindowProc(previous, h, msg, w, l);
      });
  win::SetWindowLong(hwnd, win::GWL_WNDPROC, recorder);
  // With the IDE set, FocusedCodeWindow requires the focus's parent to be its MDI client.
  gEventCode->VBInstance(mVbe.get());

  gEventCode->TwitchCursor(true);
  gEventCode->RunTimerActiveWindowCode();
  win::Clock::Advance(20);
  // Armed 20 ms after the first: each timer fires on its own and sends its own Right and Left.
  gEventCode->RunTimerActiveWindowCode();
  win::Clock::Advance(100);
  EXPECT_EQ(keys,
            (std::vector<win::UINT>{win::VK_RIGHT, win::VK_LEFT, win::VK_RIGHT, win::VK_LEFT}));
  keys.clear();
  // Only the value at firing time counts, so clearing it here suppresses the nudge that follows.
  gEventCode->TwitchCursor(false);
  gEventCode->RunTimerActiveWindowCode();
  win::Clock::Advance(100);
  EXPECT_TRUE(keys.empty());
  win::SetWindowLong(hwnd, win::GWL_WNDPROC, previous);
  win::FreeWndProc(recorder);
}

}  // namespace
}  // namespace brevanto
