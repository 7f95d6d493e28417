// What the frame holds besides the window: devices it initialises and
// terminates in a fixed order, the display it draws with, and the things it
// pauses while the game is in the background. Each piece is optional until
// its subsystem exists; an absent device is skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "base/window_messages.h"

namespace tv {

class FrameDevice {
 public:
  virtual ~FrameDevice() = default;
  // 0 on success.
  virtual int Initialize(WindowHandle window) = 0;
  virtual void Terminate() = 0;
};

class FrameDisplay : public FrameDevice {
 public:
  // The main window in the requested mode and size, titled `caption`;
  // 0 when it cannot be created.
  virtual WindowHandle CreateMainWindow(std::string_view caption) = 0;
  // Composes and presents one finished frame.
  virtual void DrawFrame() = 0;
  // Replaces the picture by the paused banner and presents it.
  virtual void ShowPaused() = 0;
  // Makes sure a box drawn by the window system can be seen.
  virtual void ShowGdiSurface() = 0;
  virtual void SetCursorVisible(bool visible) = 0;
  // mode 0 full screen, 1 window; zero keeps a size or depth.
  virtual int SetDisplay(int mode, int width, int height, int depth) = 0;
  // The picture covers the screen already (full-screen mode, or moved
  // there by the user): maximising then changes nothing.
  virtual bool FullScreen() const { return false; }
};

// One action per thing that stops while the game is paused; any may be empty.
struct PauseTargets {
  std::function<void()> pauseWaves, replayWaves;
  std::function<void()> stopMidi, replayMidi;
  std::function<void()> pauseCd, replayCd;
  std::function<void()> pauseTimers, restartTimers;
};

struct FrameParts {
  FrameDisplay* display = nullptr;
  FrameDevice* keyboard = nullptr;
  FrameDevice* sound = nullptr;
  FrameDevice* cd = nullptr;
  FrameDevice* joystickA = nullptr;  // device selection 2
  FrameDevice* joystickB = nullptr;  // device selection 1
  FrameDevice* midiInput = nullptr;
  // The frame-rate wait at the end of each frame.
  std::function<void()> waitFrame;
  // Where the pause switch lives when configuration keeps it; empty: the
  // frame's own flag (SetPauseEnabled).
  std::function<bool()> pauseEnabled;
  PauseTargets pause;
};

}  // namespace tv
