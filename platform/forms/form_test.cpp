/*
 * Tests the headless VB forms: the Load / Show / Hide / Unload life cycle and its events, the
 * modal loop played from a queued user script, focus and tab order, window geometry in twips, the
 * transcript lines a form prints, and the message box, input box and pop-up menu answers. Each
 * test builds a form whose event procedures write to a log or its Tag, queues the user's actions
 * through User::Get(), then checks the log, the transcript, the window state or the ScriptError
 * raised. Scripts and answers are consumed in queue order, so a second modal Show needs a newly
 * queued script.
 */
#include "platform/forms/form.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/user.h"
#include "platform/vb/error.h"
#include "platform/win/message.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "testing/world.h"

namespace forms {
namespace {

// Each test gets its own window, clock and user harness objects, built before the test body and
// destroyed after it.
class FormsTest : public ::testing::Test {
 protected:
  testkit::FreshWindows mWindows;
  testkit::ManualClock mClock;
  testkit::FreshUser mUser;
};

// A small dialog in the shape of the add-in's own: an input, OK and Cancel, its answer left in
// its tag, and every event it sees written to a log.
class frmAsk : public Form {
 public:
  // The controls are constructed with this form as their parent, in declaration order, which is
  // also the order the error message at the ScriptError test lists them in.
  TextBox txtName{this, "txtName"};
  CommandButton btmOK{this, "btmOK"};
  CommandButton btmCancel{this, "btmCancel"};
  std::vector<std::string> log;
  // Copied into Cancel by Form_QueryUnload; any non-zero value keeps the form loaded against both
  // the close box and Unload in code.
  int16_t cancelUnload = 0;

  frmAsk() : Form("frmAsk") {
    SetCaption("Ask");
    // On casts this to frmAsk and binds each member procedure to its event; it must run in the
    // constructor so Load is wired before the first Show.
    On(Load, &frmAsk::Form_Load);
    On(Activate, &frmAsk::Form_Activate);
    On(QueryUnload, &frmAsk::Form_QueryUnload);
    On(Unload, &frmAsk::Form_Unload);
    On(btmOK.Click, &frmAsk::btmOK_Click);
    On(btmCancel.Click, &frmAsk::btmCancel_Click);
    On(txtName.Change, &frmAsk::txtName_Change);
    On(txtName.GotFocus, &frmAsk::txtName_GotFocus);
    On(txtName.LostFocus, &frmAsk::txtName_LostFocus);
  }

