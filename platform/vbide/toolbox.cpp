/*
 * Holds a fixed toolbox table of intrinsic classes with the prefix VB, plus three library controls
 * that each point at their library record. Lookups compare names without regard to case after
 * dropping a leading "VB.", so "CommandButton" and "vb.commandbutton" find the same entry. A
 * library control is found only by its full ProgID. The Object-line helpers write a library record
 * in its form and project spellings, and NamesLibrary recognises either spelling by GUID alone.
 */
#include "platform/vbide/toolbox.h"

#include <fmt/format.h>

#include "platform/vb/nearest.h"
#include "platform/vb/strings.h"

namespace vbide {

namespace {

constexpr ControlLibrary kCommonControls{"MSComctlLib", "{831FDD16-0C5C-11D2-A9FC-0000F8754DA1}",
                                         "2.0", "MSCOMCTL.OCX"};
constexpr ControlLibrary kRichText{"RichTextLib", "{3B7C8863-D78F-101B-B9B5-04021C009402}", "1.2",
                                   "RICHTX32.OCX"};
constexpr ControlLibrary kMaskedEdit{"MSMask", "{C932BA88-4374-101B-A56C-00AA003668DC}", "1.1",
                                     "MSMASK32.OCX"};

constexpr std::string_view kIntrinsic = "VB";

// In the order of the IDE's toolbox.
constexpr ToolboxClass kClasses[] = {
    {"VB.PictureBox"},
    {"VB.Label"},
    {"VB.TextBox"},
    {"VB.Frame"},
    {"VB.CommandButton"},
    {"VB.CheckBox"},
    {"VB.OptionButton"},
    {"VB.ComboBox"},
    {"VB.ListBox"},
    {"VB.HScrollBar"},
    {"VB.VScrollBar"},
    {"VB.Timer"},
    {"VB.DriveListBox"},
    {"VB.DirListBox"},
    {"VB.FileListBox"},
    {"VB.Shape"},
    {"VB.Line"},
    {"VB.Image"},
    {"VB.Data"},
    {"VB.OLE"},
    {"MSComctlLib.TreeView", &kCommonControls},
    {"RichTextLib.RichTextBox", &kRichText},
    {"MSMask.MaskEdBox", &kMaskedEdit},
};

// If a class's library were missing from this list, NoToolboxClass would call that library's
// prefix unknown.
constexpr const ControlLibrary* kLibraries[] = {&kCommonControls, &kRichText, &kMaskedEdit};

std::string_view LibraryOf(std::string_view progId) {
  const size_t dot = progId.find('.');
  // "MSComctlLib.TreeView" gives "MSComctlLib"; "CommandButton" has no dot and gives an empty
  // view.
  return dot == std::string_view::npos ? std::string_view() : progId.substr(0, dot);
}

// "VB.CommandButton" is named as the toolbox shows it, "CommandButton".
std::string_view WithoutIntrinsicLibrary(std::string_view name) {
  const std::string_view library = LibraryOf(name);
  // Only a "VB" prefix is removed: "vb.Label" gives "Label", while "MSMask.MaskEdBox" is returned
  // whole.
  return vb::EqualsNoCase(library, kIntrinsic) ? name.substr(library.size() + 1) : name;
}

}  // namespace

std::string FormObjectLine(const ControlLibrary& library) {
  return fmt::format("Object = \"{}#{}#0\"; \"{}\"", library.guid, library.version, library.file);
}

std::string ProjectObjectLine(const ControlLibrary& library) {
  return fmt::format("Object={}#{}#0; {}", library.guid, library.version, library.file);
}

bool NamesLibrary(std::string_view objectLine, const ControlLibrary& library) {
  // The text compared runs for the GUID's length from the first '{', so the version and file that
  // follow are ignored. This works for both spellings, since each has the GUID at its first brace.
  const size_t open = objectLine.find('{');
  return open != std::string_view::npos &&
         vb::EqualsNoCase(objectLine.substr(open, library.guid.size()), library.guid);
}

std::string_view ToolboxClass::Shown() const {
  return library ? progId : WithoutIntrinsicLibrary(progId);
}

const ToolboxClass* FindToolboxClass(std::string_view name) {
  // "TreeView" alone matches nothing, because a library entry's Shown is its full ProgID.
  const std::string_view shown = WithoutIntrinsicLibrary(name);
  for (const ToolboxClass& item : kClasses)
    if (vb::EqualsNoCase(item.Shown(), shown)) return &item;
  return nullptr;
}

std::string NoToolboxClass(std::string_view name) {
  std::vector<std::string> shown;
  for (const ToolboxClass& item : kClasses) shown.emplace_back(item.Shown());
  // Passing the full count asks for every class, since the message lists all of them.
  const size_t count = shown.size();
  const std::string classes =
      vb::Join(vb::NearestFirst(WithoutIntrinsicLibrary(name), std::move(shown), count), ", ");
  const std::string_view library = LibraryOf(name);
  // A name with no prefix, or with the VB prefix, counts as known, so its message reports a
  // missing class rather than a missing library.
  bool known = library.empty() || vb::EqualsNoCase(library, kIntrinsic);
  std::string libraries(kIntrinsic);
  for (const ControlLibrary* item : kLibraries) {
    known = known || vb::EqualsNoCase(library, item->name);
    libraries += ", ";
    libraries += item->name;
  }
  // For "Foo.Bar", "Foo" matches no library, so the message names the library as the thing the
  // toolbox cannot describe.
  if (!known)
    return fmt::format(
        "the toolbox cannot describe the library \"{}\" of \"{}\" (it has controls of {}); its "
        "classes, nearest first: {}",
        library, name, libraries, classes);
  return fmt::format("the toolbox has no class \"{}\"; its classes, nearest first: {}", name,
                     classes);
}

}  // namespace vbide
