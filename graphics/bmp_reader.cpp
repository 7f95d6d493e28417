/*
 * Draws uncompressed and run-length encoded bitmaps onto a device context, and copies a file's
 * colour table into a palette. BmpFile::DrawTo finds the information header and pixel data and
 * hands them to DrawDib, where Parse checks the header and fills a Layout. A RowWriter then holds
 * the clipped column range and the colours matched to the surface, and DrawRow or DrawRle decodes
 * the data through it. Rows are stored bottom up, so data row 0 is the picture's lowest. The
 * writer's Put methods don't check bounds; the decoders must stay inside First, End and HasRow.
 */
#include "graphics/bmp_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tv {
namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;

// Filled by Parse, and complete just when Parse returns true; a refused header can leave it half
// set.
struct Layout {
  int32_t width = 0, height = 0;
  int bits = 0;
  uint32_t compression = 0;
  Channel channels[3];  // red, green, blue of 16- and 32-bit rows
  uint32_t table[256] = {};  // colours (r + 256 g + 65536 b) of the colour table
  uint64_t stride = 0;
};

// A little-endian word of a block; 0 past its end.
uint32_t U32At(const uint8_t* data, size_t size, uint64_t at) {
  // Testing `at` first keeps size - at from wrapping around to a huge value.
  if (at > size || size - at < 4) return 0;
  uint32_t v;
  std::memcpy(&v, data + at, 4);
  return v;
}

// `info` is the information header, followed by its masks and colour table.
bool Parse(const uint8_t* info, size_t size, Layout* l) {
  auto u32 = [&](uint64_t at) { return U32At(info, size, at); };
  uint32_t header = u32(0);
  // A block too short to hold the size field reads as 0 and is refused here too.
  if (header < 40) return false;
  l->width = static_cast<int32_t>(u32(4));
  l->height = static_cast<int32_t>(u32(8));
  // Negative heights, which mark top-down bitmaps, are refused along with empty pictures, so the
  // row arithmetic below can count on bottom-up order.
  if (l->width <= 0 || l->height <= 0) return false;
  l->bits = static_cast<int>(u32(12) >> 16);
  l->compression = u32(16);
  switch (l->compression) {
    case kRgb:
      if (l->bits != 1 && l->bits != 4 && l->bits != 8 && l->bits != 16 && l->bits != 24 && l->bits != 32) return false;
      break;
    case kRle8: if (l->bits != 8) return false; break;
    case kRle4: if (l->bits != 4) return false; break;
    // The three masks lie at offsets 40, 44 and 48, so the block must reach 52 bytes.
    case kBitFields: if ((l->bits != 16 && l->bits != 32) || size < 52) return false; break;
    default: return false;
  }
  // Defaults for files without masks of their own: 8 bits per channel, or 5-5-5 for 16-bit pixels.
  uint32_t masks[3] = {0xFF0000, 0xFF00, 0xFF};
  if (l->compression == kBitFields) {
    for (int i = 0; i < 3; ++i) masks[i] = u32(40 + 4 * i);
  } else if (l->bits == 16) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  }
  for (int i = 0; i < 3; ++i) l->channels[i] = Channel::Of(masks[i]);
  if (l->bits <= 8) {
    uint32_t used = u32(32);
    // A count of 0 stands for the full table, such as 16 entries at 4 bits; the limit of 256 keeps
    // a larger claim inside `table`.
    uint32_t count = used != 0 ? std::min<uint32_t>(used, 256) : 1u << l->bits;
    for (uint32_t i = 0; i < count; ++i) {
      uint64_t at = uint64_t{header} + 4 * uint64_t{i};
      // A table cut short leaves its remaining colours at 0, which is black.
      if (at + 4 > size) break;
      uint32_t bgr = u32(at);
      l->table[i] = MakeRgb(bgr >> 16, bgr >> 8, bgr);
    }
  }
  // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so
  // 16 bytes. The product is taken in 64 bits because width times depth can exceed 32.
  l->stride = ((uint64_t{static_cast<uint32_t>(l->width)} * static_cast<uint32_t>(l->bits) + 31) / 32) * 4;
  return true;
}

