/*
 * Tests the scheme editor by playing scripted user actions on it against a test world seeded with
 * the schemes Std, Plain and Empty, then reading back the personal database, the message
 * transcript and the settings. Each test queues a script for the editor form and answers for its
 * input and message boxes, then shows the editor modally; the script's Close ends that Show. The
 * fixture hands the editor an IdeConnect whose VBInstance is the world's IDE, so that renames and
 * deletes reach the markers in the open projects' code.
 */
#include "errorschemes/frm_error_handler_scheme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "core/errors/globals.h"
#include "core/os/app_settings.h"
#include "errorschemes/error_handler_runs.h"
#include "platform/forms/richtextbox.h"
#include "storage/sql_error_handler.h"
#include "testing/error_schemes_world.h"
#include "testing/failing_disk.h"

namespace brevanto {
namespace {

using testing::Lines;

// The add-in object with the IDE whose projects the editor's renames reach.
class IdeConnect : public testing::RecordingConnect {
 public:
  vbide::VBE* ide = nullptr;
  // The editor finds the IDE only through this override; SetUp points it at the world's IDE.
  vbide::VBE* VBInstance() const override { return ide; }
};

class SchemeEditorTest : public testing::ErrorSchemesTest {
 protected:
  void SetUp() override {
    ErrorSchemesTest::SetUp();
    // Runs after the base SetUp, which provides vbe; each test's editor gets this connect before
    // it is shown.
    connect.ide = vbe.get();
    editor.mConnect = &connect;
  }

  // The editor's script is looked up by form name and played once the form is shown.
  forms::FormScript Script() { return forms::User::Get().ForForm("frmErrorHandlerScheme"); }

  // A fresh CSQLErrorHandler reads the stored names in table order; empty entries are skipped.
  static std::vector<std::string> Names() {
    CSQLErrorHandler schemes;
    std::vector<std::string> names;
    const vb::Variant list = schemes.GetListNameError();
    const vb::Array& items = list.GetArray();
    for (int32_t i = items.LBound(); i <= items.UBound(); ++i) {
      if (!items(i).IsEmpty()) names.push_back(items(i).ToString());
    }
    return names;
  }

  // The columns the tests read: 1 header RTF, 2 footer RTF, 3 insert line, 4 base number, 5 step,
  // 6 change on, 7 label name.
  static vb::Array Record(const std::string& name) {
    CSQLErrorHandler schemes;
    return schemes.GetRecordTable(name).GetArray();
  }

  // A throwaway box turns stored RTF into plain text; Null gives an empty string.
  static std::string Plain(const vb::Variant& rtf) {
    forms::RichTextBox box(nullptr, "box");
    box.SetTextRTF(rtf.IsNull() ? "" : rtf.ToString());
    return box.Text();
  }

  // Only message boxes count here; input boxes answered through User::Answer do not appear.
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const forms::TranscriptEntry& e : log.Entries()) {
      if (e.kind == forms::TranscriptEntry::Kind::MessageBox) texts.push_back(e.text);
    }
    return texts;
  }

  IdeConnect connect;
  forms::TranscriptLog log;
  frmErrorHandlerScheme editor;
};

TEST_F(SchemeEditorTest, OpensOnTheFirstSchemeOfTheList) {
  forms::Load(editor);
  // Four rows: the header row plus the three seeded schemes.
  ASSERT_EQ(editor.VSFErrorHandler.Rows(), 4);
  EXPECT_EQ(editor.VSFErrorHandler.TextMatrix(0, 1), "Name Error");
  EXPECT_EQ(editor.VSFErrorHandler.TextMatrix(1, 1), "Std");
  EXPECT_EQ(editor.VSFErrorHandler.TextMatrix(3, 1), "Empty");
  EXPECT_EQ(editor.RicHeader.Text(), "On Error GoTo {ComponentName}_{MemberName}_Err");
  EXPECT_EQ(editor.chkInsertLine.Value(), forms::vbChecked);
  EXPECT_EQ(editor.txtBaseNumber.Text(), "10");
  EXPECT_TRUE(editor.txtStep.Enabled());
  EXPECT_EQ(editor.txtLabelName.Text(), "{ComponentName}_{MemberName}_Err");
  EXPECT_FALSE(editor.btmStandard.Enabled());
  EXPECT_FALSE(editor.btmPaste.Enabled());
  ASSERT_EQ(editor.btmStandard.DropdownItems().size(), 10u);
  EXPECT_EQ(editor.btmStandard.DropdownItems()[3].Key, "MEMBERTYPE");

  // A scheme without header, footer or label shows empty boxes; showing writes nothing.
  editor.VSFErrorHandler.SetRow(3);
  // Row 3 is the scheme Empty, so every field shows empty and the numbering boxes are disabled.
  EXPECT_EQ(editor.RicHeader.Text(), "");
  EXPECT_EQ(editor.chkInsertLine.Value(), forms::vbUnchecked);
  EXPECT_FALSE(editor.txtBaseNumber.Enabled());
  EXPECT_FALSE(editor.txtLabelName.Enabled());
  // Std still has base number 10: moving to another scheme writes nothing.
  EXPECT_EQ(Record("Std")(4).ToLong(), 10);
  forms::Unload(editor);
  // Unloading makes a single call on the connect.
  EXPECT_EQ(connect.calls, std::vector<std::string>{"flag False"});
}

