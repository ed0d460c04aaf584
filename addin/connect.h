#pragma once
// The add-in's connect class, "Brevanto.Connect": the IDE creates it and calls its connection
// and disconnection handlers. It builds the toolbar "Brevanto" with its pop-up menus, binds
// every button and item to its click handler, and opens the tool windows under the
// one-tool-window rule.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "addin/server.h"
#include "addin/tool_window_types.h"
#include "core/connect_interface.h"
#include "platform/vbide/addin.h"
#include "platform/vbide/command_bars.h"
#include "platform/vbide/events.h"

namespace vbide {
class Window;
class VBProject;
class VBComponent;
class VBControl;
}  // namespace vbide

namespace brevanto {

class udProjectExplorer;
class frmAddControl;
class frmControlName;
class cWinProperties;
class cMDIClient;
class TracedProc;

// The command-bar controls of the add-in, each with the event sink of the same name, in the
// order they are bound.
enum class Cmd : int {
  MenuFastProjectExplorer,
  MenuFastFragmentBuilder,
  MenuFastGetFromMarlith,
  MenuFastStoreToMarlith,
  MenuFastProcedureBuilder,
  MenuFastPropertyBuilder,
  MenuFastClassBuilder,
  MenuFastCreadeDeclareEnum,
  MenuFastFormatText,
  MenuFastInsertErrorHandlerCode,
  MenuFastRemoveErrorHandlerCode,
  MenuDimamHandler0,  // ... MenuDimamHandler20 follow
  MenuDimamHandlerSkip = MenuDimamHandler0 + 21,
  MenuHandlerProjectExplorer,
  MenuHandlerFragmentBuilder,
  MenuHandlerGetFromMarlith,
  MenuHandlerStoreToMarlith,
  MenuHandlerProcedureBuilder,
  MenuHandlerPropertyBuilder,
  MenuHandlerClassBuilder,
  MenuHandlerCreadeDeclareEnum,
  MenuHandlerSetttings,
  MenuHandlerFormatText,
  MenuHandlerEditErrorHandkerScheme,
  MenuHandlerInsertErrorHandlerCode,
  MenuHandlerRemoveErrorHandlerCode,
  MenuComBarIf,
  MenuComBarIfElse,
  MenuComBarIfElseIf,
  MenuComBarIfElseIfElse,
  MenuComBarSelect,
  MenuComBarWith,
  MenuComBarFor,
  MenuComBarForEach,
  MenuComBarDoLoopUntil,
  MenuComBarDoLoopWhile,
  MenuComBarDoWhileLoop,
  MenuComBarDoUntilLoop,
  MenuComBarDoLoop,
  MenuComBarOnErr0,
  MenuComBarOnErrResumeNext,
  MenuComBarOnErrLabel,
  MenuComBarHelp,
  MenuComBarAbout,
  Count
};
inline constexpr int kCmdCount = static_cast<int>(Cmd::Count);
inline constexpr int kSchemeItems = 21;

// The name of a control's reference and event sink ("MenuFastFormatText", "MenuDimamHandler7").
std::string CmdName(Cmd cmd);
constexpr Cmd SchemeCmd(int index) {
  return static_cast<Cmd>(static_cast<int>(Cmd::MenuDimamHandler0) + index);
}

// The controls whose enabled state follows the one-tool-window flag, in the order they are set.
extern const std::array<Cmd, 38> kEnableDisableCmds;

// The name of the toolbar, whatever the main pop-up is called.
inline constexpr const char* kToolBarName = "Brevanto";
inline constexpr const char* kExplorerCaption = "Brevanto Project Explorer";

// A code template: its lines and where its placeholder stands.
struct CodeTemplate {
  Cmd cmd;
  std::vector<std::string> lines;
  int32_t startColumn;
  int32_t startLine;
  int32_t endColumn;
};
const std::vector<CodeTemplate>& CodeTemplates();

// The template lines as one text: each line after `indent` blanks and ended by CR LF.
std::string ReturnInsertStr(const std::vector<std::string>& lines, int32_t indent);

class Connect : public vbide::AddInConnection, public IConnect {
 public:
  Connect();
  ~Connect() override;

  std::string ProgId() const override { return std::string(kConnectProgId); }

  void OnConnection(vbide::VBE& application, int32_t connectMode, vbide::AddIn& addInInst,
                    vbide::CustomArgs& custom) override;
  void OnDisconnection(int32_t removeMode, vbide::CustomArgs& custom) override;

