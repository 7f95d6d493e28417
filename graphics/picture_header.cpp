/*
 * Finds the width and height a picture file states, straight from its bytes and without decoding,
 * and tells whether a surface could hold them. ReadDeclaredSize wraps the data in Bytes and picks
 * one reader by type; the reader walks to the size fields and reports through Set. Sides of zero
 * or below may be passed on as found, and PlaneCanHold is where they are refused, so call it on
 * the result before decoding.
 */
#include "graphics/picture_header.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "graphics/surface_provider.h"

namespace tv {
namespace {

// A bounded view of the caller's data. U8 gives 0 past the end and the wider reads are built from
// it byte by byte, so a cut file reads as zeros and no alignment is needed.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // Subtracting after the first test, instead of adding at + n, keeps a huge offset from wrapping
  // round.
  bool Has(size_t at, size_t n) const { return at <= size_ && size_ - at >= n; }
  uint32_t U8(size_t at) const { return Has(at, 1) ? data_[at] : 0; }
  uint32_t Le16(size_t at) const { return U8(at) | U8(at + 1) << 8; }
  uint32_t Be16(size_t at) const { return U8(at) << 8 | U8(at + 1); }
  uint32_t Le32(size_t at) const { return Le16(at) | Le16(at + 2) << 16; }
  uint32_t Be32(size_t at) const { return Be16(at) << 16 | Be16(at + 2); }
  bool Is(size_t at, std::string_view s) const { return Has(at, s.size()) && std::memcmp(data_ + at, s.data(), s.size()) == 0; }
  size_t Size() const { return size_; }

 private:
  const uint8_t* data_;
  size_t size_;
};

bool Set(DeclaredSize* out, int64_t w, int64_t h) {
  out->width = w;
  out->height = h;
  return true;
}

bool Png(const Bytes& b, DeclaredSize* out) {
  // The 8-byte signature and a 4-byte length come before the chunk name at 12; width and height
  // follow it.
  if (!b.Has(0, 24) || !b.Is(12, "IHDR")) return false;
  return Set(out, b.Be32(16), b.Be32(20));
}

// Every image in the file counts, as much as the screen: the decoder skips
// bytes it does not know one at a time and may take any later image when
// the first is broken, so the walk does the same.
bool Gif(const Bytes& b, DeclaredSize* out) {
  if (!b.Has(0, 13)) return false;
  int64_t w = b.Le16(6), h = b.Le16(8);
  bool image = false;
  size_t at = 13;
  // The low three bits n give a colour table of 3 << (n + 1) bytes: n = 7 means 768.
  if (b.U8(10) & 0x80) at += 3u << ((b.U8(10) & 7) + 1);
  // Sub-blocks are a length byte and that many bytes, ended by a length of 0; the last step passes
  // that zero.
  auto skipBlocks = [&] {
    while (b.Has(at, 1) && b.U8(at) != 0) at += 1 + b.U8(at);
    ++at;
  };
  while (b.Has(at, 1) && b.U8(at) != 0x3B) {
    uint32_t kind = b.U8(at);
    if (kind == 0x21) {
      // Steps over the introducer and the label, to the first sub-block.
      at += 2;
      skipBlocks();
    } else if (kind == 0x2C && b.Has(at, 10)) {
      image = true;
      w = std::max<int64_t>(w, b.Le16(at + 5));
      h = std::max<int64_t>(h, b.Le16(at + 7));
      uint32_t flags = b.U8(at + 9);
      at += 10;
      if (flags & 0x80) at += 3u << ((flags & 7) + 1);
      // A code size past 12 bits fails that image before its data is read.
      if (b.U8(at++) <= 12) skipBlocks();
    } else {
      ++at;
    }
  }
  return image && Set(out, w, h);
}

bool Pcx(const Bytes& b, DeclaredSize* out) {
  if (!b.Has(0, 128)) return false;
  // The four fields are inclusive corners, hence the + 1: columns 0 to 319 make 320.
  return Set(out, int64_t{b.Le16(8)} - b.Le16(4) + 1, int64_t{b.Le16(10)} - b.Le16(6) + 1);
}

bool Tga(const Bytes& b, DeclaredSize* out) {
  if (!b.Has(0, 18)) return false;
  return Set(out, b.Le16(12), b.Le16(14));
}

bool Jpeg(const Bytes& b, DeclaredSize* out) {
  // Starts behind the two-byte start marker and hops from segment to segment until a frame header
  // turns up.
  size_t at = 2;
  while (b.Has(at, 4)) {
    if (b.U8(at) != 0xFF) return false;
    uint32_t marker = b.U8(at + 1);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    // These markers stand alone, with no length field to skip by.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // no frame header before the scan
    // C4, C8 and CC lie in the frame range but do not start a frame.
    bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (!b.Has(at, 9)) return false;
      // The height is stored before the width.
      return Set(out, b.Be16(at + 7), b.Be16(at + 5));
    }
    // The length counts its own two bytes but not the marker's. Even a length of 0 moves on by 2,
    // so the walk ends.
    at += 2 + b.Be16(at + 2);
  }
  return false;
}

