/*
 * Keeps an in-memory window tree: a map from handle to Window, in which each window knows its
 * parent and its ordered child list, with a desktop window at the root. Window procedures are
 * numbers mapped to callables, and CallWindowProc runs the callable or falls back to
 * DefWindowProc. Creation sends WM_CREATE and tells the ancestors. Destruction first marks the
 * whole subtree, then sends WM_DESTROY on the way down and WM_NCDESTROY on the way back up, and
 * then kills the window's timers and clears focus. Rectangles are stored relative to the parent
 * and turned into screen coordinates by adding up the ancestors' origins.
 */
#include "platform/win/window.h"

#include <algorithm>

#include "platform/vb/strings.h"
#include "platform/win/message.h"
#include "platform/win/state.h"

namespace win {
namespace detail {

namespace {

// The state is built on first use. A reference to the pointer is returned so that
// ResetWindowSystem can swap in a new state.
std::unique_ptr<State>& StatePtr() {
  static std::unique_ptr<State> state = std::make_unique<State>();
  return state;
}

}  // namespace

State::State() {
  auto desk = std::make_unique<Window>();
  // The desktop takes 0x10010, so the first window created gets 0x10012.
  desk->hwnd = nextHandle;
  nextHandle += 2;
  desk->className = "#32769";
  desk->visible = true;
  desk->rect = desktopRect;
  desk->normalRect = desktopRect;
  desktop = desk->hwnd;
  windows.emplace(desktop, std::move(desk));
  // Windows created with processId 0 belong to this process.
  currentProcess = 4242;
  processes.emplace(currentProcess, "VB6.EXE");
}

State& S() {
  return *StatePtr();
}

Window* Find(HWND hwnd) {
  if (hwnd == 0) return nullptr;
  auto& windows = S().windows;
  auto it = windows.find(hwnd);
  return it == windows.end() ? nullptr : it->second.get();
}

bool SameText(const std::string& a, const char* b) {
  return vb::EqualsNoCase(a, b);
}

}  // namespace detail

using detail::Find;
using detail::S;
using detail::Window;

namespace {

// The first `maxChars` characters of UTF-8 text, never splitting a character.
std::string CutChars(const std::string& text, int maxChars) {
  if (maxChars <= 0) return {};
  int chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // A byte counts as a character when it is not a continuation byte of the form 10xxxxxx. With
    // "héllo" and a maximum of 2, the cut comes at the 'l' and gives "hé" (3 bytes).
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (chars == maxChars) return text.substr(0, i);
      ++chars;
    }
  }
  return text;
}

int CountChars(const std::string& text) {
  int chars = 0;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
  }
  return chars;
}

bool IsChild(const Window& w) {
  // A top-level window's parent is the desktop, and only the desktop itself has parent 0.
  return w.parent != 0 && w.parent != S().desktop;
}

// The screen position of the window's origin.
POINT Origin(const Window& w) {
  POINT p{w.rect.left, w.rect.top};
  // The walk stops below the desktop. A child at (10,20) inside a top-level window at (100,50)
  // therefore has the screen origin (110,70).
  for (Window* up = Find(w.parent); up && up->hwnd != S().desktop; up = Find(up->parent)) {
    p.x += up->rect.left;
    p.y += up->rect.top;
  }
  return p;
}

// The area a maximized window fills: its parent's client area.
RECT MaximizedRect(const Window& w) {
  if (!IsChild(w)) return S().desktopRect;
  Window* parent = Find(w.parent);
  return RECT{0, 0, parent->rect.right - parent->rect.left, parent->rect.bottom - parent->rect.top};
}

// With a 1920x1080 desktop and no minimized position set, a minimized top-level window gets the
// rect {0,1052,160,1080}. Restoring returns the window to normalRect.
void ApplyState(Window& w, int state) {
  w.state = state;
  if (state == SW_SHOWMAXIMIZED) {
    w.rect = MaximizedRect(w);
  } else if (state == SW_SHOWMINIMIZED) {
    constexpr LONG kMinWidth = 160;
    constexpr LONG kMinHeight = 28;
    POINT at = w.minPos;
    if (at.x == -1 && at.y == -1) at = POINT{0, MaximizedRect(w).bottom - kMinHeight};
    w.rect = RECT{at.x, at.y, at.x + kMinWidth, at.y + kMinHeight};
  } else {
    w.rect = w.normalRect;
  }
}