  // IConnect.
  vbide::VBE* VBInstance() const override { return mVBInstance; }
  int32_t ReturnOkCancel() const override { return mReturnOkCancel; }
  void ReturnOkCancel(int32_t value) override { mReturnOkCancel = value; }
  const std::string& ItemAddedName() const override { return mItemAddedName; }
  void ItemAddedName(const std::string& value) override { mItemAddedName = value; }
  const std::string& ItemAddedTag() const override { return mItemAddedTag; }
  void ItemAddedTag(const std::string& value) override { mItemAddedTag = value; }
  const std::string& ItemAddedText() const override { return mItemAddedText; }
  void ItemAddedText(const std::string& value) override { mItemAddedText = value; }
  bool WindowsFormBrevantmar() const override { return mWindowsFormBrevantmar; }
  void WindowsFormBrevantmar(bool value) override;
  void HideProjectExplorer() override;
  void ShowProjectExplorer() override;
  void RefreshTreeExplorer(bool TwitchCursor = false) override;
  void ShowProjectFragment() override;
  void HideProjectFragment() override;
  void ShowProcedureBuilder() override;
  void HideProcedureBuilder() override;
  void ShowPropertyBuilder() override;
  void HidePropertyBuilder() override;
  void ShowClassBuilder() override;
  void HideClassBuilder() override;
  void ShowEnum() override;
  void HideEnum() override;
  void ShowFormatText() override;
  void HideFormatText() override;
  void ShowSettings(const std::string& ListText = "") override;
  void ShowAbout() override;
  void ShowEditErrorHandlerScheme() override;
  void HideEditErrorHandlerScheme() override;
  void ShowInsertErrorHandlerCode() override;
  void HideInsertErrorHandlerCode() override;
  void ShowGetFromMarlith() override;
  void HideGetFromMarlith() override;
  void ShowStoreToMarlith() override;
  void HideStoreToMarlith() override;
  void ShowRemoveErrorHandlerCode() override;
  void HideRemoveErrorHandlerCode() override;
  void InsertErrStrInComponent(std::string& sName) override;
  void InsertTextInComponent(const std::vector<std::string>& pArray, int32_t pAddStartColumn,
                             int32_t pAddStartLine, int32_t pAddEndColumn) override;
  vb::Variant AddToAddInCommandBar(std::string& sCaption) override;
  vb::Variant AddCommandBarDinamMenu(std::string& sCaption) override;
  void EnableDisableCmd(bool bEnable) override;
  int32_t CursorProcKind() const override { return mCursorProcKind; }
  void CursorProcKind(int32_t value) override { mCursorProcKind = value; }

  // Binds every control to its click handler.
  void AddToAddInCommandBarEvents();

  int16_t SchemeItemFirst() const { return mSchemeItemFirst; }
  void SchemeItemFirst(int16_t value) { mSchemeItemFirst = value; }
  int16_t SchemeItemLast() const { return mSchemeItemLast; }
  void SchemeItemLast(int16_t value) { mSchemeItemLast = value; }

  // The control kept under a name, and its event sink (none until bound).
  const std::shared_ptr<vbide::CommandBarControl>& Control(Cmd cmd) const {
    return mControls[static_cast<size_t>(cmd)];
  }
  const std::shared_ptr<vbide::CommandBarEvents>& Sink(Cmd cmd) const {
    return mSinks[static_cast<size_t>(cmd)].events;
  }

  // The explorer's tool window and document, and the identifier it was made under.
  const std::shared_ptr<vbide::Window>& ExplorerWindow() const { return mExplorerWindow; }
  udProjectExplorer* ExplorerDoc() const { return mExplorerDoc; }
  const std::string& ExplorerGUID() const { return mExplorerGUID; }

  // The windows held now (none after their Hide procedure).
  frmFormatText* FormatTextWindow() const { return mFrmFormatText.get(); }
  frmFragmentBuilder* FragmentBuilderWindow() const { return mFrmFragmentBuilder.get(); }

  // The handlers of the IDE's events.
  void ctrVBProjectsEvents_ItemAdded(const std::shared_ptr<vbide::VBProject>& project);
  void ctrVBComponentsEvents_ItemAdded(const std::shared_ptr<vbide::VBComponent>& component);
  void ctrBrevantmarEvents_ItemAdded(const std::shared_ptr<vbide::VBControl>& control);
  void ctrBrevantmarEvents_ItemRemoved(const std::shared_ptr<vbide::VBControl>& control);
  void ctrBrevantmarEvents_ItemRenamed(const std::shared_ptr<vbide::VBControl>& control,
                                       const std::string& oldName, int32_t oldIndex);

  // A click on a control, as its event sink delivers it.
  void Click(Cmd cmd, const std::shared_ptr<vbide::CommandBarControl>& control);

