// Copies, stretched copies and blends of our surfaces against SDL2's own
// blitter on surfaces of the same format, with memcpy of the same bytes as
// the physical limit; and one whole frame of a typical game.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "graphics/blend_kernels.h"
#include "graphics/display.h"
#include "graphics/plane.h"
#include "graphics/plane_pool.h"
#include "base/error_log.h"
#include "graphics/surface_blit.h"

namespace tv {

// Without the runtime's error log, failures (there are none here) go nowhere.
__attribute__((weak)) void ErrorLog(std::string_view) {}

namespace {

// Magenta as 0xRRGGBB, which is also its raw value in a 32-bit pixel, so only 16-bit surfaces need
// it converted.
constexpr uint32_t kKey = 0x00FF00FF;

// Every fourth pixel is the key colour, the rest a pattern.
uint32_t PatternPixel(int x, int y) { return (x + y) % 4 == 0 ? kKey : static_cast<uint32_t>(x * 2654435761u ^ y * 40503u) & 0xFFFFFF; }

// Builds a patterned surface with its colour key set. At 16 bits both the pixels and the key go
// through RawFromRgb, so key pixels still compare equal to the key.
SurfacePtr MakeSurface(SurfaceProvider& provider, int w, int h, int depth) {
  SurfacePtr s = provider.Create(w, h, PixelFormat::ForDepth(depth), MemoryKind::kSystem);
  PixelView v = s->View();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t p = PatternPixel(x, y);
      if (depth == 16) p = RawFromRgb(v.format, p);
      // Copies only the low bytes of p, three of them at 24 bits, which relies on a little-endian
      // host.
      std::memcpy(v.At(x, y), &p, static_cast<size_t>(v.format.BytesPerPixel()));
    }
  s->SetColorKey(depth == 16 ? RawFromRgb(v.format, kKey) : kKey);
  return s;
}

// The SDL counterpart with the same pattern. No colour key is set, so callers add one where they
// need it, and they also free the surface.
SDL_Surface* MakeSdlSurface(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) static_cast<uint32_t*>(s->pixels)[y * s->pitch / 4 + x] = PatternPixel(x, y);
  return s;
}

// An argument of 32 copies a 32 x 32 sprite, and 640 a whole 640 x 480 picture. Sdl() and Memcpy()
// use the same rule, so their figures compare directly.
void Ours(benchmark::State& state, bool keyed) {
  int size = static_cast<int>(state.range(0));
  SurfaceProvider provider;
  SurfacePtr dst = provider.Create(640, 480, PixelFormat::ForDepth(32), MemoryKind::kSystem);
  SurfacePtr src = MakeSurface(provider, size, size > 32 ? size * 3 / 4 : size, 32);
  Rect r{0, 0, src->Width(), src->Height()};
  for (auto _ : state) {
    BltFast(*dst, 0, 0, *src, r, keyed);
    // Makes the compiler assume that memory is read here, so the copy cannot be dropped as unused.
    benchmark::ClobberMemory();
  }
  // An item is a pixel, so the reported rate is pixels per second; the byte count uses 4 bytes per
  // pixel.
  state.SetItemsProcessed(state.iterations() * r.Width() * r.Height());
  state.SetBytesProcessed(state.iterations() * r.Width() * r.Height() * 4);
}

void Sdl(benchmark::State& state, bool keyed) {
  int size = static_cast<int>(state.range(0));
  int h = size > 32 ? size * 3 / 4 : size;
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Surface* src = MakeSdlSurface(size, h);
  if (keyed) SDL_SetColorKey(src, SDL_TRUE, kKey);
  SDL_Rect r{0, 0, size, h};
  for (auto _ : state) {
    // SDL_BlitSurface writes the clipped rectangle back into d, so each pass starts from a new
    // one.
    SDL_Rect d{0, 0, size, h};
    SDL_BlitSurface(src, &r, dst, &d);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * size * h);
  state.SetBytesProcessed(state.iterations() * size * h * 4);
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
}

