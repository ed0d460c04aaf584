/*
 * Models the IDE's command bars as a tree of shared objects. CommandBars owns the top-level
 * CommandBar objects, each bar owns a CommandBarControls list of controls, and a pop-up control
 * owns a drop-down CommandBar whose Root climbs back through the pop-up to the collection.
 * Deleting a bar or control marks it and everything under it as deleted before unlinking it, so
 * references callers still hold raise an automation error through CheckAlive. Adds and deletes are
 * reported to an optional observer. Execute runs a control's click handlers before its built-in
 * command, and the constructor builds the menu bar with a "Project" pop-up wired to the given
 * ProjectCommands callbacks.
 */
#include "platform/vbide/command_bars.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "platform/vb/error.h"
#include "platform/vb/nearest.h"
#include "platform/vb/strings.h"
#include "platform/vbide/component.h"
#include "platform/vbide/events.h"
#include "platform/win/clipboard.h"

namespace vbide {

namespace {

// Used by every CheckAlive and by CommandBarEvents::Control, so any member of a deleted object
// fails with this one error.
[[noreturn]] void RaiseDeleted() {
  vb::Raise(kAutomationError, "Automation error: the object has been deleted");
}

// A caption as a person reads it: without the "&" that marks the access key ("&&" is a real
// ampersand).
std::string PlainCaption(std::string_view caption) {
  std::string out;
  out.reserve(caption.size());
  for (size_t i = 0; i < caption.size(); ++i) {
    // An "&" followed by another "&" gives one literal ampersand and skips the second; any other
    // "&", even one at the very end, is dropped. So "Fish && &Chips" becomes "Fish & Chips".
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += caption[i];
  }
  return out;
}

bool CaptionMatches(std::string_view caption, std::string_view wanted) {
  // Both sides are stripped, so "Add &Module", "add module" and "Add M&odule" all match one
  // another.
  return vb::EqualsNoCase(PlainCaption(caption), PlainCaption(wanted));
}

bool ValidPosition(int32_t position) {
  // Relies on the positions being the contiguous values msoBarLeft (0) through msoBarMenuBar (6),
  // so msoBarFloating and msoBarPopup also pass.
  return position >= msoBarLeft && position <= msoBarMenuBar;
}

// Height of a docked row in pixels; the menu bar's row is a little lower.
constexpr int32_t kMenuRowHeight = 22;
// With these heights, row 2 of the top dock starts at 22 + 26 = 48 pixels.
constexpr int32_t kToolRowHeight = 26;

}  // namespace

// ---- CommandBarControls ---------------------------------------------------------------------

int32_t CommandBarControls::Count() const {
  // Each collection member first checks that the owning bar is alive, so the controls of a deleted
  // bar refuse all access.
  mOwner->CheckAlive();
  return static_cast<int32_t>(mItems.size());
}

std::shared_ptr<CommandBarControl> CommandBarControls::Item(int32_t index) const {
  mOwner->CheckAlive();
  // With three controls, indices 1 to 3 are valid; 0 and 4 raise error 9.
  if (index < 1 || index > static_cast<int32_t>(mItems.size())) {
    vb::Raise(vb::err::kSubscriptOutOfRange);
  }
  return mItems[static_cast<size_t>(index - 1)];
}

std::shared_ptr<CommandBarControl> CommandBarControls::Item(std::string_view caption) const {
  mOwner->CheckAlive();
  // Searched in order, so when several controls share a caption the first one wins.
  for (const auto& control : mItems) {
    if (CaptionMatches(control->mCaption, caption)) return control;
  }
  vb::Raise(vb::err::kInvalidProcedureCall,
            fmt::format("Invalid procedure call or argument: no control \"{}\"", caption));
}

std::shared_ptr<CommandBarControl> CommandBarControls::Add(int32_t type, std::optional<int32_t> id,
                                                           std::optional<std::string> parameter,
                                                           std::optional<int32_t> before,
                                                           std::optional<bool> temporary) {
  mOwner->CheckAlive();
  if (type != msoControlButton && type != msoControlPopup) {
    vb::Raise(vb::err::kInvalidProcedureCall);
  }
  // The default is to append; before = Count + 1 appends as well.
  size_t at = mItems.size();
  if (before) {
    // With two controls, before may be 1, 2 or 3; before = 1 makes the new control the first.
    if (*before < 1 || *before > static_cast<int32_t>(mItems.size()) + 1) {
      vb::Raise(vb::err::kInvalidProcedureCall);
    }
    at = static_cast<size_t>(*before - 1);
  }
  std::shared_ptr<CommandBarControl> control;
  // A default-made Key lets this friend call the public constructors that outside code cannot
  // reach.
  CommandBarControl::Key key;
  if (type == msoControlButton) {
    // A control added without an Id gets 1.
    control = std::make_shared<CommandBarButton>(key, *mOwner, type, id.value_or(1),
                                                 temporary.value_or(false));
  } else {
    control = std::make_shared<CommandBarPopup>(key, *mOwner, type, id.value_or(1),
                                                temporary.value_or(false));
    // The drop-down gets no collection pointer and reaches the collection through its pop-up. Its
    // Temporary flag copies the pop-up's.
    control->mDropDown = std::make_shared<CommandBar>(CommandBar::Key{}, nullptr, control.get());
    control->mDropDown->mPosition = msoBarPopup;
    control->mDropDown->mTemporary = control->mTemporary;
  }
  if (parameter) control->mParameter = *parameter;
  // The control is in the list before the observer hears of it.
  mItems.insert(mItems.begin() + static_cast<std::ptrdiff_t>(at), control);
  // The observer is told only when this bar can reach a collection; Root answers null under a
  // deleted pop-up.
  if (auto* bars = mOwner->Root()) {
    if (auto* observer = bars->GetObserver()) observer->ControlAdded(*control);
  }
  return control;
}

const std::vector<std::shared_ptr<CommandBarControl>>& CommandBarControls::Items() const {
  mOwner->CheckAlive();
  return mItems;
}

CommandBar& CommandBarControls::Parent() const {
  mOwner->CheckAlive();
  return *mOwner;
}

void CommandBarControls::Remove(const CommandBarControl& control) {
  // Has no alive check because Delete calls it after marking the control deleted. Matches by
  // address; a control that is not listed leaves the list as it is.
  std::erase_if(mItems, [&](const auto& item) { return item.get() == &control; });
}

// ---- CommandBar -----------------------------------------------------------------------------

CommandBar::CommandBar(Key, CommandBars* bars, CommandBarControl* popupOwner)
    : mBars(bars), mPopupOwner(popupOwner) {}

CommandBar::~CommandBar() = default;

void CommandBar::CheckAlive() const {
  if (mDeleted) RaiseDeleted();
}

CommandBars* CommandBar::Root() const {
  // A top-level bar answers its own collection. A drop-down climbs through its pop-up's parent bar
  // one level at a time and gives null once a pop-up on the way is deleted.
  if (mBars) return mBars;
  if (mPopupOwner && !mPopupOwner->mDeleted) return mPopupOwner->mParent->Root();
  return nullptr;
}

const std::string& CommandBar::Name() const {
  CheckAlive();
  // A drop-down reads its name from its pop-up's caption, so it follows any SetCaption on the
  // pop-up.
  if (mPopupOwner) return mPopupOwner->mCaption;
  return mName;
}

void CommandBar::SetName(std::string name) {
  CheckAlive();
  if (mBuiltIn) vb::Raise(vb::err::kInvalidProcedureCall);
  if (mBars) {
    // Uniqueness is checked without regard to case among top-level bars only. Keeping the name, or
    // changing only its case, passes because the match found is this bar.
    auto other = mBars->Find(name);
    if (other && other.get() != this) vb::Raise(vb::err::kInvalidProcedureCall);
  }
  mName = std::move(name);
}

bool CommandBar::Visible() const {
  CheckAlive();
  // A drop-down reports its pop-up's visibility.
  return mPopupOwner ? mPopupOwner->mVisible : mVisible;
}

void CommandBar::SetVisible(bool visible) {
  CheckAlive();
  mVisible = visible;
}

int32_t CommandBar::Position() const {
  CheckAlive();
  return mPosition;
}

void CommandBar::SetPosition(int32_t position) {
  CheckAlive();
  // The menu-bar position is allowed only for a bar made as a menu bar, and a drop-down may only
  // be msoBarPopup.
  if (!ValidPosition(position) || (position == msoBarMenuBar && !mMenuBar) ||
      (mPopupOwner && position != msoBarPopup)) {
    vb::Raise(vb::err::kInvalidProcedureCall);
  }
  // Setting the current position again leaves the row untouched.
  if (position == mPosition) return;
  mPosition = position;
  // Moving onto a dock puts the bar on a new last row there. NextRow skips this bar so its own old
  // row does not count. Floating and pop-up bars keep their previous row index.
  if (mBars && position != msoBarFloating && position != msoBarPopup) {
    mRowIndex = mBars->NextRow(position, this);
  }
}

int32_t CommandBar::RowIndex() const {
  CheckAlive();
  return mRowIndex;
}

void CommandBar::SetRowIndex(int32_t rowIndex) {
  CheckAlive();
  // msoBarRowLast (-1) is the only negative value accepted.
  if (rowIndex < msoBarRowLast) vb::Raise(vb::err::kInvalidProcedureCall);
  if (rowIndex == msoBarRowLast) {
    // One past the highest row of the other bars on the same dock; a bar without a collection gets
    // 0.
    mRowIndex = mBars ? mBars->NextRow(mPosition, this) : 0;
  } else {
    mRowIndex = rowIndex;
  }
  if (mPosition == msoBarTop && mBars) {
    // Only the top dock turns rows into pixels: row 0 sits at 0, row 1 at 22, and row 3 at 22 + 2
    // * 26 = 74.
    mTop = mRowIndex == 0 ? 0 : kMenuRowHeight + (mRowIndex - 1) * kToolRowHeight;
  }
}

int32_t CommandBar::Left() const {
  CheckAlive();
  return mLeft;
}

void CommandBar::SetLeft(int32_t left) {
  CheckAlive();
  mLeft = left;
}

int32_t CommandBar::Top() const {
  CheckAlive();
  return mTop;
}

void CommandBar::SetTop(int32_t top) {
  CheckAlive();
  mTop = top;
}

bool CommandBar::Enabled() const {
  CheckAlive();
  return mEnabled;
}

void CommandBar::SetEnabled(bool enabled) {
  CheckAlive();
  mEnabled = enabled;
}

bool CommandBar::BuiltIn() const {
  CheckAlive();
  return mBuiltIn;
}

bool CommandBar::Temporary() const {
  CheckAlive();
  return mTemporary;
}

bool CommandBar::IsMenuBar() const {
  CheckAlive();
  return mMenuBar;
}

CommandBarControls& CommandBar::Controls() {
  CheckAlive();
  return mControls;
}

const CommandBarControls& CommandBar::Controls() const {
  CheckAlive();
  return mControls;
}

void CommandBar::Delete() {
  CheckAlive();
  // Only top-level bars of the collection can be deleted; a drop-down goes with its pop-up.
  if (mBuiltIn || !mBars) vb::Raise(vb::err::kInvalidProcedureCall);
  auto keep = shared_from_this();  // the collection may hold the last reference
  CommandBars* bars = mBars;
  // The observer hears while the bar is still alive and listed. Then the bar and its controls are
  // marked deleted, and only after that does the bar leave the collection.
  if (auto* observer = bars->GetObserver()) observer->BarDeleted(*this);
  MarkDeleted();
  bars->Remove(*this);
}

void CommandBar::MarkDeleted() {
  // Each control marks its own drop-down in turn, so a whole tree of pop-ups is marked. The
  // controls stay in mItems.
  for (auto& control : mControls.mItems) control->MarkDeleted();
  mDeleted = true;
}

// ---- CommandBarControl ----------------------------------------------------------------------

CommandBarControl::CommandBarControl(Key, CommandBar& parent, int32_t type, int32_t id,
                                     bool temporary)
    : mParent(&parent), mType(type), mId(id), mTemporary(temporary) {}

CommandBarControl::~CommandBarControl() {
  // The events object can outlive the control because callers share it. Cutting its link makes its
  // Control() raise instead of reaching a destroyed control.
  if (mEvents) mEvents->mControl = nullptr;
}

void CommandBarControl::CheckAlive() const {
  // A control also counts as deleted once its bar is, whether or not its own flag was set.
  if (mDeleted || mParent->mDeleted) RaiseDeleted();
}

void CommandBarControl::CheckButton() const {
  CheckAlive();
  if (mType != msoControlButton) vb::Raise(kObjectDoesntSupport);
}

void CommandBarControl::CheckPopup() const {
  CheckAlive();
  if (mType != msoControlPopup) vb::Raise(kObjectDoesntSupport);
}

void CommandBarControl::MarkDeleted() {
  // Cascades into the drop-down and unlinks the events object, so events objects held by add-ins
  // report the deletion.
  if (mDropDown) mDropDown->MarkDeleted();
  if (mEvents) mEvents->mControl = nullptr;
  mDeleted = true;
}

int32_t CommandBarControl::Type() const {
  CheckAlive();
  return mType;
}

int32_t CommandBarControl::Id() const {
  CheckAlive();
  return mId;
}

const std::string& CommandBarControl::Caption() const {
  CheckAlive();
  return mCaption;
}

void CommandBarControl::SetCaption(std::string caption) {
  CheckAlive();
  mCaption = std::move(caption);
}

bool CommandBarControl::BeginGroup() const {
  CheckAlive();
  return mBeginGroup;
}

void CommandBarControl::SetBeginGroup(bool beginGroup) {
  CheckAlive();
  mBeginGroup = beginGroup;
}

const std::string& CommandBarControl::OnAction() const {
  CheckAlive();
  return mOnAction;
}

void CommandBarControl::SetOnAction(std::string action) {
  CheckAlive();
  mOnAction = std::move(action);
}

bool CommandBarControl::Visible() const {
  CheckAlive();
  return mVisible;
}

void CommandBarControl::SetVisible(bool visible) {
  CheckAlive();
  mVisible = visible;
}

bool CommandBarControl::Enabled() const {
  CheckAlive();
  // The stored flag wins first, so SetEnabled(false) always disables. With the flag true, a
  // built-in command's rule decides.
  if (!mEnabled) return false;
  return mEnabledRule ? mEnabledRule() : true;
}

void CommandBarControl::SetEnabled(bool enabled) {
  CheckAlive();
  mEnabled = enabled;
}

const std::string& CommandBarControl::ToolTipText() const {
  CheckAlive();
  return mToolTipText;
}

void CommandBarControl::SetToolTipText(std::string text) {
  CheckAlive();
  mToolTipText = std::move(text);
}

const std::string& CommandBarControl::Tag() const {
  CheckAlive();
  return mTag;
}

void CommandBarControl::SetTag(std::string tag) {
  CheckAlive();
  mTag = std::move(tag);
}

const std::string& CommandBarControl::Parameter() const {
  CheckAlive();
  return mParameter;
}

void CommandBarControl::SetParameter(std::string parameter) {
  CheckAlive();
  mParameter = std::move(parameter);
}

bool CommandBarControl::BuiltIn() const {
  CheckAlive();
  return mBuiltIn;
}

bool CommandBarControl::Temporary() const {
  CheckAlive();
  return mTemporary;
}

int32_t CommandBarControl::Index() const {
  CheckAlive();
  // Searched on each call, so the answer follows inserts and removals. A control missing from its
  // bar's list raises the deleted error.
  const auto& items = mParent->mControls.mItems;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].get() == this) return static_cast<int32_t>(i + 1);
  }
  RaiseDeleted();
}

