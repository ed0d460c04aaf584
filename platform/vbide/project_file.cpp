/*
 * Reads and writes the parts of .vbp lines: it splits a line at its key, turns a reference into a
 * path and back, compares references, and maps component types and project types to the words a
 * project file uses. A reference is read with backslashes as separators and written back with
 * them. ResolveReference tries the exact path first, then matches each folder and file name
 * without regard to case.
 */
#include "platform/vbide/project_file.h"

#include <algorithm>

#include "platform/system/files.h"
#include "platform/vb/strings.h"

namespace vbide {

// Splits at the first '=', so "Form=a=b.frm" gives key "Form" and value "a=b.frm"; neither is
// trimmed. Section headers ("[...]"), lines without '=' and lines starting with '=' give false.
bool SplitKeyValue(std::string_view line, std::string& key, std::string& value) {
  if (line.empty() || line.front() == '[') return false;
  auto eq = line.find('=');
  if (eq == std::string_view::npos || eq == 0) return false;
  key.assign(line.substr(0, eq));
  value.assign(line.substr(eq + 1));
  return true;
}

namespace {

// The reference as a path: backslashes are separators.
std::filesystem::path AsWritten(std::string_view reference) {
  std::string ref(reference);
  for (auto& c : ref)
    if (c == '\\') c = '/';
  return ref;
}

std::filesystem::path From(const std::filesystem::path& folder,
                           const std::filesystem::path& relative) {
  // An absolute reference ignores `folder`.
  return relative.is_absolute() ? relative : folder / relative;
}

}  // namespace

std::filesystem::path ReferencePath(const std::filesystem::path& folder,
                                    std::string_view reference) {
  return From(folder, AsWritten(reference));
}

std::filesystem::path ResolveReference(const std::filesystem::path& folder,
                                       std::string_view reference) {
  const std::filesystem::path relative = AsWritten(reference);
  const std::filesystem::path exact = From(folder, relative);
  std::error_code ec;
  // An error from exists counts as the file not being there.
  if (std::filesystem::exists(exact, ec)) return exact.lexically_normal();
  // Walk the path part by part, matching each part without regard to case.
  std::filesystem::path current = relative.is_absolute() ? relative.root_path() : folder;
  for (const auto& part : relative.relative_path()) {
    if (part.empty()) continue;  // after a trailing separator
    const std::string found = sys::FindNameNoCase(current.string(), part.string());
    // Where a part matches no name, the path as written is returned, so the caller still gets a
    // path to report or to create.
    if (found.empty()) return exact.lexically_normal();
    current /= found;
  }
  return current.lexically_normal();
}

std::string ReferenceTo(const std::filesystem::path& folder, const std::filesystem::path& file) {
  const auto relative = file.lexically_normal().lexically_relative(folder.lexically_normal());
  // lexically_relative gives an empty path where there is no relative way, as between different
  // roots; the file is then written in full.
  std::string reference = relative.empty() ? file.string() : relative.string();
  std::replace(reference.begin(), reference.end(), '/', '\\');
  return reference;
}

bool IsRootedReference(std::string_view reference) {
  // Rooted means starting at a separator or with a drive, as "C:".
  return !reference.empty() && (reference.front() == '\\' || reference.front() == '/' ||
                                (reference.size() > 1 && reference[1] == ':'));
}

bool IsLocalReference(std::string_view reference) {
  if (reference.empty() || IsRootedReference(reference)) return false;
  std::string ref(reference);
  for (auto& c : ref)
    if (c == '\\') c = '/';
  // Any ".." part makes a reference non-local, even "Sub\..\A.bas", which lands inside the folder.
  for (const auto& part : std::filesystem::path(ref))
    if (part == "..") return false;
  return true;
}

bool IsInFolder(const std::filesystem::path& folder, const std::filesystem::path& path) {
  const auto relative = path.lexically_normal().lexically_relative(folder.lexically_normal());
  // An empty result means no relative way; a first part ".." means outside. `path` equal to
  // `folder` gives "." and counts as inside.
  return !relative.empty() && *relative.begin() != "..";
}

bool SameReference(std::string_view a, std::string_view b) {
  // Both sides are normalized first, so "Forms\..\A.frm" and "a.frm" match.
  return vb::EqualsNoCase(AsWritten(a).lexically_normal().string(),
                          AsWritten(b).lexically_normal().string());
}

bool IsReadOnlyFile(const std::filesystem::path& path) {
  const auto attributes = sys::GetFileAttributes(path.string());
  // Where the attributes cannot be read, the file counts as writable; a folder never counts as
  // read-only.
  return attributes != sys::INVALID_FILE_ATTRIBUTES &&
         (attributes & sys::FILE_ATTRIBUTE_READONLY) != 0 &&
         (attributes & sys::FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string ComponentKey(vbext_ComponentType type) {
  switch (type) {
    case vbext_ct_StdModule:
      return "Module";
    case vbext_ct_ClassModule:
      return "Class";
    case vbext_ct_VBForm:
    case vbext_ct_VBMDIForm:
      return "Form";
    case vbext_ct_UserControl:
      return "UserControl";
    case vbext_ct_PropPage:
      return "PropertyPage";
    case vbext_ct_DocObject:
      return "UserDocument";
    case vbext_ct_ActiveXDesigner:
      return "Designer";
    // Other types have no key and get an empty one.
    default:
      return {};
  }
}

std::string ComponentLine(const VBComponent& component) {
  return ComponentLine(component, component.ProjectReference());
}

std::string ComponentLine(const VBComponent& component, std::string_view reference) {
  auto key = ComponentKey(component.Type());
  // Modules and classes carry their name before the reference, as "Module=Module1; Module1.bas";
  // other components write only the reference.
  if (component.Type() == vbext_ct_StdModule || component.Type() == vbext_ct_ClassModule)
    return key + "=" + component.Name() + "; " + std::string(reference);
  return key + "=" + std::string(reference);
}

int32_t ProjectTypeOf(std::string_view value) {
  // The numbers are those of vbext_ProjectType; an unknown word gives 0, a standard exe.
  if (vb::EqualsNoCase(value, "OleExe")) return 1;
  if (vb::EqualsNoCase(value, "OleDll")) return 2;
  if (vb::EqualsNoCase(value, "Control")) return 3;
  return 0;
}

std::string ProjectTypeText(int32_t type) {
  switch (type) {
    case 1:
      return "OleExe";
    case 2:
      return "OleDll";
    case 3:
      return "Control";
    default:
      // Any number outside 1 to 3 is written as "Exe".
      return "Exe";
  }
}

std::string Unquote(std::string_view value) {
  // Strips one pair of quotes only when both ends have one; a lone '"' stays as it is.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    return std::string(value.substr(1, value.size() - 2));
  return std::string(value);
}

}  // namespace vbide
