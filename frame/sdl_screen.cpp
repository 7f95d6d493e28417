/*
 * Keeps one renderer and one streaming texture for a window. Both Present forms go through
 * EnsureTexture and then Show, which records target_ in output pixels; Target turns that into
 * window points for LastPlacement and PictureFromWindow. Whether the desktop is covered follows
 * from fullScreen_ and toggled_ together: they are changed first, then ApplyPlacement reads
 * Covering and arranges the window. Until Open has succeeded, and again after Close, Present
 * returns false.
 */
#include "frame/sdl_screen.h"

#include <SDL.h>

namespace tv {

bool SdlScreen::Open(WindowHandle window) {
  // SDL allows one renderer per window, so the old one goes before a new one is made.
  Close();
  SDL_Window* w = windows_.SdlWindow(window);
  if (w == nullptr) return false;
  // Pixels come finished from the engine; the renderer only scales and shows.
  renderer_ = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) return false;
  window_ = window;
  fullScreen_ = false;
  toggled_ = false;
  return true;
}

void SdlScreen::Close() {
  // The texture goes first: destroying the renderer frees its textures as well, and texture_ would
  // then dangle.
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = nullptr;
  textureWidth_ = textureHeight_ = 0;
  window_ = 0;
  pictureWidth_ = pictureHeight_ = 0;
}

bool SdlScreen::SetFullScreen(bool on) {
  if (windows_.SdlWindow(window_) == nullptr) return false;
  bool wasCovering = Covering();
  fullScreen_ = on;
  toggled_ = false;
  // Alt+Enter from a window leaves fullScreen_ false and toggled_ true. SetFullScreen(true) then
  // makes them true and false; Covering is true both times, so the window is left alone.
  if (Covering() != wasCovering) ApplyPlacement(false);
  return true;
}

void SdlScreen::TogglePresentation() {
  if (windows_.SdlWindow(window_) == nullptr) return;
  toggled_ = !toggled_;
  ApplyPlacement(true);
}

void SdlScreen::ApplyPlacement(bool switched) {
  SDL_Window* w = windows_.SdlWindow(window_);
  if (w == nullptr) return;
  // A maximised window would keep the window manager's size.
  if (SDL_GetWindowFlags(w) & SDL_WINDOW_MAXIMIZED) SDL_RestoreWindow(w);
  if (Covering()) {
    // A borderless window over the whole desktop: window managers take it
    // for full screen, and it needs none to work.
    if (!windowedKnown_ && !fullScreen_) {
      // Saved when Alt+Enter leaves the window, before the move to 0, 0 below loses the place;
      // windowedKnown_ keeps a later pass from overwriting it with the covering position.
      SDL_GetWindowPosition(w, &windowedX_, &windowedY_);
      windowedKnown_ = true;
    }
    int width = 0, height = 0;
    windows_.DesktopSize(&width, &height);
    SDL_SetWindowBordered(w, SDL_FALSE);
    SDL_SetWindowResizable(w, SDL_FALSE);
    SDL_SetWindowPosition(w, 0, 0);
    SDL_SetWindowSize(w, width, height);
  } else {
    SDL_SetWindowBordered(w, SDL_TRUE);
    SDL_SetWindowResizable(w, SDL_TRUE);
    // Back from an Alt+Enter switch the window has the picture's size and
    // its place again; after a display change the display sizes it.
    if (switched && textureWidth_ > 0) SDL_SetWindowSize(w, textureWidth_ * scale_, textureHeight_ * scale_);
    if (windowedKnown_) SDL_SetWindowPosition(w, windowedX_, windowedY_);
    windowedKnown_ = false;
  }
}

bool SdlScreen::EnsureTexture(int width, int height) {
  if (texture_ && width == textureWidth_ && height == textureHeight_) return true;
  if (texture_) SDL_DestroyTexture(texture_);
  // SDL's RGB888 is 32 bits per pixel with the top byte unused, the XRGB layout Present takes.
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
  textureWidth_ = texture_ ? width : 0;
  textureHeight_ = texture_ ? height : 0;
  // The scale mode belongs to the texture, so a new one has to be given it again.
  if (texture_) SDL_SetTextureScaleMode(texture_, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  return texture_ != nullptr;
}

void SdlScreen::SetSmoothScaling(bool smooth) {
  smooth_ = smooth;
  if (texture_) SDL_SetTextureScaleMode(texture_, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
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
  // A locked texture's memory is write-only and need not hold the last picture, so fill has to
  // write every pixel; the unlock hands them over before Show copies the texture.
  fill(static_cast<uint32_t*>(pixels), size_t(pitch));
  SDL_UnlockTexture(texture_);
  Show(width, height);
  return true;
}

void SdlScreen::Show(int width, int height) {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // Clearing for each picture paints the letterbox bars black and leaves nothing of the last
  // frame.
  SDL_RenderClear(renderer_);
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  target_ = FitPicture(outW, outH, width, height);
  SDL_Rect r{target_.x, target_.y, target_.w, target_.h};
  SDL_RenderCopy(renderer_, texture_, nullptr, &r);
  SDL_RenderPresent(renderer_);
  pictureWidth_ = width;
  pictureHeight_ = height;
}

bool SdlScreen::LastPlacement(Placement* out) const {
  if (renderer_ == nullptr || windows_.SdlWindow(window_) == nullptr || pictureWidth_ == 0) return false;
  PresentRect r = Target();
  *out = {r.x, r.y, r.w, r.h, pictureWidth_, pictureHeight_};
  return true;
}

PresentRect SdlScreen::Target() const {
  // The output may have more pixels than the window has points (high DPI).
  SDL_Window* w = windows_.SdlWindow(window_);
  int outW = 0, outH = 0, winW = 0, winH = 0;
  if (w == nullptr || renderer_ == nullptr || SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0 || outW <= 0 ||
      outH <= 0)
    return target_;
  SDL_GetWindowSize(w, &winW, &winH);
  PresentRect r = target_;
  // An output 2560 wide for a window 1280 wide turns x = 320 into 160. The product is taken in 64
  // bits so it cannot overflow an int.
  r.x = int(int64_t(r.x) * winW / outW);
  r.w = int(int64_t(r.w) * winW / outW);
  r.y = int(int64_t(r.y) * winH / outH);
  r.h = int(int64_t(r.h) * winH / outH);
  return r;
}

bool SdlScreen::PictureFromWindow(int x, int y, int* px, int* py) const {
  return PictureFromOutput(Target(), textureWidth_, textureHeight_, x, y, px, py);
}

}  // namespace tv
