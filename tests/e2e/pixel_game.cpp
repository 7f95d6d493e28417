/*
 * Computes the pixels a test expects and produces the snapshot they are checked against. A colour
 * goes through RawOf into the screen's raw layout and back through ColourOf, so both sides of a
 * comparison carry the same loss of precision. Canvas stores these shown colours, and Differences
 * lists where a snapshot departs from them. RunSnapshotGame writes the two scripts, runs the
 * player and reads back the flags and the picture.
 */
#include "tests/e2e/pixel_game.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/graphics/bmp_builder.h"

namespace tv::test {
// Needs bits from 1 to 8. For 5 bits, 16 becomes 128, then 128 | 128 >> 5 = 132; 31 becomes 255.
uint32_t Widen(uint32_t v, int bits) {
  uint32_t out = v << (8 - bits);
  for (int filled = bits; filled < 8; filled += bits) out |= out >> bits;
  return out & 0xFF;
}

std::vector<Screen> DirectColourScreens() { return {{16, false}, {24, false}, {32, false}, {32, true}}; }

RawFormat RawFormat::Of(int depth) {
  if (depth == 16) return {16, 0xF800, 0x07E0, 0x001F};
  return {depth, 0xFF0000, 0x00FF00, 0x0000FF};
}

// Low bits are cut, not rounded: at 16 bits green 200 is stored as 50, which ColourOf shows as
// 203.
uint32_t RawOf(int depth, uint32_t rgb) {
  uint32_t r = rgb >> 16 & 255, g = rgb >> 8 & 255, b = rgb & 255;
  if (depth == 16) return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
  return r << 16 | g << 8 | b;
}

// Widening keeps the stored bits on top, so RawOf returns the same raw value; Canvas::Raw relies
// on this.
uint32_t ColourOf(int depth, uint32_t raw) {
  if (depth == 16) return Widen(raw >> 11 & 31, 5) << 16 | Widen(raw >> 5 & 63, 6) << 8 | Widen(raw & 31, 5);
  return raw & 0xFFFFFF;
}

uint32_t BlendRaw(int depth, uint32_t s, uint32_t d, const int (&w)[6]) {
  if (depth == 24) {
    // Byte by byte in memory order: the first weight acts on byte 0 (blue).
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
      int64_t cs = s >> (8 * i) & 255, cd = d >> (8 * i) & 255;
      out |= uint32_t((cs * w[i] + cd * w[3 + i]) >> 8 & 255) << (8 * i);
    }
    return out;
  }
  // Channels are weighted in place, in 64 bits because red times a weight can exceed 32. The mask
  // drops fractions that slip into the channel below and overflow above, so sums wrap instead of
  // saturating. At 16 bits, red 0xF800 with weight 128 gives 0x7C00, masked to 0x7800: 31 becomes
  // 15.
  RawFormat f = RawFormat::Of(depth);
  const uint32_t masks[3] = {f.red, f.green, f.blue};
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c) {
    int64_t sum = int64_t(s & masks[c]) * w[c] + int64_t(d & masks[c]) * w[3 + c];
    out |= uint32_t(sum >> 8) & masks[c];
  }
  return out;
}

uint32_t DarkenRaw(int depth, uint32_t raw, int b) {
  // Equal weights make the channel order irrelevant; 256 leaves the pixel unchanged.
  int w[6] = {b, b, b, 0, 0, 0};
  return BlendRaw(depth, raw, 0, w);
}

Canvas::Canvas(int depth, int width, int height, uint32_t rgb)
    : depth_(depth), width_(width), height_(height), colours_(size_t(width) * height, Shown(depth, rgb)),
      known_(colours_.size(), true) {}

void Canvas::Set(int x, int y, uint32_t shown) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    // Only the first stray position is kept, and Differences reports it before comparing anything.
    if (outside_.empty()) outside_ = "expected a pixel outside the screen at " + std::to_string(x) + ", " + std::to_string(y);
    return;
  }
  colours_[Index(x, y)] = shown;
  known_[Index(x, y)] = true;
}

std::string Canvas::Differences(const BmpImage& shot, int limit) const {
  if (!outside_.empty()) return outside_;
  if (shot.width != width_ || shot.height != height_) {
    return "snapshot is " + std::to_string(shot.width) + "x" + std::to_string(shot.height);
  }
  std::string out;
  int count = 0;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (!known_[Index(x, y)] || shot.At(x, y) == colours_[Index(x, y)]) continue;
      // Counting goes on past the limit so that the last line can tell how many were left out.
      if (count++ < limit) {
        char line[96];
        std::snprintf(line, sizeof line, "(%d, %d): %06X, expected %06X\n", x, y, shot.At(x, y), colours_[Index(x, y)]);
        out += line;
      }
    }
  }
  if (count > limit) out += std::to_string(count - limit) + " more\n";
  return out;
}

std::string Bytes(const std::vector<uint8_t>& file) { return std::string(file.begin(), file.end()); }

std::string Picture(int w, int h, uint32_t (*colour)(int, int)) { return Bytes(tv::testing::Bmp24(w, h, colour)); }

std::string InitScript(const Screen& screen, int width, int height) {
  char text[160];
  std::snprintf(text, sizeof text, "void main()\n{\n\tSetWindow(%d, %d, %d, %d);\n}\n", screen.window ? 1 : 0, width,
                height, screen.depth);
  return text;
}

SnapshotRun RunSnapshotGame(const GameFolder& game, const Screen& screen, int width, int height,
                            std::string_view globals, std::string_view body) {
  game.WriteScript("script/gameinit.c", InitScript(screen, width, height));
  // Flags 1000 and 1001 are used by this wrapper, so a body should keep its results elsewhere.
  std::string script(globals);
  script += "\nvoid main()\n{\n\tgameflag[1001] = GetBpp();\n\tEnableBackupPlane();\n";
  script += body;
  script +=
      "\n\tSnapToBackupPlane();\n\thalt;\n"
      "\tgameflag[1000] = SaveBackupPlane(\"shot.bmp\");\n"
      "\tSaveGameFlag(\"flags.dat\");\n}\n";
  game.WriteScript("script/gamestart.c", script);
  SnapshotRun out;
  out.run = RunPlayer(game);
  out.flags = game.ReadFlags("flags.dat");
  out.shot = ParseBmp24(game.Read("shot.bmp").value_or(""));
  if (out.flags.size() == 1024) {
    EXPECT_EQ(out.flags[1001], screen.depth) << "the screen the game started on";
  }
  return out;
}

}  // namespace tv::test
