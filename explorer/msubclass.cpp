/*
 * Finds the name of the process that owns a window through the Terminal Services process list, and
 * splits message parameters into their 16-bit halves. GetFileNameProcesses gets the window's
 * process id and asks GetWTSProcessesName for the listed executable name, which GetStringFromLP
 * converts from ANSI. It then strips the extension and upper-cases the rest.
 */
#include "explorer/msubclass.h"

#include "core/errors/traced.h"
#include "platform/vb/codepage.h"
#include "platform/vb/strings.h"
#include "platform/win/process.h"
#include "platform/win/window.h"

namespace brevanto::mSubclass {

namespace {

constexpr const char* kModule = "mSubclass";

}  // namespace

std::string GetFileNameProcesses(win::HWND hwnd) {
  std::string result;
  TracedProc proc(kModule, "GetFileNameProcesses");
  win::DWORD processId = 0;
  std::string name;
  proc.Run({
      [&] {
        // A zero thread id ends the steps, and the result stays "".
        return win::GetWindowThreadProcessId(hwnd, &processId) == 0 ? Flow::Exit : Flow::Next;
      },
      [&] { name = GetWTSProcessesName(processId); },
      [&] {
        if (name.empty()) return;
        // rfind removes only the last extension, so "a.b.exe" becomes "A.B"; a name without a dot
        // is kept whole.
        const size_t point = name.rfind('.');
        result = vb::UCase(point == std::string::npos ? name : name.substr(0, point));
      },
  });
  return result;
}

std::string GetWTSProcessesName(win::DWORD processId) {
  std::string result;
  TracedProc proc(kModule, "GetWTSProcessesName");
  proc.Run([&] {
    win::WTS_PROCESS_INFO* list = nullptr;
    win::DWORD count = 0;
    // When the enumeration fails, the result stays "" and there is no list to free.
    if (!win::WTSEnumerateProcesses(win::WTS_CURRENT_SERVER_HANDLE, 0, 1, &list, &count)) return;
    for (win::DWORD i = 0; i < count; ++i) {
      // The loop does not stop at a match, so a later entry with the same id would overwrite the
      // name.
      if (list[i].ProcessId == processId) result = GetStringFromLP(list[i].pProcessName);
    }
    // The list is freed only after the names have been copied into std::string.
    win::WTSFreeMemory(list);
  });
  return result;
}

std::string GetStringFromLP(const char* address) {
  std::string result;
  TracedProc proc(kModule, "GetStringFromLP");
  proc.Run([&] {
    if (address == nullptr) return;
    result = vb::AnsiToUtf8(std::string_view(address));
  });
  return result;
}

int32_t LoWord(int64_t value) {
  // Casting to unsigned before masking keeps negative input well defined: -1 gives 65535.
  return static_cast<int32_t>(static_cast<uint64_t>(value) & 0xFFFFu);
}

int32_t HiWord(int64_t value) {
  // Shifting the unsigned value avoids sign extension; 0xFFFF0000 gives 65535, and the mask drops
  // every bit above bit 31.
  return static_cast<int32_t>((static_cast<uint64_t>(value) >> 16) & 0xFFFFu);
}

}  // namespace brevanto::mSubclass
