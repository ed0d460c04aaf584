/*
 * Tests ProgressBarWindow by driving its properties the way a run does and reading back the bars'
 * captions and flood percents. Presses on Cancel, on the frame's close box and on the error
 * window's Ignore are scripted before the code that meets them. The tests also cover the stop flag
 * over unload and reload, and the tracing of a property under its own name.
 */
#include "core/dialogs/progress_bar_window.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/forms/user.h"
#include "platform/win/message.h"
#include "testing/addin_world.h"

namespace brevanto {
namespace {

using ProgressBarWindowTest = testing::CoreTest;

TEST_F(ProgressBarWindowTest, PositionsShowTheFlooredPercentage) {
  ProgressBarWindow window;
  window.Show();
  EXPECT_EQ(window.C1ElaProgressBar1.Caption(), "Modules:");
  EXPECT_EQ(window.C1ElaProgressBar2.Caption(), "Procedures:");

  struct Case {
    int32_t count;
    int32_t position;
    const char* caption;
    int16_t fill;
  };
  const Case cases[] = {
      {3, 0, "0%", 0},     {3, 1, "33%", 33},  {3, 2, "66%", 66},
      {3, 3, "100%", 100}, {0, 7, "0%", 0},    {-2, 1, "0%", 0},
      {4, 5, "125%", 100}, {3, -1, "-34%", 0}, {200, 1, "0%", 0},
  };
  for (const Case& c : cases) {
    window.PRBCount2(c.count);
    window.PRBsi2(c.position);
    EXPECT_EQ(window.C1ElaProgressBar2.Caption(), c.caption) << c.position << "/" << c.count;
    EXPECT_EQ(window.C1ElaProgressBar2.FloodPercent(), c.fill) << c.position << "/" << c.count;
    EXPECT_EQ(window.PRBsi2(), c.position);
  }
  // Changing bar 2 leaves bar 1 untouched.
  EXPECT_EQ(window.C1ElaProgressBar1.Caption(), "Modules:");

  // A new count alone leaves the bar as it was; the next position uses it.
  window.PRBCount1(4);
  window.PRBsi1(1);
  window.PRBCount1(2);
  // Position 1 of count 4 shows 25%. The count of 2 appears only with the next position, where 1
  // of 2 gives 50%.
  EXPECT_EQ(window.C1ElaProgressBar1.Caption(), "25%");
  EXPECT_EQ(window.PRBCount1(), 2);
  window.PRBsi1(1);
  EXPECT_EQ(window.C1ElaProgressBar1.Caption(), "50%");

  window.Message1("Module1");
  window.Message2("Sub Main");
  EXPECT_EQ(window.lblMessage1.Caption(), "Module1");
  EXPECT_EQ(window.lblMessage2.Caption(), "Sub Main");
  EXPECT_TRUE(gErrorHandler->CallStackNames().empty());
  forms::Unload(window);
}

// 400/1*100 = 40000 is past the 16-bit limit, so the conversion raises error 6. The Ignore press
// is queued first. The position was already stored, and the caption step still runs.
TEST_F(ProgressBarWindowTest, PercentBeyondSixteenBitsIsAnOverflowAfterThePositionIsStored) {
  ProgressBarWindow window;
  window.Show();
  window.PRBCount1(1);
  forms::User::Get().ForForm("frmErrorMessage").Press("btnIgnore");
  window.PRBsi1(400);
  EXPECT_EQ(gErrorHandler->ErrorNumber(), 6);
  EXPECT_EQ(window.PRBsi1(), 400);
  EXPECT_EQ(window.C1ElaProgressBar1.Caption(), "40000%");  // the run went on after the error
  forms::Unload(window);
}

// The Cancel press is queued and then played once the window is shown. It sets the flag but leaves
// the window visible. Unloading keeps the flag set, and the next Show loads the window again,
// which clears it.
TEST_F(ProgressBarWindowTest, CancelSetsTheStopFlagAndTheWindowStays) {
  ProgressBarWindow window;
  forms::User::Get().ForForm("ProgressBarWindow").Press("btmCancel");
  window.Show();
  EXPECT_FALSE(window.ProgressBarStop());
  forms::User::Get().PlayModeless();
  EXPECT_TRUE(window.ProgressBarStop());
  EXPECT_TRUE(window.Visible());

  // A new load starts with the flag cleared.
  window.Hide();
  forms::Unload(window);
  EXPECT_TRUE(window.ProgressBarStop());
  window.Show();
  EXPECT_FALSE(window.ProgressBarStop());
  forms::Unload(window);
}

// Closing from the frame unloads the window and sets the flag. The setters that follow neither
// reload the window nor fail. The stored position moves from 0 to 1 of 2, giving 50%.
TEST_F(ProgressBarWindowTest, ClosedFromItsFrameTheRunGoesOnWithoutLoadingItAgain) {
  ProgressBarWindow window;
  window.Show();
  window.PRBCount1(2);
  ASSERT_TRUE(window.CloseBox());
  EXPECT_FALSE(window.IsLoaded());
  EXPECT_TRUE(window.ProgressBarStop());

  // What the run does after each unit of work, before it reads the flag.
  window.Message1("Module2");
  window.Message2("");
  window.PRBsi1(window.PRBsi1() + 1);
  window.PRBsi2(0);
  window.Refresh();
  win::DoEvents();

  EXPECT_FALSE(window.IsLoaded());
  EXPECT_TRUE(window.ProgressBarStop());
  EXPECT_EQ(window.C1ElaProgressBar1.Caption(), "50%");
  EXPECT_TRUE(gErrorHandler->CallStackNames().empty());
}

// The setter writes one entered line and one exited line under the plain property name.
TEST_F(ProgressBarWindowTest, PropertiesTraceUnderTheirOwnNames) {
  gErrorHandler->TracingEnabled(true);
  ProgressBarWindow window;
  window.ProgressBarStop(true);
  const std::string log = testing::ReadFile(mFolder.File("Tracing Log.txt"));
  EXPECT_EQ(
      log,
      "3/14/2026 - 9:26:53 AM --- Entered routine: Brevanto.ProgressBarWindow.ProgressBarStop\r\n"
      "3/14/2026 - 9:26:53 AM --- Exited routine: Brevanto.ProgressBarWindow.ProgressBarStop\r\n");
}

}  // namespace
}  // namespace brevanto
