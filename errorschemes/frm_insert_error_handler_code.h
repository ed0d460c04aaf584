#pragma once
// frmInsertErrorHandlerCode: the dialog from which error-handler code is inserted into the
// procedure at the caret, the current component or the whole project. It gathers the scope and
// the schemes (one for a procedure or component, one per kind of component for a project),
// previews the current scheme on a sample procedure, opens the scheme editor, starts the run and
// keeps the per-kind choices.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/richtextbox.h"

namespace vbide {
class VBE;
}

namespace brevanto {

class IConnect;
class CFormRestore;
class frmErrorHandlerScheme;

class frmInsertErrorHandlerCode : public forms::Form {
 public:
  frmInsertErrorHandlerCode();
  ~frmInsertErrorHandlerCode() override;

  vbide::VBE* VBInstance = nullptr;
  IConnect* mConnect = nullptr;

  forms::C1Elastic C1EAll{this, "C1EAll"};
  forms::ComboBox ComInsertIN{&C1EAll, "ComInsertIN"};
  forms::C1Tab C1TTab1Tab2{&C1EAll, "C1TTab1Tab2"};
  forms::C1Elastic C1ESummary{&C1TTab1Tab2, "C1ESummary"};
  forms::Label lblDefaultScheme{&C1ESummary, "lblDefaultScheme"};
  forms::ComboBox ComForm{&C1ESummary, "ComForm"};
  forms::ComboBox ComModule{&C1ESummary, "ComModule"};
  forms::ComboBox ComClass{&C1ESummary, "ComClass"};
  forms::ComboBox ComDocument{&C1ESummary, "ComDocument"};
  forms::ComboBox ComActiveX{&C1ESummary, "ComActiveX"};
  forms::C1Elastic C1EModule{&C1TTab1Tab2, "C1EModule"};
  forms::ComboBox ComCurrentScheme{&C1EModule, "ComCurrentScheme"};
  forms::RichTextBox RicPreView{&C1EModule, "RicPreView"};
  forms::C1Elastic C1EButtons{&C1EAll, "C1EButtons"};
  forms::ButtonPlus btmBegin{&C1EButtons, "btmBegin"};
  forms::ButtonPlus btmCancel{&C1EButtons, "btmCancel"};
  forms::ButtonPlus btmEditSchtmes{&C1EButtons, "btmEditSchtmes"};
  forms::ButtonPlus btmHelp{&C1EButtons, "btmHelp"};

  // The preview text of a scheme: a sample procedure with the scheme's header and footer.
  std::string GeneratorText(const std::string& schemeName);

 private:
  void Form_Load();
  void Form_Unload(int16_t& Cancel);
  void LoadParametr();
  void ComInsertIN_Click();
  void ComCurrentScheme_Click();
  void btmBegin_Click();
  void SaveForm();
  void btmEditSchtmes_Click();
  void btmCancel_Click();
  void btmHelp_Click();

  std::unique_ptr<CFormRestore> mRestore;
  std::unique_ptr<frmErrorHandlerScheme> mSchemeEditor;
};

}  // namespace brevanto
