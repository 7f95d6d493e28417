/* Picture plug-ins for Tamvero.
 *
 * A picture plug-in reads a file format that the player's own decoder does
 * not. It is an ELF shared object for the player's machine, named
 * "spi/if" + the file's extension + ".spi" in the game folder (a file
 * "title.xyz" is read by "spi/ifxyz.spi"; a file without a dot by
 * "spi/if.spi"), and it exports the three functions below with the C
 * calling convention of the host. The player loads the plug-in for one
 * picture, asks it, and unloads it again; nothing is kept between pictures.
 *
 * Only files of at least TV_PICTURE_PLUGIN_MIN_BYTES bytes are offered to a
 * plug-in. `flag` is always TV_PICTURE_FROM_MEMORY: `bytes` is the whole file
 * in memory and `size` its length.
 *
 * Build a plug-in with, for example:
 *   cc -shared -fPIC -o spi/ifxyz.spi my_plugin.c
 */
#ifndef TAMVERO_PICTURE_PLUGIN_H
#define TAMVERO_PICTURE_PLUGIN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TV_PICTURE_PLUGIN_MIN_BYTES 2048
#define TV_PICTURE_FROM_MEMORY 1u
/* Largest width or height the player accepts. */
#define TV_PICTURE_MAX_SIDE 32768

/* What GetPictureInfo tells; the player uses only width and height. */
typedef struct TvPictureInfo {
  int32_t left;
  int32_t top;
  int32_t width;
  int32_t height;
  uint16_t x_density;
  uint16_t y_density;
  int16_t colorDepth;
  void* hInfo; /* extra text: the player neither reads nor frees it; leave it null */
} TvPictureInfo;

/* The bitmap information header that starts the information block of
 * GetPicture (40 bytes, little-endian, as in a BMP file after its first 14
 * bytes). A larger biSize is allowed; the colour table (4 bytes per entry:
 * blue, green, red, 0) follows biSize bytes after the start, and with
 * biCompression TV_BI_BITFIELDS the three masks red, green, blue come first
 * at offset 40. */
typedef struct TvBitmapInfoHeader {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight; /* positive: rows stored bottom-up */
  uint16_t biPlanes;
  uint16_t biBitCount; /* 1, 4, 8, 16, 24 or 32 */
  uint32_t biCompression;
  uint32_t biSizeImage; /* bytes of the pixel block; needed for RLE */
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed; /* colour table entries; 0: all 2^biBitCount (up to 8 bits) */
  uint32_t biClrImportant;
} TvBitmapInfoHeader;

#define TV_BI_RGB 0u
#define TV_BI_RLE8 1u
#define TV_BI_RLE4 2u
#define TV_BI_BITFIELDS 3u

/* Non-zero when the plug-in reads the data. `name` is null; `bytes` points
 * to the first TV_PICTURE_PLUGIN_MIN_BYTES bytes of the file (or more). */
int IsSupported(const char* name, const void* bytes);

/* Fills `info`; returns 0 on success. */
int GetPictureInfo(const void* bytes, size_t size, unsigned flag, TvPictureInfo* info);

/* Decodes the picture: `*infoBlock` receives a block holding a
 * TvBitmapInfoHeader and its colour table, `*pixelBlock` a block with the
 * rows that header describes (each row padded to a multiple of 4 bytes).
 * Both blocks are allocated with malloc; the player frees them with free.
 * `progress` is null and `user` is 0. Returns 0 on success. The player
 * checks the header (size, depth, colour count, sides up to
 * TV_PICTURE_MAX_SIDE) and the blocks' sizes before it converts any row. */
int GetPicture(const void* bytes, size_t size, unsigned flag, void** infoBlock, void** pixelBlock, void* progress,
               intptr_t user);

typedef int (*TvIsSupportedFunction)(const char* name, const void* bytes);
typedef int (*TvGetPictureInfoFunction)(const void* bytes, size_t size, unsigned flag, TvPictureInfo* info);
typedef int (*TvGetPictureFunction)(const void* bytes, size_t size, unsigned flag, void** infoBlock,
                                    void** pixelBlock, void* progress, intptr_t user);

#ifdef __cplusplus
}
#endif

#endif
