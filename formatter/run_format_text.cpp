#include "formatter/run_format_text.h"

#include <algorithm>
#include <optional>

#include "core/code/mfunctions_code.h"
#include "core/code/scope_list.h"
#include "core/code/scope_run.h"
#include "core/dialogs/progress_bar_window.h"
#include "core/errors/traced.h"
#include "formatter/format_ahead.h"
#include "formatter/format_options.h"
#include "formatter/text_formatter.h"
#include "platform/vb/strings.h"
#include "platform/vbide/vbe.h"

namespace brevanto::mFormatText {

std::unique_ptr<ProgressBarWindow> ProgressWindow;

namespace {

// Formats the code after the module's declarations and puts it in their place, taking the text
// formatted ahead where there is one. `declarations` gets the module's count of declaration
// lines; true when the formatted text was written.
bool WriteComponentBack(TracedProc& proc, vbide::CodeModule& module, int32_t& declarations,
                        FormatAhead* ahead = nullptr) {
  int32_t count = 0;
  // The text of this component only: a component with nothing to format gets nothing written.
  std::string formatted;
  bool written = false;
  proc.Do([&] { declarations = module.CountOfDeclarationLines(); });
  proc.Do([&] { count = module.CountOfLines() - declarations; });
  if (count < 1) return false;
  proc.Do([&] { formatted = FormatTextComponent(module, declarations + 1, count, false, ahead); });
  if (formatted.empty()) return false;
  // The formatted text takes the place of the lines it was made from, handed to the module
  // whole; lines that could not be replaced stay as they were.
  proc.Do([&] {
    module.ReplaceLines(declarations + 1, count, formatted);
    written = true;
  });
  return written;
}

// The component scope: the caret goes below the declarations of a component that was written.
void FormatComponent(TracedProc& proc, vbide::VBComponents& components, vbide::CodeModule* module) {
  int32_t declarations = 0;
  if (!module || !WriteComponentBack(proc, *module, declarations)) return;
  proc.Do([&] {
    std::shared_ptr<vbide::CodePane> pane = components.VBE()->ActiveCodePane();
    if (pane) PlaceCaret(*pane, declarations > 0 ? declarations : 1);
  });
}

// The method scope: the procedure of that name in the active code pane, of the kind recorded
// with the caret (which tells a Property Get from its Let of the same name), and of a procedure
// written whole under #If and again under #Else the copy that holds the recorded caret.
void FormatMethod(TracedProc& proc, vbide::VBComponents& components, const std::string& name) {
  std::shared_ptr<vbide::CodePane> pane;
  std::shared_ptr<vbide::CodeModule> module;
  proc.Do([&] {
    pane = components.VBE()->ActiveCodePane();
    if (pane) module = pane->CodeModule();
  });
  if (!module) return;

  const auto procKind = static_cast<vbide::vbext_ProcKind>(CursorProcKind);
  int32_t copy = 0;
  proc.Do([&] {
    copy = std::max(0, mFunctions::CopyHoldingLine(*module, name, procKind, CursorStartLine));
  });
  int32_t body = 0, count = 0, start = 0;
  proc.Do([&] { body = module->ProcBodyLine(name, procKind, copy); });
  proc.Do([&] { count = module->ProcCountLines(name, procKind, copy); });
  proc.Do([&] { start = module->ProcStartLine(name, procKind, copy); });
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
  bool written = false;
  if (lines >= 1) {
    proc.Do([&] { formatted = FormatTextComponent(*module, body, lines, marker); });
  }
  if (formatted.empty()) return;
  proc.Do([&] {
    module->ReplaceLines(body, lines, formatted);
    written = true;
  });
  if (!written) return;
  // The blank lines the keyword table puts before the declaration go above the marker.
  proc.Do([&] {
    if (marker && ErrMarkerBlankLines > 0) {
      std::string blank;
      for (int32_t i = 0; i < ErrMarkerBlankLines; ++i) blank += "\r\n";
      module->InsertLines(body - 1, blank);
    }
  });
  proc.Do([&] { PlaceCaret(*pane, module->ProcBodyLine(name, procKind, copy) + 1); });
}

}  // namespace

void RunFormatText(vbide::VBComponents& components, const Scope& scope) {
  TracedProc proc("mFormatText", "RunFormatText");
  ScopeRun run(proc, ProgressWindow, "Format Text", ScopeRun::Procedures::Hidden);
  std::optional<FormatAhead> ahead;
  ScopeWork work;
  work.project = [&](vbide::VBComponent&, vbide::CodeModule* module) {
    if (!ahead) ahead.emplace(run.Components());
    int32_t declarations = 0;
    if (module) WriteComponentBack(proc, *module, declarations, &*ahead);
  };
  work.component = [&](vbide::VBComponent&, vbide::CodeModule* module) {
    FormatComponent(proc, components, module);
  };
  work.method = [&] { FormatMethod(proc, components, scope.name); };
  proc.Run({
      [&] { Init_mRecord_FormatText(); },
      [&] { run.Open(components); },
      [&] { run.Walk(scope, work); },
  });
  run.Close();
}

}  // namespace brevanto::mFormatText
