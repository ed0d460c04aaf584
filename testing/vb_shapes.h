#pragma once
// VB6 code in the shapes real projects have and hand-written fixtures miss, for every randomised
// check of a part that reads or rewrites code (the explorer's reading, the error-handler engines,
// the builders' insertion, the formatter, the control rename, the library's store, the coloured
// preview): declaration sections with declarations repeated under #If/#Else,
// continued comments and constants, types, enums, hidden attribute lines and the 1,023-character
// line; procedures of every kind with copies of the declaration under #If and the body below the
// #End If, declarations continued over lines, one-line procedures, indented procedures, handlers
// and labels of the user's own, bare line-number labels, comments continued into a blank line,
// long continued statements, keywords inside strings, code that reads Erl; Property Get and Let
// of one name; statements whose tokens a rewriter must keep (dates, [names] with blanks,
// type-suffix characters, named arguments, colons inside strings and after Rem, "_" inside
// strings and names, one-line If with Else parts), continued at any token boundary and written
// at any indent. A shape added here reaches every one of those checks. Each generated procedure
// and module says what the generator put into it.

#include <rapidcheck.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace brevanto::testing {

inline constexpr size_t kLongestLine = 1023;

// One generated procedure and what the generator put into it.
struct Generated {
  std::vector<std::string> lines;
  std::string name = "Foo";   // "Foo", or "One" for the procedure on one line; Renamed adds to it
  std::string kind;           // "Sub", "Function" or "Property"
  std::string declaration;    // the declaration's keywords: "Sub", "Property Let", ...
  bool numberTarget = false;  // "7 x = 3", the line the generated jumps go to
  bool jumpsToNumber = false;
  bool retry = false;  // the label "Retry:"
  bool jumpsToRetry = false;
  bool bareNumber = false;    // "5" alone on its line
  size_t keptBlankLines = 0;  // blank lines that end a continued comment
  bool ownHandler = false;    // "On Error GoTo <label>" and the label, the procedure's own
  std::string ownLabel;
  bool oneLine = false;
  bool longLine = false;
  bool readsErl = false;  // code of the user's reads Erl, the number of the line that failed
  // It calls LogError (from its handler when it has one), which the module or the project may
  // hold as a procedure that reads Erl.
  bool callsLogError = false;
  std::vector<std::string> labels;  // the labels and line numbers of the user's, each defined once
  // Where each copy of the declaration ends: the lines a file has attribute lines after.
  std::vector<size_t> declarationEnds;
  // Lines that begin with a label of the user's in another shape VB accepts ("Again::",
  // "Again:x = 1"): they stay as they are.
  std::vector<std::string> labelLines;
  // The lines a module has above the procedure: the "#If" of the copies of its declaration.
  std::vector<std::string> above;

  // Whether a statement carries a line number of the generator's.
  bool LineNumbers() const {
    return numberTarget || jumpsToNumber || bareNumber ||
           std::any_of(labels.begin(), labels.end(), [](const std::string& label) {
             return label.find_first_not_of("0123456789") == std::string::npos;
           });
  }

  // The kind as the IDE numbers it: 0 Sub or Function, 1 Let, 2 Set, 3 Get.
  int ProcKind() const {
    return declaration == "Property Let"   ? 1
           : declaration == "Property Set" ? 2
           : declaration == "Property Get" ? 3
                                           : 0;
  }
};

// A draw that stays uniform at every size rapidcheck runs at (sizes scale inRange towards 0).
inline int Draw(int below) {
  return *rc::gen::resize(100, rc::gen::inRange(0, below));
}

// Where a line of a block may stand: mostly at the block's indent, else where real code has it.
inline std::string AnyIndent(const std::string& indent) {
  return *rc::gen::weightedElement<std::string>(
      {{8, indent}, {1, ""}, {1, "\t"}, {1, "  "}, {1, indent + "    "}});
}

// The lines of a statement whose "|" marks are each dropped or made a line continuation; the
// blank after a "|" leads the continued line.
inline void Continued(std::vector<std::string>& lines, const std::string& statement) {
  lines.emplace_back();
  for (char c : statement) {
    if (c != '|') {
      lines.back() += c;
    } else if (Draw(10) < 3) {
      lines.back() += " _";
      lines.push_back(AnyIndent("    "));
    }
  }
}

// Statements of the tokens a rewriter must keep as they are. "|" marks where one may go on to
// the next line; "{Kind}" stands for the procedure's kind.
inline const std::vector<std::string>& TokenStatements() {
  static const std::vector<std::string> statements = {
      "x = 1",
      "Call Bar(a,| b,| c)",
      "s = \"a:b ' c\" &| \"d  e\"",
      "s = \"a _\" &| \"_ b: c\" & t_1",
      "t = #9:30:00 AM# +| #1/2/2000 10:00:00 PM#",
      "Debug.Print \"x: \";| y",
      "MsgBox Prompt:=\"p: q\",| Title:=\"t\"",
      "obj.Refresh",
      "Close #1",
      "DoEvents",
      "x = [a b] +| 1",
      "v = Array(1,| 2,| 3)",
      "s = s & \"a long text with blanks inside, which goes on and on\" &| t &| u &| v &| w",
      "y = z# * 2! + 3&",
      "If a Then b = 1: c = 2 Else d = 3: e = 4",
      "If a Then Exit {Kind}",
  };
  return statements;
}

// Blocks whose lines may go on over several lines, with statements between their parts.
inline const std::vector<std::vector<std::string>>& TokenBlocks() {
  static const std::vector<std::vector<std::string>> blocks = {
      {"For i = 1 To 10", "Next i"},
      {"For Each v In c", "Next"},
      {"Do While x <| 3", "Loop"},
      {"Do", "Loop Until x > 3"},
      {"With obj", "End With"},
      {"If a Then", "End If"},
      {"If a And| b Then", "Else", "End If"},
      {"Select Case x", "Case 1,| 2", "Case Else", "End Select"},
      {"#If Win32 Then", "#Else", "#End If"},
  };
  return blocks;
}

// Whether the label or line number is new to the procedure; it is from now on.
inline bool Define(Generated& g, const std::string& label) {
  if (std::find(g.labels.begin(), g.labels.end(), label) != g.labels.end()) return false;
  g.labels.push_back(label);
  return true;
}

// One line of statements, or a bare line number: a line number or a label of the user's own, or
// colons, before the statements perhaps, one to three statements joined by colons, a comment after
// them perhaps (a comment continued with " _" takes the line after it, blank or not), trailing
// blanks perhaps; continued at any "|".
inline void StatementLine(Generated& g, const std::string& indent) {
  if (Draw(25) == 0) {
    // A bare line number, a label of its own.
    const std::string number = std::to_string(10 * (1 + Draw(99)));
    if (Define(g, number)) g.lines.push_back(number);
    return;
  }
  // The IDE writes line numbers and labels at column 1.
  std::string line;
  if (Draw(10) == 0) {
    const std::string number = std::to_string(10 * (1 + Draw(99)));
    // VB reads a number followed by a colon as the line's number too ("10: x = 1").
    if (Define(g, number))
      line += number + *rc::gen::element<std::string>(" ", " ", " ", "\t", ": ", " : ");
  }
  // A line has one label at most: a number, or a label of the user's own. After a number, VB
  // reads "L0:" as a call of L0, which the engines would read as a label once the number goes.
  const bool numbered = !line.empty();
  if (Draw(12) == 0 && !numbered) {
    const std::string label = "L" + std::to_string(Draw(9));
    if (Define(g, label)) line += label + ": ";
  }
  const bool labelled = !line.empty();
  if (line.empty()) line = AnyIndent(indent);
  // Colons may begin the line: the statements after them are no label, whatever their shape.
  const bool afterColons = !labelled && Draw(12) == 0;
  if (afterColons) line += *rc::gen::element<std::string>(":", ": ", "::", ": : ");
  const size_t firstAt = line.size();
  std::string first;
  const int joined = 1 + (Draw(10) < 3 ? Draw(3) : 0);
  for (int k = 0; k < joined; ++k) {
    if (k > 0) line += ": ";
    std::string statement = *rc::gen::elementOf(TokenStatements());
    if (const size_t at = statement.find("{Kind}"); at != std::string::npos)
      statement.replace(at, 6, g.kind);
    if (k == 0) first = statement;
    line += statement;
  }
  bool commentGoesOn = false;
  switch (Draw(20)) {
    case 0:
      line += *rc::gen::element<std::string>(" ' note", ": ' note", " ' \"quoted\"");
      break;
    case 1:
      line += ": Rem c: d";
      break;
    case 2:
      line += " 'errMarker: S";
      break;
    case 3:
      line += *rc::gen::element<std::string>(" ' a: b _", ": ' a: b _");
      commentGoesOn = true;
      break;
    default:
      break;
  }
  // A lone name first on its line, a colon right after it, is a label to VB ("DoEvents: x = 1"):
  // one of the user's own; a call when the procedure has that label already, or when the line
  // has a label (after a number it would become one once an engine takes the number off). After
  // colons that begin the line it is a call as it stands (": DoEvents: x = 1").
  const bool oneWord = first.find_first_of(" .(#=") == std::string::npos;
  if (oneWord && !afterColons && line.compare(firstAt + first.size(), 1, ":") == 0 &&
      (labelled || !Define(g, first))) {
    line.insert(firstAt, "Call ");
  }
  if (Draw(10) == 0) line += "  ";
  Continued(g.lines, line);
  if (commentGoesOn) {
    // The blank line, or the words, that the comment goes on into.
    if (Draw(2) == 0) {
      g.lines.push_back("");
      ++g.keptBlankLines;
    } else {
      g.lines.push_back("  and on");
    }
  }
}

