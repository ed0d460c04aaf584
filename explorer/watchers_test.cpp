#include "explorer/watchers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/explorer_world.h"

namespace brevanto {
namespace {

using testing::ExplorerTest;

// The watchers as the connection starts them, with a listener in the explorer's place that
// notes each event and re-arms as the explorer does.
class WatchersTest : public ExplorerTest {
 protected:
  void SetUp() override {
    ExplorerTest::SetUp();
    auto project = NewProject("P");
    for (const char* name : {"A", "B", "C"})
      modules.push_back(
          AddComponent(*project, vbide::vbext_ct_StdModule, name, "Sub X()\r\nEnd Sub"));
    form = AddComponent(*project, vbide::vbext_ct_VBForm, "Form1");
  }

  void Start() {
    gEventCode = std::make_shared<clsEventCODE>();
    gEventCode->BindTree(this, [this](int32_t typeEvent, int32_t) {
      events.push_back(typeEvent);
      gEventCode->RunEvents(true);
      if (typeEvent == kTreeProject) gEventCode->RunEventsProject(true);
      if (typeEvent == kTreeCode) gEventCode->RunEventsCode(true);
    });
    StartWatchers();
  }

  // The explorer is shown: the watchers report.
  void Visible() {
    mGlobals::gProjectExplorerVisible(true);
    gEventCode->SetAllSwitches(true);
  }

  std::vector<int32_t> Events(uint32_t ms = 500) {
    win::Clock::Advance(ms);
    return std::exchange(events, {});
  }

  std::shared_ptr<vbide::CodePane> Pane(size_t i) { return modules[i]->CodeModule()->CodePane(); }