  void Form_Load() { log.push_back("Load"); }
  void Form_Activate() {
    log.push_back("Activate");
    // Sets the default answer each time the form activates; only btmOK_Click overwrites it, so a
    // Cancel or close-box exit leaves "CANCEL".
    SetTag("CANCEL");
  }
  void Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) {
    log.push_back("QueryUnload " + std::to_string(UnloadMode));
    Cancel = cancelUnload;
  }
  void Form_Unload(int16_t&) { log.push_back("Unload"); }
  void btmOK_Click() {
    log.push_back("OK");
    SetTag("OK:" + txtName.Text());
    // Hiding, not unloading, ends the modal loop while the form stays loaded, which the test
    // checks after Show returns.
    Hide();
  }
  void btmCancel_Click() { Hide(); }
  void txtName_Change() { log.push_back("Change " + txtName.Text()); }
  void txtName_GotFocus() { log.push_back("GotFocus txtName"); }
  void txtName_LostFocus() { log.push_back("LostFocus txtName"); }
};

TEST_F(FormsTest, ModalFormIsPlayedByItsScriptAndClosedByAButton) {
  TranscriptLog transcript;
  frmAsk form;
  // The form name is given in upper case and still matches frmAsk, so script lookup ignores case.
  User::Get().ForForm("FRMASK").Set("txtName", "Foo").Press("btmOK");

  form.Show(vbModal);

  EXPECT_EQ(form.Tag(), "OK:Foo");
  EXPECT_FALSE(form.Visible());
  EXPECT_TRUE(form.IsLoaded());
  // Load and Activate come before the first control gets the focus; the Set action raises Change,
  // and pressing OK moves the focus away, so LostFocus precedes the Click.
  EXPECT_EQ(form.log, (std::vector<std::string>{"Load", "Activate", "GotFocus txtName",
                                                "Change Foo", "LostFocus txtName", "OK"}));
  EXPECT_EQ(transcript.Lines(), (std::vector<std::string>{
                                    "form frmAsk shown modal \"Ask\"", "  frmAsk: set txtName Foo",
                                    "  frmAsk: press btmOK", "form frmAsk hidden"}));

  // The next showing needs a script of its own.
  EXPECT_THROW(form.Show(vbModal), ScriptError);
}

TEST_F(FormsTest, TheFocusGoesBackWhereItWasWhenTheFormGoes) {
  win::CreateParams params;
  params.className = "Editor";
  params.style = win::WS_VISIBLE;
  win::HWND editor = win::CreateWindowEx(params);
  win::SetFocus(editor);

  frmAsk form;
  User::Get().ForForm("frmAsk").Press("btmOK");
  form.Show(vbModal);
  // The modal showing took the focus from the editor window, and hiding the form handed it back.
  EXPECT_EQ(win::GetFocus(), editor) << "hidden by its button";

  form.Show(vbModeless);
  form.txtName.SetFocus();
  EXPECT_NE(win::GetFocus(), editor);
  Unload(form);
  EXPECT_EQ(win::GetFocus(), editor) << "unloaded while shown";

  // A form that does not hold the focus when it goes leaves it where it is.
  form.Show(vbModeless);
  win::HWND other = win::CreateWindowEx(params);
  // The focus moves to another window before Unload, so the form does not hold it and does not
  // restore the editor.
  win::SetFocus(other);
  Unload(form);
  EXPECT_EQ(win::GetFocus(), other);
}

TEST_F(FormsTest, FormWindowAndControlWindowsLiveWhileLoaded) {
  frmAsk form;
  // Before Load there is no window; the window and every control window exist only between Load
  // and Unload.
  EXPECT_EQ(form.hWnd(), 0);
  Load(form);
  ASSERT_NE(form.hWnd(), 0);
  EXPECT_EQ(win::GetClassName(form.hWnd()), "ThunderRT6FormDC");
  EXPECT_EQ(win::GetWindowText(form.hWnd()), "Ask");
  EXPECT_EQ(win::GetParent(form.txtName.hWnd()), form.hWnd());
  EXPECT_EQ(win::GetClassName(form.btmOK.hWnd()), "ThunderRT6CommandButton");
  const win::HWND hwnd = form.hWnd();
  EXPECT_TRUE(Unload(form));
  EXPECT_FALSE(win::IsWindow(hwnd));
  EXPECT_EQ(form.txtName.hWnd(), 0);
}

TEST_F(FormsTest, FormGeometryFollowsItsWindowWhenPlacementMovesIt) {
  frmAsk form;
  // Sets the geometry in twips before any window exists; Load creates the window from these
  // values.
  form.Move(1500, 600, 4500, 3000);
  Load(form);
  EXPECT_EQ(form.Left(), 1500);  // the window agrees: the twips stay as set
  win::RECT r;
  ASSERT_TRUE(win::GetWindowRect(form.hWnd(), &r));
  // At 15 twips per pixel, Left 1500 gives 100 pixels and Width 4500 gives 300 pixels.
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right - r.left, 300);

  // Moving the window in pixels feeds back into the twips: left 10 gives 150, top 20 gives 300,
  // width 400 gives 6000, and height 200 gives 3000, from which the sizable frame is taken for
  // ScaleHeight.
  win::MoveWindow(form.hWnd(), 10, 20, 400, 200);
  EXPECT_EQ(form.Left(), 150);
  EXPECT_EQ(form.Top(), 300);
  EXPECT_EQ(form.Width(), 6000);
  EXPECT_EQ(form.ScaleHeight(), 3000 - FrameHeight(vbSizable));
  // 450 twips is 30 pixels; only the top changes, the left stays at 10 and the width at 400
  // pixels.
  form.SetTop(450);  // keeps the rest of the window's rectangle
  ASSERT_TRUE(win::GetWindowRect(form.hWnd(), &r));
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 30);
  EXPECT_EQ(r.right - r.left, 400);
}

TEST_F(FormsTest, CloseBoxAsksQueryUnloadAndCancelKeepsTheForm) {
  frmAsk form;
  form.cancelUnload = 1;
  // The close box comes first and is refused by Cancel, then btmCancel hides the form so the loop
  // can end.
  User::Get().ForForm("frmAsk").Close().Press("btmCancel");
  form.Show(vbModal);
  // The close box was refused; Cancel then hid the form, which stays loaded.
  EXPECT_TRUE(form.IsLoaded());
  // The log holds Load, Activate, GotFocus txtName, then the close box's QueryUnload with
  // UnloadMode 0 (vbFormControlMenu).
  EXPECT_EQ(form.log[3], "QueryUnload 0");
  EXPECT_EQ(form.Tag(), "CANCEL");

  form.cancelUnload = 0;
  EXPECT_TRUE(Unload(form));
  EXPECT_EQ(form.log.back(), "Unload");
  // Unload in code raises QueryUnload with UnloadMode 1 (vbFormCode), then Unload.
  EXPECT_EQ(form.log[form.log.size() - 2], "QueryUnload 1");
  EXPECT_FALSE(form.IsLoaded());
}

