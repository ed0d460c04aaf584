/*
 * Runs a window message loop over a shared queue. PostMessage, MouseClick and SendKeys append
 * Posted entries, and DoEvents drains them one at a time through RunOne and Dispatch, turning to
 * due timers only when the queue is empty. SendMessage instead calls the window's procedure at
 * once. Keystrokes carry no window: they go to whichever window holds the focus when they are
 * dispatched. SendKeys parses the whole string before queuing anything.
 */
#include "platform/win/message.h"

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/vb/error.h"
#include "platform/vb/nearest.h"
#include "platform/vb/strings.h"
#include "platform/win/state.h"
#include "platform/win/window.h"

namespace win {

using detail::Find;
using detail::Posted;
using detail::PostKind;
using detail::S;

namespace {

// How many messages and timers one DoEvents runs at most, so that windows that keep posting to
// each other cannot hold the caller for ever.
constexpr int kMaxDispatchPerTurn = 100000;

constexpr LPARAM kKeyDownFlags = 0x00000001;
constexpr LPARAM kKeyUpFlags = 0xC0000001;

// A keystroke ignores p.hwnd and goes to the focus of the moment, or nowhere when nothing has the
// focus. Any other post is dropped if its window was destroyed after posting.
void Dispatch(const Posted& p) {
  if (p.kind == PostKind::Keystroke) {
    HWND target = S().focus;
    if (target != 0) SendMessage(target, p.msg, p.wParam, p.lParam);
    return;
  }
  if (!Find(p.hwnd)) return;
  if (p.kind == PostKind::MouseDown) {
    // The ancestors hear of the click before the window itself, each in its own coordinates.
    RECT at;
    GetWindowRect(p.hwnd, &at);
    // lParam holds the client x in its low word and y in its high word. The int16_t casts keep
    // negative values signed. For example, (5, 6) in a window whose rect starts at (110, 130)
    // gives the screen point (115, 136).
    LONG screenX = at.left + static_cast<int16_t>(LOWORD(static_cast<uint32_t>(p.lParam)));
    LONG screenY = at.top + static_cast<int16_t>(HIWORD(static_cast<uint32_t>(p.lParam)));
    HWND child = p.hwnd;
    for (;;) {
      detail::Window* w = Find(child);
      // The walk ends at a top-level window, at a window that no longer exists, or at a child with
      // WS_EX_NOPARENTNOTIFY, which keeps that child's ancestors from hearing of the click.
      if (!w || GetParent(child) == 0 || (w->exStyle & WS_EX_NOPARENTNOTIFY)) break;
      HWND parent = w->parent;
      RECT pr;
      GetWindowRect(parent, &pr);
      // The point is rebased on each parent. Screen (115, 136) minus a parent origin of (100, 100)
      // gives (15, 36).
      SendMessage(parent, WM_PARENTNOTIFY, MAKEWPARAM(static_cast<uint16_t>(WM_LBUTTONDOWN), 0),
                  MAKELPARAM(static_cast<uint16_t>(screenX - pr.left),
                             static_cast<uint16_t>(screenY - pr.top)));
      child = parent;
    }
    // A notified ancestor may have destroyed the clicked window, so the window is looked up again
    // before the click itself is sent.
    if (!Find(p.hwnd)) return;
  }
  SendMessage(p.hwnd, p.msg, p.wParam, p.lParam);
}

// Runs one posted message, or else one due timer; false when there was nothing to run.
bool RunOne() {
  // Posted messages always come before timers, so a timer fires only once the queue is empty.
  auto& queue = S().queue;
  if (!queue.empty()) {
    // Copied, since pop_front destroys the front element and Dispatch may push new entries onto
    // the same queue.
    Posted p = queue.front();
    queue.pop_front();
    Dispatch(p);
    return true;
  }
  return detail::FireDueTimer();
}

void QueueKey(UINT msg, UINT vk, LPARAM flags) {
  // No window is stored, because the target is chosen from the focus at dispatch time.
  S().queue.push_back(Posted{PostKind::Keystroke, 0, msg, vk, flags});
}

struct Stroke {
  UINT vk = 0;         // 0: a character without a key of its own
  uint32_t chr = 0;    // the character it types, 0 for none
  bool shift = false;  // the key needs Shift for that character
  // Set when the character needs Ctrl, as for a line feed typed with Ctrl+Enter.
  bool control = false;
};

struct Modifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;
};

// Queues the modifiers down, then the key down, its character and the key up, then the modifiers
// up in reverse order, so each stroke stands alone. For example, "^a" gives Ctrl down, A down,
// WM_CHAR 1, A up, Ctrl up.
void QueueStroke(const Stroke& stroke, Modifiers mods) {
  mods.shift = mods.shift || stroke.shift;
  mods.control = mods.control || stroke.control;
  const UINT down = mods.alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
  const UINT up = mods.alt ? WM_SYSKEYUP : WM_KEYUP;
  if (mods.shift) QueueKey(down, VK_SHIFT, kKeyDownFlags);
  if (mods.control) QueueKey(down, VK_CONTROL, kKeyDownFlags);
  if (mods.alt) QueueKey(WM_SYSKEYDOWN, VK_MENU, kKeyDownFlags);
  constexpr UINT kVkPacket = 0xE7;
  // A character with no key of its own uses kVkPacket as its key code, and the character itself
  // travels only in WM_CHAR.
  UINT vk = stroke.vk == 0 ? kVkPacket : stroke.vk;
  QueueKey(down, vk, kKeyDownFlags);
  // With Alt held, no WM_CHAR is queued.
  if (!mods.alt) {
    uint32_t chr = stroke.chr;
    if (mods.control) {
      // Ctrl turns a letter into its control code ('A' gives 1, 'Z' gives 26) and Enter into 10.
      // With any other key, Ctrl types no character.
      if (vk >= 'A' && vk <= 'Z') {
        chr = vk - 'A' + 1;
      } else if (vk == VK_RETURN) {
        chr = 10;
      } else {
        chr = 0;
      }
    }
    // Keys with no character, such as arrows or function keys, queue no WM_CHAR.
    if (chr != 0) QueueKey(WM_CHAR, chr, kKeyDownFlags);
  }
  QueueKey(up, vk, kKeyUpFlags);
  if (mods.alt) QueueKey(WM_SYSKEYUP, VK_MENU, kKeyUpFlags);
  if (mods.control) QueueKey(up, VK_CONTROL, kKeyUpFlags);
  if (mods.shift) QueueKey(up, VK_SHIFT, kKeyUpFlags);
}

// A lower-case letter is its upper-case key without Shift, and an upper-case letter needs Shift.
// '\n' is Ctrl+Enter typing 10. Anything not listed, such as '{' or 'é', gets vk 0.
Stroke StrokeOfChar(uint32_t c) {
  if (c >= 'a' && c <= 'z') return Stroke{static_cast<UINT>(c - 'a' + 'A'), c};
  if (c >= 'A' && c <= 'Z') return Stroke{c, c, true};
  if (c >= '0' && c <= '9') return Stroke{c, c};
  switch (c) {
    case ' ':
      return Stroke{VK_SPACE, c};
    case '\r':
      return Stroke{VK_RETURN, 13};
    case '\n':
      return Stroke{VK_RETURN, 10, false, true};
    case '\t':
      return Stroke{VK_TAB, 9};
    case '\b':
      return Stroke{VK_BACK, 8};
    case 27:
      return Stroke{VK_ESCAPE, 27};
    default:
      return Stroke{0, c};
  }
}

struct Named {
  const char* name;
  UINT vk;
  uint32_t chr;
};

// Names are matched with detail::SameText, and several names share one key. chr is the character
// the key types, or 0 for none.
constexpr Named kNames[] = {
    {"BACKSPACE", VK_BACK, 8},    {"BS", VK_BACK, 8},          {"BKSP", VK_BACK, 8},
    {"BREAK", VK_PAUSE, 0},       {"CAPSLOCK", VK_CAPITAL, 0}, {"DELETE", VK_DELETE, 0},
    {"DEL", VK_DELETE, 0},        {"DOWN", VK_DOWN, 0},        {"END", VK_END, 0},
    {"ENTER", VK_RETURN, 13},     {"ESC", VK_ESCAPE, 27},      {"HELP", VK_HELP, 0},
    {"HOME", VK_HOME, 0},         {"INSERT", VK_INSERT, 0},    {"INS", VK_INSERT, 0},
    {"LEFT", VK_LEFT, 0},         {"NUMLOCK", VK_NUMLOCK, 0},  {"PGDN", VK_NEXT, 0},
    {"PGUP", VK_PRIOR, 0},        {"PRTSC", 0x2C, 0},          {"RIGHT", VK_RIGHT, 0},
    {"SCROLLLOCK", VK_SCROLL, 0}, {"TAB", VK_TAB, 9},          {"UP", VK_UP, 0},
};

std::optional<Stroke> StrokeOfName(const std::string& name) {
  for (const Named& n : kNames) {
    if (detail::SameText(name, n.name)) return Stroke{n.vk, n.chr};
  }
  // For F keys, the digits are read while n stays at most 16, so a long number stops early. "F5"
  // gives VK_F1 + 4. "F0", "F17" and "F170" give nothing.
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    int n = 0;
    for (size_t i = 1; i < name.size(); ++i) {
      if (name[i] < '0' || name[i] > '9' || n > 16) return std::nullopt;
      n = n * 10 + (name[i] - '0');
    }
    if (n >= 1 && n <= 16) return Stroke{VK_F1 + static_cast<UINT>(n) - 1, 0};
  }
  return std::nullopt;
}

