// Stored components checked on generated component files: a component stored and restored comes
// back byte for byte, and one restored under a new name differs from its file only where the
// name names the component (its attribute, its Begin line, its companion references). The files
// carry the shapes real projects have: declarations repeated under #If/#Else with their
// attribute lines, labels of the user's own, one-line procedures, comments continued with " _",
// controls whose names hold the component's, lines of 1,023 characters.

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <string>
#include <vector>

#include "library/component_header.h"
#include "library/component_transfer.h"
#include "platform/vb/codepage.h"
#include "platform/vb/strings.h"
#include "testing/library_world.h"
#include "testing/vb_shapes.h"

namespace brevanto {
namespace {

// One generated component file: its extension, its name, and its lines without breaks; Text joins
// them with CR LF after every line, the last one included.
struct Generated {
  std::string ext;  // "bas", "cls", "frm"
  std::string name;
  std::vector<std::string> header;
  std::vector<std::string> code;
  std::string Text() const {
    std::string text;
    for (const auto& line : header) text += line + "\r\n";
    for (const auto& line : code) text += line + "\r\n";
    return text;
  }
};

std::vector<std::string> Code(const std::string& name) {
  std::vector<std::string> lines = {"Option Explicit"};
  // rapidcheck's inRange is half-open, so a file gets 0 to 11 extra pieces and the switch sees 0
  // to 9, with 9 going to default.
  const int count = *rc::gen::inRange(0, 12);
  for (int i = 0; i < count; ++i) {
    switch (*rc::gen::inRange(0, 10)) {
      case 0:
        // Each piece puts the name where a rename must not touch it; here it is in two
        // declarations under #If/#Else, each with its own attribute line.
        lines.insert(lines.end(), {"#If Win32 Then", "Public Function " + name + "Call() As Long",
                                   "Attribute " + name + "Call.VB_Description = \"first\"", "#Else",
                                   "Public Function " + name + "Call() As Integer",
                                   "Attribute " + name + "Call.VB_Description = \"second\"",
                                   "#End If", "    " + name + "Call = 1", "End Function"});
        break;
      case 1:
        lines.insert(lines.end(),
                     {"Sub Work()", name + "Label:", "    GoTo " + name + "Label", "End Sub"});
        break;
      case 2:
        lines.push_back("Private Sub One(): MsgBox \"" + name + ".frx\": End Sub");
        break;
      case 3:
        lines.insert(lines.end(), {"' a comment that goes on _", "  on the next line " + name});
        break;
      case 4:
        // With its two leading characters, this comment line is 1,023 characters long.
        lines.push_back("' " + std::string(1021, 'x'));
        break;
      case 5:
        lines.push_back("Private m" + name + " As " + name);
        break;
      case 6:
        lines.push_back("");
        break;
      case 7:
        // A string that reads like a Begin line, placed in the code rather than in the header.
        lines.push_back("    Debug.Print \"Begin VB.Form " + name + "\"");
        break;
      case 8: {
        // Declarations and procedures of the shapes every rewriter's checks draw from, with
        // their attribute lines, as the file holds them.
        testing::GeneratedModule module = testing::Module();
        module.optionExplicit = false;
        // Each line ends with its break: the split leaves an empty piece after the last.
        std::vector<std::string> shaped = vb::Split(module.FileCode(), "\r\n");
        if (!shaped.empty() && shaped.back().empty()) shaped.pop_back();
        lines.insert(lines.end(), shaped.begin(), shaped.end());
        break;
      }
      default:
        lines.push_back("Dim Attribute_" + name + " As String");
        break;
    }
  }
  return lines;
}

Generated Component() {
  Generated g;
  g.ext = *rc::gen::element<std::string>("bas", "cls", "frm");
  // "Text" is also the property name on the control lines, and "cls" is the class extension, so a
  // rename that matched loosely would change them.
  g.name = *rc::gen::element<std::string>("Text", "Data", "Form1", "Module1", "cls", "Item");
  const std::string& n = g.name;
  if (g.ext == "bas") {
    g.header = {"Attribute VB_Name = \"" + n + "\""};
  } else if (g.ext == "cls") {
    g.header = {"VERSION 1.0 CLASS",
                "BEGIN",
                "  MultiUse = -1  'True",
                "  DataBindingBehavior = 0  'vbNone",
                "END",
                "Attribute VB_Name = \"" + n + "\"",
                "Attribute VB_GlobalNameSpace = False",
                "Attribute VB_Creatable = True",
                "Attribute VB_PredeclaredId = False",
                "Attribute VB_Exposed = False"};
  } else {
    g.header = {"VERSION 5.00", "Begin VB.Form " + n + " ", "   Caption         =   \"" + n + "\"",
                "   Icon            =   \"" + n + ".frx\":0000"};
    const int controls = *rc::gen::inRange(0, 4);
    for (int i = 0; i < controls; ++i) {
      // Control names hold the component's name as a prefix or suffix, so only whole-name matches
      // may be renamed.
      const std::string control = *rc::gen::element<std::string>(n + "Box", n + "1", "Txt" + n);
      // Each control's picture is a companion reference at its own offset, from 0010 up to 0013.
      g.header.insert(
          g.header.end(),
          {"   Begin VB.TextBox " + control + " ", "      Text            =   \"" + n + "\"",
           "      Picture         =   \"" + n + ".frx\":00" + std::to_string(10 + i), "   End"});
    }
    g.header.insert(g.header.end(),
                    {"End", "Attribute VB_Name = \"" + n + "\"",
                     "Attribute VB_GlobalNameSpace = False", "Attribute VB_Creatable = False",
                     "Attribute VB_PredeclaredId = True", "Attribute VB_Exposed = False"});
  }
  g.code = Code(n);
  return g;
}

// What the renamed header must be: the lines that name the component changed, no other.
std::vector<std::string> Renamed(const Generated& g, const std::string& to) {
  std::vector<std::string> lines = g.header;
  bool beginSeen = false;
  for (std::string& line : lines) {
    auto swap = [&](const std::string& from, const std::string& into) {
      // Advancing by the inserted length keeps the search from matching inside text it has just
      // written.
      for (size_t at = 0; (at = line.find(from, at)) != std::string::npos; at += into.size())
        line.replace(at, from.size(), into);
    };
    if (line.rfind("Attribute VB_Name", 0) == 0) swap("\"" + g.name + "\"", "\"" + to + "\"");
    // This prefix test is case-sensitive, so a class header's "BEGIN" never matches; only the
    // first form Begin line is renamed.
    if (!beginSeen && line.rfind("Begin ", 0) == 0) {
      beginSeen = true;
      swap(" " + g.name + " ", " " + to + " ");
    }
    // Companion references are renamed on every line, the controls' included, while a quoted
    // Caption or Text value equal to the name is not.
    swap("\"" + g.name + ".frx\":", "\"" + to + ".frx\":");
  }
  return lines;
}

class ComponentPropertiesTest : public testing::LibraryTest {};

TEST_F(ComponentPropertiesTest, StoredComponentsComeBackWithOnlyTheirNameChanged) {
  Pool(kMainConnectName, MakeLibrary("Marlith.MDB"));
  CSQLTrees& trees = Trees();
  EXPECT_TRUE(rc::check([&] {
    const Generated g = Component();
    const bool taken = *rc::gen::arbitrary<bool>();
    // The companion holds a NUL and two bytes above 0x7F beside the component file, which is
    // written in ANSI.
    const auto folder = Files("source", {{g.name + "." + g.ext, vb::Utf8ToAnsi(g.Text())},
                                         {g.name + ".frx", std::string("\0\x80\xff", 3)}});
    const int32_t id = trees.item(kMainConnectName)->AddNode(g.name, 1, 0, 0, 0);
    mFunctions::ImportRecordFileObjectToTblList(trees, kMainConnectName,
                                                (folder / (g.name + "." + g.ext)).string(), id);
    // Items are 1-based; the project is emptied so that only the taken module can clash with the
    // name.
    vbide::VBComponents& components = project->VBComponents();
    while (components.Count() > 0) components.Remove(components.Item(1));
    // A standard module that already holds the name, so the component is expected back under the
    // name with 1 appended.
    if (taken) components.Add(vbide::vbext_ct_StdModule)->SetName(g.name);
    const std::string result =
        mFunctions::InsertObjectInUserProject(trees, kMainConnectName, *vbe, id, false);
    RC_ASSERT(result.empty());
    Generated expected = g;
    // Only the header is expected to change; the code lines, which also contain the name, must
    // come back exactly as generated.
    if (taken) expected.header = Renamed(g, g.name + "1");
    const auto component = components.Item(taken ? g.name + "1" : g.name);
    // Compared as ANSI bytes, the encoding the source file was written in.
    RC_ASSERT(testing::ReadBytes(component->FileName()) == vb::Utf8ToAnsi(expected.Text()));
  }));
}

RC_GTEST_PROP(ComponentProperties, RenamingBackGivesTheHeaderAgain, ()) {
  const Generated g = Component();
  std::string header;
  for (const auto& line : g.header) header += line + "\r\n";
  // Zq9 is none of the generated names, so finding it shows a rename happened, and renaming back
  // must give the header byte for byte.
  const std::string renamed = RenameInHeader(header, g.name, "Zq9");
  RC_ASSERT(renamed.find("Zq9") != std::string::npos);
  RC_ASSERT(RenameInHeader(renamed, "Zq9", g.name) == header);
  // A bas header is only attribute lines, so the text before VB_Name is empty and gives BAS; for
  // cls and frm that same cut holds the VERSION and Begin lines.
  RC_ASSERT(HeaderKind(g.ext == "bas" ? "" : header.substr(0, header.find("Attribute VB_Name"))) ==
            (g.ext == "bas"   ? "BAS"
             : g.ext == "cls" ? "CLS"
                              : "FRM"));
}

}  // namespace
}  // namespace brevanto
