/*
 * Checks the file and font dialogs at two levels. The helpers (filter list, padded buffer, buffer
 * parsing, centred position, font flags, logical font height and face name) are checked directly
 * with tables of cases. The class tests run in the CoreTest world, where forms::User queues the
 * answer that the next shown dialog receives and "Cancel" stands for a dismissed dialog. Tests
 * that expect a dialog to appear queue the answer before Show. The font fixture clears the
 * process-wide title in SetUp, because the title and the centring switch outlive each instance and
 * so carry over from one test to the next.
 */
#include "core/dialogs/file_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "core/dialogs/font_dialog.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/user.h"
#include "platform/win/window.h"
#include "testing/addin_world.h"

namespace brevanto {
namespace {

using testing::CoreTest;
using namespace std::string_literals;

// The source names that raised object errors must carry, one for each dialog class.
constexpr const char* kFileSource = "Brevanto.CFileOpenSaveDialog";
constexpr const char* kFontSource = "Brevanto.CFontDialog";

// Builds runs of NUL padding for the expected buffers, which string literals cannot express by
// length alone.
std::string Nuls(size_t n) {
  return std::string(n, '\0');
}

// A trailing bar becomes one more NUL before the two terminators, so "Text|*.txt|" ends in three
// NULs. An empty filter yields only the two terminators.
TEST(FileFilterListTest, BarsBecomeNulsAndTheListEndsWithTwoMore) {
  EXPECT_EQ(FileFilterList("Text|*.txt"), "Text\0*.txt\0\0"s);
  EXPECT_EQ(FileFilterList(""), Nuls(2));
  EXPECT_EQ(FileFilterList("Text|*.txt|"), "Text\0*.txt\0\0\0"s);
}

// Five characters plus 1019 NULs make exactly 1024. A text of exactly 1024 characters still fits,
// and one character more raises block 17462.
TEST(FileDialogBufferTest, PadsToExactly1024AndRefusesLongerTexts) {
  EXPECT_EQ(FileDialogBuffer("a.txt"), "a.txt" + Nuls(1019));
  EXPECT_EQ(FileDialogBuffer(std::string(1024, 'x')).size(), 1024u);
  EXPECT_OBJECT_ERROR(FileDialogBuffer(std::string(1025, 'x')), 17462,
                      "CFileOpenSaveDialog component failure", kFileSource);
}

// One parse case: the buffer as the platform hands it back, the mode and flags, the expected
// return, and the fileCount and selectedPath expected afterwards.
struct ParseCase {
  const char* name;
  std::string buffer;
  int mode;
  int32_t flags;
  std::string result;
  int16_t fileCount;
  std::string selectedPath;
};

// Traces: "C:\Data\a.txt" alone gives count 1 and folder "C:\Data\" with its trailing separator,
// with or without the multi flag. A NUL-separated list gives the folder without a separator, and
// the result joins it to the first name. A root folder "C:\" is stored as "C:" and is not doubled
// in "C:\a.txt". A folder written with "/" is joined with "/". Title mode, other modes and a blank
// buffer leave count 7 and "previous" untouched.
TEST(ParseFileBufferTest, SingleAndMultipleSelections) {
  const int32_t multi = CFileOpenSaveDialog::kMultiSelectFlag;
  const ParseCase cases[] = {
      {"one file", "C:\\Data\\a.txt" + Nuls(20), 1, 0, "C:\\Data\\a.txt", 1, "C:\\Data\\"},
      {"one file, multi flag", "C:\\Data\\a.txt" + Nuls(20), 1, multi, "C:\\Data\\a.txt", 1,
       "C:\\Data\\"},
      {"three files", "C:\\Data\0a.txt\0b.txt\0c.txt\0"s + Nuls(10), 1, multi, "C:\\Data\\a.txt", 3,
       "C:\\Data"},
      {"root folder", "C:\\\0a.txt\0b.txt\0"s + Nuls(10), 1, multi, "C:\\a.txt", 2, "C:"},
      {"separator at position 2", "\\a.txt" + Nuls(5), 1, multi, "\\a.txt", 1, ""},
      {"native folder", "/home/u\0a.bas\0b.bas\0"s + Nuls(4), 1, multi, "/home/u/a.bas", 2,
       "/home/u"},
      {"title buffer", "a.txt" + Nuls(30), 2, 0, "a.txt", 7, "previous"},
      {"other mode", "a.txt" + Nuls(30), 3, 0, "", 7, "previous"},
      {"blank buffer", "   ", 1, 0, "", 7, "previous"},
  };
  // Each case starts from the same prefilled selection, so the untouched values 7 and "previous"
  // show which cases write the selection and which do not.
  for (const ParseCase& c : cases) {
    FileSelection selection;
    selection.fileCount = 7;
    selection.selectedPath = "previous";
    EXPECT_EQ(ParseFileBuffer(c.buffer, c.mode, c.flags, selection), c.result) << c.name;
    EXPECT_EQ(selection.fileCount, c.fileCount) << c.name;
    EXPECT_EQ(selection.selectedPath, c.selectedPath) << c.name;
  }
}

// A bare name with no separator is returned as it is, and the folder from an earlier call stays.
TEST(ParseFileBufferTest, WithoutASeparatorTheFolderKeepsItsPreviousValue) {
  FileSelection selection;
  selection.selectedPath = "C:\\Old\\";
  EXPECT_EQ(ParseFileBuffer("notes.txt" + Nuls(4), 1, 0, selection), "notes.txt");
  EXPECT_EQ(selection.selectedPath, "C:\\Old\\");
}

// The x offset is half of desktop width minus dialog width, rounded half to even. At width 1030 on
// 1024 this is -3 for the file hooks, but 3 for the font hook, which drops the sign first. The y
// offset is always (768 - 400) / 2 = 184.
TEST(CentredPositionTest, FileHooksKeepTheSignTheFontHookDoesNot) {
  struct Case {
    int desktop, dialog, fileX, fontX;
  };
  const Case cases[] = {
      {1023, 1000, 12, 12},  // 11.5 rounds to the even 12
      {1024, 1025, 0, 0},    // -0.5 rounds to 0
      {1024, 1030, -3, 3},
      {1024, 1019, 2, 2},  // 2.5 rounds to the even 2
  };
  for (const Case& c : cases) {
    const win::RECT desktop{0, 0, c.desktop, 768};
    const win::RECT dialog{100, 100, 100 + c.dialog, 100 + 400};
    EXPECT_EQ(CentredPosition(desktop, dialog, false).x, c.fileX) << c.dialog;
    EXPECT_EQ(CentredPosition(desktop, dialog, true).x, c.fontX) << c.dialog;
    EXPECT_EQ(CentredPosition(desktop, dialog, false).y, 184);
  }
}

// Runs each dialog test in the CoreTest world, which supplies the queued answers and the desktop
// these tests rely on.
class FileDialogTest : public CoreTest {};

// A single confirmed path fills FileName, gives FileTitle its last part and gives SelectedPath the
// folder with its trailing backslash. GetNextFileName(1) falls back to FileName for one file.
TEST_F(FileDialogTest, ASingleChosenFileFillsTheResults) {
  CFileOpenSaveDialog dialog;
  dialog.Init("Databases|*.MDB|All|*.*", 1, "", "", "Open Database");
  dialog.MaxFileSize(255);
  forms::User::Get().Answer("C:\\Data\\Personal.MDB");
  ASSERT_TRUE(dialog.Show(0));
  EXPECT_EQ(dialog.FileName(), "C:\\Data\\Personal.MDB");
  EXPECT_EQ(dialog.FileTitle(), "Personal.MDB");
  EXPECT_EQ(dialog.SelectedPath(), "C:\\Data\\");
  EXPECT_EQ(dialog.FileCount(), 1);
  EXPECT_EQ(dialog.GetNextFileName(1), "C:\\Data\\Personal.MDB");
  // The 255 passed to MaxFileSize is only stored: the 407-character name below is still accepted
  // because the buffers are 1024 long.
  EXPECT_EQ(dialog.MaxFileSize(), 255);
  // MaxFileSize is only kept: a name longer than it still fits the 1024-character buffer.
  const std::string longName = "C:\\" + std::string(400, 'n') + ".MDB";
  forms::User::Get().Answer(longName);
  ASSERT_TRUE(dialog.Show(1));
  EXPECT_EQ(dialog.FileName(), longName);
}

// The queued answer separates the folder and the names with bars. Indexes 1 to 3 address the
// names, while 0 and 4 lie outside the selection and fall back to FileName.
TEST_F(FileDialogTest, SeveralFilesAreReadByNumber) {
  CFileOpenSaveDialog dialog;
  dialog.Init("All|*.*", 1, "", "", "", 0, CFileOpenSaveDialog::kDefaultFlags | 0x200);
  forms::User::Get().Answer("C:\\Work|a.bas|b.bas|c.bas");
  ASSERT_TRUE(dialog.Show(0));
  EXPECT_EQ(dialog.FileCount(), 3);
  EXPECT_EQ(dialog.SelectedPath(), "C:\\Work");
  EXPECT_EQ(dialog.FileName(), "C:\\Work\\a.bas");
  EXPECT_EQ(dialog.GetNextFileName(3), "C:\\Work\\c.bas");
  EXPECT_EQ(dialog.GetNextFileName(0), "C:\\Work\\a.bas");
  EXPECT_EQ(dialog.GetNextFileName(4), "C:\\Work\\a.bas");
}

// The cancelled save dialog leaves the results of the earlier open dialog in place. Show has still
// added kHookFlag to the stored flags for centring: 0x280000 | 0x20 = 0x280020.
TEST_F(FileDialogTest, ACancelKeepsTheResultsButTheCentringFlagStays) {
  CFileOpenSaveDialog dialog;
  dialog.Init("All|*.*");
  forms::User::Get().Answer("C:\\Data\\a.txt");
  ASSERT_TRUE(dialog.Show(0));
  dialog.CenterDialog(true);
  forms::User::Get().Answer("Cancel");
  EXPECT_FALSE(dialog.Show(1));
  EXPECT_EQ(dialog.FileName(), "C:\\Data\\a.txt");
  EXPECT_EQ(dialog.FileTitle(), "a.txt");
  EXPECT_EQ(dialog.SelectedPath(), "C:\\Data\\");
  EXPECT_EQ(dialog.FileCount(), 1);
  EXPECT_EQ(dialog.Flags(), 0x280020);
}

// Type 2 is neither open nor save, so Show returns false without showing anything and the results
// stay at their defaults.
TEST_F(FileDialogTest, AnUnknownTypeShowsNothing) {
  CFileOpenSaveDialog dialog;
  dialog.Init("All|*.*");
  EXPECT_FALSE(dialog.Show(2));  // no answer is queued: a shown dialog would fail the test
  EXPECT_EQ(dialog.FileName(), "");
  EXPECT_EQ(dialog.FileCount(), 0);
}

// The same centring is checked for the explorer style and for the old style. The explorer hook
// receives a child of the frame and must move its parent, so both styles expect the frame
// rectangle itself at the centre of a 1024x768 desktop.
TEST_F(FileDialogTest, TheHookCentresTheDialogFrameOnTheDesktop) {
  win::SetDesktopRect(win::RECT{0, 0, 1024, 768});
  for (const int32_t style : {CFileOpenSaveDialog::kExplorerFlag, 0}) {
    CFileOpenSaveDialog dialog;
    dialog.Init("All|*.*", 1, "", "", "Create Database", 0, style | 0x6);
    dialog.CenterDialog(true);
    forms::User::Get().Answer("C:\\New.MDB");
    ASSERT_TRUE(dialog.Show(1));
    const win::RECT at = forms::LastCommonDialogRect();
    const int width = at.right - at.left;
    const int height = at.bottom - at.top;
    EXPECT_EQ(at.left, (1024 - width) / 2) << style;
    EXPECT_EQ(at.top, (768 - height) / 2) << style;
  }
}

// An owner of -1 is stored unchecked. A destroyed window raises 17461 and leaves the previous
// owner.
TEST_F(FileDialogTest, OwnerWindowsAreChecked) {
  CFileOpenSaveDialog dialog;
  dialog.HWndOwner(-1);
  EXPECT_EQ(dialog.HWndOwner(), -1);

  win::CreateParams params;
  params.className = "ThunderFormDC";
  const win::HWND closed = win::CreateWindowEx(params);
  win::DestroyWindow(closed);
  EXPECT_OBJECT_ERROR(dialog.HWndOwner(closed), 17461, "Invalid window handle", kFileSource);
  EXPECT_EQ(dialog.HWndOwner(), -1);

  // Init has stored the texts before it checks the owner, and neither owner nor flags after.
  EXPECT_OBJECT_ERROR(dialog.Init("All|*.*", 2, "C:\\Temp", "x.txt", "Title", closed, 0x1000),
                      17461, "Invalid window handle", kFileSource);
  // The five texts and the default filter were stored before the owner failed. The owner keeps -1
  // and the flags keep the default, not 0x1000.
  EXPECT_EQ(dialog.Filter(), "All|*.*");
  EXPECT_EQ(dialog.DefaultFilter(), 2);
  EXPECT_EQ(dialog.InitialDir(), "C:\\Temp");
  EXPECT_EQ(dialog.FileName(), "x.txt");
  EXPECT_EQ(dialog.DialogTitle(), "Title");
  EXPECT_EQ(dialog.HWndOwner(), -1);
  EXPECT_EQ(dialog.Flags(), CFileOpenSaveDialog::kDefaultFlags);
}

// The 1025-character file name cannot be padded into the buffer, so Show raises 17462 before any
// dialog appears; for that reason no answer is queued.
TEST_F(FileDialogTest, ANameLongerThanTheBufferIsAComponentFailure) {
  CFileOpenSaveDialog dialog;
  dialog.Init("All|*.*", 1, "", std::string(1025, 'a'));
  EXPECT_OBJECT_ERROR(dialog.Show(0), 17462, "CFileOpenSaveDialog component failure", kFileSource);
}

// ---- Font dialog ---------------------------------------------------------------------------

TEST(FontDialogFlagsTest, ShowAdjustsTheFlags) {
  // Each row gives the caller's flags, colour, smallest and largest size and whether the hook is
  // wanted. The expected value is what Show stores in Flags and passes to the platform.
  struct Case {
    int32_t flags, color;
    int16_t min, max;
    bool hook;
    int32_t expected;
  };
  const Case cases[] = {
      {513, 0, 0, 0, true, 0x49},         // the settings dialog's call
      {513, 0, 0, 0, false, 0x41},        // no title, no centring
      {0, 0x0000FF, 0, 0, false, 0x141},  // a colour brings the effects
      {0, 0, 8, 0, false, 0x2041},       {0, 0, 0, 72, false, 0x2041},
      {2, 0, 0, 0, false, 0x42},     // printer fonts: no screen fonts added
      {0x18, 0, 0, 0, false, 0x41},  // hook and template asked by the caller are cleared
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FontDialogFlags(c.flags, c.color, c.min, c.max, c.hook), c.expected) << c.flags;
  }
}

// Traces: 9 points times 20 is 180 twips, over 15 twips per pixel is 12 pixels, so the height is
// -12. 8.25 gives 11 and 7.5 gives 10. The face name fills 11 of the 32 bytes and the rest is NUL.
TEST(LogFontTest, HeightAndFaceName) {
  EXPECT_EQ(LogFontHeight(9, 15), -12);
  EXPECT_EQ(LogFontHeight(8.25, 15), -11);
  EXPECT_EQ(LogFontHeight(7.5, 15), -10);
  const auto field = LogFontFaceName("Courier New");
  EXPECT_EQ(std::string(field.data(), field.size()), "Courier New" + Nuls(21));
  // A name that would fill the field is cut so that the field stays terminated.
  const auto cut = LogFontFaceName(std::string(40, 'F'));
  EXPECT_EQ(std::string(cut.data(), cut.size()), std::string(31, 'F') + Nuls(1));
  // The field holds the system code page.
  EXPECT_EQ(LogFontFaceName("Caf\xC3\xA9")[3], '\xE9');
}

// Resets the shared title so that a title set by an earlier test does not reach this test's
// dialogs.
class FontDialogTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    MFontDialog::SetTitle("");
  }
};

