#pragma once
// The IDE's root object: the open projects, what is active and selected, the main window with its
// MDI client and Properties window, and the command bars, windows, events and add-ins.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/vbide/code_module.h"
#include "platform/vbide/code_pane.h"
#include "platform/vbide/component.h"
#include "platform/vbide/designer.h"
#include "platform/vbide/events.h"
#include "platform/vbide/project.h"

namespace vbide {

class CommandBars;
class Windows;
class Addins;

class VBE : public std::enable_shared_from_this<VBE> {
 public:
  // The IDE with its main window ("wndclass_desked_gsk", caption "Microsoft Visual Basic"), the
  // MDI client ("MDIClient") and the Properties window ("wndclass_pbrs") in the window tree.
  static std::shared_ptr<VBE> Create();
  ~VBE();
  VBE(const VBE&) = delete;
  VBE& operator=(const VBE&) = delete;

  // None when no project is open.
  std::shared_ptr<VBProject> ActiveVBProject() const;
  void SetActiveVBProject(const std::shared_ptr<VBProject>& project);
  // None when no code window is open.
  std::shared_ptr<CodePane> ActiveCodePane() const;
  void SetActiveCodePane(const std::shared_ptr<CodePane>& pane);
  std::shared_ptr<VBComponent> SelectedVBComponent() const;
  void SetSelectedVBComponent(const std::shared_ptr<VBComponent>& component);

  vbide::VBProjects& VBProjects() { return *mProjects; }
  IdeWindow& MainWindow();
  HWND MDIClientHWnd() const { return mPaneSite.mdiClient; }
  HWND PropertiesHWnd() const { return mProperties; }
  vbide::Events& Events() { return mEvents; }
  // Tools › Options › "Require Variable Declaration": every component added from now on starts
  // with the line "Option Explicit". Off in a new IDE.
  bool RequireVariableDeclaration() const { return mRequireVariableDeclaration; }
  void SetRequireVariableDeclaration(bool value) { mRequireVariableDeclaration = value; }

  // Owned by the command bars, tool windows and add-in manager; the host attaches them.
  std::shared_ptr<vbide::CommandBars> CommandBars() const { return mCommandBars; }
  void SetCommandBars(std::shared_ptr<vbide::CommandBars> bars) { mCommandBars = std::move(bars); }
  std::shared_ptr<vbide::Windows> Windows() const { return mWindows; }
  void SetWindows(std::shared_ptr<vbide::Windows> windows) { mWindows = std::move(windows); }
  std::shared_ptr<vbide::Addins> Addins() const { return mAddins; }
  void SetAddins(std::shared_ptr<vbide::Addins> addins) { mAddins = std::move(addins); }

  // Opens a .vbp, a .vbg or a single component file (into a new project), as File › Open does.
  // A project file whose project is open already is not opened again: a .vbp's project becomes
  // the active one, and either is returned (kAlreadyOpen). Error 53 for a missing file, 5 for a
  // file of another kind or a damaged component file. A project or group that lists files that
  // are not there or cannot be read opens without them: they are returned, in the order they are
  // listed (a project of a group that is not there with the key "Project").
  std::vector<MissingFile> Open(const std::filesystem::path& path);
  // Saves every project (and the group) in place, or into `folder` keeping their file names.
  // Read-only files are left as they are and reported.
  SaveReport SaveAll(const std::filesystem::path& folder = {});

  // For the object model: what the code panes need of the IDE, and word that a project or a
  // component went away.
  vbide::PaneSite& PaneSite() { return mPaneSite; }
  void ProjectRemoved(const VBProject* project);
  void ComponentRemoved(const VBComponent* component);

 private:
  class MainWindowImpl;
  VBE();
  void PaneClosed(const CodePane* pane);

  std::unique_ptr<vbide::VBProjects> mProjects;
  std::unique_ptr<MainWindowImpl> mMainWindow;
  vbide::PaneSite mPaneSite;
  HWND mProperties = 0;
  vbide::Events mEvents;
  bool mRequireVariableDeclaration = false;
  std::weak_ptr<VBProject> mActiveProject;
  std::weak_ptr<CodePane> mActivePane;
  std::weak_ptr<VBComponent> mSelected;
  std::shared_ptr<vbide::CommandBars> mCommandBars;
  std::shared_ptr<vbide::Windows> mWindows;
  std::shared_ptr<vbide::Addins> mAddins;
};

}  // namespace vbide
