#pragma once
// frmControlName: asks whether the code of a form should follow the new name of one of its
// controls; "Yes" rewrites the code module of the designer that holds the control.

#include <memory>
#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace vbide {
class VBE;
class VBComponent;
class CodeModule;
}  // namespace vbide

namespace brevanto {

class IConnect;
class CFormRestore;

class frmControlName : public forms::Form {
 public:
  frmControlName();
  ~frmControlName() override;

  vbide::VBE* VBInstance = nullptr;
  IConnect* mConnect = nullptr;

  // The name of the component whose designer holds the control.
  const std::string& NameComponent() const { return mNameComponent; }
  void NameComponent(const std::string& value) { mNameComponent = value; }
  // That component itself. Without it the component is looked up by name in the active project,
  // and taken only when its designer holds a control of the new name.
  void Component(const std::shared_ptr<vbide::VBComponent>& component) { mComponent = component; }

  // The component whose code follows the rename, read as above: `component` when there is one,
  // else the active project's component `nameComponent` when its designer holds a control of
  // the new name; none when neither is there.
  static std::shared_ptr<vbide::VBComponent> RenamedOn(
      vbide::VBE* vbe, const std::string& nameComponent, const std::string& newName,
      const std::shared_ptr<vbide::VBComponent>& component);

  forms::C1Elastic C1EAll{this, "C1EAll"};
  forms::Label lblOldName{&C1EAll, "lblOldName"};
  forms::Label lblNewName{&C1EAll, "lblNewName"};
  forms::Label lblText{&C1EAll, "lblText"};
  forms::ButtonPlus btmYes{&C1EAll, "btmYes"};
  forms::ButtonPlus btmNo{&C1EAll, "btmNo"};

  // The two names under their field labels and the question; the reply is the button pressed.
  std::string MessageText() const override;
  std::string MessageReply() const override { return mReply; }

 private:
  void Form_Load();
  void Form_Unload(int16_t& Cancel);
  void btmYes_Click();
  void btmNo_Click();

  std::shared_ptr<vbide::CodeModule> OwnModule() const;

  std::string mNameComponent;
  std::string mReply;
  std::weak_ptr<vbide::VBComponent> mComponent;
  std::unique_ptr<CFormRestore> mFormRestore;
};

}  // namespace brevanto
