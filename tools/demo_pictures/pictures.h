// The pictures of the demo game, each made from shapes and the pixel font.
// Where the script takes a part of a picture, the layout is noted here and
// in the script's comments: the two must agree.
#pragma once

#include <string>
#include <vector>

#include "tools/demo_pictures/image.h"

namespace demo {

// The colour every sprite sheet is keyed on (its top-left pixel).
constexpr uint32_t kKey = 0xFF00FF;

Image Sky();      // 640 x 480: the night behind the game, with a planet
Image Stars();    // 640 x 480: near stars on black (the key)
Image Logo();     // the title "STAR CATCH"
// 256 x 96 on magenta: ship (0, 0, 48, 32), life icon (48, 0, 16, 12),
// shot (64, 0, 4, 14), four gem frames (24 i, 32, 24, 24), two rock frames
// (96 + 32 i, 32, 32, 32), four spark frames (24 i, 64, 24, 24).
Image Sprites();
Image Digits();   // 240 x 30: digit d at (24 d, 0, 24, 30)
Image Words();    // 640 x 320: eight rows of 40, the texts listed in Words()
Image Panel();    // 640 x 160: the box the overlays blend in
Image Cursor();   // 16 x 20 on magenta: the mouse pointer, its tip at (1, 1)

struct NamedPicture {
  std::string file;
  Image image;
};
std::vector<NamedPicture> AllPictures();

}  // namespace demo
