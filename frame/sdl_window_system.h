// The window system over SDL2: the one file of the frame that speaks SDL's
// windows and events, besides the presentation.
#pragma once

#include <map>

#include "frame/window_system.h"

// Declared by name because this header uses SDL's types only through pointers and references, so
// files including it need no SDL headers.
struct SDL_Window;
union SDL_Event;

namespace tv {

class SdlWindowSystem : public WindowSystem {
 public:
  SdlWindowSystem();
  ~SdlWindowSystem() override;

  // False when SDL's video could not start at all.
  bool VideoReady() const { return videoReady_; }
  SDL_Window* SdlWindow(WindowHandle window) const;

  bool HasDisplay() const override;
  void SetProcedure(WindowProcedure procedure) override { procedure_ = std::move(procedure); }
  WindowHandle CreateWindow(const WindowSpec& spec) override;
  void DestroyWindow(WindowHandle window) override;
  bool SetTitle(WindowHandle window, std::string_view title) override;
  void Show(WindowHandle window, bool visible) override;
  void Raise(WindowHandle window) override;
  void SetStyle(WindowHandle window, uint32_t style) override;
  void SetClientSize(WindowHandle window, int width, int height) override;
  void Move(WindowHandle window, int x, int y) override;
  bool ClientOrigin(WindowHandle window, int* x, int* y) const override;
  void DesktopSize(int* width, int* height) const override;
  bool PeekMessage(WindowMessage* out) override;
  void WaitMessage(WindowMessage* out) override;
  void PostMessage(const WindowMessage& message) override;
  int32_t DispatchMessage(const WindowMessage& message) override;
  int MessageBox(WindowHandle owner, std::string_view caption, std::string_view text, MessageBoxKind kind) override;
  // This method and TakeCloseRequest have bodies in the base class, so dropping either override
  // would still compile: boxes would go through MessageBox with owner 0, and no close request
  // would be reported.
  int DetachedMessageBox(std::string_view caption, std::string_view text, MessageBoxKind kind) override;
  bool TakeCloseRequest() override;
  void ShowCursor(bool visible) override;
  bool CursorPosition(int* x, int* y) const override;
  void SetCursorPosition(int x, int y) override;

 private:
  bool Translate(const SDL_Event& e, WindowMessage* out) const;

  bool eventsReady_ = false;
  bool videoReady_ = false;
  bool headless_ = true;
  // 0 is no usable type for a posted event: SDL's user events start at SDL_USEREVENT.
  uint32_t postedEvent_ = 0;
  // The pointers are plain ones, so erasing an entry does not destroy its SDL window.
  std::map<WindowHandle, SDL_Window*> windows_;
  // Empty until SetProcedure is called; calling an empty std::function throws, so test it first.
  WindowProcedure procedure_;
};

}  // namespace tv
