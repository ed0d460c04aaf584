#pragma once
// The explorer's row pictures, the add-in's bitmaps 112 to 143: project kinds (124, 130 to 133),
// the group (135), component kinds (112 to 119) and member kinds (120 to 123, 129).

#include <cstdint>
#include <map>
#include <vector>

#include "platform/forms/control.h"

namespace brevanto {

inline constexpr int32_t kFirstExplorerBitmap = 112;
inline constexpr int32_t kLastExplorerBitmap = 143;

// A 16 x 16 bitmap file of one colour per id, with a mark of the row kind.
std::vector<uint8_t> ExplorerBitmap(int32_t id);

// Loads each bitmap once, as LoadPicture(LoadResPicture(id)) would, and hands out the same
// picture for the same id. A bitmap that the library's resources lack is registered from
// ExplorerBitmap first.
class ExplorerPictures {
 public:
  const forms::StdPicture& Picture(int32_t id);
  // The id a picture was loaded for, 0 for none of ours.
  int32_t IdOf(const forms::StdPicture& picture) const;

 private:
  std::map<int32_t, forms::StdPicture> mLoaded;
};

}  // namespace brevanto
