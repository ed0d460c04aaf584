/*
 * Tests for the scheme cache, the header and footer blocks, the member-type word, the marker lines
 * and the prepared schemes. The cache and `PreviewRichTextBox` are shared globals, so each test
 * that depends on them loads the cache itself, and a reload also empties the converted template
 * texts. The prepared-scheme tests use `TemplateBlock`, `ExpandPlaceholders` and
 * `DefinedNames::AddText` as the reference results. The property test feeds random templates and
 * awkward names through one `PreparedScheme`.
 */
#include "errorschemes/scheme_records.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <vector>

#include "errorschemes/engine_variables.h"
#include "platform/forms/richtextbox.h"
#include "platform/system/services.h"

namespace brevanto::mInsertErrorHandlerCode {
namespace {

// Rows as the scheme table class gives them: named rows first, then the empty rows it leaves.
vb::Variant Table() {
  // Rows 0 to 3 and columns 0 to 7; row 3 is never filled, so it stands for the unnamed row the
  // table class leaves at the end.
  vb::Array t(0, 3, 0, 7);
  // Each named row gets a Null header, a fixed footer, a 16-bit step and Null for ChangeError and
  // the label, so the loader's handling of Null and narrower integer types is checked.
  auto row = [&](int32_t r, const char* name, vb::Variant base) {
    t(r, 0) = name;
    t(r, 1) = vb::Null;
    t(r, 2) = "' f";
    t(r, 3) = true;
    t(r, 4) = base;
    t(r, 5) = int16_t{10};
    t(r, 6) = vb::Null;
    t(r, 7) = vb::Null;
  };
  row(0, "Std", int32_t{10});
  row(1, "Mine", vb::Null);
  // Same name as row 0 in another case, so a case-blind lookup must return index 0, not 2.
  row(2, "STD", int32_t{20});
  return vb::Variant(std::move(t));
}

TEST(SchemeCache, LoadsAndFindsByNameWithoutRegardToCase) {
  LoadSchemeCache(Table());
  // Three, not four: the unnamed row 3 is left out.
  ASSERT_EQ(mRecord_ErrorHandlerScheme.size(), 3u);
  EXPECT_EQ(ReturnIndexErrorHandlerScheme("std"), 0);  // the first of two that differ in case
  EXPECT_EQ(ReturnIndexErrorHandlerScheme("MINE"), 1);
  EXPECT_EQ(ReturnIndexErrorHandlerScheme("Other"), kSchemeNotCached);
  // The empty rows at the end are no schemes.
  EXPECT_EQ(ReturnIndexErrorHandlerScheme(""), kSchemeNotCached);

  // Row 1 is read back field by field: a Null header becomes "", a Null base number becomes 0, and
  // a Null ChangeError becomes false.
  const ErrorHandlerScheme* mine = FindScheme("Mine");
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->Header, "");
  EXPECT_EQ(mine->Footer, "' f");
  EXPECT_TRUE(mine->InsertLine);
  EXPECT_EQ(mine->BaseNumber, 0);
  EXPECT_EQ(mine->Step, 10);
  EXPECT_FALSE(mine->ChangeError);
  EXPECT_EQ(mine->LabelNameError, "");

  // A Null table means no rows, so the earlier contents must be gone after the reload.
  LoadSchemeCache(vb::Variant(vb::Null));
  EXPECT_TRUE(mRecord_ErrorHandlerScheme.empty());
  EXPECT_EQ(ReturnIndexErrorHandlerScheme("Std"), kSchemeNotCached);
}

TEST(SchemeBlocks, HeaderAndFooterBlocks) {
  // An empty template gives a bare CR LF whatever the indent, with no marker lines.
  EXPECT_EQ(ReturnHeader("", "   ", "P", "C", "M", "Sub"), "\r\n");
  // Emptiness is judged before expansion.
  EXPECT_EQ(ReturnHeader("{ControlName}", "    ", "P", "C", "M", "Sub"),
            "    '<errHeader>\r\n\r\n    '</errHeader>\r\n");
  // With an empty indent the markers start at column 1, and "Exit {MemberType}" becomes "Exit
  // Sub".
  EXPECT_EQ(ReturnFooter("Exit {MemberType}\r\n{MemberName}_Err:", "", "P", "C", "M", "Sub"),
            "'<errFooter>\r\nExit Sub\r\nM_Err:\r\n'</errFooter>\r\n");
}

TEST(SchemeBlocks, StoredRtfBecomesThePlainTextARichTextBoxShows) {
  // The escaped braces are literal text in RTF, "\par" separates paragraphs, and the font and
  // colour tables show no text.
  const std::string rtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}{\\colortbl;\\red0\\green128\\blue0;}"
      "\\f0\\cf1 ' Error in \\{MemberName\\}\\par On Error GoTo 0\\par}";
  const std::string expected = "' Error in {MemberName}\r\nOn Error GoTo 0";
  LoadSchemeCache(vb::Variant());  // empties the converted texts
  EXPECT_EQ(TemplatePlainText(rtf), expected);

