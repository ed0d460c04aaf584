#include "platform/registry/hive.h"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>

namespace reg::detail {

namespace {

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t need;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      need = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      need = 2;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      need = 3;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (i + need >= n) return false;
    for (size_t k = 1; k <= need; ++k) {
      unsigned char t = static_cast<unsigned char>(s[i + k]);
      if (k == 1 ? (t < lo || t > hi) : (t < 0x80 || t > 0xBF)) return false;
    }
    i += need + 1;
  }
  return true;
}

constexpr char kHex[] = "0123456789abcdef";

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

// A REG_SZ that reads back exactly from its quoted form: one terminating NUL and nothing else
// that the quoted form cannot carry.
bool IsPlainString(const std::vector<std::uint8_t>& data) {
  if (data.empty() || data.back() != 0) return false;
  std::string_view text(reinterpret_cast<const char*>(data.data()), data.size() - 1);
  return text.find('\0') == std::string_view::npos && IsValidUtf8(text);
}

void AppendValue(std::string& out, const Value& v) {
  if (v.name.empty()) {
    out += '@';
  } else {
    AppendQuoted(out, v.name);
  }
  out += '=';
  if (v.type == 1 && IsPlainString(v.data)) {
    AppendQuoted(out,
                 std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1));
  } else if (v.type == 4 && v.data.size() == 4) {
    std::uint32_t n = v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) |
                      (static_cast<std::uint32_t>(v.data[3]) << 24);
    out += fmt::format("dword:{:08x}", n);
  } else {
    out += v.type == 3 ? std::string("hex:") : fmt::format("hex({:x}):", v.type);
    for (size_t i = 0; i < v.data.size(); ++i) {
      if (i) out += ',';
      out += kHex[v.data[i] >> 4];
      out += kHex[v.data[i] & 15];
    }
  }
  out += "\r\n";
}

void AppendKey(std::string& out, const Key& key, const std::string& path, bool isRoot) {
  if (!isRoot || !key.values.empty()) {
    out += '[';
    out += path;
    out += "]\r\n";
    for (const Value& v : key.values) AppendValue(out, v);
    out += "\r\n";
  }
  for (const auto& [folded, sub] : key.subKeys)
    AppendKey(out, *sub, path + '\\' + sub->name, false);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted text starting at s[pos] == '"'; pos ends after the closing quote.
bool ReadQuoted(std::string_view s, size_t& pos, std::string* text, std::string* problem) {
  ++pos;
  text->clear();
  while (pos < s.size()) {
    char c = s[pos++];
    if (c == '"') return true;
    if (c != '\\') {
      *text += c;
      continue;
    }
    if (pos >= s.size()) break;
    char e = s[pos++];
    switch (e) {
      case '\\':
        *text += '\\';
        break;
      case '"':
        *text += '"';
        break;
      case 'r':
        *text += '\r';
        break;
      case 'n':
        *text += '\n';
        break;
      case 't':
        *text += '\t';
        break;
      case 'x': {
        int h = pos + 2 <= s.size() ? HexDigit(s[pos]) : -1;
        int l = h >= 0 ? HexDigit(s[pos + 1]) : -1;
        if (l < 0) {
          *problem = "bad \\x escape";
          return false;
        }
        *text += static_cast<char>(h * 16 + l);
        pos += 2;
        break;
      }
      default:
        *problem = fmt::format("unknown escape \\{}", e);
        return false;
    }
  }
  *problem = "text without closing quote";
  return false;
}

bool ReadHexList(std::string_view s, std::vector<std::uint8_t>* data, std::string* problem) {
  data->clear();
  size_t pos = 0;
  auto skipBlanks = [&] {
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
  };
  skipBlanks();
  if (pos == s.size()) return true;
  while (true) {
    skipBlanks();
    int h = pos < s.size() ? HexDigit(s[pos]) : -1;
    int l = pos + 1 < s.size() ? HexDigit(s[pos + 1]) : -1;
    if (h < 0 || l < 0) {
      *problem = "bad hexadecimal byte";
      return false;
    }
    data->push_back(static_cast<std::uint8_t>(h * 16 + l));
    pos += 2;
    skipBlanks();
    if (pos == s.size()) return true;
    if (s[pos] != ',') {
      *problem = "bad hexadecimal byte list";
      return false;
    }
    ++pos;
  }
}

bool ParseData(std::string_view s, Value* v, std::string* problem) {
  if (!s.empty() && s[0] == '"') {
    size_t pos = 0;
    std::string text;
    if (!ReadQuoted(s, pos, &text, problem)) return false;
    if (s.find_first_not_of(" \t", pos) != std::string_view::npos) {
      *problem = "text after the closing quote";
      return false;
    }
    v->type = 1;
    v->data.assign(text.begin(), text.end());
    v->data.push_back(0);
    return true;
  }
  if (s.substr(0, 6) == "dword:") {
    std::string_view digits = s.substr(6);
    while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t'))
      digits.remove_suffix(1);
    if (digits.empty() || digits.size() > 8) {
      *problem = "bad dword";
      return false;
    }
    std::uint32_t n = 0;
    for (char c : digits) {
      int d = HexDigit(c);
      if (d < 0) {
        *problem = "bad dword";
        return false;
      }
      n = n * 16 + static_cast<std::uint32_t>(d);
    }
    v->type = 4;
    v->data = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
               static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)};
    return true;
  }
  if (s.substr(0, 4) == "hex:") {
    v->type = 3;
    return ReadHexList(s.substr(4), &v->data, problem);
  }
  if (s.substr(0, 4) == "hex(") {
    size_t close = s.find("):");
    if (close == std::string_view::npos || close == 4 || close > 12) {
      *problem = "bad hex(type)";
      return false;
    }
    std::uint32_t type = 0;
    for (char c : s.substr(4, close - 4)) {
      int d = HexDigit(c);
      if (d < 0) {
        *problem = "bad hex(type)";
        return false;
      }
      type = type * 16 + static_cast<std::uint32_t>(d);
    }
    v->type = type;
    return ReadHexList(s.substr(close + 2), &v->data, problem);
  }
  *problem = "unknown value data";
  return false;
}

}  // namespace

