#pragma once
// UTF-8 stepping shared by the string, collection and code page functions. A malformed byte
// counts as one character of its own, so no input is lost or makes a loop stall.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vb::utf8 {

// True when no byte has the high bit set; pure-ASCII text takes the byte-indexed fast paths.
inline bool IsAscii(std::string_view s) noexcept {
  const char* p = s.data();
  size_t n = s.size();
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    if (word & 0x8080808080808080ull) return false;
  }
  for (; i < n; ++i)
    if (static_cast<unsigned char>(p[i]) & 0x80) return false;
  return true;
}

// Byte length of the character starting at s[pos] (at least 1, never past the end).
inline size_t CharLength(std::string_view s, size_t pos) noexcept {
  unsigned char c = static_cast<unsigned char>(s[pos]);
  if (c < 0x80) return 1;
  size_t need;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 3;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 4;
  } else {
    return 1;
  }
  if (pos + need > s.size()) return 1;
  // Overlong forms and encoded surrogates are malformed too.
  unsigned char c1 = static_cast<unsigned char>(s[pos + 1]);
  if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0) || (c == 0xF0 && c1 < 0x90) ||
      (c == 0xF4 && c1 >= 0x90))
    return 1;
  for (size_t k = 1; k < need; ++k)
    if ((static_cast<unsigned char>(s[pos + k]) & 0xC0) != 0x80) return 1;
  return need;
}

// Decodes the character at s[pos] and advances pos. A malformed byte decodes to U+DC00 plus the
// byte, a code point that well-formed text never yields, so distinct bad bytes stay distinct.
inline char32_t Next(std::string_view s, size_t& pos) noexcept {
  unsigned char c = static_cast<unsigned char>(s[pos]);
  if (c < 0x80) {
    ++pos;
    return c;
  }
  size_t len = CharLength(s, pos);
  char32_t cp;
  switch (len) {
    case 2:
      cp = ((c & 0x1Fu) << 6) | (s[pos + 1] & 0x3Fu);
      break;
    case 3:
      cp = ((c & 0x0Fu) << 12) | ((s[pos + 1] & 0x3Fu) << 6) | (s[pos + 2] & 0x3Fu);
      break;
    case 4:
      cp = ((c & 0x07u) << 18) | ((s[pos + 1] & 0x3Fu) << 12) | ((s[pos + 2] & 0x3Fu) << 6) |
           (s[pos + 3] & 0x3Fu);
      break;
    default:
      cp = 0xDC00 + c;
      break;
  }
  pos += len;
  return cp;
}

inline void Append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Number of characters.
inline size_t Count(std::string_view s) noexcept {
  size_t n = 0;
  size_t pos = 0;
  const size_t size = s.size();
  while (pos < size) {
    // Runs of ASCII go eight bytes at a time.
    if (pos + 8 <= size) {
      uint64_t word;
      std::memcpy(&word, s.data() + pos, 8);
      if (!(word & 0x8080808080808080ull)) {
        pos += 8;
        n += 8;
        continue;
      }
    }
    pos += CharLength(s, pos);
    ++n;
  }
  return n;
}

// Byte offset of the character with 0-based index `index`, s.size() when past the end.
inline size_t Offset(std::string_view s, size_t index) noexcept {
  size_t pos = 0;
  const size_t size = s.size();
  while (index > 0 && pos < size) {
    if (index >= 8 && pos + 8 <= size) {
      uint64_t word;
      std::memcpy(&word, s.data() + pos, 8);
      if (!(word & 0x8080808080808080ull)) {
        pos += 8;
        index -= 8;
        continue;
      }
    }
    pos += CharLength(s, pos);
    --index;
  }
  return pos;
}

}  // namespace vb::utf8
