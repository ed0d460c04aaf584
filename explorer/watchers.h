#pragma once
// The watchers of the IDE's windows. Each hooks a window through its own subclassing engine and
// turns what it sees into reports to the event broker:
//   - cMDIClient watches the MDI client, the parent of the document windows: every code window
//     gets a watcher of its own when it is created and loses it when it is destroyed, and any
//     other new child window is a project change while the explorer is visible and its buttons
//     are enabled;
//   - cVbaWindow watches one code window: a click, a released key, a command or a click in a
//     child window is a code change while the explorer is visible and "AutoPosition" is 1; its
//     own start (for a newly created window) and end are project changes;
//   - cWinProperties hooks the Properties window and reports nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "explorer/csubclass.h"
#include "platform/vb/collection.h"
#include "platform/win/types.h"

namespace vbide {
class VBE;
}

namespace brevanto {

class clsEventCODE;

class cVbaWindow : public iSubclass {
 public:
  cVbaWindow();
  ~cVbaWindow() override;

  void EventCODE(const std::shared_ptr<clsEventCODE>& broker) { mEventCODE = broker; }
  const std::string& ClassHwnd() const { return mClassHwnd; }
  void ClassHwnd(std::string value) { mClassHwnd = std::move(value); }
  win::HWND hwndWinCode() const { return mHwndWinCode; }
  void hwndWinCode(win::HWND value) { mHwndWinCode = value; }

  // Hooks the code window for key releases, clicks, commands and clicks in its children, and
  // with `report` tells the broker of a project change.
  void Start(win::HWND hwnd, bool report);
  // Unhooks the window and tells the broker of a project change; nothing when not hooked.
  void UnSubClass();
  bool Hooked() const { return mSubclass != nullptr; }

  void iSubclass_After(win::LRESULT& lReturn, win::HWND hwnd, win::UINT uMsg, win::WPARAM wParam,
                       win::LPARAM lParam) override;
  void iSubclass_Before(bool& bHandled, win::LRESULT& lReturn, win::HWND& hwnd, win::UINT& uMsg,
                        win::WPARAM& wParam, win::LPARAM& lParam) override;

 private:
  void Report(int32_t kind);
  std::unique_ptr<cSubclass> mSubclass;
  std::weak_ptr<clsEventCODE> mEventCODE;
  win::HWND mHwndWinCode = 0;
  std::string mClassHwnd;
};

// The code windows' watchers, keyed by window handle written in decimal.
class cVbaWindows {
 public:
  void EventCODE(const std::shared_ptr<clsEventCODE>& broker) { mEventCODE = broker; }
  // The watcher of the window; a new one (given the broker and the window's class name) when
  // there is none. A lookup never fails.
  std::shared_ptr<cVbaWindow> item(win::HWND hwnd);
  void Add(std::shared_ptr<cVbaWindow> watcher, const std::string& key);
  void Remove(win::HWND hwnd);
  bool Contains(win::HWND hwnd) const;
  int32_t Count() const { return mItems.Count(); }
  void Clear() { mItems.Clear(); }
  // The watchers as they stand now.
  std::vector<std::shared_ptr<cVbaWindow>> NewEnum() const;

 private:
  vb::Collection<std::shared_ptr<cVbaWindow>> mItems;
  std::weak_ptr<clsEventCODE> mEventCODE;
};

// The one collection of code-window watchers, made and released by the add-in's connection.
extern std::unique_ptr<cVbaWindows> gVbaWindows;

class cMDIClient : public iSubclass {
 public:
  cMDIClient();
  ~cMDIClient() override;

  void EventCODE(const std::shared_ptr<clsEventCODE>& broker) { mEventCODE = broker; }
  // Tells the broker the IDE's process name, hooks every code window open now (without a
  // report), then hooks the MDI client.
  void Start(vbide::VBE& vbInstance);
  void UnSubClass();
  win::HWND hWnd() const;

  void iSubclass_After(win::LRESULT& lReturn, win::HWND hwnd, win::UINT uMsg, win::WPARAM wParam,
                       win::LPARAM lParam) override;
  void iSubclass_Before(bool& bHandled, win::LRESULT& lReturn, win::HWND& hwnd, win::UINT& uMsg,
                        win::WPARAM& wParam, win::LPARAM& lParam) override;

 private:
  void renewProject();
  std::unique_ptr<cSubclass> mSubclass;
  std::weak_ptr<clsEventCODE> mEventCODE;
};

class cWinProperties : public iSubclass {
 public:
  cWinProperties();
  ~cWinProperties() override;

  void EventCODE(const std::shared_ptr<clsEventCODE>& broker) { mEventCODE = broker; }
  // Hooks the IDE's Properties window ("wndclass_pbrs") for WM_SETTEXT.
  void Start(vbide::VBE& vbInstance);
  void UnSubClass();
  win::HWND hWnd() const;
  const std::string& PrevProperties() const { return mPrevProperties; }
  void PrevProperties(std::string value) { mPrevProperties = std::move(value); }

  void iSubclass_After(win::LRESULT& lReturn, win::HWND hwnd, win::UINT uMsg, win::WPARAM wParam,
                       win::LPARAM lParam) override;
  void iSubclass_Before(bool& bHandled, win::LRESULT& lReturn, win::HWND& hwnd, win::UINT& uMsg,
                        win::WPARAM& wParam, win::LPARAM& lParam) override;

 private:
  std::unique_ptr<cSubclass> mSubclass;
  std::weak_ptr<clsEventCODE> mEventCODE;
  std::string mPrevProperties;
};

}  // namespace brevanto