CommandBar& CommandBarControl::Parent() const {
  CheckAlive();
  return *mParent;
}

int32_t CommandBarControl::FaceId() const {
  CheckButton();
  return mFaceId;
}

void CommandBarControl::SetFaceId(int32_t faceId) {
  CheckButton();
  if (faceId < 0) vb::Raise(vb::err::kInvalidProcedureCall);
  mFaceId = faceId;
  // Choosing a face id drops any pasted picture; PasteFace in turn resets FaceId to 0.
  mFace = win::Picture{};
}

int32_t CommandBarControl::Style() const {
  CheckButton();
  return mStyle;
}

void CommandBarControl::SetStyle(int32_t style) {
  CheckButton();
  // Accepts the four styles 0 to 3.
  if (style < msoButtonAutomatic || style > msoButtonIconAndCaption) {
    vb::Raise(vb::err::kInvalidProcedureCall);
  }
  mStyle = style;
}

void CommandBarControl::PasteFace() {
  CheckButton();
  win::Picture picture = win::Clipboard::GetData();
  if (picture.IsEmpty()) {
    vb::Raise(vb::err::kInvalidProcedureCall,
              "Invalid procedure call or argument: the clipboard holds no picture");
  }
  mFace = std::move(picture);
  mFaceId = 0;
}

