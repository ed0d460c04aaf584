/*
 * Keeps the state every control shares in step with its window, if it has one. Geometry is stored
 * in twips. For a top-level control whose window was moved elsewhere, the getters read the window
 * rectangle, and each setter first adopts that rectangle, then writes its one value and pushes all
 * four back in pixels. Containment is a tree of raw pointers that the constructor and destructor
 * keep consistent with the container and the form's registry.
 */
#include "platform/forms/control.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/forms/form.h"
#include "platform/vb/error.h"
#include "platform/vb/text.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace forms {

namespace {

// Rounds twips to the nearest pixel: 1000 twips at 15 twips per pixel is 66.67, so 67.
int ToPixels(Twips twips, int twipsPerPixel) {
  return static_cast<int>(std::lround(twips / twipsPerPixel));
}

// One string for the whole program, overwritten by each ScriptError as it is constructed.
std::string& LastScriptError() {
  static std::string last;
  return last;
}

}  // namespace

ScriptError::ScriptError(std::string message) : mMessage(std::move(message)) {
  LastScriptError() = mMessage;
}

const std::string& ScriptError::Last() {
  return LastScriptError();
}

// The control takes its form from its container and joins both the container's children and the
// form's registry; with no container it stays unattached.
Control::Control(Control* container, std::string name, std::string typeName, int16_t index)
    : mName(std::move(name)), mTypeName(std::move(typeName)), mIndex(index), mContainer(container) {
  if (container != nullptr) {
    mForm = container->mForm;
    container->AddChild(this);
    if (mForm != nullptr) mForm->Register(this);
  }
}

Control::~Control() {
  if (mhWnd != 0) {
    win::DestroyWindow(mhWnd);
    mhWnd = 0;
  }
  // Clearing each child's back pointer keeps its own destructor from calling RemoveChild on this
  // destroyed object.
  for (Control* child : mChildren) child->mContainer = nullptr;
  if (mContainer != nullptr) mContainer->RemoveChild(this);
  // Skips unregistering a control whose mForm points back at itself.
  if (mForm != nullptr && mForm != this) mForm->Unregister(this);
}

int16_t Control::Index() const {
  if (mIndex < 0) vb::Raise(343, "Object not an array");
  return mIndex;
}

std::string Control::QualifiedName() const {
  if (mIndex < 0) return mName;
  return fmt::format("{}({})", mName, mIndex);
}

// Only a top-level control with a window is compared. At 15 twips per pixel, a stored Left of 1500
// expects pixel 100; a window found at 120 reports 1800.
bool Control::WindowMoved(Twips* left, Twips* top, Twips* width, Twips* height) const {
  if (mContainer != nullptr || mhWnd == 0) return false;
  win::RECT r;
  if (!win::GetWindowRect(mhWnd, &r)) return false;
  const int tx = win::TwipsPerPixelX();
  const int ty = win::TwipsPerPixelY();
  const int left0 = ToPixels(mLeft, tx);
  const int top0 = ToPixels(mTop, ty);
  if (r.left == left0 && r.top == top0 && r.right == left0 + ToPixels(mWidth, tx) &&
      r.bottom == top0 + ToPixels(mHeight, ty)) {
    return false;
  }
  *left = static_cast<Twips>(r.left) * tx;
  *top = static_cast<Twips>(r.top) * ty;
  *width = static_cast<Twips>(r.right - r.left) * tx;
  *height = static_cast<Twips>(r.bottom - r.top) * ty;
  return true;
}

Twips Control::Left() const {
  Twips l, t, w, h;
  // Each getter asks the window anew, so a move made by other code shows without being stored.
  return WindowMoved(&l, &t, &w, &h) ? l : mLeft;
}

Twips Control::Top() const {
  Twips l, t, w, h;
  return WindowMoved(&l, &t, &w, &h) ? t : mTop;
}

Twips Control::Width() const {
  Twips l, t, w, h;
  return WindowMoved(&l, &t, &w, &h) ? w : mWidth;
}

Twips Control::Height() const {
  Twips l, t, w, h;
  return WindowMoved(&l, &t, &w, &h) ? h : mHeight;
}

void Control::AddChild(Control* child) {
  mChildren.push_back(child);
}

void Control::RemoveChild(Control* child) {
  mChildren.erase(std::remove(mChildren.begin(), mChildren.end(), child), mChildren.end());
}

// Windows are positioned in pixels relative to their parent window; the twips stay the truth.
void Control::SyncWindowRect() {
  if (mhWnd == 0) return;
  win::MoveWindow(mhWnd, ToPixels(mLeft, win::TwipsPerPixelX()),
                  ToPixels(mTop, win::TwipsPerPixelY()), ToPixels(mWidth, win::TwipsPerPixelX()),
                  ToPixels(mHeight, win::TwipsPerPixelY()), false);
}

