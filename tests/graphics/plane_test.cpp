// Planes: loading BMP files of every kind into every screen format, the
// numbered results, colour keys, reloading after display changes, the
// 8-bit palette rules and saving snapshots.
#include <gtest/gtest.h>

#include "graphics/device_context.h"
#include "graphics/surface_blit.h"
#include "tests/graphics/bmp_builder.h"
#include "tests/graphics/graphics_fixture.h"

namespace tv::testing {
namespace {

// Three colours that every format holds exactly.
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;  // r + 256 g + 65536 b
// Swaps the red and blue bytes, from 0xBBGGRR to the 0xRRGGBB of BMP colour tables and 32-bit
// surfaces: kRed, 0x0000FF, becomes 0xFF0000.
uint32_t Xrgb(uint32_t rgb) { return RgbRed(rgb) << 16 | RgbGreen(rgb) << 8 | RgbBlue(rgb); }

// Picture: (x + y) % 3 picks red, green, blue.
uint32_t Expected(int x, int y) {
  // Pixel (1, 1) has the sum 2 and is blue. The colour changes with each step along a row or
  // column, so a picture shifted by one pixel or turned upside down does not match.
  const uint32_t colors[3] = {kRed, kGreen, kBlue};
  return colors[(x + y) % 3];
}

// Stores the same picture in the file format named by kind, so that one check serves them all;
// only "1" differs, having room for two colours. The "24" branch leaves the bit count at the
// default of BmpSpec. An unknown kind gives a file without pixels.
std::vector<uint8_t> PictureAs(const std::string& kind, int w, int h) {
  BmpSpec s;
  s.width = w;
  s.height = h;
  auto index = [](int x, int y) { return static_cast<uint32_t>((x + y) % 3); };
  auto word565 = [](int x, int y) {
    uint32_t c = Expected(x, y);
    // Full red gives 31 << 11 = 0xF800, which agrees with the masks set for "16 bit fields".
    return (RgbRed(c) >> 3) << 11 | (RgbGreen(c) >> 2) << 5 | (RgbBlue(c) >> 3);
  };
  auto word555 = [](int x, int y) {
    uint32_t c = Expected(x, y);
    return (RgbRed(c) >> 3) << 10 | (RgbGreen(c) >> 3) << 5 | (RgbBlue(c) >> 3);
  };
  // The unused top byte is filled on purpose: if loading kept it, the raw value would differ from
  // ColorMatch.
  auto xrgb = [](int x, int y) { return Xrgb(Expected(x, y)) | 0xEE000000u; };
  std::vector<uint32_t> table = {Xrgb(kRed), Xrgb(kGreen), Xrgb(kBlue)};
  if (kind == "1") {
    s.bits = 1;
    s.colors = {Xrgb(kRed), Xrgb(kGreen)};
    // Places that are blue in the other kinds become red here, because only the sum with remainder
    // 1 gets index 1. The loading test allows for this.
    s.pixels = PackRows(w, h, 1, [](int x, int y) { return static_cast<uint32_t>((x + y) % 3 == 1); });
  } else if (kind == "4" || kind == "8") {
    s.bits = static_cast<uint16_t>(std::stoi(kind));
    s.colors = table;
    // The table is shorter than the 16 or 256 entries the depth allows, so the pixels are found
    // only if this count is respected.
    s.colorsUsed = 3;
    s.pixels = PackRows(w, h, s.bits, index);
  } else if (kind == "16") {
    s.bits = 16;
    s.pixels = PackRows(w, h, 16, word555);
  } else if (kind == "16 bit fields") {
    s.bits = 16;
    // Compression 3 means that the file carries its own channel masks.
    s.compression = 3;
    s.masks = {0xF800, 0x07E0, 0x001F};
    s.pixels = PackRows(w, h, 16, word565);
  } else if (kind == "24") {
    s.pixels = PackRows(w, h, 24, [](int x, int y) { return Xrgb(Expected(x, y)); });
  } else if (kind == "32") {
    s.bits = 32;
    s.pixels = PackRows(w, h, 32, xrgb);
  } else if (kind == "32 bit fields") {
    s.bits = 32;
    s.compression = 3;
    s.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};  // red in the low byte
    s.pixels = PackRows(w, h, 32, [](int x, int y) {
      uint32_t c = Expected(x, y);
      return RgbRed(c) | RgbGreen(c) << 8 | RgbBlue(c) << 16;
    });
  }
  return MakeBmp(s);
}

// A screen depth and a file kind known to PictureAs.
struct LoadCase {
  int depth;
  const char* kind;
};

class Loading : public GraphicsTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(Loading, PixelsMatchTheColoursAndColorMatch) {
  Start(GetParam().depth);
  CPlane& p = Plane(0);
  // Seven pixels of 3 bytes make 21, padded to 24, so a reader that forgot the row padding would
  // drift from the second row on.
  const int w = 7, h = 5;
  ASSERT_EQ(p.LoadBitmap(WriteFile("p.bmp", PictureAs(GetParam().kind, w, h)), false), 0);
  int32_t pw, ph;
  EXPECT_EQ(p.GetSize(&pw, &ph), 0);
  EXPECT_EQ(pw, w);
  EXPECT_EQ(ph, h);
  bool oneBit = std::string(GetParam().kind) == "1";
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t rgb = oneBit ? ((x + y) % 3 == 1 ? kGreen : kRed) : Expected(x, y);
      // Comparing raw values with ColorMatch also proves that a key given as a colour will hit the
      // loaded pixels.
      ASSERT_EQ(Get(*p.GetSurface(), x, y), ColorMatch(p.GetSurface().get(), rgb)) << x << "," << y;
    }
  }
  EXPECT_EQ(p.GetSurface()->ColorKey(), DDGetPixel(p.GetSurface().get(), 0, 0));
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, Loading,
                         ::testing::Values(LoadCase{32, "1"}, LoadCase{32, "4"}, LoadCase{32, "8"}, LoadCase{32, "16"},
                                           LoadCase{32, "16 bit fields"}, LoadCase{32, "24"}, LoadCase{32, "32"},
                                           LoadCase{32, "32 bit fields"}, LoadCase{16, "8"}, LoadCase{16, "24"},
                                           LoadCase{16, "32 bit fields"}, LoadCase{24, "4"}, LoadCase{24, "24"},
                                           LoadCase{24, "16 bit fields"}));