// The queued answer lists the name, the size and the styles. The choice lands in the caller's own
// font object. Bold also brings weight 700 and the bold bit in FontType, and 513 with a title
// becomes 0x49.
TEST_F(FontDialogTest, AConfirmedChoiceIsWrittenIntoTheCallersFont) {
  forms::StdFont font("MS Sans Serif", 9);
  CFontDialog dialog;
  dialog.Init(font, "Change font settings", 0, 513);
  forms::User::Get().Answer("Courier New, 10, Bold, Italic");
  ASSERT_TRUE(dialog.Show());
  EXPECT_EQ(dialog.Font(), &font);
  EXPECT_EQ(font.Name(), "Courier New");
  EXPECT_DOUBLE_EQ(font.Size(), 10);
  EXPECT_TRUE(font.Bold());
  EXPECT_EQ(font.Weight(), 700);
  EXPECT_TRUE(font.Italic());
  EXPECT_FALSE(font.Underline());
  EXPECT_EQ(dialog.Flags(), 0x49);
  EXPECT_NE(dialog.FontType() & forms::BOLD_FONTTYPE, 0);
}

// Cancelling leaves the font equal to its copy. Flags still hold the adjustments, with the effects
// bit added for the colour: 0x149.
TEST_F(FontDialogTest, ACancelLeavesTheFontButKeepsTheAdjustedFlags) {
  forms::StdFont font("Tahoma", 8);
  const forms::StdFont before = font;
  CFontDialog dialog;
  dialog.Init(font, "Change font settings", 0, 513);
  dialog.Color(0xFF);
  forms::User::Get().Answer("Cancel");
  EXPECT_FALSE(dialog.Show());
  EXPECT_EQ(font, before);
  EXPECT_EQ(dialog.Flags(), 0x149);
}