// Writes raw pixel values of one target format, the picture's (0, 0) at
// (ox, oy) of the surface; source columns outside the surface are skipped.
class RowWriter {
 public:
  RowWriter(DeviceContext& dc, const Layout& l, int ox, int oy)
      : dc_(dc), view_(dc.Pixels()), bpp_(view_.format.BytesPerPixel()), ox_(ox), oy_(oy) {
    // Matching the colours once here makes an indexed pixel a plain table lookup. All 256 entries
    // are filled, so any byte is a valid index.
    for (int i = 0; i < 256; ++i) lut_[i] = dc.Match(l.table[i]);
    for (int i = 0; i < 3; ++i) src_[i] = l.channels[i];
    // With ox = -3, a surface 10 wide and a picture 20 wide, columns 3 to 12 are drawn: first_ is
    // 3 and end_ is 13. Using first_ as the lower limit of end_ makes a picture wholly off to one
    // side an empty range.
    first_ = static_cast<int>(std::clamp<int64_t>(-int64_t{ox}, 0, l.width));
    end_ = static_cast<int>(std::clamp<int64_t>(int64_t{view_.width} - ox, first_, l.width));
  }
  int First() const { return first_; }
  int End() const { return end_; }
  // Added in 64 bits so that a far-off position cannot overflow.
  bool HasRow(int y) const { return int64_t{y} + oy_ >= 0 && int64_t{y} + oy_ < view_.height; }
  void Put(int x, int y, uint32_t raw) const {
    std::memcpy(view_.At(x + ox_, y + oy_), &raw, static_cast<size_t>(bpp_));
  }
  void PutIndex(int x, int y, uint32_t index) const { Put(x, y, lut_[index & 0xFF]); }
  void PutColor(int x, int y, uint32_t rgb) const { Put(x, y, dc_.Match(rgb)); }
  // A 16- or 32-bit source pixel through the file's masks.
  void PutMasked(int x, int y, uint32_t p) const {
    PutColor(x, y, MakeRgb(src_[0].ToByte(src_[0].Get(p)), src_[1].ToByte(src_[1].Get(p)), src_[2].ToByte(src_[2].Get(p))));
  }
  // Where source pixel (x, y) lands.
  uint8_t* Target(int x, int y) const { return view_.At(x + ox_, y + oy_); }
  const PixelView& View() const { return view_; }

 private:
  DeviceContext& dc_;
  PixelView view_;
  int bpp_;
  int ox_, oy_;
  int first_ = 0, end_ = 0;
  uint32_t lut_[256];
  Channel src_[3];
};

// `src` is the start of a stored row and `y` its row counted from the top of the picture. The
// caller must have checked HasRow(y) and that the whole stride is present.
void DrawRow(const RowWriter& w, const Layout& l, const uint8_t* src, int y) {
  int x0 = w.First(), n = w.End();
  switch (l.bits) {
    case 1:
      // The leftmost pixel is the highest bit: x = 10 reads byte 1, bit 5.
      for (int x = x0; x < n; ++x) w.PutIndex(x, y, (src[x >> 3] >> (7 - (x & 7))) & 1);
      break;
    case 4:
      for (int x = x0; x < n; ++x) w.PutIndex(x, y, (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
      break;
    case 8:
      for (int x = x0; x < n; ++x) w.PutIndex(x, y, src[x]);
      break;
    case 16:
      for (int x = x0; x < n; ++x) w.PutMasked(x, y, static_cast<uint32_t>(src[2 * x] | src[2 * x + 1] << 8));
      break;
    case 24: {
      const PixelView& v = w.View();
      // The test for an empty range comes first because Target would otherwise be asked for a
      // position outside the surface.
      if (x0 < n && (v.format == PixelFormat::ForDepth(32) || v.format == PixelFormat::ForDepth(24))) {
        // The file's blue-green-red bytes are already the screen's layout.
        int bpp = v.format.BytesPerPixel();
        uint8_t* out = w.Target(x0, y);
        for (int x = x0; x < n; ++x, out += bpp) {
          std::memcpy(out, src + 3 * x, 3);
          if (bpp == 4) out[3] = 0;
        }
      } else {
        for (int x = x0; x < n; ++x) w.PutColor(x, y, MakeRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]));
      }
      break;
    }
    case 32:
      for (int x = x0; x < n; ++x) {
        uint32_t p;
        std::memcpy(&p, src + 4 * x, 4);
        w.PutMasked(x, y, p);
      }
      break;
  }
}

