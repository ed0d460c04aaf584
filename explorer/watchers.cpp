/*
 * Hooks IDE windows through cSubclass and turns their messages into reports to a clsEventCODE
 * broker held by weak_ptr, so a watcher reports nothing once the broker is gone. cMDIClient::Start
 * hooks every code window already open through the global gVbaWindows collection, then hooks the
 * MDI client itself. From then on its WM_PARENTNOTIFY handler creates and starts a watcher for
 * each new code window, and unhooks and drops the watcher when that window is destroyed. Each
 * cVbaWindow reports activity in its own window; cWinProperties only hooks the Properties window.
 * Every method runs its steps inside a TracedProc named after the class and method.
 */
#include "explorer/watchers.h"

#include <string>

#include "core/code/mfunctions_code.h"
#include "core/code/mglobals.h"
#include "core/errors/traced.h"
#include "explorer/cls_event_code.h"
#include "explorer/mhwnds.h"
#include "explorer/msubclass.h"
#include "platform/vbide/vbe.h"
#include "platform/win/window.h"

namespace brevanto {

// Checked for null before each use in this file.
std::unique_ptr<cVbaWindows> gVbaWindows;

namespace {

// The messages the watchers ask for, all after the IDE's own procedure.
constexpr int32_t kCodeMessages[] = {win::WM_KEYUP, win::WM_LBUTTONUP, win::WM_COMMAND,
                                     win::WM_PARENTNOTIFY};

// The same handle always yields the same key, so item, Contains and Remove agree on it.
std::string KeyOf(win::HWND hwnd) {
  return std::to_string(hwnd);
}

// Names the traced procedure "Brevantix.<object>.<procedure>", for example
// "Brevantix.cVbaWindow.Start".
TracedProc Reporting(const char* object, const char* procedure) {
  return TracedProc::Reporting(std::string("Brevantix.") + object + "." + procedure);
}

}  // namespace

// ---- cVbaWindow ---------------------------------------------------------------------------------

cVbaWindow::cVbaWindow() = default;
cVbaWindow::~cVbaWindow() = default;

// Does nothing once the broker has been released.
void cVbaWindow::Report(int32_t kind) {
  if (auto broker = mEventCODE.lock()) broker->Report(kind);
}

void cVbaWindow::Start(win::HWND hwnd, bool report) {
  auto proc = Reporting("cVbaWindow", "Start");
  // The handle is stored first because ReportCode later sends mHwndWinCode; the message list is
  // added after Subclass hooks the window.
  proc.Run({
      [&] { mHwndWinCode = hwnd; },
      [&] { mSubclass = std::make_unique<cSubclass>(); },
      [&] { mSubclass->Subclass(hwnd, this); },
      [&] {
        for (int32_t message : kCodeMessages) mSubclass->AddMsg(message, kMsgAfter);
      },
      [&] {
        // cMDIClient::Start passes false for windows that were already open; a window created
        // later passes true.
        if (report) Report(kTreeProject);
      },
  });
}

void cVbaWindow::UnSubClass() {
  auto proc = Reporting("cVbaWindow", "UnSubClass");
  // The first step ends the procedure when the window was never hooked, so no project change is
  // reported then.
  proc.Run({
      [&] { return mSubclass ? Flow::Next : Flow::Exit; },
      [&] {
        // Removes the same messages that Start added, with the same after-flag.
        for (int32_t message : kCodeMessages) mSubclass->DelMsg(message, kMsgAfter);
      },
      [&] { mSubclass->UnSubClass(); },
      [&] { mSubclass.reset(); },
      [&] { Report(kTreeProject); },
  });
}

void cVbaWindow::iSubclass_After(win::LRESULT&, win::HWND, win::UINT uMsg, win::WPARAM wParam,
                                 win::LPARAM) {
  auto proc = Reporting("cVbaWindow", "iSubclass_After");
  proc.Run([&] {
    // Nothing is reported unless the explorer is visible and auto-positioning is on, and only for
    // a window whose class was recorded as "VbaWindow" in cVbaWindows::item.
    if (!mGlobals::gProjectExplorerVisible() || !mFunctions::IncludeAutoPosition()) return;
    if (mClassHwnd != "VbaWindow") return;
    bool code = false;
    switch (uMsg) {
      case win::WM_LBUTTONUP:
      case win::WM_KEYUP:
        code = true;
        break;
      case win::WM_COMMAND:
        // A command counts only when the high word of wParam is 1.
        code = mSubclass::HiWord(static_cast<int64_t>(wParam)) == 1;
        break;
      case win::WM_PARENTNOTIFY:
        // A child notification counts only when its event, in the low word, is a left button
        // press.
        code = mSubclass::LoWord(static_cast<int64_t>(wParam)) ==
               static_cast<int32_t>(win::WM_LBUTTONDOWN);
        break;
      default:
        break;
    }
    if (!code) return;
    // Sends the handle stored by Start, not the hwnd argument.
    if (auto broker = mEventCODE.lock()) broker->ReportCode(mHwndWinCode);
  });
}

// Nothing happens before the IDE's own procedure; all work is done in iSubclass_After.
void cVbaWindow::iSubclass_Before(bool&, win::LRESULT&, win::HWND&, win::UINT&, win::WPARAM&,
                                  win::LPARAM&) {}

// ---- cVbaWindows --------------------------------------------------------------------------------

std::shared_ptr<cVbaWindow> cVbaWindows::item(win::HWND hwnd) {
  const std::string key = KeyOf(hwnd);
  // Returns an existing watcher. Otherwise a new one is given the broker and the window's class
  // name and stored unhooked; Start must still be called to hook it.
  if (mItems.Contains(key)) return mItems.Item(key);
  auto watcher = std::make_shared<cVbaWindow>();
  auto proc = Reporting("cVbaWindows", "item");
  proc.Run({
      [&] { watcher->EventCODE(mEventCODE.lock()); },
      [&] { watcher->ClassHwnd(mGlobals::winClass(hwnd)); },
  });
  mItems.Add(watcher, key);
  return watcher;
}

bool cVbaWindows::Contains(win::HWND hwnd) const {
  return mItems.Contains(KeyOf(hwnd));
}

void cVbaWindows::Add(std::shared_ptr<cVbaWindow> watcher, const std::string& key) {
  auto proc = Reporting("cVbaWindows", "Add");
  proc.Run([&] { mItems.Add(std::move(watcher), key); });
}

void cVbaWindows::Remove(win::HWND hwnd) {
  auto proc = Reporting("cVbaWindows", "Remove");
  proc.Run([&] { mItems.Remove(KeyOf(hwnd)); });
}

std::vector<std::shared_ptr<cVbaWindow>> cVbaWindows::NewEnum() const {
  std::vector<std::shared_ptr<cVbaWindow>> watchers;
  // A copy, so callers can loop over it while the collection changes.
  for (const auto& entry : mItems) watchers.push_back(entry.value);
  return watchers;
}

// ---- cMDIClient ---------------------------------------------------------------------------------

cMDIClient::cMDIClient() = default;
cMDIClient::~cMDIClient() = default;

// 0 until Start has hooked the client.
win::HWND cMDIClient::hWnd() const {
  return mSubclass ? mSubclass->hWnd() : 0;
}

void cMDIClient::Start(vbide::VBE& vbInstance) {
  win::HWND client = 0;
  std::vector<win::HWND> windows;
  int32_t found = 0;
  auto proc = Reporting("cMDIClient", "Start");
  proc.Run({
      [&] { client = win::FindWindowEx(vbInstance.MainWindow().HWnd(), 0, "MDIClient", nullptr); },
      [&] {
        // The process names found from the client window go to the broker before any window is
        // hooked.
        if (auto broker = mEventCODE.lock())
          broker->NameGlobalProcesses(mSubclass::GetFileNameProcesses(client));
      },
      [&] { found = mHwnds::FindWindowLike(windows, client, "*", "VbaWindow", std::nullopt); },
      [&] {
        // Reads entries 1 through found, never past the end of the vector; entry 0 is not read.
        for (int32_t i = 1; i <= found && i < static_cast<int32_t>(windows.size()); ++i) {
          const win::HWND hwnd = windows[static_cast<size_t>(i)];
          proc.Do([&] {
            // Uses false, so already-open windows send no project report one by one.
            if (gVbaWindows) gVbaWindows->item(hwnd)->Start(hwnd, false);
          });
        }
      },
      [&] { mSubclass = std::make_unique<cSubclass>(); },
      [&] { mSubclass->Subclass(client, this); },
      [&] { mSubclass->AddMsg(win::WM_PARENTNOTIFY, kMsgAfter); },
  });
}

void cMDIClient::UnSubClass() {
  auto proc = Reporting("cMDIClient", "UnSubClass");
  proc.Run({
      [&] { return mSubclass ? Flow::Next : Flow::Exit; },
      [&] { mSubclass->DelMsg(win::WM_PARENTNOTIFY, kMsgAfter); },
      [&] { mSubclass->UnSubClass(); },
      [&] { mSubclass.reset(); },
  });
}

void cMDIClient::renewProject() {
  auto proc = Reporting("cMDIClient", "renewProject");
  proc.Run([&] {
    if (auto broker = mEventCODE.lock()) broker->Report(kTreeProject);
  });
}

void cMDIClient::iSubclass_After(win::LRESULT&, win::HWND, win::UINT uMsg, win::WPARAM wParam,
                                 win::LPARAM lParam) {
  auto proc = Reporting("cMDIClient", "iSubclass_After");
  proc.Run([&] {
    // Only WM_PARENTNOTIFY is handled, and only while the collection exists.
    if (uMsg != win::WM_PARENTNOTIFY || !gVbaWindows) return;
    // For the WM_CREATE and WM_DESTROY notifications, lParam holds the child's handle and the low
    // word of wParam holds the event.
    const auto child = static_cast<win::HWND>(lParam);
    switch (mSubclass::LoWord(static_cast<int64_t>(wParam))) {
      case win::WM_CREATE:
        // A new code window is hooked and reports a project change. Any other new child counts as
        // a project change only while the explorer is visible and its buttons are enabled.
        if (mHwnds::ReturnHWNDClassName(child, "VbaWindow")) {
          gVbaWindows->item(child)->Start(child, true);
        } else if (mGlobals::gProjectExplorerVisible() && mGlobals::gExplorerButtonsEnabled()) {
          renewProject();
        }
        break;
      case win::WM_DESTROY: {
        // Held here: the report may let messages run that change the collection.
        std::shared_ptr<cVbaWindow> watcher = gVbaWindows->item(child);
        // If the window had no watcher, item has just made one, and UnSubClass returns at once
        // without a report.
        watcher->UnSubClass();
        // Checked again after the report, before removing.
        if (gVbaWindows && gVbaWindows->Contains(child)) gVbaWindows->Remove(child);
        break;
      }
      default:
        break;
    }
  });
}

void cMDIClient::iSubclass_Before(bool&, win::LRESULT&, win::HWND&, win::UINT&, win::WPARAM&,
                                  win::LPARAM&) {}

// ---- cWinProperties -----------------------------------------------------------------------------

cWinProperties::cWinProperties() = default;
cWinProperties::~cWinProperties() = default;

win::HWND cWinProperties::hWnd() const {
  return mSubclass ? mSubclass->hWnd() : 0;
}

void cWinProperties::Start(vbide::VBE& vbInstance) {
  win::HWND properties = 0;
  auto proc = Reporting("cWinProperties", "Start");
  proc.Run({
      [&] {
        // The Properties window is found by class name directly under the IDE's main window.
        properties = win::FindWindowEx(vbInstance.MainWindow().HWnd(), 0, "wndclass_pbrs", nullptr);
      },
      [&] { mSubclass = std::make_unique<cSubclass>(); },
      [&] { mSubclass->Subclass(properties, this); },
      [&] { mSubclass->AddMsg(win::WM_SETTEXT, kMsgAfter); },
  });
}

void cWinProperties::UnSubClass() {
  auto proc = Reporting("cWinProperties", "UnSubClass");
  proc.Run({
      [&] { return mSubclass ? Flow::Next : Flow::Exit; },
      [&] { mSubclass->DelMsg(win::WM_SETTEXT, kMsgAfter); },
      [&] { mSubclass->UnSubClass(); },
      [&] { mSubclass.reset(); },
  });
}

// WM_SETTEXT arrives here, but nothing is done with it.
void cWinProperties::iSubclass_After(win::LRESULT&, win::HWND, win::UINT, win::WPARAM,
                                     win::LPARAM) {}

void cWinProperties::iSubclass_Before(bool&, win::LRESULT&, win::HWND&, win::UINT&, win::WPARAM&,
                                      win::LPARAM&) {}

}  // namespace brevanto
