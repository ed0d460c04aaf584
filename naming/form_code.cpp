#include "naming/form_code.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "core/code/declarations.h"
#include "platform/vb/strings.h"
#include "platform/vb/text.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/component.h"
#include "platform/vbide/designer.h"
#include "platform/vbide/project.h"

namespace brevanto::mControlName {

namespace {

namespace code = vb::code;
using code::TokenKind;

bool IsMemberMark(const Seen& t) {
  return t.kind == TokenKind::Other && (t.text == "." || t.text == "!");
}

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

// The Functions and Property Gets of a module that answer the form's class, by name: only the
// public ones, which the project's other modules reach too, or all of them. A call with
// arguments names no control without its parentheses, after which the rename does not follow.
void FormFunctions(const vbide::CodeModule& module, std::string_view formName, bool publicOnly,
                   std::vector<std::string>& names) {
  const int32_t count = module.CountOfLines();
  if (count < 1 || formName.empty() || !MayHold(module, formName)) return;
  const std::string text = module.Lines(1, count);
  code::LogicalLines lines(text);
  code::ProcReader procedures;
  std::string_view line;
  while (lines.Next(line)) {
    code::ProcDeclaration declaration;
    if (procedures.Read(line, declaration) != code::ProcLine::Declaration ||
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

}  // namespace

bool SameName(std::string_view a, std::string_view b, bool ascii) {
  if (ascii) return a.size() == b.size() && code::IsKeyword(a, b);
  return vb::EqualsNoCase(a, b);
}

bool SameName(std::string_view a, std::string_view b) {
  return SameName(a, b, vb::utf8::IsAscii(b));
}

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

std::string_view ControlPart(std::string_view procName, bool& found) {
  const size_t underscore = procName.rfind('_');
  found = underscore != std::string_view::npos;
  return found ? procName.substr(0, underscore) : std::string_view();
}

std::string RenamedProcedure(std::string_view procName, std::string_view newName) {
  std::string renamed(newName);
  renamed.append(procName.substr(procName.rfind('_')));
  return renamed;
}

void ReadArray(const vbide::VBComponent* form, const std::string& oldName,
               const std::string& newName, Rename& rename) {
  auto designer = form ? form->Designer() : nullptr;
  if (!designer) return;
  // Of a new name in another letter case only, the renamed element is the one spelled so.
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

const Rename& WithModuleFunctions(const vbide::CodeModule& module, const Rename& given,
                                  Rename& storage) {
  std::vector<std::string> functions;
  FormFunctions(module, given.formName, false, functions);
  if (functions.empty()) return given;
  storage = given;
  storage.formVariables.insert(storage.formVariables.end(), functions.begin(), functions.end());
  storage.formFunctions.insert(storage.formFunctions.end(), functions.begin(), functions.end());
  return storage;
}

Rename ElsewhereRename(const Rename& given) {
  Rename rename = given;
  rename.ownModule = false;
  return rename;
}

// -- The walk ----------------------------------------------------------------------------------

FormCodeReader::FormCodeReader(const Rename& rename, Reading reading)
    : mRename(rename),
      mFormAscii(vb::utf8::IsAscii(rename.formName)),
      mEverything(reading == Reading::Everything) {}

FormCodeReader::~FormCodeReader() = default;

void FormCodeReader::Line(std::string_view line, bool breakBefore,
                          std::optional<std::string_view> next) {
  const bool breakAfter = next.has_value();
  mNext = next.value_or(std::string_view());
  ++mLineNumber;
  if (!mCarry.continued) StartStatementLine(line);
  code::Scanner scanner(line, mCarry);
  code::Token token;
  while (scanner.Next(token)) {
    const Seen seen{token.kind, mBase + token.pos, token.text};
    Look(seen, token, line, breakBefore, breakAfter);
    mSeen.push_back(seen);
    if (seen.kind == TokenKind::Separator) EndStatement();
  }
  mCarry = scanner.CarryOut();
  OnLineEnd();
  if (!mCarry.continued) {
    EndStatement();
    EndLogicalLine();
  }
  // Tokens of a statement continued over lines keep their places apart.
  mBase += line.size() + 2;
}

void FormCodeReader::End() {
  EndProcedure();
}

std::string_view FormCodeReader::LocalNamed(std::string_view name) const {
  for (const Scoped& local : mLocals)
    if (SameName(local.name, name)) return local.name;
  return {};
}

void FormCodeReader::StartStatementLine(std::string_view line) {
  mSeen.clear();
  mStatementFrom = 0;
  mDirective = false;
  // The members of a Type or an Enum are names, whatever words they are ("Function As String").
  code::ProcDeclaration declaration;
  if (mBlock == Block::None && code::ReadProcDeclaration(line, declaration)) {
    BeginDeclaration();
    mDeclared = declaration.name;
    return;
  }
  // A declaration may go on after any of its words (Public _ / Sub Name()): its words tell.
  mDeclaring = mBlock == Block::None && code::IsContinued(line) ? Declaring::Words : Declaring::No;
}

void FormCodeReader::BeginDeclaration() {
  // A With or Select block does not reach past its procedure, even one left open.
  mWithForm.clear();
  mSelectsActive.clear();
  mDeclarationLine = true;
}

// A word of a logical line that may begin with a declaration continued over lines.
void FormCodeReader::ReadDeclaring(const Seen& seen) {
  if (seen.kind == TokenKind::Continuation) return;
  const bool name = code::IsName(seen);
  switch (mDeclaring) {
    case Declaring::Words:
      if (IsWord(seen, "Public") || IsWord(seen, "Private") || IsWord(seen, "Friend") ||
          IsWord(seen, "Static"))
        return;
      if (IsWord(seen, "Sub") || IsWord(seen, "Function")) {
        mDeclaring = Declaring::Name;
        return;
      }
      mDeclaring = IsWord(seen, "Property") ? Declaring::Kind : Declaring::No;
      return;
    case Declaring::Kind:
      mDeclaring = IsWord(seen, "Get") || IsWord(seen, "Let") || IsWord(seen, "Set")
                       ? Declaring::Name
                       : Declaring::No;
      return;
    case Declaring::Name:
      mDeclaring = Declaring::No;
      if (!name) return;
      BeginDeclaration();
      mDeclared = code::BareName(seen);
      return;
    case Declaring::No:
      return;
  }
}

void FormCodeReader::EndLogicalLine() {
  CloseWith();
  CloseSelect();
  mPendingEnd = false;
}

// The With statement being read ends: its block names the form when its object is the form's
// name alone (or Me in the form's own code), or a Function that answers the form called with
// empty parentheses (With MainForm()).
void FormCodeReader::CloseWith() {
  if (!mWithOpen) return;
  mWithOpen = false;
  const bool call = mWithTokens == 3 && !mSeen.empty() && mSeen.back().text == ")" &&
                    CallsFormFunction(mSeen.size() - 1);
  mWithForm.push_back((mWithTokens == 1 && mWithIsForm) || call);
}

// The Select Case statement being read ends: its block compares the form's ActiveControl.Name
// when that is its subject alone.
void FormCodeReader::CloseSelect() {
  if (!mSelectOpen) return;
  mSelectOpen = false;
  mSelectsActive.push_back(ComparesActiveName(mSelectAt));
}

// Whether the statement read from mSeen[from] on is Select Case and the form's ActiveControl.Name:
// ActiveControl.Name in the form's own code, after the form (Me.ActiveControl.Name,
// frmA.ActiveControl.Name), or after the point of a With block of the form.
bool FormCodeReader::ComparesActiveName(size_t from) const {
  std::vector<size_t> at;
  for (size_t i = from; i < mSeen.size(); ++i)
    if (mSeen[i].kind != TokenKind::Continuation) at.push_back(i);
  if (at.size() < 5 || !IsWord(mSeen[at[1]], "Case")) return false;
  const size_t n = at.size();
  const size_t active = at[n - 3];
  // The point right after ActiveControl: one that begins a line is the With block's.
  if (!IsWord(mSeen[active], "ActiveControl") || at[n - 2] != active + 1 ||
      mSeen[active + 1].text != "." || !IsWord(mSeen[at[n - 1]], "Name"))
    return false;
  // Before ActiveControl: nothing, the With block's point, or the form and its point.
  const bool ofForm = n == 5 || (n == 6 && mSeen[at[2]].text == ".") ||
                      (n == 7 && mSeen[at[2]].kind == TokenKind::Name && mSeen[at[3]].text == ".");
  return ofForm && NamesTheFormAt(active);
}

// The form itself: Me in its own code, its name, or a variable declared As its class.
bool FormCodeReader::IsFormName(std::string_view name) const {
  if (mRename.ownModule && code::IsKeyword(name, "Me")) return true;
  if (!mRename.formName.empty() && SameName(name, mRename.formName)) return true;
  return HoldsForm(name);
}

// A variable in scope declared As the form's class: the procedure's own first, then the
// module's, then the public ones of the project's standard modules.
bool FormCodeReader::HoldsForm(std::string_view name) const {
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
bool FormCodeReader::CallsFormFunction(size_t close) const {
  if (close < 2 || mSeen[close - 1].text != "(" || mSeen[close - 2].kind != TokenKind::Name)
    return false;
  const std::string_view name = mSeen[close - 2].text;
  if (std::none_of(mRename.formFunctions.begin(), mRename.formFunctions.end(),
                   [&](const std::string& function) { return SameName(name, function); }) ||
      DeclaresLocal(name))
    return false;
  return !AfterMemberMarkAt(close - 2);
}

// Where the tokens before mSeen[end] end, continuations passed: a point may end a line, and
// its member begin the next.
size_t FormCodeReader::PastContinuations(size_t end) const {
  while (end > 0 && mSeen[end - 1].kind == TokenKind::Continuation) --end;
  return end;
}

bool FormCodeReader::AfterMemberMark() const {
  return AfterMemberMarkAt(mSeen.size());
}

// Whether mSeen[at] (or the token about to be read, at the end) follows a point or "!", the
// point also at the end of the line before: then it is a member of the object before it.
bool FormCodeReader::AfterMemberMarkAt(size_t at) const {
  const size_t n = PastContinuations(at);
  return n > 0 && IsMemberMark(mSeen[n - 1]);
}

bool FormCodeReader::NamesTheForm() const {
  return NamesTheFormAt(mSeen.size());
}

// Whether a name after the tokens mSeen[0, end) stands for a member of the form: alone in the
// form's own code; after the form (Me or its name) and a point or "!", the point also at the end
// of the line before, or after the form's Controls and "!" (Controls!Text1); after a bare point
// inside a With block of the form. After anything else with a point it is a member of another
// object.
bool FormCodeReader::NamesTheFormAt(size_t end) const {
  const size_t n = PastContinuations(end);
  if (n == 0 || !IsMemberMark(mSeen[n - 1])) return mRename.ownModule;
  const Seen& mark = mSeen[n - 1];
  // The object may end the line before the point's (frmCard _ / .Text1).
  const size_t o = PastContinuations(n - 1);
  const bool broken = o < n - 1;
  if (o > 0) {
    const Seen& object = mSeen[o - 1];
    const bool touching = broken || object.pos + object.text.size() == mark.pos;
    if (touching && (object.kind == TokenKind::Name || object.kind == TokenKind::Bracket ||
                     object.text == ")")) {
      // A Function that answers the form, called with empty parentheses.
      if (object.text == ")") return CallsFormFunction(o - 1);
      // The form itself, not a member of the same name of something else.
      if (object.kind == TokenKind::Name && IsFormName(object.text))
        return !AfterMemberMarkAt(o - 1);
      // The form's collection of its controls.
      if (!broken && mark.text == "!" && IsWord(object, "Controls")) return NamesTheFormAt(o - 1);
      // Before a line's leading point, a name that is not the form ends a statement of the
      // With block (Call Fill _ / .Text1): the block tells.
      if (!broken) return false;
    }
  }
  return !mWithForm.empty() && mWithForm.back();
}

// Whether the token mSeen[at] is the form itself, no member of another object: Me in its own
// code, its name, or a variable of its class.
bool FormCodeReader::IsFormObjectAt(size_t at) const {
  const Seen& t = mSeen[at];
  return t.kind == TokenKind::Name && IsFormName(t.text) && !AfterMemberMarkAt(at);
}

bool FormCodeReader::LiteralNamesControl(const code::Token& literal, std::string_view line,
                                         std::string_view name, bool ascii) const {
  const std::string_view text = literal.text;
  if (literal.kind != TokenKind::String || literal.open || text.size() < 2) return false;
  const std::string_view content = text.substr(1, text.size() - 2);
  if (!SameName(content, name, ascii)) return false;
  const ByText how = NamedByText(literal, line);
  return how == ByText::AnyCase || how == ByText::AnyMember ||
         (how == ByText::ExactCase && content == name);
}

bool FormCodeReader::LiteralCallsProcedure(const code::Token& literal, std::string_view line,
                                           std::string_view procedure) const {
  const std::string_view text = literal.text;
  if (literal.kind != TokenKind::String || literal.open || text.size() < 2 ||
      !SameName(text.substr(1, text.size() - 2), procedure))
    return false;
  return NamedByText(literal, line) == ByText::AnyMember;
}

// How the string literal about to be read names a member of the form by its name, where code
// does so.
FormCodeReader::ByText FormCodeReader::NamedByText(const code::Token& literal,
                                                   std::string_view line) const {
  // What follows the literal on its line.
  code::Scanner rest(line.substr(literal.pos + literal.text.size()), code::Carry{true});
  code::Token next;
  const bool hasNext = rest.Next(next);
  // What stands before it, continuations passed wherever they stand: the k-th token back, from
  // 1, is mSeen[place(k)].
  std::array<size_t, 8> before{};
  size_t count = 0;
  for (size_t i = mSeen.size(); i > 0 && count < before.size(); --i)
    if (mSeen[i - 1].kind != TokenKind::Continuation) before[count++] = i - 1;
  auto place = [&](size_t k) { return before[k - 1]; };
  auto back = [&](size_t k) -> const Seen* { return k <= count ? &mSeen[place(k)] : nullptr; };
  auto is = [](const Seen* t, std::string_view text) { return t && t->text == text; };
  auto word = [](const Seen* t, std::string_view w) { return t && IsWord(*t, w); };

  // Controls("Text1"), Controls.Item("Text1"), after the form too.
  if (is(back(1), "(") && hasNext && next.text == ")") {
    size_t controls = 2;
    if (word(back(2), "Item") && is(back(3), ".")) controls = 4;
    if (word(back(controls), "Controls") && NamesTheFormAt(place(controls))) return ByText::AnyCase;
  }
  // CallByName(Me, "Text1", ...) and CallByName Me, "Text1", ...
  if (is(back(1), ",") && back(2) && IsFormObjectAt(place(2)) && hasNext && next.text == ",") {
    const size_t call = is(back(3), "(") ? 4 : 3;
    const Seen* name = back(call);
    const Seen* object = back(call + 1);
    if (word(name, "CallByName") &&
        (!object || !IsMemberMark(*object) || word(back(call + 2), "VBA")))
      return ByText::AnyMember;
  }
  // Case "Text1" of a Select Case that compares the form's ActiveControl.Name: an item of the
  // Case's list alone (after Case, a comma or Is =, before a comma or the statement's end).
  if (!mSelectsActive.empty() && mSelectsActive.back()) {
    size_t first = mStatementFrom;
    while (first < mSeen.size() &&
           (mSeen[first].kind == TokenKind::LineNumber || mSeen[first].kind == TokenKind::Label))
      ++first;
    int depth = 0;
    for (size_t i = first; i < mSeen.size(); ++i)
      depth += mSeen[i].text == "(" ? 1 : mSeen[i].text == ")" ? -1 : 0;
    const bool caseItem = first < mSeen.size() && IsWord(mSeen[first], "Case") && depth == 0 &&
                          ((word(back(1), "Case") && place(1) == first) || is(back(1), ",") ||
                           (is(back(1), "=") && word(back(2), "Is")));
    if (caseItem) {
      // What follows the literal, on the next line after a continuation.
      code::Token after = next;
      bool hasAfter = hasNext;
      code::Scanner following(mNext, code::Carry{true});
      if (hasAfter && after.kind == TokenKind::Continuation) hasAfter = following.Next(after);
      const bool ends = !hasAfter || after.text == "," || after.kind == TokenKind::Separator ||
                        after.kind == TokenKind::Comment;
      return ends ? ByText::ExactCase : ByText::None;
    }
  }
  // ActiveControl.Name compared with the literal: before it ... (a point that begins a line is
  // the With block's after any name but the form's, as everywhere: ActiveControl _ / .Name is not
  // ActiveControl's).
  const bool comparedAfter = is(back(1), "=") || (is(back(1), ">") && is(back(2), "<"));
  if (comparedAfter) {
    const size_t name = is(back(1), "=") ? 2 : 3;
    if (word(back(name), "Name") && is(back(name + 1), ".") &&
        word(back(name + 2), "ActiveControl") && place(name + 2) + 1 == place(name + 1) &&
        NamesTheFormAt(place(name + 2)))
      return ByText::ExactCase;
  }
  // ... or after it: = or <>, the form and a point perhaps, ActiveControl.Name.
  if (!hasNext) return ByText::None;
  if (next.text == "<") {
    if (!rest.Next(next) || next.text != ">") return ByText::None;
  } else if (next.text != "=") {
    return ByText::None;
  }
  std::vector<code::Token> after;
  for (code::Token t; after.size() < 6 && rest.Next(t);) after.push_back(t);
  size_t at = 0;
  bool ofForm = mRename.ownModule;
  if (after.size() >= 2 && after[0].kind == TokenKind::Name && after[1].text == "." &&
      !code::IsKeyword(after[0].text, "ActiveControl")) {
    ofForm = IsFormName(after[0].text);
    at = 2;
  }
  const bool active = after.size() >= at + 3 && after[at].kind == TokenKind::Name &&
                      code::IsKeyword(after[at].text, "ActiveControl") &&
                      after[at + 1].text == "." && after[at + 2].kind == TokenKind::Name &&
                      code::IsKeyword(after[at + 2].text, "Name");
  if (!ofForm || !active) return ByText::None;
  const bool ends =
      after.size() == at + 3 ||
      (after[at + 3].text != "." && after[at + 3].text != "!" && after[at + 3].text != "(");
  return ends ? ByText::ExactCase : ByText::None;
}

// Whether the name about to be read names a type: after As (but for the Open and Name
// statements, whose As a value follows), New, Implements, or the Is of TypeOf. A control's
// name does not hide a type there: Dim m As EMode still names the Enum.
bool FormCodeReader::InTypePosition() const {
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

// Whether the name about to be read is the operand of a jump, a line label, which lives apart
// from the names of the code: after GoTo, GoSub or Resume, or in the list of labels and line
// numbers of On ... GoTo and On ... GoSub.
bool FormCodeReader::InJumpPosition() const {
  size_t k = mSeen.size();
  while (k > mStatementFrom && mSeen[k - 1].kind == TokenKind::Continuation) --k;
  if (k <= mStatementFrom) return false;
  auto jumps = [](const Seen& t) { return IsWord(t, "GoTo") || IsWord(t, "GoSub"); };
  const Seen& before = mSeen[k - 1];
  if (jumps(before) || IsWord(before, "Resume")) return true;
  if (before.text != ",") return false;
  for (size_t i = k - 1; i-- > mStatementFrom;) {
    const Seen& t = mSeen[i];
    if (jumps(t)) return true;
    if (t.kind != TokenKind::Continuation && t.kind != TokenKind::Number &&
        t.kind != TokenKind::Name && t.text != ",")
      return false;
  }
  return false;
}

// The statement read since the last separator is complete: what it declares, and the
// procedures and Type and Enum blocks it opens or closes.
void FormCodeReader::EndStatement() {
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
  if (first >= mSeen.size() || (!declaration && mBlock != Block::Enum && !MayDeclare(mSeen[first])))
    return;
  // The statement's tokens without the comment, the separator and the continuations; read in
  // place when it stands on one line.
  size_t end = mSeen.size();
  while (end > first &&
         (mSeen[end - 1].kind == TokenKind::Comment || mSeen[end - 1].kind == TokenKind::Separator))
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
    OnProcedureStart();
    if (!follows) return;
    declarations::ForEachParameter(t, n, [&](std::string_view name, std::string_view type) {
      mLocals.push_back(Scoped{name, IsFormType(type)});
    });
    return;
  }
  if (IsWord(t[0], "End")) {
    if (n < 2) return;
    if (IsWord(t[1], "Type") || IsWord(t[1], "Enum")) mBlock = Block::None;
    if (IsWord(t[1], "Sub") || IsWord(t[1], "Function") || IsWord(t[1], "Property")) EndProcedure();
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

bool FormCodeReader::IsFormType(std::string_view type) const {
  return !type.empty() && !mRename.formName.empty() && SameName(type, mRename.formName, mFormAscii);
}

void FormCodeReader::EndProcedure() {
  if (mInProcedure) OnProcedureEnd();
  mInProcedure = false;
  mLocals.clear();
}

void FormCodeReader::Look(const Seen& seen, const code::Token& token, std::string_view line,
                          bool breakBefore, bool breakAfter) {
  if (mDeclaring != Declaring::No) ReadDeclaring(seen);
  OnToken(seen);
  if (mWithOpen) {
    if (seen.kind == TokenKind::Separator || seen.kind == TokenKind::Comment) {
      CloseWith();
    } else if (seen.kind != TokenKind::Continuation) {
      ++mWithTokens;
      mWithIsForm = seen.kind == TokenKind::Name && IsFormName(seen.text);
    }
  }
  if (mSelectOpen && (seen.kind == TokenKind::Separator || seen.kind == TokenKind::Comment))
    CloseSelect();
  switch (seen.kind) {
    case TokenKind::String:
    case TokenKind::Comment:
      OnText(token, line, seen.pos - token.pos, breakBefore, breakAfter);
      break;
    case TokenKind::Name:
      if (token.statementStart && mSeen.empty() && !seen.text.empty() && seen.text[0] == '#')
        mDirective = true;
      if (!mMentionsForm && SameName(seen.text, mRename.formName, mFormAscii)) mMentionsForm = true;
      if (mBlock == Block::None && token.statementStart && code::IsKeyword(seen.text, "With")) {
        mWithOpen = true;
        mWithTokens = 0;
        mWithIsForm = false;
        return;
      }
      if (mBlock == Block::None && token.statementStart && code::IsKeyword(seen.text, "Select")) {
        mSelectOpen = true;
        mSelectAt = mSeen.size();
      }
      if (mBlock == Block::None) {
        if (mPendingEnd && code::IsKeyword(seen.text, "With") && !mWithForm.empty())
          mWithForm.pop_back();
        if (mPendingEnd && code::IsKeyword(seen.text, "Select") && !mSelectsActive.empty())
          mSelectsActive.pop_back();
        mPendingEnd = token.statementStart && code::IsKeyword(seen.text, "End");
      }
      if (!mDirective) LookAtName(seen, seen.text, token.statementStart, RestAfter(line, token));
      break;
    case TokenKind::Bracket:
      mPendingEnd = false;
      if (mDirective || seen.text.size() <= 2) break;
      LookAtName(seen, seen.text.substr(1, seen.text.size() - 2), token.statementStart,
                 RestAfter(line, token));
      break;
    default:
      mPendingEnd = false;
      break;
  }
}

FormCodeReader::Place FormCodeReader::Where() const {
  if (AfterMemberMark()) return Place::Member;
  if (InTypePosition()) return Place::Type;
  if (InJumpPosition()) return Place::Jump;
  return Place::Alone;
}

bool FormCodeReader::IsArgumentName(const Name& name) {
  const std::string_view rest = code::TrimLeft(name.rest);
  return rest.size() >= 2 && rest[0] == ':' && rest[1] == '=';
}

bool FormCodeReader::InKeywordStatement() const {
  for (size_t i = mStatementFrom; i < mSeen.size(); ++i) {
    const Seen& t = mSeen[i];
    if (t.kind == TokenKind::LineNumber || t.kind == TokenKind::Label ||
        t.kind == TokenKind::Separator || IsWord(t, "Public") || IsWord(t, "Private"))
      continue;
    return IsWord(t, "Option") || IsWord(t, "Declare") || IsWord(t, "Event") || IsWord(t, "Type");
  }
  return false;
}

// What follows a token in its statement: the rest of its line, or the next line where only the
// continuation follows it (Title _ / := "t").
std::string_view FormCodeReader::RestAfter(std::string_view line, const code::Token& token) const {
  const std::string_view rest = line.substr(token.pos + token.text.size());
  return code::Trim(rest) == "_" && code::IsContinued(line) ? mNext : rest;
}

void FormCodeReader::LookAtName(const Seen& seen, std::string_view name, bool statementStart,
                                std::string_view rest) {
  OnName(Name{seen, name, seen.text, rest, mBlock != Block::None, statementStart});
}

}  // namespace brevanto::mControlName
