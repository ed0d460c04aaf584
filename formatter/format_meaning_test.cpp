// Formatting must never change what code does: on a set of modules written for the purpose,
// the formatted code holds the same statements, with the same tokens in the same order, once
// whitespace, blank lines, line continuations and statement separators are set aside; and
// formatting the result again changes nothing.

#include <gtest/gtest.h>

#include <rapidcheck.h>

#include <cctype>
#include <memory>
#include <random>
#include <regex>

#include "formatter/text_formatter.h"
#include "platform/vb/code_reader.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/component_file.h"
#include "testing/attribute_places.h"
#include "testing/seeds.h"
#include "testing/vb_shapes.h"

namespace brevanto {
namespace {

// -- A small VB tokenizer of its own, independent of the formatter's scanning ----------------

struct Token {
  enum Kind { Word, Number, String, Date, Bracket, Punct, Comment, Separator, Newline, Label } kind;
  std::string text;
  friend bool operator==(const Token&, const Token&) = default;
};

bool IsWordStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
bool Is(const Token& t, std::string_view upper) {
  if (t.kind != Token::Word || t.text.size() != upper.size()) return false;
  for (size_t i = 0; i < upper.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(t.text[i])) != upper[i]) return false;
  return true;
}

// A line continuation: blanks, "_", blanks, a line break.
size_t ContinuationLength(std::string_view s, size_t i) {
  if (s[i] != ' ' && s[i] != '\t') return 0;
  size_t j = i;
  while (j < s.size() && (s[j] == ' ' || s[j] == '\t')) ++j;
  if (j >= s.size() || s[j] != '_') return 0;
  ++j;
  while (j < s.size() && (s[j] == ' ' || s[j] == '\t')) ++j;
  if (s.substr(j, 2) != "\r\n") return 0;
  return j + 2 - i;
}

std::vector<Token> Tokenize(std::string_view s) {
  static const std::regex kDate(
      R"(#(\d{1,2}/\d{1,2}/\d{4}( \d{1,2}:\d{2}(:\d{2})? [AP]M)?|\d{1,2}:\d{2}(:\d{2})? [AP]M)#)");
  std::vector<Token> out;
  bool statementStart = true;
  size_t i = 0;
  auto comment = [&](size_t from) {
    // A comment runs to the end of its line and over continued lines; its blanks count as one.
    std::string text;
    size_t j = from;
    while (j < s.size() && s.substr(j, 2) != "\r\n") {
      if (size_t n = ContinuationLength(s, j)) {
        j += n;
        text += ' ';
        continue;
      }
      text += s[j] == '\t' ? ' ' : s[j];
      ++j;
    }
    std::string collapsed;
    for (char c : text)
      if (c != ' ' || (!collapsed.empty() && collapsed.back() != ' ')) collapsed += c;
    while (!collapsed.empty() && collapsed.back() == ' ') collapsed.pop_back();
    out.push_back({Token::Comment, collapsed});
    i = j;
  };
  while (i < s.size()) {
    char c = s[i];
    if (size_t n = ContinuationLength(s, i)) {
      i += n;
    } else if (c == ' ' || c == '\t') {
      ++i;
    } else if (s.substr(i, 2) == "\r\n") {
      out.push_back({Token::Newline, ""});
      statementStart = true;
      i += 2;
    } else if (c == '\'') {
      comment(i);
    } else if (c == '"') {
      size_t j = i + 1;
      while (j < s.size() && !(s[j] == '"' && (j + 1 >= s.size() || s[j + 1] != '"')))
        j += s[j] == '"' ? 2 : 1;
      out.push_back({Token::String, std::string(s.substr(i, j + 1 - i))});
      statementStart = false;
      i = j + 1;
    } else if (c == '[') {
      size_t j = s.find(']', i);
      out.push_back({Token::Bracket, std::string(s.substr(i, j + 1 - i))});
      statementStart = false;
      i = j + 1;
    } else if (std::cmatch m; c == '#' && (i == 0 || !IsWordChar(s[i - 1])) &&
                              std::regex_search(s.data() + i, s.data() + s.size(), m, kDate,
                                                std::regex_constants::match_continuous)) {
      out.push_back({Token::Date, m.str()});
      statementStart = false;
      i += m.length();
    } else if (s.substr(i, 2) == ":=") {
      out.push_back({Token::Punct, ":="});
      statementStart = false;
      i += 2;
    } else if (c == ':') {
      out.push_back({Token::Separator, ":"});
      statementStart = true;
      ++i;
    } else if (IsWordStart(c)) {
      size_t j = i;
      while (j < s.size() && IsWordChar(s[j])) ++j;
      if (j < s.size() && std::string_view("$%&!#@").find(s[j]) != std::string_view::npos &&
          (j + 1 >= s.size() || !IsWordChar(s[j + 1])))
        ++j;
      Token t{Token::Word, std::string(s.substr(i, j - i))};
      if (statementStart && Is(t, "REM")) {
        comment(i);
        continue;
      }
      out.push_back(t);
      // After Then or Else a statement may follow on the same line.
      statementStart = Is(t, "THEN") || Is(t, "ELSE");
      i = j;
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '&') {
      size_t j = i + 1;
      while (j < s.size() && (IsWordChar(s[j]) || s[j] == '.')) ++j;
      if (j < s.size() && std::string_view("#!%&@").find(s[j]) != std::string_view::npos) ++j;
      bool lineNumber = statementStart && (out.empty() || out.back().kind == Token::Newline);
      out.push_back({Token::Number, std::string(s.substr(i, j - i))});
      statementStart = lineNumber;
      i = j;
    } else {
      out.push_back({Token::Punct, std::string(1, c)});
      statementStart = false;
      ++i;
    }
  }
  return out;
}

// The statements of a text, each as its tokens. A line or a colon ends a statement, except in a
// one-line If, which takes the rest of its line, colons included. Comments count on their own.
std::vector<std::vector<Token>> Statements(std::string_view text) {
  std::vector<Token> tokens = Tokenize(text);
  std::vector<std::vector<Token>> out;
  std::vector<Token> current;
  bool oneLineIf = false;
  auto finish = [&] {
    if (!current.empty()) out.push_back(current);
    current.clear();
  };
  bool lineStart = true;
  for (size_t i = 0; i < tokens.size(); ++i) {
    Token t = tokens[i];
    bool first = lineStart;
    lineStart = t.kind == Token::Newline;
    if (t.kind == Token::Newline) {
      finish();
      oneLineIf = false;
      continue;
    }
    // A word that begins its line and is followed by a colon is a label, not a statement.
    if (first && t.kind == Token::Word && i + 1 < tokens.size() &&
        tokens[i + 1].kind == Token::Separator)
      t.kind = Token::Label;
    // So is the line's number, written with a colon after it or not ("10: x = 1", "10 x = 1").
    if (first && t.kind == Token::Number) {
      out.push_back({t});
      if (i + 1 < tokens.size() && tokens[i + 1].kind == Token::Separator) ++i;
      continue;
    }
    if (t.kind == Token::Separator && !oneLineIf) {
      finish();
      continue;
    }
    // A comment is no statement: it stands on its own, wherever a separator put it.
    if (t.kind == Token::Comment) {
      finish();
      out.push_back({t});
      continue;
    }
    if (current.empty() && Is(t, "IF")) {
      size_t j = i + 1;
      while (j < tokens.size() && tokens[j].kind != Token::Newline && !Is(tokens[j], "THEN")) ++j;
      oneLineIf = j + 1 < tokens.size() && Is(tokens[j], "THEN") &&
                  tokens[j + 1].kind != Token::Newline && tokens[j + 1].kind != Token::Comment;
    }
    current.push_back(t);
  }
  finish();
  return out;
}

// The longest physical line, in characters.
size_t LongestLine(std::string_view text) {
  size_t longest = 0;
  size_t length = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\r\n") == 0) {
      longest = std::max(longest, length);
      length = 0;
      ++i;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++length;
    }
  }
  return std::max(longest, length);
}

