/*
 * Finds the marker lines in every open project that name a scheme, then either renames them or
 * reports where they stand. It also renames or empties the scheme the insert dialog keeps for each
 * kind of component. EachMarker walks every code module line by line and hands each matching
 * marker to a callback: RenameMarkers edits through it, while MarkedFor only reads. The kind
 * choices are app settings, one value per combo box name, matched by name without regard to case.
 */
#include "errorschemes/scheme_followers.h"

#include "core/code/mfunctions_code.h"
#include "core/errors/globals.h"
#include "core/os/app_settings.h"
#include "errorschemes/scheme_records.h"
#include "platform/vb/strings.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/component.h"
#include "platform/vbide/project.h"
#include "platform/vbide/vbe.h"

namespace brevanto::errorschemes {

namespace {

// Calls each(module, component name, line number, line) for every marker line of the open
// projects' code that names the scheme.
template <typename Each>
void EachMarker(vbide::VBE* vbe, std::string_view name, Each&& each) {
  // An empty name or Skip matches nothing, so the callback is never called; markers that name Skip
  // are passed over below as well.
  if (vbe == nullptr || name.empty() || IsSkip(name)) return;
  for (const auto& project : vbe->VBProjects()) {
    for (const auto& component : project->VBComponents()) {
      const auto module = component->CodeModule();
      if (!module) continue;
      // The count is read again on each pass; the rename callback only replaces lines, so the
      // count and the lines still ahead stay the same.
      for (int32_t line = 1; line <= module->CountOfLines(); ++line) {
        const std::string text = module->Lines(line, 1);
        std::string scheme;
        if (!mFunctions::ReadMarker(text, scheme) || IsSkip(scheme) ||
            !vb::EqualsNoCase(scheme, name)) {
          continue;
        }
        each(*module, component->Name(), line, text);
      }
    }
  }
}

// The label a choice per kind has in the insert dialog.
std::string KindOf(std::string_view value) {
  // Every value in kKindChoices begins with the three letters "Com".
  return std::string(value.substr(3));  // "ComForm" -> "Form"
}

}  // namespace

int32_t RenameMarkers(vbide::VBE* vbe, std::string_view oldName, std::string_view newName) {
  int32_t renamed = 0;
  EachMarker(
      vbe, oldName,
      [&](vbide::CodeModule& module, const std::string&, int32_t line, const std::string& text) {
        // The marker as it was written (its indent, the case of its prefix), with the new name.
        const size_t lead = text.find_first_not_of(' ');
        module.ReplaceLine(line,
                           text.substr(0, lead + kMarkerPrefix.size()) + std::string(newName));
        ++renamed;
      });
  return renamed;
}

std::vector<std::string> MarkedFor(vbide::VBE* vbe, std::string_view name) {
  std::vector<std::string> marked;
  EachMarker(vbe, name,
             [&](vbide::CodeModule& module, const std::string& component, int32_t line,
                 const std::string&) {
               vbide::vbext_ProcKind kind = vbide::vbext_pk_Proc;
               // A marker on the last line has no line below it and so marks no procedure.
               const std::string procedure =
                   line < module.CountOfLines() ? module.ProcOfLine(line + 1, kind) : std::string();
               bool above = false;
               for (int32_t copy = 0;
                    !procedure.empty() && copy < module.ProcCopies(procedure, kind); ++copy)
                 above = above || module.ProcBodyLine(procedure, kind, copy) == line + 1;
               if (above) {
                 marked.push_back(component + "." + procedure);
               } else if (line == 1) {
                 marked.push_back(component);
               } else {
                 marked.push_back(component + ", line " + std::to_string(line));
               }
             });
  return marked;
}

void RenameKindChoices(std::string_view oldName, std::string_view newName) {
  for (const char* value : kKindChoices) {
    const vb::Variant choice = gAppSettings->GetSetting(kInsertDialogSection, value, "");
    if (vb::EqualsNoCase(choice.ToString(), oldName)) {
      gAppSettings->SaveSetting(kInsertDialogSection, value, std::string(newName));
    }
  }
}

std::vector<std::string> ClearKindChoices(std::string_view name) {
  std::vector<std::string> kinds;
  for (const char* value : kKindChoices) {
    const vb::Variant choice = gAppSettings->GetSetting(kInsertDialogSection, value, "");
    // An empty name clears nothing and returns no kinds.
    if (!name.empty() && vb::EqualsNoCase(choice.ToString(), name)) {
      gAppSettings->SaveSetting(kInsertDialogSection, value, std::string());
      kinds.push_back(KindOf(value));
    }
  }
  return kinds;
}

}  // namespace brevanto::errorschemes
