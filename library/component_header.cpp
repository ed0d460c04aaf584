#include "library/component_header.h"

#include <unicode/uchar.h>

#include <array>
#include <vector>

#include "platform/vb/strings.h"
#include "platform/vb/utf8.h"

namespace brevanto {

namespace {

// The class id of the forms designer's user forms: a form, not an ActiveX designer.
constexpr std::string_view kUserFormClass = "{C62A69F0-16DC-11CE-9E98-00AA00574A4F}";

constexpr std::array<std::string_view, 5> kCompanionExts = {"frx", "dox", "ctx", "pgx", "dsx"};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && vb::EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

// The lines of a text, each with its own line break.
std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      end = text.size();
    } else if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') {
      end += 2;
    } else {
      end += 1;
    }
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

// The word after "Begin" on a trimmed line, and the one after that: the object's type and name.
struct BeginLine {
  std::string_view type;
  std::string_view name;
  size_t nameOffset = 0;  // within the line
};

bool ReadBeginLine(std::string_view line, BeginLine& out) {
  size_t at = 0;
  while (at < line.size() && IsBlank(line[at])) ++at;
  if (!StartsWithNoCase(line.substr(at), "Begin") || at + 5 >= line.size() ||
      !IsBlank(line[at + 5]))
    return false;
  at += 5;
  auto word = [&](std::string_view& w) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    size_t start = at;
    while (at < line.size() && !IsBlank(line[at]) && line[at] != '\r' && line[at] != '\n') ++at;
    w = line.substr(start, at - start);
    return start;
  };
  word(out.type);
  out.nameOffset = word(out.name);
  return !out.type.empty();
}

bool IsNameCharacter(char32_t c) {
  return c == '_' || u_isalnum(static_cast<UChar32>(c));
}

}  // namespace

std::string HeaderKind(std::string_view header) {
  if (header.empty()) return "BAS";
  const std::vector<std::string_view> lines = LinesOf(header);
  std::string_view first = TrimBlanks(lines.front());
  if (StartsWithNoCase(first, "VERSION ") &&
      vb::EqualsNoCase(first.substr(first.find_last_of(' ') + 1), "CLASS"))
    return "CLS";
  for (std::string_view line : lines) {
    BeginLine begin;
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
    return begin.type.front() == '{' ? "DSR" : "";
  }
  return "";
}

std::string AttributeLineName(std::string_view text, size_t attribute) {
  constexpr size_t kAttributeLength = 17;  // "Attribute VB_Name"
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
    char32_t c = vb::utf8::Next(name, pos);
    if (count == 0 ? !u_isalpha(static_cast<UChar32>(c)) : !IsNameCharacter(c)) return false;
    ++count;
  }
  return count >= 1 && count <= 40;
}

bool IsBareFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("\\/:") == std::string_view::npos;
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
  std::string out;
  out.reserve(header.size() + 16);
  bool beginSeen = false;
  for (std::string_view line : LinesOf(header)) {
    std::string text(line);
    std::string_view trimmed = TrimBlanks(line);
    BeginLine begin;
    if (StartsWithNoCase(trimmed, "Attribute VB_Name")) {
      size_t open = text.find('"');
      size_t close = open == std::string::npos ? open : text.find('"', open + 1);
      if (close != std::string::npos &&
          vb::EqualsNoCase(std::string_view(text).substr(open + 1, close - open - 1), oldName))
        text.replace(open + 1, close - open - 1, newName);
    } else if (!beginSeen && ReadBeginLine(line, begin)) {
      beginSeen = true;
      if (vb::EqualsNoCase(begin.name, oldName))
        text.replace(begin.nameOffset, begin.name.size(), newName);
    }
    // Companion references: "<name>.<ext>": with the old name whole between the quote and the
    // point.
    size_t at = 0;
    while ((at = text.find('"', at)) != std::string::npos) {
      const size_t nameStart = at + 1;
      const size_t dot = nameStart + oldName.size();
      bool renamed = false;
      if (text.size() >= dot + 6 && text[dot] == '.' && text[dot + 4] == '"' &&
          text[dot + 5] == ':' &&
          vb::EqualsNoCase(std::string_view(text).substr(nameStart, oldName.size()), oldName)) {
        std::string_view ext = std::string_view(text).substr(dot + 1, 3);
        for (std::string_view companion : kCompanionExts) {
          if (vb::EqualsNoCase(ext, companion)) {
            text.replace(nameStart, oldName.size(), newName);
            at = nameStart + newName.size() + 6;
            renamed = true;
            break;
          }
        }
      }
      if (!renamed) at = nameStart;
    }
    out += text;
  }
  return out;
}

}  // namespace brevanto
