#include "library/pane_text.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <string>
#include <vector>

#include "core/code/code_converter.h"
#include "platform/forms/form.h"
#include "platform/forms/richtextbox.h"

namespace brevanto {
namespace {

// What a box shows of a text: its characters, every line break CR LF.
std::string Shown(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      out += "\r\n";
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

TEST(PaneText, WhatThePersonLeftAloneKeepsItsBytes) {
  const std::string stored = std::string("Dim a As Long\nDim b\0 As Long\rx = 1\r\n' end", 41);
  struct Case {
    std::string shown;
    std::string merged;
  };
  const std::vector<Case> cases = {
      {Shown(stored), stored},
      // A line changed in the middle: the others keep their own breaks and bytes.
      {"Dim a As Long\r\nDim c As Long\r\nx = 1\r\n' end",
       "Dim a As Long\nDim c As Long\r\nx = 1\r\n' end"},
      // A line added at the end, a line taken from the start.
      {Shown(stored) + "\r\nNew", stored + "\r\nNew"},
      {"Dim b" + std::string(1, '\0') + " As Long\r\nx = 1\r\n' end",
       std::string("Dim b\0 As Long\rx = 1\r\n' end", 27)},
      // Everything gone, and the last line break gone.
      {"", ""},
      {"Dim a As Long\r\nDim b" + std::string(1, '\0') + " As Long\r\nx = 1",
       std::string("Dim a As Long\nDim b\0 As Long\rx = 1", 34)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(pane_text::Merged(stored, c.shown), c.merged);
  }
  EXPECT_EQ(pane_text::Merged("a\nb", "a\r\nb\r\nc"), "a\nb\r\nc");
  EXPECT_EQ(pane_text::Merged("a", "a\r\nb"), "a\r\nb");
  EXPECT_EQ(pane_text::Merged("", "x"), "x");

  // A part as the box counts it: a break is two characters, and comes whole.
  EXPECT_EQ(pane_text::Part("ab\ncd", 1, 4), "b\nc");
  EXPECT_EQ(pane_text::Part("ab\ncd", 1, 2), "b\n");
  EXPECT_EQ(pane_text::Part("ab\ncd", 2, 1), "\n");
  EXPECT_EQ(pane_text::Part("\xC3\xA9\r\nx", 0, 3), "\xC3\xA9\r\n");
  EXPECT_EQ(pane_text::Part("abc", 5, 2), "");
}

// Texts of code lines joined by every kind of line break, with NUL bytes and the code page's
// characters.
rc::Gen<std::string> Texts() {
  return rc::gen::map(rc::gen::container<std::vector<std::pair<int, int>>>(
                          rc::gen::pair(rc::gen::inRange(0, 8), rc::gen::inRange(0, 4))),
                      [](const std::vector<std::pair<int, int>>& parts) {
                        // Line 6 holds a NUL byte.
                        static const char* kLines[] = {"Private Const x As Long = 1",
                                                       "Call Work( ByVal y)",
                                                       "' caf\xC3\xA9 \"quoted\"",
                                                       "",
                                                       "s = \"a'b\" ' c _",
                                                       "  continued",
                                                       "",
                                                       "End Sub"};
                        static const char* kBreaks[] = {"\r\n", "\n", "\r", ""};
                        std::string text;
                        for (const auto& [line, lineBreak] : parts) {
                          text += line == 6 ? std::string("a\0b", 3) : kLines[line];
                          text += kBreaks[lineBreak];
                        }
                        return text;
                      });
}

RC_GTEST_PROP(PaneText, ABoxShowsTheTextAndGivesItBackUnedited, ()) {
  const std::string text = *Texts();
  forms::Form form("frmPaneText");
  forms::RichTextBox box(&form, "Box");
  box.SetDocument(mCodeConverter::MakeExactDocument(text, 0));
  RC_ASSERT(box.Text() == Shown(text));
  RC_ASSERT(pane_text::Merged(text, box.Text()) == text);
  // An edit of any line keeps every other line as it was stored.
  const std::string edited = *rc::gen::element<std::string>("", "New line", "x");
  std::string shown = box.Text();
  const size_t lineStart = shown.rfind("\r\n", *rc::gen::inRange<size_t>(0, shown.size() + 1));
  shown.insert(lineStart == std::string::npos ? 0 : lineStart + 2, edited + "\r\n");
  const std::string merged = pane_text::Merged(text, shown);
  RC_ASSERT(Shown(merged) == shown);
}

}  // namespace
}  // namespace brevanto
