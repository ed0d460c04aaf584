#include "platform/vb/text.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>

namespace vb {

namespace utf16 {

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) Append(out, utf8::Next(text, pos));
  return out;
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    char32_t c = Next(text, pos);
    if (utf8::IsRawByte(c)) {
      out.push_back(static_cast<char>(c - utf8::kRawByteBase));
    } else {
      utf8::Append(out, c);
    }
  }
  return out;
}

}  // namespace utf16

namespace utf32 {

std::u32string FromUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) out.push_back(utf8::Next(text, pos));
  return out;
}

std::string ToUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (utf8::IsRawByte(c)) {
      out.push_back(static_cast<char>(c - utf8::kRawByteBase));
    } else {
      utf8::Append(out, c);
    }
  }
  return out;
}

}  // namespace utf32

void AppendFolded(std::string& out, std::string_view s, size_t& pos) {
  const size_t start = pos;
  const char32_t cp = utf8::Next(s, pos);
  if (cp < 0x80) {
    out.push_back(AsciiLower(static_cast<char>(cp)));
    return;
  }
  if (utf8::IsRawByte(cp)) {
    out.push_back(s[start]);
    return;
  }
  // Full folding: one character may fold to several ("ß" to "ss").
  UChar in[2];
  int32_t inLength = 0;
  U16_APPEND_UNSAFE(in, inLength, cp);
  UChar folded[8];
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = u_strFoldCase(folded, 8, in, inLength, U_FOLD_CASE_DEFAULT, &status);
  if (U_FAILURE(status)) {
    utf8::Append(out, cp);
    return;
  }
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U16_NEXT(folded, i, length, c);
    utf8::Append(out, static_cast<char32_t>(c));
  }
}

std::string FoldCase(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  if (utf8::IsAscii(s)) {
    for (char c : s) out.push_back(AsciiLower(c));
    return out;
  }
  for (size_t pos = 0; pos < s.size();) AppendFolded(out, s, pos);
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // Side by side while both are ASCII, which folds one byte to one: a difference there is a
  // difference of the folded texts, and so is a tail after the shorter one, as no character folds
  // to nothing. The first other byte leaves the rest to the full folding.
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char x = a[i];
    const char y = b[i];
    if (((static_cast<unsigned char>(x) | static_cast<unsigned char>(y)) & 0x80) != 0)
      return FoldCase(a) == FoldCase(b);
    if (AsciiLower(x) != AsciiLower(y)) return false;
  }
  return a.size() == b.size();
}

size_t HashNoCase(std::string_view s) {
  // FNV-1a over the bytes of the folded text.
  uint64_t h = 14695981039346656037ull;
  auto mix = [&h](unsigned char byte) {
    h ^= byte;
    h *= 1099511628211ull;
  };
  if (utf8::IsAscii(s)) {
    for (char c : s) mix(static_cast<unsigned char>(AsciiLower(c)));
  } else {
    for (char c : FoldCase(s)) mix(static_cast<unsigned char>(c));
  }
  return static_cast<size_t>(h);
}

int CompareNoCase(std::string_view a, std::string_view b) {
  if (utf8::IsAscii(a) && utf8::IsAscii(b)) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
      char x = AsciiLower(a[i]);
      char y = AsciiLower(b[i]);
      if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  }
  // Byte order of UTF-8 is code point order.
  int c = FoldCase(a).compare(FoldCase(b));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace vb
