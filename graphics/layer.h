// What is drawn over the game picture every frame: layers (text layers, the
// frame-rate display, the mouse cursor) in one process-wide list that draws
// them from three passes of the display's frame sequence.
#pragma once

#include <cstdint>
#include <vector>

namespace tv {

class DeviceContext;

class Layer {
 public:
  Layer() = default;
  // A registered layer leaves the list.
  virtual ~Layer();
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  virtual void DrawWithDC(DeviceContext&) {}
  virtual void DrawDirect() {}

  int32_t x = 0, y = 0;
  bool drawsWithDC = false;  // drawn in the device-context pass
  bool registered = false;   // in the list
  bool late = false;         // drawn after the brightness pass
};

// The passes: every layer with neither flag (before the device-context
// pass), every layer with drawsWithDC and not late (with the device
// context), every late layer without drawsWithDC (just before presentation);
// a layer with both flags is never drawn. The device-context pass is in the
// display's frame only while the count of registered layers with
// drawsWithDC is above 0.
class LayerList {
 public:
  // Appends a layer that is not registered yet.
  static void Add(Layer* layer);
  static void Remove(Layer* layer);
  // Changes drawsWithDC; for a registered layer the count follows, and the
  // layer keeps its place.
  static void SetDrawsWithDC(Layer* layer, bool on);

  static const std::vector<Layer*>& Layers();
  static int32_t DeviceContextCount();
};

}  // namespace tv
