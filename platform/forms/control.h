#pragma once
// What every control on a form has in common: geometry in twips, font, colours, tag and state,
// the events VB raises, focus, and the hooks through which the scripted user acts on it.
//
// Nothing is drawn. A control keeps every property a renderer would need, so that a real window
// could later show the same form without the add-in noticing.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win/types.h"

namespace forms {

class Form;

// A window handle of the window tree: a non-zero integer, 0 for none.
using HWND = win::HWND;

// A colour as VB passes it: a Long, &H00BBGGRR, or a system colour with the high bit set.
using OLE_COLOR = int32_t;

constexpr OLE_COLOR RGB(int r, int g, int b) {
  return static_cast<OLE_COLOR>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

inline constexpr OLE_COLOR vbBlack = 0x000000;
inline constexpr OLE_COLOR vbRed = 0x0000FF;
inline constexpr OLE_COLOR vbGreen = 0x00FF00;
inline constexpr OLE_COLOR vbYellow = 0x00FFFF;
inline constexpr OLE_COLOR vbBlue = 0xFF0000;
inline constexpr OLE_COLOR vbMagenta = 0xFF00FF;
inline constexpr OLE_COLOR vbCyan = 0xFFFF00;
inline constexpr OLE_COLOR vbWhite = 0xFFFFFF;
// System colours: the renderer resolves them, we keep them as they were set.
inline constexpr OLE_COLOR vbApplicationWorkspace = static_cast<OLE_COLOR>(0x8000000CU);
inline constexpr OLE_COLOR vbWindowBackground = static_cast<OLE_COLOR>(0x80000005U);
inline constexpr OLE_COLOR vbWindowText = static_cast<OLE_COLOR>(0x80000008U);
inline constexpr OLE_COLOR vbHighlight = static_cast<OLE_COLOR>(0x8000000DU);
inline constexpr OLE_COLOR vbHighlightText = static_cast<OLE_COLOR>(0x8000000EU);
inline constexpr OLE_COLOR vbButtonFace = static_cast<OLE_COLOR>(0x8000000FU);
inline constexpr OLE_COLOR vbGrayText = static_cast<OLE_COLOR>(0x80000011U);
inline constexpr OLE_COLOR vbButtonText = static_cast<OLE_COLOR>(0x80000012U);
inline constexpr OLE_COLOR vbInfoText = static_cast<OLE_COLOR>(0x80000017U);
inline constexpr OLE_COLOR vbInfoBackground = static_cast<OLE_COLOR>(0x80000018U);

// Positions and sizes are twips (VB's Single).
using Twips = double;

// MousePointer values.
inline constexpr int16_t vbDefault = 0;
inline constexpr int16_t vbArrow = 1;
inline constexpr int16_t vbIbeam = 3;
inline constexpr int16_t vbHourglass = 11;

// Shift-state bits of key and mouse events, and mouse buttons.
inline constexpr int16_t vbShiftMask = 1;
inline constexpr int16_t vbCtrlMask = 2;
inline constexpr int16_t vbAltMask = 4;
inline constexpr int16_t vbLeftButton = 1;
inline constexpr int16_t vbRightButton = 2;
inline constexpr int16_t vbMiddleButton = 4;

// The standard font object. Bold and Weight are one property seen twice, as in VB: setting Bold
// sets Weight to 700 or 400, and a weight heavier than normal (over 400) reads as Bold.
class StdFont {
 public:
  StdFont() = default;
  StdFont(std::string name, double size) : mName(std::move(name)), mSize(size) {}

  const std::string& Name() const { return mName; }
  void SetName(std::string name) { mName = std::move(name); }
  double Size() const { return mSize; }
  void SetSize(double size) { mSize = size; }
  bool Bold() const { return mWeight > 400; }
  void SetBold(bool bold) { mWeight = bold ? 700 : 400; }
  bool Italic() const { return mItalic; }
  void SetItalic(bool v) { mItalic = v; }
  bool Underline() const { return mUnderline; }
  void SetUnderline(bool v) { mUnderline = v; }
  bool Strikethrough() const { return mStrikethrough; }
  void SetStrikethrough(bool v) { mStrikethrough = v; }
  int16_t Weight() const { return mWeight; }
  void SetWeight(int16_t weight) { mWeight = weight; }
  int16_t Charset() const { return mCharset; }
  void SetCharset(int16_t charset) { mCharset = charset; }

  friend bool operator==(const StdFont&, const StdFont&) = default;

 private:
  std::string mName = "MS Sans Serif";
  double mSize = 8.25;
  bool mItalic = false;
  bool mUnderline = false;
  bool mStrikethrough = false;
  int16_t mWeight = 400;
  int16_t mCharset = 0;
};

// The width a text needs in a font, in twips, as a form's TextWidth measures it. Headless, it is
// an average character width of the font: longer texts and larger or bolder fonts need more
// room, and the measure is the same on every machine.
Twips TextWidth(const StdFont& font, std::string_view text);

// A picture as the controls hold it: a handle of the resource or clipboard picture it came from
// (0: no picture) and its size in pixels. The image itself is never decoded.
struct StdPicture {
  StdPicture() = default;
  StdPicture(const win::Picture& picture)
      : Handle(picture.handle), Width(picture.width), Height(picture.height) {}

  int32_t Handle = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  explicit operator bool() const { return Handle != 0; }
  friend bool operator==(const StdPicture&, const StdPicture&) = default;
};

// An event of a control. Event procedures connect to it; raising it calls them in the order
// they were connected. Arguments VB passes ByRef (KeyAscii, Cancel) are references.
template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  void Connect(Handler handler) { mHandlers.push_back(std::move(handler)); }
  void DisconnectAll() { mHandlers.clear(); }
  bool IsConnected() const { return !mHandlers.empty(); }

  void Raise(Args... args) const {
    // A procedure may connect another one while it runs; it takes part from the next raise.
    const auto handlers = mHandlers;
    for (const auto& handler : handlers) handler(args...);
  }
  void operator()(Args... args) const { Raise(args...); }

 private:
  std::vector<Handler> mHandlers;
};

// A scripted user action that cannot be carried out: an unscripted modal form or message box,
// a control that is not there, disabled or of the wrong kind. It is not a VB run-time error and
// no std::exception either, so that no error handler of the add-in, which catch those, can take
// it for one: it ends the test or the host's scenario.
class ScriptError {
 public:
  explicit ScriptError(std::string message);
  const char* what() const noexcept { return mMessage.c_str(); }

