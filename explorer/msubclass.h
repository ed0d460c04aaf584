#pragma once
// mSubclass: what the watchers read from a window and its messages: the name of the process that
// owns a window, and the two halves of a message parameter.

#include <cstdint>
#include <string>

#include "platform/win/types.h"

namespace brevanto::mSubclass {

// The upper-case name without extension of the process that owns the window ("VB6", "EXCEL"),
// "" when there is none.
std::string GetFileNameProcesses(win::HWND hwnd);
// The process's name as the system's process list gives it ("VB6.EXE"), "" when not listed.
std::string GetWTSProcessesName(win::DWORD processId);
// The zero-terminated ANSI text at the address, "" for none.
std::string GetStringFromLP(const char* address);
// The low and the high 16 bits, 0 to 65535.
int32_t LoWord(int64_t value);
int32_t HiWord(int64_t value);

}  // namespace brevanto::mSubclass
