// The readers of project and component files on generated files, sound and damaged: a file either
// opens, and then is written back byte for byte and opens again after a change is saved, or is
// refused with a numbered error and leaves nothing open. Controls nest from not at all to far
// deeper than the IDE allows; files carry the shapes real projects have (declarations repeated
// under #If/#Else, attribute lines, one-line procedures, comments continued with " _", lines of
// 1,023 characters, control arrays, property groups, LF-only breaks) and the damage real files
// suffer (cut short, stray blocks, bytes of another encoding).

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/vb/error.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/designer.h"
#include "platform/vbide/project.h"
#include "platform/vbide/vbe.h"
#include "testing/sample_projects.h"

namespace vbide {
namespace {

namespace fs = std::filesystem;
using testing::ErrorNumberOf;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// How deep the controls of a generated form nest: mostly as real forms do, sometimes at the
// IDE's limit, beyond it, or far beyond it.
int Depth() {
  return *rc::gen::weightedOneOf<int>(
      {{12, rc::gen::inRange(0, 4)},
       {2, rc::gen::element(kMostNestedControls - 1, kMostNestedControls)},
       {2, rc::gen::element(kMostNestedControls + 1, 60)},
       {1, rc::gen::element(1000, 5000)}});
}

// A designer's Begin block with controls nested `depth` deep and others beside them.
std::vector<std::string> DesignerBlock(const std::string& name, int depth) {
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

std::vector<std::string> Code(const std::string& name) {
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
std::string ComponentFile(const std::string& ext, const std::string& name) {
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

// Opens the file, and checks what the IDE makes of it: a refusal with a numbered error and
// nothing left open, or every file written back as it was read and a changed save that opens
// again. A project leaves out the files it cannot read, each with a reason that names it, and
// its saves leave them as they were. `files` are the project's files by name.
void CheckOpen(const fs::path& folder, const std::string& opened,
               const std::vector<std::pair<std::string, std::string>>& files) {
  auto vbe = VBE::Create();
  std::vector<MissingFile> leftOut;
  try {
    leftOut = vbe->Open(folder / opened);
  } catch (const vb::Error& e) {
    RC_ASSERT(e.Number() != 0);
    RC_ASSERT(!e.Description().empty());
    RC_ASSERT(vbe->VBProjects().Count() == 0);
    for (const auto& [name, bytes] : files) RC_ASSERT(ReadFile(folder / name) == bytes);
    return;
  }
  RC_ASSERT(vbe->VBProjects().Count() == 1);
  auto project = vbe->ActiveVBProject();
  std::vector<std::pair<fs::path, std::string>> damaged;
  for (const auto& file : leftOut) {
    std::error_code ec;
    // A second listing of a file leaves it to the component of the first.
    if (file.kind != MissingFile::Kind::kLeftOut || !fs::is_regular_file(file.path, ec)) continue;
    RC_ASSERT(file.reason.find(file.path.filename().string()) != std::string::npos);
    damaged.emplace_back(file.path, ReadFile(file.path));
  }
  for (const auto& component : project->VBComponents()) {
    const auto path = component->FileName();
    RC_ASSERT(component->FileBytes(path) == ReadFile(path));
    if (component->CodeModule()) component->CodeModule()->InsertLines(1, "' changed");
  }
  try {
    vbe->SaveAll();
  } catch (const vb::Error& e) {
    // Only a component without a file of its own cannot be saved in place.
    RC_ASSERT(e.Number() == vb::err::kPathFileAccessError);
    return;
  }
  for (const auto& [path, bytes] : damaged) RC_ASSERT(ReadFile(path) == bytes);
  auto again = VBE::Create();
  again->Open(folder / opened);
  RC_ASSERT(again->VBProjects().Count() == 1);
}

RC_GTEST_PROP(ReaderProperties, AComponentFileOpensWholeOrIsRefused, ()) {
  const std::string ext = *rc::gen::element<std::string>("bas", "cls", "frm", "ctl");
  const std::string name = *rc::gen::element<std::string>("Form1", "mMain", "cItem", "ucBox");
  const std::string file = name + "." + ext;
  const std::string bytes = ComponentFile(ext, name);
  TempFolder folder;
  WriteFile(folder.Path() / file, bytes);
  CheckOpen(folder.Path(), file, {{file, bytes}});
}

RC_GTEST_PROP(ReaderProperties, AProjectFileOpensWithTheFilesItCanReadOrIsRefused, ()) {
  TempFolder folder;
  std::vector<std::pair<std::string, std::string>> files;
  std::string vbp = *rc::gen::element<std::string>("Type=Exe", "Type=OleDll", "Type=Control", "");
  vbp += "\r\n";
  const int count = *rc::gen::inRange(0, 5);
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    switch (*rc::gen::inRange(0, 7)) {
      case 0:
        vbp += "Module=mMod" + n + "; mMod" + n + ".bas\r\n";
        files.emplace_back("mMod" + n + ".bas", ComponentFile("bas", "mMod" + n));
        break;
      case 1:
        vbp += "Form=Forms\\frm" + n + ".frm\r\n";
        files.emplace_back("Forms/frm" + n + ".frm", ComponentFile("frm", "frm" + n));
        break;
      case 2:
        vbp += "Class=cC" + n + "; cC" + n + ".cls\r\n";
        files.emplace_back("cC" + n + ".cls", ComponentFile("cls", "cC" + n));
        break;
      case 3:
        vbp += "UserControl=uc" + n + ".ctl\r\n";
        files.emplace_back("uc" + n + ".ctl", ComponentFile("ctl", "uc" + n));
        break;
      case 4:  // a file that is not there, or not inside the folder
        vbp += *rc::gen::element<std::string>("Module=mGone; mGone.bas\r\n",
                                              "Form=..\\outside.frm\r\n", "Class=cX; /etc/x\r\n");
        break;
      case 5:  // lines of other kinds
        vbp += *rc::gen::element<std::string>(
            "Reference=*\\G{0}#2.0#0#x.tlb#X\r\n", "Name=\"P\"\r\n", "[MS Transaction Server]\r\n",
            "garbage\r\n", "Module=\r\n", "=x\r\n", "Startup=\"Sub Main\"\r\n");
        break;
      default:  // a name taken twice
        vbp += "Module=mMod0; mMod0.bas\r\n";
        break;
    }
  }
  files.emplace_back("P.vbp", vbp);
  for (const auto& [name, bytes] : files) WriteFile(folder.Path() / name, bytes);
  CheckOpen(folder.Path(), "P.vbp", files);
}

// The refusal of a designer nested too deep names the file, the line and the limit; the
// project opens without the form.
TEST(ReaderTest, ControlsNestedDeeperThanTheIdeAllowsAreRefusedAtOpen) {
  for (int depth : {kMostNestedControls, kMostNestedControls + 1, 100000}) {
    SCOPED_TRACE(depth);
    std::string file = "VERSION 5.00\r\nBegin VB.Form Form1 \r\n";
    for (int level = 1; level <= depth; ++level)
      file += "Begin VB.PictureBox Picture" + std::to_string(level) + " \r\n";
    for (int level = 1; level <= depth; ++level) file += "End\r\n";
    file += "End\r\nAttribute VB_Name = \"Form1\"\r\n";
    TempFolder folder;
    WriteFile(folder.Path() / "Form1.frm", file);
    WriteFile(folder.Path() / "P.vbp", "Type=Exe\r\nForm=Form1.frm\r\n");
    auto vbe = VBE::Create();
    const auto leftOut = vbe->Open(folder.Path() / "P.vbp");
    const std::string refused = leftOut.empty() ? "" : leftOut.front().reason;
    ASSERT_EQ(vbe->VBProjects().Count(), 1);
    if (depth <= kMostNestedControls) {
      EXPECT_EQ(refused, "");
      auto controls = vbe->ActiveVBProject()->VBComponents().Item("Form1")->Designer();
      EXPECT_EQ(controls->VBControls().Count(), depth);
      // No control goes deeper than the IDE places one.
      auto deepest = controls->VBControls().Item(depth);
      EXPECT_EQ(ErrorNumberOf([&] { controls->VBControls().Add("VB.Label", deepest.get()); }),
                vb::err::kInvalidProcedureCall);
      controls->VBControls().Add("VB.Label", controls->VBControls().Item(depth - 1).get());
    } else {
      // The first control too deep stands on the line after the form's and 25 controls' Begin.
      EXPECT_EQ(refused,
                "Form1.frm, line 28: the controls of the designer nest more than 25 levels deep; "
                "the IDE cannot load it");
      EXPECT_EQ(vbe->ActiveVBProject()->VBComponents().Count(), 0);
    }
  }
}

}  // namespace
}  // namespace vbide
