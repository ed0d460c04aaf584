// The explorer document's handler of the broker's Tree event: it brings the model and the grid
// back in line with the IDE at the depth the event asks for, selects the row of the item at the
// IDE's cursor and re-arms the broker's switches.

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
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

void udProjectExplorer::cTreeVBA_Tree(int32_t TypeEvent, int32_t /*TypeObj*/) {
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
        // A key typed in a code window that another has come in front of since, or that was
        // closed: its module is compared with the model, as the form of a control is.
        NoteModulesTypedIn();
        std::string projectName = GetActiveVBProjectName();
        std::string componentName;
        if (TypeEvent == kTreeCode) {
          componentName = GetActiveCodePaneComponent();
          if (componentName.empty()) componentName = GetSelectedVBComponent();
        } else {
          componentName = GetSelectedVBComponent();
        }
        // A component read again from the IDE has its member rows made again.
        auto active = [&](const std::string& name) {
          if (!ConformityActiveComponent(projectName, name)) return false;
          LoadParticleTree(projectName, name);
          return true;
        };
        switch (TypeEvent) {
          case kTreeProject: {
            // The model and the rows follow the projects and their components where they
            // changed; the rest of the grid stays as it is, with the nodes the person opened.
            const bool projects = ConformityAllProject();
            bool changed = ConformityComponent() || projects;
            if (projectName.empty() || componentName.empty()) {
              ConformityChangedControls();
              SelectCurrentItem();
              break;
            }
            if (!changed) changed = active(componentName);
            // The code window the person types in may show another component than the one
            // selected in the Project window, of any project of the group: a key typed there
            // while this report waited counts too, also when a project came.
            const std::string paneComponent = GetActiveCodePaneComponent();
            if (!paneComponent.empty() &&
                (changed || !vb::EqualsNoCase(paneComponent, componentName))) {
              changed = active(paneComponent) || changed;
            }
            if (ConformityChangedControls() || changed) SelectCurrentItem();
            break;
          }
          case kTreeComponent:
            ConformityComponent();
            ConformityChangedControls();
            SelectCurrentItem();
            break;
          default:
            // The components the IDE told of first, so that the module in front is found under
            // the name it has now.
            if (!mChangedComponents.empty()) ConformityComponent();
            active(componentName);
            ConformityChangedControls();
            SelectCurrentItem();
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
  // Where the rows of each record stand while the model and the grid still agree.
  struct Rows {
    int32_t first = -1;
    int32_t end = -1;
  };
  std::unordered_map<const cProjectes*, Rows> rows;
  std::vector<std::shared_ptr<cProjectes>> closed;
  TracedProc proc(kObject, "ConformityAllProject");
  proc.Run({
      [&] {
        if (mVBInstance != nullptr)
          projects.assign(mVBInstance->VBProjects().begin(), mVBInstance->VBProjects().end());
        if (mModel->Count() > 0) return Flow::Next;
        for (const auto& project : projects) proc.Do([&] { ProjectTree_Project(*project); });
        if (mVBInstance != nullptr) PRBsi(0);
        // The grid had no project: it is drawn whole.
        if (mModel->Count() > 0) LoadTree();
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
          entry.record = RecordOf(*project);
          open.push_back(std::move(entry));
        }
        for (const auto& record : *mModel) {
          Rows& at = rows[record.get()];
          at.first = FindKeyRow(record->Key());
          if (at.first >= 0) at.end = ProjectRowsEnd(*record);
        }
      },
      [&] {
        // Closed: the records of no open project leave the model first, so that a project that
        // takes the key of one of them finds it free.
        for (const auto& record : mModel->NewEnum()) {
          if (std::any_of(open.begin(), open.end(),
                          [&](const Open& entry) { return entry.record == record; })) {
            continue;
          }
          proc.Do([&] { mModel->Remove(record->Key()); });
          closed.push_back(record);
          changed = true;
        }
      },
      [&] {
        // Renamed: the records whose key changed are taken out before any is put back, so that
        // two projects that trade keys never meet under one. Their rows are written over where
        // they stand, before any row is deleted.
        std::vector<const Open*> rekeyed;
        for (const Open& entry : open) {
          if (!entry.record) continue;
          cProjectes& record = *entry.record;
          const std::string name = entry.ide->Name();
          if (record.Key() == entry.key && record.Name() == entry.displayName &&
              record.VBProjectName() == name && record.FullFileName() == entry.fileName) {
            continue;
          }
          const std::string oldKey = record.Key();
          if (oldKey != entry.key) {
            mModel->Remove(oldKey);
            rekeyed.push_back(&entry);
          }
          record.Key(entry.key);
          record.Name(entry.displayName);
          record.VBProjectName(name);
          record.FullFileName(entry.fileName);
          const Rows& at = rows[&record];
          RewriteProjectRows(at.first, at.end, oldKey, record);
          changed = true;
        }
        for (const Open* entry : rekeyed) mModel->Add(entry->record, entry->key);
        // Put back where the IDE has them, as their rows stand.
        if (!rekeyed.empty()) {
          std::vector<std::string> keys;
          for (const Open& entry : open)
            if (entry.record) keys.push_back(entry.key);
          OrderLike(*mModel, keys);
        }
      },
      [&] {
        // The rows of the closed projects, from the last up, so that the rows of the others stay
        // where they were found.
        std::sort(closed.begin(), closed.end(), [&](const auto& a, const auto& b) {
          return rows[a.get()].first > rows[b.get()].first;
        });
        for (const auto& record : closed) {
          const Rows& at = rows[record.get()];
          if (at.first >= 0) DeleteRows(at.first, at.end);
        }
      },
      [&] {
        // Opened: read, put where the IDE has them, and their rows inserted there.
        std::vector<std::string> keys;
        bool opened = false;
        for (const Open& entry : open) {
          keys.push_back(entry.key);
          if (entry.record) continue;
          proc.Do([&] {
            ProjectTree_Project(*entry.ide);
            PRBsi(0);
          });
          opened = true;
        }
        if (!opened) return;
        changed = true;
        OrderLike(*mModel, keys);
        for (const Open& entry : open) {
          if (entry.record) continue;
          if (auto record = mModel->Find(entry.key)) InsertProjectRows(*record);
        }
      },
  });
  return changed;
}

