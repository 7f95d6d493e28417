// qoruSprite in the real player: every drawing path, offsets, animation
// patterns, drawing order and copies, read back from backup-plane
// snapshots; and what a script gets wrong draws nothing.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/pixel_game.h"

namespace tv::test {
namespace {

constexpr int kW = 64, kH = 24;
constexpr uint32_t kFill = 0x102040;
constexpr uint32_t kMagenta = 0xFF00FF;
constexpr uint32_t kA = 0xE02020, kB = 0x20E020, kC = 0x2020E0;

// 8 x 4 of 2 x 2 blocks, magenta (the key) at the top left: whole-factor
// scales give the same picture whatever pixels the stretch picks.
uint32_t Blocks(int x, int y) {
  int bx = x / 2, by = y / 2;
  if (bx == 0 && by == 0) return kMagenta;
  return uint32_t(60 * bx) << 16 | uint32_t(100 + 100 * by) << 8 | uint32_t(30 + 50 * bx);
}

// 4 x 1: the key, then A, B, C.
uint32_t Abc(int x, int) {
  const uint32_t c[4] = {kMagenta, kA, kB, kC};
  return c[x];
}

class SpritePixels : public ::testing::TestWithParam<Screen> {
 protected:
  int Depth() const { return GetParam().depth; }
  SnapshotRun Run(std::string_view body) {
    game.Write("blocks.bmp", Picture(8, 4, Blocks));
    game.Write("abc.bmp", Picture(4, 1, Abc));
    std::string full = "\tSetFillColorRGB(16, 32, 64);\n\tClearSecondary();\n";
    full += body;
    return RunSnapshotGame(game, GetParam(), kW, kH, "import \"qoruSprite\"\n", full);
  }
  // Source (sx, sy, w, h) of a picture at (x, y), scaled by whole factors.
  void Copy(Canvas& c, int x, int y, uint32_t (*pic)(int, int), int sx, int sy, int w, int h, bool keyed, int fx = 1,
            int fy = 1) {
    const uint32_t key = RawOf(Depth(), pic(0, 0));
    for (int j = 0; j < h * fy; ++j) {
      for (int i = 0; i < w * fx; ++i) {
        const uint32_t colour = pic(sx + i / fx, sy + j / fy);
        if (!keyed || RawOf(Depth(), colour) != key) c.Paint(x + i, y + j, colour);
      }
    }
  }
  GameFolder game{"sprites"};
};

TEST_P(SpritePixels, EveryDrawingPathGoesThroughItsPlaneOperation) {
  SnapshotRun r = Run(R"(
	LoadBitmap("blocks.bmp", 0, 0);
	SpriteBlt(5);
	SetSprite(1, 0); SpriteMove(1, 2, 2); SpriteBlt(1);
	SetSprite(2, 0); SpriteMove(2, 12, 2); SpriteEnableColorKey(2, 0); SpriteBlt(2);
	SetSpriteRect(3, 0, 2, 0, 4, 2); SpriteMove(3, 22, 2); SpriteBlt(3);
	SetSpriteRect(4, 0, 0, 0, 4, 2); SpriteEnableColorKey(4, 0); SpriteMove(4, 28, 2); SpriteBlt(4);
	SetSprite(10, 0); SetSpriteRate(10, 65536, 65536); SpriteMove(10, 40, 2); SpriteBlt(10);
	SetSprite(11, 0); SetSpriteOffset(11, 1, 1); SpriteBltXY(11, 50, 1);
	SetSprite(6, 0); SetSpriteRate(6, 131072, 65536); SpriteMove(6, 2, 8); SpriteBlt(6);
	SetSprite(7, 0); SetSpriteRate(7, 65536, 131072); SpriteEnableColorKey(7, 0); SpriteMove(7, 20, 8); SpriteBlt(7);
	SetSpriteRect(8, 0, 2, 2, 4, 2); SetSpriteRate(8, 131072, 131072); SpriteMove(8, 30, 8); SpriteBlt(8);
	SetSpriteRect(9, 0, 0, 0, 4, 2); SetSpriteRate(9, 131072, 65536); SpriteEnableColorKey(9, 0); SpriteMove(9, 40, 8); SpriteBlt(9);
	SpriteBltOffset(1, 0, 12);
	SetSpriteRect(14, 0, 0, 0, 2, 2); SetSpriteRate(14, 131072, 131072); SetSprite(14, 0);
	SpriteEnableColorKey(14, 0); SpriteMove(14, 56, 14); SpriteBlt(14);
	SetSprite(12, 0); SpriteMove(12, 0, 0); SpriteVisible(12, 0); SpriteBlt(12);
	SetSprite(13, 999); SpriteMove(13, 0, 0); SpriteBlt(13);
	SetSprite(5000, 0); SpriteMove(5000, 0, 0); SpriteBlt(5000); SpriteBlt(-1);
)");
  Canvas c(Depth(), kW, kH, kFill);
  Copy(c, 2, 2, Blocks, 0, 0, 8, 4, true);    // Blt
  Copy(c, 12, 2, Blocks, 0, 0, 8, 4, false);  // BltFast
  Copy(c, 22, 2, Blocks, 2, 0, 4, 2, true);   // BltRect
  Copy(c, 28, 2, Blocks, 0, 0, 4, 2, false);  // BltFastRect
  Copy(c, 40, 2, Blocks, 0, 0, 8, 4, true);   // a rate of 1.0 is the unscaled path
  Copy(c, 51, 2, Blocks, 0, 0, 8, 4, true);   // the sprite's offset
  Copy(c, 2, 8, Blocks, 0, 0, 8, 4, true, 2, 1);    // BltR
  Copy(c, 20, 8, Blocks, 0, 0, 8, 4, false, 1, 2);  // BltFastR
  Copy(c, 30, 8, Blocks, 2, 2, 4, 2, true, 2, 2);   // BltRectR
  Copy(c, 40, 8, Blocks, 0, 0, 4, 2, false, 2, 1);  // BltFastRectR
  Copy(c, 2, 14, Blocks, 0, 0, 8, 4, true);   // SpriteBltOffset
  Copy(c, 56, 14, Blocks, 0, 0, 8, 4, false);  // SetSprite: whole plane, rates 1.0 again
  EXPECT_PICTURE(c, r.shot, r.run.output);
}

TEST_P(SpritePixels, PatternsOrderAndCopies) {
  SnapshotRun r = Run(R"(
	LoadBitmap("abc.bmp", 0, 0);
	SetSpriteRect(21, 0, 1, 0, 1, 1);
	SetSpriteRect(22, 0, 2, 0, 1, 1); SetSpriteOffset(22, 0, 1);
	SetSpriteRect(23, 0, 3, 0, 1, 1);
	SetSpriteAnimation(10, 21, 22, 23, -1); SetSpriteOffset(10, 1, 0);
	SpriteMove(10, 2, 2); SpriteBlt(10);
	SpriteMove(10, 4, 2); SpriteBlt(10);
	SpriteMove(10, 6, 2); SpriteBlt(10);
	SpriteMove(10, 8, 2); SpriteBlt(10);
	SpriteVisible(10, 0); SpriteBlt(10); SpriteVisible(10, 1);
	SpriteMove(10, 10, 2); SpriteBlt(10);
	SetSpriteAnimation2(11, 21, 3, 22, 1, -1);
	SpriteBltXY(11, 2, 6); SpriteBltXY(11, 4, 6); SpriteBltXY(11, 6, 6); SpriteBltXY(11, 8, 6);
	gameflag[0] = SetSpriteAniPat(11, 3);
	SpriteBltXY(11, 10, 6);
	gameflag[1] = SetSpriteAniPat(21, 0);
	gameflag[2] = SetSpriteAniPat(5000, 0);
	SetSpriteAniPat(11, 99); SpriteBltXY(11, 12, 6);
	SetSpriteRect(30, 0, 1, 0, 1, 1); SetSpriteRect(31, 0, 2, 0, 1, 1); SetSpriteRect(32, 0, 3, 0, 1, 1);
	SpriteMove(30, 2, 10); SpriteMove(31, 2, 10); SpriteMove(32, 2, 10);
	SpriteDraw(30, 32);
	SpriteDrawOffset(30, 32, 2, 0);
	SpriteMove(31, 6, 10); SpriteDraw(31, 31);
	SpriteCopy(40, 23); SpriteMove(40, 8, 10); SpriteBlt(40);
	SpriteCopy(41, 10); SpriteBltXY(41, 10, 10); SpriteBltXY(41, 14, 10); SpriteBltXY(10, 12, 10);
	SetSpriteAnimation(42, -1); SpriteBltXY(42, 16, 10);
	SetSpriteAnimation(43, 43, -1); SpriteBltXY(43, 18, 10);
	SetSpriteAnimation(44, 45, -1); SetSpriteAnimation(45, 44, -1); SpriteBltXY(44, 18, 12);
	SetSpriteAnimation(46, 21, 2000, -5, -1);
	SpriteBltXY(46, 20, 10); SpriteBltXY(46, 22, 10); SpriteBltXY(46, 24, 10); SpriteBltXY(46, 26, 10);
	SpriteDraw(1020, 5000);
)");
  Canvas c(Depth(), kW, kH, kFill);
  // 10: 21, 22, 23, 21, (invisible: no step), 22 at its position plus its offset (1, 0).
  c.Paint(3, 2, kA), c.Paint(5, 3, kB), c.Paint(7, 2, kC), c.Paint(9, 2, kA), c.Paint(11, 3, kB);
  // 11: 21 three times, 22; frame 3 is 22 again; a frame past the end starts at 0.
  c.Paint(2, 6, kA), c.Paint(4, 6, kA), c.Paint(6, 6, kA), c.Paint(8, 7, kB), c.Paint(10, 7, kB), c.Paint(12, 6, kA);
  // SpriteDraw from the last down: the lowest number ends on top.
  c.Paint(2, 10, kA), c.Paint(4, 10, kA), c.Paint(6, 10, kB);
  // A copy of a plain sprite; a copy of an animated one takes its pattern and frame (2, 23) and steps on its own.
  c.Paint(8, 10, kC), c.Paint(11, 10, kC), c.Paint(15, 10, kA), c.Paint(13, 10, kC);
  // Numbers that name no sprite in a pattern draw nothing, and the pattern goes on.
  c.Paint(20, 10, kA), c.Paint(26, 10, kA);
  EXPECT_PICTURE(c, r.shot, r.run.output);
  ASSERT_EQ(r.flags.size(), 1024u) << r.run.output;
  EXPECT_EQ(r.flags[0], 0);
  EXPECT_EQ(r.flags[1], 1) << "no pattern";
  EXPECT_EQ(r.flags[2], 1) << "no such sprite";
}

INSTANTIATE_TEST_SUITE_P(Screens, SpritePixels, ::testing::Values(Screen{32, true}, Screen{16, false}),
                         [](const auto& info) { return info.param.Name(); });

}  // namespace
}  // namespace tv::test
