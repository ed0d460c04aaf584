/*
 * Tests the window search and mSubclass's process-name and word helpers against windows that the
 * test world creates. WindowSearchTest adds a helper that makes a top-level or child window with a
 * given class, caption and id. The cases check the listing order, the Like patterns, the id
 * filter, how process names are derived and how a message parameter is split.
 */
#include "explorer/mhwnds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "explorer/msubclass.h"
#include "testing/explorer_world.h"

namespace brevanto {
namespace {

using testing::ExplorerTest;

class WindowSearchTest : public ExplorerTest {
 protected:
  // A window with a parent is made a child with WS_CHILD; parent 0 gives a top-level window.
  win::HWND Window(const std::string& className, win::HWND parent, int32_t id = 0,
                   const std::string& caption = "") {
    win::CreateParams params;
    params.className = className;
    params.caption = caption;
    params.parent = parent;
    params.id = id;
    params.style = parent != 0 ? win::WS_CHILD : 0;
    return win::CreateWindowEx(params);
  }
};

TEST_F(WindowSearchTest, ChildrenAreListedBeforeTheirParentsAndPatternsFollowLike) {
  const win::HWND s = Window("Start", 0);
  const win::HWND a = Window("VbaWindow", s, 3, "Module1 (Code)");
  const win::HWND c = Window("Other", s, 5);
  // b is a child of a, so a search from s reaches b before it tests a itself.
  const win::HWND b = Window("VbaWindow", a, 5, "inner");
  std::vector<win::HWND> found;
  EXPECT_EQ(mHwnds::FindWindowLike(found, s, "*", "VbaWindow", std::nullopt), 2);
  // Entry 0 is empty, then comes b, the inner child, before its parent a; c's class does not
  // match.
  EXPECT_EQ(found, (std::vector<win::HWND>{0, b, a}));

  struct Case {
    const char* caption;
    const char* className;
    std::optional<int32_t> id;
    std::vector<win::HWND> windows;
  };
  const Case cases[] = {
      {"*", "*", 5, {b, c}},
      {"*(Code)", "*", std::nullopt, {a}},
      {"*", "vbawindow", std::nullopt, {}},  // the patterns count letter case
      {"*", "[A-Z]ther", std::nullopt, {c}},
      {"Module#*", "?ba*", std::nullopt, {a}},
  };
  for (const Case& k : cases) {
    found.clear();
    const int32_t count = mHwnds::FindWindowLike(found, s, k.caption, k.className, k.id);
    std::vector<win::HWND> expected{0};
    expected.insert(expected.end(), k.windows.begin(), k.windows.end());
    EXPECT_EQ(found, expected) << k.caption << " " << k.className;
    EXPECT_EQ(count, static_cast<int32_t>(k.windows.size()));
  }

  // From the desktop: top-level windows have no id and are never listed by one.
  found.clear();
  // The desktop may hold other windows of class "Start", so only a lower bound is checked.
  EXPECT_GE(mHwnds::FindWindowLike(found, 0, "*", "Start", std::nullopt), 1);
  EXPECT_EQ(found.back(), s);
  found.clear();
  // s is top-level and so has no id, which means that even id 0 leaves it out.
  EXPECT_EQ(mHwnds::FindWindowLike(found, 0, "*", "Start", 0), 0);

  // The class-name test ignores case, and window 0 gives false.
  EXPECT_TRUE(mHwnds::ReturnHWNDClassName(a, "vbawindow"));
  EXPECT_FALSE(mHwnds::ReturnHWNDClassName(c, "VbaWindow"));
  EXPECT_FALSE(mHwnds::ReturnHWNDClassName(0, "VbaWindow"));
}

TEST_F(WindowSearchTest, ProcessNamesWithoutExtensionInUpperCase) {
  struct Case {
    const char* executable;
    const char* name;
  };
  // Only the last extension goes, and the name is upper-cased: "a.b.exe" becomes "A.B", "winword"
  // stays whole, and ".exe" leaves "".
  const Case cases[] = {{"VB6.EXE", "VB6"},
                        {"excel.exe", "EXCEL"},
                        {"a.b.exe", "A.B"},
                        {"winword", "WINWORD"},
                        {".exe", ""}};
  for (const Case& c : cases) {
    const win::DWORD process = win::AddProcess(c.executable);
    win::CreateParams params;
    params.className = "MDIClient";
    params.processId = process;
    const win::HWND hwnd = win::CreateWindowEx(params);
    EXPECT_EQ(mSubclass::GetFileNameProcesses(hwnd), c.name) << c.executable;
    EXPECT_EQ(mSubclass::GetWTSProcessesName(process), c.executable);
  }
  EXPECT_EQ(mSubclass::GetFileNameProcesses(0), "");
  EXPECT_EQ(mSubclass::GetFileNameProcesses(mVbe->MDIClientHWnd()), "VB6") << "the IDE's own";
  EXPECT_EQ(mSubclass::GetWTSProcessesName(99999), "");
  // Once process enumeration fails, even the IDE's own window yields "".
  win::SetProcessEnumerationFails(true);
  EXPECT_EQ(mSubclass::GetFileNameProcesses(mVbe->MDIClientHWnd()), "");
  EXPECT_EQ(mSubclass::GetStringFromLP(nullptr), "");
  // Byte E9 read in the ANSI code page comes back as the UTF-8 bytes C3 A9.
  EXPECT_EQ(mSubclass::GetStringFromLP("caf\xE9"), "caf\xC3\xA9") << "read in the ANSI code page";
}

TEST_F(WindowSearchTest, TheHalvesOfAMessageParameter) {
  // (1 << 16) | 513 splits into low 513 and high 1; 0x8001 stays unsigned as 32769, and -1 has all
  // 16 low bits set, giving 65535.
  EXPECT_EQ(mSubclass::LoWord((1 << 16) | 513), 513);
  EXPECT_EQ(mSubclass::HiWord((1 << 16) | 513), 1);
  EXPECT_EQ(mSubclass::HiWord(static_cast<int64_t>(0xFFFF0000u)), 65535);
  EXPECT_EQ(mSubclass::LoWord(0x8001), 32769);
  EXPECT_EQ(mSubclass::LoWord(-1), 65535);
}

}  // namespace
}  // namespace brevanto
