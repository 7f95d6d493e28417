// The finished frame: the brightness pass of direct-colour screens, the
// palette of 8-bit screens, and the backup plane's snapshots.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/pixel_game.h"
#include "tests/graphics/bmp_builder.h"

namespace tv::test {
namespace {

// An odd width leaves a remainder after the pixel loops' wide steps.
constexpr int kW = 45, kH = 30;
constexpr uint32_t kFill = 0x102040;

uint32_t Ground(int x, int y) { return uint32_t(5 * x) << 16 | uint32_t(255 - 7 * y) << 8 | uint32_t(90 + 3 * x + 2 * y); }
uint32_t Small(int x, int y) { return (x + y) % 2 ? 0xFFFFFF : 0xC03010; }
// Colours that 16 bits cannot hold.
uint32_t Fine(int x, int y) { return uint32_t(101 + x) << 16 | uint32_t(53 + 3 * y) << 8 | uint32_t(7 + x + y); }

class ScreenPixels : public ::testing::TestWithParam<Screen> {
 protected:
  int Depth() const { return GetParam().depth; }
  GameFolder game{"screens"};
};

TEST_P(ScreenPixels, BrightnessScalesEveryChannelOfTheFinishedFrameAndWrapsAbove256) {
  game.Write("ground.bmp", Picture(kW, kH, Ground));
  SnapshotRun r = RunSnapshotGame(game, GetParam(), kW, kH, "", R"(
	LoadBitmap("ground.bmp", 0, 0);
	BltFast(0, 0, 0);
	SetBrightness(128);
	SnapToBackupPlane();
	halt;
	SaveBackupPlane("dark.bmp");
	BltFast(0, 0, 0);
	SetBrightness(320);
)");
  std::optional<BmpImage> dark = ParseBmp24(game.Read("dark.bmp").value_or(""));
  Canvas half(Depth(), kW, kH, 0), over(Depth(), kW, kH, 0);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      half.SetRaw(x, y, DarkenRaw(Depth(), RawOf(Depth(), Ground(x, y)), 128));
      over.SetRaw(x, y, DarkenRaw(Depth(), RawOf(Depth(), Ground(x, y)), 320));
    }
  }
  EXPECT_PICTURE(half, dark, r.run.output);
  EXPECT_PICTURE(over, r.shot, r.run.output);
}

// A snapshot takes the finished frame and clears the secondary; the backup
// plane keeps it until the next snapshot, and gives it back.
TEST_P(ScreenPixels, TheBackupPlaneKeepsItsSnapshotAndGivesItBack) {
  game.Write("ground.bmp", Picture(kW, kH, Ground));
  game.Write("small.bmp", Picture(4, 4, Small));
  game.WriteScript("script/gameinit.c", InitScript(GetParam(), kW, kH));
  game.WriteScript("script/gamestart.c", R"(void main()
{
	SetFillColorRGB(16, 32, 64);
	LoadBitmap("ground.bmp", 0, 0);
	LoadBitmap("small.bmp", 1, 0);
	BltFast(0, 0, 0);
	gameflag[0] = BltFromBackupPlane();
	EnableBackupPlane();
	SnapToBackupPlane();
	halt;
	SaveBackupPlane("cleared.bmp");
	BltFast(0, 0, 0);
	SnapToBackupPlane();
	halt;
	EnableBackupPlane();
	SaveBackupPlane("kept.bmp");
	SnapToBackupPlane();
	halt;
	SaveBackupPlane("after.bmp");
	BltFast(0, 0, 0);
	SnapToBackupPlane();
	halt;
	gameflag[1] = BltFromBackupPlane();
	Blt(1, 10, 10);
	SnapToBackupPlane();
	halt;
	SaveBackupPlane("restored.bmp");
	DisableBackupPlane();
	gameflag[2] = SaveBackupPlane("none.bmp");
	BltFast(0, 0, 0);
	gameflag[3] = BltFromBackupPlane();
	EnableBackupPlane();
	SnapToBackupPlane();
	halt;
	SaveBackupPlane("end.bmp");
	SaveGameFlag("flags.dat");
}
)");
  PlayerRun run = RunPlayer(game);
  std::vector<int32_t> flags = game.ReadFlags("flags.dat");
  ASSERT_EQ(flags.size(), 1024u) << run.output;
  EXPECT_EQ(flags[0], 1);  // no backup plane: the secondary is cleared instead
  EXPECT_EQ(flags[1], 0);
  EXPECT_NE(flags[2], 0);
  EXPECT_FALSE(game.Exists("none.bmp"));
  EXPECT_EQ(flags[3], 1);

  Canvas fill(Depth(), kW, kH, kFill), ground(Depth(), kW, kH, 0);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) ground.Paint(x, y, Ground(x, y));
  }
  Canvas restored = ground;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      if (Small(x, y) != Small(0, 0)) restored.Paint(10 + x, 10 + y, Small(x, y));
    }
  }
  auto shot = [&](const char* name) { return ParseBmp24(game.Read(name).value_or("")); };
  EXPECT_PICTURE(fill, shot("cleared.bmp"), "cleared: " + run.output);
  EXPECT_PICTURE(ground, shot("kept.bmp"), "kept: " + run.output);  // a second enable keeps the first
  EXPECT_PICTURE(fill, shot("after.bmp"), "after: " + run.output);    // the snapshot cleared the secondary
  EXPECT_PICTURE(restored, shot("restored.bmp"), "restored: " + run.output);
  EXPECT_PICTURE(fill, shot("end.bmp"), "end: " + run.output);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenPixels, ::testing::ValuesIn(DirectColourScreens()),
                         [](const auto& info) { return info.param.Name(); });

