/*
 * Implements the standard controls on top of Control. Setters check their value (error 380 or
 * 381), store it, and raise Change or Click only when something actually changed. The User hooks
 * turn scenario actions into the same property sets, so a scripted action fires the events code
 * would. When an entry is missing, they throw ScriptError and list the alternatives. ListControl
 * owns the item vector and ListIndex and calls the virtual SelectionChanged after each selection
 * change, which ComboBox and ListBox override to keep Text or the Selected flags in step.
 */
#include "platform/forms/controls.h"

#include <charconv>

#include <fmt/format.h>

#include "platform/forms/form.h"
#include "platform/forms/user.h"
#include "platform/vb/error.h"
#include "platform/vb/nearest.h"
#include "platform/vb/strings.h"
#include "platform/win/window.h"

namespace forms {

namespace {

// Each range check below ends in run-time error 380 and never continues past it.
[[noreturn]] void InvalidPropertyValue() {
  vb::Raise(380);
}

// Gives the form name used in ScriptError messages, or "?" when the control has no form.
std::string FormNameOf(const Control& c) {
  return c.Parent() != nullptr ? c.Parent()->Name() : std::string("?");
}

}  // namespace

// ---- Label

Label::Label(Control* container, std::string name, int16_t index)
    : Control(container, std::move(name), "Label", index) {
  SetTabStop(false);
}

// Setting the same caption again raises no Change and does not call LabelShows.
void Label::SetCaption(std::string caption) {
  if (caption == mCaption) return;
  mCaption = std::move(caption);
  Change();
  User::Get().LabelShows(*this);
}

// ---- TextBox

TextBox::TextBox(Control* container, std::string name, int16_t index)
    : Control(container, std::move(name), "TextBox", index) {
  SetBackColor(vbWindowBackground);
}

// Text set before the window existed is copied into the new window here.
void TextBox::WindowCreated() {
  win::SetWindowText(hWnd(), mText);
}

void TextBox::SetText(std::string text) {
  if (text == mText) return;
  mText = std::move(text);
  // Replacing the text puts the caret at its start with nothing selected, as VB does.
  mSelStart = 0;
  mSelLength = 0;
  if (hWnd() != 0) win::SetWindowText(hWnd(), mText);
  Change();
}

void TextBox::SetSelStart(int32_t v) {
  if (v < 0) InvalidPropertyValue();
  // The caret is clamped to the text: with "abc", SelStart 10 becomes 3.
  mSelStart = std::min(v, vb::Len(mText));
  mSelLength = 0;
}

void TextBox::SetSelLength(int32_t v) {
  if (v < 0) InvalidPropertyValue();
  // The length is clamped to what follows the caret: with "abcde" and SelStart 2, a length of 10
  // becomes 3.
  mSelLength = std::min(v, vb::Len(mText) - mSelStart);
}

std::string TextBox::SelText() const {
  if (mSelLength == 0) return {};
  // vb::Mid counts from 1, hence the +1 on the 0-based caret.
  return vb::Mid(mText, mSelStart + 1, mSelLength);
}

void TextBox::SetSelText(const std::string& text) {
  // Replaces the selection: with "hello", start 1 and length 3, this gives "h" + text + "o".
  std::string updated =
      vb::Left(mText, mSelStart) + text + vb::Mid(mText, mSelStart + mSelLength + 1);
  const int32_t caret = mSelStart + vb::Len(text);
  if (updated != mText) {
    mText = std::move(updated);
    if (hWnd() != 0) win::SetWindowText(hWnd(), mText);
    mSelStart = caret;
    mSelLength = 0;
    Change();
  }
  // Even when the text is unchanged, the caret moves past the inserted text and the selection
  // collapses.
  mSelStart = std::min(caret, vb::Len(mText));
  mSelLength = 0;
}

void TextBox::SetMaxLength(int32_t v) {
  if (v < 0) InvalidPropertyValue();
  mMaxLength = v;
}

void TextBox::UserSet(const std::string& text) {
  if (mLocked) {
    throw ScriptError(fmt::format("TextBox {} of form {} is locked: nothing can be typed into it",
                                  QualifiedName(), FormNameOf(*this)));
  }
  std::string typed = text;
  // MaxLength truncates the scripted text, as typing would stop there; the caret then goes to the
  // end.
  if (mMaxLength > 0 && vb::Len(typed) > mMaxLength) typed = vb::Left(typed, mMaxLength);
  SetText(typed);
  mSelStart = vb::Len(mText);
  mSelLength = 0;
}

void TextBox::CharTyped(int16_t keyAscii) {
  if (mLocked) return;
  // Backspace with no selection first selects the character before the caret and then deletes it.
  // At position 0 with nothing selected, it deletes nothing.
  if (keyAscii == 8) {
    if (mSelLength == 0 && mSelStart > 0) {
      --mSelStart;
      mSelLength = 1;
    }
    SetSelText("");
    return;
  }
  std::string typed;
  if (keyAscii == 13) {
    // Enter inserts CR LF only in a multiline box, and Tab is taken only there. Other codes below
    // 32 are dropped.
    if (!mMultiLine) return;
    typed = "\r\n";
  } else if (keyAscii >= 32 || keyAscii == 9) {
    if (keyAscii == 9 && !mMultiLine) return;
    typed = vb::Chr(static_cast<uint16_t>(keyAscii));
  } else {
    return;
  }
  // The new length is the old length minus the selection plus the typed text: 5 − 2 + 1 = 4 passes
  // a MaxLength of 5.
  if (mMaxLength > 0 && vb::Len(mText) - mSelLength + vb::Len(typed) > mMaxLength) return;
  SetSelText(typed);
}

// ---- CheckBox

CheckBox::CheckBox(Control* container, std::string name, int16_t index)
    : Control(container, std::move(name), "CheckBox", index) {}

void CheckBox::SetValue(int16_t value) {
  // Rejects values outside vbUnchecked..vbGrayed; the same value again raises no Click.
  if (value < vbUnchecked || value > vbGrayed) InvalidPropertyValue();
  if (value == mValue) return;
  mValue = value;
  Click();
}

void CheckBox::UserCheck(int16_t value) {
  // A person can tick only 0 or 1, never grayed.
  if (value != vbUnchecked && value != vbChecked) {
    throw ScriptError(fmt::format("CheckBox {} can only be checked with 0 or 1", QualifiedName()));
  }
  SetValue(value);
}

void CheckBox::UserPress() {
  // A press toggles, and a grayed box becomes checked.
  SetValue(mValue == vbChecked ? vbUnchecked : vbChecked);
}

// ---- OptionButton

OptionButton::OptionButton(Control* container, std::string name, int16_t index)
    : Control(container, std::move(name), "OptionButton", index) {}

void OptionButton::SetValue(bool value) {
  // Clearing raises no Click.
  if (!value) {
    mValue = false;
    return;
  }
  if (Container() != nullptr) {
    // The group is the container. Siblings are cleared directly, without a Click each, and this
    // button clicks only if it was not already set.
    for (Control* sibling : Container()->Children()) {
      auto* option = dynamic_cast<OptionButton*>(sibling);
      if (option != nullptr && option != this) option->mValue = false;
    }
  }
  if (mValue) return;
  mValue = true;
  Click();
}

void OptionButton::UserCheck(int16_t value) {
  if (value != 1) {
    throw ScriptError(fmt::format(
        "OptionButton {} cannot be cleared by a person: choose another button of its group",
        QualifiedName()));
  }
  SetValue(true);
}

void OptionButton::UserPress() {
  SetValue(true);
}

// ---- ListControl

ListControl::ListControl(Control* container, std::string name, std::string typeName, int16_t index)
    : Control(container, std::move(name), std::move(typeName), index) {
  SetBackColor(vbWindowBackground);
}

void ListControl::CheckIndex(int32_t index) const {
  // Raises error 381 for any index outside 0..ListCount-1.
  if (index < 0 || index >= ListCount()) vb::Raise(381, "Invalid property array index");
}

std::string ListControl::List(int32_t index) const {
  if (index < -1) vb::Raise(381, "Invalid property array index");
  // List(-1) is the selected item's text, or "" with no selection. An index past the end reads ""
  // instead of raising an error.
  if (index == -1) return mListIndex >= 0 ? mItems[static_cast<size_t>(mListIndex)].text : "";
  if (index >= ListCount()) return {};
  return mItems[static_cast<size_t>(index)].text;
}

void ListControl::SetList(int32_t index, std::string text) {
  CheckIndex(index);
  mItems[static_cast<size_t>(index)].text = std::move(text);
  // Editing the selected item calls SelectionChanged, so a ComboBox's Text follows the edit.
  if (index == mListIndex) SelectionChanged();
}

void ListControl::SetListIndex(int32_t index) {
  if (index < -1 || index >= ListCount()) InvalidPropertyValue();
  if (index == mListIndex) return;
  mListIndex = index;
  // SelectionChanged runs before Click, so the handlers already see the updated Text or Selected
  // flags.
  SelectionChanged();
  Click();
}

void ListControl::AddItem(std::string item, int32_t index) {
  if (index < -1 || index > ListCount()) vb::Raise(5);
  // Index −1 appends. Inserting at or before the selection shifts it, so a selection at 2 becomes
  // 3 after an insert at 1.
  const int32_t at = index == -1 ? ListCount() : index;
  mItems.insert(mItems.begin() + at, Item{std::move(item), 0, false});
  if (mListIndex >= at) ++mListIndex;
  mNewIndex = at;
}

void ListControl::RemoveItem(int32_t index) {
  if (index < 0 || index >= ListCount()) vb::Raise(5);
  mItems.erase(mItems.begin() + index);
  // Removing the selected item clears the selection; removing an earlier one shifts it down.
  if (mListIndex == index) {
    mListIndex = -1;
    SelectionChanged();
  } else if (mListIndex > index) {
    --mListIndex;
  }
  mNewIndex = -1;
}

void ListControl::Clear() {
  mItems.clear();
  mNewIndex = -1;
  // SelectionChanged runs only if an item was selected.
  if (mListIndex != -1) {
    mListIndex = -1;
    SelectionChanged();
  }
}

int32_t ListControl::ItemData(int32_t index) const {
  CheckIndex(index);
  return mItems[static_cast<size_t>(index)].data;
}

void ListControl::SetItemData(int32_t index, int32_t data) {
  CheckIndex(index);
  mItems[static_cast<size_t>(index)].data = data;
}

int32_t ListControl::FindItem(const std::string& text) const {
  for (size_t i = 0; i < mItems.size(); ++i) {
    // The first exact, case-sensitive match wins; −1 means none.
    if (mItems[i].text == text) return static_cast<int32_t>(i);
  }
  return -1;
}

void ListControl::UserChoose(const std::string& item) {
  const int32_t index = FindItem(item);
  if (index < 0) {
    std::vector<std::string> entries;
    for (const auto& entry : mItems) entries.push_back(entry.text);
    // Lists the entries as vb::NearestQuoted formats them against the requested text.
    throw ScriptError(fmt::format("{} {} of form {} has no entry \"{}\"; its entries: {}",
                                  TypeName(), QualifiedName(), FormNameOf(*this), item,
                                  vb::NearestQuoted(item, std::move(entries))));
  }
  SetListIndex(index);
}

// ---- ComboBox

ComboBox::ComboBox(Control* container, std::string name, int16_t index)
    : ListControl(container, std::move(name), "ComboBox", index) {}

void ComboBox::SelectionChanged() {
  // With no selection, only a drop-down list clears Text; the other styles keep text that was
  // typed.
  if (mListIndex >= 0) {
    mText = mItems[static_cast<size_t>(mListIndex)].text;
  } else if (mStyle == vbComboDropdownList) {
    mText.clear();
  }
}

void ComboBox::SetText(std::string text) {
  const int32_t index = FindItem(text);
  // A drop-down list accepts only an entry's text, or "" to clear the selection.
  if (mStyle == vbComboDropdownList) {
    if (index < 0 && !text.empty()) vb::Raise(383, "'Text' property is read-only");
    SetListIndex(index);
    return;
  }
  const bool changed = text != mText;
  mText = std::move(text);
  // Free text moves ListIndex to the matching entry or −1 without Click or SelectionChanged;
  // Change fires only when the text differs.
  mListIndex = index;
  if (changed) Change();
}

void ComboBox::Clear() {
  ListControl::Clear();
  // In a drop-down list, SelectionChanged in the base Clear has already emptied the text. The
  // other styles keep it until this point and raise Change here.
  if (!mText.empty()) {
    mText.clear();
    if (mStyle != vbComboDropdownList) Change();
  }
}

void ComboBox::UserSet(const std::string& text) {
  if (mStyle == vbComboDropdownList) {
    throw ScriptError(
        fmt::format("ComboBox {} of form {} is a drop-down list: choose an entry instead of typing",
                    QualifiedName(), FormNameOf(*this)));
  }
  SetText(text);
}

// ---- ListBox

ListBox::ListBox(Control* container, std::string name, int16_t index)
    : ListControl(container, std::move(name), "ListBox", index) {}

void ListBox::SelectionChanged() {
  // Single select: the Selected flags mirror ListIndex exactly. Multi select: only the new
  // ListIndex is marked, and nothing is cleared.
  if (mMultiSelect == 0) {
    for (size_t i = 0; i < mItems.size(); ++i) {
      mItems[i].selected = static_cast<int32_t>(i) == mListIndex;
    }
  } else if (mListIndex >= 0) {
    mItems[static_cast<size_t>(mListIndex)].selected = true;
  }
}

bool ListBox::Selected(int32_t index) const {
  CheckIndex(index);
  return mItems[static_cast<size_t>(index)].selected;
}

void ListBox::SetSelected(int32_t index, bool selected) {
  CheckIndex(index);
  // Single select goes through SetListIndex; deselecting clears the selection only if that item is
  // the current one.
  if (mMultiSelect == 0) {
    if (selected) {
      SetListIndex(index);
    } else if (mListIndex == index) {
      SetListIndex(-1);
    }
    return;
  }
  // Multi select flips the flag, makes the item current without SelectionChanged, and clicks,
  // unless the flag is already as asked.
  if (mItems[static_cast<size_t>(index)].selected == selected) return;
  mItems[static_cast<size_t>(index)].selected = selected;
  mListIndex = index;
  Click();
}

int32_t ListBox::SelCount() const {
  int32_t n = 0;
  for (const Item& item : mItems) n += item.selected ? 1 : 0;
  return n;
}

// ---- CommandButton

CommandButton::CommandButton(Control* container, std::string name, int16_t index)
    : CommandButton(container, std::move(name), "CommandButton", index) {}

// Lets subclasses such as ButtonPlus give their own TypeName.
CommandButton::CommandButton(Control* container, std::string name, std::string typeName,
                             int16_t index)
    : Control(container, std::move(name), std::move(typeName), index) {}

void CommandButton::SetCaption(std::string caption) {
  mCaption = std::move(caption);
  if (hWnd() != 0) win::SetWindowText(hWnd(), mCaption);
}

// Only one button of a form is the default and only one the cancel button.
void CommandButton::SetDefault(bool v) {
  // Clears the flag on every button of the form, this one included, before storing v; setting
  // False leaves the others alone.
  if (v && Parent() != nullptr) {
    for (Control* c : Parent()->Controls()) {
      if (auto* b = dynamic_cast<CommandButton*>(c)) b->mDefault = false;
    }
  }
  mDefault = v;
}

void CommandButton::SetCancel(bool v) {
  if (v && Parent() != nullptr) {
    for (Control* c : Parent()->Controls()) {
      if (auto* b = dynamic_cast<CommandButton*>(c)) b->mCancel = false;
    }
  }
  mCancel = v;
}

void CommandButton::SetValue(bool v) {
  // Value True only raises Click; nothing is stored.
  if (v) Click();
}

void CommandButton::UserPress() {
  Click();
}

// ---- ButtonPlus

ButtonPlus::ButtonPlus(Control* container, std::string name, int16_t index)
    : CommandButton(container, std::move(name), "ButtonPlus", index) {}

void ButtonPlus::AddDropdownItem(std::string key, std::string caption) {
  mItems.push_back(ButtonPlusItem{std::move(key), std::move(caption)});
}

void ButtonPlus::UserPress() {
  // Type 1 toggles Value before the Click; the other types just click.
  if (mButtonType == 1) mValue = mValue ? 0 : 1;
  Click();
}

void ButtonPlus::UserCheck(int16_t value) {
  if (mButtonType != 1) UnsupportedAction("check");
  // Presses only when the asked state differs: 2 against a current 1 counts as the same state and
  // does nothing.
  if ((value != 0) != (mValue != 0)) UserPress();
}

void ButtonPlus::UserChoose(const std::string& item) {
  for (const ButtonPlusItem& candidate : mItems) {
    // Captions of "-" cannot be chosen; an item matches by caption or by key.
    if (candidate.Caption == "-") continue;
    if (candidate.Caption == item || candidate.Key == item) {
      const ButtonPlusItem chosen = candidate;  // the handler may change the list
      DropdownItemClick(chosen);
      return;
    }
  }
  std::vector<std::string> captions;
  // The error lists captions only, not keys.
  for (const ButtonPlusItem& candidate : mItems)
    if (candidate.Caption != "-") captions.push_back(candidate.Caption);
  throw ScriptError(fmt::format(
      "ButtonPlus {} of form {} has no drop-down item \"{}\"; its items: {}", QualifiedName(),
      FormNameOf(*this), item, vb::NearestQuoted(item, std::move(captions))));
}

// ---- Frame

Frame::Frame(Control* container, std::string name, int16_t index)
    : Control(container, std::move(name), "Frame", index) {
  SetTabStop(false);
}

// ---- PictureBox

PictureBox::PictureBox(Control* container, std::string name, int16_t index)
    : Control(container, std::move(name), "PictureBox", index) {}

// Lines are only collected, never drawn; Cls discards them.
void PictureBox::Print(const std::string& text) {
  mLines.push_back(text);
}

void PictureBox::Cls() {
  mLines.clear();
}

// ---- VScrollBar

VScrollBar::VScrollBar(Control* container, std::string name, int16_t index)
    : Control(container, std::move(name), "VScrollBar", index) {}

// Min and Max are stored without moving Value, which may lie outside the new range until it is
// next set.
void VScrollBar::SetMin(int16_t v) {
  mMin = v;
}
void VScrollBar::SetMax(int16_t v) {
  mMax = v;
}

void VScrollBar::SetValue(int16_t v) {
  // A reversed bar (Min 10, Max 0) takes 0..10.
  const int16_t low = std::min(mMin, mMax);
  const int16_t high = std::max(mMin, mMax);
  if (v < low || v > high) InvalidPropertyValue();
  if (v == mValue) return;
  mValue = v;
  Change();
}

void VScrollBar::UserSet(const std::string& text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  const int16_t low = std::min(mMin, mMax);
  const int16_t high = std::max(mMin, mMax);
  // The whole text must parse as a number: "", " 5", "+5" and "12a" are all refused, as is a
  // number out of range.
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    throw ScriptError(
        fmt::format("VScrollBar {} of form {} takes a value from {} to {}, not \"{}\"",
                    QualifiedName(), FormNameOf(*this), low, high, text));
  }
  SetValue(static_cast<int16_t>(value));
}

