/*
 * Splits the text of a VB6 component file into its parts and gives back each line with its own
 * break, so that the parts written one after the other give the file back. ParseComponentSource
 * walks a LineCursor over the text: the hidden header first, then at most one designer block taken
 * whole by TakeBlock, then any blocks standing after it, then the run of Attribute lines, and the
 * rest becomes the code. Around that sit small maps between component types and extensions,
 * reading and setting the VB_Name attribute, and the text of a new component. The file helpers
 * read and write bytes, and turn system failures into VB errors raised with the caller's `source`.
 */
#include "platform/vbide/component_file.h"

#include <algorithm>
#include <cstring>

#include "platform/system/files.h"
#include "platform/vb/code_reader.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/vbide/source_words.h"

namespace vbide {

namespace {

using source_words::EqualsWord;
using source_words::Lower;
using source_words::StartsWithWord;
using source_words::Trim;

// "Attribute VB_Name = …", "Attribute Value.VB_UserMemId = 0": the word and a VB_ setting, so
// that a statement such as "Attribute = 1" stays code.
bool IsAttributeLine(std::string_view s) {
  // Most lines are code: their first letter tells. Code is mostly indented by spaces in fours.
  size_t first = 0;
  while (first + 4 <= s.size() && std::memcmp(s.data() + first, "    ", 4) == 0) first += 4;
  while (first < s.size() && source_words::IsBlank(s[first])) ++first;
  // Most lines can be turned down here without a word compare. Indents of four spaces are skipped
  // first, then other blanks, so that "        Attribute" reaches its 'A' after 8 characters.
  if (first == s.size() || Lower(s[first]) != 'a') return false;
  if (!StartsWithWord(s, "attribute")) return false;
  // The 9 letters of "attribute" are dropped from the trimmed line, and the rest is trimmed again
  // before the setting is read.
  s = Trim(Trim(s).substr(9));
  // The setting ends at a blank or '='. "Value.VB_UserMemId = 0" gives "Value.VB_UserMemId", while
  // "Attribute = 1" gives an empty token, which has no VB_ and so stays code.
  auto token = s.substr(0, s.find_first_of(" \t="));
  // `i + 3 <= size` keeps the three-letter window inside the token. The 'v' and 'b' match in
  // either case, but the underscore must be exact.
  for (size_t i = 0; i + 3 <= token.size(); ++i)
    if (Lower(token[i]) == 'v' && Lower(token[i + 1]) == 'b' && token[i + 2] == '_') return true;
  return false;
}

}  // namespace

namespace {

// A line of the text and the break after it, as views into the text.
struct LineView {
  // The line without its break.
  std::string_view text;
  // The break characters themselves, CR LF, CR or LF, as FileLines hands them over.
  std::string_view eol;
};

// The lines of a text one at a time, split at CR LF, lone CR or lone LF; a text that ends with a
// break has no empty line after it.
class LineCursor {
 public:
  // Stepping once here puts the cursor on the first line, whose Number is then 1, or at the end
  // for a text with no line.
  explicit LineCursor(std::string_view text) : mLines(text) { ++*this; }
  bool AtEnd() const { return mAtEnd; }
  const LineView& operator*() const { return mLine; }
  const LineView* operator->() const { return &mLine; }
  LineCursor& operator++() {
    // The number goes up even on the step that reaches the end, so Number is only meaningful while
    // AtEnd is false.
    mAtEnd = !mLines.Next(mLine.text, mLine.eol);
    ++mNumber;
    return *this;
  }
  // The line's number in the text, from 1.
  int32_t Number() const { return mNumber; }

