#pragma once
// What the explorer's checks share: an IDE of their own with a registry hive in a scratch folder,
// the manual clock, a user with no script, the error service and the settings store as the add-in
// makes them; projects and components written in code; the grid's rows as text.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/code/mglobals.h"
#include "core/errors/error_handler.h"
#include "core/errors/globals.h"
#include "core/os/app_settings.h"
#include "explorer/cls_event_code.h"
#include "explorer/ud_project_explorer.h"
#include "explorer/watchers.h"
#include "platform/forms/user.h"
#include "platform/registry/registry.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/vbide/ide_services.h"
#include "platform/vbide/tool_windows.h"
#include "platform/vbide/vbe.h"
#include "platform/win/message.h"
#include "platform/win/process.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "testing/addin_world.h"
#include "testing/component_code.h"

namespace brevanto::testing {

// One row of the grid as the explorer's checks compare it: every column, the level, whether it
// is a node, its picture's bitmap id and its bold type.
inline std::string RowText(udProjectExplorer& doc, int32_t row) {
  std::string text = std::to_string(doc.fgTree.RowOutlineLevel(row));
  text += doc.fgTree.IsSubtotal(row) ? "+" : "-";
  text += std::to_string(doc.PictureId(doc.fgTree.CellPicture(row, kColCaption)));
  if (doc.fgTree.Cell(forms::flexcpFontBold, row, kColCaption).ToBoolean()) text += "b";
  for (int32_t col = 0; col < doc.fgTree.Cols(); ++col)
    text += "|" + doc.fgTree.TextMatrix(row, col);
  return text;
}

inline std::vector<std::string> AllRows(udProjectExplorer& doc) {
  std::vector<std::string> rows;
  for (int32_t row = 0; row < doc.fgTree.Rows(); ++row) rows.push_back(RowText(doc, row));
  return rows;
}

// The captions of the rows, indented by level: what a person reads in the outline.
inline std::vector<std::string> Captions(udProjectExplorer& doc, bool visibleOnly = false) {
  std::vector<std::string> rows;
  for (int32_t row = 0; row < doc.fgTree.Rows(); ++row) {
    if (visibleOnly && doc.fgTree.RowHidden(row)) continue;
    rows.push_back(std::string(2 * static_cast<size_t>(doc.fgTree.RowOutlineLevel(row)), ' ') +
                   doc.fgTree.TextMatrix(row, kColCaption));
  }
  return rows;
}

// How a session brings the explorer up: by its button; or, when the person left it shown at the
// end of the last session (its stored visibility is "1"), with the connection, and again at every
// project and component the IDE adds, whether it is shown already or not; or, in such a session
// in which the person hid it before any project came, with the first project or component added.
enum class ExplorerStart { ByButton, WithTheConnection, ByAnAdd };

inline std::ostream& operator<<(std::ostream& out, ExplorerStart start) {
  switch (start) {
    case ExplorerStart::ByButton:
      return out << "ByButton";
    case ExplorerStart::WithTheConnection:
      return out << "WithTheConnection";
    case ExplorerStart::ByAnAdd:
      return out << "ByAnAdd";
  }
  return out;
}

class ExplorerTest : public ::testing::Test, protected ComponentCode {
 protected:
  void SetUp() override {
    // What a check that failed half way left behind: its broker and watchers still know its IDE.
    gVbaWindows.reset();
    gEventCode.reset();
    reg::UseHiveFile(mFolder.File("registry.reg"));
    win::ResetWindowSystem();
    win::Clock::UseManualClock(1000);
    forms::User::Get().Reset();
    vb::Err().Clear();
    mErrors.emplace(mFolder);
    gAppSettings = std::make_unique<CAppSettings>();
    gAppSettings->Init("Dorsvik", "Brevanto");
    mGlobals::gProjectExplorerVisible(false);
    mGlobals::gExplorerButtonsEnabled(false);
    mVbe = vbide::VBE::Create();
    vbide::AttachIdeServices(*mVbe);
  }

  void TearDown() override {
    StopWatchers();
    mAddInSinks.clear();
    mDoc.reset();
    mFresh.reset();
    gEventCode.reset();
    if (mVbe && mVbe->Windows()) mVbe->Windows()->CloseAll();
    mVbe.reset();
    gAppSettings.reset();
    mErrors.reset();
    forms::User::Get().Reset();
    win::ResetWindowSystem();
  }

  // A project never saved, of the type given, named as given.
  std::shared_ptr<vbide::VBProject> NewProject(
      const std::string& name, vbide::vbext_ProjectType type = vbide::vbext_pt_StandardExe) {
    auto project = mVbe->VBProjects().Add(type);
    project->SetName(name);
    return project;
  }

