// A window system for tests: one queue of messages the test scripts, a log
// of what the frame asked of it, and scripted answers for boxes.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "frame/window_system.h"

namespace tv::test {

class FakeWindowSystem : public WindowSystem {
 public:
  struct Box {
    std::string caption, text;  // Shift-JIS
    MessageBoxKind kind;
  };

  bool display = true;
  bool failCreate = false;
  int yesNoAnswer = 1;
  std::vector<Box> boxes;
  std::vector<std::string> calls;  // "create", "show 1", "destroy", "title", "raise", ...
  std::map<WindowHandle, WindowSpec> windows;
  // Runs when the loop would block with nothing queued; a test queues the
  // next messages here. Without one (or when it queues nothing) the fake
  // ends the loop with a quit message rather than hang.
  std::function<void(FakeWindowSystem&)> onIdle;
  int idleCalls = 0;

  void Queue(const WindowMessage& m) { queue.push_back(m); }

  bool HasDisplay() const override { return display; }
  void SetProcedure(WindowProcedure p) override { procedure = std::move(p); }
  WindowHandle CreateWindow(const WindowSpec& spec) override {
    calls.push_back("create");
    if (failCreate) return 0;
    WindowHandle h = next++;
    windows[h] = spec;
    return h;
  }
  void DestroyWindow(WindowHandle w) override {
    if (!windows.count(w)) return;
    calls.push_back("destroy");
    if (procedure) procedure({w, wm::kDestroy, 0, 0});
    windows.erase(w);
  }
  bool SetTitle(WindowHandle w, std::string_view title) override {
    if (!windows.count(w)) return false;
    windows[w].title = std::string(title);
    calls.push_back("title");
    return true;
  }
  void Show(WindowHandle, bool visible) override { calls.push_back(visible ? "show 1" : "show 0"); }
  void Raise(WindowHandle) override { calls.push_back("raise"); }
  void SetStyle(WindowHandle w, uint32_t style) override { windows[w].style = style; }
  void SetClientSize(WindowHandle w, int width, int height) override {
    windows[w].width = width;
    windows[w].height = height;
  }
  void Move(WindowHandle w, int x, int y) override {
    windows[w].x = x;
    windows[w].y = y;
    calls.push_back("move");
  }
  bool ClientOrigin(WindowHandle w, int* x, int* y) const override {
    auto it = windows.find(w);
    if (it == windows.end()) return false;
    *x = it->second.x == kDefaultPosition ? 0 : it->second.x;
    *y = it->second.y == kDefaultPosition ? 0 : it->second.y;
    return true;
  }
  void DesktopSize(int* w, int* h) const override {
    *w = 1024;
    *h = 768;
  }
  bool PeekMessage(WindowMessage* out) override {
    if (queue.empty()) return false;
    *out = queue.front();
    queue.pop_front();
    return true;
  }
  void WaitMessage(WindowMessage* out) override {
    if (queue.empty() && onIdle) {
      ++idleCalls;
      onIdle(*this);
    }
    if (queue.empty()) queue.push_back({0, wm::kQuit, 0, 0});
    PeekMessage(out);
  }
  void PostMessage(const WindowMessage& m) override { queue.push_back(m); }
  int32_t DispatchMessage(const WindowMessage& m) override {
    if (!procedure || !windows.count(m.window)) return 0;
    return procedure(m);
  }
  int MessageBox(WindowHandle, std::string_view caption, std::string_view text, MessageBoxKind kind) override {
    boxes.push_back({std::string(caption), std::string(text), kind});
    return kind == MessageBoxKind::YesNo ? yesNoAnswer : 1;
  }
  void ShowCursor(bool visible) override { calls.push_back(visible ? "cursor 1" : "cursor 0"); }
  bool CursorPosition(int* x, int* y) const override {
    *x = *y = 0;
    return true;
  }
  void SetCursorPosition(int, int) override {}

  std::deque<WindowMessage> queue;
  WindowProcedure procedure;
  WindowHandle next = 7;
};

}  // namespace tv::test
