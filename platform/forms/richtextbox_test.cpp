#include "platform/forms/richtextbox.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/vb/error.h"
#include "testing/vb_errors.h"

namespace forms {
namespace {

constexpr OLE_COLOR kGreen = 0x008000;
constexpr OLE_COLOR kGrey = 0x808080;
constexpr OLE_COLOR kBlue = 0xFF0000;

// The colours of a box, one per character.
std::vector<OLE_COLOR> Colors(const RichTextBox& box) {
  std::vector<OLE_COLOR> out;
  for (int32_t i = 0; i < box.TextLength(); ++i) out.push_back(box.CharColor(i));
  return out;
}

// Colours every span from a start mark to the next end mark (both included), the way the
// add-in's previews colour comments and placeholders with Find and SelColor.
void ColorSpans(RichTextBox& box, const std::string& startMark, const std::string& endMark,
                OLE_COLOR color) {
  int32_t p = box.Find(startMark, 0, std::nullopt, rtfNoHighlight);
  while (p != -1) {
    int32_t length = box.Find(endMark, p, std::nullopt, rtfNoHighlight) - p + 1;
    box.SetSelStart(p);
    if (length < 1) break;
    box.SetSelLength(length);
    box.SetSelColor(color);
    p = box.Find(startMark, p + length, std::nullopt, rtfNoHighlight);
  }
}

using testkit::ErrorNumberOf;

TEST(RichTextBoxRtf, RoundTripKeepsTextColoursBracesBackslashesAndCyrillic) {
  RichTextBox box(nullptr, "RicHeader");
  box.Font().SetName("Courier New");
  box.Font().SetCharset(204);
  box.SetText("' Процедура {ProjectName}\r\nPath = \"C:\\Temp\\\" & x");
  ColorSpans(box, "'", "\r", kGreen);
  ColorSpans(box, "{", "}", kBlue);

  const std::string rtf = box.TextRTF();
  // Cyrillic goes out as bytes of Windows-1251, the font's code page.
  EXPECT_NE(rtf.find("\\fcharset204 Courier New;"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\'cf\\'f0\\'ee\\'f6\\'e5\\'e4\\'f3\\'f0\\'e0"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\{ProjectName\\}"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("C:\\\\Temp\\\\"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\par\r\n"), std::string::npos) << rtf;
  EXPECT_EQ(rtf.find("\\u1"), std::string::npos) << rtf;  // no character needed \uN

  RichTextBox copy(nullptr, "RicPreView");
  copy.SetTextRTF(rtf);
  EXPECT_EQ(copy.Text(), box.Text());
  EXPECT_EQ(Colors(copy), Colors(box));
  EXPECT_EQ(copy.TextRTF(), rtf);
}

// A document handed to the box is its content as the same document read from RTF is: its text
// with a lone CR or LF made a paragraph, its colours, and its font until the box's Font changes.
TEST(RichTextBoxRtf, TakesADocumentAsTheRtfThatHoldsIt) {
  rtf::Document doc;
  doc.text = U"Dim x\rb\r\nc\n\u0416";
  doc.colors = {0xBB0000, 0xBB0000, 0xBB0000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00BB00};
  doc.font = {"Courier New Cyr", 10, 204};
  RichTextBox fromRtf(nullptr, "RicRtf");
  fromRtf.SetTextRTF(rtf::Write(doc));
  RichTextBox box(nullptr, "RicDoc");
  box.SetDocument(doc);
  EXPECT_EQ(box.Text(), "Dim x\r\nb\r\nc\r\n\xD0\x96");
  EXPECT_EQ(box.Text(), fromRtf.Text());
  EXPECT_EQ(Colors(box), Colors(fromRtf));
  EXPECT_EQ(box.TextRTF(), fromRtf.TextRTF());
  EXPECT_NE(box.TextRTF().find("Courier New Cyr;"), std::string::npos);
  box.Font().SetName("Arial");
  EXPECT_EQ(box.TextRTF().find("Courier New Cyr;"), std::string::npos);
}

TEST(RichTextBoxRtf, CharactersOutsideTheCodePageSurviveAsUnicode) {
  RichTextBox box(nullptr, "RicCode");
  box.SetText("a \xE4\xB8\xAD b \xF0\x9F\x98\x80 \xC3\xA9");  // CJK, an emoji, e-acute
  const std::string rtf = box.TextRTF();
  EXPECT_NE(rtf.find("\\'e9"), std::string::npos) << rtf;  // e-acute is in Windows-1252
  RichTextBox copy(nullptr, "RicCopy");
  copy.SetTextRTF(rtf);
  EXPECT_EQ(copy.Text(), box.Text());
}

TEST(RichTextBoxRtf, ReadsThePreviewConvertersDocument) {
  // The shape of the coloured code the add-in's previews load: keyword colour directly before a
  // word, a control word ending at the letter that follows its number, doubled backslashes.
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl{\\f0\\fnil\\fcharset0 Courier "
      "New Cyr;}}\r\n"
      "{\\colortbl ;\\red0\\green187\\blue0;\\red187\\green0\\blue0;\\red0\\green0\\blue187;}"
      "\r\n\\viewkind4\\uc1\\pard\\f0\\fs20 \\cf3Dim\\cf0  x \\cf1 ' c\\\\d\\cf0 \r\n"
      "\\par x = \\cf2 \"a\"\\cf0 \r\n\\par }";
  RichTextBox box(nullptr, "RicCode");
  box.Font().SetCharset(204);
  box.SetTextRTF(rtf);
  EXPECT_EQ(box.Text(), "Dim x ' c\\d\r\nx = \"a\"");
  EXPECT_EQ(box.CharColor(0), 0xBB0000);   // D: keyword blue (red 0, green 0, blue 187)
  EXPECT_EQ(box.CharColor(3), vbBlack);    // the blank after it
  EXPECT_EQ(box.CharColor(6), 0x00BB00);   // the apostrophe: comment green
  EXPECT_EQ(box.CharColor(17), 0x0000BB);  // the opening quote: string red
  // The content keeps the converter's font; the box's own Font is untouched.
  EXPECT_NE(box.TextRTF().find("Courier New Cyr;"), std::string::npos);
  EXPECT_EQ(box.Font().Charset(), 204);
  EXPECT_EQ(box.Font().Name(), "MS Sans Serif");
}

TEST(RichTextBoxRtf, ReadsWhatOtherWritersProduce) {
  struct Case {
    const char* name;
    std::string rtf;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"rich edit with generator, Cyrillic font and \\'hh",
       "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\fswiss\\fcharset204"
       "{\\*\\panose 020b0604020202020204}Arial;}}\r\n{\\*\\generator Riched20 5.50.99.2050;}"
       "\\viewkind4\\uc1\\pard\\f0\\fs17 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2\\par\r\n}\r\n",
       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {"unicode with fallback, tab, line, escaped braces",
       "{\\rtf1\\ansi\\uc1 a\\u1046?b\\tab c\\line \\{x\\}}",
       "a\xD0\x96"
       "b\tc\r\n{x}"},
      {"two-byte fallback skipped after \\uc2", "{\\rtf1\\uc2 \\u8364\\'80\\'80!}",
       "\xE2\x82\xAC!"},
      {"skipped destinations", "{\\rtf1{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}ok}", "ok"},
      {"field result kept, instruction dropped",
       "{\\rtf1{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}}", "link"},
      {"blank paragraphs kept, the last mark dropped", "{\\rtf1 a\\par\\par\\par}", "a\r\n\r\n"},
      {"stray closing brace loses nothing after it", "{\\rtf1 x = \"}\" & y\\par }",
       "x = \"\" & y"},
      {"text that is not RTF is plain text", "Just {text}\r\nhere", "Just {text}\r\nhere"},
      {"empty document", "{\\rtf1\\ansi\\pard\\par\r\n}", ""},
  };
  for (const Case& c : cases) {
    RichTextBox box(nullptr, "RicPreView");
    box.SetTextRTF(c.rtf);
    EXPECT_EQ(box.Text(), c.text) << c.name;
  }
}

// \uN is one UTF-16 unit as a signed 16-bit number: a pair of surrogates is one character, a
// surrogate without its partner or a number out of range is no character and reads as U+FFFD.
// Nothing that is not a character reaches the text.
TEST(RichTextBoxRtf, UnicodeEscapesAreRangeCheckedAndSurrogatesPaired) {
  struct Case {
    const char* name;
    std::string body;
    std::string text;
  };
  const std::string replacement = "\xEF\xBF\xBD";
  const std::vector<Case> cases = {
      {"a pair", "a\\u-10179?\\u-8704?b",
       "a\xF0\x9F\x98\x80"
       "b"},
      {"a pair written unsigned", "\\u55357?\\u56832?", "\xF0\x9F\x98\x80"},
      {"a high surrogate alone", "a\\u-10179?b", "a" + replacement + "b"},
      {"a high surrogate at the end", "a\\u-10179?", "a" + replacement},
      {"a high surrogate before a paragraph", "\\u-10179?\\par x", replacement + "\r\nx"},
      {"two high surrogates, then a low one", "\\u-10179?\\u-10179?\\u-8704?",
       replacement + "\xF0\x9F\x98\x80"},
      {"a low surrogate alone", "a\\u-8704?b", "a" + replacement + "b"},
      {"a low surrogate that looks like a byte read as such", "\\u-9088?", replacement},  // U+DC80
      {"above 16 bits", "\\u70000?x", replacement + "x"},
      {"below -32768", "\\u-40000?x", replacement + "x"},
      {"far out of range", "\\u99999999999?x", replacement + "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RichTextBox box(nullptr, "RicPreView");
    box.SetTextRTF("{\\rtf1\\ansi\\uc1 " + c.body + "}");
    EXPECT_EQ(box.Text(), c.text);
    // What the box holds goes out and comes back as it is.
    RichTextBox copy(nullptr, "RicCopy");
    copy.SetTextRTF(box.TextRTF());
    EXPECT_EQ(copy.Text(), box.Text());
  }
}

// A font name is read in the code page of its character set and written back in it, so that a
// document read and written again is the same document, and readers of plain RTF see the name.
TEST(RichTextBoxRtf, FontNamesGoBackInTheirCodePage) {
  // "Курьер" in Windows-1251, a font of charset 204.
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 "
      "\\'ca\\'f3\\'f0\\'fc\\'e5\\'f0;}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs20 x\\par\r\n}\r\n";
  RichTextBox box(nullptr, "RicPreView");
  box.SetTextRTF(rtf);
  const std::string written = box.TextRTF();
  EXPECT_NE(written.find("\\fcharset204 \\'ca\\'f3\\'f0\\'fc\\'e5\\'f0;"), std::string::npos)
      << written;
  for (char c : written) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << written;
  RichTextBox again(nullptr, "RicCopy");
  again.SetTextRTF(written);
  EXPECT_EQ(again.TextRTF(), written);

  // A name with a character its code page lacks goes as \uN, and comes back whole.
  const std::string mixed =
      "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset0 A\\u8364?\\u1046?B;}}\\f0 x}";
  RichTextBox euro(nullptr, "RicPreView");
  euro.SetTextRTF(mixed);
  RichTextBox back(nullptr, "RicCopy");
  back.SetTextRTF(euro.TextRTF());
  EXPECT_EQ(back.TextRTF(), euro.TextRTF());
  EXPECT_NE(euro.TextRTF().find("A\\'80\\u1046?B;"), std::string::npos) << euro.TextRTF();
}

TEST(RichTextBoxFind, FindAndSelColorColourTheSpans) {
  RichTextBox box(nullptr, "RicHeader");
  const std::string text = "x = 1 ' set <a> {Date}\r\n' {UserName\r\ny";
  box.SetText(text);
  box.SetSelStart(3);
  ColorSpans(box, "'", "\r", kGreen);
  ColorSpans(box, "<", ">", kGrey);
  ColorSpans(box, "{", "}", kBlue);
  // The last span has no closing brace: the colouring of its kind stops there.
  std::vector<OLE_COLOR> expected(static_cast<size_t>(box.TextLength()), vbBlack);
  auto paint = [&](size_t from, size_t to, OLE_COLOR c) {
    for (size_t i = from; i <= to; ++i) expected[i] = c;
  };
  paint(6, 23, kGreen);   // ' set <a> {Date} and the paragraph mark (CR LF is one mark)
  paint(12, 14, kGrey);   // <a>
  paint(16, 21, kBlue);   // {Date}
  paint(24, 36, kGreen);  // ' {UserName and its paragraph mark
  EXPECT_EQ(Colors(box), expected);
  EXPECT_EQ(box.Text(), text);  // colouring is no change of the text
}

TEST(RichTextBoxFind, OptionsRangesAndSelection) {
  RichTextBox box(nullptr, "RicCode");
  box.SetText("Dim dimension As Long\r\ndim x");
  EXPECT_EQ(box.Find("DIM", 0), 0);  // case ignored, match selected
  EXPECT_EQ(box.SelStart(), 0);
  EXPECT_EQ(box.SelLength(), 3);
  EXPECT_EQ(box.Find("dim", 1, std::nullopt, rtfNoHighlight), 4);
  EXPECT_EQ(box.SelStart(), 0);  // no highlight: selection untouched
  EXPECT_EQ(box.Find("dim", 1, std::nullopt, rtfMatchCase | rtfNoHighlight), 4);
  EXPECT_EQ(box.Find("Dim", 1, std::nullopt, rtfMatchCase), -1);
  EXPECT_EQ(box.Find("dim", 1, std::nullopt, rtfWholeWord | rtfNoHighlight), 23);
  EXPECT_EQ(box.Find("Long", 0, 20), -1);  // the match must end within the range
  EXPECT_EQ(box.Find("Long", 0, 21), 17);
  EXPECT_EQ(box.Find("\r", 0, std::nullopt, rtfNoHighlight), 21);
  EXPECT_EQ(box.Find("x", 100), -1);
  EXPECT_EQ(box.Find("", 0), -1);
  EXPECT_EQ(ErrorNumberOf([&] { box.Find("x", -1); }), 380);
  box.SetSelStart(4);
  box.SetSelLength(9);
  EXPECT_EQ(box.Find("x"), -1);  // without start and end: only within the selection
  EXPECT_EQ(box.Find("dim"), 4);
}

TEST(RichTextBoxSelection, SelTextReplacesAndTakesTheSelectionsColour) {
  RichTextBox box(nullptr, "RicFooter");
  int changes = 0;
  box.Change.Connect([&] { ++changes; });
  box.SetText("ab\ncd");
  EXPECT_EQ(box.Text(), "ab\r\ncd");
  EXPECT_EQ(changes, 1);
  box.SetSelStart(1);
  box.SetSelLength(1);
  box.SetSelColor(kBlue);
  EXPECT_EQ(changes, 1);  // colour alone is no change
  EXPECT_EQ(box.SelColor(), vb::Variant(kBlue));
  box.SetSelLength(2);
  EXPECT_TRUE(box.SelColor().IsNull());  // mixed colours
  box.SetSelLength(1);
  box.SetSelText("{Date}");
  EXPECT_EQ(box.Text(), "a{Date}\r\ncd");
  EXPECT_EQ(box.CharColor(1), kBlue);
  EXPECT_EQ(box.CharColor(6), kBlue);
  EXPECT_EQ(box.SelStart(), 7);
  EXPECT_EQ(box.SelLength(), 0);
  EXPECT_EQ(changes, 2);
  box.SetSelColor(kGreen);  // empty selection: colour of what is typed next
  box.SetSelText("!");
  EXPECT_EQ(box.CharColor(7), kGreen);
  box.SetSelStart(1000);
  EXPECT_EQ(box.SelStart(), box.TextLength());
  box.SetSelStart(0);
  box.SetSelLength(1000);
  EXPECT_EQ(box.SelText(), box.Text());
  EXPECT_EQ(ErrorNumberOf([&] { box.SetSelStart(-1); }), 380);
  EXPECT_EQ(ErrorNumberOf([&] { box.SetSelLength(-1); }), 380);
  box.SetText(box.Text());
  EXPECT_EQ(changes, 3);  // the same text again is no change
}

TEST(RichTextBoxSelection, ThePersonSelectsALineOrEverything) {
  RichTextBox box(nullptr, "RicCode");
  box.SetText("Sub A()\r\n    x = 1\r\nEnd Sub");
  box.UserSelect(2);
  EXPECT_EQ(box.SelText(), "    x = 1");
  box.UserSelect(3);
  EXPECT_EQ(box.SelText(), "End Sub");
  box.UserSelect(0);
  EXPECT_EQ(box.SelText(), box.Text());
  EXPECT_THROW(box.UserSelect(4), ScriptError);
}

TEST(RichTextBoxSelection, LockedBoxRefusesTheUserButNotCode) {
  RichTextBox box(nullptr, "RicPreView");
  box.SetLocked(true);
  EXPECT_THROW(box.UserSet("typed"), ScriptError);
  box.SetText("code");
  EXPECT_EQ(box.Text(), "code");
  box.SetLocked(false);
  box.UserSet("typed");
  EXPECT_EQ(box.Text(), "typed");
}

}  // namespace
}  // namespace forms
