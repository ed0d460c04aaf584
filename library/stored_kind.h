#pragma once
// The kinds of component a library record can hold, by the three letters of its ClassObj
// column: how the component's file is stored and restored, which IDE component type it becomes,
// and how the windows show it.

#include <cstdint>
#include <string_view>

namespace brevanto {

struct StoredKind {
  std::string_view classObj;      // "BAS", "FRM" ...
  std::string_view restoreExt;    // the source file's extension when restored ("FRM" for FRD)
  std::string_view attribute;     // the attribute line that closes the stored header
  std::string_view companionExt;  // the designer's companion file, "" for a kind without one
  // The companion of the same path is kept even where the designer names none (forms and user
  // documents, as the library always kept them).
  bool companionByPath;
  int32_t componentType;   // the IDE's component type
  int32_t bitmap;          // the tree picture
  std::string_view label;  // the kind label of the record panes ("" for FRM: it depends)
};

// The kinds in the order of the stored-kind table.
inline constexpr StoredKind kStoredKinds[] = {
    {"BAS", "BAS", "Attribute VB_Name", "", false, 1, 115, "Module"},
    {"CLS", "CLS", "Attribute VB_Exposed", "", false, 2, 114, "Class"},
    {"FRM", "FRM", "Attribute VB_Exposed", "FRX", true, 5, 112, ""},
    {"FRD", "FRM", "Attribute VB_Exposed", "FRX", false, 6, 117, "Form MDI"},
    {"PAG", "PAG", "Attribute VB_Exposed", "PGX", false, 7, 119, "Property Page"},
    {"CTL", "CTL", "Attribute VB_Exposed", "CTX", false, 8, 116, "User Control"},
    {"DOB", "DOB", "Attribute VB_Exposed", "DOX", true, 9, 118, "User Document"},
    {"DSR", "DSR", "Attribute VB_Exposed", "DSX", false, 11, 113, "ActiveX Designer"},
};

// The kind of a ClassObj value, compared without regard to case; nullptr for any other value.
const StoredKind* FindStoredKind(std::string_view classObj);

// The tree picture of a stored kind; 0 (no picture) for a plain fragment.
int32_t KindBitmap(std::string_view classObj);

// Tree pictures of folders.
inline constexpr int32_t kOpenFolderBitmap = 135;
inline constexpr int32_t kClosedFolderBitmap = 124;

}  // namespace brevanto
