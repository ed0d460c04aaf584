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
#include "testing/vb_files.h"

namespace vbide {
namespace {

namespace fs = std::filesystem;
using testing::ComponentFile;
using testing::ErrorNumberOf;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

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
  auto [vbp, files] = testing::DrawProject("p/in");
  files.emplace_back("p/in/P.vbp", vbp);
  for (const auto& [name, bytes] : files) WriteFile(folder.Path() / name, bytes);
  CheckOpen(folder.Path(), "p/in/P.vbp", files);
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
