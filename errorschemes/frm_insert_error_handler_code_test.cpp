#include "errorschemes/frm_insert_error_handler_code.h"

#include <gtest/gtest.h>

#include "core/os/app_settings.h"
#include "errorschemes/engine_variables.h"
#include "errorschemes/frm_remove_error_handler_code.h"
#include "testing/error_schemes_world.h"

namespace brevanto {
namespace {

using testing::Lines;

constexpr const char* kSection = "Settings\\Marlith\\frmInsertErrorHandlerCode";

class ErrorHandlerDialogTest : public testing::ErrorSchemesTest {
 protected:
  void SetUp() override {
    ErrorSchemesTest::SetUp();
    module = AddComponent(vbide::vbext_ct_StdModule, "Module1",
                          Lines({"Option Explicit", "Sub A()", "    x = 1", "End Sub"}));
  }

  // Sets the host's window first, then fills the IDE and host fields of whichever of the two
  // dialog types it is given; any other form keeps them unset.
  void Prepare(forms::Form& dialog, vbide::VBE* ide, IConnect* addin) {
    connect.window = &dialog;
    if (auto* insert = dynamic_cast<frmInsertErrorHandlerCode*>(&dialog)) {
      insert->VBInstance = ide;
      insert->mConnect = addin;
    } else if (auto* remove = dynamic_cast<frmRemoveErrorHandlerCode*>(&dialog)) {
      remove->VBInstance = ide;
      remove->mConnect = addin;
    }
  }

  static std::string Setting(const char* name) {
    return gAppSettings->GetSetting(kSection, name, "<none>").ToString();
  }

