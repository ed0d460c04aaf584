#include "addin/frm_ico.h"

#include <array>
#include <cstdlib>

namespace brevanto {

namespace {

constexpr int kSize = 16;

struct Rgb {
  uint8_t r, g, b;
};

// Each face: its main colour and the glyph drawn in it.
enum class Glyph { Sparkle, Tree, Windows, ArrowIn, ArrowOut, Lines, Numbers, Circle, Bolt };

struct Look {
  int32_t id;
  Rgb color;
  Glyph glyph;
};

constexpr Look kLooks[] = {
    {101, {0, 160, 64}, Glyph::Sparkle},  {102, {200, 40, 40}, Glyph::Tree},
    {103, {96, 96, 160}, Glyph::Sparkle}, {104, {240, 200, 0}, Glyph::Sparkle},
    {105, {0, 96, 192}, Glyph::Tree},     {106, {64, 128, 192}, Glyph::Windows},
    {107, {0, 128, 192}, Glyph::ArrowIn}, {108, {0, 128, 192}, Glyph::ArrowOut},
    {109, {64, 64, 64}, Glyph::Numbers},  {110, {200, 0, 0}, Glyph::Numbers},
    {111, {48, 48, 128}, Glyph::Lines},   {127, {128, 128, 128}, Glyph::Windows},
    {128, {255, 220, 0}, Glyph::Bolt},    {151, {0, 64, 200}, Glyph::Circle},
    {152, {0, 64, 200}, Glyph::Circle},   {153, {0, 128, 128}, Glyph::Circle},
};

using Pixels = std::array<std::array<uint8_t, kSize>, kSize>;  // palette indices, [y][x]

// 0 transparent, 1 the face's colour, 2 outline, 3 highlight.
Pixels Draw(Glyph glyph) {
  Pixels p{};
  auto rect = [&](int x0, int y0, int x1, int y1, uint8_t fill) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        p[y][x] = (y == y0 || y == y1 || x == x0 || x == x1) ? 2 : fill;
  };
  switch (glyph) {
    case Glyph::Sparkle:
      rect(5, 5, 14, 14, 1);
      for (int i = 0; i < 5; ++i) p[2][i] = p[i][2] = 3;
      break;
    case Glyph::Tree:
      rect(1, 1, 5, 4, 1);
      rect(8, 6, 12, 9, 1);
      rect(8, 11, 12, 14, 1);
      for (int y = 5; y <= 12; ++y) p[y][3] = 2;
      p[7][4] = p[7][5] = p[7][6] = p[7][7] = p[12][4] = p[12][5] = p[12][6] = p[12][7] = 2;
      break;
    case Glyph::Windows:
      rect(1, 1, 10, 8, 3);
      rect(5, 6, 14, 14, 1);
      break;
    case Glyph::ArrowIn:
    case Glyph::ArrowOut:
      rect(1, 1, 7, 8, 3);
      rect(8, 7, 14, 14, 1);
      for (int i = 3; i <= 11; ++i) p[i][i] = 2;
      if (glyph == Glyph::ArrowIn) {
        p[11][10] = p[10][11] = 2;
      } else {
        p[3][4] = p[4][3] = 2;
      }
      break;
    case Glyph::Lines:
      for (int y = 2; y <= 13; y += 3)
        for (int x = (y % 2 ? 2 : 5); x <= 13; ++x) p[y][x] = 1;
      break;
    case Glyph::Numbers:
      for (int y = 2; y <= 13; y += 4) {
        p[y][1] = p[y + 1][1] = 2;
        for (int x = 4; x <= 14; ++x) p[y][x] = 1;
      }
      break;
    case Glyph::Circle:
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
          int dx = 2 * x - 15, dy = 2 * y - 15, d = dx * dx + dy * dy;
          if (d <= 196) p[y][x] = d >= 144 ? 2 : 1;
        }
      for (int y = 4; y <= 11; ++y) p[y][7] = p[y][8] = 3;
      break;
    case Glyph::Bolt:
      for (int y = 1; y <= 14; ++y) {
        int x = y < 8 ? 10 - y / 2 : 13 - y / 2;
        p[y][x] = p[y][x + 1] = 1;
        p[y][x + 2] = 2;
      }
      break;
  }
  return p;
}

