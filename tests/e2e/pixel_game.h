// Games that draw, take one snapshot into the backup plane and save it, and
// the pixel arithmetic the expected pictures are computed with. Colours are
// 0xRRGGBB here, as the snapshots are read.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/bmp_image.h"
#include "tests/support/game_folder.h"

namespace tv::test {

// A screen a game starts with: full screen at a depth, or a window (which
// has the desktop's 32 bits).
struct Screen {
  int depth = 32;
  bool window = false;
  std::string Name() const { return (window ? "Window" : "FullScreen") + std::to_string(depth); }
};
inline void PrintTo(const Screen& s, std::ostream* out) { *out << s.Name(); }

// Screens of 16, 24 and 32 bits, each full screen, and a 32-bit window.
std::vector<Screen> DirectColourScreens();

// Raw pixels of a screen: 16 bits are 5-6-5, 24 bits blue in the lowest
// byte, 32 bits the same in a word with a free top byte.
struct RawFormat {
  int bits;
  uint32_t red, green, blue;
  static RawFormat Of(int depth);
  uint32_t Mask() const { return red | green | blue; }
};

// A channel of `bits` bits widened to 8 by repeating its top bits.
uint32_t Widen(uint32_t value, int bits);

// The raw value painting a colour gives, and the colour the drawing layer
// reports for a raw value (narrow channels widened by repeating their top
// bits, so that white stays white).
uint32_t RawOf(int depth, uint32_t rgb);
uint32_t ColourOf(int depth, uint32_t raw);
// A colour as a screen of that depth shows it.
inline uint32_t Shown(int depth, uint32_t rgb) { return ColourOf(depth, RawOf(depth, rgb)); }

// One blended pixel, weights in script order (source red, green, blue,
// destination red, green, blue), by the screen's rule.
uint32_t BlendRaw(int depth, uint32_t source, uint32_t dest, const int (&w)[6]);
// A pixel after the brightness pass with brightness b.
uint32_t DarkenRaw(int depth, uint32_t raw, int b);

// A 24-bit BMP file of w x h pixels from a function of (x, y) giving 0xRRGGBB.
std::string Picture(int w, int h, uint32_t (*colour)(int, int));
// The bytes of a file made by the BMP builder.
std::string Bytes(const std::vector<uint8_t>& file);

// "void main() { SetWindow(...) }" for the screen at width x height.
std::string InitScript(const Screen& screen, int width, int height);

// The picture a test expects: colours as shown, and pixels whose colour the
// rules leave open (the sampling inside a stretched copy).
class Canvas {
 public:
  Canvas(int depth, int width, int height, uint32_t rgb);
  int Depth() const { return depth_; }
  // Painting a colour, as the screen quantises it.
  void Paint(int x, int y, uint32_t rgb) { Set(x, y, Shown(depth_, rgb)); }
  void SetRaw(int x, int y, uint32_t raw) { Set(x, y, ColourOf(depth_, raw)); }
  uint32_t Raw(int x, int y) const { return RawOf(depth_, colours_[Index(x, y)]); }
  void Unknown(int x, int y) { Set(x, y, 0), known_[Index(x, y)] = false; }
  // The first differences (at most `limit`), empty when the picture matches.
  std::string Differences(const BmpImage& shot, int limit = 8) const;

 private:
  size_t Index(int x, int y) const { return size_t(y) * width_ + x; }
  void Set(int x, int y, uint32_t shown);
  int depth_, width_, height_;
  std::string outside_;  // expectations past the screen: a fault of the test
  std::vector<uint32_t> colours_;
  std::vector<bool> known_;
};

struct SnapshotRun {
  PlayerRun run;
  std::vector<int32_t> flags;    // "flags.dat", empty when the game wrote none
  std::optional<BmpImage> shot;  // "shot.bmp"
};

// Runs a game whose start script is `globals`, then main with `body`
// wrapped: the backup plane is enabled first; after the body one snapshot is
// taken, saved as "shot.bmp", and gameflag saved as "flags.dat". Expects the
// game to start on a screen of the depth asked for.
SnapshotRun RunSnapshotGame(const GameFolder& game, const Screen& screen, int width, int height,
                            std::string_view globals, std::string_view body);

#define EXPECT_PICTURE(canvas, shot, output)                      \
  do {                                                            \
    ASSERT_TRUE(shot) << (output);                                \
    EXPECT_EQ((canvas).Differences(*(shot)), "") << (output);     \
  } while (0)

}  // namespace tv::test
