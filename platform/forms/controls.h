#pragma once
// The intrinsic controls of VB and the few third-party ones the add-in's forms use (push
// buttons with pictures and drop-downs, elastic layout panels, a tab control), headless.

#include <string>
#include <vector>

#include "platform/forms/control.h"

namespace forms {

// Check box values.
inline constexpr int16_t vbUnchecked = 0;
inline constexpr int16_t vbChecked = 1;
inline constexpr int16_t vbGrayed = 2;

// Alignment.
inline constexpr int16_t vbLeftJustify = 0;
inline constexpr int16_t vbRightJustify = 1;
inline constexpr int16_t vbCenter = 2;

class Label : public Control {
 public:
  Label(Control* container, std::string name, int16_t index = -1);

  const std::string& Caption() const { return mCaption; }
  void SetCaption(std::string caption);
  int16_t Alignment() const { return mAlignment; }
  void SetAlignment(int16_t v) { mAlignment = v; }
  bool AutoSize() const { return mAutoSize; }
  void SetAutoSize(bool v) { mAutoSize = v; }
  bool WordWrap() const { return mWordWrap; }
  void SetWordWrap(bool v) { mWordWrap = v; }

  Event<> Change;

 private:
  std::string mCaption;
  int16_t mAlignment = vbLeftJustify;
  bool mAutoSize = false;
  bool mWordWrap = false;
};

class TextBox : public Control {
 public:
  TextBox(Control* container, std::string name, int16_t index = -1);

  const std::string& Text() const { return mText; }
  // Change runs whenever the text becomes different, from code as well as from typing.
  void SetText(std::string text);
  // The selection, in characters; SelStart beyond the end is taken as the end, as VB does.
  int32_t SelStart() const { return mSelStart; }
  void SetSelStart(int32_t v);
  int32_t SelLength() const { return mSelLength; }
  void SetSelLength(int32_t v);
  std::string SelText() const;
  void SetSelText(const std::string& text);
  // 0: no limit. It limits what the person types; text set in code is kept whole.
  int32_t MaxLength() const { return mMaxLength; }
  void SetMaxLength(int32_t v);
  bool Locked() const { return mLocked; }
  void SetLocked(bool v) { mLocked = v; }
  bool MultiLine() const { return mMultiLine; }
  void SetMultiLine(bool v) { mMultiLine = v; }
  int16_t ScrollBars() const { return mScrollBars; }
  void SetScrollBars(int16_t v) { mScrollBars = v; }
  int16_t Alignment() const { return mAlignment; }
  void SetAlignment(int16_t v) { mAlignment = v; }
  const std::string& PasswordChar() const { return mPasswordChar; }
  void SetPasswordChar(std::string v) { mPasswordChar = std::move(v); }

  const char* WindowClass() const override { return "ThunderRT6TextBox"; }
  void UserSet(const std::string& text) override;

  Event<> Change;

 protected:
  void WindowCreated() override;
  void CharTyped(int16_t keyAscii) override;

 private:
  std::string mText;
  int32_t mSelStart = 0;
  int32_t mSelLength = 0;
  int32_t mMaxLength = 0;
  bool mLocked = false;
  bool mMultiLine = false;
  int16_t mScrollBars = 0;
  int16_t mAlignment = vbLeftJustify;
  std::string mPasswordChar;
};

class CheckBox : public Control {
 public:
  CheckBox(Control* container, std::string name, int16_t index = -1);

  const std::string& Caption() const { return mCaption; }
  void SetCaption(std::string caption) { mCaption = std::move(caption); }
  int16_t Value() const { return mValue; }
  // Click runs when the value changes, from code as well; error 380 outside 0..2.
  void SetValue(int16_t value);

  const char* WindowClass() const override { return "ThunderRT6CheckBox"; }
  void UserCheck(int16_t value) override;
  void UserPress() override;

 protected:
  void Clicked() override { UserPress(); }

 private:
  std::string mCaption;
  int16_t mValue = vbUnchecked;
};

// Option buttons with the same container form one group: setting one clears the others.
class OptionButton : public Control {
 public:
  OptionButton(Control* container, std::string name, int16_t index = -1);

