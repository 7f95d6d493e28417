/*
 * Vets a bitmap header and the sizes of its two blocks before handing them to DrawDib.
 * DrawPictureBlocks copies the fixed 40 header bytes out, NeededPixelBytes works out how many
 * pixel bytes that header calls for, and an answer of zero or above the block's size ends the call
 * before a row is drawn.
 */
#include "graphics/picture_blocks.h"

#include <cstring>

#include "graphics/bmp_reader.h"

namespace tv {
namespace {

constexpr uint32_t kHeaderBytes = 40;
constexpr int32_t kMaxSide = 32768;
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;

struct Header {
  uint32_t size;
  int32_t width, height;
  uint16_t planes, bits;
  uint32_t compression, imageSize;
  int32_t xDensity, yDensity;
  uint32_t colorsUsed, colorsImportant;
};
static_assert(sizeof(Header) == kHeaderBytes);

// The bytes of the pixel block the header needs; 0 when the header is refused.
uint64_t NeededPixelBytes(const Header& h, size_t infoSize) {
  if (h.size < kHeaderBytes || h.size > infoSize) return 0;
  if (h.width < 1 || h.width > kMaxSide || h.height < 1 || h.height > kMaxSide) return 0;
  uint64_t tableEntries = 0;
  switch (h.bits) {
    case 1: case 4: case 8:
      if (h.colorsUsed > (1u << h.bits)) return 0;
      // A count of 0 stands for the full table, so 4 bits give 16 entries of 4 bytes.
      tableEntries = h.colorsUsed != 0 ? h.colorsUsed : 1u << h.bits;
      break;
    case 16: case 24: case 32:
      if (h.colorsUsed > 256) return 0;  // an optional table for palettes, not read
      break;
    default: return 0;
  }
  uint64_t tableAt = h.size;
  switch (h.compression) {
    case kRgb: break;
    case kBitFields:
      if (h.bits != 16 && h.bits != 32) return 0;
      if (infoSize < kHeaderBytes + 12) return 0;
      break;
    case kRle8: if (h.bits != 8) return 0; break;
    case kRle4: if (h.bits != 4) return 0; break;
    default: return 0;
  }
  if (tableAt + 4 * tableEntries > infoSize) return 0;
  // Run-length data has no length that follows from the sides, so the header must state it; 0
  // there refuses the picture.
  if (h.compression == kRle8 || h.compression == kRle4) return h.imageSize;
  // Rows are padded to 32 bits: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 * 4 = 16 bytes.
  uint64_t stride = (uint64_t{static_cast<uint32_t>(h.width)} * h.bits + 31) / 32 * 4;
  return stride * static_cast<uint32_t>(h.height);
}

}  // namespace

int DrawPictureBlocks(DeviceContext& dc, int x, int y, const uint8_t* info, size_t infoSize, const uint8_t* pixels,
                      size_t pixelSize) {
  if (info == nullptr || pixels == nullptr || infoSize < kHeaderBytes) return 0;
  Header h;
  std::memcpy(&h, info, sizeof h);
  uint64_t needed = NeededPixelBytes(h, infoSize);
  if (needed == 0 || needed > pixelSize) return 0;
  return DrawDib(dc, x, y, info, infoSize, pixels, static_cast<size_t>(needed));
}

}  // namespace tv
