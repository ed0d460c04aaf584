#pragma once
// VB6 project and component files in the shapes real projects have, sound and damaged, for the
// randomised checks of the IDE's readers and saves: forms whose controls nest from not at all to
// far deeper than the IDE allows, with control arrays and property groups and references into
// their companions; code with declarations repeated under #If/#Else, attribute lines, one-line
// procedures, comments continued with " _", lines of 1,023 characters; LF-only breaks; the damage
// real files suffer (cut short, stray blocks, bytes of another encoding); and projects that list
// them with every kind of line, files of one name in several folders, files from outside the
// project's folder and named like its own, files that are not there or listed twice, a resource
// file and related documents; and designers whose controls name others by their names (the
// controls on an SSTab's tabs, image lists, an UpDown's buddy, a data source), for the checks of
// a control's rename.

#include <rapidcheck.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/vbide/designer.h"

namespace vbide::testing {

// How deep the controls of a generated form nest: mostly as real forms do, sometimes at the
// IDE's limit, beyond it, or far beyond it.
inline int Depth() {
  return *rc::gen::weightedOneOf<int>(
      {{12, rc::gen::inRange(0, 4)},
       {2, rc::gen::element(kMostNestedControls - 1, kMostNestedControls)},
       {2, rc::gen::element(kMostNestedControls + 1, 60)},
       {1, rc::gen::element(1000, 5000)}});
}

// A designer's Begin block with controls nested `depth` deep and others beside them.
inline std::vector<std::string> DesignerBlock(const std::string& name, int depth) {
  std::vector<std::string> lines = {"Begin VB.Form " + name + " ",
                                    "   Caption         =   \"" + name + "\"",
                                    "   ClientHeight    =   3195"};
  if (*rc::gen::arbitrary<bool>())
    lines.insert(lines.end(),
                 {"   BeginProperty Font ", "      Name            =   \"Arial\"",
                  "      BeginProperty Inner ", "      EndProperty", "   EndProperty"});
  // Indented as the IDE writes them, a few levels deep; deeper the lines stand as they are.
  auto indent = [](int level) {
    return std::string(3 * static_cast<size_t>(std::min(level, 6)), ' ');
  };
  for (int level = 1; level <= depth; ++level) {
    lines.push_back(indent(level) + "Begin VB.Frame Frame" + std::to_string(level) + " ");
    lines.push_back(indent(level + 1) + "Caption         =   \"F\"");
  }
  const int beside = *rc::gen::inRange(0, 3);
  for (int i = 0; i < beside; ++i) {
    lines.push_back(indent(depth + 1) + "Begin VB.CommandButton cmd ");
    lines.push_back(indent(depth + 2) + "Index           =   " + std::to_string(i));
    lines.push_back(indent(depth + 2) + "Picture         =   \"" + name + ".frx\":0000");
    lines.push_back(indent(depth + 1) + "End");
  }
  for (int level = depth; level >= 1; --level) lines.push_back(indent(level) + "End");
  lines.push_back("End");
  return lines;
}

inline std::vector<std::string> Code(const std::string& name) {
  std::vector<std::string> lines = {"Option Explicit"};
  const int count = *rc::gen::inRange(0, 10);
  for (int i = 0; i < count; ++i) {
    switch (*rc::gen::inRange(0, 8)) {
      case 0:
        lines.insert(lines.end(), {"#If Win32 Then", "Public Function Call" + name + "() As Long",
                                   "Attribute Call" + name + ".VB_Description = \"first\"", "#Else",
                                   "Public Function Call" + name + "() As Integer",
                                   "Attribute Call" + name + ".VB_Description = \"second\"",
                                   "#End If", "    Call" + name + " = 1", "End Function"});
        break;
      case 1:
        lines.insert(lines.end(),
                     {"Sub Work()", "Retry:", "10  x = Erl", "    GoTo Retry", "End Sub"});
        break;
      case 2:
        lines.push_back("Private Sub One(): MsgBox \"x\": End Sub");
        break;
      case 3:
        lines.insert(lines.end(), {"' a comment that goes on _", "  on the next line"});
        break;
      case 4:
        lines.push_back("' " + std::string(1021, 'x'));
        break;
      case 5:
        lines.push_back("    Debug.Print \"Begin VB.Form x\": End");
        break;
      case 6:
        lines.push_back("Dim s As String ' caf\xe9");
        break;
      default:
        lines.push_back("");
        break;
    }
  }
  return lines;
}

// A component file of one of the kinds with its name; a designer's nests `depth` deep.
inline std::string ComponentFile(const std::string& ext, const std::string& name) {
  std::vector<std::string> lines;
  if (ext != "bas") lines.push_back("VERSION 5.00");
  if (ext == "frm" || ext == "ctl") {
    if (*rc::gen::arbitrary<bool>())
      lines.push_back(
          "Object = \"{831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0\"; \"MSCOMCTL.OCX\"");
    auto block = DesignerBlock(name, Depth());
    lines.insert(lines.end(), block.begin(), block.end());
  } else if (ext == "cls") {
    lines.insert(lines.end(), {"BEGIN", "  MultiUse = -1  'True", "END"});
  }
  lines.push_back("Attribute VB_Name = \"" + name + "\"");
  auto code = Code(name);
  lines.insert(lines.end(), code.begin(), code.end());

  // Damage a real file may have: a line gone or repeated, a stray block line, a cut.
  const int damage = *rc::gen::weightedElement<int>({{6, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}});
  if (damage > 0 && !lines.empty()) {
    const size_t at = *rc::gen::inRange<size_t>(0, lines.size());
    if (damage == 1) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
    if (damage == 2) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), lines[at]);
    if (damage == 3)
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at),
                   *rc::gen::element<std::string>("BEGIN", "Begin", "End", "EndProperty",
                                                  "BeginProperty X", "\xff\xfe"));
  }
  const std::string eol = *rc::gen::weightedElement<std::string>({{4, "\r\n"}, {1, "\n"}});
  std::string text;
  for (const auto& line : lines) text += line + eol;
  if (damage == 4) text.resize(*rc::gen::inRange<size_t>(0, text.size()));
  return text;
}

