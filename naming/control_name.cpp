#include "naming/control_name.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "core/errors/traced.h"
#include "platform/vb/code_reader.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/vb/text.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/component.h"
#include "platform/vbide/designer.h"
#include "platform/vbide/project.h"

namespace brevanto::mControlName {

namespace {

constexpr const char* kModule = "mControlName";

namespace code = vb::code;
using code::TokenKind;

// Two names as VB compares them: without regard to case.
bool SameName(std::string_view a, std::string_view b) {
  if (vb::utf8::IsAscii(b)) return a.size() == b.size() && code::IsKeyword(a, b);
  return vb::EqualsNoCase(a, b);
}

// Whether `name` stands in a module's lines in any letter case, for a name of ASCII characters;
// a module that holds it nowhere need not be read token by token.
bool MayHold(const vbide::CodeModule& module, std::string_view name) {
  if (name.empty() || !vb::utf8::IsAscii(name)) return true;
  const char first = static_cast<char>(name[0] | 0x20);
  const auto& lines = module.RawLines();
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view text = lines[i].text;
    for (size_t at = 0; at + name.size() <= text.size(); ++at) {
      if (static_cast<char>(text[at] | 0x20) == first &&
          code::IsKeyword(text.substr(at, name.size()), name))
        return true;
    }
  }
  return false;
}

// The part of a procedure name before its last "_"; `found` tells whether it has one.
std::string_view ControlPart(std::string_view procName, bool& found) {
  const size_t underscore = procName.rfind('_');
  found = underscore != std::string_view::npos;
  return found ? procName.substr(0, underscore) : std::string_view();
}

// A token of the statement being read, placed in the whole text.
struct Seen {
  TokenKind kind;
  size_t pos;
  std::string_view text;
};

bool IsMemberMark(const Seen& t) {
  return t.kind == TokenKind::Other && (t.text == "." || t.text == "!");
}

struct Edit {
  size_t pos;
  size_t length;
  std::string text;
};

// Reads a module line by line, token by token, and gives each line as the rename leaves it.
class Renamer {
 public:
  explicit Renamer(const Rename& rename) : mRename(rename) {}

  // The next line of the module, with whether a line break stands before and after it; true
  // when the rename changes it, its new text then in `out`.
  bool Line(std::string_view line, bool breakBefore, bool breakAfter, std::string& out) {
    if (!mCarry.continued) StartStatementLine(line);
    code::Scanner scanner(line, mCarry);
    code::Token token;
    while (scanner.Next(token)) {
      const Seen seen{token.kind, mBase + token.pos, token.text};
      Look(seen, token.statementStart, line, token, breakBefore, breakAfter);
      mSeen.push_back(seen);
    }
    mCarry = scanner.CarryOut();
    // An element's index is read on the line of its name.
    mPendingIndex.reset();
    if (!mCarry.continued) EndLogicalLine();
    const size_t base = mBase;
    // Tokens of a statement continued over lines keep their places apart.
    mBase += line.size() + 2;
    if (mEdits.empty()) return false;
    std::sort(mEdits.begin(), mEdits.end(),
              [](const Edit& a, const Edit& b) { return a.pos < b.pos; });
    out.clear();
    size_t copied = 0;
    for (const Edit& edit : mEdits) {
      const size_t at = edit.pos - base;
      out.append(line.substr(copied, at - copied));
      out.append(edit.text);
      copied = at + edit.length;
    }
    out.append(line.substr(copied));
    mEdits.clear();
    return true;
  }

 private:
  void StartStatementLine(std::string_view line) {
    mSeen.clear();
    mDirective = false;
    code::ProcDeclaration declaration;
    // A With block does not reach past its procedure, even one left open.
    if (code::ReadProcDeclaration(line, declaration)) mWithForm.clear();
  }

  void EndLogicalLine() {
    CloseWith();
    mPendingEnd = false;
    mPendingIndex.reset();
  }

  // The With statement being read ends: its block names the form when its object is the form's
  // name alone (or Me in the form's own code).
  void CloseWith() {
    if (!mWithOpen) return;
    mWithOpen = false;
    mWithForm.push_back(mWithTokens == 1 && mWithIsForm);
  }

  bool IsFormName(std::string_view name) const {
    return (mRename.ownModule && code::IsKeyword(name, "Me")) ||
           (!mRename.formName.empty() && SameName(name, mRename.formName));
  }

