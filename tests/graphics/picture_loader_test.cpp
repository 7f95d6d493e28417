// Pictures in formats other than BMP: the decoder's formats with their
// alpha over black, palettized screens, refused and broken files, and
// picture plug-ins of a made-up format, honest and lying.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "graphics/picture_loader.h"
#include "graphics/surface_provider.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/graphics/picture_files.h"
#include "tests/graphics/test_picture_plugin.h"

namespace tv::testing {
namespace {

// Builds small pictures in memory, writes them to files, loads them into plane 0 and reads the
// pixels back to compare them with the function that painted them. The Pictures fixture installs
// the picture loader for the length of one test, and PluginPictures adds the spi folder that
// plug-ins are copied into. Start has to set up the screen before the first load, since its depth
// decides the raw values. One JPEG test goes around the planes and draws a decoded picture
// straight onto surfaces.
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// r + 256 g + 65536 b from 0xAARRGGBB.
uint32_t Rgb(uint32_t argb) { return MakeRgb(argb >> 16, argb >> 8, argb); }

// 5 x 3: a row of strong colours, a row of greys, a row of mixtures.
uint32_t Sample(int x, int y) {
  // The fifteen colours are distinct, so a pixel that lands in the wrong place cannot pass by
  // chance.
  static const uint32_t rows[3][5] = {{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF},
                                      {0x000000, 0x404040, 0x808080, 0xC0C0C0, 0xFFFFFF},
                                      {0x102030, 0xF0A050, 0x3070B0, 0x9030C0, 0x60E010}};
  // Opaque alpha matters here: "gif" would make a pixel with alpha 0 transparent, and "png" and
  // "webp" would keep it and blend the colour away.
  return 0xFF000000 | rows[y][x];
}

// Folds the coordinates back into the 5 x 3 table for larger pictures: (7, 7) reads (2, 1), which
// is 0x808080.
uint32_t Sample8(int x, int y) { return Sample(x % 5, y % 3); }

class Pictures : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    SetImageLoaderFinder(FindPictureLoader);
  }
  void TearDown() override {
    // The finder is set through a free function and not through an object of the fixture, so it
    // has to be taken out again or it would stay set after the test.
    SetImageLoaderFinder(nullptr);
    GraphicsTest::TearDown();
  }
  // The colour the plane shows at (x, y).
  uint32_t At(int x, int y) {
    // Raw pixels depend on the surface format, so the context turns them into r + 256 g + 65536 b,
    // the form that Rgb returns.
    DeviceContext dc(Plane(0).GetSurface(), nullptr);
    return dc.ColorOf(Get(*Plane(0).GetSurface(), x, y));
  }
  std::string Write(const std::string& name, const std::string& bytes) { return WriteFile(name, Bytes(bytes)); }
};

TEST_F(Pictures, AlphaIsBlendedOverBlackAndTheKeyThenApplies) {
  Start(32);
  // Transparent at (0, 0), so the default key (from that pixel) is black.
  auto pixel = [](int x, int y) -> uint32_t {
    // White under alpha 0: a loader that ignored alpha would show 0xFFFFFF here where blending
    // over black gives 0.
    if (x == 0) return 0x00FFFFFF;
    return x == 1 ? 0xFF20C040 : 0x80FF8040;
  };
  for (const char* format : {"png", "webp"}) {
    SCOPED_TRACE(format);
    ASSERT_EQ(Plane(0).LoadBitmap(Write(std::string("a.") + format, PictureFile(format, 3, 2, pixel)), false), 0);
    EXPECT_EQ(At(0, 0), 0u);
    EXPECT_EQ(At(1, 1), Rgb(0x20C040));
    // Raw values as painting gives them (no stray top byte), so keys match.
    EXPECT_EQ(Get(*Plane(0).GetSurface(), 1, 1), ColorMatch(Plane(0).GetSurface().get(), Rgb(0x20C040)));
    uint32_t half = At(2, 0);
    // Alpha 0x80 over black scales each channel by 128/255: 0xFF gives 0x80, 0x80 gives about 0x40
    // and 0x40 about 0x20. The tolerance of 1 leaves room for rounding.
    EXPECT_NEAR(RgbRed(half), 0x80, 1);
    EXPECT_NEAR(RgbGreen(half), 0x40, 1);
    EXPECT_NEAR(RgbBlue(half), 0x20, 1);
    EXPECT_EQ(Plane(0).GetSurface()->ColorKey(), 0u);
  }
  // A GIF's transparent index leaves black too.
  auto gifPixel = [](int x, int y) -> uint32_t { return x == 1 && y == 0 ? 0 : 0xFF3366CC; };
  ASSERT_EQ(Plane(0).LoadBitmap(Write("t.gif", PictureFile("gif", 2, 2, gifPixel)), false), 0);
  EXPECT_EQ(At(1, 0), 0u);
  EXPECT_EQ(At(0, 1), Rgb(0x3366CC));
  // Here the transparent pixel is (1, 0) and not the corner, so the default key is the raw value
  // of 0x3366CC and not black.
  EXPECT_EQ(Plane(0).GetSurface()->ColorKey(), DDGetPixel(Plane(0).GetSurface().get(), 0, 0));
}

