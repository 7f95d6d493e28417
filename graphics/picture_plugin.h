// Picture plug-ins: shared objects "spi/if" + extension + ".spi" that read
// formats the decoder does not (the forms are published in
// sdk/tamvero_picture_plugin.h). One is loaded for one picture and unloaded
// with it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "graphics/device_context.h"

namespace tv {

class PicturePlugin {
 public:
  // The plug-in for `fileName`'s extension when it reads these bytes; null
  // when there is none, it lacks an entry point, the file is shorter than
  // 2048 bytes or the plug-in declines (the library is unloaded again).
  static std::unique_ptr<PicturePlugin> Open(const uint8_t* data, uint32_t size, std::string_view fileName);
  // The library's name for a file: "spi/if" + extension + ".spi".
  static std::string LibraryName(std::string_view fileName);

  ~PicturePlugin();
  PicturePlugin(const PicturePlugin&) = delete;
  PicturePlugin& operator=(const PicturePlugin&) = delete;

  // The size the plug-in reports (0 x 0 when it reports nothing).
  void Size(int32_t* width, int32_t* height) const;
  // Decodes and converts the picture: 0 drawn, 1 failed.
  int32_t Draw(DeviceContext& dc, int32_t x, int32_t y) const;

 private:
  struct Entries;
  PicturePlugin(void* library, const Entries& entries, const uint8_t* data, uint32_t size);

  void* library_;
  std::unique_ptr<Entries> entries_;
  const uint8_t* data_;
  uint32_t size_;
};

}  // namespace tv
