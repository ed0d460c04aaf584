#pragma once
// mHwnds: the search for windows by caption and class patterns, and the class-name test, with
// which the watchers find the IDE's code windows.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/types.h"

namespace brevanto::mHwnds {

// Searches the windows below `start` (the desktop for 0), each child's own children before the
// child, for captions and class names matching the patterns (VB's Like, letter case counting)
// and, when an id is given, the control id of a child window. The list gets entry 0 empty and
// the windows found in entries 1 to n; the result is n. Pending messages run at every window
// visited. One search at a time: the counters are shared by its recursive calls.
int32_t FindWindowLike(std::vector<win::HWND>& hWndArray, win::HWND hWndStart,
                       const std::string& WindowText, const std::string& Classname,
                       std::optional<int32_t> ID);

// True when the window's class name equals the name without regard to case.
bool ReturnHWNDClassName(win::HWND hwnd, const std::string& className);

}  // namespace brevanto::mHwnds