// With every scheme deleted, the checks and text typed by the script reach no row, and the table
// stays empty.
TEST_F(SchemeEditorTest, AnEmptyTableShowsTheHeaderRowAndSavesNothing) {
  {
    CSQLErrorHandler schemes;
    for (const char* name : {"Std", "Plain", "Empty"}) schemes.DeleteRecord(name);
  }
  // Before the form loads, the label box is already disabled.
  EXPECT_FALSE(editor.txtLabelName.Enabled());
  Script().Check("chkChangeOn", 1).Set("txtLabelName", "x").Check("chkInsertLine", 1).Close();
  editor.Show(forms::vbModal);
  EXPECT_EQ(editor.VSFErrorHandler.Rows(), 1);
  EXPECT_EQ(editor.txtStep.Text(), "0");
  CSQLErrorHandler schemes;
  EXPECT_TRUE(schemes.GetTable().IsNull());
}

TEST_F(SchemeEditorTest, AddRenameCopyAndDeleteKeepNamesUnique) {
  // Add asks for a name; the first rename clashes with New1 whatever the case, the second differs
  // from its own row only in case.
  Script()
      .Press("btmAdd")
      .Cell("VSFErrorHandler", 2, 1, "new1")
      .Cell("VSFErrorHandler", 2, 1, "PLAIN")
      .Select("VSFErrorHandler", 1)
      .Press("btmDup")
      .Select("VSFErrorHandler", 3)
      .Press("btmDelete")
      .Close();
  auto& user = forms::User::Get();
  // The first answer is refused as a duplicate regardless of case; the padded answer is stored
  // trimmed as New1.
  user.Answer("std").Answer("OK").Answer("  New1  ");  // a taken name is asked again
  user.Answer("OK");                                   // the rename to a taken name
  user.Answer("Yes").Answer("Yes");                    // copy, delete
  editor.Show(forms::vbModal);

  // The copy is appended after New1; Empty, row 3, is gone.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Std", "PLAIN", "New1", "Copy Std"}));
  const std::vector<std::string> messages = Messages();
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0], "Duplicating the names in the table. Name \"std\"");
  EXPECT_EQ(messages[1], "Duplicating the names in the table. Name \"Plain\"");
  EXPECT_EQ(messages[2], "Are you sure that you want to copy the record 'Std' ?");
  EXPECT_EQ(messages[3], "Are you sure that you want to delete the record 'Empty' ?");

  // The copy takes every column of Std.
  const vb::Array copy = Record("Copy Std");
  EXPECT_EQ(Plain(copy(1)), "On Error GoTo {ComponentName}_{MemberName}_Err");
  EXPECT_TRUE(copy(3).ToBoolean());
  EXPECT_EQ(copy(4).ToLong(), 10);
  EXPECT_EQ(copy(5).ToLong(), 10);
  EXPECT_TRUE(copy(6).ToBoolean());
  EXPECT_EQ(copy(7).ToString(), "{ComponentName}_{MemberName}_Err");
  // The new scheme got the reset fields when the window closed on it.
  const vb::Array added = Record("New1");
  EXPECT_FALSE(added(3).ToBoolean());
  EXPECT_EQ(added(4).ToLong(), 0);
}

