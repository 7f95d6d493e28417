/*
 * Draws the frame-rate text and a mouse cursor taken from a plane over the game picture. Both
 * layers live in one static record, are made on demand and are gone after DestroyOverlays. The
 * display's passes call them each frame: the frame-rate layer reuses its rendered text while it
 * still fits, and the mouse layer looks up pointer and plane afresh. The mouse-input object is
 * made and ended through the hooks, in step with the mouse layer.
 */
#include "graphics/overlays.h"

#include <cstdio>
#include <memory>

#include "frame/fps_timer.h"
#include "base/pointer_source.h"
#include "graphics/device_context.h"
#include "graphics/display.h"
#include "graphics/mouse_input_hooks.h"
#include "graphics/plane.h"
#include "graphics/plane_pool.h"

namespace tv {
namespace {

constexpr int kFpsHeight = 30;
constexpr uint32_t kFpsShadow = 0x800000;  // dark blue
constexpr uint32_t kFpsText = 0xA5DCE0;
constexpr Offset kFpsShadowOffsets[] = {{2, 0}, {0, 2}, {2, 1}, {1, 2}, {2, 2}};

struct Overlays {
  std::unique_ptr<FPSLayer> fps;
  std::unique_ptr<MouseLayer> mouse;
  bool mouseInput = false;  // the mouse layer made the mouse-input object
};

Overlays& State() {
  static Overlays overlays;
  return overlays;
}

void SetCursor(bool visible) {
  if (CDirectDraw* d = CDirectDraw::Current()) d->SetCursorVisible(visible);
}

}  // namespace

// Set directly because the layer is not registered yet, and Add will count it. On a registered
// layer the flag must change through LayerList::SetDrawsWithDC, or the count no longer matches.
FPSLayer::FPSLayer() { drawsWithDC = true; }

void FPSLayer::DrawWithDC(DeviceContext& dc) {
  char text[48];
  std::snprintf(text, sizeof text, "FPS %u/%u", FrameTimer().GetRealFPS(), FrameTimer().GetFPS());
  const GlyphMode mode = dc.Pixels().format.Palettized() ? GlyphMode::kSolid : GlyphMode::kSmooth;
  // Going from 60/60 to 59/60 renders anew; an unchanged text is only drawn. The empty check makes
  // a frame without a font try again at the next one.
  if (text != drawn_ || mode != drawnMode_ || image_.Empty()) {
    drawn_ = text;
    drawnMode_ = mode;
    image_.Clear();
    Font* font = FindFont("", kFpsHeight);
    if (font == nullptr) return;
    TextPaint paint;
    paint.text = drawn_;
    paint.lineHeight = font->Height();
    paint.color = kFpsText;
    paint.shadow = kFpsShadow;
    paint.shadowOffsets = kFpsShadowOffsets;
    paint.mode = mode;
    image_.Render(*font, paint);
  }
  image_.Draw(dc, x, y);
}

MouseLayer::MouseLayer(int32_t planeIndex, int32_t hotX, int32_t hotY) : plane(planeIndex) {
  x = hotX;
  y = hotY;
  SetCursor(false);
  late = true;
  enabled = true;
  LayerList::Add(this);
}

MouseLayer::~MouseLayer() {
  if (enabled) SetCursor(true);
  LayerList::Remove(this);
}

void MouseLayer::DrawDirect() {
  CDirectDraw* d = CDirectDraw::Current();
  if (d == nullptr) return;
  int32_t px = 0, py = 0;
  PointerSource* pointer = SharedPointer();
  // Over the title bar (above the client area) the system cursor shows
  // instead; the pointer source gives client coordinates in both modes.
  if (!enabled || pointer == nullptr || !pointer->Position(&px, &py) || py < 0) {
    d->SetCursorVisible(true);
    return;
  }
  d->SetCursorVisible(false);
  // The hot spot is subtracted so that it lands on the pointer: pointer (100, 80) with hot spot
  // (4, 2) puts the plane's corner at (96, 78).
  if (CPlane* p = PlanePool::At(plane)) p->Blt(px - x, py - y);
}

FPSLayer& FrameRateLayer() {
  Overlays& s = State();
  if (s.fps == nullptr) s.fps = std::make_unique<FPSLayer>();
  return *s.fps;
}

MouseLayer* CurrentMouseLayer() { return State().mouse.get(); }

void MouseLayerOn(int32_t plane, int32_t hotX, int32_t hotY) {
  Overlays& s = State();
  if (s.mouse != nullptr) {
    s.mouse->plane = plane;
    s.mouse->x = s.mouse->y = 0;
  } else {
    s.mouse = std::make_unique<MouseLayer>(plane, hotX, hotY);
  }
  // The flag pairs create with destroy: a second call while the layer exists makes no second
  // object.
  if (!s.mouseInput) {
    s.mouseInput = true;
    if (MouseInput().create) MouseInput().create();
  }
}

void MouseLayerOff() {
  Overlays& s = State();
  // The layer goes first, which leaves the list and shows the system cursor again, before its
  // input object ends.
  s.mouse.reset();
  if (s.mouseInput) {
    s.mouseInput = false;
    if (MouseInput().destroy) MouseInput().destroy();
  }
}

void DestroyOverlays() {
  MouseLayerOff();
  State().fps.reset();
}

}  // namespace tv