// A generated project: its file's text and the files it lists, each by its path from the folder
// the project's folder `at` is in.
struct DrawnProject {
  std::string vbp;
  std::vector<std::pair<std::string, std::string>> files;
};

// The path `at` / `name` taken as written ("in/../common/x" is "common/x").
inline std::string Joined(const std::string& at, const std::string& name) {
  return (std::filesystem::path(at) / name).lexically_normal().generic_string();
}

// A path as a project file writes it, in letters of any case: Windows finds the file the same
// ("..\COMMON\mout0.bas" for "../common/mOut0.bas"), and real projects that share one spell
// it several ways.
inline std::string AnyCase(const std::string& path) {
  std::string written;
  for (const auto& part : std::filesystem::path(path)) {
    if (!written.empty()) written += '\\';
    std::string name = part.string();
    if (name != "..") switch (*rc::gen::weightedElement<int>({{4, 0}, {1, 1}, {1, 2}})) {
        case 1:
          for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
          break;
        case 2:
          for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          break;
      }
    written += name;
  }
  return written;
}

// A project in the folder `at` (a path from the folder it is in) of up to `most` lines of
// components and others. `mark` tells apart the files from outside that projects of one fixture
// do not share; `shared` is a folder (from the same place as `at`) whose files the projects of a
// group list alike, each by its own path to it. Files from outside lie up to two folders above
// `at`, which is two folders down at least, so that they stay in the check's own folder: checks
// that run side by side never share one.
inline DrawnProject DrawProject(const std::string& at, int most = 5, const std::string& mark = "",
                                const std::string& shared = "") {
  const std::filesystem::path folder(at);
  const auto depth = std::distance(folder.begin(), folder.end());
  if (depth < 2)
    throw std::invalid_argument("DrawProject: \"" + at +
                                "\" is less than two folders down; its files from outside would "
                                "lie outside the check's folder");
  DrawnProject p;
  p.vbp = *rc::gen::element<std::string>("Type=Exe", "Type=OleDll", "Type=Control", "");
  p.vbp += "\r\n";
  auto add = [&](const std::string& line, const std::string& name, std::string bytes) {
    p.vbp += line + "\r\n";
    if (!name.empty()) p.files.emplace_back(Joined(at, name), std::move(bytes));
  };
  const int count = *rc::gen::inRange(0, most);
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    // Files from outside, and files named like them, come twice as often: they make the names a
    // copy must tell apart.
    const int kind = *rc::gen::inRange(0, 13);
    switch (kind > 10 ? kind - 4 : kind) {
      case 0:
        add("Module=mMod" + n + "; mMod" + n + ".bas", "mMod" + n + ".bas",
            ComponentFile("bas", "mMod" + n));
        break;
      case 1:
        add("Form=" + AnyCase("Forms/frm" + n + ".frm"), "Forms/frm" + n + ".frm",
            ComponentFile("frm", "frm" + n));
        break;
      case 2:
        add("Class=cC" + n + "; cC" + n + ".cls", "cC" + n + ".cls",
            ComponentFile("cls", "cC" + n));
        break;
      case 3:
        add("UserControl=uc" + n + ".ctl", "uc" + n + ".ctl", ComponentFile("ctl", "uc" + n));
        break;
      case 4:  // a file that is not there, or not inside the folder
        add(*rc::gen::element<std::string>("Module=mGone; mGone.bas", "Form=..\\outside.frm",
                                           "Class=cX; /etc/x"),
            "", "");
        break;
      case 5:  // lines of other kinds
        add(*rc::gen::element<std::string>("Reference=*\\G{0}#2.0#0#x.tlb#X", "Name=\"P\"",
                                           "[MS Transaction Server]", "garbage", "Module=", "=x",
                                           "Startup=\"Sub Main\""),
            "", "");
        break;
      case 6:  // a name taken twice
        add("Module=mMod0; mMod0.bas", "", "");
        break;
      case 7: {  // a file from outside the project's folder, one or two folders up, or shared
        const std::string file = "mOut" + mark + std::to_string(*rc::gen::inRange(0, 2));
        if (!shared.empty() && *rc::gen::arbitrary<bool>()) {
          const std::string name = "mShared" + std::to_string(*rc::gen::inRange(0, 2));
          const std::string path =
              std::filesystem::path(shared).lexically_relative(at).generic_string() + "/" + name +
              ".bas";
          add("Module=" + name + "; " + AnyCase(path), path, ComponentFile("bas", name));
          break;
        }
        const std::string path =
            *rc::gen::element<std::string>("../", "../../") + "common/" + file + ".bas";
        add("Module=" + file + "; " + AnyCase(path), path, ComponentFile("bas", file));
        break;
      }
      case 8: {  // a file of the project's own named like one from outside
        const std::string file = "mOut" + mark + std::to_string(*rc::gen::inRange(0, 2)) + ".bas";
        add("Module=mLocal" + n + "; " + file, file, ComponentFile("bas", "mLocal" + n));
        break;
      }
      case 9:  // the resource file, beside the project, in a sub-folder or outside
        if (*rc::gen::arbitrary<bool>())
          add("ResFile32=\"P.RES\"", "p.res", std::string("\0RES", 4) + n);
        else
          add(*rc::gen::element<std::string>("ResFile32=\"res\\P.RES\"",
                                             "ResFile32=\"..\\res" + mark + "\\P.RES\""),
              "", "");
        break;
      default:  // a related document, there or not
        add("RelatedDoc=docs\\Note " + n + ".txt",
            *rc::gen::arbitrary<bool>() ? "docs/Note " + n + ".txt" : "", "note " + n);
        break;
    }
  }
  return p;
}

