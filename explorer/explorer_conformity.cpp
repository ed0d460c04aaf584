// The explorer document's handler of the broker's Tree event: it brings the model and the grid
// back in line with the IDE at the depth the event asks for, selects the row of the item at the
// IDE's cursor and re-arms the broker's switches.

#include <algorithm>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/code/mfunctions_code.h"
#include "core/errors/traced.h"
#include "explorer/cls_event_code.h"
#include "explorer/ud_project_explorer.h"
#include "platform/vb/strings.h"
#include "platform/vbide/vbe.h"
#include "platform/win/message.h"

namespace brevanto {

namespace {

constexpr const char* kObject = "udProjectExplorer";

// A procedure of a module as the IDE reads it now.
struct IdeMember {
  std::string nameAndType;
  int32_t startLine;
  int32_t bodyLine;
  int32_t countLines;
};

std::vector<IdeMember> IdeMembers(vbide::CodeModule* module) {
  std::vector<IdeMember> members;
  if (module == nullptr) return members;
  const vb::Variant list = mFunctions::AllNameProcedures(module, "");
  if (!list.IsArray()) return members;
  const vb::Array& rows = list.GetArray();
  for (int32_t row = rows.LBound(1); row <= rows.UBound(1); ++row) {
    members.push_back(IdeMember{
        rows(row, mFunctions::kColName).ToString() +
            std::string(mFunctions::ProcKindLabel(rows(row, mFunctions::kColKind).ToLong())),
        rows(row, mFunctions::kColStartLine).ToLong(), rows(row, mFunctions::kColBodyLine).ToLong(),
        rows(row, mFunctions::kColCountLines).ToLong()});
  }
  return members;
}

// Makes the projects stand in the order in which the keys name them; the records no key names
// follow in their own order.
void OrderLike(cProjecteses& projects, const std::vector<std::string>& keys) {
  std::vector<std::shared_ptr<cProjectes>> ordered;
  std::unordered_set<const cProjectes*> placed;
  for (const std::string& key : keys) {
    auto record = projects.Find(key);
    if (record && placed.insert(record.get()).second) ordered.push_back(std::move(record));
  }
  for (const auto& record : projects)
    if (placed.insert(record.get()).second) ordered.push_back(record);
  bool same = true;
  for (int32_t i = 0; same && i < projects.Count(); ++i) same = projects.At(i) == ordered[i];
  if (same) return;
  projects.Clear();
  for (const auto& record : ordered) projects.Add(record, record->Key());
}

}  // namespace

void udProjectExplorer::Select(int32_t TypeEvent, int32_t TypeObj, const std::string& projectName,
                               const std::string& componentName, int32_t line) {
  if (mFunctions::IncludeAutoPosition()) {
    SelectItemTree(projectName, componentName, TypeEvent == kTreeCode ? line : 1, TypeObj);
  } else {
    SelectItemTree(GetActiveVBProjectName(), GetSelectedVBComponent(), 0, 1);
  }
}

void udProjectExplorer::cTreeVBA_Tree(int32_t TypeEvent, int32_t TypeObj) {
  bool handled = false;
  TracedProc proc(kObject, "cTreeVBA_Tree");
  proc.Run({
      [&] { return mModel ? Flow::Next : Flow::Exit; },
      [&] {
        if (!mNavigating) return Flow::Next;
        if (auto broker = cTreeVBA.lock()) broker->SetAllSwitches(true);
        return Flow::Exit;
      },
      [&] {
        if (TypeEvent < kTreeProject || TypeEvent > kTreeCode) return Flow::Exit;
        handled = true;
        win::DoEvents();
        return Flow::Next;
      },
      [&] {
        std::string projectName = GetActiveVBProjectName();
        std::string componentName;
        int32_t line = 1;
        if (TypeEvent == kTreeCode) {
          componentName = GetActiveCodePaneComponent();
          if (componentName.empty()) componentName = GetSelectedVBComponent();
          line = GetStartLine();
        } else {
          componentName = GetSelectedVBComponent();
        }
        auto redrawAll = [&] {
          LoadTreeKeepingOpen();
          Select(TypeEvent, TypeObj, projectName, componentName, line);
        };
        auto rebuild = [&] {
          ProjectTree();
          LoadTreeKeepingOpen();
          SelectRowTree(0);
        };
        switch (TypeEvent) {
          case kTreeProject: {
            if (projectName.empty()) {
              rebuild();
              break;
            }
            const bool projects = ConformityAllProject();
            if (!projects && componentName.empty()) {
              rebuild();
              break;
            }
            bool changed = projects;
            if (!changed) changed = ConformityComponent();
            if (!changed && !componentName.empty())
              changed = ConformityActiveComponent(projectName, componentName);
            // The code window the person types in may show another component than the one
            // selected in the Project window, of any project of the group: a key typed there
            // while this report waited counts too, also when the grid is redrawn for a project
            // that came.
            const std::string paneComponent = GetActiveCodePaneComponent();
            if (!paneComponent.empty() &&
                (changed || !vb::EqualsNoCase(paneComponent, componentName)))
              changed = ConformityActiveComponent(projectName, paneComponent) || changed;
            const bool controls = ConformityChangedControls(changed);
            if (changed) {
              redrawAll();
            } else if (controls) {
              Select(TypeEvent, TypeObj, projectName, componentName, line);
            }
            break;
          }
          case kTreeComponent: {
            const bool changed = ConformityComponent();
            ConformityChangedControls(changed);
            if (changed) LoadTreeKeepingOpen();
            Select(TypeEvent, TypeObj, projectName, componentName, line);
            break;
          }
          default:
            if (ConformityActiveComponent(projectName, componentName))
              LoadParticleTree(projectName, componentName);
            Select(TypeEvent, TypeObj, projectName, componentName, line);
            break;
        }
      },
      [&] { SelectIfLost(); },
      [&] {
        // View Object follows the current row's view kind, as a click on the row sets it.
        const int32_t row = fgTree.Row();
        if (row >= 0 && row < fgTree.Rows())
          btmObject.SetEnabled(fgTree.TextMatrix(row, kColView) == "1");
      },
  });
  // Re-armed however the handling ended, so that the explorer goes on following the IDE.
  if (!handled) return;
  if (auto broker = cTreeVBA.lock()) {
    broker->RunEvents(true);
    if (TypeEvent == kTreeProject) broker->RunEventsProject(true);
    if (TypeEvent == kTreeComponent) broker->RunEventsComponent(true);
    if (TypeEvent == kTreeCode) broker->RunEventsCode(true);
  }
}

bool udProjectExplorer::ConformityAllProject() {
  bool changed = false;
  // An open project of the IDE, what it is called now, and its record.
  struct Open {
    std::shared_ptr<vbide::VBProject> ide;
    std::string key;
    std::string displayName;
    std::string fileName;
    std::shared_ptr<cProjectes> record;
  };
  std::vector<Open> open;
  std::vector<std::shared_ptr<vbide::VBProject>> projects;
  TracedProc proc(kObject, "ConformityAllProject");
  proc.Run({
      [&] {
        if (mVBInstance != nullptr)
          projects.assign(mVBInstance->VBProjects().begin(), mVBInstance->VBProjects().end());
        if (mModel->Count() > 0) return Flow::Next;
        for (const auto& project : projects) proc.Do([&] { ProjectTree_Project(*project); });
        if (mVBInstance != nullptr) PRBsi(0);
        changed = true;
        return Flow::Exit;
      },
      [&] {
        // A record stands for the IDE project it was read from, whatever that project is called
        // now: two projects of one name and one file name are two records, and a project saved
        // under another name, or renamed, keeps its record under its new key.
        for (const auto& project : projects) {
          Open entry;
          entry.ide = project;
          entry.key = ProjectKey(*project, &entry.displayName, &entry.fileName);
          for (const auto& record : *mModel) {
            if (record->Ide() == project) {
              entry.record = record;
              break;
            }
          }
          open.push_back(std::move(entry));
        }
      },
      [&] {
        for (const auto& record : mModel->NewEnum()) {
          if (std::any_of(open.begin(), open.end(),
                          [&](const Open& entry) { return entry.record == record; })) {
            continue;
          }
          proc.Do([&] { mModel->Remove(record->Key()); });
          changed = true;
        }
      },
      [&] {
        // The records whose key changed are taken out before any is put back, so that two
        // projects that trade keys never meet under one.
        std::vector<const Open*> rekeyed;
        for (const Open& entry : open) {
          if (!entry.record) continue;
          cProjectes& record = *entry.record;
          const std::string name = entry.ide->Name();
          if (record.Key() == entry.key && record.Name() == entry.displayName &&
              record.VBProjectName() == name && record.FullFileName() == entry.fileName) {
            continue;
          }
          if (record.Key() != entry.key) {
            mModel->Remove(record.Key());
            rekeyed.push_back(&entry);
          }
          record.Name(entry.displayName);
          record.VBProjectName(name);
          record.FullFileName(entry.fileName);
          changed = true;
        }
        for (const Open* entry : rekeyed) {
          entry->record->Key(entry->key);
          mModel->Add(entry->record, entry->key);
        }
      },
      [&] {
        for (const Open& entry : open) {
          if (entry.record) continue;
          proc.Do([&] {
            ProjectTree_Project(*entry.ide);
            PRBsi(0);
          });
          changed = true;
        }
      },
      [&] {
        // The projects stand in the IDE's order, as a full read puts them.
        if (!changed) return;
        std::vector<std::string> keys;
        for (const Open& entry : open) keys.push_back(entry.key);
        OrderLike(*mModel, keys);
      },
  });
  return changed;
}

bool udProjectExplorer::ConformityComponent() {
  bool changed = false;
  TracedProc proc(kObject, "ConformityComponent");
  proc.Run([&] {
    for (const auto& project : mModel->NewEnum()) {
      proc.Do([&] {
        if (ConformityProjectComponents(*project)) changed = true;
      });
    }
  });
  return changed;
}

bool udProjectExplorer::ConformityProjectComponents(cProjectes& project) {
  // Only the IDE project the record stands for gives it components, so that two projects of one
  // shown name never trade them; a record whose project is gone is left to the project level.
  const std::shared_ptr<vbide::VBProject> ide = project.Ide();
  if (!ide) return false;
  // The IDE's components of each type, in the IDE's order.
  std::map<int32_t, std::vector<std::shared_ptr<vbide::VBComponent>>> now;
  for (const auto& group : project) now[group->TypeComponent()];
  for (const auto& component : ide->VBComponents()) now[component->Type()].push_back(component);
  bool changed = false;
  for (const auto& [type, components] : now) {
    auto group = project.Find(std::to_string(type));
    if (!group) group = project.item(type);
    if (ConformityGroup(project, *group, components)) changed = true;
  }
  return changed;
}

bool udProjectExplorer::ConformityGroup(
    cProjectes& project, cTypeComponentes& group,
    const std::vector<std::shared_ptr<vbide::VBComponent>>& components) {
  const auto count = static_cast<int32_t>(components.size());
  std::vector<std::string> names;
  names.reserve(components.size());
  for (const auto& component : components) names.push_back(component->Name());
  // The records the group begins and ends with that bear the names the IDE has there, letter
  // case and all, stay as they are; the rest between them is the change.
  const int32_t had = group.Count();
  int32_t front = 0;
  while (front < had && front < count &&
         group.At(front)->Name() == names[static_cast<size_t>(front)]) {
    ++front;
  }
  if (front == had && front == count) return false;
  int32_t back = 0;
  while (back < had - front && back < count - front &&
         group.At(had - 1 - back)->Name() == names[static_cast<size_t>(count - 1 - back)]) {
    ++back;
  }
  std::vector<std::shared_ptr<cComponentes>> old;
  for (int32_t i = front; i < had - back; ++i) old.push_back(group.At(i));
  for (const auto& record : old) group.Remove(record->Name());
  for (int32_t i = front; i < count - back; ++i) {
    const auto& component = components[static_cast<size_t>(i)];
    const std::string& name = names[static_cast<size_t>(i)];
    // A component that is still there under a new name, or a new spelling, keeps its record
    // and its members.
    auto kept = std::find_if(old.begin(), old.end(), [&](const auto& record) {
      return record && record->Ide() == component;
    });
    if (kept != old.end()) {
      (*kept)->Name(name);
      group.Insert(i, *kept, name);
      kept->reset();
      continue;
    }
    auto record = std::make_shared<cComponentes>();
    record->Name(name);
    group.Insert(i, record, name);
    ProjectTree_Component(project.Key(), component.get());
  }
  return true;
}

bool udProjectExplorer::ConformityActiveComponent(const std::string& projectName,
                                                  const std::string& componentName) {
  bool answer = false;
  std::shared_ptr<vbide::VBComponent> component;
  std::shared_ptr<vbide::CodeModule> module;
  std::string projectKey;
  int32_t row = -1;
  int32_t lines = 0;
  int32_t declarationLines = 0;
  std::shared_ptr<cComponentes> record;
  auto readAgain = [&] {
    RefreshMyComponent(projectKey, component->Type(), component->Name());
    fgTree.SetTextMatrix(row, kColDeclarationLines, std::to_string(declarationLines));
    fgTree.SetTextMatrix(row, kColLines, std::to_string(lines));
    answer = true;
  };
  TracedProc proc(kObject, "ConformityActiveComponent");
  proc.Run({
      [&] {
        component = IdeComponent(componentName);
        auto project = component ? component->Project() : nullptr;
        if (!project) return Flow::Exit;
        projectKey = ProjectKey(*project);
        module = component->CodeModule();
        if (module) {
          lines = module->CountOfLines();
          declarationLines = module->CountOfDeclarationLines();
        }
        return Flow::Next;
      },
      [&] {
        row = FindItemRow(projectName, componentName);
        return row < 0 ? Flow::Exit : Flow::Next;
      },
      [&] {
        auto project = mModel->Find(projectKey);
        auto group = project ? project->Find(std::to_string(component->Type())) : nullptr;
        record = group ? group->Find(component->Name()) : nullptr;
        if (record && module) return Flow::Next;
        // A component the model does not hold yet is read as a whole; one without code has
        // nothing an edit could change.
        if (!record) readAgain();
        return Flow::Exit;
      },
      [&] {
        // Only what the edit touched is read; the member rows follow it in place.
        if (FollowEdit(*record, *module, row, lines, declarationLines, GetStartLine()) ==
            Follow::ReadAgain) {
          readAgain();
        }
      },
  });
  return answer;
}

void udProjectExplorer::RefreshMyComponent(const std::string& projectKey, int32_t typeNumber,
                                           const std::string& componentName) {
  TracedProc proc(kObject, "RefreshMyComponent");
  std::shared_ptr<cComponentes> record;
  proc.Run({
      [&] { record = mModel->item(projectKey)->item(typeNumber)->item(componentName); },
      [&] {
        // From the last: the members behind a removed one need not move up.
        const auto members = record->NewEnum();
        for (auto member = members.rbegin(); member != members.rend(); ++member)
          record->Remove((*member)->NameAndType());
      },
      [&] {
        if (auto component = IdeComponent(componentName))
          ProjectTree_Component(projectKey, component.get());
      },
  });
}

bool udProjectExplorer::ConformityChangedControls(bool redrawAll) {
  bool changed = false;
  TracedProc proc(kObject, "ConformityChangedControls");
  proc.Run([&] {
    const auto noted = std::exchange(mChangedControls, {});
    for (const auto& weak : noted) {
      proc.Do([&] {
        auto component = weak.lock();
        auto project = component ? component->Project() : nullptr;
        if (!project) return;
        const std::string projectKey = ProjectKey(*project);
        auto model = mModel->Find(projectKey);
        auto group = model ? model->Find(std::to_string(component->Type())) : nullptr;
        auto record = group ? group->Find(component->Name()) : nullptr;
        if (!record) return;
        const std::vector<IdeMember> members = IdeMembers(component->CodeModule().get());
        bool same = record->Count() == static_cast<int32_t>(members.size());
        size_t i = 0;
        for (const auto& member : *record) {
          if (!same) break;
          const IdeMember& now = members[i++];
          same = member->NameAndType() == now.nameAndType &&
                 member->ProcStartLine() == now.startLine &&
                 member->ProcBodyLine() == now.bodyLine &&
                 member->ProcCountLines() == now.countLines;
        }
        if (same) return;
        const auto old = record->NewEnum();
        for (auto member = old.rbegin(); member != old.rend(); ++member)
          record->Remove((*member)->NameAndType());
        ProjectTree_Component(projectKey, component.get());
        changed = true;
        if (redrawAll) return;
        const int32_t row = FindKeyRow(ComponentKey(*component));
        if (row < 1) return;
        fgTree.SetTextMatrix(row, kColDeclarationLines,
                             std::to_string(record->CountOfDeclarationLines()));
        fgTree.SetTextMatrix(row, kColLines, std::to_string(record->CountOfLines()));
        ReloadComponentRows(row);
      });
    }
  });
  return changed;
}

}  // namespace brevanto