// Where the formatter finds each logical line's comment and the colons it splits the line at,
// reading the text once, is where the reader's tokens, read one by one, put them, on the lines
// the reader of logical lines gives. Empty when they agree; else what differs.
std::string LayoutsAsTokensTell(std::string_view text) {
  namespace code = vb::code;
  code::LogicalLines lines(text);
  code::LogicalLines withLayouts(text);
  std::vector<size_t> separators;
  code::LineLayout layout;
  for (std::string_view line; lines.Next(line);) {
    std::string_view read;
    if (!withLayouts.Next(read, layout, separators) || read != line)
      return "the reader of layouts gives another line than " + std::string(line);
    size_t comment = code::npos;
    bool remAfterSeparator = false;
    std::vector<size_t> expected;
    code::Scanner scanner(line);
    bool afterSeparator = false;
    for (code::Token t; comment == code::npos && scanner.Next(t);) {
      if (t.kind == code::TokenKind::Comment) {
        comment = t.pos;
        remAfterSeparator = line[t.pos] != '\'' && afterSeparator;
      } else if (t.kind == code::TokenKind::Separator && !t.inIf) {
        expected.push_back(t.pos);
      }
      afterSeparator = t.kind == code::TokenKind::Separator;
    }
    if (layout.comment != comment || separators != expected ||
        layout.rem != (comment != code::npos && line[comment] != '\'') ||
        layout.remAfterSeparator != remAfterSeparator ||
        layout.colon != (line.substr(0, comment).find(':') != code::npos)) {
      return std::string(line);
    }
  }
  std::string_view more;
  if (withLayouts.Next(more, layout, separators)) return "the reader of layouts reads on";
  return {};
}