// Setters call this first because SyncWindowRect writes all four stored values; otherwise setting
// only Left would push a stale Top and size back onto a moved window.
void Control::AdoptWindowRect() {
  Twips l, t, w, h;
  if (!WindowMoved(&l, &t, &w, &h)) return;
  mLeft = l;
  mTop = t;
  mWidth = w;
  mHeight = h;
}

void Control::SetLeft(Twips v) {
  AdoptWindowRect();
  mLeft = v;
  SyncWindowRect();
}

void Control::SetTop(Twips v) {
  AdoptWindowRect();
  mTop = v;
  SyncWindowRect();
}

void Control::SetWidth(Twips v) {
  if (v < 0) vb::Raise(380);
  AdoptWindowRect();
  mWidth = v;
  SyncWindowRect();
}

void Control::SetHeight(Twips v) {
  if (v < 0) vb::Raise(380);
  AdoptWindowRect();
  mHeight = v;
  SyncWindowRect();
}

// Negative values keep top, width and height, but left is taken even when negative.
void Control::Move(Twips left, Twips top, Twips width, Twips height) {
  AdoptWindowRect();
  mLeft = left;
  if (top >= 0) mTop = top;
  if (width >= 0) mWidth = width;
  if (height >= 0) mHeight = height;
  SyncWindowRect();
}

void Control::SetVisible(bool v) {
  mVisible = v;
  if (mhWnd != 0) win::ShowWindow(mhWnd, v ? win::SW_SHOWNA : win::SW_HIDE);
}

void Control::SetEnabled(bool v) {
  mEnabled = v;
}

bool Control::IsShown() const {
  // Walks up through the containers; a hidden container, or one whose ShowsChild refuses the child
  // on this path (a tab on another page), hides the control.
  for (const Control* c = this; c != nullptr; c = c->mContainer) {
    if (!c->mVisible) return false;
    if (c->mContainer != nullptr && !c->mContainer->ShowsChild(*c)) return false;
  }
  return true;
}

bool Control::IsUsable() const {
  if (!IsShown()) return false;
  for (const Control* c = this; c != nullptr; c = c->mContainer) {
    if (!c->mEnabled) return false;
  }
  return true;
}

// With A, B, C, D at 0..3, setting D to 1 sorts the others as A, B, C, inserts D at position 1 and
// renumbers A, D, B, C as 0..3. A value past the end puts the control last.
void Control::SetTabIndex(int16_t v) {
  if (v < 0) vb::Raise(380);
  if (mForm == nullptr || mForm == this) {
    mTabIndex = v;
    return;
  }
  std::vector<Control*> order;
  for (Control* c : mForm->Controls()) {
    if (c != this) order.push_back(c);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const Control* a, const Control* b) { return a->mTabIndex < b->mTabIndex; });
  const size_t at = std::min(static_cast<size_t>(v), order.size());
  order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), this);
  for (size_t i = 0; i < order.size(); ++i) order[i]->mTabIndex = static_cast<int16_t>(i);
}

// Every check raises error 5 before any focus moves.
void Control::SetFocus() {
  Form* form = mForm;
  if (form == nullptr || form == this || !form->IsLoaded() || !form->Visible() || !IsUsable() ||
      !CanFocus()) {
    vb::Raise(5);
  }
  form->MoveFocus(this);
}

bool Control::HasFocus() const {
  return mForm != nullptr && mForm->ActiveControl() == this;
}

void Control::UnsupportedAction(const char* action) const {
  throw ScriptError(fmt::format("{} {} of form {} does not take the action \"{}\"", mTypeName,
                                QualifiedName(), mForm != nullptr ? mForm->Name() : "?", action));
}

void Control::UserSet(const std::string&) {
  UnsupportedAction("set");
}
void Control::UserChoose(const std::string&) {
  UnsupportedAction("choose");
}
void Control::UserCheck(int16_t) {
  UnsupportedAction("check");
}
void Control::UserPress() {
  UnsupportedAction("press");
}
void Control::UserCell(int32_t, int32_t, const std::string&) {
  UnsupportedAction("cell");
}
void Control::UserSelect(int32_t) {
  UnsupportedAction("select");
}
void Control::UserDrop(int32_t, const std::string&) {
  UnsupportedAction("drop");
}
std::vector<std::string> Control::UserList() const {
  UnsupportedAction("list");
}

// In the default 8.25-point font a character is 8.25 × 20 × 0.55 = 90.75 twips, so ten characters
// measure 908; bold gives 998.
Twips TextWidth(const StdFont& font, std::string_view text) {
  const double perChar = font.Size() * 20 * 0.55 * (font.Bold() ? 1.1 : 1.0);
  return std::round(static_cast<double>(vb::utf8::Count(text)) * perChar);
}

}  // namespace forms
