#pragma once
// ANSI code pages of VB6 source files, converted with ICU. Every byte of Windows-1252 and
// Windows-1251 maps to one code point and back, so a file read and written again is
// byte-identical (the five undefined Windows-1252 bytes map to U+0081, U+008D, U+008F, U+0090
// and U+009D, as Windows maps them).

#include <string>
#include <string_view>

namespace vb {

enum class CodePage { Windows1252 = 1252, Windows1251 = 1251 };

// The code page in which VB6 source files are read and written (default Windows-1252).
CodePage DefaultCodePage();
void SetDefaultCodePage(CodePage cp);

std::string AnsiToUtf8(std::string_view bytes, CodePage cp = DefaultCodePage());
// Characters that the code page cannot hold become "?", as Windows does.
std::string Utf8ToAnsi(std::string_view text, CodePage cp = DefaultCodePage());

}  // namespace vb