TEST_F(FormsTest, CloseBoxEndsTheModalLoopByUnloading) {
  TranscriptLog transcript;
  frmAsk form;
  // With cancelUnload left at 0 the close box unloads the form, which also ends the modal loop.
  User::Get().ForForm("frmAsk").Close();
  form.Show(vbModal);
  EXPECT_FALSE(form.IsLoaded());
  EXPECT_EQ(transcript.Lines().back(), "form frmAsk unloaded");
}

// A dialog that tells the person something: the transcript prints what it says once its Activate
// has set it, and the reply it was closed with, whether a button hid it or the close box
// unloaded it. A form that says nothing prints as before.
TEST_F(FormsTest, ADialogsTextAndReplyArePrintedAsItComesAndGoes) {
  // Overrides the two message hooks so this form counts as a dialog: its text is the text box, its
  // reply is the Tag set by Activate.
  class frmTell : public frmAsk {
   public:
    std::string MessageText() const override { return txtName.Text(); }
    std::string MessageReply() const override { return Tag(); }
  };
  TranscriptLog transcript;
  frmTell form;
  // Connected after frmAsk's own Activate procedure, so the text is in place by the time the
  // transcript prints what the form says.
  form.Activate.Connect([&] { form.txtName.SetText("Line one\r\nLine two"); });
  User::Get().ForForm("frmAsk").Press("btmCancel");
  form.Show(vbModal);
  EXPECT_EQ(transcript.Lines(),
            (std::vector<std::string>{
                "form frmAsk shown modal \"Ask\"", "  frmAsk says \"Line one\\nLine two\"",
                "  frmAsk: press btmCancel", "form frmAsk hidden -> CANCEL"}));

  // The form was only hidden, so the second modal Show skips Load but runs Activate again and
  // prints the text again before the close box unloads it.
  User::Get().ForForm("frmAsk").Close();
  form.Show(vbModal);
  EXPECT_EQ(transcript.Lines().back(), "form frmAsk unloaded -> CANCEL");
  EXPECT_EQ(transcript.Lines()[transcript.Lines().size() - 3],
            "  frmAsk says \"Line one\\nLine two\"");
}

TEST_F(FormsTest, WmCloseSentToTheFormWindowGoesThroughQueryUnload) {
  frmAsk form;
  form.cancelUnload = 1;
  form.Show();
  // WM_CLOSE sent straight to the form window takes the same QueryUnload path as the close box, so
  // Cancel keeps both the form and its window.
  win::SendMessage(form.hWnd(), win::WM_CLOSE, 0, 0);
  EXPECT_TRUE(form.IsLoaded());
  EXPECT_TRUE(win::IsWindow(form.hWnd()));
}

TEST_F(FormsTest, UnscriptedOrUnfinishedModalFormsFailAtOnce) {
  frmAsk form;
  EXPECT_THROW(form.Show(vbModal), ScriptError);

  frmAsk second;
  // A script that runs out of actions while the form is still shown makes the modal loop throw
  // rather than wait; the error names the form.
  User::Get().ForForm("frmAsk").Set("txtName", "x");  // never closes it
  try {
    second.Show(vbModal);
    FAIL() << "the modal loop returned";
  } catch (const ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("frmAsk"), std::string::npos);
  }

  frmAsk third;
  // The first action hides the form and ends the loop; the action still queued is reported as an
  // error.
  User::Get().ForForm("frmAsk").Press("btmOK").Press("btmCancel");  // one action too many
  EXPECT_THROW(third.Show(vbModal), ScriptError);
}

TEST_F(FormsTest, ScriptErrorsNameTheControlAndTheScenarioLine) {
  frmAsk form;
  UserAction action;
  // Builds the action by hand to give it a scenario line number, which the error message quotes.
  action.kind = UserAction::Kind::Press;
  action.control = "btmMissing";
  action.line = 12;
  User::Get().QueueFormScript("frmAsk", {action});
  try {
    form.Show(vbModal);
    FAIL();
  } catch (const ScriptError& e) {
    // The expected message names the missing control and lists the form's controls whose names
    // share its prefix.
    EXPECT_EQ(std::string(e.what()),
              "line 12: form frmAsk has no control btmMissing; its btm controls: btmOK, btmCancel");
  }
}

