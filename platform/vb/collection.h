#pragma once
// The keyed collection of VB: keys compared without regard to case, insertion order kept,
// positions from 1, error 457 for a duplicate key and error 5 for a missing key (9 for a
// position out of range).

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/vb/error.h"
#include "platform/vb/strings.h"

namespace vb {

// Keys are filed folded (FoldCase); lookups with any spelling of a key find it without building the
// folded text first.
struct NoCaseHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return HashNoCase(s); }
};
struct NoCaseEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return EqualsNoCase(a, b); }
};

template <typename T>
class Collection {
 public:
  // Iteration yields entries (key as added, and value) in insertion order.
  struct Entry {
    std::string key;
    T value;
  };
  using iterator = typename std::vector<Entry>::iterator;
  using const_iterator = typename std::vector<Entry>::const_iterator;

  int32_t Count() const noexcept { return static_cast<int32_t>(mItems.size()); }
  bool Empty() const noexcept { return mItems.empty(); }

  // Add at the end (or before a 1-based position); an empty key adds an unkeyed item.
  T& Add(T item, std::string_view key = {});
  T& AddBefore(int32_t position, T item, std::string_view key = {});

  bool Contains(std::string_view key) const { return mIndex.find(key) != mIndex.end(); }
  T& Item(std::string_view key);
  const T& Item(std::string_view key) const;
  T& Item(int32_t position);
  const T& Item(int32_t position) const;
  // The key an item was added with ("" for an unkeyed one).
  const std::string& KeyAt(int32_t position) const;
  // 1-based position of a key, 0 when absent.
  int32_t IndexOf(std::string_view key) const;

  void Remove(std::string_view key);
  void Remove(int32_t position);
  // The item at a position filed under another key where it stands (error 457 when another item
  // has that key); nothing else moves.
  void Rekey(int32_t position, std::string_view key);
  void Clear() noexcept {
    mItems.clear();
    mIndex.clear();
  }

  auto begin() { return mItems.begin(); }
  auto end() { return mItems.end(); }
  auto begin() const { return mItems.begin(); }
  auto end() const { return mItems.end(); }

 private:
  void Reindex(size_t from);
  std::vector<Entry> mItems;
  std::unordered_map<std::string, size_t, NoCaseHash, NoCaseEqual> mIndex;  // folded key -> offset
};

// The collection that creates a missing entry (default-constructed) when Item is asked for a key
// that it does not hold.
template <typename T>
class AutoCollection : public Collection<T> {
 public:
  T& Item(std::string_view key) {
    if (!this->Contains(key)) return this->Add(T{}, key);
    return Collection<T>::Item(key);
  }
  using Collection<T>::Item;
};

// ---------------------------------------------------------------------------------------------

template <typename T>
T& Collection<T>::Add(T item, std::string_view key) {
  return AddBefore(Count() + 1, std::move(item), key);
}

template <typename T>
T& Collection<T>::AddBefore(int32_t position, T item, std::string_view key) {
  if (position < 1 || position > Count() + 1) Raise(err::kSubscriptOutOfRange);
  std::string folded;
  if (!key.empty()) {
    folded = FoldCase(key);
    if (mIndex.find(folded) != mIndex.end()) Raise(err::kKeyAlreadyAssociated);
  }
  size_t at = static_cast<size_t>(position - 1);
  mItems.insert(mItems.begin() + static_cast<std::ptrdiff_t>(at),
                Entry{std::string(key), std::move(item)});
  if (!key.empty()) mIndex.emplace(std::move(folded), at);
  Reindex(at + 1);
  return mItems[at].value;
}

template <typename T>
T& Collection<T>::Item(std::string_view key) {
  auto it = mIndex.find(key);
  if (it == mIndex.end()) Raise(err::kInvalidProcedureCall);
  return mItems[it->second].value;
}

template <typename T>
const T& Collection<T>::Item(std::string_view key) const {
  auto it = mIndex.find(key);
  if (it == mIndex.end()) Raise(err::kInvalidProcedureCall);
  return mItems[it->second].value;
}

template <typename T>
T& Collection<T>::Item(int32_t position) {
  if (position < 1 || position > Count()) Raise(err::kSubscriptOutOfRange);
  return mItems[static_cast<size_t>(position - 1)].value;
}

template <typename T>
const T& Collection<T>::Item(int32_t position) const {
  if (position < 1 || position > Count()) Raise(err::kSubscriptOutOfRange);
  return mItems[static_cast<size_t>(position - 1)].value;
}

template <typename T>
const std::string& Collection<T>::KeyAt(int32_t position) const {
  if (position < 1 || position > Count()) Raise(err::kSubscriptOutOfRange);
  return mItems[static_cast<size_t>(position - 1)].key;
}

template <typename T>
int32_t Collection<T>::IndexOf(std::string_view key) const {
  auto it = mIndex.find(key);
  return it == mIndex.end() ? 0 : static_cast<int32_t>(it->second + 1);
}

template <typename T>
void Collection<T>::Remove(std::string_view key) {
  auto it = mIndex.find(key);
  if (it == mIndex.end()) Raise(err::kInvalidProcedureCall);
  Remove(static_cast<int32_t>(it->second + 1));
}

template <typename T>
void Collection<T>::Remove(int32_t position) {
  if (position < 1 || position > Count()) Raise(err::kSubscriptOutOfRange);
  size_t at = static_cast<size_t>(position - 1);
  if (!mItems[at].key.empty()) mIndex.erase(mIndex.find(mItems[at].key));
  mItems.erase(mItems.begin() + static_cast<std::ptrdiff_t>(at));
  Reindex(at);
}

template <typename T>
void Collection<T>::Rekey(int32_t position, std::string_view key) {
  if (position < 1 || position > Count()) Raise(err::kSubscriptOutOfRange);
  const size_t at = static_cast<size_t>(position - 1);
  std::string folded;
  if (!key.empty()) {
    folded = FoldCase(key);
    auto other = mIndex.find(folded);
    if (other != mIndex.end() && other->second != at) Raise(err::kKeyAlreadyAssociated);
  }
  if (!mItems[at].key.empty()) mIndex.erase(mIndex.find(mItems[at].key));
  mItems[at].key = std::string(key);
  if (!key.empty()) mIndex.emplace(std::move(folded), at);
}

template <typename T>
void Collection<T>::Reindex(size_t from) {
  for (size_t i = from; i < mItems.size(); ++i)
    if (!mItems[i].key.empty()) mIndex.find(mItems[i].key)->second = i;
}

}  // namespace vb
