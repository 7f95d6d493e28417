// Picture files made in the tests, by the format libraries themselves
// (libpng and libjpeg through SDL2_image, libwebp, libtiff) or written byte
// by byte where the format is small (PNM, TGA, PCX, GIF, SVG).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tv::testing {

// 0xAARRGGBB of pixel (x, y); alpha is ignored by formats without it.
using PixelFunction = std::function<uint32_t(int x, int y)>;

// The formats, by extension: "png", "jpg", "gif", "pcx", "tif", "webp",
// "ppm", "svg", "tga". GIF and PCX store a palette of the distinct colours
// (256 at most). SVG draws one rectangle of 1 x 1 per pixel.
std::vector<std::string> PictureFormats();

// A file of the format. Alpha is kept by "png" and "webp"; "gif" makes
// pixels whose alpha is 0 transparent; "interlaced gif" stores its rows
// interlaced. Empty when the format is unknown.
std::string PictureFile(std::string_view format, int width, int height, const PixelFunction& pixel);

}  // namespace tv::testing
