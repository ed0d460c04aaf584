/*
 * Keeps the process table in the shared state and hands out snapshots of it the way the
 * terminal-services enumeration does. Each WTSEnumerateProcesses call builds a block that owns the
 * entries and their name strings. A static map keyed by the entries' address keeps the block alive
 * until WTSFreeMemory erases it.
 */
#include "platform/win/process.h"

#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "platform/win/state.h"

namespace win {

using detail::S;

namespace {

// One list handed out by the enumeration, alive until its memory is freed.
struct ProcessListBlock {
  std::vector<WTS_PROCESS_INFO> entries;
  // A deque, because adding to its end never moves the strings already in it, so the c_str
  // pointers kept in entries stay valid.
  std::deque<std::string> names;
};

std::map<void*, std::unique_ptr<ProcessListBlock>>& Blocks() {
  static std::map<void*, std::unique_ptr<ProcessListBlock>> blocks;
  return blocks;
}

}  // namespace

DWORD GetCurrentProcessId() {
  return S().currentProcess;
}

void SetCurrentProcessId(DWORD processId) {
  S().currentProcess = processId;
}

void AddProcess(DWORD processId, const std::string& executableName) {
  S().processes[processId] = executableName;
  // Automatic ids continue 4 past the highest id added. For example, AddProcess(8, ...) makes the
  // next automatic id 12 if nothing higher exists.
  if (processId >= S().nextProcessId) S().nextProcessId = processId + 4;
}

DWORD AddProcess(const std::string& executableName) {
  DWORD id = S().nextProcessId;
  AddProcess(id, executableName);
  return id;
}

void RemoveProcess(DWORD processId) {
  S().processes.erase(processId);
}

bool WTSEnumerateProcesses(intptr_t /*server*/, DWORD reserved, DWORD version,
                           WTS_PROCESS_INFO** processInfo, DWORD* count) {
  if (!processInfo || !count) return false;
  *processInfo = nullptr;
  *count = 0;
  // The outputs were already cleared, so each failure past the null check leaves nullptr and 0.
  if (reserved != 0 || version != 1 || S().processEnumerationFails) return false;
  auto block = std::make_unique<ProcessListBlock>();
  for (const auto& [id, name] : S().processes) {
    block->names.push_back(name);
    constexpr DWORD kSession = 1;
    block->entries.push_back(WTS_PROCESS_INFO{kSession, id, block->names.back().c_str(), nullptr});
  }
  // An empty list still needs an address of its own to be freed by.
  block->entries.reserve(1);
  void* address = block->entries.data();
  *processInfo = block->entries.data();
  *count = static_cast<DWORD>(block->entries.size());
  Blocks()[address] = std::move(block);
  return true;
}

void WTSFreeMemory(void* memory) {
  // Freeing an address that was never handed out does nothing.
  Blocks().erase(memory);
}

void SetProcessEnumerationFails(bool fails) {
  S().processEnumerationFails = fails;
}

}  // namespace win
