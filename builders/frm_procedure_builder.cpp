#include "builders/frm_procedure_builder.h"

#include <vector>

#include "builders/builder_support.h"
#include "builders/code_text.h"
#include "builders/frm_argument_builder.h"
#include "core/code/mfunctions_code.h"
#include "core/code/mglobals.h"
#include "core/connect_interface.h"
#include "core/dialogs/mfunctions.h"
#include "core/errors/traced.h"
#include "core/os/restore.h"
#include "core/os/settings_options.h"
#include "platform/vb/strings.h"
#include "storage/sql_types.h"

namespace brevanto {

namespace {

constexpr const char* kObject = "frmProcedureBuilder";
// The declaration follows the six header lines.
constexpr int32_t kHeaderLines = 6;

bool StartsWith(const std::string& text, std::string_view lead) {
  return text.compare(0, lead.size(), lead) == 0;
}

}  // namespace

frmProcedureBuilder::frmProcedureBuilder() : forms::Form(kObject) {
  SetCaption("Procedure Builder");
  SetBorderStyle(forms::vbFixedDialog);
  SetScaleWidth(7095);
  SetScaleHeight(7215);

  RicViewProcedureBuilder.Move(120, 120, 6855, 2535);
  RicViewProcedureBuilder.SetLocked(true);
  RicViewProcedureBuilder.SetScrollBars(3);

  C1EAll.Move(0, 2760, 7095, 4455);
  ComStatic.SetTag("Static");
  ComStatic.SetStyle(forms::vbComboDropdownList);
  ComStatic.Move(120, 120, 2175, 315);
  ComAccessibility.SetTag("Accessibility");
  ComAccessibility.SetStyle(forms::vbComboDropdownList);
  ComAccessibility.Move(2400, 120, 2175, 315);
  ComType.SetTag("Type");
  ComType.SetStyle(forms::vbComboDropdownList);
  ComType.Move(4680, 120, 2295, 315);
  txtName.SetTag("Name");
  txtName.SetText("Name");
  txtName.Move(1680, 540, 5295, 315);
  ListProcedureArguments.SetTag("Procedure Arguments");
  ListProcedureArguments.Move(1680, 960, 4095, 1335);
  btmAdd.SetCaption("Add");
  btmAdd.Move(5880, 960, 1095, 315);
  btmDel.SetCaption("Del");
  btmDel.Move(5880, 1300, 1095, 315);
  btmMoveUp.SetCaption("Up");
  btmMoveUp.Move(5880, 1640, 1095, 315);
  btmMoweDown.SetCaption("Down");
  btmMoweDown.Move(5880, 1980, 1095, 315);
  ComReturnValueType.SetTag("Return Value Type");
  ComReturnValueType.SetStyle(forms::vbComboDropdownList);
  ComReturnValueType.Move(1680, 2400, 5295, 315);
  txtDescription.SetTag("Description");
  txtDescription.Move(1680, 2820, 4095, 315);
  chkHeader.SetCaption("Header");
  chkHeader.Move(5880, 2850, 1095, 255);
  ComModule.SetTag("Module");
  ComModule.SetStyle(forms::vbComboDropdownList);
  ComModule.Move(1680, 3240, 5295, 315);
  btmOK.SetCaption("OK");
  btmOK.SetDefault(true);
  btmOK.Move(3480, 3840, 1095, 375);
  btmCancel.SetCaption("Cancel");
  btmCancel.SetCancel(true);
  btmCancel.Move(4680, 3840, 1095, 375);
  btmHelp.SetCaption("Help");
  btmHelp.Move(5880, 3840, 1095, 375);

  auto preview = [this](const char* procName) {
    return [this, procName] {
      TracedProc proc(kObject, procName);
      proc.Run([&] { ViewRTF(); });
    };
  };
  On(Load, &frmProcedureBuilder::Form_Load);
  On(Unload, &frmProcedureBuilder::Form_Unload);
  On(ComType.Click, &frmProcedureBuilder::ComType_Click);
  ComStatic.Click.Connect(preview("ComStatic_Click"));
  ComAccessibility.Click.Connect(preview("ComAccessibility_Click"));
  ComReturnValueType.Click.Connect(preview("ComReturnValueType_Click"));
  ComModule.Click.Connect(preview("ComModule_Click"));
  chkHeader.Click.Connect(preview("chkHeader_Click"));
  txtName.Change.Connect(preview("txtName_Change"));
  txtDescription.Change.Connect(preview("txtDescription_Change"));
  On(btmAdd.Click, &frmProcedureBuilder::btmAdd_Click);
  On(btmDel.Click, &frmProcedureBuilder::btmDel_Click);
  On(btmMoveUp.Click, &frmProcedureBuilder::btmMoveUp_Click);
  On(btmMoweDown.Click, &frmProcedureBuilder::btmMoweDown_Click);
  On(btmOK.Click, &frmProcedureBuilder::btmOK_Click);
  On(btmCancel.Click, &frmProcedureBuilder::btmCancel_Click);
  On(btmHelp.Click, &frmProcedureBuilder::btmHelp_Click);
}

frmProcedureBuilder::~frmProcedureBuilder() = default;

// ---- Opening and closing ---------------------------------------------------------------------

void frmProcedureBuilder::Form_Load() {
  TracedProc proc(kObject, "Form_Load");
  proc.Run({
      [&] { CFormRestore::RestoreOnLoad(mFormRestore, *this); },
      [&] { builders::OpenPreviewFont(RicViewProcedureBuilder, mFontRestore); },
      [&] { mDataType = std::make_unique<CSQLDataType>(); },
      [&] { LoadParametr(); },
      [&] { builders::FillModules(proc, ComModule, *VBInstance); },
      [&] { ViewRTF(); },
  });
}

void frmProcedureBuilder::LoadParametr() {
  TracedProc proc(kObject, "LoadParametr");
  proc.Run({
      [&] { mTableType = mDataType->GetAllType(vb::Variant("(None)")); },
      [&] {
        builders::FillSelecting(ComStatic, mFunctions::ListOf({"", "Static"}),
                                options::ReadText(options::ComStaticProcedure),
                                options::ComStaticProcedure.readerDefault);
      },
      [&] {
        builders::FillSelecting(ComAccessibility,
                                mFunctions::ListOf({"", "Public", "Private", "Friend"}),
                                options::ReadText(options::ComAccessibilityProcedure),
                                options::ComAccessibilityProcedure.readerDefault);
      },
      [&] {
        builders::FillSelecting(ComType, mFunctions::ListOf({"Function", "Sub"}),
                                options::ReadText(options::ComTypeProcedure),
                                options::ComTypeProcedure.readerDefault);
      },
      [&] {
        builders::FillSelecting(ComReturnValueType, mTableType,
                                options::ReadText(options::ComReturnValueTypeProcedure),
                                options::ComReturnValueTypeProcedure.readerDefault);
      },
      [&] { txtDescription.SetText(options::ReadText(options::txtDescriptionProcedure)); },
      [&] { chkHeader.SetValue(options::ReadCheck(options::chkHeaderProcedure)); },
      [&] { ComReturnValueType.SetEnabled(!vb::EqualsNoCase(ComType.Text(), "Sub")); },
  });
}

void frmProcedureBuilder::Form_Unload(int16_t& /*Cancel*/) {
  TracedProc proc(kObject, "Form_Unload");
  builders::CloseBuilder(proc, mConnect, *this, mFormRestore, [&] {
    mDataType.reset();
    mFontRestore.reset();
    mFormRestore.reset();
  });
}

// ---- Inputs ----------------------------------------------------------------------------------

void frmProcedureBuilder::ComType_Click() {
  TracedProc proc(kObject, "ComType_Click");
  proc.Run({
      [&] { ComReturnValueType.SetEnabled(!vb::EqualsNoCase(ComType.Text(), "Sub")); },
      [&] { ViewRTF(); },
  });
}

void frmProcedureBuilder::btmAdd_Click() {
  // Every Add opens a freshly loaded argument builder.
  auto dialog = std::make_unique<frmArgumentBuilder>();
  std::string argument;
  TracedProc proc(kObject, "btmAdd_Click");
  proc.Run({
      [&] {
        forms::Load(*dialog);
        dialog->SetTag("");
        dialog->TableType(mTableType);
      },
      [&] { dialog->Show(forms::vbModal, this); },
      [&] { argument = dialog->Tag(); },
      [&] {
        if (argument.empty()) return;
        builders::ListAdd(ListProcedureArguments, argument);
        ListProcedureArguments.SetFocus();
      },
      [&] { forms::Unload(*dialog); },
      [&] { ViewRTF(); },
  });
}

void frmProcedureBuilder::btmDel_Click() {
  TracedProc proc(kObject, "btmDel_Click");
  proc.Run({
      [&] { builders::ListDelete(ListProcedureArguments); },
      [&] { ViewRTF(); },
  });
}

void frmProcedureBuilder::btmMoveUp_Click() {
  TracedProc proc(kObject, "btmMoveUp_Click");
  proc.Run({
      [&] { builders::ListMoveUp(ListProcedureArguments); },
      [&] { ViewRTF(); },
  });
}

void frmProcedureBuilder::btmMoweDown_Click() {
  TracedProc proc(kObject, "btmMoweDown_Click");
  proc.Run({
      [&] { builders::ListMoveDown(ListProcedureArguments); },
      [&] { ViewRTF(); },
  });
}

// ---- Preview and text --------------------------------------------------------------------------

void frmProcedureBuilder::ViewRTF() {
  TracedProc proc(kObject, "ViewRTF");
  proc.Run([&] { builders::ShowCodePreview(RicViewProcedureBuilder, GeneratorTextMethod()); });
}

std::string frmProcedureBuilder::GeneratorTextMethod() {
  builders::ProcedureSpec spec;
  TracedProc proc(kObject, "GeneratorTextMethod");
  proc.Run({
      [&] {
        spec.accessibility = ComAccessibility.Text();
        spec.statik = ComStatic.Text();
        spec.kind = ComType.Text();
        spec.name = txtName.Text();
        spec.arguments = builders::ListEntries(ListProcedureArguments);
        spec.returnTypeEnabled = ComReturnValueType.Enabled();
        spec.returnType = ComReturnValueType.Text();
        spec.description = txtDescription.Text();
        spec.header = chkHeader.Value() == forms::vbChecked;
      },
      [&] {
        if (spec.header) spec.date = mFunctions::IncludeDate();
      },
      [&] {
        if (spec.header) spec.author = mFunctions::IncludeAuthor();
      },
  });
  return builders::ProcedureText(spec);
}

// ---- Validation and the buttons ----------------------------------------------------------------

bool frmProcedureBuilder::CheckField() {
  bool passed = false;
  TracedProc proc(kObject, "CheckField");
  proc.Run({
      [&] {
        return mFunctions::CheckNameField(txtName, txtName.Text(), txtName.Tag(), true)
                   ? Flow::Next
                   : Flow::Exit;
      },
      [&] {
        return mFunctions::CheckIdeName(txtName, txtName.Text(), txtName.Tag(),
                                        mFunctions::kMaxNameLength)
                   ? Flow::Next
                   : Flow::Exit;
      },
      [&] {
        const std::vector<std::string> arguments = builders::ListEntries(ListProcedureArguments);
        bool optionalSeen = false;
        for (size_t i = 0; i < arguments.size(); ++i) {
          const bool optional = StartsWith(arguments[i], "Optional ");
          int32_t message = 0;
          if (optionalSeen && !optional) {
            message = 6;
          } else if (StartsWith(arguments[i], "ParamArray ") && i + 1 < arguments.size()) {
            message = 7;
          }
          if (message != 0) {
            ListProcedureArguments.SetListIndex(static_cast<int32_t>(i));
            ListProcedureArguments.SetFocus();
            mFunctions::myBreak(message, message == 6 ? "Optional" : "", "", "");
            return Flow::Exit;
          }
          optionalSeen = optionalSeen || optional;
        }
        return Flow::Next;
      },
      [&] {
        if (!vb::EqualsNoCase(ComType.Text(), "Sub") && ComReturnValueType.Enabled() &&
            ComReturnValueType.Text().empty()) {
          mFunctions::myBreak(4, ComReturnValueType.Tag(), "", "");
          ComReturnValueType.SetFocus();
          return Flow::Exit;
        }
        return Flow::Next;
      },
      [&] {
        return mFunctions::CheckCodePage(&txtDescription, txtDescription.Text(),
                                         txtDescription.Tag())
                   ? Flow::Next
                   : Flow::Exit;
      },
      [&] { return CheckLines() ? Flow::Next : Flow::Exit; },
      [&] {
        // A second procedure of the name does not compile ("Ambiguous name detected").
        auto module = builders::TargetModule(*VBInstance, ComModule.Text());
        const std::string name = txtName.Text();
        if (!module || (!builders::DeclaresProcedure(*module, name, {0, 1, 2, 3}) &&
                        !builders::DeclaresMember(*module, name)))
          return Flow::Next;
        builders::RefuseExistingMember(txtName, name, *module);
        return Flow::Exit;
      },
      [&] { passed = true; },
  });
  return passed;
}

bool frmProcedureBuilder::CheckLines() {
  const std::string text = GeneratorTextMethod();
  size_t index = 0;
  int32_t length = 0;
  if (!builders::FindLongLine(text, index, length)) return true;
  const std::string line = vb::Split(text, "\r\n")[index];
  if (StartsWith(line, "' Description: ")) {
    builders::RefuseLongLine(&txtDescription, txtDescription.Tag(), length);
  } else if (StartsWith(line, "' Author     : ")) {
    builders::RefuseLongLine(nullptr, "Author", length);
  } else if (!StartsWith(line, "'") && !StartsWith(line, "   'TODO") &&
             vb::Len(vb::Join(builders::ListEntries(ListProcedureArguments), ", ")) >
                 vb::Len(txtName.Text())) {
    // The declaration, long by its arguments rather than by its name.
    builders::RefuseLongLine(&ListProcedureArguments, ListProcedureArguments.Tag(), length);
  } else {
    builders::RefuseLongLine(&txtName, txtName.Tag(), length);
  }
  return false;
}

void frmProcedureBuilder::btmOK_Click() {
  TracedProc proc(kObject, "btmOK_Click");
  proc.Run({
      [&] { return CheckField() ? Flow::Next : Flow::Exit; },
      [&] {
        const int32_t caretOffset = chkHeader.Value() == forms::vbChecked ? kHeaderLines : 0;
        mGlobals::InsertTextActiveVbComponent(*VBInstance, ComModule.Text(), GeneratorTextMethod(),
                                              mGlobals::kAppendAtEnd, "", 1, caretOffset);
      },
      [&] { mConnect->HideProcedureBuilder(); },
  });
}

void frmProcedureBuilder::btmCancel_Click() {
  TracedProc proc(kObject, "btmCancel_Click");
  proc.Run([&] { mConnect->HideProcedureBuilder(); });
}

void frmProcedureBuilder::btmHelp_Click() {
  TracedProc proc(kObject, "btmHelp_Click");
  proc.Run([&] { mGlobals::RunHelpBrevantmar("Procedure_Builder.htm"); });
}

}  // namespace brevanto