TEST_F(Pictures, PalettizedScreensTakeThePaletteColourPaintingWouldGive) {
  Start(8, true);
  ASSERT_EQ(Plane(0).LoadBitmap(Write("s.png", PictureFile("png", 5, 3, Sample)), false), 0);
  DeviceContext* dc = nullptr;
  ASSERT_EQ(Plane(0).BeginPaint(&dc), 0);
  // Both sides are palette indices: the one loading stored and the one the plane's own context
  // picks for the same colour. The context is only to be had between BeginPaint and EndPaint.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(Get(*Plane(0).GetSurface(), x, y), dc->Match(Rgb(Sample(x, y)))) << x << "," << y;
  Plane(0).EndPaint();
}

// JPEG is decoded straight into the surface; rows and columns outside it
// are left out wherever the picture is put.
TEST_F(Pictures, JpegDrawnAnywhereMatchesTheWholePicture) {
  // At 19 x 13 the largest red is 18 * 13 = 234 and the largest green 12 * 19 = 228, so neither
  // runs over into the next channel. Neither side is a multiple of 8, so the last JPEG blocks are
  // only partly used.
  std::string file = PictureFile("jpg", 19, 13, [](int x, int y) { return 0xFF000000u | uint32_t(x * 13) << 16 | uint32_t(y * 19) << 8 | 77; });
  auto picture = DecodedPicture::Decode(reinterpret_cast<const uint8_t*>(file.data()), uint32_t(file.size()), "jpg");
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(picture->Width() * 100 + picture->Height(), 1913);
  SurfaceProvider provider;
  for (int depth : {16, 24, 32}) {
    SCOPED_TRACE(depth);
    PixelFormat format = PixelFormat::ForDepth(depth);
    SurfacePtr whole = provider.Create(19, 13, format, MemoryKind::kSystem);
    DeviceContext wholeDc(whole, nullptr);
    // The complete drawing is the reference, not the source colours, so what JPEG loses in
    // compression does not matter.
    ASSERT_EQ(picture->Draw(wholeDc, 0, 0), 0);
    // On a 12 x 10 surface, (-3, 2) cuts the picture on the left, right and bottom, (4, -5) on the
    // top and right, (9, 9) leaves a corner of 3 x 1, and (-30, 0) leaves nothing, which must
    // still return 0.
    for (auto [x, y] : {std::pair{-3, 2}, {4, -5}, {9, 9}, {-30, 0}}) {
      SurfacePtr part = provider.Create(12, 10, format, MemoryKind::kSystem);
      DeviceContext dc(part, nullptr);
      ASSERT_EQ(picture->Draw(dc, x, y), 0);
      for (int py = 0; py < 10; ++py)
        for (int px = 0; px < 12; ++px) {
          // For (9, 9), surface pixel (9, 9) is picture pixel (0, 0), while (8, 9) lies outside
          // and must still hold the 0 of a new surface.
          bool inside = px - x >= 0 && px - x < 19 && py - y >= 0 && py - y < 13;
          ASSERT_EQ(Get(*part, px, py), inside ? Get(*whole, px - x, py - y) : 0u) << x << "," << y << ": " << px << "," << py;
        }
    }
  }
}

TEST_F(Pictures, JpegOnAPalettizedScreen) {
  Start(8, true);
  auto red = [](int, int) { return 0xFFFF0000u; };
  ASSERT_EQ(Plane(0).LoadBitmap(Write("r.jpg", PictureFile("jpg", 16, 16, red)), false), 0);
  DeviceContext* dc = nullptr;
  ASSERT_EQ(Plane(0).BeginPaint(&dc), 0);
  EXPECT_EQ(Get(*Plane(0).GetSurface(), 7, 9), dc->Match(Rgb(0xFF0000)));
  Plane(0).EndPaint();
}

