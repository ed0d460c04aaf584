#pragma once
// The code of the IDE's components as the checks put it in and read it back: a component added
// to a project with its code, a control placed on its designer, its code as the code window
// shows it, whole or in lines, and the caret of its code pane. A fixture whose checks work on code
// derives from it.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/vb/strings.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/code_pane.h"
#include "platform/vbide/component.h"
#include "platform/vbide/designer.h"
#include "platform/vbide/project.h"

namespace brevanto::testing {

class ComponentCode {
 protected:
  // A new component of the project, named as given, with the code given (lines joined by CR LF).
  static std::shared_ptr<vbide::VBComponent> AddComponent(vbide::VBProject& project, int32_t type,
                                                          const std::string& name,
                                                          const std::string& code = "") {
    auto component = project.VBComponents().Add(type);
    component->SetName(name);
    if (!code.empty()) component->CodeModule()->InsertLines(1, code);
    return component;
  }

  // A control of the class placed on the component's designer, as the toolbox places it, then
  // named in the Properties window.
  static std::shared_ptr<vbide::VBControl> PlaceControl(
      const std::shared_ptr<vbide::VBComponent>& component, const std::string& progId,
      const std::string& name) {
    auto control = component->Designer()->VBControls().Add(progId);
    control->Properties().Item("Name").SetValue(name);
    return control;
  }

  // The component's code as its code window shows it.
  static std::string Code(const std::shared_ptr<vbide::VBComponent>& component) {
    auto module = component->CodeModule();
    return module->Lines(1, module->CountOfLines());
  }
  static std::vector<std::string> CodeLines(const std::shared_ptr<vbide::VBComponent>& component) {
    return vb::Split(Code(component), "\r\n");
  }

  // The caret of the component's code pane: line and column.
  static std::pair<int32_t, int32_t> Caret(const std::shared_ptr<vbide::VBComponent>& component) {
    int32_t line = 0, column = 0, endLine = 0, endColumn = 0;
    component->CodeModule()->CodePane()->GetSelection(line, column, endLine, endColumn);
    return {line, column};
  }
};

}  // namespace brevanto::testing