void Memcpy(benchmark::State& state) {
  int size = static_cast<int>(state.range(0));
  int h = size > 32 ? size * 3 / 4 : size;
  SurfaceProvider provider;
  SurfacePtr dst = provider.Create(640, 480, PixelFormat::ForDepth(32), MemoryKind::kSystem);
  SurfacePtr src = MakeSurface(provider, size, h, 32);
  PixelView d = dst->View(), s = src->View();
  for (auto _ : state) {
    // Goes row by row because the two surfaces may have different pitches; only the visible bytes
    // are copied.
    for (int y = 0; y < h; ++y) std::memcpy(d.Row(y), s.Row(y), static_cast<size_t>(size) * 4);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * size * h);
  state.SetBytesProcessed(state.iterations() * size * h * 4);
}

void BM_CopyOurs(benchmark::State& s) { Ours(s, false); }
void BM_CopySdl(benchmark::State& s) { Sdl(s, false); }
void BM_KeyedCopyOurs(benchmark::State& s) { Ours(s, true); }
void BM_KeyedCopySdl(benchmark::State& s) { Sdl(s, true); }
void BM_CopyMemcpy(benchmark::State& s) { Memcpy(s); }
BENCHMARK(BM_CopyMemcpy)->Arg(32)->Arg(640);
BENCHMARK(BM_CopyOurs)->Arg(32)->Arg(640);
BENCHMARK(BM_CopySdl)->Arg(32)->Arg(640);
BENCHMARK(BM_KeyedCopyOurs)->Arg(32)->Arg(640);
BENCHMARK(BM_KeyedCopySdl)->Arg(32)->Arg(640);

