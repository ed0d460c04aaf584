/*
 * Tests for naming::ItemAdded, which runs when a control is placed on a form, and ItemRenamed,
 * which runs when one is renamed, in a NamingTest world with a scripted user. Scripts for
 * frmAddControl or frmControlName are queued before the IDE action, because the modal dialog opens
 * and consumes them during that action. The checks cover the name and text offered, the name
 * written, the add-in's flag, refresh calls and message boxes. RenameTest adds a button with click
 * code before connecting, so renaming it shows the question; the code is rewritten on Yes and left
 * alone on No.
 */
#include "naming/control_events.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/forms/user.h"
#include "platform/system/services.h"
#include "platform/vb/strings.h"
#include "testing/naming_world.h"

namespace brevanto::testing {
namespace {

// Reads a property of the control as a string, such as its Name, Caption or Text.
std::string Text(const std::shared_ptr<vbide::VBControl>& control, const std::string& property) {
  return control->Properties().Item(property).Value().ToString();
}

class ControlEventsTest : public NamingTest {
 protected:
  void SetUp() override {
    NamingTest::SetUp();
    // Registered in SetUp, so mOpened records every form shown during a test, including those
    // shown before Connected().
    forms::User::Get().AddObserver(&mOpened);
  }

  // The dialog's two boxes as it opens, and whether the text box takes input.
  struct Offer {
    std::string text;
    std::string name;
    bool textEnabled = false;
    std::string textLabel;
  };
  Offer mOffer;
  // When frmAddControl opens, records the boxes as they are offered, before the script types into
  // them.
  Opened mOpened{[this](const std::string& form) {
                   // Needed only while the add dialog exists: other forms, and forms opened before
                   // connecting, are ignored.
                   if (form != "frmAddControl" || !mConnect || !mConnect->addDialog) return;
                   auto& dialog = *mConnect->addDialog;
                   mOffer = {dialog.txtText.Text(), dialog.txtName.Text(), dialog.txtText.Enabled(),
                             dialog.txtText.Tag()};
                 },
                 false};
};

// The offered name is the prefix from the personal database's ControlType row followed by the text
// box. When the row is disabled or deleted, the prefix falls back to the first three letters of
// the class name, as in "Com" for CommandButton and "Tim" for Timer. A Timer has no Caption or
// Text, so its text box is disabled and only the prefix is offered.
TEST_F(ControlEventsTest, ANewControlIsOfferedItsTypesPrefixAndTheTextTyped) {
  struct Case {
    const char* progId;
    const char* sql;  // run on the personal database before the control is placed
    Offer offer;
    const char* typed;  // into txtText, when it takes input
    const char* name;
    const char* property;  // the text property ItemAddedTag names, "" for none
  };
  const std::vector<Case> cases = {
      {"VB.CommandButton",
       "",
       {"Command1", "cmdCommand1", true, "Caption"},
       "Save",
       "cmdSave",
       "Caption"},
      {"VB.TextBox", "", {"Text1", "txtText1", true, "Text"}, "Name", "txtName", "Text"},
      {"VB.Timer", "", {"", "tmr", false, "Text"}, nullptr, "tmr", ""},
      {"VB.CommandButton",
       "UPDATE ControlType SET Enable = No WHERE Name = 'CommandButton'",
       {"Command1", "ComCommand1", true, "Caption"},
       "Quit",
       "ComQuit",
       "Caption"},
      {"VB.Timer",
       "DELETE FROM ControlType WHERE Name = 'Timer'",
       {"", "Tim", false, "Text"},
       nullptr,
       "Tim",
       ""},
      // Controls whose text property the file leaves out, or writes elsewhere, still have one
      // as they are placed, and so are offered their name after the prefix.
      {"VB.Data", "", {"Data1", "datData1", true, "Caption"}, "Orders", "datOrders", "Caption"},
      {"RichTextLib.RichTextBox",
       "",
       {"RichTextBox1", "RicRichTextBox1", true, "Text"},
       "Notes",
       "RicNotes",
       "Text"},
      {"MSMask.MaskEdBox",
       "",
       {"MaskEdBox1", "MasMaskEdBox1", true, "Text"},
       "Phone",
       "MasPhone",
       "Text"},
  };
  auto& connect = Connected();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.progId);
    // An empty sql string means the database is left as it is.
    if (*c.sql) PersonalSql(c.sql);
    auto script = forms::User::Get().ForForm("frmAddControl");
    if (c.typed) script.Set("txtText", c.typed);
    // Queued before Add, because the modal dialog is shown, and the script consumed, inside the
    // Add call.
    script.Press("btmOK");
    auto control = Controls().Add(c.progId);

