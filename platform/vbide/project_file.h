#pragma once
// The text of project files (.vbp) and project groups (.vbg): "Key=Value" lines kept as read,
// and the paths in them, which are written the Windows way relative to the file's folder.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/vbide/component.h"

namespace vbide {

// "Key=Value" (no blanks around "="); false for section headers and other lines.
bool SplitKeyValue(std::string_view line, std::string& key, std::string& value);

// A path as a project file writes it ("..\Shared\Util.bas") from `folder`, as written:
// backslashes are separators.
std::filesystem::path ReferencePath(const std::filesystem::path& folder,
                                    std::string_view reference);
// The same found on disk: a name that differs only in letter case is found as Windows would.
std::filesystem::path ResolveReference(const std::filesystem::path& folder,
                                       std::string_view reference);
// The reference a file in `folder` writes for `file`: its path from there, the Windows way
// ("..\Shared\Util.bas").
std::string ReferenceTo(const std::filesystem::path& folder, const std::filesystem::path& file);
// True for a reference that names a file from the root or a drive ("\x", "C:\x", "C:x"), not
// from the project's folder.
bool IsRootedReference(std::string_view reference);
// True for a reference that stays inside the project's folder ("Forms\Main.frm", not "..\x" or
// "C:\x").
bool IsLocalReference(std::string_view reference);
// True where `path` lies in `folder`, or is it, taken as written ("a/../b" is not in "a").
bool IsInFolder(const std::filesystem::path& folder, const std::filesystem::path& path);
// True for two spellings of one file from one folder (".\Form1.frx", "FORM1.FRX",
// "res\..\Form1.frx"), as Windows, which tells no names apart by case, finds them.
bool SameReference(std::string_view a, std::string_view b);

// A file the owner may not write (the read-only attribute). The IDE does not save over it, even
// where the folder would let a new file take its place.
bool IsReadOnlyFile(const std::filesystem::path& path);

// The key of a component's line: "Form" (also MDI forms), "Module", "Class", "UserControl",
// "PropertyPage", "UserDocument", "Designer"; empty for other types.
std::string ComponentKey(vbext_ComponentType type);
// The component line's text for a component, naming its file by `reference` where one is given.
std::string ComponentLine(const VBComponent& component);
std::string ComponentLine(const VBComponent& component, std::string_view reference);

// "Exe", "OleExe", "OleDll", "Control" and back.
int32_t ProjectTypeOf(std::string_view value);
std::string ProjectTypeText(int32_t type);

// The value of a quoted setting (Name="Project1" gives Project1).
std::string Unquote(std::string_view value);

}  // namespace vbide
