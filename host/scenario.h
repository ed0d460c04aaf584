#pragma once
// Scenario scripts: what a person does in the IDE, one action a line.
//
//   # a comment
//   open Demo/Demo.vbp
//   connect
//   code Module1 12 5
//   form frmFormatText
//     set txtName Foo
//     press btmOK
//   end
//   click Brevanto/Code Formatter
//   answer Yes
//   file Library.mdb
//   wait 500
//   save
//   disconnect
//
// What the person does in the IDE itself: `close COMPONENT` (its code window), `component select
// NAME`, `component add KIND` (module, class, form, mdiform, usercontrol, propertypage,
// userdocument), `component remove NAME`, `component rename NAME NEWNAME`, and `type KEYS` (in
// the notation of SendKeys, to the focused window). The project explorer: `explorer` prints the
// rows it shows, `explorer click TEXT` and `explorer dblclick TEXT` act on the row of that text,
// `explorer press BUTTON` presses one of its buttons, `explorer rightclick TEXT` pops up its menu
// on that row (the item is chosen by the `answer` before it), `explorer close` closes its window.
//
// On a form's designer: `control add FORM CLASS` places a control of a class the toolbox has
// (`CommandButton`, `TextBox`, `MSComctlLib.TreeView` ...) as the toolbox does, and
// `control rename FORM NAME NEWNAME` gives a control a new name as the Properties window does.
//
// Words are separated by blanks. The TEXT of `set` and `cell`, the ITEM of `choose` and the
// REPLY of `answer` are the rest of the line exactly as written after the one blank that ends
// the word before them, inner and trailing blanks included. Paths (of `open`, `click`, `save`,
// `file` and the FILE of `drop CONTROL ROW FILE`) are the rest of the line without trailing
// blanks. `file` answers the next file dialog with a path taken from the script's folder.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/user.h"

namespace host {

struct Action {
  enum class Kind {
    Open,
    Connect,
    Disconnect,
    Code,
    Click,
    Form,
    Answer,
    File,
    Wait,
    Save,
    Close,
    Component,
    Type,
    Explorer,
    Control
  };
  Kind kind = Kind::Connect;
  int32_t line = 0;        // where it stands in the script
  std::string text;        // Open, Save, File: the path; Code, Form, Close: the name; Click: the
                           // caption path; Answer: the reply; Type: the keys; Component: the
                           // component or the kind added; Explorer: the row or the button;
                           // Control: the form
  std::string verb;        // Component, Explorer: what is done ("add", "dblclick", ...)
  std::string newName;     // Component and Control rename
  std::string control;     // Control: the class placed or the control renamed
  int32_t codeLine = 0;    // Code: 0 when not given
  int32_t codeColumn = 0;  // Code: 0 when not given
  uint32_t ms = 0;         // Wait
  std::vector<forms::UserAction> formActions;  // Form: the queued actions, in order
};

// A script that cannot be read: the line (from 1) and what is wrong with it.
class ScenarioError : public std::runtime_error {
 public:
  ScenarioError(int32_t line, const std::string& reason);
  int32_t Line() const { return mLine; }
  const std::string& Reason() const { return mReason; }

 private:
  int32_t mLine;
  std::string mReason;
};

// Reads a whole script; lines may end in LF or CR LF, and a UTF-8 byte-order mark is skipped.
// A script that is not UTF-8 (UTF-16, Windows-1252) and one without any action are refused.
std::vector<Action> ParseScenario(std::string_view text);

// The action as the script writes it ("open Demo.vbp", "form frmAbout (2 actions)").
std::string Describe(const Action& action);

}  // namespace host