    EXPECT_EQ(mOffer.text, c.offer.text);
    EXPECT_EQ(mOffer.name, c.offer.name);
    EXPECT_EQ(mOffer.textEnabled, c.offer.textEnabled);
    EXPECT_EQ(mOffer.textLabel, c.offer.textLabel);
    EXPECT_EQ(control->Name(), c.name);
    EXPECT_EQ(connect.tag, c.property);
    // Only cases with a text property have typed text to check, which also keeps a null typed
    // value out of the comparison.
    if (*c.property) {
      EXPECT_EQ(Text(control, c.property), c.typed);
    }
    EXPECT_FALSE(connect.flag);
    // The flag is cleared, and ShowAndRelease has unloaded the dialog and reset the pointer.
    EXPECT_FALSE(connect.addDialog);
  }
  // Each name written raised the IDE's rename notification while the flag was set: no offer to
  // rename code was shown.
  EXPECT_EQ(connect.renameOffers, 8);
  EXPECT_EQ(mOpened.forms, std::vector<std::string>(8, "frmAddControl"));
  // Every case was accepted with OK, and each acceptance refreshes the explorer once.
  EXPECT_EQ(connect.CallsOf("refresh"), std::vector<std::string>(8, "refresh True"));
  EXPECT_TRUE(TakeBoxes().empty());
}

// Five attempts with one dialog: empty, taken (compared case-insensitively), the new control's own
// IDE name, a name with a hyphen, and then a valid one. The four refusals are each answered by
// AnswerOk(4).
TEST_F(ControlEventsTest, TheDialogRefusesAnEmptyATakenAndAnImpossibleName) {
  Controls().Add("VB.CommandButton");  // Command1, before the add-in listens
  Connected();
  forms::User::Get()
      .ForForm("frmAddControl")
      .Set("txtName", "")
      .Press("btmOK")
      .Set("txtName", "COMMAND1")
      .Press("btmOK")
      .Set("txtName", "command2")  // the new control's own name
      .Press("btmOK")
      .Set("txtName", "cmd-Save")
      .Press("btmOK")
      .Set("txtName", "cmdSave")
      .Press("btmOK");
  AnswerOk(4);
  auto control = Controls().Add("VB.CommandButton");
  EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{
                             "It is required to fill in the filed: \"Name\"",
                             "The name of the control: \"COMMAND1\" is already in use on the form",
                             "The name of the control: \"command2\" is already in use on the form",
                             "Impossible symbols in the field: \"Name\"  \"\"",
                         }));
  EXPECT_EQ(control->Name(), "cmdSave");
}

// The three scripts are consumed one per Add, in order. The first control becomes cmdSave, which
// frees the IDE name Command1 for the second control.
TEST_F(ControlEventsTest, CancelAndTheCloseBoxKeepTheIDEsName) {
  auto& connect = Connected();
  forms::User::Get().ForForm("frmAddControl").Set("txtText", "Save").Press("btmOK");
  forms::User::Get().ForForm("frmAddControl").Set("txtText", "Quit").Close();
  forms::User::Get().ForForm("frmAddControl").Set("txtText", "Help").Press("btmCansel");
  auto saved = Controls().Add("VB.CommandButton");
  auto closed = Controls().Add("VB.CommandButton");
  auto cancelled = Controls().Add("VB.CommandButton");
  EXPECT_EQ(saved->Name(), "cmdSave");
  EXPECT_EQ(closed->Name(), "Command1");
  EXPECT_EQ(Text(closed, "Caption"), "Command1");
  EXPECT_EQ(cancelled->Name(), "Command2");
  EXPECT_EQ(Text(cancelled, "Caption"), "Command2");
  // kReturnCancel: the last dialog, ended with btmCansel, answered Cancel, as the close box did
  // before it.
  EXPECT_EQ(connect.returnOkCancel, 2);
  // Only the accepted dialog refreshes the explorer.
  EXPECT_EQ(connect.CallsOf("refresh").size(), 1u);
  EXPECT_FALSE(connect.flag);
}

// "Standards" opens the settings on the control types and leaves the prefix offered as it is;
// "Help" opens the naming topic.
TEST_F(ControlEventsTest, StandardsAndHelpKeepTheDialogAndItsOffer) {
  auto& connect = Connected();
  // Clears the journal, so that Help's opening of the topic is the only entry.
  sys::ClearJournal();
  forms::User::Get()
      .ForForm("frmAddControl")
      .Press("btmStandards")
      .Press("btmHelp")
      .Set("txtText", "Save")
      .Press("btmOK");
  auto control = Controls().Add("VB.CommandButton");
  EXPECT_EQ(connect.CallsOf("ShowSettings"), std::vector<std::string>{"ShowSettings Control Type"});
  ASSERT_EQ(sys::Journal().size(), 1u);
  EXPECT_EQ(sys::Journal()[0].detail, "Controls.htm");
  EXPECT_EQ(control->Name(), "cmdSave");
}

