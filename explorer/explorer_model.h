#pragma once
// The explorer's own picture of the open projects: every project, inside it one group per kind
// of component, inside a group its components, inside a component its members (procedures,
// property procedures, event procedures of controls). Four of the five classes are at the same
// time a record and the keyed collection of the level below.
//
// The classes have no error handler: a duplicate key in Add, a missing key in Remove or a group
// key that is not a number reaches the caller as the collection's own run-time error.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vb/collection.h"

namespace vbide {
class VBProject;
class VBComponent;
}  // namespace vbide

namespace brevanto {

// The children of one level, keyed without regard to case and kept in the order they were
// added. A parent owns its children; the references handed out are shared, so a child changed
// through one is changed in the model.
template <class Child>
class cModelChildren {
 public:
  using Pointer = std::shared_ptr<Child>;

  // The child under the key. A missing key is never an error: a new child, named from the key,
  // is added at the end and returned.
  const Pointer& item(std::string_view key) {
    if (const int32_t at = mItems.IndexOf(key); at != 0) return mItems.Item(at);
    auto child = std::make_shared<Child>();
    Child::NameFromKey(*child, key);
    return mItems.Add(std::move(child), key);
  }
  // The child under the key, or none; nothing is created.
  Pointer Find(std::string_view key) const {
    const int32_t at = mItems.IndexOf(key);
    return at == 0 ? nullptr : mItems.Item(at);
  }
  void Add(Pointer child, std::string_view key) { mItems.Add(std::move(child), key); }
  // The position (from 0) of the child under the key, -1 for none.
  int32_t IndexOf(std::string_view key) const { return mItems.IndexOf(key) - 1; }
  // The child at a position from 0, and a child added before the one at a position.
  const Pointer& At(int32_t index) const { return mItems.Item(index + 1); }
  void Insert(int32_t index, Pointer child, std::string_view key) {
    mItems.AddBefore(index + 1, std::move(child), key);
  }
  void Remove(std::string_view key) { mItems.Remove(key); }
  // The child under a key filed under another where it stands.
  void Rekey(std::string_view key, std::string_view newKey) {
    mItems.Rekey(mItems.IndexOf(key), newKey);
  }
  int32_t Count() const { return mItems.Count(); }
  void Clear() { mItems.Clear(); }
  // The children as they stand now, in order: a caller may remove children while it walks them.
  std::vector<Pointer> NewEnum() const {
    std::vector<Pointer> children;
    children.reserve(static_cast<size_t>(mItems.Count()));
    for (const auto& entry : mItems) children.push_back(entry.value);
    return children;
  }

  // A walk without a copy, for loops that change nothing.
  class Iterator {
   public:
    using Inner = typename vb::Collection<Pointer>::const_iterator;
    explicit Iterator(Inner inner) : mInner(inner) {}
    const Pointer& operator*() const { return mInner->value; }
    Iterator& operator++() {
      ++mInner;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return mInner != other.mInner; }

   private:
    Inner mInner;
  };
  Iterator begin() const { return Iterator(mItems.begin()); }
  Iterator end() const { return Iterator(mItems.end()); }

 private:
  vb::Collection<Pointer> mItems;
};

// One member: a procedure, one property procedure, or an event procedure of a control.
class cNameProcedures {
 public:
  int16_t vbext() const { return mVbext; }
  void vbext(int16_t value) { mVbext = value; }
  int32_t ProcCountLines() const { return mProcCountLines; }
  void ProcCountLines(int32_t value) { mProcCountLines = value; }
  int32_t ProcBodyLine() const { return mProcBodyLine; }
  void ProcBodyLine(int32_t value) { mProcBodyLine = value; }
  int32_t ProcStartLine() const { return mProcStartLine; }
  void ProcStartLine(int32_t value) { mProcStartLine = value; }
  const std::string& NameAndType() const { return mNameAndType; }
  void NameAndType(std::string value) { mNameAndType = std::move(value); }
  const std::string& Name() const { return mName; }
  void Name(std::string value) { mName = std::move(value); }

