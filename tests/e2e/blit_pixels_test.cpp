// The blit family drawn by games on screens of every depth, read back pixel
// for pixel from a snapshot. Expected pictures follow the clipping rules by
// hand: each case notes the rectangles its arguments clip to.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/pixel_game.h"

namespace tv::test {
namespace {

constexpr int kW = 64, kH = 48;
constexpr uint32_t kFill = 0x102040;
constexpr uint32_t kMagenta = 0xFF00FF;

// 8 x 8 with a magenta top row and left column: the default key (the pixel
// at (0, 0)) hides them.
uint32_t Tile(int x, int y) {
  if (x == 0 || y == 0) return kMagenta;
  return uint32_t(40 + 25 * x) << 16 | uint32_t(40 + 25 * y) << 8 | uint32_t(200 - 20 * x);
}

// 8 x 4 of 2 x 2 blocks, magenta at the top left: scaling by whole factors
// (or by half) gives the same picture whatever pixels the stretch picks.
uint32_t Blocks(int x, int y) {
  int bx = x / 2, by = y / 2;
  if (bx == 0 && by == 0) return kMagenta;
  return uint32_t(60 * bx) << 16 | uint32_t(100 + 100 * by) << 8 | uint32_t(30 + 50 * bx);
}

// 4 x 4, every pixel different, for reading the positions a scaled blend takes.
uint32_t Columns(int x, int y) { return uint32_t(30 + 60 * x) << 16 | uint32_t(20 + 70 * y) << 8 | 0x50; }

// A screen-sized destination with a colour for every pixel.
uint32_t Ground(int x, int y) { return uint32_t(4 * x) << 16 | uint32_t(5 * y) << 8 | uint32_t(128 + x); }

class BlitPixels : public ::testing::TestWithParam<Screen> {
 protected:
  int Depth() const { return GetParam().depth; }
  SnapshotRun Run(std::string_view body) {
    game.Write("tile.bmp", Picture(8, 8, Tile));
    game.Write("blocks.bmp", Picture(8, 4, Blocks));
    game.Write("columns.bmp", Picture(4, 4, Columns));
    game.Write("ground.bmp", Picture(kW, kH, Ground));
    std::string full = "\tSetFillColorRGB(16, 32, 64);\n\tClearSecondary();\n";
    full += body;
    return RunSnapshotGame(game, GetParam(), kW, kH, "", full);
  }
  // Source rectangle (sx, sy)-(sx + w, sy + h) of a picture at (x, y).
  void Copy(Canvas& c, int x, int y, uint32_t (*pic)(int, int), int sx, int sy, int w, int h, bool keyed) {
    uint32_t key = RawOf(Depth(), pic(0, 0));
    for (int j = 0; j < h; ++j) {
      for (int i = 0; i < w; ++i) {
        uint32_t colour = pic(sx + i, sy + j);
        if (!keyed || RawOf(Depth(), colour) != key) c.Paint(x + i, y + j, colour);
      }
    }
  }
  void PaintGround(Canvas& c) {
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) c.Paint(x, y, Ground(x, y));
    }
  }
  // A blended pixel of a picture over what the canvas holds.
  void Blend(Canvas& c, int x, int y, uint32_t source, const int (&w)[6]) {
    c.SetRaw(x, y, BlendRaw(Depth(), RawOf(Depth(), source), c.Raw(x, y), w));
  }
  GameFolder game{"blits"};
};