 private:
  vb::code::FileLines mLines;
  LineView mLine;
  bool mAtEnd = false;
  int32_t mNumber = 0;
};

// Copies both views into owned strings, so the result does not depend on the text the views point
// into.
BlockLine ToBlockLine(const LineView& line) {
  return {std::string(line.text), std::string(line.eol)};
}

}  // namespace

// Each line keeps its eol, so joining text and eol of every entry rebuilds the text.
std::vector<BlockLine> SplitKeepingBreaks(std::string_view text) {
  std::vector<BlockLine> lines;
  for (LineCursor line(text); !line.AtEnd(); ++line) lines.push_back(ToBlockLine(*line));
  return lines;
}

namespace {

// Moves the block that opens at the cursor's line (a designer's "Begin …" or a class's "BEGIN")
// into `out`, through the End that closes it; error 5 when none does.
void TakeBlock(LineCursor& line, std::vector<BlockLine>& out) {
  // The opening line is copied for the error message, because the cursor moves on past it.
  const std::string first(Trim(line->text));
  const int32_t number = line.Number();
  // The opening line itself raises depth to 1. Nested "Begin VB.Form F", "Begin VB.CommandButton
  // C", "End", "End" go 1, 2, 1, 0, and the block stops after the fourth line.
  int depth = 0;
  for (; !line.AtEnd(); ++line) {
    const auto& t = line->text;
    if (StartsWithWord(t, "begin"))
      ++depth;
    else if (EqualsWord(t, "end"))
      --depth;
    out.push_back(ToBlockLine(*line));
    if (depth == 0) {
      // Leaves the cursor on the line after the closing End, so the caller goes on from there.
      ++line;
      return;
    }
  }
  // Reached only when the text runs out with depth above 0. The lines taken so far stay in `out`,
  // and the message names the line where the block opened.
  vb::Raise(vb::err::kInvalidProcedureCall,
            "line " + std::to_string(number) + ": the block \"" + first +
                "\" of the file header is not closed by End",
            "VBComponent");
}

}  // namespace

bool IsObjectLine(std::string_view s) {
  // The '=' keeps a line that only starts with the word "Object" out of the header.
  return StartsWithWord(s, "object") && s.find('=') != std::string_view::npos;
}

// The order of the loops follows the order of the parts in the file. Each loop stops at the first
// line that belongs to a later part.
ComponentSource ParseComponentSource(std::string text) {
  ComponentSource source;
  LineCursor line(text);
  // Only the very first line may be the VERSION line.
  if (!line.AtEnd() && StartsWithWord(line->text, "version"))
    source.head.push_back(ToBlockLine(*line)), ++line;
  // The loop ends once a designer block has been taken, so a file has at most one designer.
  while (!line.AtEnd() && source.designer.empty()) {
    const auto& text0 = line->text;
    if (IsObjectLine(text0)) {
      source.head.push_back(ToBlockLine(*line));
      ++line;
    } else if (EqualsWord(text0, "begin")) {
      // A class's settings: BEGIN … END, part of the hidden header.
      TakeBlock(line, source.head);
    } else if (StartsWithWord(text0, "begin")) {
      // Taken before TakeBlock moves the cursor, so it is the number of the Begin line.
      source.designerLine = line.Number();
      TakeBlock(line, source.designer);
    } else {
      // Any other line ends the header, and for a module or class no designer is looked for.
      break;
    }
  }
  // What follows the designer's block before the Attribute lines is not the designer's: it is
  // kept in its place, block by block.
  while (!line.AtEnd() && !source.designer.empty() && !IsAttributeLine(line->text)) {
    const auto& t = line->text;
    if (StartsWithWord(t, "begin")) {
      TakeBlock(line, source.tail);
    } else if (IsObjectLine(t)) {
      source.tail.push_back(ToBlockLine(*line));
      ++line;
    } else {
      break;
    }
  }
  // The Attribute lines form one unbroken run; the first line that is not one starts the code.
  for (; !line.AtEnd() && IsAttributeLine(line->text); ++line)
    source.attributes.push_back(ToBlockLine(*line));
  // The code is the rest of the text without its line breaks, in the text's own block.
  const size_t from =
      line.AtEnd() ? text.size() : static_cast<size_t>(line->text.data() - text.data());
  // The text is handed over whole, together with the offset where the code starts and the test for
  // Attribute lines.
  source.code = CodeModule::CodeText::ReadInPlace(std::move(text), from, IsAttributeLine);
  return source;
}

vbext_ComponentType ComponentTypeOfFile(const std::filesystem::path& path,
                                        const ComponentSource& source) {
  // Lowercased, so ".FRM" and ".Frm" match as ".frm" does.
  auto ext = vb::LCase(path.extension().string());
  if (ext == ".bas") return vbext_ct_StdModule;
  if (ext == ".cls") return vbext_ct_ClassModule;
  if (ext == ".frm") {
    if (!source.designer.empty()) {
      auto first = vb::LCase(Trim(source.designer.front().text));
      // An MDI form is told by its Begin line, for example "Begin VB.MDIForm MDIForm1", found in
      // any case.
      if (first.find("mdiform") != std::string::npos) return vbext_ct_VBMDIForm;
    }
    // A .frm without a designer block is still taken for a plain form.
    return vbext_ct_VBForm;
  }
  if (ext == ".ctl") return vbext_ct_UserControl;
  if (ext == ".pag") return vbext_ct_PropPage;
  if (ext == ".dob") return vbext_ct_DocObject;
  if (ext == ".dsr") return vbext_ct_ActiveXDesigner;
  // Any other extension, or none at all, raises error 5.
  vb::Raise(vb::err::kInvalidProcedureCall, "Not a component file: " + path.filename().string(),
            "VBComponents");
}

// Both form types share ".frm", and ComponentTypeOfFile tells them apart again by the Begin line.
// Types not listed give "".
std::string FileExtension(vbext_ComponentType type) {
  switch (type) {
    case vbext_ct_StdModule:
      return ".bas";
    case vbext_ct_ClassModule:
      return ".cls";
    case vbext_ct_VBForm:
    case vbext_ct_VBMDIForm:
      return ".frm";
    case vbext_ct_UserControl:
      return ".ctl";
    case vbext_ct_PropPage:
      return ".pag";
    case vbext_ct_DocObject:
      return ".dob";
    case vbext_ct_ActiveXDesigner:
      return ".dsr";
    default:
      return {};
  }
}

// Modules and classes keep everything in one file and give "".
std::string CompanionExtension(vbext_ComponentType type) {
  switch (type) {
    case vbext_ct_VBForm:
    case vbext_ct_VBMDIForm:
      return ".frx";
    case vbext_ct_UserControl:
      return ".ctx";
    case vbext_ct_PropPage:
      return ".pgx";
    case vbext_ct_DocObject:
      return ".dox";
    case vbext_ct_ActiveXDesigner:
      return ".dsx";
    default:
      return {};
  }
}

// The first Attribute line whose key, before '=', is VB_Name in any case decides the name.
std::string ComponentNameOf(const std::vector<BlockLine>& attributes) {
  for (const auto& line : attributes) {
    auto s = Trim(line.text);
    if (!StartsWithWord(s, "attribute")) continue;
    s = Trim(s.substr(9));
    auto eq = s.find('=');
    if (eq == std::string_view::npos || !vb::EqualsNoCase(Trim(s.substr(0, eq)), "VB_Name"))
      continue;
    auto value = Trim(s.substr(eq + 1));
    // A value cut short after its opening quote names nothing, not a quote.
    if (!value.empty() && value.front() == '"') {
      // For "\"Form1\"" the closing quote is at 6, giving substr(1, 5) = "Form1". For "\"Form1"
      // there is none, and the rest after the quote is taken.
      auto close = value.find('"', 1);
      return std::string(
          value.substr(1, close == std::string_view::npos ? value.size() - 1 : close - 1));
    }
    // An unquoted value is taken as it stands, for example Module1.
    return std::string(value);
  }
  return {};
}

// Only the first VB_Name line is changed. Positions are found in `t` itself, so the edit keeps its
// spacing and whatever follows the closing quote.
void SetComponentNameIn(std::vector<BlockLine>& attributes, std::string_view name) {
  for (auto& line : attributes) {
    auto& t = line.text;
    auto s = Trim(t);
    if (!StartsWithWord(s, "attribute")) continue;
    auto eq = t.find('=');
    if (eq == std::string::npos) continue;
    auto key = Trim(std::string_view(t).substr(0, eq));
    // Drops the 9 letters of "attribute" from the part before '=', leaving the key.
    key = Trim(key.substr(9));
    if (!vb::EqualsNoCase(key, "VB_Name")) continue;
    size_t open = t.find('"', eq);
    if (open == std::string::npos) {
      // With no quote after '=', the line is rebuilt up to '=' and the old value is dropped:
      // "Attribute VB_Name = Module1" becomes "Attribute VB_Name = \"X\"".
      t = t.substr(0, eq + 1) + " \"" + std::string(name) + "\"";
    } else {
      size_t close = t.find('"', open + 1);
      std::string rest = close == std::string::npos ? std::string() : t.substr(close + 1);
      // "Attribute VB_Name = \"Old\" ' note" becomes "Attribute VB_Name = \"New\" ' note". Without
      // a closing quote, nothing is kept after the name.
      t = t.substr(0, open + 1) + std::string(name) + "\"" + rest;
    }
    return;
  }
  // With no VB_Name line, one is put first with a CR LF break.
  attributes.insert(attributes.begin(),
                    BlockLine{"Attribute VB_Name = \"" + std::string(name) + "\"", "\r\n"});
}

// The ActiveX designer falls to the default case and gets "".
std::string DefaultNameStem(vbext_ComponentType type) {
  switch (type) {
    case vbext_ct_StdModule:
      return "Module";
    case vbext_ct_ClassModule:
      return "Class";
    case vbext_ct_VBForm:
      return "Form";
    case vbext_ct_VBMDIForm:
      return "MDIForm";
    case vbext_ct_PropPage:
      return "PropertyPage";
    case vbext_ct_UserControl:
      return "UserControl";
    case vbext_ct_DocObject:
      return "UserDocument";
    default:
      return {};
  }
}

std::string NewComponentText(vbext_ComponentType type, std::string_view nameView) {
  std::string name(nameView);
  // Shared by every type with a designer block: these are created through their predeclared
  // instance, never by New.
  std::string designerAttributes = "Attribute VB_Name = \"" + name +
                                   "\"\r\n"
                                   "Attribute VB_GlobalNameSpace = False\r\n"
                                   "Attribute VB_Creatable = False\r\n"
                                   "Attribute VB_PredeclaredId = True\r\n"
                                   "Attribute VB_Exposed = False\r\n";
  switch (type) {
    case vbext_ct_StdModule:
      // A module is just its name attribute, with no header.
      return "Attribute VB_Name = \"" + name + "\"\r\n";
    case vbext_ct_ClassModule:
      return "VERSION 1.0 CLASS\r\n"
             "BEGIN\r\n"
             "  MultiUse = -1  'True\r\n"
             "  Persistable = 0  'NotPersistable\r\n"
             "  DataBindingBehavior = 0  'vbNone\r\n"
             "  DataSourceBehavior  = 0  'vbNone\r\n"
             "  MTSTransactionMode  = 0  'NotAnMTSObject\r\n"
             "END\r\n"
             "Attribute VB_Name = \"" +
             name +
             "\"\r\n"
             "Attribute VB_GlobalNameSpace = False\r\n"
             "Attribute VB_Creatable = True\r\n"
             "Attribute VB_PredeclaredId = False\r\n"
             "Attribute VB_Exposed = False\r\n";
    case vbext_ct_VBForm:
      return "VERSION 5.00\r\n"
             "Begin VB.Form " +
             name +
             " \r\n"
             "   Caption         =   \"" +
             name +
             "\"\r\n"
             "   ClientHeight    =   3195\r\n"
             "   ClientLeft      =   60\r\n"
             "   ClientTop       =   345\r\n"
             "   ClientWidth     =   4680\r\n"
             "   LinkTopic       =   \"" +
             name +
             "\"\r\n"
             "   ScaleHeight     =   3195\r\n"
             "   ScaleWidth      =   4680\r\n"
             "   StartUpPosition =   3  'Windows Default\r\n"
             "End\r\n" +
             designerAttributes;
    case vbext_ct_VBMDIForm:
      return "VERSION 5.00\r\n"
             "Begin VB.MDIForm " +
             name +
             " \r\n"
             "   BackColor       =   &H8000000C&\r\n"
             "   Caption         =   \"" +
             name +
             "\"\r\n"
             "   ClientHeight    =   3195\r\n"
             "   ClientLeft      =   60\r\n"
             "   ClientTop       =   345\r\n"
             "   ClientWidth     =   4680\r\n"
             "   LinkTopic       =   \"" +
             name +
             "\"\r\n"
             "   StartUpPosition =   3  'Windows Default\r\n"
             "End\r\n" +
             designerAttributes;
    case vbext_ct_PropPage:
      return "VERSION 5.00\r\n"
             "Begin VB.PropertyPage " +
             name +
             " \r\n"
             "   Caption         =   \"" +
             name +
             "\"\r\n"
             "   ClientHeight    =   3600\r\n"
             "   ClientLeft      =   0\r\n"
             "   ClientTop       =   0\r\n"
             "   ClientWidth     =   4800\r\n"
             "   PaletteMode     =   0  'Halftone\r\n"
             "   ScaleHeight     =   3600\r\n"
             "   ScaleWidth      =   4800\r\n"
             "End\r\n" +
             designerAttributes;
    case vbext_ct_UserControl:
      return "VERSION 5.00\r\n"
             "Begin VB.UserControl " +
             name +
             " \r\n"
             "   ClientHeight    =   3600\r\n"
             "   ClientLeft      =   0\r\n"
             "   ClientTop       =   0\r\n"
             "   ClientWidth     =   4800\r\n"
             "   ScaleHeight     =   3600\r\n"
             "   ScaleWidth      =   4800\r\n"
             "End\r\n" +
             designerAttributes;
    case vbext_ct_DocObject:
      return "VERSION 5.00\r\n"
             "Begin VB.UserDocument " +
             name +
             " \r\n"
             "   ClientHeight    =   3600\r\n"
             "   ClientLeft      =   0\r\n"
             "   ClientTop       =   0\r\n"
             "   ClientWidth     =   4800\r\n"
             "   HScrollSmallChange=   225\r\n"
             "   ScaleHeight     =   3600\r\n"
             "   ScaleWidth      =   4800\r\n"
             "   VScrollSmallChange=   225\r\n"
             "End\r\n" +
             designerAttributes;
    default:
      // Any other type, the ActiveX designer included, raises error 5 with no description.
      vb::Raise(vb::err::kInvalidProcedureCall, {}, "VBComponents");
  }
}

std::string ReadFileBytes(const std::filesystem::path& path, const char* source, std::string room,
                          sys::FileStamp* stamp) {
  // The caller's string is reused as the buffer, so its room is not allocated again.
  std::string bytes = std::move(room);
  // On success the bytes are returned; only a failed read goes on to the checks below.
  if (sys::ReadWholeFile(path.string(), &bytes, stamp)) return bytes;
  std::error_code ec;
  // The error_code form does not throw. A path that is missing, or is a folder, gives 53; a file
  // that is there but cannot be read gives 75.
  if (!std::filesystem::is_regular_file(path, ec))
    vb::Raise(vb::err::kFileNotFound, "File not found: " + path.string(), source);
  vb::Raise(vb::err::kPathFileAccessError, "Cannot read " + path.string(), source);
}

namespace {

// `more` follows what the error says of the file and what to do.
[[noreturn]] void RaiseWriteError(const std::string& name, const char* source,
                                  const std::string& more = {}) {
  // Maps the system's last error to a VB error. `more` always goes last, after the advice.
  switch (sys::GetLastError()) {
    case sys::ERROR_DISK_FULL:
      vb::Raise(
          vb::err::kDiskFull,
          "Disk full: " + name + " was not written: make room on its disk and try again" + more,
          source);
    case sys::ERROR_PATH_NOT_FOUND:
      vb::Raise(vb::err::kPathNotFound,
                "Path not found: " + name +
                    ": its folder is not there (moved or removed since it was read?); make it "
                    "again, or write into another folder, and try again" +
                    more,
                source);
    case sys::ERROR_ACCESS_DENIED:
      vb::Raise(vb::err::kPermissionDenied,
                "Permission denied: " + name +
                    ": the file or its folder may not be written (read-only, or another "
                    "user's); make them writable, or write into another folder, and try again" +
                    more,
                source);
    case sys::ERROR_WRITE_PROTECT:
      vb::Raise(vb::err::kPermissionDenied,
                "Read-only file system: " + name +
                    ": its disk may not be written (mounted read-only, or write-protected); make "
                    "it writable, or write into another folder, and try again" +
                    more,
                source);
    default: {
      // A code as general as this one does not tell what the disk said: the cause is the
      // system's own word for it.
      const std::string cause = sys::LastErrorCause();
      vb::Raise(vb::err::kPathFileAccessError,
                "Cannot write " + name + (cause.empty() ? "" : " (" + cause + ")") +
                    ": the disk did not take it; check the disk, or the network share it is on, "
                    "and try again" +
                    more,
                source);
    }
  }
}

// Joins with ", "; no paths give "".
std::string Listed(const std::vector<std::string>& paths) {
  std::string list;
  for (const auto& path : paths) list += (list.empty() ? "" : ", ") + path;
  return list;
}

}  // namespace

// Works from the top down: each missing parent is made before the folder itself.
void MakeFolders(const std::filesystem::path& folder, const char* source) {
  std::error_code ec;
  // An empty path means the current folder, so there is nothing to make.
  if (folder.empty() || std::filesystem::is_directory(folder, ec)) return;
  // symlink_status also sees a link whose target is gone, so anything standing there that is not a
  // folder is reported.
  if (std::filesystem::exists(std::filesystem::symlink_status(folder, ec)))
    vb::Raise(vb::err::kPathFileAccessError,
              "Cannot make the folder " + folder.string() +
                  ": a file of that name stands there; move it away, or write into another "
                  "folder, and try again",
              source);
  // A root is its own parent, which stops the recursion there.
  if (folder.has_parent_path() && folder.parent_path() != folder)
    MakeFolders(folder.parent_path(), source);
  if (sys::CreateDirectory(folder.string())) return;
  // Made meanwhile by another save.
  if (sys::GetLastError() == sys::ERROR_ALREADY_EXISTS && std::filesystem::is_directory(folder, ec))
    return;
  // Reports the folder that could not be made from the system's last error, as a failed file write
  // would be.
  RaiseWriteError(folder.string(), source);
}

void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes, const char* source,
                    const sys::FileStamp* expected, sys::FileStamp* written) {
  // A failure is reported from the system's last error, through the same messages as a failed
  // folder.
  if (!sys::WriteFileAtomically(path.string(), bytes, expected, written))
    RaiseWriteError(path.string(), source);
}

