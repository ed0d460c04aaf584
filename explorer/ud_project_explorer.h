#pragma once
// udProjectExplorer: the project explorer, the document shown in the add-in's dockable tool
// window. It keeps its own model of the open projects (mProjects), draws it as an outline in the
// grid fgTree (projects, component groups, components, members), follows the IDE through the
// broker's Tree event, and opens the code or the designer of the row the person picks.
//
// The grid's twelve columns: 0 the caption and picture; 1 the row key; 2 the IDE project name;
// 3 the project file; 4 the view kind ("0" code, "1" code and designer, "2" neither); 5 the
// component name; 6 the component type; 7, 8, 9 a member's start line, declaration line and line
// count; 10 and 11 a component's declaration and total line counts. Levels: 0 project, 1 group,
// 2 component, 3 member.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "explorer/explorer_model.h"
#include "explorer/explorer_pictures.h"
#include "platform/forms/controls.h"
#include "platform/forms/flexgrid.h"
#include "platform/forms/form.h"
#include "platform/vbide/addin.h"
#include "platform/vbide/events.h"

namespace vbide {
class VBE;
class VBProject;
class VBComponent;
class CodeModule;
class Window;
}  // namespace vbide

namespace brevanto {

class clsEventCODE;
class IConnect;

// Grid columns.
inline constexpr int32_t kColCaption = 0;
inline constexpr int32_t kColKey = 1;
inline constexpr int32_t kColProject = 2;
inline constexpr int32_t kColFile = 3;
inline constexpr int32_t kColView = 4;
inline constexpr int32_t kColComponent = 5;
inline constexpr int32_t kColType = 6;
inline constexpr int32_t kColStartLine = 7;
inline constexpr int32_t kColBodyLine = 8;
inline constexpr int32_t kColCountLines = 9;
inline constexpr int32_t kColDeclarationLines = 10;
inline constexpr int32_t kColLines = 11;
inline constexpr int32_t kTreeCols = 12;

// Outline levels of the rows.
inline constexpr int16_t kLevelProject = 0;
inline constexpr int16_t kLevelGroup = 1;
inline constexpr int16_t kLevelComponent = 2;
inline constexpr int16_t kLevelMember = 3;

// Bitmaps of the rows that are not taken from a table.
inline constexpr int32_t kBitmapGroup = 135;
inline constexpr int32_t kBitmapGroupCollapsed = 124;

// Where the explorer keeps its filter buttons' states.
inline constexpr const char* kExplorerSettings = "Settings\\Marlith\\frmSettings";

class udProjectExplorer : public vbide::DocumentObject, public forms::Form {
 public:
  udProjectExplorer();
  ~udProjectExplorer() override;

  std::string ProgId() const override { return "Brevanto.udProjectExplorer"; }

  // The tool window's side: sited, shown, hidden, let go of.
  void Sited(vbide::Window& window) override;
  void Shown() override;
  void Hidden() override;
  void Unsited() override;
  vbide::Window* ToolWindow() const { return mWindow; }

  // ---- What the add-in hands the document ---------------------------------------------------
  void mConnect(IConnect* value) { mConnectObject = value; }
  IConnect* mConnect() const { return mConnectObject; }
  void VBInstance(vbide::VBE* value);
  vbide::VBE* VBInstance() const { return mVBInstance; }
  // Binds the broker: from now on its Tree events run cTreeVBA_Tree. The document does not keep
  // the broker alive.
  void SetTreeVBA(const std::shared_ptr<clsEventCODE>& aTreeVBA);
  clsEventCODE* EventCode() const { return cTreeVBA.lock().get(); }
  // The progress bar's position; the bar shows it as a percentage of PRBCount.
  int32_t PRBsi() const { return mPRBsi; }
  void PRBsi(int32_t value);
  int32_t PRBCount() const { return mPRBCount; }

  // ---- Life cycle -----------------------------------------------------------------------------
  void UserDocument_Initialize();
  void UserDocument_Show();
  void UserDocument_Hide();
  void UserDocument_Terminate();
  // Enables or disables the filter and Refresh buttons, and tells the IDE watchers.
  void ButtonEnabled(bool value);

