#pragma once
// What the code module's text and its procedure index share: names folded and compared as VB
// compares them, the check of a line number, and the walk over logical lines.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/vb/code_reader.h"
#include "platform/vb/error.h"
#include "platform/vb/text.h"

namespace vbide::code_module_words {

inline constexpr std::string_view kSource = "CodeModule";

inline char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string FoldName(std::string_view name) {
  if (!vb::utf8::IsAscii(name)) return vb::FoldCase(name);
  std::string key(name);
  for (auto& c : key) c = LowerAscii(c);
  return key;
}

// FNV-1a over the folded name; an ASCII name folds byte by byte, without a copy.
inline uint32_t FoldedHash(std::string_view name) {
  uint32_t h = 2166136261u;
  auto mix = [&h](char c) { h = (h ^ static_cast<unsigned char>(c)) * 16777619u; };
  if (vb::utf8::IsAscii(name)) {
    for (char c : name) mix(LowerAscii(c));
  } else {
    for (char c : FoldName(name)) mix(c);
  }
  return h;
}

// Names as VB compares them; most names are asked for as they were written.
inline bool SameName(std::string_view a, std::string_view b) {
  return a == b || vb::EqualsNoCase(a, b);
}

inline void CheckLine(int32_t line, int32_t last) {
  if (line < 1 || line > last) vb::Raise(vb::err::kSubscriptOutOfRange, {}, std::string(kSource));
}

// Calls visit(first, last, text) for each logical line of lines [begin, n), with its 0-based
// first and last physical lines: a line continued with " _" is joined with the lines it goes on
// in. Stops when visit returns false.
template <typename Lines, typename Visit>
void ForEachLogicalLine(const Lines& lines, size_t begin, size_t n, std::string& joined,
                        Visit&& visit) {
  for (size_t i = begin; i < n; ++i) {
    const size_t first = i;
    std::string_view text = lines[i].text;
    if (vb::code::IsContinued(text) && i + 1 < n) {
      joined.assign(vb::code::WithoutContinuation(text));
      while (true) {
        std::string_view part = lines[++i].text;
        if (vb::code::IsContinued(part) && i + 1 < n) {
          joined += vb::code::WithoutContinuation(part);
        } else {
          joined += part;
          break;
        }
      }
      text = joined;
    }
    if (!visit(first, i, text)) return;
  }
}

}  // namespace vbide::code_module_words
