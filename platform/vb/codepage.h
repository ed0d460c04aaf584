#pragma once
// Windows code pages, converted with ICU: the ANSI code page VB6 source files are read and
// written in, and the code page of each Windows character set. Every byte of a single-byte code
// page maps to one code point and back, so a file read and written again is byte-identical (the
// five undefined Windows-1252 bytes map to U+0081, U+008D, U+008F, U+0090 and U+009D, as Windows
// maps them, and so does every byte another single-byte page leaves undefined).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vb {

// A Windows code page by its number. The two named ones are those a VB6 project is read in; any
// other Windows code page (874, 932, 936, 949, 950, 1250-1258, ...) is given by its number.
enum class CodePage : int32_t { Windows1252 = 1252, Windows1251 = 1251 };

// The code page in which VB6 source files are read and written (default Windows-1252).
CodePage DefaultCodePage();
void SetDefaultCodePage(CodePage cp);

// The code page itself when this machine can convert it, else Windows-1252, which every reader
// takes. The conversions below fall back the same way.
CodePage UsableCodePage(CodePage cp);

std::string AnsiToUtf8(std::string_view bytes, CodePage cp = DefaultCodePage());
// Characters that the code page cannot hold become "?", as Windows does.
std::string Utf8ToAnsi(std::string_view text, CodePage cp = DefaultCodePage());
// The same for a text that is not needed afterwards: one in ASCII, the same in every code page,
// is handed back as it is, not copied (a whole source file, as a rule).
std::string AnsiToUtf8(std::string&& bytes, CodePage cp = DefaultCodePage());
std::string Utf8ToAnsi(std::string&& text, CodePage cp = DefaultCodePage());
// A literal is a view.
inline std::string AnsiToUtf8(const char* bytes, CodePage cp = DefaultCodePage()) {
  return AnsiToUtf8(std::string_view(bytes), cp);
}
inline std::string Utf8ToAnsi(const char* text, CodePage cp = DefaultCodePage()) {
  return Utf8ToAnsi(std::string_view(text), cp);
}
// The bytes of one character in the code page; nothing when the page cannot hold it.
std::optional<std::string> CharToAnsi(char32_t c, CodePage cp);

// The code page of a Windows character set (the charset of a font or of RTF's \fcharset):
// Windows-1252 for ANSI (0), DEFAULT (1) and any set not listed.
CodePage CodePageOfCharset(int32_t charset);

}  // namespace vb
