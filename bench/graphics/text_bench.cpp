// Text layers in a 640 x 480 x 32 frame: the device-context pass with 20
// opaque layers of 40 characters, each with its shadow (to be set beside
// graphics_bench's whole frame of 200 sprites); the same when every text
// changes each frame; and a blended layer left unchanged, whose frame costs
// one blend of its plane (its render counter shows it is not rendered again)
// against a BlendBlt of a plane of the same size.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "files/shift_jis.h"
#include "graphics/device_context.h"
#include "graphics/display.h"
#include "graphics/layer.h"
#include "graphics/plane.h"
#include "graphics/surface_blit.h"
#include "graphics/text_layer.h"
#include "tests/graphics/fake_display_device.h"

namespace tv {
namespace {

// 20 half-width and 20 full-width characters.
const std::string kLine = Sjis("SCORE 0012345 HI 99 ステージ０３　残り時間９９秒　ハイスコア");

struct Screen {
  testing::FakeDisplayDevice device;
  CDirectDraw display;
  Screen() {
    CDirectDraw::SetCurrent(&display);
    display.SetPlatform(&device);
    display.SetDisplay(1, 640, 480, 32);
    display.Initialize(0);
    display.SetFillColorRGB(0x804020);
    display.ClearSecondary();
  }
  ~Screen() { CDirectDraw::SetCurrent(nullptr); }
};

// The device-context pass of a frame: one context on the secondary, every
// opaque layer drawn through it.
void TextPass(CDirectDraw& display) {
  DeviceContext* dc = nullptr;
  if (display.BeginPaintSecondary(&dc) != 0) return;
  for (Layer* l : LayerList::Layers()) l->DrawWithDC(*dc);
  display.EndPaintSecondary();
}

void BM_OpaqueTextLayers(benchmark::State& state) {
  const bool changing = state.range(0) != 0;
  Screen screen;
  TextLayerPool::Recreate(20);
  for (int i = 0; i < 20; ++i) {
    TextLayer& l = *TextLayerPool::At(i);
    LayerList::Add(&l);
    l.SetPos(4, 4 + 23 * i);
    l.SetText(kLine);
  }
  int frame = 0;
  for (auto _ : state) {
    if (changing) {
      for (int i = 0; i < 20; ++i) TextLayerPool::At(i)->SetText(kLine + std::to_string(frame % 10));
      ++frame;
    }
    TextPass(screen.display);
  }
  state.SetItemsProcessed(state.iterations() * 20);
  TextLayerPool::Destroy();
}
BENCHMARK(BM_OpaqueTextLayers)->ArgName("changing")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_BlendedTextUnchanged(benchmark::State& state) {
  Screen screen;
  TextLayerPool::Recreate(1);
  TextLayer& l = *TextLayerPool::At(0);
  l.SetText(kLine);
  l.SetBlendRate(128);
  LayerList::Add(&l);
  l.SetPos(10, 100);
  for (auto _ : state) l.DrawDirect();
  state.counters["renders"] = l.BlendPlane()->Renders();
  state.counters["pixels"] = l.BlendPlane()->Width() * l.BlendPlane()->Height();
  TextLayerPool::Destroy();
}
BENCHMARK(BM_BlendedTextUnchanged)->Unit(benchmark::kMicrosecond);

// A plain plane of the text plane's size blended at the same rate.
void BM_PlaneBlendOfTheSameSize(benchmark::State& state) {
  Screen screen;
  TextLayerPool::Recreate(1);
  TextLayer& l = *TextLayerPool::At(0);
  l.SetText(kLine);
  int32_t w = 0, h = 0;
  l.GetTextSize(&w, &h);
  CPlane plane;
  plane.CreatePlane(w, h);
  // No pixel left out by the key: every one is blended.
  FillRect(*plane.GetSurface(), nullptr, 0xFFFFFF);
  plane.EnableBlendColorKey(true);
  BlendWeights half{{128, 128, 128, 128, 128, 128}};
  for (auto _ : state) plane.BlendBlt(10, 100, half);
  state.counters["pixels"] = w * h;
  TextLayerPool::Destroy();
}
BENCHMARK(BM_PlaneBlendOfTheSameSize)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tv

BENCHMARK_MAIN();