// Show commands, as ShowWindow and SetWindowPlacement understand them.
void ApplyShowCommand(Window& w, int cmd) {
  // SW_HIDE, SW_SHOW and SW_SHOWNA change only visibility; the state and the rectangle stay as
  // they are.
  switch (cmd) {
    case SW_HIDE:
      w.visible = false;
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      ApplyState(w, SW_SHOWMINIMIZED);
      w.visible = true;
      break;
    case SW_SHOWMAXIMIZED:
      ApplyState(w, SW_SHOWMAXIMIZED);
      w.visible = true;
      break;
    case SW_SHOW:
    case SW_SHOWNA:
      w.visible = true;
      break;
    default:  // SW_SHOWNORMAL, SW_SHOWNOACTIVATE, SW_RESTORE, SW_SHOWDEFAULT and the rest
      ApplyState(w, SW_SHOWNORMAL);
      w.visible = true;
      break;
  }
}

// Tells the ancestors of a child window of its creation, destruction or a click in it, as far
// up as the chain of child windows goes.
void NotifyParents(HWND child, UINT event, LPARAM lParam) {
  Window* w = Find(child);
  if (!w) return;
  WPARAM wParam = MAKEWPARAM(static_cast<uint16_t>(event), static_cast<uint16_t>(w->id));
  HWND current = child;
  for (;;) {
    Window* cur = Find(current);
    // The flag is checked on each window of the chain, and the walk ends at a top-level window, so
    // the desktop is never told.
    if (!cur || !IsChild(*cur) || (cur->exStyle & WS_EX_NOPARENTNOTIFY)) return;
    HWND parent = cur->parent;
    SendMessage(parent, WM_PARENTNOTIFY, wParam, lParam);
    current = parent;
  }
}

// The whole subtree is marked before any message goes out. A DestroyWindow call from a handler in
// it then returns false, and CreateWindowEx refuses to create children under it.
void MarkDestroying(Window& w) {
  w.destroying = true;
  for (HWND c : w.children) {
    if (Window* child = Find(c)) MarkDestroying(*child);
  }
}

void DestroyTree(HWND hwnd) {
  // The window is looked up again after each message because a handler may have destroyed it, and
  // that frees the Window. The child list is copied because each recursive call erases its handle
  // from this list.
  if (!Find(hwnd)) return;
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  Window* w = Find(hwnd);
  if (!w) return;
  std::vector<HWND> children = w->children;
  for (HWND c : children) DestroyTree(c);
  SendMessage(hwnd, WM_NCDESTROY, 0, 0);
  w = Find(hwnd);
  if (!w) return;
  // Only this window's timers are removed; thread timers are untouched.
  detail::KillTimersOf(hwnd);
  if (S().focus == hwnd) S().focus = 0;
  if (Window* parent = Find(w->parent)) {
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
  }
  S().windows.erase(hwnd);
}

}  // namespace

WNDPROC MakeWndProc(WindowProcedure procedure) {
  auto& s = S();
  WNDPROC number = s.nextProcedure;
  // Procedure numbers start at 0x00401000 and step by 0x10, and a freed number is never handed out
  // again.
  s.nextProcedure += 0x10;
  s.procedures.emplace(number, std::make_shared<WindowProcedure>(std::move(procedure)));
  return number;
}

void FreeWndProc(WNDPROC proc) {
  S().procedures.erase(proc);
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto& procedures = S().procedures;
  auto it = procedures.find(proc);
  // Procedure 0, an unknown number or an empty std::function all get the default processing.
  if (proc == 0 || it == procedures.end() || !*it->second) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  // Held here, so that a procedure freed while it runs finishes safely.
  std::shared_ptr<WindowProcedure> callable = it->second;
  return (*callable)(hwnd, msg, wParam, lParam);
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM /*wParam*/, LPARAM lParam) {
  switch (msg) {
    case WM_SETTEXT: {
      Window* w = Find(hwnd);
      if (!w) return 0;
      // A null lParam clears the caption. The return of 1 is what makes SetWindowText report true.
      w->caption = lParam ? reinterpret_cast<const char*>(lParam) : "";
      return 1;
    }
    case WM_CLOSE:
      // A procedure that handles WM_CLOSE itself, without passing it on, keeps its window alive.
      DestroyWindow(hwnd);
      return 0;
    default:
      return 0;
  }
}

