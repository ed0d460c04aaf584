#include "platform/registry/keys.h"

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

}  // namespace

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

Key::~Key() {
  // Each key's sub-keys are moved onto one list before it goes, so no destructor runs below
  // another.
  std::vector<std::unique_ptr<Key>> doomed;
  for (auto& [folded, sub] : subKeys) doomed.push_back(std::move(sub));
  subKeys.clear();
  while (!doomed.empty()) {
    std::unique_ptr<Key> key = std::move(doomed.back());
    doomed.pop_back();
    for (auto& [folded, sub] : key->subKeys) doomed.push_back(std::move(sub));
    key->subKeys.clear();
  }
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

bool SplitKeyPath(std::string_view path, std::vector<std::string>* parts, size_t maxDepth) {
  parts->clear();
  if (path.empty()) return true;
  if (path.back() == '\\') path.remove_suffix(1);
  if (static_cast<size_t>(std::count(path.begin(), path.end(), '\\')) >= maxDepth) return false;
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

}  // namespace reg::detail
