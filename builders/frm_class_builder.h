#pragma once
// frmClassBuilder: writes a collection class over a base class (a private Collection with Add,
// Remove, Item, an optional Exists, Count, Clear and NewEnum) into a new class module of the
// active project, and adds an empty class module for the base class when the project has none.

#include <string>

#include "builders/builder_dialog.h"
#include "platform/forms/controls.h"
#include "platform/forms/richtextbox.h"

namespace brevanto {

class frmClassBuilder : public builders::CodeBuilder {
 public:
  frmClassBuilder();
  ~frmClassBuilder() override;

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

 private:
  void Loading(TracedProc& proc) override;
  // CheckField's checks, in the dialog's order.
  Flow Checking(TracedProc& proc) override;
  Flow Accepting(TracedProc& proc) override;
  void ShowPreview() override;
  void LoadParametr();
  void ComBaseClass_Click_Change(const char* procName);
  void ViewRTF();

  // Adds the class module `name` with `text`; the IDE's own "Option Explicit" in it gives way to
  // the one the text brings. False when the IDE failed a step and nothing was added.
  bool AddClassModule(const std::string& name, const std::string& text);
  // Takes the component of the active project away again; failures are passed over.
  void RemoveComponent(const std::string& name);
};

}  // namespace brevanto