const win::Picture& CommandBarControl::Face() const {
  CheckButton();
  return mFace;
}

CommandBarControls& CommandBarControl::Controls() {
  CheckPopup();
  // A pop-up's controls live on the drop-down bar that Add created with it.
  return mDropDown->mControls;
}

const CommandBarControls& CommandBarControl::Controls() const {
  CheckPopup();
  return mDropDown->mControls;
}

CommandBar& CommandBarControl::DropDown() {
  CheckPopup();
  return *mDropDown;
}

bool CommandBarControl::Reachable() const {
  // Enabled here and on every pop-up and bar above it.
  const CommandBarControl* control = this;
  while (control) {
    // Each step checks the control's Enabled (flag and rule) and its bar's own flag, then climbs
    // to the pop-up that owns that bar. A top-level bar has no owner, which ends the loop. A
    // button under a disabled pop-up fails at the second step.
    if (!control->Enabled() || !control->mParent->mEnabled) return false;
    control = control->mParent->mPopupOwner;
  }
  return true;
}

void CommandBarControl::Execute() {
  CheckAlive();
  if (!Reachable()) {
    vb::Raise(vb::err::kInvalidProcedureCall,
              fmt::format("Invalid procedure call or argument: \"{}\" is disabled",
                          PlainCaption(mCaption)));
  }
  if (mType == msoControlPopup) return;  // a pop-up only drops down
  auto self = shared_from_this();        // a handler may delete the control
  bool cancelDefault = false;
  if (mEvents) {
    // The copy keeps the events object alive while handlers run, even if one of them deletes the
    // control.
    auto events = mEvents;
    // Handlers share this flag among themselves; Execute does not read its final value.
    bool handled = false;
    events->Click.Raise(self, handled, cancelDefault);
  }
  // The command runs only if no handler cancelled, the control has a command (add-in controls have
  // none), and no handler deleted the control.
  if (!cancelDefault && mCommand && !mDeleted) {
    // The copy keeps the callable alive while it runs, even if the command replaces the control's
    // command.
    auto command = mCommand;
    command();
  }
}