  // Whether the name about to be read stands for a control of the form: alone in the form's own
  // code; after the form (Me or its name) and a point or "!"; after a bare point inside a With
  // block of the form. After anything else with a point it is a member of another object.
  bool NamesTheForm() const {
    const size_t n = mSeen.size();
    if (n == 0 || !IsMemberMark(mSeen[n - 1])) return mRename.ownModule;
    const Seen& mark = mSeen[n - 1];
    if (n >= 2) {
      const Seen& object = mSeen[n - 2];
      const bool touching = object.pos + object.text.size() == mark.pos;
      if (touching && (object.kind == TokenKind::Name || object.kind == TokenKind::Bracket ||
                       object.text == ")")) {
        // The form itself, not a member of the same name of something else.
        if (object.kind != TokenKind::Name || !IsFormName(object.text)) return false;
        return n < 3 || !IsMemberMark(mSeen[n - 3]);
      }
    }
    return !mWithForm.empty() && mWithForm.back();
  }

  void Look(const Seen& seen, bool statementStart, std::string_view line, const code::Token& token,
            bool breakBefore, bool breakAfter) {
    if (mPendingIndex) FollowIndex(seen);
    if (mWithOpen) {
      if (seen.kind == TokenKind::Separator || seen.kind == TokenKind::Comment) {
        CloseWith();
      } else {
        ++mWithTokens;
        mWithIsForm = seen.kind == TokenKind::Name && IsFormName(seen.text);
      }
    }
    switch (seen.kind) {
      case TokenKind::String:
      case TokenKind::Comment:
        if (mRename.ownModule && !mRename.arrayStays)
          OlderRule(line, token.pos, token.pos + token.text.size(), breakBefore, breakAfter,
                    seen.pos - token.pos);
        break;
      case TokenKind::Name:
        if (statementStart && mSeen.empty() && !seen.text.empty() && seen.text[0] == '#')
          mDirective = true;
        if (statementStart && code::IsKeyword(seen.text, "With")) {
          mWithOpen = true;
          mWithTokens = 0;
          mWithIsForm = false;
          return;
        }
        if (mPendingEnd && code::IsKeyword(seen.text, "With") && !mWithForm.empty())
          mWithForm.pop_back();
        mPendingEnd = statementStart && code::IsKeyword(seen.text, "End");
        if (!mDirective) LookAtName(seen, seen.text, seen.text);
        break;
      case TokenKind::Bracket:
        mPendingEnd = false;
        if (!mDirective && seen.text.size() > 2)
          LookAtName(seen, seen.text.substr(1, seen.text.size() - 2), seen.text);
        break;
      default:
        mPendingEnd = false;
        break;
    }
  }

  // The new text of a name token: brackets kept.
  static std::string Respelled(std::string_view written, std::string_view newName) {
    if (!written.empty() && written.front() == '[') return fmt::format("[{}]", newName);
    return std::string(newName);
  }

  void LookAtName(const Seen& seen, std::string_view name, std::string_view written) {
    if (SameName(name, mRename.oldName)) {
      if (!NamesTheForm()) return;
      Edit edit{seen.pos, written.size(), Respelled(written, mRename.newName)};
      if (!mRename.arrayStays) {
        mEdits.push_back(std::move(edit));
      } else if (mRename.elementIndex >= 0) {
        mPendingIndex = std::make_unique<Pending>(Pending{std::move(edit), 0});
      }
      return;
    }
    if (!mRename.ownModule || mRename.arrayStays || mRename.eventProcedures.empty()) return;
    if (name.size() <= mRename.oldName.size()) return;
    for (const std::string& procedure : mRename.eventProcedures) {
      if (!SameName(name, procedure)) continue;
      if (!NamesTheForm()) return;
      std::string renamed(mRename.newName);
      renamed.append(name.substr(name.rfind('_')));
      mEdits.push_back({seen.pos, written.size(), Respelled(written, renamed)});
      return;
    }
  }

  // A reference to one element of the array by its index: "(", the index, ")".
  void FollowIndex(const Seen& seen) {
    Pending& pending = *mPendingIndex;
    bool goesOn = false;
    switch (pending.step) {
      case 0:
        goesOn = seen.text == "(";
        break;
      case 1:
        goesOn =
            seen.kind == TokenKind::Number && seen.text == std::to_string(mRename.elementIndex);
        break;
      case 2:
        if (seen.text == ")") mEdits.push_back(std::move(pending.edit));
        break;
    }
    if (goesOn) {
      ++pending.step;
    } else {
      mPendingIndex.reset();
    }
  }

