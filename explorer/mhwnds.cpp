/*
 * Searches the window tree depth-first for windows whose caption and class name match Like
 * patterns and, optionally, whose control id matches, collecting them into the caller's list. It
 * also compares a window's class name without regard to case. FindWindowLike calls itself for each
 * child. gLevel tracks the depth, so only the outermost call resets the list and the counter,
 * while gFound counts matches across all the nested calls.
 */
#include "explorer/mhwnds.h"

#include "core/errors/traced.h"
#include "platform/vb/like.h"
#include "platform/vb/strings.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace brevanto::mHwnds {

namespace {

constexpr const char* kModule = "mHwnds";
// The buffers of the window text and class queries: 255 characters with the terminator.
constexpr int kBuffer = 255;

// Depth of the current search; 0 means no search is running.
int32_t gLevel = 0;
// Matches so far in the current search, which is also the last used index of hWndArray.
int32_t gFound = 0;

}  // namespace

int32_t FindWindowLike(std::vector<win::HWND>& hWndArray, win::HWND hWndStart,
                       const std::string& WindowText, const std::string& Classname,
                       std::optional<int32_t> ID) {
  int32_t result = 0;
  TracedProc proc(kModule, "FindWindowLike");
  proc.Run({
      [&] {
        if (gLevel == 0) {
          gFound = 0;
          // Entry 0 stays empty, and the matches start at index 1.
          hWndArray.assign(1, 0);
          if (hWndStart == 0) hWndStart = win::GetDesktopWindow();
        }
        ++gLevel;
      },
      [&] {
        for (win::HWND child = win::GetWindow(hWndStart, win::GW_CHILD); child != 0;
             child = win::GetWindow(child, win::GW_HWNDNEXT)) {
          win::DoEvents();
          // Recursing before testing the child itself puts a child's descendants ahead of the
          // child in the list.
          FindWindowLike(hWndArray, child, WindowText, Classname, ID);
          const std::string caption = win::GetWindowText(child, kBuffer);
          const std::string className = win::GetClassName(child, kBuffer);
          std::optional<int32_t> childId;
          // Only a window with a parent gets an id, so a top-level window never matches when ID is
          // given.
          if (win::GetParent(child) != 0) childId = win::GetDlgCtrlID(child);
          if (!vb::Like(caption, WindowText) || !vb::Like(className, Classname)) continue;
          if (ID && (!childId || *childId != *ID)) continue;
          ++gFound;
          // Grows the list by one, so that index gFound holds the new window; the third match, for
          // example, resizes the list to 4.
          hWndArray.resize(static_cast<size_t>(gFound) + 1);
          hWndArray.back() = child;
        }
      },
  });
  // Every way out of a call lowers the level again, so that the next search starts afresh.
  if (gLevel > 0) --gLevel;
  // The counter is shared, so a nested call returns the running total and only the outermost call
  // returns the final count.
  result = gFound;
  return result;
}

bool ReturnHWNDClassName(win::HWND hwnd, const std::string& className) {
  bool result = false;
  TracedProc proc(kModule, "ReturnHWNDClassName");
  // Unlike the Like patterns above, this comparison ignores letter case.
  proc.Run([&] { result = vb::EqualsNoCase(win::GetClassName(hwnd, kBuffer), className); });
  return result;
}

}  // namespace brevanto::mHwnds