void CommandBarControl::Delete() {
  CheckAlive();
  // Keeps the control alive after Remove drops the list's reference, until Delete returns. The
  // order follows CommandBar::Delete: notify, mark, then unlink.
  auto self = shared_from_this();
  CommandBar* parent = mParent;
  if (auto* bars = parent->Root()) {
    if (auto* observer = bars->GetObserver()) observer->ControlDeleted(*this);
  }
  MarkDeleted();
  parent->mControls.Remove(*this);
}

void CommandBarControl::SetBuiltInCommand(CommandBarAction action,
                                          CommandBarEnabledRule enabledRule) {
  CheckAlive();
  // The flag only marks the control as the IDE's own.
  mBuiltIn = true;
  mCommand = std::move(action);
  mEnabledRule = std::move(enabledRule);
}

std::shared_ptr<CommandBarEvents> CommandBarControl::Events() {
  CheckAlive();
  // Made lazily and then kept, so every caller gets the same object and the handlers of several
  // add-ins all hear the one Click.
  if (!mEvents) mEvents = std::make_shared<CommandBarEvents>(*this);
  return mEvents;
}

// ---- CommandBarEvents -----------------------------------------------------------------------

CommandBarControl& CommandBarEvents::Control() const {
  // mControl is cleared by the control's MarkDeleted or destructor.
  if (!mControl) RaiseDeleted();
  return *mControl;
}

