#include "graphics/text_image.h"

#include <algorithm>
#include <cstring>

#include "files/shift_jis.h"
#include "graphics/device_context.h"
#include "graphics/pixel_format.h"
#include "graphics/simd_clones.h"

namespace tv {
namespace {

constexpr int64_t kMaxSide = 16384;
constexpr int64_t kMaxPixels = kMaxTextPixels;

// round(x / 255) for 0 <= x <= 65535.
inline uint32_t Div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// Coverage laid over coverage: 1 - (1 - a)(1 - b).
inline uint32_t Over(uint32_t a, uint32_t b) { return a + b - Div255(a * b); }

// The colour (r + 256 g + 65536 b) of a picture pixel.
inline uint32_t RgbOf(uint32_t p) { return MakeRgb(p >> 16, p >> 8, p); }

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

TV_SIMD_CLONES void OverRow(uint8_t* __restrict d, const uint8_t* __restrict s, int n) {
  for (int i = 0; i < n; ++i) d[i] = static_cast<uint8_t>(Over(d[i], s[i]));
}

// Coverage of w x h (rows `pitch` apart) laid over a dw x dh mask with its
// top-left corner at (x, y), as far as it lies on the mask.
void LayOver(uint8_t* mask, int64_t dw, int64_t dh, const uint8_t* cover, int64_t w, int64_t h, int64_t pitch,
             int64_t x, int64_t y) {
  const int64_t x0 = std::max<int64_t>(0, -x), x1 = std::min(w, dw - x);
  const int64_t y0 = std::max<int64_t>(0, -y), y1 = std::min(h, dh - y);
  for (int64_t row = y0; row < y1 && x0 < x1; ++row) {
    OverRow(mask + (y + row) * dw + x + x0, cover + row * pitch + x0, static_cast<int>(x1 - x0));
  }
}

struct Colours {
  uint32_t tr, tg, tb;  // the text
  uint32_t sr, sg, sb;  // the shadow
};

// Text coverage over shadow coverage: the shadow first, the text over it, as
// drawing them in turn gives; premultiplied colour with the coverage.
TV_SIMD_CLONES void CombineRow(uint32_t* __restrict out, const uint8_t* __restrict text,
                               const uint8_t* __restrict shade, int n, Colours c) {
  for (int i = 0; i < n; ++i) {
    const uint32_t t = text[i], s = shade[i];
    const uint32_t a = Over(s, t), under = Div255(s * (255 - t));
    const uint32_t r = std::min(Div255(c.sr * under + c.tr * t), a);
    const uint32_t g = std::min(Div255(c.sg * under + c.tg * t), a);
    const uint32_t b = std::min(Div255(c.sb * under + c.tb * t), a);
    out[i] = a << 24 | r << 16 | g << 8 | b;
  }
}

struct Placement {
  char32_t c;
  int64_t x, y;  // the glyph's top-left corner
  int width, height;
};

// Every glyph of the text with its place, and the box they cover; nothing
// (and `tooLarge`) once that box grows beyond any picture.
std::vector<Placement> Layout(Font& font, const TextPaint& paint, Rect* ink, bool* tooLarge) {
  *tooLarge = false;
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
        if (r - l > kMaxSide || b - t > kMaxSide) {
          *tooLarge = true;
          *ink = {};
          return {};
        }
        out.push_back(p);
      }
      pen += g.advance;
    }
    top += paint.lineHeight;
  }
  if (out.empty()) {
    *ink = {};
    return out;
  }
  // Far from the origin the picture is moved, never cut.
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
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
  spans_.clear();
  left_ = top_ = width_ = height_ = 0;
}

