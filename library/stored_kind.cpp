/*
 * Looks up the stored kind of a ClassObj value in kStoredKinds, ignoring case, and gives its tree
 * picture, or 0 when no kind matches.
 */
#include "library/stored_kind.h"

#include "platform/vb/strings.h"

namespace brevanto {

const StoredKind* FindStoredKind(std::string_view classObj) {
  for (const StoredKind& kind : kStoredKinds)
    if (vb::EqualsNoCase(kind.classObj, classObj)) return &kind;
  return nullptr;
}

int32_t KindBitmap(std::string_view classObj) {
  const StoredKind* kind = FindStoredKind(classObj);
  return kind ? kind->bitmap : 0;
}

}  // namespace brevanto