std::shared_ptr<CommandBarEvents> CommandBarEventsOf(
    const std::shared_ptr<CommandBarControl>& control) {
  if (!control) {
    vb::Raise(vb::err::kInvalidProcedureCall,
              "Invalid procedure call or argument: no command bar control");
  }
  return control->Events();
}

// The events object of the VBE hands out the command bars' click-event objects.
std::shared_ptr<CommandBarEvents> Events::CommandBarEvents(
    const std::shared_ptr<CommandBarControl>& control) {
  return CommandBarEventsOf(control);
}

// ---- CommandBars ----------------------------------------------------------------------------

CommandBars::CommandBars(ProjectCommands projectCommands)
    : mProjectCommands(std::move(projectCommands)) {
  // No observer can be set yet, so the built-in bars and controls are not reported.
  BuildIdeBars();
}

CommandBars::~CommandBars() {
  // Marks every bar, and through them every control, as deleted. Objects callers still hold then
  // raise instead of reaching this destroyed collection.
  for (auto& bar : mBars) bar->MarkDeleted();
}

int32_t CommandBars::Count() const {
  return static_cast<int32_t>(mBars.size());
}

std::shared_ptr<CommandBar> CommandBars::Item(int32_t index) const {
  if (index < 1 || index > Count()) vb::Raise(vb::err::kSubscriptOutOfRange);
  return mBars[static_cast<size_t>(index - 1)];
}

