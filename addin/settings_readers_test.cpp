// The options as the settings dialog writes them and as the windows that use them read them: a
// value changed in the dialog and saved is what the builder, the header helpers or the explorer
// starts with next time.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "builders/frm_argument_builder.h"
#include "builders/frm_class_builder.h"
#include "builders/frm_enum_builder.h"
#include "builders/frm_parameter_enum.h"
#include "builders/frm_procedure_builder.h"
#include "builders/frm_property_builder.h"
#include "core/code/mfunctions_code.h"
#include "settings/frm_settings.h"
#include "testing/builder_dialogs.h"

namespace brevanto {
namespace {

class SettingsReadersTest : public testing::BuildersTest {
 protected:
  void SetUp() override {
    BuildersTest::SetUp();
    // No class module: the collection builder starts from the stored name and description.
    mProject->VBComponents().Remove(mClass);
  }

  // The settings dialog, changed by `edit` and saved.
  static void SaveInSettings(const std::function<void(frmSettings&)>& edit) {
    frmSettings settings;
    settings.Show(forms::vbModeless);
    edit(settings);
    settings.btmSave.UserPress();
    settings.btmExit.UserPress();
  }

  // A builder shown as its Show procedure shows it, read, and closed again.
  template <typename Dialog>
  void WithBuilder(const std::function<void(Dialog&)>& read) {
    Dialog dialog;
    testing::ConnectBuilder(dialog, mVbe.get(), mConnect);
    dialog.Show(forms::vbModeless);
    read(dialog);
    forms::Unload(dialog);
  }

