// Any bytes as a BMP file: the header is read, a surface of the size it
// names is made in one of the screen formats, and the rows are converted
// into it. Nothing may crash or read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/bmp_reader.h"
#include "graphics/device_context.h"
#include "graphics/palette.h"
#include "graphics/surface_provider.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the file's size, so that any read past it is caught.
  std::vector<uint8_t> file(data, data + size);
  tv::BmpFile bmp(file.data(), file.size());
  if (!bmp.IsBmp()) return 0;
  static const int kDepths[] = {8, 16, 24, 32};
  tv::PixelFormat format = tv::PixelFormat::ForDepth(kDepths[size % 4]);
  tv::SurfaceProvider provider;
  provider.SetVideoMemoryLimit(size_t{16} << 20);
  tv::SurfacePtr surface = provider.Create(bmp.Width(), bmp.Height(), format, tv::MemoryKind::kVideo);
  if (surface == nullptr) return 0;
  tv::PaletteTable table{};
  bmp.CopyColorTableForPalette(table);
  uint32_t colors[256];
  tv::ResolvePalette(table, tv::StaticSystemPalette(), colors);
  tv::DeviceContext dc(surface, colors);
  bmp.DrawTo(dc);
  return 0;
}