 private:
  struct Sink_ {
    std::shared_ptr<vbide::CommandBarEvents> events;
    vbide::Subscription click;
  };

  template <class W>
  void ShowToolWindow(std::unique_ptr<W>& window, std::string_view procName, bool modeless,
                      bool handVBInstance);
  template <class W>
  void HideToolWindow(std::unique_ptr<W>& window, std::string_view procName,
                      std::optional<bool> refresh);
  // Keeps a released window until no code of it can be running any more.
  void Release(std::unique_ptr<forms::Form> window);
  void CollectReleased();

  std::shared_ptr<vbide::CommandBarControl>& Ref(Cmd cmd) {
    return mControls[static_cast<size_t>(cmd)];
  }
  void AddMenuCommandBarButton(vbide::CommandBar& bar, Cmd ref, const std::string& caption,
                               int32_t faceId, bool beginGroup, int32_t pictureId);
  void AddMenuCommandBarPopup(vbide::CommandBarControl& popup, Cmd ref, const std::string& caption,
                              const std::string& action, int32_t faceId, bool beginGroup,
                              int32_t pictureId);
  void AddMenuComBarCommand(vbide::CommandBarControl& subPopup, Cmd ref, const std::string& caption,
                            bool beginGroup);
  void AddMenuCommandBarPopupUPRCommand(vbide::CommandBarControl& popup);
  void RestorePlacement(vbide::CommandBar& bar, TracedProc& proc);
  void SaveToolBar();
  // Shows the explorer because the person left it shown at the end of a session, not because
  // the person asked for it now.
  void ShowExplorerAsLeft();

  ServerLock mLock;
  vbide::VBE* mVBInstance = nullptr;
  vbide::AddIn* mAddInInst = nullptr;

  bool mWindowsFormBrevantmar = false;
  int32_t mReturnOkCancel = 0;
  std::string mItemAddedName;
  std::string mItemAddedTag;
  std::string mItemAddedText;
  int32_t mCursorProcKind = 0;
  int16_t mSchemeItemFirst = 0;
  int16_t mSchemeItemLast = 0;
  bool mShowingForProject = false;

  std::shared_ptr<vbide::VBControlsEvents> mCtrBrevantmarEvents;
  std::shared_ptr<vbide::VBProjectsEvents> mCtrVBProjectsEvents;
  std::shared_ptr<vbide::VBComponentsEvents> mCtrVBComponentsEvents;
  std::vector<vbide::Subscription> mSinkSubscriptions;

  // The watchers of the Properties window and the MDI client (the code windows' watchers are
  // in gVbaWindows).
  std::unique_ptr<cWinProperties> mWinProperties;
  std::unique_ptr<cMDIClient> mMDIClient;

  std::string mExplorerGUID;
  std::shared_ptr<vbide::Window> mExplorerWindow;
  std::shared_ptr<vbide::DocumentObject> mExplorerDocObject;
  udProjectExplorer* mExplorerDoc = nullptr;
  // The explorer's visibility as the add-in last set it, and whether the person showed or hid it
  // this session: the disconnection stores only what the person did.
  bool mExplorerShown = false;
  bool mExplorerChosen = false;

  std::array<std::shared_ptr<vbide::CommandBarControl>, kCmdCount> mControls;
  std::array<Sink_, kCmdCount> mSinks;

  std::unique_ptr<frmFragmentBuilder> mFrmFragmentBuilder;
  std::unique_ptr<frmProcedureBuilder> mFrmProcedureBuilder;
  std::unique_ptr<frmPropertyBuilder> mFrmPropertyBuilder;
  std::unique_ptr<frmClassBuilder> mFrmClassBuilder;
  std::unique_ptr<frmEnumBuilder> mFrmEnumBuilder;
  std::unique_ptr<frmSettings> mFrmSettings;
  std::unique_ptr<frmFormatText> mFrmFormatText;
  std::unique_ptr<frmErrorHandlerScheme> mFrmErrorHandlerScheme;
  std::unique_ptr<frmInsertErrorHandlerCode> mFrmInsertErrorHandlerCode;
  std::unique_ptr<frmRemoveErrorHandlerCode> mFrmRemoveErrorHandlerCode;
  std::unique_ptr<frmGetFromMarlith> mFrmGetFromMarlith;
  std::unique_ptr<frmStoreToMarlith> mFrmStoreToMarlith;
  std::unique_ptr<frmAbout> mFrmAbout;
  std::unique_ptr<frmAddControl> mFrmAddControl;
  std::unique_ptr<frmControlName> mFrmControlName;
  std::vector<std::unique_ptr<forms::Form>> mReleased;
};

}  // namespace brevanto
