#pragma once
// The follower of a control's references: reads a module as the rename reads it and gives each
// line as the rename leaves it. In the form's own code every reference to the control takes the
// new name: each whole name equal to the old one (without regard to case, as VB reads names),
// unless it is a member of another object, a member of a Type or Enum, or the keyword Me (a
// control named Me is Me(0) or Me.Me(0)); the control's event procedures take it before their
// last "_". A line label and the operands of GoTo, GoSub and Resume are never the control.
// Comments keep the older rule: the old name, in its own letter case, changes only where it
// stands between two delimiters of the reference table (point, blank, line break). A string
// literal keeps its text (a message the program shows, a query), but where it is the control's
// name alone in a place where code names a control by its name: Controls("Text1"),
// CallByName(Me, "Text1", ...), ActiveControl.Name = "Text1" and Case "Text1" of a Select Case
// ActiveControl.Name, in any module; or the name of an event procedure that CallByName calls.
// The other modules rename what they write as FormName.ControlName, Variable.ControlName for a
// variable declared As the form's class, and MainForm.ControlName or MainForm().ControlName for a
// Function or Property Get without arguments that answers it; and the control's event procedures
// (the form's procedures named after it) where they are named so: frmA.Text1_Fill.
//
// A control array whose other elements keep the old name keeps its code: its event procedures
// and references stay, and only the references to the renamed element by its own index
// (Text1(1) for the element whose Index is 1) follow it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "naming/form_code.h"

namespace brevanto::mControlName {

class ReferenceFollower : public FormCodeReader {
 public:
  explicit ReferenceFollower(const Rename& rename, Reading reading = Reading::Rename);
  ~ReferenceFollower() override;

  // The next physical line of the module, with whether a line break stands before it and the line
  // after it (none at the module's end); true when the rename changes it, its new text then in
  // `out`.
  bool Line(std::string_view line, bool breakBefore, std::optional<std::string_view> next,
            std::string& out);

 protected:
  // A reference to the control the rename follows; `bare` when it names the control alone, not
  // as a member (Me.Text1, or .Text1 in a With block).
  virtual void OnReference(bool /*bare*/) {}

  void OnToken(const Seen& token) override;
  void OnName(const Name& name) override;
  void OnText(const vb::code::Token& token, std::string_view line, size_t lineBase,
              bool breakBefore, bool breakAfter) override;
  void OnLineEnd() override;

 private:
  struct Edit {
    size_t pos;
    size_t length;
    std::string text;
  };
  // A reference to an element of the array, waiting for its index: what it has read of
  // Name(Index) or Name.Item(Index).
  enum class Step { Name, Item, Open, Index, Close, Done };
  struct Pending {
    Edit edit;
    Step step;
    bool ownIndex;  // only the renamed element's own index, else any
    bool bare;      // the name stands alone, not as a member
  };

  void Refer(Edit edit, bool bare);
  void FollowIndex(const Seen& seen);
  void OlderRule(std::string_view line, size_t from, size_t to, bool breakBefore, bool breakAfter,
                 size_t base);

  const bool mOldAscii;
  std::vector<Edit> mEdits;
  std::unique_ptr<Pending> mPendingIndex;
};

// The line after line `i` of a module's lines, none after the last.
template <class Lines>
std::optional<std::string_view> NextLine(const Lines& lines, size_t i) {
  if (i + 1 >= lines.size()) return std::nullopt;
  return lines[i + 1].text;
}

// What the rename writes into one module: the lines it changes, with their text before and
// after.
struct ModuleChange {
  std::shared_ptr<vbide::CodeModule> module;
  std::vector<int32_t> lines;
  std::vector<std::string> before;
  std::vector<std::string> after;
  size_t written = 0;
};

// The lines of a module as the rename leaves them, read with the module's own Functions that
// answer the form. A line that the rename would take past the 1,023 characters the IDE loads is
// an error, before anything is written.
ModuleChange RenameLines(const std::shared_ptr<vbide::CodeModule>& module, const Rename& given);

}  // namespace brevanto::mControlName