std::string FoldName(std::string_view name) {
  if (IsAscii(name)) {
    std::string out(name);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  if (!IsValidUtf8(name)) return std::string(name);
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())))
      .foldCase(U_FOLD_CASE_DEFAULT)
      .toUTF8String(out);
  return out;
}

Key* Key::FindSubKey(std::string_view n) const {
  auto it = subKeys.find(FoldName(n));
  return it == subKeys.end() ? nullptr : it->second.get();
}

Key* Key::AddSubKey(std::string_view n) {
  auto& slot = subKeys[FoldName(n)];
  if (!slot) {
    slot = std::make_unique<Key>();
    slot->name = std::string(n);
  }
  return slot.get();
}

Value* Key::FindValue(std::string_view n) {
  std::string folded = FoldName(n);
  for (Value& v : values)
    if (v.folded == folded) return &v;
  return nullptr;
}

void Key::SetValue(std::string_view n, std::uint32_t type, std::vector<std::uint8_t> data) {
  Value* v = FindValue(n);
  if (!v) {
    v = &values.emplace_back();
    v->name = std::string(n);
    v->folded = FoldName(n);
  }
  v->type = type;
  v->data = std::move(data);
}

bool Key::DeleteValue(std::string_view n) {
  std::string folded = FoldName(n);
  auto it = std::find_if(values.begin(), values.end(),
                         [&](const Value& v) { return v.folded == folded; });
  if (it == values.end()) return false;
  values.erase(it);
  return true;
}

Hive::Hive() {
  for (int i = 0; i < kRootCount; ++i) roots[i].name = std::string(kRootNames[i]);
  // The classes root is always there, as on every installed system.
  roots[0].AddSubKey("SOFTWARE")->AddSubKey("Classes");
}

