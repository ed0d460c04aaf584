/*
 * Exercises the argument sub-dialog the way the procedure builder drives it: load, clear the tag,
 * hand over the type names, show modelessly, then act through simulated user input. Each test
 * reads the result line (lblResult) and control states after every step, and checks the tag the
 * caller gets back. Stored options decide the starting Optional, ByRef and ByVal settings, so
 * tests that vary them set the options before Open and unload after each case, so that the next
 * Load reads them again.
 */
#include "builders/frm_argument_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dialogs/mfunctions.h"
#include "platform/forms/user.h"
#include "testing/builder_dialogs.h"

namespace brevanto {
namespace {

// The fixture owns one dialog per test; tests that check its enabling rules or its tag use Open,
// while the others load it by hand to look at the state before Show.
class FrmArgumentBuilderTest : public testing::BuildersTest {
 protected:
  void TearDown() override {
    // A test may end with the dialog still loaded, for example after OK fails validation, so it is
    // unloaded here before the base fixture's own teardown runs.
    if (mDialog.IsLoaded()) forms::Unload(mDialog);
    BuildersTest::TearDown();
  }

  // Loaded, given the types and shown, as the procedure builder does it.
  void Open() {
    forms::Load(mDialog);
    // The caller clears the tag before each use, so an empty tag after Cancel or a failed OK comes
    // from the dialog and is not left over from a previous run.
    mDialog.SetTag("");
    mDialog.TableType(mFunctions::ListOf({"(None)", "Integer", "Long"}));
    mDialog.Show(forms::vbModeless);
  }

  // The result line mirrors GeneratorStrok, so tests read it instead of calling the generator.
  std::string Result() const { return mDialog.lblResult.Caption(); }

