#include "platform/vb/codepage.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "platform/vb/text.h"

namespace vb {

namespace {

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter Open(int32_t number) {
  for (const std::string& name : {fmt::format("windows-{}", number), fmt::format("cp{}", number)}) {
    UErrorCode status = U_ZERO_ERROR;
    Converter c(ucnv_open(name.c_str(), &status));
    if (U_SUCCESS(status)) return c;
  }
  return nullptr;
}

// One code page both ways. A single-byte page is two tables, byte to code point and the sorted
// reverse; a multi-byte page keeps ICU's converter, which serves one call at a time.
class Page {
 public:
  Page(int32_t number, Converter converter) : mNumber(number) {
    if (ucnv_getMaxCharSize(converter.get()) > 1) {
      mConverter = std::move(converter);
      return;
    }
    for (int b = 0; b < 256; ++b) {
      char in = static_cast<char>(b);
      UChar out[4];
      UErrorCode status = U_ZERO_ERROR;
      ucnv_reset(converter.get());
      int32_t n = ucnv_toUChars(converter.get(), out, 4, &in, 1, &status);
      // A byte the converter leaves undefined keeps its own value as the code point, which is
      // what Windows does for the five holes of Windows-1252; this keeps every byte
      // round-tripping.
      char32_t cp = static_cast<char32_t>(b);
      if (U_SUCCESS(status) && n == 1 && out[0] != 0xFFFD && out[0] != 0x1A) cp = out[0];
      mToUnicode[static_cast<size_t>(b)] = cp;
    }
    if (number == 1252)
      for (char32_t hole : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) mToUnicode[hole] = hole;
    for (int b = 0; b < 256; ++b)
      mFromUnicode.emplace_back(mToUnicode[static_cast<size_t>(b)], static_cast<unsigned char>(b));
    std::sort(mFromUnicode.begin(), mFromUnicode.end());
  }

  int32_t Number() const { return mNumber; }

  std::string Decode(std::string_view bytes) const {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    if (!mConverter) {
      for (char c : bytes) utf8::Append(out, mToUnicode[static_cast<unsigned char>(c)]);
      return out;
    }
    std::u16string u16(bytes.size() + 4, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t n;
    {
      std::lock_guard guard(mLock);
      ucnv_reset(mConverter.get());
      n = ucnv_toUChars(mConverter.get(), reinterpret_cast<UChar*>(u16.data()),
                        static_cast<int32_t>(u16.size()), bytes.data(),
                        static_cast<int32_t>(bytes.size()), &status);
    }
    if (U_FAILURE(status)) return std::string(bytes.size(), '?');
    u16.resize(static_cast<size_t>(n));
    return utf16::ToUtf8(u16);
  }

  std::optional<std::string> Encode(char32_t c) const {
    if (!mConverter) {
      auto it = std::lower_bound(mFromUnicode.begin(), mFromUnicode.end(),
                                 std::make_pair(c, static_cast<unsigned char>(0)));
      if (it == mFromUnicode.end() || it->first != c) return std::nullopt;
      return std::string(1, static_cast<char>(it->second));
    }
    std::u16string u16;
    utf16::Append(u16, c);
    char buffer[16];
    UErrorCode status = U_ZERO_ERROR;
    std::lock_guard guard(mLock);
    ucnv_reset(mConverter.get());
    // Substitution would hide a character the page lacks; ask for failure instead.
    ucnv_setFromUCallBack(mConverter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &status);
    int32_t n = ucnv_fromUChars(mConverter.get(), buffer, sizeof buffer,
                                reinterpret_cast<const UChar*>(u16.data()),
                                static_cast<int32_t>(u16.size()), &status);
    if (U_FAILURE(status) || n <= 0) return std::nullopt;
    return std::string(buffer, static_cast<size_t>(n));
  }

 private:
  int32_t mNumber;
  std::array<char32_t, 256> mToUnicode{};
  std::vector<std::pair<char32_t, unsigned char>> mFromUnicode;
  Converter mConverter;
  mutable std::mutex mLock;
};

// The page of a number, built on first use and kept; Windows-1252 for a page this machine cannot
// convert.
const Page& PageOf(CodePage cp) {
  static std::mutex lock;
  static std::map<int32_t, std::unique_ptr<Page>> pages;
  const int32_t number = static_cast<int32_t>(cp);
  std::lock_guard guard(lock);
  auto& slot = pages[number];
  if (!slot) {
    Converter converter = Open(number);
    if (converter) {
      slot = std::make_unique<Page>(number, std::move(converter));
    } else {
      auto& ansi = pages[1252];
      if (!ansi) ansi = std::make_unique<Page>(1252, Open(1252));
      return *ansi;
    }
  }
  return *slot;
}

std::atomic<CodePage> gDefault{CodePage::Windows1252};

}  // namespace

CodePage DefaultCodePage() {
  return gDefault.load();
}

void SetDefaultCodePage(CodePage cp) {
  gDefault.store(cp);
}

CodePage UsableCodePage(CodePage cp) {
  return static_cast<CodePage>(PageOf(cp).Number());
}

std::string AnsiToUtf8(std::string_view bytes, CodePage cp) {
  // Every Windows code page is ASCII below 0x80.
  if (utf8::IsAscii(bytes)) return std::string(bytes);
  return PageOf(cp).Decode(bytes);
}

std::string Utf8ToAnsi(std::string_view text, CodePage cp) {
  if (utf8::IsAscii(text)) return std::string(text);
  const Page& page = PageOf(cp);
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[pos]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++pos;
      continue;
    }
    char32_t ch = utf8::Next(text, pos);
    std::optional<std::string> bytes;
    if (!utf8::IsRawByte(ch)) bytes = page.Encode(ch);
    out += bytes ? *bytes : std::string("?");
  }
  return out;
}

std::string AnsiToUtf8(std::string&& bytes, CodePage cp) {
  if (utf8::IsAscii(bytes)) return std::move(bytes);
  return PageOf(cp).Decode(bytes);
}

std::string Utf8ToAnsi(std::string&& text, CodePage cp) {
  if (utf8::IsAscii(text)) return std::move(text);
  return Utf8ToAnsi(std::string_view(text), cp);
}

std::optional<std::string> CharToAnsi(char32_t c, CodePage cp) {
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  if (utf8::IsRawByte(c)) return std::nullopt;
  return PageOf(cp).Encode(c);
}

CodePage CodePageOfCharset(int32_t charset) {
  struct Entry {
    int32_t charset;
    int32_t codePage;
  };
  static constexpr Entry kCharsets[] = {
      {128, 932},   // SHIFTJIS
      {129, 949},   // HANGUL
      {134, 936},   // GB2312
      {136, 950},   // CHINESEBIG5
      {161, 1253},  // GREEK
      {162, 1254},  // TURKISH
      {163, 1258},  // VIETNAMESE
      {177, 1255},  // HEBREW
      {178, 1256},  // ARABIC
      {186, 1257},  // BALTIC
      {204, 1251},  // RUSSIAN
      {222, 874},   // THAI
      {238, 1250},  // EASTEUROPE
  };
  for (const Entry& e : kCharsets)
    if (e.charset == charset) return static_cast<CodePage>(e.codePage);
  return CodePage::Windows1252;
}

}  // namespace vb
