#pragma once
// clsEventCODE: the event broker between the watchers of the IDE's windows and the project
// explorer. A watcher that sees a change asks the broker's switches whether a report of that kind
// may start and arms a one-shot timer through it; when the timer fires, the broker raises Tree
// with the kind of change, after the IDE has finished with the message that caused the report.
// The broker also keeps the IDE host's process name and the caret nudge of RefreshTreeExplorer.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/types.h"

namespace vbide {
class VBE;
class VBComponent;
}  // namespace vbide

namespace brevanto {

// The kinds of change of the Tree event (TypeEvent).
inline constexpr int32_t kTreeProject = 0;
inline constexpr int32_t kTreeComponent = 1;
inline constexpr int32_t kTreeCode = 2;

class clsEventCODE {
 public:
  // The explorer's handler of Tree: the kind of change and the selection mode (TypeObj).
  using TreeHandler = std::function<void(int32_t TypeEvent, int32_t TypeObj)>;

  clsEventCODE();
  // Timers the broker armed die with it: a callback never reaches a released broker.
  ~clsEventCODE();
  clsEventCODE(const clsEventCODE&) = delete;
  clsEventCODE& operator=(const clsEventCODE&) = delete;

  // The upper-case name, without extension, of the process that owns the IDE's MDI client.
  const std::string& NameGlobalProcesses() const { return mNameGlobalProcesses; }
  void NameGlobalProcesses(std::string value) { mNameGlobalProcesses = std::move(value); }
  // Plain values that nothing reads.
  int32_t CodeY() const { return mCodeY; }
  void CodeY(int32_t value) { mCodeY = value; }
  int32_t CodeX() const { return mCodeX; }
  void CodeX(int32_t value) { mCodeX = value; }
  win::HWND hwndCODE() const { return mHwndCODE; }
  void hwndCODE(win::HWND value) { mHwndCODE = value; }

  // The IDE, handed over at connection and taken away at disconnection.
  void VBInstance(vbide::VBE* value) { mVBInstance = value; }
  vbide::VBE* VBInstance() const { return mVBInstance; }

  // Whether the next active-window run sends the caret nudge; the value in force when the timer
  // fires counts.
  bool TwitchCursor() const { return mTwitchCursor; }
  void TwitchCursor(bool value) { mTwitchCursor = value; }

  // The switches: no report in flight, and reports of each kind may start.
  bool RunEvents() const { return mRunEvents; }
  void RunEvents(bool value) { mRunEvents = value; }
  bool RunEventsProject() const { return mRunEventsProject; }
  void RunEventsProject(bool value) { mRunEventsProject = value; }
  bool RunEventsComponent() const { return mRunEventsComponent; }
  void RunEventsComponent(bool value) { mRunEventsComponent = value; }
  bool RunEventsCode() const { return mRunEventsCode; }
  void RunEventsCode(bool value) { mRunEventsCode = value; }
  // RunEvents, RunEventsProject, RunEventsComponent and RunEventsCode, in this order.
  void SetAllSwitches(bool value);

  // The one listener of Tree, the explorer document. Unbind only lets go of the owner's own
  // handler.
  void BindTree(const void* owner, TreeHandler handler);
  void UnbindTree(const void* owner);

  // The report protocol of the watchers: a report of one kind (kTreeProject, kTreeComponent or
  // kTreeCode) is admitted by the switch of its kind, clears it and arms the kind's timer. One
  // that finds another report in flight, of whatever kind, is folded into it at once: its event
  // follows the pending one's when that timer fires. A report whose own switch is off is
  // dropped, and so is a code or component report while a wider kind's switch is off with no
  // report in flight.
  void Report(int32_t kind);
  // A code report from the code window given. The component it shows is noted until the explorer
  // takes it: the window in front when the report comes need not be the one typed in, nor need
  // the window be open still.
  void ReportCode(win::HWND window);
  std::vector<std::weak_ptr<vbide::VBComponent>> TakeTypedIn() {
    return std::exchange(mTypedIn, {});
  }

  // Each arms one more one-shot timer: 50 ms for the caret nudge, 100 ms for a code change,
  // 200 ms for a component or project change (the latter after letting pending messages run).
  void RunTimerActiveWindowCode();
  void RunTimerCode();
  void RunTimerComponent();
  void RunTimerProperties();

  // Each raises Tree once, synchronously: (0, 2), (1, 2) and (2, 1).
  void RunTimerEventProperties();
  void RunTimerEventComponent();
  void RunTimerEventCode();

  // With TwitchCursor set, queues the keystrokes Right and then Left for the focused window,
  // when that is a code window of the IDE; otherwise does nothing.
  void RunActiveWindowCode();

  // Timers armed and not yet fired.
  size_t PendingTimers() const { return mTimers.size(); }

  // For the timer callbacks: the timer fired and is gone; then the event of its kind is raised,
  // followed by the events of the reports folded into it.
  void TimerFired(win::UINT_PTR id);
  void Fire(int32_t kind);

 private:
  bool Arm(win::UINT elapse, void (*callback)(win::HWND, win::UINT, win::UINT_PTR, win::DWORD),
           const char* procName);
  void Raise(int32_t kind, const char* procName);

  std::string mNameGlobalProcesses;
  int32_t mCodeX = 0;
  int32_t mCodeY = 0;
  win::HWND mHwndCODE = 0;
  vbide::VBE* mVBInstance = nullptr;
  bool mTwitchCursor = false;
  bool mRunEvents = true;
  bool mRunEventsProject = true;
  bool mRunEventsComponent = true;
  bool mRunEventsCode = true;
  // Kinds of the reports folded into the one in flight, one bit per kind.
  uint32_t mFolded = 0;
  const void* mTreeOwner = nullptr;
  TreeHandler mTree;
  std::vector<win::UINT_PTR> mTimers;
  std::vector<std::weak_ptr<vbide::VBComponent>> mTypedIn;
};

// The one broker of the process, made by the connection handler and released by the
// disconnection handler. The explorer document holds it without keeping it alive.
extern std::shared_ptr<clsEventCODE> gEventCode;

namespace mTimer {
// The callbacks of the four timer starters. Each kills its timer first, so that it fires once,
// and calls into the broker only while it exists.
void TimerActiveWindowCode(win::HWND hwnd, win::UINT msg, win::UINT_PTR idEvent, win::DWORD time);
void TimerProcCode(win::HWND hwnd, win::UINT msg, win::UINT_PTR idEvent, win::DWORD time);
void TimerProcComponent(win::HWND hwnd, win::UINT msg, win::UINT_PTR idEvent, win::DWORD time);
void TimerProcProperties(win::HWND hwnd, win::UINT msg, win::UINT_PTR idEvent, win::DWORD time);
}  // namespace mTimer

}  // namespace brevanto