// 320 x 240 stretched to 640 x 480.
void BM_Scaled2xOurs(benchmark::State& state) {
  SurfaceProvider provider;
  SurfacePtr dst = provider.Create(640, 480, PixelFormat::ForDepth(32), MemoryKind::kSystem);
  SurfacePtr src = MakeSurface(provider, 320, 240, 32);
  for (auto _ : state) {
    StretchBlt(*dst, {0, 0, 640, 480}, *src, {0, 0, 320, 240}, state.range(0) != 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_Scaled2xOurs)->Arg(0)->Arg(1);

void BM_Scaled2xSdl(benchmark::State& state) {
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Surface* src = MakeSdlSurface(320, 240);
  // Argument 0 is the plain stretch and 1 the keyed one, matching the flag that BM_Scaled2xOurs
  // passes.
  if (state.range(0) != 0) SDL_SetColorKey(src, SDL_TRUE, kKey);
  for (auto _ : state) {
    SDL_Rect d{0, 0, 640, 480};
    SDL_BlitScaled(src, nullptr, dst, &d);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
}
BENCHMARK(BM_Scaled2xSdl)->Arg(0)->Arg(1);

// Blends of 640 x 480 (or 64 x 64) pixels per screen format.
void BM_Blend(benchmark::State& state) {
  // The arguments are depth, width and keyed. A width of 640 gives 480 rows, while 64 stays
  // square.
  int depth = static_cast<int>(state.range(0)), size = static_cast<int>(state.range(1));
  bool keyed = state.range(2) != 0;
  int w = size, h = size > 64 ? size * 3 / 4 : size;
  SurfaceProvider provider;
  SurfacePtr dst = MakeSurface(provider, w, h, depth), src = MakeSurface(provider, w, h, depth);
  PixelView dv = dst->View(), sv = src->View();
  BlendWeights weights{{128, 128, 128, 128, 128, 128}};
  // MakeSurface has set a key on every surface, so there is one to read. The blender is given its
  // address, so key is declared outside the loop and outlives each blender.
  uint32_t key = *src->ColorKey();
  for (auto _ : state) {
    // Made anew in each iteration, so the cost of setting up a blender is part of the figure, as
    // it would be for a single blend call.
    RowBlender blender(dv.format, weights, keyed ? &key : nullptr);
    for (int y = 0; y < h; ++y) blender.Blend(dv.Row(y), sv.Row(y), w);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * w * h);
}
// Three depths, two sizes, with and without a key: twelve runs.
BENCHMARK(BM_Blend)->ArgsProduct({{16, 24, 32}, {64, 640}, {0, 1}});

// SDL's own alpha blend of a half-transparent surface, for reference.
void BM_BlendSdl(benchmark::State& state) {
  int size = static_cast<int>(state.range(0)), h = size > 64 ? size * 3 / 4 : size;
  SDL_Surface* dst = MakeSdlSurface(size, h);
  SDL_Surface* src = MakeSdlSurface(size, h);
  SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
  // These surfaces have no alpha channel, so this value alone makes the source translucent: 128 of
  // 255, about half.
  SDL_SetSurfaceAlphaMod(src, 128);
  for (auto _ : state) {
    SDL_BlitSurface(src, nullptr, dst, nullptr);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * size * h);
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
}
BENCHMARK(BM_BlendSdl)->Arg(64)->Arg(640);

void BM_Brightness32(benchmark::State& state) {
  SurfaceProvider provider;
  SurfacePtr s = MakeSurface(provider, 640, 480, 32);
  PixelView v = s->View();
  for (auto _ : state) {
    RowBlender darken = Brightener(v.format, 200);
    // Source and destination are the same row, so each pass works on the result of the one before
    // it and not on the original pattern.
    for (int y = 0; y < 480; ++y) darken.Blend(v.Row(y), v.Row(y), 640);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_Brightness32);

// A display that accepts every mode change and shows nothing. Present is empty, so the whole-frame
// figure holds the drawing and DrawFrame's own work but no window system.
class NullDevice : public DisplayDevice {
 public:
  int DesktopDepth() override { return 32; }
  void DesktopSize(int* w, int* h) override { *w = 1920, *h = 1080; }
  bool SetCooperation(Cooperation) override { return true; }
  bool SetDisplayMode(int, int, int) override { return true; }
  bool RestoreDisplayMode() override { return true; }
  void SetWindowStyle(uint32_t) override {}
  void SetClientSize(int, int) override {}
  void ShowWindow() override {}
  void SetInputMethodAttached(bool) override {}
  void SetCursorShown(bool) override {}
  void ClearCursorShape() override {}
  void Present(const ScreenImage&) override {}
};

// A game's frame at 640 x 480 x 32: a background, 200 keyed 32 x 32
// sprites, 20 blended 64 x 64 planes, then DrawFrame's presentation copy.
void BM_WholeFrame(benchmark::State& state) {
  // Declared before the display, which keeps a pointer to it, so the device is destroyed later.
  NullDevice device;
  auto display = std::make_unique<CDirectDraw>();
  CDirectDraw::SetCurrent(display.get());
  display->SetPlatform(&device);
  display->SetDisplay(1, 640, 480, 32);
  display->Initialize(0);
  // Three slots: 0 is the background, 1 the sprite and 2 the translucent plane.
  PlanePool::Recreate(3);
  CPlane& background = *PlanePool::At(0);
  CPlane& sprite = *PlanePool::At(1);
  CPlane& glass = *PlanePool::At(2);
  background.CreatePlane(640, 480);
  sprite.CreatePlane(32, 32);
  glass.CreatePlane(64, 64);
  for (CPlane* p : {&background, &sprite, &glass}) {
    PixelView v = p->GetSurface()->View();
    for (int y = 0; y < v.height; ++y)
      for (int x = 0; x < v.width; ++x) reinterpret_cast<uint32_t*>(v.Row(y))[x] = PatternPixel(x, y);
    // The same colour as kKey, so about a quarter of each plane's pixels are in the key colour.
    p->SetColorKeyRGB(0xFF00FF);
  }
  BlendWeights half{{128, 128, 128, 128, 128, 128}};
  for (auto _ : state) {
    background.BltFast(0, 0);
    // The positions are spread but the same in every run. The first sprite lies at (-10, -10), so
    // some hang over the screen's edge.
    for (int i = 0; i < 200; ++i) sprite.Blt((i * 37) % 620 - 10, (i * 53) % 460 - 10);
    // These also reach past the edge: i = 6 gives (582, 426), and 64 pixels from there end at 646
    // and 490.
    for (int i = 0; i < 20; ++i) glass.BlendBlt((i * 97) % 600, (i * 71) % 440, half);
    display->DrawFrame();
  }
  // One item is one frame, so the rate reads as frames per second.
  state.SetItemsProcessed(state.iterations());
  // The planes go first, while the display they were created under still exists.
  PlanePool::Destroy();
  display.reset();
}
BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tv

BENCHMARK_MAIN();
