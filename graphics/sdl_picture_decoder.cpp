#include "graphics/sdl_picture_decoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "graphics/gif_decoder.h"
#include "graphics/jpeg_decoder.h"
#include "graphics/picture_header.h"

namespace tv {
namespace {

// A surface of SDL's over pixels we own (freed without touching them).
struct Wrapped {
  SDL_Surface* s;
  ~Wrapped() { SDL_FreeSurface(s); }
};

// Our direct-colour formats as SDL's, by their masks.
SDL_Surface* Wrap(const PixelView& v) {
  return SDL_CreateRGBSurfaceFrom(v.pixels, v.width, v.height, v.format.bits, v.pitch, v.format.red, v.format.green,
                                  v.format.blue, 0);
}

// The formats we decode, each known by its magic; TGA, which has none, only
// by the file's extension. GIF goes to giflib, JPEG to libjpeg-turbo.
struct Format {
  PictureType type;
  int (*is)(SDL_RWops*);
  SDL_Surface* (*load)(SDL_RWops*);
};
const Format kFormats[] = {
    {PictureType::kPng, IMG_isPNG, IMG_LoadPNG_RW},
    {PictureType::kJpeg, IMG_isJPG, nullptr},  // see jpeg_decoder.h
    {PictureType::kGif, IMG_isGIF, DecodeGif},
    {PictureType::kPcx, IMG_isPCX, IMG_LoadPCX_RW},
    {PictureType::kTiff, IMG_isTIF, IMG_LoadTIF_RW},
    {PictureType::kWebp, IMG_isWEBP, IMG_LoadWEBP_RW},
    {PictureType::kPnm, IMG_isPNM, IMG_LoadPNM_RW},
    {PictureType::kSvg, IMG_isSVG, nullptr},  // sized, below
};
const Format kTga{PictureType::kTga, nullptr, IMG_LoadTGA_RW};

const Format* FormatOf(SDL_RWops* stream, const std::string& type) {
  for (const Format& f : kFormats)
    if (f.is(stream)) return &f;
  return strcasecmp(type.c_str(), "tga") == 0 ? &kTga : nullptr;
}

struct Stream {
  SDL_RWops* rw;
  ~Stream() {
    if (rw != nullptr) SDL_RWclose(rw);
  }
};

// SDL's blitter takes its slow general path from three-byte pixels into a
// 5-6-5 surface; opaque RGB pictures (JPEG, most PNG) take this loop, which
// narrows as RawFromRgb does (the top bits of each byte).
bool DrawRgb24To565(const SDL_Surface* picture, const PixelView& v, const SDL_Rect& at) {
  if (picture->format->format != SDL_PIXELFORMAT_RGB24 || !(v.format == PixelFormat::ForDepth(16)) ||
      v.format.red != 0xF800 || v.format.green != 0x07E0 || v.format.blue != 0x001F) {
    return false;
  }
  Uint32 key;
  if (SDL_GetColorKey(const_cast<SDL_Surface*>(picture), &key) == 0) return false;
  int x0 = std::max(0, at.x), x1 = std::min(v.width, at.x + picture->w);
  int y0 = std::max(0, at.y), y1 = std::min(v.height, at.y + picture->h);
  for (int y = y0; y < y1; ++y) {
    const uint8_t* __restrict in =
        static_cast<const uint8_t*>(picture->pixels) + (y - at.y) * picture->pitch + 3 * (x0 - at.x);
    uint16_t* __restrict out = reinterpret_cast<uint16_t*>(v.Row(y)) + x0;
    for (int n = x1 - x0, i = 0; i < n; ++i) {
      out[i] = static_cast<uint16_t>((in[3 * i] >> 3) << 11 | (in[3 * i + 1] >> 2) << 5 | in[3 * i + 2] >> 3);
    }
  }
  return true;
}

void ClearUnusedBits(const PixelView& v, const SDL_Rect& r) {
  const uint32_t mask = v.format.ColorMask();
  for (int y = r.y; y < r.y + r.h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(v.Row(y)) + r.x;
    for (int x = 0; x < r.w; ++x) row[x] &= mask;
  }
}

}  // namespace

std::unique_ptr<DecodedPicture> DecodedPicture::Decode(const uint8_t* data, uint32_t size, std::string_view type) {
  if (data == nullptr || size == 0 || size > INT32_MAX) return nullptr;
  // Read in place: the stream is read-only and borrows the file's memory.
  Stream stream{SDL_RWFromConstMem(data, static_cast<int>(size))};
  if (stream.rw == nullptr) return nullptr;
  const Format* format = FormatOf(stream.rw, std::string(type));
  DeclaredSize declared;
  if (format == nullptr || !ReadDeclaredSize(format->type, data, size, &declared) || !PlaneCanHold(declared)) {
    return nullptr;
  }
  if (format->type == PictureType::kJpeg) {
    int32_t w = 0, h = 0;
    if (!ReadJpegHeader(data, size, &w, &h)) return nullptr;
    return std::unique_ptr<DecodedPicture>(new DecodedPicture(data, size, w, h));
  }
  // The rasteriser reads an SVG's size its own way: held to the size checked
  // above, what it draws can never be larger.
  SDL_Surface* surface = format->type == PictureType::kSvg
                             ? IMG_LoadSizedSVG_RW(stream.rw, static_cast<int>(declared.width), static_cast<int>(declared.height))
                             : format->load(stream.rw);
  if (surface == nullptr) return nullptr;
  if (surface->w <= 0 || surface->h <= 0) {
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return std::unique_ptr<DecodedPicture>(new DecodedPicture(surface));
}

DecodedPicture::~DecodedPicture() { SDL_FreeSurface(surface_); }

int32_t DecodedPicture::Width() const { return jpeg_ != nullptr ? width_ : surface_->w; }
int32_t DecodedPicture::Height() const { return jpeg_ != nullptr ? height_ : surface_->h; }

int32_t DecodedPicture::Draw(DeviceContext& dc, int32_t x, int32_t y) const {
  if (jpeg_ != nullptr && JpegWrites(dc.Pixels().format)) return DecodeJpegInto(jpeg_, jpegSize_, dc.Pixels(), x, y) ? 0 : 1;
  if (surface_ == nullptr) {  // a JPEG for a palettized surface
    Stream stream{SDL_RWFromConstMem(jpeg_, static_cast<int>(jpegSize_))};
    surface_ = stream.rw != nullptr ? IMG_LoadJPG_RW(stream.rw) : nullptr;
    if (surface_ == nullptr) return 1;
  }
  return DrawSurface(dc, x, y);
}

int32_t DecodedPicture::DrawSurface(DeviceContext& dc, int32_t x, int32_t y) const {
  PixelView v = dc.Pixels();
  SDL_Rect at{x, y, surface_->w, surface_->h};
  if (!v.format.Palettized()) {
    if (DrawRgb24To565(surface_, v, at)) return 0;
    Wrapped target{Wrap(v)};
    if (target.s == nullptr) return 1;
    SDL_Rect drawn = at;
    if (SDL_BlitSurface(surface_, nullptr, target.s, &drawn) != 0) return 1;
    // SDL's blends fill the byte no colour uses; painting leaves it clear,
    // and keys compare whole pixels.
    if (v.format.bits == 32) ClearUnusedBits(v, drawn);
    return 0;
  }
  // A palettized surface: the picture is blended in full colour over the
  // colours the surface shows, then every pixel takes the nearest colour of
  // the context's palette, as painting it would.
  SDL_Rect drawn;
  SDL_Rect whole{0, 0, v.width, v.height};
  if (!SDL_IntersectRect(&at, &whole, &drawn)) return 0;
  Wrapped canvas{SDL_CreateRGBSurfaceWithFormat(0, drawn.w, drawn.h, 32, SDL_PIXELFORMAT_RGB888)};
  if (canvas.s == nullptr) return 1;
  auto canvasRow = [&](int row) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(canvas.s->pixels) + row * canvas.s->pitch);
  };
  for (int row = 0; row < drawn.h; ++row) {
    const uint8_t* in = v.Row(drawn.y + row) + drawn.x;
    uint32_t* out = canvasRow(row);
    for (int col = 0; col < drawn.w; ++col) {
      uint32_t rgb = dc.ColorOf(in[col]);
      out[col] = RgbRed(rgb) << 16 | RgbGreen(rgb) << 8 | RgbBlue(rgb);
    }
  }
  SDL_Rect inside{x - drawn.x, y - drawn.y, surface_->w, surface_->h};
  if (SDL_BlitSurface(surface_, nullptr, canvas.s, &inside) != 0) return 1;
  for (int row = 0; row < drawn.h; ++row) {
    const uint32_t* in = canvasRow(row);
    uint8_t* out = v.Row(drawn.y + row) + drawn.x;
    for (int col = 0; col < drawn.w; ++col) out[col] = static_cast<uint8_t>(dc.Match(MakeRgb(in[col] >> 16, in[col] >> 8, in[col])));
  }
  return 0;
}

}  // namespace tv
