// The explorer document's handler of the broker's Tree event: it brings the model and the grid
// back in line with the IDE at the depth the event asks for, selects the row of the item at the
// IDE's cursor and re-arms the broker's switches.

#include <algorithm>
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

// Makes the children stand in the order in which the keys name them (a key may come twice or
// name no child); the children no key names follow in their own order.
template <class Child>
void OrderLike(cModelChildren<Child>& children, const std::vector<std::string>& keys) {
  std::vector<std::shared_ptr<Child>> ordered;
  std::unordered_set<const Child*> placed;
  for (const std::string& key : keys) {
    auto record = children.Find(key);
    if (record && placed.insert(record.get()).second) ordered.push_back(std::move(record));
  }
  for (const auto& record : children)
    if (placed.insert(record.get()).second) ordered.push_back(record);
  children.Clear();
  for (const auto& record : ordered) children.Add(record, record->Name());
}

bool SameProject(vbide::VBProject& ide, const std::string& fileOfIde, const cProjectes& record) {
  return vb::EqualsNoCase(ide.Name(), record.VBProjectName()) &&
         vb::EqualsNoCase(fileOfIde, record.FullFileName());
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
  struct Row {
    std::string key;
    std::string vbProjectName;
    std::string fullFileName;
    bool marked = false;
  };
  std::vector<Row> rows;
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
        for (const auto& project : *mModel)
          rows.push_back(Row{project->Name(), project->VBProjectName(), project->FullFileName()});
      },
      [&] {
        for (const auto& project : projects) {
          proc.Do([&] {
            const std::string name = project->Name();
            const std::string file = FileNameProject(project.get());
            for (Row& row : rows) {
              if (!vb::EqualsNoCase(row.vbProjectName, name) ||
                  !vb::EqualsNoCase(row.fullFileName, file)) {
                continue;
              }
              // A project whose name or file changed only in letter case is the same project,
              // shown under its name as it stands now.
              if (!row.marked && !row.key.empty() &&
                  (row.vbProjectName != name || row.fullFileName != file)) {
                std::string displayName, fileName;
                mFunctions::ProjectDisplayName(project.get(), displayName, fileName);
                auto record = mModel->Find(row.key);
                if (record) {
                  mModel->Remove(row.key);
                  record->Name(displayName);
                  record->VBProjectName(name);
                  record->FullFileName(fileName);
                  mModel->Add(record, displayName);
                  row = Row{displayName, name, fileName};
                  changed = true;
                }
              }
              row.marked = true;
              return;
            }
            ProjectTree_Project(*project);
            PRBsi(0);
            rows.push_back(Row{"", name, file, true});
            changed = true;
          });
        }
      },
      [&] {
        for (const Row& row : rows) {
          if (row.marked) continue;
          proc.Do([&] { mModel->Remove(row.key); });
          changed = true;
        }
      },
      [&] {
        // The projects stand in the IDE's order, as a full read puts them, also when one came
        // back under a new name or file.
        if (!changed) return;
        std::vector<std::string> keys;
        for (const auto& project : projects) {
          std::string displayName, fileName;
          mFunctions::ProjectDisplayName(project.get(), displayName, fileName);
          keys.push_back(std::move(displayName));
        }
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
        bool projectChanged = false;
        std::vector<std::string> kept;
        for (const auto& group : *project) {
          for (const auto& component : group->NewEnum()) {
            bool found = false;
            FindProjectConponent(project->VBProjectName(), component->Name(),
                                 project->FullFileName(), found);
            if (found) {
              kept.push_back(component->Name());
            } else {
              group->Remove(component->Name());
              projectChanged = true;
            }
          }
        }
        // New components join also when none of the earlier ones is left, and only from the IDE
        // project that the record stands for (its name and its file), so that two unsaved
        // projects never trade components.
        std::vector<std::shared_ptr<vbide::VBProject>> sources;
        for (const auto& ide : mVBInstance->VBProjects()) {
          if (SameProject(*ide, FileNameProject(ide.get()), *project)) sources.push_back(ide);
        }
        for (const auto& ide : sources) {
          const std::vector<std::shared_ptr<vbide::VBComponent>> components(
              ide->VBComponents().begin(), ide->VBComponents().end());
          for (const auto& component : components) {
            // The model's lookups ignore letter case, and so does this comparison: a component
            // renamed by case alone is the same component under its new spelling.
            auto known = std::find_if(kept.begin(), kept.end(), [&](const std::string& name) {
              return vb::EqualsNoCase(name, component->Name());
            });
            if (known != kept.end()) {
              if (*known == component->Name()) continue;
              auto group = project->Find(std::to_string(component->Type()));
              auto record = group ? group->Find(*known) : nullptr;
              if (record) {
                group->Remove(*known);
                record->Name(component->Name());
                group->Add(record, component->Name());
              }
              *known = component->Name();
              projectChanged = true;
              continue;
            }
            project->item(component->Type());
            ProjectTree_Component(project->Name(), component.get());
            kept.push_back(component->Name());
            projectChanged = true;
          }
        }
        if (!projectChanged) return;
        changed = true;
        // A component that came back under a new name stands where the IDE has it, as a full
        // read would put it, not at the end of its group.
        for (const auto& group : *project) {
          std::vector<std::string> keys;
          for (const auto& ide : sources) {
            for (const auto& component : ide->VBComponents())
              if (component->Type() == group->TypeComponent()) keys.push_back(component->Name());
          }
          OrderLike(*group, keys);
        }
      });
    }
  });
  return changed;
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
        std::string fileName;
        mFunctions::ProjectDisplayName(project.get(), projectKey, fileName);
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
        std::string projectKey, fileName;
        mFunctions::ProjectDisplayName(project.get(), projectKey, fileName);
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
