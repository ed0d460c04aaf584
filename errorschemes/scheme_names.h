#pragma once
// The rule for scheme names typed into the scheme editor: blanks around a name do not count, and
// a name may hold no line break or other control character, since a marker line names its
// scheme on one line.

#include <string>
#include <string_view>

namespace brevanto::errorschemes {

// The name without the blanks around it.
std::string CleanSchemeName(std::string_view typed);
// True when the name holds a character below the blank (a line break, a tab) or DEL.
bool HasControlCharacters(std::string_view name);

}  // namespace brevanto::errorschemes
