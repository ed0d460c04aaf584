#include "explorer/csubclass.h"

#include <exception>

namespace brevanto {

bool cSubclass::Table::Matches(win::UINT uMsg) const {
  if (count == kAllMessages) return true;
  const auto message = static_cast<int32_t>(uMsg);
  if (message == kAllMessages) return false;  // never a free slot
  for (int32_t i = 0; i < count && i < static_cast<int32_t>(list.size()); ++i) {
    if (list[static_cast<size_t>(i)] == message) return true;
  }
  return false;
}

cSubclass::cSubclass() : mTables(std::make_shared<Tables>()) {}

cSubclass::~cSubclass() {
  try {
    UnSubClass();
  } catch (const std::exception&) {
    // The window keeps whatever procedure it has; nothing of the engine is called again.
  }
}

cSubclass::Table& cSubclass::TableOf(int32_t When) {
  return When == kMsgBefore ? mTables->before : mTables->after;
}

const cSubclass::Table& cSubclass::TableOf(int32_t When) const {
  return When == kMsgBefore ? mTables->before : mTables->after;
}

void cSubclass::Subclass(win::HWND hwnd, iSubclass* Owner) {
  if (mStub || !win::IsWindow(hwnd)) return;
  auto stub = std::make_shared<Stub>();
  stub->hwnd = hwnd;
  stub->owner = Owner;
  if (Owner != nullptr) stub->ownerAlive = Owner->Alive();
  stub->tables = mTables;
  // The procedure holds the stub, so that it works on after the engine let go of it.
  stub->self = win::MakeWndProc([stub](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
    return StubProc(stub, h, m, w, l);
  });
  stub->previous = win::SetWindowLong(hwnd, win::GWL_WNDPROC, stub->self);
  mStub = std::move(stub);
}

void cSubclass::AddMsg(int32_t uMsg, int32_t When) {
  Table& table = TableOf(When);
  if (uMsg == kAllMessages) {
    table.count = kAllMessages;
    return;
  }
  for (int32_t i = 0; i < table.count; ++i) {
    int32_t& entry = table.list[static_cast<size_t>(i)];
    if (entry == kAllMessages) {
      entry = uMsg;
      return;
    }
    if (entry == uMsg) return;
  }
  // The list is cut to the new count, so that entries left from an earlier table (after
  // UnSubClass, or behind a match-all count) never count again.
  const int32_t count = table.count <= 0 ? 1 : table.count + 1;
  table.list.resize(static_cast<size_t>(count));
  table.list.back() = uMsg;
  table.count = count;
}

void cSubclass::DelMsg(int32_t uMsg, int32_t When) {
  Table& table = TableOf(When);
  if (uMsg == kAllMessages) {
    table.count = 0;
    return;
  }
  for (int32_t i = 0; i < table.count; ++i) {
    int32_t& entry = table.list[static_cast<size_t>(i)];
    if (entry == uMsg) {
      entry = kAllMessages;
      return;
    }
  }
}

win::LRESULT cSubclass::CallOrigWndProc(win::UINT uMsg, win::WPARAM wParam, win::LPARAM lParam) {
  if (!mStub) return 0;
  return win::CallWindowProc(mStub->previous, mStub->hwnd, uMsg, wParam, lParam);
}

void cSubclass::UnSubClass() {
  if (!mStub) return;
  mTables->before.count = 0;
  mTables->after.count = 0;
  std::shared_ptr<Stub> stub = std::move(mStub);
  Unhook(*stub);
}

win::HWND cSubclass::hWnd() const {
  return mStub ? mStub->hwnd : 0;
}

int32_t cSubclass::MsgCount(int32_t When) const {
  return TableOf(When).count;
}

std::vector<int32_t> cSubclass::Messages(int32_t When) const {
  const Table& table = TableOf(When);
  if (table.count <= 0) return {};
  return {table.list.begin(), table.list.begin() + table.count};
}

void cSubclass::Unhook(Stub& stub) {
  if (stub.unhooked) return;
  stub.unhooked = true;
  stub.owner = nullptr;
  stub.tables.reset();
  if (!win::IsWindow(stub.hwnd)) {
    win::FreeWndProc(stub.self);
    return;
  }
  if (win::GetWindowLong(stub.hwnd, win::GWL_WNDPROC) == stub.self) {
    win::SetWindowLong(stub.hwnd, win::GWL_WNDPROC, stub.previous);
    win::FreeWndProc(stub.self);
    return;
  }
  // Restoring the old procedure now would cut the later hook out of the chain (and leave it
  // to put back a procedure that no longer exists when it unhooks).
  stub.passThrough = true;
}

win::LRESULT cSubclass::StubProc(const std::shared_ptr<Stub>& stub, win::HWND hwnd, win::UINT uMsg,
                                 win::WPARAM wParam, win::LPARAM lParam) {
  if (stub->passThrough) {
    // Back on top once the later hook went: the stub steps out of the chain for good.
    if (win::GetWindowLong(hwnd, win::GWL_WNDPROC) == stub->self || uMsg == win::WM_NCDESTROY) {
      if (win::GetWindowLong(hwnd, win::GWL_WNDPROC) == stub->self)
        win::SetWindowLong(hwnd, win::GWL_WNDPROC, stub->previous);
      win::FreeWndProc(stub->self);
    }
    return win::CallWindowProc(stub->previous, hwnd, uMsg, wParam, lParam);
  }
  win::LRESULT lReturn = 0;
  bool bHandled = false;
  // The tables and the owner are looked at afresh: the owner may change them while it runs.
  auto ownerGone = [&] { return stub->owner == nullptr || stub->ownerAlive.expired(); };
  if (stub->tables && stub->tables->before.Matches(uMsg)) {
    if (ownerGone()) {
      Unhook(*stub);
      return 0;
    }
    stub->owner->iSubclass_Before(bHandled, lReturn, hwnd, uMsg, wParam, lParam);
    if (bHandled) return lReturn;
  }
  lReturn = win::CallWindowProc(stub->previous, hwnd, uMsg, wParam, lParam);
  if (stub->tables && stub->tables->after.Matches(uMsg)) {
    if (ownerGone()) {
      Unhook(*stub);
      return 0;
    }
    stub->owner->iSubclass_After(lReturn, hwnd, uMsg, wParam, lParam);
  }
  return lReturn;
}

}  // namespace brevanto
