#include "naming/new_name_check.h"

#include <fmt/format.h>

#include <optional>
#include <string_view>
#include <utility>

#include "core/code/declarations.h"
#include "core/code/vb_library.h"
#include "core/dialogs/mfunctions.h"
#include "naming/reference_follower.h"
#include "platform/forms/msgbox.h"
#include "platform/vb/code_reader.h"
#include "platform/vb/strings.h"
#include "platform/vb/text.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/component.h"
#include "platform/vbide/component_file.h"
#include "platform/vbide/designer.h"
#include "platform/vbide/project.h"

namespace brevanto::mControlName {

namespace {

namespace code = vb::code;

// Where the code uses the new name.
struct Use {
  int32_t line = 0;
  std::string procedure;  // empty in the declarations
  std::string text;       // the line, trimmed
  std::string spelled;    // the name as the code spells it
  bool alone = false;     // named alone, not as a member of the form
  // The control's event procedure that would take the name, for a use of another name than the
  // new one.
  std::string event = {};
};

// The line of a use as a message shows it: trimmed, and cut where it is long.
std::string ShownLine(std::string_view line) {
  constexpr size_t kLongest = 80;
  const std::string_view trimmed = code::Trim(line);
  if (vb::Len(std::string(trimmed)) <= static_cast<int32_t>(kLongest)) return std::string(trimmed);
  return vb::Left(std::string(trimmed), kLongest - 3) + "...";
}

// The code of a module read as the rename reads it, without writing anything, and what the check
// of a new name asks of it: the first place where the code names something of the new name that
// the control would take the place of, and a variable of a procedure that refers to the control
// named as the new name. In the form's own code the new name counts alone (but where a procedure
// declares a variable or parameter of that name, which it then names), after the form, and as
// a literal where code names a control by its name; in the project's other modules after the form
// and as such a literal.
class NewNameReading : public ReferenceFollower {
 public:
  explicit NewNameReading(const Rename& rename)
      : ReferenceFollower(rename, Reading::Everything),
        mNewAscii(vb::utf8::IsAscii(rename.newName)) {
    for (const std::string& procedure : rename.eventProcedures)
      mEventNames.push_back({RenamedProcedure(procedure, rename.newName), procedure});
  }

  // Reads the module's lines.
  void Read(const vbide::CodeModule& module) {
    const auto& lines = module.RawLines();
    std::string renamed;
    for (size_t i = 0; i < lines.size(); ++i) {
      mLine = lines[i].text;
      Line(mLine, i > 0, NextLine(lines, i), renamed);
    }
    End();
  }

  // The first use of the new name that the control would take the place of.
  const std::optional<Use>& FirstUse() const { return mUse; }
  // A variable of a procedure that refers to the control, named as the new name, and that
  // procedure; empty when there is none.
  const std::string& ClashingLocal() const { return mClashLocal; }
  const std::string& ClashingProcedure() const { return mClashProcedure; }

 protected:
  void OnReference(bool bare) override {
    if (bare) mRefers = true;
  }

  void OnName(const Name& name) override {
    ReferenceFollower::OnName(name);
    if (mUse) return;
    // The members of a Type or Enum are no uses, whatever their names; what a member's value,
    // bounds or length names is (emRed = vbRed, sCode As String * kLen).
    if (name.inBlock && name.statementStart) return;
    // Format$ names Format: a type suffix is no part of the name.
    const std::string_view bare = code::BareName(name.token);
    if (IsArgumentName(name)) return;
    // The control's event procedures take new names, where they are declared and named.
    for (const std::string& procedure : TheRename().eventProcedures)
      if (SameName(bare, procedure)) return;
    // The new name, or a name one of the control's event procedures takes with it.
    std::string_view event;
    if (!SameName(bare, TheRename().newName, mNewAscii)) {
      for (const auto& [renamed, procedure] : mEventNames)
        if (SameName(bare, renamed)) event = procedure;
      if (event.empty()) return;
    }
    const Place place = Where();
    if (place == Place::Member) {
      // A member of the form: the control would be that member.
      if (!name.inBlock && NamesTheForm()) mUse = Noted(bare, false, event);
      return;
    }
    // Alone it names something of the form's scope: only in the form's own code.
    if (place != Place::Alone || !TheRename().ownModule || InKeywordStatement()) return;
    // Inside a procedure the name may be one of its own variables: the procedure's end tells.
    if (OnDeclarationLine()) {
      mDeclarationUses.push_back(Noted(bare, true, event));
    } else if (InProcedure()) {
      mProcedureUses.push_back(Noted(bare, true, event));
    } else {
      mUse = Noted(bare, true, event);
    }
  }

  void OnText(const code::Token& token, std::string_view line, size_t lineBase, bool breakBefore,
              bool breakAfter) override {
    ReferenceFollower::OnText(token, line, lineBase, breakBefore, breakAfter);
    // A literal of the new name where code names a control by its name: it would find the
    // control. One that CallByName calls an event procedure of the control by takes that
    // procedure's new name.
    if (mUse || !LiteralNamesControl(token, line, TheRename().newName, mNewAscii)) return;
    for (const std::string& procedure : TheRename().eventProcedures)
      if (LiteralCallsProcedure(token, line, procedure)) return;
    mUse = Noted(token.text.substr(1, token.text.size() - 2), false, {});
  }