  const std::string& Caption() const { return mCaption; }
  void SetCaption(std::string caption) { mCaption = std::move(caption); }
  bool Value() const { return mValue; }
  // True clears the group's other buttons and runs Click when the button was not set.
  void SetValue(bool value);

  const char* WindowClass() const override { return "ThunderRT6OptionButton"; }
  void UserCheck(int16_t value) override;
  void UserPress() override;

 protected:
  void Clicked() override { UserPress(); }

 private:
  std::string mCaption;
  bool mValue = false;
};

// The list of a combo or list box.
class ListControl : public Control {
 public:
  int32_t ListCount() const { return static_cast<int32_t>(mItems.size()); }
  // An index past the end reads as ""; error 381 below -1. -1 reads the text of the selection.
  std::string List(int32_t index) const;
  void SetList(int32_t index, std::string text);
  int32_t ListIndex() const { return mListIndex; }
  // -1 clears the selection; error 380 outside -1..ListCount-1. Click runs when it changes.
  virtual void SetListIndex(int32_t index);
  // Adds at the end, or before `index` (error 5 outside 0..ListCount); the selected entry stays
  // selected.
  void AddItem(std::string item, int32_t index = -1);
  // Error 5 outside 0..ListCount-1. Removing the selected entry leaves no selection.
  void RemoveItem(int32_t index);
  virtual void Clear();
  int32_t ItemData(int32_t index) const;
  void SetItemData(int32_t index, int32_t data);
  // The index of the entry added last.
  int32_t NewIndex() const { return mNewIndex; }
  // The first entry that equals `text` exactly, -1 when none.
  int32_t FindItem(const std::string& text) const;

  // Choosing an entry: by its exact text.
  void UserChoose(const std::string& item) override;

 protected:
  ListControl(Control* container, std::string name, std::string typeName, int16_t index);
  // After the selected entry changed, before Click.
  virtual void SelectionChanged() {}
  void CheckIndex(int32_t index) const;

  struct Item {
    std::string text;
    int32_t data = 0;
    bool selected = false;
  };
  std::vector<Item> mItems;
  int32_t mListIndex = -1;
  int32_t mNewIndex = -1;
};

// Combo box styles.
inline constexpr int16_t vbComboDropdown = 0;
inline constexpr int16_t vbComboSimple = 1;
inline constexpr int16_t vbComboDropdownList = 2;

class ComboBox : public ListControl {
 public:
  ComboBox(Control* container, std::string name, int16_t index = -1);

  int16_t Style() const { return mStyle; }
  void SetStyle(int16_t v) { mStyle = v; }
  const std::string& Text() const { return mText; }
  // An editable combo takes any text (Change runs) and selects the entry of that text, if any.
  // A drop-down list selects the entry of that text; error 383 for text that is not an entry.
  void SetText(std::string text);
  void Clear() override;

  const char* WindowClass() const override { return "ThunderRT6ComboBox"; }
  void UserSet(const std::string& text) override;

  Event<> Change;
  Event<> DropDown;

 protected:
  void SelectionChanged() override;

 private:
  int16_t mStyle = vbComboDropdown;
  std::string mText;
};

class ListBox : public ListControl {
 public:
  ListBox(Control* container, std::string name, int16_t index = -1);

  // 0 single selection, 1 simple, 2 extended.
  int16_t MultiSelect() const { return mMultiSelect; }
  void SetMultiSelect(int16_t v) { mMultiSelect = v; }
  bool Selected(int32_t index) const;
  void SetSelected(int32_t index, bool selected);
  int32_t SelCount() const;
  std::string Text() const { return List(mListIndex); }
  bool Sorted() const { return false; }

  const char* WindowClass() const override { return "ThunderRT6ListBox"; }

 protected:
  void SelectionChanged() override;

 private:
  int16_t mMultiSelect = 0;
};

class CommandButton : public Control {
 public:
  CommandButton(Control* container, std::string name, int16_t index = -1);

