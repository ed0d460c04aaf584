#pragma once
// The text of a record pane, a rich-text box that shows a stored text coloured: the box holds
// the text's characters with every line break (CR LF, a lone CR, a lone LF) as CR LF, since it
// holds paragraphs. What is saved or inserted from the box is the stored text wherever the person
// left it as it was, and the box's own text only where the person changed it, so that saving a
// pane unedited changes nothing.

#include <cstdint>
#include <string>
#include <string_view>

namespace brevanto::pane_text {

// The stored text after the person's edits in the box that showed it: the lines the person did
// not change, at the start and at the end, as they are stored (with their own line breaks), and
// the lines between as the box holds them, with CR LF.
std::string Merged(std::string_view stored, std::string_view shown);

// The characters from `start` for `length` of a text as a box that shows it counts them
// (characters, every line break two), taken from the text itself: a line break the part takes
// any character of comes whole, as the text has it.
std::string Part(std::string_view text, int32_t start, int32_t length);

}  // namespace brevanto::pane_text
