#pragma once
// The removal engine: takes the text of one procedure, from its declaration line to its End
// line, and strips what an insertion put there: the header and footer blocks, the line numbers
// and the rewritten error label. It also drops every blank line and shifts the body to the left
// by its common indentation. Text only; reading and writing the code module is the run's job.

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "errorschemes/code_lines.h"

namespace brevanto::errorschemes {

// What an engine made of one procedure.
enum class EngineStatus {
  Rewritten,  // the new text (or lines) stand in the result
  NoLines,    // no line remains: nothing is to be written back
  // The procedure stays as it is, and the run names it:
  BlockNotClosed,         // a header or footer block is not closed before the End line
  BlockNotOpened,         // a header or footer block has its closing line without its opening one
  LabelTaken,             // the procedure defines a label (or number) that the blocks define
  DeclarationsNotClosed,  // copies of the declaration under #If run into the body, or a
                          // declaration stands in the body
  NoEndLine,              // no line of the procedure begins with its End statement
  NoDeclaration,          // the text does not begin with a declaration
  LineTooLong,            // a line would grow past the 1,023 characters the IDE holds
  ReadsErl,         // its own code reads Erl, which answers its own line numbers: they must stay
  OneLine,          // the whole procedure stands on one line: there is no place for a block (an
                    // insertion names it; a removal has nothing to take from it)
  CalleeReadsErl,   // it calls a procedure that reads Erl before any On Error of its own, which
                    // answers the caller's line numbers: they must stay
  ReadsCallersErl,  // its own code reads Erl, or calls a procedure that reads its callers' Erl,
                    // before any On Error of its own: Erl there answers its callers' line
                    // numbers, which the On Error of a handler would clear (an insertion names
                    // it; a removal takes out what it holds)
  UnknownScheme,    // its marker names a scheme that the scheme table does not hold (a run's
                    // status, not an engine's)
  SchemeCannotCompile,  // its marker names a scheme whose text cannot compile (a run's status)
  JumpsIntoBlock,    // code of its own jumps to a label (or line number) that only a block defines,
                     // which goes with the block
  NumbersPastLimit,  // a statement would need a line number past 65,529, the last VB6 takes
  ModuleMarkerKept,  // a module's marker chose its scheme over the default one of a project run
                     // (a run's note of a module, not an engine's status)
};

// The procedures of the project that read Erl before any On Error of their own, in their own code
// or in a procedure of these that they call, to any depth: Erl there answers the line number of
// the caller's error, so a procedure that calls one keeps its own line numbers. The run knows the
// project and the module whose procedure is under way.
class ErlReaders {
 public:
  virtual ~ErlReaders() = default;
  // Whether the project has any; asked before the first name of a procedure.
  virtual bool Any() const = 0;
  // The procedure that a use of `name` after `qualifier` and a dot ("" for none) reaches, named
  // "Module.Name", when it is one of them; "" otherwise. An assignment reaches a Property Let or
  // Set of the name, any other use its Sub, Function or Property Get.
  virtual std::string_view Reached(std::string_view qualifier, std::string_view name,
                                   NameUse use) const = 0;
};

// What a procedure's text tells those who call it.
struct ErlHelperText {
  bool readsCallersErl = false;  // its code reads Erl before any On Error of its own
  bool isPrivate = false;        // declared Private
};
// Blocks of an insertion are the scheme's: Erl or On Error in them is not the procedure's own. An
// On Error of the procedure's own clears what Erl answers for the code after it: its first one, in
// the order the code is written, ends what the procedure reads of its callers' Erl.
// It may be called while an engine works (an ErlReaders that reads the project when first asked).
ErlHelperText ReadErlHelper(std::string_view text);

// Calls used(qualifier, name) for every name the body of a procedure uses in its own code (the
// blocks of an insertion are the scheme's) before its first On Error statement, which clears what
// Erl answers before anything the procedure calls after it could read it; as ForEachUsedName gives
// them, until it returns true. `isPrivate` tells whether the procedure is declared Private. Like
// ReadErlHelper, it may be called while an engine works.
void ForEachCallBeforeOnError(
    std::string_view text,
    const std::function<bool(std::string_view, std::string_view, NameUse)>& used,
    bool* isPrivate = nullptr);
// The procedure of `readers` that a procedure calls before any On Error of its own: Erl there
// still answers the line numbers of the procedure's callers, so that it reads them too. "" when it
// calls none so.
std::string PassesErlTo(std::string_view text, const ErlReaders& readers);

// The removal's result as views into the procedure text or into `changed`, for the insertion
// engine, which goes on working with the lines at once.
struct RemovalViews {
  EngineStatus status = EngineStatus::NoLines;
  std::vector<std::string_view> lines;
  std::deque<std::string> changed;  // the lines that had to be rewritten
  // The line numbers that statements outside the blocks jump to, without leading zeros,
  // sorted.
  std::vector<std::string> targets;
  std::string detail;  // what the run's message names, as RemovedLines::detail
  // The labels and line numbers that only the blocks define, which code of the procedure's own
  // jumps to, as the jumps write them: the status is then JumpsIntoBlock, and the lines are
  // given all the same, for an insertion whose blocks may define them again.
  std::vector<std::string> jumpedIntoBlocks;
  // The frame of `lines` as ReadProcedure reads it, when the removal could tell it from the
  // text's own: when it left out blank lines only and took nothing but leading blanks off the
  // others, neither of which a frame depends on.
  bool framed = false;
  ProcedureShape shape;
};

// Strips blocks, numbers and blank lines. A block whose closing line stands without its opening
// one leaves the procedure as it is (BlockNotOpened), as one that is not closed does. A procedure
// without blocks whose line numbers Erl
// answers stays as it is: its own code reads Erl (ReadsErl), or it calls one of `readers`
// (CalleeReadsErl); numbers that came with the blocks are the scheme's. With a label, every
// "On Error GoTo <label>" in a statement becomes "On Error GoTo 0" unless the procedure still
// defines that label itself. A line number that a statement of the procedure jumps to stays, and
// so does a bare number and the number at the start of a continued statement's line. The
// declarations, the End line and the continuation lines of a comment stay as they stand. After
// the removal no "On Error GoTo" names a label that the procedure defined before and defines no
// longer.
void RemoveSchemeLines(std::string_view text, std::string_view label, RemovalViews& out,
                       const ErlReaders* readers = nullptr);
// The thread's own RemovalViews for the engines, which run once per procedure of a project: its
// lists keep their storage from one procedure to the next. The engines never nest.
RemovalViews& ThreadRemovalViews();

struct RemovedLines {
  EngineStatus status = EngineStatus::NoLines;
  std::vector<std::string> lines;  // from 0, when Rewritten
  // What the run's message names: the procedure called that reads the line numbers
  // (CalleeReadsErl), the label jumped to (JumpsIntoBlock), the closing line (BlockNotOpened).
  std::string detail;
};
RemovedLines RemoveScheme(std::string_view text, std::string_view label,
                          const ErlReaders* readers = nullptr);

// The lines (strings or views) joined with CR LF: the text the remove run writes back.
template <typename Lines = std::vector<std::string>>
std::string JoinLines(const Lines& lines) {
  size_t size = 0;
  for (const auto& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  bool first = true;
  for (const auto& line : lines) {
    if (!first) text.append("\r\n");
    text.append(line);
    first = false;
  }
  return text;
}

// What the remove run writes back: the remaining lines joined with CR LF, when Rewritten.
struct RemovedText {
  EngineStatus status = EngineStatus::NoLines;
  std::string text;
  // What the run's message names, as RemovedLines::detail.
  std::string detail;
};

// The message a run shows for a procedure that an engine left unchanged; `detail` is the name
// that the procedure already defines (LabelTaken), the procedure it calls that reads its line
// numbers (CalleeReadsErl) or that reads its callers' (ReadsCallersErl, when the procedure reads
// them through that one, not in its own code), the scheme its marker names (UnknownScheme,
// SchemeCannotCompile), the label it jumps to (JumpsIntoBlock) or the closing line of a block
// (BlockNotOpened). "" for a status that names nothing.
std::string UnchangedMessage(EngineStatus status, std::string_view componentName,
                             std::string_view memberName, std::string_view detail);
// The line that counts the procedures left unchanged for that reason beyond those a message
// names ("1 more procedure was left unchanged because it ...").
std::string MoreUnchangedMessage(EngineStatus status, size_t count);

}  // namespace brevanto::errorschemes

namespace brevanto::mInsertErrorHandlerCode {

// The removal engine as the runs call it, reporting to the error service. Returns the
// remaining lines joined; no text (NoLines) when none remains.
errorschemes::RemovedText RemoveErrorHandlerScheme(
    std::string_view text, std::string_view label,
    const errorschemes::ErlReaders* readers = nullptr);

}  // namespace brevanto::mInsertErrorHandlerCode
