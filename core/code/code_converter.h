#pragma once
// Code text to coloured RTF for the preview boxes: comments green, string literals red,
// keywords blue, in Courier New at 10 points.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto::mCodeConverter {

// The RTF document for `code` (lines separated by CR LF), for a box whose font has the
// character set `charset`.
std::string MakeRTF(std::string_view code, int32_t charset);

// The RTF document for `code` as it stands, coloured like MakeRTF's (comments green, string
// literals red, the keywords of the list blue) but with nothing added, changed or taken away:
// a box that loads it holds the code's characters, each line break (CR LF, a lone CR or a lone
// LF) a paragraph of its own. For the boxes whose text is saved back as it is shown; its cost
// grows with the code's length alone.
std::string MakeExactRTF(std::string_view code, int32_t charset);

// The font-name suffix of a character set ("Cyr" for 204, "" for 0 and unknown sets).
std::string CharsetFontSuffix(int32_t charset);

// Builds the keyword list once per process.
void InitConversionTables();
void InitKeywordList();

// The keyword list, in its order (built on first use).
const std::vector<std::string>& KeywordList();

}  // namespace brevanto::mCodeConverter