// Decodes one UTF-8 character at `i`, moving `i` past it.
uint32_t NextChar(const std::string& s, size_t& i) {
  // The lead byte gives the number of continuation bytes, and its payload is masked accordingly.
  // For example, 0xC3 0xA9: 0xC3 & 0x1F is 3, then (3 << 6) | 0x29 is 0xE9. A sequence cut short
  // by the end of the string stops there.
  unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra && i < s.size(); ++k) {
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

// Error 5, with what is wrong for the person who wrote the keys.
[[noreturn]] void BadKeys(const std::string& why) {
  vb::Raise(vb::err::kInvalidProcedureCall, "Invalid procedure call or argument: " + why);
}

// A name in braces that is no key: the names there are, nearest first.
[[noreturn]] void UnknownKey(const std::string& body) {
  // Every named key is offered in braces, ordered by vb::NearestFirst against what was written, so
  // {RIGHT} leads for {RIGTH}.
  std::vector<std::string> names;
  for (const Named& n : kNames) names.push_back(std::string("{") + n.name + "}");
  names = vb::NearestFirst("{" + body + "}", std::move(names), std::size(kNames));
  BadKeys("the key {" + body + "} is not known; the keys are " + vb::Join(names, ", ") +
          ", {F1} to {F16}, and any one character in braces ({(}, {+}, {~} ...)");
}

// One stroke together with the modifiers in force for it.
struct Parsed {
  Stroke stroke;
  Modifiers mods;
};

// Parses the notation into strokes; raises error 5 on what it cannot read.
void ParseKeys(const std::string& keys, size_t& i, Modifiers outer, bool inGroup,
               std::vector<Parsed>* out) {
  // pending starts from outer, and after each key or group it falls back to outer. So a modifier
  // covers only the next item: "+ab" shifts only a, while "+(ab)" shifts both.
  Modifiers pending = outer;
  while (i < keys.size()) {
    char c = keys[i];
    if (c == '+' || c == '^' || c == '%') {
      ++i;
      if (c == '+') pending.shift = true;
      if (c == '^') pending.control = true;
      if (c == '%') pending.alt = true;
      // A modifier must be followed by a key or a group.
      if (i >= keys.size()) BadKeys(fmt::format("\"{}\" at the end has no key to hold down", c));
      continue;
    }
    if (c == '(') {
      ++i;
      // The group takes pending as its outer modifiers, so each key inside gets them separately,
      // with Shift going down and up around every letter.
      ParseKeys(keys, i, pending, true, out);
      if (i >= keys.size() || keys[i] != ')') BadKeys("a \"(\" is not closed by \")\"");
      ++i;
      pending = outer;
      continue;
    }
    // Returning leaves i on the ')', which the caller checks and steps past.
    if (c == ')') {
      if (!inGroup) BadKeys("a \")\" closes no \"(\" (\"{)}\" types one)");
      return;
    }
    if (c == '}') BadKeys("a \"}\" opens nothing (\"{}}\" types one)");
    if (c == '{') {
      // "{}}" and "{{}" name the braces themselves.
      size_t close = keys.find('}', i + 2);
      if (close == std::string::npos)
        BadKeys(fmt::format("\"{}\" is not closed by \"}}\"", keys.substr(i)));
      std::string body = keys.substr(i + 1, close - i - 1);
      i = close + 1;
      int count = 1;
      // The count is split at a blank after the first character. "{RIGHT 3}" gives the body RIGHT
      // and a count of 3, while "{ }" stays a single space.
      size_t blank = body.find(' ', 1);
      if (blank != std::string::npos) {
        std::string digits = body.substr(blank + 1);
        body = body.substr(0, blank);
        const std::string badCount =
            fmt::format("the count in {{{} {}}} is no whole number of 1 to 5 digits", body, digits);
        // Five digits at most keep the count at 99999, well within int. A count of 0 queues
        // nothing.
        if (digits.empty() || digits.size() > 5) BadKeys(badCount);
        count = 0;
        for (char d : digits) {
          if (d < '0' || d > '9') BadKeys(badCount);
          count = count * 10 + (d - '0');
        }
      }
      Stroke stroke;
      size_t at = 0;
      uint32_t first = body.empty() ? 0 : NextChar(body, at);
      // A body of exactly one character, however many UTF-8 bytes it takes, types that character
      // before any name is tried.
      if (!body.empty() && at == body.size()) {
        stroke = StrokeOfChar(first);
        if (first == '~') stroke = Stroke{0, '~'};
      } else if (auto named = StrokeOfName(body)) {
        stroke = *named;
      } else {
        UnknownKey(body);
      }
      for (int k = 0; k < count; ++k) out->push_back(Parsed{stroke, pending});
      pending = outer;
      continue;
    }
    if (c == '~') {
      ++i;
      // A bare '~' is Enter, typing character 13.
      out->push_back(Parsed{Stroke{VK_RETURN, 13}, pending});
      pending = outer;
      continue;
    }
    // Any other character, possibly multi-byte, is one stroke with the pending modifiers.
    uint32_t chr = NextChar(keys, i);
    out->push_back(Parsed{StrokeOfChar(chr), pending});
    pending = outer;
  }
  // Reaching the end while inside a group means its '(' was never closed.
  if (inGroup) BadKeys("a \"(\" is not closed by \")\"");
}

}  // namespace

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  detail::Window* w = Find(hwnd);
  if (!w) return 0;
  // Goes through w->proc, so a procedure set with SetWindowLong sees the message before the one it
  // replaced.
  return CallWindowProc(w->proc, hwnd, msg, wParam, lParam);
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The window is checked here and again at dispatch.
  if (!Find(hwnd)) return false;
  S().queue.push_back(Posted{PostKind::Message, hwnd, msg, wParam, lParam});
  return true;
}