std::string Describe(const std::vector<Token>& statement) {
  std::string out;
  for (const Token& t : statement) out += t.text + " ";
  return out;
}

// -- The modules ---------------------------------------------------------------------------

const char* const kModules[] = {
    // A standard module: declarations, API calls, file I/O, dates, line numbers, labels.
    R"(Option Explicit
Private Declare Function GetTickCount Lib "kernel32" () As Long
Private Declare Function SendMessage Lib "user32" Alias "SendMessageA" (ByVal hWnd As Long, _
    ByVal wMsg As Long, ByVal wParam As Long, lParam As Any) As Long
Public Const APP_NAME As String = "Demo: ""quoted"" 'text'"
Private Type tPoint
    X As Long
    Y As Long
End Type
Public Enum eColour
    ecRed = 1
    ecGreen = 2
End Enum

'errMarker: Standard
Public Function ReadLines(ByVal path As String, Optional ByVal limit As Long = -1) As Collection
Dim f As Integer, s As String, n As Long
10 Set ReadLines = New Collection
20 f = FreeFile: Open path For Input As #f
30 Do While Not EOF(f)
40 Line Input #f, s: n = n + 1
50 If limit > 0 And n > limit Then Exit Do
60 If Len(s) = 0 Then GoTo NextLine Else ReadLines.Add s, CStr(n)
NextLine:
70 Loop
80 Close #f: Exit Function
ErrHandler:
Close #f: Err.Raise Err.Number, "ReadLines", Err.Description
End Function

Public Sub Schedule()
Dim start As Date, finish As Date ' times: hours and minutes
start = #9:30:00 AM#: finish = #5:15:00 PM#
If Now > #1/1/2000 12:00:00 PM# Then Debug.Print "late: "; Format$(Now, "hh:nn"): Beep
Select Case Hour(Now)
Case 0 To 8: Debug.Print "early"
Case 9, 10
Debug.Print "morning" ' a comment: with a colon
Case Else
Rem nothing to do: really
End Select
MsgBox Prompt:="Done", Buttons:=vbOKOnly, Title:=APP_NAME
End Sub
)",
    // A class module: properties, nested loops, With, one-line Ifs with Else parts.
    R"(Option Explicit
Private mItems() As Variant
Private mCount As Long
Public Event Changed(ByVal Index As Long)

Public Property Get Count() As Long
Count = mCount
End Property

Public Property Let Item(ByVal Index As Long, ByVal Value As Variant)
If Index < 1 Or Index > mCount Then Err.Raise 9: Exit Property
mItems(Index) = Value: RaiseEvent Changed(Index)
End Property

Public Property Get Item(ByVal Index As Long) As Variant
If IsObject(mItems(Index)) Then Set Item = mItems(Index) Else Item = mItems(Index)
End Property

Friend Sub Fill(grid() As Long, ByVal rows As Long, ByVal cols As Long)
Dim i As Long, j As Long
For i = 1 To rows
For j = 1 To cols
grid(i, j) = i * j: If grid(i, j) Mod 2 = 0 Then grid(i, j) = 0
Next j, i
For Each v In mItems: Debug.Print v: Next
With New Collection
.Add 1: .Add 2
If .Count = 2 Then
Debug.Print "two"
ElseIf .Count > 2 Then
Debug.Print "more"
Else
Debug.Print "less"
End If
End With
End Sub