// A statement continued over lines that come near the IDE's 1,023 characters, as real code
// builds long SQL texts: joined, it is far longer than a line may be.
inline void LongStatement(Generated& g, const std::string& indent) {
  const std::string lead = AnyIndent(indent);
  std::string line = lead + "s = s";
  const int lines = 2 + Draw(4);
  for (int l = 0; l < lines; ++l) {
    // Room for the last piece, the indent and the continuation: no line over 1,023.
    const size_t width = 300 + static_cast<size_t>(Draw(650));
    std::string piece;
    while (piece.size() < width) piece += " & \"word " + std::to_string(Draw(1000)) + " and more\"";
    line += piece;
    if (l + 1 < lines) {
      line += " _";
      g.lines.push_back(line);
      line = AnyIndent(indent);
    } else {
      if (Draw(10) < 3) line += " ' ok";
      g.lines.push_back(line);
    }
  }
  // A line this long leaves no room for what an insertion puts before it.
  for (const std::string& written : g.lines)
    if (written.size() > 900) g.longLine = true;
}

inline void Body(Generated& g, const std::string& indent, int depth);

// A block of the statements above, each part perhaps continued and commented, with statements
// between its parts (none between Select Case and its first Case).
inline void TokenBlock(Generated& g, const std::string& indent, int depth) {
  const std::vector<std::string>& block = *rc::gen::elementOf(TokenBlocks());
  for (size_t part = 0; part < block.size(); ++part) {
    std::string line = AnyIndent(indent) + block[part];
    if (Draw(5) == 0) line += " ' on " + block[part].substr(0, 3);
    Continued(g.lines, line);
    if (part + 1 < block.size() && block[part].rfind("Select Case", 0) != 0)
      Body(g, indent + "    ", depth + 1);
  }
}

inline void Body(Generated& g, const std::string& indent, int depth) {
  std::vector<std::string>& lines = g.lines;
  const int count = *rc::gen::inRange(0, depth == 0 ? 8 : 4);
  for (int i = 0; i < count; ++i) {
    const int kind = Draw(depth < 2 ? 44 : 38);
    switch (kind) {
      case 0:
        lines.push_back(indent + "Dim x As Long");
        break;
      case 1:
        lines.push_back(indent + "x = x + 1");
        break;
      case 2:
        lines.push_back(indent + "Call Bar(x)");
        break;
      case 3:
        lines.push_back(indent + "' a comment");
        break;
      case 4:
        lines.push_back("' a comment at column 1");
        break;
      case 5:
        lines.push_back(indent + "'Note: written like a label");
        break;
      case 6:
        lines.push_back(indent + "Rem a remark");
        break;
      case 7:
        lines.push_back(indent + "MsgBox \"a: b\"");
        break;
      case 8:
        lines.push_back(indent + "x = 1: y = 2");
        break;
      case 9:
        if (!g.retry) lines.push_back("Retry:");
        g.retry = true;
        break;
      case 10:
        lines.push_back(indent + "x = 1 + _");
        lines.push_back(indent + "    2");
        break;
      case 11:
        lines.push_back("");
        break;
      case 12:
        lines.push_back(indent + "On Error GoTo 0");
        break;
      case 13:
        lines.push_back(indent + "On Error Resume Next");
        break;
      case 14:
        lines.push_back("#If DEBUG Then");
        lines.push_back(indent + "Debug.Print x");
        lines.push_back("#End If");
        break;
      case 15:
        lines.push_back("\tx = 2");
        break;
      case 16:
        lines.push_back(indent + "GoTo 7");
        g.jumpsToNumber = true;
        break;
      case 17:
        if (!g.numberTarget) lines.push_back(*rc::gen::arbitrary<bool>() ? "7 x = 3" : "7\tx = 3");
        g.numberTarget = true;
        break;
      case 18:
        lines.push_back(indent + "  ' a comment set deeper");
        break;
      case 19:
        lines.push_back(indent + "s = \"a\" & _");
        lines.push_back("\"b\"");
        break;
      case 20:
        // The blank line ends the comment; the statement after it is code.
        if (*rc::gen::arbitrary<bool>()) {
          lines.push_back(indent + "x = 1 ' a note _");
        } else {
          lines.push_back(indent + "' a note _");
          lines.push_back("  On Error GoTo 0 _");
        }
        lines.push_back("");
        ++g.keptBlankLines;
        lines.push_back(indent + "y = 2");
        break;
      case 21:
        if (!g.bareNumber) {
          lines.push_back("5");
          if (*rc::gen::arbitrary<bool>()) lines.push_back(indent + "GoTo 5");
        }
        g.bareNumber = true;
        break;
      case 22: {
        // A statement as long as the IDE allows, give or take what an insertion adds.
        const size_t room = kLongestLine - indent.size() - 10;
        const size_t length = room - *rc::gen::resize(100, rc::gen::inRange<size_t>(0, 6));
        lines.push_back(indent + "s = \"" + std::string(length, 'a') + "\" & _");
        lines.push_back(indent + "    \"b\"");
        g.longLine = true;
        break;
      }
      case 23:
        lines.push_back(indent + "Debug.Print \"On Error GoTo 0\"");
        break;
      case 24:
        lines.push_back(indent + "GoTo Retry");
        g.jumpsToRetry = true;
        break;
      case 25:
        lines.push_back(indent + "Static n As Long");
        break;
      case 26:
        lines.push_back(indent + "MsgBox \"a \"\" b\" ' End Sub");
        break;
      case 27:
        lines.push_back(indent + "Debug.Print \"End " + g.kind + "\"");
        break;
      case 28:
        // A comment continued onto a line of its own.
        lines.push_back(indent + "' a comment that goes on _");
        lines.push_back("  and on");
        break;
      case 29:
        lines.push_back(indent + "If x Then x = 0: Exit " + g.kind);
        break;
      case 30:
        // A comment as long as a line may be.
        lines.push_back(indent + "'" + std::string(kLongestLine - indent.size() - 1, 'w'));
        g.longLine = true;
        break;
      case 31:
      case 32:
      case 33:
      case 34:
      case 35:
      case 36:
        StatementLine(g, indent);
        break;
      case 37:
        LongStatement(g, indent);
        break;
      case 38:
      case 39:
        lines.push_back(indent + "If x Then");
        Body(g, indent + "    ", depth + 1);
        if (*rc::gen::arbitrary<bool>()) {
          lines.push_back(indent + "Else");
          Body(g, indent + "    ", depth + 1);
        }
        lines.push_back(indent + "End If");
        break;
      case 40: {
        // A label of the user's, or a line number (with its colon or without, and a jump that
        // keeps it), may stand before the Select Case on its line: the first Case still follows
        // it directly.
        std::string head = indent;
        std::string jump;
        const int labelled = Draw(4);
        const std::string label =
            labelled == 1 ? "Sel" + std::to_string(Draw(9)) : std::to_string(10 * (1 + Draw(99)));
        if (labelled != 0 && Define(g, label)) {
          const char* after[] = {"", ": ", "  ", ":"};
          head = label + after[labelled];
          g.labelLines.push_back(head + "Select Case x");
          jump = indent + "    If x Then GoTo " + label;
        }
        // The Select Case written for each platform, its Cases once below the #End If.
        if (Draw(8) == 0 && jump.empty()) {
          lines.insert(lines.end(), {"#If DEBUG_ON Then", head + "Select Case x", "#Else",
                                     indent + "Select Case x + 1", "#End If"});
        } else {
          lines.push_back(head + "Select Case x");
        }
        // A Select Case without any Case, which VB takes.
        if (jump.empty() && Draw(6) == 0) {
          lines.push_back(indent + "End Select");
          break;
        }
        if (*rc::gen::arbitrary<bool>()) {
          lines.push_back(indent + "Case 1");
          if (!jump.empty()) lines.push_back(jump);
          Body(g, indent + "    ", depth + 1);
        } else {
          // The first Case written for each platform; or for one, without an #Else, where the
          // next Case is the first for the other.
          const bool otherwise = *rc::gen::arbitrary<bool>();
          lines.push_back("#If DEBUG_ON Then");
          lines.push_back(indent + "Case 1");
          if (!jump.empty()) lines.push_back(jump);
          Body(g, indent + "    ", depth + 1);
          if (otherwise) {
            lines.push_back("#Else");
            lines.push_back(indent + "Case 2");
            Body(g, indent + "    ", depth + 1);
          }
          lines.push_back("#End If");
          if (!otherwise) {
            lines.push_back(indent + "Case 2");
            Body(g, indent + "    ", depth + 1);
          }
        }
        lines.push_back(indent + "Case Else");
        Body(g, indent + "    ", depth + 1);
        lines.push_back(indent + "End Select");
        break;
      }
      default:
        TokenBlock(g, indent, depth);
        break;
    }
  }
}

// Every jump of the body finds its line.
inline void AddJumpTargets(Generated& g) {
  if (g.jumpsToNumber && !g.numberTarget) g.lines.push_back("7 x = 3");
  if (g.jumpsToRetry && !g.retry) g.lines.push_back("Retry:");
}

// Statements of every shape for the body of a procedure of the kind given ("Sub", "Function",
// "Property"), every jump with its line: for a check that writes the procedure's frame itself.
inline Generated Statements(const std::string& kind, const std::string& indent) {
  Generated g;
  g.kind = kind;
  Body(g, indent, 0);
  AddJumpTargets(g);
  return g;
}