HWND CreateWindowEx(const CreateParams& params) {
  auto& s = S();
  HWND parentHandle = params.parent == 0 ? s.desktop : params.parent;
  Window* parent = Find(parentHandle);
  // A window that is being destroyed cannot receive children, not even from its own WM_DESTROY
  // handler.
  if (!parent || parent->destroying) return 0;

  auto w = std::make_unique<Window>();
  w->hwnd = s.nextHandle;
  s.nextHandle += 2;
  w->className = params.className;
  w->caption = params.caption;
  w->style = params.style;
  if (parentHandle != s.desktop) w->style |= WS_CHILD;
  w->exStyle = params.exStyle;
  w->parent = parentHandle;
  w->id = params.id;
  w->processId = params.processId == 0 ? s.currentProcess : params.processId;
  w->rect = params.rect;
  w->normalRect = params.rect;
  w->visible = (params.style & WS_VISIBLE) != 0;
  w->proc = params.wndProc;
  HWND hwnd = w->hwnd;
  // A new window goes to the end of its parent's list, so FindWindowEx and GW_HWNDNEXT reach it
  // last.
  parent->children.push_back(hwnd);
  s.windows.emplace(hwnd, std::move(w));

  // When WM_CREATE returns -1 the window is torn down and gets WM_DESTROY and WM_NCDESTROY, but
  // the ancestors are never told of its creation.
  if (SendMessage(hwnd, WM_CREATE, 0, 0) == -1) {
    if (Window* failed = Find(hwnd)) {
      MarkDestroying(*failed);
      DestroyTree(hwnd);
    }
    return 0;
  }
  // A handler may destroy the window while it handles WM_CREATE or the parent notification; the
  // caller then gets 0.
  if (!Find(hwnd)) return 0;
  NotifyParents(hwnd, WM_CREATE, static_cast<LPARAM>(hwnd));
  return Find(hwnd) ? hwnd : 0;
}

bool DestroyWindow(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || hwnd == S().desktop || w->destroying) return false;
  // The ancestors hear of the destruction before the window itself does. One of their handlers may
  // already destroy it, and the call still returns true.
  NotifyParents(hwnd, WM_DESTROY, static_cast<LPARAM>(hwnd));
  w = Find(hwnd);
  if (!w) return true;
  if (w->destroying) return true;
  MarkDestroying(*w);
  DestroyTree(hwnd);
  return true;
}

bool IsWindow(HWND hwnd) {
  return Find(hwnd) != nullptr;
}

HWND GetDesktopWindow() {
  return S().desktop;
}

std::string GetClassName(HWND hwnd, int maxCount) {
  Window* w = Find(hwnd);
  // maxCount counts the terminator, as a buffer size does, so at most maxCount - 1 characters come
  // back; a maxCount of 1 or less gives an empty string.
  return w ? CutChars(w->className, maxCount - 1) : std::string();
}

std::string GetWindowText(HWND hwnd, int maxCount) {
  Window* w = Find(hwnd);
  return w ? CutChars(w->caption, maxCount - 1) : std::string();
}

int GetWindowTextLength(HWND hwnd) {
  Window* w = Find(hwnd);
  return w ? CountChars(w->caption) : 0;
}

bool SetWindowText(HWND hwnd, const std::string& text) {
  if (!Find(hwnd)) return false;
  // The text goes through the window's procedure, so a replaced procedure sees the change and can
  // refuse it by returning 0.
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) != 0;
}

HWND GetParent(HWND hwnd) {
  Window* w = Find(hwnd);
  // GetParent gives 0 for top-level windows and for the desktop.
  return w && IsChild(*w) ? w->parent : 0;
}

HWND GetWindow(HWND hwnd, UINT relation) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  // GW_CHILD gives the first entry of the window's own list. The other relations look up the
  // window's position in its parent's list, so the desktop, which has no parent, gets 0 for every
  // one of them.
  if (relation == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
  Window* parent = Find(w->parent);
  if (!parent) return 0;
  const auto& siblings = parent->children;
  auto it = std::find(siblings.begin(), siblings.end(), hwnd);
  if (it == siblings.end()) return 0;
  switch (relation) {
    case GW_HWNDFIRST:
      return siblings.front();
    case GW_HWNDLAST:
      return siblings.back();
    case GW_HWNDNEXT:
      return std::next(it) == siblings.end() ? 0 : *std::next(it);
    case GW_HWNDPREV:
      return it == siblings.begin() ? 0 : *std::prev(it);
    default:
      return 0;
  }
}

