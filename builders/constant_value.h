#pragma once
// The values the builders write where VB wants a constant expression: an Enum member's value and
// an Optional argument's default. VB compiles such a value only when it is literals, constants
// and operators (Is none of them), well formed, and of a kind its type can take, a number alone
// within what its type holds: a value that is not is refused before it is written. A value of
// several terms is not worked out, so the range of what it comes to is left to VB.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace forms {
class Control;
class ListBox;
}  // namespace forms

namespace vbide {
class CodeModule;
class VBE;
}  // namespace vbide

namespace brevanto::builders {

// Whether a name the value uses stands for a constant where the value is written.
using KnowsConstant = std::function<bool(std::string_view name)>;

// What keeps `value` from being a constant expression that VB takes for a value of `type` (the
// type's name as the builders' lists give it: "Long", "String", "(None)" ...), said so that it
// follows a colon ("a value is missing after \"+\""); empty when nothing does. Each name the value
// uses is asked of `knows`.
std::string ConstantProblem(std::string_view value, std::string_view type,
                            const KnowsConstant& knows);

// The constants a value written into the module can name: the module's own constants and Enum
// members, those the whole project sees, and those of the VB and VBA libraries (vbCrLf, vbRed,
// vbKeyReturn ...: each by its name, so that one the libraries lack, vbFoo, is no constant).
KnowsConstant ConstantsOf(vbide::VBE& vbe, const vbide::CodeModule* module);

// Refuses a value that is no such constant, the person told what is wrong with it and the
// field getting the focus; false, and nothing shown, when it is one. `label` names the field.
bool RefuseConstant(forms::Control& field, const std::string& value, const std::string& type,
                    const std::string& label, const KnowsConstant& knows);

// The value of a number alone, after its signs ("-&H7FFF", "2147483647"), as VB reads it; none
// for any other value (an expression, a name) or one that is no number VB reads.
std::optional<double> NumberValue(std::string_view value);

// Refuses the first member of an Enum without a value of its own (an empty one) whose value, one
// more than the member above it (0 for the first), is past what a Long holds: its entry of the
// list selected, the person told the value it would take. A member whose value is worked out from
// names or operators leaves those after it to VB. False, and nothing shown, when none is past.
bool RefuseEnumValues(forms::ListBox& list, const std::vector<std::string>& names,
                      const std::vector<std::string>& values);

// The same for the value of the list's entry at `index` (an enum member's, an argument's
// default), the entry selected when it is refused.
bool RefuseListedConstant(forms::ListBox& list, int32_t index, const std::string& value,
                          const std::string& type, const KnowsConstant& knows);

}  // namespace brevanto::builders
