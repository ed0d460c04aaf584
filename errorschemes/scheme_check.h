#pragma once
// Whether a scheme's text can compile in the procedures it is inserted into: a placeholder
// misspelt ("{MemberNam}") or written in another case stays in the code as it stands, and a jump
// to a label that neither block defines finds no label. Such a scheme is refused before anything
// changes, and the message names what is wrong and where.

#include <string>
#include <string_view>

#include "errorschemes/scheme_records.h"

namespace brevanto::errorschemes {

// "" when the scheme's header, footer and error label can compile; otherwise the message that
// names the placeholder or the label and the part of the scheme that holds it, and says what to
// do: correct the scheme, or `otherwise` ("choose another ...") when that is not empty.
std::string SchemeFault(const mInsertErrorHandlerCode::ErrorHandlerScheme& scheme,
                        std::string_view otherwise = {});

}  // namespace brevanto::errorschemes
