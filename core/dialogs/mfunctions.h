#pragma once
// mFunctions: the numbered messages with which every dialog complains about bad input, the name
// rule set of the builders, the number check, filling a combo box from a list, transposing a
// matrix, and the colouring of a rich-text box that shows a scheme's header or footer or a
// builder's preview. The code-text helpers of the module are declared in
// core/code/mfunctions_code.h.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/forms/control.h"
#include "platform/vb/variant.h"

namespace forms {
class ComboBox;
class RichTextBox;
}  // namespace forms

namespace brevanto::mFunctions {

// The characters a name must not hold, as every caller of GetBadSymbols passes them (the
// asterisk stands in it twice).
inline constexpr std::string_view kBadSymbols = "!:\\/?*[]() @#$%^&*+-'`~|><\"";

// Colours of ViewTextRichtextbox, &H00BBGGRR.
inline constexpr int32_t kCommentColor = 0x008000;
inline constexpr int32_t kTagColor = 0x808080;
inline constexpr int32_t kPlaceholderColor = 0xFF0000;

// The messages of a name the project, a list or a form has already.
inline constexpr int32_t kMessageComponentExists = 8;  // the component
inline constexpr int32_t kMessageRepeatedName = 12;    // the name given twice
inline constexpr int32_t kMessageControlName = 19;     // the control's name
// The messages of what the IDE refuses in a name or a line of code.
inline constexpr int32_t kMessageReservedWord = 20;     // the name, the field
inline constexpr int32_t kMessageNameTooLong = 21;      // the field, the most characters
inline constexpr int32_t kMessageLineTooLong = 22;      // the field, the line's characters
inline constexpr int32_t kMessageMemberExists = 23;     // the member, the component
inline constexpr int32_t kMessageOutsideCodePage = 24;  // the field, the characters, the page
// The longest name the IDE takes for a procedure, variable or member, and for a module.
inline constexpr int32_t kMaxNameLength = 255;
inline constexpr int32_t kMaxComponentNameLength = 40;

// The text of numbered message `number` with its placeholders "AdditionalInformation1" to
// "AdditionalInformation3" replaced by the subjects, in that order; "" for a number outside 1
// to 24.
std::string BreakMessage(int32_t number, const std::string& s1, const std::string& s2,
                         const std::string& s3);
// Shows the numbered message in a message box with an OK button and the exclamation icon,
// titled "Brevanto".
void myBreak(int32_t number, const std::string& s1, const std::string& s2, const std::string& s3);

// True when the text holds at least one of the forbidden characters.
bool GetBadSymbols(const vb::Variant& text, std::string_view forbidden);

// The name rule set for one field: 2 when its first character is a digit, 4 when it is
// required and empty, 3 when it holds a forbidden character; 0 when it passes. An optional
// field that is empty passes without the character test.
int32_t NameRuleMessage(const std::string& text, bool required);
// Applies the rule set to a field: on the first broken rule the field gets the focus, the
// message is shown with `label` as its first subject, and the answer is false.
bool CheckNameField(forms::Control& field, const std::string& text, const std::string& label,
                    bool required);

// The characters of the text that the code page the modules are saved in cannot hold, each
// once, in the order they stand; empty when it holds them all.
std::string OutsideCodePage(std::string_view text);
// What the IDE refuses in a name that the rule set lets pass: a reserved word (20), more than
// `maxLength` characters (21, the limit in `detail`), characters the modules' code page cannot
// hold (24, those characters in `detail`); 0 when it passes.
int32_t IdeNameMessage(const std::string& text, int32_t maxLength, std::string& detail);
// Applies it to a field as CheckNameField applies the rule set.
bool CheckIdeName(forms::Control& field, const std::string& text, const std::string& label,
                  int32_t maxLength);
// A text that goes into the code whole (a description, a value): message 24 when the code page
// cannot hold it, the field (when there is one) getting the focus.
bool CheckCodePage(forms::Control* field, const std::string& text, const std::string& label);

// An empty value, the empty text or a number passes; anything else shows message 1 and gives
// false.
bool ControlDigit(const vb::Variant& value);

// Fills the combo box with the elements of an array (or with a single value that is not empty)
// and selects the entry equal to `select` without regard to case, else the first entry when no
// `select` is given.
void AddListInCombobox(forms::ComboBox& combo, const vb::Variant& list,
                       const std::optional<vb::Variant>& select = std::nullopt);
// The texts as such a list, from 0.
vb::Variant ListOf(std::initializer_list<const char*> items);
// A text of names joined by "|" as such a list.
vb::Variant SplitList(const std::string& joined);

// The two-dimensional array with its indexes swapped, each range keeping its bounds; Empty when
// the value is not an array.
vb::Variant TransMatrix(const vb::Variant& matrix);

// Sets the box's text in black and colours comments green, "<...>" grey and "{...}" blue; the
// caret stays where it was.
void ViewTextRichtextbox(forms::RichTextBox& box, const std::string& text);
// Colours every span from the start mark through the first character of the next end mark.
void PicoutStartEnd(forms::RichTextBox& box, const std::string& startMark,
                    const std::string& endMark, int32_t color);

}  // namespace brevanto::mFunctions
