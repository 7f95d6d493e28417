/* The made-up format of the test picture plug-in, "XYZP": the magic, width
 * and height (16 bits each, little-endian), a mode byte, then the pixels as
 * red, green, blue from the top row down. Mode kHonest gives an honest
 * 24-bit bitmap and kEightBit an honest 8-bit one (the first pixel's colour
 * and black); the others give what a broken plug-in might. */
#ifndef TV_TEST_PICTURE_PLUGIN_H
#define TV_TEST_PICTURE_PLUGIN_H

enum TestPluginMode {
  kHonest,
  kDepth7,
  kShortPixelBlock,
  kHeaderLongerThanBlock,
  kTooWide,
  kTooManyColours,
  kFails,
  kNoInfoBlock,
  kNoSize,
  kEightBit,
};

#ifdef __cplusplus
#include <algorithm>
#include <cstdint>
#include <string>

namespace tv::testing {

// A file of the format holding pixel(x, y) (0xRRGGBB), padded with zeros to
// `size` bytes.
template <typename Pixel>
std::string XyzFile(int w, int h, TestPluginMode mode, Pixel pixel, size_t size = 2048) {
  std::string s = "XYZP";
  s += {char(w), char(w >> 8), char(h), char(h >> 8), char(mode)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t p = pixel(x, y);
      s += {char(p >> 16), char(p >> 8), char(p)};
    }
  s.resize(std::max(s.size(), size), '\0');
  return s;
}

}  // namespace tv::testing
#endif

#endif
