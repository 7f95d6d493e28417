/*
 * Turns text into blocks of pixels: each character is looked up in a table of 5 x 7 bitmaps, and a
 * shared walk calls back for every ink pixel at the wanted scale. DrawText runs that walk once for
 * the fill and, for outlined text, nine times before it with shifted copies, so the fill has to
 * come last to stay visible. The width and the centring rest on the same step of six columns per
 * character as the walk, so these must change together.
 */
#include "tools/demo_pictures/pixel_font.h"

#include <cstring>

namespace demo {
namespace {

// Each row must hold five characters, since Ink indexes columns 0 to 4 without looking at the
// string's length.
struct Glyph {
  char c;
  const char* rows[7];
};

// '#' is ink.
constexpr Glyph kGlyphs[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {':', {"     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "}},
    {'/', {"    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    "}},
};

// The match is exact, so lower-case letters are not found and leave a blank like a space.
const Glyph* Find(char c) {
  for (const Glyph& g : kGlyphs) {
    if (g.c == c) return &g;
  }
  return nullptr;  // a space, or a character the font lacks: left blank
}

// The null and range tests must stand before the lookup. A missing glyph simply has no ink, which
// spares ForEachInk a case of its own.
bool Ink(const Glyph* g, int col, int row) {
  return g != nullptr && col >= 0 && col < 5 && row >= 0 && row < 7 && g->rows[row][col] == '#';
}

// Calls paint(x, y, row) for every ink pixel of the text at `scale`,
// shifted by (dx, dy) scale pixels.
template <typename Paint>
void ForEachInk(std::string_view text, int x, int y, int scale, int dx, int dy, Paint paint) {
  for (size_t i = 0; i < text.size(); ++i) {
    const Glyph* g = Find(text[i]);
    // Five columns of glyph and one of gap: at scale 3 the second character starts 18 pixels to
    // the right of x. Blank characters take up their step too.
    int left = x + static_cast<int>(i) * 6 * scale;
    for (int row = 0; row < 7; ++row) {
      for (int col = 0; col < 5; ++col) {
        if (!Ink(g, col, row)) continue;
        for (int sy = 0; sy < scale; ++sy) {
          for (int sx = 0; sx < scale; ++sx) {
            // The shift moves only the painted position. The row handed on is counted within the
            // unshifted glyph, from 0 to 7 * scale - 1: at scale 2, row 3 with sy 1 gives 7.
            paint(left + (col + dx) * scale + sx, y + (row + dy) * scale + sy, row * scale + sy);
          }
        }
      }
    }
  }
}

}  // namespace

// The gap after the last character is taken off: two characters at scale 2 make (12 - 1) * 2 = 22
// pixels. Without its own case, empty text would get a negative width.
int TextWidth(std::string_view text, int scale) {
  return text.empty() ? 0 : (static_cast<int>(text.size()) * 6 - 1) * scale;
}

void DrawText(Image& image, std::string_view text, int x, int y, const TextStyle& style) {
  int s = style.scale;
  if (style.outlined) {
    // The copies reach one scale pixel beyond the text's box on each side, which TextWidth and
    // TextHeight do not count.
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        ForEachInk(text, x, y, s, dx, dy, [&](int px, int py, int) { image.Set(px, py, style.outline); });
      }
    }
  }
  int h = TextHeight(s);
  ForEachInk(text, x, y, s, 0, 0, [&](int px, int py, int row) {
    // The weight runs from 0 on the top row to 256 on the bottom one: at scale 1, h is 7 and row 3
    // gives 128.
    image.Set(px, py, Lerp(style.top, style.bottom, h > 1 ? 256 * row / (h - 1) : 0));
  });
}

// The half width is rounded down: a single character at scale 1 is 5 wide, so with cx = 10 it
// covers columns 8 to 12.
void DrawTextCentred(Image& image, std::string_view text, int cx, int y, const TextStyle& style) {
  DrawText(image, text, cx - TextWidth(text, style.scale) / 2, y, style);
}

}  // namespace demo
