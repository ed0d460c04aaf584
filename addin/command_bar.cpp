// The toolbar "Brevanto" with its pop-up menus, the binding of every control to its click
// handler, and what each click does.

#include <fmt/format.h>

#include <optional>

#include "addin/connect.h"
#include "addin/frm_ico.h"
#include "core/code/mglobals.h"
#include "core/errors/globals.h"
#include "core/errors/traced.h"
#include "core/os/app_settings.h"
#include "platform/forms/msgbox.h"
#include "platform/vb/error.h"
#include "platform/vbide/vbe.h"
#include "platform/win/clipboard.h"
#include "platform/win/message.h"
#include "storage/sql_error_handler.h"

namespace brevanto {

namespace {

// The section of the application settings that holds the toolbar's placement and the explorer's
// state.
constexpr const char* kSettings = "Settings";

// Names of the Cmd values below MenuDimamHandler0, indexed by the value itself; CmdName builds
// each click procedure's name from them, so their order has to follow the enum.
constexpr const char* kCmdNames[] = {
    "MenuFastProjectExplorer",        "MenuFastFragmentBuilder",        "MenuFastGetFromMarlith",
    "MenuFastStoreToMarlith",         "MenuFastProcedureBuilder",       "MenuFastPropertyBuilder",
    "MenuFastClassBuilder",           "MenuFastCreadeDeclareEnum",      "MenuFastFormatText",
    "MenuFastInsertErrorHandlerCode", "MenuFastRemoveErrorHandlerCode",
};
// Names of the Cmd values from MenuDimamHandlerSkip to the end, indexed from there; the scheme
// slots between the two tables get generated names instead.
constexpr const char* kCmdNamesAfterSchemes[] = {
    "MenuDimamHandlerSkip",
    "MenuHandlerProjectExplorer",
    "MenuHandlerFragmentBuilder",
    "MenuHandlerGetFromMarlith",
    "MenuHandlerStoreToMarlith",
    "MenuHandlerProcedureBuilder",
    "MenuHandlerPropertyBuilder",
    "MenuHandlerClassBuilder",
    "MenuHandlerCreadeDeclareEnum",
    "MenuHandlerSetttings",
    "MenuHandlerFormatText",
    "MenuHandlerEditErrorHandkerScheme",
    "MenuHandlerInsertErrorHandlerCode",
    "MenuHandlerRemoveErrorHandlerCode",
    "MenuComBarIf",
    "MenuComBarIfElse",
    "MenuComBarIfElseIf",
    "MenuComBarIfElseIfElse",
    "MenuComBarSelect",
    "MenuComBarWith",
    "MenuComBarFor",
    "MenuComBarForEach",
    "MenuComBarDoLoopUntil",
    "MenuComBarDoLoopWhile",
    "MenuComBarDoWhileLoop",
    "MenuComBarDoUntilLoop",
    "MenuComBarDoLoop",
    "MenuComBarOnErr0",
    "MenuComBarOnErrResumeNext",
    "MenuComBarOnErrLabel",
    "MenuComBarHelp",
    "MenuComBarAbout",
};
// The two tables and the scheme slots together must cover every Cmd, so adding a command without
// its name fails to compile.
static_assert(std::size(kCmdNames) + kSchemeItems + std::size(kCmdNamesAfterSchemes) == kCmdCount);

// A toolbar button: a nonzero pictureId takes the picture of that id from frmIco through the
// clipboard, a zero one the built-in face faceId.
struct ButtonRow {
  Cmd cmd;
  const char* caption;
  int32_t pictureId;
  int32_t faceId;
  bool beginGroup;
};

// Built in this order, left to right; beginGroup puts a separator before the button.
const ButtonRow kToolBarButtons[] = {
    {Cmd::MenuFastProjectExplorer, "Project Explorer", 105, 2557, false},
    {Cmd::MenuFastFragmentBuilder, "Snippet Manager", 106, 3415, true},
    {Cmd::MenuFastGetFromMarlith, "Insert Snippet", 107, 3415, false},
    {Cmd::MenuFastStoreToMarlith, "Store to Snippets", 108, 3415, false},
    {Cmd::MenuFastProcedureBuilder, "Procedure Builder", 104, 7, true},
    {Cmd::MenuFastPropertyBuilder, "Property Builder", 103, 222, false},
    {Cmd::MenuFastClassBuilder, "Collection Builder", 102, 190, false},
    {Cmd::MenuFastCreadeDeclareEnum, "Enum Builder", 0, 3253, false},
    {Cmd::MenuFastFormatText, "Code Formatter", 111, 2564, true},
    {Cmd::MenuFastInsertErrorHandlerCode, "Insert Error Handler Code", 109, 3361, false},
    {Cmd::MenuFastRemoveErrorHandlerCode, "Remove Error Handler Code", 110, 3362, false},
};

// A pop-up item; action becomes the control's OnAction text, which Click reads back for the scheme
// items and Skip.
struct ItemRow {
  Cmd cmd;
  const char* caption;
  const char* action;
  int32_t pictureId;
  int32_t faceId;
  bool beginGroup;
};

const ItemRow kMainPopupItems[] = {
    {Cmd::MenuHandlerProjectExplorer, "Project Explorer", "ProjectExplorer", 105, 2557, false},
    {Cmd::MenuHandlerFragmentBuilder, "Snippet Manager", "FragmentBuilder", 106, 3415, true},
    {Cmd::MenuHandlerGetFromMarlith, "Insert Snippet", "GetFromMarlith", 107, 3415, false},
    {Cmd::MenuHandlerStoreToMarlith, "Store to Snippets", "StoreToMarlith", 108, 3415, false},
    {Cmd::MenuHandlerProcedureBuilder, "Procedure Builder", "ProcedureBuilder", 104, 7, true},
    {Cmd::MenuHandlerPropertyBuilder, "Property Builder", "PropertyBuilder", 103, 222, false},
    {Cmd::MenuHandlerClassBuilder, "Collection Builder", "CollectionBuilder", 102, 190, false},
    {Cmd::MenuHandlerCreadeDeclareEnum, "Enum Builder", "EnumBuilder", 0, 3253, false},
    {Cmd::MenuHandlerSetttings, "Setttings", "Setttings", 0, 1714, true},
    {Cmd::MenuHandlerFormatText, "Code Formatter", "Code Formatter", 111, 2564, false},
    {Cmd::MenuHandlerInsertErrorHandlerCode, "Insert Error Handler Code",
     "Insert Error Handler Code", 109, 3361, false},
    {Cmd::MenuHandlerRemoveErrorHandlerCode, "Remove Error Handler Code",
     "Remove Error Handler Code", 110, 3362, false},
};

// The Help pop-up, built last on the toolbar.
const ItemRow kHelpPopupItems[] = {
    {Cmd::MenuComBarHelp, "Help", "Help", 0, 984, false},
    {Cmd::MenuComBarAbout, "About", "About", 0, 201, false},
};

struct TemplateItem {
  Cmd cmd;
  const char* caption;
  bool beginGroup;
};
struct SubPopup {
  const char* caption;
  std::vector<TemplateItem> items;
};

// The four sub-pop-ups of code templates under the main pop-up; every command here has a row in
// CodeTemplates, which is where Click finds what to insert.
const std::vector<SubPopup>& TemplateSubPopups() {
  static const std::vector<SubPopup> popups = {
      {"IF",
       {{Cmd::MenuComBarIf, "If ... Then", false},
        {Cmd::MenuComBarIfElse, "If ... Then Else ... End If", false},
        {Cmd::MenuComBarIfElseIf, "If ... Then ElseIF ... Then ... End If", false},
        {Cmd::MenuComBarIfElseIfElse, "If ... Then ElseIF ... Then ... Else ... End If", false}}},
      {"Select / With",
       {{Cmd::MenuComBarSelect, "Select Case ... End Select", false},
        {Cmd::MenuComBarWith, "With ... End With", true}}},
      {"For / Do",
       {{Cmd::MenuComBarFor, "For ... Next", false},
        {Cmd::MenuComBarForEach, "For Each {E} In ... Next", false},
        {Cmd::MenuComBarDoLoopUntil, "Do ... Loop Until", true},
        {Cmd::MenuComBarDoLoopWhile, "Do ... Loop While", false},
        {Cmd::MenuComBarDoWhileLoop, "Do While ... Loop", false},
        {Cmd::MenuComBarDoUntilLoop, "Do Until ... Loop", false},
        {Cmd::MenuComBarDoLoop, "Do ... Loop", false}}},
      {"On Error",
       {{Cmd::MenuComBarOnErrLabel, "On Error Goto ...", false},
        {Cmd::MenuComBarOnErr0, "On Error GoTo 0", false},
        {Cmd::MenuComBarOnErrResumeNext, "On Error Resume Next", false}}},
  };
  return popups;
}

// What the user had on the clipboard before the faces were pasted over it.
class ClipboardKeeper {
 public:
  // Text wins over a bitmap when both formats are there; a failing read is passed over, leaving
  // nothing kept.
  ClipboardKeeper() {
    ResumeNext([&] {
      if (win::Clipboard::GetFormat(win::kCFText)) {
        mText = win::Clipboard::GetText();
      } else if (win::Clipboard::GetFormat(win::kCFBitmap)) {
        mPicture = win::Clipboard::GetData();
      }
    });
  }
  // With nothing kept, the clipboard is cleared, so the last pasted face does not stay on it.
  ~ClipboardKeeper() {
    ResumeNext([&] {
      if (mText) {
        win::Clipboard::SetText(*mText);
      } else if (mPicture) {
        win::Clipboard::SetData(*mPicture);
      } else {
        win::Clipboard::Clear();
      }
    });
  }

