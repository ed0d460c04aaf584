#pragma once
// The process table: ids and executable names. The IDE's process, "VB6.EXE", is the current
// process unless told otherwise. The list is handed out as the terminal-services enumeration
// does, so that the names are read from their addresses as ANSI strings.

#include <string>

#include "platform/win/types.h"

namespace win {

DWORD GetCurrentProcessId();
void SetCurrentProcessId(DWORD processId);

// Adds (or renames) a process; AddProcess without an id gives it a new one and returns it.
void AddProcess(DWORD processId, const std::string& executableName);
DWORD AddProcess(const std::string& executableName);
void RemoveProcess(DWORD processId);

struct WTS_PROCESS_INFO {
  DWORD SessionId;
  DWORD ProcessId;
  const char* pProcessName;  // zero-terminated ANSI name, or nullptr
  const void* pUserSid;
};

inline constexpr intptr_t WTS_CURRENT_SERVER_HANDLE = 0;

// The processes of the server (version 1 only). The list lives until WTSFreeMemory. Returns
// false (and nothing) when the enumeration fails.
bool WTSEnumerateProcesses(intptr_t server, DWORD reserved, DWORD version,
                           WTS_PROCESS_INFO** processInfo, DWORD* count);
void WTSFreeMemory(void* memory);
// Makes the enumeration fail, as it does without the service; for tests.
void SetProcessEnumerationFails(bool fails);

}  // namespace win
