/*
 * Implements message and input boxes without a window: each call describes its box as text, gets
 * the person's reply from User::Get().TakeAnswer, and records a transcript entry with the title,
 * prompt and answer. MsgBox turns the low four bits of its style into a list of buttons and
 * matches the reply to their names without regard to case. InputBox turns the reply into the typed
 * text, the default text or the empty string. An empty title is shown as kAppTitle.
 */
#include "platform/forms/msgbox.h"

#include <vector>

#include <fmt/format.h>

#include "platform/forms/user.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

namespace forms {

namespace {

// Lists a button set's buttons in display order. The values 6 to 15 give an empty list, which
// MsgBox turns into error 5.
std::vector<int32_t> ButtonsOf(int32_t set) {
  switch (set) {
    case vbOKOnly:
      return {vbOK};
    case vbOKCancel:
      return {vbOK, vbCancel};
    case vbAbortRetryIgnore:
      return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel:
      return {vbYes, vbNo, vbCancel};
    case vbYesNo:
      return {vbYes, vbNo};
    case vbRetryCancel:
      return {vbRetry, vbCancel};
    default:
      return {};
  }
}

}  // namespace

// Any value other than vbOK through vbNo gives the empty string.
const char* ButtonName(int32_t result) {
  switch (result) {
    case vbOK:
      return "OK";
    case vbCancel:
      return "Cancel";
    case vbAbort:
      return "Abort";
    case vbRetry:
      return "Retry";
    case vbIgnore:
      return "Ignore";
    case vbYes:
      return "Yes";
    case vbNo:
      return "No";
    default:
      return "";
  }
}

int32_t MsgBox(const std::string& prompt, int32_t buttons, const std::string& title) {
  // Only the low four bits choose the buttons; icon, default-button and modality bits are ignored
  // here. For example, vbYesNo | vbQuestion = 36, and 36 & 0xF = 4, which gives Yes and No.
  const std::vector<int32_t> offered = ButtonsOf(buttons & 0xF);
  if (offered.empty()) vb::Raise(5);
  const std::string shownTitle = title.empty() ? kAppTitle : title;
  std::vector<std::string> names;
  for (int32_t button : offered) names.emplace_back(ButtonName(button));
  const std::string what = fmt::format("message box \"{}\": \"{}\" ({})", shownTitle,
                                       OneLine(prompt), vb::Join(names, ", "));
  // The hint for the reply joins the button names with " or ", for example "Yes or No".
  const std::string reply = User::Get().TakeAnswer(what, vb::Join(names, " or "));

  int32_t result = 0;
  // Matching ignores case, so the reply "yes" answers a Yes button.
  for (int32_t button : offered) {
    if (vb::EqualsNoCase(reply, ButtonName(button))) result = button;
  }
  // Esc closes a box that has only an OK button as if OK were pressed.
  if (result == 0 && offered.size() == 1 && vb::EqualsNoCase(reply, "Cancel")) result = vbOK;
  // A reply that names none of the buttons is passed to RejectAnswer together with the box's
  // description.
  if (result == 0) {
    User::Get().RejectAnswer(
        fmt::format("{}: the answer \"{}\" is not one of its buttons", what, reply));
  }
  TranscriptEntry entry;
  entry.kind = TranscriptEntry::Kind::MessageBox;
  entry.title = shownTitle;
  entry.text = prompt;
  entry.answer = ButtonName(result);
  // The whole style value is recorded, including the bits that do not choose buttons.
  entry.style = buttons;
  User::Get().Record(std::move(entry));
  return result;
}

std::string InputBox(const std::string& prompt, const std::string& title,
                     const std::string& defaultText) {
  const std::string shownTitle = title.empty() ? kAppTitle : title;
  const std::string reply =
      User::Get().TakeAnswer(fmt::format("input box \"{}\": \"{}\"", shownTitle, OneLine(prompt)),
                             "the text to type, OK or Cancel");
  std::string result;
  std::string shown;
  // Unlike MsgBox, only the exact spellings "Cancel" and "OK" count here; any other reply, even
  // "cancel", is taken as typed text.
  if (reply == "Cancel") {
    shown = "Cancel";
  } else {
    // The reply "OK" returns defaultText, which is empty when the caller gave none.
    result = reply == "OK" ? defaultText : reply;
    shown = fmt::format("\"{}\"", result);
  }
  TranscriptEntry entry;
  entry.kind = TranscriptEntry::Kind::InputBox;
  entry.title = shownTitle;
  entry.text = prompt;
  entry.answer = shown;
  User::Get().Record(std::move(entry));
  return result;
}

}  // namespace forms
