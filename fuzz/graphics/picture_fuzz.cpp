// Any bytes as a picture file of another format than BMP, as a plane loads
// it: the first byte picks the file's extension (the decoder's only hint
// for TGA), the screen format and whether the picture is drawn moved; the header's declared size is checked,
// the decoder reads the rest in place, and the picture is drawn into a
// surface of its size. SDL2_image itself is fuzzed upstream; this is our
// side of it.
#include <SDL.h>
#include <SDL_image.h>
#include <sanitizer/lsan_interface.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/device_context.h"
#include "graphics/palette.h"
#include "graphics/sdl_picture_decoder.h"
#include "graphics/surface_provider.h"

// SDL asks calloc for absurd sizes on some broken pictures and takes the
// null it gets as the failure it is; let the allocator answer as glibc does.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

// SDL keeps its error text in a per-thread block made at the first error;
// making it here keeps that one allocation out of the leak checks.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SDL_SetError("start");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const char* const kTypes[] = {"png", "tga", "gif", "svg"};
  static const int kDepths[] = {8, 16, 24, 32};
  const char* type = kTypes[data[0] & 3];
  const tv::PixelFormat format = tv::PixelFormat::ForDepth(kDepths[(data[0] >> 2) & 3]);
  std::vector<uint8_t> file(data + 1, data + size);
  // SDL2_image 2.6 leaks the parsed document of an SVG whose size comes out
  // as 0 (what it allocates for SVG files is not watched); our side is the
  // same for every format.
  SDL_RWops* rw = SDL_RWFromConstMem(file.data(), int(file.size()));
  const bool svg = IMG_isSVG(rw) != 0;
  SDL_RWclose(rw);
  if (svg) __lsan_disable();
  std::unique_ptr<tv::DecodedPicture> picture = tv::DecodedPicture::Decode(file.data(), uint32_t(file.size()), type);
  if (svg) __lsan_enable();
  if (picture == nullptr) return 0;
  tv::SurfaceProvider provider;
  provider.SetVideoMemoryLimit(size_t{64} << 20);
  tv::SurfacePtr surface = provider.Create(picture->Width(), picture->Height(), format, tv::MemoryKind::kVideo);
  if (surface == nullptr) return 0;
  tv::PaletteTable table{};
  uint32_t colors[256];
  tv::ResolvePalette(table, tv::StaticSystemPalette(), colors);
  tv::DeviceContext dc(surface, colors);
  // Drawn where the plane draws it, or moved so that the edges clip it.
  const bool moved = (data[0] & 0x10) != 0;
  picture->Draw(dc, moved ? -3 : 0, moved ? 5 : 0);
  return 0;
}
