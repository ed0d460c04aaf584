#pragma once
// The insertion engine: rewrites the text of one procedure, from its declaration line to its
// End line, with one error-handler scheme. It takes out what an earlier insertion left, numbers
// the statement lines, pads the lines that get no number so that the code stays aligned,
// rewrites "On Error GoTo 0" into a jump to the scheme's error label, appends the header block
// after the declaration and puts the footer block in front of the End line. Text only.

#include <cstdint>
#include <string>
#include <string_view>

#include "errorschemes/removal_engine.h"
#include "errorschemes/scheme_records.h"

namespace brevanto::errorschemes {

// The values of "{ProjectName}", "{ComponentName}", "{MemberName}" and "{ControlName}" for one
// procedure: the control's name for the event procedure of a control, "" for any other.
struct SchemeKeys {
  std::string_view projectName;
  std::string_view componentName;
  std::string_view memberName;
  std::string_view controlName = {};
};

struct InsertedText {
  EngineStatus status = EngineStatus::NoLines;
  std::string text;        // the new procedure text, when Rewritten
  std::string memberType;  // "Sub", "Function", "Property" or ""
  // What the run's message names: the name the procedure already defines (LabelTaken), the
  // procedure called that reads its line numbers (CalleeReadsErl); "" otherwise.
  std::string detail;
};

// Rewrites a procedure with a scheme; without a scheme (a name that is not cached) the
// procedure is only cleaned: blocks, numbers and blank lines go and the body moves left.
// Giving a procedure the same scheme again changes nothing more. The header follows the
// declaration (below the #End If that closes its copies under #If), the footer precedes the End
// line; where either cannot go safely, where the blocks would define a label of the procedure's
// own a second time, a line would grow past 1,023 characters, a statement would need a line number
// past 65,529 (the last VB6 takes), or the procedure's own code jumps to a label of the old blocks
// that the scheme's do not define, the procedure stays as it is and the status says why. "On
// Error GoTo 0" is rewritten in statements only. Line numbers never repeat within the procedure,
// never fall below 0, and skip the numbers that the procedure's own jumps keep. A procedure whose
// own line numbers Erl answers, in its own code or in one of `readers` that it calls, stays as it
// is, as for the removal; so does, with a scheme, one whose Erl answers its callers' numbers,
// which the On Error of a handler would clear.
InsertedText InsertScheme(std::string_view text,
                          const mInsertErrorHandlerCode::ErrorHandlerScheme* scheme,
                          const SchemeKeys& keys, const ErlReaders* readers = nullptr);

}  // namespace brevanto::errorschemes

namespace brevanto::mInsertErrorHandlerCode {

// The class of one line (0 declaration, 1 End line, 2 label, 4 padded, 5 numbered); it may
// change `AfterSelectCase`.
int32_t ReturnTypeProcessing(std::string_view line);

// The insertion engine as the runs call it: the scheme by name from the cache, the names from
// `KeyProjectName`, `KeyComponentName`, `KeyMemberName` and `KeyControlName`; sets
// `KeyMemberType`. Reports a failure to the error service; after an abandon nothing is to be
// written back.
errorschemes::InsertedText WorkTextComponentMember(
    std::string_view text, std::string_view schemeName,
    const errorschemes::ErlReaders* readers = nullptr);

}  // namespace brevanto::mInsertErrorHandlerCode
