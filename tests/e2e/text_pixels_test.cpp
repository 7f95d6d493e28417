// Text layers as games use them, read back from backup-plane snapshots: where
// the ink lies and in which colours, the shadow's offsets, line steps, blended
// text over a flat colour and the extents TextGetSize gives. Glyph shapes are
// the rasteriser's and are never compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tests/e2e/pixel_game.h"

namespace tv::test {
namespace {

constexpr int kW = 200, kH = 120;
constexpr uint32_t kFill = 0x285078;  // red 40, green 80, blue 120
constexpr char kClear[] = "\n\tSetFillColorRGB(40, 80, 120);\n\tClearSecondary();\n";

struct Box {
  int left = kW, top = kH, right = 0, bottom = 0;
  bool Empty() const { return right <= left; }
  bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "(" << b.left << ", " << b.top << ")-(" << b.right << ", " << b.bottom << ")";
}

uint32_t Channel(uint32_t rgb, int c) { return rgb >> (16 - 8 * c) & 255; }

// Clearly inked: the faintest edges round differently on different screens.
bool Inked(uint32_t p, uint32_t ground) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(int(Channel(p, c)) - int(Channel(ground, c))) > 24) return true;
  return false;
}

// The box of the inked pixels of a region, and how many pixels have a colour.
Box InkIn(const BmpImage& shot, int x0, int y0, int x1, int y1, uint32_t ground) {
  Box b;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (Inked(shot.At(x, y), ground))
        b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x + 1), std::max(b.bottom, y + 1)};
  return b;
}
int CountIn(const BmpImage& shot, int x0, int y0, int x1, int y1, uint32_t colour) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += shot.At(x, y) == colour;
  return n;
}

class TextPixels : public ::testing::TestWithParam<Screen> {
 protected:
  int Depth() const { return GetParam().depth; }
  SnapshotRun Run(std::string_view globals, std::string_view body) {
    return RunSnapshotGame(game, GetParam(), kW, kH, globals, std::string(kClear) + std::string(body));
  }
  GameFolder game{"text"};
};

TEST_P(TextPixels, OpaqueTextInkShadowAndLinesLieWhereTheLayersSay) {
  SnapshotRun r = Run("", R"(
	TextLayerOn(0, 10, 10);
	TextOut(0, "H\nH");
	TextHeight(0, 30);
	TextLayerOn(1, 60, 10);
	TextOut(1, "H");
	TextBackColorDisable(1);
	TextBlend(2, 128);
	TextLayerOn(2, 110, 10);
	TextOut(2, "H");
	TextBlend(2, 256);
	FPSLayerOn(10, 78);
)");
  ASSERT_TRUE(r.shot) << r.run.output;
  const BmpImage& s = *r.shot;
  const uint32_t fill = Shown(Depth(), kFill), white = Shown(Depth(), 0xFFFFFF), grey = Shown(Depth(), 0x808080);
  // Layer 0 in white over its grey shadow; layer 1 the same letter without one.
  Box shadowed = InkIn(s, 0, 0, 55, 40, fill), plain = InkIn(s, 55, 0, 105, 40, fill);
  EXPECT_GT(CountIn(s, 0, 0, 55, 40, white), 4) << r.run.output;
  EXPECT_GT(CountIn(s, 0, 0, 55, 40, grey), 4);
  EXPECT_GT(CountIn(s, 55, 0, 105, 40, white), 4);
  EXPECT_EQ(CountIn(s, 55, 0, 105, 40, grey), 0);
  EXPECT_GE(plain.left, 60);
  EXPECT_GE(plain.top, 10);
  EXPECT_LE(plain.bottom, 10 + 16);
  EXPECT_EQ(shadowed, (Box{plain.left - 50, plain.top, plain.right - 50 + 2, plain.bottom + 2}));
  // The second line is the first, 30 pixels lower.
  for (int y = 10; y < 40; ++y)
    for (int x = 0; x < 55; ++x) ASSERT_EQ(s.At(x, y), s.At(x, y + 30)) << x << ", " << y;
  // A layer switched on blended and then made opaque is drawn.
  EXPECT_GT(CountIn(s, 105, 0, kW, 40, white), 4);
  // The frame-rate display: light text over a dark blue shadow.
  EXPECT_GT(CountIn(s, 0, 75, kW, kH, Shown(Depth(), 0xE0DCA5)), 10);
  EXPECT_GT(CountIn(s, 0, 75, kW, kH, Shown(Depth(), 0x000080)), 10);
  EXPECT_GE(InkIn(s, 0, 75, kW, kH, fill).left, 10);
}

