#pragma once
// frmErrorMessage: the modal dialog in which the error service shows an error report and the
// user chooses Abort, Retry or Ignore; the choice is left in the dialog's tag.

#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace brevanto {

class frmErrorMessage : public forms::Form {
 public:
  frmErrorMessage();

  forms::C1Elastic elaControls{this, "elaControls"};
  forms::C1Elastic elaTitle{&elaControls, "elaTitle"};
  forms::C1Elastic elaTitleCaption{&elaTitle, "elaTitleCaption"};
  forms::C1Elastic elaInfo{&elaControls, "elaInfo"};
  forms::TextBox txtErrorMessage{&elaInfo, "txtErrorMessage"};
  forms::C1Elastic elaButtons{&elaControls, "elaButtons"};
  forms::ButtonPlus btnAbort{&elaButtons, "btnAbort"};
  forms::ButtonPlus btnRetry{&elaButtons, "btnRetry"};
  forms::ButtonPlus btnIgnore{&elaButtons, "btnIgnore"};
  forms::ButtonPlus btnSend{&elaButtons, "btnSend"};

  // The address the Send button mails the report to; Send stays disabled without one.
  void SupportMail(const std::string& value);
  // The text shown: the report followed by a line with the add-in's version.
  std::string ErrorMessage() const;
  void ErrorMessage(const std::string& value);

  // The title line and the whole report; the reply is the button that closed it.
  std::string MessageText() const override;
  std::string MessageReply() const override;

 private:
  void Form_Activate();
  void btnAbort_Click();
  void btnRetry_Click();
  void btnIgnore_Click();
  void btnSend_Click();

  std::string mSupportMail;
};

// The mail link of the Send button: subject and body are percent-encoded whole, so that no
// report text can end the link early or add fields to it. A CR LF of the report becomes one
// line feed, as the body has always been written.
std::string SupportMailLink(const std::string& supportMail, const std::string& subject,
                            const std::string& report);

// Loads the error report dialog, hands it the report and the support address, shows it modally
// and unloads it; returns the dialog's tag ("ABORT", "RETRY", "IGNORE", or what it held).
std::string ShowErrorReport(const std::string& report, const std::string& supportMail);

}  // namespace brevanto
