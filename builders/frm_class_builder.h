#pragma once
// frmClassBuilder: writes a collection class over a base class (a private Collection with Add,
// Remove, Item, an optional Exists, Count, Clear and NewEnum) into a new class module of the
// active project, and adds an empty class module for the base class when the project has none.

#include <memory>
#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/richtextbox.h"

namespace vbide {
class VBE;
}

namespace brevanto {

class CFontRestore;
class CFormRestore;
class IConnect;

class frmClassBuilder : public forms::Form {
 public:
  frmClassBuilder();
  ~frmClassBuilder() override;

  // Handed over by the Show procedure before the dialog is shown.
  vbide::VBE* VBInstance = nullptr;
  IConnect* mConnect = nullptr;

  forms::RichTextBox RicViewClassBuilder{this, "RicViewClassBuilder"};
  forms::C1Elastic C1EAll{this, "C1EAll"};
  forms::ComboBox ComBaseClass{&C1EAll, "ComBaseClass"};
  forms::TextBox txtCollectionClassName{&C1EAll, "txtCollectionClassName"};
  forms::CheckBox chkImplementsPublic{&C1EAll, "chkImplementsPublic"};
  forms::TextBox txtDescription{&C1EAll, "txtDescription"};
  forms::CheckBox chkHeader{&C1EAll, "chkHeader"};
  forms::ButtonPlus btmOK{&C1EAll, "btmOK"};
  forms::ButtonPlus btmCancel{&C1EAll, "btmCancel"};
  forms::ButtonPlus btmHelp{&C1EAll, "btmHelp"};

  // The whole class module from the current inputs.
  std::string GeneratorTextClass();
  // Validation in the dialog's order; true when every check passes.
  bool CheckField();

 private:
  void Form_Load();
  void Form_Unload(int16_t& Cancel);
  void LoadParametr();
  void ComBaseClass_Click_Change(const char* procName);
  void ViewRTF();

  void btmOK_Click();
  void btmCancel_Click();
  void btmHelp_Click();

  // Adds the class module `name` with `text`; the IDE's own "Option Explicit" in it gives way to
  // the one the text brings. False when the IDE failed a step and nothing was added.
  bool AddClassModule(const std::string& name, const std::string& text);
  // Takes the component of the active project away again; failures are passed over.
  void RemoveComponent(const std::string& name);

  std::unique_ptr<CFormRestore> mFormRestore;
  std::unique_ptr<CFontRestore> mFontRestore;
};

}  // namespace brevanto
