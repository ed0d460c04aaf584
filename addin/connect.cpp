/*
 * Connects the add-in to the IDE and disconnects it again, and holds the commands' show and hide
 * procedures. OnConnection creates the process-wide error handler, settings, connection registry
 * and database connections, subscribes to the IDE's project, component and control events, builds
 * the toolbar and binds its clicks, starts the window watchers on one shared event broker, and
 * creates the explorer tool window; OnDisconnection releases the same things in order. A flag lets
 * only one builder window be open at a time and disables most commands while it is set. Closed
 * windows wait in mReleased until the next command, and RefreshTreeExplorer arms the broker's
 * timer that nudges the caret.
 */
#include "addin/connect.h"

#include <exception>
#include <utility>

#include "core/code/mglobals.h"
#include "core/errors/error_handler.h"
#include "core/errors/globals.h"
#include "core/errors/traced.h"
#include "core/os/app_settings.h"
#include "errorschemes/scheme_marker.h"
#include "explorer/cls_event_code.h"
#include "explorer/ud_project_explorer.h"
#include "explorer/watchers.h"
#include "naming/control_events.h"
#include "naming/frm_add_control.h"
#include "naming/frm_control_name.h"
#include "platform/forms/msgbox.h"
#include "platform/system/services.h"
#include "platform/vb/error.h"
#include "platform/vbide/addin_manager.h"
#include "platform/vbide/tool_windows.h"
#include "platform/vbide/vbe.h"
#include "platform/win/message.h"
#include "storage/connect_reestr.h"
#include "storage/connection_mdb.h"
#include "storage/globals.h"

