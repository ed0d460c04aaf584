#include "explorer/cls_event_code.h"

#include <algorithm>
#include <array>

#include "core/errors/traced.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/code_pane.h"
#include "platform/vbide/component.h"
#include "platform/vbide/project.h"
#include "platform/vbide/vbe.h"
#include "platform/win/message.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"

namespace brevanto {

std::shared_ptr<clsEventCODE> gEventCode;

namespace {

constexpr win::UINT kActiveWindowDelay = 50;
constexpr win::UINT kCodeDelay = 100;
constexpr win::UINT kComponentDelay = 200;
constexpr win::UINT kProjectDelay = 200;

// Folded reports are raised after the pending one, widest first.
constexpr std::array<int32_t, 3> kFoldOrder = {kTreeProject, kTreeComponent, kTreeCode};

constexpr uint32_t Bit(int32_t kind) {
  return 1u << static_cast<uint32_t>(kind);
}

// The focused window when it is a code window of the IDE (one of the MDI client's "VbaWindow"
// children), else 0: the nudge is meant for the code the user works in, never for a dialog or
// another program's window that happens to hold the focus.
win::HWND FocusedCodeWindow(vbide::VBE* vbInstance) {
  win::HWND focus = win::GetFocus();
  if (focus == 0 || win::GetClassName(focus) != "VbaWindow") return 0;
  win::HWND parent = win::GetParent(focus);
  if (vbInstance != nullptr) return parent == vbInstance->MDIClientHWnd() ? focus : 0;
  return win::GetClassName(parent) == "MDIClient" ? focus : 0;
}

// The component whose code window that is: the one in front, which the keys go to, else the
// open code window of the group that it is.
std::shared_ptr<vbide::VBComponent> CodeWindowComponent(vbide::VBE* vbInstance, win::HWND window) {
  if (vbInstance == nullptr || window == 0) return nullptr;
  auto shows = [&](const std::shared_ptr<vbide::CodePane>& pane) {
    return pane && pane->IsOpen() && pane->Window().HWnd() == window;
  };
  if (auto pane = vbInstance->ActiveCodePane(); shows(pane)) {
    auto module = pane->CodeModule();
    return module ? module->Parent() : nullptr;
  }
  for (const auto& project : vbInstance->VBProjects()) {
    for (const auto& component : project->VBComponents()) {
      const auto module = component->CodeModule();
      if (module && shows(module->ExistingPane())) return component;
    }
  }
  return nullptr;
}

void PostKey(win::HWND hwnd, win::UINT vk) {
  win::PostMessage(hwnd, win::WM_KEYDOWN, vk, 0);
  win::PostMessage(hwnd, win::WM_KEYUP, vk, 0);
}

}  // namespace

clsEventCODE::clsEventCODE() = default;

clsEventCODE::~clsEventCODE() {
  for (win::UINT_PTR id : mTimers) win::KillTimer(0, id);
}

void clsEventCODE::SetAllSwitches(bool value) {
  mRunEvents = value;
  mRunEventsProject = value;
  mRunEventsComponent = value;
  mRunEventsCode = value;
}

void clsEventCODE::BindTree(const void* owner, TreeHandler handler) {
  mTreeOwner = owner;
  mTree = std::move(handler);
}

void clsEventCODE::UnbindTree(const void* owner) {
  if (mTreeOwner != owner) return;
  mTreeOwner = nullptr;
  mTree = nullptr;
}

void clsEventCODE::Report(int32_t kind) {
  bool* own = nullptr;
  switch (kind) {
    case kTreeProject:
      own = &mRunEventsProject;
      break;
    case kTreeComponent:
      own = &mRunEventsComponent;
      break;
    case kTreeCode:
      own = &mRunEventsCode;
      break;
    default:
      return;
  }
  if (!*own) return;
  // A code or component report that comes while a wider one waits is folded into it below, so
  // that a key typed right after a project came is not lost. With no report in flight, a wider
  // kind whose switch a handler left off keeps the narrower ones out.
  const bool widerOff = (kind == kTreeCode && (!mRunEventsComponent || !mRunEventsProject)) ||
                        (kind == kTreeComponent && !mRunEventsProject);
  if (widerOff && mRunEvents) return;
  *own = false;
  // Nothing else can run on this thread while a report waits, so waiting for the one in flight
  // could only freeze the IDE and lose the report: it rides along with the pending one instead.
  if (!mRunEvents) {
    mFolded |= Bit(kind);
    return;
  }
  mRunEvents = false;
  bool armed = false;
  switch (kind) {
    case kTreeProject:
      armed = Arm(kProjectDelay, &mTimer::TimerProcProperties, "RunTimerProperties");
      break;
    case kTreeComponent:
      armed = Arm(kComponentDelay, &mTimer::TimerProcComponent, "RunTimerComponent");
      break;
    default:
      armed = Arm(kCodeDelay, &mTimer::TimerProcCode, "RunTimerCode");
      break;
  }
  // A report whose timer could not be made leaves the switches as it found them, so that the
  // explorer goes on following the IDE.
  if (!armed) {
    mRunEvents = true;
    *own = true;
  }
}

void clsEventCODE::ReportCode(win::HWND window) {
  if (auto component = CodeWindowComponent(mVBInstance, window)) {
    const bool noted = std::any_of(mTypedIn.begin(), mTypedIn.end(), [&](const auto& typedIn) {
      return typedIn.lock() == component;
    });
    if (!noted) mTypedIn.push_back(component);
  }
  Report(kTreeCode);
}

bool clsEventCODE::Arm(win::UINT elapse,
                       void (*callback)(win::HWND, win::UINT, win::UINT_PTR, win::DWORD),
                       const char* procName) {
  bool armed = false;
  auto proc = TracedProc::Reporting(std::string("Brevantix.clsEventCODE.") + procName);
  proc.Run([&] {
    if (callback == &mTimer::TimerProcProperties) win::DoEvents();
    win::UINT_PTR id = win::SetTimer(0, 0, elapse, callback);
    if (id == 0) return;
    mTimers.push_back(id);
    armed = true;
  });
  return armed;
}

void clsEventCODE::RunTimerActiveWindowCode() {
  Arm(kActiveWindowDelay, &mTimer::TimerActiveWindowCode, "RunTimerActiveWindowCode");
}

void clsEventCODE::RunTimerCode() {
  Arm(kCodeDelay, &mTimer::TimerProcCode, "RunTimerCode");
}

void clsEventCODE::RunTimerComponent() {
  Arm(kComponentDelay, &mTimer::TimerProcComponent, "RunTimerComponent");
}

void clsEventCODE::RunTimerProperties() {
  Arm(kProjectDelay, &mTimer::TimerProcProperties, "RunTimerProperties");
}

void clsEventCODE::Raise(int32_t kind, const char* procName) {
  auto proc = TracedProc::Reporting(std::string("Brevantix.clsEventCODE.") + procName);
  proc.Run([&] {
    // Held here: the handler may bind another listener while it runs.
    TreeHandler tree = mTree;
    if (tree) tree(kind, kind == kTreeCode ? 1 : 2);
  });
}

void clsEventCODE::RunTimerEventProperties() {
  Raise(kTreeProject, "RunTimerEventProperties");
}

void clsEventCODE::RunTimerEventComponent() {
  Raise(kTreeComponent, "RunTimerEventComponent");
}

void clsEventCODE::RunTimerEventCode() {
  Raise(kTreeCode, "RunTimerEventCode");
}

void clsEventCODE::Fire(int32_t kind) {
  auto raise = [this](int32_t k) {
    if (k == kTreeProject) {
      RunTimerEventProperties();
    } else if (k == kTreeComponent) {
      RunTimerEventComponent();
    } else {
      RunTimerEventCode();
    }
  };
  raise(kind);
  // A report folded while its handler ran is raised after it. The handlers let messages run, so
  // new reports can keep arriving; a bound keeps this from going on for ever.
  constexpr int kMaxFolded = 8;
  for (int round = 0; mFolded != 0 && round < kMaxFolded; ++round) {
    for (int32_t next : kFoldOrder) {
      if ((mFolded & Bit(next)) == 0) continue;
      mFolded &= ~Bit(next);
      mRunEvents = false;
      raise(next);
      break;
    }
  }
  if (mFolded != 0) {
    // Left over after the bound: their switches go back on, so that they are not lost for good.
    if (mFolded & Bit(kTreeProject)) mRunEventsProject = true;
    if (mFolded & Bit(kTreeComponent)) mRunEventsComponent = true;
    if (mFolded & Bit(kTreeCode)) mRunEventsCode = true;
    mFolded = 0;
    mRunEvents = true;
  }
}

void clsEventCODE::RunActiveWindowCode() {
  auto proc = TracedProc::Reporting("Brevantix.clsEventCODE.RunActiveWindowCode");
  proc.Run([&] {
    if (!mTwitchCursor) return;
    win::HWND target = FocusedCodeWindow(mVBInstance);
    if (target == 0) return;
    PostKey(target, win::VK_RIGHT);
    PostKey(target, win::VK_LEFT);
  });
}

void clsEventCODE::TimerFired(win::UINT_PTR id) {
  std::erase(mTimers, id);
}

namespace mTimer {

namespace {

// Kills the timer, then runs `then` on the broker while it exists (a timer armed while the
// disconnection released the broker finds none).
template <class F>
void FireOnce(const char* procName, win::UINT_PTR idEvent, F then) {
  Outermost(std::string("Brevanto.mTimer.") + procName, [&] {
    win::KillTimer(0, idEvent);
    std::shared_ptr<clsEventCODE> broker = gEventCode;
    if (broker) broker->TimerFired(idEvent);
    TracedProc proc("mTimer", procName);
    proc.Run([&] {
      if (broker) then(*broker);
    });
  });
}

}  // namespace

void TimerActiveWindowCode(win::HWND, win::UINT, win::UINT_PTR idEvent, win::DWORD) {
  FireOnce("TimerActiveWindowCode", idEvent, [](clsEventCODE& broker) {
    win::DoEvents();
    // Letting messages run may have released the broker.
    if (gEventCode.get() == &broker) broker.RunActiveWindowCode();
  });
}

void TimerProcCode(win::HWND, win::UINT, win::UINT_PTR idEvent, win::DWORD) {
  FireOnce("TimerProcCode", idEvent, [](clsEventCODE& broker) { broker.Fire(kTreeCode); });
}

void TimerProcComponent(win::HWND, win::UINT, win::UINT_PTR idEvent, win::DWORD) {
  FireOnce("TimerProcComponent", idEvent,
           [](clsEventCODE& broker) { broker.Fire(kTreeComponent); });
}

void TimerProcProperties(win::HWND, win::UINT, win::UINT_PTR idEvent, win::DWORD) {
  FireOnce("TimerProcProperties", idEvent, [](clsEventCODE& broker) { broker.Fire(kTreeProject); });
}

}  // namespace mTimer

}  // namespace brevanto
