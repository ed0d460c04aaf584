/*
 * Turns a Hive into the text of a registry export file and back. Serialize writes a REGEDIT4
 * header and then each root's tree depth-first: every key is a bracketed full path, followed by
 * its values as quoted text, dwords or hex byte lists. Parse reads the text one logical line at a
 * time, joining continued lines, and rebuilds a fresh Hive; at the first error it leaves the Hive
 * empty and names the line. The escapes AppendQuoted writes are exactly the ones ReadQuoted
 * accepts, so a value written out reads back with the same name, type and bytes.
 */
#include "platform/registry/regedit_text.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/vb/text.h"

namespace reg::detail {

namespace {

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
        // Other control bytes and DEL become \x and two lowercase digits, so byte 0x1B is written
        // as \x1b; bytes from 0x80 up pass through unchanged.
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
  // For the text "ab" the data must be the three bytes a, b, 0. Empty data, a missing final NUL, a
  // NUL inside the text or text that is not valid UTF-8 is written as hex instead.
  if (data.empty() || data.back() != 0) return false;
  std::string_view text(reinterpret_cast<const char*>(data.data()), data.size() - 1);
  return text.find('\0') == std::string_view::npos && vb::utf8::IsValid(text);
}

void AppendValue(std::string& out, const Value& v) {
  // The unnamed value is written as @, which Parse reads back as an empty name.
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
    // The bytes are little-endian: data 78 56 34 12 is written as dword:12345678.
    std::uint32_t n = v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) |
                      (static_cast<std::uint32_t>(v.data[3]) << 24);
    out += fmt::format("dword:{:08x}", n);
  } else {
    // Any other value becomes a comma-separated list of lowercase byte pairs, tagged hex: for type
    // 3 and hex(t): otherwise, with t in hexadecimal (type 7 gives hex(7):), so any type and any
    // bytes survive a round trip.
    out += v.type == 3 ? std::string("hex:") : fmt::format("hex({:x}):", v.type);
    for (size_t i = 0; i < v.data.size(); ++i) {
      if (i) out += ',';
      out += kHex[v.data[i] >> 4];
      out += kHex[v.data[i] & 15];
    }
  }
  out += "\r\n";
}

