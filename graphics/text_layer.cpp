/*
 * Draws text layers along one of two paths, chosen by the blend rate. At 256 a layer keeps an
 * opaque picture, rebuilt only when it is next drawn through a device context; at other rates it
 * owns a text plane that renders as soon as a setting changes and is composited onto the locked
 * secondary surface. The setters share one helper, which marks the opaque picture stale and passes
 * the settings on to the plane if there is one.
 */
#include "graphics/text_layer.h"

#include "files/shift_jis.h"
#include "graphics/device_context.h"
#include "graphics/display.h"
#include "graphics/indexed_pool.h"

namespace tv {
namespace {

// The opaque path's shadow lies at these offsets, the text plane's at others.
constexpr Offset kLayerShadow[] = {{1, 0}, {0, 1}, {2, 1}, {1, 2}, {2, 2}};
// No copy lies more than 2 pixels right or down, so the 3 extra pixels a plane gets each way have
// room for the shift.
constexpr Offset kPlaneShadow[] = {{2, 0}, {0, 2}, {2, 1}, {1, 2}, {2, 2}};

// Opaque text on 8-bit screens takes the brightness itself; deeper screens
// darken the finished picture instead. Colours with flag bits stay as they are.
uint32_t AdjustedColor(uint32_t rgb) {
  // Only the bits above the RGB are dropped: 0x1FF8040 gives 0xFF8040 at any brightness.
  if (rgb >= 0x1000000) return rgb & 0xFFFFFF;
  CDirectDraw* d = CDirectDraw::Current();
  int32_t b = d != nullptr ? d->GetBrightness() : 256;
  if (b == 256 || GetBpp() != 8) return rgb;
  // At brightness 128 a component of 255 becomes 255 * 128 >> 8 = 127.
  auto scale = [b](uint32_t c) { return static_cast<uint32_t>((int64_t{c} * b) >> 8) & 0xFF; };
  return MakeRgb(scale(RgbRed(rgb)), scale(RgbGreen(rgb)), scale(RgbBlue(rgb)));
}

// Smooth edges need in-between colours that a palette may not hold, so palettized surfaces get
// solid glyphs.
GlyphMode ModeFor(const PixelFormat& f) { return f.Palettized() ? GlyphMode::kSolid : GlyphMode::kSmooth; }
GlyphMode ScreenMode() { return GetBpp() == 8 ? GlyphMode::kSolid : GlyphMode::kSmooth; }

}  // namespace

std::string FontTableName(int32_t number) {
  static const std::string names[4] = {Sjis("ＭＳ ゴシック"), Sjis("ＭＳ Ｐゴシック"), Sjis("ＭＳ 明朝"),
                                       Sjis("ＭＳ Ｐ明朝")};
  return number >= 0 && number < 4 ? names[number] : std::string();
}

TextPlane::TextPlane() {
  blendColorKey_ = true;
  redrawOnPaletteChange_ = true;
}

int32_t TextPlane::Restore() {
  // The copy keeps the view from pointing at the member that Render replaces.
  Render(std::string(text));
  return 0;
}

// The old surface and picture go first, so an early return cannot leave the previous text showing.
// The counter also counts calls that end up drawing nothing.
void TextPlane::Render(std::string_view newText) {
  ReleaseSurfaceAndPalette();
  image_.Clear();
  text = std::string(newText);
  ++renders_;
  if (text.empty()) return;
  Font* font = FindFont(fontName, size);
  if (font == nullptr) return;
  // The surface does not exist yet, so measuring goes by the screen's depth; painting below goes
  // by the format the surface really got.
  const GlyphMode mode = ScreenMode();
  TextExtent e = MeasureText(*font, text, mode);
  // Multiplied in 64 bits so that a huge text cannot overflow the test. An extent of 2045 x 2045
  // gives 2048 * 2048, exactly the limit, and is still made.
  if (int64_t{e.width + 3} * (e.height + 3) > kMaxTextPixels) return;
  if (CreatePlane(e.width + 3, e.height + 3) != 0) return;
  TextPaint paint;
  paint.text = text;
  paint.lineHeight = lineHeight;
  paint.color = color & 0xFFFFFF;
  paint.shadow = backColor < 0 ? -1 : backColor & 0xFFFFFF;
  paint.shadowOffsets = kPlaneShadow;
  paint.mode = ModeFor(m_lpSurface->Format());
  const Rect whole = Whole();
  if (!image_.Render(*font, paint, &whole)) return;
  DeviceContext* dc = nullptr;
  if (BeginPaint(&dc) == 0) {
    image_.PaintOverBlack(*dc);
    EndPaint();
  }
}

void TextPlane::BlendOnto(int32_t px, int32_t py, int32_t rate) const {
  // A plane that lost its surface (a display change) shows nothing until it renders again.
  CDirectDraw* d = CDirectDraw::Current();
  if (m_lpSurface == nullptr || d == nullptr || d->Secondary() == nullptr) return;
  PixelView v;
  // The ink comes from image_, not from the plane's own surface, so only the secondary is locked.
  if (d->Secondary()->Lock(&v) != kSurfaceOk) return;
  // Coverage blended at the rate: full ink mixes as the blend of the plane
  // would, edges in proportion, and the black around the letters not at all.
  image_.Composite(v, px, py, rate);
  d->Secondary()->Unlock();
}

TextLayer::TextLayer() { drawsWithDC = true; }

TextLayer::~TextLayer() {
  if (registered) LayerList::Remove(this);
}

// Without a plane this only sets the flag, and the work waits for the next DrawWithDC; with one,
// each call renders at once.
void TextLayer::Rerender() {
  opaqueStale_ = true;
  if (blendPlane_ == nullptr) return;
  TextPlane& p = *blendPlane_;
  p.color = color_;
  p.backColor = backColor_;
  p.size = size_;
  p.lineHeight = lineHeight_;
  p.fontName = fontName_;
  p.Render(text_);
}

void TextLayer::SetPos(int32_t px, int32_t py) {
  x = px;
  y = py;
}

template <typename T, typename V>
void TextLayer::Set(T& field, const V& value) {
  // Setting the same value again costs no rendering, even when done every frame.
  if (field == value) return;
  field = value;
  Rerender();
}

void TextLayer::SetText(std::string_view text) { Set(text_, text); }

void TextLayer::SetSize(int32_t size) {
  // The size also becomes the line height, so a caller that wants another spacing must set it
  // after the size.
  SetLineHeight(size);
  Set(size_, size);
}

void TextLayer::SetLineHeight(int32_t h) { Set(lineHeight_, h); }
void TextLayer::SetColor(uint32_t rgb) { Set(color_, rgb); }
void TextLayer::SetBackColor(int64_t rgb) { Set(backColor_, rgb); }

void TextLayer::SetFontNo(int32_t number) { SetFontName(FontTableName(number)); }

void TextLayer::SetFontName(std::string_view name) { Set(fontName_, name); }

void TextLayer::SetBlendRate(int32_t rate) {
  if (rate == blendRate_) return;
  blendRate_ = rate;
  if (rate == 256) {
    blendPlane_.reset();
    LayerList::SetDrawsWithDC(this, true);
    return;
  }
  // The rate is applied while blending, so going from 128 to 64 needs no new rendering.
  if (blendPlane_ != nullptr) return;
  // The new plane takes every setting and renders the text.
  blendPlane_ = std::make_unique<TextPlane>();
  // This also marks the opaque picture stale, so it is rebuilt if the rate returns to 256.
  Rerender();
  LayerList::SetDrawsWithDC(this, false);
}

void TextLayer::DrawWithDC(DeviceContext& dc) {
  if (blendRate_ != 256 && blendPlane_ != nullptr) return;
  const uint32_t color = AdjustedColor(color_);
  // No shadow and a black one both give 0 here; the change between them is still noticed, because
  // SetBackColor marks the picture stale.
  const uint32_t back = backColor_ < 0 ? 0 : AdjustedColor(static_cast<uint32_t>(backColor_));
  const GlyphMode mode = ModeFor(dc.Pixels().format);
  // Comparing the adjusted colours catches a change of brightness, which no setter reports.
  if (opaqueStale_ || color != drawnColor_ || back != drawnBack_ || mode != drawnMode_) {
    opaque_.Clear();
    drawnColor_ = color, drawnBack_ = back, drawnMode_ = mode;
    Font* font = FindFont(fontName_, size_);
    // A font that cannot be made is tried again at the next change.
    opaqueStale_ = false;
    if (font == nullptr) return;
    TextPaint paint;
    paint.text = text_;
    paint.lineHeight = lineHeight_;
    paint.color = color;
    paint.shadow = backColor_ < 0 ? int64_t{-1} : int64_t{back};
    paint.shadowOffsets = kLayerShadow;
    paint.mode = mode;
    opaque_.Render(*font, paint);
  }
  opaque_.Draw(dc, x, y);
}

void TextLayer::DrawDirect() {
  if (blendRate_ != 256 && blendPlane_ != nullptr) blendPlane_->BlendOnto(x, y, blendRate_);
}

int32_t TextLayer::GetTextSize(int32_t* width, int32_t* height) const {
  *width = *height = 0;
  Font* font = FindFont(fontName_, size_);
  if (font == nullptr) return 1;
  // Measured in the same mode and with the same margin as the plane's surface, so both sizes
  // agree.
  TextExtent e = MeasureText(*font, text_, ScreenMode());
  *width = e.width + 3;
  *height = e.height + 3;
  return 0;
}

namespace {
IndexedPool<TextLayer> g_layers;
}  // namespace

void TextLayerPool::Recreate(int32_t count) { g_layers.Recreate(count); }
TextLayer* TextLayerPool::At(int32_t index) { return g_layers.At(index); }
int32_t TextLayerPool::Count() { return g_layers.Count(); }

}  // namespace tv