namespace {
// The walk is depth-first in list order, and each child comes before its own descendants.
void CollectBelow(HWND hwnd, std::vector<HWND>* out) {
  Window* w = Find(hwnd);
  if (!w) return;
  for (HWND c : w->children) {
    out->push_back(c);
    CollectBelow(c, out);
  }
}
}  // namespace

void EnumChildWindows(HWND parent, const std::function<bool(HWND)>& callback) {
  // The list is taken first: windows made meanwhile are not visited, windows gone are skipped.
  std::vector<HWND> all;
  CollectBelow(parent == 0 ? S().desktop : parent, &all);
  for (HWND h : all) {
    if (Find(h) && !callback(h)) return;
  }
}

HWND FindWindow(const char* className, const char* caption) {
  return FindWindowEx(0, 0, className, caption);
}

// Only direct children are searched. A null class name or caption matches any value, and both
// comparisons cover the whole text and ignore case.
HWND FindWindowEx(HWND parent, HWND childAfter, const char* className, const char* caption) {
  Window* p = Find(parent == 0 ? S().desktop : parent);
  if (!p) return 0;
  const auto& children = p->children;
  auto it = children.begin();
  if (childAfter != 0) {
    it = std::find(children.begin(), children.end(), childAfter);
    // A childAfter that is not a child of the parent gives 0 rather than a search from the start.
    if (it == children.end()) return 0;
    ++it;
  }
  for (; it != children.end(); ++it) {
    Window* c = Find(*it);
    if (!c) continue;
    if (className && !detail::SameText(c->className, className)) continue;
    if (caption && !detail::SameText(c->caption, caption)) continue;
    return c->hwnd;
  }
  return 0;
}

int32_t GetDlgCtrlID(HWND hwnd) {
  Window* w = Find(hwnd);
  // Top-level windows report id 0.
  return w && IsChild(*w) ? w->id : 0;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  Window* w = Find(hwnd);
  if (processId) *processId = w ? w->processId : 0;
  // *processId becomes 0 for a window that does not exist, and the return value is 1 only for a
  // window that exists.
  return w ? 1 : 0;
}

LONG GetWindowLong(HWND hwnd, int index) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_WNDPROC:
      return w->proc;
    case GWL_ID:
      return w->id;
    case GWL_STYLE: {
      DWORD style = w->style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
      if (w->visible) style |= WS_VISIBLE;
      if (w->state == SW_SHOWMINIMIZED) style |= WS_MINIMIZE;
      if (w->state == SW_SHOWMAXIMIZED) style |= WS_MAXIMIZE;
      return static_cast<LONG>(style);
    }
    case GWL_EXSTYLE:
      return static_cast<LONG>(w->exStyle);
    case GWL_USERDATA:
      return w->userData;
    default:
      return 0;
  }
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  // The previous value is read first. An unknown index returns 0 and leaves the window unchanged.
  LONG previous = GetWindowLong(hwnd, index);
  switch (index) {
    case GWL_WNDPROC:
      w->proc = value;
      break;
    case GWL_ID:
      w->id = value;
      break;
    case GWL_STYLE:
      w->style = static_cast<DWORD>(value);
      // Only WS_VISIBLE takes effect. The minimize and maximize bits are stored but leave the
      // window's state unchanged.
      w->visible = (w->style & WS_VISIBLE) != 0;
      break;
    case GWL_EXSTYLE:
      w->exStyle = static_cast<DWORD>(value);
      break;
    case GWL_USERDATA:
      w->userData = value;
      break;
    default:
      return 0;
  }
  return previous;
}

bool GetWindowRect(HWND hwnd, RECT* rect) {
  Window* w = Find(hwnd);
  if (!w || !rect) return false;
  if (hwnd == S().desktop) {
    *rect = S().desktopRect;
    return true;
  }
  POINT o = Origin(*w);
  *rect =
      RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
  return true;
}

bool GetClientRect(HWND hwnd, RECT* rect) {
  RECT r;
  if (!rect || !GetWindowRect(hwnd, &r)) return false;
  *rect = RECT{0, 0, r.right - r.left, r.bottom - r.top};
  return true;
}

bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool /*repaint*/) {
  return SetWindowPos(hwnd, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window* w = Find(hwnd);
  if (!w || hwnd == S().desktop) return false;
  RECT r = w->rect;
  if (!(flags & SWP_NOMOVE)) {
    // A move keeps the size, and a new size is measured from the new corner. {10,10,110,60} with
    // x=5, y=5, cx=200 and cy=100 becomes {5,5,205,105}.
    r = RECT{x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
  }
  if (!(flags & SWP_NOSIZE)) {
    r.right = r.left + cx;
    r.bottom = r.top + cy;
  }
  w->rect = r;
  // A minimized or maximized window keeps its restore rectangle when it is moved.
  if (w->state == SW_SHOWNORMAL) w->normalRect = r;
  if (!(flags & SWP_NOZORDER)) {
    if (Window* parent = Find(w->parent)) {
      auto& siblings = parent->children;
      siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
      auto at = siblings.begin();  // HWND_TOP and the topmost variants
      if (insertAfter == HWND_BOTTOM) {
        at = siblings.end();
      } else if (insertAfter > HWND_BOTTOM) {
        at = std::find(siblings.begin(), siblings.end(), insertAfter);
        if (at != siblings.end()) ++at;
      }
      siblings.insert(at, hwnd);
    }
  }
  if (flags & SWP_SHOWWINDOW) w->visible = true;
  if (flags & SWP_HIDEWINDOW) w->visible = false;
  return true;
}

bool GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
  Window* w = Find(hwnd);
  if (!w || !placement) return false;
  placement->length = kWindowPlacementLength;
  placement->flags = 0;
  placement->showCmd = static_cast<UINT>(w->state);
  placement->ptMinPosition = w->minPos;
  placement->ptMaxPosition = w->maxPos;
  placement->rcNormalPosition = hwnd == S().desktop ? S().desktopRect : w->normalRect;
  return true;
}

bool SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT& placement) {
  Window* w = Find(hwnd);
  if (!w || hwnd == S().desktop) return false;
  w->minPos = placement.ptMinPosition;
  w->maxPos = placement.ptMaxPosition;
  w->normalRect = placement.rcNormalPosition;
  int cmd = static_cast<int>(placement.showCmd);
  // These commands do not set a state of their own. Re-applying the current state lets the new
  // normal rectangle or minimized position reach the window's rect.
  if (cmd == SW_HIDE || cmd == SW_SHOW || cmd == SW_SHOWNA) {
    ApplyState(*w, w->state);
  }
  ApplyShowCommand(*w, cmd);
  return true;
}

bool ShowWindow(HWND hwnd, int cmdShow) {
  Window* w = Find(hwnd);
  if (!w || hwnd == S().desktop) return false;
  bool wasVisible = w->visible;
  ApplyShowCommand(*w, cmdShow);
  // Like the system call, ShowWindow returns whether the window was visible before.
  return wasVisible;
}

bool IsWindowVisible(HWND hwnd) {
  // A window counts as visible only when it and every ancestor up to the desktop are flagged
  // visible.
  for (Window* w = Find(hwnd); w; w = Find(w->parent)) {
    if (!w->visible) return false;
  }
  return Find(hwnd) != nullptr;
}

bool IsIconic(HWND hwnd) {
  Window* w = Find(hwnd);
  return w && w->state == SW_SHOWMINIMIZED;
}

bool IsZoomed(HWND hwnd) {
  Window* w = Find(hwnd);
  return w && w->state == SW_SHOWMAXIMIZED;
}

void SetDesktopRect(const RECT& rect) {
  auto& s = S();
  s.desktopRect = rect;
  Window* desk = Find(s.desktop);
  // The desktop window exists in every state, because the State constructor creates it.
  desk->rect = rect;
  desk->normalRect = rect;
}

int TwipsPerPixelX() {
  return S().twipsPerPixel;
}
int TwipsPerPixelY() {
  return S().twipsPerPixel;
}
void SetTwipsPerPixel(int twips) {
  // One value serves both axes, and values of zero or below are ignored.
  if (twips > 0) S().twipsPerPixel = twips;
}

bool GetCursorPos(POINT* point) {
  if (!point) return false;
  *point = S().cursor;
  return true;
}

bool SetCursorPos(int x, int y) {
  S().cursor = POINT{x, y};
  return true;
}

void ResetWindowSystem() {
  // The resources are those of the libraries loaded, which a reset does not unload: a library
  // registers them once, when it is loaded.
  auto resources = std::move(detail::StatePtr()->resources);
  // The new state starts without windows, timers, messages, clipboard contents or procedures, with
  // only the starting process, and on the real clock.
  detail::StatePtr() = std::make_unique<detail::State>();
  detail::StatePtr()->resources = std::move(resources);
}

}  // namespace win
