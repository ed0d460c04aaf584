#pragma once
// What the builder dialogs are made of alike. Each is a fixed dialog with OK, Cancel and Help in
// a row at its foot, whose place on the screen comes back when it loads; its traced procedures
// Form_Load, Form_Unload, CheckField, btmOK_Click, the Cancel button's click and btmHelp_Click
// are written here once, and each dialog gives only its own statements to them.
//
// CodeBuilder is one of the four builders that write code into the active project: shown by the
// add-in object, with a coloured preview of the code; OK and Cancel close it through the add-in
// object's Hide procedure. The argument and enum member dialogs derive from BuilderDialog
// directly: their builder loads one afresh for every Add and reads the line it returns in its
// tag text.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/errors/traced.h"
#include "platform/forms/control.h"
#include "platform/forms/form.h"

namespace forms {
class ButtonPlus;
class ListBox;
class RichTextBox;
}  // namespace forms

namespace vbide {
class VBE;
}

namespace brevanto {

class CFontRestore;
class CFormRestore;
class IConnect;

namespace builders {

class BuilderDialog : public forms::Form {
 public:
  ~BuilderDialog() override;

  // The dialog's checks of what was typed, in its order; true when every check passes. OK goes
  // no further without it.
  bool CheckField();

 protected:
  // `object` names the form and every traced procedure of it; Help opens `helpPage`.
  BuilderDialog(const char* object, std::string caption, forms::Twips width, forms::Twips height,
                const char* helpPage);

  // OK, Cancel and Help in a row from (left, top), each 1,095 by 375 twips, 1,200 twips apart:
  // OK the default button, Cancel the cancel button. Their clicks run btmOK_Click, the Cancel
  // button's own <name>_Click and btmHelp_Click.
  void LayOutButtons(forms::ButtonPlus& ok, forms::ButtonPlus& cancel, forms::ButtonPlus& help,
                     forms::Twips left, forms::Twips top,
                     std::string_view cancelCaption = "Cancel");

  // What Form_Load makes ready after the window's place is restored, before the dialog's own
  // statements: nothing unless the kind of dialog says so.
  virtual void Prepare();
  // Form_Load's own statements.
  virtual void Loading(TracedProc& proc) = 0;
  // Form_Unload's statements.
  virtual void Unloading(TracedProc& proc) = 0;
  // CheckField's statements; Flow::Exit at the first check that refuses.
  virtual Flow Checking(TracedProc& proc) = 0;
  // What OK does once the fields passed, before the dialog closes; Flow::Exit keeps it open.
  virtual Flow Accepting(TracedProc& proc) = 0;
  // What Cancel does before the dialog closes; nothing unless the dialog says so.
  virtual void Cancelling(TracedProc& proc);
  // How OK and Cancel close the dialog: it hides, and the builder that opened it reads its tag
  // text and unloads it.
  virtual void Close();

  std::unique_ptr<CFormRestore> mFormRestore;

 private:
  void Form_Load();
  void Form_Unload(int16_t& Cancel);
  void btmOK_Click();
  void CancelClick();
  void btmHelp_Click();

  const char* mHelpPage;
  // btmCancel_Click, or the click of the Cancel button by its own name.
  std::string mCancelProc;
};

class CodeBuilder : public BuilderDialog {
 public:
  ~CodeBuilder() override;

  // Handed over by the Show procedure before the dialog is shown.
  vbide::VBE* VBInstance = nullptr;
  IConnect* mConnect = nullptr;

 protected:
  // `hide` is the add-in object's Hide procedure for this dialog.
  CodeBuilder(const char* object, std::string caption, forms::Twips width, forms::Twips height,
              const char* helpPage, void (IConnect::*hide)());

  // The preview box at the top: 6,855 twips wide and `height` high, read-only, with both
  // scroll bars.
  void LayOutPreview(forms::RichTextBox& preview, forms::Twips height);
  // The generated code shown in the preview.
  virtual void ShowPreview() = 0;
  // The preview shown again by the input event procedure `procName`, traced under that name;
  // PreviewOn gives that procedure to connect to the input's event.
  void Preview(const char* procName);
  std::function<void()> PreviewOn(const char* procName);

  // btmAdd_Click of a builder with a member list: `sub`, made afresh for this Add, is loaded
  // with an empty tag text, `prepare`d and shown modal over the builder; the line it returns in
  // its tag text goes to the end of `list`, selected, with the focus; then `sub` is unloaded and
  // `preview` runs.
  void AddMember(forms::Form& sub, forms::ListBox& list, Step prepare, Step preview);

  // What the dialog holds beyond its restorers, let go when it unloads.
  virtual void Release() {}

 private:
  // The font restorer on the add-in's settings, and the preview made ready with it. The
  // restorer is kept before it is initialised, so that the unload finds it even when a later
  // statement fails.
  void Prepare() final;
  // The one-tool-window flag goes off, the window's place is saved, then what the dialog holds
  // is let go.
  void Unloading(TracedProc& proc) final;
  // The add-in object's Hide procedure, which hides and unloads the dialog.
  void Close() final;

  forms::RichTextBox* mPreview = nullptr;
  std::unique_ptr<CFontRestore> mFontRestore;
  void (IConnect::*mHide)();
};

}  // namespace builders
}  // namespace brevanto
