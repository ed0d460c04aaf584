// A whole project of several forms goes into a new library through the store wizard and comes
// back through Insert Snippet into an empty project: every file as it was, byte for byte.

#include <gtest/gtest.h>

#include <map>

#include "platform/vbide/component_file.h"
#include "testing/fragment_builder_world.h"

namespace brevanto {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;

// The project: two forms with companions that hold every byte value, an MDI form, a module, a
// class, a user control, a property page and a user document with its companion.
std::map<std::string, std::string> ProjectFiles() {
  std::map<std::string, std::string> files = testing::ComponentFiles();
  files.erase("UserForm1.frm");
  files.erase("UserForm1.frx");
  files.erase("DataEnvironment1.dsr");
  files.erase("Notes.txt");
  std::string form2 = files["Form1.frm"];
  for (size_t at = 0; (at = form2.find("Form1", at)) != std::string::npos; at += 5)
    form2.replace(at, 5, "Form2");
  files["Form2.frm"] = form2;
  std::string frx2;
  for (int b = 255; b >= 0; --b) frx2 += static_cast<char>(b);
  files["Form2.frx"] = frx2;
  files["Demo.vbp"] =
      "Type=Exe\r\n"
      "Form=Form1.frm\r\n"
      "Form=Form2.frm\r\n"
      "Form=MDIForm1.frm\r\n"
      "Module=Module1; Module1.bas\r\n"
      "Class=Class1; Class1.cls\r\n"
      "UserControl=UserControl1.ctl\r\n"
      "PropertyPage=PropertyPage1.pag\r\n"
      "UserDocument=UserDocument1.dob\r\n"
      "Startup=\"Form1\"\r\n"
      "Name=\"Demo\"\r\n";
  return files;
}

class RealProjectTest : public testing::FragmentBuilderTest {};

TEST_F(RealProjectTest, AProjectStoredAndRestoredComesBackByteForByte) {
  const std::map<std::string, std::string> files = ProjectFiles();
  const fs::path folder = Files("Demo", files);
  project.reset();
  vbe = vbide::VBE::Create();
  auto demo = vbe->VBProjects().AddFromFile(folder / "Demo.vbp");
  ASSERT_EQ(demo->VBComponents().Count(), 8);
  mainPath = MakeLibrary("Main.MDB");
  OpenPool();

  // A new library from the Snippet Manager.
  frmFragmentBuilder& manager = Show();
  forms::User::Get().Answer(File("Demo Library.mdb"));
  manager.btmFile.UserChoose("New Database");
  manager.btmExit.UserPress();

  // Every component into the new library's top level.
  testing::StoreEveryComponent(*vbe, connect, 1);

  // Back into an empty project.
  const auto empty = testing::InsertEveryComponent(*vbe, connect);

  ASSERT_EQ(empty->VBComponents().Count(), 8);
  for (const auto& component : empty->VBComponents()) {
    SCOPED_TRACE(component->Name());
    const fs::path restored = component->FileName();
    std::string original;
    for (const auto& [name, bytes] : files)
      if (fs::path(name).stem() == component->Name() && fs::path(name).extension() != ".frx" &&
          fs::path(name).extension() != ".dox")
        original = bytes;
    EXPECT_EQ(ReadBytes(restored), original);
    const std::string companionExt = vbide::CompanionExtension(component->Type());
    const std::string companionName = component->Name() + companionExt;
    if (files.contains(companionName)) {
      EXPECT_EQ(ReadBytes(vbide::FindCompanionFile(restored, companionExt)),
                files.at(companionName));
    }
  }
}

}  // namespace
}  // namespace brevanto