  // The same conversion is run a second time through a lent box; the box must end up showing the
  // same plain text.
  forms::RichTextBox box(nullptr, "RicPreView");
  PreviewRichTextBox = &box;
  LoadSchemeCache(vb::Variant());
  EXPECT_EQ(TemplatePlainText(rtf), expected);
  EXPECT_EQ(box.Text(), expected);
  PreviewRichTextBox = nullptr;

  // The placeholder in the converted text is expanded, so "{MemberName}" becomes "Foo", and the
  // three-blank indent applies only to the marker lines.
  EXPECT_EQ(ReturnHeader(rtf, "   ", "P", "C", "Foo", "Sub"),
            "   '<errHeader>\r\n' Error in Foo\r\nOn Error GoTo 0\r\n   '</errHeader>\r\n");
}

TEST(MemberType, FromTheDeclaration) {
  struct Case {
    const char* text;
    const char* type;
  };
  const Case cases[] = {
      {"Public Property Get Name() As String\r\nEnd Property", "Property"},
      {"Private Sub Foo()\r\nEnd Sub", "Sub"},
      {"private sub Foo()", "Sub"},
      {"Friend Function Foo( _\r\n    ByVal a As Long) As Long", "Function"},
      {"Public _\r\n    Function Foo() As Long", "Function"},
      {"Declare Foo", ""},
      // Only the first line counts.
      {"Foo()\r\nSub x", ""},
      // The declaration's own keywords count, never a word further on in the line.
      {"Public Sub SetCallback(ByVal lpFunction As Long)", "Sub"},
      {"Private Function Foo() As Long ' Property Get Foo returns this", "Function"},
      {"Friend Static Property Set Item(ByVal v As Object)", "Property"},
      {"Public Property Value() As Long", ""},
      {"Dim Sub_ As Long", ""},
  };
  // The input text is streamed into the failure message, so a failing case can be identified.
  for (const Case& c : cases) EXPECT_EQ(GetMemberType(c.text), c.type) << c.text;
}

}  // namespace
}  // namespace brevanto::mInsertErrorHandlerCode