// The checks go from the failure that replaced nothing to the one that replaced part, so the first
// that applies decides the message.
void CommitFiles(sys::WriteBatch& batch, const char* source) {
  sys::WriteBatch::Failure failed;
  if (batch.Commit(&failed)) return;
  if (!failed.changed.empty()) {
    // One file gives "a.frm was", and more give "a.frm, b.bas were".
    const bool one = failed.changed.size() == 1;
    vb::Raise(vb::err::kPathFileAccessError,
              Listed(failed.changed) + (one ? " was" : " were") +
                  " changed on disk after the project was opened or last saved (by another "
                  "program, or another run saving the project): the save replaced no file, so "
                  "that the change is not lost; open the project again to take the change, or "
                  "save into another folder",
              source);
  }
  if (failed.busy) {
    vb::Raise(vb::err::kPermissionDenied,
              "Another save into " + failed.path +
                  " (another run, or another program saving there) has not ended for a minute: "
                  "the save replaced no file; let that one end, and save again",
              source);
  }
  if (failed.folder) {
    vb::Raise(vb::err::kPathFileAccessError,
              "Cannot write " + failed.path +
                  ": the files saved there are in place, but the folder could not be flushed to "
                  "the disk (" +
                  std::strerror(failed.error) + "), so a power cut may take them back; save again",
              source);
  }
  // The files renamed before the one that failed were given back their old ones; those that
  // could not be are named, with the rest, so that nobody takes the save for whole.
  if (!failed.replaced.empty()) {
    // Example suffix: "; the save stopped there with 2 file(s) replaced (a.frm, b.bas) and 1 as
    // they were (c.cls)".
    RaiseWriteError(failed.path, source,
                    "; the save stopped there with " + std::to_string(failed.replaced.size()) +
                        " file(s) replaced (" + Listed(failed.replaced) + ") and " +
                        std::to_string(failed.unchanged.size()) + " as they were (" +
                        Listed(failed.unchanged) + ")");
  }
  // Nothing was replaced, so the plain write error for the failed path is enough.
  RaiseWriteError(failed.path, source);
}

}  // namespace vbide