TEST_F(FormsTest, DisabledOrHiddenControlsCannotBeUsed) {
  frmAsk form;
  form.btmOK.SetEnabled(false);
  // Pressing a disabled button is refused with a ScriptError instead of raising Click.
  User::Get().ForForm("frmAsk").Press("btmOK");
  EXPECT_THROW(form.Show(vbModal), ScriptError);
}

// A press on a disabled control says what the form needs done before it enables the control (or
// the frame that holds it), where the form tells it, and that something must be done where not.
TEST_F(FormsTest, ADisabledControlSaysWhatEnablesIt) {
  class frmFrame : public Form {
   public:
    Frame fraOptions{this, "fraOptions"};
    CommandButton btmApply{&fraOptions, "btmApply"};
    CommandButton btmOK{this, "btmOK"};
    frmFrame() : Form("frmFrame") {}
  };
  // Each case disables a control or its frame, presses a control, and gives the reason the error
  // must state.
  struct Case {
    std::function<void(frmFrame&)> disable;
    const char* control;
    const char* why;
  } cases[] = {
      {[](frmFrame& f) {
         f.btmOK.SetEnabled(false);
         f.btmOK.SetEnabledWhen("a name is typed into txtName");
       },
       "btmOK", "the form enables it when a name is typed into txtName"},
      {[](frmFrame& f) { f.btmOK.SetEnabled(false); }, "btmOK",
       "the form keeps it disabled until what it needs is done in it first"},
      {[](frmFrame& f) {
         f.fraOptions.SetEnabled(false);
         f.fraOptions.SetEnabledWhen("an option is chosen");
       },
       "btmApply", "the form enables the Frame fraOptions that holds it when an option is chosen"},
  };
  for (const Case& c : cases) {
    frmFrame form;
    c.disable(form);
    // Clears what the previous case queued or left unplayed after its throw, so each case plays
    // only its own script.
    User::Get().Reset();
    User::Get().ForForm("frmFrame").Press(c.control);
    try {
      form.Show(vbModal);
      ADD_FAILURE() << "no error for " << c.control;
    } catch (const ScriptError& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("control ") + c.control + " of form frmFrame is disabled: " + c.why);
    }
  }
}

TEST_F(FormsTest, UnloadedFormKeepsItsValuesAndIsNotReloadedByTouchingThem) {
  frmAsk form;
  Load(form);
  form.txtName.SetText("kept");
  ASSERT_TRUE(Unload(form));
  form.log.clear();

  form.SetCaption("Other");
  // Writing to a control of an unloaded form stores the value and still raises Change, but neither
  // reloads the form nor creates a window.
  form.txtName.SetText("changed");
  EXPECT_EQ(form.txtName.Text(), "changed");
  EXPECT_FALSE(form.IsLoaded());
  EXPECT_EQ(form.hWnd(), 0);
  EXPECT_EQ(form.log, std::vector<std::string>{"Change changed"});

  form.Show();
  EXPECT_TRUE(form.IsLoaded());
  // log[0] is the Change from while unloaded, so Load at index 1 shows Show ran Form_Load again.
  EXPECT_EQ(form.log[1], "Load");
}

TEST_F(FormsTest, ShowingModallyAFormAlreadyShownRaises400) {
  frmAsk form;
  form.Show();
  try {
    // The form is already shown modeless, so a modal Show raises VB error 400.
    form.Show(vbModal);
    FAIL();
  } catch (const vb::Error& e) {
    EXPECT_EQ(e.Number(), 400);
  }
}

TEST_F(FormsTest, FocusFollowsTabOrderAndRaisesLostFocusBeforeGotFocus) {
  frmAsk form;
  // Giving btmOK tab index 0 pushes txtName and btmCancel up by one each, and btmOK becomes the
  // first to get the focus.
  form.btmOK.SetTabIndex(0);  // before txtName now
  EXPECT_EQ(form.txtName.TabIndex(), 1);
  EXPECT_EQ(form.btmCancel.TabIndex(), 2);
  form.Show();
  EXPECT_EQ(form.ActiveControl(), &form.btmOK);
  EXPECT_EQ(win::GetFocus(), form.btmOK.hWnd());

  form.txtName.SetFocus();
  form.btmCancel.SetFocus();
  // btmOK got the focus first without logging, since only txtName's focus events are wired; moving
  // on to btmCancel raises LostFocus for txtName.
  EXPECT_EQ(form.log, (std::vector<std::string>{"Load", "Activate", "GotFocus txtName",
                                                "LostFocus txtName"}));

  form.txtName.SetVisible(false);
  try {
    form.txtName.SetFocus();
    FAIL();
  } catch (const vb::Error& e) {
    // Setting the focus on an invisible control raises VB error 5.
    EXPECT_EQ(e.Number(), 5);
  }
}

