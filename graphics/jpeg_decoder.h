// JPEG pictures through libjpeg-turbo, decoded straight into the rows of a
// plane's surface in its own format: no picture of the decoder's in
// between, no copy.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/surface.h"

namespace tv {

// The picture's size from its header; false when the data is no JPEG that
// decodes to colours (grey, YCbCr or RGB).
bool ReadJpegHeader(const uint8_t* data, size_t size, int32_t* width, int32_t* height);

// Whether DecodeJpegInto writes this format: 5-6-5, 24 and 32 bits.
bool JpegWrites(const PixelFormat& format);
// Decodes with the picture's top-left corner at (x, y), rows and columns
// outside the surface left out; false on a fatal error of the decoder.
bool DecodeJpegInto(const uint8_t* data, size_t size, const PixelView& target, int32_t x, int32_t y);

}  // namespace tv