bool udProjectExplorer::ConformityComponent() {
  bool changed = false;
  TracedProc proc(kObject, "ConformityComponent");
  proc.Run([&] {
    // The IDE tells of every component it adds, removes or renames: those are followed one by
    // one. A project whose count of components is not the model's afterwards is compared whole,
    // so that a change the IDE did not tell of is not missed for good, and so is one whose
    // components traded names.
    const auto noted = std::exchange(mChangedComponents, {});
    for (const auto& project : mModel->NewEnum()) {
      proc.Do([&] {
        const std::shared_ptr<vbide::VBProject> ide = project->Ide();
        if (!ide) return;
        bool whole = false;
        std::vector<const vbide::VBComponent*> done;
        for (const NotedComponent& note : noted) {
          if (note.project.lock() != ide) continue;
          const auto component = note.component.lock();
          if (std::find(done.begin(), done.end(), component.get()) != done.end()) continue;
          // Every name it was noted under, in the order noted.
          std::vector<std::string> names;
          for (const NotedComponent& other : noted) {
            if (other.project.lock() == ide && other.component.lock() == component &&
                (component || other.name == note.name)) {
              names.push_back(other.name);
            }
          }
          if (component) done.push_back(component.get());
          proc.Do([&] {
            switch (ConformityNotedComponent(*project, *ide, component, names, note.type)) {
              case Noted::Changed:
                changed = true;
                break;
              case Noted::CompareWhole:
                whole = true;
                break;
              case Noted::Same:
                break;
            }
          });
        }
        int32_t count = 0;
        for (const auto& group : *project) count += group->Count();
        if ((whole || count != ide->VBComponents().Count()) &&
            ConformityProjectComponents(*project)) {
          changed = true;
        }
      });
    }
  });
  return changed;
}

udProjectExplorer::Noted udProjectExplorer::ConformityNotedComponent(
    cProjectes& project, vbide::VBProject& ide,
    const std::shared_ptr<vbide::VBComponent>& component, const std::vector<std::string>& names,
    int32_t type) {
  const bool present = component && component->Project().get() == &ide;
  auto group = project.Find(std::to_string(type));
  // Its record: under one of its names, read from it (or, once the IDE let go of it, from no
  // component the IDE still has).
  std::shared_ptr<cComponentes> record;
  if (group) {
    std::vector<std::string> candidates = names;
    if (component) candidates.push_back(component->Name());
    for (const std::string& name : candidates) {
      auto found = group->Find(name);
      if (found && found->Ide() == component) {
        record = found;
        break;
      }
    }
  }
  if (present && group) {
    // Its name now is still another's that the IDE has: that one was renamed after it, before
    // the event came, and has yet to leave the name.
    const auto holder = group->Find(component->Name());
    const auto other = holder && holder != record ? holder->Ide() : nullptr;
    if (other && other != component && other->Project().get() == &ide) return Noted::CompareWhole;
  }
  if (present && record) {
    if (record->Name() == component->Name()) return Noted::Same;
    RenameComponentRecord(project, *group, record, component->Name());
    return Noted::Changed;
  }
  if (present) {
    AddComponentRecord(project, ide, component);
    return Noted::Changed;
  }
  if (record) {
    RemoveComponentRecord(project, *group, record);
    return Noted::Changed;
  }
  return Noted::Same;
}

