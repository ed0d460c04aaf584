// The explorer document's reading of the IDE into its model, and its small questions about the
// IDE's current state.

#include <string_view>

#include "core/code/mfunctions_code.h"
#include "core/errors/traced.h"
#include "explorer/cls_event_code.h"
#include "explorer/ud_project_explorer.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/vbide/vbe.h"
#include "platform/win/message.h"

namespace brevanto {

namespace {

constexpr const char* kObject = "udProjectExplorer";

// The kind of host the IDE runs in, by the host process's name.
int32_t HostKind(std::string_view processName) {
  struct Host {
    std::string_view name;
    int32_t kind;
  };
  static constexpr Host kHosts[] = {{"EXCEL", 1},   {"WINWORD", 6},  {"MSPUB", 5},
                                    {"OUTLOOK", 7}, {"MSACCESS", 2}, {"ACAD", 8}};
  // The match is exact and case-sensitive: "excel" gives 0, as does any process not in the table.
  for (const Host& host : kHosts)
    if (host.name == processName) return host.kind;
  return 0;
}

// The picture of a project by its IDE type.
int32_t ProjectBitmap(int32_t projectType) {
  // Any project type other than the four listed falls back to picture 124.
  switch (projectType) {
    case vbide::vbext_pt_StandardExe:
      return 133;
    case vbide::vbext_pt_ActiveXExe:
      return 132;
    case vbide::vbext_pt_ActiveXDll:
      return 131;
    case vbide::vbext_pt_ActiveXControl:
      return 130;
    default:
      return 124;
  }
}

}  // namespace

// Rebuilds the model from scratch: a fresh cProjecteses replaces the old one, so records of
// projects that have closed disappear. With no IDE instance it exits at once and the old model
// stays.
void udProjectExplorer::ProjectTree() {
  TracedProc proc(kObject, "ProjectTree");
  proc.Run({
      [&] {
        if (mVBInstance == nullptr) return Flow::Exit;
        mModel = std::make_shared<cProjecteses>();
        // A full read takes in every control and component change noted so far.
        mChangedControls.clear();
        mChangedComponents.clear();
        return Flow::Next;
      },
      [&] {
        // A snapshot of the project list is walked, as with the components below.
        const std::vector<std::shared_ptr<vbide::VBProject>> projects(
            mVBInstance->VBProjects().begin(), mVBInstance->VBProjects().end());
        for (const auto& project : projects) proc.Do([&] { ProjectTree_Project(*project); });
      },
      [&] { PRBsi(0); },
  });
}

// Numbers a display name by how many earlier projects in the IDE's list share it, compared without
// case. With two unsaved projects both shown as Project1, the first gets key "Project1"; the
// second finds one before it, so before = 1 and its key is "Project1#2". The plain display name
// and file go to the optional out-parameters.
std::string udProjectExplorer::ProjectKey(vbide::VBProject& project, std::string* displayName,
                                          std::string* fileName) const {
  std::string name, file;
  mFunctions::ProjectDisplayName(&project, name, file);
  int32_t before = 0;
  if (mVBInstance != nullptr) {
    for (const auto& other : mVBInstance->VBProjects()) {
      // Only projects before this one count, so a project's key does not change when a namesake is
      // opened after it.
      if (other.get() == &project) break;
      std::string otherName, otherFile;
      mFunctions::ProjectDisplayName(other.get(), otherName, otherFile);
      if (vb::EqualsNoCase(otherName, name)) ++before;
    }
  }
  std::string key = before == 0 ? name : name + "#" + std::to_string(before + 1);
  if (displayName != nullptr) *displayName = std::move(name);
  if (fileName != nullptr) *fileName = std::move(file);
  return key;
}

// Steps run in order: key, host kind, record, fields, progress count, then the groups. The record
// is found or created by key, so reading the same project again overwrites its fields instead of
// adding a record.
void udProjectExplorer::ProjectTree_Project(vbide::VBProject& project) {
  std::string key;
  std::string displayName;
  std::string fileName;
  int32_t hostKind = 0;
  std::shared_ptr<cProjectes> record;
  TracedProc proc(kObject, "ProjectTree_Project");
  proc.Run({
      [&] { key = ProjectKey(project, &displayName, &fileName); },
      [&] {
        auto broker = cTreeVBA.lock();
        // Without a broker the host name is empty, which gives host kind 0.
        hostKind = HostKind(broker ? broker->NameGlobalProcesses() : std::string());
      },
      [&] {
        // This method can run without ProjectTree having made a model, so it creates one on
        // demand, as the component readers below also do.
        if (!mModel) mModel = std::make_shared<cProjecteses>();
        record = mModel->item(key);
      },
      [&] {
        record->Name(displayName);
        record->Ide(project.shared_from_this());
        record->VBProjectName(project.Name());
        record->FullFileName(fileName);
        record->Protection(0);
        record->IcoProject(ProjectBitmap(project.Type()));
      },
      [&] {
        // mPRBCount holds the component count of the project read last; PRBsi restarts at 0 and
        // ProjectTree_TypeComponent advances it by one per component.
        mPRBCount = project.VBComponents().Count();
        PRBsi(0);
      },
      [&] { ProjectTree_TypeComponent(project, key, hostKind); },
  });
}

void udProjectExplorer::ProjectTree_TypeComponent(vbide::VBProject& project,
                                                  const std::string& projectKey, int32_t hostKind) {
  TracedProc proc(kObject, "ProjectTree_TypeComponent");
  proc.Run([&] {
    if (!mModel) mModel = std::make_shared<cProjecteses>();
    std::shared_ptr<cProjectes> record = mModel->item(projectKey);
    // The components as they stand now: letting messages run may change the project.
    const std::vector<std::shared_ptr<vbide::VBComponent>> components(
        project.VBComponents().begin(), project.VBComponents().end());
    for (const auto& component : components) {
      // record->item(type) creates the group on first use, so groups appear in the order their
      // first component is met. Each one is handed the host kind before its component is read.
      proc.Do([&] { record->item(component->Type())->TypeExtendProject(hostKind); });
      proc.Do([&] { ProjectTree_Component(projectKey, component.get()); });
      proc.Do([&] { PRBsi(mPRBsi + 1); });
      // DoEvents lets the IDE process messages between components during a long read.
      proc.Do([&] { win::DoEvents(); });
    }
  });
}

void udProjectExplorer::ProjectTree_Component(const std::string& projectKey,
                                              vbide::VBComponent* component) {
  // A component that cannot be read keeps what was stored of it; the caller goes on.
  ResumeNext([&] {
    // An empty project key or a null component returns before any record is made.
    if (projectKey.empty() || component == nullptr) return;
    if (!mModel) mModel = std::make_shared<cProjecteses>();
    // Components are keyed by name inside their type group. Reading one again reuses its record,
    // so members that left the code stay until the next full ProjectTree.
    std::shared_ptr<cComponentes> record =
        mModel->item(projectKey)->item(component->Type())->item(component->Name());
    record->Ide(component->shared_from_this());
    std::shared_ptr<vbide::CodeModule> module = component->CodeModule();
    // A component with no code module keeps its record with zero lines and no members.
    if (!module) return;
    record->CountOfLines(module->CountOfLines());
    record->CountOfDeclarationLines(module->CountOfDeclarationLines());
    const vb::Variant list = mFunctions::AllNameProcedures(module.get(), "");
    // Without an array of procedures, the line counts are stored and no member is touched.
    if (!list.IsArray()) return;
    const vb::Array& rows = list.GetArray();
    for (int32_t row = rows.LBound(1); row <= rows.UBound(1); ++row) {
      std::string name = rows(row, mFunctions::kColName).ToString();
      const auto kind = static_cast<int16_t>(rows(row, mFunctions::kColKind).ToLong());
      // The key appends the kind's label: Main of kind 0 becomes "Main [Proc]", so a Property Get
      // and Let of one name are separate members.
      std::string key = name + std::string(mFunctions::ProcKindLabel(kind));
      std::shared_ptr<cNameProcedures> member = record->item(key);
      member->Name(std::move(name));
      member->NameAndType(std::move(key));
      member->vbext(kind);
      member->ProcStartLine(rows(row, mFunctions::kColStartLine).ToLong());
      member->ProcBodyLine(rows(row, mFunctions::kColBodyLine).ToLong());
      member->ProcCountLines(rows(row, mFunctions::kColCountLines).ToLong());
    }
  });
}

// A null project raises inside ResumeNext, so result stays empty and the caller gets "".
std::string udProjectExplorer::FileNameProject(vbide::VBProject* project) {
  std::string result;
  ResumeNext([&] {
    if (project == nullptr) vb::Raise(vb::err::kObjectVariableNotSet);
    result = project->FileName();
  });
  return result;
}

// Only ever sets found to true, so the caller must start it at false. Project name and file are
// both compared without case, so an unsaved project matches only an empty file name.
void udProjectExplorer::FindProjectConponent(const std::string& projectName,
                                             const std::string& componentName,
                                             const std::string& fileName, bool& found) {
  ResumeNext([&] {
    if (mVBInstance == nullptr) return;
    for (const auto& project : mVBInstance->VBProjects()) {
      if (!vb::EqualsNoCase(project->Name(), projectName) ||
          !vb::EqualsNoCase(FileNameProject(project.get()), fileName)) {
        continue;
      }
      // The first matching project decides: asking it for a component it lacks ends the search.
      project->VBComponents().Item(componentName);
      found = true;
      return;
    }
  });
}

std::string udProjectExplorer::GetActiveVBProjectName() {
  std::string result;
  TracedProc proc(kObject, "GetActiveVBProjectName");
  proc.Run([&] {
    if (mVBInstance == nullptr) return;
    if (auto project = mVBInstance->ActiveVBProject()) result = project->Name();
  });
  return result;
}

std::string udProjectExplorer::GetSelectedVBComponent() {
  std::string result;
  TracedProc proc(kObject, "GetSelectedVBComponent");
  proc.Run([&] {
    if (mVBInstance == nullptr) return;
    if (auto component = mVBInstance->SelectedVBComponent()) result = component->Name();
  });
  return result;
}

std::string udProjectExplorer::GetActiveCodePaneComponent() {
  std::string result;
  ResumeNext([&] {
    if (mVBInstance == nullptr) return;
    auto pane = mVBInstance->ActiveCodePane();
    if (!pane) return;
    auto module = pane->CodeModule();
    if (module) result = module->Name();
  });
  return result;
}

int32_t udProjectExplorer::GetStartLine() {
  // The result starts at 1 for when there is no IDE or code pane; GetSelection overwrites it with
  // the selection's start line.
  int32_t result = 1;
  TracedProc proc(kObject, "GetStartLine");
  proc.Run([&] {
    auto pane = mVBInstance != nullptr ? mVBInstance->ActiveCodePane() : nullptr;
    if (!pane) return;
    int32_t startColumn = 0, endLine = 0, endColumn = 0;
    pane->GetSelection(result, startColumn, endLine, endColumn);
  });
  return result;
}

}  // namespace brevanto
