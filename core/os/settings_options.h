#pragma once
// The options of the settings dialog: every value below "Settings\Marlith\frmSettings", how it is
// stored and what applies while it is missing. The settings dialog is their only writer; the
// builders, the explorer and the header helpers read them. The dialog and the window that uses a
// value mostly agree on its default; where they do not (the collection class's name and
// description), each keeps its own, and both are written here.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/vb/variant.h"

namespace brevanto::options {

inline constexpr const char* kSection = "Settings\\Marlith\\frmSettings";

// How a value is stored: a check box as a 32-bit number 0 or 1, an option button as the text "1"
// or "0", a list or a text box as its text.
enum class Stored { CheckBox, OptionButton, Text };

struct Option {
  std::string_view name;
  Stored stored;
  // What the settings dialog shows while the value is missing.
  std::string_view dialogDefault;
  // What the window that uses the value applies while it is missing.
  std::string_view readerDefault;
};

constexpr Option Same(std::string_view name, Stored stored, std::string_view value) {
  return {name, stored, value, value};
}

// Author page: read through IncludeAuthor and IncludeDate.
inline constexpr Option IncludeAutor = Same("IncludeAutor", Stored::CheckBox, "1");
inline constexpr Option Author = Same("Author", Stored::Text, "");
inline constexpr Option IncludeDateTime = Same("IncludeDateTime", Stored::CheckBox, "1");
// Procedure page: the procedure builder, and the argument builder for the last three.
inline constexpr Option ComStaticProcedure = Same("ComStaticProcedure", Stored::Text, "");
inline constexpr Option ComAccessibilityProcedure =
    Same("ComAccessibilityProcedure", Stored::Text, "Public");
inline constexpr Option ComTypeProcedure = Same("ComTypeProcedure", Stored::Text, "Sub");
inline constexpr Option ComReturnValueTypeProcedure =
    Same("ComReturnValueTypeProcedure", Stored::Text, "(None)");
// Shown and saved by the dialog; no builder reads it.
inline constexpr Option ComTypeArgument = Same("ComTypeArgument", Stored::Text, "(None)");
inline constexpr Option txtDescriptionProcedure = Same("txtDescriptionProcedure", Stored::Text, "");
inline constexpr Option chkHeaderProcedure = Same("chkHeaderProcedure", Stored::CheckBox, "1");
inline constexpr Option chkOptional = Same("chkOptional", Stored::CheckBox, "1");
inline constexpr Option OptByRef = Same("OptByRef", Stored::OptionButton, "1");
inline constexpr Option OptByVal = Same("OptByVal", Stored::OptionButton, "0");
// Property page: the property builder.
inline constexpr Option ComStaticProperty = Same("ComStaticProperty", Stored::Text, "");
inline constexpr Option ComAccessibilityProperty =
    Same("ComAccessibilityProperty", Stored::Text, "Public");
inline constexpr Option ComValueTipeProperty =
    Same("ComValueTipeProperty", Stored::Text, "Boolean");
inline constexpr Option chkGet = Same("chkGet", Stored::CheckBox, "1");
inline constexpr Option chkLetSet = Same("chkLetSet", Stored::CheckBox, "1");
inline constexpr Option txtDescriptionProperty = Same("txtDescriptionProperty", Stored::Text, "");
inline constexpr Option chkHeaderProperty = Same("chkHeaderProperty", Stored::CheckBox, "1");
// Class page: the collection-class builder.
inline constexpr Option txtCollectionClassName{"txtCollectionClassName", Stored::Text, "NameS",
                                               "Name"};
inline constexpr Option txtPrefixCollectionClassName =
    Same("txtPrefixCollectionClassName", Stored::Text, "S");
inline constexpr Option txtDescriptionClass{"txtDescriptionClass", Stored::Text,
                                            "Collection Class for ", ""};
inline constexpr Option chkHeaderClass = Same("chkHeaderClass", Stored::CheckBox, "1");
inline constexpr Option txtPrefixClass = Same("txtPrefixClass", Stored::Text, "m_Col");
// Enum page: the enum builder, and the enum member dialog for the prefix.
inline constexpr Option ComAccessibilityEnum = Same("ComAccessibilityEnum", Stored::Text, "Public");
inline constexpr Option txtDescriptionEnum = Same("txtDescriptionEnum", Stored::Text, "");
inline constexpr Option chkHeaderEnum = Same("chkHeaderEnum", Stored::CheckBox, "1");
inline constexpr Option txtPrefixEnum = Same("txtPrefixEnum", Stored::Text, "nn_");
// Explorer page: read through IncludeAutoPosition.
inline constexpr Option AutoPosition = Same("AutoPosition", Stored::CheckBox, "1");

// The thirty, page by page in the order the settings dialog writes them.
inline constexpr std::array<const Option*, 30> kAll = {
    &IncludeAutor,
    &Author,
    &IncludeDateTime,
    &ComStaticProcedure,
    &ComAccessibilityProcedure,
    &ComTypeProcedure,
    &ComReturnValueTypeProcedure,
    &ComTypeArgument,
    &txtDescriptionProcedure,
    &chkHeaderProcedure,
    &chkOptional,
    &OptByRef,
    &OptByVal,
    &ComStaticProperty,
    &ComAccessibilityProperty,
    &ComValueTipeProperty,
    &chkGet,
    &chkLetSet,
    &txtDescriptionProperty,
    &chkHeaderProperty,
    &txtCollectionClassName,
    &txtPrefixCollectionClassName,
    &txtDescriptionClass,
    &chkHeaderClass,
    &txtPrefixClass,
    &ComAccessibilityEnum,
    &txtDescriptionEnum,
    &chkHeaderEnum,
    &txtPrefixEnum,
    &AutoPosition,
};

// The stored value, or the reader's default (a number for a check box, a text otherwise).
vb::Variant Read(const Option& option);
// The stored value, or the settings dialog's default.
vb::Variant ReadForDialog(const Option& option);
// A check box's value taken as a whole number, so a stored text "0" or "1" reads the same.
int16_t ReadCheck(const Option& option);
// An option button's value taken as a truth value: any number but 0, or "True", selects.
bool ReadOption(const Option& option);
std::string ReadText(const Option& option);

// Writes a check box's state as a number, an option button as "1" or "0", a text as it is.
void SaveCheck(const Option& option, int16_t value);
void SaveOption(const Option& option, bool selected);
void SaveText(const Option& option, const std::string& value);

}  // namespace brevanto::options
