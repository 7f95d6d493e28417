#include "frame/sdl_screen.h"

#include <SDL.h>

namespace tv {

bool SdlScreen::Open(WindowHandle window) {
  Close();
  SDL_Window* w = windows_.SdlWindow(window);
  if (w == nullptr) return false;
  // Pixels come finished from the engine; the renderer only scales and shows.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  renderer_ = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) return false;
  window_ = window;
  fullScreen_ = false;
  return true;
}

void SdlScreen::Close() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = nullptr;
  textureWidth_ = textureHeight_ = 0;
  window_ = 0;
  placement_ = {};
}

bool SdlScreen::SetFullScreen(bool on) {
  SDL_Window* w = windows_.SdlWindow(window_);
  if (w == nullptr) return false;
  // A borderless window over the whole desktop: window managers take it for
  // full screen, and it needs none to work.
  if (on) {
    int width = 0, height = 0;
    windows_.DesktopSize(&width, &height);
    SDL_SetWindowBordered(w, SDL_FALSE);
    SDL_SetWindowPosition(w, 0, 0);
    SDL_SetWindowSize(w, width, height);
  } else {
    SDL_SetWindowBordered(w, SDL_TRUE);
  }
  fullScreen_ = on;
  return true;
}

bool SdlScreen::EnsureTexture(int width, int height) {
  if (texture_ && width == textureWidth_ && height == textureHeight_) return true;
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
  textureWidth_ = texture_ ? width : 0;
  textureHeight_ = texture_ ? height : 0;
  return texture_ != nullptr;
}

bool SdlScreen::Present(const uint32_t* pixels, int width, int height, int pitch) {
  if (renderer_ == nullptr || width <= 0 || height <= 0 || !EnsureTexture(width, height)) return false;
  if (SDL_UpdateTexture(texture_, nullptr, pixels, pitch) != 0) return false;
  Show(width, height);
  return true;
}

bool SdlScreen::Present(int width, int height, const std::function<void(uint32_t* pixels, size_t pitch)>& fill) {
  if (renderer_ == nullptr || width <= 0 || height <= 0 || !EnsureTexture(width, height)) return false;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return false;
  fill(static_cast<uint32_t*>(pixels), size_t(pitch));
  SDL_UnlockTexture(texture_);
  Show(width, height);
  return true;
}

void SdlScreen::Show(int width, int height) {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_Rect target{0, 0, width, height};
  if (fullScreen_) {
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    // The largest picture of the same aspect that fits, centred.
    if (int64_t(outW) * height <= int64_t(outH) * width) {
      target.w = outW;
      target.h = int(int64_t(outW) * height / width);
    } else {
      target.h = outH;
      target.w = int(int64_t(outH) * width / height);
    }
    target.x = (outW - target.w) / 2;
    target.y = (outH - target.h) / 2;
  }
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
  placement_ = {target.x, target.y, target.w, target.h, width, height};
}

bool SdlScreen::LastPlacement(Placement* out) const {
  SDL_Window* w = windows_.SdlWindow(window_);
  if (renderer_ == nullptr || w == nullptr || placement_.pictureWidth == 0) return false;
  *out = placement_;
  // Renderer pixels differ from window coordinates on scaled desktops.
  int outW = 0, outH = 0, winW = 0, winH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  SDL_GetWindowSize(w, &winW, &winH);
  if (outW > 0 && outH > 0 && (outW != winW || outH != winH)) {
    out->x = int(int64_t(out->x) * winW / outW);
    out->width = int(int64_t(out->width) * winW / outW);
    out->y = int(int64_t(out->y) * winH / outH);
    out->height = int(int64_t(out->height) * winH / outH);
  }
  return true;
}

}  // namespace tv
