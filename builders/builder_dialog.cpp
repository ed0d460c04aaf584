/*
 * Builds the shared frame of every builder dialog: the constructor fixes caption, border and scale
 * and connects Load and Unload, and LayOutButtons places OK, Cancel and Help and connects their
 * clicks. Each event procedure runs as a TracedProc under the form's name and calls the virtual
 * steps a dialog supplies in a set order: restore, Prepare, Loading on load; CheckField,
 * Accepting, Close on OK; Cancelling, Close on Cancel. CodeBuilder adds the preview box, the font
 * restorer and the member Add procedure, and it closes through a member-function pointer on its
 * IConnect object rather than by Hide alone.
 */
#include "builders/builder_dialog.h"

#include "builders/builder_support.h"
#include "core/code/mglobals.h"
#include "core/connect_interface.h"
#include "core/os/app_settings.h"
#include "core/os/restore.h"
#include "platform/forms/controls.h"
#include "platform/forms/richtextbox.h"

namespace brevanto::builders {

namespace {

constexpr forms::Twips kButtonWidth = 1095;
constexpr forms::Twips kButtonHeight = 375;
// The step is the button width plus a gap of 105 twips, so with left 120 the buttons start at 120,
// 1,320 and 2,520.
constexpr forms::Twips kButtonStep = 1200;

}  // namespace

// ---- Every builder dialog ----------------------------------------------------------------------

BuilderDialog::BuilderDialog(const char* object, std::string caption, forms::Twips width,
                             forms::Twips height, const char* helpPage)
    : forms::Form(object), mHelpPage(helpPage) {
  // The scale set below is the client area that the derived dialog's layout coordinates are
  // measured in.
  SetCaption(std::move(caption));
  SetBorderStyle(forms::vbFixedDialog);
  SetScaleWidth(width);
  SetScaleHeight(height);
  On(Load, &BuilderDialog::Form_Load);
  On(Unload, &BuilderDialog::Form_Unload);
}

BuilderDialog::~BuilderDialog() = default;

void BuilderDialog::LayOutButtons(forms::ButtonPlus& ok, forms::ButtonPlus& cancel,
                                  forms::ButtonPlus& help, forms::Twips left, forms::Twips top,
                                  std::string_view cancelCaption) {
  ok.SetCaption("OK");
  ok.SetDefault(true);
  ok.Move(left, top, kButtonWidth, kButtonHeight);
  cancel.SetCaption(std::string(cancelCaption));
  cancel.SetCancel(true);
  cancel.Move(left + kButtonStep, top, kButtonWidth, kButtonHeight);
  help.SetCaption("Help");
  help.Move(left + 2 * kButtonStep, top, kButtonWidth, kButtonHeight);
  // The Cancel click is traced under the button's own name: a button named btmCancel gives
  // "btmCancel_Click", so each dialog's trace and errors show the procedure its form would have.
  mCancelProc = cancel.Name() + "_Click";
  On(ok.Click, &BuilderDialog::btmOK_Click);
  On(cancel.Click, &BuilderDialog::CancelClick);
  On(help.Click, &BuilderDialog::btmHelp_Click);
}

void BuilderDialog::Form_Load() {
  TracedProc proc(Name(), "Form_Load");
  // The window's place is restored first, so Prepare and Loading run on a form already at its
  // saved position. RestoreOnLoad is handed the restorer pointer itself, and CodeBuilder's
  // Unloading saves the position only when that pointer is set.
  proc.Run({
      [&] { CFormRestore::RestoreOnLoad(mFormRestore, *this); },
      [&] { Prepare(); },
      [&] { Loading(proc); },
  });
}

// The Cancel argument is never set here, so this handler never stops the unload.
void BuilderDialog::Form_Unload(int16_t& /*Cancel*/) {
  TracedProc proc(Name(), "Form_Unload");
  proc.Run([&] { Unloading(proc); });
}

bool BuilderDialog::CheckField() {
  bool passed = false;
  TracedProc proc(Name(), "CheckField");
  proc.Run({
      [&] { return Checking(proc); },
      [&] { passed = true; },
  });
  return passed;
}

void BuilderDialog::btmOK_Click() {
  TracedProc proc(Name(), "btmOK_Click");
  proc.Run({
      [&] { return CheckField() ? Flow::Next : Flow::Exit; },
      [&] { return Accepting(proc); },
      [&] { Close(); },
  });
}

void BuilderDialog::CancelClick() {
  TracedProc proc(Name(), mCancelProc);
  proc.Run({
      [&] { Cancelling(proc); },
      [&] { Close(); },
  });
}

void BuilderDialog::btmHelp_Click() {
  TracedProc proc(Name(), "btmHelp_Click");
  proc.Run([&] { mGlobals::RunHelpBrevantmar(mHelpPage); });
}

void BuilderDialog::Prepare() {}

void BuilderDialog::Cancelling(TracedProc& /*proc*/) {}

// Hiding alone leaves the form loaded so that its tag text can still be read by the builder that
// showed it.
void BuilderDialog::Close() {
  Hide();
}

// ---- The builders that write code --------------------------------------------------------------

CodeBuilder::CodeBuilder(const char* object, std::string caption, forms::Twips width,
                         forms::Twips height, const char* helpPage, void (IConnect::*hide)())
    : BuilderDialog(object, std::move(caption), width, height, helpPage), mHide(hide) {}

CodeBuilder::~CodeBuilder() = default;

void CodeBuilder::LayOutPreview(forms::RichTextBox& preview, forms::Twips height) {
  mPreview = &preview;
  // The preview is placed at 120 twips from the top and the left, the same margin as the usual
  // button row's left edge.
  preview.Move(120, 120, 6855, height);
  preview.SetLocked(true);
  preview.SetScrollBars(3);
}

// mPreview must already be set by LayOutPreview before the form loads, since this runs inside
// Form_Load.
void CodeBuilder::Prepare() {
  mFontRestore = std::make_unique<CFontRestore>();
  mFontRestore->Init(gAppSettings.get());
  // Generated lines are never wrapped at the preview's edge, and the preview shows the font the
  // settings dialog chose for the box's name.
  mPreview->SetRightMargin(mPreview->Width() * 6);
  // The font is applied after the right margin is set; ShowCodePreview later takes the charset
  // from this font.
  mFontRestore->GetFont(*mPreview);
}

void CodeBuilder::Preview(const char* procName) {
  TracedProc proc(Name(), procName);
  proc.Run([&] { ShowPreview(); });
}

std::function<void()> CodeBuilder::PreviewOn(const char* procName) {
  // Only the pointer is captured, so procName must outlive the returned function, as a string
  // literal does.
  return [this, procName] { Preview(procName); };
}

void CodeBuilder::AddMember(forms::Form& sub, forms::ListBox& list, Step prepare, Step preview) {
  std::string member;
  TracedProc proc(Name(), "btmAdd_Click");
  proc.Run({
      [&] {
        forms::Load(sub);
        // Emptying the tag before prepare means a sub-dialog closed by Cancel or its window's
        // close box hands back an empty line, which the step below skips.
        sub.SetTag("");
        prepare();
      },
      [&] { sub.Show(forms::vbModal, this); },
      [&] { member = sub.Tag(); },
      [&] {
        // This return leaves only this step: the sub-dialog is still unloaded and the preview
        // still runs.
        if (member.empty()) return;
        ListAdd(list, member);
        list.SetFocus();
      },
      [&] { forms::Unload(sub); },
      preview,
  });
}

void CodeBuilder::Unloading(TracedProc& proc) {
  proc.Do({
      [&] {
        // Each part is a separate statement of proc.Do, so a failure in one still lets the next
        // run; the position is saved before the restorer is reset below.
        if (mConnect != nullptr) mConnect->WindowsFormBrevantmar(false);
      },
      [&] {
        if (mFormRestore) mFormRestore->SavePosition(*this);
      },
      [&] {
        // Release runs before the restorers are let go, while the dialog's own holdings are still
        // valid.
        Release();
        mFontRestore.reset();
        mFormRestore.reset();
      },
  });
}

void CodeBuilder::Close() {
  (mConnect->*mHide)();
}

}  // namespace brevanto::builders
