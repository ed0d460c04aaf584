/*
 * Holds input checks and small helpers for the tool windows. Numbered messages have up to three
 * placeholders filled in and are shown in an exclamation box through myBreak. Rules for names
 * typed into fields cover a leading digit, forbidden symbols, reserved words, length, and
 * characters the module code page cannot hold. The Check functions return true when the text
 * passes; otherwise they focus the field and show the matching message. There are also helpers
 * that fill combo boxes from variants and colour marked spans in a rich text box, and most
 * procedures run their steps through TracedProc under the module name.
 */
#include "core/dialogs/mfunctions.h"

#include <array>
#include <string>
#include <vector>

#include "core/errors/traced.h"
#include "platform/forms/controls.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/richtextbox.h"
#include "platform/vb/code_reader.h"
#include "platform/vb/codepage.h"
#include "platform/vb/error.h"
#include "platform/vb/numbers.h"
#include "platform/vb/strings.h"
#include "platform/vb/text.h"

namespace brevanto::mFunctions {

namespace {

constexpr const char* kModule = "mFunctions";

// The messages, by number from 1.
constexpr std::array<const char*, 24> kMessages = {
    "The meaning can not be a number",
    "Number can not be the first symbol in the name, field: \"AdditionalInformation1\"",
    "Impossible symbols in the field: \"AdditionalInformation1\"  \"AdditionalInformation2\"",
    "It is required to fill in the filed: \"AdditionalInformation1\"",
    "It is not possible to increase the quantity of Arguments,\r\ni.e.in "
    "\"AdditionalInformation1\" in the field: in \"AdditionalInformation2\" meaning = "
    "\"AdditionalInformation3\"",
    "Argument must have the meaning \"AdditionalInformation1\"",
    "The meaning \"ParamArray\" must be the last in the list of parameters",
    "The \"AdditionalInformation1\" component already exits in this project.",
    "It is necessary to have at least one meaning for  Enum parameter",
    "The meaning must be >= 0",
    "The name of the record must not be empty",
    "Duplicating the names in the table. Name \"AdditionalInformation1\"",
    "Form: \"AdditionalInformation1\" is created not in the VBA format",
    "It is necessary to choose the node to add objects",
    "File with the name: \"AdditionalInformation1\" is already opened, choose another file",
    "It is not possible to close Data Base: \"AdditionalInformation1\"",
    "Form: \"AdditionalInformation1\" is created not in the VB format",
    "Form: \"AdditionalInformation1\" is created not in the MDI format",
    "The name of the control: \"AdditionalInformation1\" is already in use on the form",
    "\"AdditionalInformation1\" is a reserved word of Visual Basic and can not be a name, "
    "field: \"AdditionalInformation2\". Choose another name.",
    "The name in the field: \"AdditionalInformation1\" is longer than AdditionalInformation2 "
    "characters. Shorten it.",
    "A line of the code would be AdditionalInformation2 characters long, more than the 1023 "
    "that the IDE reads. Shorten the field: \"AdditionalInformation1\".",
    "The \"AdditionalInformation1\" member already exists in the \"AdditionalInformation2\" "
    "component. Choose another name.",
    "The characters \"AdditionalInformation2\" of the field: \"AdditionalInformation1\" can not "
    "be written in the code page of the modules (AdditionalInformation3). Use other characters.",
};

// Walks the text one UTF-8 code point at a time, with Next advancing pos, and stops at the first
// match.
bool HasCodePoint(std::string_view text, char32_t wanted) {
  size_t pos = 0;
  while (pos < text.size())
    if (vb::utf8::Next(text, pos) == wanted) return true;
  return false;
}

}  // namespace

// Numbers outside 1 to 24, such as 0 or 25, give an empty text.
std::string BreakMessage(int32_t number, const std::string& s1, const std::string& s2,
                         const std::string& s3) {
  if (number < 1 || number > static_cast<int32_t>(kMessages.size())) return {};
  std::string text = kMessages[static_cast<size_t>(number - 1)];
  // Each replacement runs over the result of the one before, so a subject that itself holds a
  // later placeholder is replaced again.
  text = vb::Replace(text, "AdditionalInformation1", s1);
  text = vb::Replace(text, "AdditionalInformation2", s2);
  text = vb::Replace(text, "AdditionalInformation3", s3);
  return text;
}

// The text is built in its own step before the message box shows it with an OK button and the
// exclamation icon.
void myBreak(int32_t number, const std::string& s1, const std::string& s2, const std::string& s3) {
  std::string text;
  TracedProc(kModule, "myBreak")
      .Run({
          [&] { text = BreakMessage(number, s1, s2, s3); },
          [&] { forms::MsgBox(text, forms::vbOKOnly + forms::vbExclamation, "Brevanto"); },
      });
}

// Each code point of the value's text is looked up among the forbidden ones. The first hit sets
// found and leaves the loop, and an empty value finds nothing.
bool GetBadSymbols(const vb::Variant& text, std::string_view forbidden) {
  bool found = false;
  TracedProc(kModule, "GetBadSymbols").Run([&] {
    const std::string value = text.ToString();
    size_t pos = 0;
    while (pos < value.size()) {
      if (HasCodePoint(forbidden, vb::utf8::Next(value, pos))) {
        found = true;
        return;
      }
    }
  });
  return found;
}

// A leading digit is checked first, so "9a$" gives 2 and not 3. An empty text gives 4 only when
// the field is required, otherwise 0.
int32_t NameRuleMessage(const std::string& text, bool required) {
  if (!text.empty() && vb::IsNumeric(vb::Left(text, 1))) return 2;
  if (text.empty()) return required ? 4 : 0;
  if (GetBadSymbols(vb::Variant(text), kBadSymbols)) return 3;
  return 0;
}

// The field gets the focus before the box appears, so after the box is closed the person is back
// in the field to correct it.
bool CheckNameField(forms::Control& field, const std::string& text, const std::string& label,
                    bool required) {
  const int32_t message = NameRuleMessage(text, required);
  if (message == 0) return true;
  field.SetFocus();
  myBreak(message, label, "", "");
  return false;
}

// Pure ASCII returns at once. Otherwise, each non-ASCII character that the usable default code
// page cannot hold is collected once, in the order it first appears, as its original UTF-8 bytes.
std::string OutsideCodePage(std::string_view text) {
  std::string outside;
  if (vb::utf8::IsAscii(text)) return outside;
  const vb::CodePage page = vb::UsableCodePage(vb::DefaultCodePage());
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t from = pos;
    const char32_t c = vb::utf8::Next(text, pos);
    if (c < 0x80 || vb::CharToAnsi(c, page)) continue;
    const std::string_view character = text.substr(from, pos - from);
    if (outside.find(character) == std::string::npos) outside.append(character);
  }
  return outside;
}