const Look& LookOf(int32_t id) {
  for (const Look& look : kLooks)
    if (look.id == id) return look;
  return LookOf(151);
}

// Writes the image with four colours as LZW codes of three bits, a clear code before every
// second pixel, so that the code size never grows: plain to write and any reader decodes it.
std::vector<uint8_t> EncodeGif(const Pixels& pixels, Rgb color) {
  std::vector<uint8_t> out = {'G',  'I', 'F', '8', '9', 'a', kSize, 0, kSize, 0,
                              0xF1,  // global colour table of 4 entries
                              0,    0};
  const Rgb palette[4] = {{255, 0, 255}, color, {32, 32, 32}, {255, 255, 255}};
  for (const Rgb& c : palette) {
    out.push_back(c.r);
    out.push_back(c.g);
    out.push_back(c.b);
  }
  // Graphic control extension: colour 0 is transparent.
  out.insert(out.end(), {0x21, 0xF9, 4, 0x01, 0, 0, 0, 0});
  // Image descriptor, no local colour table.
  out.insert(out.end(), {0x2C, 0, 0, 0, 0, kSize, 0, kSize, 0, 0});
  out.push_back(2);  // minimum code size

  constexpr uint32_t kClear = 4, kEnd = 5;
  std::vector<uint8_t> data;
  uint32_t acc = 0;
  int bits = 0;
  auto emit = [&](uint32_t code) {
    acc |= code << bits;
    bits += 3;
    while (bits >= 8) {
      data.push_back(static_cast<uint8_t>(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
  };
  int n = 0;
  for (const auto& row : pixels) {
    for (uint8_t index : row) {
      if (n++ % 2 == 0) emit(kClear);
      emit(index);
    }
  }
  emit(kEnd);
  if (bits > 0) data.push_back(static_cast<uint8_t>(acc & 0xFF));
  for (size_t i = 0; i < data.size(); i += 255) {
    size_t len = std::min<size_t>(255, data.size() - i);
    out.push_back(static_cast<uint8_t>(len));
    out.insert(out.end(), data.begin() + static_cast<long>(i),
               data.begin() + static_cast<long>(i + len));
  }
  out.push_back(0);     // end of the image data
  out.push_back(0x3B);  // trailer
  return out;
}

int32_t gNextHandle = 0x0B170001;

}  // namespace

std::vector<uint8_t> IcoGif(int32_t id) {
  const Look& look = LookOf(id);
  return EncodeGif(Draw(look.glyph), look.color);
}

frmIco::frmIco() : forms::Form("frmIco") {
  SetVisible(false);
  forms::PictureBox* boxes[] = {&Picture101, &Picture102, &Picture103, &Picture104,
                                &Picture105, &Picture106, &Picture107, &Picture108,
                                &Picture109, &Picture110, &Picture111, &Picture127,
                                &Picture128, &Picture151, &Picture152, &Picture153};
  for (size_t i = 0; i < std::size(kIcoIds); ++i) {
    win::Picture picture;
    picture.handle = gNextHandle++;
    picture.resourceId = kIcoIds[i];
    picture.width = kSize;
    picture.height = kSize;
    picture.data = IcoGif(kIcoIds[i]);
    boxes[i]->SetPicture(forms::StdPicture(picture));
    mPictures.push_back({kIcoIds[i], std::move(picture)});
  }
}

const win::Picture& frmIco::Picture(int32_t id) const {
  for (const Entry& entry : mPictures)
    if (entry.id == id) return entry.picture;
  return Picture(151);
}

}  // namespace brevanto
