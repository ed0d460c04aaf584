/*
 * Checks the code pane against a live IDE. Each test starts from a standard module of five lines
 * and shows its pane, so that keys sent with SendKeys reach the focused code window. The tests
 * then compare the module's text and the selection. WatchMdiClient puts a window procedure in
 * front of the MDI client's and logs each child window's creation and destruction with its class
 * name; TearDown puts the old procedure back.
 */
#include "platform/vbide/code_pane.h"

#include <gtest/gtest.h>

#include "platform/vbide/vbe.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "testing/sample_projects.h"

namespace vbide {
namespace {

using testing::ErrorNumberOf;

class CodePaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mVbe = VBE::Create();
    auto project = mVbe->VBProjects().Add(vbext_pt_StandardExe);
    mComponent = project->VBComponents().Add(vbext_ct_StdModule);
    mCode = mComponent->CodeModule();
    mCode->InsertLines(1, "Option Explicit\r\nab\r\n\r\nSub Main()\r\nEnd Sub");
  }
  void TearDown() override {
    // The old procedure goes back before the watcher is freed, so the MDI client never calls a
    // freed procedure.
    if (mPrevious) win::SetWindowLong(mVbe->MDIClientHWnd(), win::GWL_WNDPROC, mPrevious);
    if (mWatcher) win::FreeWndProc(mWatcher);
  }

  // Watches the MDI client as a subclassing add-in does.
  void WatchMdiClient() {
    mWatcher = win::MakeWndProc([this](win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
      if (msg == win::WM_PARENTNOTIFY) {
        auto child = static_cast<win::HWND>(l);
        mSeen.push_back(
            (win::LOWORD(static_cast<uint32_t>(w)) == win::WM_CREATE ? "create " : "destroy ") +
            win::GetClassName(child));
      }
      // Every message goes on to the old procedure, so the MDI client keeps working.
      return win::CallWindowProc(mPrevious, h, msg, w, l);
    });
    mPrevious = win::SetWindowLong(mVbe->MDIClientHWnd(), win::GWL_WNDPROC, mWatcher);
  }

  std::shared_ptr<VBE> mVbe;
  std::shared_ptr<VBComponent> mComponent;
  std::shared_ptr<CodeModule> mCode;
  win::WNDPROC mWatcher = 0;
  win::WNDPROC mPrevious = 0;
  std::vector<std::string> mSeen;
};

TEST_F(CodePaneTest, ShowingAndClosingACodeWindowIsSeenByTheMdiClient) {
  WatchMdiClient();
  auto pane = mCode->CodePane();
  EXPECT_FALSE(mVbe->ActiveCodePane());
  EXPECT_FALSE(pane->Window().Visible());
  pane->Show();
  auto hwnd = pane->Window().HWnd();
  EXPECT_EQ(win::GetClassName(hwnd), "VbaWindow");
  EXPECT_EQ(win::GetParent(hwnd), mVbe->MDIClientHWnd());
  EXPECT_EQ(win::GetParent(mVbe->MDIClientHWnd()), mVbe->MainWindow().HWnd());
  EXPECT_EQ(win::GetClassName(mVbe->PropertiesHWnd()), "wndclass_pbrs");
  EXPECT_EQ(pane->Window().Caption(), "Project1 - Module1 (Code)");
  EXPECT_EQ(win::GetFocus(), hwnd);
  EXPECT_EQ(mVbe->ActiveCodePane(), pane);
  EXPECT_EQ(mVbe->SelectedVBComponent(), mComponent);

  pane->Show();  // a shown pane is brought in front, not opened twice
  EXPECT_EQ(pane->Window().HWnd(), hwnd);

  // Hiding closes the pane: the window is destroyed, the IDE has no active pane, and the watcher
  // saw one creation and one destruction.
  pane->Window().SetVisible(false);
  EXPECT_FALSE(win::IsWindow(hwnd));
  EXPECT_FALSE(mVbe->ActiveCodePane());
  EXPECT_EQ(mSeen, (std::vector<std::string>{"create VbaWindow", "destroy VbaWindow"}));

  // Removing the component closes its open window.
  pane->Show();
  mComponent->Collection()->Remove(mComponent);
  EXPECT_EQ(mSeen.back(), "destroy VbaWindow");
  EXPECT_FALSE(mVbe->ActiveCodePane());
}

TEST_F(CodePaneTest, ArrowKeysMoveTheCaretOfTheFocusedCodeWindow) {
  auto pane = mCode->CodePane();
  pane->Show();
  pane->SetSelection(2, 1, 2, 1);
  win::SendKeys("{RIGHT}{RIGHT}{RIGHT}", true);  // past the end of "ab" to the next line
  int32_t sl, sc, el, ec;
  pane->GetSelection(sl, sc, el, ec);
  EXPECT_EQ(std::vector<int32_t>({sl, sc, el, ec}), std::vector<int32_t>({3, 1, 3, 1}));
  win::SendKeys("{LEFT}", true);
  pane->GetSelection(sl, sc, el, ec);
  EXPECT_EQ(std::vector<int32_t>({sl, sc, el, ec}), std::vector<int32_t>({2, 3, 2, 3}));
}

