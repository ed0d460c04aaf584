#pragma once
// Word tests on the lines of component files, shared by the file reader and the designer block:
// a blank is a space or a tab, and keywords (ASCII, lower case) compare without regard to case.

#include <string_view>

namespace vbide::source_words {

inline bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

inline std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

inline char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// `word` (lower case) at the start of s, followed by a blank or the end.
inline bool StartsWithWord(std::string_view s, std::string_view word) {
  s = Trim(s);
  if (s.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (Lower(s[i]) != word[i]) return false;
  return s.size() == word.size() || IsBlank(s[word.size()]);
}

inline bool EqualsWord(std::string_view s, std::string_view word) {
  s = Trim(s);
  return s.size() == word.size() && StartsWithWord(s, word);
}

}  // namespace vbide::source_words
