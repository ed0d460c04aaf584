#include "platform/vbide/events.h"

#include <algorithm>

#include "platform/vbide/component.h"
#include "platform/vbide/designer.h"
#include "platform/vbide/project.h"

namespace vbide {

std::shared_ptr<vbide::VBControlsEvents> Events::VBControlsEvents(
    const std::shared_ptr<VBProject>& project, const std::shared_ptr<VBForm>& designer) {
  std::erase_if(mControls, [](const ControlsEntry& e) { return e.events.expired(); });
  auto events = std::make_shared<vbide::VBControlsEvents>();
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

template <typename F>
void Events::ForControls(const std::shared_ptr<VBControl>& control, F&& f) {
  if (!control) return;
  VBForm* designer = control->Designer();
  VBComponent* component = designer ? designer->Parent().get() : nullptr;
  VBProject* project =
      component && component->Collection() ? component->Collection()->Parent() : nullptr;
  // Handlers may ask for more event objects; walk a copy.
  auto entries = mControls;
  for (const auto& e : entries) {
    auto events = e.events.lock();
    if (!events) continue;
    if (!e.anyProject && e.project.lock().get() != project) continue;
    if (!e.anyDesigner && e.designer.lock().get() != designer) continue;
    f(*events);
  }
}

template <typename F>
void Events::ForComponents(const std::shared_ptr<VBComponent>& component, F&& f) {
  VBProject* project =
      component && component->Collection() ? component->Collection()->Parent() : nullptr;
  auto entries = mComponents;
  for (const auto& e : entries) {
    auto events = e.events.lock();
    if (!events) continue;
    if (!e.anyProject && e.project.lock().get() != project) continue;
    f(*events);
  }
}

void Events::RaiseControlAdded(const std::shared_ptr<VBControl>& control) {
  ForControls(control, [&](vbide::VBControlsEvents& e) { e.ItemAdded.Raise(control); });
}

void Events::RaiseControlRemoved(const std::shared_ptr<VBControl>& control) {
  ForControls(control, [&](vbide::VBControlsEvents& e) { e.ItemRemoved.Raise(control); });
}

void Events::RaiseControlRenamed(const std::shared_ptr<VBControl>& control,
                                 const std::string& oldName, int32_t oldIndex) {
  ForControls(control,
              [&](vbide::VBControlsEvents& e) { e.ItemRenamed.Raise(control, oldName, oldIndex); });
}

void Events::RaiseProjectAdded(const std::shared_ptr<VBProject>& project) {
  auto entries = mProjects;
  for (const auto& weak : entries)
    if (auto events = weak.lock()) events->ItemAdded.Raise(project);
}

void Events::RaiseProjectRemoved(const std::shared_ptr<VBProject>& project) {
  auto entries = mProjects;
  for (const auto& weak : entries)
    if (auto events = weak.lock()) events->ItemRemoved.Raise(project);
}

void Events::RaiseComponentAdded(const std::shared_ptr<VBComponent>& component) {
  ForComponents(component, [&](vbide::VBComponentsEvents& e) { e.ItemAdded.Raise(component); });
}

void Events::RaiseComponentRemoved(const std::shared_ptr<VBComponent>& component) {
  ForComponents(component, [&](vbide::VBComponentsEvents& e) { e.ItemRemoved.Raise(component); });
}

void Events::RaiseComponentRenamed(const std::shared_ptr<VBComponent>& component,
                                   const std::string& oldName) {
  ForComponents(component,
                [&](vbide::VBComponentsEvents& e) { e.ItemRenamed.Raise(component, oldName); });
}

}  // namespace vbide
