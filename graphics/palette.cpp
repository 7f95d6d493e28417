/*
 * Copies ranges of palette entries, supplies the static system colours and matches colours to
 * entries. Explicit entries hold only a reference, so ResolvePalette has to turn a palette into
 * plain colour words before NearestIndex can search it.
 */
#include "graphics/palette.h"

#include <algorithm>

namespace tv {

bool Palette::GetEntries(int first, int count, PaletteEntry* out) const {
  // The range is refused as a whole, with nothing copied: first 250 takes a count of 6 but not 7.
  if (first < 0 || count < 0 || first + count > 256) return false;
  std::copy_n(entries_.begin() + first, count, out);
  return true;
}

bool Palette::SetEntries(int first, int count, const PaletteEntry* in) {
  if (first < 0 || count < 0 || first + count > 256) return false;
  std::copy_n(in, count, entries_.begin() + first);
  return true;
}

PaletteEntry SystemReference(int index) {
  // ResolvePalette joins the two bytes again and keeps the low eight bits: index 300 is stored as
  // red 44, green 1 and resolves to entry 44.
  return {static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8), 0, kPaletteExplicit};
}

const PaletteTable& StaticSystemPalette() {
  static const PaletteTable table = [] {
    static const uint8_t kLow[10][3] = {
        {0, 0, 0},       {128, 0, 0},   {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
        {128, 0, 128},   {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    };
    static const uint8_t kHigh[10][3] = {
        {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
        {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255},
    };
    PaletteTable t{};
    for (int i = 0; i < 10; ++i) {
      t[i] = {kLow[i][0], kLow[i][1], kLow[i][2], 0};
      t[246 + i] = {kHigh[i][0], kHigh[i][1], kHigh[i][2], 0};
    }
    return t;
  }();
  return table;
}

void ResolvePalette(const PaletteTable& palette, const PaletteTable& system, uint32_t out[256]) {
  for (int i = 0; i < 256; ++i) {
    PaletteEntry e = palette[i];
    // Only one step is followed: the system entry's colour is used even if that entry is itself
    // marked explicit.
    if (e.flags & kPaletteExplicit) e = system[(e.red | e.green << 8) & 0xFF];
    out[i] = static_cast<uint32_t>(e.red) << 16 | static_cast<uint32_t>(e.green) << 8 | e.blue;
  }
}

int NearestIndex(const uint32_t resolved[256], uint32_t rgb) {
  // Here red is the lowest byte, the reverse of the resolved words: pure red is 0x0000FF in rgb
  // but 0xFF0000 in resolved.
  int r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  int best = 0;
  // Above the largest possible distance, 3 * 255 * 255 = 195075, so entry 0 is taken first and
  // later ones must be strictly nearer.
  int bestDistance = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    int dr = static_cast<int>((resolved[i] >> 16) & 0xFF) - r;
    int dg = static_cast<int>((resolved[i] >> 8) & 0xFF) - g;
    int db = static_cast<int>(resolved[i] & 0xFF) - b;
    int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
      if (d == 0) break;
    }
  }
  return best;
}

}  // namespace tv
