#pragma once
// A project run formats its components one after the other, letting pending messages run after
// each, and a person may edit the code or the settings in between. The formatting itself needs
// nothing of the IDE once the lines are read, so the run reads a window of the components that
// come next, formats them side by side on the processor threads, and then takes each result
// only when its component's turn comes and its lines and the settings are still those it was
// made from; otherwise the component is formatted in its turn as before. The result is the
// text the run would have made one component at a time.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formatter/text_formatter.h"

namespace vbide {
class CodeModule;
class VBComponent;
}  // namespace vbide

namespace brevanto {

// A formatted text, with the marker state the formatting left.
struct FormattedText {
  std::string text;
  bool markerFound = false;
  int32_t markerBlankLines = 0;
};

class FormatAhead {
 public:
  // `components` in the order the run hands them over.
  explicit FormatAhead(std::vector<std::shared_ptr<vbide::VBComponent>> components);

  // The text `formatter` makes of `code`, the lines the run read from `module` after its
  // declarations, when it was made ahead from those very lines with the same settings; nothing
  // otherwise. A component not yet read ahead starts the next window, formatted with
  // `formatter`. Each result is handed out once.
  std::optional<FormattedText> Take(const vbide::CodeModule& module, std::string_view code,
                                    const TextFormatter& formatter);

 private:
  struct Ahead {
    std::shared_ptr<vbide::CodeModule> module;
    std::string code;  // the lines after the declarations, as read ahead
    FormattedText formatted;
    bool ready = false;   // formatted without an error
    bool inHand = false;  // the component whose turn it is, formatted from the lines it read
  };

  // Reads the components that come next, up to a window's worth of code, and formats them.
  // The first of them is the component in hand, if its lines are `inHandCode`.
  void FormatNextWindow(const TextFormatter& formatter, const vbide::CodeModule& inHand,
                        std::string_view inHandCode);
  Ahead* Find(const vbide::CodeModule& module);

  std::vector<std::shared_ptr<vbide::VBComponent>> mComponents;
  size_t mNext = 0;  // the first component not read ahead
  std::vector<Ahead> mWindow;
  std::optional<TextFormatter> mFormatter;  // the settings the window was formatted with
};

}  // namespace brevanto
