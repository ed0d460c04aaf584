/*
 * Reads and rewrites the header text of a VB component file line by line, using helpers that split
 * words on blanks, scan tokens and locate companion-file references. HeaderKind and HeaderName
 * only read a header. CompanionReferences gives each companion file name with its byte offset;
 * CompanionNames removes repeats from that list, and PointCompanionsAt uses the offsets to splice
 * in a new stem. RenameInHeader edits the VB_Name value and the first Begin line's name, then
 * passes its result through PointCompanionsAt, so the offsets used are those of the rewritten
 * text.
 */
#include "library/component_header.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "platform/vb/code_reader.h"
#include "platform/vb/strings.h"
#include "platform/vb/text.h"
#include "platform/vbide/component.h"
#include "platform/vbide/designer.h"
#include "platform/vbide/project_file.h"

namespace brevanto {

namespace {

using vb::code::IsBlank;
using vb::code::IsKeyword;

// The class id of the forms designer's user forms: a form, not an ActiveX designer.
constexpr std::string_view kUserFormClass = "{C62A69F0-16DC-11CE-9E98-00AA00574A4F}";

// The blank-separated words of a line, from `at`: the next one, and where it starts.
std::string_view NextWord(std::string_view line, size_t& at, size_t* start = nullptr) {
  while (at < line.size() && IsBlank(line[at])) ++at;
  // Once the line is used up, both loops stop at once, so the word is empty and starts at
  // line.size(); repeated calls keep returning empty.
  const size_t from = at;
  while (at < line.size() && !IsBlank(line[at])) ++at;
  if (start != nullptr) *start = from;
  return line.substr(from, at - from);
}

// The object's type and name of a "Begin" line of a designer block.
struct BeginLine {
  std::string_view type;
  std::string_view name;
  size_t nameOffset = 0;  // within the line
};

bool ReadBeginLine(std::string_view line, BeginLine& out) {
  size_t at = 0;
  if (!IsKeyword(NextWord(line, at), "Begin")) return false;
  out.type = NextWord(line, at);
  out.name = NextWord(line, at, &out.nameOffset);
  // Only the type is required: "Begin VB.Form" with no name still counts, with an empty name, but
  // a bare "Begin", as in a class's BEGIN block, does not.
  return !out.type.empty();
}

// The value of an "Attribute VB_Name" line and where it stands: the text of its string.
bool ReadNameAttribute(std::string_view line, size_t& valueStart, size_t& valueLength) {
  vb::code::Scanner scanner(line);
  vb::code::Token token;
  if (!scanner.Next(token) || !IsKeyword(token.text, "Attribute")) return false;
  if (!scanner.Next(token) || !IsKeyword(token.text, "VB_Name")) return false;
  while (scanner.Next(token)) {
    // An unterminated string is passed over. The value drops the two quotes: in Attribute VB_Name
    // = "Module1" the token (9 bytes) is at pos 20, so valueStart is 21 and valueLength 7.
    if (token.kind != vb::code::TokenKind::String || token.open) continue;
    valueStart = token.pos + 1;
    valueLength = token.text.size() - 2;
    return true;
  }
  return false;
}

}  // namespace

std::string HeaderKind(std::string_view header) {
  if (header.empty()) return "BAS";
  vb::code::PhysicalLines lines(header);
  std::string_view line;
  lines.Next(line);
  size_t at = 0;
  const std::string_view first = NextWord(line, at);
  // Word two is skipped whatever it holds, so "VERSION 1.0 CLASS" gives CLS, while "VERSION 5.00"
  // leaves the third word empty and falls through to the Begin search.
  NextWord(line, at);  // the version's number
  if (IsKeyword(first, "VERSION") && IsKeyword(NextWord(line, at), "CLASS")) return "CLS";
  do {
    BeginLine begin;
    // In a do-while, continue goes to the condition, which reads the next line; the first line was
    // already read above.
    if (!ReadBeginLine(line, begin)) continue;
    struct Object {
      std::string_view type;
      const char* kind;
    };
    static constexpr Object kObjects[] = {
        {"VB.Form", "FRM"},         {"VB.MDIForm", "FRD"},      {"VB.UserControl", "CTL"},
        {"VB.PropertyPage", "PAG"}, {"VB.UserDocument", "DOB"}, {kUserFormClass, "FRM"},
    };
    for (const Object& object : kObjects)
      if (vb::EqualsNoCase(begin.type, object.type)) return object.kind;
    // Only the first line holding a Begin with a type decides. An unlisted type in braces gives
    // DSR, and any other unlisted type ends the search with "".
    return begin.type.front() == '{' ? "DSR" : "";
  } while (lines.Next(line));
  return "";
}

std::string AttributeLineName(std::string_view text, size_t attribute) {
  constexpr size_t kAttributeLength = 17;  // "Attribute VB_Name"
  // The 17 bytes of the keyword pair are skipped, clamped so an offset near the end gives an empty
  // name. For Attribute VB_Name = "Module1" the rest is = "Module1", which trims to Module1.
  size_t start = std::min(text.size(), attribute + kAttributeLength);
  size_t end = text.find("\r\n", start);
  if (end == std::string_view::npos) end = text.size();
  std::string name;
  for (char c : text.substr(start, end - start))
    if (c != '=' && c != '"') name += c;
  return vb::Trim(name);
}

bool IsComponentIdentifier(std::string_view name) {
  size_t pos = 0;
  int32_t count = 0;
  while (pos < name.size()) {
    const auto c = static_cast<UChar32>(vb::utf8::Next(name, pos));
    if (count == 0 ? !u_isalpha(c) : !(c == '_' || u_isalnum(c))) return false;
    ++count;
  }
  return count >= 1 && vbide::IsValidComponentNameOfFile(name);
}

std::optional<std::string> HeaderName(std::string_view header) {
  vb::code::PhysicalLines lines(header);
  std::string_view line;
  while (lines.Next(line)) {
    size_t valueStart = 0;
    size_t valueLength = 0;
    if (ReadNameAttribute(line, valueStart, valueLength))
      return std::string(line.substr(valueStart, valueLength));
  }
  return std::nullopt;
}

std::vector<CompanionReference> CompanionReferences(std::string_view header) {
  // Line by line, as the IDE's reader of designer blocks reads them.
  std::vector<CompanionReference> references;
  for (size_t from = 0; from < header.size();) {
    const size_t end = std::min(header.find_first_of("\r\n", from), header.size());
    size_t at = 0;
    const std::string_view name = vbide::CompanionReferenceOf(header.substr(from, end - from), &at);
    if (!name.empty()) references.push_back({from + at, name});
    // Stepping one past the break makes the LF of a CR LF pair start an empty line of its own; the
    // loop ends once from passes the header's size.
    from = end + 1;
  }
  return references;
}

std::vector<std::string> CompanionNames(std::string_view header) {
  std::vector<std::string> names;
  for (const CompanionReference& reference : CompanionReferences(header)) {
    bool known = false;
    for (const std::string& name : names)
      known = known || vbide::SameReference(name, reference.name);
    if (!known) names.emplace_back(reference.name);
  }
  return names;
}

std::string PointCompanionsAt(std::string_view header, std::string_view stem) {
  std::string out;
  out.reserve(header.size() + 16);
  size_t from = 0;
  for (const CompanionReference& reference : CompanionReferences(header)) {
    out.append(header.substr(from, reference.offset - from));
    out.append(stem);
    // Everything before the name's last dot is replaced, so with stem frmMain both "Form1.frx" and
    // ".\A.frx" become "frmMain.frx"; references come in header order, so from only moves forward.
    out.append(reference.name.substr(reference.name.rfind('.')));
    from = reference.offset + reference.name.size();
  }
  out.append(header.substr(from));
  return out;
}

std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  size_t from = 0;
  for (size_t at = 0; (at = text.find_first_of("\r\n", at)) != std::string_view::npos;) {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
      at += 2;
      continue;
    }
    out.append(text.substr(from, at - from));
    out.append(vb::code::kCrLf);
    from = ++at;
  }
  // from moves only when a lone break is rewritten, so 0 means every break was already CR LF, or
  // there were none, and the text is returned unchanged.
  if (from == 0) return std::string(text);
  out.append(text.substr(from));
  return out;
}

