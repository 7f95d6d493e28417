// Where the pointer is, in the picture's own pixels. One source serves the
// mouse layer and the mouse functions alike, through the presentation's
// transform (window or full screen, scaled and letterboxed).
#pragma once

#include <cstdint>

namespace tv {

class PointerSource {
 public:
  virtual ~PointerSource() = default;
  // The pointer relative to the client area's top-left, mapped to screen
  // pixels; also outside the window (y < 0 over the title bar). A pointer on
  // the letterbox bars is clamped to the nearest screen pixel. False when the
  // position cannot be known.
  virtual bool Position(int32_t* x, int32_t* y) = 0;
  // Moves the system cursor to screen pixel (x, y), mapped the other way.
  virtual void MoveTo(int32_t x, int32_t y) = 0;
};

// The frame's pointer, or null before its window exists (main thread only).
PointerSource* SharedPointer();
void SetSharedPointer(PointerSource* pointer);

}  // namespace tv