TEST_F(FormsTest, KeystrokesAndClicksBecomeControlEvents) {
  frmAsk form;
  std::vector<std::string> keys;
  form.txtName.KeyPress.Connect([&](int16_t& keyAscii) {
    keys.push_back(std::string(1, static_cast<char>(keyAscii)));
    // Setting KeyAscii to 0 drops the key, so x never reaches the text.
    if (keyAscii == 'x') keyAscii = 0;  // swallowed
  });
  // With KeyPreview on, the form's KeyDown sees each key before the control does, which puts "form
  // saw Shift+B" before "B" in the list.
  form.SetKeyPreview(true);
  form.KeyDown.Connect([&](int16_t& keyCode, int16_t shift) {
    if (keyCode == 'B' && shift == vbShiftMask) keys.push_back("form saw Shift+B");
  });
  form.Show();
  ASSERT_EQ(win::GetFocus(), form.txtName.hWnd());

  win::SendKeys("aBx{BACKSPACE}c", true);
  // a goes in, B goes in, x is swallowed, backspace removes B, and c goes in, leaving "ac".
  EXPECT_EQ(form.txtName.Text(), "ac");
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "form saw Shift+B", "B", "x", "\b", "c"}));

  form.log.clear();
  win::MouseClick(form.btmOK.hWnd(), 5, 5);
  // The click is only queued; DoEvents delivers it, moving the focus to btmOK (LostFocus for
  // txtName) before Click runs.
  win::DoEvents();
  EXPECT_EQ(form.log, (std::vector<std::string>{"LostFocus txtName", "OK"}));
  EXPECT_EQ(form.ActiveControl(), &form.btmOK);
}

// A form that arms a one-shot timer while it loads; the timer closes it.
class frmTimed : public Form {
 public:
  Label lblState{this, "lblState"};
  win::UINT_PTR timer = 0;

  frmTimed() : Form("frmTimed") { On(Load, &frmTimed::Form_Load); }
  void Form_Load() {
    // A 50 ms timer armed in Form_Load; the callback kills itself first so it fires only once,
    // then hides the form.
    timer = win::SetTimer(0, 0, 50, [this](win::HWND, win::UINT, win::UINT_PTR id, win::DWORD) {
      win::KillTimer(0, id);
      lblState.SetCaption("fired");
      Hide();
    });
  }
};

TEST_F(FormsTest, TimerArmedInFormLoadFiresDuringTheModalLoop) {
  frmTimed form;
  // Without a script the modal loop still runs until the timer's Hide ends it, so no ScriptError
  // is raised.
  form.Show(vbModal);  // no script: the timer ends the loop
  EXPECT_EQ(form.lblState.Caption(), "fired");
  EXPECT_FALSE(form.Visible());
}

TEST_F(FormsTest, ModelessFormReturnsAtOnceAndPlaysItsActionsWhenAsked) {
  frmAsk form;
  User::Get().ForForm("frmAsk").Set("txtName", "later").Press("btmOK");
  form.Show();
  EXPECT_TRUE(form.Visible());
  // A modeless Show returns at once and leaves the queued actions unplayed until PlayModeless.
  EXPECT_EQ(form.txtName.Text(), "");
  User::Get().PlayModeless();
  EXPECT_EQ(form.Tag(), "OK:later");
  EXPECT_FALSE(form.Visible());
}