std::shared_ptr<CommandBar> CommandBars::Item(std::string_view name) const {
  auto bar = Find(name);
  if (!bar) {
    vb::Raise(vb::err::kInvalidProcedureCall,
              fmt::format("Invalid procedure call or argument: no command bar \"{}\"", name));
  }
  return bar;
}

std::shared_ptr<CommandBar> CommandBars::Find(std::string_view name) const {
  for (const auto& bar : mBars) {
    // Bar names compare without regard to case but keep any "&", unlike captions.
    if (vb::EqualsNoCase(bar->mName, name)) return bar;
  }
  return nullptr;
}

std::shared_ptr<CommandBar> CommandBars::Add(std::optional<std::string> name,
                                             std::optional<int32_t> position,
                                             std::optional<bool> menuBar,
                                             std::optional<bool> temporary) {
  int32_t where = position.value_or(msoBarTop);
  bool isMenuBar = menuBar.value_or(false);
  // msoBarMenuBar is refused here even when menuBar is true; a menu bar made by Add docks like any
  // other bar.
  if (!ValidPosition(where) || where == msoBarMenuBar) vb::Raise(vb::err::kInvalidProcedureCall);
  std::string barName;
  // An empty name counts as no name.
  if (name && !name->empty()) {
    barName = *name;
    if (Find(barName)) {
      vb::Raise(
          vb::err::kInvalidProcedureCall,
          fmt::format("Invalid procedure call or argument: a command bar \"{}\" exists", barName));
    }
  } else {
    // The counter only grows, and names already taken are skipped. If "Custom 1" was added by
    // name, the first unnamed bar becomes "Custom 2".
    do {
      barName = fmt::format("Custom {}", ++mCustomCount);
    } while (Find(barName));
  }
  auto bar = std::make_shared<CommandBar>(CommandBar::Key{}, this, nullptr);
  bar->mName = std::move(barName);
  bar->mPosition = where;
  bar->mMenuBar = isMenuBar;
  bar->mTemporary = temporary.value_or(false);
  // New bars start hidden, whatever their position.
  bar->mVisible = false;
  if (where == msoBarFloating || where == msoBarPopup) {
    // Floating and pop-up bars start at 200, 200.
    bar->mLeft = 200;
    bar->mTop = 200;
  } else {
    // The bar is not in mBars yet, so NextRow sees only the existing bars; on the top dock this
    // also sets Top.
    bar->SetRowIndex(msoBarRowLast);
  }
  mBars.push_back(bar);
  // The observer hears of the bar after it is listed.
  if (mObserver) mObserver->BarAdded(*bar);
  return bar;
}

