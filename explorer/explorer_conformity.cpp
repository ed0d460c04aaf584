// The explorer document's handler of the broker's Tree event: it brings the model and the grid
// back in line with the IDE at the depth the event asks for, selects the row of the item at the
// IDE's cursor and re-arms the broker's switches.

#include <string>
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
          LoadTree();
          Select(TypeEvent, TypeObj, projectName, componentName, line);
        };
        auto rebuild = [&] {
          ProjectTree();
          LoadTree();
          SelectRowTree(0);
        };
        switch (TypeEvent) {
          case kTreeProject:
            if (projectName.empty()) {
              rebuild();
            } else if (ConformityAllProject()) {
              redrawAll();
            } else if (componentName.empty()) {
              rebuild();
            } else if (ConformityComponent() ||
                       ConformityActiveComponent(projectName, componentName)) {
              redrawAll();
            }
            break;
          case kTreeComponent:
            if (ConformityComponent()) {
              LoadTree();
            }
            Select(TypeEvent, TypeObj, projectName, componentName, line);
            break;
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
  TracedProc proc(kObject, "ConformityAllProject");
  proc.Run({
      [&] {
        if (mModel->Count() > 0) return Flow::Next;
        if (mVBInstance != nullptr) {
          const std::vector<std::shared_ptr<vbide::VBProject>> projects(
              mVBInstance->VBProjects().begin(), mVBInstance->VBProjects().end());
          for (const auto& project : projects) proc.Do([&] { ProjectTree_Project(*project); });
          PRBsi(0);
        }
        changed = true;
        return Flow::Exit;
      },
      [&] {
        for (const auto& project : *mModel)
          rows.push_back(Row{project->Name(), project->VBProjectName(), project->FullFileName()});
      },
      [&] {
        if (mVBInstance == nullptr) return;
        const std::vector<std::shared_ptr<vbide::VBProject>> projects(
            mVBInstance->VBProjects().begin(), mVBInstance->VBProjects().end());
        for (const auto& project : projects) {
          proc.Do([&] {
            const std::string name = project->Name();
            const std::string file = FileNameProject(project.get());
            for (Row& row : rows) {
              if (vb::EqualsNoCase(row.vbProjectName, name) &&
                  vb::EqualsNoCase(row.fullFileName, file)) {
                row.marked = true;
                return;
              }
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
            bool known = false;
            for (const std::string& name : kept) known = known || name == component->Name();
            if (known) continue;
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
          std::vector<std::shared_ptr<cComponentes>> ordered;
          for (const auto& ide : sources) {
            for (const auto& component : ide->VBComponents()) {
              if (component->Type() != group->TypeComponent()) continue;
              auto record = group->Find(component->Name());
              if (record && std::find(ordered.begin(), ordered.end(), record) == ordered.end())
                ordered.push_back(record);
            }
          }
          for (const auto& record : *group) {
            if (std::find(ordered.begin(), ordered.end(), record) == ordered.end())
              ordered.push_back(record);
          }
          group->Clear();
          for (const auto& record : ordered) group->Add(record, record->Name());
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
  std::vector<IdeMember> members;
  auto writeCounts = [&] {
    fgTree.SetTextMatrix(row, kColDeclarationLines, std::to_string(declarationLines));
    fgTree.SetTextMatrix(row, kColLines, std::to_string(lines));
  };
  TracedProc proc(kObject, "ConformityActiveComponent");
  proc.Run({
      [&] {
        auto project = mVBInstance != nullptr ? mVBInstance->ActiveVBProject() : nullptr;
        if (!project) return Flow::Exit;
        for (const auto& item : project->VBComponents()) {
          if (vb::EqualsNoCase(item->Name(), componentName)) component = item;
        }
        if (!component) return Flow::Exit;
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
        // The component's procedures as the IDE has them now, compared with the model: a member
        // that came or went is read again with its component; lines that only moved are set in
        // place.
        members = IdeMembers(module.get());
        auto project = mModel->Find(projectKey);
        auto group = project ? project->Find(std::to_string(component->Type())) : nullptr;
        record = group ? group->Find(component->Name()) : nullptr;
        bool same = record && record->Count() == static_cast<int32_t>(members.size());
        if (same) {
          int32_t i = 0;
          for (const auto& member : *record) {
            same = same && member->NameAndType() == members[static_cast<size_t>(i)].nameAndType;
            ++i;
          }
        }
        if (same) return Flow::Next;
        RefreshMyComponent(projectKey, component->Type(), component->Name());
        writeCounts();
        answer = true;
        return Flow::Exit;
      },
      [&] {
        bool moved = false;
        int32_t i = 0;
        for (const auto& member : *record) {
          const IdeMember& now = members[static_cast<size_t>(i++)];
          if (member->ProcStartLine() == now.startLine && member->ProcBodyLine() == now.bodyLine &&
              member->ProcCountLines() == now.countLines) {
            continue;
          }
          member->ProcStartLine(now.startLine);
          member->ProcBodyLine(now.bodyLine);
          member->ProcCountLines(now.countLines);
          moved = true;
        }
        record->CountOfLines(lines);
        record->CountOfDeclarationLines(declarationLines);
        writeCounts();
        if (!moved) return;
        for (int32_t r = row + 1; r < fgTree.Rows() && fgTree.RowOutlineLevel(r) == kLevelMember;
             ++r) {
          auto member = record->Find(fgTree.TextMatrix(r, kColCaption));
          if (!member) continue;
          fgTree.SetTextMatrix(r, kColStartLine, std::to_string(member->ProcStartLine()));
          fgTree.SetTextMatrix(r, kColBodyLine, std::to_string(member->ProcBodyLine()));
          fgTree.SetTextMatrix(r, kColCountLines, std::to_string(member->ProcCountLines()));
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
        auto project = mVBInstance != nullptr ? mVBInstance->ActiveVBProject() : nullptr;
        if (!project) return;
        for (const auto& component : project->VBComponents()) {
          if (vb::EqualsNoCase(component->Name(), componentName)) {
            ProjectTree_Component(projectKey, component.get());
            return;
          }
        }
      },
  });
}

}  // namespace brevanto
