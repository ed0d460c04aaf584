#include "builders/frm_class_builder.h"

#include <fmt/format.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "builders/builder_support.h"
#include "builders/code_text.h"
#include "core/code/mglobals.h"
#include "core/connect_interface.h"
#include "core/dialogs/mfunctions.h"
#include "core/errors/traced.h"
#include "core/os/settings_options.h"
#include "platform/forms/msgbox.h"
#include "platform/vb/strings.h"
#include "platform/vbide/component.h"
#include "platform/vbide/project.h"
#include "platform/vbide/vbe.h"

namespace brevanto {

namespace {

constexpr const char* kObject = "frmClassBuilder";
constexpr int32_t kClassModule = 2;
// A base class that names a standard module of the project.
constexpr const char* kStandardModuleBase =
    "The \"{}\" component is a standard module and can not be the class of the items, field: "
    "\"{}\". Choose a class module or a name no component has.";

// A name of the project given to a module.
constexpr const char* kProjectName =
    "\"{}\" is the name of the project, and a module can not bear it, field: \"{}\". Choose "
    "another name.";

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

frmClassBuilder::frmClassBuilder()
    : CodeBuilder(kObject, "Create Collection Class", 7095, 6495, "Create_Collection_Class.htm",
                  &IConnect::HideClassBuilder) {
  LayOutPreview(RicViewClassBuilder, 3735);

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
  LayOutButtons(btmOK, btmCancel, btmHelp, 3480, 1920);

  ComBaseClass.Click.Connect([this] { ComBaseClass_Click_Change("ComBaseClass_Click"); });
  ComBaseClass.Change.Connect([this] { ComBaseClass_Click_Change("ComBaseClass_Change"); });
  txtCollectionClassName.Change.Connect(PreviewOn("txtCollectionClassName_Change"));
  txtDescription.Change.Connect(PreviewOn("txtDescription_Change"));
  chkHeader.Click.Connect(PreviewOn("chkHeader_Click"));
  chkImplementsPublic.Click.Connect(PreviewOn("chkImplementsPublic_Click"));
}

frmClassBuilder::~frmClassBuilder() = default;

// ---- Opening and closing ---------------------------------------------------------------------

void frmClassBuilder::Loading(TracedProc& /*proc*/) {
  LoadParametr();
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

void frmClassBuilder::ShowPreview() {
  ViewRTF();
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
      [&] { builders::StampHeader(proc, spec.header, spec.date, spec.author); },
  });
  return builders::CollectionClassText(spec);
}

// ---- Validation and the buttons ----------------------------------------------------------------

Flow frmClassBuilder::Checking(TracedProc& proc) {
  return proc.Do({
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
        // A module named like its project does not load ("Name conflicts with existing module,
        // project, or object library"): neither the collection nor a base class the builder
        // adds may bear the project's name.
        auto project = VBInstance->ActiveVBProject();
        if (!project) return Flow::Next;
        for (forms::Control* field :
             std::initializer_list<forms::Control*>{&txtCollectionClassName, &ComBaseClass}) {
          const std::string text =
              field == &ComBaseClass ? ComBaseClass.Text() : txtCollectionClassName.Text();
          if (!vb::EqualsNoCase(text, project->Name())) continue;
          field->SetFocus();
          forms::MsgBox(fmt::format(kProjectName, project->Name(), field->Tag()),
                        forms::vbOKOnly + forms::vbExclamation, "Brevanto");
          return Flow::Exit;
        }
        return Flow::Next;
      },
      [&] {
        // The items are objects of the base class: a standard module is no class, and the
        // collection's Add would not compile.
        auto base = builders::TargetComponent(*VBInstance, ComBaseClass.Text());
        if (!base || base->Type() != vbide::vbext_ct_StdModule) return Flow::Next;
        ComBaseClass.SetFocus();
        forms::MsgBox(fmt::format(kStandardModuleBase, base->Name(), ComBaseClass.Tag()),
                      forms::vbOKOnly + forms::vbExclamation, "Brevanto");
        return Flow::Exit;
      },
      [&] { return builders::CheckCodePage(txtDescription); },
      [&] {
        const std::string text = GeneratorTextClass();
        const auto line = builders::FindLongLine(text);
        if (!line) return Flow::Next;
        if (!builders::RefuseLongHeaderLine(*line, txtDescription))
          builders::RefuseLongLine(&txtDescription, txtDescription.Tag(), line->length);
        return Flow::Exit;
      },
  });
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

Flow frmClassBuilder::Accepting(TracedProc& proc) {
  std::string name;
  std::string base;
  bool collectionAdded = false;
  return proc.Do({
      [&] {
        name = txtCollectionClassName.Text();
        base = ComBaseClass.Text();
        if (!mGlobals::CheckComponentName(*VBInstance, name)) return Flow::Next;
        mFunctions::myBreak(mFunctions::kMessageComponentExists, name, "", "");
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
  });
}

}  // namespace brevanto
