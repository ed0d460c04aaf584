#pragma once
// The registry's keys and values in memory. Internal to the registry.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reg::detail {

// How deep the registry's tree may grow below a root, as on Windows. A path deeper than this is
// refused, so that no file and no caller can make a tree that some program cannot walk.
inline constexpr size_t kMaxKeyDepth = 512;

// Names are looked up by their folded form (vb::FoldCase), and keep the spelling they were
// created with.
struct Value {
  std::string name;
  std::string folded;
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
};

struct Key {
  std::string name;
  std::vector<Value> values;                            // in the order they were first written
  std::map<std::string, std::unique_ptr<Key>> subKeys;  // by folded name

  Key() = default;
  Key(Key&&) = default;
  Key& operator=(Key&&) = default;
  // Takes the tree below apart level by level rather than by recursion, whatever its depth.
  ~Key();

  Key* FindSubKey(std::string_view name) const;
  Key* AddSubKey(std::string_view name);  // the existing one when there is one
  Value* FindValue(std::string_view name);
  // Sets a value, keeping its place when it exists.
  void SetValue(std::string_view name, std::uint32_t type, std::vector<std::uint8_t> data);
  bool DeleteValue(std::string_view name);
};

// The stored roots, in the order they are written.
inline constexpr int kRootCount = 3;
inline constexpr std::string_view kRootNames[kRootCount] = {"HKEY_LOCAL_MACHINE",
                                                            "HKEY_CURRENT_USER", "HKEY_USERS"};

struct Hive {
  Key roots[kRootCount];
  Hive();
};

// Index into Hive::roots for a root name as written in the file (HKEY_CLASSES_ROOT included);
// `prefix` receives the path below that root the name stands for.
std::optional<int> RootIndex(std::string_view name, std::vector<std::string>* prefix);

// Splits "a\b\c" into its names. A single trailing separator is allowed; an empty name inside
// the path (leading or doubled separators) or a control character makes the path invalid, and
// so does a path of more than `maxDepth` names.
bool SplitKeyPath(std::string_view path, std::vector<std::string>* parts,
                  size_t maxDepth = kMaxKeyDepth);

}  // namespace reg::detail