class Planes : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    // At 32 bits a raw pixel is 0x00RRGGBB, so these tests can compare pixels with plain numbers.
    Start(32);
  }
};

TEST_F(Planes, ResultsOfBadFiles) {
  CPlane& p = Plane(0);
  ASSERT_EQ(p.LoadBitmap(WriteFile("ok.bmp", PictureAs("24", 2, 2)), true), 0);
  EXPECT_EQ(p.LoadBitmap("", true), 0);
  EXPECT_NE(p.GetSurface(), nullptr);  // an empty name changes nothing

  // Unlike the empty name, a missing file costs the plane the surface it had.
  EXPECT_EQ(p.LoadBitmap("missing.bmp", true), 2);
  EXPECT_TRUE(WasLogged("CPlane::LoadBitmapFileで読み込むファイルが無い > missing.bmp"));
  EXPECT_EQ(p.GetSurface(), nullptr);

  // The headers take 14 + 40 = 54 bytes, so this file starts with the right letters but is one
  // byte too short.
  std::vector<uint8_t> short53(53, 0);
  short53[0] = 'B';
  short53[1] = 'M';
  EXPECT_EQ(p.LoadBitmap(WriteFile("short.bmp", short53), true), 2);
  EXPECT_TRUE(WasLogged("CPlane::LoadPlaneでBitmap以外のファイルを読んだ"));

  BmpSpec topDown;
  topDown.width = 2;
  // A negative height marks a file stored from the top down. It is refused when the surface is
  // created, hence 3 and not 2.
  topDown.height = -2;
  topDown.pixels = std::vector<uint8_t>(16, 0);
  EXPECT_EQ(p.LoadBitmap(WriteFile("topdown.bmp", MakeBmp(topDown)), true), 3);
  EXPECT_TRUE(WasLogged("CPlane::LoadBitmapFileのCreateSurfaceに失敗"));

  BmpSpec huge;
  huge.width = 30000;
  huge.height = 30000;
  EXPECT_EQ(p.LoadBitmap(WriteFile("huge.bmp", MakeBmp(huge)), true), 3);

  // The headers are valid and the surface can be made, but there is no row to draw, so the failure
  // comes one step later, as 8.
  BmpSpec noRows;
  noRows.width = 4;
  noRows.height = 4;
  EXPECT_EQ(p.LoadBitmap(WriteFile("norows.bmp", MakeBmp(noRows)), true), 8);
  EXPECT_TRUE(WasLogged("CPlane::LoadBitmapFileのSetDIBitsToDeviceに失敗"));

  BmpSpec jpegInBmp;
  // Zero bits with compression 4 announce an embedded JPEG, which the drawing step does not
  // accept.
  jpegInBmp.bits = 0;
  jpegInBmp.compression = 4;
  jpegInBmp.pixels = {1, 2, 3, 4};
  EXPECT_EQ(p.LoadBitmap(WriteFile("jpeg.bmp", MakeBmp(jpegInBmp)), true), 8);
}

