/*
 * Checks the Project menu's Add commands against the active project and the Add File dialog. Each
 * test gets a scratch registry hive, a reset window system and a reset scripted user, then a new
 * VBE with its services attached. Commands are found by their caption under the Project menu.
 */
#include "platform/vbide/ide_services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/forms/user.h"
#include "platform/registry/registry.h"
#include "platform/vbide/command_bars.h"
#include "platform/vbide/project.h"
#include "platform/vbide/vbe.h"
#include "platform/win/window.h"
#include "testing/scratch_folder.h"

namespace vbide {
namespace {

class IdeServices : public testing::Test {
 protected:
  void SetUp() override {
    // The hive is set before AttachIdeServices runs, because Addins reads the add-in list from the
    // registry.
    reg::UseHiveFile((mFolder / "registry.reg").string());
    win::ResetWindowSystem();
    forms::User::Get().Reset();
    mVbe = VBE::Create();
    AttachIdeServices(*mVbe);
  }
  void TearDown() override {
    mVbe.reset();
    forms::User::Get().Reset();
  }
  std::shared_ptr<CommandBarControl> Command(const char* caption) {
    return mVbe->CommandBars()->FindControl(std::string("Menu Bar/Project/") + caption);
  }

  testkit::ScratchFolder mScratch{"bv-ide"};
  // This reference into mScratch is valid only because it is declared after mScratch and so
  // initialised after it.
  const std::filesystem::path& mFolder = mScratch.Path();
  std::shared_ptr<VBE> mVbe;
};

TEST_F(IdeServices, ProjectMenuFollowsTheActiveProject) {
  // There is no active project yet, so every Add command is disabled.
  EXPECT_FALSE(Command("Add Module")->Enabled());
  auto project = mVbe->VBProjects().Add(vbext_pt_StandardExe);
  mVbe->SetActiveVBProject(project);
  int32_t before = project->VBComponents().Count();
  Command("Add Module")->Execute();
  Command("Add Class Module")->Execute();
  EXPECT_EQ(project->VBComponents().Count(), before + 2);
  // Item counts from 1 here: with `before` components, the two new ones are before + 1 and before
  // + 2.
  EXPECT_EQ(project->VBComponents().Item(before + 1)->Type(), vbext_ct_StdModule);
  EXPECT_EQ(project->VBComponents().Item(before + 2)->Type(), vbext_ct_ClassModule);

  // One MDI form per project; user documents only in ActiveX projects; nothing when locked.
  EXPECT_TRUE(Command("Add MDI Form")->Enabled());
  Command("Add MDI Form")->Execute();
  // Once the project holds an MDI form, CanAddComponent's loop finds it and refuses a second one.
  EXPECT_FALSE(Command("Add MDI Form")->Enabled());
  // A user document needs an ActiveX project, and this one is a Standard EXE.
  EXPECT_FALSE(Command("Add User Document")->Enabled());
  auto dll = mVbe->VBProjects().Add(vbext_pt_ActiveXDll);
  mVbe->SetActiveVBProject(dll);
  EXPECT_TRUE(Command("Add User Document")->Enabled());
  dll->SetProtection(vbext_pp_locked);
  // Locking refuses every type, even a plain module.
  EXPECT_FALSE(Command("Add Module")->Enabled());
}

TEST_F(IdeServices, AddFileImportsTheChosenFile) {
  auto project = mVbe->VBProjects().Add(vbext_pt_StandardExe);
  mVbe->SetActiveVBProject(project);
  auto file = mFolder / "modExtra.bas";
  std::ofstream(file, std::ios::binary)
      << "Attribute VB_Name = \"modExtra\"\r\nOption Explicit\r\n";
  int32_t before = project->VBComponents().Count();

  // The scripted user cancels the dialog, so nothing is imported.
  forms::User::Get().Answer("Cancel");
  Command("Add File...")->Execute();
  EXPECT_EQ(project->VBComponents().Count(), before);

  forms::User::Get().Answer(file.string());
  Command("Add File...")->Execute();
  ASSERT_EQ(project->VBComponents().Count(), before + 1);
  // The component is expected under the name given in its VB_Name attribute line.
  EXPECT_EQ(project->VBComponents().Item("modExtra")->Type(), vbext_ct_StdModule);
}

}  // namespace
}  // namespace vbide