  // The text of the last refusal, for a test harness that sees an exception it cannot read.
  static const std::string& Last();

 private:
  std::string mMessage;
};

class Control {
 public:
  // A control is created as a member of its form, inside its container (the form itself, a
  // frame, a picture box, a panel or a tab). index >= 0 makes it a member of a control array.
  Control(Control* container, std::string name, std::string typeName, int16_t index = -1);
  virtual ~Control();

  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return mName; }
  // TypeName of the control ("TextBox", "CommandButton", ...).
  const std::string& TypeName() const { return mTypeName; }
  // Index within its control array; error 343 "Object not an array" for a lone control.
  int16_t Index() const;
  bool IsArrayMember() const { return mIndex >= 0; }
  // "txtName" or "txtField(2)": how the scenario script and the transcript name it.
  std::string QualifiedName() const;

  // The form the control is on (the form itself for a form) and its direct container.
  Form* Parent() const { return mForm; }
  Control* Container() const { return mContainer; }
  const std::vector<Control*>& Children() const { return mChildren; }

  // A form's geometry follows its window, which window placement code may move behind its back.
  Twips Left() const;
  Twips Top() const;
  Twips Width() const;
  Twips Height() const;
  virtual void SetLeft(Twips v);
  virtual void SetTop(Twips v);
  virtual void SetWidth(Twips v);
  virtual void SetHeight(Twips v);
  // Move left[, top[, width[, height]]]: a negative or missing value keeps the current one,
  // except left, which is always set.
  void Move(Twips left, Twips top = -1, Twips width = -1, Twips height = -1);

  bool Visible() const { return mVisible; }
  virtual void SetVisible(bool v);
  bool Enabled() const { return mEnabled; }
  virtual void SetEnabled(bool v);
  // What the form needs done before it enables the control, as a person reads it ("a component
  // is ticked in column 1 of fgTreeBack"): a press on the control while it is disabled says so.
  const std::string& EnabledWhen() const { return mEnabledWhen; }
  void SetEnabledWhen(std::string what) { mEnabledWhen = std::move(what); }
  // Visible and enabled together with every container up to the form: what a person can use.
  bool IsShown() const;
  bool IsUsable() const;

  const std::string& Tag() const { return mTag; }
  void SetTag(std::string v) { mTag = std::move(v); }
  const std::string& ToolTipText() const { return mToolTipText; }
  void SetToolTipText(std::string v) { mToolTipText = std::move(v); }

  StdFont& Font() { return mFont; }
  const StdFont& Font() const { return mFont; }
  void SetFont(const StdFont& font) { mFont = font; }
  OLE_COLOR ForeColor() const { return mForeColor; }
  void SetForeColor(OLE_COLOR v) { mForeColor = v; }
  OLE_COLOR BackColor() const { return mBackColor; }
  void SetBackColor(OLE_COLOR v) { mBackColor = v; }
  int16_t MousePointer() const { return mMousePointer; }
  void SetMousePointer(int16_t v) { mMousePointer = v; }