// Planes loaded from files come back after the display was rebuilt, read
// anew in the new format with their keys; created planes do not.
TEST(DisplayChange, PicturesAreReadAgainInTheNewFormatAndCreatedPlanesAreGone) {
  GameFolder game("display-change");
  game.Write("fine.bmp", Picture(6, 6, Fine));
  SnapshotRun r = RunSnapshotGame(game, {16, false}, kW, kH, "", R"(
	SetFillColorRGB(16, 32, 64);
	ClearSecondary();
	LoadBitmap("fine.bmp", 0, 0);
	SetColorKeyRGB(0, 104, 62, 13);
	CreateSurface(1, 4, 4);
	gameflag[0] = GetBpp();
	gameflag[1] = ChangeDisplayMode(1);
	gameflag[2] = GetBpp();
	gameflag[3] = BltFromBackupPlane();
	gameflag[4] = Blt(1, 0, 0);
	gameflag[5] = Blt(0, 2, 2);
	DisableBackupPlane();
	EnableBackupPlane();
)");
  ASSERT_EQ(r.flags.size(), 1024u) << r.run.output;
  EXPECT_EQ(r.flags[0], 16);
  EXPECT_EQ(r.flags[1], 0);
  EXPECT_EQ(r.flags[2], 32);
  EXPECT_EQ(r.flags[3], 1);   // the backup plane lost its surface: the secondary is cleared
  EXPECT_EQ(r.flags[4], -1);  // so did the created plane
  EXPECT_EQ(r.flags[5], 0);
  Canvas c(32, kW, kH, kFill);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      if (Fine(x, y) != Fine(3, 3)) c.Paint(2 + x, 2 + y, Fine(x, y));
    }
  }
  EXPECT_PICTURE(c, r.shot, r.run.output);
}

// 8-bit screens: pixels are palette indices. A picture loaded with its
// palette takes entries 10 and up; realized, the screen shows its colours,
// and brightness scales the palette instead of the pixels.
constexpr int kColours = 236;
// No colour here is one of the system's first ten, so colour k matches entry 10 + k.
uint32_t TableColour(int k) { return uint32_t(k) << 16 | uint32_t(255 - k) << 8 | uint32_t(7 * k % 256); }
int IndexAt(int x, int y) { return (13 * x + 29 * y) % kColours; }
// A palette entry at brightness 128.
uint32_t Darker(uint32_t c) { return (c >> 16) * 128 >> 8 << 16 | (c >> 8 & 255) * 128 >> 8 << 8 | (c & 255) * 128 >> 8; }

std::string IndexedPicture() {
  tv::testing::BmpSpec s;
  s.width = 16;
  s.height = 8;
  s.bits = 8;
  for (int k = 0; k < kColours; ++k) s.colors.push_back(TableColour(k));
  s.colorsUsed = kColours;
  s.pixels = tv::testing::PackRows(16, 8, 8, [](int x, int y) { return uint32_t(IndexAt(x, y)); });
  return Bytes(tv::testing::MakeBmp(s));
}

TEST(EightBitScreen, PicturesShowTheirPaletteAndBrightnessDarkensThePalette) {
  GameFolder game("palette");
  game.Write("indexed.bmp", IndexedPicture());
  game.Write("ground.bmp", Picture(kW, kH, Ground));
  SnapshotRun r = RunSnapshotGame(game, {8, false}, kW, kH, "", R"(
	gameflag[0] = LoadBitmap("indexed.bmp", 0, 1);
	LoadBitmap("indexed.bmp", 1, 1);
	RealizePalette(0);
	FlushPalette();
	SetFillColor(12);
	ClearSecondary();
	gameflag[1] = BltFast(0, 0, 0);
	gameflag[2] = Blt(0, 16, 0);
	gameflag[3] = BltR(0, 0, 8, 131072, -1);
	gameflag[4] = FlushBlt(1, 0, 0, 16, 8);
	BltFast(1, 32, 0);
	gameflag[5] = BlendBlt(0, 0, 0, 128, 128, 128, 128, 128, 128);
	gameflag[6] = BlendBltR(0, 0, 8, 256, 256, 256, 0, 0, 0, 65536, 65536);
	SnapToBackupPlane();
	halt;
	SaveBackupPlane("plain.bmp");
	SetBrightness(128);
	halt;
	ClearSecondary();
	BltFast(0, 0, 0);
)");
  ASSERT_EQ(r.flags.size(), 1024u) << r.run.output;
  for (int i = 0; i <= 6; ++i) EXPECT_EQ(r.flags[i], 0) << i;  // blends do nothing, and say 0

  // Colours are compared as they are: the canvas's depth only has to keep them.
  Canvas plain(32, kW, kH, TableColour(2));  // fill index 12
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      plain.Paint(x, y, TableColour(IndexAt(x, y)));
      if (IndexAt(x, y) != IndexAt(0, 0)) plain.Paint(16 + x, y, TableColour(IndexAt(x, y)));
      // Index 10 + k inverted is 245 - k: colour 235 - k of the same palette
      // (cut at the screen's right edge).
      if (32 + x < kW) plain.Paint(32 + x, y, TableColour(235 - IndexAt(x, y)));
    }
  }
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (IndexAt(x / 2, y / 2) != IndexAt(0, 0)) plain.Paint(x, 8 + y, TableColour(IndexAt(x / 2, y / 2)));
    }
  }
  std::optional<BmpImage> plainShot = ParseBmp24(game.Read("plain.bmp").value_or(""));
  EXPECT_PICTURE(plain, plainShot, r.run.output);

  Canvas dark(32, kW, kH, Darker(TableColour(2)));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) dark.Paint(x, y, Darker(TableColour(IndexAt(x, y))));
  }
  EXPECT_PICTURE(dark, r.shot, r.run.output);
}

}  // namespace
}  // namespace tv::test