Private Sub Class_Initialize()
ReDim mItems(1 To 10)
mCount = 0 '  the count starts at zero
#If DEBUG_MODE Then
Debug.Print "init"
#Else
'    nothing
#End If
End Sub
)",
    // Form code: event procedures, error handling, long statements, bracketed names.
    R"(Option Explicit

Private Sub Form_Load()
On Error GoTo ErrHandler
Dim rs As Object, sql As String
sql = "SELECT Name, Value FROM Settings WHERE Name = 'Width' OR Name = 'Height' ORDER BY Name"
Set rs = CreateObject("ADODB.Recordset")
rs.Open sql, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\Data\Personal.MDB", 3, 3
Do Until rs.EOF
Me.Controls("txt" & rs.Fields("Name").Value).Text = rs.Fields("Value").Value & "" ' copy
rs.MoveNext
Loop
Call Resize(Me.ScaleWidth - 120, Me.ScaleHeight - 240, Me.ScaleLeft + 60, Me.ScaleTop + 60, True, False)
Me.[Caption Text] = "x": DoEvents
Exit Sub
ErrHandler:
MsgBox "Error " & Err.Number & ": " & Err.Description, vbCritical, "Form_Load": Resume Next
End Sub

Private Sub cmdOK_Click()
Dim total As Currency, rate As Double
total = 10@: rate = 1.5# * 2!
If total > 0 Then If rate > 1 Then total = total * rate: rate = 0
Unload Me
End Sub

Private Function Resize(ByVal w As Single, ByVal h As Single, ByVal l As Single, ByVal t As Single, ByVal redraw As Boolean, ByVal keep As Boolean) As Boolean
Resize = w > 0 And h > 0 And l >= 0 And t >= 0 And (redraw Or keep) And Not (w = h And l = t)
End Function
)",
    // Odd corners: Rem after colons, labels that are words, an unbalanced End If, tabs.
    R"(Sub Corners()
	x = 1: Rem a remark: with colons
Again: x = x + 1: If x < 3 Then GoTo Again
obj.Refresh: DoEvents
End If
	' a comment indented with a tab
s = "a:b": t = "'": u = "it's"
Stop
End Sub
Function F$(ByVal a%, ByVal b&)
F$ = CStr(a% + b&)
End Function
)",
};

struct Config {
  const char* name;
  void (*apply)(FormatTextOptions&, std::vector<FormatTextRecord>&);
};

std::vector<FormatTextRecord> DefaultRules() {
  std::vector<FormatTextRecord> records;
  for (std::string_view k : kLevelKeywords) records.push_back({true, std::string(k), 0, 0});
  return records;
}

const Config kConfigs[] = {
    {"first-use options", [](FormatTextOptions&, std::vector<FormatTextRecord>&) {}},
    {"wrapping at 40 with one tab",
     [](FormatTextOptions& o, std::vector<FormatTextRecord>&) {
       o.OptCompactWrapped = false;
       o.txtCharacrers = 40;
     }},
    {"wrapping at 60 without tabs, two blanks a level",
     [](FormatTextOptions& o, std::vector<FormatTextRecord>&) {
       o.OptCompactWrapped = false;
       o.txtCharacrers = 60;
       o.txtAdditionalTabs = 0;
       o.OptSpaceCharacters = true;
       o.txtPcs = 2;
     }},
    {"blank lines around blocks, no Case indentation",
     [](FormatTextOptions& o, std::vector<FormatTextRecord>& r) {
       o.chkIndentCase = false;
       for (auto& rec : r) {
         if (rec.KeyWords.find("SUB") != std::string::npos ||
             rec.KeyWords.find("FUNCTION") != std::string::npos ||
             rec.KeyWords.find("PROPERTY") != std::string::npos) {
           rec.Before = 1;
           rec.After = rec.KeyWords.starts_with("END") ? 1 : 0;
         }
         if (rec.KeyWords == "FOR" || rec.KeyWords == "SELECT CASE") rec.Before = 2;
         if (rec.KeyWords == "IF") rec.After = 1;
       }
     }},
    {"keyword table off",
     [](FormatTextOptions& o, std::vector<FormatTextRecord>&) { o.chkInsertBlank = false; }},
};