  // Focus order. TabIndex is given in creation order; setting one moves the others up or down
  // so the numbers stay 0..n-1 without gaps, as VB keeps them.
  int16_t TabIndex() const { return mTabIndex; }
  void SetTabIndex(int16_t v);
  bool TabStop() const { return mTabStop; }
  void SetTabStop(bool v) { mTabStop = v; }
  // Whether the control can hold the focus at all (labels, frames, menus cannot).
  virtual bool CanFocus() const { return WindowClass() != nullptr; }
  // Gives the control the focus: LostFocus on the control that had it, then GotFocus.
  // Error 5 when the control is invisible, disabled or its form is not shown.
  void SetFocus();
  bool HasFocus() const;

  // The window of a windowed control while its form is loaded; 0 otherwise.
  HWND hWnd() const { return mhWnd; }
  // The window class of a windowed control ("ThunderRT6TextBox"); nullptr for a windowless one.
  virtual const char* WindowClass() const { return nullptr; }

  // Events every control can raise. Controls that do not raise one of them simply never do.
  Event<> Click;
  Event<> DblClick;
  Event<> GotFocus;
  Event<> LostFocus;
  Event<int16_t& /*KeyCode*/, int16_t /*Shift*/> KeyDown;
  Event<int16_t& /*KeyCode*/, int16_t /*Shift*/> KeyUp;
  Event<int16_t& /*KeyAscii*/> KeyPress;
  Event<int16_t /*Button*/, int16_t /*Shift*/, float /*X*/, float /*Y*/> MouseDown;
  Event<int16_t /*Button*/, int16_t /*Shift*/, float /*X*/, float /*Y*/> MouseUp;
  Event<int16_t /*Button*/, int16_t /*Shift*/, float /*X*/, float /*Y*/> MouseMove;

  // What the person does to the control, one hook per action of the scenario script. The user
  // has already checked that the control is shown and enabled and has given it the focus. A
  // control that does not support an action keeps the default, which throws ScriptError.
  virtual void UserSet(const std::string& text);                             // set CONTROL TEXT
  virtual void UserChoose(const std::string& item);                          // choose CONTROL ITEM
  virtual void UserCheck(int16_t value);                                     // check CONTROL 0|1
  virtual void UserPress();                                                  // press CONTROL
  virtual void UserCell(int32_t row, int32_t col, const std::string& text);  // cell CONTROL R C T
  virtual void UserSelect(int32_t row);                                      // select CONTROL ROW
  virtual void UserDrop(int32_t row, const std::string& file);               // drop CONTROL ROW F
  // What the person sees in the control, a line each (list CONTROL): a grid's rows with their
  // texts.
  virtual std::vector<std::string> UserList() const;

 protected:
  // Throws the ScriptError for an action this control does not support.
  [[noreturn]] void UnsupportedAction(const char* action) const;

  // Called by the form after it created the control's window.
  virtual void WindowCreated() {}
  // A mouse click that ended on the control's window (after MouseUp), and a character typed
  // into it that KeyPress let through. What they do depends on the kind of control.
  virtual void Clicked() {}
  virtual void CharTyped(int16_t /*keyAscii*/) {}
  // Whether a container shows the given child of its own: a tab control shows only the page of
  // its current tab.
  virtual bool ShowsChild(const Control& /*child*/) const { return true; }

 private:
  friend class Form;

  void AddChild(Control* child);
  // The twips of a top-level window's rectangle when it no longer matches the stored geometry.
  bool WindowMoved(Twips* left, Twips* top, Twips* width, Twips* height) const;
  void AdoptWindowRect();
  void SyncWindowRect();
  void RemoveChild(Control* child);

  std::string mName;
  std::string mTypeName;
  int16_t mIndex = -1;
  Form* mForm = nullptr;
  Control* mContainer = nullptr;
  std::vector<Control*> mChildren;

  Twips mLeft = 0;
  Twips mTop = 0;
  Twips mWidth = 0;
  Twips mHeight = 0;
  bool mVisible = true;
  bool mEnabled = true;
  std::string mEnabledWhen;
  std::string mTag;
  std::string mToolTipText;
  StdFont mFont;
  OLE_COLOR mForeColor = vbWindowText;
  OLE_COLOR mBackColor = vbButtonFace;
  int16_t mMousePointer = vbDefault;
  int16_t mTabIndex = 0;
  bool mTabStop = true;
  HWND mhWnd = 0;
};

}  // namespace forms