  void OnProcedureStart() override { mProcedureUses = std::exchange(mDeclarationUses, {}); }

  // A procedure ends: a variable of it that bears the new name, where the procedure refers to
  // the control, would take the control's place there. A use of a name in it names what the
  // module or the project gives, unless the procedure declares a variable or parameter of the
  // name, which it then names.
  void OnProcedureEnd() override {
    const std::string_view local = LocalNamed(TheRename().newName);
    if (!local.empty() && mRefers && mClashLocal.empty()) {
      mClashLocal = local;
      mClashProcedure = Procedure();
    }
    for (Use& use : mProcedureUses) {
      if (mUse) break;
      if (LocalNamed(use.spelled).empty()) mUse = std::move(use);
    }
    mProcedureUses.clear();
    mRefers = false;
  }

 private:
  Use Noted(std::string_view spelled, bool alone, std::string_view event) const {
    const bool inProcedure = InProcedure() || OnDeclarationLine();
    return Use{LineNumber(),
               std::string(inProcedure ? Procedure() : ""),
               ShownLine(mLine),
               std::string(spelled),
               alone,
               std::string(event)};
  }

  const bool mNewAscii;
  std::string_view mLine;  // the line being read
  // The names the control's event procedures take, each with the procedure.
  std::vector<std::pair<std::string, std::string>> mEventNames;
  std::optional<Use> mUse;
  std::vector<Use> mProcedureUses;    // in the procedure being read, unless it declares the name
  std::vector<Use> mDeclarationUses;  // ... in its declaration, read before the procedure begins
  bool mRefers = false;               // the procedure refers to the control
  std::string mClashLocal, mClashProcedure;
};

// The text of the refusal of a new name that a variable of a procedure bears.
constexpr const char* kLocalBearsName =
    "The \"{}\" variable already exists in the \"{}\" procedure of the \"{}\" component, which "
    "refers to the control \"{}\". Choose another name.";

// The text of the refusal of a new name that the code already uses: where, and, when the add-in
// knows, what bears the name.
constexpr const char* kCodeUsesName =
    "The code of the \"{}\" component uses \"{}\" on line {}{}: {}. {}The control \"{}\" would "
    "take its place there and keeps its name. Choose another name.";

// The text of the refusal of a new name under which an event procedure of the control would take
// a name the code uses for something else.
constexpr const char* kEventTakesUsedName =
    "The code of the \"{}\" component uses \"{}\" on line {}{}: {}. Named \"{}\", the control "
    "\"{}\" would give its event procedure \"{}\" that name, which would take its place there. "
    "The control \"{}\" keeps its name. Choose another name.";

// The text of the refusal of a new name that would make an event procedure of the control one
// of another object of the form.
constexpr const char* kEventOfAnother =
    "Named \"{}\", the control \"{}\" would give its event procedure \"{}\" the name \"{}\", "
    "which stands for an event of {}. The control \"{}\" keeps its name. Choose another name.";

// The text of the refusal of a new name under which a procedure of the form would become an
// event procedure of the control.
constexpr const char* kProcedureWouldHandle =
    "The \"{}\" procedure of the \"{}\" component would handle an event of the control \"{}\" "
    "named \"{}\". The control \"{}\" keeps its name. Choose another name.";

void Refuse(const std::string& message) {
  forms::MsgBox(message, forms::vbOKOnly + forms::vbExclamation, "Brevanto");
}

// What the add-in knows bears a name the form's code uses alone: the VB and VBA libraries, the
// project's public names, another component, the project itself. Empty when it does not know.
std::string WhatBears(vbide::VBProject* project, const std::string& name) {
  if (project) {
    using declarations::Kind;
    const std::string declarer =
        declarations::ProjectDeclarer(*project, name,
                                      {Kind::Variable, Kind::Constant, Kind::Declare, Kind::Enum,
                                       Kind::EnumMember, Kind::Procedure});
    if (!declarer.empty())
      return fmt::format("\"{}\" is declared in the \"{}\" component. ", name, declarer);
    for (const auto& component : project->VBComponents()) {
      if (SameName(component->Name(), name))
        return fmt::format("\"{}\" is a component of this project. ", component->Name());
    }
    if (SameName(project->Name(), name))
      return fmt::format("\"{}\" is the name of this project. ", project->Name());
  }
  if (const vblibrary::Name* library = vblibrary::Find(name)) {
    return fmt::format("\"{}\" is {} of the {} library. ", library->name,
                       vblibrary::Described(library->kind), library->library);
  }
  return {};
}

std::string UseRefused(const std::string& component, const Use& use, const std::string& what,
                       const std::string& oldName, const std::string& newName) {
  const std::string where = use.procedure.empty()
                                ? std::string(" in the declarations")
                                : fmt::format(" in the \"{}\" procedure", use.procedure);
  if (!use.event.empty())
    return fmt::format(kEventTakesUsedName, component, use.spelled, use.line, where, use.text,
                       newName, oldName, use.event, oldName);
  return fmt::format(kCodeUsesName, component, use.spelled, use.line, where, use.text, what,
                     oldName);
}

// Whether the control's event procedures would take names of another object of the form: the
// form's own, or another control's (an element that joins another array). Refused with the
// person told so.
bool EventsOfAnother(const vbide::VBComponent& form, const Rename& rename,
                     const std::string& oldName, const std::string& newName) {
  if (rename.eventProcedures.empty()) return false;
  std::string other;
  // The designer's own object names its events after the stem of its default name (Form_Load,
  // UserControl_Resize).
  if (SameName(vbide::DefaultNameStem(form.Type()), newName)) {
    other = "the form itself";
  } else if (auto designer = form.Designer()) {
    for (const auto& control : designer->VBControls()) {
      if (SameName(control->Name(), newName) && control->Index() != rename.elementIndex) {
        other = fmt::format("the control \"{}\"", control->Name());
        break;
      }
    }
  }
  if (other.empty()) return false;
  const std::string& procedure = rename.eventProcedures.front();
  Refuse(fmt::format(kEventOfAnother, newName, oldName, procedure,
                     RenamedProcedure(procedure, newName), other, oldName));
  return true;
}

// Whether a procedure or a declaration of the form bears a name the rename would give: the new
// name itself, or a name an event procedure takes. Refused with the person told which.
bool FormHasName(const vbide::CodeModule& module, const Rename& rename, const std::string& formName,
                 const std::string& oldName, const std::string& newName) {
  bool declared = false;
  declarations::ForEachMember(module, [&](const declarations::Declared& name) {
    // The name of a Type lives apart: only a declaration's As names it.
    declared = name.kind != declarations::Kind::Type && SameName(name.name, newName);
    return declared;
  });
  // Each event procedure the rename writes takes a name that no other procedure may bear
  // already; nor may another procedure bear the new name and "_", which would make it one of
  // the control's (one left over from a control of that name).
  std::string taken, handles;
  if (!declared) {
    declarations::ForEachProcedure(module, [&](const code::ProcDeclaration& declaration) {
      // The control's own event procedures take new names.
      for (const std::string& procedure : rename.eventProcedures)
        if (SameName(declaration.name, procedure)) return false;
      declared = SameName(declaration.name, newName);
      if (declared) return true;
      for (const std::string& procedure : rename.eventProcedures)
        if (taken.empty() && SameName(declaration.name, RenamedProcedure(procedure, newName)))
          taken = declaration.name;
      bool found = false;
      const std::string_view control = ControlPart(declaration.name, found);
      if (found && handles.empty() && SameName(control, newName)) handles = declaration.name;
      return false;
    });
  }
  if (declared) {
    mFunctions::myBreak(mFunctions::kMessageMemberExists, newName, formName, "");
  } else if (!taken.empty()) {
    mFunctions::myBreak(mFunctions::kMessageMemberExists, taken, formName, "");
  } else if (!handles.empty()) {
    Refuse(fmt::format(kProcedureWouldHandle, handles, formName, oldName, newName, oldName));
  }
  return declared || !taken.empty() || !handles.empty();
}

}  // namespace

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
  const Rename given = FormRename(form, *module, formName, oldName, newName, procedures);
  Rename storage;
  const Rename& rename = WithModuleFunctions(*module, given, storage);

