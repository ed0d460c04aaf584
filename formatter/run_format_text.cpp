#include "formatter/run_format_text.h"

#include <vector>

#include "core/code/mfunctions_code.h"
#include "core/code/scope_list.h"
#include "core/dialogs/progress_bar_window.h"
#include "core/errors/traced.h"
#include "formatter/format_options.h"
#include "formatter/text_formatter.h"
#include "platform/vb/strings.h"
#include "platform/vbide/vbe.h"
#include "platform/win/message.h"

namespace brevanto::mFormatText {

std::unique_ptr<ProgressBarWindow> ProgressWindow;

namespace {

// The window shows what the run does; letting pending messages run afterwards is what lets its
// Cancel button be pressed while the run goes on.
void ShowProgress(ProgressBarWindow& window) {
  window.Refresh();
  win::DoEvents();
}

// Formats the code after the module's declarations and puts it in their place. `declarations`
// gets the module's count of declaration lines; true when the formatted text was written.
bool WriteComponentBack(TracedProc& proc, vbide::CodeModule& module, int32_t& declarations) {
  int32_t count = 0;
  // The text of this component only: a component with nothing to format gets nothing written.
  std::string formatted;
  bool deleted = false;
  bool written = false;
  proc.Do([&] { declarations = module.CountOfDeclarationLines(); });
  proc.Do([&] { count = module.CountOfLines() - declarations; });
  if (count < 1) return false;
  proc.Do([&] { formatted = FormatTextComponent(module, declarations + 1, count); });
  if (formatted.empty()) return false;
  proc.Do([&] {
    module.DeleteLines(declarations + 1, count);
    deleted = true;
  });
  // Lines that could not be taken out stay as they were; the formatted text would only double
  // them.
  if (!deleted) return false;
  proc.Do([&] {
    module.InsertLines(declarations + 1, formatted);
    written = true;
  });
  return written;
}

void PutCaret(vbide::CodePane& pane, int32_t line) {
  pane.SetTopLine(line);
  pane.SetSelection(line, 1, line, 1);
}

// The run's progress window, made when there is none and shown without waiting.
ProgressBarWindow& OpenProgressWindow(int32_t components) {
  if (!ProgressWindow) ProgressWindow = std::make_unique<ProgressBarWindow>();
  ProgressBarWindow& window = *ProgressWindow;
  window.SetCaption("Format Text");
  window.PRBCount1(components);
  window.PRBsi1(0);
  window.C1ElaProgressBar2.SetVisible(false);
  window.lblMessage2.SetVisible(false);
  window.Show(forms::vbModeless);
  win::DoEvents();
  return window;
}

// The window goes however the run ended, so that no progress window outlives its run.
void CloseProgressWindow() {
  if (!ProgressWindow) return;
  ResumeNext([&] { ProgressWindow->Hide(); });
  ResumeNext([&] {
    if (ProgressWindow->IsLoaded()) forms::Unload(*ProgressWindow);
  });
  ProgressWindow.reset();
}

// Taken at the start, so that a loop walks the components the run began with.
std::vector<std::shared_ptr<vbide::VBComponent>> ComponentsAtStart(
    vbide::VBComponents& components) {
  return {components.begin(), components.end()};
}

// The project scope: every component in turn, one step of the bar each, until Cancel.
void FormatProject(TracedProc& proc, vbide::VBComponents& components, ProgressBarWindow& window) {
  for (const auto& component : ComponentsAtStart(components)) {
    proc.Do([&] {
      window.Message1(component->Name());
      ShowProgress(window);
    });
    std::shared_ptr<vbide::CodeModule> module;
    proc.Do([&] { module = component->CodeModule(); });
    int32_t declarations = 0;
    if (module) WriteComponentBack(proc, *module, declarations);
    if (window.ProgressBarStop()) break;
    proc.Do([&] {
      window.PRBsi1(window.PRBsi1() + 1);
      ShowProgress(window);
    });
  }
}

// The component scope: the component of that name, with the caret put below its declarations.
void FormatComponent(TracedProc& proc, vbide::VBComponents& components, const std::string& name,
                     ProgressBarWindow& window) {
  for (const auto& component : ComponentsAtStart(components)) {
    if (!vb::EqualsNoCase(component->Name(), name)) continue;
    proc.Do([&] {
      window.Message1(component->Name());
      window.PRBCount1(1);
      ShowProgress(window);
    });
    std::shared_ptr<vbide::CodeModule> module;
    proc.Do([&] { module = component->CodeModule(); });
    int32_t declarations = 0;
    if (module && WriteComponentBack(proc, *module, declarations)) {
      proc.Do([&] {
        std::shared_ptr<vbide::CodePane> pane = components.VBE()->ActiveCodePane();
        if (pane) PutCaret(*pane, declarations > 0 ? declarations : 1);
      });
    }
    if (window.ProgressBarStop()) break;
  }
}

// The method scope: the procedure of that name in the active code pane, of the kind recorded
// with the caret (which tells a Property Get from its Let of the same name).
void FormatMethod(TracedProc& proc, vbide::VBComponents& components, const std::string& name,
                  ProgressBarWindow& window) {
  proc.Do([&] {
    window.Message1("");
    window.PRBCount1(1);
    ShowProgress(window);
  });
  std::shared_ptr<vbide::CodePane> pane;
  std::shared_ptr<vbide::CodeModule> module;
  proc.Do([&] {
    pane = components.VBE()->ActiveCodePane();
    if (pane) module = pane->CodeModule();
  });
  if (!module) return;

  const auto procKind = static_cast<vbide::vbext_ProcKind>(CursorProcKind);
  int32_t body = 0, count = 0, start = 0;
  proc.Do([&] { body = module->ProcBodyLine(name, procKind); });
  proc.Do([&] { count = module->ProcCountLines(name, procKind); });
  proc.Do([&] { start = module->ProcStartLine(name, procKind); });
  bool marker = false;
  proc.Do([&] {
    std::string scheme;
    marker = mFunctions::GetKEYDeclare(*module, body, scheme);
    ErrMarkerFound = marker;
  });

  // From the declaration to the procedure's last line: the comments and blank lines above the
  // declaration stay where they are.
  const int32_t lines = count - (body - start);
  std::string formatted;
  bool deleted = false;
  if (lines >= 1) {
    proc.Do([&] { formatted = FormatTextComponent(*module, body, lines, marker); });
  }
  if (formatted.empty()) return;
  proc.Do([&] {
    module->DeleteLines(body, lines);
    deleted = true;
  });
  if (!deleted) return;
  proc.Do([&] { module->InsertLines(body, formatted); });
  // The blank lines the keyword table puts before the declaration go above the marker.
  proc.Do([&] {
    if (marker && ErrMarkerBlankLines > 0) {
      std::string blank;
      for (int32_t i = 0; i < ErrMarkerBlankLines; ++i) blank += "\r\n";
      module->InsertLines(body - 1, blank);
    }
  });
  proc.Do([&] { PutCaret(*pane, module->ProcBodyLine(name, procKind) + 1); });
}

}  // namespace

void RunFormatText(vbide::VBComponents& components, const Scope& scope) {
  ProgressBarWindow* window = nullptr;
  TracedProc proc("mFormatText", "RunFormatText");
  proc.Run({
      [&] { Init_mRecord_FormatText(); },
      [&] { window = &OpenProgressWindow(components.Count()); },
      [&] {
        switch (scope.kind) {
          case ScopeKind::Project:
            FormatProject(proc, components, *window);
            break;
          case ScopeKind::Component:
            FormatComponent(proc, components, scope.name, *window);
            break;
          case ScopeKind::Method:
            FormatMethod(proc, components, scope.name, *window);
            break;
        }
      },
  });
  CloseProgressWindow();
}

}  // namespace brevanto::mFormatText
