/*
 * The insert dialog: picks where to insert error handlers and which scheme each kind of component
 * gets, previews a scheme, and starts the insertion. The constructor lays out the controls and
 * connects the events; Load restores the window, fills the scheme lists from the personal database
 * with each kind's choice preselected from the settings, and fills the scope list. Begin copies
 * the kind choices into the engine's globals, hides the dialog, runs the insertion, saves the
 * choices and has the connect hide the dialog. Edit Schtmes opens the scheme editor modally and
 * reloads the lists when it closes. Each handler runs its steps through TracedProc.
 */
#include "errorschemes/frm_insert_error_handler_code.h"

#include <vector>

#include "core/code/mglobals.h"
#include "core/code/scope_list.h"
#include "core/connect_interface.h"
#include "core/dialogs/mfunctions.h"
#include "core/errors/globals.h"
#include "core/errors/traced.h"
#include "core/os/app_settings.h"
#include "core/os/restore.h"
#include "errorschemes/dekode_keyword.h"
#include "errorschemes/engine_variables.h"
#include "errorschemes/error_handler_runs.h"
#include "errorschemes/frm_error_handler_scheme.h"
#include "errorschemes/handler_dialog.h"
#include "errorschemes/scheme_followers.h"
#include "errorschemes/scheme_records.h"
#include "platform/vb/error.h"
#include "platform/vbide/vbe.h"
#include "platform/win/message.h"
#include "storage/sql_error_handler.h"