  if (EventsOfAnother(*form, rename, oldName, newName)) return false;
  if (FormHasName(*module, rename, formName, oldName, newName)) return false;

  // The form's code read as the rename reads it, without writing anything.
  NewNameReading reading(rename);
  reading.Read(*module);
  if (!reading.ClashingLocal().empty()) {
    Refuse(fmt::format(kLocalBearsName, reading.ClashingLocal(), reading.ClashingProcedure(),
                       formName, oldName));
    return false;
  }
  if (const auto& use = reading.FirstUse()) {
    const std::string what = use->alone ? WhatBears(project.get(), use->spelled) : std::string();
    Refuse(UseRefused(formName, *use, what, oldName, newName));
    return false;
  }
  // The other components of the project, where they name the form's members after it.
  if (!project || formName.empty()) return true;
  const Rename elsewhere = ElsewhereRename(given);
  for (const auto& component : project->VBComponents()) {
    if (component.get() == form) continue;
    auto code = component->CodeModule();
    if (!code || code->CountOfLines() < 1 || !MayHold(*code, newName)) continue;
    Rename withFunctions;
    NewNameReading other(WithModuleFunctions(*code, elsewhere, withFunctions));
    other.Read(*code);
    if (const auto& use = other.FirstUse()) {
      Refuse(UseRefused(component->Name(), *use, "", oldName, newName));
      return false;
    }
  }
  return true;
}

}  // namespace brevanto::mControlName
