/*
 * Encodes small pictures as files in memory from a function that gives each pixel as 0xAARRGGBB.
 * PictureFile picks the encoder by format name and returns an empty string for a name it does not
 * know. PNG, JPEG, WebP and TIFF are made by libraries, the others byte by byte here. Where a
 * library writes to a path, TemporaryFile supplies one and the bytes are read back before it is
 * removed. PCX and GIF first turn colours into palette indices through Index.
 */
#include "tests/graphics/picture_files.h"

#include <SDL.h>
#include <SDL_image.h>
#include <tiffio.h>
#include <unistd.h>
#include <webp/encode.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace tv::testing {
namespace {

// Appends the low 16 bits, low byte first, the order that TGA, PCX and GIF headers use.
void Put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}

// A file name of our own for libraries that only write files.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string_view extension) {
    // The counter separates files within one process, and the process id separates test programs
    // running at once.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("tv_picture_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "." + std::string(extension));
  }
  // Runs when the encoder returns, after Read has copied the content into the result.
  ~TemporaryFile() { std::filesystem::remove(path_); }
  const char* Path() const { return path_.c_str(); }
  std::string Read() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path path_;
};

bool Opaque(int w, int h, const PixelFunction& pixel) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((pixel(x, y) >> 24) != 0xFF) return false;
  return true;
}

std::string ThroughSdlImage(std::string_view format, int w, int h, const PixelFunction& pixel) {
  // Only a PNG with some pixel that is not opaque gets an alpha channel; otherwise the file is
  // plain RGB.
  bool alpha = format == "png" && !Opaque(w, h, pixel);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, alpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB24);
  for (int y = 0; y < h; ++y) {
    auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < w; ++x) {
      uint32_t p = pixel(x, y);
      if (alpha) {
        // ARGB8888 is defined on the whole 32-bit word, so the pixel is stored unchanged, while
        // RGB24 is defined by byte order and needs the parts one by one.
        reinterpret_cast<uint32_t*>(row)[x] = p;
      } else {
        row[3 * x] = static_cast<uint8_t>(p >> 16), row[3 * x + 1] = static_cast<uint8_t>(p >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(p);
      }
    }
  }
  TemporaryFile file(format);
  // JPEG loses detail even at quality 95, so its pixels come back only close to the ones given.
  int r = format == "png" ? IMG_SavePNG(s, file.Path()) : IMG_SaveJPG(s, file.Path(), 95);
  SDL_FreeSurface(s);
  return r == 0 ? file.Read() : std::string();
}

std::string Webp(int w, int h, const PixelFunction& pixel) {
  std::vector<uint8_t> rgba;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t p = pixel(x, y);
      // WebP wants the bytes as red, green, blue, alpha, so alpha moves from the top of the word
      // to the end.
      rgba.insert(rgba.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
    }
  uint8_t* out = nullptr;
  // Lossless, but with the library's defaults the colour under alpha 0 may change. The buffer
  // belongs to the caller and is freed once copied.
  size_t size = WebPEncodeLosslessRGBA(rgba.data(), w, h, 4 * w, &out);
  std::string file(reinterpret_cast<char*>(out), size);
  WebPFree(out);
  return file;
}

std::string Tiff(int w, int h, const PixelFunction& pixel) {
  TemporaryFile file("tif");
  TIFF* t = TIFFOpen(file.Path(), "w");
  if (t == nullptr) return {};
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // All rows go into a single strip.
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
  std::vector<uint8_t> row(3 * size_t(w));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t p = pixel(x, y);
      row[3 * x] = uint8_t(p >> 16), row[3 * x + 1] = uint8_t(p >> 8), row[3 * x + 2] = uint8_t(p);
    }
    TIFFWriteScanline(t, row.data(), uint32_t(y), 0);
  }
  // Closing writes out the directory, so it must come before the file is read.
  TIFFClose(t);
  return file.Read();
}