namespace brevanto {

namespace {

constexpr const char* kForm = "frmInsertErrorHandlerCode";
constexpr const char* kSection = errorschemes::kInsertDialogSection;

// The scheme names of the personal database in table order, as an array from 0; Null when there
// are none. Rows without a name are no schemes and give no entry.
vb::Variant SchemeNames() {
  CSQLErrorHandler schemes;
  const vb::Variant list = schemes.GetListNameError();
  // A table with no rows gives no array at all.
  if (!list.IsArray()) return vb::Variant(vb::Null);
  std::vector<std::string> names;
  const vb::Array& items = list.GetArray();
  for (int32_t i = items.LBound(); i <= items.UBound(); ++i) {
    if (!items(i).IsNull() && !items(i).IsEmpty() && !items(i).ToString().empty()) {
      names.push_back(items(i).ToString());
    }
  }
  if (names.empty()) return vb::Variant(vb::Null);
  vb::Array result(0, static_cast<int32_t>(names.size()) - 1);
  for (size_t i = 0; i < names.size(); ++i) result(static_cast<int32_t>(i)) = names[i];
  return vb::Variant(std::move(result));
}

}  // namespace

frmInsertErrorHandlerCode::frmInsertErrorHandlerCode() : forms::Form(kForm) {
  SetCaption("Insert Error Handler Code");
  SetBorderStyle(forms::vbSizable);
  SetScaleWidth(7800);
  SetScaleHeight(5400);
  C1EAll.Move(0, 0, 7800, 5400);

  // One font serves the scope combo and the preview, so that code lines keep their columns.
  const forms::StdFont courier("Courier New", 9);
  ComInsertIN.Move(1200, 120, 6480, 315);
  ComInsertIN.SetTag("Insert In:");
  ComInsertIN.SetStyle(forms::vbComboDropdown);
  ComInsertIN.SetFont(courier);

  C1TTab1Tab2.Move(120, 540, 7560, 4140);
  C1TTab1Tab2.SetCaption("&Summary|&Module");
  C1ESummary.Move(60, 360, 7440, 3720);
  lblDefaultScheme.Move(120, 120, 3000, 255);
  lblDefaultScheme.SetCaption("Default scheme:");
  const struct {
    forms::ComboBox* combo;
    const char* label;
  } kinds[] = {{&ComForm, "Form"},
               {&ComModule, "Module"},
               {&ComClass, "Class"},
               {&ComDocument, "Document"},
               {&ComActiveX, "ActiveX"}};
  // The kind combos stack 480 apart: Form at 480, Module 960, Class 1440, Document 1920, ActiveX
  // 2400.
  double top = 480;
  for (const auto& kind : kinds) {
    kind.combo->Move(1320, top, 5880, 315);
    kind.combo->SetTag(kind.label);
    kind.combo->SetStyle(forms::vbComboDropdownList);
    top += 480;
  }
  C1EModule.Move(60, 360, 7440, 3720);
  ComCurrentScheme.Move(1560, 120, 5760, 315);
  ComCurrentScheme.SetTag("Current Scheme:");
  ComCurrentScheme.SetStyle(forms::vbComboDropdownList);
  RicPreView.Move(120, 540, 7200, 3060);
  RicPreView.SetFont(courier);
  RicPreView.SetText("PreView");

  C1EButtons.Move(0, 4800, 7800, 600);
  btmBegin.Move(120, 120, 1320, 360);
  btmBegin.SetCaption("Begin >>");
  btmBegin.SetEnabledWhen("ComInsertIN lists something to insert into: open a project first");
  btmCancel.Move(1560, 120, 1320, 360);
  btmCancel.SetCaption("Cancel");
  btmEditSchtmes.Move(3000, 120, 1320, 360);
  btmEditSchtmes.SetCaption("Edit Schtmes");
  btmHelp.Move(6360, 120, 1320, 360);
  btmHelp.SetCaption("Help");

  On(Load, &frmInsertErrorHandlerCode::Form_Load);
  On(Unload, &frmInsertErrorHandlerCode::Form_Unload);
  On(ComInsertIN.Click, &frmInsertErrorHandlerCode::ComInsertIN_Click);
  On(ComCurrentScheme.Click, &frmInsertErrorHandlerCode::ComCurrentScheme_Click);
  On(btmBegin.Click, &frmInsertErrorHandlerCode::btmBegin_Click);
  On(btmCancel.Click, &frmInsertErrorHandlerCode::btmCancel_Click);
  On(btmEditSchtmes.Click, &frmInsertErrorHandlerCode::btmEditSchtmes_Click);
  On(btmHelp.Click, &frmInsertErrorHandlerCode::btmHelp_Click);
}

frmInsertErrorHandlerCode::~frmInsertErrorHandlerCode() = default;

void frmInsertErrorHandlerCode::Form_Load() {
  TracedProc proc(kForm, "Form_Load");
  // The preview's right margin is six times its width so sample lines do not wrap; the window is
  // restored before the lists are filled.
  proc.Run({
      [&] { RicPreView.SetRightMargin(RicPreView.Width() * 6); },
      [&] { CFormRestore::RestoreOnLoad(mRestore, *this); },
      [&] { LoadParametr(); },
      [&] { errorschemes::FillScopeList(ComInsertIN, VBInstance); },
      // The pages keep their tabs: the page shown follows the scope chosen.
      [&] {
        // With no scope to insert into, Begin stays disabled.
        if (ComInsertIN.Text().empty()) btmBegin.SetEnabled(false);
      },
  });
}

void frmInsertErrorHandlerCode::Form_Unload(int16_t& /*Cancel*/) {
  errorschemes::UnloadHandlerDialog(kForm, mConnect, mRestore, *this);
}

void frmInsertErrorHandlerCode::LoadParametr() {
  vb::Variant names;
  TracedProc proc(kForm, "LoadParametr");
  proc.Run({
      [&] {
        // Without scheme names the step returns Exit, so the combos are left as they were rather
        // than emptied.
        names = SchemeNames();
        return names.IsArray() ? Flow::Next : Flow::Exit;
      },
      [&] {
        ComCurrentScheme.Clear();
        mFunctions::AddListInCombobox(ComCurrentScheme, names);
      },
      [&] {
        for (forms::ComboBox* combo :
             {&ComForm, &ComDocument, &ComClass, &ComActiveX, &ComModule}) {
          // Each kind combo is refilled as a step of its own and preselects the name saved under
          // the combo's own name, the same keys SaveForm writes.
          proc.Do([&] {
            combo->Clear();
            mFunctions::AddListInCombobox(*combo, names,
                                          gAppSettings->GetSetting(kSection, combo->Name(), ""));
          });
        }
      },
  });
}

void frmInsertErrorHandlerCode::ComInsertIN_Click() {
  TracedProc proc(kForm, "ComInsertIN_Click");
  proc.Run([&] {
    // A project scope shows the Summary page (0), any other scope the Module page (1).
    C1TTab1Tab2.SetCurrTab(ParseScopeItem(ComInsertIN.Text()).kind == ScopeKind::Project ? 0 : 1);
  });
}

void frmInsertErrorHandlerCode::ComCurrentScheme_Click() {
  TracedProc proc(kForm, "ComCurrentScheme_Click");
  proc.Run(
      [&] { mFunctions::ViewTextRichtextbox(RicPreView, GeneratorText(ComCurrentScheme.Text())); });
}

std::string frmInsertErrorHandlerCode::GeneratorText(const std::string& schemeName) {
  std::string text;
  vb::Variant record;
  std::string header;
  std::string footer;
  TracedProc proc(kForm, "GeneratorText");
  proc.Run({
      [&] {
        CSQLErrorHandler schemes;
        // An unknown scheme gives no array and the text stays empty.
        record = schemes.GetRecordTable(schemeName);
        return record.IsArray() ? Flow::Next : Flow::Exit;
      },
      [&] {
        const vb::Array& r = record.GetArray();
        // The preview box itself turns the stored RTF into plain text; the caller then replaces
        // its contents with the generated text.
        RicPreView.SetTextRTF(r(1).IsNull() || r(1).IsEmpty() ? "" : r(1).ToString());
        header = RicPreView.Text();
        RicPreView.SetTextRTF(r(2).IsNull() || r(2).IsEmpty() ? "" : r(2).ToString());
        footer = RicPreView.Text();
      },
      [&] {
        auto block = [](const std::string& plain, std::string_view open, std::string_view close) {
          // An empty part is not expanded; others get sample names Project1, Module1, Example and
          // Sub.
          const std::string expanded =
              plain.empty()
                  ? std::string()
                  : mFunctions::DekodeKeyWord(plain, "Project1", "Module1", "Example", "Sub", "");
          return errorschemes::SchemeBlock(plain, expanded, "    ", open, close);
        };
        text = "Public Sub Example(Param1 As Long, Param2 As String)\r\n";
        text += block(header, errorschemes::kHeaderOpen, errorschemes::kHeaderClose);
        text +=
            "    ' Your procedure code comes here, for example:\r\n"
            "100 If MsgBox(\"Say hello?\", vbYesNo) = vbYes Then\r\n"
            "110      MsgBox \"Thank you!\"\r\n"
            "    End If\r\n";
        text += block(footer, errorschemes::kFooterOpen, errorschemes::kFooterClose);
        text += "End Sub";
      },
  });
  return text;
}

void frmInsertErrorHandlerCode::btmBegin_Click() {
  namespace engine = mInsertErrorHandlerCode;
  std::shared_ptr<vbide::VBProject> project;
  TracedProc proc(kForm, "btmBegin_Click");
  const Outcome outcome = proc.Run({
      [&] { project = errorschemes::ProjectForRun(VBInstance); },
      [&] { errorschemes::KeepActiveComponentName(VBInstance); },
      [&] {
        // The engine reads the schemes per kind from these globals, so they are set before the
        // run.
        engine::SchemeActiveX = ComActiveX.Text();
        engine::SchemeDocument = ComDocument.Text();
        engine::SchemeClass = ComClass.Text();
        engine::SchemeForm = ComForm.Text();
        engine::SchemeModule = ComModule.Text();
      },
      [&] { engine::PreviewRichTextBox = &RicPreView; },
      [&] { Hide(); },
      [&] { win::DoEvents(); },
      [&] {
        if (!project) vb::Raise(vb::err::kObjectVariableNotSet);
        // A project run takes the schemes of the kinds; a method or component run the current
        // scheme, whichever page the person left shown (typing a scope does not turn it).
        const Scope scope = ParseScopeItem(ComInsertIN.Text());
        // A project run passes an empty name so the kind schemes apply; otherwise the current
        // scheme is used.
        engine::RunInsertErrorHandlerCode(
            project->VBComponents(), scope,
            scope.kind == ScopeKind::Project ? std::string() : ComCurrentScheme.Text());
      },
      [&] { project.reset(); },
      [&] { SaveForm(); },
      [&] {
        if (mConnect == nullptr) vb::Raise(vb::err::kObjectVariableNotSet);
        mConnect->HideInsertErrorHandlerCode();
      },
      [&] { engine::PreviewRichTextBox = nullptr; },
  });
  // Abandoned means later steps did not run, so the preview pointer the engine holds is cleared
  // here.
  if (outcome == Outcome::Abandoned) {
    // The dialog may already be hidden for the run: it is closed the usual way, so that the
    // commands do not stay disabled behind a window nobody sees.
    engine::PreviewRichTextBox = nullptr;
    if (mConnect != nullptr && IsLoaded()) {
      ResumeNext([&] { mConnect->HideInsertErrorHandlerCode(); });
    }
  }
}

// Each kind choice is saved under its combo's name, so the next load preselects it.
void frmInsertErrorHandlerCode::SaveForm() {
  TracedProc proc(kForm, "SaveForm");
  proc.Run({
      [&] { gAppSettings->SaveSetting(kSection, "ComActiveX", ComActiveX.Text()); },
      [&] { gAppSettings->SaveSetting(kSection, "ComClass", ComClass.Text()); },
      [&] { gAppSettings->SaveSetting(kSection, "ComDocument", ComDocument.Text()); },
      [&] { gAppSettings->SaveSetting(kSection, "ComForm", ComForm.Text()); },
      [&] { gAppSettings->SaveSetting(kSection, "ComModule", ComModule.Text()); },
  });
}

void frmInsertErrorHandlerCode::btmEditSchtmes_Click() {
  TracedProc proc(kForm, "btmEditSchtmes_Click");
  proc.Run([&] {
    // Every step is wrapped separately, so a failure in one still lets the editor be released and
    // the lists reloaded.
    ResumeNext([&] {
      if (!mSchemeEditor) mSchemeEditor = std::make_unique<frmErrorHandlerScheme>();
    });
    ResumeNext([&] {
      mSchemeEditor->mConnect = mConnect;
      mSchemeEditor->Show(forms::vbModal, this);
    });
    ResumeNext([&] {
      // The editor loses the connect before it is unloaded and destroyed.
      mSchemeEditor->mConnect = nullptr;
      if (mSchemeEditor->IsLoaded()) forms::Unload(*mSchemeEditor);
    });
    ResumeNext([&] { mSchemeEditor.reset(); });
    ResumeNext([&] {
      if (mConnect != nullptr) mConnect->WindowsFormBrevantmar(true);
    });
    // Schemes may have been added, renamed or deleted in the editor, so the lists and the preview
    // are rebuilt.
    ResumeNext([&] { LoadParametr(); });
    ResumeNext([&] { ComCurrentScheme_Click(); });
  });
}

void frmInsertErrorHandlerCode::btmCancel_Click() {
  TracedProc proc(kForm, "btmCancel_Click");
  proc.Run([&] {
    // Without a connect the dialog cannot close itself, so the step raises.
    if (mConnect == nullptr) vb::Raise(vb::err::kObjectVariableNotSet);
    mConnect->HideInsertErrorHandlerCode();
  });
}

void frmInsertErrorHandlerCode::btmHelp_Click() {
  TracedProc proc(kForm, "btmHelp_Click");
  proc.Run([&] { mGlobals::RunHelpBrevantmar("Insert_Error_Handler_Code.htm"); });
}

}  // namespace brevanto
