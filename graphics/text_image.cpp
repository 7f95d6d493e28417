#include "graphics/text_image.h"

#include <algorithm>
#include <cstring>

#include "files/shift_jis.h"
#include "graphics/device_context.h"
#include "graphics/pixel_format.h"

namespace tv {
namespace {

// A picture larger than this is not made (a script asking for huge text
// gets none rather than exhausting memory).
constexpr int64_t kMaxSide = 16384;
constexpr int64_t kMaxPixels = int64_t{1} << 24;

// round(x / 255) for 0 <= x <= 65535.
inline uint32_t Div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// Coverage laid over coverage: 1 - (1 - a)(1 - b).
inline uint32_t Over(uint32_t a, uint32_t b) { return a + b - Div255(a * b); }

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (i + n > s.size()) n = 1;
    char32_t v = n == 1 ? c : c & (0x3F >> (n - 1));
    for (int k = 1; k < n; ++k) v = v << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(v);
    i += static_cast<size_t>(n);
  }
  return out;
}

struct Placement {
  char32_t c;
  int64_t x, y;  // the glyph's top-left corner
  int width, height;
};

// Every glyph of the text with its place, and the box they cover.
std::vector<Placement> Layout(Font& font, const TextPaint& paint, Rect* ink) {
  std::vector<Placement> out;
  int64_t l = INT64_MAX, t = INT64_MAX, r = INT64_MIN, b = INT64_MIN;
  int64_t top = 0;
  for (std::string_view line : TextLines(paint.text)) {
    int64_t pen = 0;
    for (char32_t c : LineCharacters(line)) {
      const Glyph& g = font.GlyphOf(c, paint.mode);
      if (g.width > 0 && g.height > 0) {
        Placement p{c, pen + g.left, top + font.Ascent() - g.top, g.width, g.height};
        l = std::min(l, p.x), t = std::min(t, p.y);
        r = std::max(r, p.x + p.width), b = std::max(b, p.y + p.height);
        out.push_back(p);
      }
      pen += g.advance;
    }
    top += paint.lineHeight;
    // Lines far beyond any picture draw nothing that could be shown.
    if (top > kMaxPixels || top < -kMaxPixels) break;
  }
  if (out.empty()) {
    *ink = {};
    return out;
  }
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -kMaxPixels, kMaxPixels)); };
  *ink = {clamp(l), clamp(t), clamp(r), clamp(b)};
  return out;
}

}  // namespace

