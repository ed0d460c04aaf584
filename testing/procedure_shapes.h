#pragma once
// Procedures in the shapes real code has, for the randomised checks of the engines and the
// runs: copies of the declaration under #If with the body below the #End If, handlers of the
// procedure's own, procedures on one line, indented procedures, bare line-number labels,
// comments continued into a blank line, long continued statements, code that reads Erl. Each
// generated procedure says what the generator put into it.

#include <rapidcheck.h>

#include <string>
#include <vector>

namespace brevanto::errorschemes::testing {

inline constexpr size_t kLongestLine = 1023;

// One generated procedure and what the generator put into it.
struct Generated {
  std::vector<std::string> lines;
  std::string kind;           // "Sub", "Function" or "Property"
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
  // Where each copy of the declaration ends: the lines a file has attribute lines after.
  std::vector<size_t> declarationEnds;
};

inline void Body(Generated& g, const std::string& indent, int depth) {
  std::vector<std::string>& lines = g.lines;
  const int count = *rc::gen::inRange(0, depth == 0 ? 8 : 4);
  for (int i = 0; i < count; ++i) {
    const int kind = *rc::gen::inRange(0, depth < 2 ? 30 : 26);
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
      case 27:
        lines.push_back(indent + "If x Then");
        Body(g, indent + "    ", depth + 1);
        if (*rc::gen::arbitrary<bool>()) {
          lines.push_back(indent + "Else");
          Body(g, indent + "    ", depth + 1);
        }
        lines.push_back(indent + "End If");
        break;
      default:
        lines.push_back(indent + "Select Case x");
        lines.push_back(indent + "Case 1");
        Body(g, indent + "    ", depth + 1);
        lines.push_back(indent + "Case Else");
        Body(g, indent + "    ", depth + 1);
        lines.push_back(indent + "End Select");
        break;
    }
  }
}

inline Generated Procedure() {
  Generated g;
  // Sizes scale inRange's values towards 0: this draw stays uniform.
  if (*rc::gen::resize(100, rc::gen::inRange(0, 12)) == 0) {
    g.oneLine = true;
    g.kind = "Function";
    g.lines.push_back("Public Function One() As Long: One = 1: End Function");
    if (*rc::gen::arbitrary<bool>()) g.lines.insert(g.lines.end(), {"", "' the next one"});
    return g;
  }
  const std::string frame = *rc::gen::element<std::string>("", "", "    ");
  std::vector<std::string> declaration;
  switch (*rc::gen::inRange(0, 4)) {
    case 0:
      g.kind = "Sub";
      declaration = {"Sub Foo()"};
      g.declarationEnds = {0};
      break;
    case 1:
      g.kind = "Function";
      declaration = {"Private Function Foo(ByVal a As Long) As Long"};
      g.declarationEnds = {0};
      break;
    case 2:
      g.kind = "Property";
      declaration = {"Public Property Let Foo( _", "    ByVal a As Long)"};
      g.declarationEnds = {1};
      break;
    default:
      // Copies of the declaration under #If; the "#If VBA7 Then" stands above the procedure.
      g.kind = "Function";
      declaration = {"Public Function Foo(ByVal h As LongPtr) As LongPtr", "#Else",
                     "Public Function Foo( _", "    ByVal h As Long) As Long", "#End If"};
      g.declarationEnds = {0, 3};
      break;
  }
  for (const std::string& line : declaration) {
    g.lines.push_back(line[0] == ' ' || line[0] == '#' ? line : frame + line);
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
  // Every jump finds its line.
  if (g.jumpsToNumber && !g.numberTarget) g.lines.push_back("7 x = 3");
  if (g.jumpsToRetry && !g.retry) g.lines.push_back("Retry:");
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
  return g;
}

}  // namespace brevanto::errorschemes::testing