  std::vector<std::shared_ptr<vbide::VBComponent>> modules;
  std::shared_ptr<vbide::VBComponent> form;
  std::vector<int32_t> events;
};

TEST_F(WatchersTest, TheCodeWindowsOpenAtConnectionAreHookedWithoutAReport) {
  for (size_t i = 0; i < 3; ++i) Pane(i)->Show();
  Start();
  EXPECT_EQ(gVbaWindows->Count(), 3);
  for (size_t i = 0; i < 3; ++i) {
    auto watcher = gVbaWindows->item(Pane(i)->Window().HWnd());
    EXPECT_TRUE(watcher->Hooked());
    EXPECT_EQ(watcher->ClassHwnd(), "VbaWindow");
    EXPECT_EQ(watcher->hwndWinCode(), Pane(i)->Window().HWnd());
  }
  EXPECT_EQ(mClient->hWnd(), mVbe->MDIClientHWnd());
  EXPECT_EQ(mProperties->hWnd(), mVbe->PropertiesHWnd());
  EXPECT_EQ(gEventCode->NameGlobalProcesses(), "VB6");
  EXPECT_EQ(gEventCode->PendingTimers(), 0u);
  EXPECT_TRUE(Events().empty());
}

TEST_F(WatchersTest, CodeWindowsOpeningAndClosingAreProjectChanges) {
  Start();
  // Hidden: the window gets its watcher, the report is dropped.
  gEventCode->SetAllSwitches(false);
  Pane(0)->Show();
  EXPECT_TRUE(gVbaWindows->item(Pane(0)->Window().HWnd())->Hooked());
  EXPECT_TRUE(Events().empty());

  Visible();
  Pane(1)->Show();
  EXPECT_EQ(gVbaWindows->Count(), 2);
  win::Clock::Advance(199);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(Events(1), (std::vector<int32_t>{kTreeProject}));

  const win::HWND closing = Pane(1)->Window().HWnd();
  Pane(1)->Close();
  EXPECT_FALSE(gVbaWindows->Contains(closing)) << "no entry is kept for the closed window";
  EXPECT_EQ(gVbaWindows->Count(), 1);
  EXPECT_EQ(Events(), (std::vector<int32_t>{kTreeProject}));
}

TEST_F(WatchersTest, OtherChildWindowsCountOnlyWithTheExplorersButtonsEnabled) {
  Start();
  Visible();
  form->Activate();  // the designer window
  ASSERT_NE(form->DesignerHWnd(), 0);
  EXPECT_TRUE(Events().empty()) << "the buttons are off from connection until first used";
  form->CloseDesigner();
  EXPECT_EQ(gVbaWindows->Count(), 0) << "the watcher made for the closing child went again";
  EXPECT_TRUE(Events().empty());

  mGlobals::gExplorerButtonsEnabled(true);
  form->Activate();
  EXPECT_EQ(Events(), (std::vector<int32_t>{kTreeProject}));
  mGlobals::gProjectExplorerVisible(false);
  form->CloseDesigner();
  form->Activate();
  EXPECT_TRUE(Events().empty());
}

TEST_F(WatchersTest, ClicksKeysAndCommandsInACodeWindowAreCodeChanges) {
  Pane(0)->Show();
  Start();
  Visible();
  const win::HWND code = Pane(0)->Window().HWnd();
  struct Case {
    const char* what;
    win::UINT msg;
    win::WPARAM wParam;
    const char* autoPosition;
    bool visible;
    bool reported;
  };
  const Case cases[] = {
      {"a key released", win::WM_KEYUP, win::VK_RIGHT, "1", true, true},
      {"a click", win::WM_LBUTTONUP, 0, "1", true, true},
      {"a key with AutoPosition 0", win::WM_KEYUP, win::VK_RIGHT, "0", true, false},
      {"a key with the explorer hidden", win::WM_KEYUP, win::VK_RIGHT, "1", false, false},
      {"a command from an accelerator", win::WM_COMMAND, win::MAKEWPARAM(7, 1), "1", true, true},
      {"a menu command", win::WM_COMMAND, win::MAKEWPARAM(7, 0), "1", true, false},
      {"a click in a child", win::WM_PARENTNOTIFY, win::WM_LBUTTONDOWN, "1", true, true},
      {"another child event", win::WM_PARENTNOTIFY, win::WM_CREATE, "1", true, false},
      {"a key pressed", win::WM_KEYDOWN, win::VK_RIGHT, "1", true, false},
  };
  for (const Case& c : cases) {
    gAppSettings->SaveSetting(kExplorerSettings, "AutoPosition", c.autoPosition);
    mGlobals::gProjectExplorerVisible(c.visible);
    win::SendMessage(code, c.msg, c.wParam, 0);
    EXPECT_EQ(Events(), c.reported ? std::vector<int32_t>{kTreeCode} : std::vector<int32_t>{})
        << c.what;
  }

  // Two keys within 100 ms make one report.
  mGlobals::gProjectExplorerVisible(true);
  gAppSettings->SaveSetting(kExplorerSettings, "AutoPosition", "1");
  win::SendMessage(code, win::WM_KEYUP, win::VK_LEFT, 0);
  win::Clock::Advance(50);
  win::SendMessage(code, win::WM_KEYUP, win::VK_LEFT, 0);
  EXPECT_EQ(Events(), (std::vector<int32_t>{kTreeCode}));
}

TEST_F(WatchersTest, UnhookingAtDisconnectionLeavesTheWindowsAsTheyWere) {
  Pane(0)->Show();
  const win::HWND code = Pane(0)->Window().HWnd();
  const win::WNDPROC codeProc = win::GetWindowLong(code, win::GWL_WNDPROC);
  const win::WNDPROC clientProc = win::GetWindowLong(mVbe->MDIClientHWnd(), win::GWL_WNDPROC);
  const win::WNDPROC propertiesProc = win::GetWindowLong(mVbe->PropertiesHWnd(), win::GWL_WNDPROC);
  Start();
  EXPECT_NE(win::GetWindowLong(code, win::GWL_WNDPROC), codeProc);
  StopWatchers();
  EXPECT_EQ(win::GetWindowLong(code, win::GWL_WNDPROC), codeProc);
  EXPECT_EQ(win::GetWindowLong(mVbe->MDIClientHWnd(), win::GWL_WNDPROC), clientProc);
  EXPECT_EQ(win::GetWindowLong(mVbe->PropertiesHWnd(), win::GWL_WNDPROC), propertiesProc);
  // The Properties window's own text still changes: its watcher reports nothing.
  EXPECT_TRUE(win::SetWindowText(mVbe->PropertiesHWnd(), "Properties - Form1"));
  EXPECT_EQ(win::GetWindowText(mVbe->PropertiesHWnd()), "Properties - Form1");
}

}  // namespace
}  // namespace brevanto