std::optional<int> RootIndex(std::string_view name, std::vector<std::string>* prefix) {
  prefix->clear();
  std::string folded = FoldName(name);
  for (int i = 0; i < kRootCount; ++i)
    if (folded == FoldName(kRootNames[i])) return i;
  if (folded == "hkey_classes_root") {
    *prefix = {"SOFTWARE", "Classes"};
    return 0;
  }
  return std::nullopt;
}

bool SplitKeyPath(std::string_view path, std::vector<std::string>* parts) {
  parts->clear();
  if (path.empty()) return true;
  if (path.back() == '\\') path.remove_suffix(1);
  size_t start = 0;
  while (true) {
    size_t end = path.find('\\', start);
    std::string_view part =
        path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part.empty()) return false;
    for (char c : part)
      if (static_cast<unsigned char>(c) < 0x20) return false;
    parts->emplace_back(part);
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

std::string Serialize(const Hive& hive) {
  std::string out = "REGEDIT4\r\n\r\n";
  for (const Key& root : hive.roots) AppendKey(out, root, root.name, true);
  return out;
}

bool Parse(std::string_view text, Hive* hive, std::string* problem) {
  *hive = Hive();
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  bool headerSeen = false;
  Key* current = nullptr;
  size_t pos = 0;
  int lineNo = 0;
  std::string detail;
  while (pos < text.size()) {
    // One logical line: physical lines ending in a backslash continue on the next one.
    std::string line;
    int firstLine = lineNo + 1;
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      std::string_view phys =
          text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
      pos = end == std::string_view::npos ? text.size() : end + 1;
      ++lineNo;
      if (!phys.empty() && phys.back() == '\r') phys.remove_suffix(1);
      while (!phys.empty() && (phys.back() == ' ' || phys.back() == '\t')) phys.remove_suffix(1);
      if (!line.empty()) {
        while (!phys.empty() && (phys.front() == ' ' || phys.front() == '\t'))
          phys.remove_prefix(1);
      }
      line += phys;
      if (line.empty() || line.back() != '\\' || line.front() == '[') break;
      line.pop_back();
    }
    std::string_view l = line;
    while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
    if (l.empty() || l.front() == ';') continue;
    auto fail = [&](const std::string& why) {
      *problem = fmt::format("line {}: {}", firstLine, why);
      *hive = Hive();
      return false;
    };
    if (!headerSeen) {
      if (l != "REGEDIT4" && l != "Windows Registry Editor Version 5.00")
        return fail("not a registry file (no REGEDIT4 header)");
      headerSeen = true;
      continue;
    }
    if (l.front() == '[') {
      if (l.back() != ']' || l.size() < 3) return fail("bad key line");
      std::string_view inner = l.substr(1, l.size() - 2);
      if (inner.front() == '-') return fail("key deletions are not kept in a hive");
      size_t sep = inner.find('\\');
      std::vector<std::string> prefix, parts;
      auto root = RootIndex(inner.substr(0, sep), &prefix);
      if (!root) return fail("unknown root key");
      if (sep != std::string_view::npos && !SplitKeyPath(inner.substr(sep + 1), &parts))
        return fail("bad key path");
      current = &hive->roots[*root];
      for (const auto& p : prefix) current = current->AddSubKey(p);
      for (const auto& p : parts) current = current->AddSubKey(p);
      continue;
    }
    if (l.front() != '@' && l.front() != '"') return fail("unrecognised line");
    if (!current) return fail("value before the first key");
    Value v;
    size_t p = 0;
    if (l.front() == '@') {
      p = 1;
    } else if (!ReadQuoted(l, p, &v.name, &detail)) {
      return fail(detail);
    }
    while (p < l.size() && (l[p] == ' ' || l[p] == '\t')) ++p;
    if (p >= l.size() || l[p] != '=') return fail("'=' missing");
    ++p;
    while (p < l.size() && (l[p] == ' ' || l[p] == '\t')) ++p;
    if (l.substr(p) == "-") return fail("value deletions are not kept in a hive");
    if (!ParseData(l.substr(p), &v, &detail)) return fail(detail);
    current->SetValue(v.name, v.type, std::move(v.data));
  }
  // An empty file holds nothing that could be lost; it is an empty registry.
  return true;
}

}  // namespace reg::detail
