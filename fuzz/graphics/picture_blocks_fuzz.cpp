// Any bytes as the two blocks a picture plug-in hands back: the first byte
// picks the screen format and where the picture goes, the next two give the
// information block's length, and what follows it is the pixel block. Each
// block is a copy of exactly its length, so any read past it is caught.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/device_context.h"
#include "graphics/palette.h"
#include "graphics/picture_blocks.h"
#include "graphics/surface_provider.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  static const int kDepths[] = {8, 16, 24, 32};
  const tv::PixelFormat format = tv::PixelFormat::ForDepth(kDepths[data[0] & 3]);
  const int x = ((data[0] >> 2) & 7) - 3, y = ((data[0] >> 5) & 7) - 3;
  size_t infoSize = data[1] | (data[2] & 0x7F) << 8;
  data += 3, size -= 3;
  if (infoSize > size) infoSize = size;
  std::vector<uint8_t> info(data, data + infoSize), pixels(data + infoSize, data + size);
  // A surface smaller than most pictures, and one offset, to exercise the clipping.
  tv::SurfaceProvider provider;
  tv::SurfacePtr surface = provider.Create(61, 37, format, tv::MemoryKind::kSystem);
  tv::PaletteTable table{};
  uint32_t colors[256];
  tv::ResolvePalette(table, tv::StaticSystemPalette(), colors);
  tv::DeviceContext dc(surface, colors);
  tv::DrawPictureBlocks(dc, x, y, info.empty() ? nullptr : info.data(), info.size(),
                        pixels.empty() ? nullptr : pixels.data(), pixels.size());
  return 0;
}
