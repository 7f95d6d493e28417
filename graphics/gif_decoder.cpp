/*
 * Decodes the first image of a GIF stream into an 8-bit SDL surface. DecodeGif walks the records
 * in file order; extensions before the image may set the transparent index, which is then handed
 * to ReadImage along with the open file. Any failed read, or an end of file before an image, gives
 * null.
 */
#include "graphics/gif_decoder.h"

#include <SDL.h>
#include <gif_lib.h>

#include <vector>

namespace tv {
namespace {

// UserData is the stream given to DGifOpen. A count shorter than asked tells giflib that the data
// ran out.
int ReadStream(GifFileType* gif, GifByteType* out, int count) {
  return static_cast<int>(SDL_RWread(static_cast<SDL_RWops*>(gif->UserData), out, 1, static_cast<size_t>(count)));
}

// Closes the decoder on every return path of DecodeGif. The SDL stream itself stays open and
// remains the caller's.
struct Gif {
  GifFileType* file;
  ~Gif() {
    if (file != nullptr) DGifCloseFile(file, nullptr);
  }
};

// The transparent index of a graphic control extension, or -1; the
// extension's blocks are read to its end either way.
bool ReadExtension(GifFileType* gif, int* transparent) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
  if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
    // The first byte of a block is its length and the data follows. A control block without the
    // transparency flag yields -1, which also cancels an index set by an earlier one.
    GraphicsControlBlock control;
    if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) *transparent = control.TransparentColor;
  }
  // The remaining sub-blocks must be consumed, or the next record type would be read from the
  // middle of this extension.
  while (block != nullptr) {
    if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
  }
  return true;
}

SDL_Surface* ReadImage(GifFileType* gif, int transparent) {
  if (DGifGetImageDesc(gif) != GIF_OK) return nullptr;
  const GifImageDesc& d = gif->Image;
  // An image's own colour map takes precedence over the file's global one.
  const ColorMapObject* colours = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
  if (d.Width <= 0 || d.Height <= 0 || colours == nullptr) return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, d.Width, d.Height, 8, SDL_PIXELFORMAT_INDEX8);
  if (s == nullptr) return nullptr;
  SDL_Color palette[256] = {};
  for (int i = 0; i < colours->ColorCount && i < 256; ++i) {
    palette[i] = {colours->Colors[i].Red, colours->Colors[i].Green, colours->Colors[i].Blue, 255};
  }
  SDL_SetPaletteColors(s->format->palette, palette, 0, 256);
  if (transparent >= 0 && transparent < 256) SDL_SetColorKey(s, SDL_TRUE, static_cast<Uint32>(transparent));
  // Interlaced images store every eighth row from 0, then from 4, every
  // fourth from 2, every second from 1.
  static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  // Lines arrive in pass order and are stored at their final rows. For an interlaced height of 10
  // the passes fill rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
  const int passes = d.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = d.Interlace ? kStart[pass] : 0; y < d.Height; y += d.Interlace ? kStep[pass] : 1) {
      // Rows are stepped by pitch, which SDL may make larger than the width.
      auto* row = static_cast<GifPixelType*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
      if (DGifGetLine(gif, row, d.Width) != GIF_OK) {
        SDL_FreeSurface(s);
        return nullptr;
      }
    }
  }
  return s;
}

}  // namespace

SDL_Surface* DecodeGif(SDL_RWops* stream) {
  int error = 0;
  Gif gif{DGifOpen(stream, ReadStream, &error)};
  if (gif.file == nullptr) return nullptr;
  int transparent = -1;
  for (;;) {
    GifRecordType record;
    if (DGifGetRecordType(gif.file, &record) != GIF_OK) return nullptr;
    switch (record) {
      case IMAGE_DESC_RECORD_TYPE: return ReadImage(gif.file, transparent);
      case EXTENSION_RECORD_TYPE:
        if (!ReadExtension(gif.file, &transparent)) return nullptr;
        break;
      case TERMINATE_RECORD_TYPE: return nullptr;
      default: return nullptr;
    }
  }
}

}  // namespace tv
