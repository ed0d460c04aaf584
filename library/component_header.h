#pragma once
// What the library reads in the header of a component file: the kind of component it holds, the
// name in its "Attribute VB_Name" line, the companion file a form names, and the renaming of the
// component when it is restored under a name of its own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto {

// The stored kind that a header names: "BAS" for an empty header (a module begins with its
// attribute line), "CLS" when its first line is a class's ("VERSION 1.0 CLASS"), otherwise by the
// object of its first "Begin" line: VB.Form "FRM", VB.MDIForm "FRD", VB.UserControl "CTL",
// VB.PropertyPage "PAG", VB.UserDocument "DOB", a form of the forms designer "FRM", any other
// designer "DSR". "" when the header names none of them.
std::string HeaderKind(std::string_view header);

// The name a dropped file's attribute line gives, the line starting at `attribute` (the byte
// offset of "Attribute VB_Name"): the rest of the line with every "=" and double quote removed and
// the blanks at both ends trimmed.
std::string AttributeLineName(std::string_view text, size_t attribute);

// True for a name the library accepts as a component's, which also becomes a file name: a
// letter first, then letters, digits and "_". The name comes from a component's file, never
// typed: it may be as long as the IDE reads one from a file (255 characters), beyond the 40 a
// person may type, and a word of the language that VB took from the file ("Global").
bool IsComponentIdentifier(std::string_view name);

// The name in the header's "Attribute VB_Name" line, the name the IDE gives the component;
// nothing when the header has no such line.
std::optional<std::string> HeaderName(std::string_view header);

// A designer's reference to a companion file: the file name of "Form1.frx":0000 or Form1.frx:0000
// (a property kept in the companion, an OleObjectBlob line), as the IDE's designer reads it.
struct CompanionReference {
  size_t offset = 0;  // of the name, in the header
  std::string_view name;
};
std::vector<CompanionReference> CompanionReferences(std::string_view header);

// The companion files the header refers to, each once (each spelling of one file, ".\A.frx" and
// "a.FRX", as Windows finds files), in the order of their first reference.
std::vector<std::string> CompanionNames(std::string_view header);

// The header with every companion reference naming `stem` followed by the extension the
// reference had ("Form1.frx":0000 becomes "frmMain.frx":0000 for the stem frmMain).
std::string PointCompanionsAt(std::string_view header, std::string_view stem);

// The text with its line breaks made CR LF, as the IDE writes them: a lone LF or a lone CR
// each becomes CR LF.
std::string WithCrLf(std::string_view text);

// The companion file a form's header names in its "OleObjectBlob" line: the text from the second
// character after the word up to the next ":", with every "=" and double quote removed, trimmed.
// "" when the header has no such line.
std::string OleObjectBlobFile(std::string_view header);

// The header with the component's name changed where it names the component, and nowhere else:
// the value of "Attribute VB_Name" and the name of the first "Begin" line. Names compare without
// regard to case, as VB's do; a longer word that holds the old name is left alone, and a name
// that stays the same is left as each line writes it ("Begin VB.Form frmSaConsultar" beside
// VB_Name "frmSAConsultar"). Every
// companion reference then names the new name's companion ("Form1.frx":0000 becomes
// "Form12.frx":0000), the file a restore writes beside the component.
std::string RenameInHeader(std::string_view header, std::string_view oldName,
                           std::string_view newName);

}  // namespace brevanto
