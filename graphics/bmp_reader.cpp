#include "graphics/bmp_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tv {
namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;

struct Layout {
  int32_t width = 0, height = 0;
  int bits = 0;
  uint32_t compression = 0;
  Channel channels[3];  // red, green, blue of 16- and 32-bit rows
  uint32_t table[256] = {};  // colours (r + 256 g + 65536 b) of the colour table
  size_t pixelOffset = 0;
  uint64_t stride = 0;
};

bool Parse(const BmpFile& f, size_t size, Layout* l) {
  uint32_t header = f.U32(14);
  if (header < 40) return false;
  l->width = f.Width();
  l->height = f.Height();
  if (l->width <= 0 || l->height <= 0) return false;
  l->bits = f.BitCount();
  l->compression = f.U32(30);
  switch (l->compression) {
    case kRgb:
      if (l->bits != 1 && l->bits != 4 && l->bits != 8 && l->bits != 16 && l->bits != 24 && l->bits != 32) return false;
      break;
    case kRle8: if (l->bits != 8) return false; break;
    case kRle4: if (l->bits != 4) return false; break;
    case kBitFields: if ((l->bits != 16 && l->bits != 32) || size < 66) return false; break;
    default: return false;
  }
  uint32_t masks[3] = {0xFF0000, 0xFF00, 0xFF};
  if (l->compression == kBitFields) {
    for (int i = 0; i < 3; ++i) masks[i] = f.U32(54 + 4 * i);
  } else if (l->bits == 16) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  }
  for (int i = 0; i < 3; ++i) l->channels[i] = Channel::Of(masks[i]);
  if (l->bits <= 8) {
    uint64_t tableAt = 14 + uint64_t{header};
    uint32_t used = f.U32(46);
    uint32_t count = used != 0 ? std::min<uint32_t>(used, 256) : 1u << l->bits;
    for (uint32_t i = 0; i < count; ++i) {
      uint64_t at = tableAt + 4 * uint64_t{i};
      if (at + 4 > size) break;
      uint32_t bgr = f.U32(static_cast<size_t>(at));
      l->table[i] = MakeRgb(bgr >> 16, bgr >> 8, bgr);
    }
  }
  l->pixelOffset = f.U32(10);
  l->stride = ((uint64_t{static_cast<uint32_t>(l->width)} * static_cast<uint32_t>(l->bits) + 31) / 32) * 4;
  return true;
}

// Writes raw pixel values of one target format.
class RowWriter {
 public:
  RowWriter(DeviceContext& dc, const Layout& l) : dc_(dc), view_(dc.Pixels()), bpp_(view_.format.BytesPerPixel()) {
    for (int i = 0; i < 256; ++i) lut_[i] = dc.Match(l.table[i]);
    for (int i = 0; i < 3; ++i) src_[i] = l.channels[i];
    width_ = std::min(l.width, view_.width);
  }
  int Width() const { return width_; }
  bool HasRow(int y) const { return y >= 0 && y < view_.height; }
  void Put(int x, int y, uint32_t raw) const { std::memcpy(view_.At(x, y), &raw, static_cast<size_t>(bpp_)); }
  void PutIndex(int x, int y, uint32_t index) const { Put(x, y, lut_[index & 0xFF]); }
  void PutColor(int x, int y, uint32_t rgb) const { Put(x, y, dc_.Match(rgb)); }
  // A 16- or 32-bit source pixel through the file's masks.
  void PutMasked(int x, int y, uint32_t p) const {
    PutColor(x, y, MakeRgb(src_[0].ToByte(src_[0].Get(p)), src_[1].ToByte(src_[1].Get(p)), src_[2].ToByte(src_[2].Get(p))));
  }
  const PixelView& View() const { return view_; }

 private:
  DeviceContext& dc_;
  PixelView view_;
  int bpp_;
  int width_ = 0;
  uint32_t lut_[256];
  Channel src_[3];
};

