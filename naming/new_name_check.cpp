#include "naming/new_name_check.h"

#include <fmt/format.h>

#include <string_view>
#include <utility>

#include "core/code/declarations.h"
#include "core/code/vb_library.h"
#include "core/dialogs/mfunctions.h"
#include "naming/reference_follower.h"
#include "platform/forms/msgbox.h"
#include "platform/vb/code_reader.h"
#include "platform/vb/text.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/component.h"
#include "platform/vbide/project.h"

namespace brevanto::mControlName {

namespace {

namespace code = vb::code;
using code::TokenKind;

// The form's code read as the rename reads it, without writing anything, and what the check of a
// new name asks of it: whether the code names something of the new name on its own (not as a
// member of an object), and a variable of a procedure that refers to the control named as the
// new name.
class NewNameReading : public ReferenceFollower {
 public:
  explicit NewNameReading(const Rename& rename)
      : ReferenceFollower(rename, Reading::Everything),
        mNewAscii(vb::utf8::IsAscii(rename.newName)) {}

  // A variable of a procedure that refers to the control, named as the new name, and that
  // procedure; empty when there is none.
  const std::string& ClashingLocal() const { return mClashLocal; }
  const std::string& ClashingProcedure() const { return mClashProcedure; }
  // Whether the code names something of the new name on its own (not as a member of an object).
  bool UsesNewName() const { return mUsesNewName; }

 protected:
  void OnReference(bool bare) override {
    if (bare) mRefers = true;
  }

  void OnName(const Name& name) override {
    ReferenceFollower::OnName(name);
    // The members of a Type or Enum are no uses, whatever their names; what a member's value,
    // bounds or length names is (emRed = vbRed, sCode As String * kLen).
    if (name.inBlock && name.statementStart) return;
    // Format$ names Format: a type suffix is no part of the name.
    std::string_view bare = name.name;
    if (name.token.kind == TokenKind::Name && !bare.empty() && !code::IsNameChar(bare.back()))
      bare.remove_suffix(1);
    if (!SameName(bare, TheRename().newName, mNewAscii) || Where() != Place::Alone) return;
    // Inside a procedure the name may be one of its own variables: the procedure's end tells.
    if (OnDeclarationLine()) {
      mDeclarationUses = true;
    } else if (InProcedure()) {
      mProcedureUses = true;
    } else {
      mUsesNewName = true;
    }
  }

  void OnProcedureStart() override { mProcedureUses = std::exchange(mDeclarationUses, false); }

  // A procedure ends: a variable of it that bears the new name, where the procedure refers to
  // the control, would take the control's place there. A use of the new name in it names what
  // the project declares, unless the procedure declares a variable or parameter of the name,
  // which it then names.
  void OnProcedureEnd() override {
    const std::string_view local = LocalNamed(TheRename().newName);
    const bool ownName = !local.empty();
    if (ownName && mRefers && mClashLocal.empty()) {
      mClashLocal = local;
      mClashProcedure = Procedure();
    }
    if (mProcedureUses && !ownName) mUsesNewName = true;
    mProcedureUses = false;
    mRefers = false;
  }

 private:
  const bool mNewAscii;
  bool mRefers = false;  // the procedure refers to the control
  std::string mClashLocal, mClashProcedure;
  bool mUsesNewName = false;
  bool mProcedureUses = false;    // the procedure being read uses the new name
  bool mDeclarationUses = false;  // ... its declaration line, read before the procedure begins
};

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

  // The form's code read as the rename reads it, without writing anything.
  NewNameReading reading(rename);
  const auto& lines = module->RawLines();
  std::string renamed;
  for (size_t i = 0; i < lines.size(); ++i)
    reading.Line(lines[i].text, i > 0, i + 1 < lines.size(), renamed);
  reading.End();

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
  if (!reading.ClashingLocal().empty()) {
    forms::MsgBox(fmt::format(kLocalBearsName, reading.ClashingLocal(), reading.ClashingProcedure(),
                              formName, oldName),
                  forms::vbOKOnly + forms::vbExclamation, "Brevanto");
    return false;
  }
  if (reading.UsesNewName() && project) {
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
  if (reading.UsesNewName()) {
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

}  // namespace brevanto::mControlName
