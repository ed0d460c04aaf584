// The code templates put at the caret of the active code pane.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "addin/connect.h"
#include "core/code/mfunctions_code.h"
#include "core/code/mglobals.h"
#include "core/errors/traced.h"
#include "platform/vb/code_reader.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/code_pane.h"
#include "platform/vbide/vbe.h"

namespace brevanto {

const std::vector<CodeTemplate>& CodeTemplates() {
  static const std::vector<CodeTemplate> templates = {
      {Cmd::MenuComBarIf, {"If Condition Then"}, 4, 0, 9},
      {Cmd::MenuComBarIfElse, {"If Condition Then", "", "Else", "", "End If"}, 4, 0, 9},
      {Cmd::MenuComBarIfElseIf,
       {"If Condition Then", "", "ElseIf Condition Then", "", "End If"},
       4,
       0,
       9},
      {Cmd::MenuComBarIfElseIfElse,
       {"If Condition Then", "", "ElseIf Condition Then", "", "Else", "", "End If"},
       4,
       0,
       9},
      {Cmd::MenuComBarSelect,
       {"Select Case testexpression", "", "Case ?", "", "Case Else", "", "End Select"},
       13,
       0,
       14},
      {Cmd::MenuComBarWith, {"With object", "", "End With"}, 6, 0, 6},
      {Cmd::MenuComBarFor, {"For counter = start_ To end_", "", "Next"}, 5, 0, 16},
      {Cmd::MenuComBarForEach, {"For Each element In", "", "Next"}, 10, 0, 7},
      {Cmd::MenuComBarDoLoopUntil, {"Do", "", "", "Loop Until Condition"}, 12, 3, 9},
      {Cmd::MenuComBarDoLoopWhile, {"Do", "", "", "Loop While Condition"}, 12, 3, 9},
      {Cmd::MenuComBarDoWhileLoop, {"Do While Condition", "", "", "Loop"}, 10, 0, 9},
      {Cmd::MenuComBarDoUntilLoop, {"Do Until Condition", "", "", "Loop"}, 10, 0, 9},
      {Cmd::MenuComBarDoLoop, {"Do", "", "", "Loop"}, 1, 1, 1},
      {Cmd::MenuComBarOnErr0, {"On Error GoTo 0"}, 15, 0, 1},
      {Cmd::MenuComBarOnErrResumeNext, {"On Error Resume Next"}, 1, 0, 0},
      {Cmd::MenuComBarOnErrLabel, {"On Error Goto Label"}, 15, 0, 5},
  };
  return templates;
}

// Each line, empty ones too, gets the blanks in front and CRLF after it, the last line included,
// so the block ends on a line break and the statement it is inserted above moves down whole; a
// negative indent counts as none, and an empty list gives an empty string.
std::string ReturnInsertStr(const std::vector<std::string>& lines, int32_t indent) {
  std::string text;
  const std::string blanks(static_cast<size_t>(std::max(indent, 0)), ' ');
  for (const std::string& line : lines) {
    text += blanks;
    text += line;
    text += "\r\n";
  }
  return text;
}

void Connect::InsertTextInComponent(const std::vector<std::string>& pArray, int32_t pAddStartColumn,
                                    int32_t pAddStartLine, int32_t pAddEndColumn) {
  TracedProc proc("Connect", "InsertTextInComponent");
  std::shared_ptr<vbide::CodePane> pane;
  std::shared_ptr<vbide::CodeModule> module;
  int32_t line = 0, column = 0, endLine = 0, endColumn = 0;
  int32_t declarations = 0, bodyLine = 0, countLines = 0, startLine = 0;
  std::string procName;
  int32_t at = 0;
  proc.Run({
      [&] {
        // Without an active project or code pane nothing is inserted; the refresh after the steps
        // still runs.
        if (!mVBInstance || !mVBInstance->ActiveVBProject()) return Flow::Exit;
        pane = mVBInstance->ActiveCodePane();
        return pane ? Flow::Next : Flow::Exit;
      },
      // Only the start of a selection counts.
      [&] { pane->GetSelection(line, column, endLine, endColumn); },
      [&] { module = pane->CodeModule(); },
      [&] { declarations = module->CountOfDeclarationLines(); },
      [&] {
        vbide::vbext_ProcKind kind = vbide::vbext_pk_Proc;
        procName = mFunctions::ProcOfCaretLine(*module, line, kind);
      },
      [&] {
        if (procName.empty()) return;
        // The kind is kept on the connection as CursorProcKind and read back from there for the
        // line lookups that follow.
        CursorProcKind(mFunctions::GetProcKind(*module, procName, line, false));
        auto kind = static_cast<vbide::vbext_ProcKind>(CursorProcKind());
        // A procedure written whole under #If and again under #Else: the copy of the caret.
        const int32_t copy =
            std::max(mFunctions::CopyHoldingLine(*module, procName, kind, line), 0);
        bodyLine = module->ProcBodyLine(procName, kind, copy);
        countLines = module->ProcCountLines(procName, kind, copy);
        startLine = module->ProcStartLine(procName, kind, copy);
      },
      [&] {
        // When procName was empty, bodyLine is still 0 and this exits: the caret must lie inside a
        // procedure, below the module's declarations and below the procedure's declaration line.
        if (!(line > declarations && line > bodyLine && bodyLine > 0)) return Flow::Exit;
        return Flow::Next;
      },
      // Where in the body the block compiles: below the whole declaration, above the whole
      // statement of the caret, never between Select Case and its first Case, never after End.
      [&] {
        const std::string text = module->Lines(bodyLine, countLines - (bodyLine - startLine));
        std::vector<std::string_view> lines;
        vb::code::SplitLines(text, lines);
        const int32_t place =
            mGlobals::StatementsPlace(lines, static_cast<size_t>(line - bodyLine));
        // A negative place means no spot in the body takes a statement here, and nothing is
        // inserted.
        if (place < 0) return Flow::Exit;
        at = bodyLine + place;
        return Flow::Next;
      },
      [&] { module->InsertLines(at, ReturnInsertStr(pArray, column)); },
      [&] {
        // The caret column is both the indent and the base of the selection: at column 5 the block
        // gets five blanks, "If" starts at column 6, and the If row selects columns 9 to 18 of the
        // first inserted line, which is "Condition".
        int32_t selected = at + pAddStartLine;
        pane->SetSelection(selected, column + pAddStartColumn, selected,
                           column + pAddStartColumn + pAddEndColumn);
      },
  });
  // Runs also when a step above exited. With false, the timer it arms only lets pending messages
  // run and sends no caret nudge, unless a later call sets the flag to true before the timer
  // fires.
  RefreshTreeExplorer(false);
}

}  // namespace brevanto