namespace brevanto::errorschemes {
namespace {

TEST(MarkerLines, ReadingRule) {
  struct Case {
    const char* line;
    bool marker;
    const char* name;
  };
  // The prefix ends in a blank. "'errMarker: " trims to 11 characters and so cannot match, and a
  // marker must be the first thing on its line.
  const Case cases[] = {
      {"'errMarker: Std", true, "Std"},
      {"'ERRMARKER: Std", true, "Std"},
      {"    'errMarker:    Two Words   ", true, "Two Words"},
      {"'errMarker:Std", false, ""},
      {"'errMarker: ", false, ""},
      {"' errMarker: Std", false, ""},
      {"x = 1 'errMarker: Std", false, ""},
  };
  for (const Case& c : cases) {
    std::string name;
    EXPECT_EQ(ReadMarkerLine(c.line, &name), c.marker) << c.line;
    if (c.marker) {
      EXPECT_EQ(name, c.name) << c.line;
    }
  }
  EXPECT_EQ(MarkerLine("Std"), "'errMarker: Std");
  EXPECT_TRUE(IsSkip("Skip"));
  // "Skip" is compared with regard to case, unlike marker prefixes and scheme lookups.
  EXPECT_FALSE(IsSkip("skip"));
}

// The names and the line lengths that a prepared scheme reads from its blocks are those that the
// blocks' lines give, whatever the templates and whatever name and kind a procedure brings.
RC_GTEST_PROP(PreparedSchemes, ReadTheBlocksAsTheirLinesRead, ()) {
  // The pieces mix placeholders, colons, digits, three kinds of line break, a non-ASCII character,
  // a long run and a lone "{", so that lines may or may not define names or grow too long.
  static const std::vector<std::string> kPieces = {"{MemberName}",
                                                   "{MemberType}",
                                                   "{ProjectName}",
                                                   "{Date}",
                                                   ":",
                                                   "_Exit",
                                                   "10",
                                                   " ",
                                                   "\t",
                                                   "\r\n",
                                                   "\r",
                                                   "\n",
                                                   "x",
                                                   "\xC3\xA9",
                                                   std::string(300, 'a'),
                                                   "{",
                                                   "Rem:",
                                                   "GoTo"};
  auto text = [&] {
    std::string t;
    // `inRange` excludes its upper bound, so a template has 0 to 13 pieces, and 0 gives an empty
    // template.
    const int count = *rc::gen::inRange(0, 14);
    for (int i = 0; i < count; ++i) t += *rc::gen::elementOf(kPieces);
    return t;
  };
  mInsertErrorHandlerCode::ErrorHandlerScheme scheme;
  scheme.Header = text();
  scheme.Footer = text();
  const std::string pad = *rc::gen::element<std::string>("", "    ", " 7");
  // Besides plain names, these bring exactly what the laid-out lines assume a member name lacks: a
  // colon, a line break, a "{", a leading digit, an empty name or great length.
  const std::string member = *rc::gen::element<std::string>(
      "Foo", "Value_1", "", "9", "a:b", "x\r\ny", "{MemberType}", std::string(400, 'm'));
  const std::string type = *rc::gen::element<std::string>("Sub", "Function", "Property", "", ":");
  PreparedScheme prepared;
  prepared.Prepare(scheme, pad, "P", *rc::gen::element<std::string>("C", "1", "C:"));
  std::string header;
  std::string footer;
  prepared.Header(member, type, header);
  prepared.Footer(member, type, footer);
  DefinedNames names;
  const bool tooLong = prepared.ReadBlocks(header, footer, member, type, names);

  // The reference reads the written blocks whole with `AddText`, with no knowledge of the
  // templates.
  DefinedNames expected;
  expected.AddText(header);
  expected.AddText(footer);
  RC_ASSERT(names.Names() == expected.Names());
  bool expectedTooLong = false;
  for (std::string_view block : {header, footer}) {
    vb::code::PhysicalLines lines(block);
    std::string_view line;
    while (lines.Next(line)) {
      size_t characters = 0;
      // Only bytes that are not UTF-8 continuation bytes are counted, so the two-byte character
      // counts as 1.
      for (char c : line) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      expectedTooLong = expectedTooLong || characters > vb::code::kMaxLineLength;
    }
  }
  RC_ASSERT(tooLong == expectedTooLong);
}

// A scheme prepared for one module gives what the blocks and the label expanded for each
// procedure give, and is prepared anew whenever anything it was prepared from changes: the
// templates (even in the same cached record), the indent, the names.
TEST(PreparedSchemes, AreTheBlocksOfEachProcedureAndFollowEveryChange) {
  using mInsertErrorHandlerCode::ErrorHandlerScheme;
  // The label and both blocks use `{MemberName}`, and the footer also uses the module-wide
  // placeholders.
  ErrorHandlerScheme scheme;
  scheme.Header = "On Error GoTo {MemberName}_Err";
  scheme.Footer = "{MemberName}_Err:\r\n    Exit {MemberType} ' {ProjectName}.{ComponentName}";
  scheme.ChangeError = true;
  scheme.LabelNameError = "{MemberName}_Err";
  PreparedScheme prepared;
  auto expect = [&](std::string_view pad, std::string_view project, std::string_view component) {
    prepared.Prepare(scheme, pad, project, component);
    // A leftover value checks that `Header` and `Footer` overwrite the block rather than append to
    // it.
    std::string block = "left from the procedure before";
    // Two members from one preparation show that the per-procedure placeholders are expanded at
    // each call.
    for (std::string_view member : {"Foo", "Bar"}) {
      prepared.Header(member, "Sub", block);
      EXPECT_EQ(block, TemplateBlock(scheme.Header, pad, project, component, member, "Sub",
                                     kHeaderOpen, kHeaderClose));
      prepared.Footer(member, "Function", block);
      EXPECT_EQ(block, TemplateBlock(scheme.Footer, pad, project, component, member, "Function",
                                     kFooterOpen, kFooterClose));
      EXPECT_EQ(prepared.Label(member, "Sub"),
                scheme.ChangeError ? ExpandPlaceholders(scheme.LabelNameError, project, component,
                                                        member, "Sub", "")
                                   : "");
    }
  };
  // Each later call changes one input: the indent, then the component, then the project.
  expect("", "P", "C");
  expect("    ", "P", "C");
  expect("    ", "P", "Other");
  expect("    ", "Q", "Other");
  // The footer changes inside the same scheme object, so `Prepare` must compare the template text
  // and not rely on the record or the load count.
  scheme.Footer = "{MemberName}_Exit: ' {Date}";
  expect("    ", "Q", "Other");
  // An empty header must now give the bare CR LF block.
  scheme.Header.clear();
  expect("    ", "Q", "Other");
  scheme.LabelNameError = "{MemberName}_Exit";
  expect("    ", "Q", "Other");
  // With ChangeError off, `Label` must return "" even though a label template remains.
  scheme.ChangeError = false;
  expect("    ", "Q", "Other");
}

}  // namespace
}  // namespace brevanto::errorschemes
