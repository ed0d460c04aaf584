#include "naming/control_name.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "core/code/mfunctions_code.h"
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

// Whether `name` stands in `text` in any letter case, for a name of ASCII characters; a text that
// holds it nowhere need not be read token by token.
bool MayHold(std::string_view text, std::string_view name) {
  if (name.empty() || !vb::utf8::IsAscii(name)) return true;
  const char first = static_cast<char>(name[0] | 0x20);
  for (size_t at = 0; at + name.size() <= text.size(); ++at) {
    if (static_cast<char>(text[at] | 0x20) == first &&
        code::IsKeyword(text.substr(at, name.size()), name))
      return true;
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

// Reads a module's text token by token and collects what the rename changes.
class Renamer {
 public:
  Renamer(std::string_view text, const Rename& rename) : mText(text), mRename(rename) {}

  std::string Run() {
    code::PhysicalLines lines(mText);
    std::string_view line;
    code::Carry carry;
    bool firstLine = true;
    std::string out;
    size_t copied = 0;
    while (lines.Next(line)) {
      const size_t base = static_cast<size_t>(line.data() - mText.data());
      if (!carry.continued) StartStatementLine(line);
      code::Scanner scanner(line, carry);
      code::Token token;
      while (scanner.Next(token)) {
        const Seen seen{token.kind, base + token.pos, token.text};
        Look(seen, token.statementStart, line, token, !firstLine, lines.HadBreak());
        mSeen.push_back(seen);
      }
      carry = scanner.CarryOut();
      if (!carry.continued) EndLogicalLine();
      firstLine = false;
      if (mEdits.empty()) continue;
      if (out.empty()) out.reserve(mText.size() + 64);
      std::sort(mEdits.begin(), mEdits.end(),
                [](const Edit& a, const Edit& b) { return a.pos < b.pos; });
      for (const Edit& edit : mEdits) {
        out.append(mText.substr(copied, edit.pos - copied));
        out.append(edit.text);
        copied = edit.pos + edit.length;
      }
      mEdits.clear();
    }
    if (copied == 0) return std::string(mText);
    out.append(mText.substr(copied));
    return out;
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

  std::string_view mText;
  const Rename& mRename;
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

// What the rename writes into one module: its lines before and after, and the lines that differ.
struct ModuleChange {
  std::shared_ptr<vbide::CodeModule> module;
  std::string before;
  std::string after;
  std::vector<std::string_view> oldLines;
  std::vector<std::string_view> newLines;
  std::vector<int32_t> changed;
  size_t written = 0;
};

void PrepareChange(ModuleChange& change) {
  code::SplitLines(change.before, change.oldLines);
  code::SplitLines(change.after, change.newLines);
  // The rename replaces line breaks only by line breaks.
  if (change.oldLines.size() != change.newLines.size())
    vb::Raise(vb::err::kInvalidProcedureCall, "The renamed code does not match the module",
              kModule);
  for (size_t i = 0; i < change.newLines.size(); ++i) {
    if (change.oldLines[i] == change.newLines[i]) continue;
    const auto line = static_cast<int32_t>(i) + 1;
    if (static_cast<size_t>(vb::Len(change.newLines[i])) > code::kMaxLineLength) {
      vb::Raise(vb::err::kInvalidProcedureCall,
                fmt::format("Line {} of {} would be longer than {} characters with the new name; "
                            "the code was not changed",
                            line, change.module->Name(), code::kMaxLineLength),
                kModule);
    }
    change.changed.push_back(line);
  }
}

// Writes the changed lines of every module, each in one step. When one cannot be written the
// lines already written, in this module and the ones before, are put back before the error
// goes on.
void WriteChanges(std::vector<ModuleChange>& changes) {
  for (ModuleChange& change : changes) PrepareChange(change);
  try {
    for (ModuleChange& change : changes) {
      for (; change.written < change.changed.size(); ++change.written) {
        const int32_t line = change.changed[change.written];
        change.module->ReplaceLine(line, change.newLines[static_cast<size_t>(line - 1)]);
      }
    }
  } catch (...) {
    for (ModuleChange& change : changes) {
      while (change.written > 0) {
        const int32_t line = change.changed[--change.written];
        ResumeNext([&] {
          change.module->ReplaceLine(line, change.oldLines[static_cast<size_t>(line - 1)]);
        });
      }
    }
    throw;
  }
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

std::vector<std::string> ControlEventProcedures(const vb::Variant& procedures,
                                                std::string_view controlName) {
  std::vector<std::string> names;
  if (!procedures.IsArray()) return names;
  const vb::Array& rows = procedures.GetArray();
  for (int32_t row = rows.LBound(1); row <= rows.UBound(1); ++row) {
    if (rows(row, mFunctions::kColKind).ToLong() != mFunctions::kProcKindControl) continue;
    std::string name = rows(row, mFunctions::kColName).ToString();
    bool found = false;
    const std::string_view control = ControlPart(name, found);
    if (!found || !vb::EqualsNoCase(control, controlName)) continue;
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

std::string RenamedCode(std::string_view text, const Rename& rename) {
  if (rename.oldName.empty()) return std::string(text);
  return Renamer(text, rename).Run();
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
        if (module == nullptr) return Flow::Exit;
        form = module->Parent();
        rename.oldName = oldName;
        rename.newName = newName;
        if (form) formName = form->Name();
        rename.formName = formName;
        return Flow::Next;
      },
      [&] { ReadArray(form.get(), oldName, newName, rename); },
      [&] {
        // The form's own code: nothing when it has no lines or no procedures.
        const int32_t count = module->CountOfLines();
        if (count < 1) return;
        const vb::Variant procedures = mFunctions::AllNameProcedures(module, oldName);
        if (!procedures.IsArray()) return;
        if (!rename.arrayStays)
          rename.eventProcedures = ControlEventProcedures(procedures, oldName);
        ModuleChange change;
        change.module = module->shared_from_this();
        change.before = module->Lines(1, count);
        change.after = RenamedCode(change.before, rename);
        if (change.after != change.before) changes.push_back(std::move(change));
      },
      [&] {
        // The other components name the control after the form.
        auto project = form ? form->Project() : nullptr;
        if (!project || rename.formName.empty()) return;
        Rename qualified = rename;
        qualified.ownModule = false;
        qualified.eventProcedures.clear();
        for (const auto& component : project->VBComponents()) {
          if (component == form) continue;
          auto code = component->CodeModule();
          const int32_t count = code ? code->CountOfLines() : 0;
          if (count < 1) continue;
          ModuleChange change;
          change.before = code->Lines(1, count);
          if (!MayHold(change.before, rename.formName)) continue;
          change.after = RenamedCode(change.before, qualified);
          if (change.after == change.before) continue;
          change.module = std::move(code);
          changes.push_back(std::move(change));
        }
      },
      [&] { WriteChanges(changes); },
  });
}

}  // namespace brevanto::mControlName