// A name longer than the table's column is refused as a taken one is: Add asks again, a rename
// gives the row its name back, Dup makes no copy whose name would be too long. A name as long as
// the column is taken.
TEST_F(SchemeEditorTest, ANameLongerThanItsColumnIsRefusedWithAMessage) {
  // Fifty characters fit the column, fifty-one do not.
  const std::string longest(50, 'n');
  const std::string tooLong(51, 'x');
  // The rename of Std to 52 characters is refused; Dup of the 50-character row would need "Copy "
  // plus 50 = 55 characters.
  Script()
      .Press("btmAdd")
      .Cell("VSFErrorHandler", 1, 1, tooLong + "y")
      .Select("VSFErrorHandler", 4)
      .Press("btmDup")
      .Close();
  auto& user = forms::User::Get();
  user.Answer(tooLong).Answer("OK").Answer(longest);  // asked again
  user.Answer("OK");                                  // the rename
  user.Answer("Yes").Answer("OK");                    // the copy, "Copy " and the name
  editor.Show(forms::vbModal);

  EXPECT_EQ(Names(), (std::vector<std::string>{"Std", "Plain", "Empty", longest}));
  // Header row plus Std, Plain, Empty and the 50-character scheme.
  EXPECT_EQ(editor.VSFErrorHandler.Rows(), 5);
  EXPECT_EQ(editor.VSFErrorHandler.TextMatrix(1, 1), "Std");
  const std::string message =
      "The name in the field: \"Name Error\" is longer than 50 characters. Shorten it.";
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{
                message, message,
                "Are you sure that you want to copy the record '" + longest + "' ?", message}));
}

// A new name reaches the markers of the open projects and the insert dialog's choices per kind
// that named the scheme, so that the next insertion keeps the procedures' handlers; after a
// delete the editor says what named the scheme, and the choices per kind name none.
TEST_F(SchemeEditorTest, WhatNamedASchemeFollowsItsRenameAndADeleteSaysWhatNamedIt) {
  // Two markers name Plain in different case and one indented; the marker Skip names no stored
  // scheme.
  auto module = AddComponent(vbide::vbext_ct_StdModule, "Module1",
                             Lines({"'errMarker: Plain", "Option Explicit", "  'ERRMARKER: plain",
                                    "Sub A()", "    x = 1", "End Sub", "'errMarker: Std", "Sub B()",
                                    "End Sub", "'errMarker: Skip", "Sub C()", "End Sub"}));
  // ComClass names Plain in other case, so matching saved choices must ignore case for it to
  // follow the rename.
  const char* const section = "Settings\\Marlith\\frmInsertErrorHandlerCode";
  gAppSettings->SaveSetting(section, "ComModule", "Plain");
  gAppSettings->SaveSetting(section, "ComClass", "PLAIN");
  gAppSettings->SaveSetting(section, "ComForm", "Std");
  namespace engine = mInsertErrorHandlerCode;
  // A first insertion gives the procedures handlers of their marked schemes.
  engine::RunInsertErrorHandlerCode(project->VBComponents(), Scope{ScopeKind::Project, "Project1"},
                                    "");
  const std::string handled = Code(module);
  ASSERT_NE(handled.find("'plain Module1"), std::string::npos) << handled;

  Script()
      .Cell("VSFErrorHandler", 2, 1, "Simple")
      .Select("VSFErrorHandler", 1)
      .Press("btmDelete")
      .Close();
  // Yes confirms deleting Std; OK dismisses the report about what named it.
  forms::User::Get().Answer("Yes").Answer("OK");
  editor.Show(forms::vbModal);

  std::string renamed = handled;
  // Only the two Plain markers change: each keeps its text up to and including ": " and gets the
  // new name; for the indented one find(':') + 2 keeps "  'ERRMARKER: ".
  for (const char* marker : {"'errMarker: Plain", "  'ERRMARKER: plain"}) {
    const std::string prefix(marker, std::string_view(marker).find(':') + 2);
    renamed.replace(renamed.find(marker), std::string_view(marker).size(), prefix + "Simple");
  }
  EXPECT_EQ(Code(module), renamed);
  EXPECT_EQ(gAppSettings->GetSetting(section, "ComModule", "").ToString(), "Simple");
  EXPECT_EQ(gAppSettings->GetSetting(section, "ComClass", "").ToString(), "Simple");
  // The default "x" tells an empty stored value from a missing key.
  EXPECT_EQ(gAppSettings->GetSetting(section, "ComForm", "x").ToString(), "");
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "Are you sure that you want to delete the record 'Std' ?",
                            "The scheme \"Std\" is deleted.\r\nMarked for it in the open "
                            "projects: Module1.B. An insertion leaves them as they are until they "
                            "are marked for another scheme.\r\nIt was the insert dialog's scheme "
                            "for Form, which now has none: choose another there."}));

  // The next insertion finds the scheme under its new name: the handler stays as it is.
  const std::string before = Code(module);
  // The second run shows one message box, answered here.
  forms::User::Get().Answer("OK");
  engine::RunInsertErrorHandlerCode(project->VBComponents(), Scope{ScopeKind::Project, "Project1"},
                                    "");
  const std::string after = Code(module);
  // Only the code before Sub B is compared: B was marked for the deleted Std.
  EXPECT_EQ(after.substr(0, after.find("Sub B()")), before.substr(0, before.find("Sub B()")));
}