std::shared_ptr<CommandBar> CommandBars::ActiveMenuBar() const {
  for (const auto& bar : mBars) {
    // Add leaves BuiltIn false, so a menu bar made by an add-in is passed over.
    if (bar->mMenuBar && bar->mBuiltIn) return bar;
  }
  return nullptr;
}

std::shared_ptr<CommandBarControl> CommandBars::FindControl(std::string_view captionPath) const {
  // Captions may hold "/" themselves ("Select / With"), so each step takes the longest run of
  // parts that names something at that level.
  auto parts = vb::Split(captionPath, "/");
  // The message names what is there instead, nearest to what was asked for first.
  auto notThere = [&](size_t from, const CommandBarControls* level) -> void {
    // The rest of the path from the step that failed. For "Menu Bar/Project/Add Modul", the
    // missing part is "Add Modul".
    const std::string missing = vb::Join(
        std::vector<std::string>(parts.begin() + static_cast<std::ptrdiff_t>(from), parts.end()),
        "/");
    std::vector<std::string> there;
    // At a control level it lists the visible controls that have a caption, without access-key
    // marks; at the bar level, every bar name.
    if (level) {
      for (const auto& control : level->mItems)
        if (control->mVisible && !control->mCaption.empty())
          there.push_back(PlainCaption(control->mCaption));
    } else {
      for (const auto& bar : mBars) there.push_back(bar->mName);
    }
    // Sorted by closeness to the first missing part; an empty string is used once the path is used
    // up.
    there = vb::NearestFirst(from < parts.size() ? parts[from] : "", std::move(there));
    for (auto& caption : there) caption = "\"" + caption + "\"";
    vb::Raise(vb::err::kInvalidProcedureCall,
              fmt::format("Invalid procedure call or argument: \"{}\" has no \"{}\"; {}: {}",
                          captionPath, missing, level ? "the captions there" : "the bars",
                          there.empty() ? "none" : vb::Join(there, ", ")));
  };
  auto joined = [&](size_t from, size_t to) {
    // Rebuilds the parts from index from up to, but not including, index to, joined by "/".
    return vb::Join(std::vector<std::string>(parts.begin() + static_cast<std::ptrdiff_t>(from),
                                             parts.begin() + static_cast<std::ptrdiff_t>(to)),
                    "/");
  };
  // An empty list of parts has no bar to look in.
  if (parts.empty()) notThere(0, nullptr);
  std::shared_ptr<CommandBar> bar;
  size_t next = 0;
  // Longest bar name first: for "A/B/C" it tries "A/B/C", then "A/B", then "A". next records how
  // many parts the bar name used.
  for (size_t to = parts.size(); to > 0 && !bar; --to) {
    if ((bar = Find(joined(0, to)))) next = to;
  }
  if (!bar) notThere(0, nullptr);
  const CommandBarControls* controls = &bar->mControls;
  std::shared_ptr<CommandBarControl> found;
  while (next < parts.size()) {
    std::shared_ptr<CommandBarControl> step;
    size_t stepEnd = next;
    // The same longest-first search runs at each level. A caption holding "/" matches only when
    // the whole joined run equals it, and it wins over a shorter caption that is a prefix of it.
    for (size_t to = parts.size(); to > next && !step; --to) {
      std::string caption = joined(next, to);
      for (const auto& control : controls->mItems) {
        if (CaptionMatches(control->mCaption, caption)) {
          step = control;
          stepEnd = to;
          break;
        }
      }
    }
    if (!step) notThere(next, controls);
    // Only a pop-up may have parts after it.
    if (stepEnd < parts.size() && step->mType != msoControlPopup)
      vb::Raise(vb::err::kInvalidProcedureCall,
                fmt::format("Invalid procedure call or argument: \"{}\" in \"{}\" is a command, "
                            "not a menu",
                            joined(next, stepEnd), captionPath));
    found = step;
    next = stepEnd;
    // Descends into the drop-down; a button at the end of the path leaves controls as they are.
    if (step->mType == msoControlPopup) controls = &step->mDropDown->mControls;
  }
  // Reached when the path names only a bar, such as "Menu Bar"; the error then lists that bar's
  // captions.
  if (!found) notThere(next, controls);
  return found;
}

