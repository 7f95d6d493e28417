// Planes as games use them: pictures of every bit count loaded into screens
// of every depth, colour keys, the effects that change a plane itself, and
// rectangles of a plane saved as BMP files.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/pixel_game.h"
#include "tests/graphics/bmp_builder.h"

namespace tv::test {
namespace {

using tv::testing::BmpSpec;
using tv::testing::MakeBmp;
using tv::testing::PackRows;

constexpr int kW = 48, kH = 32;
constexpr uint32_t kFill = 0x102040;

// Eight colours given as 5-bit channels, so that a 16-bit file holds them
// exactly; pixel (x, y) of the 4 x 2 pictures has colour x + 4y.
constexpr uint32_t kFive[8][3] = {{31, 0, 0}, {0, 31, 0},  {0, 0, 31},  {31, 31, 31},
                                  {16, 8, 4}, {4, 16, 24}, {0, 0, 0},   {20, 10, 30}};
uint32_t Colour(int k) { return Widen(kFive[k][0], 5) << 16 | Widen(kFive[k][1], 5) << 8 | Widen(kFive[k][2], 5); }
// The same with green stored in 6 bits, as a 5-6-5 file holds it.
uint32_t Colour565(int k) {
  return Widen(kFive[k][0], 5) << 16 | Widen(2 * kFive[k][1], 6) << 8 | Widen(kFive[k][2], 5);
}

std::string IndexedFile(int bits) {
  BmpSpec s;
  s.width = 4;
  s.height = 2;
  s.bits = uint16_t(bits);
  for (int k = 0; k < 8; ++k) s.colors.push_back(Colour(k));
  s.colorsUsed = 8;
  s.pixels = PackRows(4, 2, bits, [](int x, int y) { return uint32_t(x + 4 * y); });
  return Bytes(MakeBmp(s));
}

std::string DirectFile(int bits, std::vector<uint32_t> masks, uint32_t (*value)(int k)) {
  BmpSpec s;
  s.width = 4;
  s.height = 2;
  s.bits = uint16_t(bits);
  if (!masks.empty()) s.compression = 3;
  s.masks = std::move(masks);
  s.pixels = PackRows(4, 2, bits, [value](int x, int y) { return value(x + 4 * y); });
  return Bytes(MakeBmp(s));
}

// 6 x 6: a green border (the pixel at (0, 0)) around distinct colours.
uint32_t Spots(int x, int y) {
  if (x == 0 || y == 0 || x == 5 || y == 5) return 0x00C800;
  return uint32_t(50 * x) << 16 | uint32_t(40 * y) << 8 | uint32_t(250 - 30 * x);
}

// 12 x 12, every pixel different.
uint32_t Mosaic(int x, int y) { return uint32_t(20 * x) << 16 | uint32_t(20 * y) << 8 | uint32_t(255 - 10 * x - 5 * y); }

class PlanePixels : public ::testing::TestWithParam<Screen> {
 protected:
  int Depth() const { return GetParam().depth; }
  SnapshotRun Run(std::string_view globals, std::string_view body) {
    std::string full = "\tSetFillColorRGB(16, 32, 64);\n\tClearSecondary();\n";
    full += body;
    return RunSnapshotGame(game, GetParam(), kW, kH, globals, full);
  }
  void Paint(Canvas& c, int x, int y, int w, int h, uint32_t (*pic)(int, int)) {
    for (int j = 0; j < h; ++j) {
      for (int i = 0; i < w; ++i) c.Paint(x + i, y + j, pic(i, j));
    }
  }
  GameFolder game{"planes"};
};

TEST_P(PlanePixels, PicturesOfEveryBitCountShowTheirColours) {
  game.Write("p4.bmp", IndexedFile(4));
  game.Write("p8.bmp", IndexedFile(8));
  game.Write("p555.bmp", DirectFile(16, {}, [](int k) { return kFive[k][0] << 10 | kFive[k][1] << 5 | kFive[k][2]; }));
  game.Write("p565.bmp", DirectFile(16, {0xF800, 0x07E0, 0x001F},
                                    [](int k) { return kFive[k][0] << 11 | (2 * kFive[k][1]) << 5 | kFive[k][2]; }));
  game.Write("p24.bmp", DirectFile(24, {}, Colour));
  // The top byte of a 32-bit file belongs to no colour.
  game.Write("p32.bmp", DirectFile(32, {}, [](int k) { return 0x7F000000 | Colour(k); }));
  game.Write("p32rgba.bmp", DirectFile(32, {0x000000FF, 0x0000FF00, 0x00FF0000}, [](int k) {
               uint32_t c = Colour(k);
               return 0x7F000000 | (c & 0xFF) << 16 | (c & 0xFF00) | c >> 16;
             }));
  SnapshotRun r = Run("", R"(
	gameflag[0] = LoadBitmap("p4.bmp", 0, 0);
	gameflag[1] = LoadBitmap("p8.bmp", 1, 0);
	gameflag[2] = LoadBitmap("p555.bmp", 2, 0);
	gameflag[3] = LoadBitmap("p565.bmp", 3, 0);
	gameflag[4] = LoadBitmap("p24.bmp", 4, 0);
	gameflag[5] = LoadBitmap("p32.bmp", 5, 0);
	gameflag[6] = LoadBitmap("p32rgba.bmp", 6, 0);
	gameflag[7] = 0;
	while (gameflag[7] < 7) {
		BltFast(gameflag[7], 2, 2 + 3 * gameflag[7]);
		gameflag[7] = gameflag[7] + 1;
	}
)");
  ASSERT_EQ(r.flags.size(), 1024u) << r.run.output;
  for (int i = 0; i < 7; ++i) EXPECT_EQ(r.flags[i], 0) << "file " << i;
  Canvas c(Depth(), kW, kH, kFill);
  for (int file = 0; file < 7; ++file) {
    for (int k = 0; k < 8; ++k) c.Paint(2 + k % 4, 2 + 3 * file + k / 4, file == 3 ? Colour565(k) : Colour(k));
  }
  EXPECT_PICTURE(c, r.shot, r.run.output);
}

TEST_P(PlanePixels, KeysComeFromAPositionOrAColourAndANewLoadTakesThePositionAgain) {
  game.Write("spots.bmp", Picture(6, 6, Spots));
  SnapshotRun r = Run("int w;\nint h;\n", R"(
	gameflag[0] = SetColorKeyRGB(3, 0, 0, 0);
	gameflag[1] = SetColorKeyPos(3, 0, 0);
	gameflag[2] = GetPlaneSize(3, &w, &h);
	gameflag[3] = w + h;
	LoadBitmap("spots.bmp", 0, 0);
	gameflag[4] = Blt(0, 2, 2);
	LoadBitmap("spots.bmp", 1, 0);
	SetColorKeyPos(1, 2, 3);
	Blt(1, 10, 2);
	LoadBitmap("spots.bmp", 2, 0);
	SetColorKeyRGB(2, 150, 120, 160);
	LoadBitmap("spots.bmp", 2, 0);
	Blt(2, 18, 2);
	gameflag[5] = CreateSurface(3, 6, 6);
	gameflag[6] = Blt(3, 26, 2);
	gameflag[7] = BltFast(3, 34, 2);
	GetPlaneSize(3, &w, &h);
	gameflag[8] = w;
	gameflag[9] = h;
)");
  ASSERT_EQ(r.flags.size(), 1024u) << r.run.output;
  EXPECT_EQ(r.flags[0], 1);  // no surface yet
  EXPECT_EQ(r.flags[1], 1);
  EXPECT_EQ(r.flags[2], 0);
  EXPECT_EQ(r.flags[3], 0);
  EXPECT_EQ(r.flags[4], 0);
  EXPECT_EQ(r.flags[5], 0);
  EXPECT_EQ(r.flags[6], 0);
  EXPECT_EQ(r.flags[8], 6);
  EXPECT_EQ(r.flags[9], 6);

  Canvas c(Depth(), kW, kH, kFill);
  auto keyed = [&](int x, int y, uint32_t key) {
    for (int j = 0; j < 6; ++j) {
      for (int i = 0; i < 6; ++i) {
        if (RawOf(Depth(), Spots(i, j)) != RawOf(Depth(), key)) c.Paint(x + i, y + j, Spots(i, j));
      }
    }
  };
  keyed(2, 2, Spots(0, 0));
  keyed(10, 2, Spots(2, 3));
  keyed(18, 2, Spots(0, 0));  // the colour key went with the new load
  // A created plane is black, and black is its key.
  for (int j = 0; j < 6; ++j) {
    for (int i = 0; i < 6; ++i) c.Paint(34 + i, 2 + j, 0);
  }
  EXPECT_PICTURE(c, r.shot, r.run.output);
}

TEST_P(PlanePixels, FlushAndMosaicChangeThePlaneInsideTheirClippedRectangles) {
  game.Write("spots.bmp", Picture(6, 6, Spots));
  game.Write("mosaic.bmp", Picture(12, 12, Mosaic));
  SnapshotRun r = Run("", R"(
	LoadBitmap("spots.bmp", 0, 0);
	LoadBitmap("spots.bmp", 1, 0);
	LoadBitmap("spots.bmp", 2, 0);
	LoadBitmap("mosaic.bmp", 3, 0);
	LoadBitmap("mosaic.bmp", 4, 0);
	gameflag[0] = FlushBlt(0, 1, 1, 3, 2);
	gameflag[1] = FlushBlt(1, 4, 4, 10, 10);
	FlushBlt(2, 0, 0, 6, 6);
	gameflag[2] = FlushBlt(2, 0, 0, 6, 6);
	gameflag[3] = FlushBlt(7, 0, 0, 4, 4);
	gameflag[4] = MosaicBlt(7, 0, 0, 4, 4, 2);
	gameflag[5] = MosaicBlt(3, 0, 0, 10, 10, 4);
	gameflag[6] = MosaicBlt(3, 10, 10, 5, 5, 3);
	gameflag[7] = MosaicBlt(3, 0, 0, 4, 4, 0);
	gameflag[8] = MosaicBlt(4, 1, 1, 7, 5, 2);
	BltFast(0, 2, 2);
	BltFast(1, 10, 2);
	BltFast(2, 18, 2);
	BltFast(3, 2, 10);
	BltFast(4, 16, 10);
)");
  ASSERT_EQ(r.flags.size(), 1024u) << r.run.output;
  for (int i : {0, 1, 2, 5, 6, 8}) EXPECT_EQ(r.flags[i], 0) << i;
  EXPECT_EQ(r.flags[3], -1);  // an empty plane
  EXPECT_EQ(r.flags[4], -1);
  EXPECT_EQ(r.flags[7], -2);  // a block size below 1

  Canvas c(Depth(), kW, kH, kFill);
  // Inverting complements the whole pixel: every channel of 16, 24 and 32 bits.
  uint32_t all = Depth() == 16 ? 0xFFFF : 0xFFFFFF;
  auto flushed = [&](int x, int y, int l, int t, int rr, int b) {
    Paint(c, x, y, 6, 6, Spots);
    for (int j = t; j < b; ++j) {
      for (int i = l; i < rr; ++i) c.SetRaw(x + i, y + j, ~RawOf(Depth(), Spots(i, j)) & all);
    }
  };
  flushed(2, 2, 1, 1, 4, 3);
  flushed(10, 2, 4, 4, 6, 6);  // (4, 4)-(14, 14) cut to the plane
  Paint(c, 18, 2, 6, 6, Spots);  // twice is the picture again
  // Blocks of 4, 4 and 2 from (0, 0), the one block (10, 10)-(12, 12) of the
  // second call, and the rest as it was.
  auto mosaic = [&](int x, int y, int l, int t, int rr, int b, int size) {
    for (int j = t; j < b; ++j) {
      for (int i = l; i < rr; ++i) c.Paint(x + i, y + j, Mosaic(l + (i - l) / size * size, t + (j - t) / size * size));
    }
  };
  Paint(c, 2, 10, 12, 12, Mosaic);
  mosaic(2, 10, 0, 0, 10, 10, 4);
  mosaic(2, 10, 10, 10, 12, 12, 3);
  Paint(c, 16, 10, 12, 12, Mosaic);
  mosaic(16, 10, 1, 1, 8, 6, 2);
  EXPECT_PICTURE(c, r.shot, r.run.output);
}

TEST_P(PlanePixels, ARectangleOfAPlaneIsSavedAsA24BitFileBottomRowFirst) {
  game.Write("spots.bmp", Picture(6, 6, Spots));
  SnapshotRun r = Run("", R"(
	LoadBitmap("spots.bmp", 0, 0);
	gameflag[0] = SaveBitmap("part.bmp", 0, 1, 1, 3, 2);
	gameflag[1] = SaveBitmap("column.bmp", 0, 4, 0, 1, 6);
	gameflag[2] = SaveBitmap("none.bmp", 5, 0, 0, 2, 2);
)");
  ASSERT_EQ(r.flags.size(), 1024u) << r.run.output;
  EXPECT_EQ(r.flags[0], 0);
  EXPECT_EQ(r.flags[1], 0);
  EXPECT_EQ(r.flags[2], 2);  // no surface
  EXPECT_FALSE(game.Exists("none.bmp"));

  std::string part = game.Read("part.bmp").value_or("");
  // Rows of ((3 + 1) x 3) rounded down to a multiple of 4 bytes: the nine
  // bytes of three pixels padded to twelve.
  ASSERT_EQ(part.size(), 54u + 2 * 12);
  auto u32 = [&](const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
  };
  EXPECT_EQ(part.substr(0, 2), "BM");
  EXPECT_EQ(u32(part, 2), 78u);
  EXPECT_EQ(u32(part, 10), 54u);
  EXPECT_EQ(u32(part, 14), 40u);
  EXPECT_EQ(u32(part, 18), 3u);
  EXPECT_EQ(u32(part, 22), 2u);
  EXPECT_EQ(u32(part, 26), 1u | 24u << 16);
  EXPECT_EQ(u32(part, 30), 0u);
  EXPECT_EQ(u32(part, 38), 3780u);
  EXPECT_EQ(u32(part, 42), 3780u);
  // The first stored row is the rectangle's bottom row, pixels as blue, green, red.
  uint32_t bottomLeft = Shown(Depth(), Spots(1, 2));
  EXPECT_EQ(uint8_t(part[54]), bottomLeft & 0xFF);
  EXPECT_EQ(uint8_t(part[55]), bottomLeft >> 8 & 0xFF);
  EXPECT_EQ(uint8_t(part[56]), bottomLeft >> 16);
  std::optional<BmpImage> image = ParseBmp24(part);
  ASSERT_TRUE(image);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(image->At(x, y), Shown(Depth(), Spots(1 + x, 1 + y))) << x << "," << y;
  }
  std::string column = game.Read("column.bmp").value_or("");
  EXPECT_EQ(column.size(), 54u + 6 * 4);
  std::optional<BmpImage> columnImage = ParseBmp24(column);
  ASSERT_TRUE(columnImage);
  for (int y = 0; y < 6; ++y) EXPECT_EQ(columnImage->At(0, y), Shown(Depth(), Spots(4, y))) << y;
}

INSTANTIATE_TEST_SUITE_P(Screens, PlanePixels, ::testing::ValuesIn(DirectColourScreens()),
                         [](const auto& info) { return info.param.Name(); });

}  // namespace
}  // namespace tv::test