  testing::RecordingConnect mConnect;
};

TEST_F(SettingsReadersTest, WithNothingStoredTheDialogAndTheClassBuilderKeepTheirOwnDefaults) {
  {
    frmSettings settings;
    settings.Show(forms::vbModeless);
    EXPECT_EQ(settings.txtCollectionClassName.Text(), "NameS");
    EXPECT_EQ(settings.txtDescriptionClass.Text(), "Collection Class for ");
    settings.btmExit.UserPress();
  }
  WithBuilder<frmClassBuilder>([](frmClassBuilder& d) {
    EXPECT_EQ(d.txtCollectionClassName.Text(), "Name");
    EXPECT_EQ(d.txtDescription.Text(), "");
  });
}

TEST_F(SettingsReadersTest, EveryOptionSavedIsWhatItsReaderStartsWith) {
  SaveInSettings([](frmSettings& s) {
    s.chkIncludeA.UserCheck(1);
    s.txtAuthor.UserSet("J. Smith");
    s.chkIncludeD.UserCheck(0);
    s.ComStaticProcedure.UserChoose("Static");
    s.ComAccessibilityProcedure.UserChoose("Friend");
    s.ComTypeProcedure.UserChoose("Function");
    s.ComReturnValueTypeProcedure.UserChoose("Long");
    s.txtDescriptionProcedure.UserSet("Adds up.");
    s.chkHeaderProcedure.UserCheck(0);
    s.chkOptional.UserCheck(0);
    s.OptByVal.UserPress();
    s.ComStaticProperty.UserChoose("Static");
    s.ComAccessibilityProperty.UserChoose("Private");
    s.ComValueTipeProperty.UserChoose("String");
    s.chkGet.UserCheck(0);
    s.chkLetSet.UserCheck(0);
    s.txtDescriptionProperty.UserSet("The e-mail address.");
    s.chkHeaderProperty.UserCheck(0);
    s.txtCollectionClassName.UserSet("Orders");
    s.txtPrefixCollectionClassName.UserSet("List");
    s.txtDescriptionClass.UserSet("All orders");
    s.chkHeaderClass.UserCheck(0);
    s.txtPrefixClass.UserSet("mcol");
    s.ComAccessibilityEnum.UserChoose("Private");
    s.txtDescriptionEnum.UserSet("States");
    s.chkHeaderEnum.UserCheck(0);
    s.txtPrefixEnum.UserSet("os_");
    s.chkAutoPosition.UserCheck(0);
  });

  EXPECT_EQ(mFunctions::IncludeAuthor(), "J. Smith");
  EXPECT_EQ(mFunctions::IncludeDate(), "");
  EXPECT_FALSE(mFunctions::IncludeAutoPosition());
  WithBuilder<frmProcedureBuilder>([](frmProcedureBuilder& d) {
    EXPECT_EQ(d.ComStatic.Text(), "Static");
    EXPECT_EQ(d.ComAccessibility.Text(), "Friend");
    EXPECT_EQ(d.ComType.Text(), "Function");
    EXPECT_EQ(d.ComReturnValueType.Text(), "Long");
    EXPECT_EQ(d.txtDescription.Text(), "Adds up.");
    EXPECT_EQ(d.chkHeader.Value(), forms::vbUnchecked);
  });
  {
    frmArgumentBuilder d;
    forms::Load(d);
    EXPECT_EQ(d.chkOptional.Value(), forms::vbUnchecked);
    EXPECT_FALSE(d.OptByRef.Value());
    EXPECT_TRUE(d.OptByVal.Value());
    forms::Unload(d);
  }
  WithBuilder<frmPropertyBuilder>([](frmPropertyBuilder& d) {
    EXPECT_EQ(d.ComStatic.Text(), "Static");
    EXPECT_EQ(d.ComAccessibility.Text(), "Private");
    EXPECT_EQ(d.ComValueType.Text(), "String");
    EXPECT_EQ(d.txtMemberVariable.Text(), "str");
    EXPECT_EQ(d.chkGet.Value(), forms::vbUnchecked);
    EXPECT_EQ(d.chkLetSet.Value(), forms::vbUnchecked);
    EXPECT_EQ(d.txtDescription.Text(), "The e-mail address.");
    EXPECT_EQ(d.chkHeader.Value(), forms::vbUnchecked);
  });
  WithBuilder<frmClassBuilder>([](frmClassBuilder& d) {
    EXPECT_EQ(d.txtCollectionClassName.Text(), "Orders");
    EXPECT_EQ(d.txtDescription.Text(), "All orders");
    EXPECT_EQ(d.chkHeader.Value(), forms::vbUnchecked);
    d.ComBaseClass.UserSet("COrder");
    EXPECT_EQ(d.txtCollectionClassName.Text(), "COrderList");
    EXPECT_NE(d.GeneratorTextClass().find("Private mcolCOrderList As Collection"),
              std::string::npos);
  });
  WithBuilder<frmEnumBuilder>([](frmEnumBuilder& d) {
    EXPECT_EQ(d.ComAccessibility.Text(), "Private");
    EXPECT_EQ(d.txtDescription.Text(), "States");
    EXPECT_EQ(d.chkHeader.Value(), forms::vbUnchecked);
  });
  {
    frmParameterEnum d;
    forms::Load(d);
    EXPECT_EQ(d.txtPrefix.Text(), "os_");
    forms::Unload(d);
  }
  EXPECT_TRUE(TakeBoxes().empty());
  EXPECT_TRUE(gErrorHandler->CallStackNames().empty());
}

// A member type's prefix edited in the settings' table is the member variable's prefix of the
// next property.
TEST_F(SettingsReadersTest, APrefixEditedInTheTableIsTheNextPropertysPrefix) {
  SaveInSettings([](frmSettings& s) {
    for (int32_t row = 1; row < s.fgTable.Rows(); ++row) {
      if (s.fgTable.TextMatrix(row, 1) == "String") s.fgTable.UserCell(row, 2, "s");
    }
  });
  WithBuilder<frmPropertyBuilder>([](frmPropertyBuilder& d) {
    d.ComValueType.UserChoose("String");
    EXPECT_EQ(d.txtMemberVariable.Text(), "s");
  });
}

}  // namespace
}  // namespace brevanto
