// A 640 x 480 PNG and JPEG loaded into a plane (the file read, the header
// check, the decoder, the drawing into the plane's surface and the key)
// against SDL2_image alone decoding the same bytes from memory; and the
// decoder with the drawing, and the file read, each on its own.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "files/file.h"
#include "files/paths.h"
#include "graphics/display.h"
#include "graphics/picture_loader.h"
#include "graphics/plane.h"
#include "graphics/plane_pool.h"
#include "graphics/surface_provider.h"
#include "tests/graphics/fake_display_device.h"

namespace tv {
namespace {

constexpr int kW = 640, kH = 480;

// A picture with smooth areas, edges and some noise, as a game's backdrop.
SDL_Surface* Backdrop() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 24, SDL_PIXELFORMAT_RGB24);
  uint32_t noise = 12345;
  for (int y = 0; y < kH; ++y) {
    auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < kW; ++x) {
      noise = noise * 1103515245u + 12345u;
      int n = int(noise >> 28) - 8;
      bool band = ((x / 80) + (y / 60)) % 2 == 0;
      row[3 * x] = uint8_t(std::clamp(x * 255 / kW + n, 0, 255));
      row[3 * x + 1] = uint8_t(std::clamp((band ? 180 : 60) + n, 0, 255));
      row[3 * x + 2] = uint8_t(std::clamp(y * 255 / kH + n, 0, 255));
    }
  }
  return s;
}

struct Files {
  std::filesystem::path folder;
  std::string png, jpg;
  Files() {
    folder = std::filesystem::temp_directory_path() / ("tv_picture_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    SDL_Surface* s = Backdrop();
    IMG_SavePNG(s, (folder / "pic.png").c_str());
    IMG_SaveJPG(s, (folder / "pic.jpg").c_str(), 90);
    SDL_FreeSurface(s);
    png = Read("pic.png");
    jpg = Read("pic.jpg");
    SetCurrentDirectory(SystemPathFromHost(folder.string()));
  }
  ~Files() { std::filesystem::remove_all(folder); }
  std::string Read(const char* name) const {
    std::ifstream in(folder / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  const std::string& Bytes(bool jpeg) const { return jpeg ? jpg : png; }
};

const Files& TheFiles() {
  static Files files;
  return files;
}

void SdlImageAlone(benchmark::State& state, bool jpeg) {
  const std::string& bytes = TheFiles().Bytes(jpeg);
  for (auto _ : state) {
    SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
    benchmark::DoNotOptimize(s);
    SDL_FreeSurface(s);
  }
}

void DecodeAndDraw(benchmark::State& state, bool jpeg) {
  const std::string& bytes = TheFiles().Bytes(jpeg);
  SurfaceProvider provider;
  SurfacePtr surface = provider.Create(kW, kH, PixelFormat::ForDepth(int(state.range(0))), MemoryKind::kSystem);
  DeviceContext dc(surface, nullptr);
  for (auto _ : state) {
    auto picture = DecodedPicture::Decode(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()),
                                          jpeg ? "jpg" : "png");
    picture->Draw(dc, 0, 0);
  }
}

// What the plane's file read costs on its own.
void FileRead(benchmark::State& state, bool jpeg) {
  TheFiles();
  for (auto _ : state) {
    CFile file;
    if (file.Read(jpeg ? "pic.jpg" : "pic.png") != kReadOk) state.SkipWithError("not read");
    benchmark::DoNotOptimize(file.GetMemory());
  }
}

void ThroughThePlane(benchmark::State& state, bool jpeg) {
  TheFiles();
  testing::FakeDisplayDevice device;
  auto display = std::make_unique<CDirectDraw>();
  CDirectDraw::SetCurrent(display.get());
  display->SetPlatform(&device);
  display->SetDisplay(0, kW, kH, int(state.range(0)));
  display->Initialize(0);
  SetImageLoaderFinder(FindPictureLoader);
  PlanePool::Recreate(1);
  CPlane& plane = *PlanePool::At(0);
  for (auto _ : state) {
    if (plane.LoadBitmap(jpeg ? "pic.jpg" : "pic.png", false) != 0) state.SkipWithError("not loaded");
  }
  PlanePool::Destroy();
  SetImageLoaderFinder(nullptr);
  CDirectDraw::SetCurrent(nullptr);
}

BENCHMARK_CAPTURE(SdlImageAlone, png, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeAndDraw, png, false)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ThroughThePlane, png, false)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FileRead, png, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SdlImageAlone, jpg, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeAndDraw, jpg, true)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ThroughThePlane, jpg, true)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FileRead, jpg, true)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tv

// With glibc's moving thresholds, the plane's load (which frees and makes a
// surface, a file block and the decoder's surface each time) gets fresh
// pages from the kernel on every round while SDL2_image alone keeps reusing
// warm ones; fixed thresholds give both sides the same warm memory, so what
// is compared is the work. GLIBC_TUNABLES set by the caller wins.
int main(int argc, char** argv) {
  if (std::getenv("GLIBC_TUNABLES") == nullptr) {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
