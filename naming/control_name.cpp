#include "naming/control_name.h"

#include <fmt/format.h>

#include <memory>
#include <utility>
#include <vector>

#include "core/errors/traced.h"
#include "naming/form_code.h"
#include "naming/reference_follower.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/component.h"
#include "platform/vbide/project.h"

namespace brevanto::mControlName {

namespace {

constexpr const char* kModule = "mControlName";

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

}  // namespace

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
        const Rename elsewhere = ElsewhereRename(rename);
        for (const auto& component : project->VBComponents()) {
          if (component == form) continue;
          auto code = component->CodeModule();
          // A module that names the control nowhere has nothing to change; one that does may
          // name it through a variable of the form declared elsewhere.
          if (!code || code->CountOfLines() < 1 || !MayHold(*code, oldName)) continue;
          ModuleChange change = RenameLines(code, elsewhere);
          if (!change.lines.empty()) changes.push_back(std::move(change));
        }
      },
      [&] { WriteChanges(changes); },
  });
}

}  // namespace brevanto::mControlName
