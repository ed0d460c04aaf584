/*
 * Drives the file and font dialogs through answers queued on User, each test starting from fresh
 * windows, a fresh user and a scratch folder. The fixture's Record builds a record like a typical
 * caller's, with 1024-byte NUL-filled buffers. The tests read those buffers back byte for byte,
 * NUL endings and padding included. They cover single and multiple selection, Cancel and OK, the
 * refusals, the overwrite question, a hook moving the dialog and the font answer format.
 */
#include "platform/forms/dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/forms/user.h"
#include "platform/win/window.h"
#include "testing/scratch_folder.h"
#include "testing/world.h"

namespace forms {
namespace {

class DialogsTest : public ::testing::Test {
 protected:
  testkit::FreshWindows mWindows;
  testkit::FreshUser mUser;

  // Writes one byte so the file exists as a regular file for OFN_FILEMUSTEXIST.
  std::string MakeFile(const std::string& name) {
    const std::string path = (mFolder / name).string();
    std::ofstream(path) << "x";
    return path;
  }

  static OpenFileName Record(int32_t flags, const std::string& proposed = {}) {
    OpenFileName ofn;
    ofn.flags = flags;
    ofn.maxFile = 1024;
    ofn.file = proposed + std::string(1024 - proposed.size(), '\0');
    ofn.maxFileTitle = 1024;
    ofn.fileTitle = std::string(1024, '\0');
    // The explicit length keeps the embedded NULs, at which the const char* constructor alone
    // would stop.
    ofn.filter = std::string("MS Access (*.mdb)\0*.mdb\0\0", 26);
    ofn.filterIndex = 1;
    return ofn;
  }

