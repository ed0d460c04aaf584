/*
 * Hands out event objects to add-ins and, when the object model reports a change, calls the
 * handlers of the live objects whose project and designer filters match the item. The registry
 * keeps only weak references, so it never keeps an add-in's object alive; an object the add-in
 * drops is skipped by every later raise and pruned the next time one of its kind is requested.
 * Each raise first collects the matching objects as strong references, then hands them to Deliver,
 * which gathers all their handlers before calling any.
 */
#include "platform/vbide/events.h"

#include <algorithm>
#include <type_traits>

#include "platform/vbide/component.h"
#include "platform/vbide/designer.h"
#include "platform/vbide/project.h"

namespace vbide {

std::shared_ptr<vbide::VBControlsEvents> Events::VBControlsEvents(
    const std::shared_ptr<VBProject>& project, const std::shared_ptr<VBForm>& designer) {
  // Pruning here keeps the list from growing each time an add-in asks for a new object and drops
  // the old one; raises would skip such entries anyway.
  std::erase_if(mControls, [](const ControlsEntry& e) { return e.events.expired(); });
  auto events = std::make_shared<vbide::VBControlsEvents>();
  // The flags record that no filter was given, which is not the same as a given project or
  // designer that later expires. An expired one locks to null, so instead of matching everything
  // it matches only items whose own project or designer cannot be found.
  mControls.push_back({events, project, project == nullptr, designer, designer == nullptr});
  return events;
}

std::shared_ptr<vbide::VBProjectsEvents> Events::VBProjectsEvents() {
  std::erase_if(mProjects, [](const auto& e) { return e.expired(); });
  auto events = std::make_shared<vbide::VBProjectsEvents>();
  mProjects.push_back(events);
  return events;
}

std::shared_ptr<vbide::VBComponentsEvents> Events::VBComponentsEvents(
    const std::shared_ptr<VBProject>& project) {
  std::erase_if(mComponents, [](const ComponentsEntry& e) { return e.events.expired(); });
  auto events = std::make_shared<vbide::VBComponentsEvents>();
  mComponents.push_back({events, project, project == nullptr});
  return events;
}

std::vector<std::shared_ptr<vbide::VBControlsEvents>> Events::ControlsEventsOf(
    const std::shared_ptr<VBControl>& control) {
  std::vector<std::shared_ptr<vbide::VBControlsEvents>> matching;
  // A null control matches no object, so its raise calls nothing. ComponentsEventsOf has no such
  // check: a null component gets a null project and still reaches the any-project objects.
  if (!control) return matching;
  VBForm* designer = control->Designer();
  // Each link of designer, component, collection and project may be missing, and a missing link
  // leaves null for the rest of the chain.
  VBComponent* component = designer ? designer->Parent().get() : nullptr;
  VBProject* project =
      component && component->Collection() ? component->Collection()->Parent() : nullptr;
  for (const auto& e : mControls) {
    // Locking here puts the object in the returned vector, which keeps it alive through the whole
    // raise even if a handler drops the add-in's last reference.
    auto events = e.events.lock();
    if (!events) continue;
    if (!e.anyProject && e.project.lock().get() != project) continue;
    if (!e.anyDesigner && e.designer.lock().get() != designer) continue;
    matching.push_back(std::move(events));
  }
  return matching;
}

std::vector<std::shared_ptr<vbide::VBComponentsEvents>> Events::ComponentsEventsOf(
    const std::shared_ptr<VBComponent>& component) {
  VBProject* project =
      component && component->Collection() ? component->Collection()->Parent() : nullptr;
  std::vector<std::shared_ptr<vbide::VBComponentsEvents>> matching;
  for (const auto& e : mComponents) {
    auto events = e.events.lock();
    if (!events) continue;
    if (!e.anyProject && e.project.lock().get() != project) continue;
    matching.push_back(std::move(events));
  }
  return matching;
}

std::vector<std::shared_ptr<vbide::VBProjectsEvents>> Events::ProjectsEvents() {
  std::vector<std::shared_ptr<vbide::VBProjectsEvents>> alive;
  for (const auto& weak : mProjects)
    if (auto events = weak.lock()) alive.push_back(std::move(events));
  return alive;
}

namespace {

// Calls one event of every object given, to the handlers connected when the raise began: they
// are all gathered before the first is called, and the objects are kept alive until the last
// returns.
template <typename Object, typename... Args>
void Deliver(const std::vector<std::shared_ptr<Object>>& objects,
             EventSource<Args...> Object::*event, const std::type_identity_t<Args>&... args) {
  // Handlers run object by object, in the order the objects were requested, because erase_if keeps
  // that order. Within one object they run in the order they were connected.
  std::vector<std::shared_ptr<typename EventSource<Args...>::Handler>> sinks;
  for (const auto& object : objects) {
    auto more = ((*object).*event).Sinks();
    sinks.insert(sinks.end(), more.begin(), more.end());
  }
  for (const auto& sink : sinks) (*sink)(args...);
}

}  // namespace

void Events::RaiseControlAdded(const std::shared_ptr<VBControl>& control) {
  Deliver(ControlsEventsOf(control), &vbide::VBControlsEvents::ItemAdded, control);
}

void Events::RaiseControlRemoved(const std::shared_ptr<VBControl>& control) {
  Deliver(ControlsEventsOf(control), &vbide::VBControlsEvents::ItemRemoved, control);
}

// Per the event's declaration, oldIndex is -1 for a control outside a control array.
void Events::RaiseControlRenamed(const std::shared_ptr<VBControl>& control,
                                 const std::string& oldName, int32_t oldIndex) {
  Deliver(ControlsEventsOf(control), &vbide::VBControlsEvents::ItemRenamed, control, oldName,
          oldIndex);
}

void Events::RaiseProjectAdded(const std::shared_ptr<VBProject>& project) {
  Deliver(ProjectsEvents(), &vbide::VBProjectsEvents::ItemAdded, project);
}

void Events::RaiseProjectRemoved(const std::shared_ptr<VBProject>& project) {
  Deliver(ProjectsEvents(), &vbide::VBProjectsEvents::ItemRemoved, project);
}

void Events::RaiseComponentAdded(const std::shared_ptr<VBComponent>& component) {
  Deliver(ComponentsEventsOf(component), &vbide::VBComponentsEvents::ItemAdded, component);
}

void Events::RaiseComponentRemoved(const std::shared_ptr<VBComponent>& component) {
  Deliver(ComponentsEventsOf(component), &vbide::VBComponentsEvents::ItemRemoved, component);
}

void Events::RaiseComponentRenamed(const std::shared_ptr<VBComponent>& component,
                                   const std::string& oldName) {
  Deliver(ComponentsEventsOf(component), &vbide::VBComponentsEvents::ItemRenamed, component,
          oldName);
}

}  // namespace vbide