namespace brevanto {

namespace {

// The settings section shared with the toolbar code: toolbar placement, the explorer's GUID and
// whether it was shown.
constexpr const char* kSettings = "Settings";

// Raises object variable not set, so a step fails on a missing object instead of dereferencing
// null.
[[noreturn]] void RaiseNotSet() {
  vb::Raise(vb::err::kObjectVariableNotSet);
}

}  // namespace

Connect::Connect() = default;

Connect::~Connect() {
  // The windows go before the add-in's code may: a window's procedures belong to it.
  mReleased.clear();
}

// ---- Connection and disconnection ------------------------------------------------------------

void Connect::OnConnection(vbide::VBE& application, int32_t, vbide::AddIn& addInInst,
                           vbide::CustomArgs&) {
  // Each global is created and set up in its own step, so one that fails leaves the others in
  // place.
  ResumeNext([&] { gErrorHandler = std::make_unique<CErrorHandler>(); });
  ResumeNext([&] {
    gErrorHandler->Init(CErrorHandler::kActionDialog, "Error Log.txt", true, false, 2,
                        "Tracing Log.txt");
  });
  ResumeNext([&] { gAppSettings = std::make_unique<CAppSettings>(); });
  ResumeNext([&] { gAppSettings->Init("Dorsvik", "Brevanto"); });

  // A new session starts with no choice made about the explorer; OnDisconnection compares against
  // these.
  mExplorerShown = false;
  mExplorerChosen = false;
  try {
    mVBInstance = &application;
    mAddInInst = &addInInst;

    auto& events = mVBInstance->Events();
    // The event sources are kept in members and each subscription in mSinkSubscriptions;
    // OnDisconnection clears the subscriptions before dropping the sources.
    mCtrBrevantmarEvents = events.VBControlsEvents(nullptr, nullptr);
    mSinkSubscriptions.push_back(mCtrBrevantmarEvents->ItemAdded.Connect(
        [this](std::shared_ptr<vbide::VBControl> c) { ctrBrevantmarEvents_ItemAdded(c); }));
    mSinkSubscriptions.push_back(mCtrBrevantmarEvents->ItemRemoved.Connect(
        [this](std::shared_ptr<vbide::VBControl> c) { ctrBrevantmarEvents_ItemRemoved(c); }));
    mSinkSubscriptions.push_back(mCtrBrevantmarEvents->ItemRenamed.Connect(
        [this](std::shared_ptr<vbide::VBControl> c, std::string oldName, int32_t oldIndex) {
          ctrBrevantmarEvents_ItemRenamed(c, oldName, oldIndex);
        }));
    mCtrVBProjectsEvents = events.VBProjectsEvents();
    mSinkSubscriptions.push_back(mCtrVBProjectsEvents->ItemAdded.Connect(
        [this](std::shared_ptr<vbide::VBProject> p) { ctrVBProjectsEvents_ItemAdded(p); }));
    mCtrVBComponentsEvents = events.VBComponentsEvents(nullptr);
    mSinkSubscriptions.push_back(mCtrVBComponentsEvents->ItemAdded.Connect(
        [this](std::shared_ptr<vbide::VBComponent> c) { ctrVBComponentsEvents_ItemAdded(c); }));

    // The connection registry is built on the settings, so without them the rest of the connection
    // is skipped.
    if (!gAppSettings) RaiseNotSet();
    gConnectionMDBs = std::make_unique<cConnectionMDBs>();
    gConnectReestr = std::make_unique<cConnectReestr>();
    gConnectReestr->Init(gAppSettings.get());
    // The two fixed databases under the add-in's path are registered again on every connection,
    // before all registered connections are opened.
    gConnectReestr->SaveConnect(kMainConnectName, sys::AppPath() + kMainDatabaseFile);
    gConnectReestr->SaveConnect(kPersonalConnectName, sys::AppPath() + kPersonalDatabaseFile);

    vb::Variant list = gConnectReestr->GetAllConnect();
    if (list.IsArray()) {
      const vb::Array& rows = list.GetArray();
      // One database per row of the registry's list, from the first two columns of each row.
      for (int32_t row = rows.LBound(1); row <= rows.UBound(1); ++row) {
        OpenListedDatabase(*gConnectionMDBs, gConnectReestr.get(), rows(row, 0).ToString(),
                           rows(row, 1).ToString());
      }
    }

    win::DoEvents();
    std::string caption = kToolBarName;
    // The caption is a variable because AddToAddInCommandBar takes it by non-const reference;
    // clicks are bound after the toolbar exists, since binding looks up the controls built.
    AddToAddInCommandBar(caption);
    AddToAddInCommandBarEvents();
    win::DoEvents();

    // One broker is handed to the properties window watcher, the code window collection and the
    // MDI client watcher; only the first and the last are started here.
    gEventCode = std::make_shared<clsEventCODE>();
    gEventCode->VBInstance(mVBInstance);
    mWinProperties = std::make_unique<cWinProperties>();
    mWinProperties->EventCODE(gEventCode);
    mWinProperties->Start(*mVBInstance);
    gVbaWindows = std::make_unique<cVbaWindows>();
    gVbaWindows->EventCODE(gEventCode);
    mMDIClient = std::make_unique<cMDIClient>();
    mMDIClient->EventCODE(gEventCode);
    mMDIClient->Start(*mVBInstance);

    // "0" stands for no GUID yet: one is made once and stored, so the tool window keeps the same
    // GUID in later sessions.
    if (gAppSettings->GetSetting(kSettings, "ProjectExplorerGUID", "0").ToString() == "0") {
      mExplorerGUID = mGlobals::GUIDGen();
      gAppSettings->SaveSetting(kSettings, "ProjectExplorerGUID", mExplorerGUID);
    } else {
      mExplorerGUID = gAppSettings->GetSetting(kSettings, "ProjectExplorerGUID", "").ToString();
    }

    auto windows = mVBInstance->Windows();
    if (!windows) RaiseNotSet();
    mExplorerWindow = windows->CreateToolWindow(addInInst, kExplorerProgId, kExplorerCaption,
                                                mExplorerGUID, mExplorerDocObject);
    // Null when the created document is not a udProjectExplorer; ShowProjectExplorer then raises
    // in its document steps but still shows the window.
    mExplorerDoc = dynamic_cast<udProjectExplorer*>(mExplorerDocObject.get());

    // Clears the one-window flag, which enables the commands.
    WindowsFormBrevantmar(false);

    // Shown as the person left it, whether the IDE opens a project after the connection or
    // holds one already.
    if (gAppSettings->GetSetting(kSettings, "ProjectExplorerWindow", "0").ToString() == "1")
      ShowExplorerAsLeft();
  } catch (const std::exception& e) {
    // Any failure stops the remaining steps of the connection and is shown as a message;
    // OnDisconnection passes over whatever was not made.
    ShowErrorMessage(AsVbError(e).Description());
  }
}

// Releases what the connection made, in its order. A connection that stopped early made only
// part of it: what exists is saved and released, what was never made is passed over.
void Connect::OnDisconnection(int32_t, vbide::CustomArgs&) {
  if (gVbaWindows) {
    for (const auto& watcher : gVbaWindows->NewEnum()) {
      // The handle is read before UnSubClass, then used to remove the watcher from the collection.
      const win::HWND hwnd = watcher->hwndWinCode();
      watcher->UnSubClass();
      if (gVbaWindows->Contains(hwnd)) gVbaWindows->Remove(hwnd);
    }
  }
  // Each watcher is unhooked from its window and from the broker before the broker goes.
  if (mWinProperties) {
    mWinProperties->UnSubClass();
    mWinProperties->EventCODE(nullptr);
    mWinProperties.reset();
  }
  if (mMDIClient) {
    mMDIClient->UnSubClass();
    mMDIClient->EventCODE(nullptr);
    mMDIClient.reset();
  }
  if (gEventCode) {
    gEventCode->VBInstance(nullptr);
    gEventCode.reset();
  }
  if (gVbaWindows) {
    gVbaWindows->EventCODE(nullptr);
    gVbaWindows.reset();
  }

  // Saving the toolbar needs the IDE, so it runs before the IDE is dropped.
  ResumeNext([&] { SaveToolBar(); });
  mVBInstance = nullptr;

  if (gConnectionMDBs) {
    for (const auto& entry : gConnectionMDBs->NewEnum()) {
      // Each database's connection is dropped before the collection holding it is released.
      ResumeNext([&] { entry->mConnectMDB(nullptr); });
    }
  }
  gConnectReestr.reset();
  gConnectionMDBs.reset();

  // Subscriptions go before the event sources they were made on.
  mSinkSubscriptions.clear();
  mCtrBrevantmarEvents.reset();
  mCtrVBProjectsEvents.reset();
  mCtrVBComponentsEvents.reset();

  ResumeNext([&] {
    // Only what the person did with the explorer is stored: shown it by its command, hidden it
    // from its menu, or closed its window, which nothing but the person does. A session in which
    // the person left it be, or whose connection stopped before the explorer was made, leaves
    // the next session to show it as the last one that stored it.
    if (!gAppSettings || !mExplorerWindow) return;
    // Example: a session that started with the explorer shown from the settings, whose window the
    // person then closed, finds visible false against mExplorerShown true and stores "0".
    const bool visible = !mExplorerWindow->Closed() && mExplorerWindow->Visible();
    if (!mExplorerChosen && visible == mExplorerShown) return;
    gAppSettings->SaveSetting(kSettings, "ProjectExplorerWindow", visible ? "1" : "0");
  });
  mExplorerWindow.reset();
  mExplorerDoc = nullptr;
  mExplorerDocObject.reset();
  // Settings go last among the globals, after everything that reads or saves them here.
  gAppSettings.reset();

  // Windows released earlier are destroyed only now, after the connection's own objects.
  CollectReleased();
}

// Stores the toolbar's placement under the keys RestorePlacement reads, then deletes the bar, so
// the next connection builds it anew; a bar that is missing or already deleted is neither saved
// nor deleted.
void Connect::SaveToolBar() {
  if (!mVBInstance || !mVBInstance->CommandBars()) return;
  auto bar = mVBInstance->CommandBars()->Find(kToolBarName);
  if (!bar || bar->Deleted()) return;
  if (gAppSettings) {
    ResumeNext([&] {
      // Stored as 1 or 0; RestorePlacement shows the bar for any value above zero.
      gAppSettings->SaveSetting(kSettings, "ToolBarVisible", int32_t{bar->Visible() ? 1 : 0});
    });
    ResumeNext([&] { gAppSettings->SaveSetting(kSettings, "ToolBarPosition", bar->Position()); });
    ResumeNext([&] { gAppSettings->SaveSetting(kSettings, "ToolBarRowIndex", bar->RowIndex()); });
    ResumeNext([&] { gAppSettings->SaveSetting(kSettings, "ToolBarLeft", bar->Left()); });
    ResumeNext([&] { gAppSettings->SaveSetting(kSettings, "ToolBarTop", bar->Top()); });
  }
  ResumeNext([&] { bar->Delete(); });
}

// ---- The IDE's events --------------------------------------------------------------------------

void Connect::ctrVBProjectsEvents_ItemAdded(const std::shared_ptr<vbide::VBProject>&) {
  Outermost("Brevantok.Connect.ctrVBProjectsEvents_ItemAdded", [&] {
    auto proc = TracedProc::Reporting("Brevantok.Connect.ctrVBProjectsEvents_ItemAdded");
    bool show = false;
    proc.Run({
        [&] {
          // A new project shows the explorer only when it was shown when last stored.
          show =
              gAppSettings &&
              gAppSettings->GetSetting(kSettings, "ProjectExplorerWindow", "0").ToString() == "1";
        },
        [&] {
          // While the flag is up, component-added events raised by the project do not show the
          // explorer a second time.
          if (show) mShowingForProject = true;
        },
        [&] {
          if (show) ShowExplorerAsLeft();
        },
        [&] {
          if (show) mShowingForProject = false;
        },
    });
  });
}

void Connect::ctrVBComponentsEvents_ItemAdded(const std::shared_ptr<vbide::VBComponent>&) {
  Outermost("Brevantok.Connect.ctrVBComponentsEvents_ItemAdded", [&] {
    auto proc = TracedProc::Reporting("Brevantok.Connect.ctrVBComponentsEvents_ItemAdded");
    bool show = false;
    proc.Run({
        [&] {
          // Skipped while a project is being shown for, so one project does not show the explorer
          // once per component.
          show =
              gAppSettings && !mShowingForProject &&
              gAppSettings->GetSetting(kSettings, "ProjectExplorerWindow", "0").ToString() == "1";
        },
        [&] {
          if (show) ShowExplorerAsLeft();
        },
    });
  });
}

void Connect::ctrBrevantmarEvents_ItemAdded(const std::shared_ptr<vbide::VBControl>& control) {
  Outermost(naming::kItemAdded, [&] { naming::ItemAdded(*this, mFrmAddControl, control); });
}

void Connect::ctrBrevantmarEvents_ItemRemoved(const std::shared_ptr<vbide::VBControl>&) {}

void Connect::ctrBrevantmarEvents_ItemRenamed(const std::shared_ptr<vbide::VBControl>& control,
                                              const std::string& oldName, int32_t) {
  Outermost(naming::kItemRenamed,
            [&] { naming::ItemRenamed(*this, mFrmControlName, control, oldName); });
}

void Connect::InsertErrStrInComponent(std::string& sName) {
  errorschemes::InsertErrStrInComponent(mVBInstance, this, sName);
}

// ---- The one-tool-window flag ------------------------------------------------------------------

void Connect::WindowsFormBrevantmar(bool value) {
  // Setting the flag disables the commands, clearing it enables them.
  mWindowsFormBrevantmar = value;
  EnableDisableCmd(!value);
}

// The commands disabled while a builder window is open; both explorer commands, the scheme items,
// Skip, Help and About stay usable.
const std::array<Cmd, 38> kEnableDisableCmds = {
    Cmd::MenuFastFragmentBuilder,
    Cmd::MenuFastGetFromMarlith,
    Cmd::MenuFastStoreToMarlith,
    Cmd::MenuFastProcedureBuilder,
    Cmd::MenuFastPropertyBuilder,
    Cmd::MenuFastClassBuilder,
    Cmd::MenuFastCreadeDeclareEnum,
    Cmd::MenuFastFormatText,
    Cmd::MenuFastInsertErrorHandlerCode,
    Cmd::MenuFastRemoveErrorHandlerCode,
    Cmd::MenuHandlerFragmentBuilder,
    Cmd::MenuHandlerGetFromMarlith,
    Cmd::MenuHandlerStoreToMarlith,
    Cmd::MenuHandlerProcedureBuilder,
    Cmd::MenuHandlerPropertyBuilder,
    Cmd::MenuHandlerClassBuilder,
    Cmd::MenuHandlerCreadeDeclareEnum,
    Cmd::MenuHandlerSetttings,
    Cmd::MenuHandlerFormatText,
    Cmd::MenuHandlerInsertErrorHandlerCode,
    Cmd::MenuHandlerRemoveErrorHandlerCode,
    Cmd::MenuComBarIf,
    Cmd::MenuComBarIfElse,
    Cmd::MenuComBarIfElseIf,
    Cmd::MenuComBarIfElseIfElse,
    Cmd::MenuComBarSelect,
    Cmd::MenuComBarWith,
    Cmd::MenuComBarFor,
    Cmd::MenuComBarForEach,
    Cmd::MenuComBarDoLoopUntil,
    Cmd::MenuComBarDoLoopWhile,
    Cmd::MenuComBarDoWhileLoop,
    Cmd::MenuComBarDoUntilLoop,
    Cmd::MenuComBarDoLoop,
    Cmd::MenuComBarOnErrLabel,
    Cmd::MenuComBarOnErr0,
    Cmd::MenuComBarOnErrResumeNext,
    Cmd::MenuHandlerEditErrorHandkerScheme,
};

void Connect::EnableDisableCmd(bool bEnable) {
  TracedProc proc("Connect", "EnableDisableCmd");
  proc.Run([&] {
    for (Cmd cmd : kEnableDisableCmds) {
      proc.Do([&] {
        // A command whose control is missing fails its own step; the rest are still changed.
        const auto& control = Control(cmd);
        if (!control) RaiseNotSet();
        control->SetEnabled(bEnable);
      });
    }
  });
}

// ---- Show and Hide procedures --------------------------------------------------------------

void Connect::Release(std::unique_ptr<forms::Form> window) {
  // A null window is ignored. The caller's pointer is left empty, so the next Show makes a new
  // window.
  if (window) mReleased.push_back(std::move(window));
}

// A window's Hide procedure runs from the window's own button, and the window's modal loop looks
// at it once more on the way out, so a released window is destroyed only on the next command
// from the IDE, when nothing of it can be running.
void Connect::CollectReleased() {
  mReleased.clear();
}

// Shows one builder window unless one is already open, sets the flag that disables the commands,
// and, when showing fails, unloads and releases the window and clears the flag again. A modal Show
// returns when the window closes, a modeless one at once; only modeless windows refresh the
// explorer right away.
template <class W>
void Connect::ShowToolWindow(std::unique_ptr<W>& window, std::string_view procName, bool modeless,
                             bool handVBInstance) {
  TracedProc proc("Connect", procName);
  bool flagSet = false;
  bool shown = false;
  proc.Run({
      [&] { return mWindowsFormBrevantmar ? Flow::Exit : Flow::Next; },
      [&] {
        ResumeNext([&] { WindowsFormBrevantmar(true); });
        flagSet = true;
      },
      [&] {
        // A window that cannot be loaded is reported, and the flag is cleared again below, so
        // that the commands do not stay disabled.
        shown = false;
        if (!window) window = std::make_unique<W>();
        // Only window types with a VBInstance member are handed the IDE; for the others the line
        // is not compiled.
        if constexpr (requires { window->VBInstance; }) {
          if (handVBInstance) window->VBInstance = mVBInstance;
        }
        window->mConnect = this;
        window->Show(modeless ? forms::vbModeless : forms::vbModal);
        shown = true;
      },
      [&] {
        if (modeless) ResumeNext([&] { RefreshTreeExplorer(true); });
      },
  });
  if (flagSet && !shown) {
    if (window) {
      ResumeNext([&] {
        if (window->IsLoaded()) forms::Unload(*window);
      });
      Release(std::move(window));
    }
    WindowsFormBrevantmar(false);
  }
}

// With no refresh value the window is only released, without Hide, Unload or a refresh. Otherwise
// it is hidden, unloaded and released, and the explorer is refreshed with the given value: true
// nudges the caret, false does not.
template <class W>
void Connect::HideToolWindow(std::unique_ptr<W>& window, std::string_view procName,
                             std::optional<bool> refresh) {
  TracedProc proc("Connect", procName);
  proc.Run([&] {
    if (!refresh) {
      Release(std::move(window));
      return;
    }
    ResumeNext([&] {
      if (!window) RaiseNotSet();
      window->Hide();
    });
    ResumeNext([&] {
      if (!window) RaiseNotSet();
      forms::Unload(*window);
    });
    // After this the member is empty; the window itself lives on in mReleased until
    // CollectReleased.
    Release(std::move(window));
    ResumeNext([&] { RefreshTreeExplorer(*refresh); });
  });
}

void Connect::ShowProjectFragment() {
  ShowToolWindow(mFrmFragmentBuilder, "ShowProjectFragment", true, true);
}
void Connect::HideProjectFragment() {
  HideToolWindow(mFrmFragmentBuilder, "HideProjectFragment", false);
}
void Connect::ShowProcedureBuilder() {
  ShowToolWindow(mFrmProcedureBuilder, "ShowProcedureBuilder", false, true);
}
// Closing the procedure builder nudges the caret like the other builders, so that the explorer
// shows the procedure just made.
void Connect::HideProcedureBuilder() {
  HideToolWindow(mFrmProcedureBuilder, "HideProcedureBuilder", true);
}
void Connect::ShowPropertyBuilder() {
  ShowToolWindow(mFrmPropertyBuilder, "ShowPropertyBuilder", false, true);
}
void Connect::HidePropertyBuilder() {
  HideToolWindow(mFrmPropertyBuilder, "HidePropertyBuilder", true);
}
void Connect::ShowClassBuilder() {
  ShowToolWindow(mFrmClassBuilder, "ShowClassBuilder", false, true);
}
void Connect::HideClassBuilder() {
  HideToolWindow(mFrmClassBuilder, "HideClassBuilder", true);
}
void Connect::ShowEnum() {
  ShowToolWindow(mFrmEnumBuilder, "ShowEnum", false, true);
}
void Connect::HideEnum() {
  HideToolWindow(mFrmEnumBuilder, "HideEnum", true);
}
void Connect::ShowFormatText() {
  ShowToolWindow(mFrmFormatText, "ShowFormatText", false, true);
}
void Connect::HideFormatText() {
  HideToolWindow(mFrmFormatText, "HideFormatText", false);
}
void Connect::ShowEditErrorHandlerScheme() {
  ShowToolWindow(mFrmErrorHandlerScheme, "ShowEditErrorHandlerScheme", false, false);
}
void Connect::HideEditErrorHandlerScheme() {
  HideToolWindow(mFrmErrorHandlerScheme, "HideEditErrorHandlerScheme", std::nullopt);
}
void Connect::ShowInsertErrorHandlerCode() {
  ShowToolWindow(mFrmInsertErrorHandlerCode, "ShowInsertErrorHandlerCode", false, true);
}
void Connect::HideInsertErrorHandlerCode() {
  HideToolWindow(mFrmInsertErrorHandlerCode, "HideInsertErrorHandlerCode", false);
}
void Connect::ShowGetFromMarlith() {
  ShowToolWindow(mFrmGetFromMarlith, "ShowGetFromMarlith", false, true);
}
void Connect::HideGetFromMarlith() {
  HideToolWindow(mFrmGetFromMarlith, "HideGetFromMarlith", false);
}
void Connect::ShowStoreToMarlith() {
  ShowToolWindow(mFrmStoreToMarlith, "ShowStoreToMarlith", false, true);
}
void Connect::HideStoreToMarlith() {
  HideToolWindow(mFrmStoreToMarlith, "HideStoreToMarlith", false);
}
void Connect::ShowRemoveErrorHandlerCode() {
  ShowToolWindow(mFrmRemoveErrorHandlerCode, "ShowRemoveErrorHandlerCode", false, true);
}
void Connect::HideRemoveErrorHandlerCode() {
  HideToolWindow(mFrmRemoveErrorHandlerCode, "HideRemoveErrorHandlerCode", true);
}

// Not under the one-window flag: the modal window runs inside Show, and once it returns the window
// is released, so every call gets a new one that receives ListText as its tag.
void Connect::ShowSettings(const std::string& ListText) {
  TracedProc proc("Connect", "ShowSettings");
  proc.Run([&] {
    ResumeNext([&] { win::DoEvents(); });
    if (!mFrmSettings) mFrmSettings = std::make_unique<frmSettings>();
    ResumeNext([&] { mFrmSettings->mConnect = this; });
    ResumeNext([&] { mFrmSettings->SetTag(ListText); });
    ResumeNext([&] { mFrmSettings->Show(forms::vbModal); });
    Release(std::move(mFrmSettings));
  });
}

void Connect::ShowAbout() {
  TracedProc proc("Connect", "ShowAbout");
  proc.Run([&] {
    ResumeNext([&] { win::DoEvents(); });
    if (!mFrmAbout) mFrmAbout = std::make_unique<frmAbout>();
    ResumeNext([&] { mFrmAbout->Show(forms::vbModal); });
    Release(std::move(mFrmAbout));
  });
}

void Connect::ShowExplorerAsLeft() {
  // Shows the explorer without counting it as the person's choice, so OnDisconnection does not
  // store a state this session did not change; mExplorerShown still turns true.
  const bool chosen = mExplorerChosen;
  ShowProjectExplorer();
  mExplorerChosen = chosen;
}

void Connect::ShowProjectExplorer() {
  // Records the person's choice to show the explorer, which OnDisconnection stores.
  mExplorerChosen = true;
  mExplorerShown = true;
  TracedProc proc("Connect", "ShowProjectExplorer");
  proc.Run([&] {
    ResumeNext([&] { mGlobals::gProjectExplorerVisible(true); });
    // Each hand-over is a step of its own, so a missing document does not keep the window from
    // being shown.
    ResumeNext([&] {
      if (!mExplorerDoc) RaiseNotSet();
      mExplorerDoc->VBInstance(mVBInstance);
    });
    ResumeNext([&] {
      if (!mExplorerDoc) RaiseNotSet();
      mExplorerDoc->SetTreeVBA(gEventCode);
    });
    ResumeNext([&] {
      if (!mExplorerDoc) RaiseNotSet();
      mExplorerDoc->mConnect(this);
    });
    ResumeNext([&] {
      if (!mExplorerWindow) RaiseNotSet();
      mExplorerWindow->SetVisible(true);
    });
  });
}

void Connect::HideProjectExplorer() {
  // Records the person's choice to hide it, which OnDisconnection stores as "0".
  mExplorerChosen = true;
  mExplorerShown = false;
  TracedProc proc("Connect", "HideProjectExplorer");
  proc.Run([&] {
    ResumeNext([&] {
      if (!mExplorerWindow) RaiseNotSet();
      mExplorerWindow->SetVisible(false);
    });
  });
}

// Lets pending messages run, sets the broker's caret nudge flag and arms its one-shot timer; about
// 50 ms later the timer lets messages run again and, if the flag is then set, sends Right and Left
// to the focused code window. Without a broker both broker steps raise.
void Connect::RefreshTreeExplorer(bool TwitchCursor) {
  TracedProc proc("Connect", "RefreshTreeExplorer");
  proc.Run({
      [&] { win::DoEvents(); },
      [&] {
        if (!gEventCode) RaiseNotSet();
        gEventCode->TwitchCursor(TwitchCursor);
      },
      [&] {
        if (!gEventCode) RaiseNotSet();
        gEventCode->RunTimerActiveWindowCode();
      },
  });
}

}  // namespace brevanto
