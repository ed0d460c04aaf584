#pragma once
// The add-in object as the windows see it, for the checks: it keeps the one-tool-window flag,
// notes every call that shows or hides a window, sets the flag or refreshes the explorer, and
// hides and unloads the window it was given when a Hide procedure is called, as the host does.
// A check derives from it for the members it answers differently.

#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/form.h"
#include "testing/null_connect.h"

namespace brevanto::testing {

class RecordingConnect : public NullConnect {
 public:
  // The window a Hide procedure hides and unloads; none, and a Hide only notes the call.
  forms::Form* window = nullptr;
  // Every call noted, in order: the procedure's name ("ShowEnum", "HideFormatText"), "flag True"
  // or "flag False", "refresh True" or "refresh False", "ShowSettings <page>".
  std::vector<std::string> calls;
  // How many Hide procedures were called.
  int hides = 0;

  // The calls noted that start with the text, in order.
  std::vector<std::string> CallsOf(std::string_view start) const {
    std::vector<std::string> found;
    for (const std::string& call : calls)
      if (std::string_view(call).starts_with(start)) found.push_back(call);
    return found;
  }

  using NullConnect::WindowsFormBrevantmar;
  void WindowsFormBrevantmar(bool value) override {
    flag = value;
    calls.push_back(value ? "flag True" : "flag False");
  }
  void RefreshTreeExplorer(bool TwitchCursor) override {
    calls.push_back(TwitchCursor ? "refresh True" : "refresh False");
  }
  void ShowSettings(const std::string& page) override { calls.push_back("ShowSettings " + page); }

  void ShowProjectExplorer() override { calls.push_back("ShowProjectExplorer"); }
  void ShowProjectFragment() override { calls.push_back("ShowProjectFragment"); }
  void ShowProcedureBuilder() override { calls.push_back("ShowProcedureBuilder"); }
  void ShowPropertyBuilder() override { calls.push_back("ShowPropertyBuilder"); }
  void ShowClassBuilder() override { calls.push_back("ShowClassBuilder"); }
  void ShowEnum() override { calls.push_back("ShowEnum"); }
  void ShowFormatText() override { calls.push_back("ShowFormatText"); }
  void ShowAbout() override { calls.push_back("ShowAbout"); }
  void ShowEditErrorHandlerScheme() override { calls.push_back("ShowEditErrorHandlerScheme"); }
  void ShowInsertErrorHandlerCode() override { calls.push_back("ShowInsertErrorHandlerCode"); }
  void ShowGetFromMarlith() override { calls.push_back("ShowGetFromMarlith"); }
  void ShowStoreToMarlith() override { calls.push_back("ShowStoreToMarlith"); }
  void ShowRemoveErrorHandlerCode() override { calls.push_back("ShowRemoveErrorHandlerCode"); }

  void HideProjectExplorer() override { Hide("HideProjectExplorer"); }
  void HideProjectFragment() override { Hide("HideProjectFragment"); }
  void HideProcedureBuilder() override { Hide("HideProcedureBuilder"); }
  void HidePropertyBuilder() override { Hide("HidePropertyBuilder"); }
  void HideClassBuilder() override { Hide("HideClassBuilder"); }
  void HideEnum() override { Hide("HideEnum"); }
  void HideFormatText() override { Hide("HideFormatText"); }
  void HideEditErrorHandlerScheme() override { Hide("HideEditErrorHandlerScheme"); }
  void HideInsertErrorHandlerCode() override { Hide("HideInsertErrorHandlerCode"); }
  void HideGetFromMarlith() override { Hide("HideGetFromMarlith"); }
  void HideStoreToMarlith() override { Hide("HideStoreToMarlith"); }
  void HideRemoveErrorHandlerCode() override { Hide("HideRemoveErrorHandlerCode"); }

 private:
  void Hide(const char* name) {
    calls.push_back(name);
    ++hides;
    if (window == nullptr) return;
    window->Hide();
    forms::Unload(*window);
  }
};

}  // namespace brevanto::testing