std::vector<std::string_view> TextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (true) {
    size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    lines.push_back(line.substr(0, kMaxLineBytes));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

std::u32string LineCharacters(std::string_view line) {
  bool ascii = true;
  size_t whole = 0;  // bytes up to the last complete character
  for (size_t i = 0; i < line.size(); ++i) {
    auto c = static_cast<unsigned char>(line[i]);
    if (c >= 0x80) ascii = false;
    if (IsSjisLead(c)) {
      if (i + 1 >= line.size()) break;
      ++i;
    }
    whole = i + 1;
  }
  if (ascii) return std::u32string(line.begin(), line.end());
  return DecodeUtf8(Utf8FromSjis(line.substr(0, whole)));
}

TextExtent MeasureText(Font& font, std::string_view text, GlyphMode mode) {
  TextExtent e;
  for (std::string_view line : TextLines(text)) {
    int64_t width = 0;
    for (char32_t c : LineCharacters(line)) width += font.GlyphOf(c, mode).advance;
    e.width = static_cast<int>(std::min<int64_t>(std::max<int64_t>(e.width, width), kMaxPixels));
    e.height = static_cast<int>(std::min<int64_t>(int64_t{e.height} + font.Height(), kMaxPixels));
  }
  return e;
}

void TextImage::Clear() {
  pixels_.clear();
  left_ = top_ = width_ = height_ = 0;
}

bool TextImage::Render(Font& font, const TextPaint& paint, const Rect* clip) {
  Clear();
  Rect ink;
  std::vector<Placement> glyphs = Layout(font, paint, &ink);
  if (glyphs.empty()) return true;
  const bool shadow = paint.shadow >= 0;
  Rect box = ink;
  if (shadow) {
    for (Offset o : paint.shadowOffsets) {
      box.left = std::min(box.left, ink.left + o.x), box.top = std::min(box.top, ink.top + o.y);
      box.right = std::max(box.right, ink.right + o.x), box.bottom = std::max(box.bottom, ink.bottom + o.y);
    }
  }
  if (clip != nullptr) {
    box.left = std::max(box.left, clip->left), box.top = std::max(box.top, clip->top);
    box.right = std::min(box.right, clip->right), box.bottom = std::min(box.bottom, clip->bottom);
  }
  if (box.Empty()) return true;
  const int64_t iw = ink.Width(), ih = ink.Height(), bw = box.Width(), bh = box.Height();
  if (iw > kMaxSide || ih > kMaxSide || iw * ih > kMaxPixels || bw > kMaxSide || bh > kMaxSide ||
      bw * bh > kMaxPixels)
    return false;

  // The text's coverage over its ink box.
  std::vector<uint8_t> text(static_cast<size_t>(iw * ih), 0);
  for (const Placement& p : glyphs) {
    const Glyph& g = font.GlyphOf(p.c, paint.mode);
    const int64_t ox = p.x - ink.left, oy = p.y - ink.top;
    for (int y = 0; y < std::min(g.height, p.height); ++y) {
      uint8_t* row = text.data() + (oy + y) * iw + ox;
      const uint8_t* src = g.coverage + static_cast<ptrdiff_t>(y) * g.width;
      for (int x = 0; x < std::min(g.width, p.width); ++x) {
        if (src[x] != 0) row[x] = static_cast<uint8_t>(Over(row[x], src[x]));
      }
    }
  }
  auto textAt = [&](int64_t x, int64_t y) -> uint32_t {  // x, y from the origin
    x -= ink.left, y -= ink.top;
    return x < 0 || y < 0 || x >= iw || y >= ih ? 0 : text[static_cast<size_t>(y * iw + x)];
  };
  // The shadow's copies laid over each other.
  std::vector<uint8_t> shade;
  if (shadow) {
    shade.assign(static_cast<size_t>(bw * bh), 0);
    for (Offset o : paint.shadowOffsets) {
      for (int64_t y = 0; y < bh; ++y) {
        int64_t ty = box.top + y - o.y - ink.top;
        if (ty < 0 || ty >= ih) continue;
        for (int64_t x = 0; x < bw; ++x) {
          int64_t tx = box.left + x - o.x - ink.left;
          if (tx < 0 || tx >= iw) continue;
          uint32_t t = text[static_cast<size_t>(ty * iw + tx)];
          if (t != 0) {
            uint8_t& s = shade[static_cast<size_t>(y * bw + x)];
            s = static_cast<uint8_t>(Over(s, t));
          }
        }
      }
    }
  }
  const uint32_t tc[3] = {RgbRed(paint.color), RgbGreen(paint.color), RgbBlue(paint.color)};
  const auto sc32 = static_cast<uint32_t>(paint.shadow < 0 ? 0 : paint.shadow);
  const uint32_t sc[3] = {RgbRed(sc32), RgbGreen(sc32), RgbBlue(sc32)};
  pixels_.assign(static_cast<size_t>(bw * bh), 0);
  for (int64_t y = 0; y < bh; ++y) {
    for (int64_t x = 0; x < bw; ++x) {
      uint32_t t = textAt(box.left + x, box.top + y);
      uint32_t s = shadow ? shade[static_cast<size_t>(y * bw + x)] : 0;
      if (t == 0 && s == 0) continue;
      // The shadow first, the text over it: what drawing them in turn gives.
      uint32_t a = Over(s, t), under = Div255(s * (255 - t)), word = a << 24;
      for (int c = 0; c < 3; ++c) {
        uint32_t v = std::min(Div255(sc[c] * under + tc[c] * t), a);
        word |= v << (8 * c);
      }
      pixels_[static_cast<size_t>(y * bw + x)] = word;
    }
  }
  left_ = box.left, top_ = box.top, width_ = static_cast<int>(bw), height_ = static_cast<int>(bh);
  return true;
}

namespace {

// The part of the picture at (x + left, y + top) that lies on a w x h surface.
struct Overlap {
  int firstX, firstY, lastX, lastY;  // in picture coordinates, last exclusive
  bool Empty() const { return firstX >= lastX || firstY >= lastY; }
};
Overlap OverlapOf(int64_t ox, int64_t oy, int width, int height, int w, int h) {
  Overlap o;
  o.firstX = static_cast<int>(std::clamp<int64_t>(-ox, 0, width));
  o.firstY = static_cast<int>(std::clamp<int64_t>(-oy, 0, height));
  o.lastX = static_cast<int>(std::clamp<int64_t>(w - ox, 0, width));
  o.lastY = static_cast<int>(std::clamp<int64_t>(h - oy, 0, height));
  return o;
}

struct Channels {
  Channel c[3];  // red, green, blue
  explicit Channels(const PixelFormat& f) : c{Channel::Of(f.red), Channel::Of(f.green), Channel::Of(f.blue)} {}
  bool Bytes() const {  // 8-bit channels at 16, 8, 0
    return c[0].width == 8 && c[0].shift == 16 && c[1].width == 8 && c[1].shift == 8 && c[2].width == 8 &&
           c[2].shift == 0;
  }
};

template <bool kBytes>
void CompositeRows(const PixelView& v, const std::vector<uint32_t>& pixels, int width, const Overlap& o, int64_t ox,
                   int64_t oy, int strength) {
  const Channels ch(v.format);
  const int bpp = v.format.BytesPerPixel();
  const auto k = static_cast<uint32_t>(strength);
  for (int y = o.firstY; y < o.lastY; ++y) {
    const uint32_t* src = pixels.data() + static_cast<size_t>(y) * width;
    uint8_t* row = v.Row(static_cast<int>(oy + y));
    for (int x = o.firstX; x < o.lastX; ++x) {
      const uint32_t p = src[x];
      if (p == 0) continue;
      uint8_t* d = row + (ox + x) * bpp;
      uint32_t raw = 0;
      std::memcpy(&raw, d, static_cast<size_t>(bpp));
      const uint32_t a = p >> 24;
      uint32_t out = 0;
      for (int c = 0; c < 3; ++c) {
        // Colour channels of the picture are red, green, blue from the low byte.
        const uint32_t s = (p >> (8 * c)) & 0xFF;
        const uint32_t dc = kBytes ? (raw >> (16 - 8 * c)) & 0xFF : ch.c[c].ToByte(ch.c[c].Get(raw));
        uint32_t r;
        if (k == 256) {
          r = s + Div255(dc * (255 - a));
        } else {
          // At full coverage this is the blend's own (s k + d (256 - k)) / 256.
          r = (dc * (65280 - a * k) + s * k * 255) / 65280;
        }
        out |= kBytes ? r << (16 - 8 * c) : ch.c[c].FromByte(r) << ch.c[c].shift;
      }
      std::memcpy(d, &out, static_cast<size_t>(bpp));
    }
  }
}

}  // namespace

void TextImage::Composite(const PixelView& v, int x, int y, int strength) const {
  if (pixels_.empty() || v.format.Palettized() || v.pixels == nullptr) return;
  strength = std::clamp(strength, 0, 256);
  if (strength == 0) return;
  const int64_t ox = int64_t{x} + left_, oy = int64_t{y} + top_;
  Overlap o = OverlapOf(ox, oy, width_, height_, v.width, v.height);
  if (o.Empty()) return;
  if (Channels(v.format).Bytes() && v.format.bits >= 24) {
    CompositeRows<true>(v, pixels_, width_, o, ox, oy, strength);
  } else {
    CompositeRows<false>(v, pixels_, width_, o, ox, oy, strength);
  }
}

void TextImage::Draw(DeviceContext& dc, int x, int y) const {
  PixelView v = dc.Pixels();
  if (!v.format.Palettized()) {
    Composite(v, x, y, 256);
    return;
  }
  const int64_t ox = int64_t{x} + left_, oy = int64_t{y} + top_;
  Overlap o = OverlapOf(ox, oy, width_, height_, v.width, v.height);
  for (int py = o.firstY; py < o.lastY; ++py) {
    for (int px = o.firstX; px < o.lastX; ++px) {
      uint32_t p = pixels_[static_cast<size_t>(py) * width_ + px];
      // 8-bit text is solid: a pixel is ink or not.
      if ((p >> 24) >= 128) dc.SetPixel(static_cast<int>(ox + px), static_cast<int>(oy + py), p & 0xFFFFFF);
    }
  }
}

void TextImage::PaintOverBlack(DeviceContext& dc) const {
  for (int py = 0; py < height_; ++py) {
    for (int px = 0; px < width_; ++px) {
      uint32_t p = pixels_[static_cast<size_t>(py) * width_ + px];
      // Premultiplied over black is the colour as it stands.
      if (p != 0) dc.SetPixel(left_ + px, top_ + py, p & 0xFFFFFF);
    }
  }
}

bool DrawPlainText(DeviceContext& dc, int x, int y, std::string_view text, uint32_t rgb) {
  Font* font = FindFont("", 0);
  if (font == nullptr) return false;
  TextPaint paint;
  paint.text = text;
  paint.lineHeight = font->Height();
  paint.color = rgb;
  paint.mode = dc.Pixels().format.Palettized() ? GlyphMode::kSolid : GlyphMode::kSmooth;
  TextImage image;
  if (!image.Render(*font, paint)) return false;
  image.Draw(dc, x, y);
  return true;
}

}  // namespace tv
