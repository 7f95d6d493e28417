// Text as every layer draws it: Shift-JIS split into lines at each byte 10
// (a line is cut to its first 255 bytes), laid out with a font, and rendered
// once into a small picture of coverage and premultiplied colour that is
// then composited onto a surface as often as it is shown. The shadow's
// copies and the text are rendered together, so compositing the picture
// equals drawing the copies one after the other; anti-aliased edges are
// mixed with what lies below them, never with a background of their own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/font_face.h"
#include "graphics/surface.h"

namespace tv {

class DeviceContext;

// Lines are at most this many bytes long.
constexpr size_t kMaxLineBytes = 255;
// Text pictures (and text planes) larger than this are not made: a script
// asking for huge text gets none rather than exhausting memory.
constexpr int64_t kMaxTextPixels = int64_t{1} << 22;

// The text split at each byte 10, each line cut to its first 255 bytes.
std::vector<std::string_view> TextLines(std::string_view text);
// The characters of one line (Shift-JIS through CP932; a double-byte
// character cut in half at the end of the line is left out).
std::u32string LineCharacters(std::string_view line);

struct TextExtent {
  int width = 0;   // the widest line
  int height = 0;  // every line the font's height
};
TextExtent MeasureText(Font& font, std::string_view text, GlyphMode mode);

struct Offset {
  int x = 0, y = 0;
};

struct TextPaint {
  std::string_view text;
  int lineHeight = 0;  // from the top of one line to the top of the next
  uint32_t color = 0;  // RGB (r + 256 g + 65536 b)
  int64_t shadow = -1;  // RGB of the shadow, or -1 for none
  std::span<const Offset> shadowOffsets;  // where its copies lie from the text
  GlyphMode mode = GlyphMode::kSmooth;
};

class TextImage {
 public:
  // Renders text whose first line's top-left corner is at (0, 0); `clip`
  // keeps only a rectangle of those coordinates. False (and empty) when the
  // picture would be too large to hold.
  bool Render(Font& font, const TextPaint& paint, const Rect* clip = nullptr);
  void Clear();
  bool Empty() const { return pixels_.empty(); }
  // Where the picture lies from the text's origin, and its size.
  Rect Bounds() const { return {left_, top_, left_ + width_, top_ + height_}; }

  // Composites the picture with the text's origin at (x, y) onto a view of a
  // direct-colour surface at strength/256 (256: as drawn, 128: half), left
  // out where it leaves the view.
  void Composite(const PixelView& view, int x, int y, int strength) const;
  // The same through a drawing context: 8-bit surfaces take the ink in the
  // palette colour nearest to it.
  void Draw(DeviceContext& dc, int x, int y) const;
  // The picture's colours painted over black onto a context whose surface
  // has the picture's size (a text plane's own pixels).
  void PaintOverBlack(DeviceContext& dc) const;

 private:
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  std::vector<uint32_t> pixels_;  // coverage << 24 | r << 16 | g << 8 | b, premultiplied
  struct Span {
    int first, last;  // the columns of a row that hold anything
  };
  std::vector<Span> spans_;
};

// Draws `text` at (x, y) in one colour, without shadow, with the default
// face at the default height (the paused banner). False without a face.
bool DrawPlainText(DeviceContext& dc, int x, int y, std::string_view text, uint32_t rgb);

}  // namespace tv
