// The application frame: the one object that holds the running program. It
// creates the main window, initialises the devices in order, drives the
// current scenario one frame per loop pass, pauses while the game is in the
// background and tears everything down in order when the window closes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "frame/frame_devices.h"
#include "frame/game_window.h"
#include "frame/instance_guard.h"
#include "frame/loop_watchdog.h"
#include "frame/window_hooks.h"
#include "frame/window_system.h"

namespace tv {

class CGameFrame : public CWindowHook {
 public:
  // Phases: 1 start, 0 one frame, 2 end.
  using Scenario = void (*)(int32_t phase);
  // Non-zero refuses the close.
  using CloseConfirm = int (*)();

  CGameFrame(WindowSystem& windows, FrameParts parts);
  ~CGameFrame() override;

  // The entry: the current directory, the initialisation step, the
  // single-instance check, the window, the devices, then the loop.
  // `programPath` is the running program's file as the system names it.
  // 0 after a normal end, 1 when a start-up step failed.
  int Run(std::string_view programPath, const std::function<void(CGameFrame&)>& initialisationStep);

  void SetScenario(Scenario scenario);
  void EndScenario();
  void RequestQuit();
  void SetCloseConfirm(CloseConfirm confirm) { closeConfirm_ = confirm; }
  // Also read by the watchdog's thread.
  CloseConfirm GetCloseConfirm() const { return closeConfirm_; }
  // Told of every call of the scenario; none by default.
  void SetWatchdog(LoopWatchdog* watchdog) { watchdog_ = watchdog; }

  // 0 when the title was set, 1 otherwise (always 1 before the window exists).
  int SetCaption(std::string_view caption);
  const std::string& Caption() const { return caption_; }
  void SetMultiInstance(bool on) { multiInstance_ = on; }
  void SetPauseEnabled(bool on) { pauseEnabled_ = on; }
  // The display mode the window is created in (stored until the display exists).
  int RequestDisplay(int mode, int width, int height, int depth);
  // Where the window is created; an existing window moves at once.
  void SetWindowPosition(int x, int y);

  // The system cursor over the window, through the display that tracks it.
  void SetCursorVisible(bool visible);

  void InformationBox(std::string_view caption, std::string_view text);
  bool YesNoBox(std::string_view caption, std::string_view text);

  WindowHandle Window() const { return window_; }
  CGameWindow& WindowOptions() { return windowOptions_; }
  WindowSystem& Windows() { return windows_; }
  bool Quitting() const { return quitting_; }
  bool Paused() const { return paused_; }

  int32_t OnMessage(WindowHandle window, uint32_t message, uint32_t wParam, int32_t lParam) override;

 private:
  bool Initialize(std::string_view programPath, const std::function<void(CGameFrame&)>& initialisationStep);
  bool AnotherCopyRuns(std::string_view programPath);
  void ShowDeviceFailure(const char* captionUtf8);
  void MessageLoop();
  void RunFrame();
  void CallScenario(int32_t phase);
  // `unasked`: a termination signal, which closes without the question.
  int32_t OnClose(bool unasked);
  void OnActivateApp(bool active);
  void PrepareForBox();

  WindowSystem& windows_;
  FrameParts parts_;
  CGameWindow windowOptions_;
  WindowHandle window_ = 0;
  std::string caption_;
  bool multiInstance_ = false;
  bool paused_ = false;
  bool pauseEnabled_ = true;
  std::unique_ptr<CInstanceGuard> instanceGuard_;
  bool quitting_ = false;
  Scenario scenario_ = nullptr;
  bool firstCall_ = true;
  std::atomic<CloseConfirm> closeConfirm_{nullptr};
  LoopWatchdog* watchdog_ = nullptr;
};

}  // namespace tv
