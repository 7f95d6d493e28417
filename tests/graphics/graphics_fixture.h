// A display over the fake device, a small plane pool and a folder for the
// files a test loads and saves.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files/paths.h"
#include "graphics/display.h"
#include "graphics/plane.h"
#include "graphics/plane_pool.h"
#include "tests/graphics/error_log_capture.h"
#include "tests/graphics/fake_display_device.h"

namespace tv::testing {

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Parameterised tests are named "Name/8": one folder level, not two.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) c = c == '/' ? '_' : c;
    folder_ = std::filesystem::temp_directory_path() / ("tv_graphics_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::create_directories(folder_);
    SetCurrentDirectory(SystemPathFromHost(folder_.string()));
    ClearLoggedErrors();
    PlanePool::Recreate(8);
  }
  void TearDown() override {
    PlanePool::Destroy();
    display.reset();
    std::filesystem::remove_all(folder_);
  }

  // A 640 x 480 window on a desktop of `depth` bits (or full screen at it).
  void Start(int depth, bool fullScreen = false) {
    device.desktopDepth = depth;
    display = std::make_unique<CDirectDraw>();
    CDirectDraw::SetCurrent(display.get());
    display->SetPlatform(&device);
    display->SetDisplay(fullScreen ? 0 : 1, 640, 480, depth);
    ASSERT_EQ(display->Initialize(0), 0);
  }

  CPlane& Plane(int i) { return *PlanePool::At(i); }
  Surface& Secondary() { return *display->Secondary(); }

  static uint32_t Get(Surface& s, int x, int y) {
    PixelView v = s.View();
    uint32_t p = 0;
    std::memcpy(&p, v.At(x, y), static_cast<size_t>(v.format.BytesPerPixel()));
    return p;
  }
  static void Put(Surface& s, int x, int y, uint32_t p) {
    PixelView v = s.View();
    std::memcpy(v.At(x, y), &p, static_cast<size_t>(v.format.BytesPerPixel()));
  }
  uint32_t Raw(uint32_t rgb) { return RawFromRgb(Secondary().Format(), rgb); }

  // Writes bytes to a file of the test folder; its name for LoadBitmap.
  std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen((folder_ / name).c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return name;
  }
  std::vector<uint8_t> ReadFile(const std::string& name) {
    std::vector<uint8_t> out;
    FILE* f = std::fopen((folder_ / name).c_str(), "rb");
    if (f == nullptr) return out;
    int c;
    while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return out;
  }

  FakeDisplayDevice device;
  std::unique_ptr<CDirectDraw> display;
  std::filesystem::path folder_;
};

// The depths a test runs on.
class EveryDepth : public GraphicsTest, public ::testing::WithParamInterface<int> {};

}  // namespace tv::testing
