/*
 * Trims typed scheme names and looks for control characters in them.
 */
#include "errorschemes/scheme_names.h"

#include "platform/vb/strings.h"

namespace brevanto::errorschemes {

std::string CleanSchemeName(std::string_view typed) {
  return vb::Trim(typed);
}

bool HasControlCharacters(std::string_view name) {
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass.
    if (u < 0x20 || u == 0x7F) return true;
  }
  return false;
}

}  // namespace brevanto::errorschemes
