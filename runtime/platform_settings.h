// The process-wide settings a game makes from its scripts (chiefly from
// "script/gameinit.c"), and the narrow way configuration reaches the window
// and the display. The values outlive every engine: the frame reads them
// when it creates the window, the next engine when it sizes its pools.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tv {

struct DisplayRequest {
  int32_t windowed = 1;
  int32_t width = 640;
  int32_t height = 480;
  int32_t bitsPerPixel = 8;
};

struct PlatformSettings {
  int32_t soundCount = 512;
  int32_t planeCount = 512;
  int32_t gameTimerCount = 16;
  int32_t textLayerCount = 64;
  int32_t stringCount = 16;
  int32_t stringLength = 512;
  bool pauseEnabled = true;
  bool multiInstance = false;
  std::string caption = "zavivi";  // Shift-JIS; the start-up sets the product name
  int32_t useFlip = -1;            // -1: the display's default
  bool hasWindowPos = false;       // else the window system's default position
  int32_t windowX = 0;
  int32_t windowY = 0;
  bool xzForButton = false;
  int32_t instructionArea = 0;
  DisplayRequest display;          // what SetWindow asked for last
  int32_t debugMode = 0;           // 0, or the SetDebugMode value + 1
};

PlatformSettings& Settings();

// What configuration needs of the window and the display. The frame installs
// its own; until then (and in tools) the answers are those of a program that
// has no window yet.
class PlatformHooks {
 public:
  virtual ~PlatformHooks() = default;
  // False when there is no window whose title could be set.
  virtual bool SetWindowTitle(std::string_view caption) { return false; }
  // Moves an existing window, keeping its size and z-order.
  virtual void MoveWindow(int32_t x, int32_t y) {}
  // The desktop size in pixels.
  virtual void ScreenSize(int32_t& width, int32_t& height) {
    width = 640;
    height = 480;
  }
  virtual void SetUseFlip(bool on) {}
  // The display's SetDisplay: a zero size or depth keeps the current one;
  // an existing display is re-created at once.
  virtual void SetDisplay(int32_t windowed, int32_t width, int32_t height, int32_t bitsPerPixel) {}
  // A game engine ends: the display and the devices drop what it set
  // (backup plane off, fill colour 0, brightness 256, CD closed).
  virtual void EngineEnded() {}
  // The main window as plug-ins know it (the SDL window ID); 0 while none exists.
  virtual uint32_t MainWindow() { return 0; }
};

// Null restores the windowless answers.
void InstallPlatformHooks(PlatformHooks* hooks);
PlatformHooks& Hooks();

}  // namespace tv
