/*
 * Builds and caches the explorer's 16 x 16 row pictures. ExplorerBitmap writes a complete 24-bit
 * BMP file in memory. ExplorerPictures::Picture loads a bitmap resource once per id and keeps it
 * in mLoaded. When the resource is absent and the id lies in the explorer's range, it first
 * registers the generated bitmap under that id and then loads it again. IdOf maps a loaded picture
 * back to the id it was loaded for.
 */
#include "explorer/explorer_pictures.h"

#include "platform/vb/error.h"
#include "platform/win/resource.h"

namespace brevanto {

namespace {

constexpr int32_t kSize = 16;
constexpr int32_t kResourceNotFound = 326;

// Little-endian writers: the low byte goes first, as the BMP header fields require.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

std::vector<uint8_t> ExplorerBitmap(int32_t id) {
  // Rows of 16 pixels of 3 bytes are 48 bytes, already a multiple of 4.
  constexpr uint32_t kPixels = kSize * kSize * 3;
  // A 14-byte file header and a 40-byte info header come before the pixels, so the whole file is
  // 54 + 768 = 822 bytes.
  constexpr uint32_t kHeaders = 14 + 40;
  std::vector<uint8_t> out;
  out.reserve(kHeaders + kPixels);
  out.push_back('B');
  out.push_back('M');
  Put32(out, kHeaders + kPixels);
  Put32(out, 0);
  Put32(out, kHeaders);
  Put32(out, 40);
  Put32(out, kSize);
  Put32(out, kSize);
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, kPixels);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  // A colour of its own for each id, and a diagonal that tells the ids of one colour apart.
  const auto seed = static_cast<uint32_t>(id) * 2654435761u;
  const uint8_t blue = static_cast<uint8_t>(seed >> 8), green = static_cast<uint8_t>(seed >> 16),
                red = static_cast<uint8_t>(seed >> 24);
  for (int32_t y = 0; y < kSize; ++y) {
    for (int32_t x = 0; x < kSize; ++x) {
      // The mark is a diagonal shifted by id: for id 113 it stands at x = 1 on row 0 and wraps to
      // x = 0 on row 15. Ids 16 apart share a diagonal and differ only in colour.
      const bool mark = x == (y + id) % kSize;
      out.push_back(mark ? 0 : blue);
      out.push_back(mark ? 0 : green);
      out.push_back(mark ? 0 : red);
    }
  }
  return out;
}

const forms::StdPicture& ExplorerPictures::Picture(int32_t id) {
  auto found = mLoaded.find(id);
  if (found != mLoaded.end()) return found->second;
  win::Picture picture;
  try {
    picture = win::LoadResPicture(id, win::kResBitmap);
  } catch (const vb::Error& e) {
    // Any other error, or a missing id outside kFirstExplorerBitmap to kLastExplorerBitmap,
    // reaches the caller unchanged.
    if (e.Number() != kResourceNotFound || id < kFirstExplorerBitmap || id > kLastExplorerBitmap)
      throw;
    win::RegisterResource(win::kRtBitmap, id, ExplorerBitmap(id));
    picture = win::LoadResPicture(id, win::kResBitmap);
  }
  // std::map nodes never move, so the reference handed out stays valid as later ids are added.
  return mLoaded.emplace(id, forms::StdPicture(picture)).first->second;
}

int32_t ExplorerPictures::IdOf(const forms::StdPicture& picture) const {
  for (const auto& [id, loaded] : mLoaded)
    if (loaded == picture && picture) return id;
  return 0;
}

}  // namespace brevanto