  const std::string& Caption() const { return mCaption; }
  void SetCaption(std::string caption);
  const StdPicture& Picture() const { return mPicture; }
  void SetPicture(StdPicture v) { mPicture = v; }
  // The button Enter presses (Default) and the one Esc presses (Cancel); one of each per form.
  bool Default() const { return mDefault; }
  void SetDefault(bool v);
  bool Cancel() const { return mCancel; }
  void SetCancel(bool v);
  // Setting Value to True clicks the button.
  bool Value() const { return false; }
  void SetValue(bool v);

  const char* WindowClass() const override { return "ThunderRT6CommandButton"; }
  void UserPress() override;

 protected:
  CommandButton(Control* container, std::string name, std::string typeName, int16_t index);
  void Clicked() override { UserPress(); }

 private:
  std::string mCaption;
  StdPicture mPicture;
  bool mDefault = false;
  bool mCancel = false;
};

// An item of a push button's drop-down; an item captioned "-" is a separator.
struct ButtonPlusItem {
  std::string Key;
  std::string Caption;
};

// The tool windows' push button: a command button that can also hold a pressed state (a
// two-state toggle) and a drop-down list of items.
class ButtonPlus : public CommandButton {
 public:
  ButtonPlus(Control* container, std::string name, int16_t index = -1);

  // 0 push button, 1 two-state toggle.
  int16_t ButtonType() const { return mButtonType; }
  void SetButtonType(int16_t v) { mButtonType = v; }
  // The pressed state of a toggle, 1 pressed and 0 released; a person's press flips it before
  // Click. Down is the second state flag, kept as set.
  int16_t Value() const { return mValue; }
  void SetValue(int16_t v) { mValue = v ? 1 : 0; }
  bool Down() const { return mDown; }
  void SetDown(bool v) { mDown = v; }

  void AddDropdownItem(std::string key, std::string caption);
  void ClearDropdownItems() { mItems.clear(); }
  const std::vector<ButtonPlusItem>& DropdownItems() const { return mItems; }

  void UserPress() override;
  // A toggle is checked (pressed) or cleared as a person would: by pressing it when it differs.
  void UserCheck(int16_t value) override;
  // Choosing a drop-down item by its caption (or its key); separators cannot be chosen.
  void UserChoose(const std::string& item) override;

  Event<const ButtonPlusItem&> DropdownItemClick;

 private:
  int16_t mButtonType = 0;
  int16_t mValue = 0;
  bool mDown = false;
  std::vector<ButtonPlusItem> mItems;
};

class Frame : public Control {
 public:
  Frame(Control* container, std::string name, int16_t index = -1);

  const std::string& Caption() const { return mCaption; }
  void SetCaption(std::string caption) { mCaption = std::move(caption); }
  const char* WindowClass() const override { return "ThunderRT6Frame"; }
  bool CanFocus() const override { return false; }

 private:
  std::string mCaption;
};

class PictureBox : public Control {
 public:
  PictureBox(Control* container, std::string name, int16_t index = -1);

  const StdPicture& Picture() const { return mPicture; }
  void SetPicture(StdPicture v) { mPicture = v; }
  bool AutoRedraw() const { return mAutoRedraw; }
  void SetAutoRedraw(bool v) { mAutoRedraw = v; }
  // What Print has written since the last Cls, one entry per line.
  const std::vector<std::string>& PrintedLines() const { return mLines; }
  void Print(const std::string& text);
  void Cls();

  const char* WindowClass() const override { return "ThunderRT6PictureBoxDC"; }

 private:
  StdPicture mPicture;
  bool mAutoRedraw = false;
  std::vector<std::string> mLines;
};

class VScrollBar : public Control {
 public:
  VScrollBar(Control* container, std::string name, int16_t index = -1);

  int16_t Min() const { return mMin; }
  void SetMin(int16_t v);
  int16_t Max() const { return mMax; }
  void SetMax(int16_t v);
  int16_t Value() const { return mValue; }
  // Error 380 outside Min..Max (either way round); Change runs when it changes.
  void SetValue(int16_t v);
  int16_t SmallChange() const { return mSmallChange; }
  void SetSmallChange(int16_t v) { mSmallChange = v; }
  int16_t LargeChange() const { return mLargeChange; }
  void SetLargeChange(int16_t v) { mLargeChange = v; }