  // ---- The model, read from the IDE -----------------------------------------------------------
  // None before the first show and after a hide.
  const std::shared_ptr<cProjecteses>& mProjects() const { return mModel; }
  void ProjectTree();
  void ProjectTree_Project(vbide::VBProject& project);
  void ProjectTree_TypeComponent(vbide::VBProject& project, const std::string& projectKey,
                                 int32_t hostKind);
  void ProjectTree_Component(const std::string& projectKey, vbide::VBComponent* component);
  // The key of the project's record and rows: its display name, numbered after a "#" when a
  // project before it in the IDE's order has the same display name. Also its display name and
  // file, when asked for.
  std::string ProjectKey(vbide::VBProject& project, std::string* displayName = nullptr,
                         std::string* fileName = nullptr) const;
  std::string FileNameProject(vbide::VBProject* project);
  void FindProjectConponent(const std::string& projectName, const std::string& componentName,
                            const std::string& fileName, bool& found);
  std::string GetActiveVBProjectName();
  std::string GetSelectedVBComponent();
  std::string GetActiveCodePaneComponent();
  int32_t GetStartLine();

  // ---- The grid -------------------------------------------------------------------------------
  void LoadTree();
  void LoadTree_Project(const cProjectes& project);
  void LoadTree_TypeComponent(const cTypeComponentes& group, const std::string& vbProjectName,
                              const std::string& fullFileName, const std::string& projectKey);
  void LoadTree_Component(const cComponentes& component, const std::string& vbProjectName,
                          const std::string& fullFileName, int32_t bitmap,
                          const std::string& viewKind, int32_t typeNumber,
                          const std::string& groupKey);
  void AddItemInTree(const cNameProcedures& member, int32_t bitmap, int16_t level,
                     const std::string& vbProjectName, const std::string& fullFileName,
                     const std::string& componentName, int32_t typeNumber,
                     const std::string& viewKind, const std::string& componentKey, int32_t row);
  void ChangeColFgTree(int32_t firstRow, int32_t difference);
  void LoadParticleTree(const std::string& projectName, const std::string& componentName);
  // Nothing in the explorer calls these: the collapsed state of every row, kept and put back.
  void SaveCollapsedExpanded();
  void RestoreCollapsedExpanded();

  // ---- Reconciling with the IDE ---------------------------------------------------------------
  // TypeObj, the selection mode of the event's kind, is not needed: every kind selects by the one
  // rule of SelectCurrentItem.
  void cTreeVBA_Tree(int32_t TypeEvent, int32_t TypeObj);
  bool ConformityAllProject();
  bool ConformityComponent();
  bool ConformityActiveComponent(const std::string& projectName, const std::string& componentName);
  void RefreshMyComponent(const std::string& projectKey, int32_t typeNumber,
                          const std::string& componentName);
  // The components of one project's record brought in line with its IDE project's, and of one
  // group with the IDE's components of its type, in the IDE's order; true when any changed.
  bool ConformityProjectComponents(cProjectes& project);
  // The record read from that IDE project, whatever it is called now; none when there is none.
  std::shared_ptr<cProjectes> RecordOf(const vbide::VBProject& ide) const;
  // One component the IDE told of, as it stands now in the IDE project of the record: its record
  // added, removed or renamed, and its rows with it. The names are those it was noted under.
  // CompareWhole, with nothing changed, when the name it has now is still held by the record of
  // another component of the project (components that traded names before the event came).
  enum class Noted { Same, Changed, CompareWhole };
  Noted ConformityNotedComponent(cProjectes& project, vbide::VBProject& ide,
                                 const std::shared_ptr<vbide::VBComponent>& component,
                                 const std::vector<std::string>& names, int32_t type);
  void AddComponentRecord(cProjectes& project, vbide::VBProject& ide,
                          const std::shared_ptr<vbide::VBComponent>& component);
  void RemoveComponentRecord(cProjectes& project, cTypeComponentes& group,
                             const std::shared_ptr<cComponentes>& record);
  void RenameComponentRecord(cProjectes& project, cTypeComponentes& group,
                             const std::shared_ptr<cComponentes>& record, const std::string& name);
  bool ConformityGroup(cProjectes& project, cTypeComponentes& group,
                       const std::vector<std::shared_ptr<vbide::VBComponent>>& components);
  // The components whose controls were added, removed or renamed since the last event, or typed
  // in behind another code window: each is read again when its procedures or its line counts no
  // longer are what the model holds. Their rows are redrawn here.
  bool ConformityChangedControls();
  // The modules keys were typed in since the last event, whose code windows are not the one in
  // front now or are closed: they are noted with the components whose controls changed.
  void NoteModulesTypedIn();

