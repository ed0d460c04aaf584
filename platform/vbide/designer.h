#pragma once
// The designer of a form, MDI form, user control, property page, user document or ActiveX
// designer, and its controls. Each control keeps the lines of its Begin … End block in the file;
// what was not changed is written back as it was read (property groups BeginProperty …
// EndProperty and references into the companion file such as "Form1.frx":0000 included).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vb/variant.h"

namespace vbide {

class VBComponent;
class VBForm;
class VBControl;

// How deep the IDE nests controls in containers: a control placed on the designer itself is at
// level 1. A file whose controls nest deeper is refused.
inline constexpr int kMostNestedControls = 25;

// One line of a designer block, decoded to UTF-8, with its line break.
struct BlockLine {
  std::string text;
  std::string eol;
};

// The file a line of a designer block refers to, in the companion file: "Pics.frx" in
// `Icon = "Pics.frx":0000`, in `Caption = $"Pics.frx":0000` (a text kept there) and in
// `Icon = Pics.frx:0000`, which VB reads too; empty for a line that refers to none. `at` gets the
// offset of the name in the line.
std::string_view CompanionReferenceOf(std::string_view line, size_t* at = nullptr);
// Adds the file `line` refers to, in the companion file, when its name ends in `ext` and no other
// spelling of it is in `references` already: over the lines of a designer block, the companion
// files it refers to, each once, in the order of their first reference.
void AddCompanionReference(std::vector<std::string>& references, std::string_view line,
                           std::string_view ext);

// A property of a control: the "Name" (from the Begin line), "Index" of a control array and
// every "Key = Value" line of the control's block.
class Property {
 public:
  std::string Name() const { return mName; }
  // A quoted text gives a String, a number a Long or Double (a trailing comment such as 'True
  // ignored); anything else (references into the companion file, odd forms) the text as written.
  vb::Variant Value() const;
  // "Name" renames the control (the IDE's name check; error 380 for an invalid or duplicate
  // name, but an element of a control array joins an array of the name whose elements have
  // other indexes); other values are written back in the form the file uses.
  void SetValue(const vb::Variant& value);

 private:
  friend class VBControl;
  friend class VBForm;
  Property(VBControl* control, std::string name, int32_t line);
  VBControl* mControl;
  std::string mName;
  // Offset of its line in the control's block; kNameLine for "Name", and kUnwrittenLine less
  // its position among them for a property the file leaves out at its default.
  int32_t mLine;
  static constexpr int32_t kNameLine = -1;
  static constexpr int32_t kUnwrittenLine = -2;
};

class Properties {
 public:
  int32_t Count() const { return static_cast<int32_t>(mItems.size()); }
  // By name without regard to case (error 5 when the control has no such property) or by
  // position from 1 (error 9).
  Property& Item(std::string_view name);
  Property& Item(int32_t position);
  auto begin() { return mItems.begin(); }
  auto end() { return mItems.end(); }

 private:
  friend class VBControl;
  std::vector<Property> mItems;
};

class VBControl : public std::enable_shared_from_this<VBControl> {
 public:
  // The class without its library ("CommandButton" for VB.CommandButton).
  std::string ClassName() const;
  // As in the file: "VB.CommandButton", "MSComctlLib.TreeView".
  const std::string& ProgId() const { return mProgId; }
  std::string Name() const { return mName; }
  int32_t Index() const;  // -1 outside a control array
  vbide::Properties& Properties();
  VBForm* Designer() const { return mDesigner; }
  VBControl* Container() const { return mContainer; }

 private:
  friend class VBForm;
  friend class Property;
  friend class VBControls;

  std::string ValueText(int32_t line) const;
  void SetValueText(int32_t line, const std::string& text);
  int32_t AddPropertyLine(const std::string& name, const std::string& text);
  void Rename(const std::string& newName);
  // Whether an element of a control array may take the name of another array: every control
  // of that name is an element of this one's class, and none has this one's Index.
  bool JoinsArray(std::string_view name) const;
  void ReadProperties();

