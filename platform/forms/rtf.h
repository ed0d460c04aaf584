#pragma once
// Reading and writing the Rich Text Format of a rich-text box: the text with its colour runs and
// the font it is set in. The reader takes what a rich-text control or the add-in writes (font
// and colour tables, \cfN, \par, \'hh in the font's code page, \uN, escaped \ { }) and skips
// what it does not show (style sheets, pictures, document information); the writer produces the
// same shape a rich-text control gives for its TextRTF.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vb/codepage.h"
#include "platform/vb/text.h"

namespace forms::rtf {

// The font a rich-text document is set in.
struct DocumentFont {
  std::string name = "MS Sans Serif";
  double size = 8.25;   // points
  int32_t charset = 0;  // Windows character set (0 ANSI, 204 Cyrillic, ...)
  friend bool operator==(const DocumentFont&, const DocumentFont&) = default;
};

// Text as code points, with one colour (0x00BBGGRR) per code point. Paragraphs are separated by
// CR LF.
struct Document {
  std::u32string text;
  std::vector<int32_t> colors;
  DocumentFont font;
};

// True when the text is RTF (begins, after blanks, with "{\rtf").
bool IsRtf(std::string_view text);

// True for a byte that stands for itself in a document's text, as read and as written: printable
// ASCII other than the braces and the backslash, which the format keeps for itself.
constexpr bool IsPlainText(char c) {
  return c >= ' ' && c <= '~' && c != '{' && c != '}' && c != '\\';
}

// Parses RTF. Text that is not RTF is taken as plain text, as a rich-text control does when such
// text is given to its TextRTF; malformed RTF is read as far as it goes and never rejected.
// The final paragraph mark of the document is not part of the text. The font is the one the
// first text is set in, else the document's default font, else `defaultFont`.
Document Parse(std::string_view rtf, const DocumentFont& defaultFont = {});

// Writes the document as RTF: font table with the document font, colour table of the colours
// used (black is the default colour), \cfN runs, \par after every paragraph, \'hh for the
// characters of the font's code page beyond ASCII and \uN for characters outside it.
std::string Write(const Document& doc);

// The head of a document whose body a writer builds itself (the code preview colours its
// keywords with control words of its own): the document's code page and language, the font
// table with the one font, the colour table after its default entry, and the start of the
// first paragraph.
struct Head {
  int32_t codePage = 1252;
  int32_t language = 1033;
  DocumentFont font;
  std::vector<int32_t> colors;  // 0x00BBGGRR
};
std::string WriteHead(const Head& head);

// Appends body text: ASCII as it stands (the writer's own control words included), every other
// character as \uN for readers that know Unicode, followed by its bytes in `codePage` for
// those that do not (\ucN first when there is more than one), or "?" when the page lacks it.
void AppendUnicode(std::string& out, std::string_view utf8, vb::CodePage codePage);

// UTF-8 and code-point conversions used by the rich-text box (see vb::utf32).
inline std::u32string ToU32(std::string_view utf8) {
  return vb::utf32::FromUtf8(utf8);
}
inline std::string ToUtf8(std::u32string_view text) {
  return vb::utf32::ToUtf8(text);
}

}  // namespace forms::rtf