TEST_F(ControlEventsTest, AControlPlacedWhileAToolWindowIsOpenKeepsItsName) {
  auto& connect = Connected();
  // With the flag already set, ItemAdded leaves at its first step: no dialog opens, and the flag
  // is not cleared, because this call did not set it.
  connect.flag = true;
  auto control = Controls().Add("VB.CommandButton");
  EXPECT_EQ(control->Name(), "Command1");
  EXPECT_TRUE(mOpened.forms.empty());
  EXPECT_TRUE(connect.flag);
}

// The names taken are those of the form that receives the control, whatever the IDE selected.
TEST_F(ControlEventsTest, ATakenNameIsLookedForOnTheControlsOwnForm) {
  // mForm gets cmdSave before connecting. The control then goes on a second form while mForm stays
  // selected in the IDE.
  Controls().Add("VB.CommandButton")->Properties().Item("Name").SetValue("cmdSave");
  auto other = mProject->VBComponents().Add(vbide::vbext_ct_VBForm);
  mVbe->SetSelectedVBComponent(mForm);
  Connected();
  forms::User::Get().ForForm("frmAddControl").Set("txtText", "Save").Press("btmOK");
  auto onOther = Controls(other).Add("VB.CommandButton");
  // cmdSave is free on the other form, so it is accepted there even though the selected form
  // already uses it.
  EXPECT_EQ(onOther->Name(), "cmdSave");
  EXPECT_EQ(mConnect->addDialog, nullptr);

  forms::User::Get()
      .ForForm("frmAddControl")
      .Set("txtText", "Save")
      .Press("btmOK")
      .Set("txtText", "Save2")
      .Press("btmOK");
  AnswerOk();
  // The selection now points at the other form, yet the check still finds cmdSave on mForm, which
  // receives the control.
  mVbe->SetSelectedVBComponent(other);
  auto onForm = Controls().Add("VB.CommandButton");
  EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"The name of the control: \"cmdSave\" is "
                                                   "already in use on the form"}));
  EXPECT_EQ(onForm->Name(), "cmdSave2");
}

TEST_F(ControlEventsTest, ANameTheIDERefusesIsReportedAndTheRestIsDone) {
  auto& connect = Connected();
  forms::User::Get()
      .ForForm("frmAddControl")
      .Set("txtText", "Go")
      .Set("txtName", "2Go")
      .Press("btmOK");
  // The dialog accepts "2Go", but the IDE refuses it as a Name. The error box reports the failing
  // procedure and is answered with OK.
  AnswerOk();
  auto control = Controls().Add("VB.CommandButton");
  const auto boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].starts_with(
      "Invalid property value\r\nin Brevantok.Connect.ctrBrevantmarEvents_ItemAdded at line "))
      << boxes[0];
  EXPECT_EQ(control->Name(), "Command1");
  // The steps after the failed one still run: the caption is written, the flag is cleared and the
  // explorer refreshed.
  EXPECT_EQ(Text(control, "Caption"), "Go");
  EXPECT_FALSE(connect.flag);
  EXPECT_EQ(connect.CallsOf("refresh"), std::vector<std::string>{"refresh True"});
}

// -- Renaming --------------------------------------------------------------------------------

class RenameTest : public ControlEventsTest {
 protected:
  // Code that refers to Command1 both in an event procedure's name and through Me, so a rename
  // must rewrite both places.
  static constexpr const char* kCode =
      "Private Sub Command1_Click()\r\n"
      "    Me.Command1.Caption = \"Done\"\r\n"
      "End Sub";

  void SetUp() override {
    ControlEventsTest::SetUp();
    // The button is added before Connected(), so no add dialog runs and it keeps the IDE name
    // Command1.
    mButton = Controls().Add("VB.CommandButton");
    SetCode(mForm, kCode);
  }

  void RenameButton(const std::string& newName) {
    // Setting Name makes the IDE raise the rename notification that ItemRenamed handles.
    mButton->Properties().Item("Name").SetValue(newName);
  }

  std::shared_ptr<vbide::VBControl> mButton;
};