// -- Designers whose controls name others --------------------------------------------------

// A control of a designer a check writes: its ProgID, its name and Index (-1 outside a control
// array), and its property lines as the IDE writes them, without their indent.
struct DesignerControl {
  std::string progId;
  std::string name;
  int32_t index = -1;
  std::vector<std::string> properties = {};
};

// A property line as the IDE writes it: the key in 16 columns, then "=   " and the value.
inline std::string PropertyLine(const std::string& key, const std::string& value) {
  std::string line = key;
  if (line.size() < 16) line.append(16 - line.size(), ' ');
  return line + "=   " + value;
}

// The Begin ... End block of a control, its Begin line at `indent`.
inline std::string ControlBlock(const DesignerControl& control, const std::string& indent) {
  std::string block = indent + "Begin " + control.progId + " " + control.name + " \r\n";
  for (const std::string& line : control.properties) block += indent + "   " + line + "\r\n";
  if (control.index >= 0)
    block += indent + "   " + PropertyLine("Index", std::to_string(control.index)) + "\r\n";
  return block + indent + "End\r\n";
}

// A designer's controls with others that name them, for the checks of a control's rename: the
// Object lines of the libraries they need, the controls' blocks as the file holds them, and the
// same as they must read once the control renamed has its new name, written "{N}".
struct LinkedDesigner {
  std::string objects;
  std::string written;
  std::string renamed;
};

