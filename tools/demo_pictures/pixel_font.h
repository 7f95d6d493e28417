// A 5 x 7 pixel font of capitals, digits and a few signs, drawn at any
// whole scale with a one-scale-pixel outline.
#pragma once

#include <cstdint>
#include <string_view>

#include "tools/demo_pictures/image.h"

namespace demo {

struct TextStyle {
  int scale = 1;
  uint32_t top = 0xFFFFFF, bottom = 0xFFFFFF;  // fill, graded from the glyphs' top row to their bottom
  bool outlined = false;
  uint32_t outline = 0x000000;
};

// Width of the text in pixels: six columns per character (the last without its gap).
int TextWidth(std::string_view text, int scale);
constexpr int TextHeight(int scale) { return 7 * scale; }

// Draws the text with its top-left glyph corner at (x, y).
void DrawText(Image& image, std::string_view text, int x, int y, const TextStyle& style);
// The same, centred on column cx.
void DrawTextCentred(Image& image, std::string_view text, int cx, int y, const TextStyle& style);

}  // namespace demo