TEST_P(BlitPixels, CopiesWithAndWithoutTheKeyClipToTheScreenOrTheirRectangle) {
  SnapshotRun r = Run(R"(
	LoadBitmap("tile.bmp", 0, 0);
	LoadBitmap("tile.bmp", 1, 0);
	SetColorKeyRGB(1, 115, 115, 140);
	gameflag[0] = Blt(0, 2, 2);
	gameflag[1] = BltFast(0, 12, 2);
	gameflag[2] = Blt(0, -3, 12);
	gameflag[3] = BltFastRect(0, 60, 12, 1, 1, 6, 6);
	gameflag[4] = Blt(0, 64, 0);
	gameflag[5] = ClipBltFast(0, 22, 2, 24, 4, 3, 3);
	gameflag[6] = ClipBlt(0, 40, 2, 41, 3, 4, 20);
	gameflag[7] = ClipBltFast(0, 22, 22, 30, 22, 8, 8);
	gameflag[8] = ClipBltFast(0, 60, 30, 0, 0, 100, 100);
	gameflag[9] = Blt(1, 30, 30);
	gameflag[10] = ClipBltRect(0, 48, 20, 2, 2, 4, 4, 50, 0, 64, 22);
)");
  ASSERT_EQ(r.flags.size(), 1024u) << r.run.output;
  for (int i : {0, 1, 2, 3, 4, 5, 6, 9, 10}) EXPECT_EQ(r.flags[i], 0) << i;
  // The destination only touches the clip's left edge: clipped to nothing, the copy is refused.
  EXPECT_NE(r.flags[7], 0);
  // A clip reaching past the screen leaves the copy partly outside it: refused whole.
  EXPECT_NE(r.flags[8], 0);

  Canvas c(Depth(), kW, kH, kFill);
  Copy(c, 2, 2, Tile, 0, 0, 8, 8, true);
  Copy(c, 12, 2, Tile, 0, 0, 8, 8, false);
  Copy(c, 0, 12, Tile, 3, 0, 5, 8, true);    // x < 0: sl += 3
  Copy(c, 60, 12, Tile, 1, 1, 4, 6, false);  // ex = 66 > 64: sr -= 2
  Copy(c, 24, 4, Tile, 2, 2, 3, 3, false);   // clip (24, 4)-(27, 7) on three sides
  Copy(c, 41, 3, Tile, 1, 1, 4, 7, true);    // clip (41, 3)-(45, 23)
  // Plane 1 is keyed by a colour: magenta shows, the pixel (3, 3) does not.
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (RawOf(Depth(), Tile(x, y)) != RawOf(Depth(), 0x73738C)) c.Paint(30 + x, 30 + y, Tile(x, y));
    }
  }
  Copy(c, 50, 20, Tile, 4, 2, 2, 2, true);  // source (2, 2)-(6, 6) at (48, 20), clip (50, 0)-(114, 22)
  EXPECT_PICTURE(c, r.shot, r.run.output);
}

TEST_P(BlitPixels, ScaledCopiesPlaceAndClipTheirRectangles) {
  SnapshotRun r = Run(R"(
	LoadBitmap("blocks.bmp", 0, 0);
	gameflag[0] = BltR(0, 2, 2, 131072, -1);
	gameflag[1] = BltFastR(0, 20, 2, 32768, 32768);
	gameflag[2] = BltFastRectR(0, 26, 2, 2, 0, 4, 4, 196608, 65536);
	gameflag[3] = BltR(0, 64, 0, 65536, 65536);
	gameflag[4] = BltR(0, 0, 0, 0, 65536);
	gameflag[5] = BltFastR(0, 20, 12, -65536, 65536);
	gameflag[6] = ClipBltFastR(0, -3, 20, 0, 0, 64, 48, 131072, 131072);
	gameflag[7] = BltR(0, 56, 30, 131072, 131072);
	gameflag[8] = ClipBltR(0, 40, 10, 44, 12, 6, 4, 131072, -1);
)");
  ASSERT_EQ(r.flags.size(), 1024u) << r.run.output;
  for (int i : {0, 1, 2, 3, 4, 6, 7, 8}) EXPECT_EQ(r.flags[i], 0) << i;
  EXPECT_NE(r.flags[5], 0);  // a negative factor turns the rectangle inside out

  Canvas c(Depth(), kW, kH, kFill);
  uint32_t key = RawOf(Depth(), kMagenta);
  auto scaled = [&](int x, int y, int w, int h, int sx, int sy, int fx, int fy, bool keyed) {
    for (int j = 0; j < h; ++j) {
      for (int i = 0; i < w; ++i) {
        uint32_t colour = Blocks(sx + i / fx, sy + j / fy);
        if (!keyed || RawOf(Depth(), colour) != key) c.Paint(x + i, y + j, colour);
      }
    }
  };
  scaled(2, 2, 16, 8, 0, 0, 2, 2, true);
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 4; ++i) c.Paint(20 + i, 2 + j, Blocks(2 * i, 2 * j));  // half size
  }
  scaled(26, 2, 12, 4, 2, 0, 3, 1, false);
  // d = (-3, 20)-(13, 28): sl += 3 / 2, so source columns 1-7 stretch onto 0-12;
  // only the ends of each row are fixed.
  for (int y = 20; y < 28; ++y) {
    for (int x = 1; x < 12; ++x) c.Unknown(x, y);
    c.Paint(0, y, Blocks(1, (y - 20) / 2));
    c.Paint(12, y, Blocks(7, (y - 20) / 2));
  }
  // d = (56, 30)-(72, 38): sr -= (72 - 64) / 2, four columns at twice their size.
  scaled(56, 30, 8, 8, 0, 0, 2, 2, true);
  // Clip (44, 12)-(50, 16) of d = (40, 10)-(56, 18): sl += 2, st += 1, sr -= 3, sb -= 1.
  scaled(44, 12, 6, 4, 2, 1, 2, 2, true);
  EXPECT_PICTURE(c, r.shot, r.run.output);
}