void DrawRow(const RowWriter& w, const Layout& l, const uint8_t* src, int y) {
  int n = w.Width();
  switch (l.bits) {
    case 1:
      for (int x = 0; x < n; ++x) w.PutIndex(x, y, (src[x >> 3] >> (7 - (x & 7))) & 1);
      break;
    case 4:
      for (int x = 0; x < n; ++x) w.PutIndex(x, y, (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
      break;
    case 8:
      for (int x = 0; x < n; ++x) w.PutIndex(x, y, src[x]);
      break;
    case 16:
      for (int x = 0; x < n; ++x) w.PutMasked(x, y, static_cast<uint32_t>(src[2 * x] | src[2 * x + 1] << 8));
      break;
    case 24: {
      const PixelView& v = w.View();
      if (v.format == PixelFormat::ForDepth(32) || v.format == PixelFormat::ForDepth(24)) {
        // The file's blue-green-red bytes are already the screen's layout.
        int bpp = v.format.BytesPerPixel();
        uint8_t* out = v.Row(y);
        for (int x = 0; x < n; ++x, out += bpp) {
          std::memcpy(out, src + 3 * x, 3);
          if (bpp == 4) out[3] = 0;
        }
      } else {
        for (int x = 0; x < n; ++x) w.PutColor(x, y, MakeRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]));
      }
      break;
    }
    case 32:
      for (int x = 0; x < n; ++x) {
        uint32_t p;
        std::memcpy(&p, src + 4 * x, 4);
        w.PutMasked(x, y, p);
      }
      break;
  }
}

// Run-length encoded rows; pixels the data skips keep what the surface holds.
int DrawRle(const RowWriter& w, const Layout& l, const uint8_t* data, size_t size) {
  if (l.pixelOffset >= size) return 0;
  const uint8_t* p = data + l.pixelOffset;
  const uint8_t* end = data + size;
  int64_t x = 0, row = 0;
  bool four = l.compression == kRle4;
  auto put = [&](uint32_t index) {
    int y = l.height - 1 - static_cast<int>(row);
    if (x < w.Width() && row < l.height && w.HasRow(y)) w.PutIndex(static_cast<int>(x), y, index);
    ++x;
  };
  while (end - p >= 2 && row < l.height) {
    uint8_t count = p[0], value = p[1];
    p += 2;
    if (count > 0) {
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
      if (static_cast<size_t>(end - p) < bytes) break;
      for (int i = 0; i < value; ++i) put(four ? ((i & 1) ? p[i / 2] & 15 : p[i / 2] >> 4) : p[i]);
      p += std::min(padded, static_cast<size_t>(end - p));
    }
  }
  return l.height;
}

}  // namespace

uint32_t BmpFile::U32(size_t at) const {
  if (at > size_ || size_ - at < 4) return 0;
  uint32_t v;
  std::memcpy(&v, data_ + at, 4);
  return v;
}

void BmpFile::CopyColorTableForPalette(PaletteTable& out) const {
  int bits = BitCount();
  if (bits < 1 || bits > 8) return;
  uint32_t used = U32(46);
  int count = std::min<int>(used != 0 && used < (1u << bits) ? static_cast<int>(used) : 1 << bits,
                            kLastGameEntry - kFirstGameEntry + 1);
  for (int i = 0; i < count; ++i) {
    size_t at = 54 + 4 * static_cast<size_t>(i);
    if (at + 4 > size_) break;
    out[kFirstGameEntry + i] = {data_[at + 2], data_[at + 1], data_[at], kPaletteReserved | kPaletteNoCollapse};
  }
}

int BmpFile::DrawTo(DeviceContext& dc) const {
  Layout l;
  if (!IsBmp() || !Parse(*this, size_, &l)) return 0;
  RowWriter w(dc, l);
  if (l.compression == kRle8 || l.compression == kRle4) return DrawRle(w, l, data_, size_);
  if (l.pixelOffset >= size_ || l.stride == 0) return 0;
  uint64_t available = (size_ - l.pixelOffset) / l.stride;
  int rows = static_cast<int>(std::min<uint64_t>(available, static_cast<uint64_t>(l.height)));
  for (int r = 0; r < rows; ++r) {
    int y = l.height - 1 - r;
    if (w.HasRow(y)) DrawRow(w, l, data_ + l.pixelOffset + r * l.stride, y);
  }
  return rows;
}

}  // namespace tv