// The copy of a scheme is stored whole or not at all, whichever write of the personal database
// the disk fails: no scheme of the copy's name with an empty header and footer stays behind.
TEST_F(SchemeEditorTest, ACopyTheDiskFailsIsStoredWholeOrNotAtAll) {
  testkit::FailingDisk disk;
  // Round n lets n writes of the database succeed and fails the next; the loop stops at the first
  // round whose copy needs no more than n writes, so no failure happens.
  for (int spare = 0;; ++spare) {
    SCOPED_TRACE("the write after " + std::to_string(spare) + " of them fails");
    disk.Fail(testkit::FailingDisk::Step::Write, EIO, "Personal.MDB", spare, 1);
    // Each round builds its own editor, so that every copy starts from a freshly loaded form.
    frmErrorHandlerScheme copier;
    copier.mConnect = &connect;
    forms::User::Get().ForForm("frmErrorHandlerScheme").Press("btmDup").Close();
    forms::User::Get().Answer("Yes");
    // The error dialog the failure raises is aborted; its script is queued before the editor is
    // shown.
    forms::User::Get().ForForm("frmErrorMessage").Press("btnAbort");
    copier.Show(forms::vbModal);
    const std::vector<std::string> names = Names();
    const bool copied = std::find(names.begin(), names.end(), "Copy Std") != names.end();
    if (copied) {
      const vb::Array copy = Record("Copy Std");
      EXPECT_EQ(Plain(copy(1)), "On Error GoTo {ComponentName}_{MemberName}_Err");
      EXPECT_EQ(copy(4).ToLong(), 10);
      EXPECT_EQ(copy(7).ToString(), "{ComponentName}_{MemberName}_Err");
    }
    if (disk.Failures() == 0) {
      EXPECT_TRUE(copied) << "a disk that does not fail takes the copy";
      break;
    }
    // No script left for the error dialog means the dialog was shown and played it.
    EXPECT_EQ(forms::User::Get().PendingScripts("frmErrorMessage"), 0u) << "the failure is told";
    // Removing the copy lets the next round's Dup make "Copy Std" again instead of a clash.
    if (copied) CSQLErrorHandler().DeleteRecord("Copy Std");
  }
  // The last round fails nothing, so its queued error dialog script is never played and must be
  // dropped.
  forms::User::Get().Reset();
}

TEST_F(SchemeEditorTest, LeavingAFieldSavesItAndBadNumbersAreRefused) {
  // "7.5" is stored rounded to 8; "12x" is refused, and selecting row 2 leaves the fields so they
  // are saved.
  Script()
      .Set("txtLabelName", "Lbl")
      .Set("txtBaseNumber", "7.5")
      .Set("txtStep", "12x")
      .Select("VSFErrorHandler", 2)
      .Close();
  forms::User::Get().Answer("OK");
  editor.Show(forms::vbModal);

  const vb::Array std = Record("Std");
  EXPECT_EQ(std(7).ToString(), "Lbl");
  EXPECT_EQ(std(4).ToLong(), 8);
  EXPECT_EQ(std(5).ToLong(), 10);  // "12x" was never saved
  EXPECT_EQ(Messages(), std::vector<std::string>{"The meaning can not be a number"});
}

TEST_F(SchemeEditorTest, UncheckingNumberingSavesZeroAndTheStandardItemsGoIntoTheBox) {
  // Numbering off stores 0 for base and step; the chosen item goes into the footer at its caret
  // because the footer was the box last focused.
  Script()
      .Check("chkInsertLine", 0)
      .Set("RicFooter", "Exit ")
      .Choose("btmStandard", "Member Type")
      .Select("VSFErrorHandler", 1)
      .Close();
  editor.Show(forms::vbModal);

  const vb::Array std = Record("Std");
  EXPECT_FALSE(std(3).ToBoolean());
  EXPECT_EQ(std(4).ToLong(), 0);
  EXPECT_EQ(std(5).ToLong(), 0);
  EXPECT_EQ(Plain(std(2)), "Exit {MemberType}");
  // Moving to the grid leaves no box as target, so the text tools are disabled.
  EXPECT_EQ(editor.ActiveRich(), 0);
  EXPECT_FALSE(editor.btmCut.Enabled());
}

}  // namespace
}  // namespace brevanto
