/*
 * Checks the VB string functions against their character rules: positions and lengths count UTF-8
 * code points, a malformed byte counts as one character, bad arguments raise error 5, and
 * Compare::Text searches, replaces, splits and comparisons follow the full case folding of text.h.
 * Each test calls the functions directly and compares them with literal results, and InStr runs a
 * table of cases. The tests share only the constant Cyrillic sample.
 */
#include "platform/vb/strings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/vb/error.h"
#include "testing/vb_errors.h"

namespace vb {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// "Привет, мир" is 11 characters in 20 bytes.
const std::string kCyrillic = "Привет, мир";

using testkit::ErrorNumberOf;

// "Привет, мир" counts П as 1, the comma as 7 and the blank as 8, so "мир" starts at 9 and
// Mid(kCyrillic, 2, 3) takes characters 2 to 4.
TEST(Strings, LengthsAndPiecesCountCharacters) {
  EXPECT_EQ(Len(kCyrillic), 11);
  EXPECT_EQ(Len(""), 0);
  EXPECT_EQ(Len("a😀b"), 3);  // a code point outside the BMP is one character
  EXPECT_EQ(Left(kCyrillic, 6), "Привет");
  EXPECT_EQ(Right(kCyrillic, 3), "мир");
  EXPECT_EQ(Right("abc", 10), "abc");
  EXPECT_EQ(Mid(kCyrillic, 9), "мир");
  EXPECT_EQ(Mid(kCyrillic, 2, 3), "рив");
  EXPECT_EQ(Mid("abc", 5), "");
  // Start 10 is index 9, so Offset skips one all-ASCII word of eight bytes and then steps one
  // character to land on "j".
  EXPECT_EQ(Mid("abcdefghijklmnop", 10, 3), "jkl");  // past the eight-byte stride
  EXPECT_EQ(Left("abc", 0), "");
}

// Each bad byte decodes to U+DC00 plus the byte, so Mid takes two whole characters, UCase leaves
// them unchanged, and StrReverse reverses the characters, not the bytes.
TEST(Strings, MalformedBytesAreCharactersOfTheirOwn) {
  std::string bad = "a\xFF\xC3z";  // a stray byte and a lead byte without its continuation
  EXPECT_EQ(Len(bad), 4);
  EXPECT_EQ(Mid(bad, 2, 2), "\xFF\xC3");
  EXPECT_EQ(UCase(bad), "A\xFF\xC3Z");
  EXPECT_EQ(StrReverse(bad),
            "z\xC3\xFF"
            "a");
}

// ErrorNumberOf runs the lambda and gives the VB error number it raised. Chr gets a surrogate code
// point, which is not a character.
TEST(Strings, BadArgumentsRaiseInvalidProcedureCall) {
  EXPECT_EQ(ErrorNumberOf([] { Left("a", -1); }), 5);
  EXPECT_EQ(ErrorNumberOf([] { Right("a", -1); }), 5);
  EXPECT_EQ(ErrorNumberOf([] { Mid("a", 0); }), 5);
  EXPECT_EQ(ErrorNumberOf([] { Mid("a", 1, -1); }), 5);
  EXPECT_EQ(ErrorNumberOf([] { InStr(0, "a", "a"); }), 5);
  EXPECT_EQ(ErrorNumberOf([] { InStrRev("a", "a", 0); }), 5);
  EXPECT_EQ(ErrorNumberOf([] { Replace("a", "a", "b", 0); }), 5);
  EXPECT_EQ(ErrorNumberOf([] { Replace("a", "a", "b", 1, -2); }), 5);
  EXPECT_EQ(ErrorNumberOf([] { Split("a", ",", -2); }), 5);
  EXPECT_EQ(ErrorNumberOf([] { Space(-1); }), 5);
  EXPECT_EQ(ErrorNumberOf([] { String(2, ""); }), 5);
  EXPECT_EQ(ErrorNumberOf([] { Asc(""); }), 5);
  EXPECT_EQ(ErrorNumberOf([] { Chr(0xD800); }), 5);
}

TEST(Strings, InStr) {
  struct Case {
    int32_t start;
    std::string s, find;
    Compare compare;
    int32_t expected;
  };
  // The "П" search starts at 3, after the only "П" at 1, so it finds nothing. For an empty find,
  // start 4 on "ab" is past Len + 1 = 3 and gives 0. An empty s gives 0 even when find is also
  // empty.
  const Case cases[] = {
      {1, "abcabc", "c", Compare::Binary, 3},
      {4, "abcabc", "c", Compare::Binary, 6},
      {7, "abcabc", "c", Compare::Binary, 0},
      {1, "abcabc", "C", Compare::Binary, 0},
      {1, "abcabc", "C", Compare::Text, 3},
      {4, "abcABC", "bC", Compare::Text, 5},
      {1, kCyrillic, "мир", Compare::Binary, 9},
      {1, kCyrillic, "МИР", Compare::Text, 9},
      {1, "ПРИВЕТ мир", "привет", Compare::Text, 1},
      {3, kCyrillic, "П", Compare::Text, 0},
      {1, "x Straße", "STRASSE", Compare::Text, 3},  // "ß" is "ss", as VB's text compare has it
      {1, "Maße", "s", Compare::Text, 0},            // a match covers whole characters
      {1, "KELVIN", "\u212A", Compare::Text, 1},     // the Kelvin sign folds to k
      {2, "ab", "", Compare::Binary, 2},
      {3, "ab", "", Compare::Binary, 3},
      {4, "ab", "", Compare::Binary, 0},
      {1, "", "", Compare::Binary, 0},
      {1, "", "a", Compare::Binary, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(InStr(c.start, c.s, c.find, c.compare), c.expected)
        << c.s << " / " << c.find << " from " << c.start;
  // The form without start searches from position 1, so the capitalised "Дом" matches first under
  // Compare::Text.
  EXPECT_EQ(InStr("Дом дом", "дом", Compare::Text), 1);
}

TEST(Strings, InStrRev) {
  EXPECT_EQ(InStrRev("abcabc", "bc"), 5);
  // With start 5, the match at 5 would end at 6, so the one at 2, ending at 3, is the last that
  // fits.
  EXPECT_EQ(InStrRev("abcabc", "bc", 5), 2);  // the match must end within the first 5
  EXPECT_EQ(InStrRev("abcabc", "bc", 6), 5);
  EXPECT_EQ(InStrRev("abcabc", "BC", -1, Compare::Text), 5);
  EXPECT_EQ(InStrRev("abcabc", "BC"), 0);
  EXPECT_EQ(InStrRev("abc", "a", 4), 0);  // start past the end
  EXPECT_EQ(InStrRev("abc", "", 2), 2);
  EXPECT_EQ(InStrRev("", "a"), 0);
  EXPECT_EQ(InStrRev(kCyrillic, "и"), 10);
  // "и" is at 3 and 10, and start 9 rules out 10.
  EXPECT_EQ(InStrRev(kCyrillic, "И", 9, Compare::Text), 3);
  // C, colon and backslash take positions 1 to 3 and "dir" takes 4 to 6, so the last backslash is
  // at 7.
  EXPECT_EQ(InStrRev("C:\\dir\\файл.bas", "\\"), 7);
}

TEST(Strings, TrimRemovesBlanksOnly) {
  EXPECT_EQ(Trim("  \ta b\t  "), "\ta b\t");
  EXPECT_EQ(LTrim("  \tx "), "\tx ");
  EXPECT_EQ(RTrim(" x\t "), " x\t");
  EXPECT_EQ(Trim("    "), "");
  // Only U+0020 is removed.
  EXPECT_EQ(Trim("\u00A0x\u00A0"), "\u00A0x\u00A0");  // a no-break space is not a blank
}

TEST(Strings, CaseMapping) {
  // ß stays ß here, while Compare::Text folds it to "ss".
  EXPECT_EQ(UCase("abc Привет ß"), "ABC ПРИВЕТ ß");
  EXPECT_EQ(LCase("ABC ПРИВЕТ Ёж"), "abc привет ёж");
  EXPECT_EQ(UCase("mixed 123"), "MIXED 123");
}

TEST(Strings, Replace) {
  const std::string s = "XXpXXPXXp";
  EXPECT_EQ(Replace(s, "p", "Y"), "XXYXXPXXY");
  // Start 3 drops "XX", and the rest "pXXPXXp" has all three p's replaced under Compare::Text.
  EXPECT_EQ(Replace(s, "p", "Y", 3, -1, Compare::Text), "YXXYXXY");  // part before start dropped
  EXPECT_EQ(Replace(s, "p", "Y", 1, 1), "XXYXXPXXp");
  EXPECT_EQ(Replace(s, "p", "Y", 1, 0), s);
  // An empty find replaces nothing, but the text before start 4 is still dropped.
  EXPECT_EQ(Replace(s, "", "Y", 4), "XXPXXp");
  EXPECT_EQ(Replace(s, "p", "Y", 20), "");
  EXPECT_EQ(Replace("aaa", "a", "aa"), "aaaaaa");  // no rescanning of what was put in
  EXPECT_EQ(Replace("aaaa", "aa", "b"), "bb");
  // Start 2 cuts the first "М", so "ир" no longer matches, and only the two later words are
  // replaced.
  EXPECT_EQ(Replace("Мир МИР мир", "мир", "world", 2, -1, Compare::Text), "ир world world");
  EXPECT_EQ(Replace("Ёлка ёлка", "ЁЛКА", "-", 1, -1, Compare::Text), "- -");
  EXPECT_EQ(Replace("AdditionalInformation1 x", "AdditionalInformation1", "Class1"), "Class1 x");
}

TEST(Strings, SplitAndJoin) {
  EXPECT_THAT(Split("a,b,,c", ","), ElementsAre("a", "b", "", "c"));
  // A limit of n yields at most n parts, and the last one keeps the rest unsplit.
  EXPECT_THAT(Split("a,b,c", ",", 2), ElementsAre("a", "b,c"));
  EXPECT_THAT(Split("a,b,c", ",", 1), ElementsAre("a,b,c"));
  EXPECT_THAT(Split("a,b", ",", 0), IsEmpty());
  EXPECT_THAT(Split("", ","), IsEmpty());
  EXPECT_THAT(Split("abc", ""), ElementsAre("abc"));
  EXPECT_THAT(Split("a,", ","), ElementsAre("a", ""));
  EXPECT_THAT(Split("one two"), ElementsAre("one", "two"));
  EXPECT_THAT(Split("1x2X3", "x", -1, Compare::Text), ElementsAre("1", "2", "3"));
  EXPECT_THAT(Split("a\r\nб\r\n", vbCrLf), ElementsAre("a", "б", ""));
  EXPECT_EQ(Join({"a", "b", "c"}, ", "), "a, b, c");
  EXPECT_EQ(Join({}, ","), "");
  EXPECT_EQ(Join(Split("Proj|Mod|Proc", "|"), "|"), "Proj|Mod|Proc");
}

TEST(Strings, ComparisonWithAndWithoutCase) {
  EXPECT_EQ(StrComp("a", "b"), -1);
  EXPECT_EQ(StrComp("b", "a"), 1);
  // Binary compare orders by code: "a" (0x61) is above "A" (0x41).
  EXPECT_EQ(StrComp("a", "A"), 1);
  EXPECT_EQ(StrComp("a", "A", Compare::Text), 0);
  // Under Compare::Text a prefix sorts before the longer text.
  EXPECT_EQ(StrComp("abc", "ab", Compare::Text), 1);
  EXPECT_EQ(StrComp("ab", "ABC", Compare::Text), -1);
  EXPECT_EQ(StrComp("привет", "ПРИВЕТ", Compare::Text), 0);
  EXPECT_EQ(StrComp("", ""), 0);
  EXPECT_TRUE(EqualsNoCase("Brevanto", "BREVANTO"));
  EXPECT_TRUE(EqualsNoCase("Ёжик", "ёЖИК"));
  EXPECT_TRUE(EqualsNoCase("k", "\u212A"));
  EXPECT_FALSE(EqualsNoCase("abc", "abd"));
  EXPECT_TRUE(EqualsNoCase("straße", "STRASSE"));
  // HashNoCase agrees with EqualsNoCase, so spellings that fold alike hash alike.
  EXPECT_EQ(HashNoCase("Ёжик Kelvin"), HashNoCase("ёЖИК \u212Aelvin"));
}

TEST(Strings, BuildingTexts) {
  EXPECT_EQ(Space(3), "   ");
  // String repeats only the first character of "ж-".
  EXPECT_EQ(String(3, "ж-"), "жжж");
  EXPECT_EQ(String(0, "x"), "");
  EXPECT_EQ(Chr(1046), "Ж");
  EXPECT_EQ(Asc("Жук"), 1046);
  EXPECT_EQ(StrReverse("абв"), "вба");
  EXPECT_THAT(Characters("aж😀"), ElementsAre("a", "ж", "😀"));
}

}  // namespace
}  // namespace vb
