#include "platform/vb/code_reader.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/vb_shapes.h"

namespace vb::code {
namespace {

// The tokens of a line in a short form: kind letter, the text in brackets; "^" before a token
// that begins a statement, "?" for a token inside a one-line If.
std::string Dump(std::string_view line, Carry carry = {}) {
  static constexpr char kLetters[] = "NnSDBC:#LUO";
  std::string out;
  Scanner scanner(line, carry);
  Token t;
  while (scanner.Next(t)) {
    if (!out.empty()) out += ' ';
    if (t.statementStart) out += '^';
    if (t.inIf) out += '?';
    out += kLetters[static_cast<int>(t.kind)];
    if (t.open) out += '!';
    out += '[';
    out += t.text;
    out += ']';
  }
  return out;
}

std::vector<std::string> Statements(std::string_view line) {
  std::vector<std::string> out;
  ForEachStatement(line, [&](std::string_view s) { out.emplace_back(s); });
  return out;
}

TEST(CodeReaderTest, TokensOfALine) {
  const struct {
    const char* line;
    const char* tokens;
  } cases[] = {
      {"x = 1", "^N[x] O[=] n[1]"},
      // Strings with doubled quotes, apostrophes and colons inside; an unclosed one runs on.
      {"s = \"a \"\"b\"\": 'c\" & t", "^N[s] O[=] S[\"a \"\"b\"\": 'c\"] O[&] N[t]"},
      {"s = \"open 'x", "^N[s] O[=] S![\"open 'x]"},
      {"s = \"\"\"\"", "^N[s] O[=] S[\"\"\"\"]"},
      // Dates; a "#" after a name is a type suffix, before a file number no date.
      {"t = #12:30:00 PM# + #1/2/2000#", "^N[t] O[=] D[#12:30:00 PM#] O[+] D[#1/2/2000#]"},
      {"x = y# + 1#: Print #1, x",
       "^N[x] O[=] N[y#] O[+] n[1#] :[:] ^N[Print] O[#] n[1] O[,] N[x]"},
      {"Close #1: Close #2", "^N[Close] O[#] n[1] :[:] ^N[Close] O[#] n[2]"},
      {"#If Win32 Then", "^N[#If] N[Win32] N[Then]"},
      // Bracketed names keep colons and blanks; a lone "[" is punctuation.
      {"x = [a: b] + [", "^N[x] O[=] B[[a: b]] O[+] O[[]"},
      // Comments: apostrophe, Rem at a statement's start only.
      {"x = 1 ' c: d", "^N[x] O[=] n[1] C[' c: d]"},
      {"Rem a: b", "^C[Rem a: b]"},
      {"x = 1: Rem c", "^N[x] O[=] n[1] :[:] ^C[Rem c]"},
      {"Remark = 1: x.Rem = 2", "^N[Remark] O[=] n[1] :[:] ^N[x] O[.] N[Rem] O[=] n[2]"},
      // Line numbers end at a blank or a tab; labels at the line's start.
      {"10 x = 1", "^#[10] ^N[x] O[=] n[1]"},
      {"10\tx = 1", "^#[10] ^N[x] O[=] n[1]"},
      {"  100", "^#[100]"},
      {"10x = 1", "^n[10x] O[=] n[1]"},
      {"ErrHandler: Resume Next", "^L[ErrHandler] :[:] ^N[Resume] N[Next]"},
      {"10 Again: x", "^#[10] ^L[Again] :[:] ^N[x]"},
      {"Else: x = 1", "^N[Else] :[:] ^N[x] O[=] n[1]"},
      {"Foo Arg:=1, B:=2", "^N[Foo] N[Arg] O[:=] n[1] O[,] N[B] O[:=] n[2]"},
      {"x = 1: L: y", "^N[x] O[=] n[1] :[:] ^N[L] :[:] ^N[y]"},
      // One-line If: what follows Then and Else begins statements that belong to the If.
      {"If a Then b: c Else Rem d",
       "^N[If] ?N[a] ?N[Then] ^?N[b] ?:[:] ^?N[c] ?N[Else] ^?C[Rem d]"},
      {"x = 1: If a Then b", "^N[x] O[=] n[1] :[:] ^N[If] ?N[a] ?N[Then] ^?N[b]"},
      // Numbers in their forms; type suffixes on names.
      {"x = &HFF& + 1.5E+3 + 2!", "^N[x] O[=] n[&HFF&] O[+] n[1.5E+3] O[+] n[2!]"},
      {"F$ = rs!Name & a&", "^N[F$] O[=] N[rs] O[!] N[Name] O[&] N[a&]"},
      // Continuations: a blank and "_" at the end only.
      {"x = a + _", "^N[x] O[=] N[a] O[+] U[_]"},
      {"x = a +\t_  ", "^N[x] O[=] N[a] O[+] U[_  ]"},
      {"x = a_", "^N[x] O[=] N[a_]"},
      {"'______", "^C['______]"},
      // Letters beyond ASCII are name characters.
      {"Größe = \"ä\"", "^N[Größe] O[=] S[\"ä\"]"},
  };
  for (const auto& c : cases) EXPECT_EQ(Dump(c.line), c.tokens) << c.line;
}

TEST(CodeReaderTest, ContinuedLinesCarryTheirState) {
  // A comment continued with " _" takes the next line whole, blank or not.
  Carry carry = CarryAfter("x = 1 ' a comment _");
  EXPECT_TRUE(carry.continued && carry.comment);
  EXPECT_EQ(Dump("Dim y: ' still", carry), "C[Dim y: ' still]");
  EXPECT_EQ(CommentStart("", carry), npos);
  EXPECT_EQ(CommentStart("  y = 1", carry), 2u);
  EXPECT_FALSE(CarryAfter("y = 1", carry).continued);
  EXPECT_TRUE(CarryAfter("more _", carry).comment);

  // A statement goes on: no line number there, and the If it is in still holds.
  carry = CarryAfter("If a Then _");
  EXPECT_TRUE(carry.continued && carry.inIf && !carry.comment);
  EXPECT_EQ(Dump("10 b: c", carry), "^?n[10] ?N[b] ?:[:] ^?N[c]");
  carry = CarryAfter("x = 1: _");
  EXPECT_TRUE(carry.atStart);
  EXPECT_EQ(Dump("Rem c", carry), "^C[Rem c]");
  EXPECT_EQ(CarryAfter("x = \"a _"), Carry{});  // the "_" is inside the string
}

TEST(CodeReaderTest, CommentsStatementsAndLabels) {
  const struct {
    const char* line;
    size_t comment;
    std::vector<std::string> statements;
    const char* label;
    const char* number;
  } cases[] = {
      {"x = 1: y = 2 ' note", 13, {"x = 1", "y = 2"}, "", ""},
      {"s = \"it's\" ' c", 11, {"s = \"it's\""}, "", ""},
      {"s = \"a:b\": t = \"'\"", npos, {"s = \"a:b\"", "t = \"'\""}, "", ""},
      {"If a Then b: c Else d: e", npos, {"If a Then b: c Else d: e"}, "", ""},
      {"L5: DoEvents: Rem c: d", 14, {"L5", "DoEvents"}, "L5", ""},
      {"10\tx = 1: y = 2", npos, {"10\tx = 1", "y = 2"}, "", "10"},
      {"10 Foo: x", npos, {"10 Foo", "x"}, "Foo", "10"},
      {"  : : ", npos, {}, "", ""},
      {"Remark = 1 'x", 11, {"Remark = 1"}, "", ""},
      {"x = [a:b]: t = #12:30:00 PM#", npos, {"x = [a:b]", "t = #12:30:00 PM#"}, "", ""},
      {"Else: x", npos, {"Else", "x"}, "", ""},
      {"Call Foo(A:=1)", npos, {"Call Foo(A:=1)"}, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CommentStart(c.line), c.comment) << c.line;
    EXPECT_EQ(Statements(c.line), c.statements) << c.line;
    EXPECT_EQ(LabelOf(c.line), c.label) << c.line;
    EXPECT_EQ(ReadLineStart(c.line).number, c.number) << c.line;
  }
  EXPECT_EQ(ReadLineStart("  10\tx = 1").statement, "x = 1");
  EXPECT_EQ(ReadLineStart("10").statement, "");
  EXPECT_EQ(CodePart("x = 1 ' c"), "x = 1 ");
}

TEST(CodeReaderTest, ProcedureDeclarationsAndEnds) {
  const struct {
    const char* line;
    ProcKind kind;
    const char* name;
    const char* scope;
    bool isStatic;
  } cases[] = {
      {"Sub Main()", ProcKind::Sub, "Main", "", false},
      {"  private  static  function  F$(x)", ProcKind::Function, "F", "private", true},
      {"Public Property Set Obj(o As Object)", ProcKind::PropertySet, "Obj", "Public", false},
      {"Friend Property Let V(x)", ProcKind::PropertyLet, "V", "Friend", false},
      {"Property Get [_NewEnum]() As IUnknown", ProcKind::PropertyGet, "_NewEnum", "", false},
      {"\tPublic Function One() As Long: One = 1: End Function", ProcKind::Function, "One",
       "Public", false},
      {"Static Sub S()", ProcKind::Sub, "S", "", true},
      {"Private Declare Sub Sleep Lib \"k\" (ByVal a As Long)", ProcKind::None, "", "", false},
      {"Public Event Done()", ProcKind::None, "", "", false},
      {"Subroutine = 1", ProcKind::None, "", "", false},
      {"' Sub Commented()", ProcKind::None, "", "", false},
      {"Public Property Value As Long", ProcKind::None, "", "", false},
      {"Public Sub", ProcKind::None, "", "", false},
      {"Public Sub _", ProcKind::None, "", "", false},
      {"Dim Sub1 As Long", ProcKind::None, "", "", false},
      {"10 Sub A()", ProcKind::None, "", "", false},
      {"PUBLIC SUB[A b]()", ProcKind::Sub, "A b", "PUBLIC", false},
      {"Publics Sub A()", ProcKind::None, "", "", false},
      {"Static Property Print A()", ProcKind::None, "", "", false},
      {"Su", ProcKind::None, "", "", false},
  };
  for (const auto& c : cases) {
    ProcDeclaration d;
    EXPECT_EQ(ReadProcDeclaration(c.line, d), c.kind != ProcKind::None) << c.line;
    EXPECT_EQ(d.kind, c.kind) << c.line;
    EXPECT_EQ(d.name, c.name) << c.line;
    EXPECT_EQ(d.scope, c.scope) << c.line;
    EXPECT_EQ(d.isStatic, c.isStatic) << c.line;
  }
  ProcDeclaration d;
  ASSERT_TRUE(ReadProcDeclaration("  Public Function F$(x)", d));
  EXPECT_EQ(d.keywords, 2u);
  EXPECT_EQ(d.end, 19u);

  EXPECT_EQ(ReadProcEnd("End Sub"), ProcKind::Sub);
  EXPECT_EQ(ReadProcEnd("  end   function ' done"), ProcKind::Function);
  EXPECT_EQ(ReadProcEnd("100\tEnd Property"), ProcKind::PropertyGet);
  EXPECT_EQ(ReadProcEnd("End If"), ProcKind::None);
  EXPECT_EQ(ReadProcEnd("End"), ProcKind::None);
  EXPECT_EQ(ReadProcEnd("Ending = 1"), ProcKind::None);
  EXPECT_EQ(ReadProcEnd("End Subs"), ProcKind::None);
  EXPECT_EQ(ReadProcEnd("END\tSUB: x = 1"), ProcKind::Sub);
  EXPECT_EQ(ReadProcEnd("End:Sub"), ProcKind::None);
  EXPECT_EQ(ReadProcEnd("End_ Sub"), ProcKind::None);
  EXPECT_EQ(ReadProcEnd("10End Sub"), ProcKind::None);
  EXPECT_EQ(ReadProcEnd("Exit Sub"), ProcKind::None);

  EXPECT_TRUE(EndsProcedure("Public Function One() As Long: One = 1: End Function"));
  EXPECT_TRUE(EndsProcedure("End Sub ' done"));
  EXPECT_FALSE(EndsProcedure("x = 1 ' End Sub"));
  EXPECT_FALSE(EndsProcedure("s = \": End Sub\""));
}

// Read in order, no line between a Type or an Enum and its End declares a procedure, whatever
// word names a member; a procedure's End ends a block left open before it.
TEST(CodeReaderTest, ProceduresReadInOrderLeaveTypesAndEnumsTheirMembers) {
  const struct {
    const char* line;
    ProcLine what;
    MemberBlock members;  // of the line read
    const char* name;     // of the procedure it declares
  } lines[] = {
      {"Option Explicit", ProcLine::Other, MemberBlock::None, ""},
      {"Private Type ElpTimer", ProcLine::Other, MemberBlock::None, ""},
      {"    Function As String * 12", ProcLine::Other, MemberBlock::Type, ""},
      {"    Sub As Long ' Public Sub Foo()", ProcLine::Other, MemberBlock::Type, ""},
      {"\tProperty(1 To 3) As Byte", ProcLine::Other, MemberBlock::Type, ""},
      {"  end   type", ProcLine::Other, MemberBlock::None, ""},
      {"Public Enum [E Verb]", ProcLine::Other, MemberBlock::None, ""},
      {"    Sub = 1", ProcLine::Other, MemberBlock::Enum, ""},
      {"    Function", ProcLine::Other, MemberBlock::Enum, ""},
      {"    End Type", ProcLine::Other, MemberBlock::Enum, ""},
      {"End Enum", ProcLine::Other, MemberBlock::None, ""},
      {"Global Type TOne: Function As Long: End Type", ProcLine::Other, MemberBlock::None, ""},
      {"Type = 1", ProcLine::Other, MemberBlock::None, ""},
      {"Public Function Elapsed() As Long", ProcLine::Declaration, MemberBlock::None, "Elapsed"},
      {"End Function", ProcLine::End, MemberBlock::None, ""},
      // A Type typed before its End: the procedure after it is its member until its End.
      {"Private Type TNew", ProcLine::Other, MemberBlock::None, ""},
      {"    Function As Long", ProcLine::Other, MemberBlock::Type, ""},
      {"Sub Main()", ProcLine::Other, MemberBlock::Type, ""},
      {"10 End Sub", ProcLine::End, MemberBlock::None, ""},
      {"Sub Again(): End Sub", ProcLine::Declaration, MemberBlock::None, "Again"},
      {"Function As Long", ProcLine::Declaration, MemberBlock::None, "As"},
  };
  ProcReader reader;
  for (const auto& l : lines) {
    ProcDeclaration d;
    EXPECT_EQ(reader.Read(l.line, d), l.what) << l.line;
    EXPECT_EQ(reader.Members(), l.members) << l.line;
    if (l.what == ProcLine::Declaration) {
      EXPECT_EQ(d.name, l.name) << l.line;
    }
  }
  EXPECT_EQ(ReadMemberBlock("Public  Type T"), MemberBlock::Type);
  EXPECT_EQ(ReadMemberBlock("enum E ' colours"), MemberBlock::Enum);
  EXPECT_EQ(ReadMemberBlock("Private Type"), MemberBlock::None);
  EXPECT_EQ(ReadMemberBlock("Friend Type T"), MemberBlock::None);
  EXPECT_EQ(ReadMemberBlock("TypeName = 1"), MemberBlock::None);
  EXPECT_EQ(ReadMemberBlock("Dim Type1 As Long"), MemberBlock::None);
}

TEST(CodeReaderTest, Directives) {
  const struct {
    const char* statement;
    Directive directive;
  } cases[] = {
      {"#If VBA7 Then", Directive::If},
      {"  #if Win64 And Not DEBUG Then", Directive::If},
      {"#ElseIf Win32 Then", Directive::ElseIf},
      {"#Else ' 16 bits", Directive::Else},
      {"\t#End If", Directive::EndIf},
      {"#EndIf", Directive::EndIf},
      {"#Const DEBUG = 1", Directive::Const},
      {"#End", Directive::None},
      {"#Iffy", Directive::None},
      {"If x Then", Directive::None},
      {"' #If", Directive::None},
      {"d = #1/1/2000#", Directive::None},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadDirective(c.statement), c.directive) << c.statement;
}

TEST(CodeReaderTest, PhysicalAndLogicalLines) {
  std::vector<std::string_view> lines;
  SplitLines("a\r\nb\rc\nd\r\n", lines);
  EXPECT_EQ(lines, (std::vector<std::string_view>{"a", "b\rc\nd", ""}));
  SplitLines("", lines);
  EXPECT_TRUE(lines.empty());

  LogicalLines reader(
      "  Private Function F(a, _\r\n      b) _ \r\n  As Long\r\n\r\n \t \r\n' c _\r\n\r\nx = 1 _");
  std::vector<std::string> got;
  std::string_view line;
  while (reader.Next(line)) got.emplace_back(line);
  EXPECT_EQ(got, (std::vector<std::string>{"Private Function F(a, b) As Long", "' c", "x = 1 _"}));

  // A line stays valid while the next one is read.
  LogicalLines ahead("a _\r\nb\r\nc _\r\nd\r\ne _\r\nf");
  std::string_view first, second;
  ASSERT_TRUE(ahead.Next(first));
  ASSERT_TRUE(ahead.Next(second));
  EXPECT_EQ(first, "a b");
  EXPECT_EQ(second, "c d");

  // Numbered: each statement as it stands, with the physical line it starts on; a text that ends
  // in a continued line ends that statement.
  NumberedLines numbered(
      "  Sub F(a, _\r\n      b)\r\n\r\n  x = 1 _ \r\n  + 2 _\r\n' c _\r\ny = 1 _");
  std::vector<std::pair<std::string, int32_t>> statements;
  int32_t at = 0;
  while (numbered.Next(line, at)) statements.emplace_back(line, at);
  EXPECT_EQ(statements, (std::vector<std::pair<std::string, int32_t>>{
                            {"  Sub F(a, b)", 1}, {"", 3}, {"  x = 1 + 2 ' c y = 1 ", 4}}));

  EXPECT_TRUE(IsContinued("x = 1 + _   "));
  EXPECT_TRUE(IsContinued("x =\t_"));
  EXPECT_FALSE(IsContinued("_"));
  EXPECT_FALSE(IsContinued("x = a_"));
  EXPECT_EQ(WithoutContinuation("x = 1 + _  "), "x = 1 + ");
}

// -- Generated lines ------------------------------------------------------------------------

// A piece of a statement whose meaning is known: the generator knows where every comment and
// every separating colon is, and checks that the reader finds them there.
rc::Gen<std::string> Atom() {
  auto text = rc::gen::container<std::string>(rc::gen::element<char>(
      'a', 'Z', ' ', ':', '"', '\'', '_', '#', '[', ']', 'R', 'e', 'm', '.'));
  return rc::gen::oneOf(
      rc::gen::element<std::string>("x", "Foo", "Größe", "rs!Name", "a#", "1.5E+3", "&HFF&", "Rem1",
                                    "Remark", "Call Bar(A:=1, B:=2)", "Print #1, x", "obj.Rem",
                                    "(a + b) * 2"),
      rc::gen::map(text,
                   [](std::string s) {
                     std::string quoted = "\"";
                     for (char c : s) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
                     return quoted + "\"";
                   }),
      rc::gen::map(
          rc::gen::element<std::string>("#1/2/2000#", "#12:30:00 PM#", "#1/2/2000 10:00:00 AM#"),
          [](std::string s) { return s; }),
      rc::gen::map(rc::gen::container<std::string>(rc::gen::element<char>('a', ' ', ':', '\'')),
                   [](std::string s) { return "[n" + s + "]"; }));
}

rc::Gen<std::string> Statement() {
  return rc::gen::map(
      rc::gen::pair(rc::gen::element<std::string>("x = ", "Call ", "Debug.Print ", "y = z & "),
                    rc::gen::container<std::vector<std::string>>(Atom())),
      [](const std::pair<std::string, std::vector<std::string>>& p) {
        std::string s = p.first + "v";
        for (const std::string& a : p.second) s += " & " + a;
        return s;
      });
}

RC_GTEST_PROP(CodeReaderProperties, StatementsAndCommentsAreFoundWhereTheyWereWritten, ()) {
  const auto statements = *rc::gen::resize(
      8, rc::gen::nonEmpty(rc::gen::container<std::vector<std::string>>(Statement())));
  const int comment = *rc::gen::inRange(0, 3);  // none, apostrophe, Rem
  const std::string blanks = *rc::gen::element<std::string>(" ", "  ", "\t", " \t ");
  const bool number = *rc::gen::arbitrary<bool>();

  // The same line, and the same again continued over physical lines after some separators.
  const auto cutAfter =
      *rc::gen::container<std::vector<bool>>(statements.size(), rc::gen::arbitrary<bool>());
  std::string line = number ? "10" + blanks : "";
  std::string continued = line;
  for (size_t i = 0; i < statements.size(); ++i) {
    if (i > 0) {
      line += ":" + blanks;
      continued += cutAfter[i] ? ": _\r\n" + blanks : ":" + blanks;
    }
    line += statements[i];
    continued += statements[i];
  }
  size_t commentAt = npos;
  if (comment > 0) {
    std::string before = comment == 1 ? blanks : ":" + blanks;
    std::string text = comment == 1 ? "' note: \"x\" _" : "Rem a: b";
    line += before;
    commentAt = line.size();
    line += text;
    continued += before + text;
  }

  RC_ASSERT(CommentStart(line) == commentAt);
  std::vector<std::string> got;
  ForEachStatement(line, [&](std::string_view s) { got.emplace_back(s); });
  std::vector<std::string> expected = statements;
  if (number) expected.front() = "10" + blanks + expected.front();
  RC_ASSERT(got == expected);
  RC_ASSERT(ReadLineStart(line).number == (number ? "10" : ""));

  // The tokens cover the line: only blanks lie between them, in order.
  Scanner scanner(line);
  Token t;
  size_t at = 0;
  while (scanner.Next(t)) {
    RC_ASSERT(t.pos >= at);
    RC_ASSERT(Trim(line.substr(at, t.pos - at)).empty());
    RC_ASSERT(!t.text.empty());
    at = t.pos + t.text.size();
  }
  RC_ASSERT(Trim(line.substr(at)).empty());

  // Continued over several physical lines, the statement reads back as one logical line.
  LogicalLines reader(continued);
  std::string_view joined;
  RC_ASSERT(reader.Next(joined));
  std::vector<std::string> again;
  ForEachStatement(joined, [&](std::string_view s) { again.emplace_back(s); });
  RC_ASSERT(again == expected);
  RC_ASSERT(!reader.Next(joined));
}

// The layout of a line is what its tokens, read one by one, tell.
void CheckLayout(std::string_view line, const LineLayout& layout,
                 const std::vector<size_t>& separators) {
  size_t comment = npos;
  bool remAfterSeparator = false;
  std::vector<size_t> expected;
  Scanner scanner(line);
  bool afterSeparator = false;
  for (Token t; comment == npos && scanner.Next(t);) {
    if (t.kind == TokenKind::Comment) {
      comment = t.pos;
      remAfterSeparator = line[comment] != '\'' && afterSeparator;
    } else if (t.kind == TokenKind::Separator && !t.inIf) {
      expected.push_back(t.pos);
    }
    afterSeparator = t.kind == TokenKind::Separator;
  }
  RC_ASSERT(layout.comment == comment);
  RC_ASSERT(layout.rem == (comment != npos && line[comment] != '\''));
  RC_ASSERT(layout.remAfterSeparator == remAfterSeparator);
  RC_ASSERT(layout.colon == (line.substr(0, comment).find(':') != npos));
  RC_ASSERT(separators == expected);
}

// The quick pass over a line gives the tokens Next gives, less those inside a statement that
// cannot end it or begin a comment or a literal, and reads the layout the tokens tell: on lines
// of the words and characters where a statement's course can turn.
RC_GTEST_PROP(CodeReaderProperties, TheQuickPassFindsWhatEveryTokenTells, ()) {
  const auto words = *rc::gen::container<std::vector<std::string>>(rc::gen::element<std::string>(
      " ", "\t", "x", "Foo_Bar", "Rem", "rem ", "If ", "ElseIf ", " Then ", " Else ", "Else", "10 ",
      "_", " _", " _ ", "#", "a#", "1#", ")#", "]#", "#If ", "#1/2/2000#", "#12:30#", "[a:b ']",
      "[", "\"", "\"a:'_\"", "'", ":", ":=", "(", ")", "&H1F", "1.5E+3", "=", ",", "Größe", "\r"));
  // What a statement may begin with, and the words after it.
  std::string line = *rc::gen::element<std::string>(
      "", "", "Else ", "If a Then ", "10 ", "L1: ", "ElseIf b Then ", "Else Rem ", ".x ", "-");
  for (const auto& w : words) line += w;
  line += *rc::gen::element<std::string>("", "", " _", " _ \t", " ' c _");
  const Carry carry =
      *rc::gen::element(Carry{}, Carry{true, false, false, false}, Carry{true, false, true, false},
                        Carry{true, false, true, true}, Carry{true, true, false, false});

  std::vector<Token> all;
  Scanner scanner(line, carry);
  for (Token t; scanner.Next(t);) all.push_back(t);
  Scanner quick(line, carry);
  size_t k = 0;
  for (Token t; quick.NextBoundary(t); ++k) {
    // Those passed over are names, numbers and operators within a statement.
    for (; k < all.size() && all[k].pos < t.pos; ++k) {
      const Token& passed = all[k];
      RC_ASSERT(passed.kind == TokenKind::Name || passed.kind == TokenKind::Number ||
                (passed.kind == TokenKind::Other && passed.text != ":="));
      RC_ASSERT(!passed.statementStart && !passed.inIf);
    }
    RC_ASSERT(k < all.size());
    RC_ASSERT(t.kind == all[k].kind);
    RC_ASSERT(t.text == all[k].text);
    RC_ASSERT(t.pos == all[k].pos);
    RC_ASSERT(t.statementStart == all[k].statementStart);
    RC_ASSERT(t.inIf == all[k].inIf);
    RC_ASSERT(t.open == all[k].open);
  }
  for (; k < all.size(); ++k) RC_ASSERT(all[k].kind != TokenKind::Continuation);
  RC_ASSERT(quick.CarryOut() == scanner.CarryOut());

  // The layout, as every token tells it; read from a text, the search for each line's end finds
  // the same, between lines of other shapes, after blanks, with a break or at the text's end.
  if (carry.continued) return;
  std::vector<size_t> separators{99};
  CheckLayout(line, ReadLayout(line, separators), separators);
  const std::string text =
      *rc::gen::element<std::string>("", "x\r\n", "'a\r\n", "\r\n  \r\n", "a \r\n", "a\rb ' c\r\n",
                                     "\t_\r\n") +
      *rc::gen::element<std::string>("", "  ", "\t") + line +
      *rc::gen::element<std::string>("", "\r\n", "\r\ny = 1", "\r\n: x", "\r\n\r\n\r");
  LogicalLines plain(text), read(text);
  LineLayout layout;
  for (std::string_view one, other; plain.Next(one);) {
    RC_ASSERT(read.Next(other, layout, separators));
    RC_ASSERT(other == one);
    CheckLayout(one, layout, separators);
  }
  std::string_view none;
  RC_ASSERT(!read.Next(none, layout, separators));
}

// A file's lines split at CR LF, a lone CR or a lone LF, whatever stands around the breaks:
// bytes just below and above them, tabs, the bytes of UTF-8 letters, lines of any length.
RC_GTEST_PROP(CodeReaderProperties, FileLinesSplitAtEveryBreakAndNowhereElse, ()) {
  const std::string text = *rc::gen::container<std::string>(rc::gen::oneOf(
      rc::gen::element<char>('\r', '\n', '\t', '\x0b', '\x0c', '\x0e', '\x0f', '\x8d', '\xc3'),
      rc::gen::inRange<char>('a', 'e')));
  std::vector<std::pair<std::string, std::string>> expected;
  for (size_t i = 0; i < text.size();) {
    size_t stop = i;
    while (stop < text.size() && text[stop] != '\r' && text[stop] != '\n') ++stop;
    size_t after = stop;
    if (stop < text.size()) after += text.compare(stop, 2, "\r\n") == 0 ? 2 : 1;
    expected.emplace_back(text.substr(i, stop - i), text.substr(stop, after - stop));
    i = after;
  }
  std::vector<std::pair<std::string, std::string>> read;
  FileLines lines(text);
  std::string_view line, eol;
  while (lines.Next(line, eol)) read.emplace_back(line, eol);
  RC_ASSERT(read == expected);
}

// One look at a line tells a declaration and an End apart as the two readers do.
RC_GTEST_PROP(CodeReaderProperties, AProcedureLineIsReadAsItsDeclarationOrItsEnd, ()) {
  const auto words = *rc::gen::container<std::vector<std::string>>(rc::gen::element<std::string>(
      "", " ", "\t", "10", "10 ", "End", "end ", "END\t", "Sub", "Function", "Property", "Get",
      "Public ", "Private", "Friend ", "Static ", "sub ", "Foo", "[A b]", "(", ":", "_", "e", "S"));
  std::string line;
  for (const auto& w : words) line += w;
  ProcDeclaration expected, read;
  const bool declares = ReadProcDeclaration(line, expected);
  const ProcLine what = ReadProcLine(line, read);
  RC_ASSERT(what == (declares                              ? ProcLine::Declaration
                     : ReadProcEnd(line) != ProcKind::None ? ProcLine::End
                                                           : ProcLine::Other));
  if (declares) {
    RC_ASSERT(read.kind == expected.kind);
    RC_ASSERT(read.name == expected.name);
    RC_ASSERT(read.end == expected.end);
  }
}

RC_GTEST_PROP(CodeReaderProperties, DeclarationsAreReadWhateverSurroundsThem, ()) {
  const std::string indent = *rc::gen::element<std::string>("", "    ", "\t");
  const std::string scope = *rc::gen::element<std::string>("", "Public ", "private ", "FRIEND ");
  const bool isStatic = *rc::gen::arbitrary<bool>();
  const int kind = *rc::gen::inRange(0, 5);
  static const char* const kKeywords[] = {"Sub", "Function", "Property Get", "Property Let",
                                          "Property Set"};
  const std::string name = *rc::gen::element<std::string>("Foo", "Foo_Err", "X1", "Größe");
  const std::string rest = *rc::gen::element<std::string>(
      "()", "(ByVal a As Long) As String", "(): x = 1: End Sub", "$() ' comment: Sub Bar()");
  std::string line =
      indent + scope + (isStatic ? "Static " : "") + kKeywords[kind] + " " + name + rest;
  ProcDeclaration d;
  RC_ASSERT(ReadProcDeclaration(line, d));
  RC_ASSERT(static_cast<int>(d.kind) == kind + 1);
  RC_ASSERT(d.name == name);
  RC_ASSERT(d.isStatic == isStatic);
  RC_ASSERT(d.keywords == indent.size());
  RC_ASSERT(EndsProcedure(line) == (rest.find("End Sub") != std::string::npos));
  // Declare and Event never declare a procedure.
  RC_ASSERT(!ReadProcDeclaration(
      indent + scope + "Declare " + kKeywords[kind % 2] + " " + name + " Lib \"k\" ()", d));
}

// Whatever shapes a module has (members of Types and Enums that bear the names of the keywords
// a declaration begins with among them), the procedures read in order are the declarations the
// generator wrote, each copy under #If too, and nothing between a Type or an Enum and its End.
RC_GTEST_PROP(CodeReaderProperties, TheProceduresReadInOrderAreTheDeclarationsWritten, ()) {
  // Drawn at full size, where a declarations section holds several of its shapes.
  const auto module = *rc::gen::resize(100, rc::gen::exec(brevanto::testing::Module));
  std::vector<std::string> written;
  // A procedure on one line has its declaration there.
  for (const brevanto::testing::Generated& g : module.procedures)
    written.insert(written.end(), std::max<size_t>(g.declarationEnds.size(), 1), g.name);
  const std::string code = module.Code();
  std::vector<std::string> read;
  bool keywordMembers = false;
  ProcReader reader;
  LogicalLines lines(code);
  for (std::string_view line; lines.Next(line);) {
    ProcDeclaration d;
    if (reader.Read(line, d) == ProcLine::Declaration) read.emplace_back(d.name);
    keywordMembers = keywordMembers || (reader.Members() != MemberBlock::None &&
                                        ReadProcDeclaration(TrimLeft(line), d));
  }
  RC_TAG(keywordMembers ? "a member that reads as a declaration alone" : "none");
  RC_ASSERT(read == written);
}

}  // namespace
}  // namespace vb::code
