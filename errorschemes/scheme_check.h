#pragma once
// Whether a scheme's text can compile in the procedures it is inserted into. What the insertion
// writes into a procedure of each kind is read as VB6's compiler reads a module's shape: a block
// that its text opens and does not close ("If" without "End If"), an End or an Exit of another
// kind ("Exit Sub" in a Function's footer, "End Function" inside the footer), a label defined twice
// (in the header and in the footer), a jump to a label that neither block defines, a statement
// that begins as none can ("_Err:" where "{ControlName}" is empty), a line number past the last VB6
// takes. A placeholder misspelt ("{MemberNam}") or written in another case stays in the code as
// it stands. Such a scheme is refused before anything changes, and the message names what is wrong
// and where.

#include <cstdint>
#include <string>
#include <string_view>

#include "errorschemes/scheme_records.h"

namespace brevanto::errorschemes {

// The procedures a scheme's text may read differently in: by the word "{MemberType}" gives and
// the Exit that leaves them, and by the name "{ControlName}" gives, which only the event procedure
// of a control has (an event procedure is a Sub).
enum class SchemeSituation : uint8_t { kSub, kFunction, kProperty, kControlEvent };
inline constexpr SchemeSituation kSchemeSituations[] = {
    SchemeSituation::kSub, SchemeSituation::kFunction, SchemeSituation::kProperty,
    SchemeSituation::kControlEvent};

// The situation of a procedure by its member-type word ("Sub", "Function", "Property") and
// whether it is the event procedure of a control.
SchemeSituation SituationOf(std::string_view memberType, bool controlEvent);

// "" when the scheme's header, footer and error label can compile in a procedure of that
// situation; otherwise the message that names what is wrong, the part of the scheme that holds it
// and the procedures it cannot compile in, and says what to do: correct the scheme, or
// `otherwise` ("choose another ...") when that is not empty.
std::string SchemeFault(const mInsertErrorHandlerCode::ErrorHandlerScheme& scheme,
                        SchemeSituation situation, std::string_view otherwise = {});

}  // namespace brevanto::errorschemes