void udProjectExplorer::AddComponentRecord(cProjectes& project, vbide::VBProject& ide,
                                           const std::shared_ptr<vbide::VBComponent>& component) {
  const int32_t type = component->Type();
  const std::string name = component->Name();
  const std::shared_ptr<cTypeComponentes> group = project.item(type);
  // A record under its name that another component left is gone with it.
  if (auto stale = group->Find(name)) RemoveComponentRecord(project, *group, stale);
  // It stands before the first component of its type that comes after it in the IDE, as a
  // full read puts it; the IDE adds at the end, so the walk from the end is short.
  const vbide::VBComponents& components = ide.VBComponents();
  int32_t at = components.Count();
  while (at >= 1 && components.Item(at) != component) --at;
  int32_t index = group->Count();
  for (int32_t next = at + 1; at >= 1 && next <= components.Count(); ++next) {
    const auto later = components.Item(next);
    if (later->Type() != type) continue;
    const int32_t position = group->IndexOf(later->Name());
    if (position >= 0) {
      index = position;
      break;
    }
  }
  // The rows it goes before, or after, while the group and its rows still agree.
  const bool shown = ShowsGroup(type) && FindKeyRow(project.Key()) >= 0;
  const bool groupRows = group->Count() > 0;
  int32_t row = -1;
  if (shown && groupRows) {
    row = index < group->Count() ? ComponentRow(project, type, group->At(index)->Name())
                                 : ComponentRowsEnd(project, type, group->At(index - 1)->Name());
  }
  auto record = std::make_shared<cComponentes>();
  record->Name(name);
  group->Insert(index, record, name);
  ProjectTree_Component(project.Key(), component.get());
  if (!shown) return;
  if (!groupRows) {
    InsertComponentRows(GroupInsertRow(project, type), project, *group, 0, group->Count());
  } else if (row >= 0) {
    InsertComponentRows(row, project, *group, index, index + 1);
  }
}

void udProjectExplorer::RemoveComponentRecord(cProjectes& project, cTypeComponentes& group,
                                              const std::shared_ptr<cComponentes>& record) {
  const int32_t type = group.TypeComponent();
  const int32_t row = ShowsGroup(type) ? ComponentRow(project, type, record->Name()) : -1;
  if (row >= 0) {
    const int32_t end = MemberRowsEnd(row);
    // The last component of its group takes the group's row with it.
    const int32_t groupRow =
        group.Count() == 1 ? FindKeyRow(project.Key() + "." + std::to_string(type)) : -1;
    DeleteRows(groupRow >= 0 && groupRow < row ? groupRow : row, end);
  }
  group.Remove(record->Name());
}

