#pragma once
// Code text coloured for the preview boxes, as RTF or as the document a box holds: comments
// green, string literals red, keywords blue, in Courier New at 10 points.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/rtf.h"

namespace brevanto::mCodeConverter {

// The RTF document for `code` (lines separated by CR LF), for a box whose font has the
// character set `charset`.
std::string MakeRTF(std::string_view code, int32_t charset);

// The document a box holds for `code` as it stands, coloured like MakeRTF's (comments green,
// string literals red, the keywords of the list blue) but with nothing added, changed or taken
// away: the code's characters, each line break (CR LF, a lone CR or a lone LF) a paragraph of its
// own. For the boxes whose text is saved back as it is shown (forms::RichTextBox::SetDocument):
// the code is read and coloured once, with no RTF between, and its cost grows with its length
// alone.
forms::rtf::Document MakeExactDocument(std::string_view code, int32_t charset);

// The font-name suffix of a character set ("Cyr" for 204, "" for 0 and unknown sets).
std::string CharsetFontSuffix(int32_t charset);

// Builds the keyword list once per process.
void InitConversionTables();
void InitKeywordList();

// The keyword list, in its order (built on first use).
const std::vector<std::string>& KeywordList();

}  // namespace brevanto::mCodeConverter
