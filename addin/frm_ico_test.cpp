#include "addin/frm_ico.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace brevanto {
namespace {

// Decodes a GIF of one image: its width, height, transparent index and colour indices.
struct Decoded {
  int width = 0, height = 0, transparent = -1;
  std::vector<int> pixels;
};

Decoded DecodeGif(const std::vector<uint8_t>& gif) {
  Decoded d;
  EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
  size_t pos = 13 + 3 * (2 << (gif[10] & 7));
  while (gif.at(pos) == 0x21) {
    if (gif[pos + 1] == 0xF9 && (gif[pos + 3] & 1)) d.transparent = gif[pos + 6];
    pos += 2;
    while (gif.at(pos) != 0) pos += gif[pos] + 1;
    ++pos;
  }
  EXPECT_EQ(gif.at(pos), 0x2C);
  d.width = gif[pos + 5] | gif[pos + 6] << 8;
  d.height = gif[pos + 7] | gif[pos + 8] << 8;
  pos += 10;
  const int minCode = gif.at(pos++);
  std::vector<uint8_t> data;
  while (gif.at(pos) != 0) {
    data.insert(data.end(), gif.begin() + pos + 1, gif.begin() + pos + 1 + gif[pos]);
    pos += gif[pos] + 1;
  }
  const int clear = 1 << minCode, end = clear + 1;
  std::vector<std::vector<int>> table;
  auto reset = [&] {
    table.clear();
    for (int i = 0; i < clear + 2; ++i) table.push_back({i});
  };
  reset();
  int size = minCode + 1, bit = 0, previous = -1;
  for (;;) {
    int code = 0;
    for (int i = 0; i < size; ++i, ++bit) code |= ((data.at(bit / 8) >> (bit % 8)) & 1) << i;
    if (code == clear) {
      reset();
      size = minCode + 1;
      previous = -1;
      continue;
    }
    if (code == end) break;
    std::vector<int> entry;
    if (code < static_cast<int>(table.size())) {
      entry = table[code];
    } else {
      entry = table.at(previous);
      entry.push_back(entry[0]);
    }
    if (previous >= 0) {
      auto added = table[previous];
      added.push_back(entry[0]);
      table.push_back(added);
      if (static_cast<int>(table.size()) == (1 << size) && size < 12) ++size;
    }
    d.pixels.insert(d.pixels.end(), entry.begin(), entry.end());
    previous = code;
  }
  return d;
}

TEST(PictureStore, EveryFaceIsASixteenPixelGifWithATransparentColour) {
  frmIco store;
  std::set<std::vector<int>> images;
  for (int32_t id : kIcoIds) {
    const win::Picture& picture = store.Picture(id);
    EXPECT_NE(picture.handle, 0) << id;
    EXPECT_EQ(picture.resourceId, id);
    Decoded d = DecodeGif(picture.data);
    EXPECT_EQ(d.width, 16) << id;
    EXPECT_EQ(d.height, 16) << id;
    EXPECT_EQ(d.transparent, 0) << id;
    ASSERT_EQ(d.pixels.size(), 256u) << id;
    for (int p : d.pixels) ASSERT_LT(p, 4) << id;
    images.insert(d.pixels);
  }
  EXPECT_GE(images.size(), 9u) << "the faces are told apart by their drawing";
  EXPECT_EQ(store.Picture(112).resourceId, 151) << "an id the store lacks shows picture 151";
  EXPECT_EQ(store.Picture105.Picture().Width, 16);
}

}  // namespace
}  // namespace brevanto
