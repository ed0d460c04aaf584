/*
 * Tests for CFormRestore and CFontRestore run against a CAppSettings store set up fresh for each
 * test. Both restorers share that store and its default key names. The test dialog is sized 6000
 * by 4500 twips, which is 400 by 300 pixels at 15 twips per pixel, and it carries one text box
 * whose font is saved and restored. The tests cover first-time centring, a maximized round trip,
 * the mapping from saved states to window states, fixed borders, non-numeric values, font round
 * trips and defaults, and the numbered errors.
 */
#include "core/os/restore.h"

#include <gtest/gtest.h>

#include <string>

#include "core/os/app_settings.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/registry/registry.h"
#include "platform/win/window.h"
#include "testing/addin_world.h"

namespace brevanto {
namespace {

class frmDialog : public forms::Form {
 public:
  // The form name makes every placement section "Windows settings\frmProcedureBuilder", and the
  // text box's font section is "Font settings\txtCode".
  explicit frmDialog(int16_t border = forms::vbSizable) : Form("frmProcedureBuilder") {
    SetBorderStyle(border);
    Move(0, 0, 6000, 4500);  // 400 x 300 pixels
  }
  forms::TextBox txtCode{this, "txtCode"};
};

class RestoreTest : public testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The two names become the store's root path, which appears in the failure message of the last
    // test.
    settings.Init("Dorsvik", "Brevanto");
    formRestore.Init(&settings, true);
    fontRestore.Init(&settings);
  }

  // A failed read is reported where it happens, but the unchecked placement is still returned.
  static win::WINDOWPLACEMENT Placement(const forms::Form& form) {
    win::WINDOWPLACEMENT wp;
    EXPECT_TRUE(win::GetWindowPlacement(form.hWnd(), &wp));
    return wp;
  }
  // Writes only the state and the normal rectangle, as text, so the minimized and maximized
  // positions read as 0.
  void SaveState(const std::string& section, int32_t state, win::RECT r) {
    const std::pair<const char*, int32_t> values[] = {
        {"WindowState", state},      {"NormalPosLeft", r.left},     {"NormalPosTop", r.top},
        {"NormalPosRight", r.right}, {"NormalPosBottom", r.bottom},
    };
    for (const auto& [name, n] : values)
      settings.SaveSetting(section, name, vb::Variant(std::to_string(n)));
  }

  CAppSettings settings;
  CFormRestore formRestore;
  CFontRestore fontRestore;
};

TEST_F(RestoreTest, FirstOpeningCentresTheDialogWithItsDesignedSize) {
  frmDialog dialog;
  // Loaded but not shown, so GetPosition takes the hidden path.
  forms::Load(dialog);
  formRestore.GetPosition(dialog);

  const win::WINDOWPLACEMENT wp = Placement(dialog);
  // With nothing saved, the 400 by 300 rectangle is centred on a 1920 by 1080 desktop: (1920 -
  // 400) / 2 = 760 and (1080 - 300) / 2 = 390.
  EXPECT_EQ(wp.rcNormalPosition, (win::RECT{760, 390, 1160, 690}));
  EXPECT_FALSE(dialog.Visible());
  EXPECT_EQ(dialog.Left(), 760 * 15);

  // Without centring, nothing moves.
  frmDialog other;
  forms::Load(other);
  // Turned off after the first dialog was centred, so only the second dialog keeps its designed
  // rectangle.
  formRestore.CenteredByDefault(false);
  formRestore.GetPosition(other);
  EXPECT_EQ(Placement(other).rcNormalPosition, (win::RECT{0, 0, 400, 300}));
}

TEST_F(RestoreTest, MaximizedDialogComesBackMaximizedWithItsNormalRectangle) {
  {
    frmDialog dialog;
    dialog.Show();
    // In pixels this is left 100, top 80, width 500 and height 400, so the saved normal right is
    // 600 and the bottom 480.
    dialog.Move(1500, 1200, 7500, 6000);
    dialog.SetWindowState(forms::vbMaximized);
    formRestore.SavePosition(dialog);
    // Unloaded inside the block, so the next dialog starts from the store alone.
    forms::Unload(dialog);
  }
  const std::string section = "Windows settings\\frmProcedureBuilder";
  EXPECT_EQ(settings.GetSetting(section, "WindowState", vb::Variant()), vb::Variant("3"));
  EXPECT_EQ(settings.GetSetting(section, "NormalPosRight", vb::Variant()), vb::Variant("600"));
  // A window that was never minimized reports -1 as its minimized position, and that is saved as
  // it is.
  EXPECT_EQ(settings.GetSetting(section, "MinPosX", vb::Variant()), vb::Variant("-1"));
  std::vector<std::string> names;
  settings.GetAllKeys(section, names);
  EXPECT_EQ(names, (std::vector<std::string>{"WindowState", "MinPosX", "MinPosY", "MaxPosX",
                                             "MaxPosY", "NormalPosLeft", "NormalPosTop",
                                             "NormalPosRight", "NormalPosBottom"}));

  frmDialog again;
  forms::Load(again);
  formRestore.GetPosition(again);
  // While hidden, the saved state 3 becomes the form's window state, and the window is only zoomed
  // once it is shown.
  EXPECT_EQ(again.WindowState(), forms::vbMaximized);
  EXPECT_FALSE(again.Visible());
  EXPECT_EQ(Placement(again).rcNormalPosition, (win::RECT{100, 80, 600, 480}));
  again.Show();
  EXPECT_TRUE(win::IsZoomed(again.hWnd()));
  forms::Unload(again);
}

