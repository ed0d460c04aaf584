/*
 * Builds the declaration text of one procedure argument in a dialog. The constructor lays out the
 * controls and binds their events: a check box click runs EnabledField and then ShowResult, while
 * any other change runs ShowResult alone. ShowResult shows what GeneratorStrok makes by reading
 * the controls into an ArgumentSpec and passing it to builders::ArgumentText. EnabledField is the
 * one place that ties the controls together: Array disables Param Array, and either of them
 * disables Optional, ByRef, ByVal, the type and the default value. Checking refuses a bad name or
 * default value; Accepting and Cancelling both save the form's place and leave the built text or
 * an empty text in the tag.
 */
#include "builders/frm_argument_builder.h"

#include <initializer_list>

#include "builders/builder_support.h"
#include "builders/code_text.h"
#include "builders/constant_value.h"
#include "core/dialogs/mfunctions.h"
#include "core/errors/traced.h"
#include "core/os/app_settings.h"
#include "core/os/restore.h"
#include "core/os/settings_options.h"

namespace brevanto {

namespace {
constexpr const char* kObject = "frmArgumentBuilder";
}  // namespace

frmArgumentBuilder::frmArgumentBuilder()
    : BuilderDialog(kObject, "Argument Builder", 5760, 2640, "Procedure_Builder.htm") {
  // C1EAll is given the same 5760 by 2640 size that was passed to BuilderDialog above.
  C1EAll.Move(0, 0, 5760, 2640);
  lblResult.SetCaption("Result");
  lblResult.Move(120, 120, 5520, 315);
  chkOptional.SetCaption("Optional");
  chkOptional.Move(120, 540, 1215, 255);
  OptByVal.SetCaption("ByVal");
  OptByVal.Move(1440, 540, 1095, 255);
  OptByRef.SetCaption("ByRef");
  OptByRef.Move(2640, 540, 1095, 255);
  chkParamArray.SetCaption("Param Array");
  chkParamArray.Move(3840, 540, 1455, 255);
  ComType.SetTag("Type");
  ComType.SetStyle(forms::vbComboDropdownList);
  ComType.Move(1440, 900, 4200, 315);
  txtName.SetTag("Name");
  txtName.SetText("N");
  txtName.Move(1440, 1320, 2775, 315);
  chkArray.SetCaption("Array");
  chkArray.Move(4320, 1350, 1215, 255);
  txtDefaultValue.SetTag("Default Value");
  txtDefaultValue.Move(1440, 1740, 4200, 315);
  LayOutButtons(btmOK, btmCansel, btmHelp, 1920, 2160, "Cansel");
  // What EnabledField asks of each control it disables, for a person who finds it disabled.
  for (forms::Control* plain :
       std::initializer_list<forms::Control*>{&chkOptional, &OptByRef, &OptByVal, &ComType})
    plain->SetEnabledWhen("neither chkArray nor chkParamArray is ticked");
  // Param Array depends on chkArray alone, as EnabledField sets it.
  chkParamArray.SetEnabledWhen("chkArray is not ticked");
  txtDefaultValue.SetEnabledWhen("chkOptional is ticked, and neither chkArray nor chkParamArray");

  On(Activate, &frmArgumentBuilder::Form_Activate);
  On(chkOptional.Click, &frmArgumentBuilder::chkOptional_Click);
  On(chkParamArray.Click, &frmArgumentBuilder::chkParamArray_Click);
  On(chkArray.Click, &frmArgumentBuilder::chkArray_Click);
  // These controls change no enabled state, so they only redraw the preview.
  On(OptByRef.Click, &frmArgumentBuilder::ShowResult);
  On(OptByVal.Click, &frmArgumentBuilder::ShowResult);
  On(ComType.Click, &frmArgumentBuilder::ShowResult);
  On(txtName.Change, &frmArgumentBuilder::ShowResult);
  On(txtDefaultValue.Change, &frmArgumentBuilder::ShowResult);
}

frmArgumentBuilder::~frmArgumentBuilder() = default;

void frmArgumentBuilder::Loading(TracedProc& proc) {
  // The stored options are loaded first, so that the first preview already shows them.
  proc.Do({
      [&] { LoadParametr(); },
      [&] { ShowResult(); },
  });
}

void frmArgumentBuilder::LoadParametr() {
  TracedProc proc(kObject, "LoadParametr");
  proc.Run({
      [&] { chkOptional.SetValue(options::ReadCheck(options::chkOptional)); },
      [&] { OptByRef.SetValue(options::ReadOption(options::OptByRef)); },
      // Set after ByRef, so that ByVal wins when both are stored as selected.
      [&] { OptByVal.SetValue(options::ReadOption(options::OptByVal)); },
      [&] { txtDefaultValue.SetEnabled(chkOptional.Value() == forms::vbChecked); },
  });
}

void frmArgumentBuilder::Form_Activate() {
  TracedProc proc(kObject, "Form_Activate");
  proc.Run({
      [&] {
        if (mFormRestore) mFormRestore->GetPosition(*this);
      },
      [&] {
        // Activation can happen more than once, and without this flag each activation would add
        // the types to the combo box again.
        if (mTypesFilled) return;
        mTypesFilled = true;
        mFunctions::AddListInCombobox(ComType, mTableType);
      },
  });
}

void frmArgumentBuilder::Unloading(TracedProc& /*proc*/) {
  mFormRestore.reset();
}

void frmArgumentBuilder::chkOptional_Click() {
  CheckBox_Click("chkOptional_Click");
}
void frmArgumentBuilder::chkParamArray_Click() {
  CheckBox_Click("chkParamArray_Click");
}
void frmArgumentBuilder::chkArray_Click() {
  CheckBox_Click("chkArray_Click");
}

// Shared by the three check boxes; procName only names the trace. EnabledField runs first, so
// GeneratorStrok reads the new enabled states.
void frmArgumentBuilder::CheckBox_Click(const char* procName) {
  TracedProc proc(kObject, procName);
  proc.Run({
      [&] { EnabledField(); },
      [&] { ShowResult(); },
  });
}

void frmArgumentBuilder::EnabledField() {
  TracedProc proc(kObject, "EnabledField");
  proc.Run([&] {
    const bool array = chkArray.Value() == forms::vbChecked;
    const bool paramArray = chkParamArray.Value() == forms::vbChecked;
    // Disabling keeps every value: it counts again as soon as its control is enabled.
    const bool plain = !array && !paramArray;
    chkOptional.SetEnabled(plain);
    OptByRef.SetEnabled(plain);
    OptByVal.SetEnabled(plain);
    // For example, with Array ticked, plain is false: every control but chkArray and txtName is
    // disabled, and Param Array is disabled as well.
    chkParamArray.SetEnabled(!array);
    ComType.SetEnabled(plain);
    txtDefaultValue.SetEnabled(plain && chkOptional.Value() == forms::vbChecked);
  });
}

void frmArgumentBuilder::ShowResult() {
  TracedProc proc(kObject, "ShowResult");
  proc.Run([&] { lblResult.SetCaption(GeneratorStrok()); });
}

// Optional, ByRef and ByVal count only while their control is enabled. The type and the default
// value travel with their enabled flags, and ArgumentText decides what to do with them.
std::string frmArgumentBuilder::GeneratorStrok() {
  builders::ArgumentSpec spec;
  TracedProc proc(kObject, "GeneratorStrok");
  proc.Run([&] {
    spec.optional = chkOptional.Enabled() && chkOptional.Value() == forms::vbChecked;
    spec.byRef = OptByRef.Enabled() && OptByRef.Value();
    spec.byVal = OptByVal.Enabled() && OptByVal.Value();
    spec.paramArray = chkParamArray.Value() == forms::vbChecked;
    spec.array = chkArray.Value() == forms::vbChecked;
    spec.typeEnabled = ComType.Enabled();
    spec.type = ComType.Text();
    spec.defaultEnabled = txtDefaultValue.Enabled();
    spec.defaultValue = txtDefaultValue.Text();
    spec.name = txtName.Text();
  });
  return builders::ArgumentText(spec);
}

Flow frmArgumentBuilder::Checking(TracedProc& proc) {
  return proc.Do({
      [&] { return builders::CheckMemberName(proc, txtName); },
      [&] {
        // The default value goes into the code as it is typed.
        return txtDefaultValue.Enabled() ? builders::CheckCodePage(txtDefaultValue) : Flow::Next;
      },
      [&] {
        // ... where VB wants a constant of the argument's type. Which constants the module
        // knows, the procedure builder asks when it writes the argument.
        const std::string value = txtDefaultValue.Text();
        // A default value that is disabled or empty is not checked.
        if (!txtDefaultValue.Enabled() || value.empty()) return Flow::Next;
        // With the type disabled, an empty type name is passed.
        const std::string type = ComType.Enabled() ? ComType.Text() : std::string();
        // The callback takes every name as a constant, so only the shape, the literals and the
        // ranges are checked here: "kMax + 1" for Long passes, while "1 +" is refused with "a
        // value is missing after "+"", and the field gets the focus and Flow::Exit is returned.
        return builders::RefuseConstant(txtDefaultValue, value, type, txtDefaultValue.Tag(),
                                        [](std::string_view) { return true; })
                   ? Flow::Exit
                   : Flow::Next;
      },
  });
}

Flow frmArgumentBuilder::Accepting(TracedProc& proc) {
  return proc.Do({
      [&] { SetTag(GeneratorStrok()); },
      [&] { mFormRestore->SavePosition(*this); },
  });
}

// The place is kept on Cancel too; the caller takes the empty tag text for "nothing added".
void frmArgumentBuilder::Cancelling(TracedProc& proc) {
  proc.Do({
      [&] { mFormRestore->SavePosition(*this); },
      [&] { SetTag(""); },
  });
}

}  // namespace brevanto
