#include "addin/frm_about.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/errors/error_handler.h"
#include "core/errors/globals.h"
#include "platform/forms/user.h"
#include "platform/system/services.h"
#include "platform/win/window.h"

namespace brevanto {
namespace {

class AboutBox : public ::testing::Test {
 protected:
  void SetUp() override {
    win::ResetWindowSystem();
    forms::User::Get().Reset();
    sys::ClearJournal();
    gErrorHandler = std::make_unique<CErrorHandler>();
    gErrorHandler->Init(CErrorHandler::kActionDialog, "Error Log.txt", true, false, 2,
                        "Tracing Log.txt");
  }
  void TearDown() override {
    gErrorHandler.reset();
    forms::User::Get().Reset();
    win::ResetWindowSystem();
  }
};

TEST_F(AboutBox, ShowsNameAndVersionAndClosesOnAClickOrWhenItLosesTheFocus) {
  frmAbout about;
  about.Show();
  EXPECT_EQ(about.lblMarlith.Caption(), "Brevanto");
  EXPECT_EQ(about.lblVersion.Caption(), "version: 1.0.0");
  EXPECT_EQ(about.ScaleWidth(), 5610);
  EXPECT_EQ(about.ScaleHeight(), 2775);

  // The link opens the home page and leaves the box open; the other labels do nothing.
  about.lblURL.Click();
  auto journal = sys::Journal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].action, "open");
  EXPECT_EQ(journal[0].target, kHomePage);
  about.lblNotice.Click();
  about.lblVersion.Click();
  EXPECT_TRUE(about.IsLoaded());

  about.Click();
  EXPECT_FALSE(about.IsLoaded());

  // Loaded again, the version is completed once more from the design-time text it was left
  // with, as the label keeps its caption while the form is unloaded.
  about.lblVersion.SetCaption("version:");
  about.Show();
  EXPECT_EQ(about.lblVersion.Caption(), "version: 1.0.0");
  about.LostFocus();
  EXPECT_FALSE(about.IsLoaded());
  EXPECT_TRUE(gErrorHandler->CallStackNames().empty());
}

}  // namespace
}  // namespace brevanto