void udProjectExplorer::RenameComponentRecord(cProjectes& project, cTypeComponentes& group,
                                              const std::shared_ptr<cComponentes>& record,
                                              const std::string& name) {
  const int32_t type = group.TypeComponent();
  const std::string groupKey = project.Key() + "." + std::to_string(type);
  const std::string oldName = record->Name();
  const int32_t row = ShowsGroup(type) ? ComponentRow(project, type, oldName) : -1;
  group.Rekey(oldName, name);
  record->Name(name);
  if (row >= 0) RenameComponentRows(row, groupKey + "." + oldName, groupKey + "." + name, name);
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
  const int32_t type = group.TypeComponent();
  // The rows of the records that change, found while the model still has them: from the first
  // of them (or where they would stand) to the row after the last.
  const bool shown = ShowsGroup(type) && FindKeyRow(project.Key()) >= 0;
  int32_t first = -1;
  int32_t end = -1;
  int32_t groupRow = -1;
  if (shown && had > 0) {
    groupRow = FindKeyRow(project.Key() + "." + std::to_string(type));
    if (front < had) {
      first = ComponentRow(project, type, group.At(front)->Name());
    } else {
      first = ComponentRowsEnd(project, type, group.At(front - 1)->Name());
    }
    end = first;
    if (had - back > front) end = ComponentRowsEnd(project, type, group.At(had - back - 1)->Name());
  }

  std::vector<std::shared_ptr<cComponentes>> old;
  for (int32_t i = front; i < had - back; ++i) old.push_back(group.At(i));
  for (const auto& record : old) group.Remove(record->Name());
  // A single component that is still there under a new name, or a new spelling, has its rows
  // written over where they stand.
  std::string renamedFrom;
  for (int32_t i = front; i < count - back; ++i) {
    const auto& component = components[static_cast<size_t>(i)];
    const std::string& name = names[static_cast<size_t>(i)];
    // A component that is still there keeps its record and its members.
    auto kept = std::find_if(old.begin(), old.end(), [&](const auto& record) {
      return record && record->Ide() == component;
    });
    if (kept != old.end()) {
      if (old.size() == 1 && count - back - front == 1) renamedFrom = (*kept)->Name();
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

  if (!shown) return true;
  const std::string groupKey = project.Key() + "." + std::to_string(type);
  if (had == 0 || groupRow < 0 || first < 0 || end < first) {
    // The group had no rows: they come whole, where the group stands under its project.
    if (count > 0 && FindKeyRow(groupKey) < 0)
      InsertComponentRows(GroupInsertRow(project, type), project, group, 0, count);
    return true;
  }
  if (count == 0) {
    DeleteRows(groupRow, end);
    return true;
  }
  if (!renamedFrom.empty()) {
    RenameComponentRows(first, groupKey + "." + renamedFrom,
                        groupKey + "." + group.At(front)->Name(), group.At(front)->Name());
    return true;
  }
  // The nodes the person had opened stay open under their keys, as a full read keeping them
  // would leave them.
  std::vector<std::string> opened;
  for (int32_t row = first; row < end; ++row) {
    if (fgTree.IsSubtotal(row) && fgTree.RowOutlineLevel(row) < kLevelMember &&
        fgTree.IsCollapsed(row) == forms::flexOutlineExpanded)
      opened.push_back(fgTree.TextMatrix(row, kColKey));
  }
  DeleteRows(first, end);
  InsertComponentRows(first, project, group, front, count - back);
  for (const std::string& key : opened)
    if (const int32_t row = FindKeyRow(key); row >= 0)
      fgTree.SetIsCollapsed(row, forms::flexOutlineExpanded);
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
        // Only what the edits touched is read; the member rows follow them in place.
        if (FollowEdit(*record, *module, row, lines, declarationLines) == Follow::ReadAgain)
          readAgain();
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

std::shared_ptr<cProjectes> udProjectExplorer::RecordOf(const vbide::VBProject& ide) const {
  for (const auto& record : *mModel)
    if (record->Ide().get() == &ide) return record;
  return nullptr;
}

void udProjectExplorer::NoteModulesTypedIn() {
  TracedProc proc(kObject, "NoteModulesTypedIn");
  proc.Run([&] {
    auto broker = cTreeVBA.lock();
    if (!broker || mVBInstance == nullptr) return;
    const auto front = mVBInstance->ActiveCodePane();
    const auto frontModule = front ? front->CodeModule() : nullptr;
    const auto frontComponent = frontModule ? frontModule->Parent() : nullptr;
    for (const auto& typedIn : broker->TakeTypedIn()) {
      const auto component = typedIn.lock();
      if (component && component != frontComponent) NoteChangedControls(component);
    }
  });
}

bool udProjectExplorer::ConformityChangedControls() {
  bool changed = false;
  TracedProc proc(kObject, "ConformityChangedControls");
  proc.Run([&] {
    const auto noted = std::exchange(mChangedControls, {});
    for (const auto& weak : noted) {
      proc.Do([&] {
        auto component = weak.lock();
        auto project = component ? component->Project() : nullptr;
        if (!project) return;
        // The record of its project, under the key the model and the rows have now: a project
        // renamed, or one of its name closed, is rekeyed only by the project's own report,
        // which may come after this one.
        const std::shared_ptr<cProjectes> model = RecordOf(*project);
        auto group = model ? model->Find(std::to_string(component->Type())) : nullptr;
        auto record = group ? group->Find(component->Name()) : nullptr;
        if (!record) return;
        const std::string projectKey = model->Key();
        const auto module = component->CodeModule();
        const std::vector<IdeMember> members = IdeMembers(module.get());
        bool same =
            record->Count() == static_cast<int32_t>(members.size()) &&
            (!module || (record->CountOfLines() == module->CountOfLines() &&
                         record->CountOfDeclarationLines() == module->CountOfDeclarationLines()));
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
        const int32_t row = ComponentRow(*model, component->Type(), record->Name());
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
