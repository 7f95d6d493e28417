// qoruSprite in process, where the engine gives it no record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics/bmp_writer.h"
#include "graphics/plane.h"
#include "graphics/plane_pool.h"
#include "graphics/surface.h"
#include "tests/plugins/plugin_fixture.h"

namespace tv::test {
namespace {

class SpritePlugin : public PluginTest {
 protected:
  SpritePlugin() { SetInstalledPluginFolders({TV_PLAYER_DIR}); }
};

TEST_F(SpritePlugin, WithoutARecordSpritesKeepTheirStateAndDrawNothing) {
  StartDisplay();
  const std::string body = R"(import "qoruSprite"
void main()
{
  LoadBitmap("white.bmp", 0, 0);
  SetColorKeyRGB(0, 1, 2, 3);
  SetSprite(0, 0);
  SpriteMove(0, 0, 0);
  SpriteBlt(0);
  SpriteDraw(0, 1023);
  SetSpriteAnimation(1, 0, -1);
  SpriteBlt(1);
  gameflag[0] = SetSpriteAniPat(1, 0);
  gameflag[1] = SetSpriteAniPat(2, 0);
  gameflag[2] = 1;
}
)";
  auto corner = [&] {
    PixelView v = Display().Secondary()->View();
    uint32_t p = 0;
    std::memcpy(&p, v.At(0, 0), static_cast<size_t>(v.format.BytesPerPixel()));
    return p;
  };
  // A white plane over the black secondary: a drawing would show.
  folder.Write("white.bmp", EncodeBmp24(8, 8, [](uint32_t, uint32_t) { return 0xFFFFFFu; }));
  Script("script/gameinit.c", body);
  ASSERT_EQ(RunInitializationScript(), 0) << folder.Read("CompileError.txt");
  EXPECT_EQ(Flag(0), 0) << "an (empty) pattern was set";
  EXPECT_EQ(Flag(1), 1);
  EXPECT_EQ(Flag(2), 1);
  EXPECT_EQ(corner(), 0u);
  // The same with the record draws.
  Script("script/gamestart.c", body);
  ASSERT_EQ(RunGame(), 0);
  EXPECT_NE(corner(), 0u);
}

}  // namespace
}  // namespace tv::test
