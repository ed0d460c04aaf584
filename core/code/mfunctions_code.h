#pragma once
// mFunctions, the code-text helpers: which kind of procedure holds a line, the procedures of a
// module with their lines, the controls of a module's designer, the marker lines that name an
// error-handler scheme, continued statements, and the labels the explorer shows. The formatter
// and the error-handler engines call these in their loops over whole projects, so they read the
// module's lines in place and copy no more text than their results hold.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/vb/variant.h"

namespace vbide {
class CodeModule;
class VBProject;
enum vbext_ProcKind : int32_t;
}  // namespace vbide

namespace brevanto::mFunctions {

// Procedure kinds: the IDE's codes 0 to 3, and the event procedure of a control.
inline constexpr int32_t kProcKindProc = 0;
inline constexpr int32_t kProcKindLet = 1;
inline constexpr int32_t kProcKindSet = 2;
inline constexpr int32_t kProcKindGet = 3;
inline constexpr int32_t kProcKindControl = 99;

// The marker line's lead, compared without regard to case on the trimmed line.
inline constexpr std::string_view kErrMarker = "'errMarker: ";

// Columns of the procedure list of AllNameProcedures.
inline constexpr int32_t kColName = 0;
inline constexpr int32_t kColKind = 1;
inline constexpr int32_t kColStartLine = 2;
inline constexpr int32_t kColBodyLine = 3;
inline constexpr int32_t kColCountLines = 4;

// The name of the procedure that holds the caret's line, as the IDE's ProcOfLine gives it, and ""
// on the line after the module's last line break, where the caret may stand and no procedure
// holds it (the line 1 of an empty module is its own).
std::string ProcOfCaretLine(const vbide::CodeModule& module, int32_t line,
                            vbide::vbext_ProcKind& kind);
// Which copy of the procedure of that name and kind holds the line, from 0 in module order: a
// procedure written whole under #If and again under #Else has one for each branch, and the IDE's
// questions without a copy are about the first. -1 when none holds it or there is no such
// procedure.
int32_t CopyHoldingLine(vbide::CodeModule& module, std::string_view procName,
                        vbide::vbext_ProcKind kind, int32_t line);
// The kind of the procedure of that name which holds the line, in any of its copies: 0, then Set,
// Get and Let are tried; with `checkControls` a Sub or Function named after a control of the
// module's designer gives 99. 0 when no kind holds the line.
int32_t GetProcKind(vbide::CodeModule& module, std::string_view procName, int32_t line,
                    bool checkControls);
// The kind, declaration line, line count and start line of the procedure of that name which
// holds the line (kinds tried in the order 0, Set, Let, Get; given the kind the IDE's ProcOfLine
// reported for the line, that kind alone); the outputs stay as they were when none holds it.
void GetProcLines(vbide::CodeModule& module, std::string_view procName, int32_t line, int32_t& kind,
                  int32_t& bodyLine, int32_t& countLines, int32_t& startLine, int32_t likely = -1);
// One procedure of a module as the procedure list gives it.
struct ProcedureRow {
  std::string name;
  int32_t kind = -1;  // 0 to 3, as the IDE codes them
  int32_t startLine = 0;
  int32_t bodyLine = 0;
  int32_t countLines = 0;
};
// One step of the procedure list's walk over a module: from `line` (the line after the
// declarations, or the line where the walk went on after a procedure it listed, which is that
// procedure's start line plus its line count) to the next procedure it lists, which goes into
// `row`; `line` moves on past it. False at the module's end.
bool NextProcedure(vbide::CodeModule& module, int32_t& line, ProcedureRow& row);
// Whether the procedure is an event procedure of one of the controls (an array of names, as
// VBAArrayControlName gives it).
bool IsEventOfControls(std::string_view procName, const vb::Variant& controls);
// The module's procedures in order as a 2-D array (rows from 0; columns name, kind, start line,
// declaration line, line count), or Empty for no module or no procedures. Procedures named after
// a control of the designer, or after `controlName`, get kind 99.
vb::Variant AllNameProcedures(vbide::CodeModule* module, std::string_view controlName);
// Calls each(name, kind) for each procedure of the module that AllNameProcedures lists, with the
// kind the IDE knows it by (an event procedure of a control is a plain procedure to the IDE), for
// as long as `each` answers true.
template <typename Each>
void EachListedProcedure(vbide::CodeModule& module, Each&& each) {
  const vb::Variant list = AllNameProcedures(&module, "");
  if (!list.IsArray()) return;
  const vb::Array& rows = list.GetArray();
  for (int32_t row = rows.LBound(1); row <= rows.UBound(1); ++row) {
    const int32_t listed = rows(row, kColKind).ToLong();
    const auto kind =
        static_cast<vbide::vbext_ProcKind>(listed == kProcKindControl ? kProcKindProc : listed);
    if (!each(rows(row, kColName).ToString(), kind)) return;
  }
}
// The names of the controls of the module's designer, an array from 1; Empty for no module, no
// designer, no controls or any failure while reading.
vb::Variant VBAArrayControlName(vbide::CodeModule* module);

// The reading rule of marker lines: the line trimmed of blanks is a marker when its first 12
// characters equal the marker's lead without regard to case; `scheme` gets the trimmed rest.
bool ReadMarker(std::string_view line, std::string& scheme);
// True when the line directly above `line` is a marker line; `scheme` gets its scheme name.
bool GetKEYDeclare(vbide::CodeModule& module, int32_t line, std::string& scheme);
// The scheme named by a marker on line 1, only when the module has declaration lines.
std::string GetKEYDeclareComponent(vbide::CodeModule& module);

// Continuation lines by the code reader's one rule (vb::code::IsContinued): a line goes on when
// it ends with a blank and "_"; a line that merely ends in "_" (a name, a comment rule "' ___")
// continues nothing.
//
// The text with every continued line joined to the next by the blank before its "_"; the
// joined lines lose their own leading and trailing blanks.
std::string DeleteUnderline(std::string_view text);
// How many lines at the start of the text go on in the next one.
int32_t DopLine(std::string_view text);

// The project's name, with its file name in square brackets once it is saved, and its path.
void ProjectDisplayName(vbide::VBProject* project, std::string& name, std::string& file);
// " [Proc]", " [Let]", " [Set]", " [Get]" or " [Ctl]"; " [Proc]" for any other kind.
std::string_view ProcKindLabel(int32_t kind);

// Options of the settings dialog below "Settings\Marlith\frmSettings".
bool IncludeAutoPosition();
std::string IncludeAuthor();
std::string IncludeDate();

}  // namespace brevanto::mFunctions
