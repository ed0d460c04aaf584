#pragma once
// The scope list: the places a formatting or error-handler run can work on, offered in the
// dialogs' scope combo boxes. The formatter and the error-handler dialogs share it.
//
// One text of up to three items joined by "|", in the order method, component, project. Each
// item is a 17-character label, " [", a name and "]". A dialog reads the chosen item once, with
// ParseScopeItem, and hands the runs the Scope it stands for.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vb/variant.h"

namespace vbide {
class VBE;
}

namespace brevanto {

inline constexpr std::string_view kScopeMethodLabel = "Current Method   ";
inline constexpr std::string_view kScopeComponentLabel = "Current Component";
inline constexpr std::string_view kScopeProjectLabel = "Current Project  ";

enum class ScopeKind { Method, Component, Project };

// What a run works on: the procedure at the caret, a component or the project, by name.
struct Scope {
  ScopeKind kind = ScopeKind::Method;
  std::string name;

  friend bool operator==(const Scope&, const Scope&) = default;
};

// The items of a scope list, in order; an empty list gives none.
std::vector<std::string> SplitScopeList(std::string_view list);
// The same items as the array from 0 that the scope combo boxes are filled from; Empty when the
// list has none.
vb::Variant ScopeListItems(std::string_view list);
// The scope an item stands for. Its kind is decided by the first 17 characters compared with
// regard to case and blanks: anything that is not exactly a project or component label is a
// method item. Its name is the text after the first "[" up to, not including, the last
// character.
Scope ParseScopeItem(std::string_view item);

namespace mFormatText {

// The caret record, kept between calls and rewritten by every build that finds an active code
// pane. The formatting run reads it for the method scope.
extern std::string CursorProcName;  // "" when the caret line lies outside every procedure
extern int32_t CursorProcKind;      // 0 Sub/Function, 1 Let, 2 Set, 3 Get; set with a name only
extern int32_t CursorStartLine;     // first line of the pane's selection

// Builds the scope list from the IDE's active project and active code pane; "" when no project
// is active (the caret record is then left as it was).
std::string GetProjectForFormated(vbide::VBE& vbe);

}  // namespace mFormatText
}  // namespace brevanto
