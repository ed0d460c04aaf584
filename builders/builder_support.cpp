/*
 * Implements the helpers that the builder dialogs call while they are edited and checked: upkeep
 * of drop-down and member lists that keeps an entry selected, the RTF preview, and the name checks
 * run before code is written. The checks come in pairs: a query that answers whether a name is
 * already used (DeclaresProcedure, DeclaresMember, ControlNamed, TakenName, ProjectNameDeclarer)
 * and a Refuse function that, when it is, puts the focus on the field and shows a message through
 * myBreak. Most of these Refuse functions return true, so that a CheckField step can answer
 * Flow::Exit. Components, controls and declared names are compared without regard to case.
 */
#include "builders/builder_support.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/code/code_converter.h"
#include "core/code/declarations.h"
#include "core/code/mfunctions_code.h"
#include "core/code/mglobals.h"
#include "core/dialogs/mfunctions.h"
#include "core/os/settings_options.h"
#include "platform/forms/controls.h"
#include "platform/forms/richtextbox.h"
#include "platform/vb/code_reader.h"
#include "platform/vb/strings.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/component.h"
#include "platform/vbide/designer.h"
#include "platform/vbide/project.h"
#include "platform/vbide/vbe.h"

namespace brevanto::builders {

void FillSelecting(forms::ComboBox& combo, const vb::Variant& items,
                   const options::Option& setting) {
  mFunctions::AddListInCombobox(combo, items, vb::Variant(options::ReadText(setting)));
  // A ListIndex of zero or more means the setting's text matched an entry and was selected.
  if (combo.ListIndex() >= 0) return;
  for (int32_t i = 0; i < combo.ListCount(); ++i) {
    if (vb::EqualsNoCase(combo.List(i), setting.readerDefault)) {
      combo.SetListIndex(i);
      return;
    }
  }
}

void ListAdd(forms::ListBox& list, const std::string& entry) {
  list.AddItem(entry);
  // NewIndex is the index of the item just added, so the new entry is selected even in a sorted
  // list.
  list.SetListIndex(list.NewIndex());
}

void ListDelete(forms::ListBox& list) {
  const int32_t selected = list.ListIndex();
  if (selected < 0) return;
  list.RemoveItem(selected);
  // The last entry is selected, not the neighbour: with three entries, deleting index 0 leaves two
  // and selects index 1. An emptied list keeps no selection.
  if (list.ListCount() > 0) list.SetListIndex(list.ListCount() - 1);
}

void ListMoveUp(forms::ListBox& list) {
  const int32_t selected = list.ListIndex();
  // Below 1 covers both the top entry and no selection.
  if (selected < 1) return;
  // The entry above goes below: the selected one moves up and stays selected.
  const std::string above = list.List(selected - 1);
  // With A, B, C and C selected (2): B is removed, giving A, C; B is inserted at 2, giving A, C,
  // B; and index 1, now C, is selected.
  list.RemoveItem(selected - 1);
  list.AddItem(above, selected);
  list.SetListIndex(selected - 1);
}

void ListMoveDown(forms::ListBox& list) {
  const int32_t selected = list.ListIndex();
  if (selected < 0) return;
  const std::string entry = list.List(selected);
  list.RemoveItem(selected);
  // After the removal the count is one less. With A, B, C and A selected: B, C remain, A goes back
  // in at 1, giving B, A, C. With C selected, 2 is not below the count of 2, so C returns to the
  // end.
  const int32_t at = list.ListCount() >= selected + 1 ? selected + 1 : list.ListCount();
  list.AddItem(entry, at);
  list.SetListIndex(at);
}

std::vector<std::string> ListEntries(const forms::ListBox& list) {
  std::vector<std::string> entries;
  if (list.ListIndex() < 0) return entries;
  entries.reserve(static_cast<size_t>(list.ListCount()));
  for (int32_t i = 0; i < list.ListCount(); ++i) entries.push_back(list.List(i));
  return entries;
}

void ShowCodePreview(forms::RichTextBox& preview, const std::string& code) {
  // The RTF is built for the preview font's charset, so characters outside ASCII are coloured in
  // the code page the box displays.
  preview.SetTextRTF(mCodeConverter::MakeRTF(code, preview.Font().Charset()));
}

void FillModules(TracedProc& proc, forms::ComboBox& modules, vbide::VBE& vbe) {
  proc.Do([&] { modules.Clear(); });
  proc.Do([&] {
    // The combo is filled from the project's component names and the component selected in the IDE
    // is chosen.
    mFunctions::AddListInCombobox(modules,
                                  mFunctions::SplitList(mGlobals::GetProjectComponent(vbe, 2)),
                                  vb::Variant(mGlobals::SelectedVBComponentName(vbe)));
  });
}

void StampHeader(TracedProc& proc, bool header, std::string& date, std::string& author) {
  proc.Do({
      [&] {
        // With no header asked for, date and author keep whatever the caller held.
        if (header) date = mFunctions::IncludeDate();
      },
      [&] {
        if (header) author = mFunctions::IncludeAuthor();
      },
  });
}

Flow CheckMemberName(TracedProc& proc, forms::TextBox& box) {
  return proc.Do({
      [&] {
        // The box's tag text is passed as the field's label for the message, and the second check
        // runs only after this one answers Flow::Next.
        return mFunctions::CheckNameField(box, box.Text(), box.Tag(), true) ? Flow::Next
                                                                            : Flow::Exit;
      },
      [&] {
        return mFunctions::CheckIdeName(box, box.Text(), box.Tag(), mFunctions::kMaxNameLength)
                   ? Flow::Next
                   : Flow::Exit;
      },
  });
}

Flow CheckCodePage(forms::TextBox& box) {
  return mFunctions::CheckCodePage(&box, box.Text(), box.Tag()) ? Flow::Next : Flow::Exit;
}

std::optional<LongLine> FindLongLine(std::string_view text) {
  vb::code::FileLines lines(text);
  std::string_view line, eol;
  while (lines.Next(line, eol)) {
    // A line of no more bytes than the limit has no more characters either.
    if (line.size() <= vb::code::kMaxLineLength) continue;
    // Len counts characters, which for a multibyte line are fewer than its bytes, so only here is
    // the length decided.
    const int32_t length = vb::Len(line);
    // The returned text is a view into the caller's text, which must outlive the result.
    if (static_cast<size_t>(length) > vb::code::kMaxLineLength) return LongLine{line, length};
  }
  return std::nullopt;
}

void RefuseLongLine(forms::Control* field, const std::string& label, int32_t length) {
  // A null field, as for the Author setting, shows the message without moving the focus.
  if (field != nullptr) field->SetFocus();
  mFunctions::myBreak(mFunctions::kMessageLineTooLong, label, std::to_string(length), "");
}

bool RefuseLongHeaderLine(const LongLine& line, forms::Control& description) {
  auto isHeader = [&](std::string_view name) {
    if (!line.text.starts_with("' ") || !line.text.substr(2).starts_with(name)) return false;
    // After the name only spaces may come before the colon: "' Author    : x" finds ':' and
    // matches, while "' Authors: x" finds 's' and does not.
    const size_t colon = line.text.find_first_not_of(' ', 2 + name.size());
    return colon != std::string_view::npos && line.text[colon] == ':';
  };
  if (isHeader("Description")) {
    // The description box's tag text labels the message; the Author line has no box on the dialog,
    // so it is labelled by name alone.
    RefuseLongLine(&description, description.Tag(), line.length);
  } else if (isHeader("Author")) {
    RefuseLongLine(nullptr, "Author", line.length);
  } else {
    return false;
  }
  return true;
}

std::shared_ptr<vbide::VBComponent> TargetComponent(vbide::VBE& vbe,
                                                    const std::string& componentName) {
  auto project = vbe.ActiveVBProject();
  // With no active project nothing can be found, and the callers receive null.
  if (!project) return nullptr;
  for (const auto& component : project->VBComponents())
    if (vb::EqualsNoCase(component->Name(), componentName)) return component;
  return nullptr;
}

std::shared_ptr<vbide::CodeModule> TargetModule(vbide::VBE& vbe, const std::string& componentName) {
  auto component = TargetComponent(vbe, componentName);
  return component ? component->CodeModule() : nullptr;
}

bool DeclaresProcedure(const vbide::CodeModule& module, std::string_view name,
                       std::initializer_list<int32_t> kinds) {
  bool found = false;
  declarations::ForEachProcedure(module, [&](const vb::code::ProcDeclaration& declaration) {
    // Both the name and the kind must match; ProcKindOf turns the reader's kind into the IDE's
    // kind number before it is looked up in the list.
    found =
        vb::EqualsNoCase(declaration.name, name) &&
        std::find(kinds.begin(), kinds.end(), vbide::ProcKindOf(declaration.kind)) != kinds.end();
    // Returning true tells ForEachProcedure that a match was found.
    return found;
  });
  return found;
}

bool DeclaresMember(const vbide::CodeModule& module, std::string_view name, bool types) {
  bool found = false;
  // A member of an Enum takes a name of the module as a constant does.
  declarations::ForEachMember(module, [&](const declarations::Declared& declared) {
    // With types false a Type's name never counts, whatever it is called.
    found = (types || declared.kind != declarations::Kind::Type) &&
            vb::EqualsNoCase(declared.name, name);
    return found;
  });
  return found;
}

namespace {

// Whether a control of the module's form (or other designer) bears the name.
bool ControlNamed(const vbide::CodeModule& module, std::string_view name) {
  auto component = module.Parent();
  auto designer = component ? component->Designer() : nullptr;
  // A component without a designer, as a standard module, has no controls, so no name clashes with
  // one.
  if (!designer) return false;
  for (const auto& control : designer->VBControls())
    if (vb::EqualsNoCase(control->Name(), name)) return true;
  return false;
}

// Whether the module gives the name a procedure or a member of its declarations section.
bool DeclaredThere(const vbide::CodeModule& module, std::string_view name, bool types) {
  // All four procedure kinds are passed, so any Sub, Function or Property of that name counts.
  return DeclaresProcedure(module, name, {0, 1, 2, 3}) || DeclaresMember(module, name, types);
}

}  // namespace

bool RefuseControlName(forms::Control& field, const std::string& name,
                       const vbide::CodeModule& module) {
  if (!ControlNamed(module, name)) return false;
  // A procedure or variable named like a control of the form: the form's code no longer
  // compiles ("Ambiguous name detected").
  field.SetFocus();
  mFunctions::myBreak(mFunctions::kMessageControlName, name, "", "");
  return true;
}

bool RefuseRepeatedName(forms::ListBox& list, const std::vector<std::string>& names) {
  // Each name is compared with every earlier one, so the later of a pair is refused: with "a",
  // "B", "A", entry 2 is selected.
  for (size_t i = 1; i < names.size(); ++i) {
    for (size_t k = 0; k < i; ++k) {
      if (!vb::EqualsNoCase(names[i], names[k])) continue;
      list.SetListIndex(static_cast<int32_t>(i));
      list.SetFocus();
      mFunctions::myBreak(mFunctions::kMessageRepeatedName, names[i], "", "");
      return true;
    }
  }
  return false;
}

void RefuseExistingMember(forms::Control& field, const std::string& member,
                          const vbide::CodeModule& module) {
  RefuseExistingMember(field, member, module.Name());
}

void RefuseExistingMember(forms::Control& field, const std::string& member,
                          const std::string& component) {
  field.SetFocus();
  mFunctions::myBreak(mFunctions::kMessageMemberExists, member, component, "");
}

bool TakenName(const vbide::CodeModule& module, std::string_view name, bool types) {
  return DeclaredThere(module, name, types) || ControlNamed(module, name);
}

bool RefuseTakenName(forms::Control& field, const std::string& name,
                     const vbide::CodeModule& module, bool types) {
  // A declared name is tested before a control's, so a name that is both gets message 23, not 19.
  if (DeclaredThere(module, name, types)) {
    RefuseExistingMember(field, name, module);
    return true;
  }
  return RefuseControlName(field, name, module);
}

bool RefuseTakenListedName(forms::ListBox& list, const std::vector<std::string>& names,
                           const vbide::CodeModule& module) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (!TakenName(module, names[i], false)) continue;
    // The entry is selected before the refusal so the list shows which name it is; TakenName
    // already said the name is taken, so RefuseTakenName returns true here.
    list.SetListIndex(static_cast<int32_t>(i));
    return RefuseTakenName(list, names[i], module);
  }
  return false;
}

std::string ProjectNameDeclarer(vbide::VBE& vbe, const std::string& name,
                                const vbide::CodeModule* except) {
  auto project = vbe.ActiveVBProject();
  // Without an active project the empty string means that no component declares the name.
  if (!project) return {};
  using declarations::Kind;
  return declarations::ProjectDeclarer(
      *project, name,
      {Kind::Variable, Kind::Constant, Kind::Declare, Kind::EnumMember, Kind::Procedure}, except);
}

bool RefuseProjectName(forms::Control& field, const std::string& name, vbide::VBE& vbe,
                       const vbide::CodeModule* except) {
  const std::string declarer = ProjectNameDeclarer(vbe, name, except);
  // An empty name means that no component other than `except` gives the name to the project.
  if (declarer.empty()) return false;
  RefuseExistingMember(field, name, declarer);
  return true;
}

}  // namespace brevanto::builders
