#pragma once
// mGlobals: the one road by which generated code goes into the user's project, what the tool
// windows learn of the active project's components, the window identifier maker, the help
// launcher, the window-class reader and the two flags the explorer shares with the IDE watchers.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vb/code_shape.h"
#include "platform/win/types.h"

namespace vbide {
class CodeModule;
class VBE;
}  // namespace vbide

namespace brevanto::mGlobals {

// Position codes of InsertTextActiveVbComponent.
inline constexpr int32_t kAppendAtEnd = 1;
inline constexpr int32_t kAfterDeclarations = 2;

// Puts `codeText` into the active project's component of that name (found without regard to
// case), adding a component of `newComponentType` when there is none: it is named after
// `componentName` without its blanks when that name is free, else it keeps the IDE's name.
// Position 1 appends after the last line, 2 inserts after the declarations section (after the
// last statement that stands outside every #If, when an #If is still open where the first
// procedure begins); any other value inserts nothing. The code pane is shown with the caret at
// column 1 of the insertion line plus `caretOffset`. `reserved` is not used. An empty text or no
// active project changes nothing. False when a step of the IDE failed and the text did not go
// in: a component added for it, or one the IDE would not name, is taken away again.
bool InsertTextActiveVbComponent(vbide::VBE& vbInstance, const std::string& componentName,
                                 std::string_view codeText, int32_t positionCode,
                                 const std::string& reserved, int32_t newComponentType,
                                 int32_t caretOffset);
// The line after which position 2 inserts: the last line of the declarations section, or, when
// an #If opened there is still open where the first procedure begins, the last line of the last
// statement before it that stands outside every #If (0 when there is none).
int32_t AfterDeclarationsLine(const vbide::CodeModule& module);

// -- Where code may go --------------------------------------------------------------------

// A procedure's lines from its declaration on (as the IDE's Lines gives them from its body line),
// read for where code may go in it: `head`, the last line of its declaration, with the copies of
// the declaration under #If ... #Else and the #End If that closes them; `end`, the first line of
// its End statement (0 for a procedure written on one line, the count of lines when none ends it).
struct ProcedureShape {
  size_t head = 0;
  size_t end = 0;
};
ProcedureShape ReadProcedureShape(const std::vector<std::string_view>& lines);
// Where a block of statements goes for a caret on lines[caret] of such a procedure: the line it
// goes above, -1 when no place of the body near the caret takes it. Below the declaration, above
// the whole statement of the caret (never between its continued lines), below the first Case line
// for a caret between a Select Case and it (above the Select Case when no Case follows it), never
// below the End line.
int32_t StatementsPlace(const std::vector<std::string_view>& lines, size_t caret);
// The line whole procedures go to below the declarations section: right below it, or, when the
// declarations end inside an #If that holds one of them, below the #End If that closes it (below
// the procedure it stands in, when it closes the copies of a procedure's declaration), so that
// with its condition on no declaration follows them.
int32_t ProceduresAfterDeclarationsLine(vbide::CodeModule& module);
// Puts the text below the declarations section: what it declares at module level where
// AfterDeclarationsLine says, its procedures, with the comments right above the first, where
// ProceduresAfterDeclarationsLine says (one place unless an #If keeps them apart). The line where
// the text's line `offset` (0 its first) now stands.
int32_t InsertAfterDeclarations(vbide::CodeModule& module, std::string_view code,
                                int32_t offset = 0);
// Where whole procedures go for a caret on `line` of the module: below the End line of the
// procedure whose declaration or body holds the caret, where ProceduresAfterDeclarationsLine says
// for a caret in the declarations section, else at the caret, above the whole statement or comment
// that the caret's line continues; never under an #If (below the #End If after a procedure, else
// above the #If or below the #End If, whichever is nearer), never above the line
// ProceduresAfterDeclarationsLine gives.
int32_t ProceduresPlace(vbide::CodeModule& module, int32_t line);

// Whether the code declares a Sub, Function or Property.
bool DeclaresProcedure(std::string_view code);
// Whether the code holds what stands only in a module's declarations section: beside procedures,
// any statement outside them (a Declare, a constant they use); without procedures, a statement
// that no procedure may hold (Private, Public or Global, Declare, Type, Enum, Event, Implements,
// Option, Def...).
bool DeclaresModuleLevel(std::string_view code);
// Whether code that declares neither procedures nor what stands only at module level holds a
// statement that only a procedure's body takes: anything but Dim, Const, comments and directives
// (a line number or a label too).
bool HoldsStatements(std::string_view code);
// Whether such code declares with Dim or Const, which stand in a body and at module level alike,
// and holds no other statement.
bool DeclaresVariables(std::string_view code);
// Where statements go for a caret on `line` of the module: where StatementsPlace says in the body
// of the caret's procedure; -1 with the caret outside every body.
int32_t BodyPlace(vbide::CodeModule& module, int32_t line);
// Where a text of the library goes for a caret on `line` of the module: below the declarations
// section when it holds what stands only there (InsertAfterDeclarations puts such a text in, in
// two parts where an #If keeps its declarations and its procedures apart), where ProceduresPlace
// says when it declares procedures; statements where StatementsPlace says in the body of the
// caret's procedure, and nowhere (-1) with the caret outside every body, where Dim and Const alone
// go below the declarations section; comments at the caret, above the whole statement or comment
// that its line continues.
int32_t TextPlace(vbide::CodeModule& module, int32_t line, std::string_view code);
// The names the code declares at its level (its procedures; outside them its Declares,
// constants, variables, Enums and their members, Types) that the module uses already at its level
// (for its own procedures, its variables, constants, Declares, Enums and their members, Types, the
// controls of its form), so that a second one would be an ambiguous name: a Property Get beside a
// Property Let of the name is none, and the name of a Type meets only those of Types and Enums.
// Each name once, as the code writes it, in the code's order.
std::vector<std::string> TakenNames(const vbide::CodeModule& module, std::string_view code);
// The name followed by 1, 2 ... that is the first neither the module nor the code uses.
std::string FreeName(const vbide::CodeModule& module, std::string_view code, std::string_view name);
// The names that code going into the body of the procedure whose body holds the module's `line`
// declares with Dim, Static or Const and that the procedure declares already in its own scope, so
// that VB would refuse a second one as a duplicate declaration: its parameters, its own name where
// it gives back a value through it (a Function, a Property Get), what its Dim, Static and Const
// declare. Each name once, as the code writes it, in the code's order; none with the line outside
// every body.
std::vector<std::string> TakenLocalNames(vbide::CodeModule& module, int32_t line,
                                         std::string_view code);
// The name followed by 1, 2 ... that is the first neither that procedure, the module nor the code
// uses: a local of the module's name would hide it from the procedure's own code.
std::string FreeLocalName(vbide::CodeModule& module, int32_t line, std::string_view code,
                          std::string_view name);
// The first problem VB6's compiler would find in the code's shape where it goes: as statements of
// a procedure's body (`inBody`), else among a module's declarations and procedures; its lines
// broken where the IDE breaks them (at a lone CR or LF too) and counted from its first. None when
// its shape compiles there.
std::optional<vb::code::ShapeProblem> ShapeProblemOf(std::string_view code, bool inBody);
// The code with what it declares as `name` called `newName` wherever the code names it (its
// declarations, the value a function gives back through its name, its calls and uses; brackets
// and type suffix kept), but not as a member of another object ("fso.FileExists"; a member of an
// Enum of the code is renamed where the Enum qualifies it), a named argument, a label (its line,
// and where GoTo, GoSub, Resume and On ... GoTo go) or, unless the name is of a Type or Enum, a
// type after As or New; strings and comments stay. A Declare renamed keeps the name the library
// knows in an Alias, unless it has one. The lines keep their breaks.
std::string RenameDeclared(std::string_view code, std::string_view name, std::string_view newName);

// The active project's component names joined by "|": mode 1 starts with "All Modules", mode 2
// ends with "New Module". "" without an active project.
std::string GetProjectComponent(vbide::VBE& vbInstance, int32_t listMode);
// The names of the active project's components of that type, joined by "|".
std::string GetProjectComponentType(vbide::VBE& vbInstance, int32_t componentType);
// The component selected in the IDE, "" when none; never reports an error.
std::string SelectedVBComponentName(vbide::VBE& vbInstance);
// True when the active project has a component of that name; never reports an error.
bool CheckComponentName(vbide::VBE& vbInstance, const std::string& componentName);

// A new GUID in its 38-character registry form.
std::string GUIDGen();
// Shows a topic of the help file "Brevantix.CHM" in the add-in's folder.
void RunHelpBrevantmar(const std::string& topic = "Support.htm");
// The class name of a window, "" for a handle that names none.
std::string winClass(win::HWND hwnd);

// The explorer's tool window is showing, so the IDE's changes must be reported to it.
bool gProjectExplorerVisible();
void gProjectExplorerVisible(bool value);
// The explorer's buttons are enabled: it can take a project-change report.
bool gExplorerButtonsEnabled();
void gExplorerButtonsEnabled(bool value);

}  // namespace brevanto::mGlobals
