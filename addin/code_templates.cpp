// The code templates put at the caret of the active code pane.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "addin/connect.h"
#include "core/code/mfunctions_code.h"
#include "core/errors/traced.h"
#include "platform/vb/code_reader.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/code_pane.h"
#include "platform/vbide/vbe.h"

namespace brevanto {

namespace {

namespace code = vb::code;

// The logical line that starts at lines[first]: its last physical line and its text joined as the
// compiler reads it (a continued line without its "_", the next one without its leading blanks).
struct Logical {
  size_t last = 0;
  std::string text;
};

Logical ReadLogical(const std::vector<std::string_view>& lines, size_t first) {
  Logical logical{first, {}};
  for (size_t i = first; i < lines.size(); ++i) {
    logical.last = i;
    logical.text += logical.text.empty() ? lines[i] : code::TrimLeft(lines[i]);
    if (!code::IsContinued(lines[i])) break;
    logical.text.assign(code::WithoutContinuation(logical.text));
  }
  return logical;
}

// The statements of a logical line, its line number and comment left out.
std::vector<std::string_view> StatementsOf(const std::string& text) {
  std::vector<std::string_view> statements;
  code::ForEachStatement(code::ReadLineStart(text).statement,
                         [&](std::string_view statement) { statements.push_back(statement); });
  return statements;
}

// Whether the statement begins with the two words.
bool Begins(std::string_view statement, std::string_view first, std::string_view second) {
  size_t end = 0;
  while (end < statement.size() && code::IsNameChar(statement[end])) ++end;
  if (!code::IsKeyword(statement.substr(0, end), first)) return false;
  if (second.empty()) return end == statement.size() || !code::IsNameChar(statement[end]);
  std::string_view rest = code::TrimLeft(statement.substr(end));
  if (rest.size() == statement.size() - end) return false;
  end = 0;
  while (end < rest.size() && code::IsNameChar(rest[end])) ++end;
  return code::IsKeyword(rest.substr(0, end), second);
}

// Where a template goes in the procedure whose lines, from its declaration on, are `lines`, for
// a caret on lines[caret]: the index of the line the block goes above, -1 when the caret is in
// no place of the body that takes a block of statements.
int32_t TemplatePlace(const std::vector<std::string_view>& lines, size_t caret) {
  const size_t n = lines.size();
  if (caret >= n) return -1;
  // The first physical line of each logical line.
  std::vector<size_t> first(n, 0);
  for (size_t i = 1; i < n; ++i) first[i] = code::IsContinued(lines[i - 1]) ? first[i - 1] : i;

  // The head: the declaration, and the copies of it under #If ... #Else with the directives
  // between them, up to the #End If that closes them.
  size_t head = ReadLogical(lines, 0).last;
  const bool oneLine = code::EndsProcedure(ReadLogical(lines, 0).text);
  for (size_t at = head + 1; at < n && !oneLine;) {
    const Logical logical = ReadLogical(lines, at);
    at = logical.last + 1;
    const std::string_view statement = code::Trim(code::CodePart(logical.text));
    if (statement.empty()) continue;
    const code::Directive directive = code::ReadDirective(statement);
    code::ProcDeclaration declaration;
    if (directive == code::Directive::Else || directive == code::Directive::ElseIf ||
        directive == code::Directive::EndIf || code::ReadProcDeclaration(statement, declaration)) {
      head = logical.last;
      continue;
    }
    break;
  }

  // The End line: the lines after it belong to no procedure's body.
  size_t end = n;
  if (oneLine) {
    end = 0;
  } else {
    for (size_t at = head + 1; at < n;) {
      const Logical logical = ReadLogical(lines, at);
      if (code::EndsProcedure(logical.text)) {
        end = at;
        break;
      }
      at = logical.last + 1;
    }
  }

  // Above the whole logical line of the caret, below the head.
  size_t at = std::max(first[caret], head + 1);
  if (at > end || at >= n) return -1;

  // Between a Select Case and its first Case no statement may stand: the block goes below the
  // Case line, into its branch; with no Case to follow, nowhere.
  std::string previous;
  for (size_t i = at; i > 0;) {
    const Logical logical = ReadLogical(lines, first[i - 1]);
    i = first[i - 1];
    if (code::Trim(code::CodePart(logical.text)).empty()) continue;
    previous = logical.text;
    break;
  }
  const std::vector<std::string_view> before = StatementsOf(previous);
  if (!before.empty() && Begins(before.back(), "Select", "Case")) {
    size_t below = n;
    for (size_t i = at; i < n && i < end;) {
      const Logical logical = ReadLogical(lines, i);
      const std::vector<std::string_view> statements = StatementsOf(logical.text);
      i = logical.last + 1;
      if (statements.empty()) continue;
      if (Begins(statements.front(), "Case", "")) below = i;
      break;
    }
    if (below > end || below >= n) return -1;
    at = below;
  }
  return static_cast<int32_t>(at);
}

}  // namespace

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
        procName = module->ProcOfLine(line, kind);
      },
      [&] {
        if (procName.empty()) return;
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
        if (!(line > declarations && line > bodyLine && bodyLine > 0)) return Flow::Exit;
        return Flow::Next;
      },
      // Where in the body the block compiles: below the whole declaration, above the whole
      // statement of the caret, never between Select Case and its first Case, never after End.
      [&] {
        const std::string text = module->Lines(bodyLine, countLines - (bodyLine - startLine));
        std::vector<std::string_view> lines;
        vb::code::SplitLines(text, lines);
        const int32_t place = TemplatePlace(lines, static_cast<size_t>(line - bodyLine));
        if (place < 0) return Flow::Exit;
        at = bodyLine + place;
        return Flow::Next;
      },
      [&] { module->InsertLines(at, ReturnInsertStr(pArray, column)); },
      [&] {
        int32_t selected = at + pAddStartLine;
        pane->SetSelection(selected, column + pAddStartColumn, selected,
                           column + pAddStartColumn + pAddEndColumn);
      },
  });
  RefreshTreeExplorer(false);
}

}  // namespace brevanto