TEST_P(BlitPixels, BlendsMixByTheScreensFormatAndClip) {
  SnapshotRun r = Run(R"(
	LoadBitmap("ground.bmp", 2, 0);
	BltFast(2, 0, 0);
	LoadBitmap("tile.bmp", 0, 0);
	LoadBitmap("tile.bmp", 1, 0);
	EnableBlendColorKey(1, 1);
	gameflag[0] = BlendBlt(0, 2, 2, 128, 128, 128, 128, 128, 128);
	gameflag[1] = BlendBlt(0, 12, 2, 256, 0, 0, 0, 256, 256);
	gameflag[2] = BlendBlt(0, 22, 2, 384, 64, 300, 200, -64, 100);
	gameflag[3] = BlendBlt(1, 32, 2, 200, 100, 50, 56, 156, 206);
	gameflag[4] = ClipBlendBlt(0, 40, 2, 42, 4, 4, 4, 200, 100, 50, 56, 156, 206);
	gameflag[5] = BlendBltRect(0, 2, 20, 4, 4, 8, 8, 256, 256, 256, 256, 256, 256);
	gameflag[6] = BlendBlt(0, -4, 30, 100, 150, 200, 156, 106, 56);
	gameflag[7] = BlendBlt(0, 60, 44, 100, 150, 200, 156, 106, 56);
	gameflag[8] = ClipBlendBltRect(0, 20, 20, 1, 1, 6, 6, 0, 0, 64, 48, 256, 256, 256, 0, 0, 0);
)");
  ASSERT_EQ(r.flags.size(), 1024u) << r.run.output;
  for (int i = 0; i <= 8; ++i) EXPECT_EQ(r.flags[i], 0) << i;

  Canvas c(Depth(), kW, kH, kFill);
  PaintGround(c);
  auto blend = [&](int x, int y, int sx, int sy, int w, int h, const int(&weights)[6], bool keyed) {
    uint32_t key = RawOf(Depth(), Tile(0, 0));
    for (int j = 0; j < h; ++j) {
      for (int i = 0; i < w; ++i) {
        uint32_t s = Tile(sx + i, sy + j);
        if (!keyed || RawOf(Depth(), s) != key) Blend(c, x + i, y + j, s, weights);
      }
    }
  };
  blend(2, 2, 0, 0, 8, 8, {128, 128, 128, 128, 128, 128}, false);  // without the blend key, magenta mixes too
  blend(12, 2, 0, 0, 8, 8, {256, 0, 0, 0, 256, 256}, false);
  blend(22, 2, 0, 0, 8, 8, {384, 64, 300, 200, -64, 100}, false);
  blend(32, 2, 0, 0, 8, 8, {200, 100, 50, 56, 156, 206}, true);
  blend(42, 4, 2, 2, 4, 4, {200, 100, 50, 56, 156, 206}, false);  // clip (42, 4)-(46, 8)
  blend(2, 20, 4, 4, 4, 4, {256, 256, 256, 256, 256, 256}, false);  // the part inside the plane only
  blend(0, 30, 4, 0, 4, 8, {100, 150, 200, 156, 106, 56}, false);   // x < 0: sl += 4
  blend(60, 44, 0, 0, 4, 4, {100, 150, 200, 156, 106, 56}, false);  // cut at the right and bottom
  blend(20, 20, 1, 1, 6, 6, {256, 256, 256, 0, 0, 0}, false);
  EXPECT_PICTURE(c, r.shot, r.run.output);
}