  // ---- Selecting and opening ------------------------------------------------------------------
  // The component is the one given where the caller holds it, else the one the name stands for
  // (IdeComponent): a name alone can stand for another project's component of that name.
  void SelectItemTree(const std::string& projectName, const std::string& componentName,
                      int32_t line, int32_t mode,
                      std::shared_ptr<vbide::VBComponent> component = nullptr);
  int32_t FindItemRow(const std::string& projectName, const std::string& componentName);
  // The row of the member at the caret (-1 for none) and, from the IDE, its start line,
  // declaration line and line count (0 when there is no member).
  struct MemberAtCaret {
    int32_t row = -1;
    int32_t startLine = 0;
    int32_t bodyLine = 0;
    int32_t countLines = 0;
  };
  MemberAtCaret ReturnRowItemTreeProcedure(const std::string& projectName,
                                           const std::string& componentName);
  void SelectRowTree(int32_t row);
  // The one rule by which the explorer puts its selection of its own (after a change of the IDE,
  // at a Refresh, when it is shown, when a filter button is used, when the selected row went):
  // on the IDE's current item, the component selected in the IDE, or its member at the caret
  // when the code window in front shows it, the setting "AutoPosition" is 1 and the filter
  // buttons show the member's kind; on the first row when the IDE has no current item or the
  // grid no row for it.
  void SelectCurrentItem();
  void fgTree_Click();
  void fgTree_DblClick();
  void fgTree_AfterCollapse(int32_t Row, int16_t State);
  // With a project key (the key of a project row), only the project of that key is opened among
  // those of the name and file.
  void PositionProcedure(const std::string& projectName, const std::string& fileName,
                         const std::string& componentName, int32_t line,
                         const std::string& projectKey = {});
  std::string nameRemoveComponent(int32_t row);
  bool CheckEnableButtonADD(const std::string& caption);
  // Nothing in the explorer calls it: View Object enabled by the kind of a component.
  void CheckObjEnable(int32_t componentType);
  bool Navigating() const { return mNavigating; }
  bool ViewObject() const { return mViewObject; }

  // ---- Toolbar --------------------------------------------------------------------------------
  void btmCode_Click();
  void btmObject_Click();
  void btnCollapse_Click();
  void btnExpand_Click();
  void btnCtl_Click();
  void btnMethod_Click();
  void btnProperty_Click();
  void btnRefresh_Click();

  // ---- Context menu and tool tip --------------------------------------------------------------
  void fgTree_MouseDown(int16_t Button, int16_t Shift, float X, float Y);
  void fgTree_MouseMove(int16_t Button, int16_t Shift, float X, float Y);

  // The picture of a bitmap id, the same picture each time.
  const forms::StdPicture& Picture(int32_t id) { return mPictures.Picture(id); }
  int32_t PictureId(const forms::StdPicture& picture) const { return mPictures.IdOf(picture); }

  // ---- Controls -------------------------------------------------------------------------------
  forms::VSFlexGrid fgTree{this, "fgTree"};
  forms::ButtonPlus btmCode{this, "btmCode"};
  forms::ButtonPlus btmObject{this, "btmObject"};
  forms::ButtonPlus btnCollapse{this, "btnCollapse"};
  forms::ButtonPlus btnExpand{this, "btnExpand"};
  forms::ButtonPlus btnProperty{this, "btnProperty"};
  forms::ButtonPlus btnMethod{this, "btnMethod"};
  forms::ButtonPlus btnCtl{this, "btnCtl"};
  forms::ButtonPlus btnRefresh{this, "btnRefresh"};
  forms::C1Elastic C1ElaProgressBar{this, "C1ElaProgressBar"};