bool Webp(const Bytes& b, DeclaredSize* out) {
  if (!b.Is(0, "RIFF") || !b.Is(8, "WEBP") || !b.Has(0, 30)) return false;
  // This form stores each side less one in 24 bits: 639 means 640.
  if (b.Is(12, "VP8X")) return Set(out, int64_t{b.Le16(24) | b.U8(26) << 16} + 1, int64_t{b.Le16(27) | b.U8(29) << 16} + 1);
  if (b.Is(12, "VP8L")) {
    // Two 14-bit fields, again less one, packed from the lowest bit: width first, then height.
    uint32_t bits = b.Le32(21);
    return Set(out, (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
  }
  // The top two bits of each field are a scaling hint, not part of the size.
  if (b.Is(12, "VP8 ")) return Set(out, b.Le16(26) & 0x3FFF, b.Le16(28) & 0x3FFF);
  return false;
}

bool Tiff(const Bytes& b, DeclaredSize* out) {
  bool little = b.Is(0, "II");
  if (!little && !b.Is(0, "MM")) return false;
  // The byte order mark decides how every later number is read.
  auto u16 = [&](size_t at) { return little ? b.Le16(at) : b.Be16(at); };
  auto u32 = [&](size_t at) { return little ? b.Le32(at) : b.Be32(at); };
  size_t ifd = u32(4);
  if (!b.Has(ifd, 2)) return false;
  uint32_t entries = u16(ifd);
  // -1 marks a side whose tag has not been met; both are needed at the end.
  int64_t w = -1, h = -1;
  for (uint32_t i = 0; i < entries; ++i) {
    // Entries are 12 bytes each, behind the two-byte count.
    size_t e = ifd + 2 + 12 * size_t{i};
    if (!b.Has(e, 12)) return false;
    uint32_t tag = u16(e), type = u16(e + 2);
    if (tag != 256 && tag != 257) continue;
    int64_t value = type == 3 ? u16(e + 8) : type == 4 ? u32(e + 8) : -1;
    if (value < 0) return false;
    (tag == 256 ? w : h) = value;
  }
  return w >= 0 && h >= 0 && Set(out, w, h);
}

bool Pnm(const Bytes& b, DeclaredSize* out) {
  if (b.U8(0) != 'P') return false;
  // Skips the P and the format digit.
  size_t at = 2;
  int64_t numbers[2];
  for (int64_t& n : numbers) {
    for (;;) {  // white space and comments
      while (b.Has(at, 1) && std::isspace(static_cast<int>(b.U8(at)))) ++at;
      if (b.U8(at) != '#') break;
      while (b.Has(at, 1) && b.U8(at) != '\n') ++at;
    }
    // At the end of the data U8 gives 0, which is no digit, so a header cut before either number
    // is refused.
    if (!std::isdigit(static_cast<int>(b.U8(at)))) return false;
    // The loop below stops adding digits once n reaches 2^40, far before n * 10 + 9 could
    // overflow; such a side is too large for a plane anyway.
    n = 0;
    while (b.Has(at, 1) && std::isdigit(static_cast<int>(b.U8(at))) && n < (int64_t{1} << 40)) n = n * 10 + (b.U8(at++) - '0');
  }
  return Set(out, numbers[0], numbers[1]);
}

// A length of the root element as the SVG rasteriser takes it (96 pixels
// per inch); -1 for none or a relative one.
double SvgLength(std::string_view tag, std::string_view name) {
  size_t at = 0;
  while ((at = tag.find(name, at)) != std::string_view::npos) {
    // The name must follow white space and lead to an equals sign, so "stroke-width" is not taken
    // for "width".
    bool starts = at > 0 && std::isspace(static_cast<unsigned char>(tag[at - 1]));
    at += name.size();
    size_t p = at;
    while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
    if (!starts || p >= tag.size() || tag[p] != '=') continue;
    ++p;
    while (p < tag.size() && (std::isspace(static_cast<unsigned char>(tag[p])) || tag[p] == '"' || tag[p] == '\'')) ++p;
    // strtod needs a terminated string and the view has none, so up to 64 characters are copied.
    std::string value(tag.substr(p, std::min<size_t>(64, tag.size() - p)));
    char* end = nullptr;
    double v = std::strtod(value.c_str(), &end);
    if (end == value.c_str() || !std::isfinite(v)) return -1;
    std::string_view unit = std::string_view(end).substr(0, 2);
    if (unit.starts_with("%")) return -1;
    if (unit == "in") return v * 96;
    if (unit == "cm") return v * 96 / 2.54;
    if (unit == "mm") return v * 96 / 25.4;
    if (unit == "pt") return v * 96 / 72;
    if (unit == "pc") return v * 16;
    if (unit == "em" || unit == "ex") return v * 16;
    // A bare number, "px" or an unknown unit counts as pixels.
    return v;
  }
  return -1;
}

// The size of one svg element: width and height, else its view box's.
bool SvgElementSize(std::string_view tag, double* w, double* h) {
  *w = SvgLength(tag, "width");
  *h = SvgLength(tag, "height");
  size_t box = tag.find("viewBox");
  // Only a missing side comes from the view box: width 100 with a box of "0 0 640 480" gives 100 x
  // 480.
  if ((*w < 0 || *h < 0) && box != std::string_view::npos) {
    std::string rest(tag.substr(box + 7, 128));
    const char* p = rest.c_str();
    while (*p != 0 && !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '-' || *p == '.')) ++p;
    double v[4] = {0, 0, -1, -1};
    for (double& x : v) {
      char* next = nullptr;
      x = std::strtod(p, &next);
      if (next == p) break;
      p = next;
      while (*p == ',' || std::isspace(static_cast<unsigned char>(*p))) ++p;
    }
    if (*w < 0) *w = v[2];
    if (*h < 0) *h = v[3];
  }
  return *w >= 0 && *h >= 0;
}

// The rasteriser takes its size from the svg elements (a later one
// overrides an earlier one) and falls back on the drawing's extent, which
// no header tells: every svg element must declare its size, and the
// largest counts.
bool Svg(const Bytes& b, const uint8_t* data, DeclaredSize* out) {
  std::string_view text(reinterpret_cast<const char*>(data), b.Size());
  double w = -1, h = -1;
  for (size_t start = text.find("<svg"); start != std::string_view::npos; start = text.find("<svg", start + 4)) {
    size_t end = text.find('>', start);
    double ew, eh;
    // An element with no closing bracket is taken to the end of the text.
    if (!SvgElementSize(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start), &ew, &eh)) {
      return false;
    }
    w = std::max(w, ew);
    h = std::max(h, eh);
  }
  // Still -1 when the text has no svg element.
  if (w < 0) return false;
  // The cap comes before the cast, because a double beyond the range of int64_t has no defined
  // conversion. Fractions round up: 210mm is 793.7 pixels and becomes 794.
  return Set(out, static_cast<int64_t>(std::ceil(std::min(w, 1e12))), static_cast<int64_t>(std::ceil(std::min(h, 1e12))));
}

}  // namespace

