// The overlays beside the text layers: the frame-rate display and the mouse
// cursor drawn from a plane. They belong to the running engine and go when
// it ends.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/layer.h"
#include "graphics/text_image.h"

namespace tv {

// "FPS measured/target" in a 30-pixel default face, light on a dark blue
// shadow, drawn in the device-context pass.
class FPSLayer : public Layer {
 public:
  FPSLayer();
  void DrawWithDC(DeviceContext& dc) override;

 private:
  std::string drawn_;  // the text the picture holds
  GlyphMode drawnMode_ = GlyphMode::kSmooth;
  TextImage image_;
};

// The cursor: a pool plane keyed onto the finished frame with its hot spot
// (x, y) on the pointer, after the brightness pass. The plane is held by its
// pool index and looked up at each frame, so a rebuilt plane pool gives it
// the new pool's plane of that index (nothing is drawn while that plane has
// no picture or the index is outside the pool).
class MouseLayer : public Layer {
 public:
  MouseLayer(int32_t plane, int32_t hotX, int32_t hotY);
  ~MouseLayer() override;
  void DrawDirect() override;

  bool enabled = true;
  int32_t plane;
};

// The engine's frame-rate layer (made on first use).
FPSLayer& FrameRateLayer();
// The mouse layer while one exists.
MouseLayer* CurrentMouseLayer();
// Makes the mouse layer, or gives the existing one the plane with the hot
// spot at (0, 0); then the mouse-input object, if the layer made none yet.
void MouseLayerOn(int32_t plane, int32_t hotX, int32_t hotY);
// Ends the mouse layer and its mouse-input object.
void MouseLayerOff();
// At the engine's end: the mouse layer and the frame-rate layer go.
void DestroyOverlays();

}  // namespace tv
