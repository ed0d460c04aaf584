#pragma once
// VB6 code in the shapes real projects have and hand-written fixtures miss, for every randomised
// check of a part that reads or rewrites code (the explorer's reading, the error-handler engines,
// the builders' insertion): declaration sections with declarations repeated under #If/#Else,
// continued comments and constants, types, enums, hidden attribute lines and the 1,023-character
// line; procedures of every kind with copies of the declaration under #If and the body below the
// #End If, declarations continued over lines, one-line procedures, indented procedures, handlers
// and labels of the user's own, bare line-number labels, comments continued into a blank line,
// long continued statements, keywords inside strings, code that reads Erl; Property Get and Let
// of one name. A shape added here reaches every one of those checks. Each generated procedure
// says what the generator put into it.

#include <rapidcheck.h>

#include <algorithm>
#include <ostream>
#include <string>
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
  // Where each copy of the declaration ends: the lines a file has attribute lines after.
  std::vector<size_t> declarationEnds;
  // The lines a module has above the procedure: the "#If" of the copies of its declaration.
  std::vector<std::string> above;

  // The kind as the IDE numbers it: 0 Sub or Function, 1 Let, 2 Set, 3 Get.
  int ProcKind() const {
    return declaration == "Property Let"   ? 1
           : declaration == "Property Set" ? 2
           : declaration == "Property Get" ? 3
                                           : 0;
  }
};

inline void Body(Generated& g, const std::string& indent, int depth) {
  std::vector<std::string>& lines = g.lines;
  const int count = *rc::gen::inRange(0, depth == 0 ? 8 : 4);
  for (int i = 0; i < count; ++i) {
    const int kind = *rc::gen::inRange(0, depth < 2 ? 35 : 31);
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
      declaration = {"Public Property Let Foo( _", "    ByVal a As Long)"};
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
  g.name += suffix;
  return g;
}

// The declarations section of a module, one shape after another. A line that starts with
// "Attribute " is in the file only: the code window hides it.
inline std::vector<std::string> Declarations() {
  std::vector<std::string> lines;
  const int count = *rc::gen::inRange(0, 6);
  for (int i = 0; i < count; ++i) {
    switch (*rc::gen::inRange(0, 11)) {
      case 0:
        lines.push_back("Private mCount As Long");
        break;
      case 1:
        lines.insert(
            lines.end(),
            {*rc::gen::element<std::string>("#If Win64 Then", "#If VBA7 Then"),
             "Private Declare PtrSafe Function GetTickCount Lib \"kernel32\" () As Long", "#Else",
             "Private Declare Function GetTickCount Lib \"kernel32\" () As Long", "#End If"});
        break;
      case 2:
        lines.insert(lines.end(),
                     {"Private Type TPoint", "    X As Long", "    Y As Long", "End Type"});
        break;
      case 3:
        lines.insert(lines.end(), {"' a comment continued _", "  onto this line"});
        break;
      case 4:
        lines.push_back("Public Const kMax As Long = 10 ' the most: 10");
        break;
      case 5:
        lines.insert(lines.end(), {"Public Enum EKind", "    kOne = 1", "End Enum"});
        break;
      case 6:
        lines.push_back("' " + std::string(kLongestLine - 2, 'x'));  // the longest line there is
        break;
      case 7:
        lines.insert(lines.end(), {"Private Const kLimit As Long = _", "    10"});
        break;
      case 8:
        // A member variable with an attribute line, as a class's default member has.
        lines.insert(lines.end(), {"Public Value As Long, Name As String",
                                   "Attribute Value.VB_VarUserMemId = 0"});
        break;
      case 9:
        lines.push_back(
            "Private Declare Function SendMessage Lib \"user32\" Alias \"SendMessageA\" ( _");
        lines.push_back("    ByVal hWnd As Long, ByVal wMsg As Long, lParam As Any) As Long");
        break;
      default:
        lines.push_back("");
        break;
    }
  }
  return lines;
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
      if (file || line.rfind("Attribute ", 0) != 0) out.push_back(line);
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
  module.declarations = Declarations();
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

}  // namespace brevanto::testing