inline Generated Procedure() {
  Generated g;
  // Sizes scale inRange's values towards 0: this draw stays uniform.
  if (*rc::gen::resize(100, rc::gen::inRange(0, 12)) == 0) {
    g.oneLine = true;
    g.name = "One";
    g.kind = "Function";
    g.declaration = "Function";
    g.lines.push_back("Public Function One() As Long: One = 1: End Function");
    if (*rc::gen::arbitrary<bool>()) g.lines.insert(g.lines.end(), {"", "' the next one"});
    return g;
  }
  const std::string frame = *rc::gen::element<std::string>("", "", "    ");
  std::vector<std::string> declaration;
  switch (*rc::gen::inRange(0, 6)) {
    case 0:
      g.kind = g.declaration = "Sub";
      declaration = {"Sub Foo()"};
      g.declarationEnds = {0};
      break;
    case 1:
      g.kind = g.declaration = "Function";
      declaration = {"Private Function Foo(ByVal a As Long) As Long"};
      g.declarationEnds = {0};
      break;
    case 2:
      g.kind = "Property";
      g.declaration = "Property Let";
      // Continued after its parenthesis, or after its first words.
      switch (*rc::gen::inRange(0, 3)) {
        case 0:
          declaration = {"Public Property Let Foo( _", "    ByVal a As Long)"};
          break;
        case 1:
          declaration = {"Public _", "    Property Let Foo(ByVal a As Long)"};
          break;
        default:
          declaration = {"Public Property Let _", "    Foo(ByVal a As Long)"};
          break;
      }
      g.declarationEnds = {1};
      break;
    case 3:
      g.kind = "Property";
      g.declaration = "Property Get";
      declaration = {"Friend Property Get Foo() As Long"};
      g.declarationEnds = {0};
      break;
    case 4:
      g.kind = "Property";
      g.declaration = "Property Set";
      declaration = {"Public Static Property Set Foo(ByVal o As Object)"};
      g.declarationEnds = {0};
      break;
    default:
      // Copies of the declaration under #If; the "#If VBA7 Then" stands above the procedure.
      g.kind = g.declaration = "Function";
      declaration = {"Public Function Foo(ByVal h As LongPtr) As LongPtr", "#Else",
                     "Public Function Foo( _", "    ByVal h As Long) As Long", "#End If"};
      g.declarationEnds = {0, 3};
      g.above = {"#If VBA7 Then"};
      break;
  }
  for (const std::string& line : declaration) {
    g.lines.push_back(line[0] == ' ' || line[0] == '#' ? line : frame + line);
  }
  // A comment after each copy of the declaration that goes on with " _" into the next line,
  // blank or not: the declaration's statement ends below it.
  if (Draw(6) == 0) {
    const bool blank = Draw(3) == 0;
    for (size_t k = g.declarationEnds.size(); k-- > 0;) {
      const size_t end = g.declarationEnds[k];
      g.lines[end] += " ' what it does _";
      g.lines.insert(g.lines.begin() + static_cast<long>(end) + 1, blank ? "" : "    and how");
      for (size_t later = k; later < g.declarationEnds.size(); ++later) ++g.declarationEnds[later];
      if (blank) ++g.keptBlankLines;
    }
  }
  const std::string indent(static_cast<size_t>(*rc::gen::element(0, 2, 4)) + frame.size(), ' ');
  g.ownHandler = *rc::gen::inRange(0, 4) == 0;
  if (g.ownHandler) {
    g.ownLabel = *rc::gen::element<std::string>("Foo_Err", "Mine_Err");
    g.lines.push_back(indent + "On Error GoTo " + g.ownLabel);
  }
  Body(g, indent, 0);
  // Code that reads the line numbers through Erl, numbered or not.
  g.readsErl = *rc::gen::resize(100, rc::gen::inRange(0, 8)) == 0;
  if (g.readsErl) {
    const std::string erl = *rc::gen::element<std::string>(
        "If Erl = 7 Then x = 0", "Debug.Print \"line \" & Erl", "n = VBA.Erl");
    g.lines.push_back(indent + erl);
  }
  AddJumpTargets(g);
  if (g.ownHandler) {
    g.lines.push_back(indent + "Exit " + g.kind);
    g.lines.push_back(g.ownLabel + ":");
    g.lines.push_back(indent + "Resume Next");
  }
  g.lines.push_back(frame + "End " + g.kind);
  if (*rc::gen::inRange(0, 4) == 0) g.lines.push_back("' after the procedure");
  return g;
}

// The generated procedure under another name: its declarations, End line and labels renamed
// alike, so that a module can hold several.
inline Generated Renamed(Generated g, const std::string& suffix) {
  for (std::string& line : g.lines) {
    for (const std::string name : {"Foo", "One"}) {
      for (size_t at = line.find(name); at != std::string::npos;
           at = line.find(name, at + name.size() + suffix.size())) {
        line.insert(at + name.size(), suffix);
      }
    }
  }
  if (g.ownLabel.rfind("Foo", 0) == 0) g.ownLabel.insert(3, suffix);
  g.name += suffix;
  return g;
}

// Whether the code window shows a line of a module's file: one that starts with "Attribute " is
// in the file only.
inline bool Shown(const std::string& line) {
  return line.rfind("Attribute ", 0) != 0;
}

// How many of those lines the code window shows.
inline size_t ShownCount(const std::vector<std::string>& lines) {
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), Shown));
}

// The declarations section of a module, one shape after another, and what it declares (its
// attribute lines too, which the code window hides).
struct GeneratedDeclarations {
  std::vector<std::string> lines;
  std::vector<std::string> members;  // the names its statements declare
  size_t lastStatement = 0;  // the code window's lines through its last statement (no comment)
};

// Members of a Type, or of an Enum, that bear the names of the keywords a declaration begins with,
// where VB takes them: a Type's written bare ("Function As String * 12", as timer modules keep a
// field), an Enum's bare or in brackets; none, or a few after the members before them. No line of
// them declares a procedure. The names are no names of the module's a check may declare again.
inline void KeywordMembers(std::vector<std::string>& lines, bool ofEnum) {
  static const char* const kWords[] = {"Function", "Sub", "Property", "Declare", "Event"};
  const int count = Draw(4);
  const int first = Draw(static_cast<int>(std::size(kWords)));
  for (int i = 0; i < count; ++i) {
    const std::string word = kWords[static_cast<size_t>(first + i) % std::size(kWords)];
    const std::string indent = *rc::gen::element<std::string>("    ", "", "\t");
    if (ofEnum) {
      const std::string name = Draw(2) == 0 ? word : "[" + word + "]";
      lines.push_back(indent + name + (Draw(2) == 0 ? "" : " = " + std::to_string(10 + i)));
    } else {
      lines.push_back(indent + word +
                      *rc::gen::element<std::string>(" As String * 12", " As Long",
                                                     "(1 To 3) As Byte",
                                                     "  As   Variant ' the Sub's own"));
    }
  }
}

inline GeneratedDeclarations Declarations() {
  GeneratedDeclarations section;
  std::vector<std::string>& lines = section.lines;
  const int count = *rc::gen::inRange(0, 6);
  for (int i = 0; i < count; ++i) {
    std::vector<std::string> declared;
    switch (*rc::gen::inRange(0, 11)) {
      case 0:
        lines.push_back("Private mCount As Long");
        declared = {"mCount"};
        break;
      case 1:
        // Both copies under #If ... #Else, or one of them alone.
        switch (Draw(4)) {
          case 0:
            lines.push_back(
                "Private Declare PtrSafe Function GetTickCount Lib \"kernel32\" () As Long");
            break;
          case 1:
            lines.push_back("Declare Sub GetTickCount Lib \"kernel32\" ()");
            break;
          default:
            lines.insert(
                lines.end(),
                {*rc::gen::element<std::string>("#If Win64 Then", "#If VBA7 Then"),
                 "Private Declare PtrSafe Function GetTickCount Lib \"kernel32\" () As Long",
                 "#Else", "Private Declare Function GetTickCount Lib \"kernel32\" () As Long",
                 "#End If"});
            break;
        }
        declared = {"GetTickCount"};
        break;
      case 2:
        lines.insert(lines.end(), {"Private Type TPoint", "    X As Long", "    Y As Long"});
        KeywordMembers(lines, false);
        lines.push_back("End Type");
        declared = {"TPoint"};
        break;
      case 3:
        lines.insert(lines.end(), {"' a comment continued _", "  onto this line"});
        break;
      case 4:
        lines.push_back("Public Const kMax As Long = 10, kMin = 1 ' the most: 10");
        declared = {"kMax", "kMin"};
        break;
      case 5:
        lines.insert(lines.end(), {"Public Enum EKind", "    kOne = 1"});
        KeywordMembers(lines, true);
        lines.push_back("End Enum");
        declared = {"EKind", "kOne"};
        break;
      case 6:
        lines.push_back("' " + std::string(kLongestLine - 2, 'x'));  // the longest line there is
        break;
      case 7:
        lines.insert(lines.end(), {"Private Const kLimit As Long = _", "    10"});
        declared = {"kLimit"};
        break;
      case 8:
        // A member variable with an attribute line, as a class's default member has.
        lines.insert(lines.end(), {"Public Value As Long, Name As String",
                                   "Attribute Value.VB_VarUserMemId = 0"});
        declared = {"Value", "Name"};
        break;
      case 9:
        lines.push_back(
            "Private Declare Function SendMessage Lib \"user32\" Alias \"SendMessageA\" ( _");
        lines.push_back("    ByVal hWnd As Long, ByVal wMsg As Long, lParam As Any) As Long");
        declared = {"SendMessage"};
        break;
      default:
        lines.push_back("");
        break;
    }
    if (declared.empty()) continue;
    section.members.insert(section.members.end(), declared.begin(), declared.end());
    section.lastStatement = ShownCount(lines);
  }
  return section;
}

// A module in real shapes: "Option Explicit" or not, a declarations section, and procedures of
// distinct names (a Property Let may have its Property Get of the same name), each with an
// attribute line after every copy of its declaration or none.
struct GeneratedModule {
  bool optionExplicit = true;
  std::vector<std::string> declarations;
  std::vector<Generated> procedures;
  std::vector<bool> attributes;      // per procedure: attribute lines in the file
  std::vector<std::string> trailer;  // lines after the last procedure
  std::vector<std::string> members;  // the names the declarations section declares
  // The code window's lines through the last statement before the first procedure (Option
  // Explicit counts; comments, blank lines and the first procedure's #If do not).
  size_t lastStatement = 0;

