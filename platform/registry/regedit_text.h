#pragma once
// The text form of the registry's keys, as in a .reg file of REGEDIT4: a header line, then each
// key in brackets with its values below it. Internal to the registry.

#include <string>
#include <string_view>

#include "platform/registry/keys.h"

namespace reg::detail {

std::string Serialize(const Hive& hive);
// Parses the text of a hive file. On failure returns false and a description with the line.
bool Parse(std::string_view text, Hive* hive, std::string* problem);

}  // namespace reg::detail
