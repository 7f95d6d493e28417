// The store of surfaces: makes off-screen and screen surfaces in the screen's
// format, keeps the account of video memory, and can take every surface's
// memory away (as another program taking the screen would) so that the
// display's recovery can be exercised.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/surface.h"

namespace tv {

class SurfaceProvider {
 public:
  // Largest surface in bytes and in either dimension.
  static constexpr size_t kMaxSurfaceBytes = size_t{256} << 20;
  static constexpr int32_t kMaxSide = 32768;

  SurfaceProvider() = default;
  ~SurfaceProvider();
  SurfaceProvider(const SurfaceProvider&) = delete;
  SurfaceProvider& operator=(const SurfaceProvider&) = delete;

  // A zero-filled surface; null with the reason in `result` (invalid size,
  // out of memory, out of video memory).
  SurfacePtr Create(int32_t width, int32_t height, const PixelFormat& format, MemoryKind memory,
                    int32_t* result = nullptr);

  // Video memory available to surfaces; unlimited by default.
  void SetVideoMemoryLimit(size_t bytes) { videoLimit_ = bytes; }
  size_t VideoMemoryUsed() const { return videoUsed_; }
  size_t LiveSurfaces() const { return live_; }

  // Marks every live surface lost. While `restorable` is false, Restore fails
  // as it does after another program changed the display mode.
  void LoseAll(bool restorable = true);
  void SetRestorable(bool restorable) { restorable_ = restorable; }
  bool Restorable() const { return restorable_; }

 private:
  friend class Surface;
  void Forget(Surface* surface);

  size_t videoLimit_ = SIZE_MAX;
  size_t videoUsed_ = 0;
  size_t live_ = 0;
  bool restorable_ = true;
  Surface* first_ = nullptr;
};

}  // namespace tv
