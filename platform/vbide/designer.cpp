#include "platform/vbide/designer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/vbide/component.h"
#include "platform/vbide/events.h"
#include "platform/vbide/project.h"
#include "platform/vbide/project_file.h"
#include "platform/vbide/source_words.h"
#include "platform/vbide/toolbox.h"
#include "platform/vbide/vbe.h"

namespace vbide {

namespace {

constexpr const char* kSource = "VBControl";

using source_words::EqualsWord;
using source_words::IsBlank;
using source_words::Lower;
using source_words::StartsWithWord;
using source_words::Trim;

// "Key = Value": the key, and where the value starts in the line (npos for no property line).
std::string_view PropertyKey(std::string_view line, size_t& valueAt) {
  valueAt = std::string_view::npos;
  auto eq = line.find('=');
  if (eq == std::string_view::npos) return {};
  auto key = Trim(line.substr(0, eq));
  if (key.empty()) return {};
  size_t v = eq + 1;
  while (v < line.size() && IsBlank(line[v])) ++v;
  valueAt = v;
  return key;
}

std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The properties whose value names another control of the designer by its name, as the IDE
// writes them from the live controls: the data source a control is bound to, the image lists of
// tree views, list views, toolbars, tab strips and image combos, an UpDown's buddy, and the
// controls on each tab of an SSTab. "()" stands for an index: Tab(0).Control(3).
constexpr std::string_view kControlLinks[] = {
    "DataSource",   "ImageList",         "Icons",        "SmallIcons",     "ColumnHeaderIcons",
    "HotImageList", "DisabledImageList", "BuddyControl", "Tab().Control()"};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Whether a property's key is written as the pattern, without regard to case: "()" of the
// pattern stands for "(", digits and ")".
bool KeyMatches(std::string_view key, std::string_view pattern) {
  size_t k = 0;
  for (size_t p = 0; p < pattern.size(); ++p) {
    if (pattern.compare(p, 2, "()") == 0) {
      if (k >= key.size() || key[k] != '(') return false;
      size_t close = k + 1;
      while (close < key.size() && IsDigit(key[close])) ++close;
      if (close == k + 1 || close >= key.size() || key[close] != ')') return false;
      k = close + 1;
      ++p;
      continue;
    }
    if (k >= key.size() || Lower(key[k]) != Lower(pattern[p])) return false;
    ++k;
  }
  return k == key.size();
}

bool NamesAControl(std::string_view key) {
  return std::any_of(std::begin(kControlLinks), std::end(kControlLinks),
                     [&](std::string_view pattern) { return KeyMatches(key, pattern); });
}

// A control as such a property names it: "Text1", or "txtField(4)" for an element of a control
// array, with its index as written.
struct ControlLink {
  std::string_view name;
  std::string_view index;  // empty when none is given
};

ControlLink ReadLink(std::string_view value) {
  const size_t open = value.find('(');
  if (open == std::string_view::npos || open == 0 || value.back() != ')') return {value, {}};
  const std::string_view index = value.substr(open + 1, value.size() - open - 2);
  if (index.empty() || !std::all_of(index.begin(), index.end(), IsDigit)) return {value, {}};
  return {value.substr(0, open), index};
}

std::string ValueToText(const vb::Variant& value) {
  switch (value.Type()) {
    case vb::VarType::Boolean:
      return value.GetBoolean() ? "-1  'True" : "0   'False";
    case vb::VarType::Integer:
    case vb::VarType::Long:
      return std::to_string(value.ToLong());
    case vb::VarType::Double: {
      double d = value.GetDouble();
      if (std::floor(d) == d && std::fabs(d) < 1e15) return fmt::format("{:.0f}", d);
      return fmt::format("{}", d);
    }
    default:
      return Quote(value.ToString());
  }
}

vbide::Events* EventsOf(const VBForm* designer) {
  auto component = designer ? designer->Parent() : nullptr;
  auto project = component ? component->Project() : nullptr;
  auto vbe = project ? project->VBEPointer() : nullptr;
  return vbe ? &vbe->Events() : nullptr;
}

// The names the IDE gives a control of a class when it is placed.
std::string DefaultStem(std::string_view className) {
  static const std::pair<const char*, const char*> kStems[] = {
      {"CommandButton", "Command"}, {"TextBox", "Text"},       {"ListBox", "List"},
      {"ComboBox", "Combo"},        {"CheckBox", "Check"},     {"OptionButton", "Option"},
      {"PictureBox", "Picture"},    {"HScrollBar", "HScroll"}, {"VScrollBar", "VScroll"},
      {"DriveListBox", "Drive"},    {"DirListBox", "Dir"},     {"FileListBox", "File"}};
  for (auto& [cls, stem] : kStems)
    if (vb::EqualsNoCase(className, cls)) return stem;
  return std::string(className);
}

// A property a control of a class has as the IDE places it: its value as the file writes it,
// the quoted name of the control when none is given.
struct DefaultProperty {
  const char* name;
  const char* value = nullptr;
};
struct NewControlDefaults {
  std::vector<DefaultProperty> written;
  // Properties the IDE shows but leaves out of the file at their default.
  std::vector<DefaultProperty> unwritten;
};

std::string DefaultValue(const DefaultProperty& property, const std::string& controlName) {
  return property.value ? std::string(property.value) : Quote(controlName);
}

// The properties of a newly placed control of the classes the naming knows, in the order the
// IDE writes them; any other class gets its place and size alone.
const NewControlDefaults& DefaultsOf(std::string_view className) {
  using P = DefaultProperty;
  static const std::vector<P> kPlace = {
      {"Height", "495"}, {"Left", "120"}, {"Top", "120"}, {"Width", "1215"}};
  auto with = [](std::vector<P> first, const std::vector<P>& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
  };
  static const std::pair<const char*, NewControlDefaults> kClasses[] = {
      {"CheckBox", {with({{"Caption"}}, kPlace), {}}},
      {"ComboBox", {with({{"Text"}}, kPlace), {}}},
      {"CommandButton", {with({{"Caption"}}, kPlace), {}}},
      {"Data",
       {{{"Caption"},
         {"Connect", "\"Access\""},
         {"DatabaseName", "\"\""},
         {"DefaultCursorType", "0  'DefaultCursor"},
         {"DefaultType", "2  'UseODBC"},
         {"Exclusive", "0   'False"},
         {"Height", "345"},
         {"Left", "120"},
         {"Options", "0"},
         {"ReadOnly", "0   'False"},
         {"RecordsetType", "1  'Dynaset"},
         {"RecordSource", "\"\""},
         {"Top", "120"},
         {"Width", "1140"}},
        {}}},
      {"DirListBox", {kPlace, {}}},
      {"DriveListBox", {kPlace, {}}},
      {"FileListBox", {kPlace, {}}},
      {"Frame", {with({{"Caption"}}, kPlace), {}}},
      {"HScrollBar", {kPlace, {}}},
      {"Image", {kPlace, {}}},
      {"Label", {with({{"Caption"}}, kPlace), {}}},
      {"Line", {{{"X1", "120"}, {"X2", "1335"}, {"Y1", "120"}, {"Y2", "120"}}, {}}},
      {"ListBox", {kPlace, {}}},
      {"OLE", {kPlace, {}}},
      {"OptionButton", {with({{"Caption"}}, kPlace), {}}},
      {"PictureBox", {kPlace, {}}},
      {"Shape", {kPlace, {}}},
      {"TextBox", {with({{"Text"}}, kPlace), {}}},
      {"Timer", {{{"Left", "120"}, {"Top", "120"}}, {}}},
      {"VScrollBar", {kPlace, {}}},
      // The rich-text box keeps its text in the companion file; the masked edit box writes it
      // only once it is not empty.
      {"RichTextBox",
       {with(kPlace, {{"_ExtentX", "2143"}, {"_ExtentY", "873"}, {"_Version", "393217"}}),
        {{"Text"}}}},
      {"TreeView",
       {with(kPlace, {{"_ExtentX", "2143"},
                      {"_ExtentY", "873"},
                      {"_Version", "393217"},
                      {"Style", "7"},
                      {"Appearance", "1"}}),
        {}}},
      {"MaskEdBox",
       {with(kPlace, {{"_ExtentX", "2143"},
                      {"_ExtentY", "873"},
                      {"_Version", "393216"},
                      {"PromptChar", "\"_\""}}),
        {{"Text", "\"\""}}}},
  };
  static const NewControlDefaults kOther = {kPlace, {}};
  for (const auto& [cls, defaults] : kClasses)
    if (vb::EqualsNoCase(className, cls)) return defaults;
  return kOther;
}

}  // namespace

// --- Property --------------------------------------------------------------------------------

Property::Property(VBControl* control, std::string name, int32_t line)
    : mControl(control), mName(std::move(name)), mLine(line) {}

namespace {

// A value as the file writes it: a quoted text gives a String, a number a Long or Double.
vb::Variant ValueOfText(const std::string& raw) {
  std::string_view s = raw;
  if (!s.empty() && s.front() == '"') {
    std::string text;
    size_t i = 1;
    for (; i < s.size(); ++i) {
      if (s[i] == '"') {
        if (i + 1 < s.size() && s[i + 1] == '"') {
          text += '"';
          ++i;
          continue;
        }
        break;
      }
      text += s[i];
    }
    // "Form1.frx":0000 points into the companion file; it stays as written.
    auto rest = Trim(s.substr(std::min(i + 1, s.size())));
    if (!rest.empty() && rest.front() == ':') return vb::Variant(raw);
    return vb::Variant(std::move(text));
  }
  auto number = s.substr(0, s.find_first_of(" \t'"));
  if (number.size() > 2 && (number[0] == '&') && Lower(number[1]) == 'h') {
    auto hex = number.substr(2);
    if (!hex.empty() && hex.back() == '&') hex.remove_suffix(1);
    uint32_t v = 0;
    auto [p, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
    if (ec == std::errc() && p == hex.data() + hex.size())
      return vb::Variant(static_cast<int32_t>(v));
  }
  if (!number.empty()) {
    int32_t l = 0;
    auto [p, ec] = std::from_chars(number.data(), number.data() + number.size(), l);
    if (ec == std::errc() && p == number.data() + number.size()) return vb::Variant(l);
    double d = 0;
    auto [p2, ec2] = std::from_chars(number.data(), number.data() + number.size(), d);
    if (ec2 == std::errc() && p2 == number.data() + number.size()) return vb::Variant(d);
  }
  return vb::Variant(raw);
}

}  // namespace

std::string_view CompanionReferenceOf(std::string_view line, size_t* at) {
  size_t valueAt;
  if (PropertyKey(line, valueAt).empty() || valueAt >= line.size()) return {};
  // A multi-line Caption or Text, or a List, is kept in the companion as a text: $"Form1.frx":0000.
  if (line[valueAt] == '$') ++valueAt;
  if (valueAt >= line.size()) return {};
  auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  size_t start = valueAt;
  size_t end = std::string_view::npos;
  if (line[valueAt] == '"') {
    // A file name holds no quote: the first one ends it, and a colon and a hexadecimal offset
    // follow.
    start = valueAt + 1;
    end = line.find('"', start);
    if (end == std::string_view::npos || end + 2 >= line.size() || line[end + 1] != ':' ||
        !isHex(line[end + 2]))
      return {};
  } else {
    // VB reads the name without quotes too (Icon = res\Pics.frx:0000): it runs to the colon that
    // the offset alone follows, up to a blank or a comment ("C:\x.frx" has a colon of its own).
    for (size_t colon = line.find(':', start); colon != std::string_view::npos;
         colon = line.find(':', colon + 1)) {
      size_t digits = colon + 1;
      while (digits < line.size() && isHex(line[digits])) ++digits;
      if (digits > colon + 1 &&
          (digits == line.size() || IsBlank(line[digits]) || line[digits] == '\'')) {
        end = colon;
        break;
      }
    }
    if (end == std::string_view::npos) return {};
  }
  const std::string_view name = line.substr(start, end - start);
  if (name.find('.') == std::string_view::npos) return {};
  if (start == valueAt && name.find_first_of("\" \t") != std::string_view::npos) return {};
  if (at) *at = start;
  return name;
}

void AddCompanionReference(std::vector<std::string>& references, std::string_view line,
                           std::string_view ext) {
  const std::string_view name = CompanionReferenceOf(line);
  if (name.size() <= ext.size() || !vb::EqualsNoCase(name.substr(name.size() - ext.size()), ext))
    return;
  if (std::none_of(references.begin(), references.end(),
                   [&](const std::string& known) { return SameReference(known, name); }))
    references.emplace_back(name);
}

vb::Variant Property::Value() const {
  if (mLine == kNameLine) return vb::Variant(mControl->Name());
  if (mLine <= kUnwrittenLine)
    return ValueOfText(mControl->mUnwritten[static_cast<size_t>(kUnwrittenLine - mLine)].second);
  return ValueOfText(mControl->ValueText(mLine));
}

void Property::SetValue(const vb::Variant& value) {
  auto* designer = mControl->Designer();
  if (auto component = designer ? designer->Parent() : nullptr) component->CheckUnlocked();
  if (mLine <= kUnwrittenLine) {
    // Set once, it is written like every other property.
    auto& unwritten = mControl->mUnwritten;
    const auto at = unwritten.begin() + (kUnwrittenLine - mLine);
    const std::string name = at->first;
    unwritten.erase(at);
    mControl->AddPropertyLine(name, ValueToText(value));
    if (designer) designer->Changed();
    return;
  }
  if (mLine == kNameLine) {
    // The designer's own name is its component's: the IDE renames the component, and tells of
    // it as a component renamed, not as a control.
    auto component = designer ? designer->Parent() : nullptr;
    if (component && &designer->Root() == mControl) {
      component->SetName(value.ToString());
      return;
    }
    mControl->Rename(value.ToString());
    return;
  }
  mControl->SetValueText(mLine, ValueToText(value));
}

Property& Properties::Item(std::string_view name) {
  for (auto& p : mItems)
    if (vb::EqualsNoCase(p.Name(), name)) return p;
  vb::Raise(vb::err::kInvalidProcedureCall, {}, kSource);
}

Property& Properties::Item(int32_t position) {
  if (position < 1 || position > Count()) vb::Raise(vb::err::kSubscriptOutOfRange, {}, kSource);
  return mItems[static_cast<size_t>(position - 1)];
}

// --- VBControl -------------------------------------------------------------------------------

std::string VBControl::ClassName() const {
  auto dot = mProgId.rfind('.');
  return dot == std::string::npos ? mProgId : mProgId.substr(dot + 1);
}

int32_t VBControl::Index() const {
  for (const auto& item : mBody) {
    if (item.child || item.inGroup) continue;
    size_t at;
    if (vb::EqualsNoCase(PropertyKey(item.line.text, at), "Index")) {
      int32_t v = -1;
      auto s = Trim(std::string_view(item.line.text).substr(at));
      std::from_chars(s.data(), s.data() + s.size(), v);
      return v;
    }
  }
  return -1;
}

vbide::Properties& VBControl::Properties() {
  ReadProperties();
  return mProperties;
}

void VBControl::ReadProperties() {
  if (mPropertiesRead) return;
  mProperties.mItems.clear();
  mProperties.mItems.push_back(vbide::Property(this, "Name", Property::kNameLine));
  for (size_t i = 0; i < mBody.size(); ++i) {
    const auto& item = mBody[i];
    if (item.child || item.inGroup) continue;
    size_t at;
    auto key = PropertyKey(item.line.text, at);
    if (!key.empty()) {
      mProperties.mItems.push_back(
          vbide::Property(this, std::string(key), static_cast<int32_t>(i)));
    }
  }
  for (size_t k = 0; k < mUnwritten.size(); ++k)
    mProperties.mItems.push_back(vbide::Property(
        this, mUnwritten[k].first, Property::kUnwrittenLine - static_cast<int32_t>(k)));
  mPropertiesRead = true;
}

std::string VBControl::ValueText(int32_t line) const {
  const auto& text = mBody[static_cast<size_t>(line)].line.text;
  size_t at;
  PropertyKey(text, at);
  return at == std::string::npos ? std::string() : text.substr(at);
}

void VBControl::SetValueText(int32_t line, const std::string& value) {
  auto& text = mBody[static_cast<size_t>(line)].line.text;
  size_t at;
  PropertyKey(text, at);
  text = text.substr(0, at) + value;
  if (mDesigner) mDesigner->Changed();
}

int32_t VBControl::AddPropertyLine(const std::string& name, const std::string& value) {
  std::string text = mBeginIndent + "   " + name;
  if (name.size() < 16) text.append(16 - name.size(), ' ');
  text += "=   " + value;
  size_t at = 0;
  while (at < mBody.size() && !mBody[at].child && !StartsWithWord(mBody[at].line.text, "begin") &&
         !StartsWithWord(mBody[at].line.text, "beginproperty"))
    ++at;
  mBody.insert(mBody.begin() + static_cast<std::ptrdiff_t>(at),
               BodyItem{BlockLine{text, mBeginEol.empty() ? "\r\n" : mBeginEol}, nullptr, false});
  mPropertiesRead = false;
  return static_cast<int32_t>(at);
}

void VBControl::Rename(const std::string& newName) {
  if (newName == mName) return;
  if (!IsValidComponentName(newName) || (mDesigner && mDesigner->NameInUse(newName, this) &&
                                         !vb::EqualsNoCase(newName, mName) && !JoinsArray(newName)))
    vb::Raise(kInvalidPropertyValue, {}, kSource);
  std::string oldName = std::exchange(mName, newName);
  if (!mDesigner) return;
  mDesigner->Changed();
  mDesigner->FollowLinks(*this, oldName);
  if (auto* events = EventsOf(mDesigner))
    events->RaiseControlRenamed(shared_from_this(), oldName, Index());
}

bool VBControl::JoinsArray(std::string_view name) const {
  const int32_t index = Index();
  if (index < 0 || !mDesigner) return false;
  for (const auto& other : mDesigner->mControls) {
    if (other.get() == this || !vb::EqualsNoCase(other->mName, name)) continue;
    // Every element of an array is of one class, and has an Index of its own.
    if (other->Index() < 0 || other->Index() == index || !vb::EqualsNoCase(other->mProgId, mProgId))
      return false;
  }
  return !(mDesigner->mRoot && vb::EqualsNoCase(mDesigner->mRoot->mName, name));
}

// --- VBControls ------------------------------------------------------------------------------

std::shared_ptr<VBControl> VBControls::Item(int32_t position) const {
  if (position < 1 || position > Count()) vb::Raise(vb::err::kSubscriptOutOfRange, {}, kSource);
  return mItems[static_cast<size_t>(position - 1)];
}

std::shared_ptr<VBControl> VBControls::Item(std::string_view name) const {
  for (const auto& c : mItems)
    if (vb::EqualsNoCase(c->Name(), name)) return c;
  vb::Raise(vb::err::kSubscriptOutOfRange, {}, kSource);
}

std::shared_ptr<VBControl> VBControls::Add(std::string_view progId, VBControl* container) {
  if (!mDesigner) vb::Raise(vb::err::kObjectVariableNotSet, {}, kSource);
  if (auto component = mDesigner->Parent()) component->CheckUnlocked();
  if (progId.empty()) vb::Raise(vb::err::kInvalidProcedureCall, {}, kSource);
  const ToolboxClass* toolboxClass = FindToolboxClass(progId);
  if (!toolboxClass)
    vb::Raise(kInvalidClassString,
              fmt::format("Invalid class string. Looking for object with ProgID: {}",
                          progId.find('.') == std::string_view::npos ? "VB." + std::string(progId)
                                                                     : std::string(progId)),
              kSource);
  VBControl* parent = container ? container : mDesigner->mRoot.get();
  if (parent->mDesigner != mDesigner) vb::Raise(vb::err::kInvalidProcedureCall, {}, kSource);
  int level = 1;
  for (const VBControl* c = parent; c->mContainer; c = c->mContainer) ++level;
  if (level > kMostNestedControls)
    vb::Raise(vb::err::kInvalidProcedureCall,
              fmt::format("Controls nest at most {} levels deep", kMostNestedControls), kSource);

  auto control = std::make_shared<VBControl>();
  control->mDesigner = mDesigner;
  control->mContainer = parent;
  control->mProgId = std::string(toolboxClass->progId);
  std::string stem = DefaultStem(control->ClassName());
  for (int n = 1;; ++n) {
    std::string candidate = stem + std::to_string(n);
    if (!mDesigner->NameInUse(candidate, nullptr)) {
      control->mName = candidate;
      break;
    }
  }
  control->mBeginIndent = parent->mBeginIndent + "   ";
  control->mBeginTail = ' ';
  control->mBeginEol = parent->mBeginEol.empty() ? "\r\n" : parent->mBeginEol;
  control->mEnd = {control->mBeginIndent + "End", control->mBeginEol};
  // What the IDE writes for a control of the class as it is placed, and what it keeps
  // unwritten at its default.
  const NewControlDefaults& defaults = DefaultsOf(control->ClassName());
  for (const DefaultProperty& property : defaults.written)
    control->AddPropertyLine(property.name, DefaultValue(property, control->mName));
  for (const DefaultProperty& property : defaults.unwritten)
    control->mUnwritten.push_back({property.name, DefaultValue(property, control->mName)});
  // A control of a component library needs the library in its form and its project.
  if (toolboxClass->library)
    if (auto component = mDesigner->Parent()) component->UseControlLibrary(*toolboxClass->library);
  // Placed last inside its container.
  parent->mBody.push_back({BlockLine{}, control, false});
  mDesigner->Rebuild();
  mDesigner->Changed();
  if (auto* events = EventsOf(mDesigner)) events->RaiseControlAdded(control);
  return control;
}

void VBControls::Remove(const std::shared_ptr<VBControl>& control) {
  if (!control || control->mDesigner != mDesigner || !control->mContainer)
    vb::Raise(vb::err::kInvalidProcedureCall, {}, kSource);
  if (auto component = mDesigner->Parent()) component->CheckUnlocked();
  auto& body = control->mContainer->mBody;
  std::erase_if(body, [&](const VBControl::BodyItem& item) { return item.child == control; });
  // The control and everything inside it, in the order they stand in the file.
  std::vector<std::shared_ptr<VBControl>> gone{control};
  for (size_t i = 0; i < gone.size(); ++i) {
    std::vector<std::shared_ptr<VBControl>> inside;
    for (auto& item : gone[i]->mBody)
      if (item.child) inside.push_back(item.child);
    gone.insert(gone.begin() + static_cast<std::ptrdiff_t>(i) + 1, inside.begin(), inside.end());
  }
  mDesigner->Rebuild();
  mDesigner->Changed();
  auto* events = EventsOf(mDesigner);
  for (auto& c : gone) {
    if (events) events->RaiseControlRemoved(c);
    c->mDesigner = nullptr;
  }
}

// --- VBForm ----------------------------------------------------------------------------------

VBForm::VBForm(VBComponent* parent) : mParent(parent) {
  mControls.mDesigner = this;
}

std::shared_ptr<VBComponent> VBForm::Parent() const {
  return mParent ? mParent->shared_from_this() : nullptr;
}

std::shared_ptr<VBControl> VBForm::ParseControl(const std::vector<BlockLine>& lines, size_t& at,
                                                VBForm* designer, VBControl* container, int level,
                                                int32_t firstLine) {
  // Each level is read by a call of its own: a file nested deeper than the IDE nests controls is
  // damaged, and is refused before it can exhaust the stack.
  if (level > kMostNestedControls)
    vb::Raise(vb::err::kInvalidProcedureCall,
              fmt::format("line {}: the controls of the designer nest more than {} levels deep; "
                          "the IDE cannot load it",
                          static_cast<size_t>(firstLine) + at, kMostNestedControls),
              "VBForm");
  auto control = std::make_shared<VBControl>();
  control->mDesigner = designer;
  control->mContainer = container;
  const auto& begin = lines[at];
  std::string_view t = begin.text;
  size_t indent = 0;
  while (indent < t.size() && IsBlank(t[indent])) ++indent;
  control->mBeginIndent = std::string(t.substr(0, indent));
  auto rest = t.substr(indent + 5);  // after "Begin"
  size_t p = 0;
  while (p < rest.size() && IsBlank(rest[p])) ++p;
  size_t progEnd = p;
  while (progEnd < rest.size() && !IsBlank(rest[progEnd])) ++progEnd;
  control->mProgId = std::string(rest.substr(p, progEnd - p));
  size_t nameStart = progEnd;
  while (nameStart < rest.size() && IsBlank(rest[nameStart])) ++nameStart;
  size_t nameEnd = nameStart;
  while (nameEnd < rest.size() && !IsBlank(rest[nameEnd])) ++nameEnd;
  control->mName = std::string(rest.substr(nameStart, nameEnd - nameStart));
  // Kept whole so that an unchanged Begin line is written back as it was.
  control->mBeginTail = std::string(rest.substr(nameEnd));
  control->mBeginEol = begin.eol;
  control->mBeginOriginal = begin.text;
  control->mOriginalName = control->mName;
  ++at;
  int groupDepth = 0;
  while (at < lines.size()) {
    const auto& line = lines[at];
    if (groupDepth == 0 && EqualsWord(line.text, "end")) {
      control->mEnd = line;
      ++at;
      return control;
    }
    if (groupDepth == 0 && StartsWithWord(line.text, "begin")) {
      auto child = ParseControl(lines, at, designer, control.get(), level + 1, firstLine);
      control->mBody.push_back({BlockLine{}, child, false});
      continue;
    }
    if (StartsWithWord(line.text, "beginproperty")) ++groupDepth;
    bool inGroup = groupDepth > 0;
    if (StartsWithWord(line.text, "endproperty") && groupDepth > 0) --groupDepth;
    control->mBody.push_back({line, nullptr, inGroup});
    ++at;
  }
  vb::Raise(vb::err::kInvalidProcedureCall,
            fmt::format("line {}: the Begin block of the designer is not closed by End", firstLine),
            "VBForm");
}

void VBForm::Load(std::vector<BlockLine> lines, int32_t firstLine) {
  if (lines.empty() || !StartsWithWord(lines.front().text, "begin"))
    vb::Raise(vb::err::kInvalidProcedureCall,
              fmt::format("line {}: the designer has no Begin block", firstLine), "VBForm");
  size_t at = 0;
  mRoot = ParseControl(lines, at, this, nullptr, 0, firstLine);
  Rebuild();
  mDirty = false;
}

void VBForm::Emit(const VBControl& control, std::vector<BlockLine>& out) {
  if (!control.mBeginOriginal.empty() && control.mName == control.mOriginalName) {
    out.push_back({control.mBeginOriginal, control.mBeginEol});
  } else {
    std::string begin = control.mBeginIndent + "Begin ";
    begin += control.mProgId;
    begin += ' ';
    begin += control.mName;
    begin += control.mBeginTail;
    out.push_back({std::move(begin), control.mBeginEol});
  }
  for (const auto& item : control.mBody) {
    if (item.child)
      Emit(*item.child, out);
    else
      out.push_back(item.line);
  }
  out.push_back(control.mEnd);
}

std::vector<BlockLine> VBForm::Serialize() const {
  std::vector<BlockLine> out;
  if (mRoot) Emit(*mRoot, out);
  return out;
}

void VBForm::RenameRoot(const std::string& newName) {
  if (mRoot) mRoot->mName = newName;
  Changed();
}

void VBForm::Changed() {
  mDirty = true;
}

void VBForm::FollowLinks(const VBControl& renamed, const std::string& oldName) {
  const std::string& newName = renamed.mName;
  const int32_t index = renamed.Index();
  // While another control bears the old name (an element of its array), the name alone still
  // finds it; a link to the renamed element by its index follows it all the same.
  const bool nameStays = NameInUse(oldName, &renamed);
  for (const auto& control : mControls.mItems) {
    for (size_t i = 0; i < control->mBody.size(); ++i) {
      const auto& item = control->mBody[i];
      size_t at;
      if (item.child || item.inGroup || !NamesAControl(PropertyKey(item.line.text, at))) continue;
      const auto line = static_cast<int32_t>(i);
      const vb::Variant value = ValueOfText(control->ValueText(line));
      if (value.Type() != vb::VarType::String) continue;
      const ControlLink link = ReadLink(value.GetString());
      if (!vb::EqualsNoCase(link.name, oldName)) continue;
      if (link.index.empty() ? !nameStays : index >= 0 && link.index == std::to_string(index))
        control->SetValueText(
            line, Quote(link.index.empty() ? newName : fmt::format("{}({})", newName, link.index)));
    }
  }
}

bool VBForm::NameInUse(std::string_view name, const VBControl* except) const {
  if (mRoot && mRoot.get() != except && vb::EqualsNoCase(mRoot->mName, name)) return true;
  for (const auto& c : mControls.mItems)
    if (c.get() != except && vb::EqualsNoCase(c->mName, name)) return true;
  return false;
}

void VBForm::Collect(const std::shared_ptr<VBControl>& control) {
  for (const auto& item : control->mBody) {
    if (!item.child) continue;
    mControls.mItems.push_back(item.child);
    Collect(item.child);
  }
}

void VBForm::Rebuild() {
  mControls.mItems.clear();
  if (mRoot) Collect(mRoot);
}

}  // namespace vbide