  static void NameFromKey(cNameProcedures& member, std::string_view key) {
    member.mNameAndType = key;
  }

 private:
  std::string mName;
  std::string mNameAndType;
  int16_t mVbext = 0;
  int32_t mProcStartLine = 0;
  int32_t mProcBodyLine = 0;
  int32_t mProcCountLines = 0;
};

// One component, and its members keyed by NameAndType.
class cComponentes : public cModelChildren<cNameProcedures> {
 public:
  int32_t CountOfDeclarationLines() const { return mCountOfDeclarationLines; }
  void CountOfDeclarationLines(int32_t value) { mCountOfDeclarationLines = value; }
  int32_t CountOfLines() const { return mCountOfLines; }
  void CountOfLines(int32_t value) { mCountOfLines = value; }
  const std::string& Name() const { return mName; }
  void Name(std::string value) { mName = std::move(value); }
  // The IDE component the record was read from; none once the IDE let go of it.
  std::shared_ptr<vbide::VBComponent> Ide() const { return mIde.lock(); }
  void Ide(const std::shared_ptr<vbide::VBComponent>& value) { mIde = value; }

  static void NameFromKey(cComponentes& component, std::string_view key) { component.mName = key; }

 private:
  std::string mName;
  std::weak_ptr<vbide::VBComponent> mIde;
  int32_t mCountOfLines = 0;
  int32_t mCountOfDeclarationLines = 0;
};

// One group: the components of one IDE component type, keyed by name.
class cTypeComponentes : public cModelChildren<cComponentes> {
 public:
  int32_t TypeExtendProject() const { return mTypeExtendProject; }
  void TypeExtendProject(int32_t value) { mTypeExtendProject = value; }
  int32_t TypeComponent() const { return mTypeComponent; }
  void TypeComponent(int32_t value) { mTypeComponent = value; }

  // The key is the type number as decimal text; a key that is no number is a type mismatch.
  static void NameFromKey(cTypeComponentes& group, std::string_view key);

 private:
  int32_t mTypeComponent = 0;
  int32_t mTypeExtendProject = 0;
};

// One project, and its groups keyed by the type number written as decimal text. Its key in the
// model is its display name; a project that shares its display name with a project before it in
// the IDE's order has that name followed by "#" and its number among them (2, 3 ...), so that
// each open project is a record of its own. The record knows the IDE project it stands for.
class cProjectes : public cModelChildren<cTypeComponentes> {
 public:
  using cModelChildren<cTypeComponentes>::item;
  // The group of a type number: the same group as its decimal text.
  const Pointer& item(int32_t typeNumber) { return item(std::to_string(typeNumber)); }

  int32_t IcoProject() const { return mIcoProject; }
  void IcoProject(int32_t value) { mIcoProject = value; }
  const std::string& FullFileName() const { return mFullFileName; }
  void FullFileName(std::string value) { mFullFileName = std::move(value); }
  const std::string& VBProjectName() const { return mVBProjectName; }
  void VBProjectName(std::string value) { mVBProjectName = std::move(value); }
  const std::string& Name() const { return mName; }
  void Name(std::string value) { mName = std::move(value); }
  int16_t Protection() const { return mProtection; }
  void Protection(int16_t value) { mProtection = value; }
  const std::string& Key() const { return mKey; }
  void Key(std::string value) { mKey = std::move(value); }
  // The IDE project the record was read from; none once the IDE let go of it.
  std::shared_ptr<vbide::VBProject> Ide() const { return mIde.lock(); }
  void Ide(const std::shared_ptr<vbide::VBProject>& value) { mIde = value; }

  static void NameFromKey(cProjectes& project, std::string_view key) {
    project.mName = key;
    project.mKey = key;
  }

 private:
  int16_t mProtection = 0;
  std::string mKey;
  std::weak_ptr<vbide::VBProject> mIde;
  std::string mName;
  std::string mVBProjectName;
  std::string mFullFileName;
  int32_t mIcoProject = 0;
};

// Every project, keyed by its display name.
class cProjecteses : public cModelChildren<cProjectes> {};

}  // namespace brevanto
