/*
 * Draws the demo's pictures from plain arithmetic, with no input files. Small helpers paint a
 * ship, gems, rocks and sparks at a given offset, and Sprites arranges them on one sheet; the
 * other public functions each fill one picture. AllPictures calls them all and pairs each result
 * with its file name. Random details come from Dice objects with fixed seeds, created afresh where
 * they are used, so no state carries over between pictures.
 */
#include "tools/demo_pictures/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tools/demo_pictures/pixel_font.h"

namespace demo {
namespace {

// A fixed sequence of numbers, so that every build draws the same sky.
class Dice {
 public:
  explicit Dice(uint32_t seed) : state_(seed) {}
  int Below(int n) {
    // Relies on unsigned arithmetic wrapping at 32 bits.
    state_ = state_ * 1664525u + 1013904223u;
    // The low eight bits are dropped because they repeat after short cycles in this kind of
    // generator. n must be above 0; results run from 0 to n - 1.
    return static_cast<int>((state_ >> 8) % static_cast<uint32_t>(n));
  }

 private:
  uint32_t state_;
};

uint32_t Rgb(int r, int g, int b) {
  // Clamping keeps a computed channel that is too large or negative from spilling into its
  // neighbours.
  auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  return c(r) << 16 | c(g) << 8 | c(b);
}

constexpr uint32_t kOutline = 0x140A28;

void Ship(Image& sheet, int ox, int oy) {
  // Swept wings, a hull over them with a rounded nose, the cockpit and two
  // engines.
  for (int y = 12; y < 28; ++y) {
    // The half width grows from 6 at row 12 to 24 at row 27, the full 48 pixels.
    int half = 6 + (y - 12) * 18 / 15;
    for (int x = 0; x < 48; ++x) {
      // Distances are doubled because the centre, 23.5, lies between two columns; this keeps both
      // wings equal in whole numbers.
      int d = std::abs(2 * x - 47);
      if (d > 2 * half) continue;
      // The dark edge is the outer two pixels on each side and the last two rows.
      sheet.Set(ox + x, oy + y, d > 2 * half - 4 || y > 25 ? Rgb(120, 20, 40) : Rgb(210, 50 + y * 2, 60));
    }
  }
  for (int y = 2; y < 30; ++y) {
    // The nose widens from 2 at row 2 to the full 7 at row 10. The hull is drawn after the wings
    // and covers their middle.
    int half = std::min(7, 2 + (y - 2) * 2 / 3);
    for (int x = 0; x < 48; ++x) {
      // Keeps its sign here, since the shading runs from a light left side to a dark right side.
      int d = 2 * x - 47;
      if (std::abs(d) > 2 * half) continue;
      sheet.Set(ox + x, oy + y, d < -4 ? Rgb(235, 240, 250) : d < 4 ? Rgb(200, 208, 225) : Rgb(140, 150, 178));
    }
  }
  sheet.FillRect(ox + 22, oy + 1, 4, 1, Rgb(200, 208, 225));
  sheet.Disc(ox + 24, oy + 14, 3, Rgb(60, 190, 250));
  sheet.Set(ox + 23, oy + 13, Rgb(220, 250, 255));
  // Columns 16 to 19 and 28 to 31 mirror each other about 23.5. The flames end at row 31, the last
  // of the ship's 48 x 32 area.
  for (int e : {16, 28}) {
    sheet.FillRect(ox + e, oy + 28, 4, 2, Rgb(255, 200, 60));
    sheet.FillRect(ox + e + 1, oy + 30, 2, 2, Rgb(255, 120, 30));
  }
}

void Gem(Image& sheet, int ox, int oy, int frame) {
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      int dx = x - 12, dy = y - 12;
      // Adding the two distances, instead of squaring them, makes a diamond. Values 9 and 10 form
      // the dark rim; inside it the signs of dx and dy choose one of four facets.
      int d = std::abs(dx) + std::abs(dy);
      if (d > 10) continue;
      uint32_t c;
      if (d > 8) c = Rgb(10, 90, 110);
      else if (dy < 0) c = dx < 0 ? Rgb(170, 255, 250) : Rgb(80, 220, 230);
      else c = dx < 0 ? Rgb(40, 170, 200) : Rgb(20, 120, 160);
      sheet.Set(ox + x, oy + y, c);
    }
  }
  // A glint that goes round the facets from frame to frame.
  static const int kGlint[4][2] = {{9, 8}, {14, 9}, {14, 14}, {9, 14}};
  // frame indexes the table and must be 0 to 3.
  int gx = ox + kGlint[frame][0], gy = oy + kGlint[frame][1];
  for (int i = -2; i <= 2; ++i) {
    sheet.Set(gx + i, gy, 0xFFFFFF);
    sheet.Set(gx, gy + i, 0xFFFFFF);
  }
}

