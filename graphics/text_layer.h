// Text layers: numbered texts that draw themselves over the game picture
// every frame while they are on. Opaque text is drawn in the device-context
// pass; blended text is rendered into its own text plane when something
// changes and blended onto the picture every frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "graphics/layer.h"
#include "graphics/plane.h"
#include "graphics/text_image.h"

namespace tv {

// The face names of the font table (Shift-JIS); numbers other than 0-3 give
// the empty name, the default face.
std::string FontTableName(int32_t number);

// A plane that holds rendered text over black, black being its key; it
// renders its text again when it is restored and when the palette changes.
class TextPlane : public CPlane {
 public:
  TextPlane();
  int32_t Restore() override;
  // Renders `text` with the plane's settings; an empty text, a font that
  // cannot be made or a plane that cannot be created leave it without surface.
  void Render(std::string_view text);
  // Blends the rendered text onto the secondary at (x, y) with the rate.
  void BlendOnto(int32_t x, int32_t y, int32_t rate) const;
  int32_t Renders() const { return renders_; }

  std::string text;
  uint32_t color = 0xFFFFFF;
  int64_t backColor = -1;
  int32_t size = 16;
  int32_t lineHeight = 20;
  std::string fontName = FontTableName(0);

 private:
  TextImage image_;
  int32_t renders_ = 0;
};

class TextLayer : public Layer {
 public:
  TextLayer();
  ~TextLayer() override;

  void SetPos(int32_t px, int32_t py);
  void SetText(std::string_view text);
  void SetSize(int32_t size);
  void SetLineHeight(int32_t h);
  void SetColor(uint32_t rgb);
  void SetBackColor(int64_t rgb);  // -1: no shadow
  void SetFontNo(int32_t number);
  void SetFontName(std::string_view name);
  void SetBlendRate(int32_t rate);

  void DrawWithDC(DeviceContext& dc) override;
  void DrawDirect() override;
  // The text's extent plus 3 each way; 1 (and 0 x 0) when no font can be made.
  int32_t GetTextSize(int32_t* width, int32_t* height) const;

  const std::string& Text() const { return text_; }
  int32_t BlendRate() const { return blendRate_; }
  const TextPlane* BlendPlane() const { return blendPlane_.get(); }

 private:
  // Copies the settings into the blend plane and renders it again.
  void Rerender();
  // Stores a setting that changes, then renders again.
  template <typename T, typename V>
  void Set(T& field, const V& value);

  std::string text_;
  uint32_t color_ = 0xFFFFFF;
  int64_t backColor_ = 0x808080;
  int32_t size_ = 16;
  std::string fontName_ = FontTableName(0);
  int32_t lineHeight_ = 20;
  std::unique_ptr<TextPlane> blendPlane_;
  int32_t blendRate_ = 256;

  // The opaque picture, made again when a setting or the colours it was
  // drawn in change.
  TextImage opaque_;
  bool opaqueStale_ = true;
  uint32_t drawnColor_ = 0, drawnBack_ = 0;
  GlyphMode drawnMode_ = GlyphMode::kSmooth;
};

// The text-layer pool that scripts address by index, re-created as a whole
// when its size setting changes (every layer leaves the list then).
class TextLayerPool {
 public:
  static void Recreate(int32_t count);
  static void Destroy() { Recreate(0); }
  // Layer `index`, or null outside the pool.
  static TextLayer* At(int32_t index);
  static int32_t Count();
};

}  // namespace tv