TEST_F(Pictures, InterlacedGifRowsComeBackInOrder) {
  Start(32);
  // Eleven rows put something into each of GIF's four passes: the file stores rows 0, 8, then 4,
  // then 2, 6, 10, then 1, 3, 5, 7, 9. Red grows by 20 per row, so a row put in the wrong place
  // shows.
  auto pixel = [](int x, int y) { return 0xFF000000u | uint32_t(y * 20) << 16 | uint32_t(x * 60); };
  ASSERT_EQ(Plane(0).LoadBitmap(Write("i.gif", PictureFile("interlaced gif", 3, 11, pixel)), false), 0);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 3; ++x) ASSERT_EQ(At(x, y), Rgb(pixel(x, y))) << x << "," << y;
}

TEST_F(Pictures, TheDecoderKnowsTgaOnlyByItsExtension) {
  Start(32);
  std::string tga = PictureFile("tga", 5, 3, Sample);
  ASSERT_EQ(Plane(0).LoadBitmap(Write("p.tga", tga), false), 0);
  EXPECT_EQ(At(4, 2), Rgb(Sample(4, 2)));
  // TGA has no signature at its start, so the same bytes under another extension are not
  // recognised.
  EXPECT_EQ(Plane(0).LoadBitmap(Write("p.dat", tga), false), 2);
}

TEST_F(Pictures, BrokenPicturesAreRefusedWithTheMessage) {
  Start(32);
  std::string png = PictureFile("png", 40, 30, [](int x, int y) { return 0xFF000000u | uint32_t(x * 6151 ^ y * 977); });
  std::string gif = PictureFile("gif", 4, 4, Sample);
  std::string jpg = PictureFile("jpg", 8, 8, Sample8);
  // The first 33 bytes of a PNG are the signature (8) and the header chunk (25), so header.png
  // gives a valid size and no image data. The binary literals need their explicit lengths because
  // they contain zero bytes. In wide.tga both sides are 0xFFFF, that is 65535.
  const std::pair<const char*, std::string> cases[] = {
      {"header.png", png.substr(0, 33)},
      {"cut.png", png.substr(0, png.size() / 2)},
      {"noise.png", std::string(3000, '\x5a')},
      {"empty.png", ""},
      {"cut.gif", gif.substr(0, 20)},
      {"cut.jpg", jpg.substr(0, 20)},
      // Sizes no plane takes are refused before the decoder allocates them.
      {"wide.tga", std::string("\0\0\2\0\0\0\0\0\0\0\0\0\xff\xff\xff\xff\x18\x20", 18)},
      {"huge.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40000in\" height=\"1\"><rect width=\"1\" height=\"1\"/></svg>"},
      // A broken first image, then one of 65000 x 40000.
      {"second.gif", std::string("GIF89a\4\0\4\0\0\0\0,\0\0\0\0\4\0\4\0\0\x14,\0\0\0\0\xe8\xfd\x40\x9c\0\2\0;", 37)},
      {"bad.svg", "<svg width=\"-5\" height=\"nonsense\"><rect"},
      // The drawing's extent would give the size: no header says how big.
      {"unsized.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"9000\" height=\"9000\"/></svg>"},
      {"nested.svg", "<svg width=\"2\" height=\"2\"><svg width=\"50000\" height=\"2\"/></svg>"},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    // Without this, the message of an earlier case would satisfy the check below.
    ClearLoggedErrors();
    EXPECT_EQ(Plane(0).LoadBitmap(Write(name, bytes), false), 2);
    EXPECT_TRUE(WasLogged("CPlane::LoadPlaneでBitmap以外のファイルを読んだ"));
    EXPECT_EQ(Plane(0).GetSurface(), nullptr);
  }
}

// The default of 2048 bytes is the shortest file a plug-in gets to read: the tests below see 2047
// refused and 2048 loaded.
std::string Xyz(int w, int h, TestPluginMode mode, size_t size = 2048) { return XyzFile(w, h, mode, Sample, size); }

class PluginPictures : public Pictures {
 protected:
  void SetUp() override {
    Pictures::SetUp();
    std::filesystem::create_directories(folder_ / "spi");
  }
  // The name of the copy decides which files it serves: "if", the extension, then ".spi".
  void Install(const char* library, const std::string& name) {
    std::filesystem::copy_file(library, folder_ / "spi" / name, std::filesystem::copy_options::overwrite_existing);
  }
  bool Loaded(const std::string& name) {
    // RTLD_NOLOAD gives a handle only when the library is already in memory and never loads it. A
    // handle found this way adds a reference, which dlclose gives back so that the question does
    // not itself keep the plug-in loaded.
    void* h = dlopen((folder_ / "spi" / name).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h != nullptr) dlclose(h);
    return h != nullptr;
  }
};

