/*
 * Builds the modal error-report dialog. The constructor lays out the controls and wires the
 * activation and button events. ErrorMessage fills the text box with the report and a version
 * line, and each Abort, Retry or Ignore click stores an upper-case answer in the tag and hides the
 * form. Send builds a mail link from the title caption and the shown text, then opens it through
 * the shell. ShowErrorReport loads the dialog, hands it its data, shows it modally and returns the
 * tag; every procedure wraps its statements in ResumeNext.
 */
#include "core/errors/frm_error_message.h"

#include <exception>
#include <string_view>

#include "core/errors/cshell.h"
#include "core/errors/globals.h"
#include "core/errors/traced.h"
#include "platform/system/services.h"
#include "platform/vb/error.h"
#include "platform/win/window.h"

namespace brevanto {

std::string SupportMailLink(const std::string& supportMail, const std::string& subject,
                            const std::string& report) {
  // Each report line keeps its own encoding; the lines are joined with one encoded line feed.
  std::string body;
  size_t start = 0;
  for (;;) {
    // When no CR LF remains, end is npos and the substr length runs past the string, so the rest
    // is taken: "a\r\nb" yields "a", "%0A", then "b".
    const size_t end = report.find("\r\n", start);
    body += sys::UrlEscape(std::string_view(report).substr(start, end - start));
    if (end == std::string::npos) break;
    body += "%0A";
    start = end + 2;
  }
  // The body is two line feeds, a rule of 20 dashes, the report, a line feed and the rule again.
  const std::string rule(20, '-');
  // The address is escaped with "@," as its second argument; the tests show its @ left as it is.
  return "mailto:" + sys::UrlEscape(supportMail, "@,") + "?subject=" + sys::UrlEscape(subject) +
         "&body=" + "%0A%0A" + rule + "%0A" + body + "%0A" + rule;
}

frmErrorMessage::frmErrorMessage() : Form("frmErrorMessage") {
  SetCaption("Error");
  SetBorderStyle(forms::vbFixedDialog);
  SetScaleWidth(7200);
  SetScaleHeight(4320);
  // Coordinates are in the 7200 by 4320 scale set above; the three answer buttons are 1215 wide,
  // 120 apart (120, 1455, 2790), and Send ends at 5265 + 1815 = 7080, 120 short of the right edge.
  elaControls.Move(0, 0, 7200, 4320);
  elaTitle.Move(0, 0, 7200, 600);
  elaTitleCaption.Move(120, 120, 6960, 360);
  elaInfo.Move(0, 600, 7200, 3120);
  txtErrorMessage.Move(120, 60, 6960, 3000);
  txtErrorMessage.SetMultiLine(true);
  txtErrorMessage.SetLocked(true);
  txtErrorMessage.SetScrollBars(3);
  elaButtons.Move(0, 3720, 7200, 600);
  btnAbort.Move(120, 120, 1215, 360);
  btnAbort.SetCaption("Abort");
  btnRetry.Move(1455, 120, 1215, 360);
  btnRetry.SetCaption("Retry");
  btnIgnore.Move(2790, 120, 1215, 360);
  btnIgnore.SetCaption("Ignore");
  btnSend.Move(5265, 120, 1815, 360);
  btnSend.SetCaption("Send to Support");

  On(Activate, &frmErrorMessage::Form_Activate);
  On(btnAbort.Click, &frmErrorMessage::btnAbort_Click);
  On(btnRetry.Click, &frmErrorMessage::btnRetry_Click);
  On(btnIgnore.Click, &frmErrorMessage::btnIgnore_Click);
  On(btnSend.Click, &frmErrorMessage::btnSend_Click);
}

// The dialog reports nothing to the error service: in each of its procedures a statement that
// fails is passed over and the next one runs.

void frmErrorMessage::SupportMail(const std::string& value) {
  ResumeNext([&] { mSupportMail = value; });
}

std::string frmErrorMessage::ErrorMessage() const {
  return txtErrorMessage.Text();
}

void frmErrorMessage::ErrorMessage(const std::string& value) {
  ResumeNext([&] {
    // The version comes from kAppMajor, kAppMinor and kAppRevision, giving "Version: 1.0.0"; a
    // report ending in CR LF leaves an empty line before it.
    txtErrorMessage.SetText(value + "\r\nVersion: " + std::to_string(kAppMajor) + "." +
                            std::to_string(kAppMinor) + "." + std::to_string(kAppRevision));
  });
}

std::string frmErrorMessage::MessageText() const {
  // The transcript reads this: the title caption, a line break, then the report with its version
  // line.
  return elaTitleCaption.Caption() + "\r\n" + txtErrorMessage.Text();
}

std::string frmErrorMessage::MessageReply() const {
  const std::string tag = Tag();
  if (tag == "ABORT") return "Abort";
  if (tag == "RETRY") return "Retry";
  if (tag == "IGNORE") return "Ignore";
  // Any other tag, including an empty one, is returned unchanged.
  return tag;
}

void frmErrorMessage::Form_Activate() {
  ResumeNext([&] { elaTitleCaption.SetCaption(std::string("An error occurred in ") + kAppTitle); });
  // Send is usable only when SupportMail was given a non-empty address before the showing.
  ResumeNext([&] { btnSend.SetEnabled(!mSupportMail.empty()); });
  // There is no sound on this platform: the beep has nothing to play through.
  ResumeNext([&] {
    // SWP_NOMOVE and SWP_NOSIZE make the zero coordinates ignored, so the window is only raised to
    // the top.
    win::SetWindowPos(hWnd(), win::HWND_TOP, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE);
  });
  // Each activation resets the answer to ABORT, so closing the window without a button reports
  // Abort, whatever an earlier showing left.
  ResumeNext([&] { SetTag("ABORT"); });
  ResumeNext([&] { Refresh(); });
}

void frmErrorMessage::btnAbort_Click() {
  ResumeNext([&] { SetTag("ABORT"); });
  ResumeNext([&] { Hide(); });
}

void frmErrorMessage::btnRetry_Click() {
  ResumeNext([&] { SetTag("RETRY"); });
  ResumeNext([&] { Hide(); });
}

void frmErrorMessage::btnIgnore_Click() {
  ResumeNext([&] { SetTag("IGNORE"); });
  ResumeNext([&] { Hide(); });
}

void frmErrorMessage::btnSend_Click() {
  std::string link;
  // The subject is the title caption; the body is the full shown text, version line included.
  ResumeNext(
      [&] { link = SupportMailLink(mSupportMail, elaTitleCaption.Caption(), ErrorMessage()); });
  // A link that cannot be opened leaves the dialog as it was.
  ResumeNext([&] { CShell().OpenUrl(link); });
}

std::string ShowErrorReport(const std::string& report, const std::string& supportMail) {
  frmErrorMessage dialog;
  forms::Load(dialog);
  dialog.ErrorMessage(report);
  dialog.SupportMail(supportMail);
  dialog.Show(forms::vbModal);
  // The tag is read before Unload, while the form still holds the answer.
  std::string answer = dialog.Tag();
  forms::Unload(dialog);
  return answer;
}

}  // namespace brevanto