  std::shared_ptr<vbide::VBComponent> module;
  testing::RecordingConnect connect;
};

// A saved "plain" comes back as the list's "Plain", while a saved name the list lacks leaves
// ComModule empty. With the caret in A, the scope list offers method, component and project and
// shows the method, so the Module page (tab 1) is up with the Std preview. Picking the project
// (index 2) turns to the Summary page, and the component (index 1) turns back.
TEST_F(ErrorHandlerDialogTest, ScopesSchemesSavedChoicesAndPages) {
  gAppSettings->SaveSetting(kSection, "ComForm", "plain");
  gAppSettings->SaveSetting(kSection, "ComModule", "Deleted long ago");
  Caret(module, 3);
  frmInsertErrorHandlerCode dialog;
  Prepare(dialog, vbe.get(), &connect);
  forms::Load(dialog);

  ASSERT_EQ(dialog.ComInsertIN.ListCount(), 3);
  EXPECT_EQ(dialog.ComInsertIN.Text(), "Current Method    [A]");
  EXPECT_EQ(dialog.C1TTab1Tab2.CurrTab(), 1);
  EXPECT_EQ(dialog.ComCurrentScheme.ListCount(), 3);
  EXPECT_EQ(dialog.ComCurrentScheme.Text(), "Std");
  const std::string preview = dialog.RicPreView.Text();
  EXPECT_EQ(preview, dialog.GeneratorText("Std"));
  EXPECT_EQ(dialog.ComForm.Text(), "Plain");
  EXPECT_EQ(dialog.ComModule.Text(), "");
  EXPECT_TRUE(dialog.btmBegin.Enabled());

  dialog.ComInsertIN.SetListIndex(2);
  EXPECT_EQ(dialog.C1TTab1Tab2.CurrTab(), 0);
  dialog.ComInsertIN.SetListIndex(1);
  EXPECT_EQ(dialog.C1TTab1Tab2.CurrTab(), 1);

  // Cancel closes through the host and keeps the saved choices.
  dialog.ComForm.SetListIndex(0);
  dialog.btmCancel.Click();
  EXPECT_FALSE(dialog.IsLoaded());
  EXPECT_EQ(connect.calls, (std::vector<std::string>{"HideInsertErrorHandlerCode", "flag False"}));
  // ComForm was moved to index 0 before Cancel, yet the saved value is still "plain": Cancel does
  // not save the choices, while Begin does.
  EXPECT_EQ(Setting("ComForm"), "plain");
}

// GeneratorText needs neither IDE nor host, since this dialog is never prepared or loaded. The
// "Empty" scheme leaves a blank line after the declaration and another before End Sub. The plain
// blocks sit between marker lines indented by four spaces, and an unknown scheme name gives an
// empty string.
TEST_F(ErrorHandlerDialogTest, PreviewShowsTheSchemeOnTheSampleProcedure) {
  frmInsertErrorHandlerCode dialog;
  const std::string body =
      "    ' Your procedure code comes here, for example:\r\n"
      "100 If MsgBox(\"Say hello?\", vbYesNo) = vbYes Then\r\n"
      "110      MsgBox \"Thank you!\"\r\n"
      "    End If\r\n";
  const std::string declaration = "Public Sub Example(Param1 As Long, Param2 As String)\r\n";
  EXPECT_EQ(dialog.GeneratorText("Empty"), declaration + "\r\n" + body + "\r\nEnd Sub");
  EXPECT_EQ(dialog.GeneratorText("plain"),
            declaration + "    '<errHeader>\r\n'plain Module1\r\n    '</errHeader>\r\n" + body +
                "    '<errFooter>\r\n'end\r\n    '</errFooter>\r\nEnd Sub");
  EXPECT_EQ(dialog.GeneratorText("No such scheme"), "");
}

// A project run writes the chosen kind's scheme into Module1: its marker becomes the module's
// first line, and the statement loses its indentation. Both per-kind combos are saved, ComForm as
// the empty text it showed. The dialog is unloaded and the engine's preview pointer is left null.
TEST_F(ErrorHandlerDialogTest, BeginRunsOverTheProjectAndKeepsThePerKindChoices) {
  Caret(module, 3);
  frmInsertErrorHandlerCode dialog;
  Prepare(dialog, vbe.get(), &connect);
  forms::User::Get()
      .ForForm("frmInsertErrorHandlerCode")
      .Choose("ComInsertIN", "Current Project   [Project1]")
      .Choose("ComModule", "Plain")
      .Press("btmBegin");
  dialog.Show(forms::vbModal);

  EXPECT_EQ(Code(module), Lines({"'errMarker: Plain", "Option Explicit", "Sub A()", "'<errHeader>",
                                 "'plain Module1", "'</errHeader>", "", "x = 1", "'<errFooter>",
                                 "'end", "'</errFooter>", "End Sub"}));
  EXPECT_EQ(Setting("ComModule"), "Plain");
  EXPECT_EQ(Setting("ComForm"), "");
  EXPECT_FALSE(dialog.IsLoaded());
  EXPECT_EQ(connect.calls, (std::vector<std::string>{"HideInsertErrorHandlerCode", "flag False"}));
  EXPECT_EQ(mInsertErrorHandlerCode::PreviewRichTextBox, nullptr);
}

// The scope chosen decides what a run inserts, whichever page is shown: a method or component run
// inserts the current scheme, also with the Summary page chosen by hand.
TEST_F(ErrorHandlerDialogTest, AMethodRunInsertsTheCurrentSchemeWhicheverPageIsShown) {
  Caret(module, 3);
  frmInsertErrorHandlerCode dialog;
  Prepare(dialog, vbe.get(), &connect);
  forms::User::Get()
      .ForForm("frmInsertErrorHandlerCode")
      .Choose("ComCurrentScheme", "Plain")
      .Choose("C1TTab1Tab2", "&Summary")
      .Press("btmBegin");
  dialog.Show(forms::vbModal);

  // Unlike in the project run, the marker stands just above Sub A, after Option Explicit.
  EXPECT_EQ(Code(module), Lines({"Option Explicit", "'errMarker: Plain", "Sub A()", "'<errHeader>",
                                 "'plain Module1", "'</errHeader>", "", "x = 1", "'<errFooter>",
                                 "'end", "'</errFooter>", "End Sub"}));
}

// The editor is scripted to delete a scheme and close, and the deletion is confirmed with Yes; the
// dialog's scheme lists are then refilled, with two names each.
TEST_F(ErrorHandlerDialogTest, TheSchemeEditorOpenedFromTheDialogChangesItsLists) {
  frmInsertErrorHandlerCode dialog;
  Prepare(dialog, vbe.get(), &connect);
  forms::User::Get().ForForm("frmErrorHandlerScheme").Press("btmDelete").Close();
  forms::User::Get().Answer("Yes");
  forms::User::Get()
      .ForForm("frmInsertErrorHandlerCode")
      .Press("btmEditSchtmes")
      .Press("btmCancel");
  dialog.Show(forms::vbModal);

  EXPECT_EQ(dialog.ComCurrentScheme.ListCount(), 2);
  EXPECT_EQ(dialog.ComCurrentScheme.List(0), "Plain");
  EXPECT_EQ(dialog.ComActiveX.ListCount(), 2);
  // The editor's closing cleared the flag; the dialog set it again for itself.
  EXPECT_EQ(connect.calls, (std::vector<std::string>{"flag False", "flag True",
                                                     "HideInsertErrorHandlerCode", "flag False"}));
}

// The line number 10 shows whether the removal ran; the stale KeyComponentName set before Show
// shows that the run overwrites it.
TEST_F(ErrorHandlerDialogTest, RemoveDialogRunsOverTheChosenScope) {
  module->CodeModule()->ReplaceLine(3, "10 x = 1");
  frmRemoveErrorHandlerCode dialog;
  Prepare(dialog, vbe.get(), &connect);
  forms::User::Get().ForForm("frmRemoveErrorHandlerCode").Press("btmBegin");
  mInsertErrorHandlerCode::KeyComponentName = "stale";
  dialog.Show(forms::vbModal);

  EXPECT_EQ(Code(module), Lines({"Option Explicit", "Sub A()", "x = 1", "End Sub"}));
  EXPECT_EQ(mInsertErrorHandlerCode::KeyComponentName, "");  // no code window was active
  EXPECT_EQ(connect.calls, (std::vector<std::string>{"HideRemoveErrorHandlerCode", "flag False"}));

  // Without a project there is no scope and nothing to begin.
  vbe->VBProjects().Remove(project);
  frmRemoveErrorHandlerCode empty;
  Prepare(empty, vbe.get(), &connect);
  forms::Load(empty);
  EXPECT_EQ(empty.ComRemoveFrom.ListCount(), 0);
  EXPECT_FALSE(empty.btmBegin.Enabled());
  forms::Unload(empty);
}

// With the project gone, Begin meets an error and the error window is answered with Abort, yet the
// dialog still ends unloaded with the host's flag cleared.
TEST_F(ErrorHandlerDialogTest, AnAbandonedBeginStillClosesTheDialog) {
  frmInsertErrorHandlerCode dialog;
  Prepare(dialog, vbe.get(), &connect);
  forms::Load(dialog);
  vbe->VBProjects().Remove(project);
  forms::User::Get().ForForm("frmErrorMessage").Press("btnAbort");
  dialog.btmBegin.Click();
  EXPECT_FALSE(dialog.IsLoaded());
  EXPECT_FALSE(connect.flag);
}

}  // namespace
}  // namespace brevanto