// Writes a key and the keys below it in the order a recursive walk would, with a stack of its
// own: the depth of the tree is the file's to decide, not the program's stack.
void AppendTree(std::string& out, const Key& root) {
  struct Visit {
    const Key* key;
    std::string path;
  };
  std::vector<Visit> pending;
  pending.push_back({&root, root.name});
  while (!pending.empty()) {
    Visit visit = std::move(pending.back());
    pending.pop_back();
    const Key& key = *visit.key;
    // A root gets a key line only when it has values. Every other key gets one even without
    // values, so an empty key survives a round trip.
    if (visit.key != &root || !key.values.empty()) {
      out += '[';
      out += visit.path;
      out += "]\r\n";
      for (const Value& v : key.values) AppendValue(out, v);
      out += "\r\n";
    }
    // Children are pushed in reverse map order, so the first one by folded name is popped next.
    // This gives the order of a recursive walk, and each line mostly extends the one before it,
    // which Parse makes use of.
    for (auto it = key.subKeys.rbegin(); it != key.subKeys.rend(); ++it)
      pending.push_back({it->second.get(), visit.path + '\\' + it->second->name});
  }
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
    // A backslash as the last character leaves the loop and is reported as text without a closing
    // quote.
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
        // Both digits must be present: when pos + 2 runs past the end, h is -1 and the escape
        // fails before s[pos + 1] is read.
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
  // A blank or empty list gives no bytes. Otherwise each byte is exactly two digits, so "1,02"
  // fails at the 1, and a trailing comma fails on the missing byte after it.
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

// How many whole names two key paths share from their start.
size_t SharedNames(std::string_view a, std::string_view b) {
  // An empty path shares nothing, so a key line naming the root itself shares no names with any
  // other path.
  if (a.empty() || b.empty()) return 0;
  size_t shared = 0;
  size_t pos = 0;
  while (true) {
    size_t endA = a.find('\\', pos);
    size_t endB = b.find('\\', pos);
    // Both names must end at the same offset and match byte for byte, so "a\bc" and "a\b" share
    // one name. There is no case folding: a change of spelling only means the rest is looked up
    // again, and AddSubKey still finds the same keys.
    if (endA != endB || a.substr(pos, endA - pos) != b.substr(pos, endB - pos)) return shared;
    ++shared;
    if (endA == std::string_view::npos) return shared;
    pos = endA + 1;
  }
}

bool ParseData(std::string_view s, Value* v, std::string* problem) {
  if (!s.empty() && s[0] == '"') {
    size_t pos = 0;
    std::string text;
    if (!ReadQuoted(s, pos, &text, problem)) return false;
    // Only blanks may follow the closing quote.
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
    // Trailing blanks are dropped, and at most eight digits fit 32 bits; dword:ff stores the bytes
    // ff 00 00 00.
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
    // One to eight digits must stand between "hex(" and "):": close at 4 means there are none, and
    // close past 12 means there are more than eight.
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

std::string Serialize(const Hive& hive) {
  std::string out = "REGEDIT4\r\n\r\n";
  for (const Key& root : hive.roots) AppendTree(out, root);
  return out;
}

bool Parse(std::string_view text, Hive* hive, std::string* problem) {
  *hive = Hive();
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  bool headerSeen = false;
  Key* current = nullptr;
  // The path of the last key line, and its keys: chain[n] is the key of its first n names.
  std::string previousRoot, previousPath;
  std::vector<Key*> chain;
  size_t pos = 0;
  int lineNo = 0;
  std::string detail;
  while (pos < text.size()) {
    // One logical line: physical lines ending in a backslash continue on the next one.
    std::string line;
    // Errors name the first physical line of a joined line.
    int firstLine = lineNo + 1;
    bool unfinished = false;  // the text ends without the line's line break
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      unfinished = end == std::string_view::npos;
      std::string_view phys =
          text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
      pos = end == std::string_view::npos ? text.size() : end + 1;
      ++lineNo;
      // Lines may end in CRLF or in a bare LF.
      if (!phys.empty() && phys.back() == '\r') phys.remove_suffix(1);
      while (!phys.empty() && (phys.back() == ' ' || phys.back() == '\t')) phys.remove_suffix(1);
      // A continuation loses its leading blanks, so an indented tail of a wrapped hex list joins
      // straight onto the comma before it.
      if (!line.empty()) {
        while (!phys.empty() && (phys.front() == ' ' || phys.front() == '\t'))
          phys.remove_prefix(1);
      }
      line += phys;
      // A key line never continues, so a backslash at its end is left for the key-line checks.
      if (line.empty() || line.back() != '\\' || line.front() == '[') break;
      line.pop_back();
    }
    std::string_view l = line;
    while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
    // Blank lines and comments are skipped even before the header, so a file with nothing else
    // also gives an empty registry.
    if (l.empty() || l.front() == ';') continue;
    auto fail = [&](const std::string& why) {
      *problem = fmt::format("line {}: {}", firstLine, why);
      *hive = Hive();
      return false;
    };
    // Every line the registry writes ends with a line break: a last line without one is where
    // the file was cut short, whatever it seems to say.
    if (unfinished) return fail("the file ends inside this line; it was cut short");
    if (!headerSeen) {
      if (l != "REGEDIT4" && l != "Windows Registry Editor Version 5.00")
        return fail("not a registry file (no REGEDIT4 header)");
      headerSeen = true;
      continue;
    }
    if (l.front() == '[') {
      // "[]" is refused, so inner has at least one character to look at.
      if (l.back() != ']' || l.size() < 3) return fail("bad key line");
      std::string_view inner = l.substr(1, l.size() - 2);
      if (inner.front() == '-') return fail("key deletions are not kept in a hive");
      size_t sep = inner.find('\\');
      std::string_view rootName = inner.substr(0, sep);
      std::string_view below = sep == std::string_view::npos ? "" : inner.substr(sep + 1);
      if (!below.empty() && below.back() == '\\') below.remove_suffix(1);
      std::vector<std::string> prefix, parts;
      auto root = RootIndex(rootName, &prefix);
      if (!root) return fail("unknown root key");
      // Every separator in below adds one name to the prefix, so HKEY_CLASSES_ROOT\a\b counts four
      // levels: SOFTWARE, Classes, a and b.
      size_t depth = prefix.size() + (below.empty() ? 0 : 1) +
                     static_cast<size_t>(std::count(below.begin(), below.end(), '\\'));
      if (depth > kMaxKeyDepth)
        return fail(fmt::format("key path deeper than {} levels", kMaxKeyDepth));
      // A key line mostly names a key below the one before it: the keys of the names the two
      // paths share are found already, and only the rest is read and looked up.
      size_t shared = 0;
      // previousRoot starts out empty, and an empty root name fails RootIndex above, so the first
      // key line always takes the else branch and starts the chain at the root.
      if (rootName == previousRoot) {
        shared = SharedNames(below, previousPath);
      } else {
        Key* key = &hive->roots[*root];
        for (const auto& name : prefix) key = key->AddSubKey(name);
        chain.assign(1, key);
      }
      std::string_view rest = below;
      // The shared names are skipped, so only the names after them are split and looked up.
      for (size_t n = 0; n < shared; ++n) {
        size_t end = rest.find('\\');
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      }
      if (!SplitKeyPath(rest, &parts)) return fail("bad key path");
      // The chain keeps the root and the shared names, then grows by the rest: after [R\a\b\c],
      // the line [R\a\d] shares one name, keeps R and a, and adds d.
      chain.resize(shared + 1);
      for (const auto& name : parts) chain.push_back(chain.back()->AddSubKey(name));
      current = chain.back();
      previousRoot = rootName;
      previousPath = below;
      continue;
    }
    // A value line starts with @ or with a quoted name; anything else is refused.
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
    // A value set to "-" is refused, because the hive keeps no deletions.
    if (l.substr(p) == "-") return fail("value deletions are not kept in a hive");
    if (!ParseData(l.substr(p), &v, &detail)) return fail(detail);
    // A name repeated within a key replaces the earlier data but keeps its place.
    current->SetValue(v.name, v.type, std::move(v.data));
  }
  // An empty file holds nothing that could be lost; it is an empty registry.
  return true;
}

}  // namespace reg::detail
