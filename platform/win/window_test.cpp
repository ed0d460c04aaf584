/*
 * Tests of the emulated window system, one behaviour per test: subclass chains, the window tree
 * and its searches, notifications on creation and destruction, a refused creation, captions set
 * through a procedure chain, rectangles and placement, and owning processes. The fixture resets
 * the system before and after each test, so every test starts with only the desktop. Procedures
 * made in a test go into mProcs, and TearDown frees them only after the reset has taken every
 * window away.
 */
#include "platform/win/window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/win/message.h"
#include "platform/win/process.h"

namespace win {
namespace {

using ::testing::ElementsAre;

// One message as a procedure received it; the defaulted == lets ElementsAre compare whole records,
// handle and parameters included.
struct Seen {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  friend bool operator==(const Seen&, const Seen&) = default;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetWindowSystem(); }
  // The reset comes before the frees, so no window is left holding a procedure number by the time
  // it is freed.
  void TearDown() override {
    ResetWindowSystem();
    for (WNDPROC p : mProcs) FreeWndProc(p);
  }

  // A procedure that writes down every message and otherwise behaves as the default one.
  WNDPROC Recorder(std::vector<Seen>* log) {
    // The log is reached through the captured pointer, so the vector must outlive every window
    // this procedure is installed on.
    WNDPROC p = MakeWndProc([log](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      log->push_back(Seen{h, m, w, l});
      return DefWindowProc(h, m, w, l);
    });
    mProcs.push_back(p);
    return p;
  }

  HWND Make(const std::string& cls, HWND parent, int32_t id = 0, WNDPROC proc = 0, RECT rect = {},
            DWORD exStyle = 0) {
    CreateParams p;
    p.className = cls;
    // The caption is always the class name plus " caption"; the caption search in the tree test
    // relies on this.
    p.caption = cls + " caption";
    p.parent = parent;
    p.id = id;
    p.wndProc = proc;
    p.rect = rect;
    p.exStyle = exStyle;
    return CreateWindowEx(p);
  }

  std::vector<WNDPROC> mProcs;
};

// The hooks add 1 and 10 to what they chain to, so the result of a call shows which procedures it
// passed through.
TEST_F(WindowTest, SubclassChainCallsPreviousProceduresAndUnhooksInAnyOrder) {
  std::vector<std::string> calls;
  WNDPROC base = MakeWndProc([&](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
    calls.push_back("base");
    return msg == WM_USER ? 42 : 0;
  });
  mProcs.push_back(base);
  HWND w = Make("Edit", 0, 0, base);
  // Creation already sent WM_CREATE through base, which logged "base"; clearing it leaves only the
  // calls made from here on.
  calls.clear();  // WM_CREATE

  // Each hook calls the procedure that was there before it, as a subclasser does.
  WNDPROC prevA = 0;
  WNDPROC prevB = 0;
  WNDPROC hookA = MakeWndProc([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    calls.push_back("A");
    return CallWindowProc(prevA, h, m, wp, lp) + 1;
  });
  WNDPROC hookB = MakeWndProc([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    calls.push_back("B");
    return CallWindowProc(prevB, h, m, wp, lp) + 10;
  });
  mProcs.push_back(hookA);
  mProcs.push_back(hookB);

  // prevA and prevB are captured by reference, so each hook chains to the value stored here, after
  // the lambda was made.
  prevA = SetWindowLong(w, GWL_WNDPROC, hookA);
  prevB = SetWindowLong(w, GWL_WNDPROC, hookB);
  EXPECT_EQ(prevA, base);
  EXPECT_EQ(prevB, hookA);
  EXPECT_EQ(GetWindowLong(w, GWL_WNDPROC), hookB);

  // B calls A, and A calls base: base returns 42, A adds 1 to make 43, and B adds 10 to make 53.
  EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 53);
  EXPECT_THAT(calls, ElementsAre("B", "A", "base"));

  // The first hook leaves first and writes back what it found: the later hook is cut out.
  calls.clear();
  // Writing base back returns the procedure that was installed, hookB, and skips both hooks, so
  // the next call gives base's 42 alone.
  EXPECT_EQ(SetWindowLong(w, GWL_WNDPROC, prevA), hookB);
  EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 42);
  EXPECT_THAT(calls, ElementsAre("base"));

  // A procedure freed while still installed answers as the default procedure, not a crash.
  SetWindowLong(w, GWL_WNDPROC, hookA);
  FreeWndProc(hookA);
  calls.clear();
  // The freed hookA answers as DefWindowProc, which returns 0 for WM_USER and calls neither hook
  // nor base.
  EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 0);
  EXPECT_TRUE(calls.empty());
  // Handle 0 names no window, so nothing is installed and 0 comes back.
  EXPECT_EQ(SetWindowLong(0, GWL_WNDPROC, base), 0);
}

