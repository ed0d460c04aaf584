// The explorer document: its controls, what the add-in hands it, its life cycle in the tool
// window, and its toolbar.

#include "explorer/ud_project_explorer.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/code/mglobals.h"
#include "core/connect_interface.h"
#include "core/errors/globals.h"
#include "core/errors/traced.h"
#include "core/os/app_settings.h"
#include "explorer/cls_event_code.h"
#include "platform/vb/numbers.h"
#include "platform/vbide/designer.h"
#include "platform/vbide/tool_windows.h"
#include "platform/vbide/vbe.h"
#include "platform/win/message.h"

namespace brevanto {

namespace {

constexpr const char* kObject = "udProjectExplorer";

// A filter button's stored state: pressed when the value is 1 (the buttons store "1" or "0").
bool StoredPressed(const char* name) {
  // Without settings, every filter counts as pressed.
  if (!gAppSettings) return true;
  // pressed starts true, so it stays true unless the read below completes and gives a different
  // answer.
  bool pressed = true;
  ResumeNext([&] {
    const vb::Variant value = gAppSettings->GetSetting(kExplorerSettings, name, "1");
    // "1", which is also the default when nothing is stored, gives true; "0", "2" or non-numeric
    // text gives false.
    pressed = vb::IsNumeric(value.ToString()) && vb::Val(value.ToString()) == 1.0;
  });
  return pressed;
}

}  // namespace

// Layout places the controls first, the events are connected next, and Initialize then loads the
// stored filter states into the buttons.
udProjectExplorer::udProjectExplorer() : forms::Form("udProjectExplorer") {
  Layout();
  WireEvents();
  UserDocument_Initialize();
}

udProjectExplorer::~udProjectExplorer() {
  UserDocument_Terminate();
  // The broker is held weakly, so the tree is unbound only if the broker still exists.
  if (auto broker = cTreeVBA.lock()) broker->UnbindTree(this);
}

void udProjectExplorer::Layout() {
  SetCaption("Brevanto Project Explorer");
  SetBorderStyle(forms::vbBSNone);
  SetWidth(4200);
  SetHeight(6000);
  SetVisible(false);

  // The toolbar along the top: eight buttons of 330 twips and the progress bar after them.
  struct Tool {
    forms::ButtonPlus* button;
    const char* toolTip;
  };
  const Tool tools[] = {
      {&btmCode, "View Code"},
      {&btmObject, "View Object"},
      {&btnCollapse, "Collapse all projects"},
      {&btnExpand, "Expand all projects"},
      {&btnProperty, "Show property procedures"},
      {&btnMethod, "Show standard procedures"},
      {&btnCtl, "Show event procedures"},
      {&btnRefresh, "Refresh"},
  };
  // The buttons sit at 30, 375, 720 and so on, 345 apart (330 wide with a 15 gap); after all
  // eight, left is 30 + 8 × 345 = 2790, and the bar starts at 2820.
  forms::Twips left = 30;
  for (const Tool& tool : tools) {
    tool.button->Move(left, 30, 330, 330);
    tool.button->SetToolTipText(tool.toolTip);
    left += 345;
  }
  // The filter buttons keep their pressed state in their handlers (Value, and Down as the
  // second state flag), so to the control they are plain push buttons.
  btmCode.SetEnabled(false);
  btmObject.SetEnabled(false);
  btmCode.SetEnabledWhen("the current row is a component or a member of one: click one first");
  btmObject.SetEnabledWhen(
      "the current row is a component with a designer (a form, a user control ...) or a member "
      "of one: click one first");
  C1ElaProgressBar.Move(left + 30, 60, 900, 270);
  C1ElaProgressBar.SetFloodShowPct(true);

  // The tree starts 400 twips down, below the toolbar, and fills the other 5600 of the 6000-twip
  // height.
  fgTree.Move(0, 400, 4200, 5600);
  // The grid starts with no rows and no fixed rows or columns, so every row it gets is a tree row.
  fgTree.SetRows(0);
  fgTree.SetCols(kTreeCols);
  fgTree.SetFixedRows(0);
  fgTree.SetFixedCols(0);
  fgTree.SetOutlineBar(forms::flexOutlineBarComplete);
  fgTree.SetOutlineCol(kColCaption);
  fgTree.SetSelectionMode(forms::flexSelectionByRow);
  fgTree.SetGridLines(forms::flexGridNone);
  fgTree.SetExtendLastCol(true);

  mnuExplorerVB6.SetCaption("ExplorerVB6");
  mnuExplorerVB6.SetVisible(false);
  struct Item {
    forms::Menu* menu;
    const char* caption;
  };
  const Item items[] = {
      {&mnuObjectVB6, "View Object"},
      {&mnuCodeVB6, "View Code"},
      {&mnuSep1VB6, "-"},
      {&mnuAddVB6, "Add"},
      {&mnuAddFormVB6, "Form"},
      {&mnuMDIFormVB6, "MDI Form"},
      {&mnuModuleVB6, "Module"},
      {&mnuClassModuleVB6, "Class Module"},
      {&mnuUserControlsVB6, "User Controls"},
      {&mnuPropertyPageVB6, "Property Page"},
      {&mnuUserDocumentVB6, "User Document"},
      {&mnuWebClassVB6, "WebClass"},
      {&mnuDataReportVB6, "Data Report"},
      {&mnuDHTMLPageVB6, "DHTML Page"},
      {&mnuDataEnvironmentVB6, "Data Environment"},
      {&mnuFileVB6, "File ..."},
      {&ID10, "Code Builders"},
      {&mnuProcedureBuilderVB6, "Procedure Builder"},
      {&mnuPropertyBuilderVB6, "Property Builder"},
      {&mnuCollectionBuilderVB6, "Collection Builder"},
      {&mnuEnumBuilderVB6, "Enum Builder"},
      {&mnuSep2VB6, "-"},
      {&mnuHideVB6, "Hide"},
      {&mnuExplorerVBA, "Explorer"},
      {&mnuObject, "View Object"},
      {&mnuCode, "View Code"},
      {&mnuProperties, "Properties..."},
      {&mnuInsert, "Insert"},
      {&mnuForm, "UserForm"},
      {&mnuModule, "Module"},
      {&mnuClass, "Class"},
      {&mnuCodeBuilders, "Code Builders"},
      {&mnuProcedureBuilder, "Procedure Builder"},
      {&mnuPropertyBuilder, "Property Builder"},
      {&mnuCollectionBuilder, "Collection Builder"},
      {&mnuEnumBuilder, "Enum Builder"},
      {&mnuImport, "Import"},
      {&mnuExport, "Export"},
      {&mnuRemove, "Remove"},
      {&mnuHide, "Hide"},
  };
  for (const Item& item : items) item.menu->SetCaption(item.caption);
  mnuExplorerVBA.SetVisible(false);
}

void udProjectExplorer::WireEvents() {
  // Connects a parameterless control event to a member handler of this document.
  auto on = [this](forms::Event<>& event, void (udProjectExplorer::*handler)()) {
    event.Connect([this, handler] { (this->*handler)(); });
  };
  on(btmCode.Click, &udProjectExplorer::btmCode_Click);
  on(btmObject.Click, &udProjectExplorer::btmObject_Click);
  on(btnCollapse.Click, &udProjectExplorer::btnCollapse_Click);
  on(btnExpand.Click, &udProjectExplorer::btnExpand_Click);
  on(btnCtl.Click, &udProjectExplorer::btnCtl_Click);
  on(btnMethod.Click, &udProjectExplorer::btnMethod_Click);
  on(btnProperty.Click, &udProjectExplorer::btnProperty_Click);
  on(btnRefresh.Click, &udProjectExplorer::btnRefresh_Click);
  on(fgTree.Click, &udProjectExplorer::fgTree_Click);
  on(fgTree.DblClick, &udProjectExplorer::fgTree_DblClick);
  fgTree.AfterCollapse.Connect([this](int32_t row, int16_t state) {
    // Outline(level) tells of no single row.
    if (row >= 0) fgTree_AfterCollapse(row, state);
  });
  fgTree.MouseDown.Connect([this](int16_t button, int16_t shift, float x, float y) {
    fgTree_MouseDown(button, shift, x, y);
  });
  fgTree.MouseMove.Connect([this](int16_t button, int16_t shift, float x, float y) {
    fgTree_MouseMove(button, shift, x, y);
  });

  WireMenu();
}

// ---- What the add-in hands the document ---------------------------------------------------------

void udProjectExplorer::VBInstance(vbide::VBE* value) {
  TracedProc proc(kObject, "VBInstance");
  proc.Run({
      [&] {
        // The add-in hands the IDE over at every show, the explorer shown or not, and may do so
        // while the IDE is raising the very event the explorer listens to: the same IDE keeps
        // what the explorer hears from it.
        if (value != nullptr && value == mVBInstance && !mIdeSubscriptions.empty())
          return Flow::Exit;
        mVBInstance = value;
        return Flow::Next;
      },
      [&] { ListenToIde(); },
  });
}

void udProjectExplorer::ListenToIde() {
  // Everything is dropped before subscribing again; with a null IDE it stays dropped, which is
  // what Terminate relies on.
  mIdeSubscriptions.clear();
  mProjectsEvents.reset();
  mComponentsEvents.reset();
  mControlsEvents.reset();
  mChangedControls.clear();
  mChangedComponents.clear();
  if (mVBInstance == nullptr) return;
  vbide::Events& events = mVBInstance->Events();
  mProjectsEvents = events.VBProjectsEvents();
  mComponentsEvents = events.VBComponentsEvents();
  mControlsEvents = events.VBControlsEvents();
  // Each factory returns a handler that carries its procedure name into the traced report.
  auto project = [this](const char* procName) {
    return [this, procName](const std::shared_ptr<vbide::VBProject>&) {
      IdeChanged(kTreeProject, procName);
    };
  };
  auto component = [this](const char* procName) {
    return [this, procName](const std::shared_ptr<vbide::VBComponent>& item) {
      // Added and removed components are noted under their current name, while a renamed one is
      // noted under its old name.
      ComponentChanged(item, item ? item->Name() : std::string());
      IdeChanged(kTreeComponent, procName);
    };
  };
  auto control = [this](const char* procName) {
    return [this, procName](const std::shared_ptr<vbide::VBControl>& item) {
      ControlsChanged(item, procName);
    };
  };
  mIdeSubscriptions.push_back(
      mProjectsEvents->ItemAdded.Connect(project("ctrVBProjectsEvents_ItemAdded")));
  mIdeSubscriptions.push_back(
      mProjectsEvents->ItemRemoved.Connect(project("ctrVBProjectsEvents_ItemRemoved")));
  mIdeSubscriptions.push_back(
      mComponentsEvents->ItemAdded.Connect(component("ctrVBComponentsEvents_ItemAdded")));
  mIdeSubscriptions.push_back(
      mComponentsEvents->ItemRemoved.Connect(component("ctrVBComponentsEvents_ItemRemoved")));
  mIdeSubscriptions.push_back(mComponentsEvents->ItemRenamed.Connect(
      [this](const std::shared_ptr<vbide::VBComponent>& item, const std::string& oldName) {
        ComponentChanged(item, oldName);
        IdeChanged(kTreeComponent, "ctrVBComponentsEvents_ItemRenamed");
      }));
  mIdeSubscriptions.push_back(
      mControlsEvents->ItemAdded.Connect(control("ctrVBControlsEvents_ItemAdded")));
  mIdeSubscriptions.push_back(
      mControlsEvents->ItemRemoved.Connect(control("ctrVBControlsEvents_ItemRemoved")));
  mIdeSubscriptions.push_back(mControlsEvents->ItemRenamed.Connect(
      [this](const std::shared_ptr<vbide::VBControl>& item, const std::string&, int32_t) {
        ControlsChanged(item, "ctrVBControlsEvents_ItemRenamed");
      }));
}

void udProjectExplorer::IdeChanged(int32_t kind, const char* procName) {
  // Reported like a change a watcher saw: the broker's switches decide, so nothing is reported
  // while the explorer is hidden, and the explorer reads the IDE once the IDE is done with it.
  auto proc = TracedProc::Reporting(std::string("Brevantok.udProjectExplorer.") + procName);
  proc.Run([&] {
    // UserDocument_Hide resets the model, so nothing is reported while the explorer is hidden.
    if (!mModel) return;
    if (auto broker = cTreeVBA.lock()) broker->Report(kind);
  });
}

void udProjectExplorer::ComponentChanged(const std::shared_ptr<vbide::VBComponent>& component,
                                         const std::string& name) {
  ResumeNext([&] {
    if (!mModel || !component) return;
    // The IDE raises its event while the component is still in its project, also when it is
    // being removed.
    auto project = component->Project();
    if (!project) return;
    // Each note keeps the component, its project, its type and a name, taken while the project is
    // still reachable.
    mChangedComponents.push_back(NotedComponent{component, project, component->Type(), name});
  });
}

void udProjectExplorer::ControlsChanged(const std::shared_ptr<vbide::VBControl>& control,
                                        const char* procName) {
  auto proc = TracedProc::Reporting(std::string("Brevantok.udProjectExplorer.") + procName);
  proc.Run([&] {
    // Controls that have no designer are skipped.
    if (!mModel || !control || control->Designer() == nullptr) return;
    // Its form's event procedures may have changed kind, or followed a new name.
    std::shared_ptr<vbide::VBComponent> component = control->Designer()->Parent();
    if (!component) return;
    NoteChangedControls(component);
  });
  // This runs even when the control was skipped, so the broker still gets a component report.
  IdeChanged(kTreeComponent, procName);
}

void udProjectExplorer::NoteChangedControls(const std::shared_ptr<vbide::VBComponent>& component) {
  // The stored weak pointers are compared after lock, so a component is noted at most once; an
  // expired entry matches nothing.
  for (const auto& noted : mChangedControls)
    if (noted.lock() == component) return;
  mChangedControls.push_back(component);
}

void udProjectExplorer::SetTreeVBA(const std::shared_ptr<clsEventCODE>& aTreeVBA) {
  TracedProc proc(kObject, "SetTreeVBA");
  proc.Run([&] {
    // Binding the same broker again leaves it bound; a different old broker is unbound before the
    // new one routes its events to cTreeVBA_Tree.
    auto old = cTreeVBA.lock();
    if (old && old != aTreeVBA) old->UnbindTree(this);
    cTreeVBA = aTreeVBA;
    if (aTreeVBA) {
      aTreeVBA->BindTree(
          this, [this](int32_t typeEvent, int32_t typeObj) { cTreeVBA_Tree(typeEvent, typeObj); });
    }
  });
}

void udProjectExplorer::PRBsi(int32_t value) {
  TracedProc proc(kObject, "PRBsi");
  proc.Run([&] {
    mPRBsi = value;
    int16_t percent = 0;
    // A count below 1 leaves the percentage at 0, which avoids a division by zero; 3 of 8, for
    // example, gives floor(37.5) = 37.
    if (mPRBCount >= 1) {
      percent = static_cast<int16_t>(
          std::floor(static_cast<double>(value) / static_cast<double>(mPRBCount) * 100.0));
    }
    // The bar itself shows 0 to 100.
    C1ElaProgressBar.SetFloodPercent(std::clamp<int16_t>(percent, 0, 100));
  });
}

// ---- The tool window
// ------------------------------------------------------------------------------

void udProjectExplorer::Sited(vbide::Window& window) {
  // Unsited clears this pointer again.
  mWindow = &window;
}

void udProjectExplorer::Shown() {
  Outermost("Brevantok.udProjectExplorer.UserDocument_Show", [&] {
    // A docked tool window coming up leaves the keyboard where the person works.
    const win::HWND focus = win::GetFocus();
    Show(forms::vbModeless);
    if (focus != 0 && win::IsWindow(focus)) win::SetFocus(focus);
    UserDocument_Show();
  });
}

void udProjectExplorer::Hidden() {
  Outermost("Brevantok.udProjectExplorer.UserDocument_Hide", [&] {
    UserDocument_Hide();
    Hide();
  });
}

void udProjectExplorer::Unsited() {
  ResumeNext([&] {
    // The form is unloaded only if it is loaded; mWindow is cleared in every case.
    if (IsLoaded()) forms::Unload(*this);
  });
  mWindow = nullptr;
}

// ---- Life cycle
// -------------------------------------------------------------------------------------

void udProjectExplorer::UserDocument_Initialize() {
  TracedProc proc(kObject, "UserDocument_Initialize");
  proc.Run({
      [&] { btnCtl.SetValue(StoredPressed("btmCtl") ? 1 : 0); },
      [&] { btnProperty.SetValue(StoredPressed("btmProperty") ? 1 : 0); },
      [&] { btnMethod.SetValue(StoredPressed("btmMethod") ? 1 : 0); },
      [&] {
        // Down mirrors Value for each of the three filter buttons.
        for (forms::ButtonPlus* button : {&btnCtl, &btnProperty, &btnMethod})
          button->SetDown(button->Value() == 1);
      },
  });
}

void udProjectExplorer::UserDocument_Show() {
  TracedProc proc(kObject, "UserDocument_Show");
  proc.Run({
      [&] {
        // The switches go on before the tree is built, so that the IDE's changes are reported from
        // now on.
        if (auto broker = cTreeVBA.lock()) broker->SetAllSwitches(true);
      },
      [&] { ProjectTree(); },
      [&] { LoadTree(); },
      [&] { SelectCurrentItem(); },
  });
}

void udProjectExplorer::UserDocument_Hide() {
  // Without a model, the IDE handlers neither note nor report any change.
  mModel.reset();
  mChangedControls.clear();
  mChangedComponents.clear();
  if (auto broker = cTreeVBA.lock()) {
    broker->SetAllSwitches(false);
    broker->TakeTypedIn();
  }
  // Records in the globals that the explorer is no longer visible.
  mGlobals::gProjectExplorerVisible(false);
}

void udProjectExplorer::UserDocument_Terminate() {
  // A null IDE makes ListenToIde drop every subscription and event object.
  mVBInstance = nullptr;
  ListenToIde();
}

void udProjectExplorer::ButtonEnabled(bool value) {
  TracedProc proc(kObject, "ButtonEnabled");
  proc.Run({
      [&] { mGlobals::gExplorerButtonsEnabled(value); },
      [&] {
        // Code and Object are left out; only the three filters and Refresh follow the value.
        for (forms::ButtonPlus* button : {&btnCtl, &btnMethod, &btnProperty, &btnRefresh})
          button->SetEnabled(value);
      },
  });
}

// ---- Toolbar
// ------------------------------------------------------------------------------------------

void udProjectExplorer::btmCode_Click() {
  TracedProc proc(kObject, "btmCode_Click");
  proc.Run({
      [&] { mViewObject = false; },
      [&] { fgTree.SetFocus(); },
      [&] { fgTree_DblClick(); },
  });
}

void udProjectExplorer::btmObject_Click() {
  TracedProc proc(kObject, "btmObject_Click");
  proc.Run({
      [&] { mViewObject = true; },
      [&] { fgTree.SetFocus(); },
      [&] { fgTree_DblClick(); },
      [&] { mViewObject = false; },
  });
  // The next opening shows code again, whatever became of this one.
  mViewObject = false;
}

void udProjectExplorer::btnCollapse_Click() {
  // Outline(0) collapses the tree to its top level, and the focus moves to Refresh.
  fgTree.Outline(0);
  btnRefresh.SetFocus();
}

void udProjectExplorer::btnExpand_Click() {
  TracedProc proc(kObject, "btnExpand_Click");
  proc.Run({
      [&] { fgTree.Outline(100); },
      [&] { btnRefresh.SetFocus(); },
  });
}

void udProjectExplorer::ToggleFilter(forms::ButtonPlus& button, const char* settingName) {
  // A failing step ends the handler without a message; the buttons come back on however it
  // ends, so that one failure does not leave the explorer without them.
  ResumeNext([&] {
    ButtonEnabled(false);
    // Toggles the value: 1 becomes 0, and any other value becomes 1.
    const bool pressed = button.Value() != 1;
    button.SetValue(pressed ? 1 : 0);
    button.SetDown(pressed);
    // Without settings, this raises an error that ends the block before the save and the reload,
    // while the button keeps its new state.
    if (!gAppSettings) vb::Raise(vb::err::kObjectVariableNotSet);
    gAppSettings->SaveSetting(kExplorerSettings, settingName, pressed ? "1" : "0");
    LoadTree();
    SelectCurrentItem();
  });
  // Separate blocks let the buttons be re-enabled and the focus be moved even when the block above
  // failed.
  ResumeNext([&] { ButtonEnabled(true); });
  ResumeNext([&] { btnRefresh.SetFocus(); });
}

void udProjectExplorer::btnCtl_Click() {
  ToggleFilter(btnCtl, "btmCtl");
}

void udProjectExplorer::btnMethod_Click() {
  ToggleFilter(btnMethod, "btmMethod");
}

void udProjectExplorer::btnProperty_Click() {
  ToggleFilter(btnProperty, "btmProperty");
}

void udProjectExplorer::btnRefresh_Click() {
  ResumeNext([&] {
    ButtonEnabled(false);
    ProjectTree();
    LoadTree();
    SelectCurrentItem();
    // The switches go back on once the tree has been rebuilt.
    if (auto broker = cTreeVBA.lock()) broker->SetAllSwitches(true);
  });
  // Re-enabling runs in its own block, so it happens even if the refresh failed.
  ResumeNext([&] { ButtonEnabled(true); });
}

}  // namespace brevanto