TEST_F(Planes, TruncatedFileKeepsTheCompleteBottomRows) {
  std::vector<uint8_t> file = PictureAs("24", 4, 4);
  // A row takes 12 bytes, so 28 of the 48 remain: rows 3 and 2 complete and 4 bytes of row 1. The
  // load still counts as a success, and row 0 stays black.
  file.resize(file.size() - 20);  // the top row (stored last) is incomplete
  CPlane& p = Plane(0);
  ASSERT_EQ(p.LoadBitmap(WriteFile("cut.bmp", file), true), 0);
  EXPECT_EQ(Get(*p.GetSurface(), 1, 3), Xrgb(Expected(1, 3)));
  EXPECT_EQ(Get(*p.GetSurface(), 1, 0), 0u);
}

TEST_F(Planes, RunLengthEncodedFiles) {
  BmpSpec rle8;
  rle8.width = 4;
  rle8.height = 2;
  rle8.bits = 8;
  rle8.compression = 1;
  rle8.colors = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  // Bottom row: four of colour 1. Top row: absolute 2, 3, 2, then one 3.
  rle8.pixels = {4, 1, 0, 0, 0, 3, 2, 3, 2, 0, 1, 3, 0, 0, 0, 1};
  CPlane& p = Plane(0);
  ASSERT_EQ(p.LoadBitmap(WriteFile("rle8.bmp", MakeBmp(rle8)), true), 0);
  const uint32_t top[4] = {0x00FF00, 0x0000FF, 0x00FF00, 0x0000FF};
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(Get(*p.GetSurface(), x, 1), 0xFF0000u) << x;
    EXPECT_EQ(Get(*p.GetSurface(), x, 0), top[x]) << x;
  }

  // The copy keeps the width and the colour table of the first file.
  BmpSpec rle4 = rle8;
  rle4.bits = 4;
  rle4.compression = 2;
  rle4.height = 1;
  // Encoded run alternating 1 and 2, then a delta that skips a pixel, then one 3.
  rle4.pixels = {2, 0x12, 0, 2, 1, 0, 1, 0x30, 0, 1};
  ASSERT_EQ(p.LoadBitmap(WriteFile("rle4.bmp", MakeBmp(rle4)), true), 0);
  EXPECT_EQ(Get(*p.GetSurface(), 0, 0), 0xFF0000u);
  EXPECT_EQ(Get(*p.GetSurface(), 1, 0), 0x00FF00u);
  // The skipped pixel is never written and keeps the black of the new surface.
  EXPECT_EQ(Get(*p.GetSurface(), 2, 0), 0u);
  EXPECT_EQ(Get(*p.GetSurface(), 3, 0), 0x0000FFu);
}