TEST_F(RestoreTest, SavedStatesBecomeWindowStatesWhileLoading) {
  struct Case {
    int32_t saved;
    int16_t state;
    int16_t stateNeverMinimized;
  };
  // Each row gives a saved state and the window state expected without and with
  // NeverStartMinimized. Only the minimized states 2, 6 and 7 differ between the two.
  const Case cases[] = {
      {1, forms::vbNormal, forms::vbNormal},        {5, forms::vbNormal, forms::vbNormal},
      {9, forms::vbNormal, forms::vbNormal},        {2, forms::vbMinimized, forms::vbNormal},
      {6, forms::vbMinimized, forms::vbNormal},     {7, forms::vbMinimized, forms::vbNormal},
      {3, forms::vbMaximized, forms::vbMaximized},  {8, forms::vbMaximized, forms::vbMaximized},
      {10, forms::vbMaximized, forms::vbMaximized}, {0, forms::vbNormal, forms::vbNormal},
      {4, forms::vbNormal, forms::vbNormal},        {11, forms::vbNormal, forms::vbNormal},
  };
  for (const Case& c : cases) {
    for (bool never : {false, true}) {
      SaveState("Windows settings\\frmProcedureBuilder", c.saved, {10, 20, 410, 320});
      frmDialog dialog;
      // Maximized beforehand, so the states 8 and 10, which keep the dialog's own state, show up
      // as vbMaximized.
      dialog.SetWindowState(forms::vbMaximized);  // 8 and 10 leave what the dialog had
      forms::Load(dialog);
      // Set after Load; it only has to be set before GetPosition.
      formRestore.NeverStartMinimized(never);
      formRestore.GetPosition(dialog);
      EXPECT_EQ(dialog.WindowState(), never ? c.stateNeverMinimized : c.state)
          << c.saved << (never ? " never minimized" : "");
      forms::Unload(dialog);
    }
  }
}

TEST_F(RestoreTest, FixedBorderKeepsItsSizeAndVisibleDialogTakesTheSavedShowState) {
  SaveState("Windows settings\\frmProcedureBuilder", 1, {50, 60, 1050, 960});
  frmDialog fixed(forms::vbFixedDialog);
  forms::Load(fixed);
  // The fixed border keeps 400 by 300 pixels from the saved corner: 50 + 400 = 450 and 60 + 300 =
  // 360.
  formRestore.GetPosition(fixed);
  EXPECT_EQ(Placement(fixed).rcNormalPosition, (win::RECT{50, 60, 450, 360}));
  forms::Unload(fixed);

  // Already showing: the saved state is the show state, unless minimizing is refused.
  frmDialog shown;
  // Shown before restoring, so the saved state is used as the show command.
  shown.Show();
  // The sizable border takes the saved rectangle in full.
  SaveState("Windows settings\\frmProcedureBuilder", 2, {50, 60, 1050, 960});
  formRestore.NeverStartMinimized(true);
  // Minimized is refused, so state 2 becomes a normal show and the window is not iconic.
  formRestore.GetPosition(shown);
  EXPECT_FALSE(win::IsIconic(shown.hWnd()));
  EXPECT_EQ(Placement(shown).rcNormalPosition, (win::RECT{50, 60, 1050, 960}));
  SaveState("Windows settings\\frmProcedureBuilder", 3, {50, 60, 1050, 960});
  // State 3 maximizes the visible window at once.
  formRestore.GetPosition(shown);
  EXPECT_TRUE(win::IsZoomed(shown.hWnd()));
  forms::Unload(shown);
}

TEST_F(RestoreTest, TextsThatAreNoNumbersReadAsZero) {
  SaveState("Windows settings\\frmProcedureBuilder", 1, {50, 60, 1050, 960});
  // "left" reads as 0 and the stored number 70 as it is; right and bottom come from SaveState.
  settings.SaveSetting("Windows settings\\frmProcedureBuilder", "NormalPosLeft",
                       vb::Variant("left"));
  settings.SaveSetting("Windows settings\\frmProcedureBuilder", "NormalPosTop",
                       vb::Variant(int32_t{70}));
  frmDialog dialog;
  forms::Load(dialog);
  formRestore.GetPosition(dialog);
  EXPECT_EQ(Placement(dialog).rcNormalPosition, (win::RECT{0, 70, 1050, 960}));
  forms::Unload(dialog);
}