namespace {
// Describes the module code page in the message as "code page " followed by its number.
std::string CodePageName() {
  return "code page " +
         std::to_string(static_cast<int32_t>(vb::UsableCodePage(vb::DefaultCodePage())));
}
}  // namespace

// The rules run in a fixed order: reserved word, then length, then code page. detail holds the
// limit as text, or the characters that do not convert, or nothing.
int32_t IdeNameMessage(const std::string& text, int32_t maxLength, std::string& detail) {
  detail.clear();
  if (vb::code::IsReservedWord(text)) return kMessageReservedWord;
  if (vb::Len(text) > maxLength) {
    detail = std::to_string(maxLength);
    return kMessageNameTooLong;
  }
  detail = OutsideCodePage(text);
  return detail.empty() ? 0 : kMessageOutsideCodePage;
}

// Each message gets its arguments in the order of its placeholders. For a reserved word that is
// the name and then the label; for length, the label and then the limit; for the code page, the
// label, the characters and the page name.
bool CheckIdeName(forms::Control& field, const std::string& text, const std::string& label,
                  int32_t maxLength) {
  std::string detail;
  const int32_t message = IdeNameMessage(text, maxLength, detail);
  if (message == 0) return true;
  field.SetFocus();
  if (message == kMessageReservedWord) {
    myBreak(message, text, label, "");
  } else if (message == kMessageNameTooLong) {
    myBreak(message, label, detail, "");
  } else {
    myBreak(message, label, detail, CodePageName());
  }
  return false;
}

// The field may be null; the message is then shown without moving the focus.
bool CheckCodePage(forms::Control* field, const std::string& text, const std::string& label) {
  const std::string outside = OutsideCodePage(text);
  if (outside.empty()) return true;
  if (field != nullptr) field->SetFocus();
  myBreak(kMessageOutsideCodePage, label, outside, CodePageName());
  return false;
}

// Empty values and "" pass. Strings must be numeric to the runtime. Flow::Exit skips the second
// step, so message 1 appears only when the value fails.
bool ControlDigit(const vb::Variant& value) {
  bool passed = false;
  TracedProc(kModule, "ControlDigit")
      .Run({
          [&] {
            if (value.IsEmpty() || (value.IsString() && value.GetString().empty())) {
              passed = true;
            } else if (value.IsString()) {
              passed = vb::IsNumeric(value.GetString());
            } else {
              // Numbers and Booleans are numeric to the runtime; Null, dates and arrays are not.
              passed = value.IsNumber() || value.Type() == vb::VarType::Boolean;
            }
            if (passed) return Flow::Exit;
            return Flow::Next;
          },
          [&] { myBreak(1, "", "", ""); },
      });
  return passed;
}