TEST(FormatMeaningTest, FormattingKeepsEveryStatementAndIsStable) {
  for (const Config& config : kConfigs) {
    FormatTextOptions options;
    std::vector<FormatTextRecord> records = DefaultRules();
    config.apply(options, records);
    TextFormatter formatter(options, records, 4);
    for (const char* module : kModules) {
      // The modules are written with LF; the IDE gives CR LF.
      std::string code;
      for (const char* p = module; *p; ++p) {
        if (*p == '\n') code += '\r';
        code += *p;
      }
      bool found = false;
      int32_t blank = 0;
      std::string once = formatter.Format(code, {found, blank});
      std::string twice = formatter.Format(once, {found, blank});
      EXPECT_EQ(twice, once) << config.name << "\n" << once;

      auto before = Statements(code);
      auto after = Statements(once);
      ASSERT_GT(before.size(), 5u);
      EXPECT_EQ(after.size(), before.size()) << config.name << "\n" << once;
      for (size_t i = 0; i < std::min(before.size(), after.size()); ++i) {
        if (before[i] != after[i]) {
          ADD_FAILURE() << config.name << ": statement " << i << "\n  was:  " << Describe(before[i])
                        << "\n  now:  " << Describe(after[i]) << "\n"
                        << once;
          break;
        }
      }
    }
  }
}

