#include "platform/vbide/vbe.h"

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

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
    if (auto open = mProjects->OpenedFrom(path)) {
      SetActiveVBProject(open);
      missing.push_back({"Project",
                         path.filename().string(),
                         path,
                         open->Name(),
                         {},
                         MissingFile::Kind::kAlreadyOpen});
      return missing;
    }
    auto project = mProjects->AddFromFile(path);
    SetActiveVBProject(project);
    missingOf(*project);
  } else if (ext == ".vbg") {
    const int32_t before = mProjects->Count();
    missing = mProjects->OpenGroup(path);
    for (int32_t i = before + 1; i <= mProjects->Count(); ++i) missingOf(*mProjects->Item(i));
  } else {
    // A single component opens in a new project of its own, once a save cut off in its folder
    // is put back whole.
    sys::RecoverCutOffSaves(path.has_parent_path() ? path.parent_path().string() : ".");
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

namespace {

// Where each project of a save into `folder` goes, and the folder whose places its files keep.
// A group keeps its layout: each project at its place relative to the group's folder, and the
// files in that folder at theirs. Without a group the first project's folder is the one kept. A
// project outside it, or never saved, goes into a folder of its own under `folder`, unless it is
// the only one.
void PlaceCopy(const VBProjects& projects, const std::filesystem::path& folder, CopyNames& names,
               std::vector<std::filesystem::path>& targets, std::vector<CopyPlace>& places) {
  std::filesystem::path base = projects.GroupFileName();
  if (base.empty())
    for (const auto& project : projects)
      if (!project->FileName().empty()) {
        base = project->FileName();
        break;
      }
  const std::string baseName = base.filename().string();
  base = base.parent_path();
  if (!projects.GroupFileName().empty()) {
    auto group = folder / projects.GroupFileName().filename();
    names.Take(&projects, group);
  }
  const size_t count = static_cast<size_t>(projects.Count());
  targets.assign(count, {});
  places.assign(count, {});
  size_t i = 0;
  for (const auto& project : projects) {
    const std::filesystem::path file = project->FileName();
    if (!file.empty() && !base.empty() && IsInFolder(base, file)) {
      auto target = (folder / file.lexically_relative(base)).lexically_normal();
      if (names.Take(project.get(), target)) {
        targets[i] = std::move(target);
        places[i] = {&names, base, baseName};
      }
    }
    ++i;
  }
  i = 0;
  for (const auto& project : projects) {
    if (targets[i].empty()) {
      const std::filesystem::path file = project->FileName();
      const std::string name = file.empty() ? project->Name() + ".vbp" : file.filename().string();
      std::filesystem::path target = folder / name;
      if (count > 1) {
        // A folder named after the project, where no other file of the copy lies, nor anything
        // of the kept folder by that name in any case.
        const std::string stem = std::filesystem::path(name).stem().string();
        std::filesystem::path own = folder / stem;
        for (int n = 2; names.Holds(own) ||
                        (!base.empty() &&
                         !sys::FindNameNoCase(base.string(), own.filename().string()).empty());
             ++n)
          own = folder / (stem + std::to_string(n));
        target = own / name;
      }
      names.Take(project.get(), target);
      targets[i] = std::move(target);
      places[i] = {&names, file.empty() ? std::filesystem::path() : file.parent_path(), name};
    }
    ++i;
  }
}

}  // namespace

SaveReport VBE::SaveAll(const std::filesystem::path& folderIn) {
  SaveReport report;
  sys::WriteBatch batch;  // the files reach the disk together, and go in place after
  if (folderIn.empty()) {
    for (const auto& project : *mProjects) {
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
    }
    mProjects->SaveGroup({}, &report);
  } else {
    // Made even for a group none of whose projects is there.
    const auto folder = std::filesystem::absolute(folderIn).lexically_normal();
    MakeFolders(folder, "VBE");
    CopyNames names;
    std::vector<std::filesystem::path> targets;
    std::vector<CopyPlace> places;
    PlaceCopy(*mProjects, folder, names, targets, places);
    // The files that keep their places take them first; the others are named around them.
    size_t i = 0;
    for (const auto& project : *mProjects) {
      project->ReserveCopy(targets[i], places[i]);
      ++i;
    }
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> moved;
    i = 0;
    for (const auto& project : *mProjects) {
      moved.emplace_back(project->FileName(), targets[i]);
      project->SaveAs(targets[i], &report, places[i]);
      ++i;
    }
    mProjects->SaveGroup(folder, &report, moved);
  }
  CommitFiles(batch, "VBE");
  // A file that two projects share went in once.
  std::unordered_set<std::string> told;
  std::erase_if(report.written, [&](const std::filesystem::path& file) {
    return !told.insert(file.string()).second;
  });
  return report;
}

}  // namespace vbide