  // Comments and string literals: the old name in its own letter case between two delimiters of
  // the reference table (point and blank before it; point, blank and line break after it, or a
  // line break on both sides), and each event procedure's name as a whole name in the letter
  // case of the procedure list.
  void OlderRule(std::string_view line, size_t from, size_t to, bool breakBefore, bool breakAfter,
                 size_t base) {
    const std::string_view oldName = mRename.oldName;
    for (size_t i = from; i < to;) {
      bool matched = false;
      for (const std::string& procedure : mRename.eventProcedures) {
        if (i + procedure.size() > to || line.compare(i, procedure.size(), procedure) != 0)
          continue;
        const size_t end = i + procedure.size();
        if ((i > 0 && code::IsNameChar(line[i - 1])) ||
            (end < line.size() && code::IsNameChar(line[end])))
          continue;
        std::string renamed(mRename.newName);
        renamed.append(procedure, procedure.rfind('_'));
        mEdits.push_back({base + i, procedure.size(), std::move(renamed)});
        i = end;
        matched = true;
        break;
      }
      if (matched) continue;
      if (i + oldName.size() <= to && line.compare(i, oldName.size(), oldName) == 0) {
        const size_t end = i + oldName.size();
        const char before = i > 0 ? line[i - 1] : (breakBefore ? '\n' : '\0');
        const char after = end < line.size() ? line[end] : (breakAfter ? '\n' : '\0');
        const bool between =
            ((before == '.' || before == ' ') && (after == '.' || after == ' ' || after == '\n')) ||
            (before == '\n' && after == '\n');
        if (between) {
          mEdits.push_back({base + i, oldName.size(), std::string(mRename.newName)});
          i = end;
          continue;
        }
      }
      ++i;
    }
  }

  struct Pending {
    Edit edit;
    int step;
  };

  const Rename& mRename;
  code::Carry mCarry;
  size_t mBase = 0;
  std::vector<Seen> mSeen;  // the logical line so far
  std::vector<Edit> mEdits;
  std::vector<bool> mWithForm;  // the open With blocks: whether each names the form
  bool mWithOpen = false;
  int mWithTokens = 0;
  bool mWithIsForm = false;
  bool mPendingEnd = false;
  bool mDirective = false;
  std::unique_ptr<Pending> mPendingIndex;
};

// What the rename writes into one module: the lines it changes, with their text before and
// after.
struct ModuleChange {
  std::shared_ptr<vbide::CodeModule> module;
  std::vector<int32_t> lines;
  std::vector<std::string> before;
  std::vector<std::string> after;
  size_t written = 0;
};

// The lines of a module as the rename leaves them.
ModuleChange RenameLines(const std::shared_ptr<vbide::CodeModule>& module, const Rename& rename) {
  ModuleChange change;
  change.module = module;
  Renamer renamer(rename);
  const auto& lines = module->RawLines();
  std::string renamed;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i].text;
    if (!renamer.Line(line, i > 0, i + 1 < lines.size(), renamed)) continue;
    const auto number = static_cast<int32_t>(i) + 1;
    if (static_cast<size_t>(vb::Len(renamed)) > code::kMaxLineLength) {
      vb::Raise(vb::err::kInvalidProcedureCall,
                fmt::format("Line {} of {} would be longer than {} characters with the new name; "
                            "the code was not changed",
                            number, module->Name(), code::kMaxLineLength),
                kModule);
    }
    change.lines.push_back(number);
    change.before.emplace_back(line);
    change.after.push_back(renamed);
  }
  return change;
}

// Writes the changed lines of every module, each in one step. When one cannot be written the
// lines already written, in this module and the ones before, are put back before the error
// goes on.
void WriteChanges(std::vector<ModuleChange>& changes) {
  try {
    for (ModuleChange& change : changes) {
      for (; change.written < change.lines.size(); ++change.written)
        change.module->ReplaceLine(change.lines[change.written], change.after[change.written]);
    }
  } catch (...) {
    for (ModuleChange& change : changes) {
      while (change.written > 0) {
        --change.written;
        ResumeNext([&] {
          change.module->ReplaceLine(change.lines[change.written], change.before[change.written]);
        });
      }
    }
    throw;
  }
}