  frmArgumentBuilder mDialog;
};

TEST_F(FrmArgumentBuilderTest, OpensOptionalByRefOnTheFirstType) {
  forms::Load(mDialog);
  // Before the types are known, the result line already follows the settings.
  EXPECT_EQ(mDialog.ComType.ListCount(), 0);
  // The default name "N" is followed by a single space even with no type, since no " As " part is
  // added yet.
  EXPECT_EQ(Result(), "Optional ByRef N ");
  mDialog.TableType(mFunctions::ListOf({"(None)", "Integer", "Long"}));
  mDialog.Show(forms::vbModeless);
  EXPECT_EQ(mDialog.Caption(), "Argument Builder");
  // The first activation fills ComType from TableType and selects "(None)", which adds no type
  // part, so the result line stays the same.
  EXPECT_EQ(mDialog.ComType.Text(), "(None)");
  EXPECT_EQ(mDialog.chkOptional.Value(), forms::vbChecked);
  EXPECT_TRUE(mDialog.OptByRef.Value());
  EXPECT_FALSE(mDialog.OptByVal.Value());
  EXPECT_TRUE(mDialog.txtDefaultValue.Enabled());
  EXPECT_EQ(mDialog.chkArray.Value(), forms::vbUnchecked);
  EXPECT_EQ(mDialog.chkParamArray.Value(), forms::vbUnchecked);
  EXPECT_EQ(Result(), "Optional ByRef N ");
}

TEST_F(FrmArgumentBuilderTest, TheSettingsChooseOptionalByRefAndByVal) {
  struct Case {
    vb::Variant optional, byRef, byVal;
    bool refSelected, valSelected;
    const char* result;
  };
  // Option values arrive as integers or as strings; "True" selects ByRef just as "1" does, and
  // with neither option set the line has no passing mode at all.
  const Case cases[] = {
      {int32_t{0}, "1", "0", true, false, "ByRef N "},
      {int32_t{1}, "0", "1", false, true, "Optional ByVal N "},
      {"0", "1", "1", false, true, "ByVal N "},  // ByVal is set last and wins
      {int32_t{0}, "0", "0", false, false, "N "},
      {int32_t{1}, "True", int32_t{0}, true, false, "Optional ByRef N "},
  };
  for (const Case& c : cases) {
    SetOption(options::chkOptional, c.optional);
    SetOption(options::OptByRef, c.byRef);
    SetOption(options::OptByVal, c.byVal);
    // Open loads the dialog again, so the options just set are read for this case; the Unload at
    // the end of the loop makes that happen every time.
    Open();
    EXPECT_EQ(mDialog.OptByRef.Value(), c.refSelected) << c.result;
    EXPECT_EQ(mDialog.OptByVal.Value(), c.valSelected) << c.result;
    // The default value box is enabled only when Optional reads as 1.
    EXPECT_EQ(mDialog.txtDefaultValue.Enabled(), c.optional.ToLong() == 1) << c.result;
    EXPECT_EQ(Result(), c.result);
    forms::Unload(mDialog);
  }
}

TEST_F(FrmArgumentBuilderTest, EnablingRulesKeepEveryValue) {
  Open();
  mDialog.txtName.UserSet("x");
  mDialog.ComType.UserChoose("Integer");
  mDialog.txtDefaultValue.UserSet("5");
  // There are two spaces before "As", and " = 5" appears only because Optional is on.
  EXPECT_EQ(Result(), "Optional ByRef x  As Integer = 5");

  // Optional cleared: the default box is disabled and its " = " part goes, the text stays.
  mDialog.chkOptional.UserPress();
  EXPECT_FALSE(mDialog.txtDefaultValue.Enabled());
  EXPECT_EQ(mDialog.txtDefaultValue.Text(), "5");
  EXPECT_EQ(Result(), "ByRef x  As Integer");
  mDialog.OptByVal.UserPress();
  EXPECT_EQ(Result(), "ByVal x  As Integer");
  mDialog.chkOptional.UserPress();

  // Each step presses one check box and then states what every control must show afterwards.
  struct Step {
    forms::CheckBox* box;
    const char* result;
    bool plainEnabled;  // Optional, ByRef, ByVal, type
    bool paramArrayEnabled;
    bool defaultEnabled;
  };
  // ParamArray and the array form turn off Optional, ByRef, ByVal, the type and the default value;
  // the array form also turns off ParamArray. Clearing both brings back the full line, with the
  // ByVal choice and the default "5" made earlier.
  const Step steps[] = {
      {&mDialog.chkParamArray, "ParamArray x()", false, true, false},
      {&mDialog.chkArray, "x()", false, false, false},
      {&mDialog.chkArray, "ParamArray x()", false, true, false},  // back to the ParamArray form
      {&mDialog.chkParamArray, "Optional ByVal x  As Integer = 5", true, true, true},
      {&mDialog.chkArray, "x()", false, false, false},
      {&mDialog.chkArray, "Optional ByVal x  As Integer = 5", true, true, true},
  };
  for (const Step& step : steps) {
    step.box->UserPress();
    EXPECT_EQ(Result(), step.result);
    // Optional, ByRef, ByVal and the type share one enabling rule, so they are checked together.
    for (forms::Control* control : std::vector<forms::Control*>{
             &mDialog.chkOptional, &mDialog.OptByRef, &mDialog.OptByVal, &mDialog.ComType})
      EXPECT_EQ(control->Enabled(), step.plainEnabled) << step.result << " " << control->Name();
    EXPECT_EQ(mDialog.chkParamArray.Enabled(), step.paramArrayEnabled) << step.result;
    EXPECT_EQ(mDialog.txtDefaultValue.Enabled(), step.defaultEnabled) << step.result;
    // The array check box stays enabled in every state, so the user can always leave the array
    // form.
    EXPECT_TRUE(mDialog.chkArray.Enabled());
  }
}

TEST_F(FrmArgumentBuilderTest, TheTypeListIsFilledOnceSoComingBackKeepsTheChoice) {
  Open();
  mDialog.ComType.UserChoose("Long");
  // A second activation does not reload the list: it still holds three entries, not six, and
  // "Long" stays chosen.
  mDialog.Activate();
  EXPECT_EQ(mDialog.ComType.Text(), "Long");
  EXPECT_EQ(mDialog.ComType.ListCount(), 3);
}

TEST_F(FrmArgumentBuilderTest, WithoutTypesAPlainArgumentHasNoAsPart) {
  forms::Load(mDialog);
  mDialog.TableType(vb::Variant(vb::Null));
  mDialog.Show(forms::vbModeless);
  EXPECT_EQ(mDialog.ComType.ListCount(), 0);
  // Optional starts checked, so this press clears it and leaves a plain ByRef argument.
  mDialog.chkOptional.UserPress();
  // As written, "N  As " with no type after it.
  EXPECT_EQ(Result(), "ByRef N ");
}

TEST_F(FrmArgumentBuilderTest, OkValidatesTheNameAndReturnsTheTextInTheTag) {
  Open();
  struct Case {
    const char* name;
    const char* message;
  };
  const Case cases[] = {
      {"2x", "Number can not be the first symbol in the name, field: \"Name\""},
      {"", "It is required to fill in the filed: \"Name\""},
      {"a-b", "Impossible symbols in the field: \"Name\"  \"\""},
  };
  for (const Case& c : cases) {
    mDialog.txtName.UserSet(c.name);
    // The lambda presses OK and reports whether the dialog closed; ExpectFieldCheck expects it to
    // stay open, to show the message with the help button, and to focus txtName.
    ExpectFieldCheck(
        [&] {
          mDialog.btmOK.UserPress();
          return !mDialog.Visible();
        },
        mDialog.btmHelp, c.message, &mDialog.txtName);
    // A refused OK leaves the tag empty, so the caller would get no declaration.
    EXPECT_EQ(mDialog.Tag(), "");
  }
  mDialog.txtName.UserSet("count");
  mDialog.btmOK.UserPress();
  EXPECT_FALSE(mDialog.Visible());
  // With the defaults kept, the tag holds the same text as the result line, trailing space
  // included, and the window placement is saved on closing.
  EXPECT_EQ(mDialog.Tag(), "Optional ByRef count ");
  EXPECT_TRUE(PlacementSaved("frmArgumentBuilder"));
}

TEST_F(FrmArgumentBuilderTest, CancelReturnsAnEmptyTagAfterTyping) {
  Open();
  mDialog.txtName.UserSet("typed");
  mDialog.SetTag("left over");
  mDialog.btmCansel.UserPress();
  EXPECT_FALSE(mDialog.Visible());
  // Cancel clears the tag even when it held text before, so the caller cannot take stale text as
  // an answer.
  EXPECT_EQ(mDialog.Tag(), "");
  EXPECT_TRUE(PlacementSaved("frmArgumentBuilder"));
}

}  // namespace
}  // namespace brevanto
