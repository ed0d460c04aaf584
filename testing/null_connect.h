/*
 * Every member returns zero, null, a default Variant or a reference to one empty string, and every
 * setter drops its value, except the window flag, which WindowsFormBrevantmar reads and writes.
 */
#pragma once
// An add-in object that does nothing, for the checks and benchmarks of the tool windows: a check
// derives from it and overrides only the members it watches. The one-tool-window flag starts set,
// as it is while a window is shown.

#include <string>
#include <vector>

#include "core/connect_interface.h"

namespace brevanto {

class NullConnect : public IConnect {
 public:
  // Public, so a check can set it directly or read what a window stored through
  // WindowsFormBrevantmar(bool).
  bool flag = true;

  // Null, so a caller that needs the IDE gets none unless a derived class overrides this.
  vbide::VBE* VBInstance() const override { return nullptr; }
  int32_t ReturnOkCancel() const override { return 0; }
  void ReturnOkCancel(int32_t) override {}
  // The name, tag and text getters all return the same empty member, so the reference stays valid
  // as long as the object does; because their setters discard the value, a later read is still
  // empty.
  const std::string& ItemAddedName() const override { return mEmpty; }
  void ItemAddedName(const std::string&) override {}
  const std::string& ItemAddedTag() const override { return mEmpty; }
  void ItemAddedTag(const std::string&) override {}
  const std::string& ItemAddedText() const override { return mEmpty; }
  void ItemAddedText(const std::string&) override {}
  // The getter returns whatever the setter last stored, starting from true.
  bool WindowsFormBrevantmar() const override { return flag; }
  void WindowsFormBrevantmar(bool value) override { flag = value; }
  void HideProjectExplorer() override {}
  void ShowProjectExplorer() override {}
  void RefreshTreeExplorer(bool) override {}
  void ShowProjectFragment() override {}
  void HideProjectFragment() override {}
  void ShowProcedureBuilder() override {}
  void HideProcedureBuilder() override {}
  void ShowPropertyBuilder() override {}
  void HidePropertyBuilder() override {}
  void ShowClassBuilder() override {}
  void HideClassBuilder() override {}
  void ShowEnum() override {}
  void HideEnum() override {}
  void ShowFormatText() override {}
  void HideFormatText() override {}
  void ShowSettings(const std::string&) override {}
  void ShowAbout() override {}
  void ShowEditErrorHandlerScheme() override {}
  void HideEditErrorHandlerScheme() override {}
  void ShowInsertErrorHandlerCode() override {}
  void HideInsertErrorHandlerCode() override {}
  void ShowGetFromMarlith() override {}
  void HideGetFromMarlith() override {}
  void ShowStoreToMarlith() override {}
  void HideStoreToMarlith() override {}
  void ShowRemoveErrorHandlerCode() override {}
  void HideRemoveErrorHandlerCode() override {}
  // Leaves the string untouched, so a caller that reads it back sees its own input.
  void InsertErrStrInComponent(std::string&) override {}
  void InsertTextInComponent(const std::vector<std::string>&, int32_t, int32_t, int32_t) override {}
  vb::Variant AddToAddInCommandBar(std::string&) override { return {}; }
  vb::Variant AddCommandBarDinamMenu(std::string&) override { return {}; }
  void EnableDisableCmd(bool) override {}
  // Always 0, whatever was passed to the setter.
  int32_t CursorProcKind() const override { return 0; }
  void CursorProcKind(int32_t) override {}

 private:
  // Never written, so it stays empty for the object's lifetime.
  std::string mEmpty;
};

}  // namespace brevanto