  // Whether the copies of the first procedure's declaration stand under an #If opened just above
  // it, so that the declarations section, as the IDE reads it, ends inside that #If.
  bool OpenIf() const { return !procedures.empty() && !procedures.front().above.empty(); }

  // The code as the code window shows it, one line each.
  std::vector<std::string> CodeLines() const { return Render(false); }
  // The code as the code window shows it, each line ending in CR LF.
  std::string Code() const { return Joined(Render(false)); }
  // The code as the file holds it: with every attribute line, each line ending in CR LF.
  std::string FileCode() const { return Joined(Render(true)); }
  // The .cls file: header, VB_Name, the code with every attribute line.
  std::string FileText(const std::string& name) const {
    return "VERSION 1.0 CLASS\r\nBEGIN\r\n  MultiUse = -1  'True\r\nEND\r\n"
           "Attribute VB_Name = \"" +
           name +
           "\"\r\nAttribute VB_GlobalNameSpace = False\r\nAttribute VB_Creatable = True\r\n"
           "Attribute VB_PredeclaredId = False\r\nAttribute VB_Exposed = False\r\n" +
           Joined(Render(true));
  }

 private:
  static std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
  }

  std::vector<std::string> Render(bool file) const {
    std::vector<std::string> out;
    if (optionExplicit) out.push_back("Option Explicit");
    for (const std::string& line : declarations)
      if (file || Shown(line)) out.push_back(line);
    for (size_t p = 0; p < procedures.size(); ++p) {
      const Generated& g = procedures[p];
      out.insert(out.end(), g.above.begin(), g.above.end());
      for (size_t i = 0; i < g.lines.size(); ++i) {
        out.push_back(g.lines[i]);
        const bool end = std::find(g.declarationEnds.begin(), g.declarationEnds.end(), i) !=
                         g.declarationEnds.end();
        if (file && attributes[p] && end)
          out.push_back("Attribute " + g.name + ".VB_Description = \"About " + g.name + "\"");
      }
    }
    out.insert(out.end(), trailer.begin(), trailer.end());
    return out;
  }
};

// How rapidcheck shows a module that falsified a property: its code.
inline void showValue(const GeneratedModule& module, std::ostream& os) {
  os << module.Code();
}

// The Property Get of the Property Let's name, for a module to hold beside it.
inline Generated GetOf(const Generated& let) {
  Generated g;
  g.name = let.name;
  g.kind = "Property";
  g.declaration = "Property Get";
  g.lines = {"", "Public Property Get " + let.name + "() As Long", "    " + let.name + " = 1",
             "End Property"};
  g.declarationEnds = {1};
  return g;
}

inline GeneratedModule Module() {
  GeneratedModule module;
  module.optionExplicit = *rc::gen::resize(100, rc::gen::inRange(0, 5)) != 0;
  GeneratedDeclarations section = Declarations();
  module.declarations = std::move(section.lines);
  module.members = std::move(section.members);
  module.lastStatement = (module.optionExplicit ? 1 : 0) + section.lastStatement;
  const int count = *rc::gen::inRange(0, 5);
  for (int i = 0; i < count; ++i) {
    module.procedures.push_back(Renamed(Procedure(), std::to_string(i)));
    module.attributes.push_back(*rc::gen::arbitrary<bool>());
    const Generated& added = module.procedures.back();
    if (added.declaration == "Property Let" && *rc::gen::arbitrary<bool>()) {
      module.procedures.push_back(GetOf(added));
      module.attributes.push_back(false);
    }
  }
  if (*rc::gen::arbitrary<bool>()) module.trailer = {"", "' the end"};
  return module;
}

// -- Shapes the error-handler runs meet -----------------------------------------------------
//
// Besides what Procedure draws: lines that hold tabs alone, and Erl read where the line numbers
// it answers may stand: by the procedure's own code with numbers of its own, by its own handler
// without numbers, or by LogError, a procedure of the project that may read Erl without an On
// Error of its own, called from the handler, numbered or not. Labels written "Name::" or
// "Name:statement" and lines that begin with colons. Procedures written whole twice
// under #If and #Else, and Property Get and Let pairs on one line each, for the checks of
// modules.

// Whether VB goes on with the line in the next one.
inline bool GoesOn(const std::string& line) {
  const size_t end = line.find_last_not_of(" \t");
  return end != std::string::npos && end >= 1 && line[end] == '_' &&
         (line[end - 1] == ' ' || line[end - 1] == '\t');
}

inline Generated HandlerProcedure() {
  Generated g = Procedure();
  if (g.oneLine) return g;
  // The body: below the declarations (and the #End If that closes their copies), above the End.
  size_t first = g.declarationEnds.back() + 1;
  if (first < g.lines.size() && g.lines[first] == "#End If") ++first;
  size_t end = g.lines.size();
  for (size_t i = g.lines.size(); i-- > first;) {
    const size_t lead = g.lines[i].find_first_not_of(' ');
    if (lead != std::string::npos &&
        g.lines[i].compare(lead, std::string::npos, "End " + g.kind) == 0) {
      end = i;
      break;
    }
  }
  const std::string indent = "    ";
  // The handler's first line, or the End line for a procedure without one.
  size_t handler = end;
  for (size_t i = first; i < end; ++i) {
    if (g.ownHandler && g.lines[i] == g.ownLabel + ":") handler = i + 1;
  }
  switch (Draw(10)) {
    case 0: {
      // Its own numbers, which its own code reads.
      const std::string number = std::to_string(1000 + 10 * Draw(9));
      if (Define(g, number)) {
        g.lines.insert(g.lines.begin() + static_cast<long>(end),
                       number + " Debug.Print \"line \" & Erl");
        g.readsErl = true;
        ++end;
      }
      break;
    }
    case 1:
      // Erl passed on by its handler, with whatever numbers the procedure has.
      g.lines.insert(g.lines.begin() + static_cast<long>(handler),
                     indent + "LogIt Err.Description, Erl");
      g.readsErl = true;
      ++end;
      break;
    case 2:
    case 3: {
      // LogError called by the handler, the line numbered perhaps.
      std::string lead = indent;
      if (Draw(2) == 0 && Define(g, "1040")) lead = "1040 ";
      g.lines.insert(g.lines.begin() + static_cast<long>(handler),
                     lead + "LogError \"" + g.name + "\"");
      g.callsLogError = true;
      ++end;
      break;
    }
    default:
      break;
  }
  // Labels written "Name::" or "Name:statement", and lines that begin with colons, where a
  // statement may begin (not between Select Case and its first Case).
  if (Draw(3) == 0 && end > first) {
    const size_t at = first + static_cast<size_t>(Draw(static_cast<int>(end - first + 1)));
    const std::string above = at > 0 ? g.lines[at - 1] : std::string();
    // "Select Case x", after a label or a number perhaps; or a directive, which may stand
    // between a Select Case and the first Case of each branch.
    const size_t lead = above.find_first_not_of(" \t");
    const bool afterSelect = above.find("Select Case") != std::string::npos ||
                             (lead != std::string::npos && above[lead] == '#');
    if (!afterSelect && !(at > 0 && GoesOn(above))) {
      std::vector<std::string> added;
      const int shape = Draw(6);
      const std::string label = "Again" + std::to_string(Draw(9));
      if (shape < 3 && Define(g, label)) {
        const char* after[] = {":", "x = 1", "' a note"};
        added.push_back(label + ":" + after[shape]);
        g.labelLines.push_back(added.back());
        if (Draw(2) == 0) added.push_back(indent + "If x Then GoTo " + label);
      } else if (shape >= 3) {
        const std::string colons[] = {
            ": Exit " + g.kind, *rc::gen::element<std::string>(":x = 1", ": DoEvents: x = 1"),
            *rc::gen::element<std::string>(":", ": ' a note", "::", ": Rem a note")};
        added.push_back(AnyIndent(indent) + colons[shape - 3]);
      }
      g.lines.insert(g.lines.begin() + static_cast<long>(at), added.begin(), added.end());
      end += added.size();
    }
  }
  // Lines of tabs alone, where a statement may begin.
  const int tabs = Draw(3) == 0 && end > first ? 1 + Draw(2) : 0;
  for (int t = 0; t < tabs; ++t) {
    const size_t at = first + static_cast<size_t>(Draw(static_cast<int>(end - first)));
    if (at > 0 && GoesOn(g.lines[at - 1])) continue;
    g.lines.insert(g.lines.begin() + static_cast<long>(at),
                   *rc::gen::element<std::string>("\t", "\t\t", " \t", "\t "));
    ++end;
  }
  return g;
}

// The same procedure written whole twice, under #If and under #Else, as modules carry one for
// each platform: the lines from the #If to the #End If.
inline std::vector<std::string> UnderIfAndElse(const Generated& first, const Generated& second) {
  std::vector<std::string> lines = {"#If Win64 Then"};
  lines.insert(lines.end(), first.above.begin(), first.above.end());
  lines.insert(lines.end(), first.lines.begin(), first.lines.end());
  lines.push_back("#Else");
  lines.insert(lines.end(), second.above.begin(), second.above.end());
  lines.insert(lines.end(), second.lines.begin(), second.lines.end());
  lines.push_back("#End If");
  return lines;
}

// A module of Module's shapes that, half the time, ends in a procedure written whole under #If
// and again under #Else, as modules for two platforms do.
inline GeneratedModule ModuleEndingInCopies() {
  GeneratedModule module = Module();
  if (*rc::gen::arbitrary<bool>()) {
    const Generated copy = Renamed(Procedure(), "Twice");
    module.trailer = UnderIfAndElse(copy, copy);
  }
  return module;
}

