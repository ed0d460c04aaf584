#include "core/code/mglobals.h"

#include <memory>

#include "core/errors/traced.h"
#include "platform/system/services.h"
#include "platform/vb/code_reader.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/code_pane.h"
#include "platform/vbide/component.h"
#include "platform/vbide/project.h"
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

int32_t AfterDeclarationsLine(const vbide::CodeModule& module) {
  const int32_t declarations = module.CountOfDeclarationLines();
  const auto& lines = module.RawLines();
  int32_t depth = 0;
  int32_t outside = 0;  // the last line of the last statement that stands outside every #If
  std::string statement;
  for (int32_t line = 1; line <= declarations && static_cast<size_t>(line) <= lines.size();
       ++line) {
    const std::string_view text = lines[static_cast<size_t>(line - 1)].text;
    statement += vb::code::WithoutContinuation(text);
    if (vb::code::IsContinued(text)) continue;
    const std::string_view code = vb::code::Trim(vb::code::CodePart(statement));
    if (!code.empty()) {
      switch (vb::code::ReadDirective(code)) {
        case vb::code::Directive::If:
          ++depth;
          break;
        case vb::code::Directive::EndIf:
          if (depth > 0) --depth;
          if (depth == 0) outside = line;
          break;
        case vb::code::Directive::ElseIf:
        case vb::code::Directive::Else:
          break;
        default:
          if (depth == 0) outside = line;
          break;
      }
    }
    statement.clear();
  }
  return depth == 0 ? declarations : outside;
}

bool InsertTextActiveVbComponent(vbide::VBE& vbInstance, const std::string& componentName,
                                 std::string_view codeText, int32_t positionCode,
                                 const std::string& reserved, int32_t newComponentType,
                                 int32_t caretOffset) {
  (void)reserved;
  std::shared_ptr<vbide::VBProject> project;
  std::shared_ptr<vbide::VBComponent> component;
  std::shared_ptr<vbide::VBComponent> added;
  std::shared_ptr<vbide::CodeModule> module;
  std::shared_ptr<vbide::CodePane> pane;
  int32_t insertionLine = 0;
  bool nothingToDo = false;

  TracedProc proc(kModule, "InsertTextActiveVbComponent");
  proc.Run({
      [&] {
        project = codeText.empty() ? nullptr : vbInstance.ActiveVBProject();
        nothingToDo = project == nullptr;
        return project ? Flow::Next : Flow::Exit;
      },
      [&] {
        for (const auto& item : Need(project).VBComponents()) {
          if (vb::EqualsNoCase(item->Name(), componentName)) {
            component = item;
            break;
          }
        }
      },
      [&] {
        if (component) return;
        vbide::VBComponents& components = Need(project).VBComponents();
        auto made = components.Add(newComponentType);
        const std::string newName = vb::Replace(componentName, " ", "");
        bool taken = false;
        for (const auto& item : components)
          if (vb::EqualsNoCase(item->Name(), newName)) taken = true;
        // A name the IDE refuses takes the new component away again: no half-made component
        // stays in the project.
        try {
          if (!taken && !newName.empty()) made->SetName(newName);
        } catch (...) {
          ResumeNext([&] { components.Remove(made); });
          throw;
        }
        component = added = made;
      },
      [&] {
        if (!component) return Flow::Exit;
        module = component->CodeModule();
        pane = Need(module).CodePane();
        pane->Show();
        pane->Window().SetVisible(true);
        return Flow::Next;
      },
      // Touching line 1 and putting it back leaves the text as it was and wakes the editor.
      [&] { Need(module).InsertLines(1, " "); },
      [&] { Need(module).DeleteLines(1); },
      [&] {
        if (positionCode == kAppendAtEnd) {
          insertionLine = Need(module).CountOfLines() + 1;
        } else if (positionCode == kAfterDeclarations) {
          insertionLine = AfterDeclarationsLine(Need(module)) + 1;
        } else {
          nothingToDo = true;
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
  const bool inserted = insertionLine != 0 || nothingToDo;
  // A component added for text that did not go in is taken away again.
  if (!inserted && added) {
    ResumeNext([&] {
      if (auto owner = added->Project()) owner->VBComponents().Remove(added);
    });
  }
  return inserted;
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
