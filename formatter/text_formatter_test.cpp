/*
 * Checks TextFormatter and the free line helpers against expected texts. Each fixture call builds
 * a fresh formatter from the fixture's options, keyword records and tab width, so a test changes
 * those fields and then formats. The marker state is handed by reference to the fixture's own flag
 * and counter, which a test reads afterwards. Texts are built with Lines, so every expected line,
 * the last one included, ends with CR LF, as Format writes it. The option tests reset the fixture
 * before each case so that no setting carries over.
 */
#include "formatter/text_formatter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/vb/strings.h"
#include "testing/formatter_world.h"

namespace brevanto {
namespace {

using testing::VerifyFormat;

// Every keyword of the level rules enabled, with no blank lines, unless a test says otherwise.
std::vector<FormatTextRecord> AllRules() {
  // One record per level keyword, enabled, with zero blank lines before and after; the brace order
  // is enabled, keyword, before, after, the same order SetRule writes.
  std::vector<FormatTextRecord> records;
  for (std::string_view k : kLevelKeywords) records.push_back({true, std::string(k), 0, 0});
  return records;
}

void SetRule(std::vector<FormatTextRecord>& records, std::string_view keyword, bool enabled,
             int32_t before, int32_t after) {
  // Only rows whose keyword text equals the argument exactly are replaced, so "IF" leaves a
  // lowercase "if" row alone, and an unknown keyword changes nothing; the row keeps its keyword
  // text.
  for (auto& r : records)
    if (r.KeyWords == keyword) r = {enabled, r.KeyWords, before, after};
}

// Every line gets CR LF, the last one too: Lines({"a", ""}) is "a\r\n\r\n", which is how an
// expected blank line is written.
std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (auto line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

class FormatTest : public ::testing::Test {
 protected:
  // A new formatter per call, so options changed between two calls apply to the second one;
  // {mFound, mBlank} binds the marker state to the fixture's fields, which Format then writes.
  std::string Format(std::string_view code, bool markerAbove = false) {
    TextFormatter formatter(mOptions, mRecords, mTabWidth);
    return formatter.Format(code, {mFound, mBlank}, markerAbove);
  }
  // VerifyFormat's formatting: the text under the fixture's options.
  auto Formatting() {
    // The lambda reads the fixture when VerifyFormat calls it, not when it is made.
    return [this](std::string_view code) { return Format(code); };
  }
  std::string Wrap(std::string_view indent, std::string_view statement) {
    TextFormatter formatter(mOptions, mRecords, mTabWidth);
    return formatter.RunLineWrapping(indent, statement);
  }

  FormatTextOptions mOptions;
  std::vector<FormatTextRecord> mRecords = AllRules();
  int32_t mTabWidth = 4;
  // Both start away from a clear state, true and 9, so a test can see that Format clears the
  // marker state before it works.
  bool mFound = true;
  int32_t mBlank = 9;
};

// A named pair of input text and expected text for VerifyFormat.
struct Case {
  const char* name;
  std::string code;
  std::string formatted;
};

TEST_F(FormatTest, LineAnalysisAndIndentation) {
  // Labels take the indentation's place: inside a procedure "10" is padded with two blanks to the
  // four columns of level 1, while "10000", wider than that, keeps one blank. A lone word before a
  // colon, such as DoEvents, is a label and its statement moves to the next line; obj.Refresh
  // holds a dot, so its colon only separates statements. "Next j, i" closes two loops at once.
  const Case cases[] = {
      {"block and one-line If",
       Lines({"Sub A()", "If a Then b = 1", "If a Then", "b = 2", "Else", "b = 3", "End If",
              "End Sub"}),
       Lines({"Sub A()", "    If a Then b = 1", "    If a Then", "        b = 2", "    Else",
              "        b = 3", "    End If", "End Sub"})},
      {"statements joined by colons, comment after the last",
       Lines({"x = 1: y = 2 ' note", "x = 1 ' note", "  x = 3   "}),
       Lines({"x = 1", "y = 2 ' note", "x = 1 ' note", "x = 3"})},
      {"colons in strings and named arguments stay",
       Lines({"Debug.Print \"a:b\"", "Foo Arg:=1, B:=2", "s = \"x\" & \": \": t = 1"}),
       Lines({"Debug.Print \"a:b\"", "Foo Arg:=1, B:=2", "s = \"x\" & \": \"", "t = 1"})},
      {"labels",
       Lines({"Sub A()", "ErrHandler:", "DoEvents: x = 1", "obj.Refresh: x = 1", "10 x = 1",
              "10000 x = 1", "100", "Resume Next ' r", "End Sub"}),
       Lines({"Sub A()", "ErrHandler:", "DoEvents:", "    x = 1", "    obj.Refresh", "    x = 1",
              "10  x = 1", "10000 x = 1", "100", "    Resume Next ' r", "End Sub"})},
      {"a word with its colon after a colon that begins the line is a call, not a label",
       Lines({"Sub A()", ": DoEvents: x = 1", "  :DoEvents", "End Sub"}),
       Lines({"Sub A()", "    DoEvents", "    x = 1", "    DoEvents", "End Sub"})},
      {"a line number followed by a colon stays with its statement",
       Lines({"Sub A()", "40 : Exit Sub", "50: x = 1", "60:", "70 : 80 y = 2", "End Sub"}),
       Lines({"Sub A()", "40  Exit Sub", "50  x = 1", "60:", "70:", "80  y = 2", "End Sub"})},
      {"a tab after a line number ends it as a blank does",
       Lines({"Sub A()", "10\tx = 1", "20\tIf a Then", "30\t\tb", "End If", "End Sub"}),
       Lines({"Sub A()", "10  x = 1", "20  If a Then", "30      b", "    End If", "End Sub"})},
      {"compiler directives keep the level",
       Lines({"Sub A()", "#If Win32 Then", "x = 1", "#End If", "End Sub"}),
       Lines({"Sub A()", "    #If Win32 Then", "    x = 1", "    #End If", "End Sub"})},
      {"loops, With and comments at the current level",
       Lines({"Sub A()", "For i = 1 To 2", "' inner", "Do While x", "With y", ".Z = 1", "End With",
              "Loop", "Next", "End Sub"}),
       Lines({"Sub A()", "    For i = 1 To 2", "        ' inner", "        Do While x",
              "            With y", "                .Z = 1", "            End With",
              "        Loop", "    Next", "End Sub"})},
      {"Next closes every loop it names",
       Lines({"Sub A()", "For i = 1 To 2", "For j = 1 To 2", "x = a(i, j)", "Next j, i", "y = 1",
              "End Sub"}),
       Lines({"Sub A()", "    For i = 1 To 2", "        For j = 1 To 2", "            x = a(i, j)",
              "    Next j, i", "    y = 1", "End Sub"})},
      {"continued lines are joined",
       Lines({"Private Function F(a As Long, _", "      b As Long) As Long", "F = a + _", "\t b",
              "End Function"}),
       Lines(
           {"Private Function F(a As Long, b As Long) As Long", "    F = a + b", "End Function"})},
      {"declarations of every kind start at column 1",
       Lines({"  Public Property Get P() As Long", "P = 1", "End Property", "Friend Static Sub S()",
              "End Sub", "Static Function G()", "End Function"}),
       Lines({"Public Property Get P() As Long", "    P = 1", "End Property",
              "Friend Static Sub S()", "End Sub", "Static Function G()", "End Function"})},
      {"members of a Type or an Enum named like keywords take no rule",
       Lines({"Private Type T", "    Function As String * 12", "  Sub As Long", "Next As Long",
              "End Type", "Enum E", "Do", "Property = 2", "End Enum", "Private m As T", "Sub A()",
              "x = 1", "End Sub"}),
       Lines({"Private Type T", "Function As String * 12", "Sub As Long", "Next As Long",
              "End Type", "Enum E", "Do", "Property = 2", "End Enum", "Private m As T", "Sub A()",
              "    x = 1", "End Sub"})},
  };
  // Each case runs under the fixture's first-use settings: every level rule on, four columns a
  // level.
  for (const auto& c : cases) VerifyFormat(Formatting(), c.name, c.code, c.formatted);
}

// One text formatted under the options that each case sets, from the first-use options.
TEST_F(FormatTest, OptionsDecideTheIndentation) {
  // Shared texts: a Select block, and an If block whose body line carries the label 10, so each
  // case also shows how the label is padded to its level.
  const std::string select = Lines({"Sub A()", "Select Case x", "Case 1", "y = 1", "Case Else",
                                    "y = 2", "End Select", "End Sub"});
  const std::string block = Lines({"Sub A()", "If a Then", "10 b", "End If", "End Sub"});
  const struct {
    const char* name;
    // A plain function pointer: each case's lambda captures nothing, so it converts, and it edits
    // the options and the tab width that the fixture then uses.
    void (*set)(FormatTextOptions&, int32_t& tabWidth);
    // Refers to select or block, which outlive the array.
    const std::string& code;
    std::string formatted;
  } cases[] = {
      {"Case lines one level in", [](FormatTextOptions&, int32_t&) {}, select,
       Lines({"Sub A()", "    Select Case x", "        Case 1", "            y = 1",
              "        Case Else", "            y = 2", "    End Select", "End Sub"})},
      {"Case lines at the level of their Select",
       [](FormatTextOptions& o, int32_t&) { o.chkIndentCase = false; }, select,
       Lines({"Sub A()", "    Select Case x", "    Case 1", "        y = 1", "    Case Else",
              "        y = 2", "    End Select", "End Sub"})},
      {"the editor's tab width", [](FormatTextOptions&, int32_t& tab) { tab = 2; }, block,
       Lines({"Sub A()", "  If a Then", "10  b", "  End If", "End Sub"})},
      {"no editor setting: four blanks", [](FormatTextOptions&, int32_t& tab) { tab = -1; }, block,
       Lines({"Sub A()", "    If a Then", "10      b", "    End If", "End Sub"})},
      {"blanks per level win over the tab width",
       [](FormatTextOptions& o, int32_t&) {
         // Blanks, three a level: level 2 is six columns, so "10" takes four blanks.
         o.OptSpaceCharacters = true;
         o.txtPcs = 3;
       },
       block, Lines({"Sub A()", "   If a Then", "10    b", "   End If", "End Sub"})},
      {"no indentation style",
       [](FormatTextOptions& o, int32_t&) { o.OptSpaceCharacters = o.OptTabChfracters = false; },
       block, Lines({"Sub A()", "If a Then", "10 b", "End If", "End Sub"})},
      {"the body of a procedure not indented",
       [](FormatTextOptions& o, int32_t&) { o.chkIndentEntire = false; }, block,
       Lines({"Sub A()", "If a Then", "10  b", "End If", "End Sub"})},
  };
  for (const auto& c : cases) {
    // Back to the defaults before each case, so only that case's setter decides. With a tab width
    // of 2, "10" is padded to the 4 columns of level 2; with -1 the formatter uses four blanks a
    // level, so "10" takes six.
    mOptions = FormatTextOptions();
    mTabWidth = 4;
    c.set(mOptions, mTabWidth);
    VerifyFormat(Formatting(), c.name, c.code, c.formatted);
  }
}

TEST_F(FormatTest, KeywordTableDecidesRulesAndBlankLines) {
  std::string code =
      Lines({"Sub A()", "If a Then", "x = 1", "End If", "End Sub ' c", "Sub B()", "End Sub"});
  // SUB asks one blank line before, END SUB one after: between "End Sub ' c" and "Sub B()" the two
  // add up to two blank lines, the trailing comment staying on its statement's line, and the text
  // ends with one blank line after the last End Sub.
  SetRule(mRecords, "SUB", true, 1, 0);
  SetRule(mRecords, "END SUB", true, 0, 1);
  VerifyFormat(Formatting(), "blank lines before and after", code,
               Lines({"", "Sub A()", "    If a Then", "        x = 1", "    End If", "End Sub ' c",
                      "", "", "Sub B()", "End Sub", ""}));

  // The If row off while End If stays on: levels never go left of column 1.
  SetRule(mRecords, "IF", false, 0, 0);
  // Both rows back to zero blank lines, so only the If row differs: "If a Then" raises no level, x
  // = 1 stays at level 1, the first End If brings the level to 0, and the second one, which would
  // go below, still writes at column 1; the lines after it stay at column 1 as well.
  SetRule(mRecords, "END SUB", true, 0, 0);
  SetRule(mRecords, "SUB", true, 0, 0);
  VerifyFormat(
      Formatting(), "If off, End If on",
      Lines({"Sub A()", "If a Then", "x = 1", "End If", "End If", "' c", "y = 1", "End Sub"}),
      Lines({"Sub A()", "    If a Then", "    x = 1", "End If", "End If", "' c", "y = 1",
             "End Sub"}));

  // The first row of a keyword decides, whatever its case.
  mRecords.insert(mRecords.begin(), {false, "if", 0, 0});
  // SetRule changes only the uppercase IF row; the lowercase row inserted first is disabled and,
  // being first, still makes ReturnBeforeAfter answer false for "If".
  SetRule(mRecords, "IF", true, 0, 0);
  int32_t before = 0, after = 0;
  TextFormatter formatter(mOptions, mRecords, 4);
  EXPECT_FALSE(formatter.ReturnBeforeAfter("If", before, after));

  // The blank-lines option off: no rule at all.
  mOptions.chkInsertBlank = false;
  // With chkInsertBlank off, no keyword rule applies: no line changes the level, so every line
  // stands at column 1 besides getting no blank lines.
  VerifyFormat(
      Formatting(), "no blank-line rules", code,
      Lines({"Sub A()", "If a Then", "x = 1", "End If", "End Sub ' c", "Sub B()", "End Sub"}));
}

TEST_F(FormatTest, BlankLinesOfAProcedureGoAboveItsMarkerLine) {
  // One blank line before each Private Sub. Above B, a marker comment stands directly above the
  // procedure, and its blank line goes above the marker line rather than between the marker and
  // the Sub.
  SetRule(mRecords, "PRIVATE SUB", true, 1, 0);
  std::string code = Lines({"Private Sub A()", "End Sub", "'errMarker: Standard", "Private Sub B()",
                            "x = 1", "End Sub", "Private Sub C()", "End Sub"});
  EXPECT_EQ(Format(code),
            Lines({"", "Private Sub A()", "End Sub", "", "'errMarker: Standard", "Private Sub B()",
                   "    x = 1", "End Sub", "", "Private Sub C()", "End Sub"}));
  // After the whole text, the fixture reads no marker found and one blank line.
  EXPECT_FALSE(mFound);
  EXPECT_EQ(mBlank, 1);

  // A procedure formatted alone, with its marker line above it: its blank lines are handed
  // back instead of written.
  EXPECT_EQ(Format(Lines({"Private Sub B()", "End Sub"}), true),
            Lines({"Private Sub B()", "End Sub"}));
  // With markerAbove set, the procedure's one blank line is not written into the text but left in
  // the counter for the caller.
  EXPECT_EQ(mBlank, 1);

  // Each text starts with a clear marker state: a marker left at the end of one text does not
  // take the blank lines of the next one.
  Format(Lines({"x = 1", "'errMarker: Standard"}));
  // The trailing marker line leaves the state found; the next Format clears it first, so Private
  // Sub C writes its own blank line and the counter reads 0.
  EXPECT_TRUE(mFound);
  EXPECT_EQ(Format(Lines({"Private Sub C()", "End Sub"})),
            Lines({"", "Private Sub C()", "End Sub"}));
  EXPECT_EQ(mBlank, 0);
}

TEST_F(FormatTest, TextWithoutCodeComesBackUnchanged) {
  // Blank-only texts, with or without a final CR LF, are returned byte for byte.
  for (std::string_view code : {"", "\r\n", "   \r\n\r\n  ", "\t\r\n"})
    EXPECT_EQ(Format(code), code);
  // A text with code gets CR LF after each line but is otherwise kept as written: no blanks are
  // added around the equals sign.
  EXPECT_EQ(Format("x=1"), "x=1\r\n");
}

// Splits that would change what the code does are not made.
TEST_F(FormatTest, ColonsThatDoNotSeparateStatementsStay) {
  // A colon inside a one-line If, after its Then, belongs to it, Else branch included, while
  // statements before the If are split off. Colons in date literals and [names] stay, but "#1"
  // after Close and "y#" are not dates, so their colons split. Rem starts a comment only as a
  // whole word: "Remark = 1" is an assignment and is split from y = 2.
  const Case cases[] = {
      {"one-line If with Else", Lines({"If a Then b = 1: c = 2 Else d = 3: e = 4"}),
       Lines({"If a Then b = 1: c = 2 Else d = 3: e = 4"})},
      {"statements before a one-line If are split",
       Lines({"x = 1: If a Then b: c", "Else If a Then b: c"}),
       Lines({"x = 1", "If a Then b: c", "Else If a Then b: c"})},
      {"date and time literals", Lines({"t = #12:30:00 PM#: d = #1/2/2000 10:00:00 AM#"}),
       Lines({"t = #12:30:00 PM#", "d = #1/2/2000 10:00:00 AM#"})},
      {"file numbers and type suffixes are no dates",
       Lines({"Close #1: Close #2", "x = y# + 1#: z = 2"}),
       Lines({"Close #1", "Close #2", "x = y# + 1#", "z = 2"})},
      {"bracketed names", Lines({"x = [a:b]: y = 1"}), Lines({"x = [a:b]", "y = 1"})},
      {"Rem starts a comment",
       Lines({"Rem a: b", "x = 1: Rem c: d", "10 Rem e", "L: Rem f", "If a Then b: Rem g: h",
              "Remark = 1: y = 2"}),
       Lines({"Rem a: b", "x = 1", "Rem c: d", "10 Rem e", "L: Rem f", "If a Then b: Rem g: h",
              "Remark = 1", "y = 2"})},
      // Written after its colon, the Rem would make a label of DoEvents.
      {"Rem after a one-word statement", Lines({"L5: DoEvents: Rem c"}),
       Lines({"L5:", "DoEvents", "Rem c"})},
  };
  for (const auto& c : cases) VerifyFormat(Formatting(), c.name, c.code, c.formatted);
}

TEST_F(FormatTest, WrappingCutsAtTheLimit) {
  // The non-compact style: after the first cut, every further blank outside literals cuts too. The
  // limit is 40 characters, and each continuation line gets one tab after the indentation.
  mOptions.OptCompactWrapped = false;
  mOptions.txtCharacrers = 40;
  mOptions.txtAdditionalTabs = 1;
  // A 39-character line is returned as is, without CR LF; a 40-character word with no blank is
  // returned whole, with CR LF. In the third case the first piece, seven four-letter words and six
  // blanks, is 34 characters, 36 with " _"; taking hhhh too would make 41, past the limit. After
  // the indentation "10  ", continuation lines start with four blanks, its width, not with the
  // label.
  const struct {
    const char* name;
    std::string indent;
    std::string statement;
    std::string wrapped;
  } cases[] = {
      {"below the limit", "", std::string(39, 'x'), std::string(39, 'x')},
      {"one word at the limit stays whole", "", std::string(40, 'x'),
       std::string(40, 'x') + "\r\n"},
      {"cut at the last accepted blank, then every blank", "",
       "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii",
       "aaaa bbbb cccc dddd eeee ffff gggg _\r\n\thhhh _\r\n\tiiii\r\n"},
      {"the last piece holds one character", "    ", "Call Foo(aaaaaaaa, bbbbbbbbbb, cccccc, d)",
       "    Call Foo(aaaaaaaa, bbbbbbbbbb, _\r\n    \tcccccc, _\r\n    \td)\r\n"},
      {"indentation past the limit: every blank cuts", std::string(44, ' '), "x = a + b",
       std::string(44, ' ') + "x _\r\n" + std::string(44, ' ') + "\t= _\r\n" +
           std::string(44, ' ') + "\ta _\r\n" + std::string(44, ' ') + "\t+ _\r\n" +
           std::string(44, ' ') + "\tb\r\n"},
      {"label: continuation lines start where the statement does", "10  ",
       "Call Foo(aaaaaaaa, bbbbbbbbbb, cccccc)",
       "10  Call Foo(aaaaaaaa, bbbbbbbbbb, _\r\n    \tcccccc)\r\n"},
      {"no cut inside a string", "", "s = a & \"one two three four five six seven\" & b",
       "s = a & _\r\n\t\"one two three four five six seven\" & _\r\n\tb\r\n"},
      {"no cut inside a date literal or a bracketed name", "",
       "d = #1/2/2000 10:00:00 AM# + [my long name here and more] + x",
       "d = #1/2/2000 10:00:00 AM# + _\r\n\t[my long name here and more] + _\r\n\tx\r\n"},
      {"no blank outside strings", "", "s=\"" + std::string(50, ' ') + "\"",
       "s=\"" + std::string(50, ' ') + "\"\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Wrap(c.indent, c.statement), c.wrapped) << c.name;

  // At 90, 44 + 1 + 44 = 89 characters stay on one line, while one more y, 90 characters, is cut:
  // a line stays whole only while it is shorter than the limit.
  mOptions.txtCharacrers = 90;
  EXPECT_EQ(Wrap("", std::string(44, 'x') + " " + std::string(44, 'y')),
            std::string(44, 'x') + " " + std::string(44, 'y'));
  EXPECT_EQ(Wrap("", std::string(44, 'x') + " " + std::string(45, 'y')),
            std::string(44, 'x') + " _\r\n\t" + std::string(45, 'y') + "\r\n");

  mOptions.txtAdditionalTabs = 0;
  // Without additional tabs, a continuation line begins with the indentation alone, here two
  // blanks.
  EXPECT_EQ(Wrap("  ", std::string(44, 'x') + " " + std::string(45, 'y')),
            "  " + std::string(44, 'x') + " _\r\n  " + std::string(45, 'y') + "\r\n");
}

TEST_F(FormatTest, StatementNeedingMoreThan24ContinuationsStaysOnOneLine) {
  mOptions.OptCompactWrapped = false;
  mOptions.txtCharacrers = 40;
  std::string words;
  // Each word and its " + " make 33 characters; with a limit of 40, a piece holds one word, so 24
  // words and "b" give 25 pieces.
  for (int i = 0; i < 24; ++i) words += "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa + ";
  // Split counts one empty entry after the final CR LF, so 25 pieces give 26 entries.
  EXPECT_EQ(vb::Split(Wrap("", words + "b"), "\r\n").size(), 26u);  // 25 pieces, 24 continuations
  std::string longer = words + "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa + b";
  // A 26th piece would need a 25th continuation, so the statement comes back unchanged, on one
  // line and without CR LF.
  EXPECT_EQ(Wrap("", longer), longer);
}

TEST_F(FormatTest, WrappedStatementsInTheText) {
  mOptions.OptCompactWrapped = false;
  mOptions.txtCharacrers = 40;
  std::string code = Lines({"Sub A()", "Call Foo(aaaaaaaa, bbbbbbbbbb, _", "   cccccc) ' c",
                            "10 Call Foo(aaaaaaaa, bbbbbbbbbb, cccccc)", "End Sub"});
  // The continued statement is joined and cut again the same way, its comment kept after the last
  // piece, and each wrapped statement is followed by one blank line; the labelled one continues at
  // four blanks.
  std::string once = Format(code);
  EXPECT_EQ(once, Lines({"Sub A()", "    Call Foo(aaaaaaaa, bbbbbbbbbb, _", "    \tcccccc) ' c", "",
                         "10  Call Foo(aaaaaaaa, bbbbbbbbbb, _", "    \tcccccc)", "", "End Sub"}));
  // Formatting the result again changes nothing.
  EXPECT_EQ(Format(once), once);

  // Compact style and wrapping switched off both write a statement on one line.
  std::string joined = Lines({"Sub A()", "    Call Foo(aaaaaaaa, bbbbbbbbbb, cccccc) ' c",
                              "10  Call Foo(aaaaaaaa, bbbbbbbbbb, cccccc)", "End Sub"});
  mOptions.OptCompactWrapped = true;
  // Joined, the blank lines that followed the wrapped statements go too.
  EXPECT_EQ(Format(once), joined);
  mOptions.OptCompactWrapped = false;
  mOptions.chkEnableCodeLines = false;
  EXPECT_EQ(Format(once), joined);
}

// The IDE loads no physical line longer than 1,023 characters: joining continued lines must not
// make one, whatever the style, and formatting the result again changes nothing.
TEST_F(FormatTest, NoLineExceedsWhatTheIdeLoads) {
  // vb::Len counts characters, the unit of the IDE's line limit.
  auto longest = [](std::string_view text) {
    size_t longest = 0;
    for (const std::string& line : vb::Split(std::string(text), "\r\n"))
      longest = std::max<size_t>(longest, vb::Len(line));
    return longest;
  };
  auto words = [](int count, std::string_view word) {
    std::string text;
    for (int i = 0; i < count; ++i) text += std::string(i ? " & " : "") + std::string(word);
    return text;
  };
  const std::string part = words(40, "\"abcdefghi\"");  // 557 characters
  // 702 characters: long enough that, joined after a piece of the statement, it would pass 1,023.
  const std::string comment = "' " + std::string(700, 'c');
  const struct {
    const char* name;
    std::string code;
  } cases[] = {
      {"a statement continued over three lines",
       Lines({"Sub A()", "If a Then", "s = " + part + " & _", "    " + part + " & _", "    " + part,
              "End If", "End Sub"})},
      {"with a trailing comment that still fits after its last piece",
       Lines({"Sub A()", "s = " + part + " & _", "    " + part + " ' short", "End Sub"})},
      {"with a comment that does not fit behind it",
       Lines({"Sub A()", "s = " + part + " & _", "    " + part.substr(0, 300) + " " + comment,
              "End Sub"})},
      {"a comment continued over lines",
       Lines({"Sub A()", "If a Then", comment + " _", "    " + std::string(700, 'd') + " d",
              "End If", "End Sub"})},
      {"a label and a comment",
       Lines({"Sub A()", "L1: " + comment + " _", std::string(700, 'd') + " d", "End Sub"})},
      {"a literal that fills a continued line, inside a block",
       Lines({"Sub A()", "If a Then", "s = \"" + std::string(1012, 'a') + "\" & _", "    \"b\"",
              "End If", "End Sub"})},
      {"a comment line of 1,023 characters without a blank, inside a block",
       Lines({"Sub A()", "If a Then", "'" + std::string(1022, 'w'), "End If", "End Sub"})},
  };
  // Each case in both styles: no line past 1,023 characters, and a second Format returns the same
  // text.
  for (bool compact : {true, false}) {
    mOptions.OptCompactWrapped = compact;
    for (const auto& c : cases) {
      std::string once = Format(c.code);
      EXPECT_LE(longest(once), 1023u) << c.name << "\n" << once;
      EXPECT_EQ(Format(once), once) << c.name;
    }
  }
  // A comment no blank lets go on keeps its line, moved left only as far as the limit asks.
  EXPECT_EQ(vb::Split(Format(cases[6].code), "\r\n"),
            (std::vector<std::string>{"Sub A()", "    If a Then", "'" + std::string(1022, 'w'),
                                      "    End If", "End Sub", ""}));
  // Joined, the first case would be 1,681 characters long: it is cut at the limit, not at every
  // blank, and the text reads back as the same statement.
  mOptions.OptCompactWrapped = true;
  // Compact style: the statement stands on two lines, as seven entries show: Sub, If, two pieces,
  // End If, End Sub and the empty entry after the last CR LF.
  std::string once = Format(cases[0].code);
  EXPECT_EQ(vb::Split(once, "\r\n").size(), 7u) << once;
  // With the limit at 10,000 the options ask for no cut at all, yet the two-piece text comes back
  // unchanged, since joined it would pass 1,023.
  mOptions.txtCharacrers = 10000;
  mOptions.OptCompactWrapped = false;
  EXPECT_EQ(Format(once), once);
}

// Code nested deeper than 128 columns stands at the deepest whole level within them, comment lines
// too: every line still holds its statement, formatting it again changes nothing, and the text
// grows with the code, not with the square of its depth. Shallower code keeps its levels.
TEST_F(FormatTest, CodeNestedDeeperThanACodeWindowShowsStandsAtTheDeepestIndentation) {
  const int depth = 2000;
  std::string code;
  for (int i = 0; i < depth; ++i) code += "If a" + std::to_string(i) + " Then ' c\r\n";
  code += "' deepest\r\nx = 1\r\n";
  for (int i = 0; i < depth; ++i) code += "End If\r\n";
  // One line per If and per End If, plus the comment and x = 1: 4,002 lines.
  const size_t lines = 2 * depth + 2;
  // The deepest indentation expected per style and step: with three blanks a level, 42 levels make
  // 126 and a 43rd would reach 129, past 128; steps of 600 or 5,000 blanks still stop at 128; a
  // negative step gives none; the tab-width style at width 4 reaches 128.
  const struct {
    bool spaces;
    int32_t step;
    size_t deepest;
  } cases[] = {{true, 4, 128},    {true, 3, 126}, {true, 600, 128},
               {true, 5000, 128}, {true, -4, 0},  {false, 4, 128}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.spaces ? "blanks " : "tab width ") << c.step);
    mOptions.OptSpaceCharacters = c.spaces;
    mOptions.txtPcs = c.step;
    const std::string once = Format(code);
    const auto split = vb::Split(once, "\r\n");
    size_t deepest = 0;
    for (const std::string& line : split) {
      // Empty lines and lines of blanks only are skipped; only lines holding code are measured.
      const size_t indent = line.find_first_not_of(' ');
      if (indent == std::string::npos) continue;
      EXPECT_LE(line.size(), 1023u);
      deepest = std::max(deepest, indent);
    }
    EXPECT_EQ(deepest, c.deepest);
    // The 32nd level stands where four blanks a level put it.
    if (c.step == 4) {
      // Entry 31, the 32nd If, stands at level 31: 31 × 4 = 124 blanks.
      EXPECT_EQ(split[31].find_first_not_of(' '), 124u) << split[31];
    }
    // Entry 2,000 is the "' deepest" comment, which stands at the deepest indentation too.
    EXPECT_EQ(split[depth].find_first_not_of(' '), c.deepest) << split[depth];
    // Each of the 4,002 lines gains at most the deepest indentation, so the text grows linearly
    // with the depth.
    EXPECT_LE(once.size(), code.size() + lines * c.deepest);
    EXPECT_EQ(Format(once), once);
  }
}

TEST(LineHelpersTest, CommentsColonsLabelsAndBlanks) {
  // 1-based: x, blank, =, blank, 1, blank, and the apostrophe is the 7th character.
  EXPECT_EQ(ProcessingCommentarary("x = 1 ' c"), 7);
  // The apostrophe of it's lies inside the string; the comment's one is the 12th character.
  EXPECT_EQ(ProcessingCommentarary("s = \"it's\" ' c"), 12);
  EXPECT_EQ(ProcessingCommentarary("s = \"it's\""), 0);
  // After the colon and its blank, Rem starts at the 8th character.
  EXPECT_EQ(ProcessingCommentarary("x = 1: Rem c"), 8);
  // Positions count characters, not UTF-8 bytes: ö and ß count one each, so the apostrophe is
  // 11th, where bytes would make it 13th.
  EXPECT_EQ(ProcessingCommentarary("Größe = 1 ' c"), 11);

  // No colon: not a list, one statement, trimmed.
  ColonSplit one = ProcessingColon("  x = 1  ");
  EXPECT_FALSE(one.IsArray);
  EXPECT_EQ(one.Statements, std::vector<std::string>{"x = 1"});
  // A trailing colon makes a list, but the empty piece after it is dropped.
  ColonSplit trailing = ProcessingColon("x = 1:");
  EXPECT_TRUE(trailing.IsArray);
  EXPECT_EQ(trailing.Statements, std::vector<std::string>{"x = 1"});
  EXPECT_TRUE(ProcessingColon(" : ").Statements.empty());
  EXPECT_TRUE(ProcessingColon("   ").Statements.empty());
  // "b := 1" keeps its named-argument colon, and "c:d" inside a string stays whole.
  EXPECT_EQ(ProcessingColon("a: b := 1: \"c:d\"").Statements,
            (std::vector<std::string>{"a", "b := 1", "\"c:d\""}));

  // The text is trimmed in place whatever the answer; DoEvents by itself counts as a label word,
  // while a dot, a blank or a reserved word in any case, such as exit, gives false.
  for (auto [text, label] :
       std::initializer_list<std::pair<const char*, bool>>{{" ErrHandler ", true},
                                                           {"DoEvents", true},
                                                           {"obj.Refresh", false},
                                                           {"x = 1", false},
                                                           {"Else", false},
                                                           {"exit", false},
                                                           {"Xor", false}}) {
    std::string t = text;
    EXPECT_EQ(CheckTextLabel(t), label) << text;
    EXPECT_EQ(t, vb::Trim(text));
  }

  // Entries are trimmed and empty ones dropped; when all are empty the list is empty.
  EXPECT_EQ(DeleteNullLines({" a ", "", "  ", "b"}), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(DeleteNullLines({"", " "}).empty());

  EXPECT_EQ(ProcessingSpace("a b", 1), 2);
  // The search starts at position 3, the b, and finds the blank after it at 4.
  EXPECT_EQ(ProcessingSpace("a b c", 3), 4);
  // The blank inside the string is skipped; the one after the closing quote, the 6th character, is
  // found.
  EXPECT_EQ(ProcessingSpace("\"a b\" c", 1), 6);
  // The date literal, 18 characters from # to #, is skipped whole, its blanks included.
  EXPECT_EQ(ProcessingSpace("#1/2/2000 1:00 PM# c", 1), 19);
  EXPECT_EQ(ProcessingSpace("\"a b\"", 1), 0);
  // Characters again: Größe is five, so the blank is the 6th.
  EXPECT_EQ(ProcessingSpace("Größe x", 1), 6);
}

TEST_F(FormatTest, CheckTextInKeyTakesTheLabelOff) {
  TextFormatter formatter(mOptions, mRecords, 4);
  bool found = false;
  int32_t blank = 0;
  int32_t level = 1, next = 1;
  std::string statement = "  10 If a Then  ";
  // At level 1 the label 10 is taken off the statement and padded to the four columns of that
  // level; the If raises next to 2.
  EXPECT_EQ(formatter.CheckTextInKey(statement, level, next, {found, blank}), "10  If a Then");
  EXPECT_EQ(statement, "If a Then");
  EXPECT_EQ(level, 1);
  EXPECT_EQ(next, 2);
  statement = "End If";
  // Both levels below zero: End If writes at level 0, column 1, and lowers next by one more, to
  // -4.
  level = next = -3;
  EXPECT_EQ(formatter.CheckTextInKey(statement, level, next, {found, blank}), "End If");
  EXPECT_EQ(level, 0);
  EXPECT_EQ(next, -4);
}

}  // namespace
}  // namespace brevanto
