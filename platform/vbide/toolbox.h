#pragma once
// The toolbox of the IDE: the classes of control a designer takes, the intrinsic controls of VB
// and those of the component libraries the add-in works with. A control of a library brings the
// library's Object line into its form and its project, as the IDE writes them there.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vbide {

// The error the IDE raises for a class it cannot create.
inline constexpr int32_t kInvalidClassString = 711;

// A component library (.ocx) that the toolbox holds controls of.
struct ControlLibrary {
  std::string_view name;     // "MSComctlLib"
  std::string_view guid;     // "{831FDD16-0C5C-11D2-A9FC-0000F8754DA1}"
  std::string_view version;  // "2.0"
  std::string_view file;     // "MSCOMCTL.OCX"
};

// Object = "{831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0"; "MSCOMCTL.OCX", as a form writes it.
std::string FormObjectLine(const ControlLibrary& library);
// Object={831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0; MSCOMCTL.OCX, as a project writes it.
std::string ProjectObjectLine(const ControlLibrary& library);
// True for an Object line of a form or a project that names the library (whatever its version).
bool NamesLibrary(std::string_view objectLine, const ControlLibrary& library);

struct ToolboxClass {
  std::string_view progId;                  // "VB.CommandButton", "MSComctlLib.TreeView"
  const ControlLibrary* library = nullptr;  // none for an intrinsic control
  // The name a person gives it: "CommandButton" for an intrinsic control, the ProgID otherwise.
  std::string_view Shown() const;
};

// The class a name gives ("CommandButton", "VB.CommandButton", "MSComctlLib.TreeView"), without
// regard to case; nullptr when the toolbox has none.
const ToolboxClass* FindToolboxClass(std::string_view name);

// Why the toolbox has no class `name`: what it lacks, and every class it has, nearest to the
// name first.
std::string NoToolboxClass(std::string_view name);

}  // namespace vbide
