/*
 * Ties a form and its registered controls to native windows and runs the form's life through load,
 * show, hide and unload; shown, hidden and unloaded forms are recorded in User's transcript.
 * Registration order in mControls sets the default TabIndex, child window ids and creation order.
 * CreateWindows builds one window per control that has a window class, and every window's messages
 * go through ControlMessage, which turns them into KeyDown, MouseDown, Click, GotFocus and the
 * like. Show loads the form when needed, and DoUnload lets QueryUnload and Unload cancel before it
 * destroys the windows and, for a shown form, hands focus back to where it was. mLoaded, mShown
 * and mActiveControl are shared by these paths and rechecked after events, because a handler may
 * hide or unload the form.
 */
#include "platform/forms/form.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include <fmt/format.h>

#include "platform/forms/controls.h"
#include "platform/forms/user.h"
#include "platform/vb/error.h"
#include "platform/vb/nearest.h"
#include "platform/vb/strings.h"
#include "platform/win/message.h"

namespace forms {

namespace {

// Twips is floating, so the quotient is rounded to the nearest pixel: 4807 twips at 15 twips per
// pixel is 320.47, which gives 320.
int ToPixels(Twips twips, int twipsPerPixel) {
  return static_cast<int>(std::lround(twips / twipsPerPixel));
}

win::RECT PixelRect(const Control& c) {
  const int tx = win::TwipsPerPixelX();
  const int ty = win::TwipsPerPixelY();
  win::RECT r;
  r.left = ToPixels(c.Left(), tx);
  r.top = ToPixels(c.Top(), ty);
  // Right and bottom add the rounded size to the rounded origin, so a control keeps its rounded
  // width wherever it sits.
  r.right = r.left + ToPixels(c.Width(), tx);
  r.bottom = r.top + ToPixels(c.Height(), ty);
  return r;
}

// vbNormal and any other value show the window as it is.
int ShowCommand(int16_t windowState) {
  switch (windowState) {
    case vbMinimized:
      return win::SW_SHOWMINIMIZED;
    case vbMaximized:
      return win::SW_SHOWMAXIMIZED;
    default:
      return win::SW_SHOW;
  }
}

}  // namespace

Twips FrameWidth(int16_t borderStyle) {
  return borderStyle == vbBSNone ? 0 : 120;
}

// Tool windows have a shorter caption, 375 twips against 465 for other borders, so a sizable form
// 3600 high has a ScaleHeight of 3135.
Twips FrameHeight(int16_t borderStyle) {
  switch (borderStyle) {
    case vbBSNone:
      return 0;
    case vbFixedToolWindow:
    case vbSizableToolWindow:
      return 120 + 255;
    default:
      return 120 + 345;
  }
}

Form::Form(std::string name) : Control(nullptr, std::move(name), "Form") {
  mForm = this;
  // A new form starts hidden at 4800 by 3600 twips.
  mVisible = false;
  mWidth = 4800;
  mHeight = 3600;
  mBackColor = vbButtonFace;
  mForeColor = vbButtonText;
}

Form::~Form() {
  // FormGone is reported whether or not the form was ever loaded.
  if (mLoaded) DestroyWindows();
  User::Get().FormGone(*this);
}

void Form::SetCaption(std::string caption) {
  mCaption = std::move(caption);
  if (mhWnd != 0) win::SetWindowText(mhWnd, mCaption);
}

int16_t Form::WindowState() const {
  // While the form is shown, the window's own minimized or maximized state wins over the stored
  // one, which Show applies through ShowCommand.
  if (mhWnd != 0 && mShown) {
    if (win::IsIconic(mhWnd)) return vbMinimized;
    if (win::IsZoomed(mhWnd)) return vbMaximized;
    return vbNormal;
  }
  return mWindowState;
}

void Form::SetWindowState(int16_t v) {
  // Values outside vbNormal..vbMaximized raise 380, and the value is stored even while the form is
  // not shown.
  if (v < vbNormal || v > vbMaximized) vb::Raise(380);
  mWindowState = v;
  if (mhWnd != 0 && mShown) {
    win::ShowWindow(mhWnd, v == vbMinimized   ? win::SW_MINIMIZE
                           : v == vbMaximized ? win::SW_MAXIMIZE
                                              : win::SW_RESTORE);
  }
}

Twips Form::ScaleWidth() const {
  // The result is clamped at zero for a form smaller than its frame.
  return std::max(0.0, Width() - FrameWidth(mBorderStyle));
}
Twips Form::ScaleHeight() const {
  return std::max(0.0, Height() - FrameHeight(mBorderStyle));
}
void Form::SetWidth(Twips v) {
  const Twips old = Width();
  Control::SetWidth(v);
  // Resize is raised only for a loaded form whose size really changed.
  if (mLoaded && old != Width()) Resize();
}

void Form::SetHeight(Twips v) {
  const Twips old = Height();
  Control::SetHeight(v);
  if (mLoaded && old != Height()) Resize();
}

void Form::SetScaleWidth(Twips v) {
  // A ScaleWidth of 4000 on a bordered form sets Width to 4120.
  SetWidth(v + FrameWidth(mBorderStyle));
}
void Form::SetScaleHeight(Twips v) {
  SetHeight(v + FrameHeight(mBorderStyle));
}

void Form::Register(Control* control) {
  // TabIndex is the registration position, and Unregister leaves the other controls' numbers as
  // they are, so gaps can appear.
  control->mTabIndex = static_cast<int16_t>(mControls.size());
  mControls.push_back(control);
}

void Form::Unregister(Control* control) {
  mControls.erase(std::remove(mControls.begin(), mControls.end(), control), mControls.end());
  // Clearing the active control keeps mActiveControl from pointing at a control that is no longer
  // listed.
  if (mActiveControl == control) mActiveControl = nullptr;
}

Control* Form::FindControl(const std::string& qualifiedName) const {
  for (Control* c : mControls) {
    // The match ignores case, and the first registered match wins.
    if (vb::EqualsNoCase(c->QualifiedName(), qualifiedName)) return c;
  }
  return nullptr;
}

void Form::CreateWindows() {
  win::CreateParams form;
  form.className = WindowClass();
  form.caption = mCaption;
  form.style = win::WS_OVERLAPPED | win::WS_CAPTION | win::WS_SYSMENU;
  if (mBorderStyle == vbSizable || mBorderStyle == vbSizableToolWindow) {
    form.style |= win::WS_THICKFRAME;
  }
  if (mBorderStyle == vbFixedToolWindow || mBorderStyle == vbSizableToolWindow) {
    form.exStyle |= win::WS_EX_TOOLWINDOW;
  }
  form.rect = PixelRect(*this);
  // The frame's close box asks the form, as it does in VB, instead of destroying the window.
  mWndProc = win::MakeWndProc([this](win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                     win::LPARAM lParam) -> win::LRESULT {
    // CloseBox's result is dropped, so a cancelled unload leaves the window as it was.
    if (msg == win::WM_CLOSE) {
      CloseBox();
      return 0;
    }
    return ControlMessage(this, hwnd, msg, wParam, lParam);
  });
  form.wndProc = mWndProc;
  mhWnd = win::CreateWindowEx(form);

  // Child ids run from 1 in registration order, and controls without a window class get neither a
  // window nor an id.
  int32_t id = 1;
  for (Control* c : mControls) {
    const char* cls = c->WindowClass();
    if (cls == nullptr) continue;
    win::HWND parent = mhWnd;
    // A child goes into its nearest container that already has a window, or else into the form; a
    // container registered after its contents has no window yet at this point.
    for (Control* up = c->Container(); up != nullptr && up != this; up = up->Container()) {
      if (up->hWnd() != 0) {
        parent = up->hWnd();
        break;
      }
    }
    win::CreateParams child;
    child.className = cls;
    child.style = win::WS_CHILD | (c->Visible() ? win::WS_VISIBLE : 0);
    child.parent = parent;
    child.id = id++;
    child.rect = PixelRect(*c);
    child.wndProc = win::MakeWndProc(
        [this, c](win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
          return ControlMessage(c, hwnd, msg, wParam, lParam);
        });
    // The procedures are kept so that DestroyWindows can free them.
    mControlProcs.push_back(child.wndProc);
    c->mhWnd = win::CreateWindowEx(child);
    // This runs after mhWnd is set, so the control can use its window.
    c->WindowCreated();
  }
}

void Form::DestroyWindows() {
  if (mhWnd != 0) win::DestroyWindow(mhWnd);
  mhWnd = 0;
  for (Control* c : mControls) c->mhWnd = 0;
  // Procedures are freed only after the windows they serve are destroyed, and handles are zeroed
  // so later calls see no window.
  if (mWndProc != 0) win::FreeWndProc(mWndProc);
  mWndProc = 0;
  for (win::WNDPROC proc : mControlProcs) win::FreeWndProc(proc);
  mControlProcs.clear();
}

// Keeps the vbShiftMask, vbCtrlMask and vbAltMask bits of mShift in step with key messages, and
// other keys leave it alone; Ctrl down, Shift down, Ctrl up leaves only vbShiftMask.
void Form::KeyStateChanged(win::UINT msg, win::WPARAM vk) {
  const bool down = msg == win::WM_KEYDOWN || msg == win::WM_SYSKEYDOWN;
  int16_t bit = 0;
  if (vk == win::VK_SHIFT) bit = vbShiftMask;
  if (vk == win::VK_CONTROL) bit = vbCtrlMask;
  if (vk == win::VK_MENU) bit = vbAltMask;
  if (bit == 0) return;
  mShift = static_cast<int16_t>(down ? (mShift | bit) : (mShift & ~bit));
}

// Keystrokes and clicks that reach a window of the form become the control's events, as VB
// raises them: KeyDown / KeyPress / KeyUp (the form first when KeyPreview is on; a key code or
// character set to 0 goes no further), MouseDown / MouseUp / Click, DblClick, and GotFocus /
// LostFocus when the focus moves by the window layer.
win::LRESULT Form::ControlMessage(Control* control, win::HWND hwnd, win::UINT msg,
                                  win::WPARAM wParam, win::LPARAM lParam) {
  // Mouse coordinates arrive in pixels, so x 10 at 15 twips per pixel becomes 150 twips.
  const auto x =
      static_cast<float>(win::LOWORD(static_cast<uint32_t>(lParam)) * win::TwipsPerPixelX());
  const auto y =
      static_cast<float>(win::HIWORD(static_cast<uint32_t>(lParam)) * win::TwipsPerPixelY());
  switch (msg) {
    case win::WM_SETFOCUS:
      // Only a real change of control raises events, with LostFocus on the old control before
      // GotFocus; focus on the form itself raises none.
      if (control != this && mActiveControl != control) {
        Control* old = mActiveControl;
        mActiveControl = control;
        if (old != nullptr) old->LostFocus();
        control->GotFocus();
      }
      return 0;
    case win::WM_KEYDOWN:
    case win::WM_SYSKEYDOWN:
    case win::WM_KEYUP:
    case win::WM_SYSKEYUP: {
      // The modifier state is updated first, so a Shift keydown reports Shift in its own event.
      KeyStateChanged(msg, wParam);
      const bool down = msg == win::WM_KEYDOWN || msg == win::WM_SYSKEYDOWN;
      auto keyCode = static_cast<int16_t>(wParam);
      if (mKeyPreview && control != this) (down ? KeyDown : KeyUp)(keyCode, mShift);
      if (keyCode != 0) (down ? control->KeyDown : control->KeyUp)(keyCode, mShift);
      return 0;
    }
    case win::WM_CHAR: {
      auto keyAscii = static_cast<int16_t>(wParam);
      if (mKeyPreview && control != this) KeyPress(keyAscii);
      if (keyAscii != 0) control->KeyPress(keyAscii);
      // CharTyped comes after KeyPress and is skipped when KeyPress zeroed the character.
      if (keyAscii != 0) control->CharTyped(keyAscii);
      return 0;
    }
    case win::WM_LBUTTONDOWN:
    case win::WM_RBUTTONDOWN:
      // Focus moves before MouseDown, and only to a focusable, usable control on a shown form.
      if (control != this && control->CanFocus() && control->IsUsable() && mShown) {
        MoveFocus(control);
      }
      control->MouseDown(msg == win::WM_LBUTTONDOWN ? vbLeftButton : vbRightButton, mShift, x, y);
      return 0;
    case win::WM_LBUTTONUP:
    case win::WM_RBUTTONUP:
      control->MouseUp(msg == win::WM_LBUTTONUP ? vbLeftButton : vbRightButton, mShift, x, y);
      // Only a left-button release on a usable control clicks; the form raises Click itself, while
      // a control goes through Clicked.
      if (msg == win::WM_LBUTTONUP && control->IsUsable()) {
        if (control == this) {
          Click();
        } else {
          control->Clicked();
        }
      }
      return 0;
    case win::WM_LBUTTONDBLCLK:
      control->DblClick();
      return 0;
    default:
      return win::DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

void Form::DoLoad() {
  // A loaded form is not loaded again, and Initialize runs once per object even across unload and
  // reload, since mInitialized is never reset.
  if (mLoaded) return;
  if (!mInitialized) {
    mInitialized = true;
    Initialize();
  }
  CreateWindows();
  // mLoaded is set before Load so that Form_Load can unload the form, which Show then detects.
  mLoaded = true;
  Load();
}

void Load(Form& form) {
  form.DoLoad();
}

bool Unload(Form& form) {
  return form.DoUnload(vbFormCode);
}

bool Form::CloseBox() {
  return DoUnload(vbFormControlMenu);
}

// `mode` tells QueryUnload who asked, and cancel set by QueryUnload or Unload leaves the form
// loaded and returns false.
bool Form::DoUnload(int16_t mode) {
  if (!mLoaded) return true;
  int16_t cancel = 0;
  QueryUnload(cancel, mode);
  if (cancel != 0) return false;
  Unload(cancel);
  if (cancel != 0) return false;
  if (!mLoaded) return true;  // an event procedure unloaded it already
  const bool wasShown = mShown;
  // Focus is read before the windows are destroyed, while it can still be seen.
  const bool hadFocus = HoldsFocus();
  mShown = false;
  mVisible = false;
  mActiveControl = nullptr;
  DestroyWindows();
  if (wasShown) GiveFocusBack(hadFocus);
  mLoaded = false;
  User::Get().FormGone(*this);
  TranscriptEntry entry;
  entry.kind = TranscriptEntry::Kind::FormUnloaded;
  entry.form = mName;
  entry.title = mCaption;
  // The entry counts as modal only when the form was shown and its modal loop was running.
  entry.modal = wasShown && mModal;
  if (wasShown) entry.answer = MessageReply();
  User::Get().Record(std::move(entry));
  return true;
}

void Form::Show(int16_t modal, Form* owner) {
  // Only vbModeless and vbModal are accepted (otherwise error 5), and a form already shown cannot
  // be shown modally (error 400).
  if (modal != vbModeless && modal != vbModal) vb::Raise(5);
  if (modal == vbModal && mShown) vb::Raise(400, "Form already displayed; can't show modally");
  if (!mLoaded) DoLoad();
  if (!mLoaded) return;  // Form_Load unloaded it
  mOwner = owner;
  if (!mShown) {
    mShown = true;
    mVisible = true;
    // Remembers the window outside the form that had focus, for GiveFocusBack; the value is 0 when
    // focus is already inside the form.
    mFocusBefore = HoldsFocus() ? 0 : win::GetFocus();
    win::ShowWindow(mhWnd, ShowCommand(mWindowState));
    TranscriptEntry entry;
    entry.kind = TranscriptEntry::Kind::FormShown;
    entry.form = mName;
    entry.title = mCaption;
    entry.modal = modal == vbModal;
    User::Get().Record(std::move(entry));
    // Only modeless forms are reported to User here, while modal ones go to RunModal below.
    if (modal != vbModal) User::Get().FormShown(*this, false);
    // Resize and Activate may hide or unload the form, hence the mShown checks after them.
    Resize();
    Activate();
    // What the dialog says, once its Activate has put the last of it in place.
    if (mShown) {
      TranscriptEntry says;
      says.kind = TranscriptEntry::Kind::FormMessage;
      says.form = mName;
      says.title = mCaption;
      says.text = MessageText();
      if (!says.text.empty()) User::Get().Record(std::move(says));
    }
    // Activate may already have chosen a control; otherwise the lowest TabIndex gets focus.
    if (mShown && mActiveControl == nullptr) FocusFirst();
  }
  if (modal == vbModal && mShown) {
    mModal = true;
    try {
      User::Get().RunModal(*this);
    } catch (...) {
      // mModal is cleared on both paths out of the modal loop.
      mModal = false;
      throw;
    }
    mModal = false;
  }
}

// Whether the focus is in one of the form's windows.
bool Form::HoldsFocus() const {
  for (win::HWND w = win::GetFocus(); w != 0; w = win::GetParent(w)) {
    if (w == mhWnd && mhWnd != 0) return true;
  }
  return false;
}

// As Windows reactivates the window behind a closed dialog: the focus goes back where it was
// when the form was shown, if the form had it (or it went nowhere) and that window still exists.
void Form::GiveFocusBack(bool hadFocus) {
  // std::exchange clears the stored window, so it is restored at most once.
  const win::HWND before = std::exchange(mFocusBefore, 0);
  // If the form did not hold focus and some other window does, that focus stays where it is.
  if (!hadFocus && win::GetFocus() != 0) return;
  if (before != 0 && win::IsWindow(before)) win::SetFocus(before);
}

void Form::Hide() {
  // Hiding keeps the form loaded and its windows alive.
  if (!mShown) return;
  const bool hadFocus = HoldsFocus();
  mShown = false;
  mVisible = false;
  if (mhWnd != 0) win::ShowWindow(mhWnd, win::SW_HIDE);
  GiveFocusBack(hadFocus);
  User::Get().FormGone(*this);
  TranscriptEntry entry;
  entry.kind = TranscriptEntry::Kind::FormHidden;
  entry.form = mName;
  entry.title = mCaption;
  entry.answer = MessageReply();
  User::Get().Record(std::move(entry));
}

void Form::SetVisible(bool v) {
  if (v) {
    Show(vbModeless);
  } else {
    Hide();
  }
}

void Form::MoveFocus(Control* control) {
  if (mActiveControl == control) return;
  Control* old = mActiveControl;
  mActiveControl = control;
  if (old != nullptr) old->LostFocus();
  if (mActiveControl != control) return;  // LostFocus moved it elsewhere
  // mActiveControl is already set, so the WM_SETFOCUS that SetFocus may bring finds no change, and
  // GotFocus is raised only here.
  if (control->hWnd() != 0 && win::GetFocus() != control->hWnd()) win::SetFocus(control->hWnd());
  control->GotFocus();
}

void Form::FocusFirst() {
  Control* first = nullptr;
  for (Control* c : mControls) {
    if (!c->CanFocus() || !c->TabStop() || !c->IsUsable()) continue;
    // Picks the lowest TabIndex among focusable, tab-stop, usable controls, and on a tie the
    // earlier registered control wins.
    if (first == nullptr || c->TabIndex() < first->TabIndex()) first = c;
  }
  if (first != nullptr) MoveFocus(first);
}

void Form::PopupMenu(Menu& menu) {
  // The items of its sub-menus can be chosen too, as a person opens a sub-menu to reach them.
  std::vector<Menu*> items;
  // The walk is depth first, so a sub-menu's items follow it, and an invisible item hides its
  // whole sub-menu.
  std::function<void(Menu&)> collect = [&](Menu& parent) {
    for (Menu* item : parent.Items()) {
      if (!item->Visible()) continue;
      items.push_back(item);
      collect(*item);
    }
  };
  collect(menu);
  const std::string what = fmt::format("pop-up menu {} of form {}", menu.QualifiedName(), mName);
  std::vector<std::string> captions;
  // Separators, with the caption "-", are neither offered here nor matched below.
  for (Menu* item : items)
    if (item->Caption() != "-") captions.push_back(item->PlainCaption());
  const std::string reply = User::Get().TakeAnswer(
      what, "the caption of an item (" + vb::Join(captions, ", ") + ") or Cancel");
  Menu* chosen = nullptr;
  for (Menu* item : items) {
    if (item->Caption() == "-") continue;
    // A reply matches the plain caption, the raw caption or the qualified name ignoring case, and
    // the first item in menu order wins.
    if (item->PlainCaption() == reply || item->Caption() == reply ||
        vb::EqualsNoCase(item->QualifiedName(), reply)) {
      chosen = item;
      break;
    }
  }
  TranscriptEntry entry;
  entry.kind = TranscriptEntry::Kind::PopupMenu;
  entry.form = mName;
  entry.text = menu.PlainCaption();
  // Any reply that is neither an item nor Cancel is rejected, with the offered captions passed to
  // vb::NearestQuoted.
  if (chosen == nullptr && reply != "Cancel") {
    User::Get().RejectAnswer(fmt::format("{} has no item \"{}\"; its items: {}", what, reply,
                                         vb::NearestQuoted(reply, captions)));
  }
  // Choosing a disabled item is rejected as well.
  if (chosen != nullptr && !chosen->Enabled()) {
    User::Get().RejectAnswer(fmt::format("item \"{}\" of {} is disabled", reply, what));
  }
  entry.answer = chosen != nullptr ? chosen->PlainCaption() : "Cancel";
  User::Get().Record(std::move(entry));
  // Click runs only after the entry is recorded.
  if (chosen != nullptr) chosen->Click();
}

}  // namespace forms