// Without Init there is no font, so Show creates one that the dialog owns and Font then points to
// it.
TEST_F(FontDialogTest, WithoutAFontShowMakesOne) {
  CFontDialog dialog;
  EXPECT_EQ(dialog.Font(), nullptr);
  forms::User::Get().Answer("Arial, 12");
  ASSERT_TRUE(dialog.Show());
  ASSERT_NE(dialog.Font(), nullptr);
  EXPECT_EQ(dialog.Font()->Name(), "Arial");
  EXPECT_DOUBLE_EQ(dialog.Font()->Size(), 12);
}

// The destructor does not matter here: the constructor of second switches centring back on, while
// the title set through first remains shared.
TEST_F(FontDialogTest, TitleAndCentringAreSharedByEveryInstance) {
  forms::StdFont font;
  {
    CFontDialog first;
    first.Init(font, "Pick a font");
    first.CenterDialog(false);
  }
  CFontDialog second;  // a new instance turns centring on again, the title survives
  EXPECT_TRUE(second.CenterDialog());
  EXPECT_EQ(second.DialogTitle(), "Pick a font");

  // The font hook takes each half-difference without its sign: a dialog wider than the
  // desktop still starts on it.
  win::SetDesktopRect(win::RECT{0, 0, 400, 768});
  // The desktop is 400 wide. The font hook places the dialog at the unsigned half-difference, so
  // the left edge stays at 0 or beyond.
  second.Font(font);
  forms::User::Get().Answer("OK");
  ASSERT_TRUE(second.Show());
  const win::RECT at = forms::LastCommonDialogRect();
  EXPECT_EQ(at.left, std::abs(400 - (at.right - at.left)) / 2);
  EXPECT_GE(at.left, 0);
}

