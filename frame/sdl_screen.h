// Showing finished frames in the main window through SDL: a streaming
// texture of the picture, shown 1:1 in a window and scaled with its aspect
// kept in full screen (a borderless window over the desktop).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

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

  // Full screen covers the desktop and scales; a window shows the picture
  // at its own size.
  bool SetFullScreen(bool on);
  bool FullScreen() const { return fullScreen_; }

  // Shows a picture of 32-bit XRGB pixels (`pitch` in bytes).
  bool Present(const uint32_t* pixels, int width, int height, int pitch);
  // The same, with the picture written straight into the texture by `fill`
  // (32-bit XRGB, `pitch` bytes per row).
  bool Present(int width, int height, const std::function<void(uint32_t* pixels, size_t pitch)>& fill);

  // Where the last picture went: its rectangle in window coordinates and
  // its own size in pixels. False before the first picture.
  struct Placement {
    int x = 0, y = 0, width = 0, height = 0;
    int pictureWidth = 0, pictureHeight = 0;
  };
  bool LastPlacement(Placement* out) const;

 private:
  bool EnsureTexture(int width, int height);
  void Show(int width, int height);

  SdlWindowSystem& windows_;
  WindowHandle window_ = 0;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0, textureHeight_ = 0;
  bool fullScreen_ = false;
  Placement placement_;  // in renderer pixels
};

}  // namespace tv