// A module of ModuleEndingInCopies' shapes whose declarations section, half the time, ends inside
// an #If that holds a declaration and the first procedure, as a block kept for one configuration
// does: with its condition on, nothing may go between the declaration and the procedure.
inline GeneratedModule ModuleEndingDeclarationsInIf() {
  GeneratedModule module = ModuleEndingInCopies();
  if (module.procedures.empty() || *rc::gen::arbitrary<bool>()) return module;
  Generated& first = module.procedures.front();
  first.above.insert(first.above.begin(), {"#If DEBUG_ON Then", "Private mTraceOn As Boolean"});
  first.lines.push_back("#End If");
  module.members.push_back("mTraceOn");
  // The declaration in the #If is the last statement before the first procedure.
  module.lastStatement = (module.optionExplicit ? 1 : 0) + ShownCount(module.declarations) + 2;
  return module;
}

// A Property Get and a Property Let of one name, each on one line.
inline std::vector<Generated> OneLineProperties(const std::string& name) {
  std::vector<Generated> pair(2);
  pair[0].lines = {"Public Property Get " + name + "() As Long: " + name +
                   " = mValue: End Property"};
  pair[0].declaration = "Property Get";
  pair[1].lines = {"Public Property Let " + name + "(ByVal v As Long): mValue = v: End Property"};
  pair[1].declaration = "Property Let";
  for (Generated& g : pair) {
    g.name = name;
    g.kind = "Property";
    g.oneLine = true;
  }
  return pair;
}

// LogError as a module holds it: it reads Erl, which answers the line number of its caller's
// error unless an On Error of its own has cleared it.
inline std::vector<std::string> LogErrorProcedure(bool ownOnError) {
  std::vector<std::string> lines = {"Public Sub LogError(ByVal Where As String)"};
  if (ownOnError) lines.push_back("    On Error Resume Next");
  lines.push_back("    Debug.Print Where; \" at line \"; Erl");
  lines.push_back("End Sub");
  return lines;
}

// LogError passing Erl on, as logging modules do: LogError calls LogStep2, which calls LogStep3
// and so on, and the last reads Erl. Erl there answers the line number of the error of LogError's
// caller only while no procedure on the way has run an On Error of its own, which clears it.
// `onError` says for each, from LogError on, whether it holds one, and where: before its call or
// its read of Erl, or after it (as a logger keeps what Erl said, then guards its writing); each
// calls the next by its name alone or after Call, or uses the answer of a Function in an
// expression, after `module` and a dot when that is not empty. `oneLine` says for each whether
// it is written on one line.
enum class ChainOnError { kNone, kBefore, kAfter };
inline const char* const kLogErrorChain[] = {"LogError", "LogStep2", "LogStep3"};
inline std::vector<std::string> LogErrorChain(const std::vector<ChainOnError>& onError,
                                              const std::string& module,
                                              const std::vector<bool>& oneLine = {}) {
  // LogError is called as a Sub; the others may be Functions.
  std::vector<bool> function(onError.size());
  for (size_t k = 1; k < onError.size(); ++k) function[k] = *rc::gen::arbitrary<bool>();
  std::vector<std::string> lines;
  for (size_t k = 0; k < onError.size(); ++k) {
    const std::string name = kLogErrorChain[k];
    const std::string kind = function[k] ? "Function" : "Sub";
    std::vector<std::string> body;
    if (onError[k] == ChainOnError::kBefore) body.push_back("On Error Resume Next");
    if (k + 1 < onError.size()) {
      const std::string next = (module.empty() ? "" : module + ".") + kLogErrorChain[k + 1];
      if (function[k + 1]) {
        body.push_back(*rc::gen::element<std::string>("Debug.Print Where; " + next + "(Where)",
                                                      "Debug.Print " + next + "(Where) + 1"));
      } else {
        body.push_back(*rc::gen::element<std::string>(next + " Where", "Call " + next + "(Where)"));
      }
    } else {
      body.push_back(function[k] ? name + " = Erl" : "Debug.Print Where; \" at line \"; Erl");
    }
    if (onError[k] == ChainOnError::kAfter) body.push_back("On Error Resume Next");
    body.push_back("Debug.Print Where");
    const std::string declaration =
        "Public " + kind + " " + name + "(ByVal Where As String)" + (function[k] ? " As Long" : "");
    if (k > 0) lines.push_back("");
    if (k < oneLine.size() && oneLine[k]) {
      std::string line = declaration;
      for (const std::string& statement : body) line += ": " + statement;
      lines.push_back(line + ": End " + kind);
      continue;
    }
    lines.push_back(declaration);
    for (const std::string& statement : body) lines.push_back("    " + statement);
    lines.push_back("End " + kind);
  }
  return lines;
}

// -- Renaming a control ------------------------------------------------------------------------

// One piece of a module for the control rename's checks: its lines as written, as they must read
// after a control is renamed, and as they must read after one element of a control array is
// renamed while the other keeps the name. {C} stands for the old control name ({c} in lower
// case), {N} for the new one, {F} for the form's name ({f} in upper case), {I} for the renamed
// element's index and {J} for the other's; {R} for a reference to the renamed control that
// follows the rename in every case (Text1, cmdArr(1) of the element renamed, ME(0)) and {S} for
// it renamed. A piece names only procedures of its own, since a procedure's name changes
// wherever the module mentions it.
struct RenamePiece {
  RenamePiece(std::string written, std::string single, std::string element = {})
      : code(std::move(written)), renamed(std::move(single)), arrayRenamed(std::move(element)) {}
  std::string code;
  std::string renamed;
  std::string arrayRenamed;  // empty: as written
};

// What the placeholders of the pieces stand for in one rename.
struct RenameNames {
  std::string oldName, newName, formName;
  int32_t index = 0;
  std::string reference, renamedReference;  // {R} and {S}
};

inline std::string ReplaceAll(std::string text, const std::string& what, const std::string& by) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
    text.replace(at, what.size(), by);
  return text;
}

inline std::string FillRename(std::string text, const RenameNames& names) {
  auto cased = [](std::string s, bool upper) {
    for (char& c : s) c = static_cast<char>(upper ? std::toupper(c) : std::tolower(c));
    return s;
  };
  text = ReplaceAll(text, "{R}", names.reference);
  text = ReplaceAll(text, "{S}", names.renamedReference);
  text = ReplaceAll(text, "{C}", names.oldName);
  text = ReplaceAll(text, "{c}", cased(names.oldName, false));
  text = ReplaceAll(text, "{N}", names.newName);
  text = ReplaceAll(text, "{F}", names.formName);
  text = ReplaceAll(text, "{f}", cased(names.formName, true));
  text = ReplaceAll(text, "{I}", std::to_string(names.index));
  return ReplaceAll(text, "{J}", std::to_string(1 - names.index));
}

