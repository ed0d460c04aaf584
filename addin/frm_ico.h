#pragma once
// frmIco: the hidden form that holds the faces of the toolbar buttons and menu items, one
// 16 x 16 GIF picture with a transparent colour in each picture box "Picture<id>".

#include <cstdint>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/win/types.h"

namespace brevanto {

class frmIco : public forms::Form {
 public:
  frmIco();

  forms::PictureBox Picture101{this, "Picture101"};
  forms::PictureBox Picture102{this, "Picture102"};
  forms::PictureBox Picture103{this, "Picture103"};
  forms::PictureBox Picture104{this, "Picture104"};
  forms::PictureBox Picture105{this, "Picture105"};
  forms::PictureBox Picture106{this, "Picture106"};
  forms::PictureBox Picture107{this, "Picture107"};
  forms::PictureBox Picture108{this, "Picture108"};
  forms::PictureBox Picture109{this, "Picture109"};
  forms::PictureBox Picture110{this, "Picture110"};
  forms::PictureBox Picture111{this, "Picture111"};
  forms::PictureBox Picture127{this, "Picture127"};
  forms::PictureBox Picture128{this, "Picture128"};
  forms::PictureBox Picture151{this, "Picture151"};
  forms::PictureBox Picture152{this, "Picture152"};
  forms::PictureBox Picture153{this, "Picture153"};

  // The picture of that id as the clipboard takes it; an id the store does not hold gives
  // picture 151.
  const win::Picture& Picture(int32_t id) const;

 private:
  struct Entry {
    int32_t id;
    win::Picture picture;
  };
  std::vector<Entry> mPictures;
};

// The ids the store holds, in order.
inline constexpr int32_t kIcoIds[] = {101, 102, 103, 104, 105, 106, 107, 108,
                                      109, 110, 111, 127, 128, 151, 152, 153};

// The GIF image of a picture id: 16 x 16 pixels, four colours, colour 0 transparent.
std::vector<uint8_t> IcoGif(int32_t id);

}  // namespace brevanto