  // An ActiveX designer read from a file of its own, as the IDE adds one.
  std::shared_ptr<vbide::VBComponent> AddDesigner(vbide::VBProject& project,
                                                  const std::string& name,
                                                  const std::string& code = "") {
    const std::string path = mFolder.File(name + ".dsr");
    std::ofstream(path, std::ios::binary)
        << "VERSION 5.00\r\nBegin {C0E45035-5775-11D0-B388-00A0C9055D8E} " << name
        << " \r\n   ClientHeight    =   6000\r\nEnd\r\nAttribute VB_Name = \"" << name
        << "\"\r\nAttribute VB_GlobalNameSpace = False\r\nAttribute VB_Creatable = True\r\n"
        << "Attribute VB_PredeclaredId = True\r\nAttribute VB_Exposed = False\r\n"
        << code;
    return project.VBComponents().Import(path);
  }

  // A project saved in the scratch folder, so that it has a file.
  void SaveProject(vbide::VBProject& project, const std::string& file) {
    std::filesystem::create_directories(mFolder.Path() / "projects");
    project.SaveAs(mFolder.Path() / "projects" / file);
  }

  // The explorer document as the add-in's Project Explorer command leaves it: handed the IDE
  // and the broker, and shown.
  udProjectExplorer& ShownExplorer() {
    mDoc = std::make_unique<udProjectExplorer>();
    ShowAsTheAddIn();
    return *mDoc;
  }

  // For a session whose explorer the person left shown last time: the add-in's item-added
  // handlers, connected before anything of the explorer listens to the IDE, as the connection
  // connects them, and the explorer shown as the connection ends; hidden again by the person
  // before anything is added when `start` is ByAnAdd.
  void ConnectAsShownLastSession(ExplorerStart start = ExplorerStart::WithTheConnection) {
    if (!mDoc) mDoc = std::make_unique<udProjectExplorer>();
    mAddInProjects = mVbe->Events().VBProjectsEvents();
    mAddInComponents = mVbe->Events().VBComponentsEvents();
    mAddInSinks.push_back(mAddInProjects->ItemAdded.Connect([this](auto) {
      mShowingForProject = true;
      ShowAsTheAddIn();
      mShowingForProject = false;
    }));
    mAddInSinks.push_back(mAddInComponents->ItemAdded.Connect([this](auto) {
      if (!mShowingForProject) ShowAsTheAddIn();
    }));
    ShowAsTheAddIn();
    if (start == ExplorerStart::ByAnAdd) mDoc->Hidden();
  }

  // What the add-in's Project Explorer command does: the explorer is handed the IDE and the
  // broker again, and its window is made visible, which shows the document unless it is shown.
  void ShowAsTheAddIn() {
    if (!gEventCode) MakeBroker();
    mGlobals::gProjectExplorerVisible(true);
    mDoc->VBInstance(mVbe.get());
    mDoc->SetTreeVBA(gEventCode);
    if (!mDoc->Visible()) mDoc->Shown();
  }

  // A project opened into the IDE from its file, as `open Other.vbp` does in a group: one
  // standard module of the given code, named mod<name> unless named, in the folder "opened" of
  // the scratch folder unless another is named. Returns the project opened.
  std::shared_ptr<vbide::VBProject> OpenProjectFile(const std::string& name,
                                                    const std::string& code,
                                                    const std::string& subfolder = "opened",
                                                    std::string module = "") {
    if (module.empty()) module = "mod" + name;
    const std::filesystem::path folder = mFolder.Path() / subfolder;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / (name + ".vbp"), std::ios::binary)
        << "Type=Exe\r\nModule=" << module << "; " << module << ".bas\r\nName=\"" << name
        << "\"\r\n";
    std::ofstream(folder / (module + ".bas"), std::ios::binary)
        << "Attribute VB_Name = \"" << module << "\"\r\n"
        << code;
    mVbe->Open(folder / (name + ".vbp"));
    for (const auto& project : mVbe->VBProjects()) {
      std::error_code ec;
      if (!project->FileName().empty() &&
          std::filesystem::equivalent(project->FileName(), folder / (name + ".vbp"), ec))
        return project;
    }
    return nullptr;
  }

  // The one broker, handed the IDE as the connection hands it.
  void MakeBroker() {
    gEventCode = std::make_shared<clsEventCODE>();
    gEventCode->VBInstance(mVbe.get());
  }

  // The watchers of the IDE's windows as the connection starts them, on the one broker.
  void StartWatchers() {
    if (!gEventCode) MakeBroker();
    mProperties = std::make_unique<cWinProperties>();
    mProperties->EventCODE(gEventCode);
    mProperties->Start(*mVbe);
    gVbaWindows = std::make_unique<cVbaWindows>();
    gVbaWindows->EventCODE(gEventCode);
    mClient = std::make_unique<cMDIClient>();
    mClient->EventCODE(gEventCode);
    mClient->Start(*mVbe);
  }

  void StopWatchers() {
    if (gVbaWindows) {
      for (const auto& watcher : gVbaWindows->NewEnum()) watcher->UnSubClass();
      gVbaWindows.reset();
    }
    if (mProperties) mProperties->UnSubClass();
    if (mClient) mClient->UnSubClass();
    mProperties.reset();
    mClient.reset();
  }

