#pragma once
// cSubclass hooks the window procedure of one window on behalf of an owner and calls the owner
// before and after the window's own procedure for the messages the owner asked for. The owner
// implements iSubclass; the engine refers to it without keeping it alive.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win/types.h"
#include "platform/win/window.h"

namespace brevanto {

class iSubclass {
 public:
  iSubclass() : mAlive(std::make_shared<char>(0)) {}
  virtual ~iSubclass() = default;
  iSubclass(const iSubclass&) = delete;
  iSubclass& operator=(const iSubclass&) = delete;

  // After the window's procedure: what it returns can be changed.
  virtual void iSubclass_After(win::LRESULT& lReturn, win::HWND hwnd, win::UINT uMsg,
                               win::WPARAM wParam, win::LPARAM lParam) = 0;
  // Before it: bHandled consumes the message (lReturn is then the result); the changed message
  // is what the window's procedure and After receive.
  virtual void iSubclass_Before(bool& bHandled, win::LRESULT& lReturn, win::HWND& hwnd,
                                win::UINT& uMsg, win::WPARAM& wParam, win::LPARAM& lParam) = 0;

  // Expires when the owner is destroyed: an engine that outlives its owner never calls it.
  std::weak_ptr<void> Alive() const { return mAlive; }

 private:
  std::shared_ptr<char> mAlive;
};

// Message table choice of AddMsg and DelMsg.
inline constexpr int32_t kMsgBefore = 1;
inline constexpr int32_t kMsgAfter = 0;
// The message number that stands for every message.
inline constexpr int32_t kAllMessages = -1;

class cSubclass {
 public:
  cSubclass();
  // Unhooks a window it still hooks.
  ~cSubclass();
  cSubclass(const cSubclass&) = delete;
  cSubclass& operator=(const cSubclass&) = delete;

  // Installs the engine's procedure on the window and keeps the one that was there. A handle
  // that names no window (0 included) leaves the engine idle.
  void Subclass(win::HWND hwnd, iSubclass* Owner);
  // Adds a message to the before table (When 1) or the after table (any other When); -1 makes
  // the table match every message. A freed slot is reused; a message already there is not added
  // twice.
  void AddMsg(int32_t uMsg, int32_t When);
  // -1 empties the table; another message frees its first slot.
  void DelMsg(int32_t uMsg, int32_t When);
  // The previous procedure's answer for the hooked window; 0 when idle.
  win::LRESULT CallOrigWndProc(win::UINT uMsg, win::WPARAM wParam, win::LPARAM lParam);
  // Puts the previous procedure back and empties both tables. A procedure that something else
  // installed on top of the engine's meanwhile stays in place and keeps working: the engine's
  // procedure then only passes messages on until it is on top again.
  void UnSubClass();

  // The hooked window, 0 while idle.
  win::HWND hWnd() const;
  // The table as it counts: its count (-1 every message, 0 empty) and the counted entries.
  int32_t MsgCount(int32_t When) const;
  std::vector<int32_t> Messages(int32_t When) const;

 private:
  struct Table {
    int32_t count = 0;
    std::vector<int32_t> list;
    bool Matches(win::UINT uMsg) const;
  };
  // The two tables, read afresh by the window procedure at every message.
  struct Tables {
    Table before;
    Table after;
  };
  // What the window procedure of one hooking works from.
  struct Stub {
    win::HWND hwnd = 0;
    win::WNDPROC self = 0;
    win::WNDPROC previous = 0;
    iSubclass* owner = nullptr;
    std::weak_ptr<void> ownerAlive;
    std::shared_ptr<Tables> tables;
    // Unhooked while another procedure sat on top: only passes messages on.
    bool passThrough = false;
    bool unhooked = false;
  };

  Table& TableOf(int32_t When);
  const Table& TableOf(int32_t When) const;
  static win::LRESULT StubProc(const std::shared_ptr<Stub>& stub, win::HWND hwnd, win::UINT uMsg,
                               win::WPARAM wParam, win::LPARAM lParam);
  // Takes the stub out of the window's chain, or leaves it there passing messages on when
  // another procedure sits above it.
  static void Unhook(Stub& stub);

  std::shared_ptr<Tables> mTables;
  std::shared_ptr<Stub> mStub;  // none while idle
};

}  // namespace brevanto