// A title of spaces is not empty, so Show still wants the hook although centring is off. The hook
// itself then skips the caption because the trimmed title is blank.
TEST_F(FontDialogTest, ABlankTitleStillInstallsTheHook) {
  forms::StdFont font;
  CFontDialog dialog;
  dialog.Init(font, "   ", 0, 1);
  dialog.CenterDialog(false);
  forms::User::Get().Answer("OK");
  ASSERT_TRUE(dialog.Show());
  EXPECT_EQ(dialog.Flags() & forms::CF_ENABLEHOOK, forms::CF_ENABLEHOOK);
}

// The closed handle fails the owner check in Init. The font and the title were stored before the
// check, while the flags stay 0 instead of 0x10.
TEST_F(FontDialogTest, ErrorsOfTheFontDialog) {
  forms::StdFont font;
  CFontDialog dialog;
  win::CreateParams params;
  params.className = "ThunderFormDC";
  const win::HWND closed = win::CreateWindowEx(params);
  win::DestroyWindow(closed);
  EXPECT_OBJECT_ERROR(dialog.Init(font, "Kept", closed, 0x10), 17521, "Invalid window handle",
                      kFontSource);
  EXPECT_EQ(dialog.Font(), &font);  // kept before the check
  EXPECT_EQ(dialog.DialogTitle(), "Kept");
  EXPECT_EQ(dialog.Flags(), 0);
  // No printer here whose fonts could be listed.
  dialog.Flags(forms::CF_PRINTERFONTS);
  // Printer fonts are refused in Show with block 17522 of the font dialog.
  EXPECT_OBJECT_ERROR(dialog.Show(), 17522, "CFontDialog component failure", kFontSource);
}

}  // namespace
}  // namespace brevanto
