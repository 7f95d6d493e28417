// Where the frame meets the script runtime: the start scripts and the game
// engine as the game scenario drives them, and configuration reaching the
// window and the display.
#pragma once

#include "frame/direct_draw_display.h"
#include "frame/game_frame.h"
#include "frame/game_runtime.h"
#include "runtime/platform_settings.h"

namespace tv {

class RuntimeBridge : public GameRuntime, public PlatformHooks {
 public:
  RuntimeBridge(CGameFrame& frame, DirectDrawDisplay& display);
  ~RuntimeBridge() override;

  // GameRuntime
  int RunInitialisationScript() override;
  void CreateEngine() override;
  int LoadScript(std::string_view name) override;
  int RunScript() override;
  void DestroyEngine() override;

  // PlatformHooks
  bool SetWindowTitle(std::string_view caption) override;
  void MoveWindow(int32_t x, int32_t y) override;
  void ScreenSize(int32_t& width, int32_t& height) override;
  void SetUseFlip(bool on) override;
  void SetDisplay(int32_t windowed, int32_t width, int32_t height, int32_t bitsPerPixel) override;
  void EngineEnded() override;
  uint32_t MainWindow() override { return frame_.Window(); }

 private:
  CGameFrame& frame_;
  DirectDrawDisplay& display_;
};

}  // namespace tv
