#include "errorschemes/scheme_marker.h"

#include <algorithm>

#include "core/code/mfunctions_code.h"
#include "core/connect_interface.h"
#include "core/errors/traced.h"
#include "errorschemes/scheme_records.h"
#include "platform/vb/error.h"
#include "platform/vbide/vbe.h"

namespace brevanto::errorschemes {

void InsertErrStrInComponent(vbide::VBE* vbe, IConnect* connect, const std::string& sName) {
  std::shared_ptr<vbide::CodePane> pane;
  std::shared_ptr<vbide::CodeModule> module;
  int32_t startLine = 0, startColumn = 0, endLine = 0, endColumn = 0;
  int32_t inserted = 0;  // the line a new marker was inserted as, 0 when none
  const std::string marker = MarkerLine(sName);
  TracedProc proc("Connect", "InsertErrStrInComponent");
  proc.Run({
      [&] { return vbe != nullptr && vbe->ActiveVBProject() ? Flow::Next : Flow::Exit; },
      [&] {
        pane = vbe->ActiveCodePane();
        if (!pane) return;
        // The selection is read before the edit so that it can be shifted afterwards.
        pane->GetSelection(startLine, startColumn, endLine, endColumn);
        module = pane->CodeModule();
        if (!module) vb::Raise(vb::err::kObjectVariableNotSet);
        const int32_t declarations = module->CountOfDeclarationLines();
        const int32_t lines = module->CountOfLines();
        // A caret at or above the last declaration line, or a module with no procedures (an empty
        // one too), gets the module marker.
        if (startLine <= declarations || lines == declarations) {
          // The module's marker is read from line 1 only, so it is written there only.
          if (lines >= 1 && ReadMarkerLine(module->Lines(1, 1))) {
            module->ReplaceLine(1, marker);
          } else {
            module->InsertLines(1, marker);
            inserted = 1;
          }
          return;
        }
        vbide::vbext_ProcKind ideKind = vbide::vbext_pk_Proc;
        const std::string procName = mFunctions::ProcOfCaretLine(*module, startLine, ideKind);
        int32_t body = 0;
        if (!procName.empty()) {
          // Of a procedure written whole under #If and again under #Else, the copy at the caret.
          const auto kind = static_cast<vbide::vbext_ProcKind>(
              mFunctions::GetProcKind(*module, procName, startLine, false));
          const int32_t copy = mFunctions::CopyHoldingLine(*module, procName, kind, startLine);
          body = module->ProcBodyLine(procName, kind, std::max(copy, 0));
        }
        if (body < 1) body = 1;
        if (body > 1 && ReadMarkerLine(module->Lines(body - 1, 1))) {
          module->ReplaceLine(body - 1, marker);
        } else {
          module->InsertLines(body, marker);
          inserted = body;
        }
      },
      [&] {
        if (!pane || inserted == 0) return;
        pane->SetSelection(startLine >= inserted ? startLine + 1 : startLine, startColumn,
                           endLine >= inserted ? endLine + 1 : endLine, endColumn);
      },
      [&] {
        if (connect != nullptr) connect->RefreshTreeExplorer(true);
      },
  });
}

}  // namespace brevanto::errorschemes
