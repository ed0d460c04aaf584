#include "builders/frm_class_builder.h"

#include <algorithm>

#include "builders/builder_support.h"
#include "builders/code_text.h"
#include "core/code/mfunctions_code.h"
#include "core/code/mglobals.h"
#include "core/connect_interface.h"
#include "core/dialogs/mfunctions.h"
#include "core/errors/traced.h"
#include "core/os/restore.h"
#include "core/os/settings_options.h"
#include "platform/vb/strings.h"
#include "platform/vbide/component.h"
#include "platform/vbide/project.h"
#include "platform/vbide/vbe.h"

namespace brevanto {

namespace {

constexpr const char* kObject = "frmClassBuilder";
constexpr int32_t kClassModule = 2;

// How many lines InsertLines makes of the text: a final line break adds none.
int32_t LinesOf(const std::string& text) {
  int32_t breaks = 0;
  for (size_t at = text.find(builders::kCrLf); at != std::string::npos;
       at = text.find(builders::kCrLf, at + 2))
    ++breaks;
  const bool endsWithBreak = text.size() >= 2 && text.ends_with(builders::kCrLf);
  return endsWithBreak ? breaks : breaks + 1;
}

}  // namespace

frmClassBuilder::frmClassBuilder() : forms::Form(kObject) {
  SetCaption("Create Collection Class");
  SetBorderStyle(forms::vbFixedDialog);
  SetScaleWidth(7095);
  SetScaleHeight(6495);

  RicViewClassBuilder.Move(120, 120, 6855, 3735);
  RicViewClassBuilder.SetLocked(true);
  RicViewClassBuilder.SetScrollBars(3);

  C1EAll.Move(0, 3960, 7095, 2535);
  ComBaseClass.SetTag("Base Class");
  ComBaseClass.SetStyle(forms::vbComboDropdown);
  ComBaseClass.Move(1080, 120, 2295, 315);
  txtCollectionClassName.SetTag("Collection Class Name");
  txtCollectionClassName.Move(4680, 120, 2295, 315);
  chkImplementsPublic.SetCaption(
      "Implements public item existence checker (the 'Exists' function)");
  chkImplementsPublic.Move(120, 540, 6855, 255);
  txtDescription.SetTag("Description");
  txtDescription.Move(1080, 900, 4695, 315);
  chkHeader.SetCaption("Header");
  chkHeader.Move(5880, 930, 1095, 255);
  btmOK.SetCaption("OK");
  btmOK.SetDefault(true);
  btmOK.Move(3480, 1920, 1095, 375);
  btmCancel.SetCaption("Cancel");
  btmCancel.SetCancel(true);
  btmCancel.Move(4680, 1920, 1095, 375);
  btmHelp.SetCaption("Help");
  btmHelp.Move(5880, 1920, 1095, 375);

  auto preview = [this](const char* procName) {
    return [this, procName] {
      TracedProc proc(kObject, procName);
      proc.Run([&] { ViewRTF(); });
    };
  };
  On(Load, &frmClassBuilder::Form_Load);
  On(Unload, &frmClassBuilder::Form_Unload);
  ComBaseClass.Click.Connect([this] { ComBaseClass_Click_Change("ComBaseClass_Click"); });
  ComBaseClass.Change.Connect([this] { ComBaseClass_Click_Change("ComBaseClass_Change"); });
  txtCollectionClassName.Change.Connect(preview("txtCollectionClassName_Change"));
  txtDescription.Change.Connect(preview("txtDescription_Change"));
  chkHeader.Click.Connect(preview("chkHeader_Click"));
  chkImplementsPublic.Click.Connect(preview("chkImplementsPublic_Click"));
  On(btmOK.Click, &frmClassBuilder::btmOK_Click);
  On(btmCancel.Click, &frmClassBuilder::btmCancel_Click);
  On(btmHelp.Click, &frmClassBuilder::btmHelp_Click);
}

frmClassBuilder::~frmClassBuilder() = default;

// ---- Opening and closing ---------------------------------------------------------------------

void frmClassBuilder::Form_Load() {
  TracedProc proc(kObject, "Form_Load");
  proc.Run({
      [&] { CFormRestore::RestoreOnLoad(mFormRestore, *this); },
      [&] { builders::OpenPreviewFont(RicViewClassBuilder, mFontRestore); },
      [&] { LoadParametr(); },
  });
}

void frmClassBuilder::LoadParametr() {
  TracedProc proc(kObject, "LoadParametr");
  proc.Run({
      [&] { txtCollectionClassName.SetText(options::ReadText(options::txtCollectionClassName)); },
      [&] { txtDescription.SetText(options::ReadText(options::txtDescriptionClass)); },
      [&] { chkHeader.SetValue(options::ReadCheck(options::chkHeaderClass)); },
      [&] { ComBaseClass.Clear(); },
      [&] {
        mFunctions::AddListInCombobox(
            ComBaseClass,
            mFunctions::SplitList(mGlobals::GetProjectComponentType(*VBInstance, kClassModule)));
      },
      [&] {
        if (ComBaseClass.ListCount() > 0) ComBaseClass.SetText(ComBaseClass.List(0));
      },
  });
}

void frmClassBuilder::Form_Unload(int16_t& /*Cancel*/) {
  TracedProc proc(kObject, "Form_Unload");
  builders::CloseBuilder(proc, mConnect, *this, mFormRestore, [&] {
    mFormRestore.reset();
    mFontRestore.reset();
  });
}

// ---- Inputs, preview and text ------------------------------------------------------------------

void frmClassBuilder::ComBaseClass_Click_Change(const char* procName) {
  TracedProc proc(kObject, procName);
  proc.Run({
      [&] {
        txtCollectionClassName.SetText(ComBaseClass.Text() +
                                       options::ReadText(options::txtPrefixCollectionClassName));
      },
      [&] { txtDescription.SetText("Collection Class for " + ComBaseClass.Text()); },
      [&] { ViewRTF(); },
  });
}

void frmClassBuilder::ViewRTF() {
  TracedProc proc(kObject, "ViewRTF");
  proc.Run([&] { builders::ShowCodePreview(RicViewClassBuilder, GeneratorTextClass()); });
}

std::string frmClassBuilder::GeneratorTextClass() {
  builders::ClassSpec spec;
  TracedProc proc(kObject, "GeneratorTextClass");
  proc.Run({
      [&] {
        spec.name = txtCollectionClassName.Text();
        spec.baseClass = ComBaseClass.Text();
        spec.description = txtDescription.Text();
        spec.header = chkHeader.Value() == forms::vbChecked;
        spec.exists = chkImplementsPublic.Value() != forms::vbUnchecked;
      },
      [&] { spec.prefix = options::ReadText(options::txtPrefixClass); },
      [&] {
        if (spec.header) spec.date = mFunctions::IncludeDate();
      },
      [&] {
        if (spec.header) spec.author = mFunctions::IncludeAuthor();
      },
  });
  return builders::CollectionClassText(spec);
}

// ---- Validation and the buttons ----------------------------------------------------------------

bool frmClassBuilder::CheckField() {
  bool passed = false;
  TracedProc proc(kObject, "CheckField");
  proc.Run({
      [&] {
        return mFunctions::CheckNameField(txtCollectionClassName, txtCollectionClassName.Text(),
                                          txtCollectionClassName.Tag(), true)
                   ? Flow::Next
                   : Flow::Exit;
      },
      [&] {
        return mFunctions::CheckNameField(ComBaseClass, ComBaseClass.Text(), ComBaseClass.Tag(),
                                          true)
                   ? Flow::Next
                   : Flow::Exit;
      },
      // Both names may become the names of class modules: what the IDE refuses as a module's
      // name is refused here, before any module is added.
      [&] {
        return mFunctions::CheckIdeName(txtCollectionClassName, txtCollectionClassName.Text(),
                                        txtCollectionClassName.Tag(),
                                        mFunctions::kMaxComponentNameLength)
                   ? Flow::Next
                   : Flow::Exit;
      },
      [&] {
        return mFunctions::CheckIdeName(ComBaseClass, ComBaseClass.Text(), ComBaseClass.Tag(),
                                        mFunctions::kMaxComponentNameLength)
                   ? Flow::Next
                   : Flow::Exit;
      },
      [&] {
        return mFunctions::CheckCodePage(&txtDescription, txtDescription.Text(),
                                         txtDescription.Tag())
                   ? Flow::Next
                   : Flow::Exit;
      },
      [&] {
        size_t index = 0;
        int32_t length = 0;
        const std::string text = GeneratorTextClass();
        if (!builders::FindLongLine(text, index, length)) return Flow::Next;
        const std::string line = vb::Split(text, "\r\n")[index];
        if (line.starts_with("' Author       : ")) {
          builders::RefuseLongLine(nullptr, "Author", length);
        } else {
          builders::RefuseLongLine(&txtDescription, txtDescription.Tag(), length);
        }
        return Flow::Exit;
      },
      [&] { passed = true; },
  });
  return passed;
}

bool frmClassBuilder::AddClassModule(const std::string& name, const std::string& text) {
  if (!mGlobals::InsertTextActiveVbComponent(*VBInstance, name, text, mGlobals::kAppendAtEnd, "",
                                             kClassModule, 0))
    return false;
  // With the IDE's "Require Variable Declaration" the new module starts with an "Option
  // Explicit" of its own, and the text brings another: a second Option statement does not
  // compile. The IDE's line goes, so the module reads as the preview showed it.
  auto project = VBInstance->ActiveVBProject();
  if (!project || !mGlobals::CheckComponentName(*VBInstance, name)) return true;
  auto module = project->VBComponents().Item(name)->CodeModule();
  if (module->CountOfLines() != LinesOf(text) + 1 ||
      !vb::EqualsNoCase(vb::Trim(module->Lines(1, 1)), "Option Explicit"))
    return true;
  module->DeleteLines(1);
  auto pane = module->CodePane();
  pane->SetTopLine(1);
  pane->SetSelection(1, 1, 1, 1);
  return true;
}

void frmClassBuilder::RemoveComponent(const std::string& name) {
  ResumeNext([&] {
    auto project = VBInstance->ActiveVBProject();
    if (project) project->VBComponents().Remove(project->VBComponents().Item(name));
  });
}

void frmClassBuilder::btmOK_Click() {
  std::string name;
  std::string base;
  bool collectionAdded = false;
  TracedProc proc(kObject, "btmOK_Click");
  proc.Run({
      [&] { return CheckField() ? Flow::Next : Flow::Exit; },
      [&] {
        name = txtCollectionClassName.Text();
        base = ComBaseClass.Text();
        if (!mGlobals::CheckComponentName(*VBInstance, name)) return Flow::Next;
        mFunctions::myBreak(8, name, "", "");
        return Flow::Exit;
      },
      // When the IDE fails a step, the modules this run added go again and the dialog stays
      // open: nothing half-made stays in the project.
      [&] {
        collectionAdded = !mGlobals::CheckComponentName(*VBInstance, name);
        return AddClassModule(name, GeneratorTextClass()) ? Flow::Next : Flow::Exit;
      },
      [&] {
        if (mGlobals::CheckComponentName(*VBInstance, base) ||
            AddClassModule(base, "Option Explicit\r\n"))
          return Flow::Next;
        if (collectionAdded) RemoveComponent(name);
        return Flow::Exit;
      },
      [&] { mConnect->HideClassBuilder(); },
  });
}

void frmClassBuilder::btmCancel_Click() {
  TracedProc proc(kObject, "btmCancel_Click");
  proc.Run([&] { mConnect->HideClassBuilder(); });
}

void frmClassBuilder::btmHelp_Click() {
  TracedProc proc(kObject, "btmHelp_Click");
  proc.Run([&] { mGlobals::RunHelpBrevantmar("Create_Collection_Class.htm"); });
}

}  // namespace brevanto
