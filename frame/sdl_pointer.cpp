/*
 * Converts between window points and picture pixels, both ways, for reading the pointer and for
 * moving it. Position and MoveTo look up the SDL window and its current size, get the picture's
 * rectangle from Placement, and hand it to the free mapping functions, which hold no state.
 */
#include "frame/sdl_pointer.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstring>

#include "frame/presentation.h"

namespace tv {
namespace {

// Division rounding towards minus infinity, where C++ rounds towards zero: -1 / 2 gives 0 with a
// remainder and differing signs, so 1 is taken off and the result is -1.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The pointer relative to the window's client area. SDL's own state stops
// at the window's edge, so on X11 the server is asked.
bool PointerInWindow(SDL_Window* w, int* x, int* y) {
#if defined(SDL_VIDEO_DRIVER_X11)
  const char* driver = SDL_GetCurrentVideoDriver();
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo checks this version and fails unless it is filled in first.
  SDL_VERSION(&info.version);
  if (driver != nullptr && std::strcmp(driver, "x11") == 0 && SDL_GetWindowWMInfo(w, &info) &&
      info.subsystem == SDL_SYSWM_X11) {
    ::Window root, child;
    int rootX = 0, rootY = 0;
    unsigned int mask = 0;
    // False when the pointer is on another X screen; SDL's own state then answers.
    if (XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &rootX, &rootY, x, y, &mask)) {
      return true;
    }
  }
#endif
  (void)w;
  SDL_GetMouseState(x, y);
  return true;
}

}  // namespace

void WindowToPicture(const SdlScreen::Placement& p, int windowWidth, int windowHeight, int wx, int wy, int32_t* x,
                     int32_t* y) {
  int px = PictureCoordinate(wx, p.x, p.width, p.pictureWidth);
  int py = PictureCoordinate(wy, p.y, p.height, p.pictureHeight);
  // Inside the window the pointer is on the picture; beyond it (a title bar)
  // it keeps its distance.
  if (wx >= 0 && wy >= 0 && wx < windowWidth && wy < windowHeight) {
    px = std::clamp(px, 0, p.pictureWidth - 1);
    py = std::clamp(py, 0, p.pictureHeight - 1);
  }
  *x = px;
  *y = py;
}

// Works in half pixels to hit the centre: pixel 10 of a 640-wide picture shown 1280 wide gives 21
// * 1280 / 1280 = 21 from the picture's left edge, and points 20 and 21 both lie on that pixel.
void PictureToWindow(const SdlScreen::Placement& p, int32_t x, int32_t y, int* wx, int* wy) {
  *wx = p.x + int(FloorDiv((2 * int64_t(x) + 1) * p.width, 2 * int64_t(p.pictureWidth)));
  *wy = p.y + int(FloorDiv((2 * int64_t(y) + 1) * p.height, 2 * int64_t(p.pictureHeight)));
}

SdlScreen::Placement SdlPointer::Placement(int windowWidth, int windowHeight) const {
  SdlScreen::Placement p;
  // Before the first picture the window shows it 1:1.
  if (!screen_.LastPlacement(&p) || p.width <= 0 || p.height <= 0 || p.pictureWidth <= 0 || p.pictureHeight <= 0) {
    // At least 1 each way, since PictureToWindow divides by the picture's size.
    p = {0, 0, std::max(windowWidth, 1), std::max(windowHeight, 1), std::max(windowWidth, 1), std::max(windowHeight, 1)};
  }
  return p;
}

bool SdlPointer::Position(int32_t* x, int32_t* y) {
  SDL_Window* w = windows_.SdlWindow(window_);
  if (w == nullptr) return false;
  int wx = 0, wy = 0, width = 0, height = 0;
  if (!PointerInWindow(w, &wx, &wy)) return false;
  SDL_GetWindowSize(w, &width, &height);
  WindowToPicture(Placement(width, height), width, height, wx, wy, x, y);
  return true;
}

void SdlPointer::MoveTo(int32_t x, int32_t y) {
  SDL_Window* w = windows_.SdlWindow(window_);
  if (w == nullptr) return;
  int width = 0, height = 0, wx = 0, wy = 0;
  SDL_GetWindowSize(w, &width, &height);
  PictureToWindow(Placement(width, height), x, y, &wx, &wy);
  SDL_WarpMouseInWindow(w, wx, wy);
}

}  // namespace tv