// The fixed seed gives both variants the same bumps. Mirroring reads the columns from right to
// left, so outline and lighting flip together.
void Rock(Image& sheet, int ox, int oy, bool mirrored) {
  // A lumpy outline: the radius goes smoothly between eight random bumps.
  Dice dice(7);
  double bumps[9];
  for (int i = 0; i < 8; ++i) bumps[i] = dice.Below(30) / 10.0;
  // The ninth entry repeats the first, so the outline closes without a step.
  bumps[8] = bumps[0];
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      int sx = mirrored ? 31 - x : x;
      double dx = sx - 15.5, dy = y - 15.5;
      // Maps the angle from -pi..pi to 0..8: the whole part picks a bump and the fraction says how
      // far it is to the next.
      double turn = (std::atan2(dy, dx) + M_PI) / (2 * M_PI) * 8;
      // The cap keeps i + 1 inside the nine entries should turn reach 8.
      int i = std::min(7, static_cast<int>(turn));
      // Bumps run from 0 to 2.9, so the radius stays below 15 and the rock fits its 32-pixel tile.
      // Between bumps of 1.0 and 2.0, a quarter of the way along, it is 13.25.
      double radius = 12 + bumps[i] + (bumps[i + 1] - bumps[i]) * (turn - i);
      double dist = std::hypot(dx, dy);
      if (dist > radius) continue;
      // Positive towards the upper left before mirroring. It stays within about 56 either way, so
      // the colours below remain in range.
      int light = static_cast<int>(40 * (-dx - dy) / radius);
      uint32_t c = dist > radius - 1.5 ? Rgb(50, 36, 30) : Rgb(130 + light, 105 + light, 85 + light);
      sheet.Set(ox + x, oy + y, c);
    }
  }
  const int craters[3][3] = {{11, 12, 3}, {20, 18, 4}, {13, 22, 2}};
  for (const auto& c : craters) {
    int cx = mirrored ? 31 - c[0] : c[0];
    sheet.Disc(ox + cx, oy + c[1], c[2], Rgb(92, 72, 60));
    sheet.Disc(ox + cx - 1, oy + c[1] - 1, c[2] - 1, Rgb(74, 56, 46));
  }
}

void Spark(Image& sheet, int ox, int oy, int frame) {
  static const uint32_t kColours[4] = {Rgb(255, 245, 150), Rgb(255, 190, 70), Rgb(240, 110, 40), Rgb(160, 50, 40)};
  // Gives 3, 6, 9 and 11 for the four frames; the 1 taken off the last keeps the ring clear of the
  // tile's edges.
  int r = 3 + 3 * frame - (frame == 3);
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      double d = std::hypot(x - 11.5, y - 11.5);
      // A ring three pixels thick, which at radius 3 is a filled disc.
      if (d <= r && d > r - 3) sheet.Set(ox + x, oy + y, kColours[frame]);
    }
  }
  if (frame == 0) sheet.Disc(ox + 12, oy + 12, 2, 0xFFFFFF);
}

TextStyle Style(int scale, uint32_t top, uint32_t bottom) {
  TextStyle s;
  s.scale = scale;
  s.top = top;
  s.bottom = bottom;
  s.outlined = true;
  s.outline = kOutline;
  return s;
}

}  // namespace