TEST_F(PluginPictures, AFormatOnlyAPluginReadsLoadsThroughIt) {
  Install(TV_TEST_PICTURE_PLUGIN, "ifxyz.spi");
  Install(TV_TEST_PICTURE_PLUGIN, "if.spi");
  for (int depth : {32, 16}) {
    Start(depth);
    for (TestPluginMode mode : {kHonest, kEightBit}) {
      for (const char* name : {"pic.xyz", "pic"}) {  // without a dot: "spi/if.spi"
        SCOPED_TRACE(std::to_string(depth) + " " + name + " mode " + std::to_string(mode));
        ASSERT_EQ(Plane(0).LoadBitmap(Write(name, Xyz(5, 3, mode, 4096)), false), 0);
        int32_t w, h;
        Plane(0).GetSize(&w, &h);
        EXPECT_EQ(w * 10 + h, 53);
        Surface* s = Plane(0).GetSurface().get();
        for (int y = 0; y < 3; ++y)
          for (int x = 0; x < 5; ++x) {
            // The eight-bit picture keeps only the colour of (0, 0) and is black elsewhere. No
            // other sample has that colour, so one red pixel is expected.
            uint32_t want = mode == kEightBit && Sample(x, y) != Sample(0, 0) ? 0 : Rgb(Sample(x, y));
            ASSERT_EQ(Get(*s, x, y), ColorMatch(s, want)) << x << "," << y;
          }
      }
    }
  }
  // Loaded for one picture and unloaded with it.
  EXPECT_FALSE(Loaded("ifxyz.spi"));
  EXPECT_FALSE(Loaded("if.spi"));
}

TEST_F(PluginPictures, PluginsThatCannotOrWillNotReadTheFileRefuseIt) {
  Start(32);
  Install(TV_TEST_PICTURE_PLUGIN, "ifxyz.spi");
  Install(TV_TEST_PICTURE_PLUGIN_WITHOUT_GET_PICTURE, "ifnoget.spi");
  Write("spi/ifnotelf.spi", std::string(4096, 'x'));
  std::string wrongMagic = Xyz(5, 3, kHonest);
  wrongMagic[0] = 'Q';
  const std::pair<std::string, std::string> cases[] = {
      {"short.xyz", Xyz(5, 3, kHonest, 1000)},  // shorter than 2048 bytes
      {"just.xyz", Xyz(5, 3, kHonest, 2047)},
      {"wrong.xyz", wrongMagic},                // IsSupported says no
      {"a.noget", Xyz(5, 3, kHonest)},          // an entry point missing
      {"a.notelf", Xyz(5, 3, kHonest)},         // not a shared object
      {"a.nothing", Xyz(5, 3, kHonest)},        // no plug-in for the extension
      {"nosize.xyz", Xyz(5, 3, kNoSize)},       // 0 x 0: no surface
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    ClearLoggedErrors();
    EXPECT_EQ(Plane(0).LoadBitmap(Write(name, bytes), false), 2);
    // nosize.xyz also ends with result 2 but without the message, since its failure is the missing
    // surface and not an unreadable file.
    EXPECT_EQ(WasLogged("CPlane::LoadPlaneでBitmap以外のファイルを読んだ"), name != "nosize.xyz");
  }
  EXPECT_EQ(Plane(0).LoadBitmap(Write("exact.xyz", Xyz(5, 3, kHonest, 2048)), false), 0);
  EXPECT_FALSE(Loaded("ifxyz.spi"));
  // A library that opened but lacked an entry point must be closed as well.
  EXPECT_FALSE(Loaded("ifnoget.spi"));
}

TEST_F(PluginPictures, LyingBlocksFailTheDrawingWithoutReadingPastThem) {
  Start(32);
  Install(TV_TEST_PICTURE_PLUGIN, "ifxyz.spi");
  for (TestPluginMode mode : {kDepth7, kShortPixelBlock, kHeaderLongerThanBlock, kTooWide, kTooManyColours, kFails,
                          kNoInfoBlock}) {
    SCOPED_TRACE(mode);
    Plane(0).SetColorKeyRGB(0x123456);
    // Result 1 sets a failed drawing apart from a refused file, which gives 2: the size was
    // accepted and the surface made before the block proved unusable.
    EXPECT_EQ(Plane(0).LoadBitmap(Write("lie.xyz", Xyz(5, 3, mode)), false), 1);
    // The surface of the picture's size stays; no key was applied.
    int32_t w, h;
    EXPECT_EQ(Plane(0).GetSize(&w, &h), 0);
    EXPECT_EQ(w * 10 + h, 53);
  }
  EXPECT_FALSE(Loaded("ifxyz.spi"));
}

}  // namespace
}  // namespace tv::testing