// ---- C1Elastic

C1Elastic::C1Elastic(Control* container, std::string name, int16_t index)
    : Control(container, std::move(name), "C1Elastic", index) {
  SetTabStop(false);
  // Starts with one column, and −1 marks it as never sized.
  mColWidths.assign(1, -1);
}

void C1Elastic::SetFloodPercent(int16_t v) {
  if (v < 0 || v > 100) InvalidPropertyValue();
  mFloodPercent = v;
}

void C1Elastic::SetGridCols(int32_t cols) {
  if (cols < 1) InvalidPropertyValue();
  // Resizing keeps existing widths and adds new columns unsized; shrinking drops the widths at the
  // end.
  mColWidths.resize(static_cast<size_t>(cols), -1);
}

Twips C1Elastic::ColWidth(int32_t col) const {
  if (col < 0 || col >= GridCols()) vb::Raise(381, "Invalid property array index");
  const Twips set = mColWidths[static_cast<size_t>(col)];
  // open is at least 1 here, since this column is unsized.
  if (set >= 0) return set;
  // A column never sized shares what the sized ones leave.
  Twips used = 0;
  int32_t open = 0;
  for (Twips w : mColWidths) {
    if (w >= 0) {
      used += w;
    } else {
      ++open;
    }
  }
  // Width 6000 with widths [1000, −1, −1] gives (6000 − 1000) / 2 = 2500 each; a negative
  // remainder gives 0.
  return std::max(0.0, (Width() - used) / open);
}

