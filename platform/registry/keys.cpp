/*
 * Keeps the registry tree in memory: each key holds its values in a vector and its sub-keys in a
 * map, both matched by the name's folded form, so lookups ignore spelling while the first spelling
 * is kept. A Hive starts with the three stored roots and a classes key under the first one.
 * RootIndex maps a root name from a file onto those roots, and SplitKeyPath checks and splits the
 * path below it.
 */
#include "platform/registry/keys.h"

#include "platform/vb/text.h"

#include <algorithm>
#include <cstring>

namespace reg::detail {

Key::~Key() {
  // Each key's sub-keys are moved onto one list before it goes, so no destructor runs below
  // another.
  std::vector<std::unique_ptr<Key>> doomed;
  for (auto& [folded, sub] : subKeys) doomed.push_back(std::move(sub));
  subKeys.clear();
  // Each popped key has its children moved onto the list before it is destroyed, so its own
  // destructor meets an empty map and the loop, not the call stack, carries the tree's depth.
  while (!doomed.empty()) {
    std::unique_ptr<Key> key = std::move(doomed.back());
    doomed.pop_back();
    for (auto& [folded, sub] : key->subKeys) doomed.push_back(std::move(sub));
    key->subKeys.clear();
  }
}

Key* Key::FindSubKey(std::string_view n) const {
  auto it = subKeys.find(vb::FoldCase(n));
  return it == subKeys.end() ? nullptr : it->second.get();
}

Key* Key::AddSubKey(std::string_view n) {
  // operator[] makes an empty slot for a new folded name, which is then filled; a later call with
  // another spelling returns the same key and keeps the first name.
  auto& slot = subKeys[vb::FoldCase(n)];
  if (!slot) {
    slot = std::make_unique<Key>();
    slot->name = std::string(n);
  }
  return slot.get();
}

Value* Key::FindValue(std::string_view n) {
  std::string folded = vb::FoldCase(n);
  for (Value& v : values)
    if (v.folded == folded) return &v;
  return nullptr;
}

// An existing value keeps its first spelling; only its type and data are replaced.
void Key::SetValue(std::string_view n, std::uint32_t type, std::vector<std::uint8_t> data) {
  Value* v = FindValue(n);
  if (!v) {
    v = &values.emplace_back();
    v->name = std::string(n);
    v->folded = vb::FoldCase(n);
  }
  v->type = type;
  v->data = std::move(data);
}

bool Key::DeleteValue(std::string_view n) {
  std::string folded = vb::FoldCase(n);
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
  std::string folded = vb::FoldCase(name);
  for (int i = 0; i < kRootCount; ++i)
    if (folded == vb::FoldCase(kRootNames[i])) return i;
  // The classes root is not stored on its own: it becomes root 0 with SOFTWARE\Classes as its
  // prefix, the key every Hive is built with.
  if (folded == "hkey_classes_root") {
    *prefix = {"SOFTWARE", "Classes"};
    return 0;
  }
  return std::nullopt;
}

bool SplitKeyPath(std::string_view path, std::vector<std::string>* parts, size_t maxDepth) {
  parts->clear();
  if (path.empty()) return true;
  // Only one trailing separator is dropped: with two, the last name is empty and is refused below.
  if (path.back() == '\\') path.remove_suffix(1);
  // n separators mean n+1 names, so with maxDepth 512 a path with 512 separators (513 names) is
  // refused before any name is copied.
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
