/* A picture plug-in for the made-up format of test_picture_plugin.h. */
#include <stdlib.h>
#include <string.h>

#include "sdk/tamvero_picture_plugin.h"
#include "tests/graphics/test_picture_plugin.h"

/* Serves pictures through plain C entry points: a check of the magic, a header query, and a
   decoder that returns a bitmap header block and a pixel block, both from calloc and left to the
   caller. The mode byte decides whether the decoder fails, answers honestly or returns blocks that
   contradict each other. */
static int U16(const unsigned char* p) { return p[0] | p[1] << 8; }

int IsSupported(const char* name, const void* bytes) {
  (void)name;
  return memcmp(bytes, "XYZP", 4) == 0;
}

int GetPictureInfo(const void* bytes, size_t size, unsigned flag, TvPictureInfo* info) {
  const unsigned char* p = bytes;
  (void)flag;
  /* Magic 4, width 2, height 2 and mode 1 make 9 bytes. */
  if (size < 9) return 1;
  memset(info, 0, sizeof *info);
  /* Succeeds with the zeroed info, so the size reads 0 x 0. */
  if (p[8] == kNoSize) return 0;
  info->width = U16(p + 4);
  info->height = U16(p + 6);
  info->colorDepth = 24;
  return 0;
}

#ifndef TV_TEST_NO_GET_PICTURE
int GetPicture(const void* bytes, size_t size, unsigned flag, void** infoBlock, void** pixelBlock, void* progress,
               intptr_t user) {
  const unsigned char* p = bytes;
  int w = U16(p + 4), h = U16(p + 6), mode = p[8];
  int eight = mode == kEightBit || mode == kTooManyColours;
  /* Rows are padded to 4 bytes: width 5 takes 8 bytes at 8 bits and 16 at 24 bits. */
  size_t stride = eight ? (size_t)((w + 3) & ~3) : (size_t)((3 * w + 3) & ~3);
  size_t pixels = stride * (size_t)h, infoSize = sizeof(TvBitmapInfoHeader) + (eight ? 8 : 0);
  TvBitmapInfoHeader* header;
  unsigned char* rows;
  int x, y;
  (void)flag, (void)progress, (void)user;
  if (mode == kFails || size < 9 + 3 * (size_t)w * (size_t)h) return 1;
  header = calloc(1, infoSize);
  rows = calloc(1, mode == kShortPixelBlock ? 16 : pixels);
  header->biSize = sizeof *header;
  header->biWidth = w;
  header->biHeight = h;
  header->biPlanes = 1;
  header->biBitCount = eight ? 8 : 24;
  header->biCompression = TV_BI_RGB;
  if (eight) {
    unsigned char* table = (unsigned char*)(header + 1);
    header->biClrUsed = mode == kTooManyColours ? 300 : 2;
    /* Entry 0 is the first pixel in blue, green, red order; entry 1 stays black from calloc. */
    table[0] = p[11], table[1] = p[10], table[2] = p[9];
  }
  /* These overrides follow the allocations, so only the header's claims change. */
  if (mode == kDepth7) header->biBitCount = 7;
  if (mode == kHeaderLongerThanBlock) header->biSize = 4000;
  if (mode == kTooWide) header->biWidth = 40000;
  if (mode != kShortPixelBlock) {
    for (y = 0; y < h; ++y) {
      const unsigned char* in = p + 9 + 3 * (size_t)w * (size_t)y;
      /* Bitmap rows run bottom up: with h = 3, input row 0 lands in row 2. */
      unsigned char* out = rows + stride * (size_t)(h - 1 - y);
      for (x = 0; x < w; ++x, in += 3) {
        if (eight) {
          out[x] = memcmp(in, p + 9, 3) == 0 ? 0 : 1;
        } else {
          out[3 * x] = in[2], out[3 * x + 1] = in[1], out[3 * x + 2] = in[0];
        }
      }
    }
  }
  if (mode == kNoInfoBlock) {
    free(header);
    header = NULL;
  }
  *infoBlock = header;
  *pixelBlock = rows;
  return 0;
}
#endif