// The tree built here is main, then mdi, then code1, designer and code2 in that order, with combo
// under code1.
TEST_F(WindowTest, TreeKeepsChildrenInCreationOrderAndFindsByClass) {
  HWND main = Make("wndclass_desked_gsk", 0);
  HWND mdi = Make("MDIClient", main, 0xCAC);
  HWND code1 = Make("VbaWindow", mdi, 1);
  HWND designer = Make("DesignerWindow", mdi, 2);
  HWND code2 = Make("VbaWindow", mdi, 3);
  HWND combo = Make("ComboBox", code1, 7);
  ASSERT_NE(code2, 0);

  EXPECT_EQ(GetParent(mdi), main);
  EXPECT_EQ(GetParent(main), 0);
  EXPECT_EQ(GetWindow(mdi, GW_CHILD), code1);
  EXPECT_EQ(GetWindow(code1, GW_HWNDNEXT), designer);
  EXPECT_EQ(GetWindow(code2, GW_HWNDNEXT), 0);
  EXPECT_EQ(GetWindow(code2, GW_HWNDPREV), designer);
  EXPECT_EQ(GetDlgCtrlID(combo), 7);
  EXPECT_EQ(GetDlgCtrlID(main), 0);
  EXPECT_EQ(GetClassName(code1), "VbaWindow");
  // maxCount 4 leaves room for 3 characters, so "VbaWindow" is cut to "Vba".
  EXPECT_EQ(GetClassName(code1, 4), "Vba");
  EXPECT_EQ(GetClassName(0), "");

  std::vector<HWND> walked;
  EnumChildWindows(main, [&](HWND h) {
    walked.push_back(h);
    return true;
  });
  // The walk goes depth first, each window before its own children: combo comes right after code1
  // and before code1's next sibling.
  EXPECT_THAT(walked, ElementsAre(mdi, code1, combo, designer, code2));

  EXPECT_EQ(FindWindowEx(mdi, 0, "vbawindow", nullptr), code1);
  // The search starts after code1, so designer is passed over because of its class and code2 is
  // found.
  EXPECT_EQ(FindWindowEx(mdi, code1, "VbaWindow", nullptr), code2);
  EXPECT_EQ(FindWindowEx(mdi, code2, "VbaWindow", nullptr), 0);
  EXPECT_EQ(FindWindowEx(main, 0, "VbaWindow", nullptr), 0);  // direct children only
  EXPECT_EQ(FindWindowEx(mdi, 0, nullptr, "designerwindow CAPTION"), designer);
  SetWindowText(designer, "Ärger");
  // The case-insensitive match also folds letters outside ASCII.
  EXPECT_EQ(FindWindowEx(mdi, 0, nullptr, "äRGER"), designer);
  EXPECT_EQ(FindWindow("wndclass_desked_gsk", nullptr), main);
  // main is the only top-level window after the reset, so it is the desktop's first child.
  EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), main);
  EXPECT_EQ(Make("Child", 12345), 0);  // no such parent
}

