#include "core/code/code_converter.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <string>
#include <vector>

#include "platform/forms/rtf.h"
#include "platform/vb/code_reader.h"
#include "platform/vb/codepage.h"
#include "platform/vb/text.h"
#include "testing/vb_shapes.h"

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
  const struct {
    const char* code;
    std::string rtf;
  } cases[] = {
      {"Dim x ' c", kHead + "\\cf3Dim\\cf0  x \\cf1 ' c\\cf0 " + kTail},
      {"Dim x ' c\r\nx = \"a\"",
       kHead + "\\cf3Dim\\cf0  x \\cf1 ' c\\cf0 \r\n\\par x = \\cf2 \"a\"\\cf0 " + kTail},
      {"", kHead + kTail},
  };
  for (const auto& c : cases) EXPECT_EQ(mCodeConverter::MakeRTF(c.code, 0), c.rtf) << c.code;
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

// Comments, literals and continued lines are what VB reads them to be.
TEST(CodeConverterTest, CodeIsReadAsVbReadsIt) {
  const struct {
    const char* code;
    const char* body;
  } cases[] = {
      {"Rem If x Then", "\\cf1 Rem If x Then\\cf0 "},
      {"x = 1: Rem c", "x = 1: \\cf1 Rem c\\cf0 "},
      {"Remark = 1", "Remark = 1"},
      {"s = \"a\"\"b\" & \"c\"", "s = \\cf2 \"a\"\"b\"\\cf0  & \\cf2 \"c\"\\cf0 "},
      {"s = \"a' b\"", "s = \\cf2 \"a' b\"\\cf0 "},
      // Only a blank and "_" continue a line, blanks after it or not.
      {"'----_\r\nDim y", "\\cf1 '----_\\cf0 \r\n\\par \\cf3Dim\\cf0  y"},
      {"x = 1 ' a _  \r\nDim y", "x = 1 \\cf1 ' a _  \r\n\\par Dim y\\cf0 "},
      {"x = _\r\n  \"a\" ' c _\r\n  Dim",
       "x = _\r\n\\par   \\cf2 \"a\"\\cf0  \\cf1 ' c _\r\n\\par   Dim\\cf0 "},
      // A continued comment runs over the next line, keywords and all.
      {"x = 1 ' a _\r\nk Dim\r\nDim y",
       "x = 1 \\cf1 ' a _\r\n\\par k Dim\\cf0 \r\n\\par \\cf3Dim\\cf0  y"},
      // Code that looks like the converter's own markers is left alone.
      {"k0k = 1 ' c", "k0k = 1 \\cf1 ' c\\cf0 "},
      {"x = _\r\nk + 1", "x = _\r\n\\par k + 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.code), c.body) << c.code;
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
  const struct {
    const char* code;
    int32_t charset;
    const char* body;
  } cases[] = {
      {"s = \"{x}\"", 0, "s = \\cf2 \"\\{x\\}\"\\cf0 "},
      {"' Größe", 0, "\\cf1 ' Gr\\u246\\'f6\\u223\\'dfe\\cf0 "},
      {"' Дом", 204, "\\cf1 ' \\u1044\\'c4\\u1086\\'ee\\u1084\\'ec\\cf0 "},
      {"' Д", 0, "\\cf1 ' \\u1044?\\cf0 "},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.code, c.charset), c.body) << c.code;

  // What a rich-text box reads back is the code, whatever it holds.
  for (int32_t charset : {0, 204, 128}) {
    std::string code = "s = \"{a} \\ b\" ' Größe Дом 日本 😀\r\nx = 1 }";
    forms::rtf::Document doc = forms::rtf::Parse(mCodeConverter::MakeRTF(code, charset));
    EXPECT_EQ(forms::rtf::ToUtf8(doc.text), code) << charset;
  }
}

// Generated code of the shapes real modules have: whatever it holds, the preview shows its text
// (the converter only adds blanks and takes out separator dashes), its comments green and its
// literals red, as the reader reads them.
std::string Without(std::string text, bool dashes) {
  if (dashes) {
    const std::string run(80, '-');
    for (size_t at = text.find(run); at != std::string::npos; at = text.find(run, at))
      text.erase(at, run.size());
  }
  std::erase_if(text, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
  return text;
}

RC_GTEST_PROP(CodeConverterProperties, PreviewShowsTheCodeColouredAsItReads, ()) {
  // Literals hold no apostrophe here: the preview's own rule for those is checked above.
  const auto atom = rc::gen::element<std::string>(
      "Dim x As Long", "If a Then", "y = Len(s)", "\"a: b\"", "\"q \"\"x\"\" {\\}\"", "#1/2/2000#",
      "[a b]", "Call Foo(A:=1)", "Größe", "\"Дом 日本 😀\"", "Rem1", "x.Rem", "Remark", "End Sub",
      "k0k", "\\ { }", "a_");
  const auto comment = rc::gen::element<std::string>("' note", "' it's: \"quoted\" Dim", "Rem a: b",
                                                     "' " + std::string(80, '-'),
                                                     "'" + std::string(90, '-') + "_", "' Дом _");
  const int lines = *rc::gen::inRange(1, 8);
  std::string code;
  for (int i = 0; i < lines; ++i) {
    if (i > 0) code += "\r\n";
    const auto atoms = *rc::gen::resize(5, rc::gen::container<std::vector<std::string>>(atom));
    for (size_t k = 0; k < atoms.size(); ++k) {
      if (k > 0) code += *rc::gen::element<std::string>(" ", ": ", " _\r\n    ", " & ");
      code += atoms[k];
    }
    if (*rc::gen::inRange(0, 3) == 0) {
      code += " " + *comment;
      if (*rc::gen::inRange(0, 3) == 0)
        code += " _\r\n" + *rc::gen::element<std::string>("", "  more Dim");
    }
  }
  const int32_t charset = *rc::gen::element(0, 204, 128);

  forms::rtf::Document doc = forms::rtf::Parse(mCodeConverter::MakeRTF(code, charset));
  RC_ASSERT(Without(forms::rtf::ToUtf8(doc.text), false) == Without(code, true));

  std::string green, red;
  for (size_t i = 0; i < doc.text.size(); ++i) {
    std::string c = forms::rtf::ToUtf8(doc.text.substr(i, 1));
    if (doc.colors[i] == 0x00BB00) green += c;
    if (doc.colors[i] == 0x0000BB) red += c;
  }
  std::string comments, literals;
  vb::code::PhysicalLines physical(code);
  vb::code::Carry carry;
  std::string_view line;
  while (physical.Next(line)) {
    vb::code::Scanner scanner(line, carry);
    vb::code::Token t;
    while (scanner.Next(t)) {
      if (t.kind == vb::code::TokenKind::Comment) comments += line.substr(t.pos);
      if (t.kind == vb::code::TokenKind::String) literals += t.text;
    }
    carry = scanner.CarryOut();
  }
  RC_ASSERT(Without(green, false) == Without(comments, true));
  RC_ASSERT(Without(red, false) == Without(literals, false));
}

// A module of the shapes every rewriter's checks draw from shows its text whole in the preview.
// (Its colours are not checked against the reader here: its literals hold apostrophes, which the
// preview colours by a rule of its own, checked above.)
RC_GTEST_PROP(CodeConverterProperties, PreviewShowsAModuleOfRealShapesWhole, ()) {
  const std::string code = testing::Module().Code();
  const forms::rtf::Document doc =
      forms::rtf::Parse(mCodeConverter::MakeRTF(code, *rc::gen::element(0, 204)));
  RC_ASSERT(Without(forms::rtf::ToUtf8(doc.text), false) == Without(code, true));
}

// The exact document holds every character of the code (braces, backslashes, tabs and control
// characters included), each line break a paragraph, and colours the code's words as the preview
// does, in the preview's font.
TEST(CodeConverterExactTest, KeepsEveryCharacterAndColoursTheWords) {
  const std::string code =
      "Private Sub A()\t' {c} \\ caf\xC3\xA9 \xE2\x82\xAC\r\n"
      "  s = \"x{\\}\" & Chr$(0)\n" +
      std::string(1, '\0') + "\x01 \x81 \xF0\x9F\x98\x80\rEnd Sub";
  // Every line break shows as CR LF, and a byte that is no character of the text as the code
  // page's character for it.
  auto shown = [&](int32_t charset) {
    const vb::CodePage page = vb::UsableCodePage(vb::CodePageOfCharset(charset));
    std::u32string out;
    char32_t previous = 0;
    for (char32_t c : forms::rtf::ToU32(code)) {
      if (c == U'\r' || c == U'\n') {
        if (c == U'\r' || previous != U'\r') out += U"\r\n";
      } else if (vb::utf8::IsRawByte(c)) {
        out += forms::rtf::ToU32(
            vb::AnsiToUtf8(std::string(1, static_cast<char>(c - vb::utf8::kRawByteBase)), page));
      } else {
        out += c;
      }
      previous = c;
    }
    return out;
  };
  const std::u32string comment = U"' {c} \\ caf\u00E9 \u20AC";
  for (int32_t charset : {0, 161, 204}) {
    SCOPED_TRACE(charset);
    const forms::rtf::Document doc = mCodeConverter::MakeExactDocument(code, charset);
    EXPECT_EQ(doc.text, shown(charset));
    auto colorOf = [&](const std::u32string& part) {
      const size_t at = doc.text.find(part);
      EXPECT_NE(at, std::u32string::npos);
      std::vector<int32_t> colors(
          doc.colors.begin() + static_cast<std::ptrdiff_t>(at),
          doc.colors.begin() + static_cast<std::ptrdiff_t>(at + part.size()));
      return colors;
    };
    EXPECT_EQ(colorOf(U"Private"), std::vector<int32_t>(7, 0xBB0000));
    EXPECT_EQ(colorOf(comment), std::vector<int32_t>(comment.size(), 0x00BB00));
    EXPECT_EQ(colorOf(U"\"x{\\}\""), std::vector<int32_t>(6, 0x0000BB));
    EXPECT_EQ(colorOf(U"  s = "), std::vector<int32_t>(6, 0));
    EXPECT_EQ(doc.font, (forms::rtf::DocumentFont{charset == 204   ? "Courier New Cyr"
                                                  : charset == 161 ? "Courier New Greek"
                                                                   : "Courier New",
                                                  10, charset}));
  }
}

// Bytes that are no character of the text, one after another, are read in the font's code page
// together: in a double-byte page two of them are one character.
TEST(CodeConverterExactTest, ReadsUndecodedBytesTogetherInTheFontsPage) {
  // 0x93 0xFA is one character in Shift-JIS (set 128); a character between splits the pair.
  EXPECT_EQ(mCodeConverter::MakeExactDocument("' \x93\xFA", 128).text, U"' \u65E5");
  EXPECT_EQ(mCodeConverter::MakeExactDocument("\x93\xFA", 0).text, U"\u201C\u00FA");
  const forms::rtf::Document split = mCodeConverter::MakeExactDocument("\x93\xC3\xA9\xFA", 128);
  EXPECT_EQ(split.text.substr(1, 1), U"\u00E9");
}

}  // namespace
}  // namespace brevanto
