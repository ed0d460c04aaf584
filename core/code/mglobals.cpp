#include "core/code/mglobals.h"

#include <memory>

#include "core/errors/traced.h"
#include "platform/system/services.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/vbide/vbe.h"
#include "platform/win/window.h"

namespace brevanto::mGlobals {

namespace {

constexpr const char* kModule = "mGlobals";

bool gVisible = false;
bool gButtonsEnabled = false;

// An object the statement needs and an earlier statement did not get: VB's error 91.
template <typename T>
T& Need(const std::shared_ptr<T>& object) {
  if (!object) vb::Raise(vb::err::kObjectVariableNotSet);
  return *object;
}

}  // namespace

void InsertTextActiveVbComponent(vbide::VBE& vbInstance, const std::string& componentName,
                                 std::string_view codeText, int32_t positionCode,
                                 const std::string& reserved, int32_t newComponentType,
                                 int32_t caretOffset) {
  (void)reserved;
  std::shared_ptr<vbide::VBProject> project;
  int32_t index = 0;
  bool added = false;
  std::shared_ptr<vbide::CodeModule> module;
  std::shared_ptr<vbide::CodePane> pane;
  int32_t insertionLine = 0;

  TracedProc proc(kModule, "InsertTextActiveVbComponent");
  proc.Run({
      [&] {
        if (codeText.empty()) return Flow::Exit;
        project = vbInstance.ActiveVBProject();
        return project ? Flow::Next : Flow::Exit;
      },
      [&] {
        vbide::VBComponents& components = Need(project).VBComponents();
        for (int32_t i = 1; i <= components.Count(); ++i) {
          if (vb::EqualsNoCase(components.Item(i)->Name(), componentName)) {
            index = i;
            break;
          }
        }
      },
      [&] {
        if (index != 0) return;
        vbide::VBComponents& components = Need(project).VBComponents();
        components.Add(newComponentType);
        index = components.Count();
        added = true;
      },
      [&] {
        if (!added) return;
        vbide::VBComponents& components = Need(project).VBComponents();
        const std::string newName = vb::Replace(componentName, " ", "");
        bool taken = false;
        for (int32_t i = 1; i <= components.Count(); ++i) {
          if (vb::EqualsNoCase(components.Item(i)->Name(), newName)) taken = true;
        }
        if (!taken && !newName.empty()) components.Item(index)->SetName(newName);
      },
      [&] {
        module = Need(project).VBComponents().Item(index)->CodeModule();
        pane = Need(module).CodePane();
        pane->Show();
        pane->Window().SetVisible(true);
      },
      // Touching line 1 and putting it back leaves the text as it was and wakes the editor.
      [&] { Need(module).InsertLines(1, " "); },
      [&] { Need(module).DeleteLines(1); },
      [&] {
        if (positionCode == kAppendAtEnd) {
          insertionLine = Need(module).CountOfLines() + 1;
        } else if (positionCode == kAfterDeclarations) {
          insertionLine = Need(module).CountOfDeclarationLines() + 1;
        } else {
          return;
        }
        module->InsertLines(insertionLine, codeText);
      },
      [&] {
        // Without an insertion there is no line to put the caret on: it stays where it was.
        if (insertionLine == 0) return;
        const int32_t caretLine = insertionLine + caretOffset;
        vbide::CodePane& codePane = Need(pane);
        codePane.SetTopLine(caretLine < 1 ? 1 : caretLine);
        codePane.SetSelection(caretLine, 1, caretLine, 1);
      },
  });
}

std::string GetProjectComponent(vbide::VBE& vbInstance, int32_t listMode) {
  std::string result;
  TracedProc proc(kModule, "GetProjectComponent");
  proc.Run({
      [&] {
        const std::shared_ptr<vbide::VBProject> project = vbInstance.ActiveVBProject();
        if (!project) return Flow::Exit;
        if (listMode == 1) result = "All Modules|";
        for (const auto& component : project->VBComponents()) {
          result += component->Name();
          result += '|';
        }
        if (listMode == 2) result += "New Module";
        return Flow::Next;
      },
      [&] {
        if (!result.empty() && result.back() == '|') result.pop_back();
      },
  });
  return result;
}

std::string GetProjectComponentType(vbide::VBE& vbInstance, int32_t componentType) {
  std::string result;
  TracedProc proc(kModule, "GetProjectComponentType");
  proc.Run({
      [&] {
        const std::shared_ptr<vbide::VBProject> project = vbInstance.ActiveVBProject();
        if (!project) return Flow::Exit;
        for (const auto& component : project->VBComponents()) {
          if (component->Type() != componentType) continue;
          result += component->Name();
          result += '|';
        }
        return Flow::Next;
      },
      [&] {
        if (!result.empty()) result.pop_back();
      },
  });
  return result;
}

std::string SelectedVBComponentName(vbide::VBE& vbInstance) {
  std::string result;
  TracedProc proc(kModule, "SelectedVBComponentName");
  proc.Run([&] {
    ResumeNext([&] {
      if (const auto selected = vbInstance.SelectedVBComponent()) result = selected->Name();
    });
  });
  return result;
}

bool CheckComponentName(vbide::VBE& vbInstance, const std::string& componentName) {
  bool result = false;
  TracedProc proc(kModule, "CheckComponentName");
  proc.Run([&] {
    ResumeNext([&] {
      // The IDE's own lookup by name: error 9 when it has no such component.
      if (Need(vbInstance.ActiveVBProject()).VBComponents().Item(componentName)) result = true;
    });
  });
  return result;
}

std::string GUIDGen() {
  std::string result;
  TracedProc proc(kModule, "GUIDGen");
  proc.Run([&] { result = sys::NewGuid(); });
  return result;
}

void RunHelpBrevantmar(const std::string& topic) {
  TracedProc proc(kModule, "RunHelpBrevantmar");
  proc.Run([&] { sys::ShowHelpTopic(sys::AppPath() + "\\Brevantix.CHM", topic); });
}

std::string winClass(win::HWND hwnd) {
  std::string result;
  TracedProc proc(kModule, "winClass");
  proc.Run([&] { result = win::GetClassName(hwnd, 250); });
  return result;
}

bool gProjectExplorerVisible() {
  return gVisible;
}
void gProjectExplorerVisible(bool value) {
  gVisible = value;
}
bool gExplorerButtonsEnabled() {
  return gButtonsEnabled;
}
void gExplorerButtonsEnabled(bool value) {
  gButtonsEnabled = value;
}

}  // namespace brevanto::mGlobals