// The procedures a module declares whose name, up to its last "_", is the control's: its
// event procedures, each name once (a declaration repeated under #If ... #Else is one
// procedure). `any` tells whether the module declares a procedure at all.
std::vector<std::string> EventProcedures(const vbide::CodeModule& module,
                                         std::string_view controlName, bool& any) {
  std::vector<std::string> names;
  any = false;
  const auto& lines = module.RawLines();
  bool continued = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i].text;
    const bool statement = !continued;
    continued = code::IsContinued(line);
    code::ProcDeclaration declaration;
    if (!statement || !code::ReadProcDeclaration(line, declaration)) continue;
    any = true;
    bool found = false;
    const std::string_view control = ControlPart(declaration.name, found);
    if (!found || !SameName(control, controlName)) continue;
    if (std::find(names.begin(), names.end(), declaration.name) == names.end())
      names.emplace_back(declaration.name);
  }
  return names;
}

// The control array the rename leaves behind on the form's designer: whether an element still
// bears the old name, and the Index of the control that bears the new one.
void ReadArray(const vbide::VBComponent* form, const std::string& oldName,
               const std::string& newName, Rename& rename) {
  auto designer = form ? form->Designer() : nullptr;
  if (!designer) return;
  for (const auto& control : designer->VBControls()) {
    const std::string name = control->Name();
    if (vb::EqualsNoCase(name, oldName) && control->Index() >= 0) rename.arrayStays = true;
    if (vb::EqualsNoCase(name, newName)) rename.elementIndex = control->Index();
  }
}

}  // namespace

std::string RenamedCode(std::string_view text, const Rename& rename) {
  std::vector<std::string_view> lines;
  code::SplitLines(text, lines);
  Renamer renamer(rename);
  std::string out;
  std::string renamed;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += code::kCrLf;
    if (renamer.Line(lines[i], i > 0, i + 1 < lines.size(), renamed)) {
      out += renamed;
    } else {
      out += lines[i];
    }
  }
  return out;
}

std::string RenameQuestion(const vbide::VBComponent* form, const std::string& oldName,
                           const std::string& newName) {
  Rename rename;
  ReadArray(form, oldName, newName, rename);
  if (!rename.arrayStays) return "Update code to reflect the new control name?";
  if (rename.elementIndex < 0) {
    return fmt::format(
        "Other elements of the control array {0} keep the name {0}: its event procedures and "
        "references stay as they are. Nothing in the code names {1} alone.",
        oldName, newName);
  }
  return fmt::format(
      "Other elements of the control array {0} keep the name {0}: its event procedures and "
      "references stay as they are. Update the references to {0}({1}), the element renamed?",
      oldName, rename.elementIndex);
}

void RunUpdateCodeName(vbide::CodeModule* module, const std::string& oldName,
                       const std::string& newName) {
  std::shared_ptr<vbide::VBComponent> form;
  std::string formName;
  Rename rename;
  std::vector<ModuleChange> changes;
  TracedProc proc(kModule, "RunUpdateCodeName");
  proc.Run({
      [&] {
        if (module == nullptr || oldName.empty()) return Flow::Exit;
        form = module->Parent();
        if (form) formName = form->Name();
        rename.oldName = oldName;
        rename.newName = newName;
        rename.formName = formName;
        return Flow::Next;
      },
      [&] { ReadArray(form.get(), oldName, newName, rename); },
      [&] {
        // The form's own code: nothing when it has no lines or declares no procedure.
        if (module->CountOfLines() < 1) return;
        bool procedures = false;
        std::vector<std::string> events = EventProcedures(*module, oldName, procedures);
        if (!procedures) return;
        if (!rename.arrayStays) rename.eventProcedures = std::move(events);
        ModuleChange change = RenameLines(module->shared_from_this(), rename);
        if (!change.lines.empty()) changes.push_back(std::move(change));
      },
      [&] {
        // The other components name the control after the form.
        auto project = form ? form->Project() : nullptr;
        if (!project || formName.empty()) return;
        Rename qualified = rename;
        qualified.ownModule = false;
        qualified.eventProcedures.clear();
        for (const auto& component : project->VBComponents()) {
          if (component == form) continue;
          auto code = component->CodeModule();
          if (!code || code->CountOfLines() < 1 || !MayHold(*code, formName)) continue;
          ModuleChange change = RenameLines(code, qualified);
          if (!change.lines.empty()) changes.push_back(std::move(change));
        }
      },
      [&] { WriteChanges(changes); },
  });
}

}  // namespace brevanto::mControlName
