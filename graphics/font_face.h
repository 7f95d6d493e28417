// The font rasteriser: faces found by name through fontconfig and opened
// with FreeType at a character-cell height, their glyphs rendered once and
// kept. Names are the system's own (Shift-JIS); the four faces of the font
// table stand for the IPA faces, any other name for fontconfig's best match,
// and the empty name for the default face.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace tv {

// How glyphs are rendered: anti-aliased coverage, or solid (every pixel in
// or out), as 8-bit screens draw them.
enum class GlyphMode : uint8_t { kSmooth, kSolid };

struct Glyph {
  int left = 0;     // first column, from the pen position
  int top = 0;      // first row, in rows above the baseline
  int width = 0, height = 0;
  int advance = 0;  // to the next pen position
  const uint8_t* coverage = nullptr;  // width x height, 0 (none) to 255 (full)
};

class Font {
 public:
  struct Face;
  Font(std::unique_ptr<Face> face, std::shared_ptr<Font> fallback, int height, int ascent);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The line height (ascent plus descent of the whole face) and the ascent.
  int Height() const { return height_; }
  int Ascent() const { return ascent_; }
  // The glyph of a character; characters the face lacks come from the
  // default face, and then the face's missing-glyph shape stands in. The
  // glyph stays valid until the next call.
  const Glyph& GlyphOf(char32_t c, GlyphMode mode);

 private:
  struct Cache;
  std::unique_ptr<Face> face_;
  std::unique_ptr<Cache> cache_;
  std::shared_ptr<Font> fallback_;  // the default face at the same height, or null
  int height_ = 0, ascent_ = 0;
};

// The font of a face name (Shift-JIS; empty: the default face) at a cell
// height in pixels (a negative height asks for the character height, 0 for
// the default height). Null when no face at all can be opened or the height
// is beyond what text is drawn at. The pointer stays valid until the next
// call: fonts are kept for the process, the least used going when many are open.
Font* FindFont(std::string_view sjisName, int height);

}  // namespace tv