// Steps: the box is cleared; a single value that is not an array becomes the one selected item.
// Array items are then added in order, remembering the index of the first item that matches select
// without regard to case. The last step selects that match, or the first item when no select was
// given. A select that matches nothing leaves nothing selected.
void AddListInCombobox(forms::ComboBox& combo, const vb::Variant& list,
                       const std::optional<vb::Variant>& select) {
  int32_t matched = -1;
  TracedProc proc(kModule, "AddListInCombobox");
  proc.Run({
      [&] { combo.Clear(); },
      [&] {
        if (list.IsArray()) return Flow::Next;
        // Null has no text: the box stays empty.
        if (!list.IsNull() && !list.ToString().empty()) {
          combo.AddItem(list.ToString());
          combo.SetListIndex(0);
        }
        return Flow::Exit;
      },
      [&] {
        const vb::Array& items = list.GetArray();
        const std::string wanted = select ? select->ToString() : std::string();
        for (int32_t i = items.LBound(); i <= items.UBound(); ++i) {
          // Each item is added in its own traced step. NewIndex is the index the box gave the item
          // just added, which is the one matched keeps.
          proc.Do([&] {
            combo.AddItem(items(i).ToString());
            if (select && matched < 0 && vb::EqualsNoCase(items(i).ToString(), wanted))
              matched = combo.NewIndex();
          });
        }
      },
      [&] {
        if (!select) {
          if (combo.ListCount() > 0) combo.SetListIndex(0);
        } else if (matched >= 0) {
          combo.SetListIndex(matched);
        }
      },
  });
}

// Builds an array from 0 to count - 1, so an empty list gives the bounds 0 to -1.
vb::Variant ListOf(std::initializer_list<const char*> items) {
  vb::Array list(0, static_cast<int32_t>(items.size()) - 1);
  int32_t i = 0;
  for (const char* item : items) list(i++) = vb::Variant(item);
  return vb::Variant(std::move(list));
}

// Each bar-separated part becomes one element, counted from 0.
vb::Variant SplitList(const std::string& joined) {
  const std::vector<std::string> names = vb::Split(joined, "|");
  vb::Array list(0, static_cast<int32_t>(names.size()) - 1);
  for (size_t i = 0; i < names.size(); ++i) list(static_cast<int32_t>(i)) = vb::Variant(names[i]);
  return vb::Variant(std::move(list));
}

// A value that is not an array leaves the result an empty Variant.
vb::Variant TransMatrix(const vb::Variant& matrix) {
  vb::Variant result;
  TracedProc(kModule, "TransMatrix").Run([&] {
    if (matrix.IsArray()) result = vb::Variant(matrix.GetArray().Transposed());
  });
  return result;
}

// The caret is saved first and restored last, because replacing the text and colouring the spans
// move the selection. The spans are coloured in the order comments, tags, placeholders, so a later
// kind recolours any overlap.
void ViewTextRichtextbox(forms::RichTextBox& box, const std::string& text) {
  int32_t caret = 0;
  TracedProc(kModule, "ViewTextRichtextbox")
      .Run({
          [&] { caret = box.SelStart(); },
          [&] { box.SetSelLength(5); },
          [&] { box.SetSelColor(forms::vbBlack); },
          [&] { box.SetText(text); },
          [&] { PicoutStartEnd(box, "'", "\r", kCommentColor); },
          [&] { PicoutStartEnd(box, "<", ">", kTagColor); },
          [&] { PicoutStartEnd(box, "{", "}", kPlaceholderColor); },
          [&] { box.SetSelStart(caret); },
      });
}

// Find gives -1 when a mark is absent. The span runs from the start mark through the first
// character of the end mark, so "'x\r" at 2 ends at 4, a length of 3. A missing end mark gives -1
// and a length below 1, which ends the loop without colouring the rest. The next search starts
// after the coloured span.
void PicoutStartEnd(forms::RichTextBox& box, const std::string& startMark,
                    const std::string& endMark, int32_t color) {
  TracedProc(kModule, "PicoutStartEnd").Run([&] {
    int32_t start = box.Find(startMark, 0, std::nullopt, forms::rtfNoHighlight);
    while (start != -1) {
      const int32_t end = box.Find(endMark, start, std::nullopt, forms::rtfNoHighlight);
      const int32_t length = end - start + 1;
      box.SetSelStart(start);
      if (length < 1) break;
      box.SetSelLength(length);
      box.SetSelColor(color);
      start = box.Find(startMark, start + length, std::nullopt, forms::rtfNoHighlight);
    }
  });
}

}  // namespace brevanto::mFunctions