TEST_F(WindowTest, CreationAndDestructionNotifyTheAncestors) {
  std::vector<Seen> mainLog, mdiLog, codeLog, comboLog;
  HWND main = Make("Main", 0, 0, Recorder(&mainLog));
  HWND mdi = Make("MDIClient", main, 0, Recorder(&mdiLog));
  mainLog.clear();
  mdiLog.clear();

  HWND code = Make("VbaWindow", mdi, 9, Recorder(&codeLog));
  HWND combo = Make("ComboBox", code, 4, Recorder(&comboLog));
  EXPECT_EQ(codeLog.front().msg, WM_CREATE);
  // The wParam packs WM_CREATE in the low word and the child's id in the high word; the lParam is
  // the new child's handle.
  EXPECT_THAT(mdiLog, ElementsAre(Seen{mdi, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, 9), code},
                                  Seen{mdi, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, 4), combo}));
  // Both creations notify every ancestor, so main sees two notifications as well: one for code and
  // one for combo.
  EXPECT_EQ(mainLog.size(), 2u);  // every ancestor hears of it

  mdiLog.clear();
  codeLog.clear();
  comboLog.clear();
  // The MDI client learns of the destruction while the window still exists.
  HWND classSeen = 0;
  std::string classAtNotify;
  WNDPROC watcher = MakeWndProc([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_PARENTNOTIFY && LOWORD(static_cast<uint32_t>(w)) == WM_DESTROY) {
      classSeen = static_cast<HWND>(l);
      classAtNotify = GetClassName(classSeen);
    }
    return DefWindowProc(h, m, w, l);
  });
  mProcs.push_back(watcher);
  // The watcher replaces mdi's recorder, so mdiLog takes no more entries from here on.
  SetWindowLong(mdi, GWL_WNDPROC, watcher);

  EXPECT_TRUE(DestroyWindow(code));
  EXPECT_EQ(classSeen, code);
  EXPECT_EQ(classAtNotify, "VbaWindow");
  std::vector<UINT> order;
  for (const Seen& s : codeLog) order.push_back(s.msg);
  // code gets WM_DESTROY first and WM_NCDESTROY last, and combo, its child, gets its own pair.
  EXPECT_THAT(order, ElementsAre(WM_DESTROY, WM_NCDESTROY));
  ASSERT_EQ(comboLog.size(), 2u);
  EXPECT_EQ(comboLog[0].msg, WM_DESTROY);
  EXPECT_EQ(comboLog[1].msg, WM_NCDESTROY);
  EXPECT_FALSE(IsWindow(code));
  EXPECT_FALSE(IsWindow(combo));
  EXPECT_EQ(GetWindow(mdi, GW_CHILD), 0);
  EXPECT_FALSE(DestroyWindow(code));
  // The desktop cannot be destroyed.
  EXPECT_FALSE(DestroyWindow(GetDesktopWindow()));

  // A window that asks not to notify its parent does not.
  classSeen = 0;
  HWND quiet = Make("Quiet", mdi, 0, 0, {}, WS_EX_NOPARENTNOTIFY);
  DestroyWindow(quiet);
  // classSeen stays 0 because neither the creation nor the destruction of quiet notified mdi.
  EXPECT_EQ(classSeen, 0);
  EXPECT_NE(Make("Fresh", mdi), code);  // a handle is never given out twice
}

// A procedure that answers WM_CREATE with -1 makes CreateWindowEx destroy the window and return 0.
TEST_F(WindowTest, CreationRefusedByTheWindowLeavesNoWindow) {
  WNDPROC refuse = MakeWndProc([](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    return m == WM_CREATE ? -1 : DefWindowProc(h, m, w, l);
  });
  mProcs.push_back(refuse);
  HWND parent = Make("Parent", 0);
  EXPECT_EQ(Make("Refuser", parent, 0, refuse), 0);
  EXPECT_EQ(GetWindow(parent, GW_CHILD), 0);
}

TEST_F(WindowTest, SetWindowTextTravelsThroughTheProcedureChain) {
  HWND w = Make("wndclass_pbrs", 0);
  std::vector<std::string> texts;
  WNDPROC prev = 0;
  bool swallow = false;
  WNDPROC hook = MakeWndProc([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_SETTEXT) {
      texts.emplace_back(reinterpret_cast<const char*>(lp));
      if (swallow) return 0;
    }
    return CallWindowProc(prev, h, m, wp, lp);
  });
  mProcs.push_back(hook);
  prev = SetWindowLong(w, GWL_WNDPROC, hook);

  // The hook logs the text and chains to DefWindowProc, which sets the caption and returns 1, so
  // the call reports true.
  EXPECT_TRUE(SetWindowText(w, "Properties - Form1"));
  EXPECT_EQ(GetWindowText(w), "Properties - Form1");
  EXPECT_EQ(GetWindowTextLength(w), 18);
  swallow = true;
  // When the hook swallows the message and returns 0, the call reports false and the caption stays
  // as it was.
  EXPECT_FALSE(SetWindowText(w, "ignored"));
  EXPECT_EQ(GetWindowText(w), "Properties - Form1");
  EXPECT_THAT(texts, ElementsAre("Properties - Form1", "ignored"));

  SetWindowLong(w, GWL_WNDPROC, prev);
  SetWindowText(w, "Größe");
  // The length counts characters: "Größe" is 5.
  EXPECT_EQ(GetWindowTextLength(w), 5);
  // maxCount 4 leaves 3 characters, and the multi-byte ö is kept whole.
  EXPECT_EQ(GetWindowText(w, 4), "Grö");  // characters, never half of one
}

