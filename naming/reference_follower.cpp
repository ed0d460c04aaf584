#include "naming/reference_follower.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/vb/text.h"
#include "platform/vbide/code_module.h"

namespace brevanto::mControlName {

namespace {

constexpr const char* kModule = "mControlName";

namespace code = vb::code;
using code::TokenKind;

// The new text of a name token: brackets kept.
std::string Respelled(std::string_view written, std::string_view newName) {
  if (!written.empty() && written.front() == '[') return fmt::format("[{}]", newName);
  return std::string(newName);
}

}  // namespace

ReferenceFollower::ReferenceFollower(const Rename& rename, Reading reading)
    : FormCodeReader(rename, reading), mOldAscii(vb::utf8::IsAscii(rename.oldName)) {}

ReferenceFollower::~ReferenceFollower() = default;

bool ReferenceFollower::Line(std::string_view line, bool breakBefore,
                             std::optional<std::string_view> next, std::string& out) {
  const size_t base = NextLineBase();
  FormCodeReader::Line(line, breakBefore, next);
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

void ReferenceFollower::OnLineEnd() {
  // An element's index is read on the line of its name.
  mPendingIndex.reset();
}

void ReferenceFollower::OnToken(const Seen& token) {
  if (mPendingIndex) FollowIndex(token);
}

void ReferenceFollower::Refer(Edit edit, bool bare) {
  mEdits.push_back(std::move(edit));
  OnReference(bare);
}

void ReferenceFollower::OnName(const Name& name) {
  const Rename& rename = TheRename();
  // A member of a Type or Enum is never the control.
  if (name.inBlock) return;
  const Seen& seen = name.token;
  if (SameName(name.name, rename.oldName, mOldAscii)) {
    // Nor is a line label, a type, or the name of an argument given by name.
    const Place place = Where();
    if (place == Place::Jump || place == Place::Type || IsArgumentName(name) || !NamesTheForm())
      return;
    Edit edit{seen.pos, name.written.size(), Respelled(name.written, rename.newName)};
    const bool bare = place != Place::Member;
    // A control named Me: Me alone is the form; the control is named with its index, Me(0),
    // or as a member of the form, Me.Me(0).
    const bool keywordMe = name.written == name.name && code::IsKeyword(name.name, "Me") && bare;
    if (!rename.arrayStays) {
      if (keywordMe) {
        mPendingIndex =
            std::make_unique<Pending>(Pending{std::move(edit), Step::Name, false, true});
      } else {
        Refer(std::move(edit), bare);
      }
    } else if (rename.elementIndex >= 0) {
      mPendingIndex = std::make_unique<Pending>(Pending{std::move(edit), Step::Name, true, bare});
    }
    return;
  }
  if (rename.arrayStays || rename.eventProcedures.empty()) return;
  if (name.name.size() <= rename.oldName.size()) return;
  for (const std::string& procedure : rename.eventProcedures) {
    if (!SameName(name.name, procedure)) continue;
    if (!NamesTheForm()) return;
    mEdits.push_back({seen.pos, name.written.size(),
                      Respelled(name.written, RenamedProcedure(name.name, rename.newName))});
    return;
  }
}

// A reference to one element of the array by its index: "(", the index, ")", or the same after
// ".Item"; or to any element, "(" after the name.
void ReferenceFollower::FollowIndex(const Seen& seen) {
  Pending& pending = *mPendingIndex;
  Step next = Step::Done;
  switch (pending.step) {
    case Step::Name:
      if (seen.text == "(") {
        if (!pending.ownIndex) {
          Refer(std::move(pending.edit), pending.bare);
        } else {
          next = Step::Index;
        }
      } else if (pending.ownIndex && seen.text == ".") {
        next = Step::Item;
      }
      break;
    case Step::Item:
      if (seen.kind == TokenKind::Name && code::IsKeyword(seen.text, "Item")) next = Step::Open;
      break;
    case Step::Open:
      if (seen.text == "(") next = Step::Index;
      break;
    case Step::Index:
      if (seen.kind == TokenKind::Number && seen.text == std::to_string(TheRename().elementIndex))
        next = Step::Close;
      break;
    case Step::Close:
      if (seen.text == ")") Refer(std::move(pending.edit), pending.bare);
      break;
    case Step::Done:
      break;
  }
  if (next == Step::Done) {
    mPendingIndex.reset();
  } else {
    pending.step = next;
  }
}

void ReferenceFollower::OnText(const code::Token& token, std::string_view line, size_t lineBase,
                               bool breakBefore, bool breakAfter) {
  const Rename& rename = TheRename();
  if (rename.arrayStays) return;
  if (token.kind == TokenKind::Comment) {
    if (rename.ownModule)
      OlderRule(line, token.pos, token.pos + token.text.size(), breakBefore, breakAfter, lineBase);
    return;
  }
  // A string literal keeps its text, but where it is the control's name alone in a place where
  // code names a control by its name, or the name of one of its event procedures that CallByName
  // calls.
  const size_t at = lineBase + token.pos + 1;
  const std::string_view content = token.text.substr(1, token.text.size() - 2);
  if (LiteralNamesControl(token, line, rename.oldName, mOldAscii)) {
    Refer(Edit{at, content.size(), std::string(rename.newName)}, false);
    return;
  }
  for (const std::string& procedure : rename.eventProcedures) {
    if (!LiteralCallsProcedure(token, line, procedure)) continue;
    mEdits.push_back({at, content.size(), RenamedProcedure(content, rename.newName)});
    return;
  }
}

// Comments: the old name in its own letter case between two delimiters of the reference table
// (point and blank before it; point, blank and line break after it, or a line break on both sides),
// and each event procedure's name as a whole name in the letter case of the procedure list.
void ReferenceFollower::OlderRule(std::string_view line, size_t from, size_t to, bool breakBefore,
                                  bool breakAfter, size_t base) {
  const Rename& rename = TheRename();
  const std::string_view oldName = rename.oldName;
  const bool keywordMe = code::IsKeyword(oldName, "Me");
  for (size_t i = from; i < to;) {
    bool matched = false;
    for (const std::string& procedure : rename.eventProcedures) {
      if (i + procedure.size() > to || line.compare(i, procedure.size(), procedure) != 0) continue;
      const size_t end = i + procedure.size();
      if ((i > 0 && code::IsNameChar(line[i - 1])) ||
          (end < line.size() && code::IsNameChar(line[end])))
        continue;
      mEdits.push_back({base + i, procedure.size(), RenamedProcedure(procedure, rename.newName)});
      i = end;
      matched = true;
      break;
    }
    if (matched) continue;
    // Me in a comment is the form, as in the code.
    if (!keywordMe && i + oldName.size() <= to && line.compare(i, oldName.size(), oldName) == 0) {
      const size_t end = i + oldName.size();
      const char before = i > 0 ? line[i - 1] : (breakBefore ? '\n' : '\0');
      const char after = end < line.size() ? line[end] : (breakAfter ? '\n' : '\0');
      const bool between =
          ((before == '.' || before == ' ') && (after == '.' || after == ' ' || after == '\n')) ||
          (before == '\n' && after == '\n');
      if (between) {
        mEdits.push_back({base + i, oldName.size(), std::string(rename.newName)});
        i = end;
        continue;
      }
    }
    ++i;
  }
}

ModuleChange RenameLines(const std::shared_ptr<vbide::CodeModule>& module, const Rename& given) {
  ModuleChange change;
  change.module = module;
  Rename storage;
  ReferenceFollower follower(WithModuleFunctions(*module, given, storage));
  const auto& lines = module->RawLines();
  std::string renamed;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i].text;
    if (!follower.Line(line, i > 0, NextLine(lines, i), renamed)) continue;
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

}  // namespace brevanto::mControlName