// Pieces of the form's own code that name the control alone ({C}.Caption), as a control that is
// no array, or all of an array, is named.
inline rc::Gen<RenamePiece> RenameFormPiece() {
  static const std::vector<RenamePiece> kPieces = {
      // An event procedure; attribute lines are added to it below.
      {"Private Sub {C}_Click()\r\n    {C}.Caption = \"x\"\r\nEnd Sub\r\n",
       "Private Sub {N}_Click()\r\n    {N}.Caption = \"x\"\r\nEnd Sub\r\n"},
      // A declaration repeated under #If ... #Else, with one body.
      {"#If DEBUG_ON Then\r\nPrivate Sub {C}_GotFocus()\r\n#Else\r\nPrivate Sub "
       "{C}_GotFocus()\r\n#End If\r\n    Debug.Print \"focus\"\r\nEnd Sub\r\n",
       "#If DEBUG_ON Then\r\nPrivate Sub {N}_GotFocus()\r\n#Else\r\nPrivate Sub "
       "{N}_GotFocus()\r\n#End If\r\n    Debug.Print \"focus\"\r\nEnd Sub\r\n"},
      // A one-line procedure.
      {"Private Sub {C}_LostFocus(): {C}.Enabled = False: End Sub\r\n",
       "Private Sub {N}_LostFocus(): {N}.Enabled = False: End Sub\r\n"},
      // A label of the user's own named like the control, the jumps to it (GoTo, GoSub, Resume,
      // On ... GoTo continued over lines), and an error handler.
      {"Private Sub Form_Click()\r\n    On Error GoTo {C}Fail\r\n"
       "    If Me.{C}.Tag = \"\" Then GoSub {C}\r\n"
       "    On Len(Me.{C}.Tag) GoTo {C}Fail, _\r\n        {C}\r\n{C}:\r\n    Me.{C}.SetFocus\r\n"
       "    Exit Sub\r\n{C}Fail:\r\n    Resume {C}\r\nEnd Sub\r\n",
       "Private Sub Form_Click()\r\n    On Error GoTo {C}Fail\r\n"
       "    If Me.{N}.Tag = \"\" Then GoSub {C}\r\n"
       "    On Len(Me.{N}.Tag) GoTo {C}Fail, _\r\n        {C}\r\n{C}:\r\n    Me.{N}.SetFocus\r\n"
       "    Exit Sub\r\n{C}Fail:\r\n    Resume {C}\r\nEnd Sub\r\n"},
      // A comment continued with " _" into the next line.
      {"' the {C} _\r\n  button and {C}_KeyPress\r\nPrivate Sub {C}_KeyPress(KeyAscii As "
       "Integer)\r\nEnd Sub\r\n",
       "' the {N} _\r\n  button and {N}_KeyPress\r\nPrivate Sub {N}_KeyPress(KeyAscii As "
       "Integer)\r\nEnd Sub\r\n"},
      // Look-alikes: another control's procedure, a user procedure, a counter.
      {"Private Sub {C}1_Click()\r\n    My{C}_Click\r\nEnd Sub\r\n",
       "Private Sub {C}1_Click()\r\n    My{C}_Click\r\nEnd Sub\r\n"},
      {"Private Sub My{C}_Click()\r\n    {C}_ClickCount = {C}_ClickCount + 1\r\nEnd Sub\r\n",
       "Private Sub My{C}_Click()\r\n    {C}_ClickCount = {C}_ClickCount + 1\r\nEnd Sub\r\n"},
      // References wherever they stand: at the start of a line, after a tab, inside parentheses
      // and calls, in another letter case, after the form and inside a With block of the form.
      {"Private Sub Form_Load()\r\n{C}.Visible = True\r\n\t{C}.Tag = 1\r\n"
       "    Show({C}), {C}, 1: n = Len({C}.Tag)\r\n    Call Show({C}, 2)\r\n"
       "    If ({C}.Tag = \"\") Then {c}.Tag = 2\r\n    {F}.{C}.Visible = Me![{C}].Visible\r\n"
       "    With Me\r\n        .{C}.Enabled = _\r\n            Not .{C}.Enabled\r\n    End With\r\n"
       "End Sub\r\n",
       "Private Sub Form_Load()\r\n{N}.Visible = True\r\n\t{N}.Tag = 1\r\n"
       "    Show({N}), {N}, 1: n = Len({N}.Tag)\r\n    Call Show({N}, 2)\r\n"
       "    If ({N}.Tag = \"\") Then {N}.Tag = 2\r\n    {F}.{N}.Visible = Me![{N}].Visible\r\n"
       "    With Me\r\n        .{N}.Enabled = _\r\n            Not .{N}.Enabled\r\n    End With\r\n"
       "End Sub\r\n"},
      // Members of other objects; comments, which keep the older rule; strings, which keep their
      // text but where they are the control's name alone in a place where code names a control
      // by its name (Controls, CallByName, ActiveControl.Name compared, in its own spelling
      // there); all of them continued over lines too, before the literal as well.
      {"Private Sub Form_Resize()\r\n    mOther.{C}.Tag = rs!{C}\r\n    With mOther\r\n"
       "        .{C}.Tag = \"{C}\" & \" {C}.\"  ' {C} here\r\n    End With\r\n"
       "    MsgBox \"Type into {C} now\", , \"{C}\"\r\n"
       "    Controls(\"{C}\").Tag = Me.Controls(\"{c}\").Tag & Controls.Item( _\r\n"
       "        \"{C}\").Tag & CallByName( _\r\n"
       "        Me, \"{C}\", VbGet) & Len(\"{C}\")\r\n"
       "    If ActiveControl. _\r\n"
       "        Name = \"{C}\" Or \"{C}\" <> Me.ActiveControl.Name Then _\r\n"
       "        CallByName Me, \"{c}\", VbLet, \"\": Tag = Screen.ActiveControl.Name = \"{C}\"\r\n"
       "End Sub\r\n",
       "Private Sub Form_Resize()\r\n    mOther.{C}.Tag = rs!{C}\r\n    With mOther\r\n"
       "        .{C}.Tag = \"{C}\" & \" {C}.\"  ' {N} here\r\n    End With\r\n"
       "    MsgBox \"Type into {C} now\", , \"{C}\"\r\n"
       "    Controls(\"{N}\").Tag = Me.Controls(\"{N}\").Tag & Controls.Item( _\r\n"
       "        \"{N}\").Tag & CallByName( _\r\n"
       "        Me, \"{N}\", VbGet) & Len(\"{C}\")\r\n"
       "    If ActiveControl. _\r\n"
       "        Name = \"{N}\" Or \"{N}\" <> Me.ActiveControl.Name Then _\r\n"
       "        CallByName Me, \"{N}\", VbLet, \"\": Tag = Screen.ActiveControl.Name = \"{C}\"\r\n"
       "End Sub\r\n"},
      // The active control's name told apart by Select Case, after the form, in a With block of
      // it and continued over lines: a Case's item that is the name alone follows; a literal in
      // an expression or of another name, and the screen's active control (perhaps another
      // form's), stay.
      {"Private Sub Form_KeyPress(KeyAscii As Integer)\r\n    Select Case ActiveControl.Name\r\n"
       "    Case \"{C}\", \"Other\": KeyAscii = 0\r\n    Case \"{C}\" & \"\", \"{C}x\"\r\n"
       "    Case Is = \"{C}\"\r\n        Select Case Screen.ActiveControl.Name\r\n"
       "        Case \"{C}\"\r\n        End Select\r\n    End Select\r\n"
       "    With Me\r\n        Select Case .ActiveControl. _\r\n            Name\r\n"
       "        Case \"x\", _\r\n            \"{C}\": KeyAscii = 0\r\n        End Select\r\n"
       "    End With\r\nEnd Sub\r\n",
       "Private Sub Form_KeyPress(KeyAscii As Integer)\r\n    Select Case ActiveControl.Name\r\n"
       "    Case \"{N}\", \"Other\": KeyAscii = 0\r\n    Case \"{C}\" & \"\", \"{C}x\"\r\n"
       "    Case Is = \"{N}\"\r\n        Select Case Screen.ActiveControl.Name\r\n"
       "        Case \"{C}\"\r\n        End Select\r\n    End Select\r\n"
       "    With Me\r\n        Select Case .ActiveControl. _\r\n            Name\r\n"
       "        Case \"x\", _\r\n            \"{N}\": KeyAscii = 0\r\n        End Select\r\n"
       "    End With\r\nEnd Sub\r\n",
       ""},
      // A named argument of the control's name, continued before its := too: no reference.
      {"Private Sub Form_MouseUp(Button As Integer, Shift As Integer, X As Single, Y As "
       "Single)\r\n    mOther.Show {C}:=1, Modal _\r\n        := {C}.Tag\r\n"
       "    mOther.Show {C} _\r\n        := 2\r\nEnd Sub\r\n",
       "Private Sub Form_MouseUp(Button As Integer, Shift As Integer, X As Single, Y As "
       "Single)\r\n    mOther.Show {C}:=1, Modal _\r\n        := {N}.Tag\r\n"
       "    mOther.Show {C} _\r\n        := 2\r\nEnd Sub\r\n"},
      // Elements of the array by their index, as items of it too: the renamed element's own
      // follow it.
      {"Private Sub Form_Paint()\r\n    {C}({I}).Tag = {C}({J}).Tag: Me.{C}({I}).Refresh\r\n"
       "    {C}.Item({I}).Tag = Me.{C}.Item({J}).Tag\r\n"
       "    For i = 0 To 1: {C}(i).Refresh: Next\r\nEnd Sub\r\n",
       "Private Sub Form_Paint()\r\n    {N}({I}).Tag = {N}({J}).Tag: Me.{N}({I}).Refresh\r\n"
       "    {N}.Item({I}).Tag = Me.{N}.Item({J}).Tag\r\n"
       "    For i = 0 To 1: {N}(i).Refresh: Next\r\nEnd Sub\r\n",
       "Private Sub Form_Paint()\r\n    {N}({I}).Tag = {C}({J}).Tag: Me.{N}({I}).Refresh\r\n"
       "    {N}.Item({I}).Tag = Me.{C}.Item({J}).Tag\r\n"
       "    For i = 0 To 1: {C}(i).Refresh: Next\r\nEnd Sub\r\n"}};
  return rc::gen::elementOf(kPieces);
}

// A piece whose references ({R}) follow the rename in every case.
inline RenamePiece Following(std::string code, std::string renamed) {
  std::string element = renamed;
  return RenamePiece{std::move(code), std::move(renamed), std::move(element)};
}

// Pieces of the form's own code that fit every control, also one named ME, which the code names
// only with its index (ME(0)) or as a member of the form: a bare Me is the form.
inline rc::Gen<RenamePiece> RenameAnyControlPiece() {
  static const std::vector<RenamePiece> kPieces = {
      // The form's Controls collection, and a point that ends a line, after the form, in a With
      // block of it and after another object, whose member stays.
      Following("Private Sub Form_Deactivate()\r\n    Controls!{R}.Tag = Me.Controls!{R}.Tag\r\n"
                "    Me. _\r\n        {R}.Tag = Me _\r\n        .{R}.Tag\r\n"
                "    With Me\r\n        . _\r\n        {R}.Tag = mOther. _\r\n        {C}.Tag\r\n"
                "    End With\r\nEnd Sub\r\n",
                "Private Sub Form_Deactivate()\r\n    Controls!{S}.Tag = Me.Controls!{S}.Tag\r\n"
                "    Me. _\r\n        {S}.Tag = Me _\r\n        .{S}.Tag\r\n"
                "    With Me\r\n        . _\r\n        {S}.Tag = mOther. _\r\n        {C}.Tag\r\n"
                "    End With\r\nEnd Sub\r\n"),
      // Me, the form, in every place it stands.
      Following("Private Sub Form_Activate()\r\n    Me.Caption = \"{C}\": Set mForm = Me\r\n"
                "    With Me\r\n        .Tag = .Caption: .{R}.Tag = Me.Tag\r\n    End With\r\n"
                "    Unload Me ' Me\r\nEnd Sub\r\n",
                "Private Sub Form_Activate()\r\n    Me.Caption = \"{C}\": Set mForm = Me\r\n"
                "    With Me\r\n        .Tag = .Caption: .{S}.Tag = Me.Tag\r\n    End With\r\n"
                "    Unload Me ' Me\r\nEnd Sub\r\n"),
      // Variables of the form's class: the module's, a local one, the public one of the
      // project's standard module, and one of another class.
      Following("Private Sub Form_GotFocus()\r\n    Dim fNew As New {F}, fOther As Form\r\n"
                "    fMain.{R}.Tag = fNew.{R}.Tag: fEvents.{R}.Refresh\r\n"
                "    gForm.{R}.Tag = fOther.{C}.Tag\r\nEnd Sub\r\n",
                "Private Sub Form_GotFocus()\r\n    Dim fNew As New {F}, fOther As Form\r\n"
                "    fMain.{S}.Tag = fNew.{S}.Tag: fEvents.{S}.Refresh\r\n"
                "    gForm.{S}.Tag = fOther.{C}.Tag\r\nEnd Sub\r\n"),
      // Look-alikes: another control's procedure, a user procedure, a counter.
      {"Private Sub {C}1_Click()\r\n    My{C}_Click\r\nEnd Sub\r\n",
       "Private Sub {C}1_Click()\r\n    My{C}_Click\r\nEnd Sub\r\n"},
      {"Private Sub My{C}_Click()\r\n    {C}_ClickCount = {C}_ClickCount + 1\r\nEnd Sub\r\n",
       "Private Sub My{C}_Click()\r\n    {C}_ClickCount = {C}_ClickCount + 1\r\nEnd Sub\r\n"}};
  return rc::gen::elementOf(kPieces);
}