void DoEvents() {
  // Stops after kMaxDispatchPerTurn runs, and whatever is still queued waits for a later turn.
  for (int n = 0; n < kMaxDispatchPerTurn; ++n) {
    if (!RunOne()) return;
  }
}

bool HasPendingMessages() {
  return !S().queue.empty();
}

HWND SetFocus(HWND hwnd) {
  auto& s = S();
  // 0 is accepted and means no focus. A handle naming no window is refused without any
  // notification.
  if (hwnd != 0 && !Find(hwnd)) return 0;
  HWND old = s.focus;
  if (old == hwnd) return old;
  // The focus is stored before WM_KILLFOCUS is sent, so the losing window already sees the new one
  // from GetFocus.
  s.focus = hwnd;
  if (old != 0) SendMessage(old, WM_KILLFOCUS, static_cast<WPARAM>(hwnd), 0);
  // The losing window may have moved the focus on already.
  if (hwnd != 0 && s.focus == hwnd) SendMessage(hwnd, WM_SETFOCUS, static_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() {
  return S().focus;
}

void SendKeys(const std::string& keys, bool wait) {
  std::vector<Parsed> strokes;
  size_t i = 0;
  // All strokes are parsed before any is queued, so an error raised here leaves the queue as it
  // was.
  ParseKeys(keys, i, Modifiers{}, false, &strokes);
  for (const Parsed& p : strokes) QueueStroke(p.stroke, p.mods);
  if (wait) DoEvents();
}

void MouseClick(HWND hwnd, int x, int y) {
  if (!Find(hwnd)) return;
  RECT r;
  GetWindowRect(hwnd, &r);
  // The pointer moves now, while the click itself waits in the queue.
  SetCursorPos(r.left + x, r.top + y);
  LPARAM at = MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
  constexpr WPARAM kLeftButton = 0x0001;
  // Only the press is of kind MouseDown, so ancestors hear of the press but not of the release.
  S().queue.push_back(Posted{PostKind::MouseDown, hwnd, WM_LBUTTONDOWN, kLeftButton, at});
  S().queue.push_back(Posted{PostKind::Message, hwnd, WM_LBUTTONUP, 0, at});
}

}  // namespace win