TEST_F(Planes, TopLeftColourIsTransparentByDefault) {
  std::vector<uint8_t> file = Bmp24(3, 1, [](int x, int) { return x == 1 ? 0x00FF00u : 0xFF00FFu; });
  CPlane& p = Plane(0);
  ASSERT_EQ(p.LoadBitmap(WriteFile("m.bmp", file), true), 0);
  // The fill colour occurs nowhere in the picture, so finding it after the Blt proves that the
  // pixel was left out.
  display->SetFillColor(0x123456);
  display->ClearSecondary();
  EXPECT_EQ(p.Blt(0, 0), 0);
  EXPECT_EQ(Get(Secondary(), 0, 0), 0x123456u);
  EXPECT_EQ(Get(Secondary(), 1, 0), 0x00FF00u);
  EXPECT_EQ(Get(Secondary(), 2, 0), 0x123456u);
}

TEST_F(Planes, ColourKeySurvivesRestoreButNotANewLoad) {
  CPlane& p = Plane(0);
  std::string file = WriteFile("k.bmp", Bmp24(2, 1, [](int x, int) { return x ? 0u : 0xFF00FFu; }));
  ASSERT_EQ(p.LoadBitmap(file, true), 0);
  // Black is the colour of the second pixel and not of the corner, so this key can be told apart
  // from the default one.
  EXPECT_EQ(p.SetColorKeyRGB(0), 0);
  EXPECT_EQ(p.GetSurface()->ColorKey(), 0u);
  // Changing the display makes the plane load its file again, which by itself would set the key
  // from the corner, 0xFF00FF.
  display->SetDisplay(1, 0, 0, 0);
  ASSERT_NE(p.GetSurface(), nullptr);
  EXPECT_EQ(p.GetSurface()->ColorKey(), 0u);
  ASSERT_EQ(p.LoadBitmap(file, true), 0);
  EXPECT_EQ(p.GetSurface()->ColorKey(), 0xFF00FFu);
}

TEST_F(Planes, CreatedPlaneIsBlackWithBlackTransparent) {
  CPlane& p = Plane(0);
  EXPECT_EQ(p.CreatePlane(10, 10), 0);
  EXPECT_EQ(Get(*p.GetSurface(), 9, 9), 0u);
  EXPECT_EQ(p.GetSurface()->ColorKey(), 0u);
  EXPECT_EQ(p.CreatePlane(0, 10), 2);
  EXPECT_TRUE(WasLogged("CPlane::CreateSurfaceのCreateSurfaceに失敗"));
  // The failed CreatePlane also dropped the earlier surface. Starting from 5 shows that GetSize
  // writes zeros when it fails.
  int32_t w = 5, h = 5;
  EXPECT_EQ(p.GetSize(&w, &h), 1);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(Plane(1).SetColorKeyRGB(0), 1);
  EXPECT_EQ(Plane(1).SetColorKeyPos(0, 0), 1);
}

