#include "graphics/jpeg_decoder.h"

// jpeglib.h wants stdio's types first.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace tv {
namespace {

// A fatal error jumps back to the call; warnings (a truncated file is one)
// are not shown and decoding goes on, as the platform's decoder does.
struct Errors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void Fail(j_common_ptr info) { std::longjmp(reinterpret_cast<Errors*>(info->err)->jump, 1); }
void Quiet(j_common_ptr, int) {}

void Prepare(jpeg_decompress_struct& info, Errors& errors) {
  std::memset(&info, 0, sizeof info);
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = Fail;
  errors.manager.emit_message = Quiet;
}

bool Colours(const jpeg_decompress_struct& info) {
  return info.jpeg_color_space == JCS_GRAYSCALE || info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB;
}

// 0x..RRGGBB words into 5-6-5.
void ToRgb565(const uint32_t* __restrict in, uint16_t* __restrict out, int64_t n) {
  for (int64_t i = 0; i < n; ++i) {
    uint32_t p = in[i];
    out[i] = static_cast<uint16_t>((p >> 8 & 0xF800) | (p >> 5 & 0x07E0) | (p >> 3 & 0x001F));
  }
}

void ClearTopBytes(uint32_t* __restrict p, int64_t n) {
  for (int64_t i = 0; i < n; ++i) p[i] &= 0x00FFFFFF;
}

}  // namespace

bool ReadJpegHeader(const uint8_t* data, size_t size, int32_t* width, int32_t* height) {
  jpeg_decompress_struct info;
  Errors errors;
  Prepare(info, errors);
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  bool ok = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK && Colours(info);
  *width = static_cast<int32_t>(info.image_width);
  *height = static_cast<int32_t>(info.image_height);
  jpeg_destroy_decompress(&info);
  return ok;
}

bool JpegWrites(const PixelFormat& f) {
  return f == PixelFormat::ForDepth(16) || f == PixelFormat::ForDepth(24) || f == PixelFormat::ForDepth(32);
}

bool DecodeJpegInto(const uint8_t* data, size_t size, const PixelView& v, int32_t x, int32_t y) {
  if (!JpegWrites(v.format)) return false;
  const int bytes = v.format.BytesPerPixel();
  jpeg_decompress_struct info;
  Errors errors;
  Prepare(info, errors);
  // Nothing with a destructor lives in this frame: a fatal error jumps here.
  uint8_t* volatile scratch = nullptr;
  if (setjmp(errors.jump) != 0) {
    std::free(scratch);
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !Colours(info)) Fail(reinterpret_cast<j_common_ptr>(&info));
  // Our 32 and 24 bits hold blue, green, red in memory. The decoder's own
  // 5-6-5 output is slow: 16-bit rows come through 32-bit scratch, each
  // channel narrowed to its top bits as painting narrows.
  info.out_color_space = bytes == 3 ? JCS_EXT_BGR : JCS_EXT_BGRX;
  jpeg_start_decompress(&info);
  const int64_t w = info.output_width;
  // Rows that fit whole go straight into the surface; others through one
  // row of scratch, of which the visible part is copied.
  const bool direct = bytes != 2 && x == 0 && w <= v.width;
  const int decoded = bytes == 2 ? 4 : bytes;
  scratch = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(w) * decoded));
  if (scratch == nullptr) Fail(reinterpret_cast<j_common_ptr>(&info));
  const int64_t x0 = x < 0 ? -int64_t{x} : 0, x1 = std::min<int64_t>(w, int64_t{v.width} - x);
  while (info.output_scanline < info.output_height) {
    const int64_t row = int64_t{y} + info.output_scanline;
    const bool visible = row >= 0 && row < v.height;
    JSAMPROW out = direct && visible ? v.Row(static_cast<int>(row)) : scratch;
    jpeg_read_scanlines(&info, &out, 1);
    if (!visible || x1 <= x0) continue;
    uint8_t* line = v.Row(static_cast<int>(row)) + (x + x0) * bytes;
    const int64_t n = x1 - x0;
    if (bytes == 2) {
      ToRgb565(reinterpret_cast<const uint32_t*>(scratch) + x0, reinterpret_cast<uint16_t*>(line), n);
      continue;
    }
    if (out == scratch) std::memcpy(line, scratch + x0 * bytes, static_cast<size_t>(n) * bytes);
    if (bytes == 4) ClearTopBytes(reinterpret_cast<uint32_t*>(line), n);  // the decoder fills them
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::free(scratch);
  return true;
}

}  // namespace tv
