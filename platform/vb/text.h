#pragma once
// Text as the runtime holds it: UTF-8 in std::string. Stepping through UTF-8 and UTF-16 goes
// through ICU's UTF macros; a byte that is no part of well-formed UTF-8 counts as one character of
// its own, so no input is lost and no loop stalls.
//
// Names are compared without regard to case by one rule, the one VB's text compare and Jet's
// text use: full Unicode case folding ("Straße" equals "STRASSE", "ﬁle" equals "FILE"). Keys of
// collections, registry names and Jet text all follow it; a malformed byte folds to itself.
//
// The code pages and character sets of Windows are in platform/vb/codepage.h.

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vb::utf8 {

// A malformed byte decodes to U+DC00 plus the byte: a code point that well-formed text never
// yields, so distinct bad bytes stay distinct and can be written back as they were.
inline constexpr char32_t kRawByteBase = 0xDC00;

inline bool IsRawByte(char32_t cp) noexcept {
  return cp >= kRawByteBase + 0x80 && cp <= kRawByteBase + 0xFF;
}

// True when no byte has the high bit set; pure-ASCII text takes the byte-indexed fast paths.
inline bool IsAscii(std::string_view s) noexcept {
  const char* p = s.data();
  size_t n = s.size();
  size_t i = 0;
  // Four words at a time: texts are mostly ASCII and long.
  for (; i + 32 <= n; i += 32) {
    uint64_t words[4];
    std::memcpy(words, p + i, 32);
    if ((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ull) return false;
  }
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    if (word & 0x8080808080808080ull) return false;
  }
  for (; i < n; ++i)
    if (static_cast<unsigned char>(p[i]) & 0x80) return false;
  return true;
}

// Decodes the character at s[pos] and advances pos past it.
inline char32_t Next(std::string_view s, size_t& pos) noexcept {
  const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
  size_t i = pos;
  UChar32 c;
  U8_NEXT(bytes, i, s.size(), c);
  if (c < 0) {
    c = static_cast<UChar32>(kRawByteBase + bytes[pos]);
    i = pos + 1;
  }
  pos = i;
  return static_cast<char32_t>(c);
}

// Byte length of the character starting at s[pos] (at least 1, never past the end).
inline size_t CharLength(std::string_view s, size_t pos) noexcept {
  if (static_cast<unsigned char>(s[pos]) < 0x80) return 1;
  size_t end = pos;
  Next(s, end);
  return end - pos;
}

// Well-formed UTF-8: no malformed byte, no overlong form, no surrogate, nothing above U+10FFFF.
inline bool IsValid(std::string_view s) noexcept {
  const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
  size_t i = 0;
  while (i < s.size()) {
    UChar32 c;
    U8_NEXT(bytes, i, s.size(), c);
    if (c < 0) return false;
  }
  return true;
}

inline void Append(std::string& out, char32_t cp) {
  uint8_t buffer[U8_MAX_LENGTH];
  size_t length = 0;
  U8_APPEND_UNSAFE(buffer, length, cp);
  out.append(reinterpret_cast<const char*>(buffer), length);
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

namespace vb::utf16 {

// A character above U+FFFF takes a surrogate pair.
inline void Append(std::u16string& out, char32_t cp) {
  if (cp <= 0xFFFF) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    out.push_back(static_cast<char16_t>(U16_LEAD(cp)));
    out.push_back(static_cast<char16_t>(U16_TRAIL(cp)));
  }
}

// Decodes the character at s[pos] and advances pos past it; a surrogate without its partner
// decodes to itself.
inline char32_t Next(std::u16string_view s, size_t& pos) noexcept {
  UChar32 c;
  U16_NEXT(s.data(), pos, s.size(), c);
  return static_cast<char32_t>(c);
}

inline bool IsLead(char32_t unit) noexcept {
  return U_IS_LEAD(unit);
}
inline bool IsTrail(char32_t unit) noexcept {
  return U_IS_TRAIL(unit);
}
// The character of a surrogate pair.
inline char32_t Combine(char32_t lead, char32_t trail) noexcept {
  return static_cast<char32_t>(U16_GET_SUPPLEMENTARY(lead, trail));
}

std::u16string FromUtf8(std::string_view text);
std::string ToUtf8(std::u16string_view text);

}  // namespace vb::utf16

namespace vb::utf32 {

// A malformed byte becomes U+DC00 plus the byte, and goes back as the byte.
std::u32string FromUtf8(std::string_view text);
std::string ToUtf8(std::u32string_view text);

}  // namespace vb::utf32

namespace vb {

// The letters A-Z and a-z alone, for texts whose case rule is ASCII's (file extensions, format
// patterns, keywords); every other byte is itself.
constexpr char AsciiLower(char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
constexpr char AsciiUpper(char c) noexcept {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// The folded form of a text under the case rule; two texts are equal without regard to case
// exactly when their folded forms are equal.
std::string FoldCase(std::string_view s);
// Appends the folded form of the character at s[pos] and advances pos past it.
void AppendFolded(std::string& out, std::string_view s, size_t& pos);
bool EqualsNoCase(std::string_view a, std::string_view b);
// A hash that agrees with EqualsNoCase: equal without regard to case, equal hash.
size_t HashNoCase(std::string_view s);
// -1, 0 or 1: the folded forms in code point order.
int CompareNoCase(std::string_view a, std::string_view b);

}  // namespace vb
