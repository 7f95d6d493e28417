// The two blocks a picture plug-in hands back: a bitmap information header
// with its colour table, and the pixel rows that header describes. Neither
// is trusted: the header is checked against both blocks' sizes before any
// row is converted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/device_context.h"

namespace tv {

// Converts the rows into the context's surface with the picture's top-left
// corner at (x, y); the number of rows converted, 0 when the header is not
// one we take (size, depth 1/4/8/16/24/32, compression, colour count, sides
// of 1 to 32768 pixels) or a block is shorter than it says.
int DrawPictureBlocks(DeviceContext& dc, int x, int y, const uint8_t* info, size_t infoSize, const uint8_t* pixels,
                      size_t pixelSize);

}  // namespace tv