  // The grid's pop-up menu.
  forms::Menu mnuExplorerVB6{this, "mnuExplorerVB6"};
  forms::Menu mnuObjectVB6{&mnuExplorerVB6, "mnuObjectVB6"};
  forms::Menu mnuCodeVB6{&mnuExplorerVB6, "mnuCodeVB6"};
  forms::Menu mnuSep1VB6{&mnuExplorerVB6, "mnuSep1VB6"};
  forms::Menu mnuAddVB6{&mnuExplorerVB6, "mnuAddVB6"};
  forms::Menu mnuAddFormVB6{&mnuAddVB6, "mnuAddFormVB6"};
  forms::Menu mnuMDIFormVB6{&mnuAddVB6, "mnuMDIFormVB6"};
  forms::Menu mnuModuleVB6{&mnuAddVB6, "mnuModuleVB6"};
  forms::Menu mnuClassModuleVB6{&mnuAddVB6, "mnuClassModuleVB6"};
  forms::Menu mnuUserControlsVB6{&mnuAddVB6, "mnuUserControlsVB6"};
  forms::Menu mnuPropertyPageVB6{&mnuAddVB6, "mnuPropertyPageVB6"};
  forms::Menu mnuUserDocumentVB6{&mnuAddVB6, "mnuUserDocumentVB6"};
  forms::Menu mnuWebClassVB6{&mnuAddVB6, "mnuWebClassVB6"};
  forms::Menu mnuDataReportVB6{&mnuAddVB6, "mnuDataReportVB6"};
  forms::Menu mnuDHTMLPageVB6{&mnuAddVB6, "mnuDHTMLPageVB6"};
  forms::Menu mnuDataEnvironmentVB6{&mnuAddVB6, "mnuDataEnvironmentVB6"};
  forms::Menu mnuFileVB6{&mnuAddVB6, "mnuFileVB6"};
  forms::Menu ID10{&mnuExplorerVB6, "ID10"};
  forms::Menu mnuProcedureBuilderVB6{&ID10, "mnuProcedureBuilderVB6"};
  forms::Menu mnuPropertyBuilderVB6{&ID10, "mnuPropertyBuilderVB6"};
  forms::Menu mnuCollectionBuilderVB6{&ID10, "mnuCollectionBuilderVB6"};
  forms::Menu mnuEnumBuilderVB6{&ID10, "mnuEnumBuilderVB6"};
  forms::Menu mnuSep2VB6{&mnuExplorerVB6, "mnuSep2VB6"};
  forms::Menu mnuHideVB6{&mnuExplorerVB6, "mnuHideVB6"};

  // A second menu that nothing pops up.
  forms::Menu mnuExplorerVBA{this, "mnuExplorerVBA"};
  forms::Menu mnuObject{&mnuExplorerVBA, "mnuObject"};
  forms::Menu mnuCode{&mnuExplorerVBA, "mnuCode"};
  forms::Menu mnuProperties{&mnuExplorerVBA, "mnuProperties"};
  forms::Menu mnuInsert{&mnuExplorerVBA, "mnuInsert"};
  forms::Menu mnuForm{&mnuInsert, "mnuForm"};
  forms::Menu mnuModule{&mnuInsert, "mnuModule"};
  forms::Menu mnuClass{&mnuInsert, "mnuClass"};
  forms::Menu mnuCodeBuilders{&mnuExplorerVBA, "mnuCodeBuilders"};
  forms::Menu mnuProcedureBuilder{&mnuCodeBuilders, "mnuProcedureBuilder"};
  forms::Menu mnuPropertyBuilder{&mnuCodeBuilders, "mnuPropertyBuilder"};
  forms::Menu mnuCollectionBuilder{&mnuCodeBuilders, "mnuCollectionBuilder"};
  forms::Menu mnuEnumBuilder{&mnuCodeBuilders, "mnuEnumBuilder"};
  forms::Menu mnuImport{&mnuExplorerVBA, "mnuImport"};
  forms::Menu mnuExport{&mnuExplorerVBA, "mnuExport"};
  forms::Menu mnuRemove{&mnuExplorerVBA, "mnuRemove"};
  forms::Menu mnuHide{&mnuExplorerVBA, "mnuHide"};

