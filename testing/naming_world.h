#pragma once
// What the control-naming checks share: the storage world with the shipped personal database,
// the error service as the add-in starts it, a fresh window system on the manual clock, an IDE
// with a project holding a form with controls and code, and an add-in object that keeps the
// exchange properties and the flag and passes the IDE's control events on as the add-in does.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/errors/error_handler.h"
#include "core/errors/globals.h"
#include "naming/control_events.h"
#include "naming/frm_add_control.h"
#include "naming/frm_control_name.h"
#include "platform/forms/user.h"
#include "platform/vbide/component_file.h"
#include "platform/vbide/vbe.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "testing/addin_world.h"
#include "testing/component_code.h"
#include "testing/recording_connect.h"
#include "testing/vb_compiles.h"

namespace brevanto::testing {

// What the person sees of a dialog at the moment it opens.
class Opened : public forms::TranscriptObserver {
 public:
  // Watches from now on; a check's own user starts afresh in its set-up, so the fixture's
  // watcher is attached there.
  explicit Opened(std::function<void(const std::string&)> look, bool attach = true)
      : mLook(std::move(look)) {
    if (attach) forms::User::Get().AddObserver(this);
  }
  ~Opened() override { forms::User::Get().RemoveObserver(this); }
  void OnTranscript(const forms::TranscriptEntry& entry) override {
    if (entry.kind == forms::TranscriptEntry::Kind::FormShown) {
      forms.push_back(entry.form);
      mLook(entry.form);
    }
  }
  std::vector<std::string> forms;

 private:
  std::function<void(const std::string&)> mLook;
};

// The add-in object as the naming sees it: the recording double, keeping the exchange properties
// and starting with the flag down.
class NamingConnect : public RecordingConnect {
 public:
  NamingConnect() { flag = false; }

  vbide::VBE* VBInstance() const override { return vbe; }
  int32_t ReturnOkCancel() const override { return returnOkCancel; }
  void ReturnOkCancel(int32_t value) override { returnOkCancel = value; }
  const std::string& ItemAddedName() const override { return name; }
  void ItemAddedName(const std::string& value) override { name = value; }
  const std::string& ItemAddedTag() const override { return tag; }
  void ItemAddedTag(const std::string& value) override { tag = value; }
  const std::string& ItemAddedText() const override { return text; }
  void ItemAddedText(const std::string& value) override { text = value; }

  // The IDE's control events reach the naming as they reach the add-in object.
  void Listen(vbide::VBE& ide) {
    vbe = &ide;
    events = ide.Events().VBControlsEvents(nullptr, nullptr);
    added = events->ItemAdded.Connect(
        [this](std::shared_ptr<vbide::VBControl> c) { naming::ItemAdded(*this, addDialog, c); });
    renamed = events->ItemRenamed.Connect(
        [this](std::shared_ptr<vbide::VBControl> c, std::string oldName, int32_t) {
          ++renameOffers;
          naming::ItemRenamed(*this, renameDialog, c, oldName);
        });
  }

  vbide::VBE* vbe = nullptr;
  int32_t returnOkCancel = 0;
  std::string name, tag, text;
  // How many renames the naming was told of, each an offer to carry the name into the code
  // (asked only while the flag is down).
  int renameOffers = 0;
  std::unique_ptr<frmAddControl> addDialog;
  std::unique_ptr<frmControlName> renameDialog;
  std::shared_ptr<vbide::VBControlsEvents> events;
  vbide::Subscription added, renamed;
};

class NamingTest : public StorageTest, protected ComponentCode {
 protected:
  void SetUp() override {
    Pool("PersonalBrevantix", MakeFromSources("Personal.MDB", {"Personal.sql"}));
    mVbe = vbide::VBE::Create();
    mProject = mVbe->VBProjects().Add(vbide::vbext_pt_StandardExe);
    mProject->SetName("Demo");
    mForm = mProject->VBComponents().Add(vbide::vbext_ct_VBForm);
  }

  void TearDown() override {
    mConnect.reset();
    mForm.reset();
    mProject.reset();
    mVbe.reset();
  }

  // The add-in object, listening from now on.
  NamingConnect& Connected() {
    mConnect = std::make_unique<NamingConnect>();
    mConnect->Listen(*mVbe);
    return *mConnect;
  }

  vbide::VBControls& Controls(const std::shared_ptr<vbide::VBComponent>& form = nullptr) {
    return (form ? form : mForm)->Designer()->VBControls();
  }

  // The component's code, as if read from its file.
  static void SetCode(const std::shared_ptr<vbide::VBComponent>& component,
                      const std::string& code) {
    component->CodeModule()->InsertLines(1, code);
    component->CodeModule()->ClearDirty();
  }

  // Runs a statement on the personal database.
  static void PersonalSql(const std::string& sql) {
    gConnectionMDBs->item("PersonalBrevantix")->mConnectMDB()->Execute(sql);
  }

  // Every message box shown since the last call, and forgets them.
  std::vector<std::string> TakeBoxes() { return std::exchange(mBoxes.prompts, {}); }

  // The project's modules as the reading of names sees them (testing/vb_compiles.h): their code,
  // and a designer's controls with their indexes.
  static std::vector<testkit::ModuleCode> ProjectCode(vbide::VBProject& project) {
    std::vector<testkit::ModuleCode> modules;
    for (const auto& component : project.VBComponents()) {
      if (!component->CodeModule()) continue;
      testkit::ModuleCode module;
      module.name = component->Name();
      module.code = Code(component);
      module.kind = component->Type() == vbide::vbext_ct_StdModule
                        ? testkit::ModuleCode::Kind::Standard
                    : component->Designer() ? testkit::ModuleCode::Kind::Designer
                                            : testkit::ModuleCode::Kind::Class;
      module.objectWord = vbide::DefaultNameStem(component->Type());
      if (auto designer = component->Designer())
        for (const auto& control : designer->VBControls())
          module.controls.push_back({control->Name(), control->Index()});
      modules.push_back(std::move(module));
    }
    return modules;
  }

  std::shared_ptr<vbide::VBE> mVbe;
  std::shared_ptr<vbide::VBProject> mProject;
  std::shared_ptr<vbide::VBComponent> mForm;
  std::unique_ptr<NamingConnect> mConnect;

 private:
  testkit::FreshWindows mWindows;
  testkit::ManualClock mClock;
  ErrorService mErrors{mScratch};
};

}  // namespace brevanto::testing