  // Declared before mFolder, so the scratch folder exists when the reference binds to its path.
  testkit::ScratchFolder mScratch{"forms_dialogs"};
  const std::filesystem::path& mFolder = mScratch.Path();
};

TEST_F(DialogsTest, OpenDialogHandsBackThePathAndItsTitle) {
  const std::string path = MakeFile("Lib.mdb");
  OpenFileName ofn = Record(OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, "old name.mdb");
  User::Get().Answer(path);
  ASSERT_TRUE(GetOpenFileName(ofn));
  EXPECT_EQ(ofn.file.size(), 1024u);
  // One NUL ends the path and the next is padding, since the buffer keeps its 1024 bytes.
  EXPECT_EQ(ofn.file.substr(0, path.size() + 2), path + std::string(2, '\0'));
  EXPECT_EQ(ofn.fileTitle.substr(0, 8), std::string("Lib.mdb\0", 8));
}

TEST_F(DialogsTest, MultipleSelectionIsFolderThenNamesEndedByTwoNuls) {
  MakeFile("a.mdb");
  MakeFile("b.mdb");
  OpenFileName ofn = Record(OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST);
  User::Get().Answer(mFolder.string() + "|a.mdb|b.mdb");
  ASSERT_TRUE(GetOpenFileName(ofn));
  const std::string expected = mFolder.string() + '\0' + "a.mdb" + '\0' + "b.mdb" + '\0' + '\0';
  // The NUL after the two-NUL ending is padding.
  EXPECT_EQ(ofn.file.substr(0, expected.size() + 1), expected + '\0');

  OpenFileName single = Record(OFN_EXPLORER);
  User::Get().Answer("x|a.mdb|b.mdb");
  // Without OFN_ALLOWMULTISELECT several names are refused.
  EXPECT_THROW(GetOpenFileName(single), ScriptError);
}

TEST_F(DialogsTest, CancelLeavesTheRecordAndOkTakesTheProposedName) {
  OpenFileName ofn = Record(OFN_EXPLORER, "proposed");
  const std::string before = ofn.file;
  // Cancel must leave the buffer untouched; OK then takes "proposed" from it and, once defExt is
  // set, adds the extension.
  User::Get().Answer("Cancel").Answer("OK");
  EXPECT_FALSE(GetSaveFileName(ofn));
  EXPECT_EQ(ofn.file, before);
  ofn.defExt = "mdb";
  ASSERT_TRUE(GetSaveFileName(ofn));
  EXPECT_EQ(ofn.file.substr(0, 13), std::string("proposed.mdb\0", 13));
}

TEST_F(DialogsTest, RefusesWhatTheSystemDialogWouldRefuse) {
  OpenFileName mustExist = Record(OFN_FILEMUSTEXIST);
  User::Get().Answer((mFolder / "missing.mdb").string());
  EXPECT_THROW(GetOpenFileName(mustExist), ScriptError);

  OpenFileName small = Record(0);
  small.maxFile = 8;
  small.file = std::string(8, '\0');
  User::Get().Answer("/a/much/longer/name.mdb");
  // The path needs more than 8 bytes, so the call returns false and the buffer stays all NULs.
  EXPECT_FALSE(GetSaveFileName(small));
  EXPECT_EQ(small.file, std::string(8, '\0'));

  OpenFileName unanswered = Record(0);
  // No answer is queued, so taking one fails.
  EXPECT_THROW(GetOpenFileName(unanswered), ScriptError);
}

TEST_F(DialogsTest, SaveAsksBeforeAFileIsReplacedAndNoChoosesAgain) {
  const std::string taken = MakeFile("Taken.mdb");
  const std::string fresh = (mFolder / "Fresh.mdb").string();
  TranscriptLog log;
  OpenFileName ofn = Record(OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST);
  // Answers are used in order: the path, "No" for the message box, then the second path for the
  // repeated dialog.
  User::Get().Answer(taken).Answer("No").Answer(fresh);
  ASSERT_TRUE(GetSaveFileName(ofn));
  EXPECT_EQ(ofn.file.substr(0, fresh.size() + 1), fresh + std::string(1, '\0'));
  // The message box is recorded before the dialog entry marked not replaced, and the final choice
  // makes three.
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(log.Entries()[0].text, "Taken.mdb already exists.\r\nDo you want to replace it?");

  ofn = Record(OFN_EXPLORER | OFN_OVERWRITEPROMPT);
  User::Get().Answer(taken).Answer("Yes");
  ASSERT_TRUE(GetSaveFileName(ofn));
  EXPECT_EQ(ofn.file.substr(0, taken.size()), taken);

  ofn = Record(OFN_EXPLORER);
  User::Get().Answer(taken);
  // Without OFN_OVERWRITEPROMPT no message box takes an answer, so none is left over.
  EXPECT_TRUE(GetSaveFileName(ofn)) << "without the flag nothing is asked";
  EXPECT_EQ(User::Get().PendingAnswers(), 0u);
}

TEST_F(DialogsTest, HookSeesTheDialogWindowOnInitDialog) {
  win::SetDesktopRect(win::RECT{0, 0, 1000, 800});
  OpenFileName ofn = Record(OFN_EXPLORER | OFN_ENABLEHOOK);
  win::HWND seen = 0;
  ofn.hook = [&](win::HWND hwnd, win::UINT msg, win::WPARAM, win::LPARAM) -> win::LRESULT {
    if (msg != win::WM_INITDIALOG) return 0;
    seen = hwnd;
    // An explorer-style hook gets a child of the dialog frame and moves the frame.
    const win::HWND frame = win::GetParent(hwnd);
    win::RECT r;
    win::GetWindowRect(frame, &r);
    // Moved while the hook runs, so LastCommonDialogRect reports it even though the dialog is then
    // cancelled.
    win::MoveWindow(frame, 100, 50, r.right - r.left, r.bottom - r.top);
    return 0;
  };
  User::Get().Answer("Cancel");
  EXPECT_FALSE(GetOpenFileName(ofn));
  EXPECT_NE(seen, 0);
  // The window the hook saw is gone once the call returns.
  EXPECT_FALSE(win::IsWindow(seen));
  EXPECT_EQ(LastCommonDialogRect().left, 100);
  EXPECT_EQ(LastCommonDialogRect().top, 50);
}

TEST_F(DialogsTest, FontDialogFillsTheLogicalFontFromTheAnswer) {
  TranscriptLog transcript;
  LogFont lf;
  lf.faceName = "Courier New";
  lf.height = -12;
  lf.weight = 400;
  ChooseFontRecord cf;
  cf.logFont = &lf;
  cf.pointSize = 90;
  cf.flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;

  // Three answers for three calls: a typed font, OK, then Cancel.
  User::Get().Answer("Lucida Console, 10.5, Bold, Italic").Answer("OK").Answer("Cancel");
  ASSERT_TRUE(ChooseFont(cf));
  EXPECT_EQ(lf.faceName, "Lucida Console");
  EXPECT_EQ(cf.pointSize, 105);
  // 10.5 points is 210 twips; at 15 twips per pixel that is 14 pixels, stored negative.
  EXPECT_EQ(lf.height, -14);
  EXPECT_EQ(lf.weight, 700);
  EXPECT_NE(lf.italic, 0);
  EXPECT_EQ(lf.underline, 0);
  EXPECT_EQ(cf.fontType, BOLD_FONTTYPE | ITALIC_FONTTYPE | SCREEN_FONTTYPE);

  ASSERT_TRUE(ChooseFont(cf));  // OK keeps the font
  EXPECT_EQ(lf.faceName, "Lucida Console");
  EXPECT_FALSE(ChooseFont(cf));
  EXPECT_EQ(transcript.Lines()[0], "font dialog \"Font\" -> Lucida Console, 10.5, Bold, Italic");

  User::Get().Answer("Arial, huge");
  // "huge" is neither a style nor a positive number.
  EXPECT_THROW(ChooseFont(cf), ScriptError);
}

}  // namespace
}  // namespace forms