TEST_F(CodePaneTest, TypingWritesAtTheCaretOfTheFocusedCodeWindow) {
  auto pane = mCode->CodePane();
  pane->Show();
  pane->SetSelection(2, 2, 2, 2);
  // Typed at column 2 of "ab", which leaves the caret at column 4.
  win::SendKeys("XY", true);
  EXPECT_EQ(mCode->Lines(2, 1), "aXYb");
  win::SendKeys("{BACKSPACE}~  z", true);  // Enter splits the line at the caret
  EXPECT_EQ(mCode->Lines(2, 2), "aX\r\n  zb");
  win::SendKeys("{HOME}{BACKSPACE}{END}{DOWN}{UP}", true);  // Backspace at column 1 joins
  EXPECT_EQ(mCode->Lines(2, 2), "aX  zb\r\n");
  int32_t sl, sc, el, ec;
  pane->GetSelection(sl, sc, el, ec);
  EXPECT_EQ(std::vector<int32_t>({sl, sc}), std::vector<int32_t>({2, 1}))
      << "down to an empty line and back";
  // One line added by Enter and one taken by the join leave five.
  EXPECT_EQ(mCode->CountOfLines(), 5);
}

// A template selects the word to type over; typing replaces the selection, whichever way it
// was made and wherever it ends, and Backspace only takes it away.
TEST_F(CodePaneTest, TypingReplacesTheSelection) {
  struct Case {
    const char* name;
    int32_t selection[4];
    const char* keys;
    const char* lines;  // the module afterwards
    int32_t caret[2];
  } cases[] = {
      {"a word",
       {2, 1, 2, 3},
       "xyz",
       "Option Explicit\r\nxyz\r\n\r\nSub Main()\r\nEnd Sub",
       {2, 4}},
      {"made backwards",
       {2, 3, 2, 2},
       "Q",
       "Option Explicit\r\naQ\r\n\r\nSub Main()\r\nEnd Sub",
       {2, 3}},
      {"over lines", {1, 8, 4, 4}, "~", "Option \r\n Main()\r\nEnd Sub", {2, 1}},
      {"past the end of a line",
       {2, 2, 2, 40},
       "c",
       "Option Explicit\r\nac\r\n\r\nSub Main()\r\nEnd Sub",
       {2, 3}},
      {"to the line after the last",
       {4, 1, 6, 1},
       "{BACKSPACE}",
       "Option Explicit\r\nab\r\n\r\n",
       {4, 1}},
      {"taken by Backspace",
       {1, 1, 2, 1},
       "{BACKSPACE}",
       "ab\r\n\r\nSub Main()\r\nEnd Sub",
       {1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The module is rebuilt for each case, so every selection applies to the same five lines.
    mCode->DeleteLines(1, mCode->CountOfLines());
    mCode->InsertLines(1, "Option Explicit\r\nab\r\n\r\nSub Main()\r\nEnd Sub");
    auto pane = mCode->CodePane();
    pane->Show();
    pane->SetSelection(c.selection[0], c.selection[1], c.selection[2], c.selection[3]);
    win::SendKeys(c.keys, true);
    EXPECT_EQ(mCode->Lines(1, mCode->CountOfLines()), c.lines);
    int32_t sl, sc, el, ec;
    pane->GetSelection(sl, sc, el, ec);
    EXPECT_EQ(std::vector<int32_t>({sl, sc, el, ec}),
              std::vector<int32_t>({c.caret[0], c.caret[1], c.caret[0], c.caret[1]}));
  }
}

TEST_F(CodePaneTest, SelectionAndTopLineStayInsideTheModule) {
  auto pane = mCode->CodePane();
  pane->SetSelection(4, 1, 5, 8);
  int32_t sl, sc, el, ec;
  pane->GetSelection(sl, sc, el, ec);
  EXPECT_EQ(std::vector<int32_t>({sl, sc, el, ec}), std::vector<int32_t>({4, 1, 5, 8}));
  EXPECT_EQ(ErrorNumberOf([&] { pane->SetSelection(0, 1, 1, 1); }), 9);
  EXPECT_EQ(ErrorNumberOf([&] { pane->SetSelection(1, 1, 7, 1); }), 9);
  EXPECT_EQ(ErrorNumberOf([&] { pane->SetSelection(1, 0, 1, 1); }), 5);
  pane->SetTopLine(3);
  EXPECT_EQ(pane->TopLine(), 3);
  pane->SetTopLine(0);
  EXPECT_EQ(pane->TopLine(), 1);
  pane->SetTopLine(99);
  // 99 is clamped to the last of the five lines.
  EXPECT_EQ(pane->TopLine(), 5);
  mCode->DeleteLines(2, 4);
  pane->GetSelection(sl, sc, el, ec);
  EXPECT_EQ(sl, 1);
  EXPECT_EQ(pane->TopLine(), 1);
}

}  // namespace
}  // namespace vbide
