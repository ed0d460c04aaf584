// `save FOLDER` gives a whole copy: every file a project or a group names is in it, under a name
// no other file of the copy has, each project file and the group naming the files as they were
// written, and what cannot be copied is said.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/system/files.h"
#include "platform/vb/error.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/project.h"
#include "platform/vbide/vbe.h"
#include "testing/sample_projects.h"

namespace vbide {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFiles;
using testkit::FilesUnder;

std::string Module(const std::string& name, const std::string& body = "Option Explicit\r\n") {
  return "Attribute VB_Name = \"" + name + "\"\r\n" + body;
}

// A file kept outside the project's folder is copied beside the project under its component's
// name, and its line of the project file stays where it stood, only its path changed.
TEST(SaveCopyTest, TheLineOfAFileFromOutsideKeepsItsPlace) {
  TempFolder folder;
  WriteFiles(folder.Path(), {{"in/P.vbp",
                              "Type=Exe\r\nModule=modA; modA.bas\r\nModule=modOut; "
                              "..\\common\\helpers.bas\r\nModule=modB; modB.bas\r\nName=\"P\"\r\n"},
                             {"in/modA.bas", Module("modA")},
                             {"in/modB.bas", Module("modB")},
                             {"common/helpers.bas", Module("modOut")}});
  auto vbe = VBE::Create();
  vbe->Open(folder.Path() / "in" / "P.vbp");
  vbe->SaveAll(folder.Path() / "out");
  EXPECT_EQ(ReadFile(folder.Path() / "out" / "P.vbp"),
            "Type=Exe\r\nModule=modA; modA.bas\r\nModule=modOut; modOut.bas\r\nModule=modB; "
            "modB.bas\r\nName=\"P\"\r\n");
  EXPECT_EQ(ReadFile(folder.Path() / "out" / "modOut.bas"), Module("modOut"));
}

// A copy that fails on the way leaves the project as it was: the next save in place writes no
// file under the name the copy would have given one, and the project file keeps its lines.
TEST(SaveCopyTest, ACopyThatFailsLeavesTheProjectAsItWas) {
  struct FullDisk : sys::FileCalls {
    long Write(int, const void*, size_t) override {
      errno = ENOSPC;
      return -1;
    }
  } full;
  TempFolder folder;
  const std::string vbp = "Type=Exe\r\nModule=modOut; ..\\common\\helpers.bas\r\nName=\"P\"\r\n";
  WriteFiles(folder.Path(), {{"in/P.vbp", vbp}, {"common/helpers.bas", Module("modOut")}});
  auto vbe = VBE::Create();
  vbe->Open(folder.Path() / "in" / "P.vbp");
  {
    sys::UseFileCalls failing(full);
    EXPECT_EQ(testing::ErrorNumberOf([&] { vbe->SaveAll(folder.Path() / "out"); }),
              vb::err::kDiskFull);
  }
  const auto before = FilesUnder(folder.Path());
  vbe->ActiveVBProject()->VBComponents().Item("modOut")->CodeModule()->InsertLines(2, "' x");
  vbe->SaveAll();
  EXPECT_EQ(FilesUnder(folder.Path()), before);
  EXPECT_EQ(ReadFile(folder.Path() / "in" / "P.vbp"), vbp);
  EXPECT_EQ(ReadFile(folder.Path() / "common" / "helpers.bas"),
            Module("modOut", "Option Explicit\r\n' x\r\n"));
}

}  // namespace
}  // namespace vbide