// Message boxes answered from the queue; a box without an answer fails at once.
TEST_F(FormsTest, MessageBoxesTakeTheQueuedAnswers) {
  TranscriptLog transcript;
  struct Case {
    int32_t buttons;
    const char* reply;
    int32_t result;
  };
  const Case cases[] = {
      {vbOKOnly, "OK", vbOK},
      {vbOKOnly, "Cancel", vbOK},  // Esc on a lone OK button
      {vbYesNo + vbQuestion, "no", vbNo},
      {vbYesNoCancel + vbDefaultButton2, "Cancel", vbCancel},
      {vbAbortRetryIgnore + vbCritical, "Retry", vbRetry},
      {vbRetryCancel, "Retry", vbRetry},
      {vbOKCancel + vbExclamation, "OK", vbOK},
  };
  for (const Case& c : cases) {
    User::Get().Answer(c.reply);
    EXPECT_EQ(MsgBox("Go on?", c.buttons, "Title"), c.result) << c.reply;
  }
  // Entry 2 is the third case: the answer "no" is matched to the No button and printed as "No".
  EXPECT_EQ(transcript.Lines()[2], "msgbox \"Title\": \"Go on?\" -> No");
  EXPECT_EQ(transcript.Entries()[2].style, vbYesNo + vbQuestion);  // buttons and icon asked for

  User::Get().Answer("OK");
  // With no title given the box uses the application's default title, and CR LF in the prompt
  // prints as an escaped newline.
  MsgBox("Line one\r\nLine two");
  EXPECT_EQ(transcript.Lines().back(), "msgbox \"Brevanto\": \"Line one\\nLine two\" -> OK");

  try {
    MsgBox("Nobody\r\nanswers this long question in full", vbYesNo, "Title");
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_EQ(std::string(e.what()),
              "message box \"Title\": \"Nobody\\nanswers this long question in full\" (Yes, No) is "
              "waiting for an answer, but none is queued: put \"answer\" with Yes or No before the "
              "action that brings it up");
  }
  User::Get().Answer("Yes", 7);
  try {
    MsgBox("Only OK here", vbOKCancel);
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_EQ(std::string(e.what()),
              "line 7: message box \"Brevanto\": \"Only OK here\" (OK, Cancel): the answer \"Yes\" "
              "is not one of its buttons");
  }
  // A buttons value the box does not accept raises a VB error, not a ScriptError.
  EXPECT_THROW(MsgBox("Bad buttons", 6), vb::Error);
}

TEST_F(FormsTest, InputBoxReturnsTextDefaultOrEmptyForCancel) {
  // "typed" replaces the default, "OK" keeps the default, "Cancel" returns an empty string; a
  // fourth InputBox finds no answer.
  User::Get().Answer("typed").Answer("OK").Answer("Cancel");
  EXPECT_EQ(InputBox("Name?", "", "proposed"), "typed");
  EXPECT_EQ(InputBox("Name?", "", "proposed"), "proposed");
  EXPECT_EQ(InputBox("Name?", "", "proposed"), "");
  EXPECT_THROW(InputBox("Name?"), ScriptError);
}

// A form with a menu bar entry used as a pop-up menu.
class frmMenu : public Form {
 public:
  Menu mnuPopup{this, "mnuPopup"};
  Menu mnuOpen{&mnuPopup, "mnuOpen"};
  // A caption of "-" makes this item a separator.
  Menu mnuSep{&mnuPopup, "mnuSep"};
  Menu mnuDelete{&mnuPopup, "mnuDelete"};
  std::string chosen;

  frmMenu() : Form("frmMenu") {
    mnuPopup.SetCaption("Popup");
    mnuOpen.SetCaption("&Open");
    mnuSep.SetCaption("-");
    mnuDelete.SetCaption("&Delete");
    mnuOpen.Click.Connect([this] { chosen = "open"; });
    mnuDelete.Click.Connect([this] { chosen = "delete"; });
  }
};

TEST_F(FormsTest, PopupMenuRunsTheChosenItem) {
  frmMenu form;
  form.Show();
  // Items are chosen by caption without the ampersand; "Cancel" chooses nothing, and "Rename"
  // matches no item, so the third pop-up throws.
  User::Get().Answer("Delete").Answer("Cancel").Answer("Rename");
  form.PopupMenu(form.mnuPopup);
  EXPECT_EQ(form.chosen, "delete");
  form.chosen.clear();
  form.PopupMenu(form.mnuPopup);
  EXPECT_EQ(form.chosen, "");
  EXPECT_THROW(form.PopupMenu(form.mnuPopup), ScriptError);
}

TEST_F(FormsTest, UnplayedScriptsAndAnswersAreReported) {
  User::Get().ForForm("frmNever").Press("btmOK");
  User::Get().Answer("Yes").Answer("No");
  // Scripts are reported by form and count, answers by count and text in queue order.
  EXPECT_EQ(User::Get().Unplayed(),
            (std::vector<std::string>{"1 script(s) for form frmNever", "2 answer(s): Yes, No"}));
}

}  // namespace
}  // namespace forms
