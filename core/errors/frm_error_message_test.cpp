/*
 * Tests the error-report dialog through a scripted user, whose presses and closes for
 * frmErrorMessage are set up before the dialog is shown modally. The cases cover the shown text
 * with its version line, the answer each button leaves in the tag, the transcript of what the
 * person reads, what activation resets, the disabled Send without an address, and the exact mail
 * link recorded in the system journal.
 */
#include "core/errors/frm_error_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms/user.h"
#include "platform/system/services.h"
#include "testing/addin_world.h"

namespace brevanto {
namespace {

class ErrorMessageTest : public testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // Clearing the journal makes the single open recorded by the Send test that test's own.
    sys::ClearJournal();
  }
};

TEST_F(ErrorMessageTest, ReportIsShownWithTheVersionLine) {
  frmErrorMessage dialog;
  forms::Load(dialog);
  // A report of an empty stack ends with a line break: an empty line comes before the version.
  dialog.ErrorMessage("The call stack is:\r\n");
  // The report's trailing CR LF plus the added one give the doubled break before the version.
  EXPECT_EQ(dialog.ErrorMessage(), "The call stack is:\r\n\r\nVersion: 1.0.0");
  dialog.ErrorMessage("The call stack is:\r\n    Brevanto.A.B()");
  EXPECT_EQ(dialog.txtErrorMessage.Text(),
            "The call stack is:\r\n    Brevanto.A.B()\r\nVersion: 1.0.0");
  EXPECT_EQ(dialog.Caption(), "Error");
  EXPECT_EQ(dialog.btnAbort.Caption(), "Abort");
  EXPECT_EQ(dialog.btnRetry.Caption(), "Retry");
  EXPECT_EQ(dialog.btnIgnore.Caption(), "Ignore");
  EXPECT_EQ(dialog.btnSend.Caption(), "Send to Support");
  forms::Unload(dialog);
}

TEST_F(ErrorMessageTest, EachButtonLeavesItsAnswerInTheTag) {
  const std::pair<const char*, const char*> cases[] = {
      {"btnAbort", "ABORT"}, {"btnRetry", "RETRY"}, {"btnIgnore", "IGNORE"}};
  for (const auto& [button, tag] : cases) {
    // The same button is pressed before each showing, and the returned tag must be its upper-case
    // answer.
    forms::User::Get().ForForm("frmErrorMessage").Press(button);
    EXPECT_EQ(ShowErrorReport("report", ""), tag);
  }
  forms::User::Get().ForForm("frmErrorMessage").Close();
  // Closing without a button leaves the ABORT that activation set.
  EXPECT_EQ(ShowErrorReport("report", ""), "ABORT");
}

// What the person reads in the dialog is in the transcript whole, with the button that closed it.
TEST_F(ErrorMessageTest, TheTranscriptShowsTheWholeReportAndTheReply) {
  forms::TranscriptLog transcript;
  forms::User::Get().ForForm("frmErrorMessage").Press("btnRetry");
  ShowErrorReport("01.02.2027 - 10:00:00\r\n\tError: 75, (Path/File access error)\r\n", "");
  EXPECT_EQ(transcript.Lines(),
            (std::vector<std::string>{
                "form frmErrorMessage shown modal \"Error\"",
                "  frmErrorMessage says \"An error occurred in Brevanto\\n01.02.2027 - "
                "10:00:00\\n\tError: 75, (Path/File access error)\\n\\nVersion: 1.0.0\"",
                "  frmErrorMessage: press btnRetry", "form frmErrorMessage hidden -> Retry",
                "form frmErrorMessage unloaded"}));
}

TEST_F(ErrorMessageTest, ActivationSetsTitleSendStateAndTheAbortAnswer) {
  frmErrorMessage dialog;
  // The stale RETRY must not survive: activation overwrites it with ABORT even when the window is
  // just closed.
  dialog.SetTag("RETRY");  // left from an earlier showing
  forms::User::Get().ForForm("frmErrorMessage").Close();
  dialog.Show(forms::vbModal);
  EXPECT_EQ(dialog.Tag(), "ABORT");
  EXPECT_EQ(dialog.elaTitleCaption.Caption(), "An error occurred in Brevanto");
  EXPECT_FALSE(dialog.btnSend.Enabled());

  dialog.SupportMail("help@dorsvik.example");
  forms::User::Get().ForForm("frmErrorMessage").Close();
  // The address set between showings takes effect at the next activation.
  dialog.Show(forms::vbModal);
  EXPECT_TRUE(dialog.btnSend.Enabled());
}

TEST_F(ErrorMessageTest, WithoutASupportAddressSendCannotBePressed) {
  forms::User::Get().ForForm("frmErrorMessage").Press("btnSend");
  // Pressing the disabled Send is refused by the scripted user with a ScriptError.
  EXPECT_THROW(ShowErrorReport("report", ""), forms::ScriptError);
}

TEST_F(ErrorMessageTest, SendMailsTheReportInALinkThatNoTextCanBreak) {
  // A report with every character that means something in a link, a lone CR, a lone LF and a
  // percent sign; the dialog stays open for the answer.
  forms::User::Get().ForForm("frmErrorMessage").Press("btnSend").Press("btnIgnore");
  // Traced through the link: "/" becomes %2F, the tab %09, the lone CR %0D, the lone LF %0A, and
  // "%41" stays literal as %2541.
  const std::string report = "1/2 - 3:04\r\n\tError: 5, (a&b=c?d %41#x)\r\nx\ry\nz";
  EXPECT_EQ(ShowErrorReport(report, "help@dorsvik.example"), "IGNORE");

  const auto journal = sys::Journal();
  // Send must open exactly one target before Ignore closes the dialog.
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].action, "open");
  EXPECT_EQ(journal[0].target,
            "mailto:help@dorsvik.example?subject=An%20error%20occurred%20in%20Brevanto"
            "&body=%0A%0A--------------------%0A"
            "1%2F2%20-%203%3A04%0A%09Error%3A%205%2C%20%28a%26b%3Dc%3Fd%20%2541%23x%29%0A"
            "x%0Dy%0Az%0AVersion%3A%201.0.0%0A--------------------");
}

TEST_F(ErrorMessageTest, MailLinkEncodesTextBeyondAscii) {
  // Text beyond ASCII is escaped byte by byte in UTF-8: "é" becomes %C3%A9.
  EXPECT_EQ(SupportMailLink("a@b", "Ошибка", "é"),
            "mailto:a@b?subject=%D0%9E%D1%88%D0%B8%D0%B1%D0%BA%D0%B0&body=%0A%0A"
            "--------------------%0A%C3%A9%0A--------------------");
}

}  // namespace
}  // namespace brevanto
