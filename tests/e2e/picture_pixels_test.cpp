// Pictures in every decoder format and through a picture plug-in, loaded by
// games on screens of 16, 24 and 32 bits and compared pixel for pixel with
// the same picture loaded as a BMP; broken pictures give their result and
// message.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/e2e/pixel_game.h"
#include "tests/graphics/picture_files.h"
#include "tests/graphics/test_picture_plugin.h"

namespace tv::test {
namespace {

constexpr int kW = 60, kH = 30, kPw = 8, kPh = 6;

// A smooth picture (lossy JPEG stays close) whose pixels all differ.
uint32_t Gradient(int x, int y) { return uint32_t(20 + 28 * x) << 16 | uint32_t(200 - 30 * y) << 8 | uint32_t(90 + 9 * x + 15 * y); }
uint32_t Opaque(int x, int y) { return 0xFF000000u | Gradient(x, y); }

std::string FileBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int Distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift : {0, 8, 16}) d = std::max(d, std::abs(int(a >> shift & 255) - int(b >> shift & 255)));
  return d;
}

class PicturePixels : public ::testing::TestWithParam<Screen> {
 protected:
  GameFolder game{"pictures"};
};

// Plane 0 is the BMP; the others are drawn in a row below it, 10 pixels apart.
TEST_P(PicturePixels, EveryFormatShowsThePixelsOfTheSameBmp) {
  std::vector<std::string> names;
  for (const std::string& format : testing::PictureFormats()) {
    names.push_back("pic." + format);
    game.Write(names.back(), testing::PictureFile(format, kPw, kPh, Opaque));
  }
  names.push_back("pic.xyz");
  game.Write("pic.xyz", testing::XyzFile(kPw, kPh, kHonest, Gradient));
  game.Write("spi/ifxyz.spi", FileBytes(TV_TEST_PICTURE_PLUGIN));
  game.Write("ref.bmp", Picture(kPw, kPh, Gradient));

  std::string body = "\tgameflag[0] = LoadBitmap(\"ref.bmp\", 0, 0);\n\tBltFast(0, 1, 1);\n";
  for (size_t i = 0; i < names.size(); ++i) {
    int plane = int(i) + 1;
    int x = 1 + int(i % 5) * 10, y = 10 + int(i / 5) * 10;
    body += "\tgameflag[" + std::to_string(plane) + "] = LoadBitmap(\"" + names[i] + "\", " + std::to_string(plane) +
            ", 0);\n\tBltFast(" + std::to_string(plane) + ", " + std::to_string(x) + ", " + std::to_string(y) + ");\n";
  }
  SnapshotRun r = RunSnapshotGame(game, GetParam(), kW, kH, "", "\tSetFillColorRGB(0, 0, 0);\n\tClearSecondary();\n" + body);
  ASSERT_EQ(r.flags.size(), 1024u) << r.run.output;
  ASSERT_TRUE(r.shot) << r.run.output;
  EXPECT_EQ(r.flags[0], 0);
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(r.flags[i + 1], 0);
    int ox = 1 + int(i % 5) * 10, oy = 10 + int(i / 5) * 10;
    int tolerance = names[i] == "pic.jpg" ? 32 : 0;  // chroma is sampled at half size
    int worst = 0;
    for (int y = 0; y < kPh; ++y)
      for (int x = 0; x < kPw; ++x) worst = std::max(worst, Distance(r.shot->At(ox + x, oy + y), r.shot->At(1 + x, 1 + y)));
    EXPECT_LE(worst, tolerance);
  }
}

TEST_P(PicturePixels, BrokenPicturesGiveTwoAndTheMessage) {
  std::string png = testing::PictureFile("png", kPw, kPh, Opaque);
  game.Write("cut.png", png.substr(0, png.size() / 2));
  game.Write("cut.xyz", testing::XyzFile(kPw, kPh, kHonest, Gradient, 1500));
  game.Write("spi/ifxyz.spi", FileBytes(TV_TEST_PICTURE_PLUGIN));
  game.Write("lie.xyz", testing::XyzFile(kPw, kPh, kDepth7, Gradient));
  // With the error log written to its file.
  std::string init = InitScript(GetParam(), kW, kH);
  init.insert(init.find('{') + 1, "\n\tSetDebugMode(1);");
  game.WriteScript("script/gameinit.c", init);
  game.WriteScript("script/gamestart.c", R"(void main()
{
	gameflag[0] = LoadBitmap("cut.png", 0, 0);
	gameflag[1] = LoadBitmap("cut.xyz", 1, 0);
	gameflag[2] = LoadBitmap("lie.xyz", 2, 0);
	SaveGameFlag("flags.dat");
}
)");
  PlayerRun run = RunPlayer(game);
  std::vector<int32_t> flags = game.ReadFlags("flags.dat");
  ASSERT_EQ(flags.size(), 1024u) << run.output;
  EXPECT_EQ(flags[0], 2);
  EXPECT_EQ(flags[1], 2);
  EXPECT_EQ(flags[2], 1);  // a plug-in whose blocks lie fails the drawing
  std::vector<std::string> log = game.ReadTextLines("ErrorLog.txt");
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& l) { return l.find("CPlane::LoadPlaneでBitmap以外のファイルを読んだ") != std::string::npos; }),
            2)
      << run.output;
}

INSTANTIATE_TEST_SUITE_P(Screens, PicturePixels, ::testing::ValuesIn(DirectColourScreens()),
                         [](const ::testing::TestParamInfo<Screen>& i) { return i.param.Name(); });

}  // namespace
}  // namespace tv::test
