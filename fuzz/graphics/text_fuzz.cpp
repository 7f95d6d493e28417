// Any bytes as a text layer's text and settings: lines are cut, Shift-JIS
// decoded, laid out, rendered with or without a shadow and clip, and
// composited onto surfaces of every format at any position and strength.
// Nothing may crash or write outside the surfaces.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "graphics/device_context.h"
#include "graphics/font_face.h"
#include "graphics/palette.h"
#include "graphics/surface_provider.h"
#include "graphics/text_image.h"

// fontconfig keeps its configuration for the process, as the player does.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  const int height = static_cast<int8_t>(data[0]) / 2;
  const int lineHeight = static_cast<int8_t>(data[1]);
  const bool shadow = data[2] & 1, solid = data[2] & 2, clipped = data[2] & 4;
  const int x = static_cast<int8_t>(data[3]), y = static_cast<int8_t>(data[4]);
  const int strength = data[5] * 2;
  static const int kDepths[] = {8, 16, 24, 32};
  const int depth = kDepths[data[6] % 4];
  std::string_view text(reinterpret_cast<const char*>(data + 8), size - 8);

  tv::Font* font = tv::FindFont(data[7] & 1 ? "" : "Arial", height);
  if (font == nullptr) return 0;
  const tv::GlyphMode mode = solid ? tv::GlyphMode::kSolid : tv::GlyphMode::kSmooth;
  tv::TextExtent e = tv::MeasureText(*font, text, mode);
  static const tv::Offset kOffsets[] = {{1, 0}, {0, 1}, {2, 1}, {1, 2}, {2, 2}};
  tv::TextPaint paint;
  paint.text = text;
  paint.lineHeight = lineHeight;
  paint.color = 0xFFFFFF;
  paint.shadow = shadow ? 0x808080 : -1;
  paint.shadowOffsets = kOffsets;
  paint.mode = mode;
  const tv::Rect clip{0, 0, e.width + 3, e.height + 3};
  tv::TextImage image;
  image.Render(*font, paint, clipped ? &clip : nullptr);

  tv::SurfaceProvider provider;
  tv::SurfacePtr surface = provider.Create(61, 37, tv::PixelFormat::ForDepth(depth), tv::MemoryKind::kSystem);
  if (surface == nullptr) return 0;
  uint32_t colors[256];
  tv::ResolvePalette(tv::PaletteTable{}, tv::StaticSystemPalette(), colors);
  tv::DeviceContext dc(surface, colors);
  image.Composite(surface->View(), x, y, strength);
  image.Draw(dc, x, y);
  return 0;
}