Image Sky() {
  Image sky(640, 480, 0);
  sky.VerticalGradient(0, 480, Rgb(6, 8, 30), Rgb(34, 16, 62));
  // Each row holds centre x, centre y, radius, colour and the strongest alpha.
  const int clouds[3][5] = {{150, 170, 150, 0x782AA0, 90}, {470, 110, 170, 0x2850B4, 70}, {300, 340, 130, 0x5A2878, 60}};
  for (const auto& c : clouds) {
    for (int y = c[1] - c[2]; y <= c[1] + c[2]; ++y) {
      for (int x = c[0] - c[2]; x <= c[0] + c[2]; ++x) {
        double d = std::hypot(x - c[0], y - c[1]) / c[2];
        // The squared fall-off fades softly to nothing at the edge: halfway out, an alpha of 90 is
        // down to 22.
        if (d < 1) sky.Mix(x, y, static_cast<uint32_t>(c[3]), static_cast<int>(c[4] * (1 - d) * (1 - d)));
      }
    }
  }
  Dice dice(2024);
  for (int i = 0; i < 260; ++i) {
    int v = 60 + dice.Below(80);
    sky.Set(dice.Below(640), dice.Below(480), Rgb(v, v, v + 30));
  }
  // A planet lit from the upper left, with a soft rim.
  const int px = 540, py = 400, pr = 80;
  for (int y = py - pr; y <= py + pr; ++y) {
    for (int x = px - pr; x <= px + pr; ++x) {
      double dx = (x - px) / double(pr), dy = (y - py) / double(pr);
      double d2 = dx * dx + dy * dy;
      if (d2 > 1) continue;
      // Brightest towards the upper left; the sine adds faint horizontal bands. At the centre it
      // is 0.45 * 0.9 = 0.405, so 103 parts of 256 of the light colour.
      double light = std::clamp(0.45 - 0.55 * dx - 0.55 * dy, 0.0, 1.0) * (0.9 + 0.1 * std::sin(dy * 14));
      uint32_t c = Lerp(Rgb(14, 18, 48), Rgb(120, 170, 220), static_cast<int>(256 * light));
      // Alpha drops from 256 to 0 as d2 goes from 0.95 to 1, which smooths the edge.
      sky.Mix(x, y, c, d2 > 0.95 ? static_cast<int>(256 * (1 - d2) / 0.05) : 256);
    }
  }
  return sky;
}

Image Stars() {
  Image stars(640, 480, 0);
  Dice dice(99);
  const uint32_t colours[3] = {Rgb(255, 255, 255), Rgb(255, 240, 180), Rgb(180, 210, 255)};
  for (int i = 0; i < 110; ++i) {
    // The margin leaves room for arms two pixels long: x ends at 637 and y at 477, so the arms
    // reach 639 and 479 at most.
    int x = 2 + dice.Below(636), y = 2 + dice.Below(476);
    uint32_t c = colours[dice.Below(3)];
    int kind = dice.Below(10);
    stars.Set(x, y, c);
    // Kinds 0 to 5 stay single pixels, 6 to 9 become 2 x 2 blocks, and 9 also gets four arms that
    // fade with distance.
    if (kind >= 6) stars.FillRect(x, y, 2, 2, c);
    if (kind == 9) {
      for (int a = 1; a <= 2; ++a) {
        for (auto [sx, sy] : {std::pair{a, 0}, {-a, 0}, {0, a}, {0, -a}}) stars.Set(x + sx, y + sy, Lerp(c, 0x303040, 90 * a));
      }
    }
  }
  return stars;
}

Image Logo() {
  const char* title = "STAR CATCH";
  TextStyle style = Style(8, Rgb(255, 236, 110), Rgb(235, 96, 30));
  // Leaves 8 pixels free on every side of the text, matching the position passed to DrawText.
  Image logo(TextWidth(title, 8) + 16, TextHeight(8) + 16, kKey);
  DrawText(logo, title, 8, 8, style);
  return logo;
}

Image Sprites() {
  // Tiles sit at fixed places: ship, life icon and shot in the top row, gems and then rocks from
  // row 32, sparks from row 64. Moving one affects whatever cuts the sheet by position.
  Image sheet(256, 96, kKey);
  Ship(sheet, 0, 0);
  // The life icon is the ship at a third of its size.
  for (int y = 0; y < 11; ++y) {
    // Takes the middle pixel of each 3 x 3 block, so the ship has to be on the sheet already. The
    // last one read is (46, 31), still inside the ship.
    for (int x = 0; x < 16; ++x) sheet.Set(48 + x, y, sheet.At(3 * x + 1, 3 * y + 1));
  }
  for (int y = 0; y < 14; ++y) {
    // The core goes from blue to white over the first seven rows and stays white below.
    uint32_t core = Lerp(Rgb(60, 200, 255), 0xFFFFFF, y < 7 ? 256 * y / 7 : 256);
    sheet.FillRect(64, y, 4, 1, Rgb(40, 150, 230));
    sheet.FillRect(65, y, 2, 1, core);
  }
  for (int f = 0; f < 4; ++f) Gem(sheet, 24 * f, 32, f);
  for (int f = 0; f < 2; ++f) Rock(sheet, 96 + 32 * f, 32, f == 1);
  for (int f = 0; f < 4; ++f) Spark(sheet, 24 * f, 64, f);
  return sheet;
}

