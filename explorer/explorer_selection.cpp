// The explorer document's row searches, its selection of the IDE's current item, and the
// opening of a row's code or designer.

#include <algorithm>
#include <exception>
#include <string>

#include "core/code/mfunctions_code.h"
#include "core/errors/traced.h"
#include "explorer/cls_event_code.h"
#include "explorer/ud_project_explorer.h"
#include "platform/forms/msgbox.h"
#include "platform/vb/error.h"
#include "platform/vb/numbers.h"
#include "platform/vb/strings.h"
#include "platform/vbide/command_bars.h"
#include "platform/vbide/vbe.h"
#include "platform/win/message.h"

namespace brevanto {

namespace {

constexpr const char* kObject = "udProjectExplorer";

// The errors of an IDE that is not in the state the explorer expected: an item missing from
// one of its collections, no object, a locked project.
bool IsIdeGap(int32_t number) {
  return number == vb::err::kSubscriptOutOfRange || number == vb::err::kObjectVariableNotSet ||
         number == vb::err::kProjectLocked;
}

// A step of a procedure that handles its own errors: an IDE gap ends the procedure quietly,
// any other error is shown with the procedure's name and the next step runs.
template <class F>
Flow GapsEnd(const char* qualifiedName, F&& step) {
  try {
    step();
    return Flow::Next;
  } catch (const std::exception& failure) {
    const vb::Error e = AsVbError(failure);
    if (IsIdeGap(e.Number())) return Flow::Exit;
    forms::MsgBox(e.Description() + "\r\nin " + qualifiedName + " at line 0", forms::vbOKOnly, "");
    return Flow::Next;
  }
}

// The label of a procedure kind and the kind the IDE's line queries take for it; false for a
// kind without a label.
bool KindLabel(int32_t kind, std::string* label, vbide::vbext_ProcKind* ideKind) {
  switch (kind) {
    case mFunctions::kProcKindSet:
    case mFunctions::kProcKindLet:
    case mFunctions::kProcKindGet:
    case mFunctions::kProcKindProc:
      *ideKind = static_cast<vbide::vbext_ProcKind>(kind);
      break;
    case mFunctions::kProcKindControl:
      *ideKind = vbide::vbext_pk_Proc;
      break;
    default:
      return false;
  }
  *label = std::string(mFunctions::ProcKindLabel(kind));
  return true;
}

}  // namespace

std::shared_ptr<vbide::VBComponent> udProjectExplorer::IdeComponent(
    const std::string& componentName) {
  if (mVBInstance == nullptr || componentName.empty()) return nullptr;
  // The code the person works in may belong to a project of the group that is not the active
  // one: its own component counts first.
  if (auto pane = mVBInstance->ActiveCodePane()) {
    if (auto module = pane->CodeModule()) {
      auto component = module->Parent();
      if (component && vb::EqualsNoCase(component->Name(), componentName)) return component;
    }
  }
  if (auto selected = mVBInstance->SelectedVBComponent()) {
    if (vb::EqualsNoCase(selected->Name(), componentName)) return selected;
  }
  auto project = mVBInstance->ActiveVBProject();
  if (!project) return nullptr;
  for (const auto& item : project->VBComponents()) {
    if (vb::EqualsNoCase(item->Name(), componentName)) return item;
  }
  return nullptr;
}

std::string udProjectExplorer::ComponentKey(vbide::VBComponent& component) const {
  auto project = component.Project();
  if (!project) return {};
  return ProjectKey(*project) + "." + std::to_string(component.Type()) + "." + component.Name();
}

std::string udProjectExplorer::ComponentKey(const std::string& componentName, int32_t* typeNumber) {
  auto component = IdeComponent(componentName);
  if (!component) return {};
  if (typeNumber != nullptr) *typeNumber = component->Type();
  return ComponentKey(*component);
}

int32_t udProjectExplorer::FindKeyRow(const std::string& key) const {
  if (key.empty()) return -1;
  // Every key stands on one row at most, so a row that still holds the key is the row the
  // search would find; a code window's events ask for the same few keys again and again, and
  // the search need not walk the grid each time.
  if (auto hint = mRememberedOfKey.find(key); hint != mRememberedOfKey.end()) {
    const int32_t row = mRememberedRows[hint->second];
    if (row >= fgTree.FixedRows() && row < fgTree.Rows() &&
        vb::EqualsNoCase(fgTree.TextMatrix(row, kColKey), key)) {
      return row;
    }
  }
  const int32_t row = fgTree.FindRow(vb::Variant(key), fgTree.FixedRows(), kColKey, false, true);
  if (row >= 0) RememberRow(key, row);
  return row;
}

int32_t udProjectExplorer::FindItemRow(const std::string&, const std::string& componentName) {
  int32_t result = -1;
  ResumeNext([&] { result = FindKeyRow(ComponentKey(componentName)); });
  return result;
}

udProjectExplorer::MemberAtCaret udProjectExplorer::ReturnRowItemTreeProcedure(
    const std::string&, const std::string& componentName) {
  MemberAtCaret result;
  constexpr const char* kName = "Brevantok.udProjectExplorer.ReturnRowItemTreeProcedure";
  int32_t line = 0;
  std::shared_ptr<vbide::VBComponent> component;
  std::shared_ptr<vbide::CodeModule> module;
  std::string procName, label, key;
  vbide::vbext_ProcKind ideKind = vbide::vbext_pk_Proc;
  // Each statement that fails on an IDE gap ends the search with what was set so far.
  auto step = [&](auto&& statement) { return GapsEnd(kName, statement) == Flow::Next; };
  bool inProcedure = false;
  step([&] { line = GetStartLine(); }) && step([&] {
    component = IdeComponent(componentName);
    if (!component) vb::Raise(vb::err::kSubscriptOutOfRange);
    module = component->CodeModule();
    if (!module) vb::Raise(vb::err::kObjectVariableNotSet);
  }) &&
      step([&] {
        if (line <= module->CountOfDeclarationLines()) return;
        vbide::vbext_ProcKind kind = vbide::vbext_pk_Proc;
        procName = module->ProcOfLine(line, kind);
        inProcedure = !procName.empty();
      }) &&
      inProcedure&& step([&] {
        const int32_t kind = mFunctions::GetProcKind(*module, procName, line, true);
        if (!KindLabel(kind, &label, &ideKind)) return;
        result.startLine = module->ProcStartLine(procName, ideKind);
        result.bodyLine = module->ProcBodyLine(procName, ideKind);
        result.countLines = module->ProcCountLines(procName, ideKind);
      }) &&
      step([&] {
        key = ComponentKey(*component);
        const int32_t componentRow = key.empty() ? -1 : FindKeyRow(key);
        if (componentRow >= 0)
          result.row = MemberRow(componentRow, key + "." + procName + label, line);
      });
  return result;
}

void udProjectExplorer::ExpandTo(int32_t row, const std::string& componentKey,
                                 const vbide::VBComponent& component) {
  // The parents of a component's rows are its own row, its group's and its project's, found
  // by their keys (the component's key cut back) rather than by walking up the rows of the group.
  const std::string name = "." + component.Name();
  const std::string type = "." + std::to_string(component.Type());
  if (componentKey.size() < name.size() + type.size()) return;
  const std::string groupKey = componentKey.substr(0, componentKey.size() - name.size());
  std::vector<std::string> parents;
  const int16_t level = fgTree.RowOutlineLevel(row);
  if (level >= kLevelMember) parents.push_back(componentKey);
  if (level >= kLevelComponent) parents.push_back(groupKey);
  if (level >= kLevelGroup) parents.push_back(groupKey.substr(0, groupKey.size() - type.size()));
  for (const std::string& key : parents) {
    const int32_t parent = FindKeyRow(key);
    if (parent >= 0 && parent < row) fgTree.SetIsCollapsed(parent, forms::flexOutlineExpanded);
  }
}

void udProjectExplorer::SelectItemTree(const std::string& /*projectName*/,
                                       const std::string& componentName, int32_t line, int32_t mode,
                                       std::shared_ptr<vbide::VBComponent> component) {
  constexpr const char* kName = "Brevantok.udProjectExplorer.SelectItemTree";
  std::shared_ptr<vbide::CodeModule> module;
  std::string componentKey;
  int32_t row = -1;
  TracedProc proc(kObject, "SelectItemTree");
  proc.Run({
      [&] {
        return GapsEnd(kName, [&] {
          if (!component) component = IdeComponent(componentName);
          if (!component) vb::Raise(vb::err::kSubscriptOutOfRange);
          module = component->CodeModule();
          componentKey = ComponentKey(*component);
        });
      },
      [&] {
        return GapsEnd(kName, [&] {
          if (mode == 2 || (mode == 1 && line == 0)) {
            row = FindKeyRow(componentKey);
            return;
          }
          if (mode != 1) return;
          if (!module) vb::Raise(vb::err::kObjectVariableNotSet);
          // The code window lets the caret stand on the line after the last line break, which
          // the module does not count: it lies in what the last line lies in.
          line = std::min(line, std::max(module->CountOfLines(), 1));
          vbide::vbext_ProcKind ideKind = vbide::vbext_pk_Proc;
          const std::string procName = module->ProcOfLine(line, ideKind);
          if (procName.empty()) {
            row = FindKeyRow(componentKey);
            return;
          }
          const int32_t kind = mFunctions::GetProcKind(*module, procName, line, true);
          int32_t bitmap = 0;
          std::string label;
          vbide::vbext_ProcKind lineKind = vbide::vbext_pk_Proc;
          if (MemberShown(kind, &bitmap) && KindLabel(kind, &label, &lineKind)) {
            const int32_t componentRow = FindKeyRow(componentKey);
            row = componentRow < 0
                      ? -1
                      : MemberRow(componentRow, componentKey + "." + procName + label, line);
          } else {
            row = FindKeyRow(componentKey);
          }
        });
      },
      [&] {
        return GapsEnd(kName, [&] {
          if (row <= 0) return;
          ExpandTo(row, componentKey, *component);
          fgTree.SetRow(row);
          fgTree.SetTopRow(row);
          mSelectionLost = false;
        });
      },
  });
}

void udProjectExplorer::SelectCurrentItem() {
  TracedProc proc(kObject, "SelectCurrentItem");
  std::string projectName;
  std::string componentName;
  std::shared_ptr<vbide::VBComponent> selected;
  int32_t line = 0;
  proc.Run({
      [&] {
        projectName = GetActiveVBProjectName();
        componentName = GetSelectedVBComponent();
        if (!projectName.empty() && !componentName.empty()) return Flow::Next;
        SelectRowTree(0);
        return Flow::Exit;
      },
      [&] {
        // The member at the caret only when the code window in front shows that component: one
        // picked in the Project window since has no caret of its own.
        if (mVBInstance == nullptr) return;
        selected = mVBInstance->SelectedVBComponent();
        if (!mFunctions::IncludeAutoPosition()) return;
        const auto pane = mVBInstance->ActiveCodePane();
        const auto module = pane ? pane->CodeModule() : nullptr;
        if (module && module->Parent() == selected) line = GetStartLine();
      },
      [&] {
        if (fgTree.Rows() > 0) fgTree.SetRow(-1);
        // The selected component itself: another project's component of its name may be the
        // one whose code window is in front.
        SelectItemTree(projectName, componentName, line, 1, selected);
        // An item the grid has no row for: the first row, as when the IDE has none.
        if (fgTree.Row() < 0) SelectRowTree(0);
      },
  });
}

void udProjectExplorer::SelectIfLost() {
  if (!mSelectionLost) return;
  mSelectionLost = false;
  SelectCurrentItem();
}

void udProjectExplorer::SelectRowTree(int32_t row) {
  TracedProc proc(kObject, "SelectRowTree");
  proc.Run([&] {
    if (fgTree.Rows() <= row || row < -1) return;
    fgTree.SetRow(row);
    mSelectionLost = false;
    if (fgTree.Row() >= 0) fgTree.SetTopRow(fgTree.Row());
  });
}

void udProjectExplorer::SetViewButtons(int32_t row) {
  std::string kind;
  if (row >= 0 && row < fgTree.Rows()) kind = fgTree.TextMatrix(row, kColView);
  btmCode.SetEnabled(kind == "0" || kind == "1");
  btmObject.SetEnabled(kind == "1");
}

void udProjectExplorer::fgTree_Click() {
  TracedProc proc(kObject, "fgTree_Click");
  proc.Run([&] { ResumeNext([&] { SetViewButtons(fgTree.Row()); }); });
}

void udProjectExplorer::fgTree_DblClick() {
  ResumeNext([&] {
    if (fgTree.Col() < 0 || fgTree.Row() <= 0) return;
    const int32_t row = fgTree.Row();
    const std::string projectName = fgTree.TextMatrix(row, kColProject);
    const std::string fileName = fgTree.TextMatrix(row, kColFile);
    const std::string componentName = fgTree.TextMatrix(row, kColComponent);
    const std::string bodyLine = fgTree.TextMatrix(row, kColBodyLine);
    const int32_t line = bodyLine.empty() ? 0 : vb::CLng(vb::Val(bodyLine));
    if (componentName.empty() || projectName.empty()) return;
    // The project row above the row tells which of the projects of that name and file it is.
    const int32_t projectRow = fgTree.GetNodeRow(row, forms::flexNTRoot);
    const std::string projectKey =
        projectRow >= 0 ? fgTree.TextMatrix(projectRow, kColKey) : std::string();
    mNavigating = true;
    // However the opening ends, the explorer is not busy any more afterwards.
    struct Done {
      bool& flag;
      ~Done() { flag = false; }
    } done{mNavigating};
    PositionProcedure(projectName, fileName, componentName, line, projectKey);
    if (auto broker = cTreeVBA.lock()) broker->SetAllSwitches(true);
  });
}

void udProjectExplorer::PositionProcedure(const std::string& projectName,
                                          const std::string& fileName,
                                          const std::string& componentName, int32_t line,
                                          const std::string& projectKey) {
  TracedProc proc(kObject, "PositionProcedure");
  proc.Run([&] {
    if (mVBInstance == nullptr) return;
    const std::vector<std::shared_ptr<vbide::VBProject>> projects(mVBInstance->VBProjects().begin(),
                                                                  mVBInstance->VBProjects().end());
    for (const auto& project : projects) {
      if (!vb::EqualsNoCase(project->Name(), projectName) ||
          !vb::EqualsNoCase(FileNameProject(project.get()), fileName) ||
          (!projectKey.empty() && !vb::EqualsNoCase(ProjectKey(*project), projectKey))) {
        continue;
      }
      auto component = project->VBComponents().Item(componentName);
      if (mViewObject) {
        component->Activate();
        return;
      }
      const int32_t target = line <= 0 ? 1 : line;
      auto module = component->CodeModule();
      if (!module) vb::Raise(vb::err::kObjectVariableNotSet);
      auto pane = module->CodePane();
      pane->SetTopLine(target);
      pane->SetSelection(target, 1, target, 1);
      pane->Window().SetVisible(false);
      pane->Show();
      win::DoEvents();
      return;
    }
  });
}

void udProjectExplorer::fgTree_AfterCollapse(int32_t Row, int16_t State) {
  TracedProc proc(kObject, "fgTree_AfterCollapse");
  proc.Run([&] {
    ResumeNext([&] {
      if (Row < 0 || Row >= fgTree.Rows()) return;
      if (fgTree.RowOutlineLevel(Row) != kLevelGroup) return;
      fgTree.SetCellPicture(
          Row, kColCaption,
          Picture(State == forms::flexOutlineCollapsed ? kBitmapGroupCollapsed : kBitmapGroup));
    });
  });
}

std::string udProjectExplorer::nameRemoveComponent(int32_t row) {
  std::string result;
  TracedProc proc(kObject, "nameRemoveComponent");
  proc.Run([&] {
    if (fgTree.Row() < 0) return;
    const std::string& component = fgTree.TextMatrix(row, kColComponent);
    result = component.empty() ? "Remove" : "Remove " + component;
  });
  return result;
}

bool udProjectExplorer::CheckEnableButtonADD(const std::string& caption) {
  bool result = false;
  TracedProc proc(kObject, "CheckEnableButtonADD");
  proc.Run([&] {
    ResumeNext([&] {
      if (mVBInstance == nullptr || !mVBInstance->CommandBars()) return;
      auto control = mVBInstance->CommandBars()->FindControl("Menu Bar/Project/" + caption);
      result = control && control->Enabled();
    });
  });
  return result;
}

void udProjectExplorer::CheckObjEnable(int32_t componentType) {
  TracedProc proc(kObject, "CheckObjEnable");
  proc.Run([&] {
    btmObject.SetEnabled(componentType != vbide::vbext_ct_StdModule &&
                         componentType != vbide::vbext_ct_ClassModule);
  });
}

}  // namespace brevanto