bool ReadDeclaredSize(PictureType type, const uint8_t* data, size_t size, DeclaredSize* out) {
  // Null data is treated as an empty file, whatever size says.
  Bytes b(data, data == nullptr ? 0 : size);
  switch (type) {
    case PictureType::kPng: return Png(b, out);
    case PictureType::kJpeg: return Jpeg(b, out);
    case PictureType::kGif: return Gif(b, out);
    case PictureType::kPcx: return Pcx(b, out);
    case PictureType::kTiff: return Tiff(b, out);
    case PictureType::kWebp: return Webp(b, out);
    case PictureType::kPnm: return Pnm(b, out);
    case PictureType::kSvg: return Svg(b, data, out);
    case PictureType::kTga: return Tga(b, out);
  }
  return false;
}

bool PlaneCanHold(const DeclaredSize& s) {
  // Counts 4 bytes for a pixel, the widest format.
  constexpr int64_t kMaxPixels = int64_t{SurfaceProvider::kMaxSurfaceBytes} / 4;
  auto side = [](int64_t v) { return v > 0 && v <= SurfaceProvider::kMaxSide; };
  // Both sides are bounded before they are multiplied, so the product cannot overflow even for
  // declared sides near 2^32.
  return side(s.width) && side(s.height) && s.width * s.height <= kMaxPixels;
}

}  // namespace tv
