// The platform's picture decoder: SDL2_image reading a file's bytes where
// the file layer holds them (PNG, PCX, TIFF, WebP, PNM, SVG and TGA), giflib
// for GIF, and libjpeg-turbo for JPEG, which it decodes when it is drawn,
// straight into the surface.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "graphics/device_context.h"

struct SDL_Surface;

namespace tv {

class DecodedPicture {
 public:
  // The picture in the bytes, or null when the decoder cannot read them.
  // `type` is the file's extension, the only hint for formats without a
  // magic (TGA). The bytes must outlive the picture.
  static std::unique_ptr<DecodedPicture> Decode(const uint8_t* data, uint32_t size, std::string_view type);

  ~DecodedPicture();
  DecodedPicture(const DecodedPicture&) = delete;
  DecodedPicture& operator=(const DecodedPicture&) = delete;

  int32_t Width() const;
  int32_t Height() const;
  // Draws the picture with its top-left corner at (x, y) as the platform's
  // renderer draws it: pixels with alpha are blended over what the surface
  // holds, transparent ones leave it. 0 drawn, 1 failed.
  int32_t Draw(DeviceContext& dc, int32_t x, int32_t y) const;

 private:
  explicit DecodedPicture(SDL_Surface* surface) : surface_(surface) {}
  DecodedPicture(const uint8_t* jpeg, uint32_t size, int32_t width, int32_t height)
      : surface_(nullptr), jpeg_(jpeg), jpegSize_(size), width_(width), height_(height) {}
  int32_t DrawSurface(DeviceContext& dc, int32_t x, int32_t y) const;

  // A decoded picture, or (JPEG) one decoded when it is drawn.
  mutable SDL_Surface* surface_;
  const uint8_t* jpeg_ = nullptr;
  uint32_t jpegSize_ = 0;
  int32_t width_ = 0, height_ = 0;
};

}  // namespace tv
