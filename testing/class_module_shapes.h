#pragma once
// Random class modules in the shapes real VB6 code has and hand-written fixtures miss: a
// declaration repeated under #If/#Else, hidden attribute lines, labels and line numbers of the
// user's own, one-line procedures, comments continued with " _", declarations continued over
// lines, lines of the full 1,023 characters, Property Get/Let/Set of one name.

#include <rapidcheck.h>

#include <ostream>
#include <string>
#include <vector>

namespace brevanto::testing {

struct GeneratedProc {
  int kind = 0;  // 0 Sub, 1 Function, 2 Property Get, 3 Property Let, 4 Property Set
  std::string name;
  int shape = 0;  // 0 plain, 1 one line, 2 continued declaration, 3 repeated under #If
  bool attribute = false;
  bool comment = false;   // comment lines above the declaration
  std::vector<int> body;  // kinds of body lines
};

struct GeneratedModule {
  std::vector<int> declarations;  // kinds of declaration lines
  std::vector<GeneratedProc> procs;
  std::vector<int> trailer;  // lines after the last End

  // The code as the editor shows it (no header, no attribute lines).
  std::string Code() const { return Render(false, "Shape"); }
  // The .cls file: header, VB_Name, the code with attribute lines after their declarations.
  std::string FileText(const std::string& name) const {
    return "VERSION 1.0 CLASS\r\nBEGIN\r\n  MultiUse = -1  'True\r\nEND\r\n"
           "Attribute VB_Name = \"" +
           name +
           "\"\r\nAttribute VB_GlobalNameSpace = False\r\nAttribute VB_Creatable = True\r\n"
           "Attribute VB_PredeclaredId = False\r\nAttribute VB_Exposed = False\r\n" +
           Render(true, name);
  }

 private:
  static std::string Keyword(int kind) {
    static const char* const kKeywords[] = {"Sub", "Function", "Property Get", "Property Let",
                                            "Property Set"};
    return kKeywords[kind];
  }
  static std::string EndOf(int kind) {
    return kind == 0 ? "End Sub" : kind == 1 ? "End Function" : "End Property";
  }
  static std::string Params(int kind) {
    if (kind == 3) return "(ByVal v As Variant)";
    if (kind == 4) return "(ByVal v As Object)";
    return "()";
  }
  static std::string Returns(int kind) { return kind == 1 || kind == 2 ? " As Variant" : ""; }
  static std::string Line(int kind, const std::string& who) {
    switch (kind) {
      case 0:
        return "    x = x + 1";
      case 1:
        return "    ' a comment that goes on _";  // continued by the next line
      case 2:
        return who + "_Again:";
      case 3:
        return "10  Debug.Print \"End Sub\"";
      case 4:
        return "    '" + std::string(1018, 'w');  // a line of 1,023 characters
      case 5:
        return "";
      default:
        return "    If x Then x = 0: Exit " + std::string(who.empty() ? "Sub" : "Sub");
    }
  }

  std::string Render(bool withAttributes, const std::string&) const {
    std::string out = "Option Explicit\r\n";
    for (int d : declarations) {
      switch (d) {
        case 0:
          out += "Private x As Long\r\n";
          break;
        case 1:
          out +=
              "#If VBA7 Then\r\nPrivate Declare PtrSafe Function GetTickCount Lib \"kernel32\" () "
              "As Long\r\n#Else\r\nPrivate Declare Function GetTickCount Lib \"kernel32\" () As "
              "Long\r\n#End If\r\n";
          break;
        case 2:
          out += "' notes _\r\n  going on\r\n";
          break;
        default:
          out += "Private Const kLimit As Long = _\r\n    10\r\n";
          break;
      }
    }
    for (const GeneratedProc& p : procs) {
      if (p.comment) out += "\r\n' " + p.name + " does its work\r\n";
      const std::string head = "Public " + Keyword(p.kind) + " " + p.name;
      const auto attribute = [&] {
        if (withAttributes && p.attribute)
          out += "Attribute " + p.name + ".VB_Description = \"About " + p.name + "\"\r\n";
      };
      if (p.shape == 1) {
        out += head + Params(p.kind) + Returns(p.kind) + ": x = 1: " + EndOf(p.kind) + "\r\n";
        attribute();
        continue;
      }
      if (p.shape == 2) {
        out += head + "( _\r\n    " +
               (p.kind == 3   ? "ByVal v As Variant"
                : p.kind == 4 ? "ByVal v As Object"
                              : "") +
               ")" + Returns(p.kind) + "\r\n";
      } else if (p.shape == 3) {
        out += "#If VBA7 Then\r\n" + head + Params(p.kind) + Returns(p.kind) + "\r\n#Else\r\n" +
               head + Params(p.kind) + Returns(p.kind) + "\r\n#End If\r\n";
      } else {
        out += head + Params(p.kind) + Returns(p.kind) + "\r\n";
      }
      attribute();
      for (int b : p.body) out += Line(b, p.name) + "\r\n";
      out += EndOf(p.kind) + "\r\n";
    }
    for (int t : trailer) out += (t == 0 ? "' the end" : "") + std::string("\r\n");
    return out;
  }
};

// How rapidcheck shows a module that falsified a property: its code.
inline void showValue(const GeneratedModule& module, std::ostream& os) {
  os << module.Code();
}

inline rc::Gen<GeneratedProc> GenProc() {
  return rc::gen::build<GeneratedProc>(
      rc::gen::set(&GeneratedProc::kind, rc::gen::inRange(0, 5)),
      rc::gen::set(&GeneratedProc::name,
                   rc::gen::elementOf(std::vector<std::string>{"Alpha", "Beta", "Gamma", "Delta",
                                                               "Value", "Caption", "Item"})),
      rc::gen::set(&GeneratedProc::shape, rc::gen::weightedOneOf<int>({{6, rc::gen::just(0)},
                                                                       {1, rc::gen::just(1)},
                                                                       {1, rc::gen::just(2)},
                                                                       {1, rc::gen::just(3)}})),
      rc::gen::set(&GeneratedProc::attribute, rc::gen::arbitrary<bool>()),
      rc::gen::set(&GeneratedProc::comment, rc::gen::arbitrary<bool>()),
      rc::gen::set(&GeneratedProc::body, rc::gen::scale(0.1, rc::gen::container<std::vector<int>>(
                                                                 rc::gen::inRange(0, 7)))));
}

// Procedures of distinct name and kind, as code that compiles has them.
inline rc::Gen<GeneratedModule> GenModule() {
  return rc::gen::map(
      rc::gen::tuple(rc::gen::container<std::vector<int>>(rc::gen::inRange(0, 4)),
                     rc::gen::scale(0.3, rc::gen::container<std::vector<GeneratedProc>>(GenProc())),
                     rc::gen::container<std::vector<int>>(rc::gen::inRange(0, 2))),
      [](std::tuple<std::vector<int>, std::vector<GeneratedProc>, std::vector<int>> parts) {
        GeneratedModule module;
        module.declarations = std::move(std::get<0>(parts));
        for (GeneratedProc& p : std::get<1>(parts)) {
          bool taken = false;
          for (const GeneratedProc& q : module.procs) {
            // Get and Let of one name pair up; anything else of that name would not compile.
            const bool pair = (p.kind >= 2) && (q.kind >= 2) && p.kind != q.kind;
            taken = taken || (q.name == p.name && !pair);
          }
          if (!taken) module.procs.push_back(std::move(p));
        }
        module.trailer = std::move(std::get<2>(parts));
        return module;
      });
}

}  // namespace brevanto::testing
