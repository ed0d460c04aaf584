#pragma once
// The template library: an empty library database (the tables Tree, List and NameMDB, the top
// node and the caption "User Database"), built from the same source as the main library and
// carried inside the add-in as its resource "ETALONMARLITH" 101. Every new library the person
// creates starts as an exact copy of it.

#include <cstdint>
#include <string>

namespace brevanto {

inline constexpr const char* kTemplateResourceType = "ETALONMARLITH";
inline constexpr int32_t kTemplateResourceId = 101;

// Registers the template among the add-in's resources; the add-in does so when it is loaded.
void RegisterTemplateResource();

// Writes the template's bytes unchanged to `path` as the file's whole content. They go to a new
// file beside it first, which then takes the path's place: a file already there is replaced by
// exactly the template or, when anything fails, stays as it was. Raises the failure.
void WriteTemplateLibrary(const std::string& path);

}  // namespace brevanto