std::string Ppm(int w, int h, const PixelFunction& pixel) {
  std::string s = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t p = pixel(x, y);
      s += {char(p >> 16), char(p >> 8), char(p)};
    }
  return s;
}

std::string Tga(int w, int h, const PixelFunction& pixel) {
  // The zero bytes mean no identifier, no colour map and origin 0, 0; with size, depth and flags
  // the header comes to 18 bytes.
  std::string s(12, '\0');
  s[2] = 2;  // uncompressed true colour
  Put16(s, uint32_t(w));
  Put16(s, uint32_t(h));
  s += char(24);
  s += char(0x20);  // rows from the top
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t p = pixel(x, y);
      // TGA stores blue first.
      s += {char(p), char(p >> 8), char(p >> 16)};
    }
  return s;
}

// Distinct colours in order of appearance, and every pixel's index;
// pixels with alpha 0 get index `transparent` when one is asked for.
struct Indexed {
  std::vector<uint32_t> colours;
  std::vector<uint8_t> indices;
  int transparent = -1;
};
// Indices are bytes, so a picture may have at most 256 colours, the transparent one included.
Indexed Index(int w, int h, const PixelFunction& pixel, bool keepTransparency) {
  Indexed out;
  std::map<uint32_t, uint8_t> seen;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t p = pixel(x, y);
      if (keepTransparency && (p >> 24) == 0) {
        // The transparent entry is made at the first such pixel and kept out of the map, so opaque
        // black gets its own index: clear, black, clear gives 0, 1, 0.
        if (out.transparent < 0) {
          out.transparent = int(out.colours.size());
          out.colours.push_back(0);
        }
        out.indices.push_back(uint8_t(out.transparent));
        continue;
      }
      p &= 0xFFFFFF;
      auto [it, added] = seen.emplace(p, uint8_t(out.colours.size()));
      if (added) out.colours.push_back(p);
      out.indices.push_back(it->second);
    }
  return out;
}

std::string Pcx(int w, int h, const PixelFunction& pixel) {
  Indexed ix = Index(w, h, pixel, false);
  // PCX lines have an even length: a width of 5 gives 6 bytes, the last one 0.
  int bytesPerLine = (w + 1) & ~1;
  std::string s;
  s += {char(10), char(5), char(1), char(8)};
  // The picture area is given by its inclusive corners, hence the minus 1.
  Put16(s, 0), Put16(s, 0), Put16(s, uint32_t(w - 1)), Put16(s, uint32_t(h - 1));
  Put16(s, 72), Put16(s, 72);
  s += std::string(48, '\0');
  s += {char(0), char(1)};
  Put16(s, uint32_t(bytesPerLine));
  Put16(s, 1);
  s += std::string(128 - s.size(), '\0');
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < bytesPerLine; ++x) {
      uint8_t b = x < w ? ix.indices[size_t(y) * w + x] : 0;
      // A byte with both top bits set would be read as a run count, so it is written as a run of
      // one: index 200 becomes C1 C8.
      if ((b & 0xC0) == 0xC0) s += char(0xC1);
      s += char(b);
    }
  // This byte announces the 256-colour palette, which takes the last 768 bytes of the file.
  s += char(12);
  for (int i = 0; i < 256; ++i) {
    uint32_t c = i < int(ix.colours.size()) ? ix.colours[i] : 0;
    s += {char(c >> 16), char(c >> 8), char(c)};
  }
  return s;
}