void CommandBars::Remove(const CommandBar& bar) {
  std::erase_if(mBars, [&](const auto& item) { return item.get() == &bar; });
}

int32_t CommandBars::NextRow(int32_t position, const CommandBar* except) const {
  // Starting at -1 gives row 0 on a dock with no other bars. Rows 0 and 2 in use give 3, so gaps
  // are not filled.
  int32_t row = -1;
  for (const auto& bar : mBars) {
    if (bar.get() != except && bar->mPosition == position) row = std::max(row, bar->mRowIndex);
  }
  return row + 1;
}

void CommandBars::BuildIdeBars() {
  // The menu bar is built directly as built-in, visible and on row 0 of the top dock. It is the
  // first bar, so Item(1) returns it.
  auto menuBar = std::make_shared<CommandBar>(CommandBar::Key{}, this, nullptr);
  menuBar->mName = "Menu Bar";
  menuBar->mPosition = msoBarTop;
  menuBar->mRowIndex = 0;
  menuBar->mMenuBar = true;
  menuBar->mBuiltIn = true;
  menuBar->mVisible = true;
  mBars.push_back(menuBar);

  // Added with Id 30009.
  auto project = menuBar->mControls.Add(msoControlPopup, 30009);
  project->mCaption = "&Project";
  project->mBuiltIn = true;

  // The "Add ..." commands of the Project menu, with the component type each one adds. The
  // ActiveX designers (WebClass, Data Report, DHTML page, Data Environment) are not installed in
  // this IDE, so their commands stay disabled.
  struct AddCommand {
    const char* caption;
    int32_t componentType;  // 0: a designer this IDE does not have
    bool beginGroup;
  };
  static constexpr AddCommand kAddCommands[] = {
      {"Add &Form", vbext_ct_VBForm, false},
      {"Add &MDI Form", vbext_ct_VBMDIForm, false},
      {"Add &Module", vbext_ct_StdModule, false},
      {"Add &Class Module", vbext_ct_ClassModule, false},
      {"Add &User Control", vbext_ct_UserControl, false},
      {"Add Property Pa&ge", vbext_ct_PropPage, false},
      {"Add User &Document", vbext_ct_DocObject, false},
      {"Add &WebClass", 0, true},
      {"Add Data &Report", 0, false},
      {"Add &HTML Page", 0, false},
      {"Add Data &Environment", 0, false},
  };
  // Each Add appends, so the menu keeps the table's order.
  for (const auto& command : kAddCommands) {
    auto item = project->Controls().Add(msoControlButton);
    item->mCaption = command.caption;
    item->mBeginGroup = command.beginGroup;
    int32_t type = command.componentType;
    // Designer entries get no command and a rule that always answers false, so they stay disabled
    // and Execute raises for them.
    if (type == 0) {
      item->SetBuiltInCommand({}, [] { return false; });
      continue;
    }
    // Both callbacks are checked when they are called, so an empty ProjectCommands gives commands
    // that are disabled and do nothing.
    item->SetBuiltInCommand(
        [this, type] {
          if (mProjectCommands.add) mProjectCommands.add(type);
        },
        [this, type] { return mProjectCommands.canAdd && mProjectCommands.canAdd(type); });
  }
  auto addFile = project->Controls().Add(msoControlButton);
  addFile->mCaption = "Add &File...";
  addFile->mBeginGroup = true;
  addFile->SetBuiltInCommand(
      [this] {
        if (mProjectCommands.addFile) mProjectCommands.addFile();
      },
      [this] {
        // "Add File..." is enabled only when an addFile callback exists and the project can take a
        // standard module now.
        return static_cast<bool>(mProjectCommands.addFile) && mProjectCommands.canAdd &&
               mProjectCommands.canAdd(vbext_ct_StdModule);
      });
}

}  // namespace vbide
