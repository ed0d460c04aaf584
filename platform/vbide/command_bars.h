#pragma once
// The IDE's command bars: toolbars and menus, their buttons and pop-ups, and the click-event
// objects that add-ins attach to a control.
//
// Objects are shared as in COM: a caller may keep a bar or a control after the IDE has deleted
// it; every member of a deleted object then raises an automation error instead of touching
// freed state.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vbide/events.h"
#include "platform/win/types.h"

namespace vbide {

// Bar positions.
inline constexpr int32_t msoBarLeft = 0;
inline constexpr int32_t msoBarTop = 1;
inline constexpr int32_t msoBarRight = 2;
inline constexpr int32_t msoBarBottom = 3;
inline constexpr int32_t msoBarFloating = 4;
inline constexpr int32_t msoBarPopup = 5;
inline constexpr int32_t msoBarMenuBar = 6;
// Row indices.
inline constexpr int32_t msoBarRowFirst = 0;
inline constexpr int32_t msoBarRowLast = -1;
// Control types.
inline constexpr int32_t msoControlButton = 1;
inline constexpr int32_t msoControlPopup = 10;
// Button styles.
inline constexpr int32_t msoButtonAutomatic = 0;
inline constexpr int32_t msoButtonIcon = 1;
inline constexpr int32_t msoButtonCaption = 2;
inline constexpr int32_t msoButtonIconAndCaption = 3;

// The error a member of a deleted bar or control raises ("Automation error").
inline constexpr int32_t kAutomationError = -2147467259;
// A member the object does not have, such as FaceId on a pop-up or Controls on a button.
inline constexpr int32_t kObjectDoesntSupport = 438;

class CommandBar;
class CommandBarControl;
class CommandBarControls;
class CommandBarEvents;

// What a control's Execute does besides raising its click events: the IDE's own commands have
// one, the controls that add-ins create have none.
using CommandBarAction = std::function<void()>;
// Asked each time Enabled is read, for IDE commands whose state follows the IDE's.
using CommandBarEnabledRule = std::function<bool()>;

// The controls of a bar or of a pop-up, in order.
class CommandBarControls {
 public:
  int32_t Count() const;
  // Item by 1-based position (error 9 outside) or by caption: compared without regard to case
  // and to the "&" of access keys; error 5 when no control has that caption.
  std::shared_ptr<CommandBarControl> Item(int32_t index) const;
  std::shared_ptr<CommandBarControl> Item(std::string_view caption) const;
  std::shared_ptr<CommandBarControl> operator()(int32_t index) const { return Item(index); }
  std::shared_ptr<CommandBarControl> operator()(std::string_view caption) const {
    return Item(caption);
  }
  // Add(Type, Id, Parameter, Before, Temporary): type msoControlButton or msoControlPopup
  // (error 5 for any other); before is the 1-based position to insert at (error 5 outside
  // 1 .. Count + 1), else the control goes last. Id and Parameter are kept as given.
  std::shared_ptr<CommandBarControl> Add(int32_t type = msoControlButton,
                                         std::optional<int32_t> id = {},
                                         std::optional<std::string> parameter = {},
                                         std::optional<int32_t> before = {},
                                         std::optional<bool> temporary = {});

  const std::vector<std::shared_ptr<CommandBarControl>>& Items() const;
  auto begin() const { return Items().begin(); }
  auto end() const { return Items().end(); }

  // The bar or pop-up these controls belong to.
  CommandBar& Parent() const;

 private:
  friend class CommandBar;
  friend class CommandBarControl;
  friend class CommandBars;
  explicit CommandBarControls(CommandBar& owner) : mOwner(&owner) {}
  void Remove(const CommandBarControl& control);
  CommandBar* mOwner;
  std::vector<std::shared_ptr<CommandBarControl>> mItems;
};

// A toolbar, a menu bar, or the drop-down part of a pop-up control.
class CommandBar : public std::enable_shared_from_this<CommandBar> {
 public:
  ~CommandBar();
  CommandBar(const CommandBar&) = delete;
  CommandBar& operator=(const CommandBar&) = delete;

  const std::string& Name() const;
  void SetName(std::string name);
  bool Visible() const;
  void SetVisible(bool visible);
  int32_t Position() const;
  void SetPosition(int32_t position);  // msoBarLeft .. msoBarMenuBar, error 5 otherwise
  // The dock row; msoBarRowLast puts the bar on a new row after the others of its dock.
  int32_t RowIndex() const;
  void SetRowIndex(int32_t rowIndex);
  int32_t Left() const;
  void SetLeft(int32_t left);
  int32_t Top() const;
  void SetTop(int32_t top);
  bool Enabled() const;
  void SetEnabled(bool enabled);
  bool BuiltIn() const;
  bool Temporary() const;
  bool IsMenuBar() const;
  CommandBarControls& Controls();
  const CommandBarControls& Controls() const;
  // Removes the bar from the IDE with all its controls; error 5 for a built-in bar.
  void Delete();
  bool Deleted() const { return mDeleted; }

