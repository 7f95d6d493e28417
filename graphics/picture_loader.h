// Pictures in formats other than BMP: the platform's decoder first, then a
// picture plug-in found by the file's extension.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "graphics/image_loader.h"
#include "graphics/picture_plugin.h"
#include "graphics/sdl_picture_decoder.h"

namespace tv {

class PictureLoader final : public ImageLoader {
 public:
  // The bytes stay the caller's and must outlive the loader. 0 accepted,
  // 1 refused by the decoder and by every plug-in.
  int32_t Load(const uint8_t* data, uint32_t size, std::string_view fileName);
  // 0, or 1 (0 x 0) when neither a picture nor a plug-in is held.
  int32_t GetPictureSize(int32_t* width, int32_t* height) const;
  void Size(int32_t* width, int32_t* height) override { GetPictureSize(width, height); }
  // 0 drawn, 1 failed; a plug-in that fails is released.
  int32_t Draw(DeviceContext& dc, int32_t x, int32_t y) override;
  void Release();

 private:
  std::unique_ptr<DecodedPicture> picture_;
  std::unique_ptr<PicturePlugin> plugin_;
};

// The finder planes use (install with SetImageLoaderFinder).
std::unique_ptr<ImageLoader> FindPictureLoader(const uint8_t* data, uint32_t size, std::string_view fileName);

}  // namespace tv
