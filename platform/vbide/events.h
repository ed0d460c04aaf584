#pragma once
// The IDE's events: projects and components added, controls added, removed and renamed on a
// designer. An event object is kept by the add-in; each handler it connects stays connected until
// its Subscription is released or destroyed, and an event raised while nobody listens is lost, as
// in the IDE. A raise delivers to the handlers connected when it began (see EventSource): an
// owner that lets its handler go while a raise is under way must outlive that raise.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vbide {

class VBProject;
class VBComponent;
class VBControl;
class VBForm;
class CommandBarControl;
class CommandBarEvents;

// A connected handler. Releasing it (or letting it go out of scope) disconnects the handler; it is
// safe to release after the event source is gone.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> release) : mRelease(std::move(release)) {}
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  Subscription(Subscription&& other) noexcept : mRelease(std::exchange(other.mRelease, {})) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Release();
      mRelease = std::exchange(other.mRelease, {});
    }
    return *this;
  }
  ~Subscription() { Release(); }

  void Release() {
    if (auto release = std::exchange(mRelease, {})) release();
  }
  bool Connected() const noexcept { return static_cast<bool>(mRelease); }

 private:
  std::function<void()> mRelease;
};

// One event with its handlers, called in the order they were connected. A raise calls the
// handlers connected when it began, as a connection point calls the sinks it enumerated at the
// start: a handler released by an earlier one of the same raise still hears it, and one connected
// meanwhile hears only the next raise.
template <typename... Args>
class EventSource {
 public:
  using Handler = std::function<void(Args...)>;

  Subscription Connect(Handler handler) {
    auto id = ++mState->nextId;
    mState->slots.push_back({id, std::make_shared<Handler>(std::move(handler))});
    std::weak_ptr<State> weak = mState;
    return Subscription([weak, id] {
      if (auto state = weak.lock())
        std::erase_if(state->slots, [id](auto& s) { return s.id == id; });
    });
  }

  // The handlers connected now, each kept for a raise that calls them later.
  std::vector<std::shared_ptr<Handler>> Sinks() const {
    std::vector<std::shared_ptr<Handler>> sinks;
    sinks.reserve(mState->slots.size());
    for (const auto& slot : mState->slots) sinks.push_back(slot.handler);
    return sinks;
  }

  void Raise(Args... args) const {
    for (const auto& handler : Sinks()) (*handler)(args...);
  }

  int32_t HandlerCount() const { return static_cast<int32_t>(mState->slots.size()); }

 private:
  struct Slot {
    uint64_t id;
    std::shared_ptr<Handler> handler;
  };
  struct State {
    uint64_t nextId = 0;
    std::vector<Slot> slots;
  };
  std::shared_ptr<State> mState = std::make_shared<State>();
};

// Events of the controls of the designers of one project and designer (either may be none for
// "any").
class VBControlsEvents {
 public:
  EventSource<std::shared_ptr<VBControl>> ItemAdded;
  EventSource<std::shared_ptr<VBControl>> ItemRemoved;
  // The control (already renamed), its old name and its old index (-1 outside a control array).
  EventSource<std::shared_ptr<VBControl>, std::string, int32_t> ItemRenamed;
};

class VBProjectsEvents {
 public:
  EventSource<std::shared_ptr<VBProject>> ItemAdded;
  EventSource<std::shared_ptr<VBProject>> ItemRemoved;
};

// Events of the components of one project (or of every project when none was given).
class VBComponentsEvents {
 public:
  EventSource<std::shared_ptr<VBComponent>> ItemAdded;
  EventSource<std::shared_ptr<VBComponent>> ItemRemoved;
  // The component (already renamed) and its old name.
  EventSource<std::shared_ptr<VBComponent>, std::string> ItemRenamed;
};

// VBE.Events: hands out event objects. The add-in keeps the object it got; the IDE raises on
// every object alive when the raise begins whose project and designer match, and calls the
// handlers of all of them that were connected then, whatever a handler connects or releases.
class Events {
 public:
  std::shared_ptr<vbide::VBControlsEvents> VBControlsEvents(
      const std::shared_ptr<VBProject>& project = nullptr,
      const std::shared_ptr<VBForm>& designer = nullptr);
  std::shared_ptr<vbide::VBProjectsEvents> VBProjectsEvents();
  std::shared_ptr<vbide::VBComponentsEvents> VBComponentsEvents(
      const std::shared_ptr<VBProject>& project = nullptr);
  // The click-event object of a command bar control; defined with the command bars.
  std::shared_ptr<vbide::CommandBarEvents> CommandBarEvents(
      const std::shared_ptr<CommandBarControl>& control);

  // Raised by the object model when it happens.
  void RaiseControlAdded(const std::shared_ptr<VBControl>& control);
  void RaiseControlRemoved(const std::shared_ptr<VBControl>& control);
  void RaiseControlRenamed(const std::shared_ptr<VBControl>& control, const std::string& oldName,
                           int32_t oldIndex);
  void RaiseProjectAdded(const std::shared_ptr<VBProject>& project);
  void RaiseProjectRemoved(const std::shared_ptr<VBProject>& project);
  void RaiseComponentAdded(const std::shared_ptr<VBComponent>& component);
  void RaiseComponentRemoved(const std::shared_ptr<VBComponent>& component);
  void RaiseComponentRenamed(const std::shared_ptr<VBComponent>& component,
                             const std::string& oldName);

 private:
  struct ControlsEntry {
    std::weak_ptr<vbide::VBControlsEvents> events;
    std::weak_ptr<VBProject> project;
    bool anyProject;
    std::weak_ptr<VBForm> designer;
    bool anyDesigner;
  };
  struct ComponentsEntry {
    std::weak_ptr<vbide::VBComponentsEvents> events;
    std::weak_ptr<VBProject> project;
    bool anyProject;
  };
  // The event objects alive now whose project and designer match the item's.
  std::vector<std::shared_ptr<vbide::VBControlsEvents>> ControlsEventsOf(
      const std::shared_ptr<VBControl>& control);
  std::vector<std::shared_ptr<vbide::VBComponentsEvents>> ComponentsEventsOf(
      const std::shared_ptr<VBComponent>& component);
  std::vector<std::shared_ptr<vbide::VBProjectsEvents>> ProjectsEvents();

  std::vector<ControlsEntry> mControls;
  std::vector<ComponentsEntry> mComponents;
  std::vector<std::weak_ptr<vbide::VBProjectsEvents>> mProjects;
};

}  // namespace vbide