// LZW with only literal codes: a clear code comes before the table would
// grow past the first code width, so every code has minCode + 1 bits.
std::string Gif(int w, int h, const PixelFunction& pixel, bool interlaced) {
  Indexed ix = Index(w, h, pixel, true);
  if (interlaced) {  // rows 0, 8, 16.., then 4, 12.., then 2, 6.., then 1, 3..
    std::vector<uint8_t> rows;
    for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
      for (int y = start; y < h; y += step) rows.insert(rows.end(), ix.indices.begin() + y * w, ix.indices.begin() + (y + 1) * w);
    ix.indices = rows;
  }
  // Finds the smallest power of two that holds the colours, at least 2 entries: 5 colours give 3
  // bits and a table of 8.
  int tableBits = 1;
  while ((1u << tableBits) < ix.colours.size()) ++tableBits;
  // GIF does not allow a code size below 2, even for two colours.
  int minCode = std::max(2, tableBits);
  std::string s = "GIF89a";
  Put16(s, uint32_t(w)), Put16(s, uint32_t(h));
  s += {char(0xF0 | (tableBits - 1)), char(0), char(0)};
  for (int i = 0; i < (1 << tableBits); ++i) {
    uint32_t c = i < int(ix.colours.size()) ? ix.colours[i] : 0;
    s += {char(c >> 16), char(c >> 8), char(c)};
  }
  // This block marks one index as transparent and is left out when there is none.
  if (ix.transparent >= 0) s += {char(0x21), char(0xF9), char(4), char(1), char(0), char(0), char(ix.transparent), char(0)};
  s += char(0x2C);
  Put16(s, 0), Put16(s, 0), Put16(s, uint32_t(w)), Put16(s, uint32_t(h));
  s += {char(interlaced ? 0x40 : 0), char(minCode)};
  const uint32_t clear = 1u << minCode, width = uint32_t(minCode) + 1;
  std::string data;
  uint32_t bits = 0, count = 0;
  // Codes are packed from the lowest bit up; fewer than 8 bits stay behind for the next call.
  auto emit = [&](uint32_t code) {
    bits |= code << count;
    count += width;
    while (count >= 8) {
      data += char(bits & 0xFF);
      bits >>= 8;
      count -= 8;
    }
  };
  for (size_t i = 0; i < ix.indices.size(); ++i) {
    // With minCode 2, clear is 4 and a clear code precedes every two indices, which keeps all
    // codes at 3 bits.
    if (i % (clear - 2) == 0) emit(clear);
    emit(ix.indices[i]);
  }
  // The code after clear marks the end of the data.
  emit(clear + 1);
  if (count > 0) data += char(bits & 0xFF);
  // The data is cut into blocks of at most 255 bytes, each after its length; a length of 0 then
  // ends it.
  for (size_t at = 0; at < data.size(); at += 255) {
    size_t n = std::min<size_t>(255, data.size() - at);
    s += char(n);
    s += data.substr(at, n);
  }
  s += {char(0), char(0x3B)};
  return s;
}

std::string Svg(int w, int h, const PixelFunction& pixel) {
  std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
                  std::to_string(h) + "\">\n";
  // Room for the hash sign, six digits and the closing null.
  char colour[8];
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::snprintf(colour, sizeof colour, "#%06x", pixel(x, y) & 0xFFFFFF);
      s += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"1\" height=\"1\" fill=\"" +
           colour + "\"/>\n";
    }
  return s + "</svg>\n";
}

}  // namespace

std::vector<std::string> PictureFormats() { return {"png", "jpg", "gif", "pcx", "tif", "webp", "ppm", "svg", "tga"}; }

std::string PictureFile(std::string_view format, int width, int height, const PixelFunction& pixel) {
  if (format == "png" || format == "jpg") return ThroughSdlImage(format, width, height, pixel);
  if (format == "webp") return Webp(width, height, pixel);
  if (format == "tif") return Tiff(width, height, pixel);
  if (format == "ppm") return Ppm(width, height, pixel);
  if (format == "tga") return Tga(width, height, pixel);
  if (format == "pcx") return Pcx(width, height, pixel);
  // The interlaced form is not in PictureFormats, so a test has to ask for it by name.
  if (format == "gif" || format == "interlaced gif") return Gif(width, height, pixel, format != "gif");
  if (format == "svg") return Svg(width, height, pixel);
  return {};
}

}  // namespace tv::testing