TEST_F(WindowTest, RectanglesAndPlacement) {
  RECT desk;
  ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &desk));
  EXPECT_EQ(desk, (RECT{0, 0, 1920, 1080}));
  WINDOWPLACEMENT dp;
  ASSERT_TRUE(GetWindowPlacement(GetDesktopWindow(), &dp));
  EXPECT_EQ(dp.rcNormalPosition, desk);
  EXPECT_EQ(TwipsPerPixelX(), 15);

  HWND frame = Make("Frame", 0, 0, 0, RECT{100, 50, 500, 350});
  HWND child = Make("Child", frame, 1, 0, RECT{10, 20, 110, 70});
  RECT r;
  ASSERT_TRUE(GetWindowRect(child, &r));
  // The child's {10, 20, 110, 70} is shifted by the frame's origin (100, 50), which gives {110,
  // 70, 210, 120}.
  EXPECT_EQ(r, (RECT{110, 70, 210, 120}));
  ASSERT_TRUE(GetClientRect(frame, &r));
  // The client rectangle starts at 0, 0 and has the frame's size: 500 - 100 = 400 wide and 350 -
  // 50 = 300 high.
  EXPECT_EQ(r, (RECT{0, 0, 400, 300}));

  // Placement while hidden: the window stays hidden and takes the normal rectangle.
  WINDOWPLACEMENT wp;
  wp.showCmd = SW_HIDE;
  wp.rcNormalPosition = RECT{200, 100, 600, 400};
  ASSERT_TRUE(SetWindowPlacement(frame, wp));
  EXPECT_FALSE(IsWindowVisible(frame));
  GetWindowRect(frame, &r);
  EXPECT_EQ(r, (RECT{200, 100, 600, 400}));

  // ShowWindow returns the earlier visibility, which was false because SW_HIDE placement left the
  // frame hidden.
  EXPECT_FALSE(ShowWindow(frame, SW_SHOWMAXIMIZED));
  EXPECT_TRUE(IsWindowVisible(frame));
  EXPECT_TRUE(IsZoomed(frame));
  GetWindowRect(frame, &r);
  // Maximized, the frame fills the desktop rectangle, while the normal rectangle is kept for a
  // later restore.
  EXPECT_EQ(r, desk);
  ASSERT_TRUE(GetWindowPlacement(frame, &wp));
  EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
  EXPECT_EQ(wp.rcNormalPosition, (RECT{200, 100, 600, 400}));
  // 44 bytes is three UINTs (12), two POINTs (16) and one RECT (16).
  EXPECT_EQ(wp.length, 44u);

  EXPECT_TRUE(ShowWindow(frame, SW_RESTORE));
  GetWindowRect(frame, &r);
  EXPECT_EQ(r, (RECT{200, 100, 600, 400}));
  ASSERT_TRUE(MoveWindow(frame, 10, 20, 300, 200));
  GetWindowPlacement(frame, &wp);
  EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
  // MoveWindow takes a width and height: 10 + 300 = 310 and 20 + 200 = 220.
  EXPECT_EQ(wp.rcNormalPosition, (RECT{10, 20, 310, 220}));

  // A child is visible only while its parent is.
  ShowWindow(child, SW_SHOW);
  ShowWindow(frame, SW_HIDE);
  // The child's own flag is set, but its hidden parent makes it count as not visible.
  EXPECT_FALSE(IsWindowVisible(child));

  EXPECT_FALSE(GetWindowPlacement(0, &wp));
  // 99999 names no window.
  EXPECT_FALSE(GetWindowRect(99999, &r));

  SetDesktopRect(RECT{0, 0, 1024, 768});
  GetWindowRect(GetDesktopWindow(), &r);
  EXPECT_EQ(r, (RECT{0, 0, 1024, 768}));
}

TEST_F(WindowTest, WindowsBelongToProcesses) {
  HWND ide = Make("wndclass_desked_gsk", 0);
  DWORD pid = 0;
  EXPECT_NE(GetWindowThreadProcessId(ide, &pid), 0u);
  EXPECT_EQ(pid, GetCurrentProcessId());

  // AddProcess registers a further process; its id is then given as the owner of the window
  // created next.
  DWORD excel = AddProcess("EXCEL.EXE");
  CreateParams p;
  p.className = "XLMAIN";
  p.processId = excel;
  HWND xl = CreateWindowEx(p);
  GetWindowThreadProcessId(xl, &pid);
  EXPECT_EQ(pid, excel);

  // 4711 names no window: the call returns 0 and also writes 0 into pid, which held excel's id
  // before.
  EXPECT_EQ(GetWindowThreadProcessId(4711, &pid), 0u);
  EXPECT_EQ(pid, 0u);
}

}  // namespace
}  // namespace win