void C1Elastic::SetColWidth(int32_t col, Twips width) {
  if (col < 0 || col >= GridCols()) vb::Raise(381, "Invalid property array index");
  if (width < 0) InvalidPropertyValue();
  mColWidths[static_cast<size_t>(col)] = width;
}

// ---- C1Tab

C1Tab::C1Tab(Control* container, std::string name, int16_t index)
    : Control(container, std::move(name), "C1Tab", index) {}

void C1Tab::SetCaption(std::string caption) {
  mCaption = std::move(caption);
  // "General|Details" gives two pages, and an empty caption gives none, not one empty page. A
  // current tab beyond the new count returns to 0.
  mPages = mCaption.empty() ? std::vector<std::string>{} : vb::Split(mCaption, "|");
  if (mCurrTab >= NumTabs()) mCurrTab = 0;
}

std::string C1Tab::TabCaption(int16_t tab) const {
  if (tab < 0 || tab >= NumTabs()) vb::Raise(381, "Invalid property array index");
  return mPages[static_cast<size_t>(tab)];
}

void C1Tab::SetCurrTab(int16_t tab) {
  // With no pages, 0 is still accepted.
  if (tab < 0 || tab >= std::max<int16_t>(NumTabs(), 1)) InvalidPropertyValue();
  if (tab == mCurrTab) return;
  mCurrTab = tab;
  Click();
}

