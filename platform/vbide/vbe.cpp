#include "platform/vbide/vbe.h"

#include "platform/system/files.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/vbide/component_file.h"
#include "platform/vbide/project_file.h"
#include "platform/win/window.h"

namespace vbide {

class VBE::MainWindowImpl : public IdeWindow {
 public:
  MainWindowImpl() {
    win::CreateParams params;
    params.className = "wndclass_desked_gsk";
    params.caption = "Microsoft Visual Basic [design]";
    params.style = win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE;
    params.rect = {0, 0, 1024, 768};
    mHwnd = win::CreateWindowEx(params);
  }
  ~MainWindowImpl() override {
    if (win::IsWindow(mHwnd)) win::DestroyWindow(mHwnd);
  }
  HWND HWnd() const override { return mHwnd; }
  std::string Caption() const override { return win::GetWindowText(mHwnd); }
  bool Visible() const override { return win::IsWindowVisible(mHwnd); }
  void SetVisible(bool visible) override {
    win::ShowWindow(mHwnd, visible ? win::SW_SHOW : win::SW_HIDE);
  }

 private:
  HWND mHwnd = 0;
};

// Projects are read and written on several threads. They start with the first project that has
// several files to share out, not with the IDE: a small project never needs them, and a process
// that opens one project and saves it makes them at its first open either way.
VBE::VBE() : mProjects(std::make_unique<vbide::VBProjects>(this)) {}

std::shared_ptr<VBE> VBE::Create() {
  std::shared_ptr<VBE> vbe(new VBE());
  vbe->mMainWindow = std::make_unique<MainWindowImpl>();
  HWND main = vbe->mMainWindow->HWnd();
  win::CreateParams client;
  client.className = "MDIClient";
  client.style = win::WS_CHILD | win::WS_VISIBLE;
  client.parent = main;
  client.id = 0xCAC;
  client.rect = {0, 0, 1024, 700};
  vbe->mPaneSite.mdiClient = win::CreateWindowEx(client);
  std::weak_ptr<VBE> weak = vbe;
  vbe->mPaneSite.activated = [weak](const std::shared_ptr<CodePane>& pane) {
    if (auto self = weak.lock()) self->SetActiveCodePane(pane);
  };
  vbe->mPaneSite.closed = [weak](const CodePane* pane) {
    if (auto self = weak.lock()) self->PaneClosed(pane);
  };
  win::CreateParams properties;
  properties.className = "wndclass_pbrs";
  properties.caption = "Properties";
  properties.style = win::WS_CHILD | win::WS_VISIBLE;
  properties.parent = main;
  properties.rect = {800, 0, 1024, 700};
  vbe->mProperties = win::CreateWindowEx(properties);
  return vbe;
}

VBE::~VBE() {
  // Code windows close while the projects can still tell whose they are.
  for (const auto& project : *mProjects)
    for (const auto& component : project->VBComponents()) {
      if (auto code = component->CodeModule(); code && code->ExistingPane())
        code->ExistingPane()->Close();
      component->CloseDesigner();
    }
  for (const auto& project : *mProjects) project->Detach();
  mProjects.reset();
  mMainWindow.reset();
}

IdeWindow& VBE::MainWindow() {
  return *mMainWindow;
}

std::shared_ptr<VBProject> VBE::ActiveVBProject() const {
  return mActiveProject.lock();
}

void VBE::SetActiveVBProject(const std::shared_ptr<VBProject>& project) {
  mActiveProject = project;
}

std::shared_ptr<CodePane> VBE::ActiveCodePane() const {
  auto pane = mActivePane.lock();
  return pane && pane->IsOpen() ? pane : nullptr;
}

void VBE::SetActiveCodePane(const std::shared_ptr<CodePane>& pane) {
  mActivePane = pane;
  if (!pane) return;
  auto module = pane->CodeModule();
  auto component = module ? module->Parent() : nullptr;
  if (component) {
    mSelected = component;
    if (auto project = component->Project()) mActiveProject = project;
  }
}

std::shared_ptr<VBComponent> VBE::SelectedVBComponent() const {
  return mSelected.lock();
}

void VBE::SetSelectedVBComponent(const std::shared_ptr<VBComponent>& component) {
  mSelected = component;
}

void VBE::PaneClosed(const CodePane* pane) {
  if (mActivePane.lock().get() != pane) return;
  mActivePane.reset();
  // The IDE activates the code window that is now in front, if any.
  for (const auto& project : *mProjects)
    for (const auto& component : project->VBComponents()) {
      auto code = component->CodeModule();
      if (code && code->ExistingPane() && code->ExistingPane().get() != pane &&
          code->ExistingPane()->IsOpen())
        mActivePane = code->ExistingPane();
    }
}

void VBE::ProjectRemoved(const VBProject* project) {
  for (const auto& component : const_cast<VBProject*>(project)->VBComponents())
    ComponentRemoved(component.get());
  if (mActiveProject.lock().get() == project)
    mActiveProject = mProjects->Count() > 0 ? mProjects->Item(1) : nullptr;
}

void VBE::ComponentRemoved(const VBComponent* component) {
  if (auto code = component->CodeModule(); code && code->ExistingPane()) {
    code->ExistingPane()->Close();
  }
  const_cast<VBComponent*>(component)->CloseDesigner();
  if (mSelected.lock().get() == component) mSelected.reset();
}

std::vector<MissingFile> VBE::Open(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    vb::Raise(vb::err::kFileNotFound, "File not found: " + path.string(), "VBE");
  auto ext = vb::LCase(path.extension().string());
  std::vector<MissingFile> missing;
  auto missingOf = [&](const VBProject& project) {
    for (const auto& file : project.MissingFiles()) missing.push_back(file);
  };
  if (ext == ".vbp") {
    // A project file is open once in the group: opening it again brings its project forward,
    // with its changes not saved, as VB6 does.
    for (const auto& open : *mProjects) {
      if (open->FileName().empty()) continue;
      std::error_code same;
      if (std::filesystem::equivalent(open->FileName(), path, same)) {
        SetActiveVBProject(open);
        return missing;
      }
    }
    auto project = mProjects->AddFromFile(path);
    SetActiveVBProject(project);
    missingOf(*project);
  } else if (ext == ".vbg") {
    const int32_t before = mProjects->Count();
    mProjects->OpenGroup(path);
    for (const auto& project : mProjects->MissingProjects())
      missing.push_back({"Project", {}, project, {}, {}});
    for (int32_t i = before + 1; i <= mProjects->Count(); ++i) missingOf(*mProjects->Item(i));
  } else {
    // A single component opens in a new project of its own.
    auto project = mProjects->Add(vbext_pt_StandardExe);
    std::shared_ptr<VBComponent> component;
    try {
      component = project->VBComponents().Import(path);
    } catch (const vb::Error&) {
      // A file that cannot be read leaves no empty project behind.
      mProjects->Remove(project);
      throw;
    }
    component->SetProjectReference(path.filename().string());
    project->ComponentsChanged();
    project->NoteUnreadCompanions(*component, ComponentKey(component->Type()));
    missingOf(*project);
  }
  return missing;
}

SaveReport VBE::SaveAll(const std::filesystem::path& folder) {
  SaveReport report;
  sys::WriteBatch batch;  // the files reach the disk together, and go in place after
  for (const auto& project : *mProjects) {
    if (folder.empty()) {
      if (!project->FileName().empty()) {
        project->Save(&report);
        continue;
      }
      // A component opened on its own is saved where it came from; a new project has no place.
      for (const auto& component : project->VBComponents()) {
        if (component->FileName().empty())
          vb::Raise(vb::err::kPathFileAccessError,
                    "Project " + project->Name() + " has never been saved; give a folder", "VBE");
        if (!component->IsDirty()) continue;
        const size_t readOnly = report.readOnly.size();
        auto files = component->FilesAt(component->FileName());
        for (const auto& file : files)
          if (IsReadOnlyFile(file)) report.readOnly.push_back(file);
        if (report.readOnly.size() > readOnly) continue;
        component->Save(component->FileName());
        sys::WriteBatch::WhenCommitted([&report, files] {
          report.written.insert(report.written.end(), files.begin(), files.end());
        });
      }
    } else {
      MakeFolders(folder, "VBE");
      std::string name = project->FileName().empty()
                             ? project->Name() + ".vbp"
                             : std::filesystem::path(project->FileName()).filename().string();
      project->SaveAs(folder / name, &report);
    }
  }
  mProjects->SaveGroup(folder, &report);
  CommitFiles(batch, "VBE");
  return report;
}

}  // namespace vbide