TEST_F(RenameTest, YesRenamesTheEventProceduresOfTheControl) {
  auto& connect = Connected();
  std::string oldShown, newShown;
  // Reads both labels while the dialog is shown; after it closes, the dialog has been released.
  Opened look([&](const std::string& form) {
    if (form != "frmControlName") return;
    oldShown = connect.renameDialog->lblOldName.Caption();
    newShown = connect.renameDialog->lblNewName.Caption();
  });
  forms::User::Get().ForForm("frmControlName").Press("btmYes");
  RenameButton("cmdOK");
  EXPECT_EQ(oldShown, "Command1");
  EXPECT_EQ(newShown, "cmdOK");
  EXPECT_EQ(Code(mForm),
            "Private Sub cmdOK_Click()\r\n"
            "    Me.cmdOK.Caption = \"Done\"\r\n"
            "End Sub");
  EXPECT_FALSE(connect.flag);
  EXPECT_EQ(connect.CallsOf("refresh"), std::vector<std::string>{"refresh True"});
  EXPECT_FALSE(connect.renameDialog);
}

TEST_F(RenameTest, NoOrAnOpenToolWindowLeaveTheCodeAlone) {
  auto& connect = Connected();
  forms::User::Get().ForForm("frmControlName").Press("btmNo");
  RenameButton("cmdOK");
  EXPECT_EQ(Code(mForm), kCode);
  // On No the code module is not even marked changed.
  EXPECT_FALSE(mForm->CodeModule()->Dirty());
  EXPECT_EQ(connect.CallsOf("refresh"), std::vector<std::string>{"refresh True"});
  EXPECT_FALSE(connect.flag);

  // With the flag set, no question is shown: mOpened still lists only the first dialog.
  connect.flag = true;
  RenameButton("cmdCancel");
  EXPECT_EQ(Code(mForm), kCode);
  EXPECT_EQ(mOpened.forms, std::vector<std::string>{"frmControlName"});
  EXPECT_TRUE(connect.flag);
}

// The question with both names and the person's reply are in the transcript, as a message box's
// are.
TEST_F(RenameTest, TheQuestionAndTheReplyAreInTheTranscript) {
  Connected();
  struct Case {
    const char* button;
    const char* oldName;
    const char* newName;
    const char* reply;
  } cases[] = {{"btmYes", "Command1", "cmdOK", "Yes"}, {"btmNo", "cmdOK", "cmdGo", "No"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    forms::TranscriptLog transcript;
    forms::User::Get().ForForm("frmControlName").Press(c.button);
    RenameButton(c.newName);
    EXPECT_EQ(transcript.Lines(),
              (std::vector<std::string>{"form frmControlName shown modal \"Control Name  Change\"",
                                        std::string("  frmControlName says \"Old Name: ") +
                                            c.oldName + "\\nNew Name: " + c.newName +
                                            "\\nUpdate code to reflect the new control name?\"",
                                        std::string("  frmControlName: press ") + c.button,
                                        std::string("form frmControlName hidden -> ") + c.reply,
                                        "form frmControlName unloaded"}));
  }
}

// Two projects of a group each have a Form1 with a Command1: the code that follows the rename is
// that of the form whose control was renamed, whichever project is active.
TEST_F(RenameTest, TheCodeRewrittenIsThatOfTheControlsOwnForm) {
  auto second = mVbe->VBProjects().Add(vbide::vbext_pt_StandardExe);
  auto secondForm = second->VBComponents().Add(vbide::vbext_ct_VBForm);
  // Both forms are named alike, so a lookup by form name alone could not tell them apart.
  ASSERT_EQ(secondForm->Name(), mForm->Name());
  auto secondButton = Controls(secondForm).Add("VB.CommandButton");
  SetCode(secondForm, kCode);
  // The first project is the active one, although the renamed control belongs to the second
  // project.
  mVbe->SetActiveVBProject(mProject);
  auto& connect = Connected();

  forms::User::Get().ForForm("frmControlName").Press("btmYes");
  secondButton->Properties().Item("Name").SetValue("cmdOK");
  EXPECT_EQ(Code(mForm), kCode);
  EXPECT_EQ(Code(secondForm), vb::Replace(kCode, "Command1", "cmdOK"));

  // Told only the form's name, the dialog takes the active project's Form1 only when the control
  // of the new name is on it: here it is not, and the code stays as it is.
  forms::User::Get().ForForm("frmControlName").Press("btmYes");
  forms::User::Get().ForForm("frmErrorMessage").Press("btnIgnore");
  // Called with only the form's name, no component and index -1. The active project's Form1 has no
  // cmdOK, so its code stays as it is.
  naming::ShowControlName(connect, connect.renameDialog, "Command1", "cmdOK", "Form1", nullptr, -1);
  EXPECT_EQ(Code(mForm), kCode);
  EXPECT_FALSE(mForm->CodeModule()->Dirty());
  // The queued frmErrorMessage script was consumed: an error form was shown during the call and
  // ignored, and nothing was rewritten.
  EXPECT_EQ(forms::User::Get().PendingScripts("frmErrorMessage"), 0u);
}

}  // namespace
}  // namespace brevanto::testing
