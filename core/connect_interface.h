#pragma once
// IConnect: what the add-in object offers the tool windows, the explorer document and the
// dialogs that it opens (the connect class's COM interface, _Connect in the type library). A
// window holds the add-in as `IConnect* mConnect` and the IDE as `vbide::VBE* VBInstance`, two
// public members that the Show procedure sets before it shows the window:
//
//   class frmFormatText : public forms::Form {
//    public:
//     vbide::VBE* VBInstance = nullptr;
//     brevanto::IConnect* mConnect = nullptr;
//     ...
//     void btmCancel_Click() { mConnect->HideFormatText(); }
//     void Form_Unload(int16_t&) { ...; mConnect->WindowsFormBrevantmar(false); }
//   };
//
// Calls through this interface need only this header: a window's library does not link the
// add-in class.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vb/variant.h"

namespace vbide {
class VBE;
}  // namespace vbide

namespace brevanto {

class IConnect {
 public:
  virtual ~IConnect() = default;

  // The IDE while connected, else none.
  virtual vbide::VBE* VBInstance() const = 0;

  // The answer of the add-control dialog: 1 OK, 2 Cancel; the name proposed and then chosen for
  // the added control, the name of its text property ("Caption", "Text" or ""), and its text.
  virtual int32_t ReturnOkCancel() const = 0;
  virtual void ReturnOkCancel(int32_t value) = 0;
  virtual const std::string& ItemAddedName() const = 0;
  virtual void ItemAddedName(const std::string& value) = 0;
  virtual const std::string& ItemAddedTag() const = 0;
  virtual void ItemAddedTag(const std::string& value) = 0;
  virtual const std::string& ItemAddedText() const = 0;
  virtual void ItemAddedText(const std::string& value) = 0;

  // The one-tool-window flag. Setting it stores the value and then enables the commands for
  // False, disables them for True; every tool window's unload handler sets it to False.
  virtual bool WindowsFormBrevantmar() const = 0;
  virtual void WindowsFormBrevantmar(bool value) = 0;

  virtual void HideProjectExplorer() = 0;
  virtual void ShowProjectExplorer() = 0;
  // Lets pending messages run and arms the 50 ms caret nudge (Right, then Left, to the focused
  // code window when `TwitchCursor` is still True as it fires), so that the explorer follows.
  virtual void RefreshTreeExplorer(bool TwitchCursor = false) = 0;

  virtual void ShowProjectFragment() = 0;
  virtual void HideProjectFragment() = 0;
  virtual void ShowProcedureBuilder() = 0;
  virtual void HideProcedureBuilder() = 0;
  virtual void ShowPropertyBuilder() = 0;
  virtual void HidePropertyBuilder() = 0;
  virtual void ShowClassBuilder() = 0;
  virtual void HideClassBuilder() = 0;
  virtual void ShowEnum() = 0;
  virtual void HideEnum() = 0;
  virtual void ShowFormatText() = 0;
  virtual void HideFormatText() = 0;
  // Opens the settings dialog on the page with that caption (the first page for "").
  virtual void ShowSettings(const std::string& ListText = "") = 0;
  virtual void ShowAbout() = 0;
  virtual void ShowEditErrorHandlerScheme() = 0;
  virtual void HideEditErrorHandlerScheme() = 0;
  virtual void ShowInsertErrorHandlerCode() = 0;
  virtual void HideInsertErrorHandlerCode() = 0;
  virtual void ShowGetFromMarlith() = 0;
  virtual void HideGetFromMarlith() = 0;
  virtual void ShowStoreToMarlith() = 0;
  virtual void HideStoreToMarlith() = 0;
  virtual void ShowRemoveErrorHandlerCode() = 0;
  virtual void HideRemoveErrorHandlerCode() = 0;

  // Writes the marker line of scheme `sName` for the procedure or module at the caret.
  virtual void InsertErrStrInComponent(std::string& sName) = 0;
  // Inserts template lines at the caret of the active code pane and selects the placeholder
  // they hold: `pAddStartColumn` past the caret's column, on line `pAddStartLine` of the block,
  // `pAddEndColumn` columns wide.
  virtual void InsertTextInComponent(const std::vector<std::string>& pArray,
                                     int32_t pAddStartColumn, int32_t pAddStartLine,
                                     int32_t pAddEndColumn) = 0;
  virtual vb::Variant AddToAddInCommandBar(std::string& sCaption) = 0;
  virtual vb::Variant AddCommandBarDinamMenu(std::string& sCaption) = 0;
  virtual void EnableDisableCmd(bool bEnable) = 0;

  // Scratch storage of the code-insertion routines: the kind of the procedure at the caret.
  virtual int32_t CursorProcKind() const = 0;
  virtual void CursorProcKind(int32_t value) = 0;
};

}  // namespace brevanto