// Pure source weights show which plane pixel each destination pixel takes.
TEST_P(BlitPixels, ScaledBlendsTakeTheirSourcePixelsByTheTruncatingRule) {
  SnapshotRun r = Run(R"(
	LoadBitmap("ground.bmp", 2, 0);
	BltFast(2, 0, 0);
	LoadBitmap("columns.bmp", 0, 0);
	gameflag[0] = BlendBltR(0, 3, 2, 256, 256, 256, 0, 0, 0, 131072, -1);
	gameflag[1] = BlendBltR(0, 20, 2, 256, 256, 256, 0, 0, 0, 98304, 65536);
	gameflag[2] = BlendBltR(0, -5, 20, 256, 256, 256, 0, 0, 0, 131072, 131072);
	gameflag[3] = ClipBlendBltR(0, 30, 20, 32, 23, 3, 3, 256, 256, 256, 0, 0, 0, 131072, 131072);
	gameflag[4] = BlendBltR(0, 40, 2, 256, 256, 256, 0, 0, 0, -65536, 65536);
	gameflag[5] = BlendBltRectR(0, 50, 30, 1, 1, 2, 2, 128, 128, 128, 128, 128, 128, 131072, -1);
	gameflag[6] = BlendBltR(0, 0, 0, 256, 256, 256, 0, 0, 0, 0, 65536);
)");
  ASSERT_EQ(r.flags.size(), 1024u) << r.run.output;
  for (int i = 0; i <= 6; ++i) EXPECT_EQ(r.flags[i], 0) << i;

  Canvas c(Depth(), kW, kH, kFill);
  PaintGround(c);
  // Destination columns and rows with the source column and row each takes.
  auto take = [&](int x0, int x1, int y0, int y1, auto column, auto row) {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        int sx = column(x), sy = row(y);
        if (sx >= 0 && sx < 4 && sy >= 0 && sy < 4) c.Paint(x, y, Columns(sx, sy));
      }
    }
  };
  // d = (3, 2)-(11, 10), column 0 - 3 / 2 + x / 2: x = 3 takes column 0, x = 10
  // would take column 4, outside the plane, and is left out.
  take(3, 11, 2, 10, [](int x) { return -1 + x / 2; }, [](int y) { return (y - 2) / 2; });
  // fx = 1.5: column x / 1.5 - 20 / 1.5 (each truncated) = x / 1.5 - 13.
  take(20, 26, 2, 6, [](int x) { return int(x / 1.5) - 13; }, [](int y) { return y - 2; });
  // d.left = -5 becomes 0 with sl += 5 / 2.
  take(0, 3, 20, 28, [](int x) { return 2 + x / 2; }, [](int y) { return (y - 20) / 2; });
  // Clip (32, 23)-(35, 26): sl += 1, st += 1; columns from absolute x, rows from d.top.
  take(32, 35, 23, 26, [](int x) { return 1 - 16 + x / 2; }, [](int y) { return 1 + (y - 23) / 2; });
  // Source (1, 1)-(3, 3) at twice its size, mixed half and half.
  for (int y = 30; y < 34; ++y) {
    for (int x = 50; x < 54; ++x) {
      int w[6] = {128, 128, 128, 128, 128, 128};
      Blend(c, x, y, Columns(1 - 25 + x / 2, 1 + (y - 30) / 2), w);
    }
  }
  EXPECT_PICTURE(c, r.shot, r.run.output);
}

INSTANTIATE_TEST_SUITE_P(Screens, BlitPixels, ::testing::ValuesIn(DirectColourScreens()),
                         [](const auto& info) { return info.param.Name(); });

}  // namespace
}  // namespace tv::test