 private:
  void Layout();
  void WireEvents();
  void WireMenu();
  void ToggleFilter(forms::ButtonPlus& button, const char* settingName);
  // The member row's picture and whether its filter button shows it; false for kinds without a
  // row.
  bool MemberShown(int32_t kind, int32_t* bitmap) const;
  // Columns 2 to 9 of a member row.
  void WriteMemberColumns(int32_t row, const cNameProcedures& member,
                          const std::string& vbProjectName, const std::string& fullFileName,
                          const std::string& componentName, int32_t typeNumber,
                          const std::string& viewKind);
  // A member row written over with another member, as AddItemInTree would make it.
  void RewriteMemberRow(int32_t row, const cNameProcedures& member, int32_t bitmap,
                        const std::string& vbProjectName, const std::string& fullFileName,
                        const std::string& componentName, int32_t typeNumber,
                        const std::string& viewKind, const std::string& componentKey);
  // The project record that a grid row's project name and file stand for, none when no record
  // does.
  std::shared_ptr<cProjectes> ProjectOfRow(const std::string& projectName,
                                           const std::string& fileName) const;
  // The IDE component a handler's component name stands for: the one of the active code pane or
  // the one selected in the IDE when it bears the name, whichever project holds it; else the one
  // of that name in the active project.
  std::shared_ptr<vbide::VBComponent> IdeComponent(const std::string& componentName);
  // The key of the row of that component, "" when there is no such component.
  std::string ComponentKey(const std::string& componentName, int32_t* typeNumber = nullptr);
  std::string ComponentKey(vbide::VBComponent& component) const;
  // The member rows under the component's row made again from the model, as LoadParticleTree
  // does for the row it finds.
  void ReloadComponentRows(int32_t row);
  // What the rows of one component's members carry besides the member itself, read from the
  // component's row; false when the model holds no such component.
  struct MemberRowContext {
    std::string vbProjectName;
    std::string fullFileName;
    std::string componentName;
    std::string viewKind;
    std::string componentKey;
    int32_t typeNumber = 0;
    std::shared_ptr<cComponentes> component;
  };
  bool RowContext(int32_t componentRow, MemberRowContext& context) const;
  // Members [first, last) of the component written over the `oldRows` member rows that stand
  // from row `at` on, the difference inserted or deleted after them, each row as AddItemInTree
  // makes it. Returns the row after the last member row written.
  int32_t WriteMemberRows(int32_t first, int32_t last, int32_t at, int32_t oldRows,
                          const MemberRowContext& context);
  // Whether the filter buttons show members of every kind.
  bool AllMembersShown() const;
  // The grid row of the component's member at a position (from 0), as the filter buttons show
  // the members below the component's row; for a member without a row, the row its row would
  // take.
  int32_t RowOfMember(int32_t componentRow, const cComponentes& component, int32_t index) const;
  // The row after the last member row of the component on the row.
  int32_t MemberRowsEnd(int32_t componentRow) const;
  // The member row of the component with that key, found where the line puts it among the
  // component's member rows (they stand in the order of their lines); -1 for none.
  int32_t MemberRow(int32_t componentRow, const std::string& key, int32_t line) const;
  // Rows inserted (delta above 0) at a row, the first new one, or deleted (below 0) from a row:
  // the rows the searches remember, the selection (on the row given, as it was before) and the
  // top of the view move with them.
  void RowsMoved(int32_t at, int32_t delta, int32_t selected);
  // The selection put on the row of the key among the rows [first, end) after they were written
  // over; when none has it, the selection is to go where a Refresh puts it.
  void KeepSelectionOn(const std::string& key, int32_t first, int32_t end);
  // After an event's changes: the selection put on the IDE's current item when its row went.
  void SelectIfLost();
  // After edits of the component's code, wherever they were made: the model and the member rows
  // follow the procedures that changed, found where the IDE's answers differ from the model, and
  // only those are read again. ReadAgain when the component must be read whole.
  enum class Follow { Done, ReadAgain };
  Follow FollowEdit(cComponentes& record, vbide::CodeModule& module, int32_t row, int32_t lines,
                    int32_t declarationLines);
  // The rows a change of the IDE touches, the rest of the grid as it stands: rows added by the
  // loaders at a row instead of at the end (fill runs LoadTree_Project, _TypeComponent or
  // _Component), rows deleted, rows written over under a new key.
  int32_t AddTreeRow(const std::string& caption, const std::string& key);
  void InsertRows(int32_t at, const std::function<void()>& fill);
  void DeleteRows(int32_t first, int32_t end);
  void InsertProjectRows(const cProjectes& project);
  void InsertComponentRows(int32_t at, const cProjectes& project, const cTypeComponentes& group,
                           int32_t first, int32_t last);
  void RenameComponentRows(int32_t row, const std::string& oldKey, const std::string& newKey,
                           const std::string& name);
  void RewriteProjectRows(int32_t first, int32_t end, const std::string& oldKey,
                          const cProjectes& project);
  static bool ShowsGroup(int32_t type);
  // Where rows stand, found from the model while it and the grid agree: a component's row, the
  // row after its member rows (-1 for neither), the row after a group's rows or after a
  // project's, the row a group that has none yet takes.
  int32_t ComponentRow(const cProjectes& project, int32_t type, const std::string& name) const;
  int32_t ComponentRowsEnd(const cProjectes& project, int32_t type, const std::string& name) const;
  int32_t GroupRowsEnd(const cProjectes& project, const cTypeComponentes& group) const;
  int32_t GroupInsertRow(const cProjectes& project, int32_t type) const;
  int32_t ProjectRowsEnd(const cProjectes& project) const;
  // The IDE's own events: a project, component or control that came, went or changed its name
  // is reported to the broker like a change a watcher saw.
  void ListenToIde();
  void IdeChanged(int32_t kind, const char* procName);
  void ControlsChanged(const std::shared_ptr<vbide::VBControl>& control, const char* procName);
  // The component noted among those whose controls changed, once.
  void NoteChangedControls(const std::shared_ptr<vbide::VBComponent>& component);
  // A component added, removed or renamed (the name it had): the model and the rows follow it at
  // the next event.
  void ComponentChanged(const std::shared_ptr<vbide::VBComponent>& component,
                        const std::string& name);
  int32_t FindKeyRow(const std::string& key) const;
  // Opens the nodes above a row of the component of that key: its own, its group's, its
  // project's.
  void ExpandTo(int32_t row, const std::string& componentKey, const vbide::VBComponent& component);
  void SetViewButtons(int32_t row);
  void RunAddCommand(const char* caption);

