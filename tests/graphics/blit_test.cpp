// The blit family on 16-, 24- and 32-bit screens (and 8 bits where it
// applies): the clipping rules, keys, scaling and blends, pixel for pixel.
#include <gtest/gtest.h>

#include "graphics/blend_kernels.h"
#include "graphics/surface_blit.h"
#include "tests/graphics/graphics_fixture.h"

namespace tv::testing {
namespace {

// Three weights for the source and three for the destination, where 256 is the whole: 128 each
// makes an even mix.
const BlendWeights kHalf{{128, 128, 128, 128, 128, 128}};

// Runs every test at each depth listed at the end of the file. The background is a value the
// patterns do not use, because Drawn can only count a pixel that differs from it.
class Blits : public EveryDepth {
 protected:
  void SetUp() override {
    EveryDepth::SetUp();
    Start(GetParam());
    background = GetParam() == 8 ? 3 : Raw(MakeRgb(250, 251, 252));
    display->SetFillColor(background);
    display->ClearSecondary();
  }
  // A plane whose every pixel is different; (0, 0) is the key colour.
  CPlane& Pattern(int index, int w, int h) {
    CPlane& p = Plane(index);
    EXPECT_EQ(p.CreatePlane(w, h), 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) Put(*p.GetSurface(), x, y, Color(x, y));
    // The key is read from the pixel at this position, so the pattern has to be drawn first.
    p.SetColorKeyPos(0, 0);
    return p;
  }
  uint32_t Color(int x, int y) const {
    // With 8 bits there are only the values 10 to 209, so colours repeat: (3, 0) and (0, 1) are
    // both 13. In a 32 x 32 plane x + 3 * y reaches 124 at most, so the key colour of (0, 0) still
    // occurs just once.
    if (GetParam() == 8) return static_cast<uint32_t>(10 + (x + 3 * y) % 200);
    // Distinct raw values below the background's for planes up to 200 x 200.
    return static_cast<uint32_t>(GetParam() == 16 ? 1 + x + 200 * y : 0x10000 + x + 256 * y);
  }
  // Counts secondary pixels that differ from the background.
  int Drawn() {
    int n = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) n += Get(Secondary(), x, y) != background;
    return n;
  }
  uint32_t background = 0;
};

TEST_P(Blits, LeftEdgeClipsSourceColumns) {
  CPlane& p = Pattern(0, 32, 32);
  // Ten of the 32 columns fall off the left side, so screen column 0 shows plane column 10 and 22
  // columns remain.
  EXPECT_EQ(p.Blt(-10, 0), 0);
  for (int x = 0; x < 22; ++x) EXPECT_EQ(Get(Secondary(), x, 5), Color(10 + x, 5)) << x;
  EXPECT_EQ(Get(Secondary(), 22, 5), background);
  EXPECT_EQ(Drawn(), 22 * 32);  // the key pixel (0, 0) lies in the clipped part
}

TEST_P(Blits, OutsideTheScreenDrawsNothing) {
  CPlane& p = Pattern(0, 32, 32);
  EXPECT_EQ(p.Blt(640, 0), 0);
  // The lower edge is at -33 + 32 = -1, clear of the screen, which counts as success with nothing
  // to draw.
  EXPECT_EQ(p.Blt(0, -33), 0);
  EXPECT_EQ(Drawn(), 0);
}

TEST_P(Blits, TouchingTheLeftEdgeClipsToNothingAndFails) {
  CPlane& p = Pattern(0, 32, 32);
  // Here the right edge is at -32 + 32 = 0. The plane is not yet counted as outside, but clipping
  // leaves a width of 0 and the call fails, unlike one pixel further out.
  EXPECT_NE(p.Blt(-32, 0), 0);
  EXPECT_NE(p.BltFast(0, -32), 0);
  EXPECT_EQ(Drawn(), 0);
}

TEST_P(Blits, ClipRectangleSelectsThePart) {
  CPlane& p = Pattern(0, 200, 200);
  p.SetColorKeyRGB(0xFFFFFF);  // a colour the pattern does not hold
  // The clip is in screen coordinates with the right and bottom edges left out, so columns and
  // rows 100 to 149 are drawn. At position (0, 0) they equal the plane's own coordinates.
  EXPECT_EQ(p.ClipBlt(0, 0, {100, 100, 150, 150}), 0);
  EXPECT_EQ(Drawn(), 50 * 50);
  EXPECT_EQ(Get(Secondary(), 100, 100), Color(100, 100));
  EXPECT_EQ(Get(Secondary(), 149, 149), Color(149, 149));
}

TEST_P(Blits, ClipReachingOutsideTheSecondaryFailsWhole) {
  CPlane& p = Pattern(0, 32, 32);
  // Columns 630 to 639 would be visible, but the clip's right edge of 700 lies beyond 640 and the
  // whole call is refused, not cut down to what fits.
  EXPECT_NE(p.ClipBltFast(630, 0, {0, 0, 700, 480}), 0);
  EXPECT_EQ(Drawn(), 0);
}

TEST_P(Blits, KeyedAndUnkeyedCopies) {
  CPlane& p = Pattern(0, 4, 4);
  Put(*p.GetSurface(), 2, 2, Color(0, 0));  // a second key-coloured pixel
  p.SetColorKeyPos(0, 0);
  EXPECT_EQ(p.Blt(10, 10), 0);
  EXPECT_EQ(Get(Secondary(), 10, 10), background);
  EXPECT_EQ(Get(Secondary(), 12, 12), background);
  EXPECT_EQ(Get(Secondary(), 11, 10), Color(1, 0));
  EXPECT_EQ(p.BltFast(20, 20), 0);
  // BltFast copies without looking at the key, so the key-coloured corner arrives as well.
  EXPECT_EQ(Get(Secondary(), 20, 20), Color(0, 0));
  EXPECT_EQ(p.BltRect(30, 30, {1, 1, 3, 3}), 0);
  EXPECT_EQ(Get(Secondary(), 30, 30), Color(1, 1));
  EXPECT_EQ(Get(Secondary(), 31, 31), background);  // plane (2, 2) is keyed
}

TEST_P(Blits, SourceRectangleOutsideThePlaneFails) {
  CPlane& p = Pattern(0, 8, 8);
  // The rectangle ends at 12 in a plane of 8. It is not cut to the part that exists, as
  // BlendBltRect does below.
  EXPECT_NE(p.BltFastRect(0, 0, {4, 4, 12, 12}), 0);
  EXPECT_EQ(Drawn(), 0);
}

TEST_P(Blits, DoubleSizeInBothDirections) {
  CPlane& p = Pattern(0, 8, 8);
  // A vertical scale of -1 stands for the same scale as the horizontal one, so 8 x 8 becomes 16 x
  // 16.
  EXPECT_EQ(p.BltFastR(10, 10, 2.0, -1.0), 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(Get(Secondary(), 10 + x, 10 + y), Color(x / 2, y / 2)) << x << "," << y;
  EXPECT_EQ(Drawn(), 16 * 16);
  // A scale of 0 succeeds and draws nothing, so the count is still that of the first call.
  EXPECT_EQ(p.BltR(100, 100, 0.0, 1.0), 0);
  EXPECT_EQ(Drawn(), 16 * 16);
}

TEST_P(Blits, ScaledClippingFollowsTheRectangleArithmetic) {
  CPlane& p = Pattern(0, 32, 32);
  // d = (-10, 0, 54, 64); the left cut moves the source by 10 / 2 = 5.
  EXPECT_EQ(p.BltFastR(-10, 0, 2.0, 2.0), 0);
  EXPECT_EQ(Get(Secondary(), 0, 0), Color(5, 0));
  // The last visible column, 53, reads 5 + 53 / 2 = 31 and the last row, 63, reads 63 / 2 = 31:
  // the far corner of the plane.
  EXPECT_EQ(Get(Secondary(), 53, 63), Color(31, 31));
  EXPECT_EQ(Get(Secondary(), 54, 0), background);
}

TEST_P(Blits, InvertedScaleIsRefused) {
  CPlane& p = Pattern(0, 32, 32);
  // A negative horizontal scale puts the right edge to the left of the left one, which is an error
  // here, while BlendBltR answers 0 for it.
  EXPECT_NE(p.BltFastR(100, 100, -1.0, 1.0), 0);
  EXPECT_EQ(Drawn(), 0);
}

TEST_P(Blits, EmptyPlaneOrNoSecondary) {
  // This test never creates plane 1, so the first three calls meet a plane without a surface. The
  // later ones have a plane but no secondary, and both cases answer -1.
  EXPECT_EQ(Plane(1).Blt(0, 0), -1);
  EXPECT_EQ(Plane(1).BlendBlt(0, 0, kHalf), -1);
  EXPECT_EQ(Plane(1).BltR(0, 0, 1, 1), -1);
  CPlane& p = Pattern(0, 4, 4);
  display->SecondarySlot().reset();
  EXPECT_EQ(p.Blt(0, 0), -1);
  EXPECT_EQ(p.ClipBlendBltRectR(0, 0, p.Whole(), kHalf, {0, 0, 640, 480}, 1, 1), -1);
}

TEST_P(Blits, BlendAveragesOrDrawsNothingOnEightBits) {
  CPlane& p = Pattern(0, 16, 16);
  EXPECT_EQ(p.BlendBlt(40, 40, kHalf), 0);
  if (GetParam() == 8) {
    EXPECT_EQ(Drawn(), 0);
    return;
  }
  PixelFormat f = Secondary().Format();
  // The loop includes the key pixel (0, 0), which is blended like the rest because the blend key
  // has not been enabled.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(Get(Secondary(), 40 + x, 40 + y), *BlendPixel(f, Color(x, y), background, kHalf, nullptr));
  if (GetParam() == 32) {
    // (s + d) / 2 per channel, truncated.
    uint32_t s = Color(3, 5), d = background;
    // The channels are worked out one by one so that no carry runs into the next. Color(3, 5) is
    // 0x010503, so the middle channel adds 5 to that of the background before halving.
    uint32_t expected = 0;
    for (int shift : {0, 8, 16}) expected |= ((((s >> shift) & 0xFF) + ((d >> shift) & 0xFF)) / 2) << shift;
    EXPECT_EQ(Get(Secondary(), 43, 45), expected);
  }
}

TEST_P(Blits, BlendKeyOnlyWhenEnabled) {
  if (GetParam() == 8) GTEST_SKIP() << "blends draw nothing on 8 bits";
  CPlane& p = Pattern(0, 4, 4);
  // Without the blend key even the key-coloured corner is mixed in, although Pattern has set a
  // colour key. The second half repeats the call on a cleared screen with the key enabled.
  EXPECT_EQ(p.BlendBlt(0, 0, kHalf), 0);
  EXPECT_NE(Get(Secondary(), 0, 0), background);
  display->ClearSecondary();
  p.EnableBlendColorKey(true);
  EXPECT_EQ(p.BlendBlt(0, 0, kHalf), 0);
  EXPECT_EQ(Get(Secondary(), 0, 0), background);
  EXPECT_NE(Get(Secondary(), 1, 0), background);
}

TEST_P(Blits, BlendNeverLeavesEitherSurface) {
  if (GetParam() == 8) GTEST_SKIP() << "blends draw nothing on 8 bits";
  CPlane& p = Pattern(0, 16, 16);
  // The source counts in full and the destination not at all, so results can be compared with
  // exact pattern colours.
  const BlendWeights copy{{256, 256, 256, 0, 0, 0}};
  // A source rectangle from (-5, -5): only the part inside the plane is drawn.
  EXPECT_EQ(p.BlendBltRect(100, 100, {-5, -5, 11, 11}, copy), 0);
  // The rectangle's corner (-5, -5) belongs at (100, 100), so plane pixel (0, 0) lands at (105,
  // 105). Of its 16 columns and rows, 0 to 10 exist, which gives 11 x 11.
  EXPECT_EQ(Get(Secondary(), 104, 104), background);
  EXPECT_EQ(Get(Secondary(), 105, 105), Color(0, 0));
  EXPECT_EQ(Drawn(), 11 * 11);
  display->ClearSecondary();
  // A clip reaching past the secondary: drawing stops at its edge.
  EXPECT_EQ(p.ClipBlendBlt(630, 470, copy, {0, 0, 4000, 4000}), 0);
  // 640 - 630 and 480 - 470 both leave 10. Unlike ClipBltFast, the blend accepts a clip that is
  // too large.
  EXPECT_EQ(Drawn(), 10 * 10);
  EXPECT_EQ(Get(Secondary(), 639, 479), Color(9, 9));
}

TEST_P(Blits, ScaledBlendSourcePositions) {
  if (GetParam() == 8) GTEST_SKIP() << "blends draw nothing on 8 bits";
  CPlane& p = Pattern(0, 8, 8);
  const BlendWeights copy{{256, 256, 256, 0, 0, 0}};
  EXPECT_EQ(p.BlendBltR(5, 5, copy, 2.0, 2.0), 0);
  // Columns: 0 - 5 / 2 + dx / 2 (absolute positions); rows: (dy - 5) / 2.
  EXPECT_EQ(Get(Secondary(), 5, 5), Color(0, 0));
  // Both halves are cut to whole numbers before they are subtracted: column 5 reads 2 - 2 = 0 and
  // column 6 reads 3 - 2 = 1. Plane column 0 is thus drawn once, while row 0 is drawn twice, at 5
  // and 6.
  EXPECT_EQ(Get(Secondary(), 6, 5), Color(1, 0));
  EXPECT_EQ(Get(Secondary(), 7, 5), Color(1, 0));
  EXPECT_EQ(Get(Secondary(), 8, 5), Color(2, 0));
  EXPECT_EQ(Get(Secondary(), 5, 6), Color(0, 0));
  EXPECT_EQ(Get(Secondary(), 5, 7), Color(0, 1));
  // The last destination column (20) would read column 8: left out.
  EXPECT_EQ(Get(Secondary(), 20, 5), background);
  EXPECT_EQ(Get(Secondary(), 19, 20), Color(7, 7));
}

TEST_P(Blits, ScaledBlendWithNegativeScaleDrawsNothing) {
  CPlane& p = Pattern(0, 8, 8);
  // Negative and zero scales both count as success for the blends, so callers cannot tell from the
  // result that nothing was drawn.
  EXPECT_EQ(p.BlendBltR(100, 100, kHalf, -1.0, 1.0), 0);
  EXPECT_EQ(p.BlendBltR(100, 100, kHalf, 0.0, 1.0), 0);
  EXPECT_EQ(Drawn(), 0);
}

TEST_P(Blits, LostSecondaryRefusesBlends) {
  if (GetParam() == 8) GTEST_SKIP() << "blends draw nothing on 8 bits";
  CPlane& p = Pattern(0, 8, 8);
  display->Device()->LoseAll();
  // The code tells which surface could not be used: 2 while the secondary is lost, and 3 once only
  // the secondary has been restored and the plane's own surface is still lost.
  EXPECT_EQ(p.BlendBlt(0, 0, kHalf), 2);
  EXPECT_TRUE(WasLogged("CPlane::BlendBltでSurfaceのLockに失敗"));
  Secondary().Restore();
  EXPECT_EQ(p.BlendBlt(0, 0, kHalf), 3);
  EXPECT_NE(p.Blt(0, 0), 0);
}

// Tests that need real blending skip the depth of 8, or expect an untouched screen there.
INSTANTIATE_TEST_SUITE_P(Depths, Blits, ::testing::Values(8, 16, 24, 32));

}  // namespace
}  // namespace tv::testing
