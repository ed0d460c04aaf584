#include "builders/frm_enum_builder.h"

#include <algorithm>
#include <string>
#include <vector>

#include "builders/builder_support.h"
#include "builders/code_text.h"
#include "builders/frm_parameter_enum.h"
#include "core/code/mfunctions_code.h"
#include "core/code/mglobals.h"
#include "core/connect_interface.h"
#include "core/dialogs/mfunctions.h"
#include "core/errors/traced.h"
#include "core/os/restore.h"
#include "core/os/settings_options.h"
#include "platform/vb/strings.h"

namespace brevanto {

namespace {

constexpr const char* kObject = "frmEnumBuilder";
// The Enum line follows the six header lines.
constexpr int32_t kHeaderLines = 6;

}  // namespace

frmEnumBuilder::frmEnumBuilder() : forms::Form(kObject) {
  SetCaption("Enum Builder");
  SetBorderStyle(forms::vbFixedDialog);
  SetScaleWidth(7095);
  SetScaleHeight(6495);

  RicViewEnumBuilder.Move(120, 120, 6855, 2535);
  RicViewEnumBuilder.SetLocked(true);
  RicViewEnumBuilder.SetScrollBars(3);

  C1EAll.Move(0, 2760, 7095, 3735);
  ComAccessibility.SetTag("Accessibility");
  ComAccessibility.SetStyle(forms::vbComboDropdownList);
  ComAccessibility.Move(1080, 120, 1935, 315);
  txtName.SetTag("Name");
  txtName.SetText("Name");
  txtName.Move(3720, 120, 3255, 315);
  ListParameters.SetTag("Members");
  ListParameters.Move(1080, 540, 4695, 1335);
  btmAdd.SetCaption("Add");
  btmAdd.Move(5880, 540, 1095, 315);
  btmDel.SetCaption("Del");
  btmDel.Move(5880, 880, 1095, 315);
  btmMoveUp.SetCaption(" Up");
  btmMoveUp.Move(5880, 1220, 1095, 315);
  btmMoveDown.SetCaption("Down");
  btmMoveDown.Move(5880, 1560, 1095, 315);
  txtDescription.SetTag("Description");
  txtDescription.Move(1080, 1980, 4695, 315);
  chkHeader.SetCaption("Header");
  chkHeader.Move(5880, 2010, 1095, 255);
  ComModule.SetTag("Module");
  ComModule.SetStyle(forms::vbComboDropdownList);
  ComModule.Move(1080, 2400, 5895, 315);
  btmOK.SetCaption("OK");
  btmOK.SetDefault(true);
  btmOK.Move(3480, 3120, 1095, 375);
  btmCancel.SetCaption("Cancel");
  btmCancel.SetCancel(true);
  btmCancel.Move(4680, 3120, 1095, 375);
  btmHelp.SetCaption("Help");
  btmHelp.Move(5880, 3120, 1095, 375);

  On(Load, &frmEnumBuilder::Form_Load);
  On(Unload, &frmEnumBuilder::Form_Unload);
  txtName.Change.Connect([this] { ViewPreview("txtName_Change"); });
  txtDescription.Change.Connect([this] { ViewPreview("txtDescription_Change"); });
  chkHeader.Click.Connect([this] { ViewPreview("chkHeader_Click"); });
  ComAccessibility.Click.Connect([this] { ViewPreview("ComAccessibility_Click"); });
  ComModule.Click.Connect([this] { ViewPreview("ComModule_Click"); });
  On(btmAdd.Click, &frmEnumBuilder::btmAdd_Click);
  On(btmDel.Click, &frmEnumBuilder::btmDel_Click);
  On(btmMoveUp.Click, &frmEnumBuilder::btmMoveUp_Click);
  On(btmMoveDown.Click, &frmEnumBuilder::btmMoveDown_Click);
  On(btmOK.Click, &frmEnumBuilder::btmOK_Click);
  On(btmCancel.Click, &frmEnumBuilder::btmCancel_Click);
  On(btmHelp.Click, &frmEnumBuilder::btmHelp_Click);
}

frmEnumBuilder::~frmEnumBuilder() = default;

// ---- Opening and closing ---------------------------------------------------------------------

void frmEnumBuilder::Form_Load() {
  TracedProc proc(kObject, "Form_Load");
  proc.Run({
      [&] { CFormRestore::RestoreOnLoad(mFormRestore, *this); },
      [&] { builders::OpenPreviewFont(RicViewEnumBuilder, mFontRestore); },
      [&] { LoadParametr(); },
      [&] { builders::FillModules(proc, ComModule, *VBInstance); },
  });
}

void frmEnumBuilder::LoadParametr() {
  TracedProc proc(kObject, "LoadParametr");
  proc.Run({
      [&] {
        builders::FillSelecting(ComAccessibility, mFunctions::ListOf({"", "Public", "Private"}),
                                options::ReadText(options::ComAccessibilityEnum),
                                options::ComAccessibilityEnum.readerDefault);
      },
      [&] { txtDescription.SetText(options::ReadText(options::txtDescriptionEnum)); },
      [&] { chkHeader.SetValue(options::ReadCheck(options::chkHeaderEnum)); },
  });
}

void frmEnumBuilder::Form_Unload(int16_t& /*Cancel*/) {
  TracedProc proc(kObject, "Form_Unload");
  builders::CloseBuilder(proc, mConnect, *this, mFormRestore, [&] {
    mFormRestore.reset();
    mFontRestore.reset();
  });
}

// ---- Members, preview and text -----------------------------------------------------------------

void frmEnumBuilder::ViewPreview(const char* procName) {
  TracedProc proc(kObject, procName);
  proc.Run([&] { mFunctions::ViewTextRichtextbox(RicViewEnumBuilder, GeneratorText()); });
}

void frmEnumBuilder::btmAdd_Click() {
  // Every Add opens a freshly loaded member dialog.
  auto dialog = std::make_unique<frmParameterEnum>();
  std::string member;
  TracedProc proc(kObject, "btmAdd_Click");
  proc.Run({
      [&] {
        forms::Load(*dialog);
        dialog->SetTag("");
      },
      [&] { dialog->Show(forms::vbModal, this); },
      [&] { member = dialog->Tag(); },
      [&] {
        if (member.empty()) return;
        builders::ListAdd(ListParameters, member);
        ListParameters.SetFocus();
      },
      [&] { forms::Unload(*dialog); },
      [&] { ViewPreview("btmAdd_Click"); },
  });
}

void frmEnumBuilder::btmDel_Click() {
  TracedProc proc(kObject, "btmDel_Click");
  proc.Run({
      [&] { builders::ListDelete(ListParameters); },
      [&] { ViewPreview("btmDel_Click"); },
  });
}

void frmEnumBuilder::btmMoveUp_Click() {
  TracedProc proc(kObject, "btmMoveUp_Click");
  proc.Run({
      [&] { builders::ListMoveUp(ListParameters); },
      [&] { ViewPreview("btmMoveUp_Click"); },
  });
}

void frmEnumBuilder::btmMoveDown_Click() {
  TracedProc proc(kObject, "btmMoveDown_Click");
  proc.Run({
      [&] { builders::ListMoveDown(ListParameters); },
      [&] { ViewPreview("btmMoveDown_Click"); },
  });
}

std::string frmEnumBuilder::GeneratorText() {
  builders::EnumSpec spec;
  TracedProc proc(kObject, "GeneratorText");
  proc.Run({
      [&] {
        spec.accessibility = ComAccessibility.Text();
        spec.name = txtName.Text();
        spec.members = builders::ListEntries(ListParameters);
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
  return builders::EnumText(spec);
}

// ---- Validation and the buttons ----------------------------------------------------------------

bool frmEnumBuilder::CheckField() {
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
        if (ListParameters.ListIndex() >= 0) return Flow::Next;
        ListParameters.SetFocus();
        mFunctions::myBreak(9, "", "", "");
        return Flow::Exit;
      },
      [&] {
        const std::vector<std::string> members = builders::ListEntries(ListParameters);
        for (size_t i = 0; i < members.size(); ++i) {
          const std::string name = members[i].substr(0, members[i].find(' '));
          const int32_t message = mFunctions::NameRuleMessage(name, true);
          if (message == 0) continue;
          ListParameters.SetListIndex(static_cast<int32_t>(i));
          ListParameters.SetFocus();
          mFunctions::myBreak(message, message == 3 ? name : "", "", "");
          return Flow::Exit;
        }
        return Flow::Next;
      },
      [&] {
        // What the IDE refuses in a member's name, and characters of a member's value the
        // modules cannot hold.
        const std::vector<std::string> members = builders::ListEntries(ListParameters);
        for (size_t i = 0; i < members.size(); ++i) {
          const std::string name = members[i].substr(0, members[i].find(' '));
          std::string detail;
          if (mFunctions::IdeNameMessage(name, mFunctions::kMaxNameLength, detail) == 0 &&
              mFunctions::OutsideCodePage(members[i]).empty())
            continue;
          ListParameters.SetListIndex(static_cast<int32_t>(i));
          if (mFunctions::CheckIdeName(ListParameters, name, ListParameters.Tag(),
                                       mFunctions::kMaxNameLength))
            mFunctions::CheckCodePage(&ListParameters, members[i], ListParameters.Tag());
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
      [&] {
        const std::string text = GeneratorText();
        size_t index = 0;
        int32_t length = 0;
        if (!builders::FindLongLine(text, index, length)) return Flow::Next;
        const std::string line = vb::Split(text, "\r\n")[index];
        const std::vector<std::string> members = builders::ListEntries(ListParameters);
        const auto member = std::find(members.begin(), members.end(), line.substr(3));
        if (line.starts_with("   ") && member != members.end()) {
          ListParameters.SetListIndex(static_cast<int32_t>(member - members.begin()));
          builders::RefuseLongLine(&ListParameters, ListParameters.Tag(), length);
        } else if (line.starts_with("' Description: ")) {
          builders::RefuseLongLine(&txtDescription, txtDescription.Tag(), length);
        } else if (line.starts_with("' Author     : ")) {
          builders::RefuseLongLine(nullptr, "Author", length);
        } else {
          builders::RefuseLongLine(&txtName, txtName.Tag(), length);
        }
        return Flow::Exit;
      },
      [&] { passed = true; },
  });
  return passed;
}

void frmEnumBuilder::btmOK_Click() {
  TracedProc proc(kObject, "btmOK_Click");
  proc.Run({
      [&] { return CheckField() ? Flow::Next : Flow::Exit; },
      [&] {
        const int32_t caretOffset = chkHeader.Value() == forms::vbChecked ? kHeaderLines : 0;
        mGlobals::InsertTextActiveVbComponent(*VBInstance, ComModule.Text(), GeneratorText(),
                                              mGlobals::kAfterDeclarations, "", 1, caretOffset);
      },
      [&] { mConnect->HideEnum(); },
  });
}

void frmEnumBuilder::btmCancel_Click() {
  TracedProc proc(kObject, "btmCancel_Click");
  proc.Run([&] { mConnect->HideEnum(); });
}

void frmEnumBuilder::btmHelp_Click() {
  TracedProc proc(kObject, "btmHelp_Click");
  proc.Run([&] { mGlobals::RunHelpBrevantmar("Create_Enum.htm"); });
}

}  // namespace brevanto