bool TextImage::Render(Font& font, const TextPaint& paint, const Rect* clip) {
  Clear();
  Rect ink;
  bool tooLarge = false;
  std::vector<Placement> glyphs = Layout(font, paint, &ink, &tooLarge);
  if (glyphs.empty()) return !tooLarge;
  const bool shadow = paint.shadow >= 0;
  // Masks over everything the text and its shadow cover; the picture keeps
  // the part inside the clip (a shadow may reach in from ink outside it).
  Rect full = ink;
  if (shadow) {
    for (Offset o : paint.shadowOffsets) {
      full.left = std::min(full.left, ink.left + o.x), full.top = std::min(full.top, ink.top + o.y);
      full.right = std::max(full.right, ink.right + o.x), full.bottom = std::max(full.bottom, ink.bottom + o.y);
    }
  }
  Rect box = full;
  if (clip != nullptr) {
    box.left = std::max(box.left, clip->left), box.top = std::max(box.top, clip->top);
    box.right = std::min(box.right, clip->right), box.bottom = std::min(box.bottom, clip->bottom);
  }
  if (box.Empty()) return true;
  const int64_t fw = full.Width(), fh = full.Height(), bw = box.Width(), bh = box.Height();
  if (fw > kMaxSide || fh > kMaxSide || fw * fh > kMaxPixels) return false;

  std::vector<uint8_t> text(static_cast<size_t>(fw * fh), 0), shade(text.size(), 0);
  for (const Placement& p : glyphs) {
    const Glyph& g = font.GlyphOf(p.c, paint.mode);
    LayOver(text.data(), fw, fh, g.coverage, std::min(g.width, p.width), std::min(g.height, p.height), g.width,
            p.x - full.left, p.y - full.top);
  }
  if (shadow) {
    for (Offset o : paint.shadowOffsets) LayOver(shade.data(), fw, fh, text.data(), fw, fh, fw, o.x, o.y);
  }
  const auto sc = static_cast<uint32_t>(paint.shadow < 0 ? 0 : paint.shadow);
  const Colours colours{RgbRed(paint.color), RgbGreen(paint.color), RgbBlue(paint.color),
                        RgbRed(sc),          RgbGreen(sc),          RgbBlue(sc)};
  pixels_.assign(static_cast<size_t>(bw * bh), 0);
  for (int64_t y = 0; y < bh; ++y) {
    const size_t from = static_cast<size_t>((box.top - full.top + y) * fw + (box.left - full.left));
    CombineRow(pixels_.data() + y * bw, text.data() + from, shade.data() + from, static_cast<int>(bw), colours);
  }
  left_ = box.left, top_ = box.top, width_ = static_cast<int>(bw), height_ = static_cast<int>(bh);
  spans_.assign(static_cast<size_t>(bh), Span{0, 0});
  for (int y = 0; y < height_; ++y) {
    const uint32_t* row = pixels_.data() + static_cast<size_t>(y) * width_;
    int first = 0, last = width_;
    while (first < last && row[first] == 0) ++first;
    while (last > first && row[last - 1] == 0) --last;
    spans_[static_cast<size_t>(y)] = {first, last};
  }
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

// Surface pixels 0x00RRGGBB laid under picture pixels at strength k/256:
// (s k + d (256 - w)) / 256 per channel, w the coverage scaled by k, so full
// coverage mixes exactly as the blend of a plane does and none leaves the
// pixel as it is. Red and blue are worked on together.
inline uint32_t Mix(uint32_t p, uint32_t d, uint32_t k) {
  const uint32_t keep = 256 - ((p >> 24) * k + 127) / 255;
  const uint32_t rb = (((p & 0xFF00FF) * k + (d & 0xFF00FF) * keep) >> 8) & 0xFF00FF;
  const uint32_t g = (((p & 0x00FF00) * k + (d & 0x00FF00) * keep) >> 8) & 0x00FF00;
  return rb | g;
}

// Without a branch, so that it runs in vector lanes: an empty picture pixel
// leaves the surface pixel as it is.
TV_SIMD_CLONES void MixRow32(uint32_t* __restrict d, const uint32_t* __restrict s, int n, uint32_t k) {
  for (int i = 0; i < n; ++i) d[i] = Mix(s[i], d[i], k);
}

// Other formats: `Load` and `Store` move one surface pixel as 0x00RRGGBB.
template <int kBytes, typename Load, typename Store>
void MixRow(uint8_t* d, const uint32_t* s, int n, uint32_t k, Load load, Store store) {
  for (int i = 0; i < n; ++i, d += kBytes) {
    if (s[i] != 0) store(d, Mix(s[i], load(d), k));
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
  const auto k = static_cast<uint32_t>(strength);
  const PixelFormat& f = v.format;
  const bool bytes = f.red == 0xFF0000 && f.green == 0x00FF00 && f.blue == 0x0000FF;
  const Channel r = Channel::Of(f.red), g = Channel::Of(f.green), b = Channel::Of(f.blue);
  auto load = [&](const uint8_t* d) {
    uint32_t raw = 0;
    std::memcpy(&raw, d, f.bits / 8);
    return r.ToByte(r.Get(raw)) << 16 | g.ToByte(g.Get(raw)) << 8 | b.ToByte(b.Get(raw));
  };
  auto store = [&](uint8_t* d, uint32_t p) {
    uint32_t raw = r.FromByte(p >> 16 & 255) << r.shift | g.FromByte(p >> 8 & 255) << g.shift | b.FromByte(p & 255) << b.shift;
    std::memcpy(d, &raw, f.bits / 8);
  };
  auto load24 = [](const uint8_t* d) { return uint32_t{d[0]} | uint32_t{d[1]} << 8 | uint32_t{d[2]} << 16; };
  auto store24 = [](uint8_t* d, uint32_t p) {
    d[0] = static_cast<uint8_t>(p), d[1] = static_cast<uint8_t>(p >> 8), d[2] = static_cast<uint8_t>(p >> 16);
  };
  const int bpp = f.BytesPerPixel();
  for (int py = o.firstY; py < o.lastY; ++py) {
    const Span span = spans_[static_cast<size_t>(py)];
    const int first = std::max(span.first, o.firstX), last = std::min(span.last, o.lastX);
    if (first >= last) continue;
    const uint32_t* s = pixels_.data() + static_cast<size_t>(py) * width_ + first;
    uint8_t* d = v.Row(static_cast<int>(oy + py)) + (ox + first) * bpp;
    const int n = last - first;
    if (bytes && f.bits == 32) MixRow32(reinterpret_cast<uint32_t*>(d), s, n, k);
    else if (bytes && f.bits == 24) MixRow<3>(d, s, n, k, load24, store24);
    else if (f.bits == 16) MixRow<2>(d, s, n, k, load, store);
    else if (f.bits == 32) MixRow<4>(d, s, n, k, load, store);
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
      if ((p >> 24) >= 128) dc.SetPixel(static_cast<int>(ox + px), static_cast<int>(oy + py), RgbOf(p));
    }
  }
}

void TextImage::PaintOverBlack(DeviceContext& dc) const {
  for (int py = 0; py < height_; ++py) {
    for (int px = 0; px < width_; ++px) {
      uint32_t p = pixels_[static_cast<size_t>(py) * width_ + px];
      // Premultiplied over black is the colour as it stands.
      if (p != 0) dc.SetPixel(left_ + px, top_ + py, RgbOf(p));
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
