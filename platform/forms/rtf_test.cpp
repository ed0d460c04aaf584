// The rich-text reader and writer: what is read and written back reads as it did the first time,
// whatever the document holds; no document, however nested or damaged, breaks the reader.

#include "platform/forms/rtf.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <string>
#include <vector>

namespace forms::rtf {
namespace {

// The document read back after it is written, as the first reading gave it.
void ExpectReadsBackAsRead(const Document& first) {
  const Document second = Parse(Write(first));
  EXPECT_EQ(ToUtf8(second.text), ToUtf8(first.text));
  EXPECT_EQ(second.colors, first.colors);
  EXPECT_EQ(second.font.size, first.font.size);
}

// Each of these came back changed from its first reading and writing.
TEST(RtfRoundTrip, TheFirstReadingIsWhatIsReadBack) {
  const std::string head = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}";
  const struct {
    const char* name;
    std::string rtf;
    std::u32string text;
  } cases[] = {
      {"a lone LF", head + "a\\'0ab}", U"a\nb"},
      {"a lone CR", head + "a\\'0db}", U"a\rb"},
      {"a lone CR and LF in plain text", "a\rb\nc\r\n", U"a\rb\nc\r\n"},
      {"a CR and LF of two colours",
       head + "{\\colortbl ;\\red255\\green0\\blue0;}a\\'0d\\cf1\\'0ab}", U"a\r\nb"},
      {"raw 8-bit bytes in the code page", head + "caf\xe9 \xe4\xf6}", U"caf\u00e9 \u00e4\u00f6"},
      {"raw bytes beside UTF-8", head + "\xe9-\xc3\xa9}", U"\u00e9-\u00e9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Document first = Parse(c.rtf);
    EXPECT_EQ(ToUtf8(first.text), ToUtf8(c.text));
    ExpectReadsBackAsRead(first);
  }

  // Colour components out of their range stand at the end they passed.
  const Document colours =
      Parse(head + "{\\colortbl ;\\red300\\green-5\\blue256;\\red1\\green2\\blue99999;}" +
            "\\cf1 a\\cf2 b}");
  EXPECT_EQ(colours.colors, (std::vector<int32_t>{0xFF00FF, 0xFF0201}));
  ExpectReadsBackAsRead(colours);

  // A document without a size takes the default's as the format holds it: 8.25 points are
  // 16.5 half points, written as 17.
  const Document sized = Parse(head + "x}");
  EXPECT_EQ(sized.font.size, 8.5);
  ExpectReadsBackAsRead(sized);
  EXPECT_EQ(Parse(head + "\\fs21 x}").font.size, 10.5);
  // A size given to the writer that the format cannot hold is written as the nearest it can,
  // once.
  for (double size : {8.25, 9.1, 10.75, 72.0}) {
    Document doc = Parse("x");
    doc.font.size = size;
    const std::string once = Write(doc);
    EXPECT_EQ(Write(Parse(once)), once) << size;
  }
}

// Pieces of RTF as writers produce them and as damage leaves them.
rc::Gen<std::string> Piece() {
  return rc::gen::weightedOneOf<std::string>({
      {6, rc::gen::element<std::string>("text ", "a", "Dim x", "{", "}", "\\par ", "\\line ",
                                        "\\tab ", "\\plain ", "\\~", "\\_", "\\-", "\\\\", "\\{",
                                        "\\}", "\\*\\generator x;", "\r\n", "\r", "\n", ";")},
      {3, rc::gen::map(
              rc::gen::pair(rc::gen::element<std::string>("cf", "fs", "f", "uc", "u", "ansicpg",
                                                          "deff", "bin", "red", "green", "blue"),
                            rc::gen::element<int>(-70000, -1, 0, 1, 2, 3, 17, 21, 255, 256, 300,
                                                  1251, 65535, 70000, 2147483647)),
              [](const std::pair<std::string, int>& word) {
                return "\\" + word.first + std::to_string(word.second) + " ";
              })},
      {2, rc::gen::map(rc::gen::arbitrary<uint8_t>(),
                       [](uint8_t b) {
                         const char* hex = "0123456789abcdef";
                         return std::string("\\'") + hex[b >> 4] + hex[b & 15];
                       })},
      // Raw bytes of every kind: 8-bit ones alone, NUL, and UTF-8 characters.
      {2, rc::gen::map(rc::gen::inRange<int>(0, 256),
                       [](int b) { return std::string(1, static_cast<char>(b)); })},
      {1,
       rc::gen::element<std::string>("\xc3\xa9", "\xd0\x94", "\xe6\x97\xa5", "\xf0\x9f\x98\x80")},
      {1, rc::gen::element<std::string>(
              "{\\colortbl ;\\red300\\green0\\blue-1;\\red0\\green128\\blue255;}",
              "{\\fonttbl{\\f0\\fcharset204 Courier;}{\\f1\\fcharset0 A\\'3bB;}}",
              "{\\fonttbl{\\f0\\fcharset128 MS Gothic;}}", "{\\*\\unknown skipped}",
              "{\\pict binary}", "\\u-10179?\\u-8704?", "\\u-10179?x")},
  });
}

// Groups nested far deeper than any writer nests them, closed or not.
std::string Nested(size_t depth, bool closed) {
  std::string rtf(depth, '{');
  rtf += "deep\\par text";
  if (closed) rtf.append(depth, '}');
  return rtf;
}

RC_GTEST_PROP(RtfProperties, WhatIsReadAndWrittenReadsBackAsItWasRead, ()) {
  const auto pieces = *rc::gen::resize(60, rc::gen::container<std::vector<std::string>>(Piece()));
  std::string rtf = *rc::gen::element<std::string>("{\\rtf1\\ansi ", "{\\rtf1\\ansi\\ansicpg1251 ",
                                                   "{\\rtf1 ", "", " \r\n{\\rtf");
  for (const auto& piece : pieces) rtf += piece;
  if (*rc::gen::weightedElement<bool>({{1, true}, {9, false}}))
    rtf += Nested(*rc::gen::element<size_t>(100, 5000, 200000), *rc::gen::arbitrary<bool>());
  if (*rc::gen::arbitrary<bool>()) rtf += "}";

  const Document first = Parse(rtf);
  RC_ASSERT(first.colors.size() == first.text.size());
  const std::string written = Write(first);
  const Document second = Parse(written);
  RC_ASSERT(ToUtf8(second.text) == ToUtf8(first.text));
  RC_ASSERT(second.colors == first.colors);
  RC_ASSERT(second.font.size == first.font.size);
  // ... and from then on the writing is the same.
  RC_ASSERT(Write(second) == written);
}

}  // namespace
}  // namespace forms::rtf