bool C1Tab::IsOnCurrentPage(const Control& child) const {
  const auto& children = Children();
  for (size_t i = 0; i < children.size(); ++i) {
    // A child's page is its position among the children, so child i shows only while tab i is
    // current. Children beyond the tab count never show.
    if (children[i] == &child) return static_cast<int16_t>(i) == mCurrTab;
  }
  return false;
}

bool C1Tab::ShowsChild(const Control& child) const {
  return IsOnCurrentPage(child);
}

void C1Tab::UserChoose(const std::string& item) {
  for (int16_t i = 0; i < NumTabs(); ++i) {
    if (mPages[static_cast<size_t>(i)] == item) {
      SetCurrTab(i);
      return;
    }
  }
  throw ScriptError(fmt::format("C1Tab {} of form {} has no page \"{}\"; its pages: {}",
                                QualifiedName(), FormNameOf(*this), item,
                                vb::NearestQuoted(item, mPages)));
}

// ---- Menu

Menu::Menu(Control* container, std::string name, int16_t index)
    : Control(container, std::move(name), "Menu", index) {
  SetTabStop(false);
}

std::string Menu::PlainCaption() const {
  std::string plain;
  for (size_t i = 0; i < mCaption.size(); ++i) {
    // A lone & marks an accelerator and is dropped, and && keeps one &: "Save && &Exit" reads
    // "Save & Exit".
    if (mCaption[i] == '&') {
      if (i + 1 < mCaption.size() && mCaption[i + 1] == '&') {
        plain += '&';
        ++i;
      }
      continue;
    }
    plain += mCaption[i];
  }
  return plain;
}

std::vector<Menu*> Menu::Items() const {
  std::vector<Menu*> items;
  for (Control* c : Children()) {
    // Children that are not menus are skipped.
    if (auto* m = dynamic_cast<Menu*>(c)) items.push_back(m);
  }
  return items;
}

void Menu::UserPress() {
  // A caption of "-" is a separator and cannot be pressed.
  if (mCaption == "-") {
    throw ScriptError(fmt::format("Menu {} is a separator", QualifiedName()));
  }
  Click();
}

}  // namespace forms