// Pieces of the form's own code for a control array of one text box named ME.
inline rc::Gen<RenamePiece> RenameMePiece() {
  static const std::vector<RenamePiece> kPieces = {
      {"Private Sub ME_Change(Index As Integer)\r\n    Me.Caption = ME(Index).Text\r\n"
       "    Me.ME(0).SelStart = 0: Me!ME(0).Tag = Me.Tag\r\nEnd Sub\r\n",
       "Private Sub {N}_Change(Index As Integer)\r\n    Me.Caption = {N}(Index).Text\r\n"
       "    Me.{N}(0).SelStart = 0: Me!{N}(0).Tag = Me.Tag\r\nEnd Sub\r\n"},
      {"Private Sub Form_Initialize()\r\n    With Me\r\n        .ME(0).Locked = .Enabled\r\n"
       "    End With\r\n    {F}.ME(0).Tag = ME_Count ' ME is the form here\r\nEnd Sub\r\n",
       "Private Sub Form_Initialize()\r\n    With Me\r\n        .{N}(0).Locked = .Enabled\r\n"
       "    End With\r\n    {F}.{N}(0).Tag = ME_Count ' ME is the form here\r\nEnd Sub\r\n"}};
  return rc::gen::elementOf(kPieces);
}

// Pieces of another module of the project, which names the control after its form or a
// variable of the form's class.
inline rc::Gen<RenamePiece> RenameModulePiece() {
  static const std::vector<RenamePiece> kPieces = {
      {"Public Sub Fill{C}()\r\n    {F}.{C}.Tag = {f}.{C}.Tag & \"{F}.{C}\"\r\n"
       "    With {F}\r\n        !{C}.Refresh\r\n    End With\r\n"
       "    {F}.Controls(\"{C}\").Tag = CallByName({F}, \"{c}\", VbGet) & \"{C}\"\r\n"
       "    If {F}.ActiveControl.Name = \"{C}\" Then {F}.Tag = \"{C}\"\r\nEnd Sub\r\n",
       "Public Sub Fill{C}()\r\n    {F}.{N}.Tag = {f}.{N}.Tag & \"{F}.{C}\"\r\n"
       "    With {F}\r\n        !{N}.Refresh\r\n    End With\r\n"
       "    {F}.Controls(\"{N}\").Tag = CallByName({F}, \"{N}\", VbGet) & \"{C}\"\r\n"
       "    If {F}.ActiveControl.Name = \"{N}\" Then {F}.Tag = \"{C}\"\r\nEnd Sub\r\n",
       ""},
      // The form's procedure named after the control, called after the form, a variable of its
      // class, in a With block of it and by CallByName; and the active control's name told
      // apart by Select Case after the form.
      {"Public Sub Call{C}()\r\n    {F}.{C}_Fill: Call {F}.{C}_Fill\r\n    gForm.{c}_Fill\r\n"
       "    With {F}\r\n        .{C}_Fill\r\n    End With\r\n"
       "    CallByName {F}, \"{C}_Fill\", VbMethod\r\n    Select Case {F}.ActiveControl.Name\r\n"
       "    Case \"{C}\": {F}.Tag = \"{C}_Fill\"\r\n    End Select\r\nEnd Sub\r\n",
       "Public Sub Call{C}()\r\n    {F}.{N}_Fill: Call {F}.{N}_Fill\r\n    gForm.{N}_Fill\r\n"
       "    With {F}\r\n        .{N}_Fill\r\n    End With\r\n"
       "    CallByName {F}, \"{N}_Fill\", VbMethod\r\n    Select Case {F}.ActiveControl.Name\r\n"
       "    Case \"{N}\": {F}.Tag = \"{C}_Fill\"\r\n    End Select\r\nEnd Sub\r\n",
       ""},
      // After the form and a point continued over lines, and in a With block of the form.
      Following("Public Sub Lines{C}()\r\n    {F}. _\r\n        {R}.Tag = {F} _\r\n"
                "        .{R}.Tag\r\n    With {F}\r\n        . _\r\n        {R}.Refresh\r\n"
                "    End With\r\nEnd Sub\r\n",
                "Public Sub Lines{C}()\r\n    {F}. _\r\n        {S}.Tag = {F} _\r\n"
                "        .{S}.Tag\r\n    With {F}\r\n        . _\r\n        {S}.Refresh\r\n"
                "    End With\r\nEnd Sub\r\n"),
      // Not the form's control: a name of the module's own, and another form's control.
      {"Public Sub Other{C}()\r\n    {C}.Tag = frmElsewhere.{C}.Tag ' {F}.{C}\r\nEnd Sub\r\n",
       "Public Sub Other{C}()\r\n    {C}.Tag = frmElsewhere.{C}.Tag ' {F}.{C}\r\nEnd Sub\r\n"},
      {"Public Sub Index{C}()\r\n    {F}.{C}({I}).Tag = {F}.{C}({J}).Tag\r\nEnd Sub\r\n",
       "Public Sub Index{C}()\r\n    {F}.{N}({I}).Tag = {F}.{N}({J}).Tag\r\nEnd Sub\r\n",
       "Public Sub Index{C}()\r\n    {F}.{N}({I}).Tag = {F}.{C}({J}).Tag\r\nEnd Sub\r\n"},
      // Variables of the form's class: a local one, and the module's public one.
      Following("Public Sub Use{C}()\r\n    Dim fLocal As {F}\r\n    Set fLocal = New {F}\r\n"
                "    fLocal.{R}.Tag = gForm.{R}.Tag\r\nEnd Sub\r\n",
                "Public Sub Use{C}()\r\n    Dim fLocal As {F}\r\n    Set fLocal = New {F}\r\n"
                "    fLocal.{S}.Tag = gForm.{S}.Tag\r\nEnd Sub\r\n"),
      // The Function that answers the form, with and without empty parentheses, and With blocks
      // of it and of the form, one of them continued.
      Following(
          "Public Sub Main{C}()\r\n    With MainForm()\r\n        .{R}.Tag = MainForm().{R}.Tag\r\n"
          "    End With\r\n    With _\r\n        {F}\r\n        !{R}.Refresh\r\n"
          "    End With\r\n    MainForm.{R}.Tag = 1\r\nEnd Sub\r\n",
          "Public Sub Main{C}()\r\n    With MainForm()\r\n        .{S}.Tag = MainForm().{S}.Tag\r\n"
          "    End With\r\n    With _\r\n        {F}\r\n        !{S}.Refresh\r\n"
          "    End With\r\n    MainForm.{S}.Tag = 1\r\nEnd Sub\r\n")};
  return rc::gen::elementOf(kPieces);
}

// The declarations a form's code starts with: the variables of the form's class the pieces use,
// a variable, an Enum whose member's value names a constant of the VBA library and a public Enum
// of the project, a Type whose member's length and bounds name a public constant and whose
// members bear the names Mid and Function, and a Type whose member bears the control's name (not
// for ME, a word a member cannot have).
inline std::string RenameFormHead(bool keywordMe) {
  std::string head =
      "Option Explicit\r\n"
      "#If Win32 Then\r\n"
      "Private Declare Function GetTickCount Lib \"kernel32\" () As Long\r\n"
      "#Else\r\n"
      "Private Declare Function GetTickCount Lib \"kernel\" () As Long\r\n"
      "#End If\r\n"
      "Private WithEvents m{C} As VB.CommandButton\r\n"
      "Private mCount As Long\r\n"
      "Private Enum EMode\r\n    emQuick = 1\r\n    emFull\r\n    emBright = vbYellow Or _\r\n"
      "        [EShade].esDark\r\nEnd Enum\r\n"
      "Private Type TCode\r\n    sCode As String * kCodeLen\r\n    Mid(1 To kCodeLen) As Long\r\n"
      "    Function As String * 12\r\nEnd Type\r\n"
      "Private fMain As {F}, mForm As Form\r\n"
      "Private WithEvents fEvents As {F}\r\n";
  if (!keywordMe)
    head += "Private Type TRow\r\n    {C} As String\r\n    nOther As Long\r\nEnd Type\r\n";
  return head;
}