 private:
  std::optional<std::string> mText;
  std::optional<win::Picture> mPicture;
};

// The clipboard is overwritten here, which is why AddToAddInCommandBar holds a ClipboardKeeper
// while it builds.
void PasteFace(vbide::CommandBarControl& control, int32_t pictureId) {
  win::Clipboard::Clear();
  frmIco store;
  win::Clipboard::SetData(store.Picture(pictureId));
  control.PasteFace();
}

}  // namespace

// Three ranges, in enum order: the fast commands, kSchemeItems scheme slots from
// MenuDimamHandler0, then the rest. With first as the value of MenuDimamHandler0, first + 3 gives
// "MenuDimamHandler3" and first + kSchemeItems gives the head of the last table,
// "MenuDimamHandlerSkip".
std::string CmdName(Cmd cmd) {
  int i = static_cast<int>(cmd);
  constexpr int first = static_cast<int>(Cmd::MenuDimamHandler0);
  if (i < first) return kCmdNames[i];
  if (i < first + kSchemeItems) return fmt::format("MenuDimamHandler{}", i - first);
  return kCmdNamesAfterSchemes[i - first - kSchemeItems];
}

// ---- Building ----------------------------------------------------------------------------------

void Connect::RestorePlacement(vbide::CommandBar& bar, TracedProc& proc) {
  // These starting values are kept only when reading a setting fails; unset settings give visible,
  // position 1, row index -1 and the bar's current top and left.
  bool visible = true;
  int32_t top = 0, position = vbide::msoBarTop, left = 0, rowIndex = vbide::msoBarRowLast;
  proc.Do([&] {
    // SaveToolBar stores 1 or 0, so any stored value above zero shows the bar.
    visible = gAppSettings->GetSetting(kSettings, "ToolBarVisible", int16_t{1}).ToDouble() > 0;
  });
  proc.Do([&] { top = gAppSettings->GetSetting(kSettings, "ToolBarTop", bar.Top()).ToLong(); });
  proc.Do([&] {
    position = gAppSettings->GetSetting(kSettings, "ToolBarPosition", int32_t{1}).ToLong();
  });
  proc.Do([&] { left = gAppSettings->GetSetting(kSettings, "ToolBarLeft", bar.Left()).ToLong(); });
  proc.Do([&] {
    rowIndex = gAppSettings->GetSetting(kSettings, "ToolBarRowIndex", int32_t{-1}).ToLong();
  });
  // Each read and each change is a step of its own, so one failing value does not keep the others
  // from being applied.
  proc.Do([&] { bar.SetVisible(visible); });
  proc.Do([&] { bar.SetPosition(position); });
  proc.Do([&] { bar.SetTop(top); });
  proc.Do([&] { bar.SetLeft(left); });
  proc.Do([&] { bar.SetRowIndex(rowIndex); });
}

vb::Variant Connect::AddToAddInCommandBar(std::string& sCaption) {
  // Lives through the whole build and puts the user's clipboard back when the method returns.
  ClipboardKeeper clipboard;
  std::shared_ptr<vbide::CommandBar> bar;
  // The IDE's command bars; a missing collection is an error of each step that needs it.
  auto bars = [&]() -> vbide::CommandBars& {
    // Raising makes each step that needs the collection fail on its own instead of dereferencing
    // null.
    if (!mVBInstance || !mVBInstance->CommandBars()) vb::Raise(vb::err::kObjectVariableNotSet);
    return *mVBInstance->CommandBars();
  };
  // A failed lookup leaves bar empty, which leads to the bar being made below.
  ResumeNext([&] { bar = bars().Find(kToolBarName); });

  auto proc = TracedProc::Reporting("Brevanto.Connect.AddToAddInCommandBar");
  auto needBar = [&]() -> vbide::CommandBar& {
    if (!bar) vb::Raise(vb::err::kObjectVariableNotSet);
    return *bar;
  };
  proc.Run([&] {
    if (!bar) {
      bool created = false;
      proc.Do([&] {
        int32_t position =
            gAppSettings->GetSetting(kSettings, "ToolBarPosition", int32_t{1}).ToLong();
        bar = bars().Add(kToolBarName, position, std::nullopt, true);
        created = bar != nullptr;
      });
      // A second try, made only when the first left no bar.
      proc.Do([&] {
        if (bar) return;
        int32_t position =
            gAppSettings->GetSetting(kSettings, "ToolBarPosition", int32_t{1}).ToLong();
        bar = bars().Add(kToolBarName, position, std::nullopt, true);
        created = bar != nullptr;
      });
      // A new bar gets its stored placement before the controls go on it; every bar gets it again
      // once all controls exist.
      if (created) RestorePlacement(*bar, proc);
    }

    // Each button is a step of its own, and needBar raises inside it when no bar could be made.
    for (const ButtonRow& row : kToolBarButtons) {
      proc.Do([&] {
        AddMenuCommandBarButton(needBar(), row.cmd, row.caption, row.faceId, row.beginGroup,
                                row.pictureId);
      });
    }

    std::shared_ptr<vbide::CommandBarControl> popup;
    proc.Do([&] { popup = needBar().Controls().Add(vbide::msoControlPopup); });
    proc.Do([&] {
      if (!popup) vb::Raise(vb::err::kObjectVariableNotSet);
      popup->SetCaption(sCaption);
      popup->SetBeginGroup(true);
    });
    for (const ItemRow& row : kMainPopupItems) {
      proc.Do([&] {
        if (!popup) vb::Raise(vb::err::kObjectVariableNotSet);
        AddMenuCommandBarPopup(*popup, row.cmd, row.caption, row.action, row.faceId, row.beginGroup,
                               row.pictureId);
      });
    }
    // The code template sub-pop-ups go into the same pop-up, after its command items.
    proc.Do([&] {
      if (!popup) vb::Raise(vb::err::kObjectVariableNotSet);
      AddMenuCommandBarPopupUPRCommand(*popup);
    });
    // Only the stored controls are needed from here; the local reference to the pop-up is dropped.
    popup.reset();

    proc.Do([&] {
      // The scheme pop-up's caption, held in a variable because AddCommandBarDinamMenu takes its
      // caption by non-const reference.
      std::string modifiers = "Modifiers";
      AddCommandBarDinamMenu(modifiers);
    });

    std::shared_ptr<vbide::CommandBarControl> help;
    proc.Do([&] { help = needBar().Controls().Add(vbide::msoControlPopup); });
    proc.Do([&] {
      if (!help) vb::Raise(vb::err::kObjectVariableNotSet);
      help->SetCaption("Help");
      help->SetBeginGroup(true);
    });
    for (const ItemRow& row : kHelpPopupItems) {
      proc.Do([&] {
        if (!help) vb::Raise(vb::err::kObjectVariableNotSet);
        AddMenuCommandBarPopup(*help, row.cmd, row.caption, row.action, row.faceId, row.beginGroup,
                               row.pictureId);
      });
    }
    help.reset();

    // Done once all controls are on the bar.
    proc.Do([&] { RestorePlacement(needBar(), proc); });
  });
  return {};
}

// Builds the pop-up of error handler schemes, one item per stored scheme name, then Skip and Edit
// Error Handler Scheme. The bounds it records in mSchemeItemFirst and mSchemeItemLast decide which
// scheme commands AddToAddInCommandBarEvents binds later.
vb::Variant Connect::AddCommandBarDinamMenu(std::string& sCaption) {
  // An error ends the pop-up where it stands: the rest of it is not built.
  auto proc =
      TracedProc::EndingOnError("Connect", "AddCommandBarDinamMenu", [](const vb::Error& e) {
        return fmt::format("Ошибка в AddCommandBarDinamMenuErr {} {}", e.Number(), e.Description());
      });
  proc.Run([&] {
    if (!mVBInstance || !mVBInstance->CommandBars()) {
      vb::Raise(vb::err::kObjectVariableNotSet);
    }
    auto bar = mVBInstance->CommandBars()->Item(kToolBarName);
    // Without the toolbar there is nothing to add the pop-up to, and no bounds are recorded.
    if (!bar) return;
    vb::Variant list;
    {
      // Scoped so the scheme store is released before the menu is built.
      CSQLErrorHandler schemes;
      list = schemes.GetListNameError();
    }
    auto popup = bar->Controls().Add(vbide::msoControlPopup);
    popup->SetCaption(sCaption);
    popup->SetBeginGroup(true);
    if (list.IsNull() || !list.IsArray()) {
      // With no list, the last bound goes below the first, so the binding loop sees no schemes.
      mSchemeItemLast = -1;
    } else {
      const vb::Array& names = list.GetArray();
      mSchemeItemFirst = static_cast<int16_t>(names.LBound());
      mSchemeItemLast = static_cast<int16_t>(names.UBound());
      for (int32_t i = names.LBound(); i <= names.UBound(); ++i) {
        // Indexes outside the kSchemeItems slots get no item; the binding loop skips the same
        // indexes, so both stay in step. A list with bounds 0 to 4 gives SchemeCmd(0) to
        // SchemeCmd(4).
        if (i < 0 || i >= kSchemeItems) continue;
        std::string name = names(i).ToString();
        // The name is both caption and OnAction; Click hands the OnAction text to
        // InsertErrStrInComponent.
        AddMenuCommandBarPopup(*popup, SchemeCmd(i), name, name, 0, false, 0);
      }
    }
    AddMenuCommandBarPopup(*popup, Cmd::MenuDimamHandlerSkip, "Skip", "Skip", 0, true, 0);
    AddMenuCommandBarPopup(*popup, Cmd::MenuHandlerEditErrorHandkerScheme,
                           "Edit Error Handler Scheme", "Edit Error Handler Scheme", 3049, true, 0);
  });
  return {};
}

void Connect::AddMenuCommandBarButton(vbide::CommandBar& bar, Cmd ref, const std::string& caption,
                                      int32_t faceId, bool beginGroup, int32_t pictureId) {
  TracedProc proc("Connect", "AddMenuCommandBarButton");
  // Ref returns the stored slot for the command, so the new control replaces whatever it held and
  // Control(cmd) finds it later for binding and enabling.
  auto& control = Ref(ref);
  proc.Run({
      [&] { control = bar.Controls().Add(vbide::msoControlButton, 1); },
      [&] { control->SetBeginGroup(beginGroup); },
      [&] { control->SetCaption(caption); },
      [&] {
        if (pictureId != 0) {
          // On a button the automatic style is set before the picture is pasted; both are steps of
          // their own, so a failed paste still leaves the caption.
          proc.Do([&] { control->SetStyle(vbide::msoButtonAutomatic); });
          proc.Do([&] { PasteFace(*control, pictureId); });
        } else {
          control->SetFaceId(faceId);
        }
      },
      [&] { control->SetVisible(true); },
  });
}

void Connect::AddMenuCommandBarPopup(vbide::CommandBarControl& popup, Cmd ref,
                                     const std::string& caption, const std::string& action,
                                     int32_t faceId, bool beginGroup, int32_t pictureId) {
  TracedProc proc("Connect", "AddMenuCommandBarPopup");
  auto& control = Ref(ref);
  proc.Run({
      [&] { control = popup.Controls().Add(vbide::msoControlButton, 1); },
      [&] { control->SetBeginGroup(beginGroup); },
      [&] { control->SetCaption(caption); },
      [&] { control->SetOnAction(action); },
      [&] {
        // Pop-up items take the pasted picture without a style change.
        if (pictureId != 0) {
          PasteFace(*control, pictureId);
        } else {
          control->SetFaceId(faceId);
        }
      },
      [&] { control->SetVisible(true); },
  });
}

// Template items get a caption and a separator flag only: no face and no OnAction.
void Connect::AddMenuComBarCommand(vbide::CommandBarControl& subPopup, Cmd ref,
                                   const std::string& caption, bool beginGroup) {
  TracedProc proc("Connect", "AddMenuComBarCommand");
  auto& control = Ref(ref);
  proc.Run({
      [&] { control = subPopup.Controls().Add(vbide::msoControlButton, 1); },
      [&] { control->SetCaption(caption); },
      [&] { control->SetBeginGroup(beginGroup); },
      [&] { control->SetVisible(true); },
  });
}

void Connect::AddMenuCommandBarPopupUPRCommand(vbide::CommandBarControl& popup) {
  TracedProc proc("Connect", "AddMenuCommandBarPopupUPRCommand");
  proc.Run([&] {
    // Only the first sub-pop-up starts a group; the flag is cleared even when that Add failed.
    bool first = true;
    for (const SubPopup& sub : TemplateSubPopups()) {
      std::shared_ptr<vbide::CommandBarControl> subPopup;
      proc.Do([&] {
        subPopup = popup.Controls().Add(vbide::msoControlPopup, 1);
        subPopup->SetCaption(sub.caption);
        if (first) subPopup->SetBeginGroup(true);
      });
      first = false;
      for (const TemplateItem& item : sub.items) {
        proc.Do([&] {
          // A sub-pop-up that could not be made fails each of its items, and the next sub-pop-up
          // is still built.
          if (!subPopup) vb::Raise(vb::err::kObjectVariableNotSet);
          AddMenuComBarCommand(*subPopup, item.cmd, item.caption, item.beginGroup);
        });
      }
    }
  });
}

// ---- Binding and clicks --------------------------------------------------------------------

void Connect::AddToAddInCommandBarEvents() {
  // Binds every control made by AddToAddInCommandBar to Click, so it has to run after the toolbar
  // is built; the three ranges follow CmdName's, and only scheme slots within the recorded bounds
  // are bound.
  TracedProc proc("Connect", "AddToAddInCommandBarEvents");
  proc.Run([&] {
    vbide::Events& events = mVBInstance->Events();
    auto bind = [&](Cmd cmd) {
      proc.Do([&] {
        auto& sink = mSinks[static_cast<size_t>(cmd)];
        // The earlier connection for this command is released before the event source is replaced,
        // so rebinding the same command does not make a click fire twice.
        sink.click.Release();
        sink.events = events.CommandBarEvents(Control(cmd));
        sink.click = sink.events->Click.Connect(
            [this, cmd](std::shared_ptr<vbide::CommandBarControl> control, bool&, bool&) {
              Click(cmd, control);
            });
      });
    };
    for (int i = 0; i < static_cast<int>(Cmd::MenuDimamHandler0); ++i) bind(static_cast<Cmd>(i));
    for (int i = mSchemeItemFirst; i <= mSchemeItemLast; ++i) {
      if (i >= 0 && i < kSchemeItems) bind(SchemeCmd(i));
    }
    for (int i = static_cast<int>(Cmd::MenuDimamHandlerSkip); i < kCmdCount; ++i) {
      bind(static_cast<Cmd>(i));
    }
  });
}

void Connect::Click(Cmd cmd, const std::shared_ptr<vbide::CommandBarControl>& control) {
  // For example "MenuFastFormatText_Click", used as the name under which errors are traced.
  std::string name = CmdName(cmd) + "_Click";
  Outermost("Brevanto.Connect." + name, [&] {
    // Windows released by earlier Hide procedures are destroyed here, now that none of their code
    // can be running.
    CollectReleased();
    if (cmd == Cmd::MenuHandlerProjectExplorer) {
      // The flag is up while the explorer is shown, so ctrVBComponentsEvents_ItemAdded does not
      // show it again meanwhile; it is cleared even when showing failed.
      ResumeNext([&] { mShowingForProject = true; });
      ResumeNext([&] { ShowProjectExplorer(); });
      mShowingForProject = false;
      return;
    }
    TracedProc proc("Connect", name);
    proc.Run([&] {
      int index = static_cast<int>(cmd) - static_cast<int>(Cmd::MenuDimamHandler0);
      // Scheme items and Skip carry their text in OnAction, which is what goes into the code.
      if ((index >= 0 && index < kSchemeItems) || cmd == Cmd::MenuDimamHandlerSkip) {
        if (!control) vb::Raise(vb::err::kObjectVariableNotSet);
        std::string action = control->OnAction();
        InsertErrStrInComponent(action);
        return;
      }
      // Any command with a CodeTemplates row inserts it at the caret; the switch below handles the
      // rest.
      for (const CodeTemplate& t : CodeTemplates()) {
        if (t.cmd == cmd) {
          InsertTextInComponent(t.lines, t.startColumn, t.startLine, t.endColumn);
          return;
        }
      }
      switch (cmd) {
        case Cmd::MenuFastProjectExplorer:
          mShowingForProject = true;
          ShowProjectExplorer();
          mShowingForProject = false;
          break;
        case Cmd::MenuFastFragmentBuilder:
        case Cmd::MenuHandlerFragmentBuilder:
          ShowProjectFragment();
          break;
        // The toolbar buttons for snippets and enums also nudge the caret after the window closes;
        // the pop-up items of the same name do not.
        case Cmd::MenuFastGetFromMarlith:
          ShowGetFromMarlith();
          RefreshTreeExplorer(true);
          break;
        case Cmd::MenuHandlerGetFromMarlith:
          ShowGetFromMarlith();
          break;
        case Cmd::MenuFastStoreToMarlith:
        case Cmd::MenuHandlerStoreToMarlith:
          ShowStoreToMarlith();
          break;
        case Cmd::MenuFastProcedureBuilder:
        case Cmd::MenuHandlerProcedureBuilder:
          ShowProcedureBuilder();
          break;
        case Cmd::MenuFastPropertyBuilder:
        case Cmd::MenuHandlerPropertyBuilder:
          ShowPropertyBuilder();
          break;
        case Cmd::MenuFastClassBuilder:
        case Cmd::MenuHandlerClassBuilder:
          ShowClassBuilder();
          break;
        case Cmd::MenuFastCreadeDeclareEnum:
          ShowEnum();
          RefreshTreeExplorer(true);
          break;
        case Cmd::MenuHandlerCreadeDeclareEnum:
          ShowEnum();
          break;
        case Cmd::MenuFastFormatText:
        case Cmd::MenuHandlerFormatText:
          ShowFormatText();
          break;
        case Cmd::MenuFastInsertErrorHandlerCode:
        case Cmd::MenuHandlerInsertErrorHandlerCode:
          ShowInsertErrorHandlerCode();
          break;
        case Cmd::MenuFastRemoveErrorHandlerCode:
        case Cmd::MenuHandlerRemoveErrorHandlerCode:
          ShowRemoveErrorHandlerCode();
          break;
        case Cmd::MenuHandlerSetttings:
          // Pending messages run before the modal settings window opens.
          win::DoEvents();
          ShowSettings();
          break;
        case Cmd::MenuHandlerEditErrorHandkerScheme:
          ShowEditErrorHandlerScheme();
          break;
        case Cmd::MenuComBarHelp:
          mGlobals::RunHelpBrevantmar("support.htm");
          break;
        case Cmd::MenuComBarAbout:
          ShowAbout();
          break;
        default:
          break;
      }
    });
  });
}

}  // namespace brevanto