// The controls at the designer's level, the one of `name` and `index` renamed (an element of a
// control array, or else -1), with the controls that name controls by their names as the IDE
// writes them: an SSTab holds the renamed control and others drawn among them, each listed on its
// tab (an element of a control array as Name(Index)), its tabs' captions holding names; a tree
// view, a list view, a toolbar, an UpDown and a bound text box name in each property that names
// a control (ImageList, Icons, SmallIcons, ColumnHeaderIcons, HotImageList, DisabledImageList,
// BuddyControl, DataSource) the renamed control most often, else another, now a control array by
// its name alone, each spelled as the control is (VB writes them from the live controls). A link
// to the renamed control takes the new name, by the name alone only once no element of its array
// keeps the old one; captions, tags and the links to other controls keep theirs.
inline LinkedDesigner LinkedControls(const std::vector<DesignerControl>& controls,
                                     const std::string& name, int32_t index) {
  auto same = [](const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) ==
                    std::tolower(static_cast<unsigned char>(y));
           });
  };
  size_t renamed = controls.size();
  bool nameStays = false;
  for (size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].name == name && controls[i].index == index) {
      renamed = i;
    } else if (same(controls[i].name, name)) {
      nameStays = true;
    }
  }
  RC_ASSERT(renamed < controls.size());
  // A link to a control, as written and as it reads after the rename.
  struct Link {
    std::string written, renamed;
  };
  auto linkTo = [&](size_t i, bool alone) {
    const DesignerControl& c = controls[i];
    const bool indexed = c.index >= 0 && !alone;
    std::string text = c.name;
    if (indexed) text += "(" + std::to_string(c.index) + ")";
    const bool follows = same(c.name, name) && (indexed ? c.index == index : !nameStays);
    std::string after = text;
    if (follows) after = indexed ? "{N}(" + std::to_string(c.index) + ")" : "{N}";
    return Link{"\"" + text + "\"", "\"" + after + "\""};
  };
  auto drawLink = [&] {
    const size_t i = *rc::gen::weightedElement<int>({{3, 0}, {2, 1}}) == 0
                         ? renamed
                         : *rc::gen::inRange<size_t>(0, controls.size());
    return linkTo(i, *rc::gen::weightedElement<int>({{5, 0}, {1, 1}}) == 1);
  };

  LinkedDesigner d;
  d.objects =
      "Object = \"{831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0\"; \"MSCOMCTL.OCX\"\r\n"
      "Object = \"{86CF1D34-0C5F-11D2-A9FC-0000F8754DA1}#2.0#0\"; \"MSCOMCT2.OCX\"\r\n"
      "Object = \"{BDC217C8-ED16-11CD-956C-0000C04E4C0A}#1.1#0\"; \"TABCTL32.OCX\"\r\n";
  auto both = [&](const std::string& written, const std::string& after) {
    d.written += written;
    d.renamed += after;
  };
  auto kept = [&](const std::string& line) { both(line, line); };
  // The controls the SSTab holds, each on a tab; the others stand on the designer.
  const int tabs = *rc::gen::inRange(1, 4);
  std::vector<int> tabOf(controls.size(), -1);
  for (size_t i = 0; i < controls.size(); ++i)
    if (i == renamed || *rc::gen::arbitrary<bool>()) tabOf[i] = *rc::gen::inRange(0, tabs);
  auto block = [&](size_t i, const std::string& indent) {
    DesignerControl after = controls[i];
    if (i == renamed) after.name = "{N}";
    both(ControlBlock(controls[i], indent), ControlBlock(after, indent));
  };
  for (size_t i = 0; i < controls.size(); ++i)
    if (tabOf[i] < 0) block(i, "   ");
  kept("   Begin TabDlg.SSTab tabLinked \r\n");
  kept("      " + PropertyLine("Tabs", std::to_string(tabs)) + "\r\n");
  for (int tab = 0; tab < tabs; ++tab) {
    const std::string at = "Tab(" + std::to_string(tab) + ")";
    kept("      " +
         PropertyLine("TabCaption(" + std::to_string(tab) + ")",
                      "\"" + controls[renamed].name + "\"") +
         "\r\n");
    int count = 0;
    for (size_t i = 0; i < controls.size(); ++i) {
      if (tabOf[i] != tab) continue;
      const std::string key = at + ".Control(" + std::to_string(count++) + ")";
      const Link link = linkTo(i, false);
      both("      " + PropertyLine(key, link.written) + "\r\n",
           "      " + PropertyLine(key, link.renamed) + "\r\n");
      kept("      " + PropertyLine(key + ".Enabled", "0   'False") + "\r\n");
    }
    kept("      " + PropertyLine(at + ".ControlCount", std::to_string(count)) + "\r\n");
  }
  for (size_t i = 0; i < controls.size(); ++i)
    if (tabOf[i] >= 0) block(i, "      ");
  kept("   End\r\n");
  // The controls that name others, each property drawn apart.
  const std::vector<std::pair<std::string, std::vector<std::string>>> linkers = {
      {"MSComctlLib.TreeView tvwLinked", {"ImageList"}},
      {"MSComctlLib.ListView lvwLinked", {"Icons", "SmallIcons", "ColumnHeaderIcons"}},
      {"MSComctlLib.Toolbar tbrLinked", {"ImageList", "HotImageList", "DisabledImageList"}},
      {"MSComCtl2.UpDown updLinked", {"BuddyControl"}},
      {"VB.TextBox txtBound", {"DataSource"}}};
  for (const auto& [control, properties] : linkers) {
    kept("   Begin " + control + " \r\n");
    for (const std::string& property : properties) {
      const Link link = drawLink();
      both("      " + PropertyLine(property, link.written) + "\r\n",
           "      " + PropertyLine(property, link.renamed) + "\r\n");
    }
    kept("      " + PropertyLine("Tag", "\"" + controls[renamed].name + "\"") + "\r\n");
    kept("   End\r\n");
  }
  return d;
}

}  // namespace vbide::testing
