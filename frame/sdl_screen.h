// Showing finished frames in the main window through SDL: a streaming
// texture of the picture, scaled to the window's drawable area with its
// aspect kept (FitPicture), in a window of any size and in full screen (a
// borderless window over the desktop). Alt+Enter moves the picture between
// the window and the full screen without the display noticing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "frame/presentation.h"
#include "frame/sdl_window_system.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace tv {

class SdlScreen {
 public:
  explicit SdlScreen(SdlWindowSystem& windows) : windows_(windows) {}
  ~SdlScreen() { Close(); }
  SdlScreen(const SdlScreen&) = delete;
  SdlScreen& operator=(const SdlScreen&) = delete;

  bool Open(WindowHandle window);
  void Close();
  bool IsOpen() const { return renderer_ != nullptr; }

  // The display's own mode: full screen covers the desktop. A change of
  // mode ends an Alt+Enter switch.
  bool SetFullScreen(bool on);
  bool FullScreen() const { return fullScreen_; }
  // Alt+Enter: the picture goes to the other of window and full screen.
  void TogglePresentation();
  // Whether the picture covers the desktop now (either way).
  bool Covering() const { return fullScreen_ != toggled_; }
  // A window shows the picture this many times as large at first.
  void SetWindowScale(int scale) { scale_ = scale < 1 ? 1 : scale; }
  int WindowScale() const { return scale_; }
  // A scaled picture drawn with linear filtering instead of sharp pixels.
  void SetSmoothScaling(bool smooth);
  bool SmoothScaling() const { return smooth_; }

  // Shows a picture of 32-bit XRGB pixels (`pitch` in bytes).
  bool Present(const uint32_t* pixels, int width, int height, int pitch);
  // The same, with the picture written straight into the texture by `fill`
  // (32-bit XRGB, `pitch` bytes per row).
  bool Present(int width, int height, const std::function<void(uint32_t* pixels, size_t pitch)>& fill);

  // Where the last picture went, in window coordinates (what mouse events
  // report), and a window point in picture coordinates (false outside it).
  PresentRect Target() const;
  bool PictureFromWindow(int x, int y, int* px, int* py) const;
  // The same rectangle with the picture's own size in pixels. False before
  // the first picture.
  struct Placement {
    int x = 0, y = 0, width = 0, height = 0;
    int pictureWidth = 0, pictureHeight = 0;
  };
  bool LastPlacement(Placement* out) const;

 private:
  bool EnsureTexture(int width, int height);
  void Show(int width, int height);
  // `switched`: by Alt+Enter, not by a display change.
  void ApplyPlacement(bool switched);

  SdlWindowSystem& windows_;
  WindowHandle window_ = 0;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0, textureHeight_ = 0;
  bool fullScreen_ = false;
  bool toggled_ = false;
  int scale_ = 1;
  bool smooth_ = false;
  int windowedX_ = 0, windowedY_ = 0;
  bool windowedKnown_ = false;
  PresentRect target_;  // in the renderer's output pixels
  int pictureWidth_ = 0, pictureHeight_ = 0;  // of the last picture shown
};

}  // namespace tv
