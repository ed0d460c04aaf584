#pragma once
// The text of VB6 component files (.bas, .cls, .frm, .ctl, .pag, .dob, .dsr): the hidden header,
// the designer's Begin … End block, the Attribute lines and the code, each line with its own
// line break so that the file can be written back byte for byte.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vbide/code_module.h"
#include "platform/vbide/component.h"
#include "platform/vbide/designer.h"

namespace sys {
class FolderNames;
class WriteBatch;
struct FileStamp;
}  // namespace sys

namespace vbide {

// The parts of a component file in the order they stand in it, so that writing them one after
// the other gives the file back.
struct ComponentSource {
  std::vector<BlockLine> head;      // VERSION, Object = …, a class's BEGIN … END
  std::vector<BlockLine> designer;  // the first Begin … End block (empty for modules, classes)
  int32_t designerLine = 0;         // the number of its first line in the file
  // Whatever stands between that block and the Attribute lines (further Begin … End blocks),
  // kept as it is.
  std::vector<BlockLine> tail;
  std::vector<BlockLine> attributes;  // Attribute lines after them
  CodeModule::CodeText code;
};

// Splits text into lines at CR LF, lone CR or lone LF, keeping each break; a text that ends
// with a break has no empty line after it.
std::vector<BlockLine> SplitKeepingBreaks(std::string_view text);

// True for a header line that names a library of controls: `Object = "{…}#2.0#0"; "X.OCX"`.
bool IsObjectLine(std::string_view line);

// Reads a component's text (UTF-8); error 5 for a Begin or BEGIN block that does not close,
// described from the line where it opens ("line 2: the block ..."). The text's block becomes the
// code's.
ComponentSource ParseComponentSource(std::string text);

// The component type of a file by its extension (and, for .frm, its Begin line); error 5 for an
// extension that is no component's.
vbext_ComponentType ComponentTypeOfFile(const std::filesystem::path& path,
                                        const ComponentSource& source);
// ".frm", ".bas" …
std::string FileExtension(vbext_ComponentType type);
// ".frx", ".ctx", ".pgx", ".dox", ".dsx"; "" for a type without companion file.
std::string CompanionExtension(vbext_ComponentType type);

// The companion file of a component file: the same path with the extension `ext` (".frx"),
// found whatever the case of its name on disk; empty when there is none. The names of `folder`,
// where they are those of the file's folder, spare reading it again.
std::filesystem::path FindCompanionFile(const std::filesystem::path& path, std::string_view ext,
                                        const sys::FolderNames* folder = nullptr);
// The file `name` in the folder of the component file `path`, found whatever the case of its
// name (the name as written first); empty when there is none.
std::filesystem::path FindFileBeside(const std::filesystem::path& path, std::string_view name,
                                     const sys::FolderNames* folder = nullptr);

// The name in `Attribute VB_Name = "…"`; empty when there is none.
std::string ComponentNameOf(const std::vector<BlockLine>& attributes);
// Sets that name in its line, keeping the rest of the line.
void SetComponentNameIn(std::vector<BlockLine>& attributes, std::string_view name);

// The text of a new component of the type, as the IDE writes it.
std::string NewComponentText(vbext_ComponentType type, std::string_view name);

// Default name stem of a new component ("Module", "Class", "Form" …); empty for a type that
// cannot be added.
std::string DefaultNameStem(vbext_ComponentType type);

// A component or project file's bytes as they stand on disk; error 53 for a file that is not
// there, 75 for one that cannot be read, raised with `source`. They go into `room` where it is
// large enough; `stamp`, where given, gets what the file was as it was read.
std::string ReadFileBytes(const std::filesystem::path& path, const char* source,
                          std::string room = {}, sys::FileStamp* stamp = nullptr);
// Writes them whole, or leaves the file as it was: error 76 for a folder that is not there, 70
// where writing is not allowed, 61 for a full disk, 75 for any other failed write. In an open
// sys::WriteBatch the file goes in place at the batch's commit. Where `expected` is given, the
// file is written over only while it is still what it stamps (as read or last written): the
// commit raises 75, naming it, where it changed. `written` gets the stamp of the file written.
void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes, const char* source,
                    const sys::FileStamp* expected = nullptr, sys::FileStamp* written = nullptr);
// Makes the folder and those above it that are missing, or raises as WriteFileBytes does for the
// folder that could not be made (75 where a file stands in its place).
void MakeFolders(const std::filesystem::path& folder, const char* source);
// Puts the files of the batch in place, or raises as WriteFileBytes does for the file that
// failed; where files changed since they were read or written, or another save into their folder
// did not end within a minute, it raises 75 (70 for the second) and replaces none.
void CommitFiles(sys::WriteBatch& batch, const char* source);

}  // namespace vbide