  // The pop-up control whose drop-down this is, or none for a bar of CommandBars.
  CommandBarControl* PopupOwner() const { return mPopupOwner; }

 private:
  friend class CommandBars;
  friend class CommandBarControl;
  friend class CommandBarControls;
  struct Key {};

 public:
  CommandBar(Key, class CommandBars* bars, CommandBarControl* popupOwner);

 private:
  void CheckAlive() const;
  void MarkDeleted();
  CommandBars* Root() const;       // the collection the bar belongs to, also from a drop-down
  CommandBars* mBars;              // the collection of a top-level bar, else null
  CommandBarControl* mPopupOwner;  // the pop-up of a drop-down, else null
  std::string mName;
  bool mVisible = false;
  int32_t mPosition = msoBarTop;
  int32_t mRowIndex = 0;
  int32_t mLeft = 0;
  int32_t mTop = 0;
  bool mEnabled = true;
  bool mBuiltIn = false;
  bool mTemporary = false;
  bool mMenuBar = false;
  bool mDeleted = false;
  CommandBarControls mControls{*this};
};

// A button or a pop-up on a bar. Members that only a button has (FaceId, Style, PasteFace)
// raise error 438 on a pop-up; Controls raises 438 on a button.
class CommandBarControl : public std::enable_shared_from_this<CommandBarControl> {
 public:
  virtual ~CommandBarControl();
  CommandBarControl(const CommandBarControl&) = delete;
  CommandBarControl& operator=(const CommandBarControl&) = delete;

  int32_t Type() const;
  int32_t Id() const;
  const std::string& Caption() const;
  void SetCaption(std::string caption);
  bool BeginGroup() const;
  void SetBeginGroup(bool beginGroup);
  const std::string& OnAction() const;
  void SetOnAction(std::string action);
  bool Visible() const;
  void SetVisible(bool visible);
  bool Enabled() const;
  void SetEnabled(bool enabled);
  const std::string& ToolTipText() const;
  void SetToolTipText(std::string text);
  const std::string& Tag() const;
  void SetTag(std::string tag);
  const std::string& Parameter() const;
  void SetParameter(std::string parameter);
  bool BuiltIn() const;
  bool Temporary() const;
  // 1-based position among the controls of its bar.
  int32_t Index() const;
  // The bar (or drop-down) the control sits on.
  CommandBar& Parent() const;

  // Buttons.
  int32_t FaceId() const;
  void SetFaceId(int32_t faceId);
  int32_t Style() const;
  void SetStyle(int32_t style);  // msoButtonAutomatic .. msoButtonIconAndCaption, error 5 otherwise
  // Takes the picture on the clipboard as the button's face; error 5 when the clipboard holds
  // no picture.
  void PasteFace();
  // The pasted face; an empty picture while the button shows FaceId. Setting FaceId drops it.
  const win::Picture& Face() const;

  // Pop-ups.
  CommandBarControls& Controls();
  const CommandBarControls& Controls() const;
  CommandBar& DropDown();  // the bar that holds the pop-up's controls

  // Runs the control as a click does: every click-event object of the control hears Click in
  // the order they were connected; unless one of them sets CancelDefault, the control's own
  // command runs. Error 5 when the control is disabled or hidden (or a bar above it is).
  void Execute();

  // Removes the control (and the controls of a pop-up) from its bar.
  void Delete();
  bool Deleted() const { return mDeleted; }

  // The IDE's side: the command behind one of its own controls and the rule that decides its
  // enabled state. Not for add-ins.
  void SetBuiltInCommand(CommandBarAction action, CommandBarEnabledRule enabledRule = {});

  // The click-event object of this control: one per control, made on first use.
  std::shared_ptr<CommandBarEvents> Events();

 protected:
  struct Key {};

 public:
  CommandBarControl(Key, CommandBar& parent, int32_t type, int32_t id, bool temporary);

 private:
  friend class CommandBarControls;
  friend class CommandBar;
  friend class CommandBars;
  void CheckAlive() const;
  void CheckButton() const;
  void CheckPopup() const;
  void MarkDeleted();
  bool Reachable() const;