TEST_F(RestoreTest, FontsRoundTripWithTheSizeRoundedToEven) {
  frmDialog dialog;
  // A size of 10.5 with weight 600 is expected to save as the number 10 with Bold "1", even though
  // only the weight was set.
  forms::StdFont font("Consolas", 10.5);
  font.SetItalic(true);
  font.SetUnderline(true);
  font.SetWeight(600);
  font.SetCharset(204);
  dialog.txtCode.SetFont(font);
  fontRestore.SaveFont(dialog.txtCode);

  const std::string section = "Font settings\\txtCode";
  EXPECT_EQ(settings.GetSetting(section, "Size", vb::Variant()), vb::Variant(int32_t{10}));
  EXPECT_EQ(settings.GetSetting(section, "Bold", vb::Variant()), vb::Variant("1"));
  EXPECT_EQ(settings.GetSetting(section, "Charset", vb::Variant()), vb::Variant("204"));
  EXPECT_EQ(settings.GetSetting(section, "Weight", vb::Variant()), vb::Variant(int32_t{600}));

  frmDialog other;
  // A second dialog gets the saved font, which differs from the original only in its size of 10.
  fontRestore.GetFont(other.txtCode);
  forms::StdFont expected = font;
  expected.SetSize(10);
  EXPECT_EQ(other.txtCode.Font(), expected);

  // 11.5 goes to 12 while 10.5 went to 10: halves round to the even number.
  font.SetSize(11.5);
  dialog.txtCode.SetFont(font);
  fontRestore.SaveFont(dialog.txtCode);
  EXPECT_EQ(settings.GetSetting(section, "Size", vb::Variant()), vb::Variant(int32_t{12}));
}

TEST_F(RestoreTest, MissingOrForeignFontValues) {
  frmDialog dialog;
  dialog.txtCode.SetFont(forms::StdFont("Arial", 14));
  // An empty store replaces Arial 14 with the defaults.
  fontRestore.GetFont(dialog.txtCode);
  forms::StdFont courier("Courier New", 9);
  EXPECT_EQ(dialog.txtCode.Font(), courier);

  // Another tool wrote the flags its own way: the number 1 is bold, "True" is not.
  const std::string section = "Font settings\\txtCode";
  // The number 1 counts as on and the text "True" does not.
  settings.SaveSetting(section, "Italic", vb::Variant(int32_t{1}));
  settings.SaveSetting(section, "Underline", vb::Variant("True"));
  // Bold is saved as "1", but Weight is missing, so the default 400, applied last, leaves the font
  // not bold.
  settings.SaveSetting(section, "Bold", vb::Variant("1"));
  fontRestore.GetFont(dialog.txtCode);
  EXPECT_TRUE(dialog.txtCode.Font().Italic());
  EXPECT_FALSE(dialog.txtCode.Font().Underline());
  // The weight, applied last, has the last word over "Bold".
  EXPECT_FALSE(dialog.txtCode.Font().Bold());
  EXPECT_EQ(dialog.txtCode.Font().Weight(), 400);
}

TEST_F(RestoreTest, RestorersNeedAStoreAndAKeyName) {
  frmDialog dialog;
  CFormRestore noForm;
  CFontRestore noFont;
  EXPECT_OBJECT_ERROR(noForm.GetPosition(dialog), 17561, "Object not properly initialized",
                      "Brevanto.CFormRestore");
  EXPECT_OBJECT_ERROR(noForm.SavePosition(dialog), 17561, "Object not properly initialized",
                      "Brevanto.CFormRestore");
  // Fails before the flag is set, so CenteredByDefault keeps its default of true.
  EXPECT_OBJECT_ERROR(noForm.Init(nullptr, false), 17562, "Invalid AppSettings object",
                      "Brevanto.CFormRestore");
  EXPECT_TRUE(noForm.CenteredByDefault());
  // The empty name is refused and the default key name stays.
  EXPECT_OBJECT_ERROR(formRestore.KeyName(""), 17563, "Invalid KeyName value",
                      "Brevanto.CFormRestore");
  EXPECT_EQ(formRestore.KeyName(), "Windows settings");

  EXPECT_OBJECT_ERROR(noFont.GetFont(dialog.txtCode), 17581, "Object not properly initialized",
                      "Brevanto.CFontRestore");
  EXPECT_OBJECT_ERROR(noFont.SaveFont(dialog.txtCode), 17581, "Object not properly initialized",
                      "Brevanto.CFontRestore");
  EXPECT_OBJECT_ERROR(noFont.AppSettings(nullptr), 17582, "Invalid AppSettings object",
                      "Brevanto.CFontRestore");
  EXPECT_OBJECT_ERROR(fontRestore.KeyName(""), 17583, "Invalid KeyName value",
                      "Brevanto.CFontRestore");
  EXPECT_EQ(fontRestore.KeyName(), "Font settings");

  // A store that cannot write is a failure of the restorer, which tells the store's.
  fontRestore.KeyName("Bad\\\\Key");
  EXPECT_OBJECT_ERROR(
      fontRestore.SaveFont(dialog.txtCode), 17584,
      "CFontRestore component failure: Failed saving the application setting "
      "\"Bold\" of HKEY_CURRENT_USER\\Software\\Dorsvik\\Brevanto\\Bad\\\\Key\\txtCode: "
      "the key's name is not valid or lies deeper than the registry goes",
      "Brevanto.CFontRestore");
}

}  // namespace
}  // namespace brevanto