std::string OleObjectBlobFile(std::string_view header) {
  constexpr std::string_view kWord = "OleObjectBlob";
  const int32_t p = vb::InStr(header, kWord, vb::Compare::Text);
  if (p == 0) return {};
  // The text of the line after the word and the character that follows it.
  const size_t start = std::min(header.size(), static_cast<size_t>(p) - 1 + kWord.size() + 1);
  size_t end = header.find(':', start);
  if (end == std::string_view::npos) end = header.size();
  std::string name;
  for (char c : header.substr(start, end - start))
    if (c != '=' && c != '"') name += c;
  return vb::Trim(name);
}

std::string RenameInHeader(std::string_view header, std::string_view oldName,
                           std::string_view newName) {
  // A name that stays is left as it is written, in whatever case each line has it.
  if (oldName == newName) return PointCompanionsAt(header, newName);
  std::string out;
  out.reserve(header.size() + 16);
  // Only the first Begin line names the component, and later ones are controls such as "Begin
  // VB.TextBox Form1Box"; the flag is set even when that first name differs.
  bool beginSeen = false;
  vb::code::PhysicalLines lines(header);
  std::string_view line;
  while (lines.Next(line)) {
    std::string text(line);
    size_t valueStart = 0;
    size_t valueLength = 0;
    BeginLine begin;
    if (ReadNameAttribute(line, valueStart, valueLength)) {
      // The whole value must match, so with oldName Form1 a value of Form12 stays as it is.
      if (vb::EqualsNoCase(line.substr(valueStart, valueLength), oldName))
        text.replace(valueStart, valueLength, newName);
    } else if (!beginSeen && ReadBeginLine(line, begin)) {
      beginSeen = true;
      if (vb::EqualsNoCase(begin.name, oldName))
        text.replace(begin.nameOffset, begin.name.size(), newName);
    }
    out += text;
    if (lines.HadBreak()) out += vb::code::kCrLf;
  }
  // Companion offsets are found again in the rewritten text, because the replacements above may
  // have shifted them.
  return PointCompanionsAt(out, newName);
}

}  // namespace brevanto
