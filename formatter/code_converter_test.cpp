#include "formatter/code_converter.h"

#include <gtest/gtest.h>

#include "platform/forms/rtf.h"

namespace brevanto {
namespace {

const std::string kHead =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl{\\f0\\fnil\\fcharset0 Courier New;}}"
    "\r\n{\\colortbl ;\\red0\\green187\\blue0;\\red187\\green0\\blue0;\\red0\\green0\\blue187;}"
    "\r\n\\viewkind4\\uc1\\pard\\f0\\fs20 ";
const std::string kTail = "\r\n\\par }";

// The body of the document, between the fixed head and tail.
std::string Body(std::string_view code, int32_t charset = 0) {
  std::string rtf = mCodeConverter::MakeRTF(code, charset);
  EXPECT_EQ(rtf.substr(0, 68), kHead.substr(0, 68));
  size_t start = rtf.find("\\fs20 ");
  EXPECT_TRUE(rtf.ends_with(kTail)) << rtf;
  return rtf.substr(start + 6, rtf.size() - start - 6 - kTail.size());
}

TEST(CodeConverterTest, KeywordListHasItsEntriesInTheirShapes) {
  const auto& list = mCodeConverter::KeywordList();
  ASSERT_EQ(list.size(), 302u);
  EXPECT_EQ(list[0], "Abs(");
  EXPECT_EQ(list[283], "\r\nWidth ");
  EXPECT_EQ(list[301], " Space$(");
  int counts[2][3] = {};
  for (const auto& e : list) {
    int lead = e.front() == ' ' ? 0 : 1;
    int shape = e.back() == ' ' ? 0 : e.back() == '(' ? 1 : 2;
    ++counts[lead][shape];
  }
  EXPECT_EQ(counts[0][0], 68);
  EXPECT_EQ(counts[0][1], 7);
  EXPECT_EQ(counts[0][2], 61);
  EXPECT_EQ(counts[1][0], 25);
  EXPECT_EQ(counts[1][1], 134);
  EXPECT_EQ(counts[1][2], 7);
}

TEST(CodeConverterTest, WorkedExampleIsByteExact) {
  EXPECT_EQ(mCodeConverter::MakeRTF("Dim x ' c", 0),
            kHead + "\\cf3Dim\\cf0  x \\cf1 ' c\\cf0 " + kTail);
  EXPECT_EQ(mCodeConverter::MakeRTF("Dim x ' c\r\nx = \"a\"", 0),
            kHead + "\\cf3Dim\\cf0  x \\cf1 ' c\\cf0 \r\n\\par x = \\cf2 \"a\"\\cf0 " + kTail);
  EXPECT_EQ(mCodeConverter::MakeRTF("", 0), kHead + kTail);
}

TEST(CodeConverterTest, ColoursFollowTheReplacementRules) {
  struct Case {
    const char* code;
    const char* body;
  } cases[] = {
      // Leading word entries need blanks on both sides; a line start has one.
      {"Dimension = 1", "Dimension = 1"},
      {"dim x", "dim x"},
      // " Do" comes before " Double" and takes its first letters.
      {"x As Double", "x  \\cf3As\\cf0  \\cf3Do\\cf0 uble"},
      {"x As Long", "x  \\cf3As\\cf0  \\cf3Long\\cf0 "},
      // Function entries: bare ones only after a blank, leading ones by their own blank.
      {"y = Len(s)", "y = \\cf3Len\\cf0 (s)"},
      {"y = xLen(s)", "y = xLen(s)"},
      {"y = CStr(1) + Cstr(2)", "y = CStr(1) + \\cf3Cstr\\cf0 (2)"},
      {"If a Then", "\\cf3If\\cf0  a \\cf3Then\\cf0 "},
      // Keywords inside comments and literals stay as they are.
      {"' Dim If Then", "\\cf1 ' Dim If Then\\cf0 "},
      {"s = \"Dim If\"", "s = \\cf2 \"Dim If\"\\cf0 "},
      // An apostrophe inside the first literal: no comment on the line at all.
      {"s = \"it's\" ' note", "s = \\cf2 \"it's\"\\cf0  ' note"},
      // An apostrophe inside the second literal starts a comment.
      {"s = \"a\" & \"it's\"", "s = \\cf2 \"a\"\\cf0  & \"it\\cf1 's\"\\cf0 "},
      {"p = \"C:\\dir\"", "p = \\cf2 \"C:\\\\dir\"\\cf0 "},
      {"' ---\r\n'"
       "--------------------------------------------------------------------------------",
       "\\cf1 ' ---\\cf0 \r\n\\par \\cf1 '\\cf0 "},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.code), c.body) << c.code;
}

TEST(CodeConverterTest, ContinuedCommentRunsOverTheNextLine) {
  EXPECT_EQ(Body("x = 1 ' a _\r\nk Dim\r\nDim y"),
            "x = 1 \\cf1 ' a _\r\n\\par k Dim\\cf0 \r\n\\par \\cf3Dim\\cf0  y");
}

TEST(CodeConverterTest, FontSuffixNamesTheCharacterSet) {
  EXPECT_NE(mCodeConverter::MakeRTF("x", 204).find("\\fcharset0 Courier New Cyr;}}"),
            std::string::npos);
  EXPECT_NE(mCodeConverter::MakeRTF("x", 0).find("\\fcharset0 Courier New;}}"), std::string::npos);
  EXPECT_NE(mCodeConverter::MakeRTF("x", 7).find("\\fcharset0 Courier New;}}"), std::string::npos);
  EXPECT_EQ(mCodeConverter::CharsetFontSuffix(161), "Greek");
  EXPECT_EQ(mCodeConverter::CharsetFontSuffix(238), "CE");
}

TEST(CodeConverterTest, BracesAndCharactersBeyondAsciiAreEscaped) {
  EXPECT_EQ(Body("s = \"{x}\""), "s = \\cf2 \"\\{x\\}\"\\cf0 ");
  EXPECT_EQ(Body("' Größe", 0), "\\cf1 ' Gr\\u246\\'f6\\u223\\'dfe\\cf0 ");
  EXPECT_EQ(Body("' Дом", 204), "\\cf1 ' \\u1044\\'c4\\u1086\\'ee\\u1084\\'ec\\cf0 ");
  EXPECT_EQ(Body("' Д", 0), "\\cf1 ' \\u1044?\\cf0 ");

  // What a rich-text box reads back is the code, whatever it holds.
  for (int32_t charset : {0, 204, 128}) {
    std::string code = "s = \"{a} \\ b\" ' Größe Дом 日本 😀\r\nx = 1 }";
    forms::rtf::Document doc = forms::rtf::Parse(mCodeConverter::MakeRTF(code, charset));
    EXPECT_EQ(forms::rtf::ToUtf8(doc.text), code) << charset;
  }
}

TEST(CodeConverterTest, CodeThatLooksLikeAMarkerIsLeftAlone) {
  EXPECT_EQ(Body("k0k = 1 ' c"), "k0k = 1 \\cf1 ' c\\cf0 ");
  EXPECT_EQ(Body("x = _\r\nk + 1"), "x = _\r\n\\par k + 1");
}

}  // namespace
}  // namespace brevanto