TEST_F(Planes, SaveBitmapWritesTheExactHeader) {
  CPlane& p = Plane(0);
  ASSERT_EQ(p.LoadBitmap(WriteFile("src.bmp", PictureAs("24", 5, 4)), true), 0);
  EXPECT_EQ(p.SaveBitmapFile("two.bmp", {1, 1, 3, 3}), 0);
  // Right and bottom are exclusive: 2 x 2 pixels, 6 bytes per row padded to 8, and 54 + 2 * 8 =
  // 70.
  EXPECT_EQ(ReadFile("two.bmp").size(), 70u);  // two rows of 8 bytes
  EXPECT_EQ(p.SaveBitmapFile("three.bmp", {1, 1, 4, 3}), 0);
  std::vector<uint8_t> f = ReadFile("three.bmp");
  ASSERT_EQ(f.size(), 78u);  // 3 x 3 bytes round up to 12 per row
  // Puts the little-endian fields together from single bytes, since the header's 32-bit fields do
  // not start at multiples of four.
  auto u32 = [&](size_t at) { return static_cast<uint32_t>(f[at] | f[at + 1] << 8 | f[at + 2] << 16 | f[at + 3] << 24); };
  auto u16 = [&](size_t at) { return static_cast<uint32_t>(f[at] | f[at + 1] << 8); };
  EXPECT_EQ(f[0], 'B');
  EXPECT_EQ(f[1], 'M');
  EXPECT_EQ(u32(2), 78u);
  EXPECT_EQ(u32(6), 0u);
  EXPECT_EQ(u32(10), 54u);
  EXPECT_EQ(u32(14), 40u);
  EXPECT_EQ(u32(18), 3u);
  EXPECT_EQ(u32(22), 2u);
  EXPECT_EQ(u16(26), 1u);
  EXPECT_EQ(u16(28), 24u);
  EXPECT_EQ(u32(30), 0u);
  // The image size may be 0 in an uncompressed file; the two fields after it are the resolution in
  // pixels per metre.
  EXPECT_EQ(u32(34), 0u);
  EXPECT_EQ(u32(38), 3780u);
  EXPECT_EQ(u32(42), 3780u);
  EXPECT_EQ(u32(46), 0u);
  EXPECT_EQ(u32(50), 0u);
  // The bottom row of the rectangle comes first, pixels as blue, green, red.
  uint32_t c = Expected(1, 2);
  // (1, 2) is the left end of the rectangle's last row. Its sum 3 makes it red, so the bytes are
  // 0, 0, 0xFF.
  EXPECT_EQ(f[54], RgbBlue(c));
  EXPECT_EQ(f[55], RgbGreen(c));
  EXPECT_EQ(f[56], RgbRed(c));
  // Saved and loaded again, the pixels are the same.
  CPlane& q = Plane(1);
  ASSERT_EQ(q.LoadBitmap("three.bmp", true), 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(Get(*q.GetSurface(), x, y), Get(*p.GetSurface(), 1 + x, 1 + y));
  // Outside the plane the drawing layer reports no colour: white.
  EXPECT_EQ(p.SaveBitmapFile("out.bmp", {4, 0, 6, 1}), 0);
  // The plane is 5 wide, so of columns 4 and 5 the second lies outside; its first byte is at 54 +
  // 3 = 57.
  EXPECT_EQ(ReadFile("out.bmp")[57], 0xFF);
  EXPECT_EQ(Plane(2).SaveBitmapFile("none.bmp", {0, 0, 1, 1}), 2);
  // An inverted rectangle is no error: the result is 0 and the file consists of the headers alone.
  EXPECT_EQ(p.SaveBitmapFile("inverted.bmp", {5, 5, 0, 0}), 0);
  EXPECT_EQ(ReadFile("inverted.bmp").size(), 54u);
}

TEST_F(Planes, LoadBitmapWPicksTheFileForTheDepth) {
  std::string a = WriteFile("a.bmp", Bmp24(1, 1, [](int, int) { return 0x0000FFu; }));
  std::string b = WriteFile("b.bmp", Bmp24(1, 1, [](int, int) { return 0xFF0000u; }));
  device.desktopDepth = 16;
  // The display has to change before the load, because the depth of the moment decides between the
  // two files; at 16 bits it is b, the red one.
  display->SetDisplay(1, 0, 0, 0);
  CPlane& p = Plane(0);
  ASSERT_EQ(p.LoadBitmapW(a, b, false), 0);
  EXPECT_EQ(RgbFromRaw(p.GetSurface()->Format(), Get(*p.GetSurface(), 0, 0)), MakeRgb(255, 0, 0));
  device.desktopDepth = 8;
  // No new load is asked for: the plane remembers both names and chooses again when the display
  // changes, now taking a for 8 bits.
  display->SetDisplay(1, 0, 0, 0);
  ASSERT_NE(p.GetSurface(), nullptr);
  uint32_t colors[256];
  display->ContextColors(*p.GetSurface(), colors);
  EXPECT_EQ(colors[Get(*p.GetSurface(), 0, 0)] & 0xFFFFFF, 0x0000FFu);  // a.bmp's blue
}

TEST_F(Planes, EightBitScreensGiveFilesTheirOwnPalette) {
  device.desktopDepth = 8;
  display->SetDisplay(1, 0, 0, 0);
  BmpSpec s;
  s.width = 3;
  s.height = 1;
  s.bits = 8;
  s.colors = {0x102030, 0x405060, 0x708090};
  s.colorsUsed = 3;
  s.pixels = {0, 1, 2, 0};
  CPlane& p = Plane(0);
  ASSERT_EQ(p.LoadBitmap(WriteFile("pal.bmp", MakeBmp(s)), true), 0);
  ASSERT_NE(p.GetPalette(), nullptr);
  // The file's colours start at palette entry 10, so colour 1 is entry 11. With three colours,
  // entry 13 is the first one left empty.
  EXPECT_EQ((*p.GetPalette())[11], (PaletteEntry{0x40, 0x50, 0x60, kPaletteReserved | kPaletteNoCollapse}));
  EXPECT_EQ((*p.GetPalette())[13], PaletteEntry{});
  EXPECT_EQ((*p.GetPalette())[255].flags, kPaletteExplicit);
  EXPECT_EQ(p.GetSurface()->AttachedPalette(), nullptr);
  // The stored pixels are shifted along with the palette: file index 0 becomes 10, 1 becomes 11
  // and 2 becomes 12.
  for (int x = 0; x < 3; ++x) EXPECT_EQ(Get(*p.GetSurface(), x, 0), 10u + x);
  // Realized, its colours reach the screen palette after the next frame.
  display->RealizePalette(&p);
  // Entry 12 holds the file's third colour, whose red is 0x70. It is looked up on the screen only
  // after both steps, realizing and drawing a frame.
  display->DrawFrame();
  EXPECT_EQ(display->ScreenPalette()->Entries()[12].red, 0x70);
  // Keys by colour are 0 on palettized surfaces.
  EXPECT_EQ(ColorMatch(p.GetSurface().get(), 0x102030), 0u);

  // Without usePalette the colours are matched to the screen's palette.
  CPlane& q = Plane(1);
  ASSERT_EQ(q.LoadBitmap(WriteFile("nopal.bmp", Bmp24(1, 1, [](int, int) { return 0xFFFFFFu; })), false), 0);
  EXPECT_EQ(q.GetPalette(), nullptr);
  uint32_t colors[256];
  display->ContextColors(*q.GetSurface(), colors);
  EXPECT_EQ(colors[Get(*q.GetSurface(), 0, 0)], 0xFFFFFFu);
}

TEST_F(Planes, PaintingNeedsMatchingCalls) {
  CPlane& p = Plane(0);
  DeviceContext* dc = nullptr;
  EXPECT_EQ(p.BeginPaint(&dc), 2);
  // The failed BeginPaint opened nothing, so there is nothing to end.
  EXPECT_EQ(p.EndPaint(), 1);
  EXPECT_TRUE(WasLogged("CPlane::BeginPaintが呼び出されていないのにEndPaintが呼び出された"));
  ASSERT_EQ(p.CreatePlane(2, 2), 0);
  EXPECT_EQ(p.BeginPaint(&dc), 0);
  // SetPixel takes red in the low byte, so 0x0000FF reads back below as the raw value 0xFF0000.
  EXPECT_EQ(dc->SetPixel(1, 1, 0x0000FF), 0x0000FFu);
  // The second call is refused without closing the first painting, which is why the EndPaint below
  // still succeeds.
  EXPECT_EQ(p.BeginPaint(&dc), 1);
  EXPECT_TRUE(WasLogged("CPlane::EndPaintが呼び出されていないのにBeginPaintが呼び出された"));
  EXPECT_EQ(p.EndPaint(), 0);
  EXPECT_EQ(Get(*p.GetSurface(), 1, 1), 0xFF0000u);
}

TEST_F(Planes, EffectsChangeThePlane) {
  CPlane& p = Plane(0);
  ASSERT_EQ(p.CreatePlane(10, 10), 0);
  Put(*p.GetSurface(), 0, 0, 0x00102030);
  EXPECT_EQ(p.FlushBlt({0, 0, 1, 1}), 0);
  EXPECT_EQ(Get(*p.GetSurface(), 0, 0), 0xFFEFDFCFu);
  Put(*p.GetSurface(), 4, 4, 7);
  // A block size of 0 is refused before any pixel changes, so (5, 5) is still 0.
  EXPECT_EQ(p.MosaicBlt({0, 0, 10, 10}, 0), -2);
  EXPECT_EQ(Get(*p.GetSurface(), 5, 5), 0u);
  EXPECT_EQ(p.MosaicBlt({0, 0, 10, 10}, 4), 0);
  // The block from (4, 4) to (7, 7) takes the 7 at its corner; (8, 8) begins the next block, whose
  // own corner is 0.
  EXPECT_EQ(Get(*p.GetSurface(), 7, 7), 7u);
  EXPECT_EQ(Get(*p.GetSurface(), 8, 8), 0u);
  EXPECT_EQ(Plane(1).FlushBlt({0, 0, 1, 1}), -1);
  EXPECT_EQ(Plane(1).MosaicBlt({0, 0, 1, 1}, 2), -1);
  // Comes last because the lost surfaces can no longer be locked, which turns the same call into
  // result 1.
  display->Device()->LoseAll();
  EXPECT_EQ(p.FlushBlt({0, 0, 1, 1}), 1);
  EXPECT_TRUE(WasLogged("CPlane::FlushBltでSurfaceのLockに失敗"));
}

TEST_F(Planes, RegistryFollowsEveryPlane) {
  // The pool's planes are registered too, so the test works with differences and not with fixed
  // counts.
  size_t before = RegisteredPlaneCount();
  {
    CPlane extra;
    EXPECT_EQ(RegisteredPlaneCount(), before + 1);
    // The plane dies while it is still the palette plane; its end must clear that pointer, or it
    // would point to a destroyed object.
    SetPalettePlane(&extra);
  }
  EXPECT_EQ(RegisteredPlaneCount(), before);
  EXPECT_EQ(PalettePlane(), nullptr);
  PlanePool::Recreate(1024);
  // The new pool replaces the old one of 8 planes and is not added to it.
  EXPECT_EQ(RegisteredPlaneCount(), before - 8 + 1024);
  EXPECT_EQ(PlanePool::At(1024), nullptr);
  EXPECT_NE(PlanePool::At(1023), nullptr);
}

TEST(PlanesWithoutDisplay, RefuseToLoadOrCreate) {
  ClearLoggedErrors();
  // These tests use no fixture, so the current display is cleared by hand. The display is checked
  // before the file is looked for, so x.bmp need not exist.
  CDirectDraw::SetCurrent(nullptr);
  CPlane p;
  EXPECT_EQ(p.LoadBitmap("x.bmp", true), 1);
  EXPECT_TRUE(WasLogged("CPlane::LoadBitmapでCDirectDraw::m_lpDirectDraw==NULL"));
  EXPECT_EQ(p.CreatePlane(4, 4), 1);
  EXPECT_TRUE(WasLogged("CPlane::CreatePlaneでCDirectDraw::m_lpDirectDraw==NULL"));
  // Without a display the result is 1; with a display but no surface it is 2, as the saving test
  // shows.
  EXPECT_EQ(p.SaveBitmapFile("x.bmp", {0, 0, 1, 1}), 1);
  EXPECT_EQ(p.Blt(0, 0), -1);
}

}  // namespace
}  // namespace tv::testing