  vbide::Window* mWindow = nullptr;
  vbide::VBE* mVBInstance = nullptr;
  IConnect* mConnectObject = nullptr;
  std::weak_ptr<clsEventCODE> cTreeVBA;
  std::shared_ptr<cProjecteses> mModel;
  int32_t mPRBsi = 0;
  int32_t mPRBCount = 0;
  bool mViewObject = false;
  bool mNavigating = false;
  int32_t mMouseRow = 0;
  // The selected row was deleted by a change of the rows: the selection goes where a Refresh
  // puts it once the change is done.
  bool mSelectionLost = false;
  std::vector<int16_t> mCollapsed;
  // Where the rows of the projects, groups and components stand, noted by the load, and where
  // the row search last found a key; checked against the grid before it is believed. The rows
  // are kept side by side, so that moving them all when rows come or go is one short walk.
  mutable std::unordered_map<std::string, size_t> mRememberedOfKey;
  mutable std::vector<int32_t> mRememberedRows;  // -1: the row was deleted
  void RememberRow(const std::string& key, int32_t row) const;
  void ForgetRows();
  // While rows are inserted among others: the row the next one takes (-1: rows are appended),
  // and the keys of the rows inserted.
  int32_t mInsertAt = -1;
  std::vector<std::pair<std::string, int32_t>> mInsertedKeys;
  ExplorerPictures mPictures;
  std::shared_ptr<vbide::VBProjectsEvents> mProjectsEvents;
  std::shared_ptr<vbide::VBComponentsEvents> mComponentsEvents;
  std::shared_ptr<vbide::VBControlsEvents> mControlsEvents;
  std::vector<vbide::Subscription> mIdeSubscriptions;
  std::vector<std::weak_ptr<vbide::VBComponent>> mChangedControls;
  struct NotedComponent {
    std::weak_ptr<vbide::VBComponent> component;
    std::weak_ptr<vbide::VBProject> project;
    int32_t type = 0;
    std::string name;  // when it was noted
  };
  std::vector<NotedComponent> mChangedComponents;
};

}  // namespace brevanto