  // A key released in the component's code window, the caret on the line: what the person does
  // after typing there. The window is brought up first unless `inPlace` and it is the active one
  // already: then the IDE's active project and selection stay what they are.
  void KeyIn(vbide::VBComponent& component, int32_t line, bool inPlace = false) {
    auto pane = component.CodeModule()->CodePane();
    if (!inPlace || mVbe->ActiveCodePane() != pane) pane->Show();
    pane->SetSelection(line, 1, line, 1);
    win::SendMessage(pane->Window().HWnd(), win::WM_KEYUP, win::VK_RIGHT, 0);
  }

  // Time for every report to reach the explorer.
  static void Settle() { win::Clock::Advance(1000); }

  // The demo project of the samples, opened from a copy in the scratch folder, with the watchers
  // started as the connection starts them and the explorer shown by its button.
  udProjectExplorer& DemoWithExplorer() {
    std::filesystem::copy(std::filesystem::path(BREVANTO_SOURCE_DIR) / "samples" / "Demo",
                          mFolder.Path() / "Demo", std::filesystem::copy_options::recursive);
    mVbe->Open(mFolder.Path() / "Demo" / "Demo.vbp");
    StartWatchers();
    udProjectExplorer& doc = ShownExplorer();
    Settle();
    return doc;
  }

  // What a person does in the IDE, as the scenario actions `code`, `type`, `close`,
  // `component select` and `wait` do it; each lets the messages it queued run, as the player
  // does after every action.
  std::shared_ptr<vbide::VBComponent> Component(const std::string& name) {
    for (const auto& project : mVbe->VBProjects())
      for (const auto& component : project->VBComponents())
        if (vb::EqualsNoCase(component->Name(), name)) return component;
    throw std::runtime_error("the IDE has no component " + name);
  }
  void Code(const std::string& component, int32_t line = 1, int32_t column = 1) {
    auto pane = Component(component)->CodeModule()->CodePane();
    pane->Show();
    pane->SetSelection(line, column, line, column);
    win::DoEvents();
  }
  void Type(const std::string& keys) {
    win::SendKeys(keys);
    win::DoEvents();
  }
  void Close(const std::string& component) {
    Component(component)->CodeModule()->ExistingPane()->Close();
    win::DoEvents();
  }
  void Pick(const std::string& component) {
    auto picked = Component(component);
    mVbe->SetActiveVBProject(picked->Project());
    mVbe->SetSelectedVBComponent(picked);
    win::DoEvents();
  }
  static void Wait(uint32_t ms) { win::Pump(ms); }

  // The grid a full read of the IDE as it is now gives, with the shown explorer's filters.
  std::vector<std::string> Rebuilt() {
    if (!mFresh) {
      mFresh = std::make_unique<udProjectExplorer>();
      mFresh->VBInstance(mVbe.get());
    }
    if (mDoc) {
      mFresh->btnCtl.SetValue(mDoc->btnCtl.Value());
      mFresh->btnMethod.SetValue(mDoc->btnMethod.Value());
      mFresh->btnProperty.SetValue(mDoc->btnProperty.Value());
    }
    mFresh->ProjectTree();
    mFresh->LoadTree();
    return AllRows(*mFresh);
  }

  // The key of the selected row, "" for none.
  static std::string SelectedKey(udProjectExplorer& doc) {
    const int32_t row = doc.fgTree.Row();
    return row >= 0 && row < doc.fgTree.Rows() ? doc.fgTree.TextMatrix(row, kColKey)
                                               : std::string();
  }

  // Where the selection may stand after the IDE changed and its reports came through, on the
  // grid of a full read (call Rebuilt first): where a Refresh puts it, by the explorer's one
  // rule, or on the item it was on before the change, `before`, if that is still there.
  std::vector<std::string> SelectionsAllowed(const std::string& before) {
    udProjectExplorer& fresh = *mFresh;
    std::vector<std::string> allowed;
    fresh.SelectCurrentItem();
    allowed.push_back(SelectedKey(fresh));
    if (before.empty()) {
      allowed.push_back(before);
    } else if (const int32_t row = fresh.fgTree.FindRow(vb::Variant(before), 0, kColKey);
               row >= 0) {
      allowed.push_back(fresh.fgTree.TextMatrix(row, kColKey));
    }
    return allowed;
  }

  ScratchFolder mFolder;
  std::optional<ErrorService> mErrors;
  std::shared_ptr<vbide::VBE> mVbe;
  std::unique_ptr<udProjectExplorer> mDoc;
  std::unique_ptr<udProjectExplorer> mFresh;
  std::shared_ptr<vbide::VBProjectsEvents> mAddInProjects;
  std::shared_ptr<vbide::VBComponentsEvents> mAddInComponents;
  std::vector<vbide::Subscription> mAddInSinks;
  bool mShowingForProject = false;
  std::unique_ptr<cWinProperties> mProperties;
  std::unique_ptr<cMDIClient> mClient;
};

}  // namespace brevanto::testing
