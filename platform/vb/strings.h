#pragma once
// VB's string functions over UTF-8 text. Positions and lengths count characters (code points),
// not bytes, and start at 1 as in VB.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vb/text.h"

namespace vb {

enum class Compare { Binary = 0, Text = 1 };

inline constexpr std::string_view vbCrLf = "\r\n";
inline constexpr std::string_view vbCr = "\r";
inline constexpr std::string_view vbLf = "\n";
inline constexpr std::string_view vbTab = "\t";

int32_t Len(std::string_view s);
std::string Left(std::string_view s, int32_t length);   // error 5 when length < 0
std::string Right(std::string_view s, int32_t length);  // error 5 when length < 0
std::string Mid(std::string_view s, int32_t start);     // error 5 when start < 1
std::string Mid(std::string_view s, int32_t start, int32_t length);
// InStr([start,] s, find): position of find at or after start, 0 when absent; an empty find
// gives start (when start <= Len + 1). start < 1 raises 5.
int32_t InStr(std::string_view s, std::string_view find, Compare compare = Compare::Binary);
int32_t InStr(int32_t start, std::string_view s, std::string_view find,
              Compare compare = Compare::Binary);
// InStrRev(s, find[, start = -1]): the last occurrence within the first start characters (it
// ends at or before start); -1 is the whole text; 0 or below -1 raises 5.
int32_t InStrRev(std::string_view s, std::string_view find, int32_t start = -1,
                 Compare compare = Compare::Binary);
std::string Trim(std::string_view s);  // blanks only; tabs stay
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);
std::string UCase(std::string_view s);  // Unicode-aware
std::string LCase(std::string_view s);
// Replace(expression, find, replace[, start = 1[, count = -1[, compare]]]): as VB, the result
// starts at position start (the part before it is dropped).
std::string Replace(std::string_view s, std::string_view find, std::string_view replaceWith,
                    int32_t start = 1, int32_t count = -1, Compare compare = Compare::Binary);
// Split(s, delimiter[, limit = -1]): an empty s gives an empty list (VB's UBound -1).
std::vector<std::string> Split(std::string_view s, std::string_view delimiter = " ",
                               int32_t limit = -1, Compare compare = Compare::Binary);
std::string Join(const std::vector<std::string>& parts, std::string_view delimiter = " ");
// StrComp: -1, 0 or 1. Compare::Text here and in every function above follows the case rule of
// platform/vb/text.h; a text-compare match covers whole characters.
int StrComp(std::string_view a, std::string_view b, Compare compare = Compare::Binary);
std::string Space(int32_t count);
std::string String(int32_t count, std::string_view character);  // first character repeated
std::string Chr(int32_t code);                                  // Unicode code point as UTF-8
int32_t Asc(std::string_view s);                                // first code point; 5 if empty
std::string StrReverse(std::string_view s);
// "Like" is not used by the system and is not offered.

// The character at a 1-based position as a string (Mid(s, i, 1)), for loops over characters.
std::vector<std::string> Characters(std::string_view s);

}  // namespace vb
