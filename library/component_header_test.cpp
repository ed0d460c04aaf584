#include "library/component_header.h"

#include <gtest/gtest.h>

#include <map>

#include "testing/library_world.h"

namespace brevanto {
namespace {

// The header of a file: its text up to the "Attribute VB_Name" line.
std::string HeaderOf(const std::string& file) {
  return file.substr(0, file.find("Attribute VB_Name"));
}

TEST(ComponentHeader, TheKindComesFromTheFirstLineAndTheBeginObject) {
  std::map<std::string, std::string> files = testing::ComponentFiles();
  const std::pair<const char*, const char*> cases[] = {
      {"Module1.bas", "BAS"},       {"Class1.cls", "CLS"},        {"Form1.frm", "FRM"},
      {"MDIForm1.frm", "FRD"},      {"UserForm1.frm", "FRM"},     {"UserControl1.ctl", "CTL"},
      {"PropertyPage1.pag", "PAG"}, {"UserDocument1.dob", "DOB"}, {"DataEnvironment1.dsr", "DSR"},
  };
  for (const auto& [file, kind] : cases) EXPECT_EQ(HeaderKind(HeaderOf(files[file])), kind) << file;
  // A control named cmdClass does not make a form a class.
  EXPECT_EQ(
      HeaderKind("VERSION 5.00\r\nBegin VB.Form frmA \r\n   Begin VB.CommandButton cmdClass \r\n"
                 "   End\r\nEnd\r\n"),
      "FRM");
  EXPECT_EQ(HeaderKind("version 1.0 class\r\nBEGIN\r\nEND\r\n"), "CLS");
  EXPECT_EQ(HeaderKind("' a stray line\r\n"), "");
}

TEST(ComponentHeader, NamesAndFiles) {
  const std::string text = "Attribute VB_Name = \"Module1\"\r\nOption Explicit\r\n";
  EXPECT_EQ(AttributeLineName(text, 0), "Module1");
  EXPECT_EQ(AttributeLineName("Attribute VB_Name = \"NoBreak\"", 0), "NoBreak");

  // A name from a file may be longer than the 40 characters a person types, as long as an
  // identifier may be, and a word of the language, which VB saves and compiles in a file.
  const std::string longest = "A" + std::string(254, 'b');
  for (const std::string& good :
       {std::string("Form1"), std::string("a"), std::string("Global"), std::string("error"),
        std::string("Function"),
        std::string("Gr\xC3\xBC\xC3\x9F"
                    "e"),
        std::string("x_1"), std::string("Abcdefghij0123456789abcdefghij0123456789XY"), longest})
    EXPECT_TRUE(IsComponentIdentifier(good)) << good;
  for (const std::string& bad :
       {std::string(""), std::string("1Form"), std::string("_x"), std::string("Form 1"),
        std::string("..\\x"), std::string("a/b"), std::string("a.b"), std::string("a-b"),
        std::string("Abcdefghij0123456789abcdefghij0123456789X-"), longest + "c"})
    EXPECT_FALSE(IsComponentIdentifier(bad)) << bad;

  EXPECT_EQ(OleObjectBlobFile("   OleObjectBlob   =   \"VB1234.frx\":0000\r\n"), "VB1234.frx");
  EXPECT_EQ(OleObjectBlobFile("   Caption = \"x\"\r\n"), "");
}

// The form's Begin line may name the form in another case than its VB_Name, as VB keeps it: a
// restore under the same name leaves both as they are; under a new name both take it.
TEST(ComponentHeader, ARestoreRenamesOnlyWhereTheNameChanges) {
  const std::string header =
      "VERSION 5.00\r\nBegin VB.Form frmSaConsultar \r\n   Icon = \"frmSAConsultar.frx\":0000\r\n"
      "End\r\nAttribute VB_Name = \"frmSAConsultar\"\r\n";
  EXPECT_EQ(RenameInHeader(header, "frmSAConsultar", "frmSAConsultar"), header);
  EXPECT_EQ(RenameInHeader(header, "frmSAConsultar", "frmSAConsultar1"),
            "VERSION 5.00\r\nBegin VB.Form frmSAConsultar1 \r\n"
            "   Icon = \"frmSAConsultar1.frx\":0000\r\nEnd\r\n"
            "Attribute VB_Name = \"frmSAConsultar1\"\r\n");
}

}  // namespace
}  // namespace brevanto
