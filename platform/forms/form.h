#pragma once
// A VB form without a screen: its window, its controls, and the Load / Show / Hide / Unload
// life cycle with the events VB raises along it.
//
// A form never reloads itself behind the caller's back. Reading or writing a property of an
// unloaded form only reads or writes the stored value; the form comes back to life through an
// explicit Load or Show, which run Form_Load again. Controls keep the values they had when the
// form was unloaded, so a Form_Load that fills a list clears it first.

#include <string>
#include <vector>

#include "platform/forms/control.h"
#include "platform/win/window.h"

namespace forms {

class Form;
class Menu;

// The Load and Unload statements. Unload returns false when QueryUnload or Unload cancelled it.
void Load(Form& form);
bool Unload(Form& form);

// Show styles.
inline constexpr int16_t vbModeless = 0;
inline constexpr int16_t vbModal = 1;

// UnloadMode of QueryUnload.
inline constexpr int16_t vbFormControlMenu = 0;  // the close box of the frame
inline constexpr int16_t vbFormCode = 1;         // Unload in code
inline constexpr int16_t vbAppWindows = 2;
inline constexpr int16_t vbAppTaskManager = 3;
inline constexpr int16_t vbFormMDIForm = 4;
inline constexpr int16_t vbFormOwner = 5;

// BorderStyle.
inline constexpr int16_t vbBSNone = 0;
inline constexpr int16_t vbFixedSingle = 1;
inline constexpr int16_t vbSizable = 2;
inline constexpr int16_t vbFixedDialog = 3;
inline constexpr int16_t vbFixedToolWindow = 4;
inline constexpr int16_t vbSizableToolWindow = 5;

// WindowState.
inline constexpr int16_t vbNormal = 0;
inline constexpr int16_t vbMinimized = 1;
inline constexpr int16_t vbMaximized = 2;

class Form : public Control {
 public:
  explicit Form(std::string name);
  ~Form() override;

  const std::string& Caption() const { return mCaption; }
  void SetCaption(std::string caption);
  int16_t BorderStyle() const { return mBorderStyle; }
  void SetBorderStyle(int16_t v) { mBorderStyle = v; }
  int16_t WindowState() const;
  void SetWindowState(int16_t v);
  const StdPicture& Icon() const { return mIcon; }
  void SetIcon(StdPicture v) { mIcon = v; }
  bool KeyPreview() const { return mKeyPreview; }
  void SetKeyPreview(bool v) { mKeyPreview = v; }

  // Resize runs when a loaded form changes its size.
  void SetWidth(Twips v) override;
  void SetHeight(Twips v) override;

  // The client area. The outer size is the client size plus the frame of the border style.
  Twips ScaleWidth() const;
  Twips ScaleHeight() const;
  void SetScaleWidth(Twips v);
  void SetScaleHeight(Twips v);

  bool IsLoaded() const { return mLoaded; }
  // True while the form runs its modal loop.
  bool IsModal() const { return mModal; }

  // Show loads the form first when it is not loaded. Modal: runs the nested loop until the form
  // is hidden or unloaded, playing the user's actions for it; error 400 when the form is already
  // shown modeless. Modeless: returns at once.
  void Show(int16_t modal = vbModeless, Form* owner = nullptr);
  void Hide();
  void SetVisible(bool v) override;
  // Asks the form to close as the close box of its frame does (QueryUnload with
  // vbFormControlMenu); false when an event procedure cancelled it.
  bool CloseBox();
  void Refresh() {}

  // Every control of the form in creation order, and lookup by name ("txtName", "cmd(2)"),
  // without regard to case; nullptr when there is none.
  const std::vector<Control*>& Controls() const { return mControls; }
  Control* FindControl(const std::string& qualifiedName) const;
  Control* ActiveControl() const { return mActiveControl; }
  Form* Owner() const { return mOwner; }

  // Shows a pop-up menu and lets the person choose one of its items, or of its sub-menus'
  // items; the chosen item's Click runs before PopupMenu returns, as in VB.
  void PopupMenu(Menu& menu);

  const char* WindowClass() const override { return "ThunderRT6FormDC"; }

  // A dialog that asks or tells the person something (an error report, a question) says it in
  // its own controls: the text as the person reads it, top to bottom, a field's label before its
  // value; and, once it is answered, the reply ("Yes", "Abort"). Both are empty for any other
  // form. The transcript prints the text when the form comes up and the reply when it goes, as
  // it prints a message box's prompt and answer.
  virtual std::string MessageText() const { return {}; }
  virtual std::string MessageReply() const { return {}; }

  // Form events. Cancel (ByRef) non-zero in QueryUnload or Unload keeps the form loaded.
  Event<> Initialize;
  Event<> Load;
  Event<> Activate;
  Event<> Deactivate;
  Event<> Resize;
  Event<int16_t& /*Cancel*/, int16_t /*UnloadMode*/> QueryUnload;
  Event<int16_t& /*Cancel*/> Unload;

 protected:
  // Connects an event to an event procedure of the derived form:
  //   On(btmOK.Click, &frmX::btmOK_Click);
  template <class F, class... Args>
  void On(Event<Args...>& event, void (F::*procedure)(Args...)) {
    F* self = static_cast<F*>(this);
    event.Connect([self, procedure](Args... args) { (self->*procedure)(args...); });
  }

 private:
  friend class Control;
  friend void ::forms::Load(Form& form);
  friend bool ::forms::Unload(Form& form);

  void Register(Control* control);
  void Unregister(Control* control);
  void MoveFocus(Control* control);
  void FocusFirst();
  void CreateWindows();
  void DestroyWindows();
  void DoLoad();
  bool DoUnload(int16_t mode);
  void RunModal();
  win::LRESULT ControlMessage(Control* control, win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                              win::LPARAM lParam);
  void KeyStateChanged(win::UINT msg, win::WPARAM vk);
  bool HoldsFocus() const;
  void GiveFocusBack(bool hadFocus);

  std::string mCaption;
  int16_t mBorderStyle = vbSizable;
  int16_t mWindowState = vbNormal;
  StdPicture mIcon;
  bool mKeyPreview = false;
  bool mInitialized = false;
  bool mLoaded = false;
  bool mModal = false;
  bool mShown = false;
  Form* mOwner = nullptr;
  // The window that had the focus when the form was shown; it gets it back when the form goes.
  win::HWND mFocusBefore = 0;
  Control* mActiveControl = nullptr;
  std::vector<Control*> mControls;
  win::WNDPROC mWndProc = 0;
  std::vector<win::WNDPROC> mControlProcs;
  int16_t mShift = 0;  // the shift keys held down, as the key events pass them
};

// The outer frame a border style adds around the client area, in twips.
Twips FrameWidth(int16_t borderStyle);
Twips FrameHeight(int16_t borderStyle);

}  // namespace forms
