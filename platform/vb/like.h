#pragma once
// VB's Like operator with Option Compare Binary: the text is compared character by character,
// letter case included. In the pattern "?" is any one character, "*" any run of characters
// (none included), "#" one digit, "[list]" one character of the list and "[!list]" one that is
// not in it; a list holds characters and ranges such as "a-z", a "-" first or last stands for
// itself. Every other character stands for itself. A "[" that is never closed raises run-time
// error 93 (Invalid pattern string), as VB does.

#include <string_view>

namespace vb {

bool Like(std::string_view text, std::string_view pattern);

}  // namespace vb
