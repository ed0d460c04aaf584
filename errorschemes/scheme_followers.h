#pragma once
// What follows a scheme when the scheme editor gives it a new name or deletes it: the marker lines
// of the open projects that name it, and the scheme the insert dialog keeps for each kind of
// component. A marker that names no scheme leaves its procedure as it is; these keep the markers
// and choices a person made pointing at the scheme they meant.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vbide {
class VBE;
}  // namespace vbide

namespace brevanto::errorschemes {

// Where the insert dialog keeps its scheme for each kind of component, and the values, by the
// names of its combo boxes.
inline constexpr const char* kInsertDialogSection = "Settings\\Marlith\\frmInsertErrorHandlerCode";
inline constexpr const char* kKindChoices[] = {"ComActiveX", "ComClass", "ComDocument", "ComForm",
                                               "ComModule"};

// Gives every marker line of the open projects' code that names `oldName` (without regard to
// case) the name `newName`, as the line was written otherwise; returns how many it rewrote. A
// marker "Skip" is never a scheme's.
int32_t RenameMarkers(vbide::VBE* vbe, std::string_view oldName, std::string_view newName);
// What the marker lines of the open projects that name the scheme mark: "Module.Procedure" for a
// marker above a declaration, "Module" for one on line 1, "Module, line N" for any other.
std::vector<std::string> MarkedFor(vbide::VBE* vbe, std::string_view name);

// Gives the insert dialog's choices per kind that name `oldName` the name `newName`.
void RenameKindChoices(std::string_view oldName, std::string_view newName);
// Empties the insert dialog's choices per kind that name the scheme; returns the kinds they were
// for ("Form", "Module" ...).
std::vector<std::string> ClearKindChoices(std::string_view name);

}  // namespace brevanto::errorschemes
