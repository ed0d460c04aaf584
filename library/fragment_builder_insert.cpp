// What the Snippet Manager puts into the project: a whole fragment appended to a component, a
// selection inserted at the caret of the active code window, a stored component added as a new
// component.

#include <fmt/format.h>

#include <memory>
#include <string>

#include "core/code/mglobals.h"
#include "core/connect_interface.h"
#include "core/errors/globals.h"
#include "core/errors/traced.h"
#include "library/component_transfer.h"
#include "library/frm_fragment_builder.h"
#include "library/pane_text.h"
#include "platform/forms/msgbox.h"
#include "platform/vb/strings.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/code_pane.h"
#include "platform/vbide/component.h"
#include "platform/vbide/project.h"
#include "platform/vbide/vbe.h"
#include "storage/csql_trees.h"

namespace brevanto {

namespace {

constexpr const char* kObject = "frmFragmentBuilder";

// Statements are put nowhere but in a procedure's body: the person is told why nothing went in,
// and where to put the caret.
constexpr const char* kStatementsOutside =
    "Nothing put in: statements go only into the body of a procedure, and the caret at line {} "
    "of {} stands outside every procedure's body. Put the caret on a line inside a procedure, "
    "then press \"Append Selected\" again.";
constexpr const char* kStatementsAppended =
    "Nothing put in: the snippet holds statements, which go only into the body of a procedure, "
    "and \"Append\" puts a snippet after the last line of {}. Put the caret on a line inside a "
    "procedure, select the statements, then press \"Append Selected\".";

// Lines that would not compile where they go (a declaration without its End, an If without its
// End If, an End Sub alone) are put nowhere: the person is told what is wrong, and what to select.
constexpr const char* kDoesNotCompile =
    "Nothing put in: the selected lines would not compile in {}: {} (line {} of the selection). "
    "Select whole procedures or whole blocks, then press \"Append Selected\" again.";

void Refuse(const std::string& text) {
  forms::MsgBox(text, forms::vbOKOnly + forms::vbExclamation, kAppTitle);
}

// Each procedure, Declare, constant, variable, Enum or Type of the text whose name the module
// uses already is put to the person, as the restoring of a component of a taken name is: on Yes
// it goes in under the first free name, the module's own left as it is; on No nothing goes in
// (false), since a second one of the name would not compile.
bool NamesAgreed(const vbide::CodeModule& module, std::string& text) {
  for (const std::string& name : mGlobals::TakenNames(module, text)) {
    const std::string newName = mGlobals::FreeName(module, text, name);
    if (!mFunctions::AgreesToRename(name, newName)) return false;
    text = mGlobals::RenameDeclared(text, name, newName);
  }
  return true;
}

// The same for names that statements going into the body of the procedure at the caret declare
// with Dim, Static or Const, and that the procedure declares already: a parameter, a local, the
// name a Function gives back its value through.
bool LocalNamesAgreed(vbide::CodeModule& module, int32_t caret, std::string& text) {
  for (const std::string& name : mGlobals::TakenLocalNames(module, caret, text)) {
    const std::string newName = mGlobals::FreeLocalName(module, caret, text, name);
    if (!mFunctions::AgreesToRename(name, newName)) return false;
    text = mGlobals::RenameDeclared(text, name, newName);
  }
  return true;
}

}  // namespace

void frmFragmentBuilder::btmInsert_Click() {
  std::string text;
  bool agreed = true;
  TracedProc proc(kObject, "btmInsert_Click");
  proc.Run({
      [&] { text = pane_text::Merged(mRecord.Text, RicCodeFragmentBuilder.Text()); },
      [&] {
        // Statements alone are refused below, asking nothing.
        const std::shared_ptr<vbide::VBProject> project = VBInstance->ActiveVBProject();
        if (!project || text.empty() || mGlobals::HoldsStatements(text)) return;
        for (const auto& component : project->VBComponents()) {
          if (!vb::EqualsNoCase(component->Name(), ComListObject.Text())) continue;
          if (const auto module = component->CodeModule()) agreed = NamesAgreed(*module, text);
          break;
        }
      },
      [&] {
        if (!agreed || text.empty()) return;
        if (mGlobals::HoldsStatements(text)) {
          Refuse(fmt::format(kStatementsAppended, ComListObject.Text()));
          return;
        }
        // Declarations with the procedures that use them compile only below the declarations.
        const bool declarations =
            mGlobals::DeclaresModuleLevel(text) || mGlobals::DeclaresVariables(text);
        mGlobals::InsertTextActiveVbComponent(
            *VBInstance, ComListObject.Text(), text,
            declarations ? mGlobals::kAfterDeclarations : mGlobals::kAppendAtEnd, "", 1, 0);
      },
      [&] { mConnect->RefreshTreeExplorer(true); },
  });
}

void frmFragmentBuilder::InsertSelection(const char* procName, forms::RichTextBox& box,
                                         const std::string& stored) {
  std::string text;
  TracedProc proc(kObject, procName);
  proc.Run({
      [&] {
        if (box.SelText().empty()) return Flow::Exit;
        // The selected part of the text as it stands, not of its display.
        text =
            pane_text::Part(pane_text::Merged(stored, box.Text()), box.SelStart(), box.SelLength());
        return text.empty() ? Flow::Exit : Flow::Next;
      },
      [&] { InsertSelectedTextInComponent(text); },
      [&] { box.SetFocus(); },
  });
}

void frmFragmentBuilder::btmInsertSelected_Click() {
  InsertSelection("btmInsertSelected_Click", RicCodeObjectFragmentBuilder, mRecord.TextObj);
}

void frmFragmentBuilder::btmInsertSelectedsExample_Click() {
  InsertSelection("btmInsertSelectedsExample_Click", RicCodeFragmentBuilder, mRecord.Text);
}

void frmFragmentBuilder::InsertSelectedTextInComponent(const std::string& text) {
  TracedProc proc(kObject, "InsertSelectedTextInComponent");
  proc.Run({
      [&] {
        std::shared_ptr<vbide::CodePane> pane = VBInstance->ActiveCodePane();
        if (!VBInstance->ActiveVBProject() || !pane) return;
        int32_t startLine = 0, startColumn = 0, endLine = 0, endColumn = 0;
        pane->GetSelection(startLine, startColumn, endLine, endColumn);
        const std::shared_ptr<vbide::CodeModule> module = pane->CodeModule();
        std::string code = text;
        // Statements go in at the caret; whole procedures below the procedure that holds it;
        // declarations, with their procedures, below the declarations. Renaming what the text
        // declares leaves its place as it is: found once, before.
        const bool declarations = mGlobals::DeclaresModuleLevel(code);
        const int32_t place = declarations ? 0 : mGlobals::TextPlace(*module, startLine, code);
        if (place < 0) {
          Refuse(fmt::format(kStatementsOutside, startLine, module->Name()));
          return;
        }
        // What statements declare in a body (Dim, Const) is the procedure's own.
        const bool local = !declarations && !mGlobals::DeclaresProcedure(code) &&
                           mGlobals::BodyPlace(*module, startLine) >= 0;
        if (const auto problem = mGlobals::ShapeProblemOf(code, local)) {
          Refuse(fmt::format(kDoesNotCompile, module->Name(), problem->what, problem->line));
          return;
        }
        if (!(local ? LocalNamesAgreed(*module, startLine, code) : NamesAgreed(*module, code)))
          return;
        if (declarations)
          mGlobals::InsertAfterDeclarations(*module, code);
        else
          module->InsertLines(place, code);
      },
      [&] { mConnect->RefreshTreeExplorer(true); },
  });
}

void frmFragmentBuilder::btmInsertObject_Click() {
  std::string result;
  TracedProc proc(kObject, "btmInsertObject_Click");
  proc.Run({
      [&] {
        const vb::Variant& data = fgTree.RowData(fgTree.Row());
        result = mFunctions::InsertObjectInUserProject(*mSQLTrees, CurrentConnName(), *VBInstance,
                                                       data.IsNumber() ? data.ToLong() : 0, true);
      },
      [&] {
        if (!result.empty()) forms::MsgBox(result, forms::vbCritical, kAppTitle);
      },
      [&] { mConnect->RefreshTreeExplorer(true); },
  });
}

}  // namespace brevanto
