// Devices and a display that write what the frame did with them into one
// shared log, so tests can check the order across devices.
#pragma once

#include <string>
#include <vector>

#include "frame/frame_devices.h"
#include "frame/game_window.h"

namespace tv::test {

// Devices and display hold a reference to one Log, so it must outlive them. The position of a line
// is the order of the calls.
struct Log {
  std::vector<std::string> lines;
  void Add(std::string s) { lines.push_back(std::move(s)); }
  // Compares whole lines: "draw" does not count "draw more".
  int Count(const std::string& s) const {
    int n = 0;
    for (const auto& l : lines) n += l == s;
    return n;
  }
  // Lines that start with `prefix`, in order.
  std::vector<std::string> With(const std::string& prefix) const {
    std::vector<std::string> out;
    // rfind with position 0 tries the start of the line and nowhere else.
    for (const auto& l : lines)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
};

// Any initResult other than 0 plays a device that fails to start. The attempt is logged either
// way.
class RecordingDevice : public FrameDevice {
 public:
  RecordingDevice(Log& log, std::string name, int initResult = 0) : log_(log), name_(std::move(name)), result_(initResult) {}
  int Initialize(WindowHandle) override {
    log_.Add("init " + name_);
    return result_;
  }
  void Terminate() override { log_.Add("term " + name_); }

 private:
  Log& log_;
  std::string name_;
  int result_;
};

// Keeps the mode and size it was last given, as a real display would, so the frame's questions
// about full screen get consistent answers. Mode 0 is full screen.
class RecordingDisplay : public FrameDisplay {
 public:
  RecordingDisplay(Log& log, WindowSystem& windows) : log_(log), windows_(windows) {}
  CGameWindow* options = nullptr;  // the frame's, set once it exists
  int initResult = 0;
  int mode = 1, width = 640, height = 480, depth = 0;

  // Dereferences options without a check, so the pointer must be set before the frame runs.
  WindowHandle CreateMainWindow(std::string_view caption) override {
    log_.Add("create window");
    return options->Create(windows_, caption, mode == 0, width, height);
  }
  int Initialize(WindowHandle) override {
    log_.Add("init display");
    return initResult;
  }
  void Terminate() override { log_.Add("term display"); }
  void DrawFrame() override { log_.Add("draw"); }
  void ShowPaused() override { log_.Add("paused banner"); }
  void ShowGdiSurface() override { log_.Add("gdi surface"); }
  void SetCursorVisible(bool v) override { log_.Add(v ? "cursor on" : "cursor off"); }
  // Logs the raw arguments first. A zero for width, height or depth keeps the current value: 0 0 0
  // 0 goes to full screen and stays at 640 by 480.
  int SetDisplay(int m, int w, int h, int d) override {
    log_.Add("set display " + std::to_string(m) + " " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(d));
    mode = m;
    if (w) width = w;
    if (h) height = h;
    if (d) depth = d;
    return 0;
  }
  bool FullScreen() const override { return mode == 0; }

 private:
  Log& log_;
  WindowSystem& windows_;
};

}  // namespace tv::test