// Modules put together at random from the statements of every shape the shared generator
// writes (random indentation, blank lines, colons, continuations at any token boundary), in
// procedures of every frame, formatted in random option styles.
TEST(FormatMeaningTest, RandomModulesKeepTheirMeaning) {
  std::mt19937 random(testkit::Seed(20261214));
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
  auto indent = [&] {
    static const char* const kIndents[] = {"", "", "    ", "  ", "\t", "        "};
    return std::string(kIndents[pick(6)]);
  };
  // The statements of a procedure's body, drawn from the shared generator with the check's own
  // seed, so that a run repeats.
  auto body = [&](const std::string& kind) {
    const std::string at = indent();
    const testing::Generated statements =
        rc::gen::exec([&] { return testing::Statements(kind, at); })(rc::Random(random()), 100)
            .value();
    std::string code;
    for (const std::string& line : statements.lines) code += line + "\r\n";
    return code;
  };

  for (int round = 0; round < 200; ++round) {
    std::string code = "Option Explicit\r\n";
    if (chance(30))
      code += "Public Value As Long, Name As String\r\nAttribute Value.VB_VarUserMemId = 0\r\n";
    // Declarations and procedures in the shapes every rewriter's checks draw from, as the file
    // holds them.
    testing::GeneratedModule shaped =
        rc::gen::exec(testing::Module)(rc::Random(random()), 50).value();
    shaped.optionExplicit = false;
    code += shaped.FileCode();
    size_t procedures = 1 + pick(3);
    for (size_t p = 0; p < procedures; ++p) {
      if (chance(30)) code += "'errMarker: Standard\r\n";
      const bool isSub = chance(50);
      const std::string name = (isSub ? "P" : "F") + std::to_string(p);
      const std::string head = isSub ? "Private Sub " : "Public Function ";
      if (chance(10)) {
        // A whole procedure on one line.
        code += indent() + "Public Function One" + name + "() As Long: One" + name +
                " = 1: End Function\r\n";
        if (chance(50)) code += "Attribute One" + name + ".VB_UserMemId = 0\r\n";
      }
      // Attribute lines of the member after its declaration, hidden from the code the IDE shows.
      auto attribute = [&](const std::string& member, const std::string& value) {
        return "Attribute " + member + ".VB_Description = \"" + value + "\"\r\n";
      };
      if (chance(20)) {
        // The declaration twice, one for each branch of a conditional.
        code += "#If VBA7 Then\r\n" + indent() + head + name + "(ByVal h As LongPtr)\r\n" +
                (chance(50) ? attribute(name, "64 bits") : "") + "#Else\r\n" + indent() + head +
                name + "(ByVal h As Long)\r\n" + (chance(50) ? attribute(name, "32 bits") : "") +
                "#End If\r\n";
      } else {
        code += indent() + head + name + "()\r\n" + (chance(30) ? attribute(name, "one") : "");
      }
      // A handler of the procedure's own, under the label a scheme would use.
      const bool handler = chance(25);
      if (handler) code += indent() + "On Error GoTo " + name + "_Err\r\n";
      code += body(isSub ? "Sub" : "Function");
      if (handler) {
        code += indent() + (isSub ? "Exit Sub\r\n" : "Exit Function\r\n") + name + "_Err:\r\n" +
                indent() + "Resume Next\r\n";
      }
      code += indent() + (isSub ? "End Sub\r\n" : "End Function\r\n");
    }

    FormatTextOptions options;
    options.OptCompactWrapped = chance(40);
    options.chkEnableCodeLines = chance(90);
    options.txtCharacrers = static_cast<int16_t>(std::vector<int>{40, 55, 90, 140}[pick(4)]);
    options.txtAdditionalTabs = static_cast<int16_t>(pick(3));
    options.OptSpaceCharacters = chance(40);
    options.txtPcs = static_cast<int32_t>(1 + pick(8));
    options.chkIndentCase = chance(50);
    options.chkIndentEntire = chance(70);
    options.chkInsertBlank = chance(85);
    std::vector<FormatTextRecord> records = DefaultRules();
    for (auto& r : records) {
      r.Enabled = chance(90);
      r.Before = chance(30) ? static_cast<int32_t>(pick(3)) : 0;
      r.After = chance(30) ? static_cast<int32_t>(pick(3)) : 0;
    }
    TextFormatter formatter(options, records, static_cast<int32_t>(1 + pick(8)));
    // The file as the IDE reads it, and the code it shows the formatter.
    const std::string file = code;
    auto module = std::make_shared<vbide::CodeModule>(nullptr);
    module->Load(vbide::ParseComponentSource(file).code);
    code = module->Lines(1, module->CountOfLines()) + "\r\n";
    bool found = false;
    int32_t blank = 0;
    std::string once = formatter.Format(code, {found, blank});
    std::string twice = formatter.Format(once, {found, blank});
    ASSERT_EQ(twice, once) << "round " << round << "\n" << code;
    ASSERT_LE(LongestLine(code), 1023u) << "round " << round;
    ASSERT_LE(LongestLine(once), 1023u) << "round " << round << "\n" << once;
    // The lines as the IDE gives them, the formatted ones, and the file's own with LF alone.
    std::string lfOnly = file;
    std::erase(lfOnly, '\r');
    for (const std::string& text : {code, once, file, lfOnly})
      ASSERT_EQ(LayoutsAsTokensTell(text), "") << "round " << round;
    // Nothing before the first procedure stands at a level: a member of a Type named like a
    // keyword opens none.
    vb::code::NumberedLines statements(once);
    vb::code::ProcReader reader;
    vb::code::ProcDeclaration declaration;
    int32_t first = 0;
    for (std::string_view line; statements.Next(line, first);) {
      if (reader.Read(line, declaration) == vb::code::ProcLine::Declaration) break;
      ASSERT_TRUE(line.empty() || !vb::code::IsBlank(line[0]))
          << "round " << round << ", line " << first << "\n"
          << once;
    }
    auto before = Statements(code);
    auto after = Statements(once);
    ASSERT_EQ(after.size(), before.size()) << "round " << round << "\n" << code << "\n" << once;
    for (size_t i = 0; i < before.size(); ++i)
      ASSERT_EQ(before[i], after[i])
          << "round " << round << ", statement " << i << "\n  was: " << Describe(before[i])
          << "\n  now: " << Describe(after[i]) << "\n"
          << code << "\n"
          << once;
    // Written back as the run writes it, the module keeps every attribute line after its
    // declaration.
    module->DeleteLines(1, module->CountOfLines());
    module->InsertLines(1, once);
    ASSERT_EQ(vbide::testing::AttributePlaces(module->Serialize("\r\n")),
              vbide::testing::AttributePlaces(file))
        << "round " << round << "\n"
        << file << "\n"
        << once;
  }
}

// The oracle itself tells a split one-line If, a split date and a lost Rem from the original.
TEST(FormatMeaningTest, TheComparisonSeesChangedMeaning) {
  EXPECT_NE(Statements("If a Then b: c\r\n"), Statements("If a Then b\r\nc\r\n"));
  EXPECT_NE(Statements("t = #9:30:00 AM#\r\n"), Statements("t = #9\r\n30:00 AM#\r\n"));
  EXPECT_NE(Statements("x = 1: Rem a: b\r\n"), Statements("x = 1\r\nRem a\r\nb\r\n"));
  EXPECT_NE(Statements("L: DoEvents: x\r\n"), Statements("L:\r\nDoEvents: x\r\n"));
  EXPECT_EQ(Statements("x = 1: y = _\r\n  2 ' c\r\n"), Statements("x = 1\r\n\r\n  y = 2 ' c\r\n"));
}

}  // namespace
}  // namespace brevanto