  CommandBar* mParent;
  int32_t mType;
  int32_t mId;
  bool mTemporary;
  std::string mCaption;
  bool mBeginGroup = false;
  std::string mOnAction;
  bool mVisible = true;
  bool mEnabled = true;
  std::string mToolTipText;
  std::string mTag;
  std::string mParameter;
  int32_t mFaceId = 0;
  int32_t mStyle = msoButtonAutomatic;
  win::Picture mFace;
  bool mBuiltIn = false;
  CommandBarAction mCommand;
  CommandBarEnabledRule mEnabledRule;
  std::shared_ptr<CommandBar> mDropDown;  // pop-ups only
  std::shared_ptr<CommandBarEvents> mEvents;
  bool mDeleted = false;
};

// Only to tell controls apart by their kind where the model is typed: a CommandBarControl of
// type msoControlButton is a CommandBarButton, of type msoControlPopup a CommandBarPopup.
class CommandBarButton : public CommandBarControl {
  using CommandBarControl::CommandBarControl;
};
class CommandBarPopup : public CommandBarControl {
  using CommandBarControl::CommandBarControl;
  friend class CommandBarControls;
};

// The click-event object of one control, as VBE.Events.CommandBarEvents(control) hands it out:
// one per control, the same object to every caller. An add-in keeps it in a member and connects
// its handler to Click; the handler stays connected as long as the Subscription lives.
class CommandBarEvents {
 public:
  explicit CommandBarEvents(CommandBarControl& control) : mControl(&control) {}

  // Click(CommandBarControl, handled, CancelDefault): handled tells later handlers that one of
  // them did the work; CancelDefault keeps the control's own command from running.
  EventSource<std::shared_ptr<CommandBarControl>, bool&, bool&> Click;

  // The control this object reports on; kAutomationError once the control is deleted.
  CommandBarControl& Control() const;

 private:
  friend class CommandBarControl;
  CommandBarControl* mControl;  // cleared when the control is deleted
};

// What VBE.Events.CommandBarEvents(control) answers: the control's click-event object; error 5
// for a control that is not set.
std::shared_ptr<CommandBarEvents> CommandBarEventsOf(const std::shared_ptr<CommandBarControl>&);

// The IDE's command bars.
class CommandBars {
 public:
  // What the IDE's "Project" menu does with its "Add ..." commands: whether the active project
  // can take a component of a type now, and adding one (through the project's
  // VBComponents.Add). The VBE gives these when it creates its command bars.
  struct ProjectCommands {
    std::function<bool(int32_t componentType)> canAdd;
    std::function<void(int32_t componentType)> add;
    // "Add File...": asks for a component file and imports it into the active project.
    std::function<void()> addFile;
  };

  // Builds the IDE's own bars: the "Menu Bar" (with its "File", "Edit", "View", "Project", ...
  // pop-ups; the "Project" pop-up holds the "Add Form", "Add Module", ... commands) and the
  // "Standard" toolbar.
  explicit CommandBars(ProjectCommands projectCommands = {});
  ~CommandBars();
  CommandBars(const CommandBars&) = delete;
  CommandBars& operator=(const CommandBars&) = delete;

  int32_t Count() const;
  // By 1-based position (error 9 outside) or by name without regard to case (error 5 when no
  // bar has that name).
  std::shared_ptr<CommandBar> Item(int32_t index) const;
  std::shared_ptr<CommandBar> Item(std::string_view name) const;
  std::shared_ptr<CommandBar> operator()(int32_t index) const { return Item(index); }
  std::shared_ptr<CommandBar> operator()(std::string_view name) const { return Item(name); }
  // The bar of that name, or none, without raising.
  std::shared_ptr<CommandBar> Find(std::string_view name) const;
  // Add(Name, Position, MenuBar, Temporary): a new, hidden bar at the end of its dock's rows;
  // error 5 for a name already taken or a position that is not one. A bar without a name is
  // called "Custom 1", "Custom 2", ...
  std::shared_ptr<CommandBar> Add(std::optional<std::string> name = {},
                                  std::optional<int32_t> position = {},
                                  std::optional<bool> menuBar = {},
                                  std::optional<bool> temporary = {});
  std::shared_ptr<CommandBar> ActiveMenuBar() const;

  const std::vector<std::shared_ptr<CommandBar>>& Items() const { return mBars; }
  auto begin() const { return mBars.begin(); }
  auto end() const { return mBars.end(); }

  // A control found by a path of captions, "/"-separated, starting with a bar's name:
  // "Brevanto/Code Formatter", "Menu Bar/Project/Add Module". Captions compare as Item does.
  // Error 5 names the first part of the path that is not there.
  std::shared_ptr<CommandBarControl> FindControl(std::string_view captionPath) const;

  // Watches bars and controls as they are added and deleted (the host's transcript).
  struct Observer {
    virtual ~Observer() = default;
    virtual void BarAdded(CommandBar&) {}
    virtual void BarDeleted(CommandBar&) {}
    virtual void ControlAdded(CommandBarControl&) {}
    virtual void ControlDeleted(CommandBarControl&) {}
  };
  void SetObserver(Observer* observer) { mObserver = observer; }
  Observer* GetObserver() const { return mObserver; }

 private:
  friend class CommandBar;
  void Remove(const CommandBar& bar);
  int32_t NextRow(int32_t position, const CommandBar* except) const;
  void BuildIdeBars();
  ProjectCommands mProjectCommands;
  std::vector<std::shared_ptr<CommandBar>> mBars;
  int32_t mCustomCount = 0;
  Observer* mObserver = nullptr;
};

}  // namespace vbide