TEST_P(TextPixels, BlendedTextIsHalfStrengthOverAFlatColourWithoutAFringe) {
  SnapshotRun r = Run("", R"(
	TextLayerOn(0, 10, 10);
	TextOut(0, "Hあ");
	TextBackColorDisable(0);
	TextLayerOn(1, 10, 60);
	TextOut(1, "Hあ");
	TextBackColorDisable(1);
	TextBlend(1, 128);
)");
  ASSERT_TRUE(r.shot) << r.run.output;
  const BmpImage& s = *r.shot;
  const uint32_t fill = Shown(Depth(), kFill), white = Shown(Depth(), 0xFFFFFF);
  // The blend of a 16-bit screen works on its own channels: one step of them.
  const int tolerance = Depth() == 16 ? 8 : 1;
  int full = 0;
  for (int y = 5; y < 45; ++y) {
    for (int x = 0; x < 60; ++x) {
      uint32_t opaque = s.At(x, y), blended = s.At(x, y + 50);
      for (int c = 0; c < 3; ++c) {
        const int ground = int(Channel(fill, c)), half = (ground + 255) / 2, v = int(Channel(blended, c));
        // White over the fill only brightens, never past half way.
        ASSERT_GE(v, ground) << x << ", " << y + 50;
        ASSERT_LE(v, half + tolerance) << x << ", " << y + 50;
        if (opaque == white) EXPECT_NEAR(v, half, tolerance) << x << ", " << y + 50;
      }
      full += opaque == white;
    }
  }
  EXPECT_GT(full, 10) << r.run.output;
  EXPECT_FALSE(InkIn(s, 0, 55, 60, 95, fill).Empty());
}

INSTANTIATE_TEST_SUITE_P(Screens, TextPixels, ::testing::ValuesIn(DirectColourScreens()),
                         [](const auto& info) { return info.param.Name(); });

TEST(TextSizes, TextGetSizeFollowsTheTextTheFaceAndTheCellHeight) {
  GameFolder game("text-sizes");
  SnapshotRun r = RunSnapshotGame(game, Screen{32, true}, kW, kH, "int w;\nint h;\n", R"(
	TextOut(0, "HH");
	gameflag[0] = TextGetSize(0, &w, &h);
	gameflag[1] = w;
	gameflag[2] = h;
	TextOut(0, "HHHH");
	TextGetSize(0, &w, &h);
	gameflag[3] = w;
	TextHeight(0, 40);
	TextOut(0, "HH\nH");
	TextGetSize(0, &w, &h);
	gameflag[4] = w;
	gameflag[5] = h;
	TextSize(0, 24);
	TextGetSize(0, &w, &h);
	gameflag[6] = h;
	TextSize(0, 16);
	TextOut(0, "HH");
	TextFont(0, "Arial");
	gameflag[7] = TextGetSize(0, &w, &h);
	gameflag[8] = w;
	TextFont(0, 4);
	TextGetSize(0, &w, &h);
	gameflag[9] = w;
	w = 5;
	gameflag[10] = TextGetSize(1000, &w, &h);
	gameflag[11] = w;
	gameflag[12] = TextBlt(0);
	SetConstParam("TEXTLAYERMAX", 2);
	gameflag[13] = TextGetSize(1, &w, &h);
	gameflag[14] = TextGetSize(2, &w, &h);
)");
  ASSERT_EQ(r.flags.size(), 1024u) << r.run.output;
  const std::vector<int32_t>& f = r.flags;
  EXPECT_EQ(f[0], 0);
  EXPECT_EQ(f[2], 16 + 3);  // a 16-pixel cell
  EXPECT_EQ(f[3], 2 * (f[1] - 3) + 3);
  // Two lines: the widest line, two cells, whatever the line height.
  EXPECT_EQ(f[4], f[1]);
  EXPECT_EQ(f[5], 2 * 16 + 3);
  EXPECT_EQ(f[6], 2 * 24 + 3);
  // Another face measures differently; font 4 is the default face, the face of font 0.
  EXPECT_EQ(f[7], 0);
  EXPECT_NE(f[8], f[1]);
  EXPECT_EQ(f[9], f[1]);
  // A layer outside the pool.
  EXPECT_EQ(f[10], 1);
  EXPECT_EQ(f[11], 0);
  EXPECT_EQ(f[12], 0);
  // "TEXTLAYERMAX" rebuilds the pool at its new size.
  EXPECT_EQ(f[13], 0);
  EXPECT_EQ(f[14], 1);
}

}  // namespace
}  // namespace tv::test
