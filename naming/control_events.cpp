#include "naming/control_events.h"

#include <fmt/format.h>

#include "core/connect_interface.h"
#include "core/errors/traced.h"
#include "naming/control_name.h"
#include "naming/frm_add_control.h"
#include "naming/frm_control_name.h"
#include "naming/new_name_check.h"
#include "platform/forms/msgbox.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/vbide/component.h"
#include "platform/vbide/designer.h"
#include "storage/sql_types.h"

namespace brevanto::naming {

namespace {

// Shows a modal dialog and releases it once it is closed, however it was closed.
template <class Dialog>
void ShowAndRelease(std::unique_ptr<Dialog>& dialog) {
  struct Release {
    std::unique_ptr<Dialog>& dialog;
    ~Release() {
      if (!dialog) return;
      ResumeNext([&] {
        if (dialog->IsLoaded()) forms::Unload(*dialog);
      });
      dialog.reset();
    }
  } release{dialog};
  dialog->Show(forms::vbModal);
}

// The control keeps a refused name when the IDE does not take its old one back (a name it reads
// from a file but refuses to give, as ME).
constexpr const char* kOldNameRefused =
    "The control keeps the name \"{}\": the IDE does not give it its old name \"{}\" back, "
    "which the code still uses. Give it another name in the Properties window.";

// A refused name goes: the control takes its old name back, while the flag keeps the IDE's
// notification of it from asking anything. Of an array the element renamed goes back, the one of
// the index given (-1 outside an array): the others of the new name may be elements of the array
// it joined.
void TakeOldNameBack(const vbide::VBComponent* form, const std::string& oldName,
                     const std::string& newName, int32_t index) {
  auto designer = form ? form->Designer() : nullptr;
  if (!designer) return;
  for (const auto& control : designer->VBControls()) {
    if (!vb::EqualsNoCase(control->Name(), newName) || control->Index() != index) continue;
    if (!ResumeNext([&] { control->Properties().Item("Name").SetValue(oldName); }))
      forms::MsgBox(fmt::format(kOldNameRefused, newName, oldName),
                    forms::vbOKOnly + forms::vbExclamation, "Brevanto");
    return;
  }
}

}  // namespace

std::shared_ptr<vbide::VBComponent> HoldingComponent(const vbide::VBControl& control) {
  const vbide::VBForm* designer = control.Designer();
  return designer ? designer->Parent() : nullptr;
}

void ItemAdded(IConnect& connect, std::unique_ptr<frmAddControl>& dialog,
               const std::shared_ptr<vbide::VBControl>& control) {
  std::string className;
  bool accepted = false;
  auto proc = TracedProc::Reporting(kItemAdded);
  proc.Run({
      [&] { return connect.WindowsFormBrevantmar() ? Flow::Exit : Flow::Next; },
      [&] { connect.WindowsFormBrevantmar(true); },
      [&] { className = control->ClassName(); },
      [&] {
        connect.ItemAddedTag("");
        for (vbide::Property& property : control->Properties()) {
          const std::string name = property.Name();
          if (vb::EqualsNoCase(name, "Caption") || vb::EqualsNoCase(name, "Text"))
            connect.ItemAddedTag(name);
        }
      },
      [&] {
        connect.ItemAddedText("");
        connect.ItemAddedText(control->Properties().Item("Name").Value().ToString());
      },
      [&] {
        // Cleared first: a personal database that cannot be read must not leave the prefix of
        // the control named before.
        connect.ItemAddedName("");
        CSQLControlType controlTypes;
        connect.ItemAddedName(controlTypes.GetPrefixControl(vb::Variant(className)));
      },
      [&] {
        if (connect.ItemAddedName().empty()) connect.ItemAddedName(vb::Left(className, 3));
      },
      [&] {
        if (!dialog) dialog = std::make_unique<frmAddControl>();
        dialog->VBInstance = connect.VBInstance();
        dialog->mConnect = &connect;
        auto component = HoldingComponent(*control);
        dialog->NameCodeModule(component ? component->Name() : std::string());
        dialog->Designer(component ? component->Designer() : nullptr);
      },
      [&] {
        if (!dialog) vb::Raise(vb::err::kObjectVariableNotSet);
        dialog->txtName.SetText(connect.ItemAddedName());
        const std::string tag = connect.ItemAddedTag();
        if (!tag.empty()) {
          dialog->txtText.SetEnabled(true);
          dialog->txtText.SetTag(tag);
          dialog->txtText.SetText(connect.ItemAddedText());
        } else {
          dialog->txtText.SetEnabled(false);
        }
      },
      [&] {
        // Only OK answers 1: a dialog closed from its frame is a Cancel, whatever the last
        // showing answered.
        connect.ReturnOkCancel(kReturnCancel);
        if (!dialog) vb::Raise(vb::err::kObjectVariableNotSet);
        ShowAndRelease(dialog);
      },
      [&] {
        accepted = connect.ReturnOkCancel() == kReturnOk;
        // Written while the flag is still set, so that the IDE's rename notification does not
        // ask to rename code that does not exist yet.
        if (accepted) control->Properties().Item("Name").SetValue(connect.ItemAddedName());
      },
      [&] {
        const std::string tag = connect.ItemAddedTag();
        if (accepted && !tag.empty())
          control->Properties().Item(tag).SetValue(connect.ItemAddedText());
      },
      [&] { connect.WindowsFormBrevantmar(false); },
      [&] {
        if (accepted) connect.RefreshTreeExplorer(true);
      },
  });
}

void ItemRenamed(IConnect& connect, std::unique_ptr<frmControlName>& dialog,
                 const std::shared_ptr<vbide::VBControl>& control, const std::string& oldName) {
  std::string newName;
  int32_t index = -1;
  std::shared_ptr<vbide::VBComponent> component;
  auto proc = TracedProc::Reporting(kItemRenamed);
  proc.Run({
      [&] { newName = control->Properties().Item("Name").Value().ToString(); },
      [&] { index = control->Index(); },
      [&] { component = HoldingComponent(*control); },
      [&] {
        ShowControlName(connect, dialog, oldName, newName,
                        component ? component->Name() : std::string(), component, index);
      },
  });
}

void ShowControlName(IConnect& connect, std::unique_ptr<frmControlName>& dialog,
                     const std::string& oldName, const std::string& newName,
                     const std::string& nameComponent,
                     const std::shared_ptr<vbide::VBComponent>& component, int32_t index) {
  TracedProc proc("Connect", "ShowControlName");
  proc.Run({
      [&] { return connect.WindowsFormBrevantmar() ? Flow::Exit : Flow::Next; },
      [&] {
        ResumeNext([&] { connect.WindowsFormBrevantmar(true); });
        // A name the code cannot take is refused before anything changes; the question is not
        // asked.
        std::shared_ptr<vbide::VBComponent> form;
        bool refused = false;
        ResumeNext([&] {
          form = frmControlName::RenamedOn(connect.VBInstance(), nameComponent, newName, component);
          refused = !mControlName::CheckNewName(form.get(), oldName, newName);
        });
        if (refused) {
          ResumeNext([&] { TakeOldNameBack(form.get(), oldName, newName, index); });
          ResumeNext([&] { connect.WindowsFormBrevantmar(false); });
          ResumeNext([&] { connect.RefreshTreeExplorer(true); });
          return;
        }
        ResumeNext([&] {
          if (!dialog) dialog = std::make_unique<frmControlName>();
          dialog->VBInstance = connect.VBInstance();
          dialog->mConnect = &connect;
        });
        if (dialog) {
          ResumeNext([&] { dialog->lblOldName.SetCaption(oldName); });
          ResumeNext([&] { dialog->lblNewName.SetCaption(newName); });
          ResumeNext([&] { dialog->NameComponent(nameComponent); });
          ResumeNext([&] { dialog->Component(component); });
          // Other elements of a control array keep their code: the question says so, of the
          // form the check read.
          ResumeNext([&] {
            dialog->lblText.SetCaption(mControlName::RenameQuestion(form.get(), oldName, newName));
          });
        }
        ResumeNext([&] {
          if (dialog) ShowAndRelease(dialog);
        });
        ResumeNext([&] { connect.WindowsFormBrevantmar(false); });
        ResumeNext([&] { connect.RefreshTreeExplorer(true); });
      },
  });
}

}  // namespace brevanto::naming