  const char* WindowClass() const override { return "ThunderRT6VScrollBar"; }
  // The person moves the thumb to a value given as text.
  void UserSet(const std::string& text) override;

  Event<> Change;
  Event<> Scroll;

 private:
  int16_t mMin = 0;
  int16_t mMax = 32767;
  int16_t mValue = 0;
  int16_t mSmallChange = 1;
  int16_t mLargeChange = 1;
};

// An elastic layout panel. It lays its children out on a grid, shows the Tag text of each child
// as that child's label, and can serve as a flood bar that shows a percentage.
class C1Elastic : public Control {
 public:
  C1Elastic(Control* container, std::string name, int16_t index = -1);

  const std::string& Caption() const { return mCaption; }
  void SetCaption(std::string caption) { mCaption = std::move(caption); }
  // The filled part of a flood bar, 0..100; error 380 outside.
  int16_t FloodPercent() const { return mFloodPercent; }
  void SetFloodPercent(int16_t v);
  bool FloodShowPct() const { return mFloodShowPct; }
  void SetFloodShowPct(bool v) { mFloodShowPct = v; }
  OLE_COLOR FloodColor() const { return mFloodColor; }
  void SetFloodColor(OLE_COLOR v) { mFloodColor = v; }
  // The label the panel shows beside a child: the child's Tag.
  std::string LabelOf(const Control& child) const { return child.Tag(); }

  // The layout grid: the number of columns and rows and the column widths in twips. Widths of
  // columns that were never set read as an equal share of the panel's width.
  int32_t GridCols() const { return static_cast<int32_t>(mColWidths.size()); }
  void SetGridCols(int32_t cols);
  int32_t GridRows() const { return mGridRows; }
  void SetGridRows(int32_t rows) { mGridRows = rows; }
  Twips ColWidth(int32_t col) const;
  void SetColWidth(int32_t col, Twips width);

  const char* WindowClass() const override { return "C1Elastic"; }
  bool CanFocus() const override { return false; }

 private:
  std::string mCaption;
  int16_t mFloodPercent = 0;
  bool mFloodShowPct = false;
  OLE_COLOR mFloodColor = vbHighlight;
  std::vector<Twips> mColWidths;  // < 0: not set
  int32_t mGridRows = 1;
};

// A tab control: Caption "a|b|c" names the pages; the i-th child (in creation order) is the page
// of tab i and is shown only while that tab is current.
class C1Tab : public Control {
 public:
  C1Tab(Control* container, std::string name, int16_t index = -1);

  const std::string& Caption() const { return mCaption; }
  void SetCaption(std::string caption);
  int16_t NumTabs() const { return static_cast<int16_t>(mPages.size()); }
  std::string TabCaption(int16_t tab) const;
  // The current page, from 0; error 380 outside the pages. Click runs when it changes.
  int16_t CurrTab() const { return mCurrTab; }
  void SetCurrTab(int16_t tab);
  // Whether a child of the tab control is on the current page.
  bool IsOnCurrentPage(const Control& child) const;

  const char* WindowClass() const override { return "C1Tab"; }
  // Choosing a page by its caption.
  void UserChoose(const std::string& item) override;

 protected:
  bool ShowsChild(const Control& child) const override;

 private:
  std::string mCaption;
  std::vector<std::string> mPages;
  int16_t mCurrTab = 0;
};

// A menu item of the form's menu bar or of a pop-up menu; its items are the menus created inside
// it. Caption "-" is a separator.
class Menu : public Control {
 public:
  Menu(Control* container, std::string name, int16_t index = -1);

  const std::string& Caption() const { return mCaption; }
  void SetCaption(std::string caption) { mCaption = std::move(caption); }
  bool Checked() const { return mChecked; }
  void SetChecked(bool v) { mChecked = v; }
  // The caption without the "&" that marks the access key.
  std::string PlainCaption() const;
  std::vector<Menu*> Items() const;

  bool CanFocus() const override { return false; }
  void UserPress() override;

 private:
  std::string mCaption;
  bool mChecked = false;
};

}  // namespace forms
