#pragma once
// Small VB6 projects written into a temporary folder for the tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <regex>
#include <string>

#include "platform/vb/error.h"
#include "testing/scratch_folder.h"
#include "testing/vb_errors.h"

namespace vbide::testing {

using TempFolder = testkit::ScratchFolder;
using testkit::ErrorNumberOf;
using testkit::ReadFile;
using testkit::WriteFile;

// A form whose designer refers to its companion as `companion` ("Pics.frx"), from the form and
// from a control, as VB writes a form; its caption reads like a companion's name but is no
// reference to one.
inline std::string FormNamingItsCompanion(const std::string& name, const std::string& companion) {
  return "VERSION 5.00\r\n"
         "Begin VB.Form " +
         name +
         " \r\n"
         "   Caption         =   \"Pics.frx\"\r\n"
         "   Icon            =   \"" +
         companion +
         "\":0000\r\n"
         "   Begin VB.Image imgLogo \r\n"
         "      Picture         =   \"" +
         companion +
         "\":0006\r\n"
         "   End\r\n"
         "End\r\n"
         "Attribute VB_Name = \"" +
         name +
         "\"\r\n"
         "Attribute VB_GlobalNameSpace = False\r\n"
         "Attribute VB_Creatable = False\r\n"
         "Attribute VB_PredeclaredId = True\r\n"
         "Attribute VB_Exposed = False\r\n"
         "Option Explicit\r\n";
}

// The file of that name in the folder, found as Windows finds it, whatever the case (the file of
// the very name first, where names that differ in case lie side by side); empty when there is
// none. Looked for here apart from the IDE's own lookup, which the checks try.
inline std::filesystem::path FoundNoCase(const std::filesystem::path& folder,
                                         const std::string& name) {
  if (std::filesystem::exists(folder / name)) return folder / name;
  auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string found = entry.path().filename().string();
    if (std::equal(found.begin(), found.end(), name.begin(), name.end(),
                   [&](char a, char b) { return lower(a) == lower(b); }))
      return entry.path();
  }
  return {};
}

// A form FormNamingItsCompanion wrote, as a save left it: each of its two references names a file
// beside it that holds `bytes`.
inline void ExpectCompanionBeside(const std::filesystem::path& form, const std::string& bytes) {
  SCOPED_TRACE(form.string());
  const std::string text = ReadFile(form);
  const std::regex reference("\"([^\"]+)\":[0-9A-F]{4}");
  int references = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), reference), end; it != end; ++it) {
    const std::filesystem::path companion = FoundNoCase(form.parent_path(), (*it)[1].str());
    ASSERT_FALSE(companion.empty()) << (*it)[1].str() << " is not there";
    EXPECT_EQ(ReadFile(companion), bytes) << companion;
    ++references;
  }
  EXPECT_EQ(references, 2) << text;
}

// A project with a form (nested controls, a control array, a property group, references into
// its .frx), a standard module with LF line breaks and no final break, and a class with member
// and variable attributes in a sub-folder whose name differs in case from the project file's.
// Text is Windows-1252 ("\xE9" is é).
inline std::map<std::string, std::string> DemoProjectFiles() {
  std::map<std::string, std::string> files;
  files["Demo.vbp"] =
      "Type=Exe\r\n"
      "Form=Form1.frm\r\n"
      "Reference=*\\G{00020430-0000-0000-C000-000000000046}#2.0#0#..\\..\\WINDOWS\\system32\\"
      "stdole2.tlb#OLE Automation\r\n"
      "Module=mUtil; mUtil.bas\r\n"
      "Class=cItem; Classes\\cItem.cls\r\n"
      "Startup=\"Form1\"\r\n"
      "Name=\"Demo\"\r\n"
      "HelpContextID=\"0\"\r\n"
      "\r\n"
      "[MS Transaction Server]\r\n"
      "AutoRefresh=1\r\n";
  files["Form1.frm"] =
      "VERSION 5.00\r\n"
      "Object = \"{831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0\"; \"MSCOMCTL.OCX\"\r\n"
      "Begin VB.Form Form1 \r\n"
      "   Caption         =   \"D\xE9mo\"\r\n"
      "   ClientHeight    =   3195\r\n"
      "   Icon            =   \"Form1.frx\":0000\r\n"
      "   BeginProperty Font \r\n"
      "      Name            =   \"MS Sans Serif\"\r\n"
      "      Size            =   8.25\r\n"
      "      Charset         =   0\r\n"
      "   EndProperty\r\n"
      "   Begin VB.Frame Frame1 \r\n"
      "      Caption         =   \"Frame1\"\r\n"
      "      Height          =   1500\r\n"
      "      Begin VB.CommandButton cmdOK \r\n"
      "         Caption         =   \"&OK\"\r\n"
      "         Index           =   0\r\n"
      "      End\r\n"
      "      Begin VB.CommandButton cmdOK \r\n"
      "         Caption         =   \"OK 2\"\r\n"
      "         Enabled         =   0   'False\r\n"
      "         Index           =   1\r\n"
      "      End\r\n"
      "   End\r\n"
      "   Begin VB.TextBox txtName \r\n"
      "      BackColor       =   &H80000005&\r\n"
      "      Text            =   \"say \"\"hi\"\"\"\r\n"
      "      Picture         =   \"Form1.frx\":02A4\r\n"
      "   End\r\n"
      "End\r\n"
      "Attribute VB_Name = \"Form1\"\r\n"
      "Attribute VB_GlobalNameSpace = False\r\n"
      "Attribute VB_Creatable = False\r\n"
      "Attribute VB_PredeclaredId = True\r\n"
      "Attribute VB_Exposed = False\r\n"
      "Option Explicit\r\n"
      "\r\n"
      "Private Sub cmdOK_Click(Index As Integer)\r\n"
      "    MsgBox \"\xE9t\xE9\"\r\n"
      "End Sub\r\n";
  files["Form1.frx"] = std::string("\x00\x01\r\n\xFF\x7F lt\x00\r", 11);
  files["mUtil.bas"] =
      "Attribute VB_Name = \"mUtil\"\n"
      "Option Explicit\n"
      "' caf\xE9\n"
      "Public Function Twice(x As Long) As Long\n"
      "    Twice = 2 * x\n"
      "End Function";
  files["classes/cItem.cls"] =
      "VERSION 1.0 CLASS\r\n"
      "BEGIN\r\n"
      "  MultiUse = -1  'True\r\n"
      "  Persistable = 0  'NotPersistable\r\n"
      "END\r\n"
      "Attribute VB_Name = \"cItem\"\r\n"
      "Attribute VB_GlobalNameSpace = False\r\n"
      "Attribute VB_Creatable = True\r\n"
      "Attribute VB_PredeclaredId = False\r\n"
      "Attribute VB_Exposed = False\r\n"
      "Option Explicit\r\n"
      "Private WithEvents mTimer As Object\r\n"
      "Attribute mTimer.VB_VarHelpID = -1\r\n"
      "Private mValue As Variant\r\n"
      "\r\n"
      "Public Property Get Value() As Variant\r\n"
      "Attribute Value.VB_Description = \"The value\"\r\n"
      "Attribute Value.VB_UserMemId = 0\r\n"
      "    Value = mValue\r\n"
      "End Property\r\n"
      "\r\n"
      "Public Property Let Value(ByVal v As Variant)\r\n"
      "    mValue = v\r\n"
      "End Property\r\n";
  return files;
}

inline void WriteFiles(const std::filesystem::path& folder,
                       const std::map<std::string, std::string>& files) {
  for (const auto& [name, bytes] : files) WriteFile(folder / name, bytes);
}

}  // namespace vbide::testing
