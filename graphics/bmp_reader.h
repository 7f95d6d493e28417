// Reading BMP files: the header fields the planes use and the transfer of
// the pixel rows into a surface through a device context, the way the
// drawing layer converts a device-independent bitmap (uncompressed 1, 4, 8,
// 16, 24 and 32 bits, bit-field masks, RLE4 and RLE8; rows bottom-up). Every
// read is checked against the file's size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/device_context.h"
#include "graphics/palette.h"

namespace tv {

// Converts the rows of a device-independent bitmap into the context's
// surface with the picture's top-left corner at (x, y): `info` holds the
// information header with its bit-field masks and colour table, `pixels` the
// rows. Nothing outside the two blocks is read. The number of rows converted
// (0 when nothing could be).
int DrawDib(DeviceContext& dc, int x, int y, const uint8_t* info, size_t infoSize, const uint8_t* pixels,
            size_t pixelSize);

class BmpFile {
 public:
  BmpFile(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // At least 54 bytes that start with "BM".
  bool IsBmp() const { return size_ >= 54 && data_[0] == 'B' && data_[1] == 'M'; }
  int32_t Width() const { return static_cast<int32_t>(U32(18)); }
  int32_t Height() const { return static_cast<int32_t>(U32(22)); }
  uint16_t BitCount() const { return static_cast<uint16_t>(U32(28) & 0xFFFF); }

  // The colour table read from offset 54 into entries 10.. of `out` (236 at
  // most, as many as the file's bit count has), marked reserved and not to
  // be merged; the rest up to 245 stays as it is.
  void CopyColorTableForPalette(PaletteTable& out) const;

  // Draws the rows at (0, 0) of the context's surface, full width and
  // height; the number of rows converted (0 when nothing could be).
  int DrawTo(DeviceContext& dc) const;

  uint32_t U32(size_t at) const;

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace tv
