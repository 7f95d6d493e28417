// The per-format arithmetic of blends, brightness and the in-place effects,
// and the colour conversions that keys and loading share.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "graphics/blend_kernels.h"
#include "graphics/palette.h"
#include "graphics/pixel_effects.h"
#include "graphics/pixel_format.h"
#include "graphics/screen_image.h"

namespace tv {
namespace {

// Checks the pixel arithmetic on small buffers in memory, without a display or a plane. Blends are
// computed by two routes, BlendRow over whole rows and BlendPixel for one pixel, and the second
// serves as the reference for the first. The in-place effects work through a PixelView laid over a
// vector, and the conversion tests go from raw values to colours and back. The four formats here
// are constants shared by the tests.
const PixelFormat k565 = PixelFormat::ForDepth(16);
const PixelFormat k555 = PixelFormat::ForDepth(15);
const PixelFormat k24 = PixelFormat::ForDepth(24);
const PixelFormat k32 = PixelFormat::ForDepth(32);

// The first three weights apply to the source and the last three to the destination, with 256 as
// one. In the 565 and 32-bit cases below the order is red, green, blue; in 24 bits it is byte 0,
// 1, 2, so W(256, 0, 0, 0, 256, 256) replaces the low byte and turns 0xAABBCC into 0xAABB33.
BlendWeights W(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f) { return {{a, b, c, d, e, f}}; }

uint32_t BlendOne(const PixelFormat& f, uint32_t s, uint32_t d, const BlendWeights& w, const uint32_t* key = nullptr) {
  int bpp = f.BytesPerPixel();
  // Only the low bytes of the pixel's size are copied in and out, so in 16 and 24 bits the unused
  // upper bytes of the result stay 0.
  uint8_t sb[4] = {}, db[4] = {};
  std::memcpy(sb, &s, static_cast<size_t>(bpp));
  std::memcpy(db, &d, static_cast<size_t>(bpp));
  BlendRow(f, db, sb, 1, w, key);
  uint32_t out = 0;
  std::memcpy(&out, db, static_cast<size_t>(bpp));
  return out;
}

TEST(BlendArithmetic, CasesOfTheFormats) {
  struct Case {
    const char* what;
    PixelFormat format;
    uint32_t s, d;
    BlendWeights w;
    uint32_t expected;
  } cases[] = {
      {"32-bit halves", k32, 0x00FF0000, 0x000000FF, W(128, 128, 128, 128, 128, 128), 0x007F007F},
      {"32-bit average", k32, 0x00204060, 0x00604020, W(128, 128, 128, 128, 128, 128), 0x00404040},
      {"32-bit top byte of d dropped", k32, 0, 0xFF123456, W(0, 0, 0, 256, 256, 256), 0x00123456},
      {"32-bit channels wrap", k32, 0x00C0C0C0, 0x00C0C0C0, W(256, 256, 256, 256, 256, 256), 0x00808080},
      {"565 green 40+40 wraps to 16", k565, 40u << 5, 40u << 5, W(256, 256, 256, 256, 256, 256), 16u << 5},
      {"565 red only from source", k565, 0xF800, 0x07FF, W(256, 0, 0, 0, 256, 256), 0xFFFF},
      {"555 halves", k555, 0x7FFF, 0x0000, W(128, 128, 128, 128, 128, 128), (15u << 10) | (15u << 5) | 15u},
      {"24-bit byte 0 from source", k24, 0x112233, 0xAABBCC, W(256, 0, 0, 0, 256, 256), 0xAABB33},
      {"24-bit halves", k24, 0xFF0000, 0x0000FF, W(128, 128, 128, 128, 128, 128), 0x7F007F},
      {"negative weight", k32, 0x00000010, 0x00000000, W(0, 0, -256, 0, 0, 0), 0x000000F0},
  };
  // Worked through: 255 * 128 / 256 is cut down to 127 (0x7F). 0xC0 + 0xC0 = 0x180 keeps its low
  // byte, 0x80. Green 40 + 40 = 80 wraps at 64 to 16. 0x10 weighted by -256 is -16, which as a
  // byte is 0xF0.
  for (const Case& c : cases) {
    EXPECT_EQ(BlendOne(c.format, c.s, c.d, c.w), c.expected) << c.what;
    // BlendPixel gives no value for a keyed pixel; ~0u equals none of the expected results, so a
    // missing value fails.
    EXPECT_EQ(BlendPixel(c.format, c.s, c.d, c.w, nullptr).value_or(~0u), c.expected) << c.what << " (reference)";
  }
}

TEST(BlendArithmetic, KeyLeavesTheDestination) {
  uint32_t key = 0xFF00FF;
  // A keyed pixel is not written at all, so even the top byte 0xAB stays, although a blend would
  // drop it.
  EXPECT_EQ(BlendOne(k32, 0x00FF00FF, 0xAB123456, W(128, 128, 128, 128, 128, 128), &key), 0xAB123456u);
  // The key compares the colour bits only.
  EXPECT_EQ(BlendOne(k32, 0x77FF00FF, 0x00123456, W(128, 128, 128, 128, 128, 128), &key), 0x00123456u);
  uint32_t key24 = 0x10203040;  // low three bytes in order
  // These weights would copy the source, so an ignored key would give 0x203040 and not 1.
  EXPECT_EQ(BlendOne(k24, 0x203040, 0x000001, W(256, 256, 256, 0, 0, 0), &key24), 0x000001u);
  uint32_t key16 = 0xF800;
  EXPECT_EQ(BlendOne(k565, 0xF800, 0x1234, W(256, 256, 256, 0, 0, 0), &key16), 0x1234u);
}

// The row loops (vector code and their tails) agree with the formula for
// random pixels, weights and row lengths, with and without key.
TEST(BlendArithmetic, RowsAgreeWithTheFormula) {
  // The fixed seed repeats the same sequence on each run, so a reported round can be reproduced.
  std::mt19937 rng(7);
  const PixelFormat formats[] = {k565, k555, k24, k32, {32, 0xFF, 0xFF00, 0xFF0000}, {32, 0x3FF00000, 0xFFC00, 0x3FF}, {16, 0xF000, 0x0F00, 0x00F0}};
  for (const PixelFormat& f : formats) {
    int bpp = f.BytesPerPixel();
    for (int round = 0; round < 40; ++round) {
      int n = 1 + static_cast<int>(rng() % 70);
      BlendWeights w;
      // Every fourth round takes weights from the full 32-bit range, so that overflow must agree
      // too; the others lie between -128 and 384.
      for (int32_t& v : w.w) v = round % 4 == 0 ? static_cast<int32_t>(rng()) : static_cast<int32_t>(rng() % 513) - 128;
      std::vector<uint8_t> s(static_cast<size_t>(n * bpp)), d(s.size());
      for (auto& b : s) b = static_cast<uint8_t>(rng());
      for (auto& b : d) b = static_cast<uint8_t>(rng());
      uint32_t key = 0;
      // Taking the key from the middle pixel makes sure that at least one pixel of a keyed row
      // matches; for n = 1 it is pixel 0. Odd rounds use the key.
      std::memcpy(&key, s.data() + bpp * (n / 2), static_cast<size_t>(bpp));
      const uint32_t* k = round % 2 ? &key : nullptr;
      std::vector<uint8_t> expected = d;
      for (int i = 0; i < n; ++i) {
        uint32_t sp = 0, dp = 0;
        std::memcpy(&sp, s.data() + i * bpp, static_cast<size_t>(bpp));
        std::memcpy(&dp, d.data() + i * bpp, static_cast<size_t>(bpp));
        // No value means the key matched, and expected keeps the destination bytes it was copied
        // from.
        if (auto o = BlendPixel(f, sp, dp, w, k)) std::memcpy(expected.data() + i * bpp, &*o, static_cast<size_t>(bpp));
      }
      BlendRow(f, d.data(), s.data(), n, w, k);
      ASSERT_EQ(d, expected) << "bits " << f.bits << " masks " << std::hex << f.red << " round " << round;
    }
  }
}

TEST(Brightness, HalvesEveryChannel) {
  uint32_t p = 0xFFFFFFFF;
  BrightenRow(k32, reinterpret_cast<uint8_t*>(&p), 1, 128);
  EXPECT_EQ(p, 0x007F7F7Fu);
  // An odd length leaves a remainder after any even group of pixels, so the tail of the loop runs
  // too.
  std::vector<uint16_t> row(37, 0xFFFF);
  BrightenRow(k565, reinterpret_cast<uint8_t*>(row.data()), 37, 128);
  for (uint16_t v : row) EXPECT_EQ(v, (15u << 11) | (31u << 5) | 15u);
  uint8_t bytes[3] = {255, 100, 1};
  BrightenBytes(BrightnessTable(128), bytes, 3);
  EXPECT_EQ(bytes[0], 127);
  EXPECT_EQ(bytes[1], 50);
  EXPECT_EQ(bytes[2], 0);
  // Above 256 channels wrap as in the blend.
  uint32_t q = 0x00808080;
  // 0x80 * 512 / 256 = 0x100, whose low byte is 0.
  BrightenRow(k32, reinterpret_cast<uint8_t*>(&q), 1, 512);
  EXPECT_EQ(q, 0u);
}

// The view borrows the vector's memory, so the vector must outlive it and must not be resized. The
// second value is the row length in bytes.
PixelView ViewOf(std::vector<uint32_t>& px, int w, int h) {
  return {reinterpret_cast<uint8_t*>(px.data()), w * 4, w, h, k32};
}

TEST(PixelEffects, InvertTwiceRestores) {
  std::vector<uint32_t> px(4 * 3, 0x00102030);
  PixelView v = ViewOf(px, 4, 3);
  InvertPixels(v, {1, 1, 100, 100});  // clipped to the plane
  EXPECT_EQ(px[0], 0x00102030u);
  // The top byte is inverted with the rest: 0x00102030 becomes 0xFFEFDFCF. Index 5 is pixel (1, 1)
  // and index 11 the last one, (3, 2).
  EXPECT_EQ(px[5], 0xFFEFDFCFu);
  EXPECT_EQ(px[11], 0xFFEFDFCFu);
  InvertPixels(v, {1, 1, 100, 100});
  EXPECT_EQ(px[5], 0x00102030u);
}

TEST(PixelEffects, MosaicBlocksTakeTheirTopLeftPixel) {
  std::vector<uint32_t> px(12 * 12);
  for (int i = 0; i < 144; ++i) px[static_cast<size_t>(i)] = static_cast<uint32_t>(i);
  PixelView v = ViewOf(px, 12, 12);
  // Right and bottom are exclusive, so columns and rows 1 to 10 change. Blocks are counted from
  // the rectangle's corner and start at 1, 5 and 9.
  MosaicPixels(v, {1, 1, 11, 11}, 4);
  auto at = [&](int x, int y) { return px[static_cast<size_t>(y * 12 + x)]; };
  auto orig = [](int x, int y) { return static_cast<uint32_t>(y * 12 + x); };
  EXPECT_EQ(at(0, 0), orig(0, 0));     // outside the rectangle
  EXPECT_EQ(at(4, 4), orig(1, 1));     // first block, 4 x 4
  EXPECT_EQ(at(5, 1), orig(5, 1));     // second block starts at x = 5
  EXPECT_EQ(at(8, 8), orig(5, 5));
  EXPECT_EQ(at(10, 10), orig(9, 9));   // edge block 2 x 2
  EXPECT_EQ(at(11, 11), orig(11, 11)); // outside again
}

TEST(ColorConversion, RawAndRgbRoundTrip) {
  for (const PixelFormat& f : {k565, k555, k24, k32}) {
    // White has to come back as full 255 per channel, also from the 5 and 6 bits of the 16-bit
    // formats.
    EXPECT_EQ(RgbFromRaw(f, RawFromRgb(f, 0xFFFFFF)), 0xFFFFFFu) << f.bits;
    EXPECT_EQ(RawFromRgb(f, 0), 0u);
    for (uint32_t raw : {0x1234u, 0x0001u, 0x8000u, 0x7C1Fu}) {
      // Bits outside the masks cannot survive the trip: in 555, 0x8000 becomes 0 before the
      // comparison.
      raw &= f.ColorMask();
      EXPECT_EQ(RawFromRgb(f, RgbFromRaw(f, raw)), raw) << f.bits << " " << raw;
    }
  }
  // A colour has red in its low byte and a 32-bit pixel has it in the third, so the bytes change
  // order here.
  EXPECT_EQ(RawFromRgb(k32, MakeRgb(0x12, 0x34, 0x56)), 0x123456u);
  EXPECT_EQ(RawFromRgb(k565, MakeRgb(255, 0, 255)), 0xF81Fu);
}

TEST(ScreenImage, ConvertsEveryFormatToXrgb) {
  uint16_t p16[2] = {0xF800, 0x001F};
  uint8_t p24[6] = {0x33, 0x22, 0x11, 0, 0, 0xFF};
  uint32_t p32[2] = {0xFF123456, 0x00ABCDEF};
  uint8_t p8[2] = {3, 250};
  uint32_t palette[256] = {};
  palette[3] = 0x010203;
  palette[250] = 0xFFEEDD;
  struct Case {
    ScreenImage image;
    uint32_t a, b;
  } cases[] = {
      {{reinterpret_cast<uint8_t*>(p16), 4, 2, 1, k565, nullptr}, 0xFF0000, 0x0000FF},
      {{p24, 6, 2, 1, k24, nullptr}, 0x112233, 0xFF0000},
      {{reinterpret_cast<uint8_t*>(p32), 8, 2, 1, k32, nullptr}, 0xFF123456, 0x00ABCDEF},
      {{p8, 2, 2, 1, PixelFormat::ForDepth(8), palette}, 0x010203, 0xFFEEDD},
  };
  for (const Case& c : cases) {
    uint32_t out[2];
    ConvertToXrgb(c.image, out, 8);
    // Only the colour bits are compared; the top byte of the output is left open.
    EXPECT_EQ(out[0] & 0xFFFFFF, c.a & 0xFFFFFF) << c.image.format.bits;
    EXPECT_EQ(out[1] & 0xFFFFFF, c.b & 0xFFFFFF) << c.image.format.bits;
  }
}

TEST(Palettes, ExplicitEntriesShowTheSystemColours) {
  PaletteTable t{};
  // The entry names a system colour and holds none itself; resolving it against the static system
  // palette gives white.
  t[255] = SystemReference(255);
  t[7] = {1, 2, 3, kPaletteReserved};
  uint32_t out[256];
  ResolvePalette(t, StaticSystemPalette(), out);
  EXPECT_EQ(out[255], 0xFFFFFFu);
  EXPECT_EQ(out[7], 0x010203u);
  EXPECT_EQ(NearestIndex(out, MakeRgb(250, 250, 250)), 255);
}

}  // namespace
}  // namespace tv