  VBForm* mDesigner = nullptr;
  VBControl* mContainer = nullptr;  // nullptr on the designer itself
  std::string mProgId;
  std::string mName;
  std::string mBeginIndent;
  std::string mBeginTail;  // what followed the name on the Begin line (the IDE writes a blank)
  std::string mBeginEol;
  std::string mBeginOriginal;  // the Begin line as read, written back while the name stands
  std::string mOriginalName;
  // The block between Begin and End: property lines, property groups, and the controls inside.
  struct BodyItem {
    BlockLine line;
    std::shared_ptr<VBControl> child;  // set for a control's place; the line is then unused
    bool inGroup = false;              // a line of a BeginProperty … EndProperty group
  };
  std::vector<BodyItem> mBody;
  BlockLine mEnd;
  // Properties of a newly placed control that the file leaves out at their default: the name
  // and the value as the file would write it. Writing one puts its line into the block.
  std::vector<std::pair<std::string, std::string>> mUnwritten;
  vbide::Properties mProperties;
  bool mPropertiesRead = false;
};

class VBControls {
 public:
  int32_t Count() const { return static_cast<int32_t>(mItems.size()); }
  // By position from 1 (error 9) or by name without regard to case (error 9 when missing).
  std::shared_ptr<VBControl> Item(int32_t position) const;
  std::shared_ptr<VBControl> Item(std::string_view name) const;
  // Places a new control of a class of the toolbox (progId such as "VB.CommandButton" or
  // "CommandButton", "MSComctlLib.TreeView") on the designer or in a container control, named
  // after its class with the next free number, and raises ItemAdded. A control of a component
  // library puts the library's Object line into the form and the project where they lack it.
  // Error 711 for a class the toolbox does not have, 5 in a container nested as deep as the IDE
  // allows.
  std::shared_ptr<VBControl> Add(std::string_view progId, VBControl* container = nullptr);
  // Removes the control and the controls inside it; raises ItemRemoved for each.
  void Remove(const std::shared_ptr<VBControl>& control);
  auto begin() const { return mItems.begin(); }
  auto end() const { return mItems.end(); }

 private:
  friend class VBForm;
  VBForm* mDesigner = nullptr;
  std::vector<std::shared_ptr<VBControl>> mItems;  // every control, in file order
};

// The designer object of a component (VBComponent.Designer).
class VBForm {
 public:
  explicit VBForm(VBComponent* parent);
  VBForm(const VBForm&) = delete;
  VBForm& operator=(const VBForm&) = delete;

  vbide::VBControls& VBControls() { return mControls; }
  // The designer's own object (the form, user control …) with its properties.
  VBControl& Root() { return *mRoot; }
  std::shared_ptr<VBComponent> Parent() const;

  // -- For the component files --------------------------------------------------------------
  // Reads the Begin … End block (its lines, first to last, the first being line `firstLine` of
  // its file); error 5 for a block that does not close or whose controls nest deeper than
  // kMostNestedControls, its description beginning with the line ("line 30: ...").
  void Load(std::vector<BlockLine> lines, int32_t firstLine = 1);
  std::vector<BlockLine> Serialize() const;
  bool Dirty() const { return mDirty; }
  void ClearDirty() { mDirty = false; }
  void Detach() { mParent = nullptr; }
  // Renames the designer object itself (the component's name).
  void RenameRoot(const std::string& newName);

 private:
  friend class VBControl;
  friend class Property;
  friend class VBControls;
  void Changed();
  // A control was renamed: the properties of the other controls that name it (a bound control's
  // DataSource, an image list, an UpDown's buddy, the controls of an SSTab's tab) follow its new
  // name, as the IDE writes them from the live controls.
  void FollowLinks(const VBControl& renamed, const std::string& oldName);
  bool NameInUse(std::string_view name, const VBControl* except) const;
  void Collect(const std::shared_ptr<VBControl>& control);
  void Rebuild();
  static std::shared_ptr<VBControl> ParseControl(const std::vector<BlockLine>& lines, size_t& at,
                                                 VBForm* designer, VBControl* container, int level,
                                                 int32_t firstLine);
  static void Emit(const VBControl& control, std::vector<BlockLine>& out);

  VBComponent* mParent;
  std::shared_ptr<VBControl> mRoot;
  vbide::VBControls mControls;
  bool mDirty = false;
};

}  // namespace vbide
