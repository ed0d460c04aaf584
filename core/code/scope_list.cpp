/*
 * Turns the IDE's active project and code pane into the scope list text, and reads that text back.
 * GetProjectForFormated writes the items and records the caret in the mFormatText globals.
 * SplitScopeList and ScopeListItems feed the items to the combo boxes, and ParseScopeItem turns
 * the chosen item into a Scope.
 */
#include "core/code/scope_list.h"

#include "core/code/mfunctions_code.h"
#include "core/errors/traced.h"
#include "platform/vb/strings.h"
#include "platform/vbide/vbe.h"

namespace brevanto {

std::vector<std::string> SplitScopeList(std::string_view list) {
  return vb::Split(list, "|");
}

vb::Variant ScopeListItems(std::string_view list) {
  const std::vector<std::string> items = SplitScopeList(list);
  if (items.empty()) return {};
  // The bounds run from 0 to count-1, so three items give an array 0..2.
  vb::Array array(0, static_cast<int32_t>(items.size()) - 1);
  for (size_t i = 0; i < items.size(); ++i) array(static_cast<int32_t>(i)) = items[i];
  return vb::Variant(std::move(array));
}

Scope ParseScopeItem(std::string_view item) {
  Scope scope;
  const std::string head = vb::Left(item, 17);
  if (head == kScopeProjectLabel) {
    scope.kind = ScopeKind::Project;
  } else if (head == kScopeComponentLabel) {
    scope.kind = ScopeKind::Component;
  }
  // InStr is 1-based. In "Current Project   [Demo]" (24 characters) the "[" is at 19, so length is
  // 24-19-1=4, and Mid from 20 takes "Demo" without the closing "]".
  const int32_t open = vb::InStr(item, "[");
  const int32_t length = vb::Len(item) - open - 1;
  // An empty item gives Len 0 and InStr 0, so length is -1 and the name stays empty.
  if (length > 0) scope.name = vb::Mid(item, open + 1, length);
  return scope;
}

namespace mFormatText {

std::string CursorProcName;
int32_t CursorProcKind = 0;
int32_t CursorStartLine = 0;

std::string GetProjectForFormated(vbide::VBE& vbe) {
  std::string list;
  std::shared_ptr<vbide::VBProject> project;
  std::shared_ptr<vbide::CodePane> pane;
  std::shared_ptr<vbide::CodeModule> module;
  // Each lambda is one statement of this traced procedure, run in order. The first ends the run
  // when no project is active, so the list stays "" and the caret record untouched.
  TracedProc proc("mFormatText", "GetProjectForFormated");
  proc.Run({
      [&] {
        project = vbe.ActiveVBProject();
        return project ? Flow::Next : Flow::Exit;
      },
      [&] { pane = vbe.ActiveCodePane(); },
      [&] {
        if (!pane) return;
        int32_t startLine = 0, startColumn = 0, endLine = 0, endColumn = 0;
        pane->GetSelection(startLine, startColumn, endLine, endColumn);
        CursorStartLine = startLine;
        module = pane->CodeModule();
        vbide::vbext_ProcKind kind = vbide::vbext_pk_Proc;
        CursorProcName = mFunctions::ProcOfCaretLine(*module, startLine, kind);
      },
      [&] {
        if (!module) return;
        if (!CursorProcName.empty()) {
          list += kScopeMethodLabel;
          list += " [" + CursorProcName + "]|";
        }
        list += kScopeComponentLabel;
        list += " [" + module->Name() + "]|";
      },
      [&] {
        // This is reached only with a name, so a caret outside every procedure leaves the old
        // CursorProcKind. The caret's start line is passed along, and the tests show it telling a
        // Property Get from the Let of the same name.
        if (module && !CursorProcName.empty())
          CursorProcKind = mFunctions::GetProcKind(*module, CursorProcName, CursorStartLine, false);
      },
      [&] {
        // The project item always comes last and has no trailing "|".
        list += kScopeProjectLabel;
        list += " [" + project->Name() + "]";
      },
  });
  return list;
}

}  // namespace mFormatText
}  // namespace brevanto