// Procedures of the form that bear the names a new name may collide with (see CollidingNames),
// one that gives an argument by name continued before its := (Modal _ / := 1), one named after
// the control that the project's module calls, and one that uses the Type whose member bears the
// control's name.
inline RenamePiece RenameFormProcedures(bool keywordMe) {
  std::string code =
      "Private Sub DoWork()\r\n    mCount = mCount + 1\r\nEnd Sub\r\n"
      "Private Sub Form_DblClick()\r\n    Dim sLocal As String\r\n    sLocal = {R}.Tag\r\n"
      "    Helper\r\n    gTotal = gTotal + esOpen\r\n    mOther.Show Modal _\r\n        := 1\r\n"
      "End Sub\r\n";
  std::string renamed = ReplaceAll(code, "{R}", "{S}");
  // A procedure named after the control, which the project's module calls: it takes the new name
  // but where another element of the array keeps the old one.
  const std::string fill = "Public Sub {C}_Fill()\r\n    {R}.Tag = \"\"\r\nEnd Sub\r\n";
  std::string element = renamed + ReplaceAll(fill, "{R}", "{S}");
  code += fill;
  renamed += ReplaceAll(ReplaceAll(fill, "{R}", "{S}"), "{C}_Fill", "{N}_Fill");
  if (!keywordMe) {
    const std::string terminate =
        "Private Sub Form_Terminate()\r\n    Dim r As TRow\r\n    r.{C} = {R}.Tag: r.nOther = 1\r\n"
        "    With r\r\n        .{C} = \"\"\r\n    End With\r\nEnd Sub\r\n";
    code += terminate;
    renamed += ReplaceAll(terminate, "{R}", "{S}");
    element += ReplaceAll(terminate, "{R}", "{S}");
  }
  return RenamePiece{code, renamed, element};
}

// The standard module's declarations: a public variable of the form's class and the public
// names the form's code uses (a variable, an enum's member, a procedure), and a Function that
// answers the form.
inline std::string RenameModuleHead() {
  return "Public gForm As {F}\r\nPublic gTotal As Long\r\n"
         "Public Enum EState\r\n    esOpen\r\nEnd Enum\r\n"
         "Public Sub Helper()\r\n    Set gForm = New {F}\r\nEnd Sub\r\n"
         "Public Function MainForm() As {F}\r\n    Set MainForm = gForm\r\nEnd Function\r\n";
}

// The names that the form's code or the project's public names already give something: a
// procedure of the form, a variable of the form, a member of an enum of the form, a variable of a
// procedure that refers to the control, a public procedure, a public variable and a member of a
// public enum of a standard module that the form uses. A control renamed to one of them (in any
// letter case) would not compile, or would take the place of what the code meant.
inline const std::vector<std::string>& CollidingNames() {
  static const std::vector<std::string> names = {"DoWork", "mCount", "emQuick", "sLocal",
                                                 "Helper", "gTotal", "esOpen"};
  return names;
}

// -- Renaming a procedure ----------------------------------------------------------------------

// Statements that name a procedure: {P} where a rename of the procedure must follow (the value
// a function gives back, calls with and without Call, in brackets, through Me), {p} where it must
// not (a member of another object of that name, through With too, a named argument, a string, a
// comment). "|" marks where a statement may go on in the next line.
inline const std::vector<std::string>& ProcedureUses() {
  static const std::vector<std::string> uses = {
      "{P} = 1",
      "Call {P}(1,| 2)",
      "x = {P}(a) +| [{P}]",
      "Me.{P} = 3",
      "fso.{p} a,| b",
      "obj.{p}(1).{p} = 2",
      "With obj: .{p} = 1: End With",
      "s = \"{p}: \" &| t ' {p} stays",
      "MsgBox {p}:=1",
      "If {P}(1) Then x = {p}2 + {p}_Err",
      "Rem {p} here",
      "If x Then GoTo {p} Else {P} 1",
      "GoSub {p}: {P} 2",
      "On x GoTo {p},| {p}",
      "Resume {p}",
      "Dim t As {p}: Set o = New {p}",
  };
  return uses;
}

// Whole words `name` of the line: `by` in their place.
inline std::string ReplaceWord(std::string line, const std::string& name, const std::string& by) {
  auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (size_t at = line.find(name); at != std::string::npos; at = line.find(name, at)) {
    const size_t after = at + name.size();
    if ((at > 0 && isName(line[at - 1])) || (after < line.size() && isName(line[after]))) {
      at = after;
      continue;
    }
    line.replace(at, name.size(), by);
    at += by.size();
  }
  return line;
}

// A procedure of Procedure's shapes whose body names it in the ways ProcedureUses lists, its
// lines marked as there: {P} for the procedure's own name wherever it stands as a word (its
// declarations among them), {p} where the word is not the procedure (a label of that name, which
// the jumps go to, among them).
inline Generated ProcedureNamingItself() {
  Generated g = Procedure();
  for (std::string& line : g.lines) line = ReplaceWord(line, g.name, "{P}");
  if (g.oneLine) return g;
  size_t end = g.lines.size();
  while (end > 0 && g.lines[end - 1].find("End " + g.kind) == std::string::npos) --end;
  std::vector<std::string> added;
  const int count = *rc::gen::inRange(1, 5);
  for (int i = 0; i < count; ++i) Continued(added, "    " + *rc::gen::elementOf(ProcedureUses()));
  added.push_back(*rc::gen::element<std::string>("{p}:", "{p}: x = 1", "{p}::"));
  g.lines.insert(g.lines.begin() + static_cast<std::ptrdiff_t>(end - 1), added.begin(),
                 added.end());
  return g;
}

// The lines with {P} and {p} filled in: the procedure's name as it reads after a rename (`now`)
// and the word that stays (`was`).
inline std::vector<std::string> NamedAs(std::vector<std::string> lines, const std::string& was,
                                        const std::string& now) {
  for (std::string& line : lines) line = ReplaceAll(ReplaceAll(line, "{P}", now), "{p}", was);
  return lines;
}

// A procedure of the form that names no control but names what the form's code takes from
// elsewhere: functions and objects of the VB and VBA libraries (with and without a type suffix,
// in brackets, and qualified by the library's name), a public Enum of the project's module
// qualifying its member, and a variable of its own under a public name of that module (see
// RenameModuleScopeHead); and names of types, which a control does not hide: another public Enum
// of the module and the Collection class. Each statement stands in a shape real code has: alone,
// continued over lines, under #If and #Else, in a With block, after a one-line If or a line
// number. Mid stands only where no control hides it: qualified, in a comment, in a text (and as
// a member of a Type of RenameFormHead).
inline RenamePiece RenameLibraryProcedure() {
  auto pick = [](std::initializer_list<const char*> spellings) {
    return std::string(*rc::gen::elementOf(std::vector<const char*>(spellings)));
  };
  const std::vector<std::string> statements = {
      "gShadow = " + pick({"Val", "[Val]", "val"}) + "(" + pick({"Trim$", "Trim", "[Trim]"}) +
          "(\"1\")) + EShade.esDark",
      "Caption = " + pick({"Format$", "Format", "[Format]"}) + "(gShadow, \"0.00\") & " +
          pick({"App", "[App]"}) + ".Title",
      "If Len(Caption) > 3 Then " + pick({"MsgBox", "[MsgBox]"}) + " " +
          pick({"Left", "Left$", "[Left]"}) + "(Caption, 3), vbInformation",
      "Caption = " + pick({"VBA", "[VBA]"}) + ".Right$(Caption, 2) & VBA.Mid$(Caption, 1)",
  };
  std::string code =
      "Private Sub ShowTotals()\r\n    Dim gShadow As Long, t As ETone, c As New Collection\r\n";
  for (const std::string& statement : statements) {
    switch (*rc::gen::inRange(0, 6)) {
      case 0: {
        // Continued after its "=" or its first blank.
        const size_t at = statement.find(" = ") != std::string::npos ? statement.find(" = ") + 2
                                                                     : statement.find(' ');
        code +=
            "    " + statement.substr(0, at) + " _\r\n        " + statement.substr(at + 1) + "\r\n";
        break;
      }
      case 1:
        code += "#If DEBUG_ON Then\r\n    " + statement + "\r\n#Else\r\n    " + statement +
                "\r\n#End If\r\n";
        break;
      case 2:
        code += "    With Me\r\n        " + statement + ": .Tag = .Caption\r\n    End With\r\n";
        break;
      case 3:
        code += "    If t = etLight Then " + statement + "\r\n";
        break;
      case 4:
        code += "10  " + statement + "\r\n";
        break;
      default:
        code += "    " + statement + "\r\n";
        break;
    }
  }
  code += "    Debug.Print \"Mid$(x)\" ' Mid here\r\nEnd Sub\r\n";
  return RenamePiece{code, code, code};
}

// The standard module's declarations that RenameLibraryProcedure and RenameFormHead use.
inline std::string RenameModuleScopeHead() {
  return "Public gShadow As Long\r\nPublic Const kCodeLen As Long = 8\r\n"
         "Public Enum EShade\r\n    esDark\r\nEnd Enum\r\n"
         "Public Enum ETone\r\n    etLight\r\nEnd Enum\r\n";
}

// The names the form's code takes from the libraries and from the project's public Enums and
// constants (RenameLibraryProcedure, and the Enum's values and the Type's length and bounds of
// RenameFormHead): a control renamed to one of them would take its place.
inline const std::vector<std::string>& LibraryCollidingNames() {
  static const std::vector<std::string> names = {
      "Val",    "Trim",  "Format",        "App", "MsgBox",   "Left",    "Len",
      "EShade", "Debug", "vbInformation", "VBA", "vbYellow", "kCodeLen"};
  return names;
}

// Names a control may take though the form's code names something of them: the Type of the form
// (RenameFormHead, not beside a control named ME), whose name lives apart, a public variable of
// the module that the form names only as a variable of its own procedure, which does not name
// the control, the types the form names only after As or New, and the name of an argument given
// by name before a := on the next line (RenameFormProcedures).
inline std::vector<std::string> ScopeFreeNames(bool keywordMe) {
  if (keywordMe) return {"gShadow", "ETone", "Collection", "Mid", "Modal"};
  return {"gShadow", "ETone", "Collection", "Mid", "TRow", "Modal"};
}

}  // namespace brevanto::testing
