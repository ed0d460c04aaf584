/*
 * Names a group record from its key, the component type number written as decimal text.
 */
#include "explorer/explorer_model.h"

#include "platform/vb/error.h"
#include "platform/vb/numbers.h"

namespace brevanto {

void cTypeComponentes::NameFromKey(cTypeComponentes& group, std::string_view key) {
  if (!vb::IsNumeric(key)) vb::Raise(vb::err::kTypeMismatch);
  group.mTypeComponent = vb::CLng(vb::Val(key));
}

}  // namespace brevanto