Image Digits() {
  Image digits(240, 30, kKey);
  TextStyle style = Style(3, Rgb(255, 255, 255), Rgb(255, 220, 120));
  // Each digit has a cell 24 pixels wide and starts 4 pixels into it, so 7 is drawn at x = 172.
  for (int d = 0; d < 10; ++d) DrawText(digits, std::string(1, char('0' + d)), 24 * d + 4, 4, style);
  return digits;
}

Image Words() {
  struct Row {
    const char* text;
    int scale;
    uint32_t top, bottom;
    bool left;
  };
  // The script names these rows W_START ... W_BEST, in this order.
  const Row rows[] = {
      {"PRESS SPACE TO START", 3, Rgb(255, 230, 100), Rgb(255, 150, 40), false},
      {"ARROWS MOVE - SPACE FIRES - ESC ENDS", 2, Rgb(220, 235, 255), Rgb(150, 190, 255), false},
      {"CATCH THE GEMS - SHOOT THE ROCKS", 2, Rgb(170, 255, 250), Rgb(80, 210, 230), false},
      {"GAME OVER", 4, Rgb(255, 120, 90), Rgb(200, 30, 40), false},
      {"NEW BEST!", 3, Rgb(255, 240, 120), Rgb(255, 170, 40), false},
      {"SPACE PLAYS AGAIN - ESC ENDS", 2, Rgb(255, 255, 255), Rgb(190, 200, 230), false},
      {"SCORE", 2, Rgb(220, 235, 255), Rgb(150, 190, 255), true},
      {"BEST", 2, Rgb(255, 230, 100), Rgb(255, 170, 40), true},
  };
  // The height follows the table, 40 pixels a row. A new row anywhere but at the end shifts the
  // rows after it.
  Image words(640, 40 * static_cast<int>(std::size(rows)), kKey);
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    int y = 40 * static_cast<int>(i) + (40 - TextHeight(r.scale)) / 2;
    TextStyle style = Style(r.scale, r.top, r.bottom);
    if (r.left) DrawText(words, r.text, r.scale, y, style);
    else DrawTextCentred(words, r.text, 320, y, style);
  }
  return words;
}

Image Panel() {
  Image panel(640, 160, 0);
  panel.VerticalGradient(0, 160, Rgb(30, 44, 120), Rgb(10, 14, 50));
  // The two border lines go over the gradient, so they must be drawn after it.
  panel.FillRect(0, 0, 640, 2, Rgb(110, 150, 255));
  panel.FillRect(0, 158, 640, 2, Rgb(110, 150, 255));
  return panel;
}

Image Cursor() {
  // An arrow 12 wide and 18 high with its tip at (1, 1), so that the top-left
  // pixel stays the key: dark outline, light body.
  Image arrow(16, 20, kKey);
  for (int y = 0; y < 18; ++y) {
    // Widens from 1 to 12 over the first twelve rows, then narrows by two a row: 12, 10, 8, down
    // to 2 in row 17.
    int width = y < 12 ? y + 1 : 12 - (y - 12) * 2;
    for (int x = 0; x < width && x < 12; ++x) {
      // The right edge is two pixels thick in the narrowing part, because each row there steps in
      // by two and a single pixel would leave gaps.
      bool edge = x == 0 || x == width - 1 || y == 17 || (y >= 12 && x >= width - 2);
      arrow.Set(1 + x, 1 + y, edge ? Rgb(20, 24, 60) : Lerp(Rgb(255, 255, 255), Rgb(170, 200, 255), 256 * y / 18));
    }
  }
  return arrow;
}

std::vector<NamedPicture> AllPictures() {
  return {{"sky.bmp", Sky()},         {"stars.bmp", Stars()}, {"logo.bmp", Logo()},  {"sprites.bmp", Sprites()},
          {"digits.bmp", Digits()},   {"words.bmp", Words()}, {"panel.bmp", Panel()},
          {"cursor.bmp", Cursor()}};
}

}  // namespace demo
