#pragma once
// What the builder dialogs share: their drop-down lists filled from the settings, the member
// lists kept with one entry selected, the coloured preview, the list of the project's
// components, the checks of what they would write, and the comment rules that frame their
// headers.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors/traced.h"
#include "platform/vb/variant.h"

namespace forms {
class Control;
class ComboBox;
class ListBox;
class RichTextBox;
class TextBox;
}  // namespace forms

namespace vbide {
class CodeModule;
class VBComponent;
class VBE;
}  // namespace vbide

namespace brevanto::options {
struct Option;
}

namespace brevanto::builders {

// The rules above and below a header comment: an apostrophe and 26 equals signs or hyphens.
inline constexpr std::string_view kEqualsRule = "'==========================";
inline constexpr std::string_view kHyphenRule = "'--------------------------";
inline constexpr std::string_view kCrLf = "\r\n";

// Fills the drop-down list and selects the entry equal to the setting's text, without regard to
// case. A setting that names no entry (an item since removed from a table, a value written by
// hand) selects the entry of the window's own default instead, so that no list is left without
// a choice; only when neither is there does the list stay without a selection.
void FillSelecting(forms::ComboBox& combo, const vb::Variant& items,
                   const options::Option& setting);

// The member lists of the procedure and enum builders keep one entry selected while they hold
// any: Add selects the new last entry, Del the last remaining one, Up and Down the moved one.
void ListAdd(forms::ListBox& list, const std::string& entry);
void ListDelete(forms::ListBox& list);
void ListMoveUp(forms::ListBox& list);
void ListMoveDown(forms::ListBox& list);
// The entries in order, or none while nothing is selected.
std::vector<std::string> ListEntries(const forms::ListBox& list);

// The coloured preview of generated code in the box's character set.
void ShowCodePreview(forms::RichTextBox& preview, const std::string& code);

// The components of the active project in place of the list's entries, the selected one chosen.
// Each of the two statements is retried or passed over on its own under the dialog's `proc`.
void FillModules(TracedProc& proc, forms::ComboBox& modules, vbide::VBE& vbe);

// Two statements of a builder's text `proc`: the date and the author of the header, read from the
// settings only when the header is asked for.
void StampHeader(TracedProc& proc, bool header, std::string& date, std::string& author);

// Two statements of a dialog's CheckField `proc`: the name typed in the box follows the rules of
// every name, then the IDE takes it as the name of a member. Flow::Exit when either refuses it,
// the box then in focus and the person told why.
Flow CheckMemberName(TracedProc& proc, forms::TextBox& box);
// A text typed in the box goes into the code as it stands: Flow::Exit, the box in focus and the
// person told which characters, when the modules' code page cannot hold it.
Flow CheckCodePage(forms::TextBox& box);

// A line of generated text longer than the IDE reads, with its length in characters.
struct LongLine {
  std::string_view text;
  int32_t length = 0;
};
// The first line of `text` longer than the IDE reads; none when every line fits.
std::optional<LongLine> FindLongLine(std::string_view text);
// Refuses a line longer than the IDE reads with message 22: the field named gets the focus (none
// for a text of the settings).
void RefuseLongLine(forms::Control* field, const std::string& label, int32_t length);
// A long line of the header the builders write above their code ("' Description : ...",
// "' Author : ...", however the colons are lined up) is refused for what made it: the
// description box, or the Author setting. False, and nothing done, for any other line.
bool RefuseLongHeaderLine(const LongLine& line, forms::Control& description);

// The active project's component of that name (without regard to case); none when the project
// has no such component.
std::shared_ptr<vbide::VBComponent> TargetComponent(vbide::VBE& vbe,
                                                    const std::string& componentName);
// The code module of that component, the one the builder writes into; none when the project has
// no such component.
std::shared_ptr<vbide::CodeModule> TargetModule(vbide::VBE& vbe, const std::string& componentName);
// Whether the module declares a procedure of that name, of one of the IDE's kinds (vbext_ProcKind:
// 0 Sub or Function, 1 Property Let, 2 Property Set, 3 Property Get), read through the code
// reader.
bool DeclaresProcedure(const vbide::CodeModule& module, std::string_view name,
                       std::initializer_list<int32_t> kinds);
// Whether the module's declarations section declares a variable, constant, event, Declare,
// Enum or member of an Enum of that name; a Type too when `types` is asked, since the name of a
// Type lives apart from procedures and variables and meets only the names of other types.
bool DeclaresMember(const vbide::CodeModule& module, std::string_view name, bool types = false);
// Refuses the first of the names of a list's entries (in the list's order) that an earlier one
// repeats, compared without regard to case as VB compares names, with message 12: its entry is
// selected and the list gets the focus. False, and nothing shown, when every name is of its own.
bool RefuseRepeatedName(forms::ListBox& list, const std::vector<std::string>& names);
// Refuses a member the target module (or the named component) has already with message 23, the
// field getting the focus.
void RefuseExistingMember(forms::Control& field, const std::string& member,
                          const vbide::CodeModule& module);
void RefuseExistingMember(forms::Control& field, const std::string& member,
                          const std::string& component);
// Refuses a name that a control of the module's form (or other designer) bears with message 19,
// the field getting the focus; false, and nothing shown, when no control bears it.
bool RefuseControlName(forms::Control& field, const std::string& name,
                       const vbide::CodeModule& module);
// Refuses a name that the module gives a procedure or a member of its declarations section (23;
// a Type when `types` is asked, as DeclaresMember) or that a control of its form bears (19), the
// field getting the focus; false, and nothing shown, when the name is free there.
bool RefuseTakenName(forms::Control& field, const std::string& name,
                     const vbide::CodeModule& module, bool types = false);
// Whether RefuseTakenName would refuse the name: the one check of every name a builder writes
// into a module.
bool TakenName(const vbide::CodeModule& module, std::string_view name, bool types = false);
// The same for the names of a list's entries (an Enum's members, which are names of the module
// as constants are): the first the module has is selected and refused; false, and nothing
// shown, when every one is free there.
bool RefuseTakenListedName(forms::ListBox& list, const std::vector<std::string>& names,
                           const vbide::CodeModule& module);

// The component other than the one of `except` that gives the whole project a name that a
// procedure or an Enum's member would share (a public procedure, variable, constant or Declare of
// a standard module, a member of a public Enum); empty when none does.
std::string ProjectNameDeclarer(vbide::VBE& vbe, const std::string& name,
                                const vbide::CodeModule* except);
// Refuses such a name with message 23 naming that component, the field getting the focus; false,
// and nothing shown, when none gives it.
bool RefuseProjectName(forms::Control& field, const std::string& name, vbide::VBE& vbe,
                       const vbide::CodeModule* except);

}  // namespace brevanto::builders
