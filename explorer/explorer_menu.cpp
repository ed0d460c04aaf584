// The explorer grid's right-click menu and the tool tip of rows whose text does not fit.

#include <cmath>
#include <string>

#include "core/connect_interface.h"
#include "core/errors/traced.h"
#include "explorer/ud_project_explorer.h"
#include "platform/vb/error.h"
#include "platform/vbide/command_bars.h"
#include "platform/vbide/vbe.h"

namespace brevanto {

namespace {

// Object name handed to every TracedProc in this file, alongside the name of the handler.
constexpr const char* kObject = "udProjectExplorer";
// What the outline draws in front of a row's text per level, in twips.
constexpr double kLevelIndent = 195;

// The items of the Add sub-menu and the IDE's own commands under "Menu Bar" › "Project".
struct AddCommand {
  forms::Menu udProjectExplorer::*menu;
  const char* command;
};
// Each Add item is tied to the IDE command with the same caption: WireMenu makes its click run
// that command, and fgTree_MouseDown enables the item through CheckEnableButtonADD with that
// caption.
constexpr AddCommand kAddCommands[] = {
    {&udProjectExplorer::mnuAddFormVB6, "Add Form"},
    {&udProjectExplorer::mnuMDIFormVB6, "Add MDI Form"},
    {&udProjectExplorer::mnuModuleVB6, "Add Module"},
    {&udProjectExplorer::mnuClassModuleVB6, "Add Class Module"},
    {&udProjectExplorer::mnuUserControlsVB6, "Add User Control"},
    {&udProjectExplorer::mnuPropertyPageVB6, "Add Property Page"},
    {&udProjectExplorer::mnuUserDocumentVB6, "Add User Document"},
    {&udProjectExplorer::mnuWebClassVB6, "Add WebClass"},
    {&udProjectExplorer::mnuDataReportVB6, "Add Data Report"},
    {&udProjectExplorer::mnuDHTMLPageVB6, "Add HTML Page"},
    {&udProjectExplorer::mnuDataEnvironmentVB6, "Add Data Environment"},
    {&udProjectExplorer::mnuFileVB6, "Add File..."},
};

}  // namespace

void udProjectExplorer::WireMenu() {
  // Connects a menu's click to a handler of this explorer, called through a member pointer.
  auto on = [this](forms::Menu& menu, void (udProjectExplorer::*handler)()) {
    menu.Click.Connect([this, handler] { (this->*handler)(); });
  };
  on(mnuObjectVB6, &udProjectExplorer::btmObject_Click);
  on(mnuObject, &udProjectExplorer::btmObject_Click);
  on(mnuCodeVB6, &udProjectExplorer::btmCode_Click);
  on(mnuCode, &udProjectExplorer::btmCode_Click);
  for (const AddCommand& add : kAddCommands) {
    // Only the caption pointer is captured; it points at a string literal, so it outlives this
    // function.
    const char* command = add.command;
    (this->*add.menu).Click.Connect([this, command] { RunAddCommand(command); });
  }
  // The builders and Hide go to the add-in's own commands.
  struct Command {
    forms::Menu* menus[2];
    const char* procName;
    void (IConnect::*command)();
  };
  const Command commands[] = {
      {{&mnuProcedureBuilderVB6, &mnuProcedureBuilder},
       "mnuProcedureBuilderVB6_Click",
       &IConnect::ShowProcedureBuilder},
      {{&mnuPropertyBuilderVB6, &mnuPropertyBuilder},
       "mnuPropertyBuilderVB6_Click",
       &IConnect::ShowPropertyBuilder},
      {{&mnuCollectionBuilderVB6, &mnuCollectionBuilder},
       "mnuCollectionBuilderVB6_Click",
       &IConnect::ShowClassBuilder},
      {{&mnuEnumBuilderVB6, &mnuEnumBuilder}, "mnuEnumBuilderVB6_Click", &IConnect::ShowEnum},
      {{&mnuHideVB6, &mnuHide}, "mnuHideVB6_Click", &IConnect::HideProjectExplorer},
  };
  for (const Command& c : commands) {
    for (forms::Menu* menu : c.menus) {
      // c belongs to the local array commands, which is gone once WireMenu returns, so the name
      // and the member pointer are copied for the lambda to capture by value.
      const char* procName = c.procName;
      auto command = c.command;
      menu->Click.Connect([this, procName, command] {
        TracedProc proc(kObject, procName);
        proc.Run([&] {
          // Without the add-in's connect object, the error is raised inside proc.Run and so goes
          // through the TracedProc named after procName.
          if (mConnectObject == nullptr) vb::Raise(vb::err::kObjectVariableNotSet);
          (mConnectObject->*command)();
        });
      });
    }
  }
  // Import, Export, Remove and Properties of the second menu run the grid's double-click.
  for (forms::Menu* menu : {&mnuImport, &mnuExport, &mnuRemove, &mnuProperties})
    on(*menu, &udProjectExplorer::fgTree_DblClick);
}

// The command is looked up by its path under the IDE's menu bar and then executed, e.g. "Add
// Module" becomes "Menu Bar/Project/Add Module"; a missing IDE instance or missing command bars
// raises an object-variable error first.
void udProjectExplorer::RunAddCommand(const char* caption) {
  TracedProc proc(kObject, "mnuAddVB6_Click");
  proc.Run([&] {
    if (mVBInstance == nullptr || !mVBInstance->CommandBars())
      vb::Raise(vb::err::kObjectVariableNotSet);
    mVBInstance->CommandBars()->FindControl(std::string("Menu Bar/Project/") + caption)->Execute();
  });
}

void udProjectExplorer::fgTree_MouseDown(int16_t Button, int16_t, float, float Y) {
  // Only a right click opens the menu; other buttons return before any trace is made.
  if ((Button & forms::vbRightButton) == 0) return;
  TracedProc proc(kObject, "fgTree_MouseDown");
  int32_t row = 0;
  proc.Run({
      [&] {
        // The row under the pointer: the heights of the rows shown from the top row down; the
        // rows below a collapsed node are hidden and count for nothing.
        row = fgTree.TopRow();
        double height = 0;
        // Example with rows of 240 twips, row 0 expanded and Y at 300: the first pass reaches 240
        // and steps to row 1, and the second stops at 480, leaving row 1 under the pointer.
        while (Y > height && row < fgTree.Rows()) {
          height += fgTree.RowHeight(row);
          if (Y < height) break;
          if (fgTree.IsCollapsed(row) == forms::flexOutlineExpanded) {
            ++row;
            continue;
          }
          // A collapsed row's children are skipped by going to its next sibling, or, when it has
          // none, to its parent's next sibling; a project row with no sibling is the last one and
          // ends the walk.
          int32_t next = fgTree.GetNodeRow(row, forms::flexNTNextSibling);
          if (next < 0) {
            if (fgTree.RowOutlineLevel(row) == kLevelProject) break;
            const int32_t parent = fgTree.GetNodeRow(row, forms::flexNTParent);
            next = parent < 0 ? -1 : fgTree.GetNodeRow(parent, forms::flexNTNextSibling);
            if (next < 0) break;
          }
          row = next;
        }
        // A point below the last row picks the last row.
        if (row >= fgTree.Rows()) row = fgTree.Rows() - 1;
      },
      [&] {
        if (row >= 0) fgTree.SetRow(row);
      },
      [&] {
        // SetViewButtons enables the Object and Code buttons for the chosen row, and the VB6 menu
        // items copy their state.
        SetViewButtons(fgTree.Row());
        mnuObjectVB6.SetEnabled(btmObject.Enabled());
        mnuCodeVB6.SetEnabled(btmCode.Enabled());
      },
      [&] {
        for (const AddCommand& add : kAddCommands)
          (this->*add.menu).SetEnabled(CheckEnableButtonADD(add.command));
      },
      [&] { PopupMenu(mnuExplorerVB6); },
  });
}

void udProjectExplorer::fgTree_MouseMove(int16_t, int16_t, float, float) {
  // Any failure ends the handler quietly.
  ResumeNext([&] {
    // mMouseRow holds the row last seen, so the tool tip is only worked out again when the pointer
    // crosses to another row.
    const int32_t row = fgTree.MouseRow();
    if (row == mMouseRow) return;
    mMouseRow = row;
    if (row < 0) return;
    const std::string& text = fgTree.TextMatrix(row, kColCaption);
    // The text's full width is the outline indent, (level + 4) × 195 twips, plus the caption's
    // width in its cell font; e.g. a level 3 caption of 1500 twips needs 2865, and the text
    // becomes the tool tip only if the caption column is narrower than that.
    const double width = std::round((fgTree.RowOutlineLevel(row) + 4) * kLevelIndent +
                                    forms::TextWidth(fgTree.CellFont(row, kColCaption), text));
    // An empty tip clears the one left from an earlier row.
    fgTree.SetToolTipText(width > fgTree.ColWidth(kColCaption) ? text : std::string());
  });
}

}  // namespace brevanto
