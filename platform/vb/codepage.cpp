#include "platform/vb/codepage.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/vb/utf8.h"

namespace vb {

namespace {

// A single-byte code page as two tables: byte to code point, and the sorted reverse.
struct Table {
  std::array<char32_t, 256> toUnicode{};
  std::vector<std::pair<char32_t, unsigned char>> fromUnicode;
};

Table Build(const char* icuName, CodePage cp) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* conv = ucnv_open(icuName, &status);
  if (U_FAILURE(status))
    throw std::runtime_error(std::string("code page converter not available: ") + icuName);
  Table t;
  for (int b = 0; b < 256; ++b) {
    char in = static_cast<char>(b);
    UChar out[4];
    status = U_ZERO_ERROR;
    ucnv_reset(conv);
    int32_t n = ucnv_toUChars(conv, out, 4, &in, 1, &status);
    // A byte the converter leaves undefined keeps its own value as the code point, which is what
    // Windows does for the five holes of Windows-1252; this keeps every byte round-tripping.
    char32_t cp = static_cast<char32_t>(b);
    if (U_SUCCESS(status) && n == 1 && out[0] != 0xFFFD && out[0] != 0x1A) cp = out[0];
    t.toUnicode[static_cast<size_t>(b)] = cp;
  }
  ucnv_close(conv);
  if (cp == CodePage::Windows1252)
    for (char32_t hole : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) t.toUnicode[hole] = hole;
  for (int b = 0; b < 256; ++b)
    t.fromUnicode.emplace_back(t.toUnicode[static_cast<size_t>(b)], static_cast<unsigned char>(b));
  std::sort(t.fromUnicode.begin(), t.fromUnicode.end());
  return t;
}

const Table& TableFor(CodePage cp) {
  static const Table k1252 = Build("windows-1252", CodePage::Windows1252);
  static const Table k1251 = Build("windows-1251", CodePage::Windows1251);
  return cp == CodePage::Windows1251 ? k1251 : k1252;
}

std::atomic<CodePage> gDefault{CodePage::Windows1252};

}  // namespace

CodePage DefaultCodePage() {
  return gDefault.load();
}

void SetDefaultCodePage(CodePage cp) {
  gDefault.store(cp);
}

std::string AnsiToUtf8(std::string_view bytes, CodePage cp) {
  // Both code pages are ASCII below 0x80.
  if (utf8::IsAscii(bytes)) return std::string(bytes);
  const Table& t = TableFor(cp);
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  for (char c : bytes) utf8::Append(out, t.toUnicode[static_cast<unsigned char>(c)]);
  return out;
}

std::string Utf8ToAnsi(std::string_view text, CodePage cp) {
  if (utf8::IsAscii(text)) return std::string(text);
  const Table& t = TableFor(cp);
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[pos]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++pos;
      continue;
    }
    size_t start = pos;
    char32_t ch = utf8::Next(text, pos);
    bool malformed = pos - start == 1;
    auto it = std::lower_bound(t.fromUnicode.begin(), t.fromUnicode.end(),
                               std::make_pair(ch, static_cast<unsigned char>(0)));
    if (!malformed && it != t.fromUnicode.end() && it->first == ch) {
      out.push_back(static_cast<char>(it->second));
    } else {
      out.push_back('?');
    }
  }
  return out;
}

}  // namespace vb