// Run-length encoded rows; pixels the data skips keep what the surface holds.
int DrawRle(const RowWriter& w, const Layout& l, const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t* p = data;
  const uint8_t* end = data + size;
  // Both positions are 64 bits wide, since deltas and long runs can push x far beyond the width. A
  // run that passes the right edge is clipped and does not continue on the next row.
  int64_t x = 0, row = 0;
  bool four = l.compression == kRle4;
  auto put = [&](uint32_t index) {
    int y = l.height - 1 - static_cast<int>(row);
    // x advances even when the pixel is clipped, so the pixels after it keep their columns.
    if (x >= w.First() && x < w.End() && row < l.height && w.HasRow(y)) w.PutIndex(static_cast<int>(x), y, index);
    ++x;
  };
  while (end - p >= 2 && row < l.height) {
    uint8_t count = p[0], value = p[1];
    p += 2;
    if (count > 0) {
      // A 4-bit run alternates the two halves of the value, high half first: count 3 with 0x5A
      // gives 5, 10, 5.
      for (int i = 0; i < count; ++i) put(four ? ((i & 1) ? value & 15 : value >> 4) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++row;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // delta
      if (end - p < 2) break;
      x += p[0];
      row += p[1];
      p += 2;
    } else {  // absolute run of `value` pixels, padded to a word
      size_t bytes = four ? (value + 1u) / 2 : value;
      size_t padded = (bytes + 1) & ~size_t{1};
      // Just the bytes that carry pixels are required, so a last run without its padding is still
      // drawn; the min below then stops p at the end. For example, 5 pixels of 4 bits take 3
      // bytes, padded to 4.
      if (static_cast<size_t>(end - p) < bytes) break;
      for (int i = 0; i < value; ++i) put(four ? ((i & 1) ? p[i / 2] & 15 : p[i / 2] >> 4) : p[i]);
      p += std::min(padded, static_cast<size_t>(end - p));
    }
  }
  // The full height is reported even if the data ended early.
  return l.height;
}

}  // namespace

uint32_t BmpFile::U32(size_t at) const { return U32At(data_, size_, at); }

void BmpFile::CopyColorTableForPalette(PaletteTable& out) const {
  int bits = BitCount();
  if (bits < 1 || bits > 8) return;
  // Offsets here count from the start of the file: 46 is the used-colours field, 32 bytes into the
  // information header that starts at 14, and 54 is where a 40-byte header ends.
  uint32_t used = U32(46);
  // The count is also limited to the entries between kFirstGameEntry and kLastGameEntry, so
  // entries outside that range keep their values.
  int count = std::min<int>(used != 0 && used < (1u << bits) ? static_cast<int>(used) : 1 << bits,
                            kLastGameEntry - kFirstGameEntry + 1);
  for (int i = 0; i < count; ++i) {
    size_t at = 54 + 4 * static_cast<size_t>(i);
    if (at + 4 > size_) break;
    out[kFirstGameEntry + i] = {data_[at + 2], data_[at + 1], data_[at], kPaletteReserved | kPaletteNoCollapse};
  }
}

int DrawDib(DeviceContext& dc, int x, int y, const uint8_t* info, size_t infoSize, const uint8_t* pixels,
            size_t pixelSize) {
  Layout l;
  if (info == nullptr || !Parse(info, infoSize, &l)) return 0;
  if (pixels == nullptr) pixelSize = 0;
  RowWriter w(dc, l, x, y);
  if (l.compression == kRle8 || l.compression == kRle4) return DrawRle(w, l, pixels, pixelSize);
  if (pixelSize == 0 || l.stride == 0) return 0;
  // Only complete rows are drawn: 40 bytes at a stride of 16 give 2 rows, the lowest two of the
  // picture. The result counts rows present in the data, including those clipped away.
  uint64_t available = pixelSize / l.stride;
  int rows = static_cast<int>(std::min<uint64_t>(available, static_cast<uint64_t>(l.height)));
  for (int r = 0; r < rows; ++r) {
    int row = l.height - 1 - r;
    if (w.HasRow(row)) DrawRow(w, l, pixels + r * l.stride, row);
  }
  return rows;
}

int BmpFile::DrawTo(DeviceContext& dc) const {
  if (!IsBmp()) return 0;
  uint32_t pixelOffset = U32(10);
  // An offset at or past the end gives no pixels, and DrawDib then returns 0.
  const uint8_t* pixels = pixelOffset < size_ ? data_ + pixelOffset : nullptr;
  return DrawDib(dc, 0, 0, data_ + 14, size_ - 14, pixels, pixels != nullptr ? size_ - pixelOffset : 0);
}

}  // namespace tv
