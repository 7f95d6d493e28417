#include "graphics/layer.h"

#include <algorithm>

#include "graphics/display.h"

namespace tv {
namespace {

struct List {
  std::vector<Layer*> layers;
  int32_t dcCount = 0;
};

// Never destroyed: layers that outlive the engine (statics at the process's
// end) still leave it safely.
List& TheList() {
  static List* list = new List;
  return *list;
}

void DrawPass() {
  // By index: a layer's drawing never changes the list, but stays safe if it did.
  const std::vector<Layer*>& layers = TheList().layers;
  for (size_t i = 0; i < layers.size(); ++i) {
    if (!layers[i]->drawsWithDC && !layers[i]->late) layers[i]->DrawDirect();
  }
}

void GdiPass(DeviceContext& dc) {
  const std::vector<Layer*>& layers = TheList().layers;
  for (size_t i = 0; i < layers.size(); ++i) {
    if (layers[i]->drawsWithDC && !layers[i]->late) layers[i]->DrawWithDC(dc);
  }
}

void LatePass() {
  const std::vector<Layer*>& layers = TheList().layers;
  for (size_t i = 0; i < layers.size(); ++i) {
    if (!layers[i]->drawsWithDC && layers[i]->late) layers[i]->DrawDirect();
  }
}

// The list joins the display's frame the first time a layer is added (and
// again should the display be a new one).
void Hook() {
  CDirectDraw* d = CDirectDraw::Current();
  if (d == nullptr) return;
  if (!d->HasDrawCallback(DrawPass)) {
    d->AddDrawCallback(DrawPass);
    d->AddLateCallback(LatePass);
  }
  if (TheList().dcCount > 0 && !d->HasGdiCallback(GdiPass)) d->AddGdiCallback(GdiPass);
}

void CountUp() {
  ++TheList().dcCount;
  Hook();
}

void CountDown() {
  if (--TheList().dcCount > 0) return;
  if (CDirectDraw* d = CDirectDraw::Current()) d->RemoveGdiCallback(GdiPass);
}

}  // namespace

Layer::~Layer() {
  if (registered) LayerList::Remove(this);
}

void LayerList::Add(Layer* layer) {
  if (layer->registered) return;
  Hook();
  if (layer->drawsWithDC) CountUp();
  TheList().layers.push_back(layer);
  layer->registered = true;
}

void LayerList::Remove(Layer* layer) {
  if (!layer->registered) return;
  if (layer->drawsWithDC) CountDown();
  std::vector<Layer*>& layers = TheList().layers;
  layers.erase(std::remove(layers.begin(), layers.end(), layer), layers.end());
  layer->registered = false;
}

void LayerList::SetDrawsWithDC(Layer* layer, bool on) {
  if (layer->drawsWithDC == on) return;
  layer->drawsWithDC = on;
  if (!layer->registered) return;
  if (on) CountUp();
  else CountDown();
}

const std::vector<Layer*>& LayerList::Layers() { return TheList().layers; }
int32_t LayerList::DeviceContextCount() { return TheList().dcCount; }

}  // namespace tv
