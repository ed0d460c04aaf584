#include "naming/control_name.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>

#include "core/code/declarations.h"
#include "core/code/vb_library.h"
#include "core/dialogs/mfunctions.h"
#include "core/errors/traced.h"
#include "platform/forms/msgbox.h"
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

// Two names as VB compares them, without regard to case, the second known to be of ASCII letters
// or not: a name of ASCII letters needs no Unicode case folding.
bool Same(std::string_view name, std::string_view target, bool ascii) {
  if (ascii) return name.size() == target.size() && code::IsKeyword(name, target);
  return vb::EqualsNoCase(name, target);
}

bool SameName(std::string_view a, std::string_view b) {
  return Same(a, b, vb::utf8::IsAscii(b));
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

// The name an event procedure takes with the control's new name: the new name before its last
// "_".
std::string RenamedProcedure(std::string_view procName, std::string_view newName) {
  std::string renamed(newName);
  renamed.append(procName.substr(procName.rfind('_')));
  return renamed;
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

// A name a module or one of its procedures declares, and whether it holds the form (declared As
// the form's class).
struct Scoped {
  std::string_view name;  // in the module's lines, which stay as they are while they are read
  bool form = false;
};

bool IsWord(const Seen& t, std::string_view word) {
  return t.kind == TokenKind::Name && code::IsKeyword(t.text, word);
}

// The tokens of a statement that can say what it declares: its first word is one of these.
// Every statement is asked, and its first letter turns most away.
bool MayDeclare(const Seen& t) {
  if (t.kind != TokenKind::Name || t.text.size() < 3) return false;
  switch (t.text[0] | 0x20) {
    case 'c':
      return code::IsKeyword(t.text, "Const");
    case 'd':
      return code::IsKeyword(t.text, "Dim");
    case 'e':
      return code::IsKeyword(t.text, "End") || code::IsKeyword(t.text, "Enum");
    case 'f':
      return code::IsKeyword(t.text, "Friend") || code::IsKeyword(t.text, "Function");
    case 'g':
      return code::IsKeyword(t.text, "Global");
    case 'p':
      return code::IsKeyword(t.text, "Private") || code::IsKeyword(t.text, "Public") ||
             code::IsKeyword(t.text, "Property");
    case 's':
      return code::IsKeyword(t.text, "Static") || code::IsKeyword(t.text, "Sub");
    case 't':
      return code::IsKeyword(t.text, "Type");
    default:
      return false;
  }
}

// Reads a module line by line, token by token, and gives each line as the rename leaves it.
class Renamer {
 public:
  // How much of what the code declares the reading follows.
  enum class Reading {
    // Type and Enum blocks, and the variables that may hold the form.
    Rename,
    // Also what the check of a new name asks: the variables of every procedure, and the uses of
    // the new name.
    Everything,
  };

  Renamer(const Rename& rename, Reading reading)
      : mRename(rename),
        mOldAscii(vb::utf8::IsAscii(rename.oldName)),
        mNewAscii(vb::utf8::IsAscii(rename.newName)),
        mFormAscii(vb::utf8::IsAscii(rename.formName)),
        mEverything(reading == Reading::Everything) {}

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
      if (seen.kind == TokenKind::Separator) EndStatement();
    }
    mCarry = scanner.CarryOut();
    // An element's index is read on the line of its name.
    mPendingIndex.reset();
    if (!mCarry.continued) {
      EndStatement();
      EndLogicalLine();
    }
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

  // The module has been read to its end.
  void End() { EndProcedure(); }

  // What the reading found, for the check of a new name.
  // A variable of a procedure that refers to the control, named as the new name, and that
  // procedure; empty when there is none.
  const std::string& ClashingLocal() const { return mClashLocal; }
  const std::string& ClashingProcedure() const { return mClashProcedure; }
  // Whether the code names something of the new name on its own (not as a member of an object).
  bool UsesNewName() const { return mUsesNewName; }

 private:
  void StartStatementLine(std::string_view line) {
    mSeen.clear();
    mStatementFrom = 0;
    mDirective = false;
    code::ProcDeclaration declaration;
    // A With block does not reach past its procedure, even one left open.
    if (code::ReadProcDeclaration(line, declaration)) {
      mWithForm.clear();
      mDeclarationLine = true;
      mDeclared = declaration.name;
    }
  }

  void EndLogicalLine() {
    CloseWith();
    mPendingEnd = false;
    mPendingIndex.reset();
  }

  // The With statement being read ends: its block names the form when its object is the form's
  // name alone (or Me in the form's own code), or a Function that answers the form called with
  // empty parentheses (With MainForm()).
  void CloseWith() {
    if (!mWithOpen) return;
    mWithOpen = false;
    const bool call = mWithTokens == 3 && !mSeen.empty() && mSeen.back().text == ")" &&
                      CallsFormFunction(mSeen.size() - 1);
    mWithForm.push_back((mWithTokens == 1 && mWithIsForm) || call);
  }

  // The form itself: Me in its own code, its name, or a variable declared As its class.
  bool IsFormName(std::string_view name) const {
    if (mRename.ownModule && code::IsKeyword(name, "Me")) return true;
    if (!mRename.formName.empty() && SameName(name, mRename.formName)) return true;
    return HoldsForm(name);
  }

  // A variable in scope declared As the form's class: the procedure's own first, then the
  // module's, then the public ones of the project's standard modules.
  bool HoldsForm(std::string_view name) const {
    for (const std::vector<Scoped>* names : {&mLocals, &mModuleNames}) {
      for (const Scoped& scoped : *names)
        if (SameName(name, scoped.name)) return scoped.form;
    }
    for (const std::string& variable : mRename.formVariables)
      if (SameName(name, variable)) return true;
    return false;
  }

  // Whether the ")" at `close` ends a call without arguments of a Function or Property Get that
  // answers the form, itself no member of another object: MainForm().
  bool CallsFormFunction(size_t close) const {
    if (close < 2 || mSeen[close - 1].text != "(" || mSeen[close - 2].kind != TokenKind::Name)
      return false;
    const std::string_view name = mSeen[close - 2].text;
    if (std::none_of(mRename.formFunctions.begin(), mRename.formFunctions.end(),
                     [&](const std::string& function) { return SameName(name, function); }) ||
        std::any_of(mLocals.begin(), mLocals.end(),
                    [&](const Scoped& local) { return SameName(name, local.name); }))
      return false;
    return close < 3 || !IsMemberMark(mSeen[close - 3]);
  }

  bool AfterMemberMark() const { return !mSeen.empty() && IsMemberMark(mSeen.back()); }

  // Whether the name about to be read names a type: after As (but for the Open and Name
  // statements, whose As a value follows), New, Implements, or the Is of TypeOf. A control's
  // name does not hide a type there: Dim m As EMode still names the Enum.
  bool InTypePosition() const {
    size_t k = mSeen.size();
    while (k > mStatementFrom && mSeen[k - 1].kind == TokenKind::Continuation) --k;
    if (k <= mStatementFrom) return false;
    const Seen& before = mSeen[k - 1];
    if (IsWord(before, "New") || IsWord(before, "Implements")) return true;
    if (IsWord(before, "Is")) {
      for (size_t i = k - 1; i-- > mStatementFrom;) {
        if (IsWord(mSeen[i], "Is")) return false;
        if (IsWord(mSeen[i], "TypeOf")) return true;
      }
      return false;
    }
    if (!IsWord(before, "As")) return false;
    // The statement the As stands in begins the line's statement or follows Then or Else.
    bool starts = true;
    for (size_t i = mStatementFrom; i + 1 < k; ++i) {
      const Seen& t = mSeen[i];
      if (t.kind == TokenKind::LineNumber || t.kind == TokenKind::Label ||
          t.kind == TokenKind::Separator || t.kind == TokenKind::Continuation)
        continue;
      if (starts && (IsWord(t, "Open") || IsWord(t, "Name"))) return false;
      starts = IsWord(t, "Then") || IsWord(t, "Else");
    }
    return true;
  }

  // The statement read since the last separator is complete: what it declares, and the
  // procedures and Type and Enum blocks it opens or closes.
  void EndStatement() {
    const size_t from = mStatementFrom;
    mStatementFrom = mSeen.size();
    const bool declaration = std::exchange(mDeclarationLine, false);
    const bool mentionsForm = std::exchange(mMentionsForm, false);
    // Inside the procedures of a module that holds no variable of the form's class, only a
    // statement that names the form's class can declare one: the others pass at once.
    const bool follows = mEverything || mModuleHoldsForm || !mRename.formVariables.empty() ||
                         mentionsForm || !mLocals.empty();
    if (mInProcedure && !declaration && !follows) return;
    size_t first = from;
    while (first < mSeen.size() &&
           (mSeen[first].kind == TokenKind::LineNumber || mSeen[first].kind == TokenKind::Label ||
            mSeen[first].kind == TokenKind::Separator))
      ++first;
    if (first >= mSeen.size() ||
        (!declaration && mBlock != Block::Enum && !MayDeclare(mSeen[first])))
      return;
    // The statement's tokens without the comment, the separator and the continuations; read in
    // place when it stands on one line.
    size_t end = mSeen.size();
    while (end > first && (mSeen[end - 1].kind == TokenKind::Comment ||
                           mSeen[end - 1].kind == TokenKind::Separator))
      --end;
    const Seen* t = mSeen.data() + first;
    size_t n = end - first;
    if (std::any_of(t, t + n, [](const Seen& seen) {
          return seen.kind == TokenKind::Continuation || seen.kind == TokenKind::Comment;
        })) {
      mStatement.clear();
      for (size_t i = 0; i < n; ++i)
        if (t[i].kind != TokenKind::Continuation && t[i].kind != TokenKind::Comment)
          mStatement.push_back(t[i]);
      t = mStatement.data();
      n = mStatement.size();
    }
    if (n == 0) return;
    // A procedure begins: its parameters are its first variables.
    if (declaration) {
      EndProcedure();
      mInProcedure = true;
      mProcedure = mDeclared;
      mProcedureUses = std::exchange(mDeclarationUses, false);
      if (!follows) return;
      declarations::ForEachParameter(t, n, [&](std::string_view name, std::string_view type) {
        mLocals.push_back(Scoped{name, IsFormType(type)});
      });
      return;
    }
    if (IsWord(t[0], "End")) {
      if (n < 2) return;
      if (IsWord(t[1], "Type") || IsWord(t[1], "Enum")) mBlock = Block::None;
      if (IsWord(t[1], "Sub") || IsWord(t[1], "Function") || IsWord(t[1], "Property"))
        EndProcedure();
      return;
    }
    // A member of an Enum is a name of the module, as a constant is; one of a Type is not.
    if (mBlock == Block::Enum && vb::code::IsName(t[0]) && t[0].text[0] != '#')
      mModuleNames.push_back(Scoped{vb::code::BareName(t[0]), false});
    if (mBlock != Block::None || (mInProcedure && !follows)) return;
    declarations::ForEachDeclared(t, n, [&](const declarations::Declared& declared) {
      if (declared.kind == declarations::Kind::Enum) mBlock = Block::Enum;
      if (declared.kind == declarations::Kind::Type) mBlock = Block::Type;
      const Scoped scoped{declared.name, IsFormType(declared.type)};
      if (!mInProcedure && scoped.form) mModuleHoldsForm = true;
      (mInProcedure ? mLocals : mModuleNames).push_back(scoped);
    });
  }

  bool IsFormType(std::string_view type) const {
    return !type.empty() && !mRename.formName.empty() && Same(type, mRename.formName, mFormAscii);
  }

  // A procedure ends: a variable of it that bears the new name, where the procedure refers to
  // the control, would take the control's place there.
  // A use of the new name in it names what the project declares, unless the procedure declares
  // a variable or parameter of the name, which it then names.
  void EndProcedure() {
    bool ownName = false;
    if (mInProcedure) {
      for (const Scoped& local : mLocals) {
        if (!Same(local.name, mRename.newName, mNewAscii)) continue;
        ownName = true;
        if (mRefers && mClashLocal.empty()) {
          mClashLocal = local.name;
          mClashProcedure = mProcedure;
        }
        break;
      }
    }
    if (mProcedureUses && !ownName) mUsesNewName = true;
    mProcedureUses = false;
    mInProcedure = false;
    mRefers = false;
    mLocals.clear();
  }

  // An edit of a reference to the control; `bare` when it names the control alone, not as a
  // member (Me.Text1, or .Text1 in a With block): only such a reference is taken by a variable of
  // the procedure that bears the name.
  void Refer(Edit edit, bool bare) {
    mEdits.push_back(std::move(edit));
    if (bare) mRefers = true;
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
        // A Function that answers the form, called with empty parentheses.
        if (object.text == ")") return CallsFormFunction(n - 2);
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
      } else if (seen.kind != TokenKind::Continuation) {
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
        if (!mMentionsForm && Same(seen.text, mRename.formName, mFormAscii)) mMentionsForm = true;
        // The members of a Type or Enum are no controls, whatever their names; what a member's
        // value, bounds or length names is a use (emRed = vbRed, sCode As String * kLen).
        if (mBlock != Block::None) {
          if (!statementStart && !mDirective) NoteUse(seen, seen.text);
          break;
        }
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
        if (mDirective || seen.text.size() <= 2) break;
        if (mBlock != Block::None) {
          if (!statementStart) NoteUse(seen, seen.text.substr(1, seen.text.size() - 2));
          break;
        }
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

  // A name the code uses, as the check of a new name counts it: not as a member of an object,
  // nor as a type.
  void NoteUse(const Seen& seen, std::string_view name) {
    if (!mEverything) return;
    // Format$ names Format: a type suffix is no part of the name.
    std::string_view bare = name;
    if (seen.kind == TokenKind::Name && !bare.empty() && !code::IsNameChar(bare.back()))
      bare.remove_suffix(1);
    // The name first: the type position is read back along the statement.
    if (!Same(bare, mRename.newName, mNewAscii) || AfterMemberMark() || InTypePosition()) return;
    // Inside a procedure the name may be one of its own variables: the procedure's end tells.
    if (mDeclarationLine) {
      mDeclarationUses = true;
    } else if (mInProcedure) {
      mProcedureUses = true;
    } else {
      mUsesNewName = true;
    }
  }

  void LookAtName(const Seen& seen, std::string_view name, std::string_view written) {
    NoteUse(seen, name);
    if (Same(name, mRename.oldName, mOldAscii)) {
      if (!NamesTheForm()) return;
      Edit edit{seen.pos, written.size(), Respelled(written, mRename.newName)};
      // A control named Me: Me alone is the form; the control is named with its index, Me(0),
      // or as a member of the form, Me.Me(0).
      const bool keywordMe = written == name && code::IsKeyword(name, "Me") && !AfterMemberMark();
      if (!mRename.arrayStays) {
        if (keywordMe) {
          mPendingIndex = std::make_unique<Pending>(Pending{std::move(edit), 0, false, true});
        } else {
          Refer(std::move(edit), !AfterMemberMark());
        }
      } else if (mRename.elementIndex >= 0) {
        mPendingIndex =
            std::make_unique<Pending>(Pending{std::move(edit), 0, true, !AfterMemberMark()});
      }
      return;
    }
    if (!mRename.ownModule || mRename.arrayStays || mRename.eventProcedures.empty()) return;
    if (name.size() <= mRename.oldName.size()) return;
    for (const std::string& procedure : mRename.eventProcedures) {
      if (!SameName(name, procedure)) continue;
      if (!NamesTheForm()) return;
      mEdits.push_back(
          {seen.pos, written.size(), Respelled(written, RenamedProcedure(name, mRename.newName))});
      return;
    }
  }

  // A reference to one element of the array by its index: "(", the index, ")"; or to any
  // element, "(" after the name.
  void FollowIndex(const Seen& seen) {
    Pending& pending = *mPendingIndex;
    bool goesOn = false;
    switch (pending.step) {
      case 0:
        goesOn = seen.text == "(";
        if (goesOn && !pending.ownIndex) {
          Refer(std::move(pending.edit), pending.bare);
          goesOn = false;
        }
        break;
      case 1:
        goesOn =
            seen.kind == TokenKind::Number && seen.text == std::to_string(mRename.elementIndex);
        break;
      case 2:
        if (seen.text == ")") Refer(std::move(pending.edit), pending.bare);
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
    const bool keywordMe = code::IsKeyword(oldName, "Me");
    for (size_t i = from; i < to;) {
      bool matched = false;
      for (const std::string& procedure : mRename.eventProcedures) {
        if (i + procedure.size() > to || line.compare(i, procedure.size(), procedure) != 0)
          continue;
        const size_t end = i + procedure.size();
        if ((i > 0 && code::IsNameChar(line[i - 1])) ||
            (end < line.size() && code::IsNameChar(line[end])))
          continue;
        mEdits.push_back(
            {base + i, procedure.size(), RenamedProcedure(procedure, mRename.newName)});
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
    bool ownIndex;  // only the renamed element's own index, else any
    bool bare;      // the name stands alone, not as a member
  };

  const Rename& mRename;
  const bool mOldAscii;
  const bool mNewAscii;
  const bool mFormAscii;
  const bool mEverything;
  bool mDeclarationLine = false;  // the logical line begins with a procedure's declaration
  std::string_view mDeclared;     // that procedure's name
  bool mModuleHoldsForm = false;  // the module declares a variable of the form's class
  bool mMentionsForm = false;     // the statement being read names the form's class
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
  // What the code declares, as far as it has been read.
  size_t mStatementFrom = 0;  // where the statement being read begins in mSeen
  std::vector<Seen> mStatement;
  enum class Block { None, Enum, Type };
  Block mBlock = Block::None;  // the Type or Enum being read
  bool mInProcedure = false;
  std::string_view mProcedure;
  bool mRefers = false;  // the procedure refers to the control
  std::vector<Scoped> mLocals;
  std::vector<Scoped> mModuleNames;
  std::string mClashLocal, mClashProcedure;
  bool mUsesNewName = false;
  bool mProcedureUses = false;    // the procedure being read uses the new name
  bool mDeclarationUses = false;  // ... its declaration line, read before the procedure begins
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

// The Functions and Property Gets of a module that answer the form's class, by name: only the
// public ones, which the project's other modules reach too, or all of them. A call with
// arguments names no control without its parentheses, after which the rename does not follow.
void FormFunctions(const vbide::CodeModule& module, std::string_view formName, bool publicOnly,
                   std::vector<std::string>& names) {
  const int32_t count = module.CountOfLines();
  if (count < 1 || formName.empty() || !MayHold(module, formName)) return;
  const std::string text = module.Lines(1, count);
  code::LogicalLines lines(text);
  std::string_view line;
  while (lines.Next(line)) {
    code::ProcDeclaration declaration;
    if (!code::ReadProcDeclaration(line, declaration) ||
        (declaration.kind != code::ProcKind::Function &&
         declaration.kind != code::ProcKind::PropertyGet) ||
        (publicOnly && code::IsKeyword(declaration.scope, "Private")))
      continue;
    // The type after As, past the parameters.
    const std::vector<code::Token> t = declarations::Tokens(line.substr(declaration.end));
    size_t i = 0;
    for (int depth = 0; i < t.size(); ++i) {
      if (t[i].text == "(") ++depth;
      if (t[i].text == ")") --depth;
      if (depth == 0 && declarations::detail::Is(t[i], "As")) break;
    }
    if (i >= t.size()) continue;
    const std::string_view type = declarations::detail::ItemType(t.data(), i, t.size());
    if (!type.empty() && SameName(type, formName)) names.emplace_back(declaration.name);
  }
}

// The lines of a module as the rename leaves them. The module's own Functions and Property Gets
// that answer the form's class name it there, as its variables do.
ModuleChange RenameLines(const std::shared_ptr<vbide::CodeModule>& module, const Rename& given) {
  ModuleChange change;
  change.module = module;
  std::vector<std::string> functions;
  FormFunctions(*module, given.formName, false, functions);
  Rename withFunctions;
  if (!functions.empty()) {
    withFunctions = given;
    withFunctions.formVariables.insert(withFunctions.formVariables.end(), functions.begin(),
                                       functions.end());
    withFunctions.formFunctions.insert(withFunctions.formFunctions.end(), functions.begin(),
                                       functions.end());
  }
  const Rename& rename = functions.empty() ? given : withFunctions;
  Renamer renamer(rename, Renamer::Reading::Rename);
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
  declarations::ForEachProcedure(module, [&](const code::ProcDeclaration& declaration) {
    any = true;
    bool found = false;
    const std::string_view control = ControlPart(declaration.name, found);
    if (found && SameName(control, controlName) &&
        std::find(names.begin(), names.end(), declaration.name) == names.end())
      names.emplace_back(declaration.name);
    return false;
  });
  return names;
}

// The public variables of the project's standard modules declared As the form's class, and their
// public Functions and Property Gets that answer it, those also in `functions`.
std::vector<std::string> FormVariables(vbide::VBProject* project, std::string_view formName,
                                       std::vector<std::string>& functions) {
  std::vector<std::string> names;
  if (!project || formName.empty()) return names;
  for (const auto& component : project->VBComponents()) {
    auto module = component->CodeModule();
    if (!module || component->Type() != vbide::vbext_ct_StdModule || !MayHold(*module, formName))
      continue;
    declarations::ForEachMember(*module, [&](const declarations::Declared& declared) {
      if (declared.isPublic && declared.kind == declarations::Kind::Variable &&
          !declared.type.empty() && SameName(declared.type, formName))
        names.emplace_back(declared.name);
      return false;
    });
    const size_t before = functions.size();
    FormFunctions(*module, formName, true, functions);
    names.insert(names.end(), functions.begin() + static_cast<std::ptrdiff_t>(before),
                 functions.end());
  }
  return names;
}

// The text of the refusal of a new name that a variable of a procedure bears.
constexpr const char* kLocalBearsName =
    "The \"{}\" variable already exists in the \"{}\" procedure of the \"{}\" component, which "
    "refers to the control \"{}\". Choose another name.";

// The text of the refusal of a new name that another component of the project bears, which the
// form's code names.
constexpr const char* kComponentBearsName =
    "The \"{}\" component already exists in this project, and the code of the \"{}\" component "
    "names it, which the control would hide. The control \"{}\" keeps its name. Choose another "
    "name.";

// The text of the refusal of a new name that the VB or VBA library gives something the form's
// code uses.
constexpr const char* kLibraryBearsName =
    "\"{}\" is {} of the {} library, and the code of the \"{}\" component uses it, which the "
    "control would hide. The control \"{}\" keeps its name. Choose another name.";

// The control array the rename leaves behind on the form's designer: whether an element still
// bears the old name, and the Index of the control that bears the new one. Of a new name in
// another letter case only, the renamed element is the one spelled so.
void ReadArray(const vbide::VBComponent* form, const std::string& oldName,
               const std::string& newName, Rename& rename) {
  auto designer = form ? form->Designer() : nullptr;
  if (!designer) return;
  const bool caseOnly = vb::EqualsNoCase(oldName, newName);
  for (const auto& control : designer->VBControls()) {
    const std::string name = control->Name();
    if (caseOnly ? name == newName : vb::EqualsNoCase(name, newName)) {
      rename.elementIndex = control->Index();
    } else if (vb::EqualsNoCase(name, oldName) && control->Index() >= 0) {
      rename.arrayStays = true;
    }
  }
}

// The rename of a control of `form`, whose code is `module`, as the form's designer and the
// project leave it: the control array, the control's event procedures (none while other elements
// keep the old name) and the names that hold the form. The rename keeps views of the three names;
// `procedures` tells whether the form's code declares a procedure at all.
Rename FormRename(const vbide::VBComponent* form, const vbide::CodeModule& module,
                  const std::string& formName, const std::string& oldName,
                  const std::string& newName, bool& procedures) {
  Rename rename;
  rename.oldName = oldName;
  rename.newName = newName;
  rename.formName = formName;
  ReadArray(form, oldName, newName, rename);
  std::vector<std::string> events = EventProcedures(module, oldName, procedures);
  if (!rename.arrayStays) rename.eventProcedures = std::move(events);
  auto project = form ? form->Project() : nullptr;
  rename.formVariables = FormVariables(project.get(), formName, rename.formFunctions);
  return rename;
}

}  // namespace

std::string RenamedCode(std::string_view text, const Rename& rename) {
  std::vector<std::string_view> lines;
  code::SplitLines(text, lines);
  Renamer renamer(rename, Renamer::Reading::Rename);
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

bool CheckNewName(const vbide::VBComponent* form, const std::string& oldName,
                  const std::string& newName) {
  if (!mFunctions::CheckCodePage(nullptr, newName, "Name")) return false;
  auto module = form ? form->CodeModule() : nullptr;
  // The control's own name in another letter case: the code names what it named before, the
  // control where it named the control, even where the name is also the libraries' (Timer).
  if (!module || oldName.empty() || SameName(oldName, newName)) return true;
  const std::string formName = form->Name();
  auto project = form->Project();
  bool procedures = false;
  const Rename rename = FormRename(form, *module, formName, oldName, newName, procedures);

  // The form's code read as the rename reads it, without writing anything.
  Renamer renamer(rename, Renamer::Reading::Everything);
  const auto& lines = module->RawLines();
  std::string renamed;
  for (size_t i = 0; i < lines.size(); ++i)
    renamer.Line(lines[i].text, i > 0, i + 1 < lines.size(), renamed);
  renamer.End();

  // The names of the form's own code: what its declarations section declares, and its
  // procedures. Each event procedure the rename writes takes a name that no other procedure may
  // bear already, such as one left over from a control of that name.
  bool declared = false;
  declarations::ForEachMember(*module, [&](const declarations::Declared& name) {
    // The name of a Type lives apart: only a declaration's As names it.
    declared = name.kind != declarations::Kind::Type && SameName(name.name, newName);
    return declared;
  });
  std::string taken;
  if (!declared) {
    declarations::ForEachProcedure(*module, [&](const code::ProcDeclaration& declaration) {
      declared = SameName(declaration.name, newName);
      if (declared || !taken.empty()) return declared;
      for (const std::string& procedure : rename.eventProcedures)
        if (SameName(declaration.name, procedure)) return false;
      for (const std::string& procedure : rename.eventProcedures)
        if (SameName(declaration.name, RenamedProcedure(procedure, newName)))
          taken = declaration.name;
      return false;
    });
  }
  if (declared) {
    mFunctions::myBreak(mFunctions::kMessageMemberExists, newName, formName, "");
    return false;
  }
  if (!taken.empty()) {
    mFunctions::myBreak(mFunctions::kMessageMemberExists, taken, formName, "");
    return false;
  }
  if (!renamer.ClashingLocal().empty()) {
    forms::MsgBox(fmt::format(kLocalBearsName, renamer.ClashingLocal(), renamer.ClashingProcedure(),
                              formName, oldName),
                  forms::vbOKOnly + forms::vbExclamation, "Brevanto");
    return false;
  }
  if (renamer.UsesNewName() && project) {
    // What the control would hide from the form's code.
    using declarations::Kind;
    const std::string declarer =
        declarations::ProjectDeclarer(*project, newName,
                                      {Kind::Variable, Kind::Constant, Kind::Declare, Kind::Enum,
                                       Kind::EnumMember, Kind::Procedure});
    if (!declarer.empty()) {
      mFunctions::myBreak(mFunctions::kMessageMemberExists, newName, declarer, "");
      return false;
    }
    // The form's code would reach the control where it names another form or module.
    for (const auto& component : project->VBComponents()) {
      if (!SameName(component->Name(), newName)) continue;
      forms::MsgBox(fmt::format(kComponentBearsName, component->Name(), formName, oldName),
                    forms::vbOKOnly + forms::vbExclamation, "Brevanto");
      return false;
    }
  }
  if (renamer.UsesNewName()) {
    // What the form's code calls of the VB and VBA libraries would reach the control.
    if (const vblibrary::Name* library = vblibrary::Find(newName)) {
      forms::MsgBox(
          fmt::format(kLibraryBearsName, library->name, vblibrary::Described(library->kind),
                      library->library, formName, oldName),
          forms::vbOKOnly + forms::vbExclamation, "Brevanto");
      return false;
    }
  }
  return true;
}

void RunUpdateCodeName(vbide::CodeModule* module, const std::string& oldName,
                       const std::string& newName) {
  std::shared_ptr<vbide::VBComponent> form;
  std::string formName;
  Rename rename;
  bool procedures = false;
  std::vector<ModuleChange> changes;
  TracedProc proc(kModule, "RunUpdateCodeName");
  proc.Run({
      [&] {
        if (module == nullptr || oldName.empty()) return Flow::Exit;
        form = module->Parent();
        if (form) formName = form->Name();
        return Flow::Next;
      },
      [&] { rename = FormRename(form.get(), *module, formName, oldName, newName, procedures); },
      [&] {
        // The form's own code: nothing when it has no lines or declares no procedure.
        if (module->CountOfLines() < 1 || !procedures) return;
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
          // A module that names the control nowhere has nothing to change; one that does may
          // name it through a variable of the form declared elsewhere.
          if (!code || code->CountOfLines() < 1 || !MayHold(*code, oldName)) continue;
          ModuleChange change = RenameLines(code, qualified);
          if (!change.lines.empty()) changes.push_back(std::move(change));
        }
      },
      [&] { WriteChanges(changes); },
  });
}

}  // namespace brevanto::mControlName
