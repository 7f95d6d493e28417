// Pictures in formats other than BMP: a loader that accepts a file's bytes
// tells the picture's size and draws it onto a device context. The image
// loaders install their finder here; without one no other format loads.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace tv {

class DeviceContext;

class ImageLoader {
 public:
  virtual ~ImageLoader() = default;
  virtual void Size(int32_t* width, int32_t* height) = 0;
  // Draws the picture with its top-left corner at (x, y): 0 done, 1 failed.
  virtual int32_t Draw(DeviceContext& dc, int32_t x, int32_t y) = 0;
};

// A loader for the bytes of a file (its Shift-JIS name given for the
// extension), or null when none accepts them.
using ImageLoaderFinder = std::unique_ptr<ImageLoader> (*)(const uint8_t* data, uint32_t size,
                                                          std::string_view fileName);
void SetImageLoaderFinder(ImageLoaderFinder finder);
std::unique_ptr<ImageLoader> FindImageLoader(const uint8_t* data, uint32_t size, std::string_view fileName);

}  // namespace tv
