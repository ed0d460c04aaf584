#include "platform/vb/text.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <string>
#include <vector>

#include "platform/vb/codepage.h"
#include "platform/vb/collection.h"
#include "platform/vb/strings.h"

namespace vb {
namespace {

// The case rule: full case folding. Each row is two spellings of one name, or of two.
TEST(CaseRule, NamesAreEqualWhenTheirFoldedFormsAre) {
  struct Case {
    std::string a, b;
    bool equal;
  };
  const Case cases[] = {
      {"Straße", "STRASSE", true},      // one character may fold to two
      {"STRAẞE", "strasse", true},      // the capital sharp s
      {"ﬁle", "FILE", true},            // a ligature
      {"\u212Aelvin", "kelvin", true},  // the Kelvin sign
      {"ΣΊΣΥΦΟΣ", "σίσυφος", true},     // the final sigma
      {"Ёлка", "ёЛКА", true},
      {"İstanbul", "istanbul", false},  // the dotted capital I keeps its dot
      {"Strasse", "Strase", false},
      {"Kelvin\u212A", "KELVINK", true},  // equal as ASCII up to where the folding must decide
      {"abc", "ABC\xC3\x9F", false},      // a tail of any kind after the shorter one
      {"ab\u212A", "Ac\u212A", false},
      {"\xC3X", "\xC3x", true},          // a malformed byte is itself, the rest folds
      {"\xFF", "\xFE", false},           // two malformed bytes stay two
      {"a\xCC\x81", "\xC3\xA1", false},  // no normalisation: decomposed and precomposed differ
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualsNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(CompareNoCase(c.a, c.b) == 0, c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(StrComp(c.a, c.b, Compare::Text) == 0, c.equal) << c.a << " / " << c.b;
    if (c.equal) {
      EXPECT_EQ(HashNoCase(c.a), HashNoCase(c.b)) << c.a << " / " << c.b;
    }
  }
  Collection<int> keys;
  keys.Add(1, "Straße");
  EXPECT_EQ(keys.Item("STRASSE"), 1);
  keys.Add(2, "ﬁle");
  EXPECT_TRUE(keys.Contains("FILE"));
}

TEST(CaseRule, TextCompareSearchesMatchWholeCharacters) {
  EXPECT_EQ(Replace("Straße und Strasse", "SS", "s", 1, -1, Compare::Text), "Strase und Strase");
  EXPECT_EQ(InStrRev("Maße Masse", "SS", -1, Compare::Text), 8);
  EXPECT_EQ(InStrRev("Maße", "SS", -1, Compare::Text), 3);
  EXPECT_EQ(InStrRev("Maße", "s", -1, Compare::Text), 0);
  EXPECT_EQ(Split("aßbSSc", "ss", -1, Compare::Text), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(Utf8, AMalformedByteIsOneCharacterOfItsOwn) {
  // A cut-off sequence is two bytes, each a character, and each comes back as it was.
  const std::string text = "a\xE2\x82z\xF0\x9F\x98\x80\xED\xA0\x80";
  EXPECT_EQ(utf8::Count(text), 8u);
  std::u32string chars = utf32::FromUtf8(text);
  EXPECT_EQ(chars, (std::u32string{U'a', 0xDCE2, 0xDC82, U'z', U'😀', 0xDCED, 0xDCA0, 0xDC80}));
  EXPECT_EQ(utf32::ToUtf8(chars), text);
  EXPECT_EQ(utf16::ToUtf8(utf16::FromUtf8(text)), text);
  EXPECT_FALSE(utf8::IsValid(text));
  EXPECT_TRUE(utf8::IsValid("a😀é"));
  EXPECT_FALSE(utf8::IsValid("\xC0\xAF"));  // an overlong "/"
}

// A byte above 127 anywhere, whichever block of words it falls in, makes a text not ASCII.
TEST(Utf8, OneByteAbove127AnywhereMakesATextNotAscii) {
  for (size_t size : {0u, 1u, 7u, 8u, 31u, 32u, 33u, 70u}) {
    const std::string ascii(size, 'x');
    EXPECT_TRUE(utf8::IsAscii(ascii)) << size;
    for (size_t at = 0; at < size; ++at) {
      std::string text = ascii;
      text[at] = '\x80';
      EXPECT_FALSE(utf8::IsAscii(text)) << size << " at " << at;
    }
  }
}

TEST(Utf16, CharactersAboveTheBasicPlaneTakeAPair) {
  std::u16string units;
  utf16::Append(units, U'😀');
  ASSERT_EQ(units, (std::u16string{0xD83D, 0xDE00}));
  EXPECT_TRUE(utf16::IsLead(units[0]));
  EXPECT_TRUE(utf16::IsTrail(units[1]));
  EXPECT_EQ(utf16::Combine(units[0], units[1]), U'😀');
  size_t pos = 0;
  EXPECT_EQ(utf16::Next(u"\xD83D\xDE00x", pos), U'😀');
  EXPECT_EQ(pos, 2u);
  pos = 0;
  EXPECT_EQ(utf16::Next(u"\xDE00\xD83D", pos), 0xDE00u);  // out of order: each unit alone
}

TEST(CodePage, EveryWindowsCharacterSetHasItsCodePage) {
  const std::pair<int32_t, int32_t> sets[] = {
      {0, 1252},   {1, 1252},   {2, 1252},   {128, 932},  {129, 949},  {134, 936},
      {136, 950},  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256},
      {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}, {255, 1252},
  };
  for (auto [charset, codePage] : sets)
    EXPECT_EQ(static_cast<int32_t>(CodePageOfCharset(charset)), codePage) << charset;
}

TEST(CodePage, AnyWindowsCodePageByNumber) {
  const auto shiftJis = static_cast<CodePage>(932);
  EXPECT_EQ(Utf8ToAnsi("日本 a", shiftJis), "\x93\xfa\x96\x7b a");
  EXPECT_EQ(AnsiToUtf8("\x93\xfa\x96\x7b a", shiftJis), "日本 a");
  EXPECT_EQ(CharToAnsi(U'本', shiftJis), "\x96\x7b");
  EXPECT_EQ(CharToAnsi(U'Ж', static_cast<CodePage>(1253)), std::nullopt);
  EXPECT_EQ(CharToAnsi(U'Ω', static_cast<CodePage>(1253)), "\xD9");
  EXPECT_EQ(AnsiToUtf8("\xA1", static_cast<CodePage>(874)), "ก");
  // A code page this machine cannot convert is taken as Windows-1252.
  EXPECT_EQ(UsableCodePage(static_cast<CodePage>(4242)), CodePage::Windows1252);
  EXPECT_EQ(AnsiToUtf8("\xE9", static_cast<CodePage>(4242)), "é");
}

// Text made of pieces that stress the conversions: ASCII, Latin, Cyrillic, Greek, CJK, a
// character above the basic plane, letters that fold to two, and malformed bytes.
rc::Gen<std::string> AnyText() {
  static const std::vector<std::string> pieces = {
      "a", "Z", " ", "\r\n", "é",  "Ё", "ж",      "Ω",    "ς",    "ß",        "ẞ",
      "ﬁ", "İ", "ı", "日",   "本", "😀", "\u212A", "\xFF", "\xC3", "\xE2\x82", "\xED\xA0\x80"};
  return rc::gen::map(rc::gen::container<std::vector<std::string>>(rc::gen::elementOf(pieces)),
                      [](const std::vector<std::string>& parts) {
                        std::string text;
                        for (const auto& p : parts) text += p;
                        return text;
                      });
}

RC_GTEST_PROP(TextProperties, UnicodeFormsRoundTrip, ()) {
  const std::string text = *AnyText();
  RC_ASSERT(utf16::ToUtf8(utf16::FromUtf8(text)) == text);
  RC_ASSERT(utf32::ToUtf8(utf32::FromUtf8(text)) == text);
  RC_ASSERT(utf32::FromUtf8(text).size() == utf8::Count(text));
  RC_ASSERT(utf8::Offset(text, utf8::Count(text)) == text.size());
}

RC_GTEST_PROP(TextProperties, CodePagesRoundTripWhatTheyHold, ()) {
  const auto page =
      *rc::gen::element(CodePage::Windows1252, CodePage::Windows1251, static_cast<CodePage>(1253),
                        static_cast<CodePage>(932), static_cast<CodePage>(874));
  // Every character the page holds comes back; every other one is "?".
  const std::string text = *AnyText();
  std::string expected;
  for (size_t pos = 0; pos < text.size();) {
    size_t start = pos;
    char32_t c = utf8::Next(text, pos);
    auto bytes = CharToAnsi(c, page);
    expected += bytes ? text.substr(start, pos - start) : std::string("?");
  }
  RC_ASSERT(AnsiToUtf8(Utf8ToAnsi(text, page), page) == expected);
  // Every byte of a single-byte page is a character, and comes back.
  if (page != static_cast<CodePage>(932)) {
    const auto bytes = *rc::gen::arbitrary<std::string>();
    RC_ASSERT(Utf8ToAnsi(AnsiToUtf8(bytes, page), page) == bytes);
  }
}

RC_GTEST_PROP(TextProperties, OneCaseRuleForEveryComparison, ()) {
  // Two spellings of one name, piece by piece.
  static const std::vector<std::vector<std::string>> classes = {{"a", "A"},
                                                                {"ß", "ss", "SS", "ẞ", "sS"},
                                                                {"ﬁ", "fi", "FI"},
                                                                {"k", "K", "\u212A"},
                                                                {"σ", "Σ", "ς"},
                                                                {"ё", "Ё"},
                                                                {"日"},
                                                                {"\xFF"},
                                                                {" "}};
  const auto picks =
      *rc::gen::container<std::vector<size_t>>(rc::gen::inRange<size_t>(0, classes.size()));
  std::string a, b;
  for (size_t k : picks) {
    a += *rc::gen::elementOf(classes[k]);
    b += *rc::gen::elementOf(classes[k]);
  }
  RC_ASSERT(EqualsNoCase(a, b));
  RC_ASSERT(HashNoCase(a) == HashNoCase(b));
  RC_ASSERT(CompareNoCase(a, b) == 0);
  RC_ASSERT(FoldCase(FoldCase(a)) == FoldCase(a));
  RC_ASSERT(InStr(1, "<" + a + ">", b, Compare::Text) == 2 || a.empty());
  // Any other text is unequal exactly when its folded form differs, in both orders.
  const std::string c = *AnyText();
  RC_ASSERT(EqualsNoCase(a, c) == (FoldCase(a) == FoldCase(c)));
  RC_ASSERT(CompareNoCase(a, c) == -CompareNoCase(c, a));
}

}  // namespace
}  // namespace vb
